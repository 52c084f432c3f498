/*
 * Maps the quantity of a unit to a detection type from the user settings; the second function
 * builds on the first.
 */
#include "model/cells/DefaultDetectType.h"

#include "settings/UserGlobalSettings.h"

namespace {

// Quantities of the unit table.
constexpr int32_t kDisplacement = 2;
constexpr int32_t kVelocity = 3;
constexpr int32_t kAcceleration = 4;

} // namespace

int32_t GetDefaultDetectType(const k220::PhysicalUnit& unit) {
    switch (k220::GetUnitQuantity(unit)) {
    case kDisplacement:
        return g_UserGlobalSettings.DetectType_Disp;
    case kVelocity:
        return g_UserGlobalSettings.DetectType_Vel;
    case kAcceleration:
        return g_UserGlobalSettings.DetectType_Acc;
    default:
        return 0;
    }
}

int32_t GetDefaultDetectTypeForUnit(const k220::PhysicalUnit& unit) {
    const int32_t setting = GetDefaultDetectType(unit);
    // The 0 given for other quantities fails this test too, so it needs no case of its own.
    return setting >= 1 && setting <= 9 ? setting : 1;
}
