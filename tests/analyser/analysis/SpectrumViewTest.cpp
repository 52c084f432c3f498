/*
 * Compares SpectrumView's power and level calculations with plain sums of squares over the same
 * lines. The view reads caller-owned samples through a SignalRange, uses only the lines from
 * rangeFirst to rangeLast, and divides power by the noise bandwidth given to its constructor.
 * BandPower throws when a band misses the usable range, whereas PowerAround and HarmonicLevels
 * answer 0 for lines they cannot use.
 */
#include "analyser/analysis/SpectrumView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

using namespace SignalAnalysis;

namespace {

// Sets the fields directly, so the usable range can be narrower than the axis and a count of 0 is
// possible.
k220::SignalRange Range(int count, double step, double start, int first, int last) {
    k220::SignalRange r;
    r.count = count;
    r.step = step;
    r.start = start;
    r.rangeFirst = first;
    r.rangeLast = last;
    return r;
}

// Both ends are inclusive and nothing is clamped, so the caller has to pass valid indices.
double Squares(const std::vector<double>& v, int lo, int hi) {
    double s = 0;
    for (int i = lo; i <= hi; ++i)
        s += v[i] * v[i];
    return s;
}

// Turns the exception into text so that a test can compare the exact message. Other exception
// types pass through.
std::string MessageOf(const SpectrumView& view, int low, int high) {
    try {
        view.BandPower(low, high);
    } catch (const std::out_of_range& e) {
        return e.what();
    }
    return "no exception";
}

} // namespace

TEST(SpectrumView, HanningSingleLine) {
    const double line = 3.0;
    const k220::SignalRange r = Range(1, 1.0, 0.0, 0, 0);
    const SpectrumView view(&line, r, 1.5);
    double out = 0;
    EXPECT_DOUBLE_EQ(view.TotalRms(&out), std::sqrt(9.0 / 1.5));
    EXPECT_NEAR(out, 2.449, 1e-3);
}

TEST(SpectrumView, BandMessagesAndClamping) {
    std::vector<double> v = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    const k220::SignalRange r = Range(10, 1.0, 0.0, 2, 7);
    const SpectrumView view(v.data(), r, 1.0);
    EXPECT_EQ(MessageOf(view, 8, 9), "Signal: index is greater than max");
    EXPECT_EQ(MessageOf(view, 0, 1), "Signal: index is less than min");
    EXPECT_EQ(MessageOf(view, 5, 4), "Signal: lower index is greater than upper");
    const k220::SignalRange empty = Range(0, 1.0, 0.0, 0, 0);
    EXPECT_EQ(MessageOf(SpectrumView(v.data(), empty, 1.0), 2, 3), "Signal: zero length");
    // A band that overlaps the range is cut to it instead of refused: 0..100 becomes 2..7, giving
    // 9 + 16 + 25 + 36 + 49 + 64 = 199.
    EXPECT_EQ(view.BandPower(0, 100), Squares(v, 2, 7));

    // Around the last usable line: only it and the line before.
    EXPECT_EQ(view.PowerAround(7.0, 1), Squares(v, 6, 7));
    EXPECT_EQ(view.PowerAround(8.0, 1), Squares(v, 7, 7));
    EXPECT_EQ(view.PowerAround(9.0, 1), 0.0); // two lines above: refused, 0
    EXPECT_EQ(view.PowerAround(4.4, 1), Squares(v, 3, 5));
    EXPECT_EQ(view.BandPowerBetween(-5.0, 4.6), Squares(v, 2, 5));
    EXPECT_EQ(view.BandPowerBetween(3.4, 99.0), Squares(v, 3, 7));
    EXPECT_EQ(view.TotalPower(), Squares(v, 2, 7));
    // Abscissas far outside saturate instead of overflowing.
    EXPECT_EQ(view.PowerAround(1e300, 1), 0.0);
    EXPECT_EQ(view.PowerAround(-1e300, 1), 0.0);

    // A count of 0: every level 0.
    const SpectrumView none(v.data(), empty, 1.0);
    // Left uninitialised, so the zeros checked below must have been written by the call.
    double levels[7];
    EXPECT_EQ(none.HarmonicLevels(1.0, levels, 5), 0.0);
    for (double level : levels)
        EXPECT_EQ(level, 0.0);
    EXPECT_EQ(none.TotalPower(), 0.0);
    EXPECT_EQ(none.PowerAround(3.0, 1), 0.0);
    EXPECT_EQ(none.BandPowerBetween(0.0, 5.0), 0.0);
}

