// The order trend on a page over a real database file with order-analysis records: its
// settings, the records read into one list per order, the phase folding, the window, its two
// plots and legend, and the compact form.
#include "dataviewer/trends/DvGraphOrdTrend.h"

#include "controls/DrawPrimitivesFonts.h"
#include "core/CompressedBlock.h"
#include "core/NumericUtils.h"
#include "dataviewer/trends/DvTrendAxes.h"
#include "platform/ui/Dc.h"

#include <QPainter>

#include "model/cells/PackedSamples.h"
#include "tests/dataviewer/DvTrendSupport.h"
#include <atomic>
#include <thread>

namespace {

using namespace dvtrendtest;
using platform::ui::RECT;

// Fixture with three order cells, two in mm/s and one in Celsius. A test writes records through
// Store or StoreRunUp, builds the widget from JSON and calls UpdateData, which fills the series
// and axes it then checks. Pictures and plot rectangles are looked at after a Paint.
class DvOrdTrend : public PlantFixture {
protected:
    // This override replaces the base's SetUp, so the base has to be called explicitly, and before
    // the cells are added.
    void SetUp() override {
        PlantFixture::SetUp();
        m_C1 = AddCell<CDataCellOrder>(21, k220::UnitMmPerS);
        m_C2 = AddCell<CDataCellOrder>(22, k220::UnitMmPerS);
        m_Hot = AddCell<CDataCellOrder>(23, k220::UnitCelsius);
    }
    // The items come by value so that a test can pass a braced list. A failing ASSERT_TRUE ends
    // only this helper, not the calling test.
    void Store(CDataCellOrder* cell, double ms, std::vector<OrderLineSample> items) {
        int32_t id = 0;
        ASSERT_TRUE(cell->StoreOrderRecordValues(id, MsToFileTime(ms), int32_t(items.size()), 25.0, 1,
                                                 items.data(), 0, 0, 0, 0));
    }
    // A run-up: orders 1 and 2, amplitude of order 1 through a resonance, phase turning.
    void StoreRunUp(CDataCellOrder* cell, int n, double start, double step) {
        for (int i = 0; i < n; ++i) {
            // x runs from 0 to 1 over the run-up, so n must be at least 2; one record would give
            // 0/0.
            const double x = double(i) / (n - 1);
            // The amplitude peaks at 7 for x = 0.6 and falls to about 1 at both ends; at x = 0.5
            // it is 1 + 6/e, about 3.2.
            const float a1 = float(1 + 6 * std::exp(-std::pow((x - 0.6) / 0.1, 2)));
            // In a sample the first value is the amplitude, the second the phase, the fifth the
            // order, and the last marks an invalid phase when it is 1.
            Store(cell, start + i * step,
                  {{a1, float(30 + 180 * x), 0, 0, 1.0f, 0},
                   {float(0.5 + x), float(300 - 100 * x), 0, 0, 2.0f, 0}});
        }
    }
    static std::string Trend(const std::string& rest) {
        return R"J({"class": "graph_ord_trend", )J" + rest + "}";
    }

    CDataCellOrder* m_C1 = nullptr;
    CDataCellOrder* m_C2 = nullptr;
    CDataCellOrder* m_Hot = nullptr;
    // Read once per test, since each test gets its own fixture object. All record times derive
    // from this one value, so their distances don't depend on how long the test runs.
    double m_Now = GetLocalTimeMs();
};

TEST_F(DvOrdTrend, ThePhaseHeightAndTheOrdersOfTheElement) {
    struct Case {
        const char* text;
        double height;
    };
    // The texts carry their own JSON quotes, so the last case is a bare number. Only a string with
    // a percent sign and a value in range is taken; the others return the 0.5 passed as the second
    // argument.
    for (const Case& c : {Case{R"J("30%")J", 0.3}, Case{R"J("30")J", 0.5}, Case{R"J("130%")J", 0.5},
                          Case{R"J("0%%")J", 0}, Case{"30", 0.5}}) {
        SCOPED_TRACE(c.text);
        Json::Value v;
        ASSERT_TRUE(JsonParseUtf8(std::string(R"J({"phase_height": )J") + c.text + "}", &v));
        EXPECT_DOUBLE_EQ(DVGraphOrdTrend::ReadPhaseHeight(v, 0.5), c.height);
    }
    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1", "2", "sum", "x"])J"));
    // The unknown word "x" stays in the list as 0, so positions still match those in "disp_ord".
    EXPECT_EQ(w->GetOrders(), (std::vector<int>{3, 4, 1, 0}));
    // Without a "phase_scale" key the type is 3, the code of "360".
    EXPECT_EQ(w->GetPhaseScaleType(), 3);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    // Another kind of cell is an empty source; units of other quantities are a wrong unit.
    AddCell<CDataCellWideband>(30, k220::UnitMmPerS);
    EXPECT_EQ(Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [30], "disp_ord": ["1"])J"))->GetDataState(),
              DV_STATE_EMPTY_SOURCE);
    StoreRunUp(m_C1, 5, m_Now - 10 * 60000.0, 60000);
    w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21, 23], "disp_ord": ["1"])J"));
    EXPECT_EQ(w->GetDataState(), DV_STATE_WRONG_UNIT);
    // The wrong unit is found at build time and must outlast repeated updates, with no values read
    // although cell 21 has five records.
    for (int i = 0; i < 2; ++i) {
        w->UpdateData(true);
        EXPECT_EQ(w->GetDataState(), DV_STATE_WRONG_UNIT);
        EXPECT_TRUE(w->GetSeries()[0].values.empty());
    }
}

