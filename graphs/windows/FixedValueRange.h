#pragma once

#include "core/k220/PhysicalUnit.h"

class CDataCell;

// The top of the fixed value range of the "FixScaleY…" settings for a cell shown in a unit:
// an envelope cell by acceleration and voltage, other cells by acceleration, velocity and
// displacement; false for other quantities. The range runs from 0 to the top.
bool GetFixedValueTop(const CDataCell& cell, const k220::PhysicalUnit& unit, double& top);
