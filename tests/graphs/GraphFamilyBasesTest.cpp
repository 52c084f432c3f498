// The painter family bases: the wheel zoom of the x/y painters over plot, axis bands and the
// rest of the area; the static trend painters' active series, y transforms and wheel zoom
// with unit groups; and the per-unit transform list.
#include "PainterTestSupport.h"

#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/painters/GraphDynamic.h"
#include "graphs/painters/UnitGroups.h"

using namespace painter_test;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Lays the area out as the painters do and builds the transforms from the ranges.
template <class Base> void LayOut(Base* painter, const RECT* client) {
    // The axis font is selected before the layout, which works with this context's painter and so
    // with its current font.
    Dc* base = painter->GetBaseImage().GetDC();
    base->SelectFont(g_GraphStyleSet.fntAxis.GetQFont());
    painter->GetArea().Layout(client->ToQRect(), base->Painter(), QStringLiteral("0.0000000000"), false, 1,
                              QString());
}

// Draws no pixels. It only sets up the area and both transforms, which the base class needs to
// turn a mouse position into values and to tell the plot from the axis bands.
class AxisPainter : public IGraphDynamic {
public:
    using IGraphDynamic::IGraphDynamic;
    int Draw(Dc*, const RECT* client) override {
        QMutexLocker guard(&GetLock());
        LayOut(this, client);
        const QRect plot = GetArea().GetGraphRect();
        // The y transform gets the bottom pixel for the lower bound, so that larger values lie
        // higher. The far edges are taken as start plus size, because QRect::right() and bottom()
        // give one less. The draw answers 1 only if both transforms could be made.
        return CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left(), plot.x() + plot.width(),
                                   m_pXTransform, 1, 1.0) &&
               CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.y() + plot.height(), plot.top(),
                                   m_pYTransform, 1, 1.0);
    }
};

// The counterpart for the trend painters: one x transform and a list of y transforms, one for each
// series. The answer is that of BuildYTransforms, so a draw gives 0 when the scales do not match
// the series.
class TrendPainter : public IGraphStatic {
public:
    using IGraphStatic::IGraphStatic;
    int Draw(Dc*, const RECT* client) override {
        QMutexLocker guard(&GetLock());
        LayOut(this, client);
        const QRect plot = GetArea().GetGraphRect();
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left(), plot.x() + plot.width(),
                            m_pXTransform, 1, 1.0);
        return BuildYTransforms(m_YTransforms, m_pYScales, plot.y() + plot.height(), plot.top(), 1);
    }
};

// The active flag is public so that a test can switch it while the painter already holds the
// provider.
class FakeTrend : public IProviderTrend {
public:
    explicit FakeTrend(int active = 0, int unitRow = 0) : active(active) { unit.unit = unitRow; }
    int IsActive() override { return active; }
    k220::PhysicalUnit GetUnit() override { return unit; }
    int active;
    k220::PhysicalUnit unit;
};

// Every series its own group; records the group updates.
class RecordingGroups : public IUnitGroups {
public:
    // Group and series numbers are the same here, so the group number in a recorded update names
    // the series that was zoomed.
    int GetGroupOf(int series) const override { return series; }
    int GetFirstSeriesOf(int group) const override { return group; }
    CScale* GetGroupScale(int) override { return nullptr; }
    int GetGroupCount() const override { return 3; }
    // Keeps a copy of the range, so the test compares what was passed at the time of the call.
    void UpdateGroupRange(int group, const CScale& range) override { updates.push_back({group, range}); }
    std::vector<std::pair<int, CScale>> updates;
};

// The range zoomed by the fraction about the value: each bound keeps its relative place.
CScale Zoomed(CScale s, double f, double v) {
    // For 0 to 100 with f = 0.2 about v = 25 this gives 5 to 85: the span shrinks to 80 and 25
    // stays a quarter of the way in. A negative f widens: -0.1 gives -2.5 to 107.5.
    return CScale(v - (v - s.from) * (1 - f), v + (s.to - v) * (1 - f));
}

