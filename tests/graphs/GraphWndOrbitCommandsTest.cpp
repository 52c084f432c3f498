// The orbit window's context menu, its commands, the double click and the keys, on orbit records
// of a real file.
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "tests/graphs/OrbitWindowTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QTest>

using namespace orbitwnd_test;

namespace {

using namespace platform::ui;

// Drives the orbit window through its context menu, command ids, double clicks and keys, and
// checks what each input does to the window, its view settings and its labels. The tests first
// store circular orbit records in a cell, then open a window on the cell's id and send it input.
// Results are read from the window's own members, from the view, or from the label list of the
// orbit provider. Modal boxes and dialogs block the call that opens them, so their answers are
// handed over before the action starts. The closing test covers the picture copied to the
// clipboard.
class GraphWndOrbitCommandsTest : public OrbitWndTest {
protected:
    // Stores the records 20 apart, so two records lie at At(0) and At(20), the values
    // UpOnTheFirstRecordStays steps between. stepMs is the sample interval that the cursor keys
    // work with; a test passes 0.0 to get records without a usable interval. The id is returned
    // because windows are opened by cell id.
    int32_t AddCircleCell(int records = 1, double stepMs = 0.5) {
        CDataCellOrbit* cell = AddOrbit();
        EXPECT_NE(cell, nullptr);
        for (int r = 0; r < records; ++r)
            StoreCircle(cell, 20.0 * r, 10.f, orbittest::OrbitShape{stepMs, 3.f, -2.f, 25.0});
        return cell->GetId();
    }
    OrbitWnd* Window() { return static_cast<OrbitWnd*>(m_Window); }
    // The key with Ctrl held, as the key-state filter sees it.
    void CtrlKey(uint32_t key, IGraph* painter) {
        QTest::keyPress(m_Window, Qt::Key_Control);
        Key(key, painter);
        // Ctrl must be up again before the next plain key: CursorStepsBySampleInterval sends
        // VK_LEFT right after a Ctrl step and expects a whole step.
        QTest::keyRelease(m_Window, Qt::Key_Control);
    }
};

TEST_F(GraphWndOrbitCommandsTest, MenuInItsOrder) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    const auto& c = g_strCommon;
    const std::vector<MenuEntry> menu = ContextMenu(w->orbitPainter);
    EXPECT_EQ(Texts(menu), QStringList({c.GraphType,
                                        c.Cursor,
                                        "-",
                                        c.YAxisUnit,
                                        c.OrderType,
                                        c.SortBy,
                                        "-",
                                        c.AutoScale,
                                        c.Scale,
                                        c.Zoom,
                                        c.DisplayWithOffset,
                                        c.DisplayBearingShape,
                                        "-",
                                        c.Labels,
                                        c.Grid,
                                        "-",
                                        c.ExportPrint,
                                        c.DataSelect,
                                        "-",
                                        g_strPageItems.Position,
                                        c.Close}));
    const MenuEntry* offset = Find(menu, c.DisplayWithOffset);
    ASSERT_NE(offset, nullptr);
    EXPECT_TRUE(offset->sub[0].checked);
    EXPECT_EQ(offset->sub[0].id, GraphWnd_Orbit::ID_OFFSET_ON);
    const MenuEntry* bearing = Find(menu, c.DisplayBearingShape);
    EXPECT_TRUE(bearing->sub[1].checked);
    const MenuEntry* labels = Find(menu, c.Labels);
    // Stops the test here if the count differs, since sub[3] below would otherwise read past the
    // end.
    ASSERT_EQ(labels->sub.size(), 4u);
    EXPECT_EQ(labels->sub[0].id, GraphWnd_Orbit::ID_LABEL_ADD);
    EXPECT_EQ(labels->sub[3].text, g_strLabel.DisplayUser);
    const MenuEntry* cursors = Find(menu, c.Cursor);
    EXPECT_EQ(Texts(cursors->sub), QStringList({g_strCursors.None, g_strCursors.Simple}));
    // With the cursor on, "Add Label" labels the cursor.
    Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
    // The menu has to be built again to see the change: the entries in menu were collected before
    // the cursor was switched on and still hold ID_LABEL_ADD.
    const std::vector<MenuEntry> withCursor = ContextMenu(w->orbitPainter);
    EXPECT_EQ(Find(withCursor, c.Labels)->sub[0].id, GraphWnd_Orbit::ID_LABEL_ADD_AT_CURSOR);
    // A right click on a label: "Edit" and "Delete" only.
    CMovableLabel label;
    EXPECT_EQ(Texts(ContextMenu(w->orbitPainter, &label)), QStringList({c.Edit, c.Delete}));
}

