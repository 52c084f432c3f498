// Searches and sorts of measured series by time, value statistics and the random variation of
// sample arrays.
#include "model/cells/SeriesHelpers.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

// The value is 8766 days of 86 400 000 ms, so milliseconds are counted here from 2000-01-01, not
// from the Unix epoch.
constexpr double kBaseMs = 757382400000.0; // 2024-01-01

// The main value comes back as value1, the field the sorting and statistics tests read.
MeasValue ValueAt(double ms, double main = 0) {
    MeasValue v{};
    InitMeasValue(v);
    SetMeasValueType(v, 1);
    SetRecordTimeMs(v, ms);
    SetMeasValueMain(v, main);
    return v;
}

RecordingRec RecordingAt(double ms) {
    RecordingRec r;
    r.Time = MsToSqlTimestamp(ms);
    return r;
}

// Headers hold their time as a file time and recordings as an SQL timestamp, so the same
// millisecond instant reaches each search in a different stored form.
DynRecordIndexEntry HeaderAt(double ms) {
    DynRecordIndexEntry e;
    e.Header.Time = MsToFileTime(ms);
    return e;
}

// The three series at 0, 10, 20 and 30 s after the base time, searched the same way.
struct SearchCase {
    // Relative to kBaseMs; it may lie before the first item (-5000) or after the last (45000).
    double offsetMs;
    // 1 wants an exact match, 2 gives the next later item when none matches, and 3 the last item
    // at or before the time. At 15000, between items 1 and 2, they answer -1, 2 and 1.
    int mode;
    // -1 means no such item. Mode 2 can also give 4, one past the last item, so its result must be
    // checked before it is used as an index.
    int expected;
};

class SeriesSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SeriesSearch, EveryKindOfSeriesAnswersAlike) {
    const SearchCase c = GetParam();
    std::vector<MeasValue> values;
    std::vector<RecordingRec> recordings;
    std::vector<DynRecordIndexEntry> headers;
    for (int i = 0; i < 4; ++i) {
        values.push_back(ValueAt(kBaseMs + i * 10000.0));
        recordings.push_back(RecordingAt(kBaseMs + i * 10000.0));
        headers.push_back(HeaderAt(kBaseMs + i * 10000.0));
    }
    const double x = kBaseMs + c.offsetMs;
    // Both bounds are inclusive: 0 to 3 spans all four items.
    EXPECT_EQ(FindValueByTime(values, x, 0, 3, c.mode), c.expected);
    EXPECT_EQ(FindRecordingByTimestamp(recordings, x, 0, 3, c.mode), c.expected);
    EXPECT_EQ(FindHeaderByTime(headers.data(), headers.size(), x, 0, 3, c.mode), c.expected);
    EXPECT_EQ(BinarySearchByTime(values, x, 0, 3, c.mode), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeriesSearch,
                         ::testing::Values(SearchCase{20000, 1, 2}, SearchCase{20000, 3, 2},
                                           SearchCase{15000, 1, -1}, SearchCase{15000, 2, 2},
                                           SearchCase{15000, 3, 1}, SearchCase{-5000, 3, -1},
                                           SearchCase{-5000, 2, 0}, SearchCase{45000, 2, 4},
                                           SearchCase{45000, 3, 3}, SearchCase{0, 1, 0},
                                           SearchCase{30000, 1, 3}));

TEST(SeriesSearchRange, ARangeOutsideTheSeriesGivesMinusOneAndAnEmptyOneTheInsertionPoint) {
    std::vector<MeasValue> values{ValueAt(kBaseMs), ValueAt(kBaseMs + 1000)};
    // The value at index 0 matches exactly, yet the call gives -1: the last bound 2 is already
    // outside a series of two, and the range is not clipped.
    EXPECT_EQ(FindValueByTime(values, kBaseMs, 0, 2, 1), -1);
    EXPECT_EQ(FindValueByTime(values, kBaseMs, -1, 1, 1), -1);
    EXPECT_EQ(FindHeaderByTime(nullptr, 5, kBaseMs, 0, 4, 2), -1);
    std::vector<MeasValue> empty;
    // With inclusive bounds, 0 to -1 is the empty range and not an invalid one, so mode 2 still
    // answers with the insertion point 0.
    EXPECT_EQ(FindValueByTime(empty, kBaseMs, 0, -1, 2), 0);
    EXPECT_EQ(FindValueByTime(empty, kBaseMs, 0, -1, 3), -1);
    // Only the given range is searched.
    EXPECT_EQ(FindValueByTime(values, kBaseMs, 1, 1, 1), -1);
    // The result counts from the start of the series, not from the start of the range.
    EXPECT_EQ(FindValueByTime(values, kBaseMs + 1000, 1, 1, 1), 1);
}

TEST(SeriesSort, ValuesAndRecordingsSortAscendingByTime) {
    std::vector<MeasValue> values{ValueAt(kBaseMs + 3000, 3), ValueAt(kBaseMs + 1000, 1),
                                  ValueAt(kBaseMs + 2000, 2)};
    SortValuesByTime(values);
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i].value1, double(i + 1));
    // Two of the times differ by only 500 ms, so the order "b" before "c" depends on the fraction
    // of a second surviving in the timestamp.
    std::vector<RecordingRec> recs{RecordingAt(kBaseMs + 500), RecordingAt(kBaseMs - 86400000.0),
                                   RecordingAt(kBaseMs)};
    recs[0].Note = QStringLiteral("c");
    recs[1].Note = QStringLiteral("a");
    recs[2].Note = QStringLiteral("b");
    SortRecordingsByTime(recs);
    EXPECT_EQ(recs[0].Note + recs[1].Note + recs[2].Note, QStringLiteral("abc"));
}

