#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <utility>

// The fixed table between a measurement's upper frequency and its range code, the unit pair of
// a frequency response and the default of an amplitude characteristic code.
namespace k220 {

struct FrequencyRangeRow {
    float fmax;   // Hz
    int32_t code; // 2.56 x fmax, except the last row
};

inline constexpr int32_t FrequencyRangeCount = 13;
extern const FrequencyRangeRow FrequencyRangeTable[FrequencyRangeCount];

// 0 for 0 (no range) and for NaN, 196608 above 25600, else the first row at or above fmax.
int32_t RangeCodeForFmax(float fmax);
// The row of fmax (see RangeCodeForFmax); false for a null fmax or NaN, with nothing written.
// Each output is written only when given.
bool NormalizeFmax(const float* fmax, float* outFmax, int32_t* outCode);
// The first row whose code is at or above *code; false for a null code or a code above 196608.
bool FmaxForRangeCode(const int32_t* code, float* outFmax, int32_t* outCode);

// The units of a data buffer's channels 1 to 4.
class ChannelUnitProvider {
public:
    virtual ~ChannelUnitProvider() = default;
    virtual PhysicalUnit GetChannel1Unit() const = 0;
    virtual PhysicalUnit GetChannel2Unit() const = 0;
    virtual PhysicalUnit GetChannel3Unit() const = 0;
    virtual PhysicalUnit GetChannel4Unit() const = 0;
};

// Pair codes 1 to 3: channel 1 against channels 2 to 4; 4 to 6: channels 2 to 4 against
// channel 1; any other code the two defaults.
std::pair<PhysicalUnit, PhysicalUnit> SelectFrequencyResponseUnits(int32_t pairCode,
                                                                   const PhysicalUnit& defaultFirst,
                                                                   const PhysicalUnit& defaultSecond,
                                                                   const ChannelUnitProvider& unitSource);
// The stored code when not 0, else the fallback when not 0, else RMS (3).
uint32_t ChooseCharacteristic(uint32_t stored, uint32_t fallback);

} // namespace k220
