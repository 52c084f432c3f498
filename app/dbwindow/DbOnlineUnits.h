#pragma once

// The unit dialogs of the database window: which dialog each unit command opens, and the
// guard around it (app/dbwindow/DbOnlineUnits.cpp). The handlers are members of CDBChild.
#include <cstdint>

// The unit types of the T516 family, whose dialog may offer to restart a running collection.
inline bool IsT516FamilyType(int unitType) {
    return unitType == 1 || unitType == 4;
}
