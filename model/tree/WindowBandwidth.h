#pragma once

#include <cstdint>

// The equivalent noise bandwidth of an FFT window type, in bins: 1.5 for type 2, 3.7693699432470793
// for type 5, 1.0 for every other type.
double GetWindowNoiseBandwidth(int32_t windowType);
// The same table in single precision.
float GetWindowNoiseBandwidthF(int32_t windowType);
// The factor by which the spectrum reduction values divide their energy.
inline float GetWindowEnergyFactor(int32_t windowType) {
    return GetWindowNoiseBandwidthF(windowType);
}
