// The spectrum and time-signal widgets on the cells of a real file, from their stored records
// and live from a fake unit's deliveries: their states, ranges, conversions and pictures.
#include "tests/database/OnlineUnitSupport.h"

#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "dataviewer/records/DvGraphSpec.h"
#include "dataviewer/records/DvGraphTime.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "support/WaitFor.h"
#include "tests/dataviewer/DvTestPage.h"

#include <QCoreApplication>
#include <QImage>

#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

using namespace dbtest;

namespace {

// The test JSON gives these numbers as "cell_id", and SetUp maps them to cells in m_Page.cells.
// SpecJson and TimeJson hold 1 and 2 as literals, so a change here must be made there too.
constexpr int kSpecId = 1;
constexpr int kTimeId = 2;
constexpr int kStaticId = 3;
// Pixels are compared with this value exactly, alpha included, so it must be the opaque form of
// "plot_color" in kColors.
constexpr QRgb kCurve = 0xFFFF0000;    // "RGB(255,0,0)"
// Must equal "plot_background_color" in kColors (192 is 0xC0), because the tests find the plot
// area by looking for this fill.
constexpr QRgb kDvRecordWidgetsPlotFill = 0xFFFFFFC0; // "RGB(255,255,192)"

// A page of the size the picture needs.
class RecordPage : public dvtest::CellPage {
public:
    // The size is fixed before anything is drawn, since the picture checks work on pixel positions
    // such as the split at row 150 of a page 300 high.
    RecordPage(int w, int h) { resize(w, h); }
};

// A flat floor of 0.01 with one line raised to the peak. The index isn't checked, so peakIndex
// must lie in 0 to count - 1.
std::vector<DynSample> Lines(int count, int peakIndex, float peak) {
    std::vector<DynSample> lines(size_t(count), DynSample{0.01f, 0});
    lines[size_t(peakIndex)].value = peak;
    return lines;
}

// A sine of the peak amplitude at the frequency, sampled every spacing ms.
std::vector<DynSample> Sine(int count, double spacingMs, double hz, double peak) {
    // The samples start out zeroed, so the loop sets just the value. It begins at phase 0: at 100
    // Hz and 0.390625 ms a period takes 25.6 samples, and 2048 samples hold exactly 80 periods.
    std::vector<DynSample> samples(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        samples[size_t(i)].value = float(peak * std::sin(2 * std::numbers::pi * hz * i * spacingMs / 1000.0));
    return samples;
}

// The bounding box of the pixels of a colour, empty when there are none.
QRect BoxOf(const QImage& image, QRgb color, const QRect& within = {}) {
    // A null rectangle stands for the whole image. Any other must lie inside the image, as its
    // bounds go straight to pixel().
    const QRect area = within.isNull() ? image.rect() : within;
    // A null QRect united with a pixel gives just that pixel, so the first match needs no special
    // case. Blended pixels at the edge of a stroke don't match and stay out of the box.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Each test gets a new file with a fake unit's cell and, beside it under the same point, an empty
// spectrum cell and an empty time-signal cell. Tests fill these by storing records or by
// delivering live ones, then build a widget from JSON, call UpdateData and check its state, data
// and picture.
class DvRecordWidgets : public OnlineUnitFileTest {
protected:
    void SetUp() override {
        OnlineUnitFileTest::SetUp();
        MakeFile({{QStringLiteral("A"), kFakeUnitType, 1, 1, 0}});
        CDataCell* unitCell = CellOf(QStringLiteral("A"));
        ASSERT_NE(unitCell, nullptr);
        // The record cells go under the parent of the unit's own cell, so all three share one
        // point.
        auto* point = dynamic_cast<CBranch*>(unitCell->GetParent());
        ASSERT_NE(point, nullptr);
        m_Spec =
            AddRecordCell<CDataCellSpecType>(point, CDataCellSpec::kDataType, QStringLiteral("Spectrum"));
        m_Time = AddRecordCell<CDataCellTime>(point, CDataCellTime::kDataType, QStringLiteral("Waveform"));
        ASSERT_TRUE(m_Spec && m_Time);
        // The unit's cell is mapped as well, to serve as a cell of the wrong kind for the spectrum
        // widget.
        m_Page.cells = {{kSpecId, m_Spec}, {kTimeId, m_Time}, {kStaticId, unitCell}};
    }
    // The widgets go before the database their requests are registered with.
    void TearDown() override {
        m_Page.root.reset();
        OnlineUnitFileTest::TearDown();
    }
    // Returns null when the created cell isn't of the asked type, which SetUp then asserts on.
    // EXPECT is used because the ASSERT macros can't return from a function with a result. The
    // cell takes its place under the point before it is added to the database.
    template <class Cell> Cell* AddRecordCell(CBranch* point, int32_t type, const QString& name) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), point);
        cell->SetName(name);
        cell->SetUnit(m_MmPerS);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return dynamic_cast<Cell*>(cell);
    }
    // The step is in Hz for spectra and in ms for signals. The start travels in Zoom and is left
    // at 0 by the callers here. Fields not set stay zero, among them Min1, Max1 and DataKind, so a
    // test that needs them fills them in afterwards.
    static DynRecordHeader Header(double ms, int count, double step, double start = 0) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = count;
        h.DataStep = step;
        h.Zoom = float(start);
        return h;
    }
    void StoreSpectrum(const std::vector<DynSample>& lines, double df, double ms) {
        DynRecordHeader h = Header(ms, int(lines.size()), df);
        int32_t id = 0;
        // A failed ASSERT in this helper leaves only the helper; the test that called it runs on
        // with the failure recorded.
        ASSERT_TRUE(m_Spec->StoreDynRecord(id, h, lines.data()));
    }
    void StoreSignal(const std::vector<DynSample>& samples, double spacing, double ms) {
        DynRecordHeader h = Header(ms, int(samples.size()), spacing);
        // Both limits start at 0, so the stored range always includes zero: samples from 1 to 3
        // would give Min1 = 0 and Max1 = 3.
        float lo = 0, hi = 0;
        for (const DynSample& s : samples) {
            lo = std::min(lo, s.value);
            hi = std::max(hi, s.value);
        }
        h.Min1 = lo;
        h.Max1 = hi;
        int id = 0;
        ASSERT_TRUE(m_Db->StoreTimeRecord(m_Time, id, h, samples.data()));
    }
    // A live record of the fake unit, delivered on a thread of its own as a unit does.
    void Deliver(CDataCell* cell, int32_t code, const DynRecordHeader& h, const std::vector<uint8_t>& bytes) {
        bool stored = false;
        // The lambda holds references to locals of this method, so the join must come before the
        // method returns. It also makes reading the result free of a race. The join ends the
        // delivery only; the tests still wait for the widget to stop being pending before they
        // check it.
        std::thread unit([&] {
            stored =
                m_Db->SetCellMeasureNowRecord(cell, code, h, m_MmPerS, bytes.data(), int32_t(bytes.size()));
        });
        unit.join();
        EXPECT_TRUE(stored);
    }
    static std::vector<uint8_t> Bytes(const std::vector<DynSample>& items) {
        // The delivered form takes 5 bytes an item, with no padding between items: 201 lines make
        // 1005 bytes. The vector's memory isn't copied in one piece, so the result doesn't depend
        // on the stride of DynSample.
        std::vector<uint8_t> bytes(items.size() * 5);
        for (size_t i = 0; i < items.size(); ++i)
            std::memcpy(bytes.data() + i * 5, &items[i], 5);
        return bytes;
    }
    // The widget belongs to the page's root, so tests that use two widgets side by side give the
    // second a page of its own. Such a page is a local of the test and goes before TearDown closes
    // the database. The result can be null, as failures here don't stop the test; callers assert
    // on it.
    template <class Widget> Widget* Build(const std::string& json, RecordPage* page = nullptr) {
        RecordPage& p = page ? *page : m_Page;
        p.cells = m_Page.cells;
        EXPECT_TRUE(p.Build(json)) << json;
        auto* widget = dynamic_cast<Widget*>(p.root.get());
        EXPECT_NE(widget, nullptr) << json;
        return widget;
    }
    // The conversion to RGB32 makes pixel() return fully opaque values, which the colour constants
    // rely on.
    static QImage Picture(RecordPage& page, const QString& name) {
        page.root->Refresh();
        dvtest::SaveArtefact(&page, name);
        return page.grab().toImage().convertToFormat(QImage::Format_RGB32);
    }

    // The unit of both record cells and of live deliveries alike, so values stay as given unless a
    // test sets a view unit.
    const k220::PhysicalUnit m_MmPerS = k220::UnitMmPerS;
    CDataCellSpecType* m_Spec = nullptr;
    CDataCellTime* m_Time = nullptr;
    RecordPage m_Page{400, 300};
};

