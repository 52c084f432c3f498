// The multi-cell trend window on a test page over static cells of a real file: its four views,
// the value ranges per unit, the legends, the cursor with its bar, the keys and the Ctrl double
// click, checked in its painters, scales and bar items and in its pictures.
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLegend.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/GraphWndStatic2Support.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QPainter>

#include <algorithm>
#include <set>

using namespace statwnd2_test;
using namespace platform::ui;

namespace {

using GraphWndStatic2Test = Static2WndTest;

// Saved by view type, and by the view's place in the order 1, 3, 4, 5.
void GraphWndStatic2SavePicture(QWidget* window, const QString& name, const QString& alias = QString()) {
    controlstest::SaveArtefact(window, QStringLiteral("graphs-static2-") + name);
    if (!alias.isEmpty())
        controlstest::SaveArtefact(window, QStringLiteral("graphs-") + alias);
}

// The pixels of the picture that differ from the graph background.
int DrawnPixels(const QImage& image) {
    const QRgb background = platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
    int drawn = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            if (image.pixel(x, y) != background)
                ++drawn;
    return drawn;
}

TEST_F(GraphWndStatic2Test, OneGraphKeepsARangePerUnitAndShowsTheTrendLegend) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 2});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 60, 50, 55});
    MakeWindow({a, t});
    EXPECT_EQ(m_Window->GetGraphWndKind(), IGraphWnd::kGraphWndStatic2);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    ASSERT_EQ(m_Window->series.size(), 2u);
    EXPECT_EQ(Painter()->GetProviderCount(), 2);
    // Two units, two ranges: velocity from 0 up, temperature above its data.
    CScale velocity, temperature;
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(k220::UnitMmPerS, velocity));
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(k220::UnitCelsius, temperature));
    EXPECT_EQ(velocity.from, 0);
    EXPECT_GE(velocity.to, 3);
    EXPECT_GE(temperature.to, 60);
    EXPECT_FALSE(velocity.IsAutoFit());
    // The legend has one entry a series.
    ASSERT_NE(m_Window->trendLegend, nullptr);
    EXPECT_EQ(m_Window->trendLegend->GetEntryCount(), 2);
    const QImage picture = Grab();
    EXPECT_GT(DrawnPixels(picture), 1000);
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("view-1"), QStringLiteral("multi-trend-view-1"));

    // A click on the second entry makes its series the active one.
    m_Window->OnLegendItemClicked(1, 0);
    Idle();
    EXPECT_EQ(m_Window->GetActiveSeries(), SeriesAt(1));
}

TEST_F(GraphWndStatic2Test, WithoutDataTheFirstViewStaysAndTheLayoutSucceeds) {
    const int32_t a = Velocity(QStringLiteral("A"), {});
    MakeWindow({a}, [](GraphView* view) { view->ViewType = 3; });
    EXPECT_EQ(View()->ViewType, 1);
    EXPECT_FALSE(m_Window->HasData());
    ASSERT_EQ(m_Window->painters.size(), 1u);
    EXPECT_EQ(m_Window->AssignPainterData(), 1);
    EXPECT_EQ(m_Window->LoadGraphData(), 1);
}

TEST_F(GraphWndStatic2Test, StackedViewShowsThePageInTheColumnsOfTheSetting) {
    std::vector<int32_t> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Velocity(QStringLiteral("V%1").arg(i), {1.0 + i, 2.0 + i, 1.5 + i}));
    // More series than rows: only the page.
    g_UserGlobalSettings.StackedGraphCnt = 3;
    MakeWindow(cells, [](GraphView* view) { view->ViewType = 3; });
    EXPECT_EQ(m_Window->painters.size(), 3u);
    EXPECT_EQ(m_Window->series.size(), 3u);
    CloseWindow();

    g_UserGlobalSettings.StackedGraphCnt = 8;
    g_UserGlobalSettings.StackedGraphColumnCnt = 2;
    MakeWindow(cells, [](GraphView* view) { view->ViewType = 3; });
    ASSERT_EQ(m_Window->painters.size(), 5u);
    std::set<int> lefts;
    for (CGraphNStatic* painter : m_Window->painters) {
        lefts.insert(painter->geometry().left());
        EXPECT_EQ(painter->GetProviderCount(), 1);
    }
    EXPECT_EQ(lefts.size(), 2u);
    // Each tile draws its own series: the painters are not blank.
    const QImage picture = Grab();
    for (CGraphNStatic* painter : m_Window->painters)
        EXPECT_GT(DrawnPixels(picture.copy(painter->geometry())), 200);
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("view-3"), QStringLiteral("multi-trend-view-2"));
}

