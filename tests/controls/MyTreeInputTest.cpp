// The tree control's drawing, probed on its picture at the computed positions, and its
// keyboard and mouse handling: caret, selection, expansion and the hooks called.
#include "ControlsTestSupport.h"
#include "TreeTestSupport.h"

#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "platform/ui/VirtualKeys.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

using namespace treetest;
using platform::ui::RECT;

namespace {

const QColor kConnector(128, 128, 128);
const QColor kShadow(160, 160, 160);

// Base of the key and mouse fixtures too: a forest of items, a tree that records its hook calls,
// and helpers that aim at rows by computed position.
class TreeInputTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FixedGdiSet.Init();
        IsCtrlKeyDown(); // follows the modifier keys from now on
        m_tree.resize(260, 400);
    }
    // The focus checks need an active window, so this waits for the activation. A failed ASSERT in
    // here ends this helper but not the test that called it.
    void Show() {
        m_tree.show();
        m_tree.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&m_tree));
    }
    void Add(std::initializer_list<const char*> roots) {
        for (const char* name : roots)
            m_tree.AddItem(f[name]);
    }
    // In viewport coordinates with row 0 at the top: at the row height of 18, row 2 gives 36 + 9 =
    // 45. Once the tree has scrolled, the result no longer points at the same row.
    int Middle(int row) const { return row * kRowHeight + kRowHeight / 2; }
    // Builds one event and delivers it to the viewport at once. As Qt reports it, the held buttons
    // include the pressed one on a press or double-click but no longer on a release. A move has no
    // button of its own, so the caller passes the one held for a drag.
    void Mouse(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers mods = {},
               Qt::MouseButtons held = {}) {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= button;
        QMouseEvent event(type, at, m_tree.viewport()->mapToGlobal(at), button, held, mods);
        QApplication::sendEvent(m_tree.viewport(), &event);
    }
    void Click(QPoint at, Qt::KeyboardModifiers mods = {}, Qt::MouseButton button = Qt::LeftButton) {
        Mouse(QEvent::MouseButtonPress, button, at, mods);
        Mouse(QEvent::MouseButtonRelease, button, at, mods);
    }

    // Declared before the tree and so destroyed after it, because the tree's rows refer to items
    // made by the forest.
    Forest f;
    RecordingTree m_tree;
};

