// The page window interface on a test page with scroll positions: saving and restoring the
// window's place as fractions of the page's content area, and the stored description.
#include "graphs/base/TabWnd.h"
#include "database/DbXmlBlobs.h"

#include <gtest/gtest.h>

#include <QWidget>

using platform::ui::RECT;

namespace {

// A page whose content area is its client area, shifted by the scroll position.
class TestPage : public QWidget, public ITabPageGeometry {
public:
    // The page is never shown, so its size is set here. Fractions in tests that leave the content
    // size alone therefore refer to 400 x 300, the defaults of contentWidth and contentHeight.
    TestPage() { setGeometry(0, 0, 400, 300); }
    // The rectangle is in global coordinates. Scrolling by h and v moves its origin left and up,
    // and right and bottom are origin plus size, so they lie one past the last pixel. With h = 25
    // and contentWidth = 700 it runs from 25 left of the page to 675 right of it.
    void GetScrolledClientRect(RECT& rect) const override {
        const QPoint origin = mapToGlobal(QPoint(0, 0)) - QPoint(h, v);
        rect = {origin.x(), origin.y(), origin.x() + contentWidth, origin.y() + contentHeight};
    }
    int GetHorzScrollPos() const override { return h; }
    int GetVertScrollPos() const override { return v; }
    // Records the request without restacking anything, so a test can check what arrived.
    void MoveWindowInZOrder(QWidget* window, int mode) override {
        movedWindow = window;
        movedMode = mode;
    }

