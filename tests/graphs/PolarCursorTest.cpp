// The polar cursors on stand-in orbit and polar providers: picks, the direction search, the
// shared nearest-point search and their drawing, probed at computed pixels.
#include "OverlayTestSupport.h"

#include "controls/AxisTransform.h"
#include "controls/Scale.h"
#include "graphs/base/CursorOwner.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/ProviderPolar.h"

#include <cmath>
#include <numbers>

using namespace overlay_test;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// COLORREF keeps red in the low byte, so 0x0000FF is pure red and matches the Qt::red that the
// colour probes look for.
constexpr COLORREF kPolarCursorRed = 0x0000FF;
constexpr RECT kPolarCursorPlot{0, 0, 220, 220};

// Both cursors of the fixture report to one instance, so refreshes is the sum of their
// notifications: it reads 1 after a pick by the dynamic cursor and 2 after the static one follows.
class PolarCursorCountingOwner : public ICursorOwner {
public:
    void RefreshCursorBar() override { ++refreshes; }
    int refreshes = 0;
};

NTrendPoint PointAt(double key, double z, double y) {
    NTrendPoint p{};
    p.x = key;
    p.z = z;
    p.y = y;
    return p;
}

// Points in their order; key lookups find an exact key.
template <class Base> class PointsStandIn : public Base {
public:
    // Hands out a copy in stored order and ignores the range. It reports success for an empty list
    // too, so a caller has to handle "true, but no points" itself.
    bool GetPolarPoints(std::vector<NTrendPoint>& out, const CScale*) override {
        out = points;
        return true;
    }
    // The comparison is exact, without a tolerance: a key that differs in its last bit is not
    // found, and point then stays unchanged.
    bool FindPointAtTime(double key, NTrendPoint& point) override {
        for (const NTrendPoint& p : points)
            if (p.x == key) {
                // The whole record is copied, so the pair flag and the second z and y reach the
                // cursor as well.
                point = p;
                return true;
            }
        return false;
    }
    bool GetPointAtTime(double key, std::pair<double, double>& zy) override {
        NTrendPoint p{};
        if (!FindPointAtTime(key, p))
            return false;
        zy = {p.z, p.y};
        return true;
    }
    // Notes what was asked and writes key even when found is false. A cursor that ignored the
    // return value would therefore jump to nearestKey, and the position checks would show it.
    bool FindNearestByValue(const CScale* range, double z, double y, double& key) override {
        asked = {z, y};
        askedRange = range;
        key = nearestKey;
        return found;
    }
    // Same contract as the search by value, but the request lands in askedPixel, which tells the
    // tests which of the two searches a cursor used.
    bool FindNearestOnScreen(const CScale* range, ITransform*, ITransform*, int x, int y,
                             double& key) override {
        askedPixel = {x, y};
        askedRange = range;
        key = nearestKey;
        return found;
    }
    std::vector<NTrendPoint> points;
    bool found = true;
    double nearestKey = 0;
    std::pair<double, double> asked{};
    POINT askedPixel{};
    const CScale* askedRange = nullptr;
};

class OrbitStandIn : public PointsStandIn<IProviderOrbit> {
public:
    bool GetDataStep(double& step) override {
        step = interval;
        return true;
    }
    // Seconds between neighbouring points, matching the keys that FillCircle assigns. The
    // direction search on an orbit divides the key by it to get the start index, so a test sets it
    // to 0 to make that search fail.
    double interval = 0.001;
};
using PolarStandIn = PointsStandIn<IProviderPolar>;

// An orbit of 40 points a millisecond apart on the unit circle (about 16 pixels apart).
void FillCircle(std::vector<NTrendPoint>& points) {
    for (int i = 0; i < 40; ++i) {
        // The step is 2 pi / 40 = 0.157 rad. With 100 pixels to the unit that is 15.7 pixels, more
        // than the 10 pixels a direction point must be away, so the next point on the circle
        // qualifies at once.
        const double a = i * 2 * std::numbers::pi / 40;
        points.push_back(PointAt(i * 0.001, std::cos(a), std::sin(a)));
    }
}

