// The APS polar, orbit and order polar widgets on a real file: their stored values and
// records, live deliveries of a fake unit, unit and detection conversion, records shorter than
// their headers, and their pictures probed at the computed pixels.
#include "tests/dataviewer/DvPolarTestSupport.h"

#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "dataviewer/polar/DvApsPolar.h"
#include "dataviewer/polar/DvCenterLine.h"
#include "dataviewer/polar/DvOrbit.h"
#include "dataviewer/polar/DvOrdPolar.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/PackedSamples.h"
#include "model/cells/ValueArrayConversion.h"
#include "support/WaitFor.h"

#include <cfloat>
#include <cmath>
#include <cstring>
#include <numbers>
#include <thread>
#include <vector>

using namespace dvtest;
using platform::ui::RECT;

namespace {

// The ids are what a layout's "cell_id" names; SetUp ties them to the cells through the page's
// map. The ring test writes the APS id into its JSON as a literal 1, so this value can't change
// alone.
constexpr int kApsId = 1;
constexpr int kOrbitId = 2;
constexpr int kOrderId = 3;
constexpr int kOtherApsId = 4;
// Must stay equal to "background_color" in the shared style below, since pictures are searched for
// exactly this colour.
constexpr QRgb kStateBox = 0xFF80FF80; // "RGB(128,255,128)"
// In milliseconds, the unit of the times that are passed to Header.
constexpr double kHour = 3600000.0;

// Left open on purpose: the "graph_prop" object has no closing brace, so that Json can append
// further properties to it. It already sets "scale_mode", so a test that needs another mode has to
// write its own object.
const std::string kDvPolarWidgetsStyle = R"js("graph_prop": {"color": "RGB(0,0,255)", "plot_color": "RGB(255,0,0)",
    "plot_background_color": "RGB(255,255,192)", "background_color": "RGB(128,255,128)",
    "disp_data_source": false, "scale_mode": "fix")js";