// The two curve colours differ so that a picture shows which one was used: black for the full
// form, red for the compact one. The text has no comma at its end, so whatever follows must bring
// its own.
const char* const kColors = R"js("color": "RGB(0,0,0)", "plot_color": "RGB(255,0,0)",
    "plot_background_color": "RGB(255,255,192)", "disp_data_source": false)js";

// The first argument adds keys to the widget itself, the second to its "graph_prop". Each must be
// empty or start with a comma, or the JSON breaks.
std::string SpecJson(const std::string& extra, const std::string& style = {}) {
    return R"({"class": "graph_spec", "cell_id": 1)" + extra + R"(, "graph_prop": {)" + kColors + style +
           "}}";
}

// Takes its arguments in the same way as SpecJson, for the time-signal cell.
std::string TimeJson(const std::string& extra, const std::string& style = {}) {
    return R"({"class": "graph_time", "cell_id": 2)" + extra + R"(, "graph_prop": {)" + kColors + style +
           "}}";
}

TEST_F(DvRecordWidgets, TheSpectrumsSettingsAndSources) {
    struct Case {
        std::string json;
        double from, to, step;
        DVDataState state;
    };
    // Without a step the axis gets a tenth of its range: 2 for 0 to 20, 0.1 for 0 to 1. A given
    // step of 5 wins over that, and a "max" that is no number leaves the default axis. The last
    // two cases name cells that are no spectrum cells.
    const Case cases[] = {
        {SpecJson(""), 0, 1, 0.1, DV_STATE_UNDEFINED},
        {SpecJson(R"(, "scale": {"min": 0, "max": 20})", R"(, "compact": true)"), 0, 20, 2,
         DV_STATE_UNDEFINED},
        {SpecJson(R"(, "scale": {"min": 0, "max": 20, "step": 5})", R"(, "compact": true)"), 0, 20, 5,
         DV_STATE_UNDEFINED},
        {SpecJson(R"(, "scale": {"max": "x"})"), 0, 1, 0.1, DV_STATE_UNDEFINED},
        {R"({"class": "graph_spec", "cell_id": 2})", 0, 1, 0.1, DV_STATE_EMPTY_SOURCE},
        {R"({"class": "graph_spec", "cell_id": 3})", 0, 1, 0.1, DV_STATE_EMPTY_SOURCE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        auto* w = Build<DVGraphSpec>(c.json);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetValueAxis().GetFrom(), c.from);
        EXPECT_EQ(w->GetValueAxis().GetMax(), c.to);
        EXPECT_DOUBLE_EQ(w->GetValueStep(), c.step);
        EXPECT_EQ(w->GetDataState(), c.state);
        // The refresh tells the two kinds of missing data apart: a usable cell without a record
        // moves from undefined to a source error, while a cell of the wrong kind stays an empty
        // source.
        w->UpdateData(true);
        if (c.state == DV_STATE_EMPTY_SOURCE) {
            EXPECT_EQ(w->GetCell(), nullptr);
            EXPECT_EQ(w->GetDataState(), DV_STATE_EMPTY_SOURCE);
        } else {
            EXPECT_EQ(w->GetDataState(), DV_STATE_SOURCE_ERROR); // no record yet
        }
    }
}