TEST_F(GraphWndStatic2Test, FixedRangeOnlyForOneUnit) {
    g_UserGlobalSettings.FixScaleYEnable = 1;
    g_UserGlobalSettings.FixScaleYVel = 12.5f;
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 4, 3});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 60, 50});
    MakeWindow({a, b});
    CScale velocity;
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(k220::UnitMmPerS, velocity));
    EXPECT_EQ(velocity.from, 0);
    EXPECT_FLOAT_EQ(float(velocity.to), 12.5f);
    CloseWindow();

    MakeWindow({a, t});
    ASSERT_TRUE(m_Window->unitScales.GetScaleForUnit(k220::UnitMmPerS, velocity));
    EXPECT_LT(velocity.to, 12.5);
}

TEST_F(GraphWndStatic2Test, DefaultSpanLongerThanTheDataKeepsTheWholeRange) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4});
    // Four values a minute apart: a span of one hour is longer, one of zero hours is none, and
    // a count without unit cannot be told in time.
    for (const auto& [type, size] : {std::pair{6, 1}, std::pair{1, 2}, std::pair{6, 0}, std::pair{5, 2}}) {
        SCOPED_TRACE(type * 100 + size);
        g_UserGlobalSettings.DefScaleTyp = type;
        g_UserGlobalSettings.DefScaleSize = size;
        MakeWindow({a});
        CScale data;
        ASSERT_TRUE(m_Window->buffer->GetXRange(data));
        EXPECT_DOUBLE_EQ(m_Window->timeScale.from, data.from);
        EXPECT_DOUBLE_EQ(m_Window->timeScale.to, data.to);
        CloseWindow();
    }
}

TEST_F(GraphWndStatic2Test, RelationAndSpeedViewsMakeTheirPainter) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 45, 50, 60});
    MakeWindow({a, t}, [](GraphView* view) { view->ViewType = 4; });
    std::vector<GraphViewTypeItem> items;
    m_Window->GetViewTypeItems(items);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].command, GraphWnd_Static2::ID_VIEW_RELATION);
    ASSERT_EQ(m_Window->painters.size(), 1u);
    EXPECT_FALSE(m_Window->relationProviders.empty());
    EXPECT_EQ(m_Window->GetActiveDataCell(), nullptr);
    EXPECT_FALSE(m_Window->CanZoom());
    EXPECT_GT(DrawnPixels(Grab()), 500);
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("view-4"), QStringLiteral("multi-trend-view-3"));
    CloseWindow();

    // The second axis: the speed of each value, from the cells measured with one.
    const int32_t s1 = VelocityWithSpeed(QStringLiteral("S1"), {{1, 20}, {2, 25}, {3, 30}, {2.5, 35}});
    const int32_t s2 = VelocityWithSpeed(QStringLiteral("S2"), {{1.5, 22}, {1.8, 27}, {2.2, 33}});
    MakeWindow({s1, s2}, [](GraphView* view) { view->ViewType = 5; });
    ASSERT_EQ(m_Window->painters.size(), 1u);
    EXPECT_EQ(m_Window->GetViewType(), 5);
    ASSERT_EQ(m_Window->series.size(), 2u);
    EXPECT_EQ(Painter()->GetProviderCount(), 2);
    EXPECT_EQ(Painter()->GetXScalePtr(), &m_Window->xScale);
    // The union of both series' speeds.
    CScale first, second;
    ASSERT_TRUE(SeriesAt(0)->GetXRange(first));
    ASSERT_TRUE(SeriesAt(1)->GetXRange(second));
    EXPECT_DOUBLE_EQ(m_Window->xScale.from, std::min(first.from, second.from));
    EXPECT_DOUBLE_EQ(m_Window->xScale.to, std::max(first.to, second.to));
    EXPECT_GT(DrawnPixels(Grab()), 1000);
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("view-5"), QStringLiteral("multi-trend-view-4"));
}