TEST_F(DvOrdTrend, RecordsGiveOneListPerOrderAndTwoCellsWithTwoOrdersAreInconsistent) {
    StoreRunUp(m_C1, 20, m_Now - 20 * 60000.0, 60000);
    StoreRunUp(m_C2, 5, m_Now - 5 * 60000.0, 60000);
    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1", "2"])J"));
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    ASSERT_EQ(w->GetSeries()[0].values.size(), 2u);
    EXPECT_EQ(w->GetSeries()[0].values[0].size(), 20u);
    EXPECT_EQ(w->GetSeries()[0].values[1].size(), 20u);
    EXPECT_EQ(w->GetPhaseAxis().from, 0);
    EXPECT_EQ(w->GetPhaseAxis().to, 360);
    EXPECT_EQ(w->GetAmplitudeAxis().from, 0);
    // The 20 records step over the exact peak: the largest stored amplitude is about 6.74 at i =
    // 11, and the axis end still has to reach 7.
    EXPECT_GE(w->GetAmplitudeAxis().to, 7);
    // Twenty records one minute apart span 19 steps; 1 ms is allowed for the time conversion.
    EXPECT_NEAR(w->GetTimeAxis().to - w->GetTimeAxis().from, 19 * 60000.0, 1);

    // The same two orders were fine for one cell. With a second cell the state turns inconsistent
    // and no lists are kept.
    w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21, 22], "disp_ord": ["1", "2"])J"));
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_INCONSISTENT);
    EXPECT_TRUE(w->GetSeries()[0].values.empty());
    w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": [])J"));
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_UNKNOWN_ERROR);
    // "sum" is a valid word, but the run-up stores only orders 1 and 2. Its list therefore exists
    // and is empty.
    w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["sum"])J"));
    w->UpdateData(true);
    EXPECT_TRUE(w->GetSeries()[0].values[0].empty());
}

TEST_F(DvOrdTrend, PhasesFoldByTheScaleTypeAndAnOrderOfTwoItemsGetsNoValue) {
    Store(m_C1, m_Now - 120000, {{2, 270, 0, 0, 1.0f, 0}, {3, 10, 0, 0, 2.0f, 0}, {4, 20, 0, 0, 2.02f, 0}});
    struct Case {
        const char* scale;
        double phase;
        double from;
    };
    // A phase of 270 folds to 270 - 360 = -90 on the "180" scale, whose axis starts at -180; the
    // other two keep 270 on an axis from 0.
    for (const Case& c : {Case{"180", -90, -180}, Case{"auto", 270, 0}, Case{"360", 270, 0}}) {
        SCOPED_TRACE(c.scale);
        auto* w = Build<DVGraphOrdTrend>(Trend(
            std::string(R"J("cell_id": [21], "disp_ord": ["1", "2"], "phase_scale": ")J") + c.scale + "\""));
        w->UpdateData(true);
        const auto& lists = w->GetSeries()[0].values;
        ASSERT_EQ(lists[0].size(), 1u);
        double p = 0;
        // Component 1 of a value is the phase, component 0 the amplitude.
        GetMeasValueComponent(lists[0][0], 1, p);
        EXPECT_DOUBLE_EQ(p, c.phase);
        EXPECT_TRUE(lists[1].empty()); // 2.0 and 2.02 both are order "2"
        EXPECT_EQ(w->GetPhaseAxis().from, c.from);
    }
}

