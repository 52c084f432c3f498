/*
 * Feeds synthetic spectra to RyvelAnalyzer and checks the condition values, indicator levels and
 * flags that come back. The Spectrum helper owns the lines and a MeasurementInput pointing at
 * them; a test sets a few peaks, calls CheckInput, EvaluateVelocity or EvaluateAcceleration, and
 * reads analyzer.last or the collected analyzer.results. Expected levels are worked out again from
 * the raw lines as roots of sums of squares. The analyzer remembers speeds and records between
 * calls, so where a test reuses one analyzer the order of its calls matters.
 */
#include "analyser/analysis/RyvelAnalyzer.h"

#include "AnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <random>
#include <vector>

using namespace SignalAnalysis;

namespace {

// A velocity or acceleration spectrum of `count` lines at `step` Hz, rectangular window.
struct Spectrum {
    // input.samples points into this vector. Resizing it would leave that pointer dangling, and a
    // copied Spectrum would still point at the lines of its source.
    std::vector<double> lines;
    MeasurementInput input;

    Spectrum(int count, double step, int pointId = 1, int direction = 0) : lines(count, 0.0) {
        input.pointId = pointId;
        input.pointName = QStringLiteral("P%1").arg(pointId);
        input.direction = direction;
        input.samples = lines.data();
        input.range.SetAxis(count, step, 0.0);
        // With window 1 the expected levels need no noise bandwidth divisor, unlike window 0 in
        // the carpet test.
        input.window = 1;
        input.time = platform::TicksToFileTime(134000000000000000ull);
        input.harmonicCount = 5;
        input.limits.warning = 2.8;
        input.limits.danger = 7.1;
        input.limits.reference = 100.0; // percent of 100 leaves the values as they are
    }
    double& At(double hz) { return lines[static_cast<size_t>(std::lround(hz / input.range.step))]; }
    // Both band limits are inclusive. The 1e-9 margin keeps a line that sits on a limit from
    // dropping out through rounding of i * step.
    double SquaresBetween(double lowHz, double highHz) const {
        double s = 0;
        for (size_t i = 0; i < lines.size(); ++i) {
            const double f = i * input.range.step;
            if (f >= lowHz - 1e-9 && f <= highHz + 1e-9)
                s += lines[i] * lines[i];
        }
        return s;
    }
};

double Value(const IndicatorRecord& indicator) {
    return indicator.current.value;
}

} // namespace

TEST(RyvelAnalyzer, UnbalanceAndLoosenessFromHarmonics) {
    // The ratio r of orders 2 to 5 to order 1 decides the weights. With 0.3 it is 0.6 / 4 = 0.15:
    // unbalance keeps its full 4.0 and looseness is halved to about 2.02. With 0.6 it is 1.2 / 4 =
    // 0.3: unbalance drops to 2.4 and looseness keeps its full level of about 4.18.
    for (const auto& [harmonic, expectedWeightU, expectedWeightL] :
         {std::tuple{0.3, 1.0, 0.5}, std::tuple{0.6, 0.6, 1.0}}) {
        // 2401 lines at 0.5 Hz reach 1200 Hz, so the band limit of 1000 Hz lies inside the axis.
        Spectrum s(2401, 0.5);
        s.input.speed = 25.0;
        s.At(25) = 4.0;
        for (int k = 2; k <= 5; ++k)
            s.At(25.0 * k) = harmonic; // √(4 h²) = 2h: r = 0.15 and 0.3
        RyvelAnalyzer analyzer;
        analyzer.EvaluateVelocity(s.input, true);
        const ConditionRecord& r = analyzer.last;
        const double total = s.SquaresBetween(10, 1000);
        const double harmonics = std::sqrt(16.0 + 4 * harmonic * harmonic);
        // The unary plus passes the macro a value rather than a reference to the record's own
        // field, and promotes narrow integers.
        EXPECT_DOUBLE_EQ(+r.values[ValueOverallVelocity].value, std::sqrt(total));
        EXPECT_EQ(+r.values[ValueSpeed].value, 25.0);
        EXPECT_EQ(+r.values[ValueSpeed].flags, 0u);
        EXPECT_DOUBLE_EQ(Value(r.indicators[IndicatorUnbalance]), 4.0 * expectedWeightU);
        EXPECT_DOUBLE_EQ(Value(r.indicators[IndicatorLooseness]), harmonics * expectedWeightL);
        EXPECT_DOUBLE_EQ(Value(r.indicators[IndicatorMachine]), std::sqrt(total));
        // Each line set above is an order of the speed, so nothing is left over for the
        // other-fault indicator.
        EXPECT_EQ(Value(r.indicators[IndicatorOtherFault]), 0.0);
        EXPECT_EQ(+r.indicators[IndicatorMachine].current.valid, 1);
        // The latest record of the machine holds the same.
        EXPECT_DOUBLE_EQ(Value(analyzer.results.current.indicators[IndicatorUnbalance]),
                         4.0 * expectedWeightU);
        // Only one evaluation has run, so the previous record must still be untouched.
        EXPECT_EQ(+analyzer.results.previous.indicators[IndicatorUnbalance].enabled, 0);
    }
}