// R1 > X > x1, x2; R1 > Y > y1 (collapsed); R2 after it, R0 before.
TEST_F(TreeInputTest, RowsShowIndentConnectorsBoxesAndBackgrounds) {
    f.Root("R0", 0);
    auto* r1 = f.Root("R1", 1);
    auto* x = f.Child(r1, "X", 1);
    f.Child(x, "x1", 1);
    f.Child(x, "x2", 2);
    auto* y = f.Child(r1, "Y", 2);
    f.Child(y, "y1", 1);
    f.Root("R2", 2);
    Add({"R0", "R1", "R2"});
    m_tree.ExpandItem(r1, false, false);
    m_tree.ExpandItem(x, false, false);
    ASSERT_EQ(RowNames(m_tree), "R0 R1 X x1 x2 Y R2");
    m_tree.brushItem = f["R0"];
    m_tree.SelectItemRow(f["x2"]);
    Show();
    // The highlight colour checked on x2 depends on the focus, so the focus is set before the
    // picture is taken.
    m_tree.setFocus();
    const QImage picture = controlstest::SaveArtefact(&m_tree, "tree_connectors_boxes");
    const auto at = [&](int px, int py) { return picture.pixelColor(px, py); };
    const QColor window = g_FixedGdiSet.clrWindow;

    // X (row 2, depth 1): from the top to the middle, then right to the indent.
    const int mX = Middle(2), topX = 2 * kRowHeight;
    // The connector column of depth d is 20 * d - 10, so 10 here and 30 for x1 and x2, and the
    // connectors end before 20 * d. With the middle at 45 the box covers rows 41 to 49, and the
    // probe at 39 lies on the line above it.
    EXPECT_EQ(at(10, topX), kConnector);
    EXPECT_EQ(at(10, mX - 6), kConnector);
    EXPECT_EQ(at(18, mX), kConnector) << "a: right of the box up to x0";
    EXPECT_EQ(at(20, mX), window);
    EXPECT_EQ(at(10, topX + kRowHeight - 1), kConnector) << "c: Y follows X's block";
    // x1 (row 3, depth 2): a, b (x2 next), c, and d for X's next sibling Y at 10.
    const int m1 = Middle(3), top1 = 3 * kRowHeight;
    EXPECT_EQ(at(30, top1), kConnector);
    EXPECT_EQ(at(35, m1), kConnector);
    EXPECT_EQ(at(39, m1), kConnector);
    EXPECT_EQ(at(40, m1), window);
    EXPECT_EQ(at(30, top1 + kRowHeight - 1), kConnector);
    EXPECT_EQ(at(10, top1 + 1), kConnector) << "d";
    // x2 (row 4, selected, the last child): no line below its middle at 30; d still at 10.
    const int m2 = Middle(4), top2 = 4 * kRowHeight;
    // The line to the last child stops at its middle: three pixels lower the selection's
    // background shows, while column 10 continues down to Y.
    EXPECT_EQ(at(30, m2 + 3), g_FixedGdiSet.clrHighlight);
    EXPECT_EQ(at(30, top2 + 1), kConnector);
    EXPECT_EQ(at(10, m2 + 3), kConnector);
    EXPECT_EQ(at(200, m2), g_FixedGdiSet.clrHighlight) << "selected, with the focus";
    // Y (row 5, depth 1, collapsed): a box (x 6..14, y m-4..m+4) with a plus and a shadow;
    // the last child of R1, so nothing below its box.
    const int mY = Middle(5);
    // The box is nine pixels square around column 10. With the middle at 99, its outline runs
    // along rows 95 and 103.
    for (int bx = 6; bx <= 14; ++bx) {
        EXPECT_EQ(at(bx, mY - 4), Qt::black) << "top outline " << bx;
        EXPECT_EQ(at(bx, mY + 4), Qt::black) << "bottom outline " << bx;
    }
    EXPECT_EQ(at(6, mY), Qt::black);
    EXPECT_EQ(at(14, mY), Qt::black);
    EXPECT_EQ(at(7, mY - 1), Qt::white) << "box fill";
    for (int bx = 8; bx <= 12; ++bx)
        EXPECT_EQ(at(bx, mY), Qt::black) << "minus " << bx;
    // The upright stroke makes the plus: rows 97 to 101, with the white row 96 between it and the
    // outline.
    for (int by = mY - 2; by <= mY + 2; ++by)
        EXPECT_EQ(at(10, by), Qt::black) << "plus " << by;
    EXPECT_EQ(at(10, mY - 3), Qt::white);
    // The shadow lies one pixel outside the box, on row 104 and column 15. It is probed from
    // column 8 and row 98, inwards of the box's left and top edges at 6 and 95.
    for (int bx = 8; bx <= 14; ++bx)
        EXPECT_EQ(at(bx, mY + 5), kShadow) << "shadow bottom " << bx;
    for (int by = mY - 1; by <= mY + 5; ++by)
        EXPECT_EQ(at(15, by), kShadow) << "shadow right " << by;
    EXPECT_EQ(at(10, mY + 7), window) << "no sibling below";
    // X is expanded: a minus only.
    EXPECT_EQ(at(10, mX - 2), Qt::white);
    // R0's brush, and the row content's rectangle.
    EXPECT_EQ(at(200, Middle(0)), QColor(0, 200, 0));
    // Without the flag, a picture that never drew x1's content would pass, because the loop would
    // compare nothing.
    bool found = false;
    for (const auto& [name, rect] : m_tree.contentRects) {
        if (name == "x1") {
            found = true;
            // The left edge is the indent of depth 2 plus a gap, 40 + 2; the right edge is the
            // viewport's.
            EXPECT_EQ(rect, (RECT{42, top1, m_tree.viewport()->width(), top1 + kRowHeight}));
        }
    }
    EXPECT_TRUE(found);

    // Without the focus a selected row is grey.
    m_tree.clearFocus();
    EXPECT_EQ(m_tree.grab().toImage().pixelColor(200, m2), QColor(160, 160, 160));
}

