#pragma once

#include "graphs/data/ProviderLine.h"
#include "platform/ColorRef.h"

#include <cstdint>
#include <vector>

// One band of an octave spectrum: its level and centre frequency in Hz, and a flag carried
// along unread.
struct OctaveBand {
    double level = 0;
    double frequency = 0;
    uint8_t flag = 0;
};

// One horizontal level line across the bars: its value and colour.
struct OctaveLevelLine {
    double value = 0;
    COLORREF color = 0;
};

// The provider of one octave spectrum (kind 13).
class IProviderOctSpec : public IProviderLine {
public:
    int GetKind() override { return 13; }
    // A copy of the bands; 0 when the record's data cannot be loaded.
    virtual int GetBands(std::vector<OctaveBand>& bands) {
        bands.clear();
        return 0;
    }
    // The level lines of the record's buffer.
    virtual void GetLevelLines(std::vector<OctaveLevelLine>& lines) { lines.clear(); }
    // The reference value of the spectrum's unit; 0 when it gives none.
    virtual int GetUnitReferenceValue(double* out) {
        if (out)
            *out = 1.0;
        return 1;
    }
};
