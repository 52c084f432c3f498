#pragma once

#include "core/MemoryLimiter.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/SpecLine.h"

#include <cstdint>
#include <vector>

class CRecSpec;
class GraphView;

// The phase range code in force: the view's "PhaseType" when it lies in 1 to 3, else the
// program setting when it is 1 or 2, else 1. Code 2 shows [-180, 180), 1 and 3 [0, 360).
int GetCurrentPhaseType(const GraphView* view);
// A stored phase (already in [0, 360)) folded for the range code; DBL_MAX passes unchanged.
float FoldPhaseForType(double degrees, int phaseType);

// The flag byte of every stored line of a spectrum record, as stored. It does not enter
// itself in the record's user list.
class CProvideSpecLineFlag : public IProviderFlag, public IFreeAbleMemory, public IRecUser {
public:
    explicit CProvideSpecLineFlag(CRecSpec* record) : Record(record) {}

    int GetKind() override { return 2; }
    // A copy of the bytes, one a line; the block is reloaded when it was freed.
    bool GetFlags(std::vector<uint8_t>& flags) override;
    // Reloads every line of the record.
    bool LoadData() override;
    // Stores the record again with every flag byte 0, the values untouched; the caller
    // reloads the buffer to show it.
    bool ClearAllFlags();

    // --- Line marks block ---
    // Sets bit 0 of the stored flags of each listed line inside the record, other marks kept;
    // the store result, false when the record can't be read.
    bool AddLineMarks(const std::vector<int32_t>& lines);
    // --- End of line marks block ---

    CRecSpec* Record; // not owned
};

// The phase line of a spectrum record. The block holds the phases folded with the range code
// it was built with; a read under another code rebuilds it.
class CProviderPhase : public CProvideSpecLine {
public:
    explicit CProviderPhase(CRecSpec* record);
    ~CProviderPhase() override;

    bool GetYRange(CScale& scale) override;
    bool GetValues(std::vector<float>& values) override;
    QString GetYAxisText() override;
    double GetValueAt(double x) override;
    // Marker modes 1 to 6 only; 0.0 for any other mode and without a marker.
    double GetMarkerValue(ICCursor* marker) override;
    // The phase of the line nearest x, the line a peak located at x lies on: the amplitude the
    // jump found is no phase.
    double GetLocatedPeakValue(double x, double found) override;

    // The range code the present block was built with (1 or 2); the loader sets it.
    int32_t LoadedPhaseType = 1;

protected:
    // The current range code for this line's buffer.
    int CurrentPhaseType();
};

class CProviderSpecPhase : public CProviderPhase {
public:
    explicit CProviderSpecPhase(CRecSpec* record) : CProviderPhase(record) { LoadedPhaseType = 1; }
    int GetValueKind() override { return 2; }
};
