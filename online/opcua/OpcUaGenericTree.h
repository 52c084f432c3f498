#pragma once

#include "online/opcda/OpcTree.h"

#include <vector>

class CBranch;
class CDataCell;
class I_Db;

// What the tree build of the generic OPC UA units made, in selection order.
struct UaGenericTreeResult {
    std::vector<CBranch*> branches; // one per unit whose branch was stored
    std::vector<CDataCell*> cells;  // the manual cells stored, all branches together
    int refused = 0;                // branches and cells that could not be stored (not filed)
};

// The branches and manual cells of generic OPC UA units from the selection list of the generic
// item dialog (one entry per unit, each item a path of the unit's node tree, its chosen flag
// and its unit of measurement): per entry a branch of type 3 under the tree root, named after
// the unit and bound to it, and under it a manual cell per chosen item with one OPC line of
// type 1 (the path), the item's unit and the default regulator. Everything is stored at once;
// a branch that cannot be stored is deleted and nothing is made below it, a cell that cannot be
// stored is deleted and not filed. The caller refreshes its tree window afterwards.
UaGenericTreeResult CreateUaGenericTree(I_Db* db, const OpcGenericConfig& selection);
