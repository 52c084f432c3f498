/*
 * Turns an upper frequency into a row of a fixed table, turns a range code back into such a row,
 * and picks the unit pair of a frequency response. Both table lookups scan from the smallest row
 * and take the first one that is large enough, so a value between two rows is rounded up.
 * NormalizeFmax and FmaxForRangeCode hand their row out through Store, which skips outputs that
 * are null.
 */
#include "analyser/project/FrequencyRanges.h"

namespace k220 {

// Both columns must stay ascending, because the lookups stop at the first match.
const FrequencyRangeRow FrequencyRangeTable[FrequencyRangeCount] = {
    {12.5f, 32},       {25.0f, 64},       {50.0f, 128},      {100.0f, 256},   {200.0f, 512},
    {400.0f, 1024},    {800.0f, 2048},    {1600.0f, 4096},   {3200.0f, 8192}, {6400.0f, 16384},
    {12800.0f, 32768}, {25600.0f, 65536}, {90000.0f, 196608}};

namespace {

constexpr float HighestFmax = 25600.0f;
const FrequencyRangeRow& TopRow = FrequencyRangeTable[FrequencyRangeCount - 1];

// The row for fmax, or null for NaN (fmax 0 is the caller's).
const FrequencyRangeRow* RowForFmax(float fmax) {
    // The cap applies even above the last row's own frequency: 30000 and 100000 both give 90000 Hz
    // and code 196608.
    if (fmax > HighestFmax)
        return &TopRow;
    // 300 Hz gives the row of 400 Hz and code 1024, and a negative value gives the first row. NaN
    // fails every comparison and falls through to null.
    for (const FrequencyRangeRow& row : FrequencyRangeTable) {
        if (row.fmax >= fmax)
            return &row;
    }
    return nullptr;
}

void Store(float fmax, int32_t code, float* outFmax, int32_t* outCode) {
    if (outFmax != nullptr)
        *outFmax = fmax;
    if (outCode != nullptr)
        *outCode = code;
}

} // namespace

int32_t RangeCodeForFmax(float fmax) {
    if (fmax == 0.0f)
        return 0;
    const FrequencyRangeRow* row = RowForFmax(fmax);
    return row != nullptr ? row->code : 0;
}

bool NormalizeFmax(const float* fmax, float* outFmax, int32_t* outCode) {
    if (fmax == nullptr)
        return false;
    // Zero must be caught before the lookup, which would turn it into 12.5 Hz.
    if (*fmax == 0.0f) {
        Store(0.0f, 0, outFmax, outCode);
        return true;
    }
    const FrequencyRangeRow* row = RowForFmax(*fmax);
    if (row == nullptr)
        return false;
    Store(row->fmax, row->code, outFmax, outCode);
    return true;
}

bool FmaxForRangeCode(const int32_t* code, float* outFmax, int32_t* outCode) {
    if (code == nullptr)
        return false;
    for (const FrequencyRangeRow& row : FrequencyRangeTable) {
        // Code 1000 gives 400 Hz and 1024; zero or a negative code gives the first row.
        if (row.code >= *code) {
            Store(row.fmax, row.code, outFmax, outCode);
            return true;
        }
    }
    return false;
}

std::pair<PhysicalUnit, PhysicalUnit> SelectFrequencyResponseUnits(int32_t pairCode,
                                                                   const PhysicalUnit& defaultFirst,
                                                                   const PhysicalUnit& defaultSecond,
                                                                   const ChannelUnitProvider& unitSource) {
    switch (pairCode) {
    case 1:
        return {unitSource.GetChannel1Unit(), unitSource.GetChannel2Unit()};
    case 2:
        return {unitSource.GetChannel1Unit(), unitSource.GetChannel3Unit()};
    case 3:
        return {unitSource.GetChannel1Unit(), unitSource.GetChannel4Unit()};
    case 4:
        return {unitSource.GetChannel2Unit(), unitSource.GetChannel1Unit()};
    case 5:
        return {unitSource.GetChannel3Unit(), unitSource.GetChannel1Unit()};
    case 6:
        return {unitSource.GetChannel4Unit(), unitSource.GetChannel1Unit()};
    default:
        return {defaultFirst, defaultSecond};
    }
}

uint32_t ChooseCharacteristic(uint32_t stored, uint32_t fallback) {
    if (stored != 0)
        return stored;
    return fallback != 0 ? fallback : 3;
}

} // namespace k220