class PolarCursorTest : public OverlayFixture {
protected:
    void SetUp() override {
        OverlayFixture::SetUp();
        g_GraphStyleSet.SetCursor(kPolarCursorRed);
        FillCircle(orbit.points);
        dynamicCursor.SetOwner(&owner);
        staticCursor.SetOwner(&owner);
    }
    // Gives the pixel at which a value should be drawn. Value (0, 0) lands on (110, 110) and (0.2,
    // 0.4) on (130, 70).
    static POINT Px(double z, double y) {
        return {int(std::lround(tx.Transform(z))), int(std::lround(ty.Transform(y)))};
    }

    // Values -1.1 .. 1.1 over the 220-pixel plot, y upwards.
    static inline const CLinearTransform tx{-1.1, 1.1, 0, 220};
    // The pixel ends are swapped against tx, so a larger y gives a smaller pixel row. Both axes
    // span 2.2 units over 220 pixels, which makes one unit 100 pixels.
    static inline const CLinearTransform ty{-1.1, 1.1, 220, 0};
    OrbitStandIn orbit;
    PolarCursorCountingOwner owner;
    // The argument switches the direction on. A default-constructed dynamic cursor reports none,
    // while the static cursor has one without being told.
    CCursorDynPolar dynamicCursor{true};
    CCursorStatPolar staticCursor;
};

TEST_F(PolarCursorTest, DynamicCursorOutsideModeOneIgnoresPicksAndDrawsNothing) {
    dynamicCursor.SetMode(kCursorHarmonic);
    // With false as second argument the move is silent; otherwise the check for zero refreshes
    // below could not hold.
    dynamicCursor.SetPosition(0.003, false);
    orbit.nearestKey = 0.007;
    dynamicCursor.PickNearest(&orbit, &tx, &ty, nullptr, &kPolarCursorPlot, Px(0, 1));
    EXPECT_EQ(dynamicCursor.GetPosition(), 0.003);
    EXPECT_EQ(owner.refreshes, 0);
    Canvas canvas(220, 220);
    // Draw returns true although it leaves the canvas white: in this mode having nothing to draw
    // is not a failure. DrawRangeLines, in contrast, returns false.
    EXPECT_TRUE(dynamicCursor.Draw(canvas.dc.get(), &orbit, &tx, &ty, &kPolarCursorPlot));
    EXPECT_FALSE(AnyInk(canvas.Done(), 0, 0, 219, 219));
    EXPECT_FALSE(dynamicCursor.DrawRangeLines(nullptr, &orbit, &tx, &ty, &kPolarCursorPlot));
}

TEST_F(PolarCursorTest, PicksMoveByKeyAndNotifyOnlyWhenFound) {
    dynamicCursor.SetMode(kCursorSingle);
    dynamicCursor.SetPosition(0.003, false);
    orbit.found = false;
    orbit.nearestKey = 0.007;
    // Pixel (165, 55) is the value (0.55, 0.55). The provider offers key 0.007 but says not found,
    // so neither the position nor the refresh count may change.
    dynamicCursor.PickNearest(&orbit, &tx, &ty, nullptr, &kPolarCursorPlot, {165, 55});
    EXPECT_EQ(dynamicCursor.GetPosition(), 0.003);
    EXPECT_EQ(owner.refreshes, 0);

    orbit.found = true;
    const CScale keys(0, 0.02);
    dynamicCursor.PickNearest(&orbit, &tx, &ty, &keys, &kPolarCursorPlot, {165, 55});
    EXPECT_EQ(dynamicCursor.GetPosition(), 0.007);
    EXPECT_EQ(owner.refreshes, 1);
    // The dynamic cursor asks by value, the key range passed on.
    EXPECT_DOUBLE_EQ(orbit.asked.first, tx.InverseTransform(165));
    EXPECT_DOUBLE_EQ(orbit.asked.second, ty.InverseTransform(55));
    EXPECT_EQ(orbit.askedRange, &keys);

    // The static cursor asks by pixel.
    staticCursor.SetMode(kCursorSingle);
    staticCursor.PickNearest(&orbit, &tx, &ty, nullptr, &kPolarCursorPlot, {40, 60});
    EXPECT_EQ(orbit.askedPixel, (POINT{40, 60}));
    EXPECT_EQ(staticCursor.GetPosition(), 0.007);
    EXPECT_EQ(owner.refreshes, 2);
}