// The first row never has connectors; a root below another root has them at -10, which a
// shifted picture shows.
TEST_F(TreeInputTest, TheFirstRowHasNoConnectors) {
    f.Root("R0", 0);
    f.Root("R1", 1);
    Add({"R0", "R1"});
    // DrawItem is called on an image of its own, because column -10 lies outside the viewport.
    QImage image(260, 2 * kRowHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    // Moves tree column -10 to image column 10, and the row rectangle from -20 to 240 onto the
    // whole width of 260.
    painter.translate(20, 0);
    platform::ui::Dc dc(painter);
    for (int row = 0; row < 2; ++row)
        m_tree.DrawItem(dc, row, RECT{-20, row * kRowHeight, 240, (row + 1) * kRowHeight});
    painter.end();
    for (int py = 0; py < kRowHeight; ++py)
        EXPECT_NE(image.pixelColor(10, py), kConnector) << py;
    // Row 1 at the same column proves that the shifted picture does reach the connectors, so their
    // absence in row 0 means something.
    EXPECT_EQ(image.pixelColor(10, kRowHeight + 2), kConnector);
    EXPECT_EQ(image.pixelColor(15, Middle(1)), kConnector);
}

class TreeKeysTest : public TreeInputTest {
protected:
    // R0 > A > a1, a2; R0 > B > b1; then the leaves R1..R12: 17 rows with A expanded.
    void Build() {
        auto* r0 = f.Root("R0", 0);
        auto* a = f.Child(r0, "A", 1);
        f.Child(a, "a1", 1);
        f.Child(a, "a2", 2);
        auto* b = f.Child(r0, "B", 2);
        f.Child(b, "b1", 1);
        for (int i = 1; i <= 12; ++i)
            m_tree.AddItem(f.Root(QStringLiteral("R%1").arg(i), i));
        // R0 comes last and still takes row 0, because its sort id 0 is below those of R1 to R12.
        // It is expanded first so that A has a row when its turn comes.
        m_tree.AddItem(r0);
        m_tree.ExpandItem(r0, false, false);
        m_tree.ExpandItem(a, false, false);
    }
};

TEST_F(TreeKeysTest, KeysMoveTheCaretChangeTheSelectionAndCallTheHooks) {
    const QString start = "R0 A a1 a2 B R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12";
    struct Case {
        const char* name;
        int caret;
        std::vector<int> selected;
        int key;
        Qt::KeyboardModifiers mods;
        int caretAfter;
        std::vector<int> selectedAfter;
        QString calls; // empty: nothing at all, and no focus taken
        QString rows;  // empty: unchanged
    };
    // The record expected from OnKeyChar, with the key code as a number: K('A') is key:65. Copy,
    // cut, paste and delete are recorded ahead of it.
    const auto K = [](uint32_t key) { return QStringLiteral("key:%1").arg(key); };
    using namespace platform::ui;
    const Qt::KeyboardModifiers none, shift = Qt::ShiftModifier, ctrl = Qt::ControlModifier,
                                      pad = Qt::KeypadModifier;
    // A page is ten rows, stopped at the ends: 0 goes to 10, 12 to 16 and 3 to 0. With Shift the
    // rows passed join the selection, so 14 to 4 selects 4 to 14. Row numbers after a collapse are
    // those of the shorter list: when A loses a1 and a2, the selected B moves from row 4 to row 2.
    const std::vector<Case> cases = {
        {"Enter toggles the caret row",
         1,
         {},
         Qt::Key_Return,
         none,
         1,
         {},
         K(VK_RETURN),
         "R0 A B R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12"},
        {"Page Down", 0, {0}, Qt::Key_PageDown, none, 10, {10}, K(VK_NEXT), ""},
        {"Page Down at the end, Shift adds",
         12,
         {12},
         Qt::Key_PageDown,
         shift,
         16,
         {12, 13, 14, 15, 16},
         K(VK_NEXT),
         ""},
        {"Page Up at the start", 3, {5}, Qt::Key_PageUp, none, 0, {0}, K(VK_PRIOR), ""},
        {"Page Up, Shift adds",
         14,
         {14},
         Qt::Key_PageUp,
         shift,
         4,
         {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14},
         K(VK_PRIOR),
         ""},
        {"Left on an expanded row collapses, then Up",
         1,
         {1},
         Qt::Key_Left,
         none,
         0,
         {0},
         K(VK_LEFT),
         "R0 A B R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12"},
        {"Left on a collapsed row is Up", 4, {4}, Qt::Key_Left, none, 3, {3}, K(VK_LEFT), ""},
        {"Right on a collapsed row expands, then Down",
         4,
         {4},
         Qt::Key_Right,
         none,
         5,
         {5},
         K(VK_RIGHT),
         "R0 A a1 a2 B b1 R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12"},
        {"Right on an expanded row is Down", 1, {1}, Qt::Key_Right, none, 2, {2}, K(VK_RIGHT), ""},
        {"Shift+Down adds", 2, {2}, Qt::Key_Down, shift, 3, {2, 3}, K(VK_DOWN), ""},
        {"Up on row 0 does nothing", 0, {4}, Qt::Key_Up, none, 0, {4}, "", ""},
        {"Down on the last row does nothing", 16, {4}, Qt::Key_Down, none, 16, {4}, "", ""},
        {"Insert alone", 2, {2}, Qt::Key_Insert, none, 2, {2}, K(VK_INSERT), ""},
        {"Ctrl+Insert copies", 2, {2}, Qt::Key_Insert, ctrl, 2, {2}, "copy " + K(VK_INSERT), ""},
        {"Shift+Insert pastes", 2, {2}, Qt::Key_Insert, shift, 2, {2}, "paste " + K(VK_INSERT), ""},
        {"Delete", 2, {2}, Qt::Key_Delete, none, 2, {2}, "delete " + K(VK_DELETE), ""},
        {"Shift+Delete cuts", 2, {2}, Qt::Key_Delete, shift, 2, {2}, "cut " + K(VK_DELETE), ""},
        {"Ctrl+A selects all",
         2,
         {2},
         Qt::Key_A,
         ctrl,
         2,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16},
         K('A'),
         ""},
        {"Ctrl+C", 2, {2}, Qt::Key_C, ctrl, 2, {2}, "copy " + K('C'), ""},
        {"Ctrl+X", 2, {2}, Qt::Key_X, ctrl, 2, {2}, "cut " + K('X'), ""},
        {"Ctrl+V", 2, {2}, Qt::Key_V, ctrl, 2, {2}, "paste " + K('V'), ""},
        {"keypad * expands the top item fully",
         0,
         {},
         Qt::Key_Asterisk,
         pad,
         0,
         {},
         K(VK_MULTIPLY),
         "R0 A a1 a2 B b1 R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12"},
        {"keypad + expands the selection fully",
         4,
         {4},
         Qt::Key_Plus,
         pad,
         4,
         {4},
         K(VK_ADD),
         "R0 A a1 a2 B b1 R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12"},
        {"keypad - collapses the selection",
         1,
         {1, 4},
         Qt::Key_Minus,
         pad,
         1,
         {1, 2},
         K(VK_SUBTRACT),
         "R0 A B R1 R2 R3 R4 R5 R6 R7 R8 R9 R10 R11 R12"},
        {"a letter only reaches OnKeyChar", 3, {3}, Qt::Key_K, none, 3, {3}, K('K'), ""},
    };
    Show();
    for (const Case& c : cases) {
        // After the swap f is empty for Build, and fresh holds the previous case's items. Their
        // rows are removed before fresh ends with the pass, so that no row outlives its item. On
        // the first pass there are no rows to remove yet.
        Forest fresh;
        std::swap(f, fresh);
        m_tree.RemoveItemRows(fresh["R0"]);
        for (int i = 1; i <= 12; ++i)
            m_tree.RemoveItemRows(fresh[QStringLiteral("R%1").arg(i)]);
        Build();
        ASSERT_EQ(RowNames(m_tree), start);
        m_tree.ClearSelection();
        for (int row : c.selected)
            m_tree.SetRowSelected(row, true);
        m_tree.SetCaretRow(c.caret);
        // Cleared after the preparation, so that the record holds the calls made by the key alone.
        m_tree.calls.clear();
        // keyClick hands the key to the tree even without the focus, so hasFocus afterwards tells
        // whether the handler took it. A key with no effect, such as Up on row 0, must not take
        // it.
        m_tree.clearFocus();
        QTest::keyClick(&m_tree, Qt::Key(c.key), c.mods);
        EXPECT_EQ(m_tree.GetCaretRow(), c.caretAfter) << c.name;
        EXPECT_EQ(SelectedRows(m_tree), c.selectedAfter) << c.name;
        EXPECT_EQ(m_tree.calls.join(' '), c.calls) << c.name;
        EXPECT_EQ(m_tree.hasFocus(), !c.calls.isEmpty()) << c.name;
        EXPECT_EQ(RowNames(m_tree), c.rows.isEmpty() ? start : c.rows) << c.name;
        EXPECT_EQ(BrokenInvariant(m_tree), QString()) << c.name;
    }
    m_tree.RemoveItemRows(f["R0"]);
    for (int i = 1; i <= 12; ++i)
        m_tree.RemoveItemRows(f[QStringLiteral("R%1").arg(i)]);
}