TEST(RyvelAnalyzer, BandStartsAt2HzBelow10HzSpeed) {
    // 10.0 is the edge case and already belongs to the upper rule. At 8 Hz the expected level is
    // √(1.5² + 2² + 0.5²) ≈ 2.55; at 10 Hz the 5 Hz line falls out and √(2² + 0.5²) ≈ 2.06
    // remains.
    for (double speed : {8.0, 10.0}) {
        Spectrum s(2401, 0.5);
        s.input.speed = speed;
        s.At(5.0) = 1.5; // inside the band only from 2 Hz
        s.At(speed) = 2.0;
        s.At(500.0) = 0.5;
        s.At(1100.0) = 9.0; // above 1000 Hz: never counted
        RyvelAnalyzer analyzer;
        analyzer.EvaluateVelocity(s.input, true);
        const double low = speed < 10.0 ? 2.0 : 10.0;
        EXPECT_DOUBLE_EQ(+analyzer.last.values[ValueOverallVelocity].value,
                         std::sqrt(s.SquaresBetween(low, 1000)))
            << speed;
    }
}

TEST(RyvelAnalyzer, DirectionSelectsTheIndicators) {
    Spectrum axial(2401, 0.5, 1, 1);
    axial.input.speed = 25.0;
    axial.At(25) = 4.0;
    axial.At(50) = 1.0;
    // 333 Hz is no multiple of 25 Hz, so this line must show up in the other-fault indicator and
    // not among the harmonics.
    axial.At(333) = 1.0;
    RyvelAnalyzer analyzer;
    analyzer.EvaluateVelocity(axial.input, true);
    // This refers to analyzer.last itself, which the second evaluation overwrites, so the axial
    // checks have to come before it.
    const ConditionRecord& r = analyzer.last;
    // Indexed by the numeric value of the indicator constants.
    const int enabled[6] = {1, 0, 0, 0, 1, 1};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(+r.indicators[i].enabled, enabled[i]) << i;
    EXPECT_EQ(+r.indicators[IndicatorUnbalance].current.valid, 0);
    EXPECT_DOUBLE_EQ(Value(r.indicators[IndicatorMisalignment]), std::sqrt(16.0 + 1.0));
    EXPECT_DOUBLE_EQ(Value(r.indicators[IndicatorOtherFault]), 1.0);

    Spectrum undefined(2401, 0.5, 2, 2);
    undefined.input.speed = 25.0;
    undefined.At(25) = 4.0;
    undefined.At(50) = 0.5;
    analyzer.EvaluateVelocity(undefined.input, true);
    EXPECT_EQ(+analyzer.last.indicators[IndicatorMisalignment].enabled, 1);
    EXPECT_GT(Value(analyzer.last.indicators[IndicatorLooseness]), 0.0);
    // With direction 2 the axial and radial readings cannot be told apart, so the same level is
    // reported for both faults.
    EXPECT_EQ(Value(analyzer.last.indicators[IndicatorMisalignment]),
              Value(analyzer.last.indicators[IndicatorLooseness]));
    EXPECT_EQ(analyzer.results.points.at(2).direction, 2);
}

