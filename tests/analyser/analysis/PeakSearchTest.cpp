/*
 * Checks the peak search from its sums up to the ordered list of peaks. The helpers build
 * candidates by hand, so interpolation and the shape rule are tried on tiny windows without a
 * search. The search is then compared with a brute-force scan of random data, and the strongest
 * peak in an interval and the list ordered by power are checked on hand-made spectra. Candidates
 * hold a plain pointer to their window, so the vector behind it has to stay alive while they are
 * used.
 */
#include "analyser/analysis/PeakSearch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>

using namespace SignalAnalysis;

namespace {

// Start 0 and step 1 make the abscissa equal to the line index, so results read as positions.
std::shared_ptr<AbscissaForPeak> UnitAxis() {
    return std::make_shared<AbscissaForPeakByParams>(0.0, 1.0);
}

double InterpolatedPosition(std::vector<double> w, int code) {
    const PeakFinder finder(w.data(), static_cast<int>(w.size()), UnitAxis(), code);
    PeakCandidate c;
    c.window = w.data();
    c.startIndex = 0;
    c.width = static_cast<int>(w.size());
    return c.Abscissa(finder);
}

bool IsPeakWindow(std::vector<double> w) {
    PeakCandidate c;
    c.window = w.data();
    c.startIndex = 0;
    c.width = static_cast<int>(w.size());
    return c.IsPeak();
}

} // namespace

TEST(PeakSearch, SumsAndDotProduct) {
    const double a[] = {1, 2, 3, 4, 5, 6, 7};
    const double b[] = {7, 6, 5, 4, 3, 2, 1};
    for (int n = 0; n <= 7; ++n) {
        double expected = 0, squares = 0;
        for (int i = 0; i < n; ++i) {
            expected += a[i] * b[i];
            squares += a[i] * a[i];
        }
        // Starts at -1 so that a length of 0 has to write 0. The products are small whole numbers,
        // so exact comparison holds.
        double result = -1;
        DotProduct(a, b, n, &result);
        EXPECT_EQ(result, expected) << n;
        EXPECT_EQ(SumOfSquares(a, n), squares) << n;
    }
}

TEST(PeakSearch, InterpolationByWindowCode) {
    // The larger neighbour picks the pair. For {1, 3, 2} that is the right one: 1 + (2 x 2 - 3) /
    // (3 + 2) = 1.2 with code 0 and 1 + 2 / (3 + 2) = 1.4 with code 1. Code 4 fits a parabola
    // through all three values.
    EXPECT_NEAR(InterpolatedPosition({1, 3, 2}, 0), 1.2, 1e-12);
    EXPECT_NEAR(InterpolatedPosition({1, 3, 2}, 1), 1.4, 1e-12);
    EXPECT_NEAR(InterpolatedPosition({1, 3, 2}, 4), 1.0 + 0.5 * (1.0 - 2.0) / (1.0 - 6.0 + 2.0), 1e-12);
    EXPECT_NEAR(InterpolatedPosition({1, 3, 2}, 4), 1.1667, 1e-4);
    EXPECT_NEAR(InterpolatedPosition({2, 3, 2}, 0), 1.2, 1e-12); // equal neighbours: the right pair
    // The left pair when the left neighbour is larger: base c - 1.
    EXPECT_NEAR(InterpolatedPosition({2, 3, 1}, 0), 0.0 + (2 * 3.0 - 2.0) / (3.0 + 2.0), 1e-12);
    // A plateau under the parabola is its centre line, not NaN.
    EXPECT_EQ(InterpolatedPosition({3, 3, 3}, 4), 1.0);
    // The axis maps the position.
    std::vector<double> w = {1, 3, 2};
    const PeakFinder finder(w.data(), 3, std::make_shared<AbscissaForPeakByParams>(10.0, 0.5), 0);
    PeakCandidate c;
    c.window = w.data();
    c.startIndex = 4;
    c.width = 3;
    // startIndex is added before the axis is applied: 4 + 1.2 = 5.2 lies at 10 + 0.5 x 5.2 = 12.6.
    EXPECT_NEAR(c.Abscissa(finder), 10.0 + 0.5 * (4 + 1.2), 1e-12);
    // A default candidate has no window and must answer 0 and false without reading one.
    PeakCandidate empty;
    EXPECT_EQ(empty.Abscissa(finder), 0.0);
    EXPECT_FALSE(empty.IsPeak());
    EXPECT_EQ(empty.Power(), 0.0);
}