TEST_F(DvOrdTrend, AOneDayWindowKeepsTheRecordExactlyOneDayOlder) {
    // The newest record is an hour old, which shows that the window counts back from it and not
    // from now: counted from now, the record at last - kDay would be 25 hours old and drop out.
    const double last = m_Now - 3600000.0;
    Store(m_C1, last - kDay - 1000, {{1, 0, 0, 0, 1.0f, 0}});
    Store(m_C1, last - kDay, {{2, 0, 0, 0, 1.0f, 0}});
    Store(m_C1, last, {{3, 0, 0, 0, 1.0f, 0}});
    auto* w = Build<DVGraphOrdTrend>(
        Trend(R"J("cell_id": [21], "disp_ord": ["1"], "graph_prop": {"time_interval": "1d"})J"));
    w->UpdateData(true);
    ASSERT_EQ(w->GetSeries()[0].values[0].size(), 2u);
    EXPECT_NEAR(GetRecordTimeMs(w->GetSeries()[0].values[0][0]), last - kDay, 1);
}

TEST_F(DvOrdTrend, TheTwoPlotsTheirColoursAndTheLegend) {
    StoreRunUp(m_C1, 40, m_Now - 40 * 60000.0, 60000);
    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1", "2"], "phase_scale": "180",
        "legend_name": ["1x", "2x"], "graph_prop": {"color_palette": ["RGB(255,0,0)"], "color": "RGB(0,0,0)",
        "title": "Compressor C1"})J"));
    w->UpdateData(true);
    // The colour here is a COLORREF with red in the low byte, while qRgb below puts red in the
    // high one. The palette has one entry, so the second curve is black, as "color" says.
    EXPECT_EQ(w->GetSeriesColor(0, 0), 0x0000FFu);
    EXPECT_EQ(w->GetSeriesColor(0, 1), 0u);
    const QImage image = Paint(w);
    dvtest::SaveArtefact(w, QStringLiteral("ordtrend-normal"));
    const RECT phase = w->GetLastPhasePlot(), amp = w->GetLastAmplitudePlot();
    // The phase plot must lie above the amplitude plot without overlap; otherwise the pixel counts
    // below would not tell the two apart.
    ASSERT_GT(phase.bottom, phase.top);
    ASSERT_GT(amp.top, phase.bottom);
    EXPECT_GT(dvtest::CountColorIn(image, dvtrend::ToQRect(phase), qRgb(255, 0, 0)), 30);
    EXPECT_GT(dvtest::CountColorIn(image, dvtrend::ToQRect(amp), qRgb(255, 0, 0)), 30);
    QStringList names, amplitudes, phases;
    ASSERT_TRUE(w->LegendColumns(names, amplitudes, phases));
    EXPECT_EQ(names, (QStringList{QStringLiteral("1x:"), QStringLiteral("2x:")}));
    EXPECT_TRUE(amplitudes[0].endsWith(QStringLiteral("  mm/s (RMS)"))) << amplitudes[0].toStdString();
    EXPECT_TRUE(phases[0].endsWith(QStringLiteral("°")));
    // Names of another count: no legend.
    w = Build<DVGraphOrdTrend>(
        Trend(R"J("cell_id": [21], "disp_ord": ["1", "2"], "legend_name": ["a", "b", "c"])J"));
    w->UpdateData(true);
    names.clear();
    EXPECT_FALSE(w->LegendColumns(names, amplitudes, phases));
}

TEST_F(DvOrdTrend, ThePhasePlotTakesItsShareAboveAGapOfTwoBodyHeights) {
    StoreRunUp(m_C1, 10, m_Now - 10 * 60000.0, 60000);
    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1"], "phase_height": "50%")J"));
    w->UpdateData(true);
    m_Page.resize(400, 220);
    w->resize(400, 220);
    Paint(w);
    // This painter draws nothing that is checked; it only measures the body height b of the
    // widget's font.
    QImage probe(10, 10, QImage::Format_RGB32);
    QPainter painter(&probe);
    platform::ui::Dc dc(painter);
    const int b = GetFontBodyHeight(&dc, w->GetFont());
    // The gap comes off before the share is taken. If b were 15, the phase plot would end by (220
    // - 30) * 0.5 = 95 and the amplitude plot start at 125 or lower.
    const int upperBottom = TruncToInt((220 - 2 * b) * 0.5);
    EXPECT_LE(w->GetLastPhasePlot().bottom, upperBottom);
    EXPECT_GE(w->GetLastAmplitudePlot().top, upperBottom + 2 * b);
}

