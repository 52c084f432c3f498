#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The lists of data-cell types that the "Add Data Cell" menus offer, in their fixed order.

struct AddCellEntry {
    uint32_t id = 0;
    QString text;
    int enabled = 1;
};

// The main list; "Binary Input" only for an online database, "Txt" only with the setting
// "SpecialFnAllowed".
void FillAddCellTypeList(std::vector<AddCellEntry>& list, bool onlineDatabase);
// The density and the min/max list; the online flag is taken and ignored.
void FillDensityCellTypeList(std::vector<AddCellEntry>& list, bool onlineDatabase = false);
void FillMinMaxCellTypeList(std::vector<AddCellEntry>& list, bool onlineDatabase = false);