// The text in extra lands at the top level of the element and style inside "graph_prop"; the final
// "}}" closes both. Each one, if not empty, must begin with a comma, as no separator is put before
// it. A property such as "unit_source" therefore goes into style, and "scale" into extra.
std::string Json(const char* cls, int id, const std::string& extra, const std::string& style = {}) {
    return std::string(R"({"class": ")") + cls + R"(", "cell_id": )" + std::to_string(id) + extra + ", " +
           kDvPolarWidgetsStyle + style + "}}";
}

// Component 0 is the amplitude and component 1 the phase in degrees, in a value of type 2 instead
// of ProbeReading's default 3. A phase of DBL_MAX stands for a value without phase.
MeasValue Vector(double amplitude, double phase, double ms) {
    return ProbeReading(amplitude, phase, ms, 2);
}

// The order comes first here but fifth in the struct, which is filled by position; a change of the
// struct's field order would mix up the values without an error where the types still match.
OrderLineSample Line(float order, float amplitude, float phase, uint8_t flag = 0) {
    return OrderLineSample{amplitude, phase, 0, 0, order, flag};
}

// Copies the items' memory as it lies, so Item has to be trivially copyable. An empty list gives
// an empty buffer and skips memcpy, because data() of an empty vector may be null.
template <class Item> std::vector<uint8_t> Bytes(const std::vector<Item>& items) {
    std::vector<uint8_t> bytes(items.size() * sizeof(Item));
    if (!items.empty())
        std::memcpy(bytes.data(), items.data(), bytes.size());
    return bytes;
}

// Whether a pixel of the colour lies within radius of the point.
bool BoxAtCentre(const QImage& image, QPoint centre) {
    // The radius of 8 searches 17 by 17 pixels, so text or a line drawn right over the centre
    // doesn't decide the result.
    return ColourNear(image, centre.x(), centre.y(), kStateBox, 8);
}

// Each test starts with four empty cells on one measuring point, fills them by the Store helpers
// or, for a running unit, by the Deliver helpers, then builds a widget from JSON and reads its
// state, values and picture. Stored data has to be written before the UpdateData that is to find
// it.
class DvPolarWidgets : public PolarCellsTest {
protected:
    // The base set-up comes first and the point second, since AddCell uses both the database and
    // the point.
    void SetUp() override {
        PolarCellsTest::SetUp();
        SetUpPoint();
        m_Aps = AddCell(CDataCellAPS::kDataType, k220::UnitMmPerS);
        m_Orbit = dynamic_cast<CDataCellOrbit*>(AddCell(CDataCellOrbit::kDataType));
        m_Order = dynamic_cast<CDataCellOrder*>(AddCell(CDataCellOrder::kDataType, k220::UnitMmPerS));
        m_OtherAps = AddCell(CDataCellAPS::kDataType, k220::UnitMmPerS);
        // Stops here if a cast failed, as the tests use these pointers without a check of their
        // own.
        ASSERT_TRUE(m_Aps && m_Orbit && m_Order && m_OtherAps);
        m_Page.cells = {{kApsId, m_Aps}, {kOrbitId, m_Orbit}, {kOrderId, m_Order}, {kOtherApsId, m_OtherAps}};
    }
    // The cast reaches the storing method of the static cell class, so only cells of that kind may
    // be passed.
    void StoreValues(CDataCell* cell, std::vector<MeasValue> values) {
        ASSERT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100));
    }
    // The count is only what the header claims; nothing compares it with the data here, which lets
    // the live tests send a payload that is too short.
    static DynRecordHeader Header(double ms, int count, double step = 0) {
        DynRecordHeader h{};
        h.Time = MsToFileTime(ms);
        h.ItemCount = count;
        h.DataStep = step;
        return h;
    }
    // A circle of the radius (mm) in probe readings, a sample every step ms.
    static std::vector<OrbitSample> Circle(int count, double radius) {
        std::vector<OrbitSample> samples(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            // Divides the turn by count, so the last sample stops one step before the first and no
            // point occurs twice. With 1024 samples, sample 100 lies at about 35.2 degrees: for a
            // radius of 0.1 the readings are about 0.082 and 0.058.
            const double w = 2 * std::numbers::pi * i / count;
            samples[size_t(i)] = OrbitSample{float(radius * std::cos(w)), float(radius * std::sin(w)), 0};
        }
        return samples;
    }
    int32_t StoreOrbit(const std::vector<OrbitSample>& samples, double ms, double step) {
        DynRecordHeader h = Header(ms, int(samples.size()), step);
        EXPECT_TRUE(m_Orbit->StoreOrbitRecord(0, h, samples.data()));
        int id = 0;
        // The id is asked for after the store and belongs to the cell's last record, which is the
        // one just stored as long as the tests store in order of time.
        EXPECT_TRUE(m_Orbit->GetLastRecordId(id));
        return id;
    }
    int32_t StoreOrder(const std::vector<OrderLineSample>& items, double ms) {
        DynRecordHeader h = Header(ms, int(items.size()));
        h.Speed = 25;
        // Goes in as 0 and is handed to the store call, after which it is returned as the record's
        // id for CutRecord.
        int32_t id = 0;
        EXPECT_TRUE(m_Order->StoreOrderRecord(id, h, items.data()));
        return id;
    }
    // The stored record's header claims more items than its data hold.
    void CutRecord(int32_t id, int claimed) {
        // Changes only the stored count and leaves the data alone. Execute must report exactly one
        // changed row, which proves that the id hit a record.
        ASSERT_EQ(m_Db->Execute(QStringLiteral("UPDATE Tbl_Cell_Dyns SET DataLength = %1 WHERE ID = %2;")
                                    .arg(claimed)
                                    .arg(id)),
                  1);
        // Without this a record cached before the update could still be served with its old count.
        m_Db->FreeRecordCache();
    }
    // A live record of the fake unit, delivered on a thread of its own as a unit does.
    void Deliver(CDataCell* cell, int32_t code, const DynRecordHeader& h, const std::vector<uint8_t>& bytes,
                 const k220::PhysicalUnit& unit = k220::UnitMillimetre) {
        // The lambda writes this on the other thread; join() comes before the read, so no lock or
        // atomic is needed, and the expectation runs on the test's own thread. A pending widget
        // may get the result later, which is why callers wait for IsPending() to turn false.
        bool stored = false;
        std::thread thread([&] {
            stored = m_Db->SetCellMeasureNowRecord(cell, code, h, unit, bytes.data(), int32_t(bytes.size()));
        });
        thread.join();
        EXPECT_TRUE(stored);
    }
    // The same hand-over for a single value. The APS widget takes it up at its next UpdateData, so
    // a test calls that after each delivery.
    void DeliverValue(CDataCell* cell, int32_t code, const MeasValue& v) {
        bool stored = false;
        std::thread thread([&] { stored = m_Db->SetCellMeasureNowValue(cell, code, v, k220::UnitMmPerS); });
        thread.join();
        EXPECT_TRUE(stored);
    }

    // Set in SetUp and not deleted by this class; the page's map holds the same pointers.
    CDataCell* m_Aps = nullptr;
    CDataCellOrbit* m_Orbit = nullptr;
    CDataCellOrder* m_Order = nullptr;
    CDataCell* m_OtherAps = nullptr;
};