    int h = 0;
    int v = 0;
    int contentWidth = 400;
    int contentHeight = 300;
    QWidget* movedWindow = nullptr;
    int movedMode = -1;
};

class TestWindow : public QWidget, public ITabWnd {
public:
    explicit TestWindow(QWidget* parent) : QWidget(parent) {}
    bool IsGraphWindow() override { return true; }
    bool IsFrameWindow() override { return false; }
    // The 3 comes back as the item's Type in the protocol item test.
    std::unique_ptr<ProtocolItem> CreateProtocolItem() override { return NewProtocolItemWithRect(3); }
    bool PaintTo(platform::ui::Dc*, const RECT&, const RECT&, QString& caption, int flags) override {
        caption = QStringLiteral("painted");
        paintFlags = flags;
        return true;
    }
    QWidget* GetTabWidget() override { return this; }
    int paintFlags = -1;
};

// The saved fraction counts from the content's origin, not from the visible corner, so the scroll
// position is added to the window's place. In the second case left is -13 and h is 25, which gives
// 12 / 700.
TEST(TabWnd, SaveThenRestoreLeavesTheWindowWhereItWasScrolledOrNot) {
    struct Case {
        int h, v;
        QRect place;
    };
    for (const Case& c : {Case{0, 0, QRect(37, 21, 111, 77)}, Case{25, 40, QRect(-13, 5, 150, 90)},
                          Case{3, 0, QRect(200, 150, 199, 149)},
                          // 29 / 700 x 700 is just below 29 in doubles.
                          Case{0, 0, QRect(29, 21, 111, 77)}, Case{16, 0, QRect(29, 0, 62, 10)}}) {
        TestPage page;
        page.contentWidth = 700;
        page.contentHeight = 500;
        page.h = c.h;
        page.v = c.v;
        TestWindow window(&page);
        window.setGeometry(c.place);
        window.SaveRelativeRect();
        EXPECT_DOUBLE_EQ(window.relLeft, double(c.place.left() + c.h) / 700);
        EXPECT_DOUBLE_EQ(window.relHeight, double(c.place.height()) / 500);
        // Moves the window away first, so that the comparison below can hold only if the restore
        // really sets the geometry.
        window.setGeometry(0, 0, 5, 5);
        window.RestoreRelativeRect();
        EXPECT_EQ(window.geometry(), c.place) << c.h << "," << c.v;
    }
}

// Rounding must bring back the same pixel for each place tried. Content sizes of 1499 and 777 make
// most fractions inexact in doubles.
TEST(TabWnd, EveryPlaceOnAPageSurvivesASaveAndRestore) {
    TestPage page;
    page.contentWidth = 1499;
    page.contentHeight = 777;
    page.v = 7;
    TestWindow window(&page);
    int moved = 0;
    for (int x = -20; x < 1499; ++x) {
        // Adding 20 keeps the left operand of % from going negative. The periods 700, 97 and 89
        // differ, so position and size vary independently: y runs from -7 to 692, the width from 1
        // to 97 and the height from 1 to 89.
        const QRect place(x, (x + 20) % 700 - 7, 1 + (x + 20) % 97, 1 + (x + 20) % 89);
        window.setGeometry(place);
        window.SaveRelativeRect();
        window.RestoreRelativeRect();
        // Counts each mismatch but describes just the first three, so a systematic rounding error
        // doesn't flood the output.
        if (window.geometry() != place && ++moved < 4)
            ADD_FAILURE() << x << ": " << window.geometry().x() << "," << window.geometry().y() << " "
                          << window.geometry().width() << "x" << window.geometry().height();
    }
    EXPECT_EQ(moved, 0);
}

// Dividing 10 by a content width of 0 would give infinity in doubles. Saving must store 0 instead
// for all four fractions.
TEST(TabWnd, APageOfZeroSizeStoresFractionsOfZero) {
    TestPage page;
    page.contentWidth = 0;
    page.contentHeight = 0;
    TestWindow window(&page);
    window.setGeometry(10, 20, 30, 40);
    window.SaveRelativeRect();
    EXPECT_EQ(window.relLeft, 0);
    EXPECT_EQ(window.relTop, 0);
    EXPECT_EQ(window.relWidth, 0);
    EXPECT_EQ(window.relHeight, 0);
}

// One window ends at the fraction where the other begins, so both must land on the same pixel.
// Cutting off position and width separately would fail: at 400 pixels the right window would get
// 133 + 266 = 399 and leave a gap.
TEST(TabWnd, WindowsWhoseFractionsMeetAreRestoredEdgeToEdge) {
    TestPage page;
    TestWindow left(&page), right(&page);
    left.relLeft = 0;
    left.relWidth = 1.0 / 3;
    right.relLeft = 1.0 / 3;
    right.relWidth = 2.0 / 3;
    for (TestWindow* w : {&left, &right}) {
        w->relTop = 0.1;
        w->relHeight = 0.7;
    }
    // None of these widths is divisible by 3, so the shared edge falls between pixels each time.
    for (int width : {400, 401, 1003}) {
        page.contentWidth = width;
        page.contentHeight = width / 2;
        left.RestoreRelativeRect();
        right.RestoreRelativeRect();
        // Left plus width is used because QRect::right() is one less than that.
        EXPECT_EQ(left.geometry().left() + left.width(), right.geometry().left()) << width;
        EXPECT_EQ(right.geometry().left() + right.width(), width) << width;
        EXPECT_EQ(left.geometry().top(), right.geometry().top());
    }
}

// The parent is a plain QWidget without ITabPageGeometry, so there is no content area to measure
// against. Saving must then keep the stored fractions and restoring must keep the geometry.
TEST(TabWnd, WithoutAPageNothingMoves) {
    QWidget plain;
    TestWindow window(&plain);
    window.setGeometry(1, 2, 3, 4);
    window.relLeft = 0.5;
    window.relWidth = 0.5;
    window.SaveRelativeRect();
    EXPECT_EQ(window.relLeft, 0.5);
    window.RestoreRelativeRect();
    EXPECT_EQ(window.geometry(), QRect(1, 2, 3, 4));
    // No expectation follows: the call just has to return when there is no page to pass the
    // request to.
    window.MoveInZOrder(1);
}

TEST(TabWnd, TheProtocolItemHoldsTheFractionsTimesAHundred) {
    TestPage page;
    TestWindow window(&page);
    window.setGeometry(100, 30, 200, 150);
    // The item is built from the stored fractions, so the save has to come first. On the 400 x 300
    // page, 100 / 400 becomes 25 and 30 / 300 becomes 10.
    window.SaveRelativeRect();
    std::unique_ptr<ProtocolItem> item = window.CreateProtocolItem();
    ASSERT_NE(item, nullptr);
    EXPECT_DOUBLE_EQ(item->x, 25);
    EXPECT_DOUBLE_EQ(item->y, 10);
    EXPECT_DOUBLE_EQ(item->w, 50);
    EXPECT_DOUBLE_EQ(item->h, 50);
    EXPECT_EQ(item->Type, 3);
    EXPECT_EQ(item->Flags, 0);
}

TEST(TabWnd, TheOtherNamesReachTheVirtualSlotsAndThePage) {
    TestPage page;
    TestWindow window(&page);
    // Calls go through the interface pointer, as a caller that knows only ITabWnd would make them.
    ITabWnd* wnd = &window;
    QString caption;
    const RECT r{0, 0, 10, 10};
    EXPECT_TRUE(wnd->Print(nullptr, r, r, caption, 1));
    EXPECT_TRUE(wnd->PrintToDC(nullptr, r, r, caption, 2));
    EXPECT_TRUE(wnd->DrawIntoDC(nullptr, r, r, caption, 3));
    // Each paint call overwrites paintFlags, so this checks the last one, DrawIntoDC. The two
    // before it are covered by their true results, which PaintTo supplies.
    EXPECT_EQ(window.paintFlags, 3);
    EXPECT_EQ(caption, QStringLiteral("painted"));
    EXPECT_FALSE(wnd->IsTabFrame());
    EXPECT_FALSE(wnd->IsTabKind2() || wnd->IsTabKind3() || wnd->IsTabKind4());
    wnd->MoveInZOrder(2);
    EXPECT_EQ(page.movedWindow, &window);
    EXPECT_EQ(page.movedMode, 2);
}

} // namespace