// Each command id and what it does to the view, the scales and the records.
// Where the view names no record order the menu checks the one the buffer sorts by: time, in
// the program's direction (descending at its default).
TEST_F(GraphWndOrbitCommandsTest, OrderTypeAndSortByCheckTheOrderInUse) {
    const int32_t cell = AddCircleCell();
    const int32_t kept = g_UserGlobalSettings.OrderType;
    // Sets the program's direction to descending explicitly, so the expected check mark does not
    // depend on the value found here. The old value goes back on the last line; the checks in
    // between are EXPECTs, which do not leave the test early and so cannot skip that.
    g_UserGlobalSettings.OrderType = 2;
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4, [](GraphView* v) {
        // Zero in both fields means that the view names neither a direction nor a sort key, which
        // forces the menu to fall back on the order in use.
        v->OrderType = 0;
        v->WaterfallAxeZ = 0;
    });
    const std::vector<MenuEntry> menu = ContextMenu(w->orbitPainter);
    // Collects every checked id instead of the first one, so two check marks in one submenu fail
    // the comparison. A submenu that is not found gives an empty list and fails as well.
    const auto checked = [&](const QString& text) {
        std::vector<uint32_t> ids;
        if (const MenuEntry* sub = Find(menu, text))
            for (const MenuEntry& e : sub->sub)
                if (e.checked)
                    ids.push_back(e.id);
        return ids;
    };
    EXPECT_EQ(checked(g_strCommon.OrderType), std::vector<uint32_t>{GraphWnd_Orbit::ID_ORDER_DESCENDING});
    EXPECT_EQ(checked(g_strCommon.SortBy), std::vector<uint32_t>{GraphWnd_Orbit::ID_SORT_TIME});
    g_UserGlobalSettings.OrderType = kept;
}