TEST_F(DvOrdTrend, SingleValuesAreDotsAndAnInvalidPhaseAlsoGetsACross) {
    // One record leaves no line to draw, and its last field of 1 makes the phase invalid.
    Store(m_C1, m_Now - 60000, {{2, 90, 0, 0, 1.0f, 1}});
    auto* w = Build<DVGraphOrdTrend>(Trend(
        R"J("cell_id": [21], "disp_ord": ["1"], "graph_prop": {"color": "RGB(0,0,200)", "disp_grid": false}})J"));
    w->UpdateData(true);
    QStringList names, amplitudes, phases;
    const QImage image = Paint(w);
    const RECT phase = w->GetLastPhasePlot(), amp = w->GetLastAmplitudePlot();
    const int inPhase = dvtest::CountColorIn(image, dvtrend::ToQRect(phase), qRgb(0, 0, 200));
    const int inAmp = dvtest::CountColorIn(image, dvtrend::ToQRect(amp), qRgb(0, 0, 200));
    EXPECT_GT(inAmp, 5);
    EXPECT_GT(inPhase, inAmp); // the dot and the cross
    // The phase of an invalid value shows as a hyphen.
    w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1"], "legend_name": ["A"])J"));
    w->UpdateData(true);
    ASSERT_TRUE(w->LegendColumns(names, amplitudes, phases));
    EXPECT_EQ(phases[0], QStringLiteral("- °"));
}

TEST_F(DvOrdTrend, TheCompactFormDrawsItsGridAndCurves) {
    StoreRunUp(m_C1, 30, m_Now - 30 * 60000.0, 60000);
    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1", "2"],
        "phase_scale": {"type": "180", "step": 90}, "amplitude_scale": {"min": 0, "max": 8},
        "graph_prop": {"compact": true, "disp_grid": false, "grid_clr": "RGB(0,160,0)"}})J"));
    w->UpdateData(true);
    EXPECT_EQ(w->GetPhaseScaleType(), 2);
    EXPECT_EQ(w->GetPhaseAxis().from, -180);
    EXPECT_DOUBLE_EQ(w->GetPhaseStep(), 90);
    // No amplitude step is given, so it is a tenth of the range: 8 / 10 = 0.8.
    EXPECT_DOUBLE_EQ(w->GetAmplitudeStep(), 0.8);
    EXPECT_EQ(w->GetAmplitudeAxis().to, 8);
    const QImage image = Paint(w);
    dvtest::SaveArtefact(w, QStringLiteral("ordtrend-compact"));
    // The grid colour must appear although "disp_grid" is false.
    EXPECT_GT(dvtest::CountColorOf(image, qRgb(0, 160, 0)), 100);
    // No palette is given, so these are the default colours of the first two curves, red and
    // green.
    EXPECT_GT(dvtest::CountColorOf(image, qRgb(255, 0, 0)), 50);
    EXPECT_GT(dvtest::CountColorOf(image, qRgb(0, 255, 0)), 50);
}

TEST_F(DvOrdTrend, ZoomTakesTheDataLock) {
    StoreRunUp(m_C1, 10, m_Now - 10 * 60000.0, 60000);
    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1"])J"));
    w->UpdateData(true);
    // A copy, because the zoom below changes the widget's axis.
    const CScale before = w->GetTimeAxis();
    // With the data lock held here, ZoomIn on the other thread has to wait, so neither the flag
    // nor the axis may change until the unlock.
    std::unique_lock<std::mutex> held(w->DataLock());
    std::atomic<bool> done{false};
    std::thread zoom([&] {
        static_cast<IZoomable*>(w)->ZoomIn();
        done = true;
    });
    std::this_thread::yield();
    // Only non-fatal checks may stand between the start of the thread and its join: an early
    // return would destroy a joinable thread and end the program.
    EXPECT_FALSE(done.load());
    EXPECT_EQ(w->GetTimeAxis().from, before.from);
    // The unlock must come before the join, or both threads would wait for each other.
    held.unlock();
    zoom.join();
    // Zooming in keeps the right end and 95 percent of the span. Ten records span 540000 ms, so
    // the left end moves 27000 ms later.
    EXPECT_NEAR(w->GetTimeAxis().from, before.to - 0.95 * (before.to - before.from), 1e-3);
    static_cast<IZoomable*>(w)->ResetZoom();
    EXPECT_NEAR(w->GetTimeAxis().from, before.from, 1);
}

} // namespace

