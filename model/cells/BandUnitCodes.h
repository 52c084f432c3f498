#pragma once

// Band unit codes (1 Hz, 2 RPM, 3 CPS, 4 CPM, 5 orders of the running speed, 6 milliseconds)
// to and from physical units.
#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>

// Hz 1, CPM 4, RPM 2, CPS 3 (without prefix), the undefined unit 5, any other unit 0.
int32_t GetBandUnitCode(const k220::PhysicalUnit& unit);
inline int32_t GetStandardUnitCode(const k220::PhysicalUnit& unit) {
    return GetBandUnitCode(unit);
}

// The shown text of a band unit code; empty for a code outside 1 to 6.
QString GetBandUnitText(int32_t code);
inline QString GetXAxisUnitText(int32_t code) {
    return GetBandUnitText(code);
}

// The band unit code of the frequency unit setting: 1 for any unit but Hz, RPM, CPS or CPM.
int32_t ClassifyGlobalUnitQuantity();
