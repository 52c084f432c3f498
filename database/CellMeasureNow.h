#pragma once

#include <cstdint>

class CDataCell;
class I_Db;
struct MeasValue;

// The stored current value of a cell with its state and the state's time (program time, 0
// without a state): the value reader and the state time together. False when the value
// cannot be read.
bool RequestCellMeasureNow(I_Db* db, CDataCell* cell, int32_t& state, MeasValue& value, double& stateTimeMs);
