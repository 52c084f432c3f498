// The filtered-orbit window over filtered-orbit records of a real file: its views, scales, order
// check boxes, cursor, menu and commands, and the pictures of its views.
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrPageItems.h"
#include "graphs/data/BufferFOrbit.h"
#include "graphs/overlays/MovableLabel.h"
#include "platform/ui/VirtualKeys.h"
#include "tests/graphs/OrbitWindowTestSupport.h"

#include <QTest>

using namespace orbitwnd_test;

namespace {

using namespace platform::ui;

// Drives a filtered-orbit window through commands, keys, mouse clicks and its context menu, and
// checks the outcome in its scales, cursor, data provider and drawn pictures. A test stores
// records in a cell with AddFORecords, passes the cell's id and a stored view number to
// MakeWindow, and then acts on the window it gets back. View 1 draws the orbit, view 2 amplitudes,
// and view 3 amplitude and phase. State left by one step carries into the next within a test, so
// the order of commands matters.
class GraphWndFOrbitTest : public OrbitWndTest {
protected:
    // A cell with records a minute apart: order 0.5 of amplitudes 4 and 3, order 2 of 10 and 8.
    int32_t AddFORecords(int count = 1) {
        // A missing cell is reported with EXPECT, because ASSERT cannot be used in a function that
        // returns a value. The caller then goes on with id 0.
        CDataCellFO* cell = AddFO();
        EXPECT_NE(cell, nullptr);
        if (!cell)
            return 0;
        // Record r stands at 60 x r with speed 25 + r, so a count of 2 gives times 0 and 60 and
        // speeds 25 and 26. The last number in each list is the order.
        for (int r = 0; r < count; ++r)
            StoreFO(cell, 60.0 * r, 25.0 + r, {{4.f, 3.f, 0.f, 90.f, 0.5f}, {10.f, 8.f, 30.f, 120.f, 2.f}});
        return cell->GetId();
    }
    FOrbitWnd* Window() { return static_cast<FOrbitWnd*>(m_Window); }
    // Returns the entries below "Cursor" in the menu opened with no graph given. A menu without
    // that entry yields an empty list, so a comparison fails instead of following a null pointer.
    std::vector<MenuEntry> CursorMenu() {
        const std::vector<MenuEntry> menu = ContextMenu(nullptr);
        const MenuEntry* sub = Find(menu, g_strCommon.Cursor);
        return sub ? sub->sub : std::vector<MenuEntry>{};
    }
};

TEST_F(GraphWndFOrbitTest, ViewsCursorModesAndScales) {
    const int32_t cell = AddFORecords();
    // Stored views 0 and 4 lie outside the window's views 1 to 3, and both must open as view 1.
    for (int stored : {0, 4}) {
        FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell}, stored);
        EXPECT_EQ(w->GetView(), 1);
        EXPECT_NE(w->orbitPainter, nullptr);
        // The order boxes need the bar in this view, with the cursor off.
        EXPECT_TRUE(w->cursorBar && w->cursorBar->Exists());
        EXPECT_EQ(View()->ViewDetectTp, 2);
        // The orbit view offers no cursor to choose, only "None".
        EXPECT_EQ(Texts(CursorMenu()), QStringList({g_strCursors.None}));
    }
    // A stored phase type 0 reads as 1: the phase axis runs 0 to 360; amplitudes start at 0.
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell}, 3, [](GraphView* v) { v->PhaseType = 0; });
    EXPECT_EQ(View()->PhaseType, 1);
    EXPECT_EQ(w->phaseScale.GetFrom(), 0.0);
    EXPECT_EQ(w->phaseScale.GetMax(), 360.0);
    EXPECT_EQ(w->amplitudeScale.GetFrom(), 0.0);
    // The largest stored amplitude is 10 (order 2), so a fitted axis has to reach at least that
    // far.
    EXPECT_GE(w->amplitudeScale.GetMax(), 10.0);
    EXPECT_EQ(Texts(CursorMenu()), QStringList({g_strCursors.None, g_strCursors.Simple}));
    // View 3 has neither order boxes nor, so far, a cursor, so the bar may be absent or present
    // but not existing as a window.
    EXPECT_FALSE(w->cursorBar && w->cursorBar->Exists());
    Command(GraphWnd_FOrbit::ID_PHASE_180);
    EXPECT_EQ(w->phaseScale.GetFrom(), -180.0);
    // Back to the orbit: detection 0-P.
    View()->ViewDetectTp = 1;
    // The value 1 set just before shows that the command itself puts the detection type back to 2;
    // without it the 2 could be a leftover.
    Command(GraphWnd_FOrbit::ID_VIEW_FILTERED_ORBIT);
    EXPECT_EQ(View()->ViewDetectTp, 2);
    EXPECT_EQ(w->GetView(), 1);
    // View 2 has two rows of amplitudes.
    Command(GraphWnd_FOrbit::ID_VIEW_AMPLITUDE);
    // The pointer is dereferenced below, so a missing second row must end the test here.
    ASSERT_NE(w->amplitudePainterB, nullptr);
    EXPECT_EQ(w->amplitudePainterA->geometry().height(), w->amplitudePainterB->geometry().height());
    EXPECT_LT(w->amplitudePainterA->geometry().top(), w->amplitudePainterB->geometry().top());
}

