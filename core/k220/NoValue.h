#pragma once

#include <cstdint>

// The analyser library's marker for a double that holds no value: the largest double.
// Older files also carry the largest float, which reads as no value too.
namespace k220 {

// The marker itself (1.7976931348623157e308).
double NoValue();

// True at or above the largest double, or for exactly the largest float; NaN is a value here.
bool IsNoValue(double x);

// Stores the marker into *out.
void SetNoValue(double* out);

// Integrates (order +1, +2) or derives (order -1, -2) a sine's amplitude and phase at the angular
// frequency omega. The phase in degrees moves by order x 90 (the other way when phaseLags is false)
// and is wrapped into (-180, 180]. Order 0 changes nothing. An omega that is not above the
// smallest normal double, or is no value, sets both to no value and fails; other orders fail
// with the amplitude as it is and the phase only wrapped.
bool IntegrateAmplitudePhase(double& amplitude, double& phase, double omega, int32_t order, bool phaseLags);

} // namespace k220
