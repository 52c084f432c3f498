#pragma once

// The two ways of trying the spectrum reduction out on stored data: the single-cell test with
// its report and the threshold sweep with its protocol.
#include <QString>

#include <vector>

class CDBChild;
class CDataCell;

// The single-cell test's preset: minimum absolute change, relative change, threshold.
struct ReductionDefaults {
    double abs = 0.1;
    double rel = 0.5;
    double thl = 0.2;
};

// One triple per line holding "abs:", "rel:" and "thl:" items, all 0 or above, in line order.
void ParseReductionDefaults(const QString& text, std::vector<ReductionDefaults>& out);
// The triples of the first readable text note below the cell's measuring point.
void ReadReductionDefaultsFromNote(CDataCell* cell, std::vector<ReductionDefaults>& out);
// The file as a new item of the first file cell below the cell's measuring point, stamped now.
void AttachReportToFileCell(CDataCell* cell, const QString& path);

struct SweepParams {
    float step = 0.01f;
    float start = 0;
    float keepShare = 0.25f;
    float absFactor = 0.5f;
    std::vector<CDataCell*> cells;
    QString protocol;
    // An error of a reduction run ended the sweep (shown already).
    bool failed = false;
};

// Per cell the thresholds from start upwards until fewer than the keep share of the records
// are kept; every step goes into the protocol.
void RunThresholdSweep(CDBChild* wnd, SweepParams& params);
