// The polar frame's square and views, and the centre-line and eccentricity widgets on a real
// file: probe angles, gap references, the path from the stored values and live, and their
// pictures probed at the computed pixels.
#include "tests/dataviewer/DvPolarTestSupport.h"

#include "controls/Scale.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "database/DbRecords.h"
#include "dataviewer/polar/DvCenterLine.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "support/WaitFor.h"

#include <QImage>

#include <cmath>
#include <thread>
#include <vector>

using namespace dbtest;
using platform::ui::RECT;

namespace {

TEST(DvPolarFrame, TheSquareSitsWhereItsAlignmentSays) {
    struct Case {
        RECT area;
        int align, valign;
        RECT square;
    };
    const Case cases[] = {
        {{0, 0, 300, 200}, 3, 0, {100, 0, 300, 200}},
        {{0, 0, 300, 200}, 0, 0, {50, 0, 250, 200}},
        {{0, 0, 300, 200}, 1, 3, {0, 0, 200, 200}},
        {{10, 10, 110, 211}, 0, 3, {10, 111, 110, 211}},
        {{10, 10, 110, 211}, 0, 1, {10, 10, 110, 110}},
        {{10, 10, 110, 211}, 3, 2, {10, 61, 110, 161}}, // (201 - 100) / 2 = 50.5 rounds up
    };
    for (const Case& c : cases) {
        RECT out{};
        DVIPolarFunc::GetPolarSquare(c.area, c.align, c.valign, &out);
        EXPECT_EQ(out, c.square) << c.align << "/" << c.valign << " in " << c.area.Width() << "x"
                                 << c.area.Height();
    }
}

TEST(DvPolarFrame, ViewsByScaleMode) {
    // Values in a box 4 wide and 2 high about (1, 1).
    const CScale box[2] = {CScale(-1, 3), CScale(0, 2)};
    const PolarView configured; // 0, 0, radius 10, step 1
    PolarView automatic;
    DVIPolarFunc::ComputeAutoPolarView(box, configured, &automatic);
    EXPECT_EQ(automatic.x, 1);
    EXPECT_EQ(automatic.y, 1);
    EXPECT_EQ(automatic.radius, 3); // the nice value above 2.83
    EXPECT_NEAR(automatic.step, 0.3, 1e-12);
    // Only a radius: no step, so ten rings' worth of step in the derived views.
    EXPECT_EQ(DVIPolarFunc::RingCount(PolarView{0, 0, 5, 0}), 10);
    EXPECT_EQ(DVIPolarFunc::RingCount(PolarView{0, 0, 5, 1}), 5);
    EXPECT_EQ(DVIPolarFunc::RingCount(PolarView{0, 0, 50, 1}), 10);

    struct Case {
        int mode;
        PolarView configured;
        double x, y, radius, step;
    };
    const Case cases[] = {
        {1, configured, 1, 1, 3, 0.3},
        {2, PolarView{0, 0, 2, 0.5}, 0, 0, 2, 0.5},
        {3, configured, 0, 0, 10, 1},             // the box stays inside the circle of 10
        {3, PolarView{0, 0, 2, 0.5}, 0, 0, 4, 1}, // corner (3, 2) at 3.6: radius 4, four rings
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        const PolarView v = DVIPolarFunc::GetPolarView(c.mode, box, c.configured, automatic);
        EXPECT_EQ(v.x, c.x);
        EXPECT_EQ(v.y, c.y);
        EXPECT_EQ(v.radius, c.radius);
        EXPECT_DOUBLE_EQ(v.step, c.step);
    }
}

// The box holds its left and top edges, not its right and bottom ones; a curve that passes a
// corner of the box without a pixel inside misses it.
TEST(DvPolarFrame, CurveCrossesOnlyThroughPixelsInsideTheBox) {
    using platform::ui::POINT;
    const RECT box{10, 20, 30, 40};
    struct Case {
        const char* what;
        std::vector<POINT> curve;
        bool crosses;
    };
    const Case cases[] = {
        {"empty", {}, false},
        {"a point inside", {{15, 25}}, true},
        {"a point on the left edge", {{10, 39}}, true},
        {"a point on the right edge", {{30, 25}}, false},
        {"a point on the bottom edge", {{15, 40}}, false},
        {"a line through, ends outside", {{0, 30}, {100, 30}}, true},
        {"a steep line through", {{20, 0}, {21, 100}}, true},
        {"a diagonal past the corner", {{20, 10}, {40, 30}}, false},   // (30, 20) is outside
        {"a diagonal through the corner", {{19, 10}, {39, 30}}, true}, // (29, 20) is inside
        {"beside the box", {{0, 0}, {9, 100}, {31, 100}, {31, 0}}, false},
        {"the last of a long curve", {{0, 0}, {0, 5}, {5, 5}, {5, 0}, {9, 19}, {10, 20}}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DVIPolarFunc::CurveCrosses(c.curve, box), c.crosses) << c.what;
}

using dvtest::ColourNear;
constexpr QRgb kPath = dvtest::kPolarPath;
constexpr QRgb kDvPolarMarker = dvtest::kPolarMarker;
constexpr QRgb kBearing = dvtest::kPolarBearing;
constexpr QRgb kDisc = dvtest::kPolarDisc;

MeasValue Reading(double a, double b, double ms) {
    return dvtest::ProbeReading(a, b, ms);
}

// A centre-line and an eccentricity cell under a point of a fake unit, their probes on inputs
// 1 and 2 of sensors at 45 and 135 degrees, the point's bearing box 0.4 mm wide and high.
class DvCenterLineTest : public dvtest::PolarCellsTest {
protected:
    void SetUp() override {
        PolarCellsTest::SetUp();
        SetUpPoint();
        m_Cl = AddCell(CDataCellCL::kDataType);
        m_Ecc = AddCell(CDataCellEccentricity_DA::kDataType);
        m_Page.cells = {{1, m_Cl}, {2, m_Ecc}, {3, m_UnitCell}};
    }
    void Store(CDataCell* cell, std::vector<MeasValue> values) {
        ASSERT_TRUE(dynamic_cast<CDataCellStatic*>(cell)->StoreStaticValues(values, nullptr, 0, 100));
    }
    void SetGapReference(CDataCell* cell, double a, double b, double ms) {
        XmlCellParams* p = cell->GetParams();
        ASSERT_NE(p, nullptr);
        p->GapA = a;
        p->GapB = b;
        p->GapDt = ms;
    }
    static QPoint PixelOf(const DVGraphPolar& w, double x, double y) { return dvtest::PolarPixelOf(w, x, y); }

    CDataCell* m_Cl = nullptr;
    CDataCell* m_Ecc = nullptr;
};

const std::string kStyle = R"js("graph_prop": {"color": "RGB(0,0,255)", "plot_color": "RGB(255,0,0)",
    "plot_background_color": "RGB(255,255,192)", "scale_mode": "fix", "time_interval": "10y"})js";