TEST_F(DvRecordWidgets, TheStoredSpectrumOnItsAxesAndItsPeakInItsColumn) {
    auto* w = Build<DVGraphSpec>(SpecJson(R"(, "description": "Pump DE")"));
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_SOURCE_ERROR);
    // 801 lines 1.25 Hz apart, the peak of 5 at 500 Hz: above the axis of 0 to 1.
    StoreSpectrum(Lines(801, 400, 5.0f), 1.25, GetLocalTimeMs() - 60000);
    // The same widget is refreshed, not built again, so it must find a record stored after its
    // first failed read.
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(w->GetLines().size(), 801u);
    EXPECT_EQ(w->GetFrequencyAxis().GetFrom(), 0);
    // The axis ends at the last line: 800 steps of 1.25 Hz make 1000 Hz.
    EXPECT_EQ(w->GetFrequencyAxis().GetMax(), 1000);
    EXPECT_EQ(w->GetDetection(), 1);

    const QImage full = Picture(m_Page, QStringLiteral("spectrum"));
    const QRect plot = BoxOf(full, kDvRecordWidgetsPlotFill);
    ASSERT_FALSE(plot.isEmpty());
    // The curve (in "color" here) reaches the plot's top at 500 Hz and is clipped there.
    const int x = plot.left() + int(std::lround(0.5 * plot.width()));
    // The neighbouring columns count too, and dark grey is enough, to allow for rounding and for a
    // smoothed stroke.
    bool clipped = false;
    for (int dx = -1; dx <= 1; ++dx)
        clipped |= qGray(full.pixel(x + dx, plot.top() + 1)) < 80;
    EXPECT_TRUE(clipped) << "no stroke at the top of column " << x;
    // At a quarter of the width, 250 Hz, there is only the floor. A black pixel here would mean
    // that the dark top row is a frame or a line and not the peak.
    EXPECT_NE(full.pixel(plot.left() + plot.width() / 4, plot.top() + 1), 0xFF000000u);

    // The compact form draws in "plot_color" on the axis of 0 to 20; its highest point lies
    // in the column of the peak.
    RecordPage compact(400, 300);
    auto* c =
        Build<DVGraphSpec>(SpecJson(R"(, "scale": {"min": 0, "max": 20})", R"(, "compact": true)"), &compact);
    ASSERT_NE(c, nullptr);
    c->UpdateData(true);
    const QImage small = Picture(compact, QStringLiteral("spectrum-compact"));
    const QRect area = BoxOf(small, kDvRecordWidgetsPlotFill);
    // The lowest three rows are left out because the floor of 0.01 is drawn there in the same red;
    // with them the box would span the whole plot and its width would say nothing about the peak.
    const QRect curve = BoxOf(small, kCurve, area.adjusted(0, 0, 0, -3));
    ASSERT_FALSE(curve.isEmpty());
    // The baseline of 0.01 lies on the plot's bottom edge; the peak stands alone, a quarter of
    // the plot high (5 of 20), in the column of line 400 of 800.
    const double peakX = area.left() + 0.5 * (area.width() - 1);
    EXPECT_LE(curve.width(), 3);
    EXPECT_NEAR(curve.center().x(), peakX, 1.5);
    // Rows count downwards, so a height of 5 on an axis of 20 is a quarter of the plot subtracted
    // from its bottom.
    EXPECT_NEAR(curve.top(), area.bottom() - (area.height() - 1) / 4.0, 2);
}

