#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <string>
#include <vector>

// The program-wide front of the unit operations: equal units always convert, a failed
// conversion gives no value, and units made from a user's free text.

// GetUnitConversion finds a factor and an offset from `from` to `to`.
bool CanConvertUnits(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to);
// value = factor x value + offset; equal units leave it and succeed, a failure leaves it too.
bool ConvertUnitValue(double& value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to);
// The converted value, DBL_MAX (no value) when there is no conversion.
double ConvertedUnitValue(double value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to);
inline double GetConvertedUnitValue(double value, const k220::PhysicalUnit& from,
                                    const k220::PhysicalUnit& to) {
    return ConvertedUnitValue(value, from, to);
}
// The factor alone; 1 for equal units.
bool GetUnitConversionFactor(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to, double& factor);
// Equal, or one or two integration or derivation steps apart when allowIntegration is set.
bool UnitsCompatible(const k220::PhysicalUnit& a, const k220::PhysicalUnit& b, bool allowIntegration);
bool UnitListContains(const std::vector<k220::PhysicalUnit>& units, const k220::PhysicalUnit& unit);
// A free-text unit: the name in the ANSI code page, cut to 19 bytes.
k220::PhysicalUnit MakeCustomUnit(const QString& name);
QString UnitToText(const k220::PhysicalUnit& unit);
// The 8-bit form (Windows-1252 symbols); a free text ends at its first NUL.
std::string UnitToNarrowText(const k220::PhysicalUnit& unit);
