// Splitting a graph window's rectangle into the areas of its graphs, the area list with its
// owned transforms, and the rectangle and vector one-liners.
#include "graphs/common/GraphAreas.h"
#include "controls/Scale.h"
#include "graphs/common/GraphGeometry.h"

#include <gtest/gtest.h>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {

using Rects = std::vector<RECT>;

// Flattens the list into one string, so a single comparison checks the number of areas, their
// order and their coordinates. An empty list gives an empty string, which is what the refused
// cases expect.
std::string GraphAreasText(const Rects& rects) {
    std::string s;
    for (const RECT& r : rects)
        s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
             "," + std::to_string(r.bottom) + ")";
    return s;
}

// Odd pixels go to the last row: a height of 101 splits at 50, giving 0 to 50 and 50 to 101. Three
// unstacked areas put two in the left column and one at full height on the right. Five areas in
// 200 by 300 make two columns of three rows filled column by column, so the fifth area is the
// middle one on the right.
TEST(GraphAreas, SplitRectIntoAreasByCountAndFlag) {
    const struct {
        int n;
        RECT rect;
        int stacked;
        const char* areas;
    } cases[] = {
        {1, {0, 0, 100, 101}, 0, "(0,0,100,101)"},
        {2, {0, 0, 100, 101}, 0, "(0,0,100,50)(0,50,100,101)"},
        {2, {0, 0, 100, 101}, 1, "(0,0,100,50)(0,50,100,101)"},
        {3, {0, 0, 100, 101}, 0, "(0,0,50,50)(0,50,50,101)(50,0,100,101)"},
        // The last row reaches the bottom, whatever the rounding of the others.
        {3, {0, 0, 200, 100}, 1, "(0,0,200,33)(0,33,200,66)(0,66,200,100)"},
        {4, {0, 0, 100, 400}, 0, "(0,0,100,100)(0,100,100,200)(0,200,100,300)(0,300,100,400)"},
        {5,
         {0, 0, 200, 300},
         0,
         "(0,0,100,100)(0,100,100,200)(0,200,100,300)(100,0,200,100)(100,100,200,200)"},
        {1, {0, 0, 0, 100}, 0, ""},
        {0, {0, 0, 100, 100}, 0, ""},
    };
    // An empty expected text has the terminating zero as its first character, so the same field
    // also tells whether the call must return 1 or 0.
    for (const auto& c : cases) {
        Rects list;
        EXPECT_EQ(SplitRectIntoAreas(c.n, c.rect, list, c.stacked), c.areas[0] ? 1 : 0) << c.areas;
        EXPECT_EQ(GraphAreasText(list), c.areas) << c.n << " stacked " << c.stacked;
    }
    // The split adds to what the list already holds. With two entries present and two wanted there
    // is nothing left to add, so the size stays 2.
    Rects full{{1, 1, 2, 2}, {1, 1, 2, 2}};
    SplitRectIntoAreas(2, {0, 0, 10, 10}, full, 1);
    EXPECT_EQ(full.size(), 2u) << "stops when the list holds n";
}

// A column count of 0 lets the function choose. Unlike the area split, tiles run row by row: five
// tiles in two columns put the fifth at the left of the third row. Asking for three columns with
// two tiles gives two tiles of 50, not two of 33, so columns never outnumber tiles here.
TEST(GraphAreas, SplitRectIntoGridByColumnsAndCount) {
    const struct {
        int columns, n;
        RECT rect;
        const char* tiles;
    } cases[] = {
        {0, 4, {0, 0, 100, 400}, "(0,0,100,100)(0,100,100,200)(0,200,100,300)(0,300,100,400)"},
        {3, 2, {0, 0, 100, 50}, "(0,0,50,50)(50,0,100,50)"},
        {0, 5, {0, 0, 100, 300}, "(0,0,50,100)(50,0,100,100)(0,100,50,200)(50,100,100,200)(0,200,50,300)"},
        {0, 1, {3, 4, 5, 6}, "(3,4,5,6)"},
        {0, 0, {0, 0, 10, 10}, ""},
    };
    for (const auto& c : cases) {
        // The stale entry must be gone afterwards, even when no tiles are asked for, because the
        // grid replaces the list's content instead of adding to it.
        Rects list{{9, 9, 9, 9}};
        EXPECT_EQ(SplitRectIntoGrid(c.columns, c.n, c.rect, list), c.tiles[0] ? 1 : 0);
        EXPECT_EQ(GraphAreasText(list), c.tiles) << c.columns << " " << c.n;
    }
    // The chosen column counts: 5, 6 -> 2; 7..12 -> 3; 13..16 -> 4.
    const std::pair<int, int> chosen[] = {{5, 2}, {6, 2}, {7, 3}, {9, 3}, {10, 3}, {12, 3}, {13, 4}, {16, 4}};
    // The chosen column count is read from the result: tiles come row by row, so the leading ones
    // with a top of 0 are exactly the first row.
    for (auto [n, columns] : chosen) {
        Rects list;
        SplitRectIntoGrid(0, n, {0, 0, 1200, 1200}, list);
        int first = 0;
        while (first < int(list.size()) && list[size_t(first)].top == 0)
            ++first;
        EXPECT_EQ(first, columns) << n;
    }
}

