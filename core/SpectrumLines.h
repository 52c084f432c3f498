#pragma once

#include "core/NumericUtils.h"

#include <cstdint>

// The names under which the band evaluation of spectra knows the line arithmetic of
// NumericUtils.

// +1 gives 1, +2 gives 2, -1 gives 3, -2 gives 4, any other order 0.
inline int32_t IntegrationModeFromOrder(int32_t order) {
    return AngularScalingKind(order);
}
// Line i at f = firstHz + i x stepHz: mode 1 divides by 2 pi f, 2 by (2 pi f)^2, 3 multiplies by
// 2 pi f, 4 by (2 pi f)^2; dividing turns a line at f <= 0 into 0; mode 0 changes nothing.
inline void IntegrateSpectrumLines(double firstHz, double stepHz, int32_t mode, int32_t count, float* lines) {
    ScaleByAngularFrequency(firstHz, stepHz, mode, count, lines);
}
// The square root of the sum of the squares of lines first to last divided by the noise-bandwidth
// factor; false when the lines are missing or the range lies outside them.
inline bool BandRms(const float* lines, int32_t count, int32_t first, int32_t last, float noiseBandwidth,
                    float& value) {
    return RmsOfRangeWithDivisor(lines, count, first, last, noiseBandwidth, value);
}
// The largest of lines first to last (last clamped to count - 1); false when the lines are
// missing, first is negative or the range is empty.
inline bool SpectrumLinesMax(const float* lines, int32_t count, int32_t first, int32_t last, float& value) {
    return FloatRangeMax(lines, count, first, last, value);
}