TEST_F(GraphWndOrbitCommandsTest, CommandTable) {
    const int32_t cell = AddCircleCell(2);
    struct Case {
        uint32_t id;
        // Takes both objects because commands act in two places: the view number, the painters and
        // the cursor mode are read from the window, the other settings from the GraphView. They
        // are passed in, not captured, because each row opens its own window after the table is
        // built.
        std::function<bool(OrbitWnd*, GraphView*)> effect;
        const char* name;
    } cases[] = {
        {GraphWnd_Orbit::ID_VIEW_TIME_A, [](OrbitWnd* w, GraphView*) { return w->GetView() == 1; }, "Time A"},
        {GraphWnd_Orbit::ID_VIEW_TIME_B, [](OrbitWnd* w, GraphView*) { return w->GetView() == 2; }, "Time B"},
        {GraphWnd_Orbit::ID_VIEW_ORBIT_AB,
         [](OrbitWnd* w, GraphView*) { return w->timePainterB && w->orbitPainter; }, "Orbit A B"},
        {GraphWnd_Orbit::ID_CURSOR_SINGLE, [](OrbitWnd* w, GraphView*) { return w->cursor.GetMode() == 1; },
         "single"},
        {GraphWnd_Orbit::ID_ORDER_DESCENDING, [](OrbitWnd*, GraphView* v) { return v->OrderType == 2; },
         "desc"},
        {GraphWnd_Orbit::ID_SORT_SPEED, [](OrbitWnd*, GraphView* v) { return v->WaterfallAxeZ == 3; },
         "speed"},
        {GraphWnd_Orbit::ID_SORT_ORDER, [](OrbitWnd*, GraphView* v) { return v->WaterfallAxeZ == 2; },
         "order"},
        {GraphWnd_Orbit::ID_SCALE_FIXED, [](OrbitWnd*, GraphView* v) { return v->ScaleType == 2; }, "fixed"},
        {GraphWnd_Orbit::ID_SCALE_AUTO, [](OrbitWnd*, GraphView* v) { return v->ScaleType == 1; }, "auto"},
        {GraphWnd_Orbit::ID_OFFSET_OFF, [](OrbitWnd*, GraphView* v) { return v->ViewOffset == 1; }, "offset"},
        {GraphWnd_Orbit::ID_BEARING_ON, [](OrbitWnd*, GraphView* v) { return v->ViewBS == 2; }, "bearing"},
        {GraphWnd_Orbit::ID_LABEL_TOGGLE_DISPLAY,
         [](OrbitWnd*, GraphView* v) { return v->DisplayUserLabel == 1; }, "display user"},
        {IGraphWnd::ID_GRID_NONE, [](OrbitWnd*, GraphView* v) { return v->Grid == 1; }, "grid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
        Command(c.id);
        EXPECT_TRUE(c.effect(w, View()));
        // A finished command must not leave its painter behind, whichever id was sent.
        EXPECT_EQ(w->commandPainter, nullptr);
    }
    // "Display User" toggles back.
    MakeWindow<OrbitWnd>({cell}, 4);
    // The first command takes the flag from 0 to 1, as in the table, and the second takes it back
    // to 0.
    Command(GraphWnd_Orbit::ID_LABEL_TOGGLE_DISPLAY);
    Command(GraphWnd_Orbit::ID_LABEL_TOGGLE_DISPLAY);
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    // "Auto Scale" fits every scale again (level 3).
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    // Far wider than a circle of radius 10 needs, so only a new fit can bring the maximum below
    // 1000.
    w->orbitXScale.SetRange(-1000, 1000);
    Command(GraphWnd_Orbit::ID_AUTO_SCALE);
    EXPECT_LT(w->orbitXScale.GetMax(), 1000);
}

TEST_F(GraphWndOrbitCommandsTest, CursorStepsBySampleInterval) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
    // With samples every 0.5 ms, 12.4 lies nearest to sample 25 at 12.5 ms. The expected plain
    // steps count from that sample: right gives sample 26 at 13.0, left gives sample 24 at 12.0.
    // With Ctrl the cursor does not snap but moves a tenth of the interval, 12.4 + 0.05 = 12.45.
    // The position is set again before each key so that the steps do not add up.
    w->cursor.SetPosition(12.4, false);
    Key(VK_RIGHT, w->orbitPainter);
    EXPECT_DOUBLE_EQ(w->cursor.GetPosition(), 13.0);
    w->cursor.SetPosition(12.4, false);
    CtrlKey(VK_RIGHT, w->orbitPainter);
    EXPECT_NEAR(w->cursor.GetPosition(), 12.45, 1e-9);
    w->cursor.SetPosition(12.4, false);
    Key(VK_LEFT, w->orbitPainter);
    EXPECT_DOUBLE_EQ(w->cursor.GetPosition(), 12.0);
    // At the last sample inside the time scale the cursor stays.
    const double last = w->timeScale.GetMax();
    // One more step would leave the time scale, so the position has to stay exactly as it was,
    // without being moved to a neighbouring sample.
    w->cursor.SetPosition(last, false);
    Key(VK_RIGHT, w->orbitPainter);
    EXPECT_DOUBLE_EQ(w->cursor.GetPosition(), last);
}

TEST_F(GraphWndOrbitCommandsTest, ZeroSampleIntervalLeavesTheCursor) {
    const int32_t cell = AddCircleCell(1, 0.0);
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    Command(GraphWnd_Orbit::ID_CURSOR_SINGLE);
    w->cursor.SetPosition(0.0, false);
    // Without an interval there is no next sample in either direction, so both keys must keep the
    // position.
    for (uint32_t key : {VK_LEFT, VK_RIGHT}) {
        Key(key, w->orbitPainter);
        EXPECT_EQ(w->cursor.GetPosition(), 0.0);
    }
    // A negative interval is tried on the function directly, without a record that holds one; the
    // position comes back unchanged.
    EXPECT_EQ(OrbitWindowOps::StepCursorPosition(7.0, -1.0, true), 7.0);
}

