/*
 * Thins out the stored data of online cells in timed runs, each held to a time budget. The cells
 * still to do stay in g_Worker, so a run that is cut short leaves its rest there and the next one
 * goes on with it. LastReduceTick ties the due test to the run: it is the start from which both
 * the budget and the period to the next run are measured.
 */
#include "collector/Reduction.h"

#include "collector/Collector.h"
#include "collector/CollectorLog.h"
#include "collector/CollectorStatus.h"
#include "collector/Worker.h"
#include "core/DurationText.h"
#include "database/IDbError.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <set>
#include <utility>

namespace {

// The loaded cells that an online unit collects, less those the database keeps out of the
// collector's reduction, by ascending id.
void FillPendingCells(I_Db* db, std::vector<CDataCell*>& pending) {
    std::vector<CDataCell*> cells;
    db->CollectLoadedCells(cells);
    std::set<int32_t> excluded;
    std::vector<CDataCell*> kept;
    double start = 0, lengthS = 0;
    if (db->ReadTestRun(kept, start, lengthS) == 1)
        for (const CDataCell* cell : kept)
            excluded.insert(cell->GetId());
    for (CDataCell* cell : cells) {
        if (!cell || !cell->SupportsOnline() || cell->GetEnableInOnline() == 0 || !cell->GetPointSensor())
            continue;
        if (excluded.count(cell->GetId()))
            continue;
        pending.push_back(cell);
    }
}

} // namespace

bool AnyReductionRuleEnabled(const ReductionRuleSet& rules) {
    return std::any_of(rules.rules.begin(), rules.rules.end(),
                       [](const ReductionRule& r) { return r.enabled; });
}

bool IsReductionDue() {
    // -1 stands for no period and is caught here, before it could enter the sum below.
    if (g_Worker.ReducePeriodMs == -1 || !AnyReductionRuleEnabled(g_Worker.ReduceRules))
        return false;
    return CollectorTickCount64() > g_Worker.LastReduceTick + uint64_t(g_Worker.ReducePeriodMs);
}

void ReduceData(IDbError* log) {
    I_Db* db = CollectorDb.load();
    Log(log, QStringLiteral("DbThread : Reducing data"));
    g_Worker.LastReduceTick = CollectorTickCount64();
    SetStatus("state", QStringLiteral("reducing_db"));
    const double reference = CollectorProgramTime();

    // Raw pointers kept from one run to the next: they must not outlive their cells.
    std::vector<CDataCell*>& pending = g_Worker.PendingReduction;
    if (pending.empty())
        FillPendingCells(db, pending);

    // Count and milliseconds by cell id, so that the line lists the cells in an order a
    // reader can follow.
    std::map<int32_t, std::pair<int, uint32_t>> reduced;
    int staticTotal = 0, dynamicTotal = 0;
    while (!pending.empty() && !IsStopRequested()) {
        // Tested between cells only, so one slow cell can carry the run past its budget.
        if (int64_t(CollectorTickCount64() - g_Worker.LastReduceTick) > g_Worker.ReduceMaxTimeMs) {
            Log(log, QStringLiteral("DbThread : Reduction was postponed..."));
            // Moves the due time back to this run's start: begun at tick 500000 with a period of
            // 60000, the tick becomes 440000 and IsReductionDue holds from 500001 on. A stop
            // leaves the tick as it is.
            g_Worker.LastReduceTick -= uint64_t(g_Worker.ReducePeriodMs);
            break;
        }
        CDataCell* cell = pending.front();
        // Taken off before the work, so a cell whose reduction throws does not head the next run
        // again.
        pending.erase(pending.begin());
        if (!cell)
            continue;
        const uint32_t started = CollectorTickCount();
        SetStatus("reduce_act", GetTreeItemPath(cell, false));
        int count = 0;
        db->ReduceCellData({cell}, nullptr, g_Worker.ReduceRules, reference, &count);
        if (cell->IsDynamic())
            dynamicTotal += count;
        else
            staticTotal += count;
        if (count > 0)
            reduced[cell->GetId()] = {count, CollectorTickCount() - started};
    }
    SetStatus("reduce_act", QString());

    // A run without effect skips the shrink; a postponed one that reduced something still shrinks,
    // outside the time budget.
    if (reduced.empty()) {
        Log(log, QStringLiteral("DbThread : No data were reduced"));
        return;
    }
    QStringList entries;
    // Cell 17 with a count of 250 in 40 ms reads 17:250(40).
    for (const auto& [id, entry] : reduced)
        entries << QStringLiteral("%1:%2(%3)").arg(id).arg(entry.first).arg(entry.second);
    Log(log, QStringLiteral("DbThread : Reduced : %s, Stat: %d, Dyn: %d"), entries.join(QStringLiteral(", ")),
        staticTotal, dynamicTotal);
    if (db->SupportsShrink() && g_Worker.ReduceShrink) {
        Log(log, QStringLiteral("DbThread : Shrink after reduce"));
        Log(log, db->Shrink(nullptr) ? QStringLiteral("DbThread : Shrinked")
                                     : QStringLiteral("DbThread : Shrink failed"));
    }
}
