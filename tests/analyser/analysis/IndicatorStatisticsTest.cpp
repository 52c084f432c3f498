/*
 * Feeds timed values to the hourly statistics and reads back the open bucket, the current value
 * and the four slots of the record. The short tests pin single rules with hand-worked values: when
 * an hour closes, how zeros and missing values count, what a step back in time does. The long test
 * feeds thirty days of values and, after each fed hour, compares the slots with a reference worked
 * out afresh from the whole list of samples. That reference keeps no state between calls, so it
 * does not depend on how the tested code moves hours from window to window.
 */
#include "analyser/analysis/IndicatorStatistics.h"

#include "AnalysisTestSupport.h"
#include "analyser/AnalyserTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <vector>

using namespace SignalAnalysis;
using analysistest::Inf;

namespace {

// FILETIME counts in steps of 100 ns, so an hour is 3600 s x 10,000,000.
constexpr uint64_t Hour = 3600ull * 10000000ull;

FILETIME IndicatorStatisticsAt(uint64_t ticks) {
    return platform::TicksToFileTime(ticks);
}

uint64_t IndicatorStatisticsTicks(uint16_t day, uint16_t hour, uint16_t minute) {
    return platform::FileTimeToTicks(analysertest::FromCalendar(2026, 3, day, hour, minute, 0, 0));
}

IndicatorRecord FreshIndicator() {
    IndicatorRecord record;
    InitIndicatorRecord(record);
    return record;
}

// record must stay declared before statistics: members are initialised in declaration order, and
// the statistics write their results into the record given to them here.
struct Fixture {
    IndicatorRecord record = FreshIndicator();
    IndicatorStatistics statistics{record, StatisticsPeriod0, StatisticsPeriod1, StatisticsPeriod2,
                                   StatisticsPeriod3};
    void Add(uint64_t t, double v, uint32_t flags = 0) { statistics.Add(IndicatorStatisticsAt(t), IndicatorStatisticsAt(t), v, flags, true); }
};

// A slot that no hour has reached yet: DBL_MAX means no average, and the infinities give way to
// the first real value. The unary plus yields a temporary, so the macros do not bind to the field
// itself.
void ExpectInitial(const StatSlot& s) {
    EXPECT_EQ(+s.filled, 0);
    EXPECT_EQ(+s.positiveCount, 0u);
    EXPECT_EQ(+s.totalCount, 0u);
    EXPECT_EQ(+s.average, DBL_MAX);
    EXPECT_EQ(+s.minimum, Inf);
    EXPECT_EQ(+s.maximum, -Inf);
}

// The statistics of a set of values, as the slots hold them.
struct Stats {
    uint64_t start = 0, end = 0;
    uint32_t count = 0, total = 0;
    double average = DBL_MAX, minimum = Inf, maximum = -Inf;
    bool filled = false;
};

struct Sample {
    uint64_t time;
    double value;
};

// What the four slots must hold after the given values, written from the windows' definitions:
// slot 0 is the last completed hour; the day, week and month windows end where the finer window
// begins (at first they start with the first hour) and hold the completed hours before slot 0's
// whose ends fall inside them.
std::vector<Stats> ExpectedSlots(const std::vector<Sample>& samples) {
    std::vector<uint64_t> hours;
    std::vector<std::vector<double>> values;
    for (const Sample& s : samples) {
        const uint64_t h = s.time - s.time % Hour;
        // Only the previous sample's hour is compared, so a step back in time opens a new group
        // too.
        if (hours.empty() || hours.back() != h) {
            hours.push_back(h);
            values.emplace_back();
        }
        values.back().push_back(s.value);
    }
    std::vector<Stats> expected(4);
    // samples must not be empty, or this unsigned subtraction wraps. With a single hour nothing is
    // completed and the slots keep their defaults.
    const size_t m = hours.size() - 1; // the open bucket
    if (m == 0)
        return expected;
    auto bucketStats = [&](size_t j) {
        Stats st;
        st.start = hours[j];
        st.end = hours[j] + Hour;
        // DBL_MAX marks a sum that no real value has started. A zero starts it at 0, and only
        // positive values are added and counted: {0, 2, DBL_MAX} gives total 3, count 1 and
        // average 2.
        double sum = DBL_MAX;
        for (double v : values[j]) {
            ++st.total;
            if (v < DBL_MAX && sum == DBL_MAX)
                sum = 0;
            if (v > 0 && v < DBL_MAX) {
                sum += v;
                ++st.count;
                st.minimum = std::min(st.minimum, v);
                st.maximum = std::max(st.maximum, v);
            }
        }
        st.average = st.count > 0 ? sum / st.count : sum;
        return st;
    };
    expected[0] = bucketStats(m - 1);
    expected[0].filled = true;

    const uint64_t periods[3] = {StatisticsPeriod1, StatisticsPeriod2, StatisticsPeriod3};
    uint64_t starts[3], ends[3];
    bool complete[3];
    uint64_t t = hours[m - 1]; // the levels were last moved to the start of slot 0's hour
    for (int k = 0; k < 3; ++k) {
        // A window stands still until its period has passed since the first hour, then slides.
        // With the first hour at 0 h, slot 0's hour at 30 h and a period of 24 h, the end is
        // max(24, 30) = 30 and the start 6; the next window is then placed from t = 6.
        ends[k] = std::max(hours[0] + periods[k], t);
        starts[k] = ends[k] - periods[k];
        complete[k] = t >= hours[0] + periods[k];
        t = starts[k];
    }
    std::vector<Stats> members[3];
    // Stops before m - 1, because that hour is slot 0 itself.
    for (size_t j = 0; j + 1 < m; ++j) {
        const Stats st = bucketStats(j);
        for (int k = 0; k < 3; ++k) {
            // The finest window that starts before the hour's end takes it, and the break keeps it
            // out of the coarser ones. An hour from 5 h to 6 h is not in a window starting at 6 h
            // and goes on to the next; one older than the last window drops out.
            if (st.end > starts[k]) {
                members[k].push_back(st);
                break;
            }
        }
    }
    for (int k = 0; k < 3; ++k) {
        Stats& s = expected[k + 1];
        s.start = starts[k];
        s.end = ends[k];
        s.filled = complete[k];
        bool any = false;
        double weighted = 0;
        for (const Stats& e : members[k]) {
            // Hours without a real value must not set any, or a window of nothing else would
            // average 0 instead of DBL_MAX. Weighting by count gives the mean of the single
            // values: two averaging 1 and one of 4 make 6 / 3 = 2.
            if (e.average < DBL_MAX) {
                any = true;
                weighted += e.count * e.average;
            }
            s.count += e.count;
            s.total += e.total;
            s.minimum = std::min(s.minimum, e.minimum);
            s.maximum = std::max(s.maximum, e.maximum);
        }
        s.average = any ? (s.count > 0 ? weighted / s.count : weighted) : DBL_MAX;
    }
    for (int k = 2; k >= 0; --k) {
        // An hour gets into a coarser window only if it ended by the finer one's start, so hours
        // there mark the finer one as filled whatever complete says.
        if (expected[k + 1].total > 0)
            expected[k].filled = true;
    }
    return expected;
}

} // namespace