// Each call of made() replaces the page's root and so destroys the widget before it: a returned
// pointer is good only until the next call.
TEST(DvPolarFactory, ThePolarClassesAreMadeByTheirNames) {
    CellPage page;
    auto made = [&](const char* cls) {
        Json::Value element;
        element["class"] = cls;
        page.root.reset(CreateDvLayoutElement(element, &page));
        return page.root.get();
    };
    EXPECT_NE(dynamic_cast<DVGraphAPSPolar*>(made("graph_aps_polar")), nullptr);
    EXPECT_NE(dynamic_cast<DVGraphOrbit*>(made("graph_orbit")), nullptr);
    EXPECT_NE(dynamic_cast<DVGraphOrdPolar*>(made("graph_ord_polar")), nullptr);
    DVObject* ecc = made("graph_eccentricity");
    EXPECT_NE(dynamic_cast<DVGraphEccentricity*>(ecc), nullptr);
    EXPECT_NE(dynamic_cast<DVGraphCenterLine*>(made("graph_center_line")), nullptr);
    // A dynamic_cast also succeeds for a derived class, so the check above alone wouldn't show
    // that the plain centre line isn't made as an eccentricity widget.
    EXPECT_EQ(dynamic_cast<DVGraphEccentricity*>(made("graph_center_line")), nullptr);
    EXPECT_EQ(made("graph_Orbit"), nullptr); // names are compared exactly
}

// ======== APS polar ========

TEST_F(DvPolarWidgets, TheApsVectorsInTheirDetectionWithTheNewestLabelled) {
    const double now = GetLocalTimeMs();
    StoreValues(m_Aps, {Vector(2, 0, now - 3000), Vector(2, 90, now - 2000), Vector(1, 180, now - 1000)});
    const std::string scale = R"(, "scale": {"x": 0, "y": 0, "radius": 4, "step": 1})";
    auto* w = Build<DVGraphAPSPolar>(Json("graph_aps_polar", kApsId, scale));
    ASSERT_NE(w, nullptr);
    // Detection 1 is RMS, the form in which the amplitudes are stored; 2, further down, is peak.
    EXPECT_EQ(w->GetDisplayDetection(), 1);
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    ASSERT_EQ(w->GetValues().size(), 3u);
    // Has to come before PolarPixelOf and SquareCentre, which compute from the square and view of
    // the last paint.
    const QImage image = Picture(QStringLiteral("aps-polar"));
    // The path joins (2, 0) and (0, 2); the newest point (-1, 0) carries the marker.
    const QPoint mid = PolarPixelOf(*w, 1, 1), newest = PolarPixelOf(*w, -1, 0);
    EXPECT_TRUE(ColourNear(image, mid.x(), mid.y(), kPolarPath)) << mid.x() << "," << mid.y();
    EXPECT_TRUE(ColourNear(image, newest.x(), newest.y(), kPolarMarker));
    EXPECT_FALSE(BoxAtCentre(image, SquareCentre(*w)));

    // Peak detection from the stored RMS amplitudes, in the view unit.
    GraphView* view = m_Aps->GetGraphView();
    ASSERT_NE(view, nullptr);
    view->ViewUnit = k220::UnitMmPerS;
    view->ViewDetectTp = 2;
    // The changed view settings count only with "unit_source" set to "view". Build returns the
    // page's new root, so w is assigned again.
    w = Build<DVGraphAPSPolar>(Json("graph_aps_polar", kApsId, scale, R"(, "unit_source": "view")"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetDisplayDetection(), 2);
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    double amplitude = 0, phase = 0;
    GetMeasValueComponent(w->GetValues()[0], 0, amplitude);
    GetMeasValueComponent(w->GetValues()[1], 1, phase);
    // RMS to peak multiplies by the square root of 2, so 2 becomes about 2.828, while the phase
    // stays as stored.
    EXPECT_NEAR(amplitude, 2 * std::sqrt(2.0), 1e-9);
    EXPECT_EQ(phase, 90);

    // A view unit of another quantity takes no point.
    view->ViewUnit = k220::UnitCelsius;
    w = Build<DVGraphAPSPolar>(Json("graph_aps_polar", kApsId, scale, R"(, "unit_source": "view")"));
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_WRONG_UNIT);
    EXPECT_TRUE(w->GetValues().empty());
    const QImage wrong = Picture(QStringLiteral("aps-polar-wrong-unit"));
    EXPECT_TRUE(BoxAtCentre(wrong, SquareCentre(*w)));
}

// Grid-coloured pixels (RGB 200, 200, 200, smoothed) on the circle of the radius about the
// square's centre, in its upper half away from the vertical axis.
int GridPixelsOnCircle(const QImage& image, QPoint centre, double radius) {
    // Looks at 136 directions: the 151 from 15 to 165 degrees less the 15 from 83 to 97. The
    // result is thus between 0 and 136, the scale for the caller's limits of 30 and 3.
    int count = 0;
    for (int degree = 15; degree <= 165; ++degree) {
        if (std::abs(degree - 90) < 8)
            continue;
        const double a = degree * std::numbers::pi / 180;
        // Pixel rows grow downwards, hence the minus for y.
        const int x = RoundToInt(centre.x() + radius * std::cos(a)),
                  y = RoundToInt(centre.y() - radius * std::sin(a));
        bool grey = false;
        // One pixel of slack up and down absorbs rounding, and the break on the first hit counts a
        // direction once at most.
        for (int d = -1; d <= 1 && !grey; ++d) {
            const QRgb p = image.pixel(x, y + d);
            // Equal channels mean grey; the range from 150 to 215 admits smoothed grid lines but
            // neither black text nor a white ground.
            grey = qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) >= 150 && qRed(p) <= 215;
        }
        count += grey;
    }
    return count;
}