TEST_F(GraphWndOrbitCommandsTest, DoubleClickAsksWhileLabelsAreHidden) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    // The pixel is computed from orbit values, so the click hits the same point of the plot
    // whatever size the window has.
    const QPoint at = PixelOf(*w->orbitPainter, 0.0, 0.0);
    modaltest::BoxSeen seen;
    Driven({controlstest::AnswerBox(seen, QMessageBox::Cancel)}, [&] {
        w->OnPainterDblClk(0, {at.x(), at.y()}, w->orbitPainter, nullptr);
    });
    EXPECT_EQ(seen.text, g_strLabel.Msg_UsrLblNoDisp_DispAndAdd);
    EXPECT_EQ(seen.caption, g_strLabel.AddLabel);
    // Cancel must leave both parts alone: the labels stay hidden and none is added.
    EXPECT_EQ(View()->DisplayUserLabel, 0);
    EXPECT_TRUE(w->orbitProvider->GetLabelList()->empty());
    // OK shows the labels and the label dialog adds one at the point.
    modaltest::BoxSeen again;
    QString proposed;
    // Two modals follow each other here, and the answers are listed in the order they appear:
    // first the question, then the label dialog.
    Driven({controlstest::AnswerBox(again, QMessageBox::Ok), LabelDialog(&proposed, QStringLiteral("rub"))},
           [&] {
               w->OnPainterDblClk(0, {at.x(), at.y()}, w->orbitPainter, nullptr);
           });
    EXPECT_EQ(View()->DisplayUserLabel, 1);
    EXPECT_TRUE(proposed.startsWith(QStringLiteral("X: "))) << proposed.toStdString();
    ASSERT_EQ(w->orbitProvider->GetLabelList()->size(), 1u);
    // On a user label the double click edits it.
    CMovableLabel* label = w->orbitProvider->GetLabelList()->front();
    EXPECT_EQ(label->m_Text, QStringLiteral("rub"));
    // One answer is enough now, because the labels are already shown and the question is not asked
    // again. Passing the label as the hit object selects editing: the same object gets the new
    // text and the list keeps its single entry.
    Driven({LabelDialog(nullptr, QStringLiteral("edited"))}, [&] {
        w->OnPainterDblClk(0, {at.x(), at.y()}, w->orbitPainter, label);
    });
    EXPECT_EQ(w->orbitProvider->GetLabelList()->size(), 1u);
    EXPECT_EQ(label->m_Text, QStringLiteral("edited"));
    // "Delete" asks, then removes it.
    modaltest::BoxSeen asked;
    // DeleteMenuLabel is called directly, without a right click or a menu command before it, so
    // the clicked label and the painter are set by hand first.
    w->menuOverlay.Set(w->orbitPainter, label);
    w->commandPainter = w->orbitPainter;
    Driven({controlstest::AnswerBox(asked, QMessageBox::Ok)}, [&] { w->DeleteMenuLabel(); });
    EXPECT_EQ(asked.text, g_strCommon.msgReallyDelete);
    EXPECT_TRUE(w->orbitProvider->GetLabelList()->empty());
}

