/*
 * Translates between physical units and the small band unit codes, and gives the codes their shown
 * text. The two directions are not symmetric: code 6 has a text, but GetBandUnitCode never returns
 * it.
 */
#include "model/cells/BandUnitCodes.h"

#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrUnits.h"
#include "settings/UserGlobalSettings.h"

int32_t GetBandUnitCode(const k220::PhysicalUnit& unit) {
    if (k220::UnitsEqual(unit, k220::UnitHz))
        return 1;
    if (k220::UnitsEqual(unit, k220::UnitCpm))
        return 4;
    if (k220::UnitsEqual(unit, k220::UnitRpm))
        return 2;
    if (k220::UnitsEqual(unit, k220::UnitCps))
        return 3;
    if (k220::IsUnitUndefined(unit))
        return 5;
    return 0;
}

QString GetBandUnitText(int32_t code) {
    switch (code) {
    case 1:
        return UnitToText(k220::UnitHz);
    case 2:
        return UnitToText(k220::UnitRpm);
    case 3:
        return UnitToText(k220::UnitCps);
    case 4:
        return UnitToText(k220::UnitCpm);
    case 5:
        return g_strUnits.xOrd;
    case 6:
        return UnitToText(k220::UnitMillisecond);
    default:
        return QString();
    }
}

int32_t ClassifyGlobalUnitQuantity() {
    const int32_t code = GetBandUnitCode(g_UserGlobalSettings.Frequency);
    // Both 0 (unknown unit) and 5 (undefined unit) become 1 here, so callers get a real frequency
    // unit from 1 to 4.
    return code >= 1 && code <= 4 ? code : 1;
}
