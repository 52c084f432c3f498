#pragma once

// The copies of two-channel and complex measurements: amplitude and phase pairs (APS and
// complex Smax) in the cell's unit, phase shifts as measured, shaft centre-line gaps and
// filtered orbits.
// Non-zero on success; 0 when the setup is missing or a check fails.
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>

class CDataCell;
class I_InfoWnd;

namespace k220 {
class DataBuffer;
struct MeasSetup;
} // namespace k220

int CopyAps(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
            TransferMessageList& messages);
int CopySmaxComplex(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                    TransferMessageList& messages);
int CopyPhaseShift(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages);
// Orbits: one record of both channels' samples per entry, in the cell's unit.
int CopyOrbit(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
              TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
// Filtered orbits: one record of up to 11 orders of both channels per entry, in the cell's unit.
int CopyFilteredOrbit(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                      TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
int CopyCenterLine(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages);