// On the speed axis a record without a speed is left out (not drawn at speed 0), and a cell
// none of whose records has one says so in its header.
TEST_F(GraphWndStatic2Test, RecordsWithoutASpeedAreLeftOutOfTheSpeedAxis) {
    g_UserGlobalSettings.Speed = k220::UnitRpm;
    const int32_t some = VelocityWithSpeed(QStringLiteral("Some"), {{1, 10}, {2, DBL_MAX}, {3, 20}});
    const int32_t none = VelocityWithSpeed(QStringLiteral("None"), {{1, DBL_MAX}, {2, DBL_MAX}});
    MakeWindow({some}, [](GraphView* view) { view->AxeXUnit = 4; });
    ASSERT_EQ(m_Window->series.size(), 1u);
    CScale placed;
    ASSERT_TRUE(SeriesAt(0)->GetXRange(placed));
    EXPECT_DOUBLE_EQ(placed.from, 600);
    EXPECT_DOUBLE_EQ(placed.to, 1200);
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(SeriesAt(0)->GetPointData(points, false, nullptr));
    ASSERT_EQ(points.size(), 3u);
    EXPECT_TRUE(points[1].yMissing);
    EXPECT_LE(m_Window->xScale.from, 600);
    EXPECT_GE(m_Window->xScale.to, 1200);
    Grab();
    EXPECT_FALSE(Painter()->ShowsNoSpeed());
    CloseWindow();

    MakeWindow({none}, [](GraphView* view) { view->AxeXUnit = 4; });
    Grab();
    ASSERT_NE(Painter(), nullptr);
    EXPECT_TRUE(Painter()->ShowsNoSpeed());
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("no-speed"));
}

// The relation view's horizontal cell changed under the window (its cells reloaded): the value
// ranges follow the relation's new unit and the painter draws it, not a missing-transform error.
TEST_F(GraphWndStatic2Test, TheRelationViewFollowsItsSeriesToANewUnit) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 45, 50, 60});
    MakeWindow({a, t}, [](GraphView* view) { view->ViewType = 4; });
    ASSERT_EQ(m_Window->painters.size(), 1u);
    ASSERT_EQ(Painter()->GetErrorKind(), 0);
    ASSERT_EQ(m_Window->relationScales.m_entries.size(), 1u);
    CDataCell* other = m_Db->FindCell(m_Window->buffer->GetCurrentCell()->GetId() == a ? t : a);
    ASSERT_TRUE(m_Window->buffer->SetXCell(other));
    m_Window->ReloadData(0, 0);
    const QImage picture = Grab();
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("relation-other-x"));
    EXPECT_EQ(Painter()->GetErrorKind(), 0);
    ASSERT_FALSE(m_Window->relationProviders.empty());
    k220::PhysicalUnit unit{};
    EXPECT_NE(m_Window->relationScales.FindScale(m_Window->relationProviders.front()->GetUnit(unit)),
              nullptr);
    // The horizontal axis is the new cell's: it holds every pair's x.
    CScale xs;
    ASSERT_TRUE(m_Window->relationProviders.front()->GetXRange(xs));
    EXPECT_LE(m_Window->xScale.from, xs.from);
    EXPECT_GE(m_Window->xScale.to, xs.to);
    EXPECT_GT(DrawnPixels(picture), 500);
}

