#include "core/PhysicalUnitUtils.h"

#include <algorithm>
#include <cfloat>

bool CanConvertUnits(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    double factor = 1.0;
    double offset = 0.0;
    return k220::GetUnitConversion(from, to, factor, offset);
}

bool ConvertUnitValue(double& value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    if (k220::UnitsEqual(from, to))
        return true;
    double factor = 1.0;
    double offset = 0.0;
    if (!k220::GetUnitConversion(from, to, factor, offset))
        return false; // untouched, even a -0.0 that 1 x value + 0 would turn into +0.0
    value = factor * value + offset;
    return true;
}

double ConvertedUnitValue(double value, const k220::PhysicalUnit& from, const k220::PhysicalUnit& to) {
    return ConvertUnitValue(value, from, to) ? value : DBL_MAX;
}

bool GetUnitConversionFactor(const k220::PhysicalUnit& from, const k220::PhysicalUnit& to, double& factor) {
    if (k220::UnitsEqual(from, to)) {
        factor = 1.0;
        return true;
    }
    return k220::GetUnitConversionFactor2(from, to, factor);
}

bool UnitsCompatible(const k220::PhysicalUnit& a, const k220::PhysicalUnit& b, bool allowIntegration) {
    return k220::UnitsEqual(a, b) || k220::AreUnitsCompatible(&a, &b, allowIntegration, allowIntegration);
}

bool UnitListContains(const std::vector<k220::PhysicalUnit>& units, const k220::PhysicalUnit& unit) {
    return std::any_of(units.begin(), units.end(),
                       [&](const k220::PhysicalUnit& u) { return k220::UnitsEqual(u, unit); });
}

k220::PhysicalUnit MakeCustomUnit(const QString& name) {
    k220::PhysicalUnit unit;
    k220::SetFreeTextUnit(unit, name);
    return unit;
}

QString UnitToText(const k220::PhysicalUnit& unit) {
    return k220::GetUnitDisplayText(unit);
}

std::string UnitToNarrowText(const k220::PhysicalUnit& unit) {
    return k220::GetUnitDisplayTextA(unit);
}
