#pragma once

#include "analyser/AnalyserConstants.h"
#include "analyser/ValueFunctions.h"
#include "analyser/signals/SignalUnit.h"
#include "core/k220/PhysicalUnit.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

// Element-wise operations on value arrays, the integration of spectra by the angular frequency and
// the conversions of measurement conventions. An output array is resized to the input's length
// first; it may be the input itself.
namespace k220 {

// output[i] = input[i] * factor.
void ScaleValues(std::span<const double> input, double factor, std::vector<double>& output);
void ScaleValuesInPlace(double factor, std::span<double> values);
// input * factor + offset, skipping the multiplication by 1 and the addition of 0 (a NaN factor
// or offset is applied), so factor 1 and offset 0 copy the input bit for bit.
void ScaleOffsetValues(std::span<const double> input, double factor, double offset,
                       std::vector<double>& output);
// 20 log10 v; a value below 1e-18 becomes the no-value marker.
void ToDecibelsInPlace(std::span<double> values);
// 1 / v; a value below 1e-18 becomes 0.
void ReciprocalInPlace(std::span<double> values);
// sqrt(re² + im²) and atan2(im, re) in degrees, over the common length of the two inputs.
void Magnitude(std::span<const double> real, std::span<const double> imaginary, std::vector<double>& output);
void PhaseDegrees(std::span<const double> real, std::span<const double> imaginary,
                  std::vector<double>& output);
// Phases in radians, over the common length of the two inputs.
void PolarToCartesian(std::span<const double> magnitude, std::span<const double> phaseRadians,
                      std::vector<double>& real, std::vector<double>& imaginary);
// The smallest and largest of values[0..count), in one scan.
inline double MinMax(const double* values, size_t count, double& minimum, double& maximum) {
    return ArrayMinMax(values, count, minimum, maximum);
}
// Divides (order 1, 2) or multiplies (-1, -2) each line by |ω| or ω², ω = 2π (start + i step);
// an integration sets a line whose |ω| is below 1e-15 to 0. Other orders change nothing.
void IntegrateSpectrum(std::span<double> values, const SignalAbscissa& abscissa, int32_t order);

// ---- measurement conventions (GetCharacteristicFactor is PhysicalUnit's) ----

// The analyser's window codes: 0 Hanning 1.5, 4 flat top 3.7693699432470793, else 1.
double WindowNoiseBandwidth(int32_t windowCode);
// (Σ cos a, Σ sin a) over angles in degrees.
std::pair<double, double> SumOfUnitVectors(std::span<const double> anglesDegrees);
// n x rounded half away from zero; a negative or NaN product gives 0, a huge one saturates.
uint32_t RoundProduct(uint32_t n, double x);
// 0 below 8 lines, else floor(log2 count) - 2 (8 -> 1, 4096 -> 10).
int32_t LineCode(uint32_t count);
// 4 << code (code 1 -> 8); 0 for a code outside 0..29, whose count does not fit.
uint32_t CountFromLineCode(int32_t code);
// The largest of 4096, 2048, ..., 8 not above samples / rate (single precision); 4 when none is.
uint32_t BlockSizeFor(double samples, double rate);
// At most one bit set (0 counts).
inline bool IsPowerOfTwo(uint64_t n) {
    return (n & (n - 1)) == 0;
}
// -360 <= angle <= 360, in single precision.
bool IsAngleInRange(double angle);
// The sorted distinct codes of all five lists.
std::vector<int32_t> UnionOfCodeLists(const std::vector<int32_t>& a, const std::vector<int32_t>& b,
                                      const std::vector<int32_t>& c, const std::vector<int32_t>& d,
                                      const std::vector<int32_t>& e);
// The sample count (64 ... 8388608) of the first line-frequency limit (25 ... 3276800) that is not
// below the frequency; 8388608 above the last limit.
uint32_t SampleCountForFrequency(double frequency);
// Also the limit found; false (limit 3276800, count 8388608) when none is.
bool SampleCountForFrequency(double frequency, uint32_t& sampleCount, uint32_t& limit);
// The limit found is the line count.
inline bool LinesAndFftSizeFor(double n, uint32_t& lines, uint32_t& fftSamples) {
    return SampleCountForFrequency(n, fftSamples, lines);
}

// The first multiplier i of the limits' range whose i x (a ratio in single precision) is within
// 1 / highest of a whole number of at least 4; the highest multiplier when none is.
int32_t SmallestIntegralMultiplier(float x, const AnalyserLimits& limits = GetAnalyserLimits());
// From m = SmallestIntegralMultiplier: m, 2m, 4m, ... for a power of two, else m, 2m, 5m, 10m,
// 100m; each not above the highest multiplier.
std::vector<int32_t> MultiplierList(float x, const AnalyserLimits& limits = GetAnalyserLimits());

} // namespace k220
