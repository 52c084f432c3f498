/*
 * Converts single axis values between integer unit codes and builds the unit lists for choosers.
 * Axis values go through the unit table by way of MakeStandardUnit, except for orders, which are
 * taken through Hz with the rotational frequency. FillStandardUnitList is the common source for
 * the lists by quantity, the search by text and the compatibility filter, so its order carries
 * over to them. The only shared state is the program's units system, read by the shorter overload
 * of FillStandardUnitsOfQuantity.
 */
#include "model/cells/UnitConversion.h"

#include "core/PhysicalUnitUtils.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>

namespace {

constexpr int32_t kOrders = 5;

// f x value + o between two codes other than orders; codes without a table unit (6) and pairs
// the table cannot convert leave the value as it is.
void ConvertPlain(double& value, int32_t fromCode, int32_t toCode) {
    double factor = 1;
    double offset = 0;
    if (!k220::GetUnitConversion(MakeStandardUnit(fromCode), MakeStandardUnit(toCode), factor, offset)) {
        // Set again so that nothing a failed lookup may have written is applied to the value.
        factor = 1;
        offset = 0;
    }
    value = factor * value + offset;
}

} // namespace

// Orders also end up as the undefined unit, so callers must deal with code 5 themselves.
k220::PhysicalUnit MakeStandardUnit(int32_t code) {
    switch (code) {
    case 1:
        return k220::UnitHz;
    case 2:
        return k220::UnitRpm;
    case 3:
        return k220::UnitCps;
    case 4:
        return k220::UnitCpm;
    default:
        return k220::UnitNone;
    }
}

bool ConvertValueBetweenUnits(double* value, int32_t fromCode, int32_t toCode, double rotationHz) {
    if (!value || fromCode < 1 || fromCode > 6 || toCode < 1 || toCode > 6)
        return false;
    // Equal codes leave before the speed is looked at, so orders to orders succeeds even with an
    // unknown speed.
    if (fromCode == toCode)
        return true;
    if (fromCode != kOrders && toCode != kOrders) {
        ConvertPlain(*value, fromCode, toCode);
        return true;
    }
    // A speed of 0 would give infinite orders; it is as unknown as no speed at all.
    if (rotationHz >= DBL_MAX || (toCode == kOrders && rotationHz == 0)) {
        *value = DBL_MAX;
        return false;
    }
    // Goes to Hz first, then divides by the speed: 3000 RPM is 50 Hz, which at 25 Hz is 2 orders.
    if (toCode == kOrders) {
        ConvertPlain(*value, fromCode, 1);
        *value /= rotationHz;
        return true;
    }
    // The way back: 2 orders at 25 Hz are 50 Hz, then 3000 RPM. The work is done in a local copy,
    // and the caller's value is set once at the end.
    double hz = rotationHz * *value;
    ConvertPlain(hz, 1, toCode);
    *value = hz;
    return true;
}

// For a target of 2, any source code other than 2 is treated as code 1 and divided: 250 becomes
// 0.25. For a target of 1, only source code 2 is scaled.
bool ConvertTimeAxisValue(double* value, int32_t fromCode, int32_t toCode) {
    if (!value || (toCode != 1 && toCode != 2))
        return false;
    if (toCode == 1 && fromCode == 2)
        *value *= 1000;
    else if (toCode == 2 && fromCode != 2)
        *value /= 1000;
    return true;
}

// The divisor 20 is the one for amplitudes, not powers: with a reference of 1, 20 dB gives 10 and
// -20 dB gives 0.1. At 0 dB the result is the reference itself.
bool DecibelToLinear(double* value, double reference) {
    if (!value || reference == 0)
        return false;
    *value = reference * std::pow(10.0, *value / 20);
    return true;
}

void FillStandardUnitList(std::vector<k220::PhysicalUnit>& list) {
    using namespace k220;
    list.assign({UnitCps,    UnitHz,         UnitCpm,        UnitRpm,         UnitG,          UnitMPerS2,
                 UnitMmPerS, UnitIps,        UnitMillimetre, UnitMicrometre,  UnitInch,       UnitMil,
                 UnitVolt,   UnitMillivolt,  UnitAmpere,     UnitMilliampere, UnitMegawatt,   UnitKilowatt,
                 UnitWatt,   UnitMegapascal, UnitKilopascal, UnitPascal,      UnitBar,        UnitAtm,
                 UnitPsi,    UnitNewton,     UnitCelsius,    UnitKelvin,      UnitFahrenheit, UnitPercent});
}

// The list is cleared before the search, so a quantity without a match gives an empty list and not
// the old content.
void FillStandardUnitsOfQuantity(int32_t quantity, int32_t system, std::vector<k220::PhysicalUnit>& list) {
    std::vector<k220::PhysicalUnit> all;
    FillStandardUnitList(all);
    list.clear();
    for (const k220::PhysicalUnit& unit : all) {
        if (k220::GetUnitQuantity(unit) == quantity && k220::UnitMatchesCategory(unit, system))
            list.push_back(unit);
    }
}

void FillStandardUnitsOfQuantity(int32_t quantity, std::vector<k220::PhysicalUnit>& list) {
    // The setting is read at each call, so a change takes effect the next time a list is filled.
    FillStandardUnitsOfQuantity(quantity, g_UserGlobalSettings.UnitsSystem, list);
}

// A separate fixed list, not derived from the standard one: a unit added there does not appear
// here. The result is always true.
bool FillSensorUnitList(std::vector<k220::PhysicalUnit>& list) {
    using namespace k220;
    list.assign({UnitG,          UnitMPerS2,    UnitMmPerS,     UnitIps,         UnitMicrometre, UnitMil,
                 UnitVolt,       UnitMillivolt, UnitAmpere,     UnitMilliampere, UnitWatt,       UnitKilowatt,
                 UnitMegawatt,   UnitPascal,    UnitKilopascal, UnitNewton,      UnitCelsius,    UnitKelvin,
                 UnitFahrenheit, UnitHz,        UnitRpm,        UnitPercent});
    return true;
}

// Unlike the fill functions this one does not clear the list or look for duplicates, so a second
// call adds the same units again. For system 2 the metric pair comes first.
void AddVelocityUnits(int32_t system, std::vector<k220::PhysicalUnit>& list) {
    using namespace k220;
    if (system == 0 || system == 2)
        list.insert(list.end(), {UnitMetrePerMinute, UnitMPerS});
    if (system == 1 || system == 2)
        list.insert(list.end(), {UnitFeetPerMinute, UnitIps});
}

bool FindStandardUnitByText(const QString& text, k220::PhysicalUnit* out) {
    std::vector<k220::PhysicalUnit> list;
    FillStandardUnitList(list);
    for (const k220::PhysicalUnit& unit : list) {
        if (UnitToText(unit) == text) {
            // out may be null when the caller only wants to know whether the text is a standard
            // unit.
            if (out)
                *out = unit;
            return true;
        }
    }
    return false;
}

void FilterCompatibleUnits(const k220::PhysicalUnit* from, int32_t system,
                           std::vector<k220::PhysicalUnit>& list, bool viaIntegration,
                           bool viaDifferentiation) {
    FillStandardUnitList(list);
    // Runs from the back, because erasing an entry shifts only those after it, which have been
    // checked already. The test comes before the decrement, so the unsigned index ends cleanly
    // after entry 0.
    for (size_t i = list.size(); i-- > 0;)
        if (!k220::UnitMatchesCategory(list[i], system) ||
            !k220::AreUnitsCompatible(from, &list[i], viaIntegration, viaDifferentiation))
            list.erase(list.begin() + std::ptrdiff_t(i));
}
