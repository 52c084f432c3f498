#pragma once

#include "app/ribbon/AddCellEntries.h"

#include <vector>

class CDBChild;
class I_DB_TreeItem;

// The enabled flag of each entry by the window's create-cell rule for its command id. The
// items are the window's tree selection, which the rule reads. False, the list unchanged,
// without a window, list or selection, or for an empty selection.
bool SetAddCellEntriesEnabled(CDBChild* window, std::vector<AddCellEntry>* list,
                              const std::vector<I_DB_TreeItem*>* items);

// The data cells among the items (the items themselves, not the cells below branches) can be
// drawn together in one graph: at least two, and of kinds and units one graph can hold.
bool CanCreateMultigraph(const std::vector<I_DB_TreeItem*>& items);
