#pragma once

// A configured sensor of a CTC unit's type parameters, for the unit tests.
#include "online/wireless/CtcParams.h"

#include <cstdint>

namespace wirelesstest {

inline CTCSensor* MakeCtcSensor(int32_t serial, const char* part, int32_t freq = 25600,
                                int32_t samples = 12800, int32_t gMode = 16) {
    auto* s = new CTCSensor();
    s->Serial = serial;
    s->PartNum = QString::fromLatin1(part);
    s->FreqMode = freq;
    s->Samples = samples;
    s->GMode = gMode;
    s->ReadInterval = 1;
    return s;
}

} // namespace wirelesstest