// Compares the orbit's points and picture before and after one order box is cleared. The first
// picture and point list must be taken before the click, since the provider gives the reduced
// orbit afterwards.
TEST_F(GraphWndFOrbitTest, OrderBoxesChooseTheOrbitsOrders) {
    const int32_t cell = AddFORecords();
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell}, 1);
    const auto items = BarItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].first, QStringLiteral(" 0.5x"));
    EXPECT_EQ(items[1].first, QStringLiteral(" 2x"));
    QImage both = PainterPicture(w->orbitPainter, QStringLiteral("graphs-filtered-orbit-view1.png"));
    // Unticking order 2 leaves the 0.5 orbit: a point of the full orbit far from it goes.
    std::vector<NTrendPoint> full;
    ASSERT_TRUE(w->orbitProvider->GetPolarPoints(full, nullptr));
    // The bar's items stand in the order of the labels checked above, so index 1 is the box of
    // order 2.
    auto* box = dynamic_cast<CCurbarCheckBox*>(w->GetCursorbar()->GetItems()[1]);
    ASSERT_NE(box, nullptr);
    // The click lands three pixels inside the corner of the tick square, so it hits the box itself
    // and not the text beside it.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->boxRect.left + 3, box->boxRect.top + 3));
    Idle();
    EXPECT_EQ(w->orderList[1].Selected, 0);
    std::vector<NTrendPoint> reduced;
    ASSERT_TRUE(w->orbitProvider->GetPolarPoints(reduced, nullptr));
    // Equal sizes are required because the loop pairs point i of one orbit with point i of the
    // other.
    ASSERT_EQ(reduced.size(), full.size());
    double farthest = 0;
    size_t at = 0;
    for (size_t i = 0; i < full.size(); ++i) {
        // The orbit lies in the z-y plane, with z across and y up, as the PixelOf calls below also
        // use it.
        const double d = std::hypot(full[i].z - reduced[i].z, full[i].y - reduced[i].y);
        if (d > farthest)
            farthest = d, at = i;
    }
    // Dropping order 2, with amplitudes 10 and 8, must move some point by more than 5. A small
    // shift would leave the reduced orbit near the probed pixel and make the check below
    // meaningless.
    EXPECT_GT(farthest, 5.0);
    // The scales stay: the full orbit's point is drawn before and gone after, the reduced
    // orbit's point drawn after.
    const QImage one = PainterPicture(w->orbitPainter);
    // One pixel position serves both pictures only because the scales did not change with the
    // click.
    const QPoint gone = PixelOf(*w->orbitPainter, full[at].z, full[at].y);
    EXPECT_TRUE(ColourNear(both, gone, kSignal, 1));
    EXPECT_FALSE(ColourNear(one, gone, kSignal, 1));
    EXPECT_TRUE(ColourNear(one, PixelOf(*w->orbitPainter, reduced[at].z, reduced[at].y), kSignal, 2));
}

// Saves pictures of views 2 and 3 and checks the single cursor, its bar and the drawn amplitude in
// view 3.
TEST_F(GraphWndFOrbitTest, ViewPicturesAndCursorBarOfAmplitudeAndPhase) {
    const int32_t cell = AddFORecords();
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell}, 2);
    WindowPicture(QStringLiteral("graphs-filtered-orbit-view2.png"));
    w = MakeWindow<FOrbitWnd>({cell}, 3, {}, QSize(640, 820));
    // The cursor is seeded a tenth into the order axis, then moved onto an order.
    Command(GraphWnd_FOrbit::ID_CURSOR_SINGLE);
    EXPECT_EQ(w->cursor.GetMode(), 1);
    // Either stored order is accepted; what matters is that the cursor does not stay between them,
    // where no value exists.
    EXPECT_TRUE(w->cursor.GetPosition() == 0.5 || w->cursor.GetPosition() == 2.0) << w->cursor.GetPosition();
    std::vector<QString> labels;
    for (const auto& item : BarItems())
        labels.push_back(item.first);
    // The position comes first, then the items of A, then those of B; the whole list is compared,
    // so a changed order fails too.
    EXPECT_EQ(labels, std::vector<QString>({"f:", "Value A :", "", "Value B :", ""}));
    WindowPicture(QStringLiteral("graphs-filtered-orbit-view3.png"));
    // Amplitude A at order 2, probed through the painter's scales.
    const QImage painter = PainterPicture(w->amplitudePainterA);
    const double value = w->amplitudeA->GetValueAt(2.0);
    // A value above zero keeps the probed pixel off the amplitude axis's start, where no line
    // would prove anything.
    EXPECT_GT(value, 0.0);
    EXPECT_TRUE(ColourNear(painter, PixelOf(*w->amplitudePainterA, 2.0, value), kSignal, 3));
}

