#pragma once

#include "database/DbRecords.h"

#include <cfloat>
#include <cstdint>

// The header of a reading the wireless cells make: no speed, the red value -1 and the unit's
// instrument code; everything else zero.
inline DynRecordHeader MakeWirelessRecordHeader(int32_t instrument, int32_t count, float min, float max,
                                                double step, int32_t window) {
    DynRecordHeader h{};
    h.ItemCount = count;
    h.Min1 = min;
    h.Max1 = max;
    h.DataStep = step;
    h.FFTWindow = window;
    h.RedVal = -1.0;
    h.Speed = DBL_MAX;
    h.Instrument = instrument;
    return h;
}
