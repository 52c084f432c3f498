#pragma once

#include <cstdint>
#include <vector>

class CDataCell;
class CMyTree;

// The type code that a typed create command makes; 0 for another id.
int32_t CellTypeOfCreateCommand(uint32_t id);

// Copies of a new cell for the other inputs of its two- or three-axis measuring point: the
// cell becomes input A or X and is stored again, each copy (B, or Y and Z) is stored, shown in
// the tree and appended to the copies. False, nothing changed, on a one-axis point, without a
// point, or when a copy cannot be made.
bool CreateCellsForOtherInputs(CDataCell* cell, CMyTree* tree, std::vector<CDataCell*>& copies);