TEST_F(TreeKeysTest, KeypadStarOnAFullyExpandedTopShowsOneLevel) {
    Build();
    Show();
    QTest::keyClick(&m_tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    // GetAuxIntB is 1 for an expanded item and 0 for a collapsed one. The first star has to open B
    // as well, or the second would not find the top item fully expanded and fall back to one
    // level.
    ASSERT_EQ(f["B"]->GetAuxIntB(), 1);
    QTest::keyClick(&m_tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(RowNames(m_tree).startsWith("R0 A B R1"));
    EXPECT_EQ(f["A"]->GetAuxIntB(), 0);
    EXPECT_EQ(f["R0"]->GetAuxIntB(), 1);
    // The owners pass the keypad codes straight to the handler.
    m_tree.SetRowSelected(2, true);
    // Row 2 is B once A is collapsed. No Qt key event is involved here, so the handler must do the
    // whole expansion from the code alone.
    m_tree.OnKeyDown(platform::ui::VK_ADD);
    EXPECT_TRUE(RowNames(m_tree).startsWith("R0 A B b1 R1"));
}

class TreeMouseTest : public TreeKeysTest {
protected:
    void SetUp() override {
        TreeKeysTest::SetUp();
        Build();
        Show();
        m_tree.calls.clear();
    }
    void Select(const std::vector<int>& rows) {
        m_tree.ClearSelection();
        for (int row : rows)
            m_tree.SetRowSelected(row, true);
    }
};

TEST_F(TreeMouseTest, ClicksOnBoxesAndRows) {
    // A's box (row 1, depth 1): x 6..14 around the middle.
    Select({0});
    m_tree.SetCaretRow(0);
    // Two pixels below the middle is still in the box: 29, within 23 to 31. A click there toggles
    // the branch and leaves caret and selection alone.
    Click({10, Middle(1) + 2});
    EXPECT_EQ(RowNames(m_tree).left(10), "R0 A B R1 ");
    EXPECT_EQ(SelectedRows(m_tree), std::vector<int>{0});
    EXPECT_EQ(m_tree.GetCaretRow(), 0);
    EXPECT_EQ(m_tree.calls.join(' '), "up") << "no OnRowMouseDown";
    // Puts a1 and a2 back, since the row numbers below count them.
    m_tree.ExpandItem(f["A"], false, false);

    // The same area of a row without children (a1, depth 2): caret only.
    m_tree.calls.clear();
    Click({30, Middle(2)});
    EXPECT_EQ(SelectedRows(m_tree), std::vector<int>{0});
    EXPECT_EQ(m_tree.GetCaretRow(), 2);
    EXPECT_EQ(m_tree.calls.join(' '), "down up");
    EXPECT_TRUE(m_tree.hasFocus());

    // Shift from the caret, then Ctrl inverts one row.
    Click({100, Middle(5)}, Qt::ShiftModifier);
    // The range runs from the caret, which the last click left on row 2, to row 5, and it replaces
    // the old selection of row 0.
    EXPECT_EQ(SelectedRows(m_tree), (std::vector<int>{2, 3, 4, 5}));
    Click({100, Middle(7)}, Qt::ControlModifier);
    Click({100, Middle(3)}, Qt::ControlModifier);
    EXPECT_EQ(SelectedRows(m_tree), (std::vector<int>{2, 4, 5, 7}));
    EXPECT_EQ(m_tree.GetCaretRow(), 3);

    // A plain click on an unselected row selects only it.
    Click({100, Middle(9)});
    EXPECT_EQ(SelectedRows(m_tree), std::vector<int>{9});
}

TEST_F(TreeMouseTest, ASelectedRowOfSeveralReducesOnReleaseUnlessADragStarts) {
    Select({2, 3, 4});
    const QPoint on3(100, Middle(3));
    // A press cannot yet be told from the start of a drag, so the reduction to one row waits for
    // the release. Reducing here would lose the other rows about to be dragged.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, on3);
    EXPECT_EQ(SelectedRows(m_tree), (std::vector<int>{2, 3, 4})) << "kept while pressed";
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, on3);
    EXPECT_EQ(SelectedRows(m_tree), std::vector<int>{3});

    Select({2, 3, 4});
    m_tree.calls.clear();
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, on3);
    Mouse(QEvent::MouseMove, Qt::NoButton, on3, {}, Qt::LeftButton);
    EXPECT_EQ(m_tree.calls.join(' '), "down") << "no move yet";
    // One pixel away from the press is enough to start the drag, and the hook is called once
    // however far the pointer goes on.
    Mouse(QEvent::MouseMove, Qt::NoButton, on3 + QPoint(1, 0), {}, Qt::LeftButton);
    Mouse(QEvent::MouseMove, Qt::NoButton, on3 + QPoint(5, 3), {}, Qt::LeftButton);
    EXPECT_EQ(m_tree.calls.join(' '), "down drag") << "once the drag runs, no more";
    EXPECT_TRUE(m_tree.IsDragRunning());
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, on3 + QPoint(5, 3));
    EXPECT_EQ(SelectedRows(m_tree), (std::vector<int>{2, 3, 4})) << "the reduction was dropped";
    EXPECT_FALSE(m_tree.IsDragRunning());

    // A move without the button, or without a selection, starts nothing.
    m_tree.calls.clear();
    Mouse(QEvent::MouseMove, Qt::NoButton, on3 + QPoint(9, 0));
    m_tree.ClearSelection();
    Mouse(QEvent::MouseMove, Qt::NoButton, on3 + QPoint(2, 0), {}, Qt::LeftButton);
    EXPECT_TRUE(m_tree.calls.isEmpty());
}