TEST_F(DvPolarWidgets, RingsNeedAStepAndAFixedViewAndTheCentreTextAnOffCentreView) {
    const double now = GetLocalTimeMs();
    // In x and y the points are about (-1.88, -0.68) and (2, -3.46). The middle between them is
    // far from the origin, so an automatic view is off centre and must show its centre text.
    StoreValues(m_Aps, {Vector(2, 200, now - 2000), Vector(4, 300, now - 1000)});
    struct Case {
        const char* scale;
        const char* style;
        bool rings, centreText;
    };
    // Rings are expected only with a step and a "fix" or "semi" scale; "auto" draws none even with
    // "disp_grid" set. The last case has its grid off so that the centre text can be looked for
    // without grey rings in the way.
    const Case cases[] = {
        {R"({"radius": 5})", R"("scale_mode": "fix")", false, false}, // no step: no rings
        {R"({"radius": 5, "step": 1})", R"("scale_mode": "fix")", true, false},
        {R"({"radius": 5, "step": 1})", R"("scale_mode": "semi")", true, false},
        {R"({"radius": 5, "step": 1})", R"("scale_mode": "auto", "disp_grid": true)", false,
         true}, // about the values' centre
        {R"({"radius": 5, "step": 1})", R"("scale_mode": "fix", "disp_grid": false)", false, false},
        {R"({"x": 1, "y": 1, "radius": 5, "step": 1})", R"("scale_mode": "fix", "disp_grid": false)", false,
         true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        // Writes its own "graph_prop" instead of using Json, whose shared style would add a second
        // "scale_mode".
        auto* w = Build<DVGraphAPSPolar>(
            std::string(R"({"class": "graph_aps_polar", "cell_id": 1, "scale": )") + c.scale +
            R"js(, "graph_prop": {"color": "RGB(0,0,255)", )js" + c.style + "}}");
        ASSERT_NE(w, nullptr);
        w->UpdateData(true);
        ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
        const QImage image = Picture(QStringLiteral("polar-grid-%1").arg(index++));
        const RECT& s = w->GetLastSquare();
        const PolarView& view = w->GetLastView();
        const QPoint centre = SquareCentre(*w);
        // Half the square's width in pixels corresponds to view.radius in data units.
        const double half = s.right - centre.x();
        // The ring nearest half way out, had there been rings.
        const double step = view.step > 0 ? view.step : view.radius / 10;
        const int k = std::max(1, int(0.5 * view.radius / step));
        const int onRing = GridPixelsOnCircle(image, centre, k * step / view.radius * half);
        // Not compared with 0, because other grey pixels may touch the circle at a few directions.
        if (c.rings)
            EXPECT_GT(onRing, 30);
        else
            EXPECT_LT(onRing, 3);
        // The centre text below and left of the centre.
        int text = 0;
        // The window is 32 rows by 86 columns and stops short of the centre, which keeps the axes
        // out of the count.
        for (int y = centre.y() + 8; y < centre.y() + 40; ++y)
            for (int x = centre.x() - 90; x < centre.x() - 4; ++x) {
                // There is no lower limit here, so black text counts as well as its smoothed
                // edges.
                const QRgb p = image.pixel(x, y);
                text += qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) <= 215;
            }
        if (c.centreText) {
            EXPECT_GT(text, 20);
        } else if (!c.rings) {
            // Where rings are drawn they cross this window and are grey themselves, so the count
            // says nothing and isn't checked.
            EXPECT_EQ(text, 0);
        }
    }
}

// A value without phase is still data: the state is OK for both cells, even for the one that has
// no other value.
TEST_F(DvPolarWidgets, AnApsValueWithoutPhaseMovesTheMarkerToTheCentre) {
    const double now = GetLocalTimeMs();
    StoreValues(m_Aps, {Vector(2, 0, now - 3000), Vector(2, 90, now - 2000), Vector(1, DBL_MAX, now - 1000)});
    // A cell whose one value has no phase: no amplitude or phase to show, the marker central.
    StoreValues(m_OtherAps, {Vector(1, DBL_MAX, now - 1000)});
    const std::string scale = R"(, "scale": {"x": 0, "y": 0, "radius": 4, "step": 1})";
    for (int id : {kApsId, kOtherApsId}) {
        SCOPED_TRACE(id);
        auto* w = Build<DVGraphAPSPolar>(Json("graph_aps_polar", id, scale));
        ASSERT_NE(w, nullptr);
        w->UpdateData(true);
        ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
        const QImage image = Picture(id == kApsId ? QStringLiteral("aps-polar-no-phase")
                                                  : QStringLiteral("aps-polar-no-valid"));
        const QPoint centre = SquareCentre(*w);
        EXPECT_TRUE(ColourNear(image, centre.x(), centre.y(), kPolarMarker));
        // The path still joins the valid points; nothing is drawn towards (1, 0).
        const QPoint mid = PolarPixelOf(*w, 1, 1);
        // Only the first cell has two valid points to join; the other must show no path at all.
        EXPECT_EQ(ColourNear(image, mid.x(), mid.y(), kPolarPath), id == kApsId);
        // The point where amplitude 1 would land if the missing phase were taken as 0.
        const QPoint lost = PolarPixelOf(*w, 1, 0);
        EXPECT_FALSE(ColourNear(image, lost.x(), lost.y(), kPolarMarker));
    }
}

