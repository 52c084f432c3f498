/*
 * Numeric helpers without state of their own: element-wise operations on signal values, and the
 * choice of line counts, block sizes and multipliers. Functions with an output vector resize it to
 * fit, while the in-place ones keep the length. Values that cannot be converted get a defined
 * substitute, such as NoValue or 0, and the searches fall back to a fixed result when nothing
 * matches.
 */
#include "analyser/signals/SignalValueOps.h"

#include "core/k220/NoValue.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <iterator>

namespace k220 {

namespace {

constexpr double TwoPi = 6.283185307179586;
constexpr double DegreesPerRadian = 57.29577951308232;
constexpr double SmallestLevel = 1e-18;

} // namespace

void ScaleValues(std::span<const double> input, double factor, std::vector<double>& output) {
    const size_t n = input.size();
    output.resize(n);
    for (size_t i = 0; i < n; ++i)
        output[i] = input[i] * factor;
}

void ScaleValuesInPlace(double factor, std::span<double> values) {
    for (double& v : values)
        v *= factor;
}

// The output may be the very vector the input views: the size is then unchanged, each element is
// read before it is written, and the plain copy is skipped.
void ScaleOffsetValues(std::span<const double> input, double factor, double offset,
                       std::vector<double>& output) {
    // `!(x == c)` so that a NaN counts as different.
    const bool scale = !(factor == 1.0);
    const bool shift = !(offset == 0.0);
    const size_t n = input.size();
    output.resize(n);
    if (scale && shift) {
        for (size_t i = 0; i < n; ++i)
            output[i] = input[i] * factor + offset;
    } else if (scale) {
        for (size_t i = 0; i < n; ++i)
            output[i] = input[i] * factor;
    } else if (shift) {
        for (size_t i = 0; i < n; ++i)
            output[i] = input[i] + offset;
    } else if (output.data() != input.data()) {
        std::copy(input.begin(), input.end(), output.begin());
    }
}

// A value of 10 becomes 20 dB. Zero, negative and tiny values have no usable logarithm and become
// NoValue; a NaN fails the comparison and stays NaN.
void ToDecibelsInPlace(std::span<double> values) {
    for (double& v : values)
        v = v < SmallestLevel ? NoValue() : 20.0 * std::log10(v);
}

// Meant for magnitudes: 4 becomes 0.25, while zero and negative values become 0 instead of an
// infinite or negative result.
void ReciprocalInPlace(std::span<double> values) {
    for (double& v : values)
        v = v < SmallestLevel ? 0.0 : 1.0 / v;
}

void Magnitude(std::span<const double> real, std::span<const double> imaginary, std::vector<double>& output) {
    // The shorter part sets the length, so a missing partner is never read.
    const size_t n = std::min(real.size(), imaginary.size());
    output.resize(n);
    for (size_t i = 0; i < n; ++i)
        output[i] = std::sqrt(real[i] * real[i] + imaginary[i] * imaginary[i]);
}

// Taking both signs into account covers the full circle: real -1 with imaginary 0 gives 180
// degrees, where a plain quotient would give 0.
void PhaseDegrees(std::span<const double> real, std::span<const double> imaginary,
                  std::vector<double>& output) {
    const size_t n = std::min(real.size(), imaginary.size());
    output.resize(n);
    for (size_t i = 0; i < n; ++i)
        output[i] = std::atan2(imaginary[i], real[i]) * DegreesPerRadian;
}

void PolarToCartesian(std::span<const double> magnitude, std::span<const double> phaseRadians,
                      std::vector<double>& real, std::vector<double>& imaginary) {
    const size_t n = std::min(magnitude.size(), phaseRadians.size());
    real.resize(n);
    imaginary.resize(n);
    for (size_t i = 0; i < n; ++i) {
        // Both inputs are read before either output is written, so an output may share its storage
        // with an input.
        const double m = magnitude[i];
        const double p = phaseRadians[i];
        real[i] = m * std::cos(p);
        imaginary[i] = m * std::sin(p);
    }
}

// Works on magnitudes alone; the matching turn of the phase is made by TransformPhaseViewUnit.
// With start 0 and step 0.5, value 2 lies at 1 Hz, so order 1 divides it by about 6.283 and order
// -1 multiplies it by that.
void IntegrateSpectrum(std::span<double> values, const SignalAbscissa& abscissa, int32_t order) {
    if (order != 1 && order != 2 && order != -1 && order != -2)
        return;
    const double start = abscissa.start;
    const double step = abscissa.step;
    for (size_t i = 0; i < values.size(); ++i) {
        const double omega = TwoPi * (start + static_cast<double>(i) * step);
        const double absOmega = std::fabs(omega);
        switch (order) {
        case 1:
            // A line at 0 Hz has no finite integral and becomes 0.
            values[i] = absOmega >= 1e-15 ? values[i] / absOmega : 0.0;
            break;
        case 2:
            values[i] = absOmega >= 1e-15 ? values[i] / (omega * omega) : 0.0;
            break;
        case -1:
            // The absolute value keeps magnitudes from turning negative on an axis that starts
            // below 0.
            values[i] *= absOmega;
            break;
        default:
            values[i] *= omega * omega;
            break;
        }
    }
}

double WindowNoiseBandwidth(int32_t windowCode) {
    switch (windowCode) {
    case 0:
        return 1.5;
    case 4:
        return 3.7693699432470793;
    default:
        return 1.0;
    }
}

// Adding vectors instead of angles copes with the wrap at 360: 350 and 10 degrees give about
// (1.97, 0), which points to 0 and not to 180. The sum is not divided by the count, and no angles
// give (0, 0).
std::pair<double, double> SumOfUnitVectors(std::span<const double> anglesDegrees) {
    double x = 0.0;
    double y = 0.0;
    for (const double a : anglesDegrees) {
        const double r = a * 0.017453292519943295;
        x += std::cos(r);
        y += std::sin(r);
    }
    return {x, y};
}

uint32_t RoundProduct(uint32_t n, double x) {
    const double p = std::round(static_cast<double>(n) * x);
    // Written so that NaN also ends here. Both limits are tested before the cast, because
    // converting a double outside the range of uint32_t is undefined.
    if (!(p > 0.0))
        return 0;
    if (p >= 4294967295.0)
        return UINT32_MAX;
    return static_cast<uint32_t>(p);
}

// Rounds down to a power of two: 100 needs 7 bits and gives code 4, which CountFromLineCode turns
// into 64. Counts below 8 share code 0.
int32_t LineCode(uint32_t count) {
    if (count < 8)
        return 0;
    return static_cast<int32_t>(std::bit_width(count)) - 3;
}

uint32_t CountFromLineCode(int32_t code) {
    // Code 29 gives 2147483648, the largest power of two that 32 bits hold; one more would shift
    // the bit out.
    if (code < 0 || code > 29)
        return 0;
    return 4u << code;
}

// Finds the largest power of two from 8 to 4096 that does not exceed samples / rate, or else 4.
// With 1000 samples and rate 2 the quotient is 500 and the result 256.
uint32_t BlockSizeFor(double samples, double rate) {
    // Comparing as float lets a quotient a rounding error below a power of two, such as
    // 1023.99999999, still count as 1024.
    const float q = static_cast<float>(samples / rate);
    for (uint32_t size = 4096; size >= 8; size /= 2) {
        if (static_cast<float>(size) <= q)
            return size;
    }
    return 4;
}

bool IsAngleInRange(double angle) {
    // Narrowing to float forgives tiny overshoots such as 360.00001; NaN is out of range.
    const float a = static_cast<float>(angle);
    return a >= -360.0f && a <= 360.0f;
}

std::vector<int32_t> UnionOfCodeLists(const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                                      const std::vector<int32_t>& c, const std::vector<int32_t>& d,
                                      const std::vector<int32_t>& e) {
    // set_union needs sorted input and would keep repeats found within one list, so each list is
    // sorted and stripped first. The list is taken by value, which leaves the caller's order
    // untouched.
    auto sortedUnique = [](std::vector<int32_t> v) {
        std::sort(v.begin(), v.end());
        v.erase(std::unique(v.begin(), v.end()), v.end());
        return v;
    };
    std::vector<int32_t> result = sortedUnique(e);
    for (const std::vector<int32_t>* list : {&d, &c, &b, &a}) {
        const std::vector<int32_t> next = sortedUnique(*list);
        std::vector<int32_t> merged;
        merged.reserve(next.size() + result.size());
        std::set_union(next.begin(), next.end(), result.begin(), result.end(), std::back_inserter(merged));
        result = std::move(merged);
    }
    return result;
}

uint32_t SampleCountForFrequency(double frequency) {
    uint32_t count = 0;
    uint32_t limit = 0;
    SampleCountForFrequency(frequency, count, limit);
    return count;
}

// Picks the first limit that reaches the frequency: 800 gives limit 800 with 2048 samples, and
// 1000 gives 1600 with 4096.
bool SampleCountForFrequency(double frequency, uint32_t& sampleCount, uint32_t& limit) {
    // Limits 25 x 2^k lines with 64 x 2^k samples, k = 0..17.
    for (int k = 0; k < 18; ++k) {
        const uint32_t l = 25u << k;
        if (static_cast<double>(l) >= frequency) {
            limit = l;
            sampleCount = 64u << k;
            return true;
        }
    }
    // These are the values of the last step, k = 17, so the outputs are set even when the
    // frequency is too high and false is returned.
    limit = 3276800;
    sampleCount = 8388608;
    return false;
}

// Looks for the first i that brings i * x close to a whole number of at least 4. For x = 2.5 and
// limits 1 to 100, i = 1 fails and i = 2 gives 5. If none fits, the highest multiplier is
// returned, so the result alone does not prove a match.
int32_t SmallestIntegralMultiplier(float x, const AnalyserLimits& limits) {
    const double ratio = static_cast<double>(x);
    const int32_t highest = limits.highestMultiplier;
    const double tolerance = 1.0 / static_cast<double>(highest);
    for (int32_t i = limits.lowestMultiplier; i <= highest; ++i) {
        const double a = static_cast<double>(i) * ratio;
        const double b = std::round(a);
        if (b >= 4.0 && std::fabs(a - b) <= tolerance)
            return i;
    }
    return highest;
}

std::vector<int32_t> MultiplierList(float x, const AnalyserLimits& limits) {
    // 64-bit arithmetic keeps m * 100 and the doubling from overflowing before they are compared
    // with the limit.
    const int64_t highest = limits.highestMultiplier;
    const int64_t m = SmallestIntegralMultiplier(x, limits);
    std::vector<int32_t> list;
    if (m <= 0 || m > highest)
        return list;
    // Powers of two continue by doubling, so 4 with a highest of 32 lists 4, 8, 16, 32. Other
    // values take decimal steps: 3 with a highest of 100 lists 3, 6, 15, 30.
    if (IsPowerOfTwo(static_cast<uint64_t>(m))) {
        for (int64_t v = m; v <= highest; v *= 2)
            list.push_back(static_cast<int32_t>(v));
    } else {
        for (const int64_t k : {1, 2, 5, 10, 100}) {
            if (m * k > highest)
                break;
            list.push_back(static_cast<int32_t>(m * k));
        }
    }
    return list;
}

} // namespace k220
