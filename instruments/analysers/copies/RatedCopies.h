#pragma once

// The copies that rate what they store against the cell's limits: ultrasound levels get the
// severity of the zone their value lies in. 0 when the setup is missing or a check fails before
// the entries, else 1.
#include "instruments/analysers/TransferMessage.h"

#include <cstdint>

class CDataCell;
class I_InfoWnd;

namespace k220 {
class DataBuffer;
struct MeasSetup;
} // namespace k220

int CopyUltrasound(const k220::MeasSetup* setup, k220::DataBuffer* buffer, CDataCell* cell, int32_t instrumentType,
                   TransferMessageList& messages, I_InfoWnd* progress, double from, double to);
