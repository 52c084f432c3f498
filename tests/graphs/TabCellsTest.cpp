#include "graphs/tabs/TabCellsLayout.h"

#include <gtest/gtest.h>

namespace {

using namespace tab_cells;

// One cell dropped on a 1000-pixel page: from the left edge in the first quarter, from the
// point after it, and 300 wide against the right edge near it.
TEST(TabCellsLayout, DropOfOneCellTakesTheRestOfTheRowWithMinimumSizes) {
    const RECT content{0, 0, 1000, 3000};
    struct Case {
        int x;
        int left;
        int right;
    };
    for (const Case c : {Case{50, 0, 1000}, Case{400, 400, 1000}, Case{900, 700, 1000}}) {
        const RECT r = DropWindowRect(content, 1, {c.x, 100}, true);
        EXPECT_EQ(r.left, c.left) << "x " << c.x;
        EXPECT_EQ(r.right, c.right) << "x " << c.x;
        // A fifth of a paper page (600) keeps its height over the minimum.
        EXPECT_EQ(r.top, 100);
        EXPECT_EQ(r.bottom, 700);
    }
    // Near the bottom the window moves up to keep 280; without minimums it stays small.
    const RECT low = DropWindowRect({0, 0, 1000, 500}, 1, {900, 450}, true);
    EXPECT_EQ(low, (RECT{700, 220, 1000, 500}));
    const RECT bare = DropWindowRect({0, 0, 1000, 500}, 1, {900, 450}, false);
    EXPECT_EQ(bare, (RECT{900, 450, 1000, 500}));
    // A content area narrower than the minimum keeps the window inside on the left.
    const RECT narrow = DropWindowRect({0, 0, 200, 1000}, 1, {150, 0}, true);
    EXPECT_EQ(narrow.left, 0);
}

TEST(TabCellsLayout, DropOfSeveralCellsFillsTwoColumns) {
    const std::vector<RECT> grid = DropGridRects({0, 0, 1000, 1000}, 25);
    ASSERT_EQ(grid.size(), 25u);
    EXPECT_EQ(grid[0], (RECT{0, 0, 500, 76}));
    EXPECT_EQ(grid[1], (RECT{500, 0, 1000, 76}));
    // Thirteen rows, the last one alone, full width, to the bottom.
    EXPECT_EQ(grid[24], (RECT{0, 912, 1000, 1000}));
    EXPECT_TRUE(DropGridRects({0, 0, 0, 1000}, 3).empty());
}

TEST(TabCellsLayout, PreviewScrollsWhenRowsWouldBeLowerThan130) {
    int range = -1;
    std::vector<RECT> rects = PreviewRects(800, 600, 3, &range);
    EXPECT_EQ(range, 0);
    ASSERT_EQ(rects.size(), 3u);
    EXPECT_EQ(rects[0], (RECT{0, 0, 400, 300}));
    EXPECT_EQ(rects[1], (RECT{400, 0, 800, 300}));
    EXPECT_EQ(rects[2], (RECT{0, 300, 800, 600}));
    rects = PreviewRects(800, 200, 3, &range);
    EXPECT_EQ(range, 260);
    EXPECT_EQ(rects[0], (RECT{0, 0, 400, 130}));
    EXPECT_EQ(rects[2], (RECT{0, 130, 800, 260}));
    rects = PreviewRects(800, 600, 2, &range);
    EXPECT_EQ(rects[1], (RECT{0, 300, 800, 600}));
    EXPECT_EQ(PreviewRects(800, 600, 1, &range)[0], (RECT{0, 0, 800, 600}));
}

} // namespace