// An update while the Delete question is open reads the labels again and frees the one that
// was right-clicked: the label now at its place is the one deleted.
TEST_F(GraphWndOrbitCommandsTest, DeleteAfterAnUpdateRebuiltTheLabelsTakesTheOneAtTheClickedPlace) {
    const int32_t cell = AddCircleCell();
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 4);
    const QPoint first = PixelOf(*w->orbitPainter, 0.0, 0.0);
    const QPoint second = first + QPoint(20, 20);
    modaltest::BoxSeen shown;
    Driven({controlstest::AnswerBox(shown, QMessageBox::Ok), LabelDialog(nullptr, QStringLiteral("one"))},
           [&] {
               w->OnPainterDblClk(0, {first.x(), first.y()}, w->orbitPainter, nullptr);
           });
    // No question this time: adding the first label has already switched the label display on.
    Driven({LabelDialog(nullptr, QStringLiteral("two"))}, [&] {
        w->OnPainterDblClk(0, {second.x(), second.y()}, w->orbitPainter, nullptr);
    });
    // Reads the list anew on each call and compares texts, not pointers, because an update
    // replaces the label objects.
    const auto texts = [&] {
        std::vector<QString> out;
        for (const CMovableLabel* label : *w->orbitProvider->GetLabelList())
            out.push_back(label->m_Text);
        return out;
    };
    ASSERT_EQ(texts(), (std::vector<QString>{QStringLiteral("one"), QStringLiteral("two")}));
    {
        // The popup menu blocks until it closes, so a timer closes it without choosing an entry.
        // The right click still leaves "two" remembered as the clicked label, which the delete
        // command sent later relies on.
        QPointer<QTimer> poll = controlstest::WhenPopupMenu([](QMenu* menu) { menu->close(); });
        w->OnPainterContextMenu(0, {second.x(), second.y()}, w->orbitPainter,
                                w->orbitProvider->GetLabelList()->back());
        // The QPointer is null if the timer is already gone, and deleting null does nothing.
        delete poll.data();
    }
    modaltest::BoxSeen asked;
    // Runs while the Delete question is open. The update must be finished before OK is pressed,
    // hence the wait; otherwise the deletion could still meet the old label objects and the case
    // would not be tested.
    Driven({[&](QWidget* box) {
               w->RequestUpdate(2);
               w->WaitUntilIdle();
               controlstest::AnswerBox(asked, QMessageBox::Ok)(box);
           }},
           [&] { w->SendMessage(WM_COMMAND, GraphWnd_Orbit::ID_LABEL_DELETE, 0); });
    EXPECT_EQ(asked.text, g_strCommon.msgReallyDelete);
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("one")});
    // A further update reads the labels again: "two" would come back if it had been removed from
    // the list in memory only.
    w->RequestUpdate(2);
    Idle();
    EXPECT_EQ(texts(), std::vector<QString>{QStringLiteral("one")});
}

TEST_F(GraphWndOrbitCommandsTest, UpOnTheFirstRecordStays) {
    const int32_t cell = AddCircleCell(2);
    OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, 1);
    double first = 0, now = 0;
    w->SetCursorValue(At(0));
    Idle();
    ASSERT_TRUE(w->GetCursorValue(&first));
    Key(VK_UP, w->timePainterA);
    ASSERT_TRUE(w->GetCursorValue(&now));
    EXPECT_EQ(now, first);
    // Down shows that the keys do reach the window, so the unchanged value after Up means that it
    // stopped at the first record and not that the key was ignored.
    Key(VK_DOWN, w->timePainterA);
    ASSERT_TRUE(w->GetCursorValue(&now));
    EXPECT_EQ(now, At(20));
}

} // namespace

namespace {

// Ctrl+C copies the picture with its legend lines; the orbit view is drawn for the copy without
// its screen decorations and for the screen again afterwards.
TEST_F(GraphWndOrbitCommandsTest, CtrlCCopiesThePicture) {
    const int32_t cell = AddCircleCell();
    for (int view : {4, 1}) {
        SCOPED_TRACE(view);
        OrbitWnd* w = MakeWindow<OrbitWnd>({cell}, view);
        // Emptied in each round, so that a picture left by the previous view cannot satisfy the
        // check.
        QGuiApplication::clipboard()->clear();
        // Discards the update levels recorded while the window opened; the count below then covers
        // the copy alone.
        w->TakeLevels();
        CtrlKey('C', w->GetActivePainter());
        const QImage copied = QGuiApplication::clipboard()->image();
        EXPECT_FALSE(copied.isNull());
        // The legend lines come on top of the picture, so the copy may be taller than the client
        // area but not lower.
        EXPECT_GE(copied.height(), w->GetClientRect().Height());
        EXPECT_EQ(w->screenOutput, 1);
        const std::vector<int> levels = w->TakeLevels();
        // Level 4 is expected twice in the orbit view, once to draw for the copy and once to
        // restore the screen. View 1 shows no orbit and needs neither.
        EXPECT_EQ(std::count(levels.begin(), levels.end(), 4), view == 4 ? 2 : 0);
    }
}

} // namespace
