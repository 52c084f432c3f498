#pragma once

// The copies that rate what they store against the cell's limits: octave bands against the
// level ranges of the cell's threshold pack, orders against its order packs, ultrasound levels
// by the zone their value lies in. 0 when the setup is missing or a check fails before the
// entries, else 1.
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>
#include <vector>

class CDataCell;
class I_InfoWnd;

namespace k220 {
class DataBuffer;
struct MeasSetup;
} // namespace k220

// One level of a cell's limits: its value range in r.m.s., its severity id and rank (higher is
// more severe).
struct LimitLevel {
    double low = 0.0;
    double high = 0.0;
    int32_t severityId = 0;
    int32_t rank = 0;
};
// The levels of the cell's one threshold pack whose severity the database knows; empty (false)
// when the cell has no such single pack.
bool GetLimitLevelList(const CDataCell& cell, std::vector<LimitLevel>& out);

// Octave spectra; the cell's severity is raised to the highest level a band reached.
int CopyOctave(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
               TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Order analyses in the cell's unit; the cell takes the most severe level of the records.
int CopyOrderAnalysis(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                      TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
int CopyUltrasound(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