void ExpectRange(const CScale& actual, const CScale& expected) {
    EXPECT_NEAR(actual.from, expected.from, 1e-9);
    EXPECT_NEAR(actual.to, expected.to, 1e-9);
}

class FamilyBasesTest : public PainterFixture {};

} // namespace

TEST_F(FamilyBasesTest, WheelZoomsWholeNotchesAboutTheMouseWhereItLies) {
    auto* painter = MakePainter<AxisPainter>();
    CScale xs(0, 100), ys(-10, 10);
    painter->SetPainterScales(&xs, &ys);
    // The first draw lays out the area; the probe points below are taken from its rectangles.
    ASSERT_EQ(painter->DrawContent(), 1);
    const CAreaGraph& area = painter->GetArea();
    // The points lie off the centre on purpose: a zoom about the middle of the range instead of
    // the mouse would give other bounds and fail.
    const QPoint inPlot = area.GetGraphRect().center() + QPoint(60, -40);
    const QPoint onX = area.GetAxisXRect().center() + QPoint(80, 0);
    const QPoint onY = area.GetAxisYRect().center() + QPoint(0, 50);
    // Above the plot, where the captions go.
    const QPoint title(area.GetGraphRect().center().x(), area.GetGraphRect().top() - 2);
    // Makes sure the point is in none of the three zones, or the title case would test one of them
    // by mistake.
    ASSERT_FALSE(area.GetGraphRect().contains(title) || area.GetAxisXRect().contains(title) ||
                 area.GetAxisYRect().contains(title));
    struct Case {
        const char* name;
        QPoint at;
        int delta;
        // A notch is a delta of 120 and counts 0.1, so 240 gives 0.2 and -120 gives -0.1. A delta
        // of 60 gives no whole notch and leaves the ranges, yet still asks for level 4; the title
        // area asks for nothing.
        double fx, fy; // the zoom fraction of each range
        int level;
    } cases[] = {
        {"60 is less than a notch", inPlot, 60, 0, 0, 4},   {"240 in the plot", inPlot, 240, 0.2, 0.2, 4},
        {"one notch back", inPlot, -120, -0.1, -0.1, 4},    {"the x band", onX, 240, 0.2, 0, 4},
        {"the y band changes only y", onY, 240, 0, 0.2, 4}, {"the title area", title, 240, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        xs = CScale(0, 100);
        ys = CScale(-10, 10);
        // Drawn again after the ranges are set back, since the transforms still belong to the
        // range zoomed in the last round.
        painter->DrawContent();
        m_Owner->ClearRecords();
        double vx = 0, vy = 0;
        const POINT p{c.at.x(), c.at.y()};
        // The value under the mouse is read before the zoom, because it is the fixed point of the
        // expected range.
        ASSERT_EQ(painter->PixelToValue(&p, &vx, &vy), 1);
        // ZoomByWheel takes screen coordinates, while the area's rectangles are in those of the
        // widget.
        const QPoint screen = painter->mapToGlobal(c.at);
        EXPECT_EQ(painter->ZoomByWheel(0, c.delta, {screen.x(), screen.y()}), 1);
        ExpectRange(xs, Zoomed(CScale(0, 100), c.fx, vx));
        ExpectRange(ys, Zoomed(CScale(-10, 10), c.fy, vy));
        EXPECT_EQ(m_Owner->LastLevel(), c.level);
    }
    // The wheel over the widget takes the same road.
    xs = CScale(0, 100);
    ys = CScale(-10, 10);
    painter->DrawContent();
    // This goes through the wheel event instead of a direct call; over the y band x must stay and
    // y must shrink.
    Wheel(painter, onY, 240);
    EXPECT_TRUE(xs.IsEqual(CScale(0, 100)));
    EXPECT_LT(ys.GetSpan(), 20 - 1e-9);
    // Without ranges nothing is zoomed and nothing answered.
    painter->SetPainterScales(nullptr, nullptr);
    // The answer is 0 here, unlike over the title area, where nothing was zoomed either but the
    // call gave 1.
    EXPECT_EQ(painter->ZoomByWheel(0, 240, {0, 0}), 0);
}

TEST_F(FamilyBasesTest, StaticActiveSeriesIsClampedAndFallsBackToTheActiveProvider) {
    auto* painter = MakePainter<TrendPainter>();
    // The first series is inactive, so the fallback has to search and cannot pass by simply taking
    // index 0.
    FakeTrend a, b(1), c(1);
    std::vector<IProviderTrend*> providers{&a, &b, &c};
    CScale xs(0, 10), y0(0, 1), y1(0, 2), y2(0, 3);
    std::vector<CScale*> yScales{&y0, &y1, &y2};
    painter->SetProviders(&providers);
    painter->SetScales(&xs, &yScales);
    EXPECT_EQ(painter->GetActiveIndex(), 1); // none chosen: the first active one

    // Out-of-range numbers go to the nearest end of the three series: -3 is stored as 0 and 7 as
    // 2.
    struct Case {
        int set, stored;
    } cases[] = {{-3, 0}, {7, 2}, {1, 1}};
    for (const Case& k : cases) {
        painter->SetActiveProvider(k.set);
        EXPECT_EQ(painter->GetStoredActiveIndex(), k.stored) << k.set;
        EXPECT_EQ(painter->GetActiveIndex(), k.stored);
        EXPECT_EQ(painter->GetActiveProvider(), providers[size_t(k.stored)]);
    }
    // Lists of different lengths: the setter does nothing.
    yScales.pop_back();
    // The last case left 1 stored, so asking for 0 now shows whether the call was ignored.
    painter->SetActiveProvider(0);
    EXPECT_EQ(painter->GetStoredActiveIndex(), 1);
    // Index 2 still has a provider but no longer a scale; the answer is null.
    EXPECT_EQ(painter->GetYScaleAt(2), nullptr);

    // A chosen index of 5 with three series falls back to the first active one.
    FakeTrend d, e, f;
    std::vector<IProviderTrend*> six{&a, &b, &c, &d, &e, &f};
    // All six entries point to the same scale; only the length of the list matters for the setter.
    std::vector<CScale*> sixScales(6, &y0);
    painter->SetProviders(&six);
    painter->SetScales(&xs, &sixScales);
    painter->SetActiveProvider(5);
    EXPECT_EQ(painter->GetStoredActiveIndex(), 5);
    // The list shrinks after 5 was chosen, so the choice must be checked against the present list
    // when it is read, not only when it is set.
    painter->SetProviders(&providers);
    EXPECT_EQ(painter->GetActiveIndex(), 1);
    EXPECT_EQ(painter->IndexOfProvider(&c), 2);
    EXPECT_EQ(painter->IndexOfProvider(&d), -1);
    // The flags are read at each call: with no active series left and no usable choice the index
    // is -1 and the provider null.
    b.active = c.active = 0;
    EXPECT_EQ(painter->GetActiveIndex(), -1);
    EXPECT_EQ(painter->GetActiveProvider(), nullptr);
}

// Position in the list means series number, so a null series must keep its empty place; otherwise
// the third series' transform would move to index 1.
TEST_F(FamilyBasesTest, StaticYTransformsKeepANullPlaceForANullSeries) {
    auto* painter = MakePainter<TrendPainter>();
    FakeTrend a(1), c;
    std::vector<IProviderTrend*> providers{&a, nullptr, &c};
    CScale y0(0, 10), y1(0, 1), y2(-5, 5);
    std::vector<CScale*> yScales{&y0, &y1, &y2};
    painter->SetProviders(&providers);
    std::vector<std::unique_ptr<ITransform>> list;
    ASSERT_EQ(painter->BuildYTransforms(list, &yScales, 400, 100, 1), 1);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1], nullptr);
    EXPECT_DOUBLE_EQ(list[0]->Transform(0), 400);
    EXPECT_DOUBLE_EQ(list[0]->Transform(10), 100);
    // 0 is the middle of -5 to 5, so it falls halfway between pixels 400 and 100.
    EXPECT_DOUBLE_EQ(list[2]->Transform(0), 250);
    // One scale per series or nothing.
    yScales.pop_back();
    // Two scales for three series: the build is refused with 0.
    EXPECT_EQ(painter->BuildYTransforms(list, &yScales, 400, 100, 1), 0);
    painter->SetProviders(nullptr);
    EXPECT_EQ(painter->BuildYTransforms(list, &yScales, 400, 100, 1), 0);
}