TEST(IndicatorStatistics, OneValueOpensTheHour) {
    Fixture f;
    EXPECT_EQ(+f.record.enabled, 1);
    f.Add(IndicatorStatisticsTicks(10, 10, 20), 2.5, 3);
    EXPECT_EQ(f.statistics.bucket.start, IndicatorStatisticsTicks(10, 10, 0));
    EXPECT_EQ(f.statistics.bucket.end, IndicatorStatisticsTicks(10, 11, 0));
    EXPECT_EQ(+f.record.current.value, 2.5);
    EXPECT_EQ(+f.record.current.minimum, 2.5);
    EXPECT_EQ(+f.record.current.maximum, 2.5);
    EXPECT_EQ(+f.record.current.flags, 3u);
    EXPECT_EQ(+f.record.current.valid, 1);
    EXPECT_EQ(+f.record.current.time, IndicatorStatisticsTicks(10, 10, 20));
    for (const StatSlot& s : f.record.statSlots)
        ExpectInitial(s);
}

TEST(IndicatorStatistics, SecondHourClosesTheFirst) {
    Fixture f;
    f.Add(IndicatorStatisticsTicks(10, 10, 20), 1.0);
    f.Add(IndicatorStatisticsTicks(10, 11, 5), 3.0);
    const StatSlot& s0 = f.record.statSlots[0];
    EXPECT_EQ(+s0.filled, 1);
    EXPECT_EQ(+s0.start, IndicatorStatisticsTicks(10, 10, 0));
    EXPECT_EQ(+s0.end, IndicatorStatisticsTicks(10, 11, 0));
    EXPECT_EQ(+s0.positiveCount, 1u);
    EXPECT_EQ(+s0.totalCount, 1u);
    EXPECT_EQ(+s0.average, 1.0);
    EXPECT_EQ(f.statistics.bucket.start, IndicatorStatisticsTicks(10, 11, 0));
    EXPECT_EQ(f.statistics.bucket.end, IndicatorStatisticsTicks(10, 12, 0));
    // The closed hour sits in slot 0 alone; it has entered no history, so slot 1 still counts
    // nothing.
    EXPECT_TRUE(f.statistics.levels[0].history.empty());
    EXPECT_EQ(+f.record.statSlots[1].totalCount, 0u);
    EXPECT_EQ(+f.record.current.minimum, 3.0);
}

