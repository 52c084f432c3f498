// Tiling and cascading the MDI children in the area's viewport: the grid for more than three
// children, z-order from the top, minimised children left where they are.
#include "platform/ui/MdiArrange.h"
#include "platform/ui/Mdi.h"

#include <gtest/gtest.h>

#include <QMdiArea>
#include <QStyle>
#include <QTest>

using namespace platform::ui;

// The two rectangle functions are tried here against literal values, because the tests with a live
// frame further down use the same functions to work out what they expect. Above three children the
// number of lines is the square root of the count rounded up, and the earlier lines hold fewer: 4
// gives 2 lines of 2, and 5 gives 3 lines of 1, 2 and 2. MDITILE_VERTICAL makes the lines columns
// filled from top to bottom, MDITILE_HORIZONTAL makes them rows filled from left to right.
TEST(MdiArrangeTest, TileRectsFormLinesUpToThreeThenACeilSqrtGrid) {
    const QSize vp(600, 300);
    const struct {
        int count;
        int how;
        std::vector<QRect> rects;
    } cases[] = {
        {1, MDITILE_VERTICAL, {QRect(0, 0, 600, 300)}},
        {2, MDITILE_VERTICAL, {QRect(0, 0, 300, 300), QRect(300, 0, 300, 300)}},
        {3, MDITILE_VERTICAL, {QRect(0, 0, 200, 300), QRect(200, 0, 200, 300), QRect(400, 0, 200, 300)}},
        {3, MDITILE_HORIZONTAL, {QRect(0, 0, 600, 100), QRect(0, 100, 600, 100), QRect(0, 200, 600, 100)}},
        {4,
         MDITILE_VERTICAL,
         {QRect(0, 0, 300, 150), QRect(0, 150, 300, 150), QRect(300, 0, 300, 150),
          QRect(300, 150, 300, 150)}},
        // 5: three columns, the last two holding two each.
        {5,
         MDITILE_VERTICAL,
         {QRect(0, 0, 200, 300), QRect(200, 0, 200, 150), QRect(200, 150, 200, 150), QRect(400, 0, 200, 150),
          QRect(400, 150, 200, 150)}},
        {5,
         MDITILE_HORIZONTAL,
         {QRect(0, 0, 600, 100), QRect(0, 100, 300, 100), QRect(300, 100, 300, 100), QRect(0, 200, 300, 100),
          QRect(300, 200, 300, 100)}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MdiTileRects(vp, c.count, c.how), c.rects) << c.count << " how " << c.how;

    // Any count covers the viewport exactly, also where sizes do not divide.
    for (int n = 1; n <= 12; ++n)
        for (int how : {MDITILE_VERTICAL, MDITILE_HORIZONTAL}) {
            // Neither side divides evenly by most of the counts, so leftover pixels have to go to
            // some of the rectangles: 601 across two columns cannot be two equal widths.
            const QSize odd(601, 307);
            const std::vector<QRect> rects = MdiTileRects(odd, n, how);
            ASSERT_EQ(int(rects.size()), n);
            // Three checks together prove an exact cover: each rectangle lies inside the viewport,
            // no two overlap, and the areas add up to 601 * 307 = 184507. A gap of a single pixel
            // would make the sum too small.
            int area = 0;
            for (size_t i = 0; i < rects.size(); ++i) {
                EXPECT_TRUE(QRect(QPoint(), odd).contains(rects[i])) << n;
                area += rects[i].width() * rects[i].height();
                for (size_t j = 0; j < i; ++j)
                    EXPECT_FALSE(rects[i].intersects(rects[j])) << n << " " << i << " " << j;
            }
            EXPECT_EQ(area, odd.width() * odd.height()) << n;
        }
    EXPECT_TRUE(MdiTileRects(vp, 0, MDITILE_VERTICAL).empty());
}

TEST(MdiArrangeTest, CascadeRectsStepAndWrap) {
    // Each rectangle gives up one step for each later child: two steps of 20 leave 400 - 40 = 360
    // by 300 - 40 = 260, so the third one ends exactly at the bottom right corner.
    EXPECT_EQ(MdiCascadeRects(QSize(400, 300), 3, 20),
              (std::vector<QRect>{QRect(0, 0, 360, 260), QRect(20, 20, 360, 260), QRect(40, 40, 360, 260)}));
    // Many windows keep half the viewport and start again at the top left.
    const std::vector<QRect> many = MdiCascadeRects(QSize(400, 300), 12, 20);
    ASSERT_EQ(many.size(), 12u);
    // Twelve windows would need 11 steps, 220 px, leaving only 180 by 80. That is under half of
    // the viewport, so the size stops at 200 by 150.
    for (const QRect& r : many) {
        EXPECT_EQ(r.size(), QSize(200, 150));
        EXPECT_TRUE(QRect(0, 0, 400, 300).contains(r));
    }
    // The height sets the limit: 150 / 20 gives 7 whole steps, so offsets 0 to 140 are used by
    // indexes 0 to 7 and index 8 is the first to wrap.
    EXPECT_EQ(many[8].topLeft(), QPoint(0, 0)) << "150 px of room: 8 positions of 20";
}

TEST(MdiArrangeTest, DefaultChildRectsStepAThirdOfTheHeightDownAndWrap) {
    // 300 px high, steps of 20: five steps in a third of the height.
    const QSize vp(600, 300);
    // The five steps take 100 px off both sides, which leaves 500 by 200. They make six positions,
    // 0 to 5, so index 5 still sits at (100, 100) and index 6 is back at the origin.
    const struct {
        int index;
        QRect rect;
    } cases[] = {
        {0, QRect(0, 0, 500, 200)}, {1, QRect(20, 20, 500, 200)}, {5, QRect(100, 100, 500, 200)},
        {6, QRect(0, 0, 500, 200)}, {7, QRect(20, 20, 500, 200)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MdiDefaultChildRect(vp, c.index, 20), c.rect) << c.index;
    // Too low for one step: the whole viewport, always at the top left.
    EXPECT_EQ(MdiDefaultChildRect(QSize(200, 50), 3, 20), QRect(0, 0, 200, 50));
    // Inside the viewport for any index.
    for (int index = 0; index < 20; ++index)
        EXPECT_TRUE(QRect(QPoint(), vp).contains(MdiDefaultChildRect(vp, index, 20))) << index;
}

namespace {

// Children are stored in the order they were added, so an index into the list names a fixed child
// whatever the z-order does later. Each gets its geometry after AddChild, so the staggered 150 by
// 100 start replaces any size given on adding, and differs from the tiled and cascaded results.
struct Frame {
    MdiFrame frame;
    QList<MdiChild*> children;

    explicit Frame(int count) {
        frame.resize(900, 700);
        for (int i = 0; i < count; ++i) {
            auto* child = new MdiChild;
            child->setWidget(new QWidget);
            child->setWindowTitle(QString("Child %1").arg(i));
            frame.AddChild(child);
            child->setGeometry(10 * i, 10 * i, 150, 100);
            child->show();
            children.append(child);
        }
        frame.show();
    }
    QSize Viewport() const { return frame.GetMdiArea()->viewport()->size(); }
};

} // namespace

TEST(MdiArrangeTest, TileTakesTheNonMinimisedChildrenTopFirstInTheViewport) {
    Frame f(4);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    // Its geometry is read once it is minimised, so that both tilings below can be shown to leave
    // it alone.
    f.children[0]->showMinimized();
    const QRect minimised = f.children[0]->geometry();
    f.frame.MDIActivate(f.children[1]);
    f.children[3]->showMaximized();
    f.frame.MDIActivate(f.children[2]);
    // Front to back without the minimised child, this is 2, 3, 1: showing child 3 maximised
    // brought it in front of child 1, and activating child 2 then put that one on top. The list is
    // taken once and used for both directions, so the second pass also relies on the first tiling
    // leaving the z-order as it was.
    QList<MdiChild*> order;
    for (MdiChild* child : f.frame.GetChildrenInZOrder())
        if (!child->isMinimized())
            order.append(child);
    ASSERT_EQ(order.size(), 3);
    ASSERT_EQ(order[0], f.children[2]);
    ASSERT_EQ(order[1], f.children[3]);

    for (int how : {MDITILE_VERTICAL, MDITILE_HORIZONTAL}) {
        MDITile(f.frame, how);
        // The count is 3 and not 4, since a minimised child gets no cell. A maximised one does,
        // and has to lose that state to take its rectangle.
        const std::vector<QRect> expected = MdiTileRects(f.Viewport(), 3, how);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(order[i]->isMaximized());
            EXPECT_EQ(order[i]->geometry(), expected[size_t(i)]) << how << " " << i;
        }
        EXPECT_TRUE(f.children[0]->isMinimized());
        EXPECT_EQ(f.children[0]->geometry(), minimised);
    }
    // Side by side: the top child on the left.
    MDITile(f.frame, MDITILE_VERTICAL);
    EXPECT_EQ(order[0]->geometry().left(), 0);
    EXPECT_LT(order[0]->geometry().left(), order[1]->geometry().left());
    EXPECT_EQ(f.frame.MDIGetActive(), f.children[2]) << "the active child stays active";
}

TEST(MdiArrangeTest, CascadeOffsetsByTheTitleBarWithTheTopChildLast) {
    Frame f(3);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.frame));
    f.frame.MDIActivate(f.children[0]);
    const QList<MdiChild*> zOrder = f.frame.GetChildrenInZOrder();
    ASSERT_EQ(zOrder.front(), f.children[0]);
    const int step = f.children[0]->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, f.children[0]);
    // With a step of zero the expected rectangles would all coincide, and the checks on their
    // order would prove nothing.
    ASSERT_GT(step, 0);

    MDICascade(f.frame);
    const std::vector<QRect> expected = MdiCascadeRects(f.Viewport(), 3, step);
    // Bottom of the z-order first at the top left, the top child last.
    EXPECT_EQ(zOrder[2]->geometry(), expected[0]);
    EXPECT_EQ(zOrder[1]->geometry(), expected[1]);
    // The rectangles run opposite to the z-order, so the child on top gets the largest offset and
    // the title bars of those behind it stay in view.
    EXPECT_EQ(zOrder[0]->geometry(), expected[2]);
    EXPECT_EQ(expected[1].topLeft(), QPoint(step, step));
    EXPECT_EQ(f.frame.GetChildrenInZOrder(), zOrder) << "the z-order stays";
    EXPECT_EQ(f.frame.MDIGetActive(), f.children[0]);
}
