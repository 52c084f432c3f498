// The arithmetic of the time-signal line on sample arrays: index bounds, values at a
// position and over bands, snapping, the analysis band and the bearing peak hold.
#include "graphs/data/TimeLine.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

namespace {

TEST(TimeLineMath, IndexBoundsAndValueAtPosition) {
    const std::vector<float> s{1.0f, 2.0f, 4.0f, 8.0f, 16.0f};
    const auto n = static_cast<int32_t>(s.size());
    const struct {
        double t;
        int32_t lower, upper;
        double value;
    } cases[] = {
        {2.03, 2, 2, 4.0},
        {2.97, 3, 3, 8.0},
        {2.5, 3, 2, 6.0},
        {-0.5, 0, 0, 1.0},
        {-1.5, -1, -1, 0.0},
        {4.0, 4, 4, 16.0},
        {4.5, 5, 4, 0.0},
        {0.96, 1, 1, 2.0},
        // Unbounded positions land outside the samples instead of overflowing the int.
        {DBL_MAX, 6, 6, 0.0},
        {-DBL_MAX, -2, -2, 0.0},
        {1e300, 6, 6, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.t);
        EXPECT_EQ(TimeLowerIndex(c.t, n), c.lower);
        EXPECT_EQ(TimeUpperIndex(c.t, n), c.upper);
        EXPECT_DOUBLE_EQ(TimeSampleAt(s.data(), n, c.t), c.value);
    }
    EXPECT_EQ(TimeSampleAt(s.data(), n, std::nan("")), 0.0);
    EXPECT_EQ(TimeSampleAt(nullptr, 0, 1.0), 0.0);
}

TEST(TimeLineMath, SnapRoundsHalvesAwayFromZeroAndClamps) {
    const struct {
        double x, dx, from, to, snapped;
    } cases[] = {
        {0.0125, 0.001, 0.0, 1.0, 0.013}, {-0.0125, 0.001, -1.0, 1.0, -0.013},
        {0.0125, 0.001, 0.0, 0.01, 0.01}, {5.0, 0.001, 0.0, 1.0, 1.0},
        {0.3, 0.0, 0.0, 1.0, 0.3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_NEAR(SnapTimeX(c.x, c.dx, c.from, c.to), c.snapped, 1e-12);
    }
}

TEST(TimeLineMath, BandMeasures) {
    // A band over 1, -3, 2 inside zeros.
    const std::vector<float> s{0.0f, 1.0f, -3.0f, 2.0f, 0.0f};
    const auto n = static_cast<int32_t>(s.size());
    const struct {
        double a, b;
        TimeBandMeasure measure;
        bool ok;
        double value;
    } cases[] = {
        {1.0, 3.0, TimeBandMeasure::PeakToPeak, true, 5.0},
        {3.0, 1.0, TimeBandMeasure::Peak, true, -3.0},
        {1.0, 3.0, TimeBandMeasure::Rms, true, std::sqrt(14.0 / 3.0)},
        // An upper bound past the last sample uses the samples up to the last one.
        {1.0, 40.0, TimeBandMeasure::Rms, true, std::sqrt(14.0 / 4.0)},
        {1.0, DBL_MAX, TimeBandMeasure::Peak, true, -3.0},
        // Wholly past the end: nothing to form.
        {20.0, 40.0, TimeBandMeasure::Rms, false, 0.0},
        {-DBL_MAX, -DBL_MAX, TimeBandMeasure::Peak, false, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << ".." << c.b << " measure " << int(c.measure));
        double value = -1;
        EXPECT_EQ(TimeBandValue(s.data(), n, c.a, c.b, c.measure, value), c.ok);
        EXPECT_NEAR(value, c.value, 1e-6);
    }
}

TEST(TimeLineMath, AnalysisBandNeedsMoreThanFourSamples) {
    std::vector<float> s(200);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = float(i);
    std::vector<float> band;
    EXPECT_FALSE(CutAnalysisBand(s, 10.0, 3.0, band));
    EXPECT_TRUE(band.empty());
    ASSERT_TRUE(CutAnalysisBand(s, 10.4, 100.0, band));
    ASSERT_EQ(band.size(), 100u);
    EXPECT_EQ(band.front(), 10.0f);
    EXPECT_EQ(band.back(), 109.0f);
    // The end is cut to the last sample, which is not included.
    ASSERT_TRUE(CutAnalysisBand(s, 150.0, 1e9, band));
    EXPECT_EQ(band.size(), 49u);
    EXPECT_FALSE(CutAnalysisBand(s, DBL_MAX, 100.0, band));
    EXPECT_FALSE(CutAnalysisBand({}, 0.0, 100.0, band));
}

TEST(TimeLineMath, DecayingPeakHold) {
    // A sample above the decayed hold is taken as it is.
    std::vector<float> s{1.0f, 0.0f, 0.0f, 0.5f, 2.0f};
    ApplyDecayingPeakHold(s, 4.7);
    const double e1 = std::exp(-1.0);
    const double expected[] = {1.0, e1, e1 * e1, 0.5, 2.0};
    for (size_t i = 0; i < s.size(); ++i)
        EXPECT_NEAR(s[i], expected[i], 1e-6) << i;
}

TEST(TimeLineMath, XUnitCodes) {
    k220::PhysicalUnit ms{36, 19, 5, {}, 0}, s{36, 19, 4, {}, 0}, us{36, 19, 6, {}, 0};
    EXPECT_EQ(TimeXUnitCode(ms), 1);
    EXPECT_EQ(TimeXUnitCode(s), 2);
    EXPECT_EQ(TimeXUnitCode(us), 0);
    EXPECT_EQ(TimeXUnitCode(k220::UnitHz), 0);
}

} // namespace
