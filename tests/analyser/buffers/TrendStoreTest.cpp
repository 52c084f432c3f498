/*
 * Checks a trend store that holds one value a point, optional extra rows, times and running
 * ranges. Points go in through AppendPoint, and SetValue then fills a row of the newest point, so
 * the two are called in that order. The tests cover what is dropped when the store is full and
 * which ranges outlive a removal.
 */
#include "analyser/buffers/TrendStore.h"

#include <gtest/gtest.h>

using namespace k220;

namespace {

FILETIME TrendStoreAt(uint32_t seconds) {
    // FILETIME counts 100 ns steps, so a second is 10,000,000 of them.
    const uint64_t ticks = 130000000000000000ull + uint64_t(seconds) * 10000000ull;
    return FILETIME{static_cast<uint32_t>(ticks), static_cast<uint32_t>(ticks >> 32)};
}

} // namespace

TEST(TrendStore, FullStoreDropsTheOldest) {
    TrendStore store;
    AllocateTrendStore(store, 100, 1, 90, true);
    for (uint32_t i = 0; i < 100; ++i) {
        store.AppendPoint(TrendStoreAt(i), i);
        store.SetValue(0, 2.0 * i);
    }
    ASSERT_EQ(store.count, 100u);
    // Point 101 finds the store full: it is cut to the newest 90, values 10 to 99, and the new one
    // makes 91. The row holds twice the value, hence 20 to 200.
    store.AppendPoint(TrendStoreAt(100), 100.0);
    store.SetValue(0, 200.0);
    ASSERT_EQ(store.count, 91u);
    EXPECT_EQ(store.lastIndex, 90u);
    EXPECT_EQ(store.values[0], 10.0);
    EXPECT_EQ(store.values[89], 99.0);
    EXPECT_EQ(store.values[90], 100.0);
    EXPECT_EQ(store.rows[0][0], 20.0);
    EXPECT_EQ(store.rows[0][90], 200.0);
    EXPECT_EQ(store.times[0], TrendStoreAt(10));
    EXPECT_DOUBLE_EQ(store.seconds[90] - store.seconds[0], 90.0);
    // The ranges follow the trim: the minimum was 0 before the oldest ten points went.
    EXPECT_EQ(store.valueMinimum, 10.0);
    EXPECT_EQ(store.valueMaximum, 100.0);
    EXPECT_EQ(store.rowMinimum[0], 20.0);
    EXPECT_EQ(store.rowMaximum[0], 200.0);
}

TEST(TrendStore, NoValuesClearAndRemove) {
    TrendStore store;
    AllocateTrendStore(store, 10, 1, 5, false);
    store.AppendPoint(TrendStoreAt(0), 3.0);
    store.SetValue(0, TrendNoValue);
    // A missing value takes up a place in the store but leaves the range at 3 to 3.
    store.AppendPoint(TrendStoreAt(1), TrendNoValue);
    EXPECT_EQ(store.count, 2u);
    EXPECT_EQ(store.values[1], TrendNoValue);
    EXPECT_EQ(store.valueMinimum, 3.0);
    EXPECT_EQ(store.valueMaximum, 3.0);
    EXPECT_EQ(store.rowMinimum[0], TrendNoValue);

    RemoveOldestTrendSamples(store, store.count);
    EXPECT_EQ(store.count, 0u);
    // Removing the points doesn't shrink the range.
    EXPECT_EQ(store.valueMaximum, 3.0);

    store.AppendPoint(TrendStoreAt(2), 5.0);
    ClearTrend(store);
    store.AppendPoint(TrendStoreAt(3), 1.0);
    EXPECT_EQ(store.count, 1u);
    EXPECT_EQ(store.values[0], 1.0);
    EXPECT_EQ(store.valueMinimum, 1.0);
    // The 5 is gone from the store but remains the maximum, while the new 1 lowers the minimum
    // from 3.
    EXPECT_EQ(store.valueMaximum, 5.0);
}

TEST(TrendStore, KeepingTheWholeCapacityStillTrimsOne) {
    TrendStore store;
    // The count to keep, 7, is above the capacity of 3. Each append to the full store must still
    // free one place, so of 0 to 4 the values 2, 3 and 4 remain.
    AllocateTrendStore(store, 3, 0, 7, false);
    for (uint32_t i = 0; i < 5; ++i)
        store.AppendPoint(TrendStoreAt(i), i);
    EXPECT_EQ(store.count, 3u);
    EXPECT_EQ(store.values[0], 2.0);
    EXPECT_EQ(store.values[2], 4.0);

    TrendStore none;
    none.AppendPoint(TrendStoreAt(0), 1.0); // no arrays: nothing is stored
    EXPECT_EQ(none.count, 0u);
    FreeTrendStore(store);
    EXPECT_EQ(store.capacity, 0u);
    EXPECT_TRUE(store.values.empty());
}