namespace {

TEST_F(DvOrdTrend, AStoredRecordCutShortIsSkipped) {
    Store(m_C1, m_Now - 120000, {{2, 10, 0, 0, 1.0f, 0}, {3, 20, 0, 0, 2.0f, 0}});
    Store(m_C1, m_Now - 60000, {{4, 30, 0, 0, 1.0f, 0}, {5, 40, 0, 0, 2.0f, 0}});
    // The newer record keeps its header's count of two items but only 30 bytes of them.
    const OrderLineSample kept[2] = {{4, 30, 0, 0, 1.0f, 0}, {5, 40, 0, 0, 2.0f, 0}};
    std::vector<uint8_t> packed(CompressBlockBound(30));
    // Goes in as the capacity of the buffer and comes back as the packed size, which the hex text
    // and the Size column then use.
    uint32_t packedSize = uint32_t(packed.size());
    ASSERT_TRUE(CompressBlock(kept, 30, packed.data(), packedSize));
    // Hex, because the SQL statement takes the bytes as an X'...' blob literal.
    const QString hex =
        QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(packed.data()), packedSize).toHex());
    const QString table = m_Db.GetDynTableName(m_C1);
    // Exactly one row, the one with the highest ID, may change. Size is set along with Data so
    // that the stored length fits the new block.
    ASSERT_EQ(m_Db.Execute(
                  QStringLiteral("UPDATE %1 SET Data = X'%2', Size = %3 WHERE ID = (SELECT max(ID) FROM %1);")
                      .arg(table, hex)
                      .arg(packedSize)),
              1);
    // Without this, later reads could still get the record from the cache instead of the changed
    // row.
    m_Db.FreeRecordCache();
    std::unique_ptr<DynRecordIndexEntry[]> index;
    uint64_t count = 0;
    ASSERT_TRUE(m_C1->GetRecordIndex(index, count, nullptr, 0, 0));
    ASSERT_EQ(count, 2u);
    DynRecordHeader hdr{};
    std::vector<uint8_t> blob;
    // Makes sure the damage is the intended one: the record still loads and announces two items,
    // but its data is shorter than two samples.
    ASSERT_TRUE(m_C1->LoadDynRecordBlob(index[1].Id, hdr, blob));
    ASSERT_EQ(hdr.ItemCount, 2);
    ASSERT_LT(blob.size(), 2 * sizeof(OrderLineSample));

    auto* w = Build<DVGraphOrdTrend>(Trend(R"J("cell_id": [21], "disp_ord": ["1", "2"])J"));
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_OK);
    ASSERT_EQ(w->GetSeries()[0].values[0].size(), 1u);
    double a = 0;
    GetMeasValueComponent(w->GetSeries()[0].values[0][0], 0, a);
    // Amplitude 2 is from the older record; 4 would mean that the cut one had been used.
    EXPECT_DOUBLE_EQ(a, 2);
}

} // namespace

// The legend table stands over the amplitude plot only where it leaves most of the plot to the
// curves: in a small widget it is left out, in a large one it is shown.
TEST_F(DvOrdTrend, TheLegendLeavesASmallPlotToItsCurves) {
    StoreRunUp(m_C1, 40, m_Now - 40 * 60000.0, 60000);
    struct Case {
        const char* picture;
        QSize size;
        bool shown;
    };
    // Data and legend names are the same in both cases, so only the size can decide whether the
    // legend shows.
    const Case cases[] = {{"ordtrend-legend-small", {420, 200}, false},
                          {"ordtrend-legend-large", {800, 560}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.picture);
        auto* w = Build<DVGraphOrdTrend>(
            Trend(R"J("cell_id": [21], "disp_ord": ["1", "2"], "legend_name": ["1x", "2x"])J"));
        w->UpdateData(true);
        m_Page.resize(c.size);
        w->resize(c.size);
        // The widget is painted at its new size before IsLegendShown is asked.
        Paint(w);
        dvtest::SaveArtefact(w, QString::fromLatin1(c.picture));
        EXPECT_EQ(w->IsLegendShown(), c.shown);
    }
}
