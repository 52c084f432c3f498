// The boxes' common frame on a real page over a real database: dragging within the page, the
// sizing border and its height limit, the hand cursor's delay, the focus frame in the grab,
// the depth and close commands, and boxes keeping their places as the page changes size.
#include "GraphPaneTestSupport.h"
#include "TabBoxesTestSupport.h"
#include "core/TickSource.h"
#include "graphs/tabs/RichTextEditorHook.h"
#include "graphs/tabs/TabText.h"
#include "graphs/tabs/TabTime.h"

#include <QPointer>
#include <QTextDocument>

using namespace graphpane_test;
using namespace tabboxes_test;
using platform::ui::RECT;

namespace {

// Tests set this by hand, so a delay passes without real waiting.
uint64_t g_fakeTick = 0;
uint64_t FakeTick() {
    return g_fakeTick;
}

class TabFrameWndTest : public BoxPageTest {};

TEST_F(TabFrameWndTest, DraggingStopsAtThePageEdgesWithoutShrinking) {
    CTab* page = MakeBoxPage(400, 300);
    auto* box = new CTabTime(RECT{50, 40, 150, 100}, page);
    page->AppendWindow(box);
    const QSize size = box->size();
    const QPoint grip = box->GetClientArea().center();

    // All steps belong to one press, and each offset counts from where the box then stands: once
    // the second step has stopped it at (0, 0), the third puts it at (30, 20), not at (80, 60) as
    // it would from the starting place.
    struct Step {
        QPoint by;
        QPoint expectedTopLeft;
    };
    Press(box, grip);
    for (const Step& s : {Step{{1000, 1000}, {400 - size.width(), 300 - size.height()}},
                          Step{{-5000, -5000}, {0, 0}}, Step{{30, 20}, {30, 20}}}) {
        MoveBy(box, s.by);
        EXPECT_EQ(box->pos(), s.expectedTopLeft);
        EXPECT_EQ(box->size(), size);
    }
    Release(box);
    EXPECT_FALSE(box->IsDragging());
    // The release stored the new place.
    RECT content;
    page->GetScrolledClientRect(content);
    // The place is kept as a fraction of the content area, so the last step's 30 and 20 pixels are
    // divided by the content's size.
    EXPECT_DOUBLE_EQ(box->relLeft, 30.0 / content.Width());
    EXPECT_DOUBLE_EQ(box->relTop, 20.0 / content.Height());
}

TEST_F(TabFrameWndTest, TheHandCursorShowsOnlyAfterTheRightClickDelay) {
    g_fakeTick = 10'000;
    // Set before the right click, so that the click and the hovers after it are timed by the same
    // clock.
    SetTickSource(&FakeTick);
    CTab* page = MakeBoxPage(400, 300);
    auto* box = new CTabTime(RECT{10, 10, 210, 110}, page);
    const QPoint inside = box->GetClientArea().center();
    RightClick(box, inside);
    struct Case {
        uint64_t after;
        Qt::CursorShape shape;
    };
    // The delay has to be exceeded: at exactly 100 the arrow still shows, at 101 the hand.
    for (const Case& c :
         {Case{50, Qt::ArrowCursor}, Case{100, Qt::ArrowCursor}, Case{101, Qt::OpenHandCursor}}) {
        g_fakeTick = 10'000 + c.after;
        // The remainders 1, 2 and 3 put each hover at a different point, so the mouse really moves
        // each time.
        Hover(box, inside + QPoint(int(c.after % 7), 0));
        EXPECT_EQ(box->cursor().shape(), c.shape) << c.after;
    }
    // The border keeps its sizing cursors.
    Hover(box, QPoint(1, box->height() / 2));
    EXPECT_EQ(box->cursor().shape(), Qt::SizeHorCursor);
    // The source outlives this test's objects; left in place, it would give later tests the frozen
    // tick.
    SetTickSource(nullptr);
}

TEST_F(TabFrameWndTest, TheBorderResizesButNeverAboveTheHeightLimit) {
    CTab* page = MakeBoxPage(600, 400);
    auto* box = new CTabTime(RECT{20, 20, 220, 120}, page);
    // The grip is the last row inside the box: 99 for a height of 100.
    const QPoint bottomEdge(box->width() / 2, box->height() - 1);
    Press(box, bottomEdge);
    MoveBy(box, QPoint(0, 60));
    EXPECT_EQ(box->height(), 160);
    // This goes on from the same press, and the height must stop exactly at the limit, not drop
    // the oversized move.
    MoveBy(box, QPoint(0, 20000));
    EXPECT_EQ(box->height(), CTabFrameWnd::kMaxHeight);
    Release(box);

    // The height has changed but the width is still 200, so the grip is at x 199; pulling it in by
    // 50 leaves 150 with the top left corner unmoved.
    const QPoint rightEdge(box->width() - 1, 10);
    Press(box, rightEdge);
    MoveBy(box, QPoint(-50, 0));
    Release(box);
    EXPECT_EQ(box->width(), 150);
    EXPECT_EQ(box->pos(), QPoint(20, 20));
}

TEST_F(TabFrameWndTest, BoxesWhoseFractionsMeetStayEdgeToEdgeAtEverySize) {
    CTab* page = MakeBoxPage(500, 300);
    auto* left = new CTabTime(RECT{0, 0, 10, 10}, page);
    auto* right = new CTabTime(RECT{0, 0, 10, 10}, page);
    left->relLeft = 0.1;
    left->relWidth = 1.0 / 3.0;
    // Rounding place and width separately would open a gap. In a content 733 wide, left starts at
    // 73.3 and is 244.33 wide, which round to 73 and 244 and end at 317, while right starts at
    // 317.63, which rounds to 318.
    right->relLeft = left->relLeft + left->relWidth;
    right->relWidth = 0.29;
    for (auto* b : {left, right}) {
        b->relTop = 0.2;
        b->relHeight = 0.3;
    }
    for (const QSize size : {QSize(500, 300), QSize(733, 411), QSize(1021, 677)}) {
        page->resize(size);
        left->RestoreRelativeRect();
        right->RestoreRelativeRect();
        // QRect::right() is the last column inside the rectangle, so touching boxes differ by one.
        EXPECT_EQ(left->geometry().right() + 1, right->geometry().left()) << size.width();
    }
}

TEST_F(TabFrameWndTest, TheBlueFocusFrameFollowsTheKeyboardFocus) {
    CTab* page = MakeBoxPage(400, 300);
    auto* box = new CTabTime(RECT{20, 20, 220, 100}, page);
    auto* other = new CTabTime(RECT{20, 150, 220, 230}, page);
    const QColor blue(0, 0, 255);
    box->setFocus();
    QApplication::processEvents();
    // Without the focus the colour checks below would prove nothing.
    ASSERT_TRUE(box->hasFocus());
    const QImage focused = box->grab().toImage();
    SaveArtefact(focused, QStringLiteral("graph-box-focused.png"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(focused.pixelColor(i, box->height() / 2), blue) << i;
        EXPECT_EQ(focused.pixelColor(box->width() / 2, i), blue) << i;
    }
    // A box painted blue all over would pass the edge checks, so the middle is checked too.
    EXPECT_NE(focused.pixelColor(box->GetClientArea().center()), blue);

    other->setFocus();
    QApplication::processEvents();
    const QImage unfocused = box->grab().toImage();
    for (int i = 0; i < 3; ++i)
        EXPECT_NE(unfocused.pixelColor(i, box->height() / 2), blue) << i;
}

TEST_F(TabFrameWndTest, PositionCommandsReorderAndCloseRemovesAndDeletes) {
    CTab* page = MakeBoxPage(400, 300);
    auto* a = new CTabTime(RECT{10, 10, 110, 60}, page);
    auto* b = new CTabTime(RECT{20, 20, 120, 70}, page);
    auto* c = new CTabTime(RECT{30, 30, 130, 80}, page);
    for (auto* box : {a, b, c})
        page->AppendWindow(box);
    // This must be a copy, since the commands below reorder the page's own list.
    const std::vector<ITabWnd*> before = page->GetWindows();

    // The page's order after each command follows its own rules; the box only asks.
    c->RunCommand(CTabFrameWnd::kCmdMoveToBack);
    EXPECT_NE(page->GetWindows(), before);
    EXPECT_EQ(page->GetWindows().front(), static_cast<ITabWnd*>(c));
    c->RunCommand(CTabFrameWnd::kCmdMoveToFront);
    EXPECT_EQ(page->GetWindows().back(), static_cast<ITabWnd*>(c));

    // QPointer turns null when the box is destroyed, which a plain pointer could not show.
    QPointer<CTabTime> closed(b);
    b->RunCommand(CTabFrameWnd::kCmdClose);
    const auto& list = page->GetWindows();
    EXPECT_EQ(std::find(list.begin(), list.end(), static_cast<ITabWnd*>(b)), list.end());
    EXPECT_TRUE(SpinUntil([&] {
        // Closing only schedules the deletion. Qt keeps deferred deletes back until control
        // returns to the right event loop, so they are sent explicitly here.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return closed.isNull();
    }));
}

TEST_F(TabFrameWndTest, TheMenuHasTheKindsCommandsThenPosition) {
    CTab* page = MakeBoxPage(400, 300);
    auto* time = new CTabTime(RECT{10, 10, 110, 60}, page);
    auto* text = new CTabText(RECT{10, 70, 110, 120}, page, nullptr);
    EXPECT_EQ(MenuTexts(time), (QStringList{"Set Time", "Set Actual Time", "Close", "Position"}));
    EXPECT_EQ(MenuTexts(text), (QStringList{"Edit", "Close", "Position"}));
    // Index 2 counts from zero over the text box's entries: Edit, Close, Position.
    EXPECT_EQ(SubMenuTexts(text, 2),
              (QStringList{"Move To Back", "Move To Front", "Move Backward", "Move Forward"}));
}

TEST_F(TabFrameWndTest, EnterAndADoubleClickEdit) {
    CTab* page = MakeBoxPage(400, 300);
    auto* box = new CTabText(RECT{10, 10, 210, 110}, page, nullptr);
    int edits = 0;
    // This stands in for the editor dialog: it counts the calls and hands fixed text back through
    // the reference, with true as the result that lets the box take it.
    SetRichTextEditor([&](QString& rtf, double, QWidget*) {
        ++edits;
        rtf = QStringLiteral("{\\rtf1\\ansi typed}");
        return true;
    });
    box->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(box, &enter);
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(box->GetDocument()->toPlainText(), QStringLiteral("typed"));
    DoubleClick(box, box->GetClientArea().center());
    EXPECT_EQ(edits, 2);
    // The hook refers to the local counter, so it must be removed before the test returns.
    SetRichTextEditor({});
}

} // namespace
