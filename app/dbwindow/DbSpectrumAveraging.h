#pragma once

// The averaging test: reduction settings derived from the average of a band of a cell's
// spectra ranked by their overall value, tried out by a reduction run.
#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"

#include <cfloat>
#include <map>
#include <utility>
#include <vector>

class CDBChild;
class CDataCell;

// The cells in id order, so that runs repeat.
struct CellIdLess {
    bool operator()(const CDataCell* a, const CDataCell* b) const;
};

struct AveragingParams {
    std::vector<CDataCell*> cells; // each once, ordered by CellIdLess
    double lineShare = 0.03;
    float relChange = 0.5f;
    int bandMode = 0;     // 0: ranks 70 % to 95 %; 1: from 90 %
    int absoluteBase = 0; // 0: a share of the threshold of interest; 1: of the largest line
    float absoluteShare = 0.5f;
    std::pair<double, double> timeWindow{0, DBL_MAX};

    // Adds the cell in its place; a cell already held is not added again.
    void AddCell(CDataCell* cell);
};

struct SpectrumStatistics {
    float threshold = 0;
    int lineCount = 0;
    float largest = 0;
};

// The threshold of interest (the amplitude that the line share of the lines up to 1600 Hz
// exceeds; its position is kept inside the lines) and the largest line.
SpectrumStatistics ComputeAverageSpectrumStatistics(const DynRecordHeader& hdr,
                                                    const std::vector<DynSample>& lines, double lineShare);

// The work of the command on the progress dialog's worker; every stop is shown in a message box.
void RunSpectrumAveraging(CDBChild* wnd, AveragingParams& params);
