// Axis and colour transforms as the painters call them, per point and per pixel: 1,000,000
// values through an ITransform* (linear, then logarithmic) and through a seven-colour
// CColorTransform into an array, each against an inline loop that does the same arithmetic on
// the same data into the same array, in the same run. Each figure is the median of 9 runs. Counters: *_ms and
// the ratios linear_ratio (goal at most 1.8, failed when over), log_ratio (at most 1.5: log10 dominates) and
// colour_ratio (at most 2).
#include "BenchRatio.h"
#include "controls/AxisTransform.h"
#include "graphs/common/LogarithmTransform.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kValues = 1000000;
constexpr int kRuns = 9;
constexpr double kLinearGoal = 1.8;
using Clock = std::chrono::steady_clock;

// COLORREF keeps red in the low byte, so 0xFF0000 is blue and 0x0000FF is red. Seven colours make
// six segments.
const std::vector<COLORREF> kPalette = {0x000000, 0x800000, 0xFF0000, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFFFFFF};

// The fixed seed makes repeated runs of one build work on the same values.
std::vector<double> Values(double from, double to) {
    std::mt19937 random(11);
    std::uniform_real_distribution<double> value(from, to);
    std::vector<double> values(kValues);
    for (double& v : values)
        v = value(random);
    return values;
}

// Returns milliseconds. The loop hands back a pointer to its output, which DoNotOptimize keeps in
// use so that the writes aren't removed.
template <class Loop> double Time(Loop loop) {
    const auto start = Clock::now();
    benchmark::DoNotOptimize(loop());
    return benchtime::Seconds(start, Clock::now()) * 1000;
}

// The channel arithmetic of a colour segment, written out.
inline uint32_t Channel(double v) {
    // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    const double r = v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5);
    // Casting a double outside the int64_t range is undefined in C++, so the ends are caught
    // first. NaN fails r == r and becomes 0.
    const int64_t whole = r >= 9223372036854775807.0    ? INT64_MAX
                          : r <= -9223372036854775808.0 ? INT64_MIN
                          : r == r                      ? int64_t(r)
                                                        : 0;
    // Keeps the low byte, which wraps instead of clamping: 256 becomes 0 and -1 becomes 255.
    return uint32_t(uint64_t(whole) & 0xFF);
}

// One stretch of the palette between two neighbouring colours; each channel is slope * x + offset,
// with index 0 for the low byte.
struct InlineSegment {
    double from, to;
    double slope[3], offset[3];
};

