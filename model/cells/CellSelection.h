#pragma once

#include <QString>

#include <cstdint>
#include <vector>

class CDataCell;

// Queries over the cells selected in the properties dialog (in the order the user selected
// them): whether all of them have a kind or a parameter, and the value they agree on. They read
// the cells and change nothing. A null entry counts as a cell that has nothing, except where a
// query says it is skipped.
//
// A common-value query answers false when not every cell has the parameter (the value is then
// the query's sentinel); true with the first cell's value when all agree, true with the sentinel
// when they differ. Floats that are not numbers never agree.
using CellSelection = std::vector<CDataCell*>;

// Kind tests; empty selections answer true.
bool AllBalancing(const CellSelection& cells);
bool AllFreqResponse(const CellSelection& cells);
// Null entries are skipped.
bool AllOfType(const CellSelection& cells, int32_t dataType);
bool AllUnitEditable(const CellSelection& cells);
// Null entries are skipped.
bool AllSupportOnline(const CellSelection& cells);
// Kind tests; empty selections answer false.
bool AllCenterLine(const CellSelection& cells);
bool AllDynamic(const CellSelection& cells);
bool AllImage(const CellSelection& cells);
bool AllThermalImage(const CellSelection& cells);
bool AllOctaveSpec(const CellSelection& cells);
bool AllSingleValue(const CellSelection& cells);
bool AllSpecType(const CellSelection& cells);
bool AllStatic(const CellSelection& cells);
bool AllHaveOneSensorPosition(const CellSelection& cells);
bool AllHaveTwoSensorPositions(const CellSelection& cells);
// Some cell is a cepstrum (type 47).
bool AnyCepstrum(const CellSelection& cells);
// Some cell holds stored data.
bool AnyHasData(const CellSelection& cells);

// Common values; the sentinel follows each name.
bool CommonAveragesCount(const CellSelection& cells, int32_t& count);       // -1
bool CommonSpecAverageType(const CellSelection& cells, int32_t& type);      // 0
bool CommonValueAverageType(const CellSelection& cells, int32_t& type);     // 0
bool CommonInputChannel(const CellSelection& cells, int32_t& input);        // -1
bool CommonDetectType2(const CellSelection& cells, int32_t& type);          // 0
bool CommonEnvDetectType(const CellSelection& cells, int32_t& type);        // 0
bool CommonSignalComponent(const CellSelection& cells, int32_t& component); // -1
bool CommonDensInterval(const CellSelection& cells, int32_t& ratio);        // -1
bool CommonDensBands(const CellSelection& cells, int32_t& bands);           // -1
bool CommonAccumDuration(const CellSelection& cells, int32_t& seconds);     // -1
bool CommonVornicFreq(const CellSelection& cells, float& hz);               // -1
bool CommonEnvFreqMax(const CellSelection& cells, float& hz);               // -1
bool CommonEnvFreqMin(const CellSelection& cells, float& hz);               // -1
bool CommonExtraFreq(const CellSelection& cells, float& hz);                // -1
bool CommonDelvanFreqLow(const CellSelection& cells, float& hz);            // -1
bool CommonDelvanFreqHigh(const CellSelection& cells, float& hz);           // -1

// The type code of all cells; -1 when they differ, 0 for an empty selection.
int32_t CommonDataType(const CellSelection& cells);
// False (subtype -1) for an empty selection or different types; else true with the first
// cell's subtype, or -1 when the subtypes differ.
bool CommonTypeAndSubtype(const CellSelection& cells, int32_t& subtype);
// The branch type of the cells' parents (0 for a parent that is not a branch); false with 0
// when they differ or the selection is empty.
bool CommonParentKind(const CellSelection& cells, int32_t& kind);
// The input of channel 0 or 1 of all cells, or 0 when they differ; false with 0 for an empty
// selection.
bool CommonSensorPosition(const CellSelection& cells, int32_t index, int32_t& position);
// False with "---" when the names differ or the selection is empty.
bool CommonName(const CellSelection& cells, QString& name);
// The AC (which 1) or DC (which 0) switch of recording channel 0 to 3: state 1 on in every
// cell, 2 off in every cell, 0 when they differ. False with 0 when a cell is not a recording
// cell, the channel is out of range or the selection is empty.
bool CommonRecordChannelFlag(const CellSelection& cells, int32_t channel, int32_t which, int32_t& state);
