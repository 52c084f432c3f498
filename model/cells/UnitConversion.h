#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>

// Frequency-axis unit codes of spectra and order analyses: 1 Hz, 2 RPM, 3 CPS, 4 CPM,
// 5 orders (multiples of the rotational frequency), 6 no unit.

// Codes 1 to 4 as their table units without prefix; any other code the undefined unit.
k220::PhysicalUnit MakeStandardUnit(int32_t code);

// Converts a frequency-axis value in place. False, the value unchanged, for a code outside 1 to
// 6. Orders need the rotational frequency: when it is unknown (the largest double) or 0, the
// value becomes the largest double and the result is false.
bool ConvertValueBetweenUnits(double* value, int32_t fromCode, int32_t toCode, double rotationHz);
