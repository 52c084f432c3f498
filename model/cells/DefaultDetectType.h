#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>

// The detection type that spectra of the unit's quantity show by default: the program
// settings "DetectType_Disp", "DetectType_Vel" and "DetectType_Acc" for displacement,
// velocity and acceleration; 0 for every other quantity (an undefined unit among them).
int32_t GetDefaultDetectType(const k220::PhysicalUnit& unit);