std::string ClJson(int id, const std::string& extra = {}) {
    return R"({"class": "graph_center_line", "cell_id": )" + std::to_string(id) +
           R"js(, "bearing_shape": {"color": "RGB(0,160,0)", "line_size": 2},
           "scale": {"x": 0, "y": 0, "radius": 0.4, "step": 0.1, "rotation": "cw"},
           "description": {"main": "Bearing DE", "second": "centre line"})js" +
           extra + ", " + kStyle + "}";
}

TEST_F(DvCenterLineTest, TheStoredPathFromTheGapReferenceInItsBearingBox) {
    const double now = GetLocalTimeMs();
    // Probes at 45 and 135 degrees; readings less the gap references of 1 mm each.
    Store(m_Cl,
          {Reading(0.9, 0.9, now - 4000), Reading(1.1, 1.0, now - 3000), Reading(1.2, 1.2, now - 2000)});
    SetGapReference(m_Cl, 1, 1, now - 3500);
    auto* w = Build<DVGraphCenterLine>(ClJson(1, R"(, "disp_gap_ref": true)"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetDataState(), DV_STATE_UNDEFINED);
    EXPECT_EQ(w->GetProbeAngleA(), 45);
    EXPECT_EQ(w->GetRotation(), 1);
    EXPECT_EQ(w->GetBearingLineSize(), 2);
    w->UpdateData(true);
    ASSERT_EQ(w->GetDataState(), DV_STATE_OK);
    // The oldest value lies before the reference time and goes.
    ASSERT_EQ(w->GetValues().size(), 2u);
    double x = 0, y = 0;
    GetMeasValueComponent(w->GetValues()[1], 0, x);
    GetMeasValueComponent(w->GetValues()[1], 1, y);
    double ex = 0, ey = 0;
    DVToolFuncs::ProbesToXY(0.2, 0.2, 45, 135, &ex, &ey);
    EXPECT_NEAR(x, ex, 1e-6);
    EXPECT_NEAR(y, ey, 1e-6);

    const QImage image = Picture(QStringLiteral("center-line"));
    const RECT& s = w->GetLastSquare();
    EXPECT_TRUE(
        ColourNear(image, (s.left + s.right) / 2, (s.top + s.bottom) / 2 + (s.bottom - s.top) / 4, kDisc));
    // The newest point's marker and the bearing lens through the box's ends (0.2 mm out).
    const QPoint newest = PixelOf(*w, x, y);
    EXPECT_TRUE(ColourNear(image, newest.x(), newest.y(), kDvPolarMarker)) << newest.x() << "," << newest.y();
    const QPoint right = PixelOf(*w, 0.2, 0), top = PixelOf(*w, 0, 0.2);
    EXPECT_TRUE(ColourNear(image, right.x(), right.y(), kBearing, 2));
    EXPECT_TRUE(ColourNear(image, top.x(), top.y(), kBearing, 2));
    // The path between the two points in the path colour, half way.
    double x0 = 0, y0 = 0;
    GetMeasValueComponent(w->GetValues()[0], 0, x0);
    GetMeasValueComponent(w->GetValues()[0], 1, y0);
    const QPoint mid = PixelOf(*w, (x0 + x) / 2, (y0 + y) / 2);
    EXPECT_TRUE(ColourNear(image, mid.x(), mid.y(), kPath)) << mid.x() << "," << mid.y();
}

TEST_F(DvCenterLineTest, SensorAnglesGapReferencesAndStates) {
    const double now = GetLocalTimeMs();
    Store(m_Cl, {Reading(1, 1, now - 3000), Reading(2, 2, now - 2000)});
    Store(m_Ecc, {Reading(1, 1, now - 3000), Reading(2, 2, now - 2000)});
    // A reference after every value: nothing is left for the centre line, while the
    // eccentricity keeps its values.
    SetGapReference(m_Cl, 0.5, 0.5, now);
    SetGapReference(m_Ecc, 0.5, 0.5, now);
    auto* cl = Build<DVGraphCenterLine>(ClJson(1));
    cl->UpdateData(true);
    EXPECT_EQ(cl->GetDataState(), DV_STATE_BEFORE_GAP_REF);
    auto* ecc =
        Build<DVGraphEccentricity>(R"({"class": "graph_eccentricity", "cell_id": 2, )" + kStyle + "}");
    ecc->UpdateData(true);
    EXPECT_EQ(ecc->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(ecc->GetValues().size(), 2u);
    // Each twin takes only its own class.
    EXPECT_EQ(Build<DVGraphEccentricity>(R"({"class": "graph_eccentricity", "cell_id": 1})")->GetDataState(),
              DV_STATE_SOURCE_ERROR);
    EXPECT_EQ(Build<DVGraphCenterLine>(R"({"class": "graph_center_line", "cell_id": 3})")->GetDataState(),
              DV_STATE_SOURCE_ERROR);

    // A marked record in the middle restarts the path at the origin.
    SetGapReference(m_Cl, 0, 0, -DBL_MAX);
    std::vector<MeasValue> values{Reading(3, 3, now - 1500), Reading(4, 4, now - 1000),
                                  Reading(5, 6, now - 500)};
    SetMeasValueFlag5(values[1], true);
    Store(m_Cl, values);
    cl = Build<DVGraphCenterLine>(ClJson(1));
    cl->UpdateData(true);
    ASSERT_EQ(cl->GetDataState(), DV_STATE_OK);
    // The newest three values are these, whatever the earlier store left.
    const std::vector<MeasValue>& path = cl->GetValues();
    ASSERT_GE(path.size(), 3u);
    const size_t marked = path.size() - 2;
    EXPECT_TRUE(GetMeasValueFlag5(path[marked]));
    double x = 1, y = 1;
    GetMeasValueComponent(path[marked], 0, x);
    GetMeasValueComponent(path[marked], 1, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    double ex = 0, ey = 0;
    DVToolFuncs::ProbesToXY(1, 2, 45, 135, &ex, &ey);
    GetMeasValueComponent(path[marked + 1], 0, x);
    EXPECT_NEAR(x, ex, 1e-6);

    // Equal angles: the sensor position error at load and on each read.
    SetAngles(90, 90);
    cl = Build<DVGraphCenterLine>(ClJson(1));
    EXPECT_EQ(cl->GetDataState(), DV_STATE_SENSOR_POS_ERROR);
    cl->UpdateData(true);
    EXPECT_EQ(cl->GetDataState(), DV_STATE_SENSOR_POS_ERROR);
    EXPECT_TRUE(cl->GetValues().empty());
    Picture(QStringLiteral("center-line-sensor-error"));
}

TEST_F(DvCenterLineTest, LiveValuesGrowThePathWithinItsWindow) {
    auto* cl = Build<DVGraphCenterLine>(
        R"({"class": "graph_center_line", "cell_id": 1, "graph_prop": {"data_source": "real_time", "time_interval": "10ma"}})");
    ASSERT_NE(cl, nullptr);
    auto deliver = [&](double ms, double a, double b, int32_t code) {
        MeasValue v = Reading(a, b, ms);
        bool stored = false;
        std::thread unit([&] { stored = m_Db->SetCellMeasureNowValue(m_Cl, code, v, k220::UnitMillimetre); });
        unit.join();
        ASSERT_TRUE(stored);
    };
    // The first read starts the units, which clears the cells' current values: nothing yet.
    cl->UpdateData(true);
    EXPECT_EQ(cl->GetDataState(), DV_STATE_READING_FAILED);
    ASSERT_TRUE(m_Db->AreUnitsStarted());
    const double now = GetLocalTimeMs();
    deliver(now - 20 * 60000.0, 1, 1, 5);
    cl->UpdateData(true);
    ASSERT_EQ(cl->GetDataState(), DV_STATE_OK);
    ASSERT_EQ(cl->GetValues().size(), 1u);
    deliver(now - 1000, 2, 2, 5);
    cl->UpdateData(true);
    // The first point lies more than ten minutes before now plus a minute, and goes at the
    // next read.
    deliver(now - 1000, 3, 3, 5); // the same time: replaces the last
    cl->UpdateData(true);
    ASSERT_EQ(cl->GetValues().size(), 1u);
    double x = 0;
    GetMeasValueComponent(cl->GetValues()[0], 0, x);
    double ex = 0, ey = 0;
    DVToolFuncs::ProbesToXY(3, 3, 45, 135, &ex, &ey);
    EXPECT_NEAR(x, ex, 1e-6);
    // A unit that fails: its state, the path kept; then OK again.
    m_Db->SetCellMeasureNowState(m_Cl, 1, QStringLiteral("offline"), k220::UnitMillimetre);
    cl->UpdateData(true);
    EXPECT_NE(cl->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(cl->GetValues().size(), 1u);
    deliver(now, 2, 1, 5);
    cl->UpdateData(true);
    EXPECT_EQ(cl->GetDataState(), DV_STATE_OK);
    EXPECT_EQ(cl->GetValues().size(), 2u);
}

} // namespace