TEST_F(DvRecordWidgets, TheSpectrumInAViewUnitAndDetection) {
    StoreSpectrum(Lines(401, 100, 2.0f), 2.5, GetLocalTimeMs() - 1000);
    GraphView* params = m_Spec->GetGraphView();
    ASSERT_NE(params, nullptr);
    params->ViewUnit = k220::UnitMPerS;
    params->ViewDetectTp = 2; // peak
    auto* w = Build<DVGraphSpec>(SpecJson("", R"(, "unit_source": "view")"));
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(w->GetDetection(), 2);
    EXPECT_FALSE(k220::UnitsDiffer(w->GetValueUnit(), k220::UnitMPerS));
    // Two conversions meet here: RMS to peak multiplies by the root of 2, and mm/s to m/s divides
    // by 1000, so 2 becomes about 0.002828.
    EXPECT_NEAR(w->GetLines()[100], 2.0 * std::sqrt(2.0) / 1000, 1e-6);
    // A view unit of another quantity cannot take the lines.
    params->ViewUnit = k220::UnitCelsius;
    // The view settings are read again at each refresh, so a change in the cell reaches a widget
    // already built. The lines of the earlier good read are dropped, not kept beside the error.
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_WRONG_UNIT);
    EXPECT_TRUE(w->GetLines().empty());
}

