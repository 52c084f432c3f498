#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

// Frequency-axis unit codes of spectra and order analyses: 1 Hz, 2 RPM, 3 CPS, 4 CPM,
// 5 orders (multiples of the rotational frequency), 6 no unit.

// Codes 1 to 4 as their table units without prefix; any other code the undefined unit.
k220::PhysicalUnit MakeStandardUnit(int32_t code);

// Converts a frequency-axis value in place. False, the value unchanged, for a code outside 1 to
// 6. Orders need the rotational frequency: when it is unknown (the largest double) or 0, the
// value becomes the largest double and the result is false.
bool ConvertValueBetweenUnits(double* value, int32_t fromCode, int32_t toCode, double rotationHz);

// Time-axis codes 1 and 2, one unit of code 2 being 1000 of code 1. True for a target of 1 or
// 2 (a value already in the target's unit stays), false for any other target.
bool ConvertTimeAxisValue(double* value, int32_t fromCode, int32_t toCode);
// value = reference x 10^(value / 20); false, the value unchanged, for a reference of 0.
bool DecibelToLinear(double* value, double reference);

// The units offered in unit choosers: CPS, Hz, CPM, RPM, g, m/s², mm/s, ips, mm, µm, in, mil,
// V, mV, A, mA, MW, kW, W, MPa, kPa, Pa, bar, atm, psi, N, °C, K, °F, %. The list is cleared
// first.
void FillStandardUnitList(std::vector<k220::PhysicalUnit>& list);
// The standard units, in their order, of the quantity that the measurement system (0 metric,
// 1 imperial, 2 any) allows. The list is cleared first.
void FillStandardUnitsOfQuantity(int32_t quantity, int32_t system, std::vector<k220::PhysicalUnit>& list);
// The same for the program's units system.
void FillStandardUnitsOfQuantity(int32_t quantity, std::vector<k220::PhysicalUnit>& list);
// The units of sensors: g, m/s², mm/s, ips, µm, mil, V, mV, A, mA, W, kW, MW, Pa, kPa, N, °C,
// K, °F, Hz, RPM, %. The list is cleared first.
bool FillSensorUnitList(std::vector<k220::PhysicalUnit>& list);
// The name the sensor dialogs use.
inline bool FillSensorUnitChoices(std::vector<k220::PhysicalUnit>& list) {
    return FillSensorUnitList(list);
}
// Appends the linear speeds of the measurement system: 0 metric m/min, m/s; 1 imperial fpm,
// ips; 2 all four; nothing for any other value.
void AddVelocityUnits(int32_t system, std::vector<k220::PhysicalUnit>& list);
// The first standard unit whose text is exactly `text` (case-sensitive); false, out unchanged,
// when none is.
bool FindStandardUnitByText(const QString& text, k220::PhysicalUnit* out);
// The standard units, in their order, that belong to the measurement system (2: any) or to
// both systems and that `from` converts into: the same quantity, or one or two integrations
// (differentiations) away when allowed.
void FilterCompatibleUnits(const k220::PhysicalUnit* from, int32_t system,
                           std::vector<k220::PhysicalUnit>& list, bool viaIntegration,
                           bool viaDifferentiation);