TEST(RyvelAnalyzer, CheckInputCarriesTheSpeedOverAndChecksLimits) {
    RyvelAnalyzer analyzer;
    Spectrum first(801, 0.5, 1);
    first.input.speed = 30.0;
    EXPECT_EQ(analyzer.CheckInput(first.input).flags, 0);
    Spectrum second(801, 0.5, 2);
    second.input.speedRatio = 2.0;
    // CheckInput writes to its argument: second has no speed of its own, so it gets the remembered
    // 30 times its ratio of 2, which is 60. Since a speed was found, no candidates are offered.
    const InputCheck check = analyzer.CheckInput(second.input);
    EXPECT_EQ(second.input.speed, 60.0);
    EXPECT_EQ(check.flags & InputSpeedMissing, 0);
    EXPECT_TRUE(check.speedCandidates.empty());

    // No speed anywhere: candidates from the peaks up to the search limit, strongest first.
    Spectrum third(801, 0.5, 3, 2);
    // A time far from that of the first two measurements, with which their speed is not carried
    // over.
    third.input.time = platform::TicksToFileTime(5);
    third.input.speedSearchLimit = 100.0;
    third.At(20.0) = 3.0;
    third.At(40.0) = 5.0;
    third.At(150.0) = 9.0; // beyond the search limit
    const InputCheck none = analyzer.CheckInput(third.input);
    EXPECT_EQ(none.flags, InputSpeedMissing | InputDirectionUndefined);
    // Ordered by height and not by frequency: 40 Hz with 5.0 comes before 20 Hz with 3.0.
    EXPECT_EQ(none.speedCandidates, (std::vector<double>{40.0, 20.0}));
    // A search limit beyond the spectrum reads no further than its lines.
    third.input.speedSearchLimit = 1e9;
    // The axis ends at 400 Hz, so the 150 Hz peak now joins the other two.
    EXPECT_EQ(analyzer.CheckInput(third.input).speedCandidates.size(), 3u);

    Spectrum limits(801, 0.5, 4);
    limits.input.speed = 10.0;
    limits.input.limits.warning = 2.0;
    limits.input.limits.danger = 11.0;
    EXPECT_EQ(analyzer.CheckInput(limits.input).flags, InputDangerTooHigh);
    limits.input.limits.warning = 0.0;
    // Tests just the one bit, because a warning limit of 0 may raise further flags alongside it.
    EXPECT_NE(analyzer.CheckInput(limits.input).flags & InputLimitsMissing, 0);
    limits.input.limits.warning = 2.0;
    limits.input.limits.danger = 4.0;
    // A reference of 0 counts as missing limits even though warning and danger are both usable
    // again.
    limits.input.limits.reference = 0.0;
    EXPECT_EQ(analyzer.CheckInput(limits.input).flags, InputLimitsMissing);
}

TEST(RyvelAnalyzer, BearingValueWithSpeedDependentLimitsAndZeroSpeed) {
    Spectrum acc(1001, 10.0, 5);
    // Values run from 0.1 to 0.16 and none is 0, so the missing bearing value below can only come
    // from the speed.
    for (size_t i = 0; i < acc.lines.size(); ++i)
        acc.lines[i] = 0.1 + 0.01 * (i % 7);
    acc.input.speed = 0.0;
    acc.input.limits.limitKind = 1;
    RyvelAnalyzer analyzer;
    analyzer.EvaluateAcceleration(acc.input, true);
    const IndicatorRecord& bearing = analyzer.last.indicators[IndicatorBearing];
    // DBL_MAX stands for "no value"; a reader has to look at valid or the flags before using the
    // number.
    EXPECT_EQ(Value(bearing), DBL_MAX);
    EXPECT_EQ(+bearing.current.flags, ConditionFlagSpeedZero);
    EXPECT_EQ(+bearing.current.valid, 0);
    EXPECT_EQ(+analyzer.last.values[ValueSpeed].flags, ConditionFlagSpeedZero);
    // Merged into the fresh pair record, whose no-data flag stays ORed in.
    EXPECT_EQ(+analyzer.results.bearings.at(5).second.indicators[IndicatorBearing].current.flags,
              ConditionFlagSpeedZero | ConditionFlagNoData);
}

TEST(RyvelAnalyzer, CarpetIsTheRunningMedianLevel) {
    Spectrum acc(1500, 10.0, 6);
    // The fixed seed gives the same lines on each run.
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> value(0.0, 2.0);
    for (double& v : acc.lines)
        v = value(rng);
    // The spike adds 1600 to the sum of squares but hardly moves a median over 101 lines, which
    // separates the overall level from the carpet.
    acc.At(3000) = 40.0;
    acc.input.window = 0; // Hanning: noise bandwidth 1.5
    acc.input.speed = 20.0;
    acc.input.carpetHalfWidth = 500.0; // 50 lines
    RyvelAnalyzer analyzer;
    analyzer.EvaluateAcceleration(acc.input, false);

    const int n = static_cast<int>(acc.lines.size());
    const int h = 50;
    double medianSquares = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        std::vector<double> window;
        for (int k = i - h; k <= i + h; ++k)
            window.push_back(acc.lines[std::clamp(k, 0, n - 1)]);
        std::sort(window.begin(), window.end());
        // The window has 2h + 1 values, so after sorting index h is the exact median.
        medianSquares += window[h] * window[h];
        squares += acc.lines[i] * acc.lines[i];
    }
    const ConditionRecord& r = analyzer.last;
    EXPECT_DOUBLE_EQ(+r.values[ValueOverallAcceleration].value, std::sqrt(squares / 1.5));
    EXPECT_DOUBLE_EQ(+r.values[ValueCarpet].value, std::sqrt(medianSquares / 1.5));
    EXPECT_DOUBLE_EQ(Value(r.indicators[IndicatorBearing]), std::sqrt(medianSquares / 1.5));
    // A comparison measurement goes to the first record of the pair.
    EXPECT_DOUBLE_EQ(Value(analyzer.results.bearings.at(6).first.indicators[IndicatorBearing]),
                     std::sqrt(medianSquares / 1.5));
    EXPECT_EQ(+analyzer.results.bearings.at(6).second.indicators[IndicatorBearing].enabled, 0);
}

