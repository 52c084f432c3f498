#pragma once

#include <vector>

class CDataCell;
class I_DB_TreeItem;
class I_TreeItem;

// The tree speed of the item in Hz; the largest double when the tree gives none.
double GetItemSpeedHz(I_TreeItem* item);
// Appends the fault-source cells below the item in CollectCells order; false without an item or
// a list.
bool CollectDelvanCells(I_DB_TreeItem* item, std::vector<CDataCell*>* list);
