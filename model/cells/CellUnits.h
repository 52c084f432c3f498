#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <string>

// The fixed units of the cell model. The constants themselves are the unit table's
// (k220::UnitMmPerS, UnitG, UnitMicrometre, UnitCelsius, UnitVolt, UnitRpm, UnitPascal, ...).

// The unit of a new cell of the type: mm/s, g, µm, °C, V, RPM or Pa by type; the undefined unit
// for the types whose record holds no unit field.
k220::PhysicalUnit GetDefaultCellUnit(int32_t dataType);

// The name under which the cloud workspace knows the unit: the first of its eight names whose
// unit equals this one (UnitsEqual), else the unit's 8-bit symbol text.
std::string GetCloudUnitName(const k220::PhysicalUnit& unit);
