#pragma once

#include "model/cells/MeasParamBlock.h"

#include <cstdint>
#include <vector>

class CDataCell;
class I_DB_TreeItem;
class I_TreeItem;

// The tree speed of the item in Hz; the largest double when the tree gives none.
double GetItemSpeedHz(I_TreeItem* item);
// Appends the fault-source cells below the item in CollectCells order; false without an item or
// a list.
bool CollectDelvanCells(I_DB_TreeItem* item, std::vector<CDataCell*>* list);

// The sensor position 0 to 6 that a cell's parameter block names for its first (index 0) or
// second (index 1) input: the input code stored for the block's cell type, 0 for a type without
// that input.
int32_t GetCellSensorPosition(const MeasParamBlock& block, int32_t index);