TEST_F(PolarCursorTest, PreparePickGrabsInModeOne) {
    dynamicCursor.SetMode(kCursorSingle);
    dynamicCursor.PreparePick();
    EXPECT_EQ(dynamicCursor.GetGrabbed(), -1); // not pressed
    dynamicCursor.SetPressed();
    // The same call as before, now with the button state set: it grabs handle 0, where -1 stands
    // for nothing grabbed.
    EXPECT_EQ(dynamicCursor.PreparePick(), 0);
    EXPECT_EQ(dynamicCursor.GetGrabbed(), 0);
    EXPECT_EQ(dynamicCursor.GetCursor(), static_cast<ICCursor*>(&dynamicCursor));
    EXPECT_TRUE(dynamicCursor.HasDirection());
    EXPECT_FALSE(CCursorDynPolar().HasDirection());
    EXPECT_TRUE(staticCursor.HasDirection());
}

TEST_F(PolarCursorTest, DirectionSearchOnAnOrbit) {
    std::pair<double, double> ahead{0, 0};
    // 0.0105 / 0.001 truncates to 10: the next point, 16 pixels on, is the direction.
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&orbit, &tx, &ty, 0.0105, ahead));
    // The start itself is point 10, so the expected direction is its successor, point 11.
    EXPECT_EQ(ahead.first, orbit.points[11].z);
    EXPECT_EQ(ahead.second, orbit.points[11].y);
    // Past the last point: the last is the start, nothing follows, the output stays.
    ahead = {0, 0};
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&orbit, &tx, &ty, 5.0, ahead));
    // The result is true all the same. True means that a start point was found, not that ahead was
    // written, so callers must preset ahead and check whether it changed.
    EXPECT_EQ(ahead, (std::pair<double, double>{0, 0}));
    // Without a sample interval there is no direction.
    orbit.interval = 0;
    EXPECT_FALSE(dynamicCursor.FindDirectionPoint(&orbit, &tx, &ty, 0.0105, ahead));
}

// Past the last point no sample lies ahead: the line and the mark are drawn, no arrow.
TEST_F(PolarCursorTest, ArrowIsLeftOutPastTheLastPoint) {
    // Moving the key to 5.0 serves two lookups: the exact search finds this point, and 5.0 / 0.001
    // = 5000 lies past the end, so the direction search starts at the last point too.
    orbit.points.back().x = 5.0; // the cursor's point is the last one
    dynamicCursor.SetMode(kCursorSingle);
    dynamicCursor.SetPosition(5.0, false);
    Canvas canvas(220, 220);
    ASSERT_TRUE(dynamicCursor.Draw(canvas.dc.get(), &orbit, &tx, &ty, &kPolarCursorPlot));
    const QImage& image = canvas.Done();
    SaveArtefact(image, "polar-cursor.png");
    const NTrendPoint& last = orbit.points.back();
    const POINT p = Px(last.z, last.y);
    const POINT o = Px(0, 0);
    // Where an arrow towards (0, 0) would have its head, only the thin line to the centre.
    const double len = std::hypot(o.x - p.x, o.y - p.y);
    const double ux = (o.x - p.x) / len, uy = (o.y - p.y) / len;
    // The probes sit 22 pixels from the point towards the centre and 3 pixels to each side. Here p
    // is (209, 126) and the spot on the line is (187, 122), so the boxes centre on (187, 119) and
    // (187, 125). They miss the thin red line itself but would catch the width of an arrow head.
    const int hx = int(std::lround(p.x + ux * 22)), hy = int(std::lround(p.y + uy * 22));
    const int sx = int(std::lround(-uy * 3)), sy = int(std::lround(ux * 3));
    EXPECT_FALSE(AnyOfColor(image, hx + sx - 1, hy + sy - 1, hx + sx + 1, hy + sy + 1, Qt::red, 40));
    EXPECT_FALSE(AnyOfColor(image, hx - sx - 1, hy - sy - 1, hx - sx + 1, hy - sy + 1, Qt::red, 40));
    // The cross marker at the point.
    EXPECT_TRUE(AnyInk(image, p.x - 4, p.y - 4, p.x - 2, p.y - 2));
}

