#pragma once

#include <QString>

#include <cstdint>
// --- CTC ---
#include <map>
// --- end CTC ---

class CBranch;
class CDataCell;
class ITreeWindowSink;
class Nimbet_Unit;
// --- CTC ---
class CCTC_Unit;
struct CTCSensorEntry;
// --- end CTC ---

// The cells of one axis of a Nimbet sensor of the sampling rate under the point, each named
// with the prefix and "_" when the prefix is not empty; false as soon as one cannot be stored.
bool CreateNimbetAxisCells(CBranch* point, int32_t position, const QString& prefix, uint32_t rate);
// Names the cell, gives it the sensor position, stores it and hangs it under the point; a cell
// that cannot be stored is destroyed and the result is false.
bool AttachNimbetAxisCell(CBranch* point, CDataCell* cell, int32_t position, const QString& prefix);

struct WirelessTreeResult {
    bool ok = false;
    QString error;         // "#Err get sensors" when the gateway gave no sensors
    int branchesMade = 0;  // the unit branch and points stored
    int pointsSkipped = 0; // existing by name, or whose branch could not be stored
};

// The unit branch under the root (found or made by the unit's name) with a three-axis point per
// sensor of the unit's table that has none yet, its X, Y and Z axis cells, Battery and
// Temperature. A branch that cannot be stored is deleted and nothing is made below it.
WirelessTreeResult BuildNimbetTree(Nimbet_Unit* unit, CBranch* root, ITreeWindowSink* window);

// --- CTC ---
// The cells of one axis of a CTC sensor (its frequency mode and samples) under the point, each
// named with the prefix and "_" when the prefix is not empty; false as soon as one cannot be
// stored.
bool CreateCtcAxisCells(CBranch* point, int32_t position, CTCSensorEntry entry, const QString& prefix);
// As AttachNimbetAxisCell, with the default regulator applied before the cell is stored.
bool AttachCtcAxisCell(CBranch* point, CDataCell* cell, int32_t position, const QString& prefix);
// The unit branch under the root (found by the unit's name, made with newBranchName) with a
// point per WS200 or WS300 sensor of the table that has none yet ("%d %s" of serial and part
// number), its axis cells, Battery and Temperature. A branch that cannot be stored is deleted
// and nothing is made below it.
WirelessTreeResult BuildCtcTree(CCTC_Unit* unit, const std::map<uint32_t, CTCSensorEntry>& sensors,
                                const QString& newBranchName, CBranch* root, ITreeWindowSink* window);
// --- end CTC ---