TEST_F(GraphWndStatic2Test, TheDefaultViewCommandStoresTheProgramView) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4});
    g_UserGlobalSettings.TrendViewType = 3;
    MakeWindow({a, b});
    EXPECT_EQ(View()->ViewType, 1);
    m_Window->SetDisplayMode(0);
    Idle();
    EXPECT_EQ(View()->ViewType, 3);
    EXPECT_EQ(m_Window->painters.size(), 2u);
}

TEST_F(GraphWndStatic2Test, SingleTwiceRemovesTheBarAndThePainterGrows) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 2});
    MakeWindow({a});
    const int before = Painter()->height();
    // The cursor starts outside the shown range: it jumps to the data's end.
    m_Window->SetCursorMode(1);
    Idle();
    ASSERT_NE(Bar(), nullptr);
    CScale data;
    ASSERT_TRUE(m_Window->buffer->GetXRange(data));
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), data.to);
    const int withBar = Painter()->height();
    EXPECT_EQ(before - withBar, Bar()->GetHeight());
    EXPECT_TRUE(Bar()->HasItems());
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("cursor"));
    m_Window->SetCursorMode(1);
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    EXPECT_EQ(Painter()->height(), before);
}

TEST_F(GraphWndStatic2Test, DeltaIsNotOfferedOnASpeedAxis) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    for (const int axis : {1, 4}) {
        MakeWindow({a}, [axis](GraphView* view) { view->AxeXUnit = axis; });
        std::vector<GraphCursorMode> modes;
        m_Window->GetCursorModes(modes);
        std::vector<int> ids;
        for (const GraphCursorMode& m : modes)
            ids.push_back(m.mode);
        EXPECT_EQ(ids, axis == 4 ? std::vector<int>({0, 1}) : std::vector<int>({0, 1, 4})) << axis;
        CloseWindow();
    }
}

// Before the worker has fitted the time axis (a summary keeps the window's cursor value over its
// reload), the cursor value is the end the fit will give: the latest reading, not the first.
TEST_F(GraphWndStatic2Test, CursorValueBeforeTheAxisIsFittedIsTheEndOfTheFitToCome) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2});
    const int32_t b = Velocity(QStringLiteral("B"), {4, 5, 6});
    MakeWindow({a, b});
    ASSERT_EQ(m_Window->cursor.GetMode(), 0);
    m_Window->timeScale.SetRange(0, 1);
    m_Window->timeScale.SetAutoFit(1);
    double x = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&x));
    EXPECT_DOUBLE_EQ(x, At(120));
    // Fitted, the axis' own end.
    m_Window->timeScale.SetAutoFit(0);
    EXPECT_TRUE(m_Window->GetCursorValue(&x));
    EXPECT_EQ(x, 1);
}