// Strips lower than the least height share the bottom row's time axis: the upper rows give up
// the band, which the bottom row takes; strips high enough stay equal and share nothing.
TEST(GraphAreas, StackedStripsShareTheBottomTimeAxisOnlyWhenTooLow) {
    // Four strips in 400 pixels are 100 high each. A least height of 100 is met, but 101 is not,
    // so the band of 20 is taken off first: (400 - 20) / 4 = 95 for each upper strip, and the
    // bottom one gets 95 + 20 = 115, from 285 to 400. With two columns there are two rows, (400 -
    // 20) / 2 = 190. A single strip has no row below it to share with, however low it is.
    const struct {
        int columns, n, least, band;
        const char* tiles;
        // One flag per strip in list order: 1 for a strip that gave up its band, 0 for the bottom
        // row and for strips that share nothing.
        std::vector<uint8_t> shared;
    } cases[] = {
        {1, 4, 100, 20, "(0,0,100,100)(0,100,100,200)(0,200,100,300)(0,300,100,400)", {0, 0, 0, 0}},
        {1, 4, 101, 20, "(0,0,100,95)(0,95,100,190)(0,190,100,285)(0,285,100,400)", {1, 1, 1, 0}},
        {2, 4, 300, 20, "(0,0,50,190)(50,0,100,190)(0,190,50,400)(50,190,100,400)", {1, 1, 0, 0}},
        {1, 1, 900, 20, "(0,0,100,400)", {0}},
    };
    for (const auto& c : cases) {
        Rects list;
        std::vector<uint8_t> shared;
        EXPECT_EQ(SplitStackedStrips(c.columns, c.n, {0, 0, 100, 400}, c.least, c.band, list, shared), 1);
        EXPECT_EQ(GraphAreasText(list), c.tiles) << c.columns << " " << c.n << " " << c.least;
        EXPECT_EQ(shared, c.shared) << c.columns << " " << c.n << " " << c.least;
    }
}

TEST(GraphAreas, ThreePanes) {
    Rects list;
    // Halves round down, 101 to 50 and 51 to 25, and the right and lower panes take the remaining
    // pixel.
    EXPECT_EQ(SplitRectIntoThreePanes({0, 0, 101, 51}, list), 1);
    EXPECT_EQ(GraphAreasText(list), "(0,0,50,25)(0,25,50,51)(50,0,101,51)");
    // A rectangle without width is refused by the return value.
    EXPECT_EQ(SplitRectIntoThreePanes({0, 0, 0, 5}, list), 0);
}