// Compares whole menus entry by entry, then runs a chain of commands and reads the view after each
// one.
TEST_F(GraphWndFOrbitTest, MenuInItsOrderAndCommands) {
    const int32_t cell = AddFORecords(2);
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell}, 1);
    const auto& c = g_strCommon;
    std::vector<MenuEntry> menu = ContextMenu(w->orbitPainter);
    EXPECT_EQ(Texts(menu), QStringList({c.GraphType, c.Cursor, "-", c.YAxisUnit, c.OrderType, c.SortBy, "-",
                                        c.AutoScale, c.Scale, c.Zoom, "-", c.Grid, "-", c.ExportPrint,
                                        c.DataSelect, "-", g_strPageItems.Position, c.Close}));
    const MenuEntry* grid = Find(menu, c.Grid);
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(Texts(grid->sub), QStringList({c.On, c.Off}));
    // The grid's first entry, "On", carries the check mark in a newly made window.
    EXPECT_TRUE(grid->sub[0].checked);
    // A label under the mouse offers nothing.
    CMovableLabel label;
    EXPECT_TRUE(ContextMenu(w->orbitPainter, &label).empty());
    // Views 2 and 3 add the phase and detection types.
    Command(GraphWnd_FOrbit::ID_VIEW_AMPLITUDE_PHASE);
    // The assignment replaces the entries that "grid" points into, so that pointer must not be
    // used from here on.
    menu = ContextMenu(w->amplitudePainterA);
    EXPECT_NE(Find(menu, c.PhaseType), nullptr);
    EXPECT_NE(Find(menu, c.DetectType), nullptr);
    // Each case pairs a command with a test of the view it should leave behind; the name only
    // labels a failure.
    struct Case {
        uint32_t id;
        std::function<bool(GraphView*)> effect;
        const char* name;
    } cases[] = {
        {GraphWnd_FOrbit::ID_DETECT_PP, [](GraphView* v) { return v->ViewDetectTp == 3; }, "P-P"},
        {GraphWnd_FOrbit::ID_PHASE_180, [](GraphView* v) { return v->PhaseType == 2; }, "phase"},
        {GraphWnd_FOrbit::ID_ORDER_DESCENDING, [](GraphView* v) { return v->OrderType == 2; }, "desc"},
        {GraphWnd_FOrbit::ID_SORT_SPEED, [](GraphView* v) { return v->WaterfallAxeZ == 3; }, "speed"},
        {GraphWnd_FOrbit::ID_SCALE_FIXED, [](GraphView* v) { return v->ScaleType == 2; }, "fixed"},
        {GraphWnd_FOrbit::ID_SCALE_AUTO, [](GraphView* v) { return v->ScaleType == 1; }, "auto"},
        {IGraphWnd::ID_GRID_NONE, [](GraphView* v) { return v->Grid == 1; }, "grid"},
        {GraphWnd_FOrbit::ID_VIEW_FILTERED_ORBIT, [](GraphView* v) { return v->ViewType == 1; }, "orbit"},
    };
    // The cases share one window and build on each other: fixed scaling sets 2 before automatic
    // sets 1, and the last case leads from view 3 back to the orbit.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Command(k.id);
        EXPECT_TRUE(k.effect(View()));
    }
    // Without records: "Close" and "Position".
    CDataCellFO* empty = AddFO(QStringLiteral("empty"));
    w = MakeWindow<FOrbitWnd>({empty->GetId()}, 1);
    // In this short menu "Close" comes first, whereas the full menu ends with it.
    EXPECT_EQ(Texts(ContextMenu(w->orbitPainter)), QStringList({c.Close, g_strPageItems.Position}));
}

// Up and Down move between records by time, which GetCursorValue reports.
TEST_F(GraphWndFOrbitTest, RecordKeysAndNoCursorSteps) {
    const int32_t cell = AddFORecords(2);
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell}, 3);
    w->SetCursorValue(At(0));
    Idle();
    double t = 0;
    ASSERT_TRUE(w->GetCursorValue(&t));
    EXPECT_EQ(t, At(0));
    // The first record is already active, so Up must stay there and not wrap round to the last
    // one.
    Key(VK_UP, w->amplitudePainterA);
    ASSERT_TRUE(w->GetCursorValue(&t));
    EXPECT_EQ(t, At(0));
    Key(VK_DOWN, w->amplitudePainterA);
    ASSERT_TRUE(w->GetCursorValue(&t));
    EXPECT_EQ(t, At(60));
    // Left and Right do nothing here.
    Command(GraphWnd_FOrbit::ID_CURSOR_SINGLE);
    const double position = w->cursor.GetPosition();
    // The cursor is switched on first, so an unchanged position means the key was ignored and not
    // that there was no cursor to move.
    Key(VK_RIGHT, w->amplitudePainterA);
    EXPECT_EQ(w->cursor.GetPosition(), position);
}

} // namespace