TEST(SpectrumView, HarmonicLevelsAreSumsOfSquares) {
    // 0.5 Hz lines from 0 to 50 Hz, speed 5 Hz (line 10), orders up to 9 inside.
    const int count = 101;
    std::vector<double> v(count);
    for (int i = 0; i < count; ++i)
        v[i] = 0.1 + 0.01 * ((i * 37) % 11);
    for (int k = 1; k <= 9; ++k)
        v[10 * k] = 3.0 / k;
    const k220::SignalRange r = Range(count, 0.5, 0.0, 0, count - 1);
    const double nb = 1.5;
    const SpectrumView view(v.data(), r, nb);
    // Each order takes its own line and one on either side. Order 10 sits on the last line, 100,
    // so its band is cut to 99..100.
    auto band = [&](int k) { return Squares(v, 10 * k - 1, std::min(10 * k + 1, count - 1)) / nb; };
    const double total = Squares(v, 0, count - 1) / nb;

    for (int n : {2, 3, 5, 9, 12}) {
        double levels[7];
        const double residual = view.HarmonicLevels(5.0, levels, n);
        // Orders 2 and 3 count even when n is 2, because they have levels of their own.
        double upper = band(2) + band(3);
        for (int k = 4; k <= std::min(n, 10); ++k)
            upper += band(k); // order 10 (line 100 = rangeLast) still fits, 11 is refused
        const double harmonics = upper + band(1);
        EXPECT_DOUBLE_EQ(levels[0], std::sqrt(total)) << n;
        EXPECT_DOUBLE_EQ(levels[1], std::sqrt(band(1))) << n;
        EXPECT_DOUBLE_EQ(levels[2], std::sqrt(band(2))) << n;
        EXPECT_DOUBLE_EQ(levels[3], std::sqrt(band(3))) << n;
        EXPECT_DOUBLE_EQ(levels[4], std::sqrt(harmonics)) << n;
        EXPECT_DOUBLE_EQ(levels[5], std::sqrt(upper)) << n;
        EXPECT_DOUBLE_EQ(levels[6], std::sqrt(std::max(total - harmonics, 0.0))) << n;
        EXPECT_EQ(residual, levels[6]);
        // The overload with named fields must give the same seven levels in the same order as the
        // array.
        HarmonicLevelSet named;
        view.HarmonicLevels(5.0, named, n);
        EXPECT_EQ((std::vector<double>{named.overall, named.order1, named.order2, named.order3,
                                       named.harmonics, named.upperHarmonics, named.residual}),
                  std::vector<double>(levels, levels + 7));
    }

    // Overlapping order bands hold more power than the total: the residual is 0, not a NaN.
    std::vector<double> lines = {0, 2, 3, 2, 0, 0};
    const k220::SignalRange r6 = Range(6, 0.5, 0.0, 0, 5);
    double levels[7];
    SpectrumView(lines.data(), r6, 1.0).HarmonicLevels(0.5, levels, 3);
    ASSERT_GT(Squares(lines, 0, 2) + Squares(lines, 1, 3) + Squares(lines, 2, 4), Squares(lines, 0, 5));
    EXPECT_EQ(levels[6], 0.0);
    EXPECT_DOUBLE_EQ(levels[4],
                     std::sqrt(Squares(lines, 0, 2) + Squares(lines, 1, 3) + Squares(lines, 2, 4)));
}