// A window may not fall before w[width / 2] nor rise after it; equal neighbours are allowed. In
// {1, 3, 2, 2} that index is 2, so the step from 3 down to 2 comes too early.
TEST(PeakSearch, UnimodalTest) {
    EXPECT_TRUE(IsPeakWindow({3, 3, 3}));
    EXPECT_FALSE(IsPeakWindow({3, 2, 3}));
    EXPECT_TRUE(IsPeakWindow({1, 2, 5, 4, 4}));
    EXPECT_FALSE(IsPeakWindow({1, 2, 5, 4, 4.5}));
    EXPECT_FALSE(IsPeakWindow({2, 1, 5, 4, 3}));
    EXPECT_TRUE(IsPeakWindow({1, 2, 3, 2})); // even width: rises to w[2]
    EXPECT_FALSE(IsPeakWindow({1, 3, 2, 2}));
}

TEST(PeakSearch, FindPeaksEqualsABruteForceScan) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> value(0.0, 10.0);
    for (int round = 0; round < 200; ++round) {
        const int count = 1 + int(rng() % 60);
        const int width = 1 + int(rng() % 6);
        std::vector<double> data(count);
        for (double& v : data)
            v = std::floor(value(rng)); // ties happen
        // first runs from -2 to count + 1 and last from -3 to count + 2, so both also fall outside
        // the data.
        const int first = int(rng() % (count + 4)) - 2;
        const int last = int(rng() % (count + 6)) - 3;
        const double threshold = value(rng) * 20.0;
        const PeakFinder finder(data.data(), count, UnitAxis(), 0);
        const std::vector<PeakCandidate> found = finder.FindPeaks(width, threshold, first, last);

        // Brute force: every window start, the same rules written out.
        const int bound = (last > count - 1 || last < 0) ? count - 1 : last;
        const int half = width / 2;
        std::vector<int> expected;
        // The limits apply to the window's middle, s + half. With width 3, first 4 and last 6 the
        // starts run from 3 to 5, if the data reaches that far. With an even width the middle may
        // lie one past bound: for width 4 the test is s + 3 <= bound + 2.
        for (int s = std::max(first - half, 0); s + width - 1 <= std::min(count - 1, bound + half); ++s) {
            const int c = width / 2;
            bool rising = true, falling = true;
            for (int k = s; k < s + c; ++k)
                rising = rising && data[k] <= data[k + 1];
            for (int k = s + width - 1; k > s + c; --k)
                falling = falling && data[k] <= data[k - 1];
            double power = 0;
            for (int k = s; k < s + width; ++k)
                power += data[k] * data[k];
            if (rising && falling && power > threshold)
                expected.push_back(s);
        }
        ASSERT_EQ(found.size(), expected.size()) << round;
        for (size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].startIndex, expected[i]);
            double power = 0;
            for (int k = 0; k < width; ++k)
                power += data[expected[i] + k] * data[expected[i] + k];
            EXPECT_DOUBLE_EQ(found[i].power, power);
            // FindPeaks leaves the abscissa unset as NaN; FindStrongestPeak returns it filled in.
            EXPECT_TRUE(std::isnan(found[i].abscissa));
        }
    }
}