TEST(SeriesStatistics, MedianSpreadAndRangeOfAnEvenAndAnOddList) {
    std::vector<MeasValue> values{ValueAt(kBaseMs, 100), ValueAt(kBaseMs + 1, 2), ValueAt(kBaseMs + 2, 3),
                                  ValueAt(kBaseMs + 3, 1)};
    double median = 0, spread = 0, min = 0, max = 0;
    ASSERT_TRUE(ComputeValueStatistics(values, median, spread, min, max));
    // Sorted, the list is 1, 2, 3, 100; with an even count the median is the mean of the middle
    // two, (2 + 3) / 2.
    EXPECT_DOUBLE_EQ(median, 2.5);
    // Around the median, not the mean: (1.5² + 0.5² + 0.5² + 97.5²) / 4.
    EXPECT_DOUBLE_EQ(spread, (2.25 + 0.25 + 0.25 + 9506.25) / 4);
    EXPECT_EQ(min, 1);
    EXPECT_EQ(max, 100);
    // The call reorders the caller's vector by value, so its time order is lost afterwards.
    EXPECT_EQ(values.front().value1, 1); // sorted by value
    EXPECT_EQ(values.back().value1, 100);

    // Drops the 100, which is last only because of that sort, and leaves 1, 2, 3.
    values.pop_back();
    double variance = 0;
    // Here min and max come before the variance, while ComputeValueStatistics takes the spread
    // first. All are doubles, so a swapped order would still compile.
    ASSERT_TRUE(ComputeMedianStats(values, median, min, max, variance));
    EXPECT_DOUBLE_EQ(median, 2);
    // (1 + 0 + 1) / 3: the divisor is the count, not the count less one.
    EXPECT_DOUBLE_EQ(variance, 2.0 / 3.0);
    EXPECT_EQ(max, 3);

    std::vector<MeasValue> none;
    // A marker value that shows the failing call leaves the median untouched.
    median = 7;
    EXPECT_FALSE(ComputeValueStatistics(none, median, spread, min, max));
    EXPECT_EQ(median, 7);
}

