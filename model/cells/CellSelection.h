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

// --- The rest of the common values and tests of the properties dialog's pages ---
// Each follows the common-value rule above unless its comment says otherwise.
namespace k220 {
struct PhysicalUnit;
}

// The amplitude-phase "Order/Frequency" value (0); null entries are skipped.
bool CommonOrderFrequencyValue(const CellSelection& cells, double& value);
bool CommonFrfResultType(const CellSelection& cells, int32_t& type);   // 0
bool CommonFreqMin(const CellSelection& cells, float& hz);             // -1
bool CommonDuration(const CellSelection& cells, float& seconds);       // -1
bool CommonLines(const CellSelection& cells, int32_t& lines);          // -1
bool CommonFreqMax(const CellSelection& cells, float& hz);             // -1
bool CommonOctaveRange(const CellSelection& cells, int32_t& range);    // 0
bool CommonOctaveResolution(const CellSelection& cells, int32_t& res); // 0
bool CommonFreqWeighting(const CellSelection& cells, int32_t& weight); // -1
// Every cell has the switch (0).
bool CommonCsvExport(const CellSelection& cells, int32_t& value);
bool CommonFrequencyType(const CellSelection& cells, int32_t& type); // 0
bool CommonTrackFreqMax(const CellSelection& cells, float& hz);      // -1
bool CommonOrderCount(const CellSelection& cells, int32_t& orders);  // -1
bool CommonOrders(const CellSelection& cells, int32_t& orderSet);    // 0
bool CommonOverlap(const CellSelection& cells, float& percent);      // -1
// Both also answer false unless the first cell's database is an online database.
bool CommonPulsesPerRotation(const CellSelection& cells, double& pulses); // -1
bool CommonTachoTrigLevel(const CellSelection& cells, float& volts);      // -1
bool CommonBandRange(const CellSelection& cells, float& hz);              // -1
bool CommonSamplingFreq(const CellSelection& cells, int32_t& hz);         // -1
// Null entries are skipped; cells whose factors differ answer false with 0.
bool CommonResolutionFactor(const CellSelection& cells, int32_t& factor);
bool CommonLevelAveraging(const CellSelection& cells, int32_t& type);  // 0
bool CommonSpeedChannel(const CellSelection& cells, int32_t& channel); // -1
// Offered for static cells (0).
bool CommonStatExport(const CellSelection& cells, int32_t& value);
bool CommonTrigControl(const CellSelection& cells, int32_t& control); // 0
bool CommonTrigCount(const CellSelection& cells, int32_t& count);     // -1
// Compared with UnitsEqual; the undefined unit.
bool CommonUnit(const CellSelection& cells, k220::PhysicalUnit& unit);
bool CommonVfdFreqMax(const CellSelection& cells, float& hz); // -1
bool CommonVfdFreqMin(const CellSelection& cells, float& hz); // -1
// 0 for a cell without the parameter; -1 (still true) when the types differ.
bool CommonDetectType(const CellSelection& cells, int32_t& type);
// Window 0 or 1 (0).
bool CommonWindowType(const CellSelection& cells, int32_t index, int32_t& type);
// The route settings of cells that can be on a route.
bool CommonRouteIntervalSize(const CellSelection& cells, int32_t& count); // -1
bool CommonRouteIntervalType(const CellSelection& cells, int32_t& type);  // 0
bool CommonTransferToRoute(const CellSelection& cells, int32_t& toRoute); // 0
// Manual-entry codes 0 not set, 2 no, 3 yes; 1 stands for cells that differ and for a cell
// that cannot be on a route or entered by hand (false). A common 0 reads 2.
bool CommonManualEntry(const CellSelection& cells, int32_t& entry);

// False for an empty selection; else every cell's unit is of the first one's quantity.
bool SameUnitQuantity(const CellSelection& cells);
// Every cell with a unit has a free-text unit; false at a null entry, true when empty.
bool AllUnitsFreeText(const CellSelection& cells);
// Every unit equals the first one's; false at a null entry, true when empty.
bool AllUnitsEqual(const CellSelection& cells);
// Every cell is a static cell that takes value limits; false when empty.
bool AllSupportValueLimits(const CellSelection& cells);
bool AnyBalancing(const CellSelection& cells);
bool AnyImage(const CellSelection& cells);
bool AnyOfType(const CellSelection& cells, int32_t dataType);

// What a cell's kind allows. Balancing and file cells are never sent to an instrument's route;
// static single-value cells can be read by hand; the overall, DC, VFD bearing, demodulated
// overall, manual, sound level, IR temperature, Smax (plain and complex), speed and processed
// speed cells take value limits.
bool CanBeOnRoute(const CDataCell& cell);
bool SupportsManualEntry(const CDataCell& cell);
bool SupportsValueLimits(const CDataCell& cell);

// The names the data cell model gives the queries above.
inline bool CommonTemplate(const CellSelection& cells, int32_t& subtype) {
    return CommonTypeAndSubtype(cells, subtype);
}
inline bool CommonInput(const CellSelection& cells, int32_t index, int32_t& position) {
    return CommonSensorPosition(cells, index, position);
}
inline bool AllHaveInput(const CellSelection& cells) {
    return AllHaveOneSensorPosition(cells);
}
inline bool AllHaveInputPair(const CellSelection& cells) {
    return AllHaveTwoSensorPositions(cells);
}
inline bool CommonPointType(const CellSelection& cells, int32_t& type) {
    return CommonParentKind(cells, type);
}
// Unlike AllUnitEditable, false for an empty selection.
bool AllUnitsEditable(const CellSelection& cells);
