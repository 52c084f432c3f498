// A cell's graph view options with the program settings as fallback, the legend position
// codes, the waterfall geometry of a dragged point and the two angle conversions.
#include "graphs/common/GraphViewDefaults.h"
#include "model/cells/CellXml.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <functional>

namespace {

// Distinct settings, so that a fallback shows which setting was read; put back afterwards.
class ViewDefaults : public ::testing::Test {
protected:
    // Each number differs from the valid and the outside value of its row in the table below, so a
    // result shows whether it came from the view or from the settings.
    void SetUp() override {
        m_Saved = g_UserGlobalSettings;
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.Grid = 2;
        s.BandViewType = 3;
        s.LimitView = 1;
        // The density getters and the plain axis getters read the same two view fields,
        // SpecAxeTypeX and SpecAxeTypeY. Only the fallback tells them apart: 4 and 3 for density,
        // 2 and 1 for the plain axes.
        s.DensityAxeTypeX = 4;
        s.DensityAxeTypeY = 3;
        s.SpecTpAxeTypeX = 2;
        s.SpecTpAxeTypeY = 1;
        s.SortMeasBy = 3;
        s.WaterfallAngle = 35;
        s.WaterfallOverlap = 80;
        s.DecibelRange = 100;
        s.LegendAlign = 6;
    }
    // Runs after a failed assertion too, so the changed settings never reach a later test.
    void TearDown() override { g_UserGlobalSettings = m_Saved; }
    cUserGlobalSettings m_Saved;
};

TEST_F(ViewDefaults, EachGetterTakesAValidViewValueElseTheSetting) {
    // Values travel as double so that one table covers both int and double view fields. The
    // setters cast back with int(x), and small integers are exact in a double, which lets the loop
    // compare with EXPECT_EQ.
    struct Case {
        const char* what;
        std::function<void(GraphView&, double)> set;
        std::function<double(const GraphView*)> get;
        double valid;
        double outside;
        double setting;
    };
    const Case cases[] = {
        {"grid", [](GraphView& v, double x) { v.Grid = int(x); }, [](auto* v) { return GetGridType(v); }, 4,
         5, 2},
        {"band view", [](GraphView& v, double x) { v.BandViewType = int(x); },
         [](auto* v) { return GetBandViewType(v); }, 1, 4, 3},
        {"limit view", [](GraphView& v, double x) { v.LimitViewType = int(x); },
         [](auto* v) { return GetLimitView(v); }, 3, -1, 1},
        {"density x", [](GraphView& v, double x) { v.SpecAxeTypeX = int(x); },
         [](auto* v) { return GetDensityAxisXType(v); }, 1, 5, 4},
        {"density y", [](GraphView& v, double x) { v.SpecAxeTypeY = int(x); },
         [](auto* v) { return GetDensityAxisYType(v); }, 2, 5, 3},
        {"axis x", [](GraphView& v, double x) { v.SpecAxeTypeX = int(x); },
         [](auto* v) { return GetAxisXType(v); }, 4, 5, 2},
        {"axis y", [](GraphView& v, double x) { v.SpecAxeTypeY = int(x); },
         [](auto* v) { return GetAxisYType(v); }, 3, 0, 1},
        {"z axis", [](GraphView& v, double x) { v.WaterfallAxeZ = int(x); },
         [](auto* v) { return GetWaterfallAxeZ(v); }, 1, 4, 3},
        {"angle", [](GraphView& v, double x) { v.WaterfallAngle = x; },
         [](auto* v) { return GetWaterfallAngle(v); }, 90, 90.5, 35},
        {"overlap", [](GraphView& v, double x) { v.WaterfallOverlap = x; },
         [](auto* v) { return GetWaterfallOverlap(v); }, 0, 100.5, 80},
        {"dB range", [](GraphView& v, double x) { v.SpecYdBRange = int(x); },
         [](auto* v) { return GetAxisYDecibelRange(v); }, 40, INT_MAX, 100},
    };
    for (const Case& c : cases) {
        // A fresh view per row keeps one row's field from affecting the next. In the angle row the
        // four reads give 35, 35, 90 and, after 90.5 is stored, 35 again: the limit 90 itself
        // still counts as valid.
        GraphView view;
        EXPECT_EQ(c.get(&view), c.setting) << c.what << ": unset";
        EXPECT_EQ(c.get(nullptr), c.setting) << c.what << ": no view";
        c.set(view, c.valid);
        EXPECT_EQ(c.get(&view), c.valid) << c.what << ": valid";
        c.set(view, c.outside);
        EXPECT_EQ(c.get(&view), c.setting) << c.what << ": outside";
    }
    int x = 0, y = 0;
    GetDensityAxisTypes(nullptr, x, y);
    EXPECT_EQ(x, 4);
    EXPECT_EQ(y, 3);
}

TEST_F(ViewDefaults, TheLegendCodesGoBothWays) {
    GraphView view;
    int h = -1, v = -1;
    // Code 0 means that the view has no choice of its own. The setting 6 then decodes through the
    // table below to column 3, row 3.
    GetLegendAnchor(&view, h, v);
    EXPECT_EQ(h, 3) << "code 0 takes the setting 6";
    EXPECT_EQ(v, 3);
    view.LegendPos = 1;
    GetLegendAlignment(&view, h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    // Without a view the anchor is 0, 0; the setting 6 is not used here, or both would be 3.
    GetLegendAnchor(nullptr, h, v);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    // The codes run clockwise from 2 at the left top to 9 at the left middle, with 10 in the
    // centre. Column 3, row 2 is therefore 5.
    const int codes[3][3] = {{2, 3, 4}, {9, 10, 5}, {8, 7, 6}}; // [v][h]
    for (int vv = 1; vv <= 3; ++vv)
        for (int hh = 1; hh <= 3; ++hh) {
            SetLegendPosCode(hh, vv, &view);
            EXPECT_EQ(view.LegendPos, codes[vv - 1][hh - 1]) << hh << "," << vv;
            GetLegendAnchor(&view, h, v);
            EXPECT_EQ(h, hh);
            EXPECT_EQ(v, vv);
        }
    // A column or row outside 1 to 3 is stored as code 1, which reads back as 0, 0.
    StoreLegendPosition(4, 1, &view);
    EXPECT_EQ(view.LegendPos, 1);
    SetLegendPosCode(2, 0, &view);
    EXPECT_EQ(view.LegendPos, 1);
    SetLegendPosCode(1, 1, nullptr);
    // One above the highest code, 10: an unknown code gives no anchor.
    view.LegendPos = 11;
    GetLegendAnchor(&view, h, v);
    EXPECT_EQ(h, 0);
}

TEST(WaterfallGeometry, TheCornersOfTheArea) {
    const platform::ui::RECT area{100, 50, 400, 250};
    double angle = -1, height = -1;
    // The height is the point's distance from the top in percent of the area's height, and the
    // angle is measured at the left bottom corner. At that corner y is 200 of 200 pixels down, so
    // the height is 100.
    EXPECT_EQ(GetWaterfallGeometryFromPoint(area, {100, 250}, angle, height), 1);
    EXPECT_EQ(height, 100);
    EXPECT_EQ(angle, 90);
    EXPECT_EQ(ComputeWaterfallAngleOverlap(area, {400, 50}, angle, height), 1);
    EXPECT_EQ(height, 0);
    EXPECT_DOUBLE_EQ(angle, std::atan(200.0 / 300.0) * 180 / M_PI);
    // A point outside is first brought to the nearest edge, here (400, 250). The rise is then 0
    // over a run of 300, and the resulting angle 0 is reported as 90.
    EXPECT_EQ(GetWaterfallGeometryFromPoint(area, {900, 1000}, angle, height), 1);
    EXPECT_EQ(height, 100);
    EXPECT_EQ(angle, 90) << "at the bottom, angle 0 becomes 90";
    // 117 lies 67 pixels below the top: 67 / 200 is 33.5 %, cut to 33.
    EXPECT_EQ(GetWaterfallGeometryFromPoint(area, {250, 117}, angle, height), 1);
    EXPECT_EQ(height, 33) << "integer percent";
    angle = height = 7;
    // An area without width has no geometry: the call returns 0 and leaves the caller's values
    // alone.
    EXPECT_EQ(GetWaterfallGeometryFromPoint({0, 0, 0, 10}, {0, 0}, angle, height), 0);
    EXPECT_EQ(angle, 7);
}

TEST(Angles, TheClockAngleTurns) {
    // Every pair fits 90 minus the input, brought into the range above 0 and up to 360: 270 gives
    // -180 and so 180, while 90 gives 0, which is reported as 360.
    const std::pair<double, double> clock[] = {{0, 90},    {90, 360}, {270, 180},
                                               {180, 270}, {360, 90}, {-90, 180}};
    for (auto [in, out] : clock)
        EXPECT_DOUBLE_EQ(graphview::ConvertClockAngle(in), out) << in;
}

} // namespace
