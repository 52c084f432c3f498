#pragma once

#include "core/k220/PhysicalUnit.h"

class CDataCell;

// The unit in which values of the unit are shown: the "Unit_v2" preference of its quantity (for
// frequencies "Speed" for static cells, "Frequency" otherwise), a free text unit itself, and for
// a quantity without a preference the cell's own unit, or the undefined unit without a cell.
k220::PhysicalUnit ResolveDisplayUnit(const k220::PhysicalUnit* unit, const CDataCell* cell);
// The display unit of the cell's own unit; the undefined unit for a null cell.
k220::PhysicalUnit GetCellDisplayUnit(const CDataCell* cell);
