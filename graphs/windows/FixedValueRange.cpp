/*
 * Picks the stored setting for the top of a fixed amplitude axis by comparing unit quantities, so
 * units that share a quantity share a setting.
 */
#include "graphs/windows/FixedValueRange.h"

#include "model/cells/DataCell.h"
#include "settings/UserGlobalSettings.h"

bool GetFixedValueTop(const CDataCell& cell, const k220::PhysicalUnit& unit, double& top) {
    const int32_t quantity = k220::GetUnitQuantity(unit);
    const auto is = [quantity](const k220::PhysicalUnit& u) { return quantity == k220::GetUnitQuantity(u); };
    const cUserGlobalSettings& s = g_UserGlobalSettings;
    if (cell.IsEnvelope()) {
        if (is(k220::UnitMPerS2))
            top = s.FixScaleYDmdAcc;
        else if (is(k220::UnitVolt))
            top = s.FixScaleYDmdVolt;
        else
            return false;
        // The setting is passed on as stored; after a false result top keeps the caller's value.
        return true;
    }
    // Envelope cells have returned by now, so acceleration reads FixScaleYAcc here and
    // FixScaleYDmdAcc above.
    if (is(k220::UnitMicrometre))
        top = s.FixScaleYDisp;
    else if (is(k220::UnitMmPerS))
        top = s.FixScaleYVel;
    else if (is(k220::UnitMPerS2))
        top = s.FixScaleYAcc;
    else
        return false;
    return true;
}
