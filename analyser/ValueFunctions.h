#pragma once

#include "core/k220/NoValue.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Value functions of the analyser library: validity tests against the no-value markers, phase
// folding, amplitude and phase conversion by integration steps, array comparison and extremes,
// limit conditions and the predicates on data-type codes.
namespace k220 {

// Below the largest double and not the largest float; NaN is no value here.
bool IsValue(double x);
// 0 < x, and a value.
bool IsPositiveValue(double x);

// The equality rule of the library's records: equal numbers, or both NaN.
bool DoublesEqual(double a, double b);

// One integration (kind 1, 2) or derivation (-1, -2) step of a spectral amplitude and phase in
// degrees at the factor x. Kind 0 changes nothing. The phase turns by -90 per integration
// (+90 when `inverted`) and is folded into (-180, 180].
bool ConvertAmplitudePhase(double& amplitude, double& phase, double x, int32_t kind, bool inverted);

// Degrees folded into (-180, 180]; a no-value stays.
double NormalizePhase(double degrees);
// The same fold under the name the evaluation code uses (core's NormalizeAngle180 folds into
// [-180, 180) instead).
inline double NormalizeAngle180(double degrees) {
    return NormalizePhase(degrees);
}

// (amplitude cos p, amplitude sin p) for p in degrees; a no-value in either input gives the
// no-value marker for both outputs.
void PolarToCartesian(double amplitude, double phaseDegrees, double& x, double& y);

// Same length and every pair equal (a NaN makes them unequal).
bool ArraysEqual(const std::vector<double>& a, const std::vector<double>& b);
inline bool DoubleVectorsEqual(const std::vector<double>& a, const std::vector<double>& b) {
    return ArraysEqual(a, b);
}

// The minimum and maximum of values[0..n); for n of 1 both are the first value. An empty array
// gives the no-value marker for both. Returns the minimum.
double ArrayMinMax(const double* values, size_t n, double& minimum, double& maximum);

// A limit test: mode 0 always, 1 below, 2 above, 4 between; every other mode never holds.
struct LimitCondition {
    int32_t mode = 0;
    double firstLimit = 0.0;
    double secondLimit = 0.0;
};
bool CheckByteCondition(const LimitCondition& condition, uint8_t value);
bool CheckValueCondition(const LimitCondition& condition, double value);

// ---- data-type codes (the definition's overloads apply them to the inner type of 34 and 35) ----
// The record header's channel unit items are the 212-byte dynamic kind.
bool UsesStandardUnitItems(int32_t dataType);
// Binary input: the record header carries no channel unit lists.
bool IsBinaryInputType(int32_t dataType);
// The record header's channel unit items are the 184-byte DC kind.
bool UsesShortUnitItems(int32_t dataType);
bool IsDataType26(int32_t dataType);
bool IsDataType6(int32_t dataType);

} // namespace k220