TEST_F(FamilyBasesTest, StaticWheelZoomsTheActiveRangeAndGivesItToItsUnitGroup) {
    auto* painter = MakePainter<TrendPainter>();
    FakeTrend a, b, c;
    std::vector<IProviderTrend*> providers{&a, &b, &c};
    CScale xs(0, 10), y0(0, 1), y1(0, 2), y2(0, 3);
    std::vector<CScale*> yScales{&y0, &y1, &y2};
    RecordingGroups groups;
    painter->SetProviders(&providers);
    painter->SetScales(&xs, &yScales);
    painter->SetUnitGroups(&groups);
    // No active series: nothing.
    EXPECT_EQ(painter->ZoomByWheel(0, 240, {0, 0}), 0);
    // Chosen by number although no provider calls itself active: an explicit choice does not need
    // the flag.
    painter->SetActiveProvider(2);
    ASSERT_EQ(painter->DrawContent(), 1);
    const QPoint onY = painter->GetArea().GetAxisYRect().center();
    double vx = 0, vy = 0;
    const POINT p{onY.x(), onY.y()};
    // With series 2 chosen, vy is a value on the scale y2, which makes it the fixed point for the
    // range 0 to 3.
    ASSERT_EQ(painter->PixelToValue(&p, &vx, &vy), 1);
    const QPoint screen = painter->mapToGlobal(onY);
    EXPECT_EQ(painter->ZoomByWheel(0, 240, {screen.x(), screen.y()}), 1);
    ExpectRange(y2, Zoomed(CScale(0, 3), 0.2, vy));
    ExpectRange(xs, CScale(0, 10));
    ExpectRange(y1, CScale(0, 2));
    // Exactly one update: the group is told once for one wheel call, with the range as it is after
    // the zoom.
    ASSERT_EQ(groups.updates.size(), 1u);
    EXPECT_EQ(groups.updates[0].first, 2);
    ExpectRange(groups.updates[0].second, y2);
    EXPECT_EQ(m_Owner->LastLevel(), 4);
}

