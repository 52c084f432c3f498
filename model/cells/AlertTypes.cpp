/*
 * Picks the gravest alert type from a cell's limit rows. Each row carries seven band switches; for
 * every one that is on inside the asked range, the row's alert type is looked up in the database
 * for its severity, and the greatest severity wins.
 */
#include "model/cells/AlertTypes.h"

#include "database/I_Db.h"

#include <algorithm>

namespace {

constexpr int32_t kLevelBands = 7;

bool IsBandSwitchedOn(const LimitLevelRec& row, int32_t band) {
    const int32_t switches[kLevelBands] = {row.L3DownEnable, row.L3ToL2, row.L2ToL1, row.L1ToH1,
                                           row.H1ToH2,       row.H2ToH3, row.H3Up};
    return switches[band] != 0;
}

} // namespace

bool FindHighestAlertType(I_Db* db, CDataCell* cell, const std::vector<LimitLevelRec>* rows,
                          int32_t firstBand, int32_t lastBand, int32_t& alertType) {
    alertType = -1;
    if (!db || !cell || !rows || rows->empty() || lastBand < firstBand)
        return false;
    // Cutting the range to 0..6 keeps the index into the switch array valid; a request for 5 to 9
    // looks at bands 5 and 6.
    const int32_t from = std::max(firstBand, 0);
    const int32_t to = std::min(lastBand, kLevelBands - 1);
    bool found = false;
    int32_t best = -1;
    int32_t bestSeverity = 0;
    for (const LimitLevelRec& row : *rows) {
        for (int32_t band = from; band <= to; ++band) {
            if (!IsBandSwitchedOn(row, band))
                continue;
            SeverityRec level;
            if (!db->FindSeverityLevel(row.AlertType, level))
                continue;
            // The first level found is taken whatever its severity, even 0, so the check after the
            // loops has to reject such a result.
            if (!found || level.Severity > bestSeverity) {
                found = true;
                best = row.AlertType;
                bestSeverity = level.Severity;
            }
        }
    }
    if (!found || best <= 0 || bestSeverity <= 0)
        return false;
    alertType = best;
    return true;
}