TEST(RyvelAnalyzer, TakeResultsAppliesTheZeroFix) {
    Spectrum s(2401, 0.5);
    s.input.speed = 25.0;
    s.At(25) = 4.0; // no harmonics: looseness 0
    RyvelAnalyzer analyzer;
    analyzer.EvaluateVelocity(s.input, true);
    EXPECT_EQ(Value(analyzer.results.current.indicators[IndicatorLooseness]), 0.0);
    const AnalyzerResults results = analyzer.TakeResults();
    // An evaluated indicator of exactly 0 becomes 0.000123, which keeps it distinct from the
    // bearing indicator below, which was never evaluated and reads 0.
    EXPECT_EQ(Value(results.current.indicators[IndicatorLooseness]), 0.000123);
    EXPECT_EQ(Value(results.current.indicators[IndicatorBearing]), 0.0); // never evaluated: no value -> 0
    // The replacement is made in the analyzer's own results too, not just in the returned copy.
    EXPECT_EQ(Value(analyzer.results.current.indicators[IndicatorLooseness]), 0.000123);
    EXPECT_EQ(results.points.at(1).name, QStringLiteral("P1"));
}

TEST(RyvelAnalyzer, StepNotPositiveGivesLevelsZero) {
    for (double step : {0.0, -0.5, std::nan("")}) {
        Spectrum v(100, 1.0);
        // With all lines at 1.0, a level of 0 must come from the unusable step and not from empty
        // data.
        std::fill(v.lines.begin(), v.lines.end(), 1.0);
        v.input.range.step = step;
        v.input.speed = 25.0;
        RyvelAnalyzer analyzer;
        analyzer.EvaluateVelocity(v.input, true);
        EXPECT_EQ(+analyzer.last.values[ValueOverallVelocity].value, 0.0) << step;
        EXPECT_EQ(Value(analyzer.last.indicators[IndicatorUnbalance]), 0.0) << step;

        Spectrum a(100, 1.0);
        std::fill(a.lines.begin(), a.lines.end(), 1.0);
        a.input.range.step = step;
        analyzer.EvaluateAcceleration(a.input, true);
        EXPECT_EQ(+analyzer.last.values[ValueOverallAcceleration].value, 0.0) << step;
        // A step of 0 or NaN gives no carpet value at all, while a negative step gives a level of
        // 0.
        if (step == 0.0 || std::isnan(step)) {
            EXPECT_EQ(+analyzer.last.values[ValueCarpet].value, DBL_MAX);
            EXPECT_EQ(+analyzer.last.values[ValueCarpet].flags, ConditionFlagNoData);
        } else {
            EXPECT_EQ(+analyzer.last.values[ValueCarpet].value, 0.0);
        }
        // CheckInput may write to its argument, so it gets a copy.
        MeasurementInput check = a.input;
        EXPECT_TRUE(analyzer.CheckInput(check).speedCandidates.empty());
    }
}

TEST(RyvelAnalyzer, SpeedRefinementTakesTheNearbyPeak) {
    Spectrum s(2401, 0.5);
    s.input.speed = 24.0;
    s.input.speedTolerance = 2.0;
    s.At(25.0) = 4.0;
    s.At(25.5) = 1.0;
    RyvelAnalyzer analyzer;
    analyzer.EvaluateVelocity(s.input, true);
    // Rectangular interpolation: 50 + 1 / (1 + 4) lines.
    EXPECT_DOUBLE_EQ(+analyzer.last.values[ValueSpeed].value, (50 + 1.0 / 5.0) * 0.5);
}