TEST_F(GraphWndStatic2Test, ValueItemsAreColouredInOneGraphOnly) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4});
    for (const int view : {1, 3}) {
        MakeWindow({a, b}, [view](GraphView* v) { v->ViewType = view; });
        m_Window->SetCursorMode(1);
        Idle();
        ASSERT_NE(Bar(), nullptr) << view;
        // The date item, then one value item a series, the label on the first only.
        const auto& items = Bar()->GetItems();
        ASSERT_EQ(items.size(), 3u) << view;
        const auto* first = dynamic_cast<CCurbarEditItemOD*>(items[1]);
        const auto* second = dynamic_cast<CCurbarEditItemOD*>(items[2]);
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->label, g_strCommon.Value + QStringLiteral(":"));
        EXPECT_TRUE(second->label.isEmpty());
        EXPECT_EQ(first->hasMark != 0, view == 1) << view;
        EXPECT_EQ(second->hasMark != 0, view == 1) << view;
        if (view == 1) {
            // Moved to the middle value, the cursor line crosses the plot there.
            m_Window->SetCursorValue(At(60));
            const QImage picture = Grab();
            const QPoint at = PlotPoint(At(60));
            const QPoint origin = Painter()->geometry().topLeft();
            int green = 0;
            for (int y = 0; y < Painter()->height(); ++y)
                for (int dx = -1; dx <= 1; ++dx)
                    if (picture.pixel(origin + QPoint(at.x() + dx, y)) ==
                        platform::ui::ColorFromRef(kCursorColour).rgb())
                        ++green;
            EXPECT_GT(green, Painter()->height() / 2);
            // The bar reads the moved cursor: its time and the values there.
            const auto& moved = Bar()->GetItems();
            ASSERT_EQ(moved.size(), 3u);
            EXPECT_EQ(dynamic_cast<CCurbarEditItemOD*>(moved[0])->valueText, FormatMsTime(At(60), true));
            EXPECT_EQ(dynamic_cast<CCurbarEditItemOD*>(moved[1])->valueText, FormatValueText(2, 3));
            GraphWndStatic2SavePicture(m_Window, QStringLiteral("cursor-bar"));
        }
        CloseWindow();
    }
}

TEST_F(GraphWndStatic2Test, ShiftDownWithOneCellDoesNothingAndWithTwoSelectsTheNext) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4});
    MakeWindow({a});
    QTest::keyPress(Painter(), Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    EXPECT_TRUE(m_Window->TakeLevels().empty());
    CloseWindow();

    MakeWindow({a, b});
    QTest::keyPress(Painter(), Qt::Key_Down, Qt::ShiftModifier);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 1);
    EXPECT_EQ(m_Window->TakeLevels().front(), 4);
}

TEST_F(GraphWndStatic2Test, CtrlDoubleClickPostsTheLimitMessages) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a});
    struct LimitLike : IMovable {
        int GetType() const override { return 7; }
    } limit;
    m_Window->OnPainterDoubleClick(0x08, {100, 100}, Painter(), &limit);
    // On the empty plot, by the mouse with Ctrl held.
    QTest::mouseDClick(Painter(), Qt::LeftButton, Qt::ControlModifier, PlotPoint(At(60)));
    Idle();
    EXPECT_EQ(m_Window->editLimitCalls, 1);
    EXPECT_EQ(m_Window->addLimitCalls, 1);
    // The click's place on the time axis is kept for the limit dialog.
    EXPECT_NEAR(m_Window->clickValue, At(60), 1000);
}

} // namespace

namespace {

TEST_F(GraphWndStatic2Test, ADoubleClickAddsAStoredLabelButNotInTheRelationView) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 4, 5});
    const int32_t t = Temperature(QStringLiteral("T"), {40, 45, 50, 60, 55});
    MakeWindow({a});
    ASSERT_NE(LabelsOf(0), nullptr);
    ASSERT_TRUE(LabelsOf(0)->empty());
    const QPoint at = PlotPoint(At(120));
    QString proposed;
    Driven({LabelDialog(&proposed, QStringLiteral("Mark"))}, [&] {
        m_Window->OnPainterDoubleClick(0, {at.x(), at.y()}, Painter(), nullptr);
    });
    ASSERT_EQ(LabelsOf(0)->size(), 1u);
    const CMovableLabel* label = LabelsOf(0)->front();
    EXPECT_EQ(label->m_Text, QStringLiteral("Mark"));
    EXPECT_DOUBLE_EQ(label->m_LinkX, At(120));
    EXPECT_DOUBLE_EQ(label->m_LinkY, 3);
    EXPECT_TRUE(proposed.contains(QStringLiteral("; \r\n"))) << proposed.toStdString();
    EXPECT_TRUE(proposed.endsWith(QStringLiteral(" mm/s"))) << proposed.toStdString();
    GraphWndStatic2SavePicture(m_Window, QStringLiteral("label"));

    // Read back from the file.
    CloseWindow();
    MakeWindow({a});
    ASSERT_NE(LabelsOf(0), nullptr);
    ASSERT_EQ(LabelsOf(0)->size(), 1u);
    EXPECT_EQ(LabelsOf(0)->front()->m_Text, QStringLiteral("Mark"));
    CloseWindow();

    // No dialog in the relation view.
    MakeWindow({a, t}, [](GraphView* view) { view->ViewType = 4; });
    bool dialog = false;
    Driven({[&](QWidget* modal) {
               dialog = true;
               modal->close();
           }},
           [&] {
               m_Window->OnPainterDoubleClick(0, {100, 100}, Painter(), nullptr);
           });
    EXPECT_FALSE(dialog);
}

} // namespace