TEST_F(DvPolarWidgets, LiveApsValuesAppendAndAnIcpValueShowsItsState) {
    auto* w = Build<DVGraphAPSPolar>(Json("graph_aps_polar", kApsId, R"(, "scale": {"radius": 4, "step": 1})",
                                          R"(, "data_source": "real_time", "time_interval": "10ma")"));
    ASSERT_NE(w, nullptr);
    // The first read starts the units, which clears the cells' current values.
    w->UpdateData(true);
    // No value has been delivered since the start, so there is nothing to read yet.
    EXPECT_EQ(w->GetDataState(), DV_STATE_READING_FAILED);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    const double now = GetLocalTimeMs();
    // Code 5 reports a good measurement and code 3 an ICP error. The second still appends its
    // value, so the path has two points while the state box is shown.
    DeliverValue(m_Aps, 5, Vector(2, 0, now - 2000));
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    DeliverValue(m_Aps, 3, Vector(2, 90, now - 1000));
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_ICP_ERROR);
    ASSERT_EQ(w->GetValues().size(), 2u);
    const QImage image = Picture(QStringLiteral("aps-polar-icp"));
    EXPECT_TRUE(BoxAtCentre(image, SquareCentre(*w)));
    const QPoint mid = PolarPixelOf(*w, 1, 1);
    EXPECT_TRUE(ColourNear(image, mid.x(), mid.y(), kPolarPath));
}

// ======== orbit ========

std::string OrbitJson(const std::string& extra = {}, const std::string& style = {}) {
    // The view reaches 0.4 mm, twice the distance of the bearing box's edges from the centre, so
    // box and orbit both fit into the square.
    return Json("graph_orbit", kOrbitId,
                R"js(, "bearing_shape": {"color": "RGB(0,160,0)", "line_size": 2},
                "scale": {"x": 0, "y": 0, "radius": 0.4, "step": 0.1})js" +
                    extra,
                style);
}

TEST_F(DvPolarWidgets, TheStoredOrbitInItsBearingBox) {
    auto* w = Build<DVGraphOrbit>(OrbitJson());
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_NO_DATA);
    // The step of 2 ms gives times counted from the record's start, not clock times: sample 1 is
    // at 2 ms and sample 1023 at 2046 ms.
    const std::vector<OrbitSample> samples = Circle(1024, 0.1);
    StoreOrbit(samples, GetLocalTimeMs() - 1000, 2);
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    const std::vector<MeasValue>& values = w->GetValues();
    ASSERT_EQ(values.size(), 1024u);
    for (size_t i : {size_t(0), size_t(1), size_t(2), size_t(1023)})
        EXPECT_DOUBLE_EQ(GetRecordTimeMs(values[i]), 2.0 * double(i));
    double x = 0, y = 0, ex = 0, ey = 0;
    GetMeasValueComponent(values[100], 0, x);
    GetMeasValueComponent(values[100], 1, y);
    // The widget must turn the two probe signals into x and y with the angles from the point's
    // channel sensors. The stored samples are floats, hence the tolerance.
    DVToolFuncs::ProbesToXY(samples[100].x, samples[100].y, 45, 135, &ex, &ey);
    EXPECT_NEAR(x, ex, 1e-6);
    EXPECT_NEAR(y, ey, 1e-6);
    ASSERT_TRUE(w->IsBearingBoxEnabled());

    const QImage image = Picture(QStringLiteral("orbit"));
    const QPoint point = PolarPixelOf(*w, x, y);
    EXPECT_TRUE(ColourNear(image, point.x(), point.y(), kPolarPath)) << point.x() << "," << point.y();
    // The box is 0.4 mm wide and high about the origin, which puts its edges at 0.2. The search
    // radius is 2 here because the line is wider.
    const QPoint right = PolarPixelOf(*w, 0.2, 0), top = PolarPixelOf(*w, 0, 0.2);
    EXPECT_TRUE(ColourNear(image, right.x(), right.y(), kPolarBearing, 2));
    EXPECT_TRUE(ColourNear(image, top.x(), top.y(), kPolarBearing, 2));
    EXPECT_FALSE(BoxAtCentre(image, SquareCentre(*w)));

    // In micrometres the path and the box are a thousand times larger.
    GraphView* view = m_Orbit->GetGraphView();
    ASSERT_NE(view, nullptr);
    view->ViewUnit = k220::UnitMicrometre;
    auto* um = Build<DVGraphOrbit>(OrbitJson({}, R"(, "unit_source": "view")"));
    um->UpdateData(true);
    ASSERT_EQ(um->GetDataState(), DV_STATE_OK);
    double ux = 0, box[4] = {};
    GetMeasValueComponent(um->GetValues()[100], 0, ux);
    EXPECT_NEAR(ux, 1000 * x, 1e-3);
    um->GetBearingBox(box);
    // Elements 2 and 3 are width and height: 0.4 mm is 400 micrometres.
    EXPECT_NEAR(box[2], 400, 1e-9);
    EXPECT_NEAR(box[3], 400, 1e-9);
    EXPECT_FALSE(k220::UnitsDiffer(um->GetValueUnit(), k220::UnitMicrometre));

    // Probes at one angle: the plain signals, without the DC offsets.
    SetAngles(90, 90);
    auto* plain = Build<DVGraphOrbit>(OrbitJson(R"(, "offset": {"dc_a": 50, "dc_b": -50})"));
    // Shows that the offset was read from the layout, so the exact equality below proves that it
    // isn't applied. This widget doesn't ask for the view unit, so its values stay in millimetres.
    EXPECT_EQ(plain->GetDcOffsetA(), 50);
    plain->UpdateData(true);
    ASSERT_EQ(plain->GetDataState(), DV_STATE_OK);
    GetMeasValueComponent(plain->GetValues()[100], 0, x);
    GetMeasValueComponent(plain->GetValues()[100], 1, y);
    EXPECT_EQ(x, double(samples[100].x));
    EXPECT_EQ(y, double(samples[100].y));
}