TEST_F(DvRecordWidgets, TheTimeSignalsSettings) {
    struct Case {
        std::string extra;
        int type;
        double specFrom, specTo; // configured spectrum value range
    };
    // The type names are case-sensitive: "Spectrum" falls back to type 1, the signal alone, while
    // "spectrum" gives type 3. An empty "spectrum" object isn't the same as none: it sets the
    // range to 0 to 0, where its absence leaves 0 to 1.
    const Case cases[] = {
        {"", 1, 0, 1},
        {R"(, "disp_graph_type": "Spectrum")", 1, 0, 1},
        {R"(, "disp_graph_type": "amplitude_spectrum")", 2, 0, 1},
        {R"(, "disp_graph_type": "spectrum", "spectrum": {})", 3, 0, 0},
        {R"(, "disp_graph_type": "spectrum", "spectrum": {"y_scale": {"min": 0, "max": 4}})", 3, 0, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extra);
        auto* w = Build<DVGraphTime>(TimeJson(c.extra));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetData().displayType, c.type);
        EXPECT_EQ(w->GetKindCode(), 5);
        EXPECT_EQ(w->GetData().spectrum.configuredValueRange.GetFrom(), c.specFrom);
        EXPECT_EQ(w->GetData().spectrum.configuredValueRange.GetMax(), c.specTo);
    }
    // A spectrum widget's cell is no time-signal cell; type 3 without a cell leaves the
    // spectrum undefined.
    auto* w = Build<DVGraphTime>(R"({"class": "graph_time", "cell_id": 1, "disp_graph_type": "spectrum"})");
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetData().signal.state, DV_STATE_EMPTY_SOURCE);
    // A refresh can't find a cell that the build didn't accept, so both states stay as they were.
    w->UpdateData(true);
    EXPECT_EQ(w->GetData().signal.state, DV_STATE_EMPTY_SOURCE);
    EXPECT_EQ(w->GetData().spectrum.state, DV_STATE_UNDEFINED);
    Picture(m_Page, QStringLiteral("time-no-cell"));
}