namespace {

// Spoils all three scales, changes the unit through its dialog and expects them fitted anew, with
// the view stored in the cell left alone.
TEST_F(GraphWndFOrbitTest, UnitChangeRefitsEveryScaleAndSavesNothing) {
    const int32_t id = AddFORecords();
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({id}, 3);
    CDataCell* cell = m_Db->FindCell(id);
    // A cell without a stored view counts as -1, so a view that the unit change newly saved would
    // show up in the last check.
    const int stored = cell->GetGraphView() ? cell->GetGraphView()->ViewType : -1;
    // No fit of this data starts at -100: amplitudes and phases start at 0. A scale still at -100
    // was therefore not refitted.
    w->orderScale.SetRange(-100, 100);
    w->amplitudeScale.SetRange(-100, 100);
    w->phaseScale.SetRange(-100, 100);
    // The click on button 1459 is handed over together with the call, because the dialog has to be
    // answered while ChangeYUnit is still running.
    Driven({[](QWidget* modal) { controlstest::ClickButton(modal, 1459); }}, [&] { w->ChangeYUnit(); });
    EXPECT_NE(w->orderScale.GetFrom(), -100.0);
    EXPECT_EQ(w->amplitudeScale.GetFrom(), 0.0);
    EXPECT_EQ(w->phaseScale.GetFrom(), 0.0);
    EXPECT_EQ(cell->GetGraphView() ? cell->GetGraphView()->ViewType : -1, stored);
}

TEST_F(GraphWndFOrbitTest, ARecordWithoutAValidSpeedShowsNoData) {
    // The time step is a fraction of a revolution: none of these speeds gives one.
    const struct Case {
        // The name serves three times: in the failure trace, as the cell's name and in the
        // picture's file name.
        const char* name;
        double speed;
    } cases[] = {{"zero", 0.0}, {"negative", -25.0}, {"nan", std::nan("")}, {"infinite", HUGE_VAL}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CDataCellFO* cell = AddFO(QString::fromUtf8(c.name));
        ASSERT_NE(cell, nullptr);
        StoreFO(cell, 0, c.speed, {{4.f, 3.f, 0.f, 90.f, 0.5f}, {10.f, 8.f, 30.f, 120.f, 2.f}});
        FOrbitWnd* w = MakeWindow<FOrbitWnd>({cell->GetId()}, 1);
        ASSERT_NE(w->orbitPainter, nullptr);
        std::vector<NTrendPoint> points;
        // Both outcomes count as no data: no provider at all, or a provider that refuses. Points
        // left in the vector after a refusal must still be finite, which the loop below checks.
        EXPECT_FALSE(w->orbitProvider && w->orbitProvider->GetPolarPoints(points, nullptr));
        for (const NTrendPoint& p : points)
            ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
        EXPECT_TRUE(w->orbitPainter->IsNoData());
        const QImage picture = WindowPicture(QStringLiteral("graphs-filtered-orbit-no-speed-%1.png").arg(c.name));
        ASSERT_FALSE(picture.isNull());
        // No orbit is drawn: not one pixel of the signal's colour.
        int signal = 0;
        // The whole window is searched, not just the orbit's pane, so a stray line anywhere would
        // be counted.
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                signal += ColourNear(picture, QPoint(x, y), kSignal, 3) ? 1 : 0;
        EXPECT_EQ(signal, 0);
    }
    // A valid speed after them draws its orbit again.
    const int32_t good = AddFORecords();
    FOrbitWnd* w = MakeWindow<FOrbitWnd>({good}, 1);
    EXPECT_FALSE(w->orbitPainter->IsNoData());
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(w->orbitProvider && w->orbitProvider->GetPolarPoints(points, nullptr));
    EXPECT_EQ(points.size(), 1025u);
    const QImage drawn = WindowPicture(QStringLiteral("graphs-filtered-orbit-valid-speed.png"));
    // The same colour search must succeed here, which shows that the zero counts above come from
    // an empty graph and not from a colour that never matches. The loops end at the first hit.
    bool anySignal = false;
    for (int y = 0; y < drawn.height() && !anySignal; ++y)
        for (int x = 0; x < drawn.width() && !anySignal; ++x)
            anySignal = ColourNear(drawn, QPoint(x, y), kSignal, 3);
    EXPECT_TRUE(anySignal);
}

} // namespace