TEST_F(TreeMouseTest, DoubleClicksToggleAndRightClicksPrepareTheMenu) {
    const QPoint onB(100, Middle(4));
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, onB);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, onB);
    // Qt delivers the second press of a double-click as the double-click event itself, so down is
    // recorded once and up twice.
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton, onB);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, onB);
    EXPECT_EQ(RowNames(m_tree).left(18), "R0 A a1 a2 B b1 R1");
    EXPECT_EQ(m_tree.calls.join(' '), "down up dblclick up");

    struct Case {
        const char* name;
        std::vector<int> selected;
        int row; // -1: empty space
        Qt::KeyboardModifiers mods;
        std::vector<int> selectedAfter;
        int caretAfter;
    };
    const Case cases[] = {
        {"a selected row of several keeps them", {2, 3, 4}, 3, {}, {2, 3, 4}, 3},
        {"an unselected row becomes the only one", {2, 3}, 6, {}, {6}, 6},
        {"Ctrl inverts the row", {2, 3}, 3, Qt::ControlModifier, {2}, 3},
        {"empty space clears", {2, 3}, -1, {}, {}, -1},
    };
    for (const Case& c : cases) {
        Select(c.selected);
        m_tree.calls.clear();
        m_tree.clearFocus();
        // B is expanded by now, so 18 rows of 18 pixels end at 324. The point at 344 is below them
        // and still inside the tree's height of 400.
        const int y = c.row < 0 ? m_tree.GetRowCount() * kRowHeight + 20 : Middle(c.row);
        Click({100, y}, c.mods, Qt::RightButton);
        EXPECT_EQ(SelectedRows(m_tree), c.selectedAfter) << c.name;
        EXPECT_EQ(m_tree.GetCaretRow(), c.caretAfter) << c.name;
        EXPECT_EQ(m_tree.calls.join(' '), "menu") << c.name;
        EXPECT_TRUE(m_tree.hasFocus()) << c.name;
    }
}

TEST_F(TreeMouseTest, TheWheelMovesTheTopRowByThree) {
    // Six of the 17 rows fit, so the top row can go as far as 11 and neither step down is cut
    // short.
    m_tree.resize(260, 6 * kRowHeight);
    // One notch of the wheel is 120, positive towards the top of the list. The pixel delta stays
    // empty, so the handler has just the angle to go by.
    const auto wheel = [&](int delta) {
        const QPoint at(50, 20);
        QWheelEvent event(at, m_tree.viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, {},
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(m_tree.viewport(), &event);
        EXPECT_TRUE(event.isAccepted());
        return m_tree.GetTopIndex();
    };
    EXPECT_EQ(wheel(120), 0) << "never below 0";
    EXPECT_EQ(wheel(-120), 3);
    EXPECT_EQ(wheel(-120), 6);
    EXPECT_EQ(wheel(120), 3);
    EXPECT_EQ(wheel(120), 0);
}

} // namespace
