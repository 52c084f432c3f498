#pragma once

#include <cstdint>

class CDataCell;

// What CopyDataTo takes from the source (the tree copy fills it).
struct CopyDataSelection {
    int32_t Mode = 0;    // 0 every entry in [From, To], 1 the one entry nearest to NearTime
    double From = 0;     // program time
    double To = 0;       // program time
    double NearTime = 0; // program time, mode 1
    bool DeleteFromSource = false;
    // The target's state is left as it is, not taken from the source.
    bool KeepTargetSeverity = false;
};

// What MoveDataTo takes from the source (the "Move Data" dialog fills it).
struct MoveDataSelection {
    int32_t Mode = 0;      // 1 the last LastCount entries in time order, 2 the entries from From to To
    int32_t LastCount = 0; // mode 1, at least 1
    double From = 0;       // program time, mode 2
    double To = 0;         // program time, mode 2
    bool DeleteFromSource = false;
};

// Whether the source holds entries that a move with the selection takes, true where they cannot
// be read: after a move that failed, what it left behind. Cells whose data no move takes hold
// none.
bool HoldsEntriesToMove(CDataCell* source, const MoveDataSelection& sel);

// Pastes the bands and limit packs of a spectrum-like source onto the destination (new guids;
// bands the packs need from the source's ancestors become the destination's own with branch id
// 0). Non-zero when copied; nothing changes when the display units or data types differ. The
// caller saves the destination.
int CopyBandsAndLimitPacks(CDataCell* destination, CDataCell* source);