TEST(IndicatorStatistics, ZeroAndNoValueValues) {
    Fixture f;
    // A zero is a real value: it raises the total and starts the sum, but it is not positive, so
    // count and minimum do not move.
    f.Add(IndicatorStatisticsTicks(10, 10, 20), 0.0, 1);
    EXPECT_EQ(f.statistics.bucket.totalCount, 1u);
    EXPECT_EQ(f.statistics.bucket.count, 0u);
    EXPECT_EQ(f.statistics.bucket.sum, 0.0);
    EXPECT_EQ(f.statistics.bucket.minimum, Inf);
    EXPECT_EQ(+f.record.current.value, 0.0);
    EXPECT_EQ(+f.record.current.valid, 1);
    // DBL_MAX stands for no value. It raises the total, replaces the flags and clears valid, while
    // value and time stay those of the last real value, 0.0 at 10:20.
    f.Add(IndicatorStatisticsTicks(10, 10, 30), DBL_MAX, 8192);
    EXPECT_EQ(f.statistics.bucket.totalCount, 2u);
    EXPECT_EQ(+f.record.current.flags, 8192u);
    EXPECT_EQ(+f.record.current.valid, 0);
    EXPECT_EQ(+f.record.current.value, 0.0);
    EXPECT_EQ(+f.record.current.time, IndicatorStatisticsTicks(10, 10, 20));
    f.Add(IndicatorStatisticsTicks(10, 11, 30), 2.0);
    // Only zeros and no values: the average is the sum, 0.
    EXPECT_EQ(+f.record.statSlots[0].average, 0.0);
    EXPECT_EQ(+f.record.statSlots[0].totalCount, 2u);
    EXPECT_EQ(+f.record.statSlots[0].positiveCount, 0u);
    EXPECT_EQ(+f.record.statSlots[0].minimum, Inf);
}

TEST(IndicatorStatistics, EarlierTimeClosesTheOpenBucket) {
    Fixture f;
    f.Add(IndicatorStatisticsTicks(10, 10, 20), 4.0);
    // 7:45 lies before the open hour. That hour still closes into slot 0, and a bucket from 7:00
    // to 8:00 opens.
    f.Add(IndicatorStatisticsTicks(10, 7, 45), 2.0);
    EXPECT_EQ(f.statistics.bucket.start, IndicatorStatisticsTicks(10, 7, 0));
    EXPECT_EQ(f.statistics.bucket.end, IndicatorStatisticsTicks(10, 8, 0));
    EXPECT_EQ(+f.record.statSlots[0].start, IndicatorStatisticsTicks(10, 10, 0));
    EXPECT_EQ(+f.record.statSlots[0].average, 4.0);
}

TEST(IndicatorStatistics, ThirtyDaysHourlyWithGapsMatchTheWindows) {
    Fixture f;
    std::vector<Sample> fed;
    const uint64_t base = IndicatorStatisticsTicks(1, 0, 0);
    for (int k = 0; k < 30 * 24; ++k) {
        if (k % 17 == 5 || (k >= 200 && k < 250) || (k >= 500 && k < 510))
            continue; // gaps of an hour, of two days and of ten hours
        // Offsets of 0 to 40 minutes, and the extra minute of t2, keep both values inside hour k.
        const uint64_t t = base + k * Hour + (k % 5) * 600ull * 10000000ull;
        double v = 1.0 + (k % 13) * 0.25;
        if (k % 29 == 3)
            v = 0.0;
        if (k % 31 == 7)
            v = DBL_MAX;
        f.Add(t, v);
        fed.push_back({t, v});
        if (k % 11 == 4) { // sometimes a second value in the same hour
            const uint64_t t2 = t + 60ull * 10000000ull;
            // DBL_MAX is not halved, because half of it would count as a real value.
            const double v2 = v < DBL_MAX ? 0.5 * v : v;
            f.Add(t2, v2);
            fed.push_back({t2, v2});
        }
        const std::vector<Stats> want = ExpectedSlots(fed);
        for (int s = 0; s < 4; ++s) {
            const StatSlot& got = f.record.statSlots[s];
            const Stats& e = want[s];
            SCOPED_TRACE(::testing::Message() << "hour " << k << " slot " << s);
            ASSERT_EQ(+got.positiveCount, e.count);
            ASSERT_EQ(+got.totalCount, e.total);
            ASSERT_EQ(got.filled != 0, e.filled);
            // Bounds of a window without entries are not compared. Those of slot 0 are, and must
            // be 0 until the first hour closes.
            if (e.total > 0 || s == 0) {
                ASSERT_EQ(+got.start, e.start);
                ASSERT_EQ(+got.end, e.end);
            }
            // The marker has to match exactly; a real average may differ by rounding, as sums can
            // be formed in another order.
            if (e.average == DBL_MAX)
                ASSERT_EQ(+got.average, DBL_MAX);
            else
                ASSERT_DOUBLE_EQ(+got.average, e.average);
            ASSERT_EQ(+got.minimum, e.minimum);
            ASSERT_EQ(+got.maximum, e.maximum);
        }
    }
    // The month window has slid by the end.
    EXPECT_EQ(+f.record.statSlots[3].filled, 1);
    EXPECT_GT(+f.record.statSlots[3].totalCount, 0u);
}
