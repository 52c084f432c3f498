#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

class CDataCell;
class CSpecPeakReport;
class I_InfoWnd;
class I_TreeItem;

// The largest line of one spectrum at one moment.
struct SpecPeak {
    double amplitude = 0; // in the first spectrum's display unit
    double frequency = 0; // in the program's frequency unit
};

struct SpecPeakRow {
    double time = 0; // program time
    SpecPeak peaks[3];
};

// What the peak table shows: three spectra measured together, one row per common moment.
struct SpecPeakTable {
    double start = -DBL_MAX; // program time; -DBL_MAX open
    double end = DBL_MAX;    // DBL_MAX open
    QString databaseName;
    QString itemName; // the item that owns the first spectrum
    QString directions[3];
    QString amplitudeUnit;
    QString frequencyUnit;
    std::vector<SpecPeakRow> rows;
};

// The selection's spectra, in selection order; true when they are three spectra measured in
// three directions together, else false with the reason in message (none for a null entry
// or a direction that cannot be read).
bool CheckTriaxialSpectra(const std::vector<I_TreeItem*>& selection, std::vector<CDataCell*>& spectra,
                          QString& message);
// The rows of the moments in [start, end] at which all three spectra have a record, each with
// the largest peak of every spectrum in [fromHz, toHz]. False without three spectra or with
// start after end; true with the message when no moment is common.
bool MatchTriaxialPeaks(CSpecPeakReport* report, CDataCell* const spectra[3], double start, double end,
                        double fromHz, double toHz, SpecPeakTable& table, QString& message,
                        I_InfoWnd* progress);

// The cell's records whose time (program time) lies in [start, end], as (id, time) in stored order.
bool ListRecordsInInterval(CDataCell* cell, double start, double end,
                           std::vector<std::pair<int32_t, double>>& out, I_InfoWnd* progress);
// The largest peak (a line higher than both its neighbours; the first of equals) in
// [fromHz, toHz]: its frequency in frequencyUnit and its amplitude in displayUnit. False when
// the range holds no peak, the record cannot be read or the amplitude does not convert.
bool FindLargestPeak(CDataCell* cell, int32_t recordId, double fromHz, double toHz,
                     const k220::PhysicalUnit& displayUnit, double& frequency,
                     const k220::PhysicalUnit& frequencyUnit, double& amplitude);
