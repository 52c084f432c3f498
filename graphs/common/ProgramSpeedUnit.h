#pragma once

#include "core/k220/PhysicalUnit.h"
#include "settings/UserGlobalSettings.h"

// The program's speed unit; Hz while it is unset.
inline k220::PhysicalUnit ProgramSpeedUnit() {
    const k220::PhysicalUnit unit = g_UserGlobalSettings.Speed;
    return k220::IsUnitUndefined(unit) ? k220::UnitHz : unit;
}