TEST_F(PolarCursorTest, ClusterCloserThanTenPixelsHasNoDirection) {
    orbit.points.clear();
    // Neighbours are 0.0001 units or 0.01 pixel apart, so even the last of the 150 points is just
    // 1.49 pixels from the first.
    for (int i = 0; i < 150; ++i)
        orbit.points.push_back(PointAt(i * 0.001, 0.5 + i * 1e-4, 0.5));
    // 7 occurs nowhere in the data, so an unchanged pair shows that nothing was written.
    std::pair<double, double> ahead{7, 7};
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&orbit, &tx, &ty, 0, ahead));
    EXPECT_EQ(ahead, (std::pair<double, double>{7, 7}));
    // The 101st point on would be far enough, but the search looks at 100 only.
    orbit.points[101].z = -0.5;
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&orbit, &tx, &ty, 0, ahead));
    EXPECT_EQ(ahead, (std::pair<double, double>{7, 7}));
    // Index 100 is the last of the 100 points after start index 0. At z -0.5 it is 100 pixels away
    // and becomes the direction, which pins the limit exactly between 100 and 101.
    orbit.points[100].z = -0.5;
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&orbit, &tx, &ty, 0, ahead));
    EXPECT_EQ(ahead, (std::pair<double, double>{-0.5, 0.5}));
}

TEST_F(PolarCursorTest, DirectionOnAPolarProviderStartsAtTheKey) {
    PolarStandIn polar;
    // The four points are 50 or 100 pixels apart, so the successor of the start is far enough each
    // time and the result reveals which start was chosen.
    polar.points = {PointAt(10, 0, 0), PointAt(20, 0.5, 0), PointAt(30, 1, 0), PointAt(40, 1, 1)};
    std::pair<double, double> ahead{0, 0};
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&polar, &tx, &ty, 20, ahead));
    EXPECT_EQ(ahead, (std::pair<double, double>{1, 0}));
    // No equal key: the nearest, the first on a tie (25 lies between 20 and 30).
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&polar, &tx, &ty, 25, ahead));
    // Starting at 30 instead would have given (1, 1), so this value shows that the tie went to 20.
    EXPECT_EQ(ahead, (std::pair<double, double>{1, 0}));
    ASSERT_TRUE(dynamicCursor.FindDirectionPoint(&polar, &tx, &ty, 29, ahead));
    EXPECT_EQ(ahead, (std::pair<double, double>{1, 1}));
    polar.points.clear();
    // GetPolarPoints still returns true here, so the refusal comes from the empty list.
    EXPECT_FALSE(dynamicCursor.FindDirectionPoint(&polar, &tx, &ty, 20, ahead));
    EXPECT_FALSE(dynamicCursor.FindDirectionPoint(nullptr, &tx, &ty, 20, ahead));
}

TEST_F(PolarCursorTest, NearestPointTakesTheLaterOnATie) {
    PolarStandIn polar;
    NTrendPoint found{};
    EXPECT_FALSE(polar.FindNearestPoint(0, 0, found));
    polar.points = {PointAt(1, 3, 3), PointAt(2, 1, 0), PointAt(3, 0.5, 0.5), PointAt(4, -1, 0)};
    // A field that plays no part in the distance; finding it in the result shows that the full
    // record was returned and not just its coordinates.
    polar.points[3].speed = 1234;
    ASSERT_TRUE(polar.NearestPoint(0, 0, found));
    EXPECT_EQ(found.x, 3); // 0.707 away
    // From (0, -3) both points of the tie are sqrt(10) = 3.16 away, while (0.5, 0.5) is 3.54 away.
    ASSERT_TRUE(polar.FindNearestPoint(0, -3, found));
    EXPECT_EQ(found.x, 4); // (1, 0) and (-1, 0) tie: the later, whole
    EXPECT_EQ(found.speed, 1234);
}