// The newest record holds 64 samples but claims 200. The widget reports an empty source and
// doesn't fall back to the intact record before it.
TEST_F(DvPolarWidgets, TheOrbitTakesNoRecordShorterThanItsHeader) {
    StoreOrbit(Circle(64, 0.1), GetLocalTimeMs() - 2000, 1);
    const int32_t cut = StoreOrbit(Circle(64, 0.1), GetLocalTimeMs() - 1000, 1);
    CutRecord(cut, 200);
    auto* w = Build<DVGraphOrbit>(OrbitJson());
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    EXPECT_EQ(w->GetDataState(), DV_STATE_EMPTY_SOURCE);
    EXPECT_TRUE(w->GetValues().empty());
    Picture(QStringLiteral("orbit-cut"));
}

TEST_F(DvPolarWidgets, LiveOrbitsReplaceThePathAndTheWaitingTextEnds) {
    // An old orbit is in the file so that the waiting state below shows the live widget isn't
    // filled from it.
    StoreOrbit(Circle(16, 0.05), GetLocalTimeMs() - 60000, 1);
    auto* w = Build<DVGraphOrbit>(OrbitJson({}, R"(, "data_source": "real_time")"));
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    ASSERT_TRUE(w->IsPending());
    EXPECT_EQ(w->GetDataState(), DV_STATE_WAITING_REAL_TIME);
    EXPECT_TRUE(BoxAtCentre(Picture(QStringLiteral("orbit-waiting")), SquareCentre(*w)));
    // A refresh while the request waits changes nothing.
    const uint64_t ticket = w->GetTicket();
    w->UpdateData(true);
    EXPECT_EQ(w->GetTicket(), ticket);

    const double now = GetLocalTimeMs();
    // Holds the samples sent and the count claimed apart, so that a step can make them disagree.
    struct Step {
        int32_t code;
        int samples, claimed;
        DVDataState state;
        size_t values;
    };
    const Step steps[] = {
        {5, 256, 256, DV_STATE_OK, 256},
        {3, 128, 128, DV_STATE_ICP_ERROR, 128},
        {5, 100, 256, DV_STATE_READING_FAILED, 0}, // a payload short of its header's count
        {1, 0, 0, DV_STATE_NO_RESPONSE, 0},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.code);
        // Does nothing on the first pass, where the request from above still waits; on the later
        // ones it makes the next request, which the delivery then answers.
        w->UpdateData(true);
        ASSERT_TRUE(w->IsPending());
        Deliver(m_Orbit, s.code, Header(now, s.claimed, 1), Bytes(Circle(s.samples, 0.1)));
        ASSERT_WITHIN_MS(5000, !w->IsPending());
        EXPECT_EQ(w->GetDataState(), s.state);
        // An orbit replaces the one before it, so the size goes from 256 to 128, and a failed or
        // missing answer empties the path.
        EXPECT_EQ(w->GetValues().size(), s.values);
        if (s.values) {
            EXPECT_DOUBLE_EQ(GetRecordTimeMs(w->GetValues().back()), double(s.values - 1));
        }
    }

    // A request unanswered for three seconds no longer shows the waiting text.
    auto* waiting = Build<DVGraphOrbit>(OrbitJson({}, R"(, "data_source": "real_time")"));
    waiting->UpdateData(true);
    ASSERT_EQ(waiting->GetDataState(), DV_STATE_WAITING_REAL_TIME);
    // The limit of 6 seconds leaves room beyond the 3 that must pass. The picture then has to lack
    // the box that the waiting state showed before.
    ASSERT_WITHIN_MS(6000, waiting->IsRequestOverdue(3000));
    EXPECT_FALSE(BoxAtCentre(Picture(QStringLiteral("orbit-overdue")), SquareCentre(*waiting)));
}