TEST(UnitTransformListTest, FindsTheTransformOfAUnitFromTheUnitRanges) {
    k220::PhysicalUnit velocity, acceleration, other;
    velocity.unit = 10;
    acceleration.unit = 20;
    other.unit = 30;
    CNUnitScales scales;
    scales.SetScaleForUnit(velocity, CScale(0, 10), false);
    scales.SetScaleForUnit(acceleration, CScale(-5, 5), false);
    UnitTransformList list;
    // Without unit ranges the build answers 0, and the list can still be built afterwards.
    EXPECT_EQ(list.Build(nullptr, 400, 0), 0);
    ASSERT_EQ(list.Build(&scales, 400, 0), 1);
    ASSERT_EQ(list.GetCount(), 2);
    ASSERT_NE(list.FindTransform(acceleration), nullptr);
    // The lower bound maps to pixel 400 and the upper to 0, so 0 in the range -5 to 5 lies at 200.
    EXPECT_DOUBLE_EQ(list.FindTransform(acceleration)->Transform(0), 200);
    EXPECT_DOUBLE_EQ(list.FindTransform(velocity)->Transform(10), 0);
    EXPECT_EQ(list.FindTransform(other), nullptr);
    // Building again starts from an empty list.
    ASSERT_EQ(list.Build(&scales, 100, 0), 1);
    // Two and not four: the transforms of the first build are gone.
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_DOUBLE_EQ(list.FindTransform(velocity)->Transform(10), 0);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(list.FindTransform(velocity), nullptr);
}