TEST(PeakSearch, ThresholdIsStrict) {
    std::vector<double> data = {0, 1, 3, 2, 0};
    const PeakFinder finder(data.data(), 5, UnitAxis(), 0);
    // The window {1, 3, 2} has power 1 + 9 + 4 = 14, which is not above 14.
    EXPECT_TRUE(finder.FindPeaks(3, 14.0, 0, 4).empty());
    EXPECT_EQ(finder.FindPeaks(3, 13.9, 0, 4).size(), 1u);
    const PeakFinder none(nullptr, 5, UnitAxis(), 0);
    EXPECT_TRUE(none.FindPeaks(3, 0.0, 0, 4).empty());
}

TEST(PeakSearch, StrongestPeak) {
    // Lines at 10 + i x 0.5; a peak centred on index 6 (abscissa about 13.1).
    std::vector<double> data = {0, 0.5, 1, 0.5, 0, 1, 4, 2, 0, 0, 0, 0};
    // The axis reads this object through a pointer at each search, so it must outlive the finder.
    k220::SignalRange range;
    range.count = 12;
    range.step = 0.5;
    range.start = 10.0;
    const PeakFinder finder(data.data(), 12, std::make_shared<AbscissaForPeakByAbscissa>(&range), 0);
    PeakCandidate best = finder.FindStrongestPeak(3, 0.0, 12.0, 14.0);
    ASSERT_TRUE(best.IsPeak());
    const double position = 6 + (2 * 2.0 - 4.0) / (2.0 + 4.0);
    EXPECT_NEAR(best.abscissa, 10.0 + 0.5 * position, 1e-12);
    EXPECT_EQ(best.power, 1 + 16 + 4);
    // An interval below the first line: no window searched.
    PeakCandidate below = finder.FindStrongestPeak(3, 0.0, 2.0, 5.0);
    EXPECT_FALSE(below.IsPeak());
    EXPECT_EQ(below.startIndex, -1);
    EXPECT_EQ(below.power, 0.0);
    // The strongest peak just outside the interval is not taken; the weaker one inside is.
    PeakCandidate outside = finder.FindStrongestPeak(3, 0.0, 11.0, 12.99);
    ASSERT_TRUE(outside.IsPeak());
    EXPECT_EQ(outside.startIndex, 1);
    EXPECT_DOUBLE_EQ(outside.abscissa, 11.0);
    // Later changes of the range are seen by the axis.
    range.start = 100.0;
    EXPECT_FALSE(finder.FindStrongestPeak(3, 0.0, 12.0, 14.0).abscissa == best.abscissa);
}

TEST(PeakSearch, PeakListOrdersByPower) {
    std::vector<double> zeros(50, 0.0);
    std::vector<double> out = {-1.0};
    // Without any power there is no peak, and the entry already in out must survive.
    PeakList(zeros.data(), 50, 0.5, 3, 0).Collect(out);
    EXPECT_EQ(out, std::vector<double>{-1.0});

    // One dominant line and two small peaks (each under 5 % of the power).
    std::vector<double> data(64, 0.0);
    data[10] = 10;
    data[30] = 1;
    data[50] = 1.5;
    out.clear();
    // The power is 100 + 1 + 2.25 = 103.25, so 5 % is about 5.2 and only the line at index 10
    // passes.
    PeakList(data.data(), 64, 0.5, 3, 1).Collect(out);
    ASSERT_EQ(out.size(), 1u);
    // Rectangular code with equal neighbours: position 10 + 0 / (0 + 10) = 10 -> 5 Hz.
    EXPECT_DOUBLE_EQ(out[0], 5.0);

    // Two large peaks: the stronger first.
    data[30] = 8;
    out.clear();
    // Now 64 of 166.25 passes too, while 2.25 stays under 8.3. Index 30 x 0.5 gives 15 Hz.
    PeakList(data.data(), 64, 0.5, 3, 1).Collect(out);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_DOUBLE_EQ(out[0], 5.0);
    EXPECT_DOUBLE_EQ(out[1], 15.0);
}