// ======== order polar ========

std::string OrdJson(double order, const std::string& interval, const std::string& style = {}) {
    // The order goes to the top level and the interval into "graph_prop". The "ccw" rotation is
    // what draws the arrow that the stored-vector test looks for.
    return Json("graph_ord_polar", kOrderId,
                R"(, "order": )" + std::to_string(order) +
                    R"(, "scale": {"x": 0, "y": 0, "radius": 3, "step": 1, "rotation": "ccw"})",
                R"(, "time_interval": ")" + interval + "\"" + style);
}

TEST_F(DvPolarWidgets, TheOrderIsReadWithinFiveHundredthsOfIt) {
    StoreOrder({Line(1, 1, 0)}, GetLocalTimeMs() - 1000);
    struct Case {
        double order;
        int code;
        DVDataState state;
    };
    // Order 1.04 is 0.04 away from the stored order 1 and reads it; 1.06 is too far from any known
    // order and, like 0, gets code 0 and a wrong-order state. Orders 0.5 and 10 are known but not
    // in the record, so they only lack data.
    for (const Case& c :
         {Case{1.04, 3, DV_STATE_OK}, Case{0.5, 2, DV_STATE_NO_DATA}, Case{10, 12, DV_STATE_NO_DATA},
          Case{1.06, 0, DV_STATE_WRONG_ORD}, Case{0, 0, DV_STATE_WRONG_ORD}}) {
        SCOPED_TRACE(c.order);
        auto* w = Build<DVGraphOrdPolar>(OrdJson(c.order, "1d"));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->GetOrderCode(), c.code);
        w->UpdateData(true);
        EXPECT_EQ(w->GetDataState(), c.state);
        EXPECT_EQ(w->GetValues().size(), c.state == DV_STATE_OK ? 1u : 0u);
    }
}

TEST_F(DvPolarWidgets, StoredOrderVectorsOfTheWindowSkippingFlaggedAndCutRecords) {
    const double now = GetLocalTimeMs();
    // Order 1 stands first in this record and second in the next, so it has to be found by its
    // order and not by its place.
    StoreOrder({Line(1, 1, 0), Line(2, 5, 10)}, now - 72 * kHour);
    StoreOrder({Line(2, 5, 10), Line(1, 1, 90)}, now - 60 * kHour);
    StoreOrder({Line(1, 1, 180)}, now - 50 * kHour);
    // Nothing in the last day; a day that ends at the last measurement holds all three.
    auto* relative = Build<DVGraphOrdPolar>(OrdJson(1, "1da"));
    relative->UpdateData(true);
    EXPECT_EQ(relative->GetDataState(), DV_STATE_NO_DATA);
    // The window is counted back from the newest record at 50 hours, and the oldest is 22 hours
    // before that. The "1da" window is counted from now, where even the newest is too old.
    auto* w = Build<DVGraphOrdPolar>(OrdJson(1, "1d"));
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    ASSERT_EQ(w->GetValues().size(), 3u);
    // The amplitudes are stored as 1 in detection 1, so after conversion each equals this factor,
    // and the path's points are scaled by it as well.
    const double k = GetDetectConversionFactor(1, w->GetDisplayDetection());
    for (size_t i = 0; i < 3; ++i) {
        double amplitude = 0, phase = 0;
        GetMeasValueComponent(w->GetValues()[i], 0, amplitude);
        GetMeasValueComponent(w->GetValues()[i], 1, phase);
        EXPECT_NEAR(amplitude, k, 1e-6);
        EXPECT_EQ(phase, 90.0 * double(i));
    }
    const QImage image = Picture(QStringLiteral("ord-polar"));
    // The path from (1, 0) over (0, 1) to the newest point (-1, 0), the marker there.
    const QPoint mid = PolarPixelOf(*w, 0.5 * k, 0.5 * k), newest = PolarPixelOf(*w, -k, 0);
    EXPECT_TRUE(ColourNear(image, mid.x(), mid.y(), kPolarPath)) << mid.x() << "," << mid.y();
    EXPECT_TRUE(ColourNear(image, newest.x(), newest.y(), kPolarMarker));
    // The counter-clockwise arrow at the bottom of the square, half way between the outer ring
    // (at 2 of 3) and the edge, in the text colour.
    const RECT& s = w->GetLastSquare();
    // The right edge stands for radius 3 and the outer ring for 2, so the gap between them is a
    // third of the half width. With a half width of 120 pixels the gap is 40 and the arrow lies 20
    // above the bottom.
    const int inset = RoundToInt((s.right - PolarPixelOf(*w, 2, 0).x()) * 0.5);
    const QPoint arrow(SquareCentre(*w).x(), s.bottom - inset);
    EXPECT_TRUE(ColourNear(image, arrow.x(), arrow.y(), kPolarPath, 3)) << arrow.x() << "," << arrow.y();

    // A newer record with the order flagged, a valid one, and one cut short of its header.
    StoreOrder({Line(1, 3, 0, 1)}, now - 1 * kHour);
    StoreOrder({Line(2, 5, 10), Line(1, 2, 45)}, now - 0.5 * kHour);
    const int32_t cut = StoreOrder({Line(1, 2, 60), Line(1.5, 1, 0)}, now - 0.25 * kHour);
    CutRecord(cut, 5);
    // Both windows now hold only the three newest records, since "1d" ends a quarter of an hour
    // ago and the older ones are two days back.
    for (const char* interval : {"1da", "1d"}) {
        SCOPED_TRACE(interval);
        w = Build<DVGraphOrdPolar>(OrdJson(1, interval));
        w->UpdateData(true);
        ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
        // Two records give no vector, but only one is counted as skipped. The phase of 45 below
        // tells which record was used: the flagged one has 0 and the cut one 60.
        EXPECT_EQ(w->GetSkippedRecordCount(), 1);
        ASSERT_EQ(w->GetValues().size(), 1u);
        double phase = 0;
        GetMeasValueComponent(w->GetValues()[0], 1, phase);
        EXPECT_EQ(phase, 45);
    }
}