TEST(SeriesNoise, ProportionalNoiseKeepsNonPositiveLinesAndStaysWithinTheFactor) {
    std::vector<DynSample> lines;
    // Of each four lines one is 0, one is -2 and two are positive, which gives 200 positive lines
    // in 400. The flags wrap after 255.
    for (int i = 0; i < 400; ++i)
        lines.push_back({i % 4 == 0 ? 0.f : (i % 4 == 1 ? -2.f : 1.f + float(i)), uint8_t(i)});
    std::vector<DynSample> varied = lines;
    std::mt19937 generator(42);
    ASSERT_TRUE(AddProportionalNoise(varied.data(), int64_t(varied.size()), 0.7, generator));
    int changed = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const float v = lines[i].value;
        EXPECT_EQ(varied[i].flag, lines[i].flag);
        if (v <= 0) {
            EXPECT_EQ(testsupport::Unpacked(varied[i].value), v);
            continue;
        }
        // For the line of value 3 the limits are 0.9 and 5.1.
        EXPECT_GE(testsupport::Unpacked(varied[i].value), v - v * 0.7f) << i;
        EXPECT_LE(testsupport::Unpacked(varied[i].value), v + v * 0.7f) << i;
        changed += varied[i].value != v;
    }
    // Just the 200 positive lines can change; the margin allows for a few draws too small to alter
    // the float.
    EXPECT_GT(changed, 190);

    // A seeded generator repeats its variation; the next draws differ.
    std::vector<DynSample> again = lines;
    std::mt19937 same(42);
    ASSERT_TRUE(AddProportionalNoise(again.data(), int64_t(again.size()), 0.7, same));
    std::vector<DynSample> next = lines;
    // Continues with the generator the previous call has advanced; a newly seeded one would repeat
    // the same variation.
    ASSERT_TRUE(AddProportionalNoise(next.data(), int64_t(next.size()), 0.7, same));
    int equalToFirst = 0, equalToNext = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        equalToFirst += again[i].value == varied[i].value;
        // The 200 non-positive lines are equal in every run and would swamp the count, so they are
        // left out.
        equalToNext += lines[i].value > 0 && next[i].value == again[i].value;
    }
    EXPECT_EQ(equalToFirst, int(lines.size()));
    EXPECT_LT(equalToNext, 5);
}

TEST(SeriesNoise, RandomNoiseStaysWithinTheScaledMagnitude) {
    std::vector<DynSample> samples;
    for (int i = 0; i < 300; ++i)
        samples.push_back({float(i % 7) - 3.f, 0});
    std::vector<DynSample> noise = samples;
    std::mt19937 generator(7);
    ASSERT_TRUE(ReplaceWithRandomNoise(noise.data(), int64_t(noise.size()), 0.7, generator));
    int negative = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        // The bound is the magnitude times 1 + 0.7, so a sample of -3 allows noise from -5.1 to
        // 5.1; the factor 1.0001 below absorbs float rounding.
        const float m = std::fabs(samples[i].value * 1.7f);
        EXPECT_LE(std::fabs(noise[i].value), m * 1.0001f) << i;
        if (samples[i].value == 0) {
            EXPECT_EQ(testsupport::Unpacked(noise[i].value), 0.f);
        }
        negative += noise[i].value < 0;
    }
    // 43 of the 300 samples are 0 and stay so, leaving 257 that can turn negative.
    EXPECT_GT(negative, 80);                                                       // both signs appear
    EXPECT_TRUE(ReplaceWithRandomNoise(noise.data(), int64_t(noise.size()), 0.7)); // clock-seeded
}

TEST(SeriesNoise, TooFewItemsOrNoFactorChangeNothing) {
    DynSample two[2] = {{1.f, 0}, {2.f, 0}};
    std::mt19937 generator(1);
    EXPECT_FALSE(AddProportionalNoise(nullptr, 2, 0.5, generator));
    EXPECT_FALSE(AddProportionalNoise(two, 1, 0.5, generator));
    EXPECT_FALSE(AddProportionalNoise(two, 2, 0, generator));
    EXPECT_FALSE(ReplaceWithRandomNoise(two, 2, -0.1, generator));
    EXPECT_FALSE(VaryTimeSamples(two, 1, 0.5));
    // Checked before the last call, which accepts the two samples and may change them.
    EXPECT_EQ(testsupport::Unpacked(two[0].value), 1.f);
    EXPECT_EQ(testsupport::Unpacked(two[1].value), 2.f);
    EXPECT_TRUE(VarySpectrumSamples(two, 2, 0.5));
}

} // namespace