namespace {

// A series of range points: each value pair and time span given.
class RangeSeries : public INTrendProvider {
public:
    explicit RangeSeries(std::vector<NTrendPoint> points) : m_Points(std::move(points)) {}
    bool GetPointData(std::vector<NTrendPoint>& points, bool, const CScale*) override {
        points = m_Points;
        return true;
    }
    int GetPointCount() override { return int(m_Points.size()); }
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override {
        unit = k220::UnitMmPerS;
        return unit;
    }

private:
    std::vector<NTrendPoint> m_Points;
};

TEST_F(GraphWndStatic2Test, ARangePointShowsBothTimesAndBothValues) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a});
    m_Window->SetCursorMode(1);
    Idle();
    ASSERT_NE(Bar(), nullptr);
    NTrendPoint range = MakeEmptyNTrendPoint();
    range.SetXPair(At(60), At(90));
    range.SetY(2);
    range.SetYPair(2, 4);
    range.flags |= NTrendPoint::kPairFlag;
    RangeSeries ranges({range});
    m_Window->series = {&ranges};
    m_Window->cursor.SetPosition(At(60), false);
    m_Window->cursorBarRebuild = 1;
    m_Window->FillCursorBar();
    const auto& items = Bar()->GetItems();
    ASSERT_EQ(items.size(), 3u);
    const auto* start = dynamic_cast<CCurbarEditItemOD*>(items[0]);
    const auto* end = dynamic_cast<CCurbarEditItemOD*>(items[1]);
    const auto* value = dynamic_cast<CCurbarEditItemOD*>(items[2]);
    ASSERT_TRUE(start && end && value);
    EXPECT_EQ(start->label, g_strCommon.DateTime + QStringLiteral(":"));
    EXPECT_EQ(start->valueText, FormatMsTime(At(60), true) + QStringLiteral(" -"));
    EXPECT_TRUE(end->label.isEmpty());
    EXPECT_EQ(end->valueText, FormatMsTime(At(90), true));
    EXPECT_EQ(value->valueText, FormatValueText(2, 3) + QStringLiteral(" - ") + FormatValueText(4, 3));
    // The bar goes with the window while the series still lives.
    CloseWindow();
}

TEST_F(GraphWndStatic2Test, ImageOutputDrawsEachStackedTileAndNamesTheCells) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    const int32_t b = Velocity(QStringLiteral("B"), {3, 1, 2});
    MakeWindow({a, b}, [](GraphView* view) { view->ViewType = 3; });
    ASSERT_EQ(m_Window->painters.size(), 2u);
    QImage target(800, 600, QImage::Format_RGB32);
    target.fill(Qt::black);
    QString caption;
    {
        QPainter p(&target);
        Dc dc(p);
        const RECT rect{0, 0, 800, 600};
        EXPECT_TRUE(m_Window->PaintTo(&dc, rect, rect, caption, 0));
    }
    EXPECT_EQ(caption, QStringLiteral("A, B"));
    // One tile above the other, each with its own drawing.
    EXPECT_GT(DrawnPixels(target.copy(0, 0, 800, 300)), 1000);
    EXPECT_GT(DrawnPixels(target.copy(0, 300, 800, 300)), 1000);
    graphwnd_test::SaveArtefact(target, QStringLiteral("graphs-static2-image-output.png"));
}

} // namespace