// Unlike the orbit, this path grows with the answers and survives a failed or empty one: the size
// stays at 3 through the last three steps. A flagged vector does take a place in it, as a value
// that isn't valid.
TEST_F(DvPolarWidgets, LiveOrderVectorsAppendFlaggedOnesAsNotValid) {
    auto* w = Build<DVGraphOrdPolar>(OrdJson(1, "10ma", R"(, "data_source": "real_time")"));
    ASSERT_NE(w, nullptr);
    w->UpdateData(true);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    EXPECT_EQ(w->GetDataState(), DV_STATE_WAITING_REAL_TIME);
    const double now = GetLocalTimeMs();
    struct Step {
        int32_t code;
        std::vector<OrderLineSample> items;
        int claimed;
        DVDataState state;
        size_t values;
        bool lastValid;
    };
    const Step steps[] = {
        {5, {Line(2, 5, 10), Line(1, 2, 0)}, 2, DV_STATE_OK, 1, true},
        {3, {Line(1, 2, 90)}, 1, DV_STATE_OK, 2, true}, // ICP: appended, no state box
        {5, {Line(1, 2, 180, 1)}, 1, DV_STATE_OK, 3, false},
        {5, {Line(1, 2, 270)}, 4, DV_STATE_READING_FAILED, 3, false}, // short of its header's count
        {5, {Line(3, 1, 0)}, 1, DV_STATE_OK, 3, false},               // none of the order: the path stays
        {5, {}, 0, DV_STATE_NO_DATA, 3, false},
    };
    QImage icp;
    for (size_t i = 0; i < std::size(steps); ++i) {
        const Step& s = steps[i];
        SCOPED_TRACE(i);
        w->UpdateData(true);
        ASSERT_TRUE(w->IsPending());
        // Each record is one second later than the one before, starting a minute ago, so the
        // vectors arrive in order of time.
        DynRecordHeader h = Header(now - 60000 + 1000 * double(i), s.claimed);
        h.Speed = 25;
        Deliver(m_Order, s.code, h, Bytes(s.items), k220::UnitMmPerS);
        ASSERT_WITHIN_MS(5000, !w->IsPending());
        EXPECT_EQ(w->GetDataState(), s.state);
        // Asserted, not just expected, because back() on an empty list would be undefined.
        ASSERT_EQ(w->GetValues().size(), s.values);
        EXPECT_EQ(IsMeasValueValid(w->GetValues().back()), s.lastValid);
        if (i == 1)
            icp = Picture(QStringLiteral("ord-polar-icp"));
        if (i == 2) {
            // The newest vector is not valid: the marker sits at the centre.
            const QImage image = Picture(QStringLiteral("ord-polar-live"));
            const QPoint centre = SquareCentre(*w);
            EXPECT_TRUE(ColourNear(image, centre.x(), centre.y(), kPolarMarker));
        }
    }
    // For an order vector code 3 leaves the state at OK, where the APS and orbit widgets report an
    // ICP error, so its picture must have no box.
    EXPECT_FALSE(BoxAtCentre(icp, SquareCentre(*w)));
}

} // namespace
