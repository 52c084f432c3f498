#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

class I_DB_TreeItem;
class I_TreeItem;

// A frequency mark of the machine tree as the spectrum labels use it: type 0 general, 1 gear,
// 2 blade; a frequency in the unit (undefined: a multiple of the speed) with its text, and the
// branch whose mark it is.
struct MachineLabelRow {
    int32_t type = 0;
    double frequency = 0;
    k220::PhysicalUnit unit{};
    QString text;
    I_DB_TreeItem* item = nullptr; // not owned
};

// The rows of the item's marks and its ancestors' (a nearer mark hides one of the same name or
// id), marks of other groups left out. False for an item that is not a branch.
bool CollectMachineLabelRows(I_TreeItem* item, std::vector<MachineLabelRow>& rows);
