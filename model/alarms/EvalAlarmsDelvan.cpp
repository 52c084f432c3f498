/*
 * Rates each readable record of a fault-source cell at one of three default severity levels and
 * gives the cell the worst of them. Evaluate is the entry: it runs the record loop, refreshes the
 * severity from the parent branch upward, then stores the cell. The loop and GetDelvanValueState
 * pick the level through the same index function, so equal input gives an equal index on both
 * paths.
 */
#include "model/alarms/EvalAlarms.h"

#include "database/I_Db.h"
#include "model/alarms/EvalSupport.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/MeasValue.h"

namespace {

// Index into the three default states: velocity danger, acceleration danger, velocity warning,
// acceleration warning, in that order.
size_t DelvanStateIndex(const DelvanResults& block, double speedHz, double level, double levelAcc) {
    const double velocityWarning = DelvanVelocityWarningLimit(block, level, speedHz);
    const double accWarning = GetDelvanBearingRef(block, levelAcc);
    // Danger comes first so that a block reaching both limits gets index 2. A value equal to its
    // limit counts as reached, and either indicator alone is enough.
    if (block.machine >= GetDelvanSpeedRef2x(block, level, speedHz) ||
        block.bearing >= GetDelvanBearingRef2x(block, levelAcc))
        return 2;
    if (block.machine >= velocityWarning || block.bearing >= accWarning)
        return 1;
    return 0;
}

} // namespace

int GetDelvanValueState(const std::vector<SeverityRec>* states, const DelvanResults* block, double speedHz,
                        double level, double levelAcc, SeverityRec& out) {
    // The index can be 2, so fewer than three states are refused; out is then left untouched.
    if (!states || !block || states->size() < 3)
        return 0;
    out = (*states)[DelvanStateIndex(*block, speedHz, level, levelAcc)];
    return 1;
}

int EvaluateDelvanRecords(CDataCellDynamic* cell, I_InfoWnd* progress, double from, double to) {
    if (!cell)
        return 0;
    cell->SetSeverityId(-1);
    EvalProgress report(progress);
    // Under a progress window, a cell without the recursive flag counts as done: its records are
    // not read and it keeps the -1 set above.
    if (!cell->TestFlagRecursive() && progress) {
        report.At(to);
        return 1;
    }
    std::vector<SeverityRec> states;
    if (!cell->GetDefaultAlarmStates(states))
        return 1;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    I_Db* db = cell->GetDb();
    if (!db || !cell->GetRecordIndex(entries, count, nullptr, 0, 0)) {
        report.At(to);
        return 0;
    }
    WorstLevel worst;
    const double step = ProgressStep(from, to, size_t(count));
    for (uint64_t j = 0; j < count; ++j) {
        DynRecordIndexEntry& entry = entries[j];
        DynRecordHeader header{};
        DelvanResults block{};
        bool hasData = false;
        // A record without a readable result block keeps its stored state.
        if (!cell->LoadDelvanRecord(entry.Id, header, block, hasData) || !hasData)
            continue;
        const double level = cell->GetLimitLevel();
        const double levelAcc = cell->GetLimitLevelAcc();
        const SeverityRec& state = states[DelvanStateIndex(block, header.Speed, level, levelAcc)];
        // Only a changed state is written to the record.
        if (entry.Header.MaxSeverityId != state.Id) {
            entry.Header.MaxSeverityId = state.Id;
            cell->SetRecordMaxSeverity(entry.Id, state.Id);
        }
        // Unchanged records are offered too, so the worst level covers every record that could be
        // read.
        worst.Offer(db, state.Id);
        if (step > 0)
            report.Throttled(from + double(j) * step);
    }
    cell->SetSeverityId(worst.id);
    cell->EvaluateStoredData(nullptr, 0, 100);
    report.At(to);
    return 1;
}

int EvalAlarms_Delvan::Evaluate(I_InfoWnd* progress, double from, double to) {
    if (!m_pCell)
        return 0;
    const int evaluated = EvaluateDelvanRecords(m_pCell, progress, from, to);
    if (I_DB_TreeItem* parent = ParentBranch(m_pCell))
        parent->RefreshSeverityUpward();
    if (progress)
        progress->SetInfoValue(to);
    // The cell is stored even when the record loop answered 0; the result is 1 only when both
    // succeeded.
    const bool saved = m_pCell->InsertIntoDb();
    return evaluated && saved ? 1 : 0;
}