TEST_F(PolarCursorTest, StaticCursorRangeLinesAndPicks) {
    PolarStandIn polar;
    polar.points = {PointAt(10, -0.5, -0.5), PointAt(20, 0.2, 0.4), PointAt(30, 0.6, 0.8)};
    staticCursor.SetMode(kCursorDeltaRms);
    staticCursor.SetPosition(20, false);
    staticCursor.SetRangeEnd(30, false);
    // Key 10 differs from both the position and the range end, so a pick that slipped through
    // would be visible in the position and in the lines drawn.
    polar.nearestKey = 10;
    staticCursor.PickNearest(&polar, &tx, &ty, nullptr, &kPolarCursorPlot, Px(-0.5, -0.5));
    EXPECT_EQ(staticCursor.GetPosition(), 20); // ignored in mode 4
    EXPECT_EQ(owner.refreshes, 0);

    Canvas canvas(220, 220);
    ASSERT_TRUE(staticCursor.DrawRangeLines(canvas.dc.get(), &polar, &tx, &ty, &kPolarCursorPlot));
    const QImage& image = canvas.Done();
    SaveArtefact(image, "polar-range-lines.png");
    const POINT a = Px(0.2, 0.4), b = Px(0.6, 0.8);
    for (POINT q : {a, b}) {
        // Rows and columns near the plot edge are probed, away from the points themselves, so ink
        // there must belong to a line that runs on to the edge. The points are at (130, 70) and
        // (170, 30).
        EXPECT_FALSE(IsWhite(image, q.x, 5));   // vertical line
        EXPECT_FALSE(IsWhite(image, 215, q.y)); // horizontal line
    }
    const POINT c = Px(-0.5, -0.5);
    EXPECT_TRUE(IsWhite(image, c.x, 5));
    EXPECT_TRUE(IsWhite(image, 215, c.y));

    // Mode 1: a pick raises an unset or smaller range end to the key.
    staticCursor.SetMode(kCursorSingle);
    polar.nearestKey = 30;
    staticCursor.SetRangeEnd(25, false);
    staticCursor.PickNearest(&polar, &tx, &ty, nullptr, &kPolarCursorPlot, Px(0.6, 0.8));
    EXPECT_EQ(staticCursor.GetPosition(), 30);
    EXPECT_EQ(staticCursor.GetRangeEnd(), 30);
    // Position and range end both moved, yet the owner hears of it once.
    EXPECT_EQ(owner.refreshes, 1);
    // This cursor has no owner and its range end was not set; the pick has to work without both.
    CCursorStatPolar fresh;
    fresh.SetMode(kCursorSingle);
    fresh.PickNearest(&polar, &tx, &ty, nullptr, &kPolarCursorPlot, Px(0.6, 0.8));
    EXPECT_EQ(fresh.GetRangeEnd(), 30);
    // Outside modes 1 and 4 there are no range lines.
    staticCursor.SetMode(kCursorNone);
    Canvas none(220, 220);
    EXPECT_FALSE(staticCursor.DrawRangeLines(none.dc.get(), &polar, &tx, &ty, &kPolarCursorPlot));
}

TEST_F(PolarCursorTest, StaticCursorMarksAPairPointWithTwoLevels) {
    PolarStandIn polar;
    NTrendPoint pair = PointAt(20, 0.2, 0.2);
    // The two z average to 0.4, which is pixel column 150, and the two y give the rows 90 and 30.
    // The vertical line is expected at the average, the horizontal ones at each y separately.
    pair.SetZPair(0.2, 0.6);
    pair.SetYPair(0.2, 0.8);
    pair.SetPair(true);
    polar.points = {pair};
    staticCursor.SetMode(kCursorSingle);
    staticCursor.SetPosition(20, false);
    Canvas canvas(220, 220);
    ASSERT_TRUE(staticCursor.DrawRangeLines(canvas.dc.get(), &polar, &tx, &ty, &kPolarCursorPlot));
    ASSERT_TRUE(staticCursor.Draw(canvas.dc.get(), &polar, &tx, &ty, &kPolarCursorPlot));
    const QImage& image = canvas.Done();
    SaveArtefact(image, "polar-pair-point.png");
    // The point called mean has the average z but the first y, 0.2, and not the average of the two
    // y.
    const POINT mean = Px(0.4, 0.2), top = Px(0.4, 0.8);
    EXPECT_FALSE(IsWhite(image, mean.x, 5));
    EXPECT_TRUE(IsWhite(image, Px(0.2, 0).x, 5));
    EXPECT_FALSE(IsWhite(image, 215, mean.y));
    EXPECT_FALSE(IsWhite(image, 215, top.y));
    // A circle marker on each level: ink above the level line around the mean.
    EXPECT_TRUE(AnyOfColor(image, top.x - 5, top.y - 5, top.x + 5, top.y - 3, Qt::red, 60));
    EXPECT_TRUE(AnyOfColor(image, mean.x - 5, mean.y - 5, mean.x + 5, mean.y - 3, Qt::red, 60));
    // Draw: the line from the value origin to the point (0.2, 0.2).
    const POINT half = Px(0.1, 0.1);
    // Pixel (120, 100) lies halfway between (110, 110) and (130, 90), clear of the range lines and
    // both markers, so red there can come from Draw alone.
    EXPECT_TRUE(AnyOfColor(image, half.x - 1, half.y - 1, half.x + 1, half.y + 1, Qt::red, 60));
}

} // namespace