TEST_F(DvRecordWidgets, TheStoredSignalItsRangesAndItsSpectrum) {
    // The empty "spectrum" object matters: with it the ranges of the spectrum follow the data, as
    // checked below.
    auto* w = Build<DVGraphTime>(TimeJson(R"(, "disp_graph_type": "amplitude_spectrum", "spectrum": {})"));
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    // A missing record is "no data" here, where the spectrum widget reports a source error.
    EXPECT_EQ(w->GetData().signal.state, DV_STATE_NO_DATA);
    EXPECT_EQ(w->GetData().spectrum.state, DV_STATE_NO_DATA);
    // 2048 samples 0.390625 ms apart: 800 ms at 2560 Hz; a sine of 3 at 100 Hz.
    StoreSignal(Sine(2048, 0.390625, 100, 3), 0.390625, GetLocalTimeMs() - 1000);
    w->UpdateData(true);
    const DVTimeSignalData& d = w->GetData();
    EXPECT_NEAR(d.signal.minimum, -3, 0.01);
    EXPECT_NEAR(d.signal.maximum, 3, 0.01);
    ASSERT_EQ(d.signal.state, DV_STATE_OK);
    ASSERT_EQ(d.spectrum.state, DV_STATE_OK);
    EXPECT_EQ(d.signal.samples.size(), 2048u);
    EXPECT_EQ(d.signal.timeRange.GetFrom(), 0);
    // The time axis covers count times spacing, 2048 * 0.390625 = 800 ms, and doesn't end at the
    // last sample.
    EXPECT_EQ(d.signal.timeRange.GetMax(), 800);
    EXPECT_LE(d.signal.valueRange.GetFrom(), -3);
    EXPECT_GE(d.signal.valueRange.GetMax(), 3);
    // The line spacing is the inverse of the signal's length: 1 / 0.8 s = 1.25 Hz.
    EXPECT_DOUBLE_EQ(d.spectrum.lineSpacing, 1.25);
    ASSERT_GT(d.spectrum.amplitudes.size(), 80u);
    EXPECT_NEAR(d.spectrum.amplitudes[80], 3 / std::sqrt(2.0), 0.05);
    EXPECT_EQ(d.spectrum.valueRange.GetFrom(), 0);
    EXPECT_GE(d.spectrum.valueRange.GetMax(), d.spectrum.maximum);

    const QImage both = Picture(m_Page, QStringLiteral("time-type2"));
    // Two plots, one above the other, the lower ending near the bottom.
    const QRect upper = BoxOf(both, kDvRecordWidgetsPlotFill, QRect(0, 0, 400, 150));
    // The page is 300 high, so each half is searched by itself; one box over the whole page would
    // join the two plots.
    const QRect lower = BoxOf(both, kDvRecordWidgetsPlotFill, QRect(0, 150, 400, 150));
    ASSERT_FALSE(upper.isEmpty());
    ASSERT_FALSE(lower.isEmpty());
    EXPECT_LT(upper.bottom(), lower.top());
    EXPECT_LT(upper.width() - lower.width(), 3);

    // A fixed range; the other types and the compact form.
    for (const char* extra : {R"(, "scale": {"min": -5, "max": 5})", R"(, "disp_graph_type": "spectrum")"}) {
        auto* f = Build<DVGraphTime>(TimeJson(extra));
        ASSERT_NE(f, nullptr);
        f->UpdateData(true);
        // The first of the two settings leaves the type at 1 and the second makes it 3, so the
        // type tells which checks apply.
        if (f->GetData().displayType == 1) {
            EXPECT_EQ(f->GetData().signal.valueRange.GetFrom(), -5);
            EXPECT_EQ(f->GetData().signal.valueRange.GetMax(), 5);
            Picture(m_Page, QStringLiteral("time-type1"));
        } else {
            // Without "spectrum" the spectrum's ranges stay 0 to 1.
            EXPECT_EQ(f->GetData().spectrum.valueRange.GetMax(), 1);
            EXPECT_EQ(f->GetData().spectrum.frequencyRange.GetMax(), 1);
            Picture(m_Page, QStringLiteral("time-type3"));
        }
    }
    auto* compact =
        Build<DVGraphTime>(TimeJson(R"(, "scale": {"min": -4, "max": 4})", R"(, "compact": true)"));
    ASSERT_NE(compact, nullptr);
    compact->UpdateData(true);
    EXPECT_EQ(compact->GetData().signal.valueRange.GetMax(), 4);
    // The range of 8 gets the round step 1, not a tenth of it.
    EXPECT_DOUBLE_EQ(compact->GetData().signal.step, 1);
    const QImage small = Picture(m_Page, QStringLiteral("time-compact"));
    const QRect curve = BoxOf(small, kCurve);
    const QRect plot = BoxOf(small, kDvRecordWidgetsPlotFill);
    ASSERT_FALSE(curve.isEmpty());
    // Peaks of 3 on a range of -4 to 4: three quarters of the plot high.
    EXPECT_NEAR(curve.height(), 0.75 * plot.height(), 4);
}

