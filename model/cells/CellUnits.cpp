#include "model/cells/CellUnits.h"

#include <array>
#include <utility>

using namespace k220;

PhysicalUnit GetDefaultCellUnit(int32_t dataType) {
    switch (dataType) {
    case 1:
    case 7:
    case 13:
    case 30:
    case 35:
    case 36:
    case 39:
    case 47:
    case 49:
    case 50:
        return UnitMmPerS;
    case 2:
    case 8:
    case 9:
    case 10:
    case 14:
    case 15:
    case 29:
    case 37:
    case 38:
    case 40:
    case 44:
    case 45:
    case 48:
        return UnitG;
    case 5:
    case 12:
    case 17:
    case 27:
    case 34:
    case 42:
        return UnitMicrometre;
    case 3:
        return UnitCelsius;
    case 4:
    case 43:
        return UnitVolt;
    case 6:
    case 11:
    case 41:
        return UnitRpm;
    case 33:
        return UnitPascal;
    default:
        return UnitNone;
    }
}

std::string GetCloudUnitName(const PhysicalUnit& unit) {
    // Searched in this order: the first equal unit names the cell's unit.
    static const std::array<std::pair<PhysicalUnit, const char*>, 8> names{{
        {UnitG, "g-force"},
        {UnitMPerS2, "m/s^2"},
        {UnitMmPerS, "mm/s"},
        {UnitMicrometre, "um"},
        {UnitInch, "in"},
        {UnitCelsius, "deg C"},
        {UnitFahrenheit, "deg F"},
        {UnitRpm, "rpm"},
    }};
    for (const auto& [known, name] : names)
        if (UnitsEqual(unit, known))
            return name;
    return GetUnitDisplayTextA(unit);
}
