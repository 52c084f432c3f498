#pragma once

#include <cstdint>

class CDataCell;
class I_Db;
class I_TreeItem;

// A new empty cell of the kinds that the window builds from a type code (typed commands,
// templates and predefined measurements), with the class's defaults, under the parent but not
// in its child list; null for the types made otherwise (3, 11, 12, 13, 15, 16, 17, 20, 21, 22,
// 44, 45) and for any code outside 1 to 50. The caller owns the cell.
CDataCell* CreateCellOfType(int32_t dataType, I_Db* db, I_TreeItem* parent);