TEST_F(DvRecordWidgets, LiveSpectraAndSignalsTakeTheStatesOfTheirRecords) {
    RecordPage timePage(400, 300);
    auto* spec = Build<DVGraphSpec>(SpecJson("", R"(, "data_source": "real_time")"));
    auto* time = Build<DVGraphTime>(TimeJson("", R"(, "data_source": "real_time")"), &timePage);
    ASSERT_TRUE(spec && time);
    spec->UpdateData(true);
    time->UpdateData(true);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    // The first refresh only places a request. Nothing has been delivered yet, so both widgets
    // wait.
    EXPECT_EQ(spec->GetDataState(), DV_STATE_WAITING_REAL_TIME);
    EXPECT_EQ(time->GetData().signal.state, DV_STATE_WAITING_REAL_TIME);
    EXPECT_TRUE(spec->IsPending() && time->IsPending());
    // A refresh while the request waits changes nothing.
    const uint64_t ticket = time->GetTicket();
    time->UpdateData(true);
    EXPECT_EQ(time->GetTicket(), ticket);
    EXPECT_EQ(time->GetData().signal.state, DV_STATE_WAITING_REAL_TIME);

    // An ICP record after the waiting is shown as OK; the next ones with their own state.
    const double now = GetLocalTimeMs();
    // One delivery and the states expected after it. Code 3 is an ICP error and 5 is a good
    // record. The order of the steps matters, because the spectrum's state for code 3 depends on
    // whether it was still waiting for its first record.
    struct Step {
        int32_t code;
        DVDataState spectrum, signal;
    };
    // The signal shows an ICP record with its state text at once.
    for (const Step& s : {Step{3, DV_STATE_OK, DV_STATE_ICP_ERROR}, Step{5, DV_STATE_OK, DV_STATE_OK},
                          Step{3, DV_STATE_ICP_ERROR, DV_STATE_ICP_ERROR}}) {
        SCOPED_TRACE(s.code);
        // Each delivery answers one request, so a new one is needed before every step. In the
        // first step the requests made above are still open and this changes nothing.
        spec->UpdateData(true);
        time->UpdateData(true);
        ASSERT_TRUE(spec->IsPending() && time->IsPending());
        Deliver(m_Spec, s.code, Header(now, 201, 5.0), Bytes(Lines(201, 50, 0.5f)));
        DynRecordHeader h = Header(now, 512, 1.0);
        // Header leaves the limits at zero, so the range of the sine is set by hand, as
        // StoreSignal does for stored records.
        h.Min1 = -2;
        h.Max1 = 2;
        Deliver(m_Time, s.code, h, Bytes(Sine(512, 1.0, 50, 2)));
        // The result reaches the widgets some time after Deliver returns, so their states mean
        // nothing until both have stopped being pending.
        ASSERT_WITHIN_MS(5000, !spec->IsPending() && !time->IsPending());
        EXPECT_EQ(spec->GetDataState(), s.spectrum);
        EXPECT_EQ(spec->GetLines().size(), 201u);
        EXPECT_EQ(time->GetData().signal.state, s.signal);
        EXPECT_EQ(time->GetData().signal.samples.size(), 512u);
    }
    const QImage icp = Picture(timePage, QStringLiteral("time-icp"));
    // An ICP error doesn't replace the plot: its fill is still found in the picture.
    EXPECT_FALSE(BoxOf(icp, kDvRecordWidgetsPlotFill).isEmpty());
    Picture(m_Page, QStringLiteral("spectrum-icp"));

    // A payload shorter than its header's count is refused whole.
    spec->UpdateData(true);
    time->UpdateData(true);
    // 120 lines are 600 bytes where the header's 201 need 1005; for the signal below it is 1500
    // bytes against 2560.
    Deliver(m_Spec, 5, Header(now, 201, 5.0), Bytes(Lines(120, 50, 0.5f)));
    Deliver(m_Time, 5, Header(now, 512, 1.0), Bytes(Sine(300, 1.0, 50, 2)));
    ASSERT_WITHIN_MS(5000, !spec->IsPending() && !time->IsPending());
    EXPECT_EQ(spec->GetDataState(), DV_STATE_READING_FAILED);
    // Neither the lines that did arrive nor those of the step before are kept.
    EXPECT_TRUE(spec->GetLines().empty());
    EXPECT_EQ(time->GetData().signal.state, DV_STATE_READING_FAILED);
    EXPECT_TRUE(time->GetData().signal.samples.empty());
}

