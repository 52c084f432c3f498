#pragma once

#include "graphs/data/ProviderLine.h"
#include "platform/ColorRef.h"

#include <cstdint>
#include <vector>

class CDataCellOctaveSpec;
class ICCursor;

// One band of an octave spectrum: its level and centre frequency in Hz, and a flag carried
// along unread.
struct OctaveBand {
    double level = 0;
    double frequency = 0;
    uint8_t flag = 0;
};

// One horizontal alarm line across the bars: its value (display detection, never dB) and
// colour.
struct OctaveLevelLine {
    double value = 0;
    COLORREF color = 0;
};
using LimitLine = OctaveLevelLine;

// The provider of one octave spectrum (kind 13): the line slots first, then its own.
class IProviderOctSpec : public IProviderLine {
public:
    int GetKind() override { return 13; }
    // The dB reference of the display unit.
    virtual bool GetDbReference(double& reference) {
        reference = 1.0;
        return true;
    }
    // A copy of the bands with the band count, the weighted total, the weighting code (1 A ..
    // 4 D) and the linear total; false when the record's data cannot be loaded.
    virtual bool GetBands(std::vector<OctaveBand>& bands, int& count, double& weighted, int& weighting,
                          double& linear) {
        bands.clear();
        count = 0;
        weighted = linear = 0;
        weighting = 0;
        return false;
    }
    virtual bool GetLimitLines(std::vector<LimitLine>& lines) {
        lines.clear();
        return false;
    }
    virtual CDataCellOctaveSpec* GetOctaveCell() { return nullptr; }
    virtual double GetRecordTime() { return 0.0; }
    // The centre frequency of the band nearest to the cursor; empty without bands.
    virtual QString GetXTextAtCursor(ICCursor* cursor) {
        (void)cursor;
        return QString();
    }

    // The painter's names.
    virtual int GetBands(std::vector<OctaveBand>& bands) {
        int count = 0, weighting = 0;
        double weighted = 0, linear = 0;
        return GetBands(bands, count, weighted, weighting, linear) ? 1 : 0;
    }
    virtual void GetLevelLines(std::vector<OctaveLevelLine>& lines) { GetLimitLines(lines); }
    virtual int GetUnitReferenceValue(double* out) {
        double reference = 1.0;
        const bool ok = GetDbReference(reference);
        if (out)
            *out = reference;
        return ok ? 1 : 0;
    }
};
