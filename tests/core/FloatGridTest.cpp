/*
 * Exercises a grid of floats, an optional-bounds number range and the defaults of a filter, each
 * test on local objects of its own. The grid tests follow one object through allocation, filling,
 * reading and release, where -1 for both dimensions marks a grid that holds nothing. The range
 * tests centre on inclusive bounds and on NaN, and the filter test pins the exact starting values.
 */
#include "core/FloatGrid.h"
#include "core/DelvanFilter.h"
#include "core/ValueRange.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

TEST(FloatGridTest, AllocateKeepsValuesOnlyForSameDimensions) {
    FloatGrid grid;
    EXPECT_EQ(grid.Columns(), -1);
    EXPECT_EQ(grid.RowCount(), -1);
    ASSERT_TRUE(grid.Allocate(10, 5));
    const float values[3] = {1.5f, 2.5f, 3.5f};
    // Puts the three values into columns 0 to 2 of rows 0 to 4, both row numbers inclusive, so
    // column 2 of row 4 reads back 3.5 after the repeated Allocate.
    ASSERT_TRUE(grid.FillRows(values, 3, 0, 4));
    ASSERT_TRUE(grid.Allocate(10, 5));
    float value = 0;
    ASSERT_TRUE(grid.Get(2, 4, value));
    EXPECT_EQ(value, 3.5f);

    ASSERT_TRUE(grid.Allocate(10, 6));
    EXPECT_EQ(grid.RowCount(), 6);
    // A refused size also drops the grid held before: the columns go back to -1 and reads fail.
    EXPECT_FALSE(grid.Allocate(0, 6));
    EXPECT_EQ(grid.Columns(), -1);
    EXPECT_FALSE(grid.Get(0, 0, value));
    EXPECT_FALSE(grid.Allocate(3, -1));
}

TEST(FloatGridTest, FillRowsCutsToGridAndChecksArguments) {
    FloatGrid grid;
    const float values[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_FALSE(grid.FillRows(values, 1, 0, 0)); // nothing allocated
    ASSERT_TRUE(grid.Allocate(10, 5));
    const float zeros[10] = {};
    // Gives each cell a known 0 first, so that the loop below can tell written cells from
    // untouched ones.
    ASSERT_TRUE(grid.FillRows(zeros, 10, 0, 4));

    // The last row 100 is cut to 4, so rows 3 and 4 receive 0, 1, 2, 3 in columns 0 to 3 and
    // column 4 keeps its 0.
    ASSERT_TRUE(grid.FillRows(values, 4, 3, 100));
    float value = -1;
    for (int row = 0; row < 5; ++row) {
        ASSERT_TRUE(grid.Get(3, row, value));
        EXPECT_EQ(value, row >= 3 ? 3.0f : 0.0f) << row;
        ASSERT_TRUE(grid.Get(4, row, value));
        EXPECT_EQ(value, 0.0f) << row;
    }

    EXPECT_FALSE(grid.FillRows(nullptr, 1, 0, 0));
    EXPECT_FALSE(grid.FillRows(values, 11, 0, 0));
    EXPECT_FALSE(grid.FillRows(values, 1, 2, 1));
    EXPECT_FALSE(grid.FillRows(values, 1, -1, 2));
    // Only the last row is cut to the grid; a first row past the end is refused, as is one above
    // the last row or below 0.
    EXPECT_FALSE(grid.FillRows(values, 1, 5, 6));
    EXPECT_FALSE(grid.Get(-1, 0, value));
    EXPECT_FALSE(grid.Get(0, 5, value));
    EXPECT_FALSE(grid.Get(10, 0, value));
    grid.Free();
    EXPECT_EQ(grid.RowCount(), -1);
    EXPECT_FALSE(grid.Get(0, 0, value));
}

TEST(ValueRangeTest, Contains) {
    ValueRange both;
    both.useMin = 1;
    both.min = 2;
    both.useMax = 1;
    both.max = 5;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(both.Contains(2));
    EXPECT_TRUE(both.Contains(5));
    EXPECT_FALSE(both.Contains(1.9));
    EXPECT_FALSE(both.Contains(5.1));
    EXPECT_FALSE(both.Contains(nan));

    ValueRange onlyMax;
    onlyMax.useMax = 1;
    onlyMax.max = 5;
    EXPECT_TRUE(onlyMax.Contains(-1e300));
    // NaN fails as soon as one bound is in use, yet a range without bounds accepts it.
    EXPECT_FALSE(onlyMax.Contains(nan));
    EXPECT_TRUE(ValueRange().Contains(nan));
}

TEST(DelvanFilterTest, Defaults) {
    const DelvanFilter filter;
    EXPECT_EQ(filter.mode, 1);
    EXPECT_EQ(filter.maxReadings, 1);
    EXPECT_EQ(filter.days, 7);
    EXPECT_EQ(filter.from, -std::numeric_limits<double>::max());
    EXPECT_EQ(filter.to, std::numeric_limits<double>::max());
    EXPECT_EQ(filter.columns, (std::vector<int32_t>{0, 1, 3, 4, 5, 6, 7, 8, 2}));
}

} // namespace