TEST_F(DvRecordWidgets, StoredRecordsShorterThanTheirHeadersAreRefused) {
    StoreSpectrum(Lines(201, 50, 0.5f), 5.0, GetLocalTimeMs() - 2000);
    StoreSignal(Sine(512, 1.0, 50, 2), 1.0, GetLocalTimeMs() - 2000);
    int spec = 0, time = 0;
    ASSERT_TRUE(m_Spec->GetLastRecordId(spec));
    ASSERT_TRUE(m_Time->GetLastRecordId(time));
    // Each header claims more items than its data hold.
    for (int id : {spec, time})
        ASSERT_EQ(m_Db->Execute(
                      QStringLiteral("UPDATE Tbl_Cell_Dyns SET DataLength = DataLength + 50 WHERE ID = %1;")
                          .arg(id)),
                  1);
    // The headers were changed by SQL behind the cache, so cached records must go or the widgets
    // could be given the old ones.
    m_Db->FreeRecordCache();
    auto* s = Build<DVGraphSpec>(SpecJson(""));
    RecordPage timePage(400, 300);
    auto* t = Build<DVGraphTime>(TimeJson(R"(, "disp_graph_type": "amplitude_spectrum")"), &timePage);
    ASSERT_TRUE(s && t);
    s->UpdateData(true);
    t->UpdateData(true);
    // A stored record that is too short gives a source error, where a live one gives a failed
    // reading.
    EXPECT_EQ(s->GetDataState(), DV_STATE_SOURCE_ERROR);
    EXPECT_TRUE(s->GetLines().empty());
    EXPECT_EQ(t->GetData().signal.state, DV_STATE_SOURCE_ERROR);
    EXPECT_TRUE(t->GetData().signal.samples.empty());
    Picture(m_Page, QStringLiteral("spectrum-cut"));
    Picture(timePage, QStringLiteral("time-cut"));

    // A packed spectrum whose header counts no lines is shown with the lines it unpacks to.
    {
        // Packing is on only within these braces, so just this record is stored packed. Its time
        // is a second later than the first one's, which makes it the cell's newest.
        DynRecordPackingScope packing(true);
        StoreSpectrum(Lines(201, 50, 0.5f), 5.0, GetLocalTimeMs() - 1000);
    }
    ASSERT_TRUE(m_Spec->GetLastRecordId(spec));
    ASSERT_EQ(
        m_Db->Execute(QStringLiteral("UPDATE Tbl_Cell_Dyns SET DataLength = 0 WHERE ID = %1;").arg(spec)), 1);
    m_Db->FreeRecordCache();
    // The widget that showed the error is used again, which also shows that a good record clears
    // it.
    s->UpdateData(true);
    EXPECT_EQ(s->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(s->GetLines().size(), 201u);
}

TEST_F(DvRecordWidgets, ALiveSpectrumWithPhasesIsReadThroughTheComplexReader) {
    auto* spec = Build<DVGraphSpec>(SpecJson("", R"(, "data_source": "real_time")"));
    ASSERT_NE(spec, nullptr);
    spec->UpdateData(true);
    ASSERT_TRUE(spec->IsPending());
    DynRecordHeader h = Header(GetLocalTimeMs(), 3, 10.0);
    // Kind 1 marks items with a phase. They take 9 bytes instead of 5, so read as plain lines the
    // values would come out wrong.
    h.DataKind = 1;
    // Three items of 9 bytes each, copied below without padding.
    std::vector<uint8_t> bytes(27);
    const PhaseSample items[3] = {{0.5f, 10, 0}, {1.5f, 20, 0}, {0.25f, 30, 0}};
    for (int i = 0; i < 3; ++i)
        std::memcpy(bytes.data() + i * 9, &items[i], 9);
    Deliver(m_Spec, 5, h, bytes);
    ASSERT_WITHIN_MS(5000, !spec->IsPending());
    ASSERT_EQ(spec->GetDataState(), DV_STATE_OK);
    // The phases 10, 20 and 30 are dropped and only the amplitudes remain. Exact comparison works
    // because 0.5, 1.5 and 0.25 have no rounding error as floats.
    EXPECT_EQ(spec->GetLines(), (std::vector<double>{0.5, 1.5, 0.25}));
}

} // namespace