void BM_AxisTransforms(benchmark::State& state) {
    // The ranges reach past the axes set up below, so the out-of-range paths are exercised too. Of
    // the logarithmic values about 100 in the million are zero or negative.
    const std::vector<double> linearValues = Values(-100, 1100);
    const std::vector<double> logValues = Values(-10, 100000);
    const std::vector<double> colourValues = Values(-50, 1100);

    std::unique_ptr<ITransform> linear, logarithmic;
    CreateAxisTransform(0, 1000, 1900, 20, linear, 1, 1);
    CreateAxisTransform(1, 100000, 0, 1900, logarithmic, 2, 1);
    const ITransform* linearPtr = linear.get();
    const ITransform* logPtr = logarithmic.get();
    CColorTransform colours;
    colours.SetPalette(kPalette, 0, 1000);

    // The same coefficients for the inline loops.
    const double ls = (20.0 - 1900.0) / 1000.0, lo = 1900.0;
    // Five decades over 1900 pixels give 380 per decade, so 1000 lands on 3 * 380 = 1140.
    const double gs = 1900.0 / (std::log10(100000.0) - std::log10(1.0)), go = -gs * std::log10(1.0);
    std::vector<InlineSegment> segments;
    for (size_t i = 0; i + 1 < kPalette.size(); ++i) {
        InlineSegment s{};
        s.from = 1000.0 * double(i) / 6;
        // An inner end is computed by the same expression as the next segment's start, so no value
        // falls between two segments. The last end is set to exactly 1000 to meet the upper limit
        // without a rounding error.
        s.to = i + 2 == kPalette.size() ? 1000.0 : 1000.0 * double(i + 1) / 6;
        for (int c = 0; c < 3; ++c) {
            const double a = (kPalette[i] >> (8 * c)) & 0xFF, b = (kPalette[i + 1] >> (8 * c)) & 0xFF;
            // For the first segment, channel 2 rises from 0 to 128 over 166.67, a slope of 0.768;
            // at x = 100 it gives 76.8, which Channel rounds to 77.
            s.slope[c] = (b - a) / (s.to - s.from);
            s.offset[c] = a - s.slope[c] * s.from;
        }
        segments.push_back(s);
    }
    const auto segmentColour = [](const InlineSegment& s, double x) {
        // Shifts bind tighter than |, so each channel moves to its own byte before they are
        // joined, in the layout of the palette.
        return Channel(x * s.slope[0] + s.offset[0]) | Channel(x * s.slope[1] + s.offset[1]) << 8 |
               Channel(x * s.slope[2] + s.offset[2]) << 16;
    };

    // Each loop writes its results into an array, as a painter fills its points and pixels.
    std::vector<double> out(kValues);
    // Both loops of a pair write to the same array, so neither gains from a different memory
    // location.
    std::vector<uint32_t> pixels(kValues);
    const auto viaLinear = [&] {
        for (size_t i = 0; i < linearValues.size(); ++i)
            out[i] = linearPtr->Transform(linearValues[i]);
        return out.data();
    };
    const auto inlineLinear = [&] {
        for (size_t i = 0; i < linearValues.size(); ++i)
            out[i] = linearValues[i] * ls + lo;
        return out.data();
    };
    const auto viaLog = [&] {
        for (size_t i = 0; i < logValues.size(); ++i)
            out[i] = logPtr->Transform(logValues[i]);
        return out.data();
    };
    const auto inlineLog = [&] {
        for (size_t i = 0; i < logValues.size(); ++i) {
            const double v = logValues[i];
            // Zero and negative values have no logarithm; they are taken as 1, which lands on
            // pixel 0.
            out[i] = std::log10(v <= 0 ? 1.0 : v) * gs + go;
        }
        return out.data();
    };
    const auto viaColour = [&] {
        for (size_t i = 0; i < colourValues.size(); ++i)
            pixels[i] = colours.GetColor(colourValues[i]);
        return pixels.data();
    };
    const auto inlineColour = [&] {
        for (size_t i = 0; i < colourValues.size(); ++i) {
            const double v = colourValues[i];
            // Values outside the palette's range take the colour at its nearer end: -20 is drawn
            // as 0 and 1050 as 1000.
            if (v < segments.front().from) {
                pixels[i] = segmentColour(segments.front(), segments.front().from);
                continue;
            }
            if (v > segments.back().to) {
                pixels[i] = segmentColour(segments.back(), segments.back().to);
                continue;
            }
            for (const InlineSegment& s : segments) {
                // Both bounds are inclusive, so a value on a border takes the earlier segment; the
                // two meet there in the same palette colour.
                if (v >= s.from && v <= s.to) {
                    pixels[i] = segmentColour(s, v);
                    break;
                }
            }
        }
        return pixels.data();
    };

    for (auto _ : state) {
        // Even indices hold the transforms and odd ones their inline loops. Taking all six in each
        // run spreads a change in machine speed over both sides of a ratio.
        std::vector<double> t[6];
        for (int i = 0; i < kRuns; ++i) {
            t[0].push_back(Time(viaLinear));
            t[1].push_back(Time(inlineLinear));
            t[2].push_back(Time(viaLog));
            t[3].push_back(Time(inlineLog));
            t[4].push_back(Time(viaColour));
            t[5].push_back(Time(inlineColour));
        }
        double m[6];
        for (int k = 0; k < 6; ++k)
            m[k] = benchtime::Median(t[k]);
        // The reported time covers the three transforms without their baselines, converted from
        // milliseconds to the seconds the library expects.
        state.SetIterationTime((m[0] + m[2] + m[4]) / 1000);
        state.counters["linear_ms"] = m[0];
        state.counters["linear_inline_ms"] = m[1];
        state.counters["linear_ratio"] = m[0] / m[1];
        std::printf("linear transform: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms\n", m[0] / m[1],
                    kLinearGoal, m[0], m[1]);
        // Only the linear ratio is held against a goal here; the other two are just reported as
        // counters.
        benchtime::HoldsGoal(state, "linear transform", m[0] / m[1], kLinearGoal, "linear_goal");
        state.counters["log_ms"] = m[2];
        state.counters["log_inline_ms"] = m[3];
        state.counters["log_ratio"] = m[2] / m[3];
        state.counters["colour_ms"] = m[4];
        state.counters["colour_inline_ms"] = m[5];
        state.counters["colour_ratio"] = m[4] / m[5];
    }
}
// One iteration is enough, since it already holds kRuns runs of each loop.
BENCHMARK(BM_AxisTransforms)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