namespace {

TEST_F(GraphWndStatic2Test, PageDownInTheStackedViewGoesToThePageEndThenTurnsThePage) {
    std::vector<int32_t> cells;
    for (int i = 0; i < 5; ++i)
        cells.push_back(Velocity(QStringLiteral("V%1").arg(i), {1.0 + i, 2.0 + i}));
    g_UserGlobalSettings.StackedGraphCnt = 2;
    MakeWindow(cells, [](GraphView* view) { view->ViewType = 3; });
    ASSERT_EQ(m_Window->painters.size(), 2u);
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 0);
    struct Step {
        int current;
        int first;
    } const steps[] = {{1, 0}, {3, 2}, {4, 3}, {4, 3}};
    for (const Step& step : steps) {
        QTest::keyPress(Painter(), Qt::Key_PageDown);
        Idle();
        EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), step.current);
        EXPECT_EQ(m_Window->buffer->GetFirstVisibleLine(), step.first);
    }
    // The painters show the turned page.
    EXPECT_EQ(Painter(1)->GetProviderAt(0), SeriesAt(1));
    QTest::keyPress(Painter(), Qt::Key_PageUp);
    Idle();
    EXPECT_EQ(m_Window->buffer->GetCurrentIndex(), 3);
}

} // namespace

namespace {

TEST_F(GraphWndStatic2Test, CursorMarksLabelThePointAtTheCursorWithoutAUnit) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3});
    MakeWindow({a}, [](GraphView* view) { view->DisplayUserLabel = 0; });
    // Without the cursor nothing is added.
    m_Window->AddCursorMarks();
    Idle();
    m_Window->SetCursorMode(1);
    Idle();
    m_Window->SetCursorValue(At(60));
    Idle();
    m_Window->AddCursorMarks();
    Idle();
    // Hidden labels were switched on for it.
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    ASSERT_NE(LabelsOf(0), nullptr);
    ASSERT_EQ(LabelsOf(0)->size(), 1u);
    const CMovableLabel* label = LabelsOf(0)->front();
    EXPECT_DOUBLE_EQ(label->m_LinkX, At(60));
    EXPECT_DOUBLE_EQ(label->m_LinkY, 2);
    EXPECT_EQ(label->m_Text, FormatFileTimeMs(MsToFileTime(At(60))) + QStringLiteral("; \r\n") +
                                 FormatValueText(2, 3) + QStringLiteral(" "));
    CScale values;
    Painter()->GetYScale(&values);
    EXPECT_DOUBLE_EQ(label->m_TextY, values.GetCenter());
}

} // namespace

namespace {

// The reload on the worker builds the series list anew while the GUI thread reads it, fills
// the cursor bar and builds the legend: every read under the window's lock sees the whole list.
TEST_F(GraphWndStatic2Test, ReloadsOnTheWorkerLeaveTheListsTheGuiReadsWhole) {
    const int32_t a = Velocity(QStringLiteral("A"), {1, 2, 3, 2});
    const int32_t b = Velocity(QStringLiteral("B"), {2, 3, 4, 3});
    for (const int view : {1, 3}) {
        SCOPED_TRACE(view);
        MakeWindow({a, b}, [view](GraphView* v) { v->ViewType = view; });
        Command(GraphWnd_Static2::ID_CURSOR_SINGLE);
        Idle();
        reloadrace_test::ReloadWhileReading(m_Window, m_Window->seriesLock, [&] {
            ASSERT_EQ(m_Window->series.size(), 2u);
            for (INTrendProvider* series : m_Window->series)
                ASSERT_TRUE(series && series->GetGenerator());
            EXPECT_NE(m_Window->GetActiveSeries(), nullptr);
            std::vector<IMovable*> overlays;
            m_Window->GetOverlays(nullptr, overlays);
        });
        EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), a);
        CloseWindow();
    }
}

} // namespace