TEST(GraphAreas, TheListOwnsItsTransformsAndAnswersNullAtTheCount) {
    GraphAreaList list;
    const CScale x(0, 100), y(0, 10);
    const RECT r{10, 20, 210, 120};
    ASSERT_EQ(AddGraphArea(&list, &x, &y, &r, 1, 1, 0, 0), 1);
    // The fourth argument picks the x transform and the fifth the y transform. Type 7 leaves the x
    // transform null while type 2 gives a logarithmic y, so callers must check each transform even
    // when the append returned 1.
    ASSERT_EQ(list.Append(&x, &y, &r, 7, 2, 0, 0.1), 1) << "a refused type still appends the area";
    // A missing scale or rectangle adds nothing, so the count below is still 2.
    EXPECT_EQ(AddGraphArea(&list, nullptr, &y, &r, 1, 1, 0, 0), 0);
    EXPECT_EQ(AddGraphArea(&list, &x, &y, nullptr, 1, 1, 0, 0), 0);
    ASSERT_EQ(GetGraphAreaCount(&list), 2);
    const ITransform* tx = GetGraphAreaTransformX(&list, 0);
    const ITransform* ty = GetGraphAreaTransformY(&list, 0);
    ASSERT_NE(tx, nullptr);
    ASSERT_NE(ty, nullptr);
    // The x scale spreads 0 to 100 over 200 pixels, two per unit, so 50 lands at 10 + 100 = 110.
    // The y scale is reversed: 0 lies at the bottom edge, 120, and 10 at the top edge, 20.
    EXPECT_DOUBLE_EQ(tx->Transform(50), 110);
    EXPECT_DOUBLE_EQ(ty->Transform(0), 120) << "values grow upwards";
    EXPECT_DOUBLE_EQ(ty->Transform(10), 20);
    EXPECT_EQ(GetGraphAreaTransformX(&list, 1), nullptr);
    ASSERT_NE(GetGraphAreaTransformY(&list, 1), nullptr);
    EXPECT_EQ(GetGraphAreaTransformY(&list, 1)->GetType(), kTransformLogarithmic);
    EXPECT_EQ(*GetGraphAreaRect(&list, 1), r);
    EXPECT_EQ(GetGraphAreaRect(&list, 2), nullptr);
    EXPECT_EQ(GetGraphAreaTransformX(&list, 2), nullptr);
    EXPECT_EQ(GetGraphAreaTransformY(&list, 2), nullptr);
    EXPECT_EQ(GetGraphAreaRect(&list, -1), nullptr);
    EXPECT_EQ(GetGraphAreaRect(nullptr, 0), nullptr);
    // Seen through this reference it is the same list, and its first entry is the very rectangle
    // the free function returns, compared by address.
    RecordLayoutList& named = list;
    EXPECT_EQ(named.Count(), 2);
    EXPECT_EQ(named.Entry(0), GetGraphAreaRect(&list, 0));
    const size_t capacity = list.Entries().capacity();
    ClearGraphAreas(&list);
    EXPECT_EQ(GetGraphAreaCount(&list), 0);
    EXPECT_EQ(list.Entries().capacity(), capacity) << "the storage stays";
}

TEST(GraphGeometry, RectanglesPointsAndVectors) {
    // The inclusive sizes count both edges, so 30 - 10 + 1 = 21 and 60 - 20 + 1 = 41. The box
    // conversion further down uses the plain differences, 20 and 40.
    const RECT r{10, 20, 30, 60};
    EXPECT_EQ(GetRectWidthInclusive(&r), 21);
    EXPECT_EQ(GetRectHeightInclusive(&r), 41);
    EXPECT_EQ(GetRectWidthInclusive(nullptr), 0);
    EXPECT_EQ(GetRectHeightInclusive(nullptr), 0);
    // The right and bottom edges belong to the rectangle: x = 30 is inside and x = 31 is not.
    const struct {
        POINT p;
        int in;
    } points[] = {{{30, 60}, 1}, {{30, 40}, 1}, {{10, 20}, 1}, {{31, 40}, 0}, {{20, 61}, 0}, {{9, 20}, 0}};
    for (const auto& c : points)
        EXPECT_EQ(IsPointInRectInclusive(&r, &c.p), c.in) << c.p.x << "," << c.p.y;
    EXPECT_EQ(PointInRectInclusive(&r, nullptr), 0);
    RECT unset = r;
    SetRectUnset(&unset);
    EXPECT_EQ(unset, (RECT{INT_MIN, INT_MIN, INT_MIN, INT_MIN}));
    // One coordinate at INT_MIN is enough to make a point unset, while the origin counts as a real
    // point.
    EXPECT_EQ(IsPointSet({INT_MIN, 5}), 0);
    EXPECT_EQ(IsPointSet({5, INT_MIN}), 0);
    EXPECT_EQ(IsPointSet({0, 0}), 1);

    const RectXYWH box = RectToBox(r);
    EXPECT_EQ(box.x, 10);
    EXPECT_EQ(box.y, 20);
    EXPECT_EQ(box.width, 20);
    EXPECT_EQ(box.height, 40);
    DoublePair a, b;
    Vec2Set(a, 1, 2);
    SetDoublePair(b, 4, 6);
    // The second argument is taken from the first: (4, 6) - (1, 2) = (3, 4), whose length is
    // exactly 5.
    const DoublePair d = Vec2Sub(b, a);
    EXPECT_EQ(d.x, 3);
    EXPECT_EQ(d.y, 4);
    EXPECT_EQ(Vec2Length(d), 5);
    // The angle is that of the line from the first point to the second, in degrees.
    EXPECT_DOUBLE_EQ(AngleDegrees({0, 0}, {1, 1}), 45);
    EXPECT_DOUBLE_EQ(PointAngleDeg({0, 0}, {-1, 0}), 180);
    Vec2Clear(b);
    EXPECT_EQ(b.x, 0);
    EXPECT_EQ(b.y, 0);
}

} // namespace
