#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>

// The detection type that spectra of the unit's quantity show by default: the program
// settings "DetectType_Disp", "DetectType_Vel" and "DetectType_Acc" for displacement,
// velocity and acceleration; 0 for every other quantity (an undefined unit among them).
int32_t GetDefaultDetectType(const k220::PhysicalUnit& unit);

// The detection type a new band or pack of the unit's quantity gets: those settings for the
// three vibration quantities, 1 (RMS) for any other quantity or a setting outside 1 to 9.
int32_t GetDefaultDetectTypeForUnit(const k220::PhysicalUnit& unit);
inline int32_t GetDefaultDetectionType(const k220::PhysicalUnit& unit) {
    return GetDefaultDetectTypeForUnit(unit);
}
