/*
 * Evaluates the stored values of one static cell against its limits and carries the result to the
 * cell, its parent branch and the database. Evaluate takes the kind of evaluation from the first
 * limit pack and hands over to one of the evaluation methods, which read the values, set level ids
 * in them and write them back together with a state for the cell. Afterwards the state is derived
 * again from the stored values, the branches above are refreshed and the cell's row is saved, so
 * the values have to be stored before these steps run.
 */
#include "model/alarms/EvalAlarms.h"

#include "core/NumericUtils.h"
#include "database/I_Db.h"
#include "model/alarms/EvalSupport.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"

#include <cfloat>
#include <cmath>

namespace {

// Values whose state is 0 or more lose it; the values are written only when one changed.
bool ClearEvaluatedAndStore(CDataCellStatic* cell, std::vector<MeasValue>& values, EvalProgress& report,
                            double to) {
    bool changed = false;
    for (MeasValue& v : values) {
        if (v.severity >= 0) {
            v.severity = -1;
            changed = true;
        }
    }
    const bool stored = !changed || cell->StoreStaticValues(values, nullptr, 0, 100);
    report.At(to);
    return stored;
}

// The cell takes the state, the values are written back whole and the range's end reported.
bool StoreWithState(CDataCellStatic* cell, std::vector<MeasValue>& values, int32_t state,
                    EvalProgress& report, double to) {
    cell->SetSeverityId(state);
    const bool stored = cell->StoreStaticValues(values, nullptr, 0, 100);
    report.At(to);
    return stored;
}

} // namespace

EvalAlarms_Static::EvalAlarms_Static(CDataCellStatic* cell) : m_pCell(cell) {}

EvalAlarms_Static::~EvalAlarms_Static() = default;

int EvalAlarms_Static::Evaluate(I_InfoWnd* progress, double from, double to) {
    // The evaluation methods use the cell unchecked and rely on this test.
    if (!m_pCell)
        return 0;
    // A cell that fails this test gets state -1 and its row is saved; its values, its parent and
    // the progress are left alone.
    if (!m_pCell->TestFlagRecursive()) {
        m_pCell->SetSeverityId(-1);
        return m_pCell->InsertIntoDb() ? 1 : 0;
    }
    // Cloned on the first call and kept, so later calls of this object choose the kind from the
    // same copy; EvaluatePackLimits asks the cell for its packs anew.
    if (!m_pPacks)
        m_pPacks = m_pCell->CloneLimitPacks();
    bool havePack = false;
    int32_t type = 0;
    double level = 1.0;
    if (m_pPacks) {
        // Type and factor are copied out under the lock, which ends with this block, so the
        // evaluation below runs without holding it. An empty list or a null first entry leaves
        // havePack false.
        QMutexLocker lock(&m_pPacks->limVect.GetLock());
        if (m_pPacks->limVect.GetCount() > 0) {
            const LimitsPack* first = m_pPacks->limVect.GetAt(0);
            havePack = first != nullptr;
            if (first) {
                type = first->type;
                level = first->quelmlim_lvl;
            }
        }
    }
    if (!havePack) {
        // Each result goes into its own variable so that a failed step does not stop the later
        // ones; calls joined with && would skip the save after a failed clear.
        const bool cleared = ClearValueStates(progress, from, to);
        const int finished = FinishEvaluation(progress, to);
        const bool saved = m_pCell->InsertIntoDb();
        return cleared && finished && saved ? 1 : 0;
    }
    bool kindOk;
    switch (type) {
    case LIMIT_PACK_MACHINE_GROUP:
        kindOk = EvaluateGroupLimits(progress, from, to);
        break;
    case LIMIT_PACK_LEVEL_FACTOR:
        kindOk = EvaluateSpeedLimits(level, progress, from, to);
        break;
    case LIMIT_PACK_THRESHOLD:
        kindOk = EvaluatePackLimits(progress, from, to);
        break;
    default:
        kindOk = ClearValueStates(progress, from, to);
        break;
    }
    // The cell's state and row are kept up to date even when the kind's evaluation failed.
    const int stateOk = UpdateCellState();
    // Comes after UpdateCellState so that the cell's new state is already set when the branches
    // above are refreshed.
    const int finished = FinishEvaluation(progress, to);
    const bool saved = m_pCell->InsertIntoDb();
    return kindOk && stateOk && finished && saved ? 1 : 0;
}

bool EvalAlarms_Static::ClearValueStates(I_InfoWnd* progress, double from, double to) {
    std::vector<MeasValue> values;
    if (!m_pCell->GetReportValues(values))
        return false;
    EvalProgress report(progress);
    // With from 0, to 100 and four values the step is 25: the loop offers 0, 25, 50 and 75, and
    // StoreWithState reports 100. When from equals to, the step is 0 and only the end is reported.
    const double step = ProgressStep(from, to, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        values[i].severity = -1;
        if (step > 0)
            report.Throttled(from + double(i) * step);
    }
    return StoreWithState(m_pCell, values, -1, report, to);
}

bool EvalAlarms_Static::EvaluateGroupLimits(I_InfoWnd* progress, double from, double to) {
    // WorstLevel::Offer uses the database without a null check, so this test has to come before
    // the loop.
    I_Db* db = m_pCell->GetDb();
    if (!db)
        return false;
    m_pCell->SetSeverityId(-1);
    LimitThresholdSet set;
    m_pCell->GetMachineGroupLimits(set);
    std::vector<MeasValue> values;
    if (!m_pCell->GetReportValues(values))
        return false;
    EvalProgress report(progress);
    // Neither thresholds nor ids means there is nothing to compare with: earlier states go back to
    // -1 and the evaluation counts as successful.
    if (set.thresholds.empty() && set.levelIds.empty()) {
        return ClearEvaluatedAndStore(m_pCell, values, report, to);
    }
    WorstLevel worst;
    const double step = ProgressStep(from, to, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        int32_t id = -1;
        if (LookupThresholdLevel(&set, values[i].value1, id)) {
            // The value's severity field holds a level id, not a rank. Offer therefore looks up
            // the Severity behind the id to find the worst one; an id the database does not know
            // stays on the value but does not become the cell's state.
            values[i].severity = id;
            worst.Offer(db, id);
        }
        if (step > 0)
            report.Throttled(from + double(i) * step);
    }
    return StoreWithState(m_pCell, values, worst.id, report, to);
}

bool EvalAlarms_Static::EvaluateSpeedLimits(double level, I_InfoWnd* progress, double from, double to) {
    const k220::PhysicalUnit unit = m_pCell->GetUnit();
    const int32_t quantity = k220::GetUnitQuantity(unit);
    // BuildSpeedLimitThresholds has curves for these two quantities only, so another unit fails
    // before the cell is touched.
    if (quantity != 3 && quantity != 4)
        return false;
    I_Db* db = m_pCell->GetDb();
    if (!db)
        return false;
    const std::vector<SeverityRec> levels = db->GetSeverityLevels();
    m_pCell->SetSeverityId(-1);
    std::vector<MeasValue> values;
    if (!m_pCell->GetReportValues(values))
        return false;
    // DBL_MAX stands for an unknown speed. BuildSpeedLimitThresholds refuses it, so a value
    // without a speed of its own then gets -1.
    double fallbackHz = DBL_MAX;
    if (auto* branch = dynamic_cast<CBranch*>(m_pCell->GetParent())) {
        QString source;
        fallbackHz = GetTreeItemSpeedHz(branch, source);
    }
    EvalProgress report(progress);
    WorstLevel worst;
    const double step = ProgressStep(from, to, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        MeasValue& v = values[i];
        const double speedHz = IsValidNonNegative(v.speed) ? v.speed : fallbackHz;
        // A fresh set for each value, because the limits depend on its speed and the builder
        // appends. A reused set would hold six ids and four thresholds after two values and fail
        // the size check of the lookup.
        LimitThresholdSet set;
        int32_t id = -1;
        if (BuildSpeedLimitThresholds(&levels, level, speedHz, unit, set) &&
            LookupThresholdLevel(&set, v.value1, id)) {
            v.severity = id;
            worst.Offer(db, id);
        } else {
            v.severity = -1;
        }
        if (step > 0)
            report.Throttled(from + double(i) * step);
    }
    return StoreWithState(m_pCell, values, worst.id, report, to);
}

bool EvalAlarms_Static::EvaluatePackLimits(I_InfoWnd* progress, double from, double to) {
    EvalProgress report(progress);
    std::vector<MeasValue> values;
    if (!m_pCell->GetReportValues(values)) {
        report.At(to);
        return false;
    }
    m_pCell->SetSeverityId(-1);
    std::vector<LimitsPackPtr> packs;
    m_pCell->GetLimitPacks(packs, false);
    if (packs.empty()) {
        return ClearEvaluatedAndStore(m_pCell, values, report, to);
    }
    I_Db* db = m_pCell->GetDb();
    std::vector<const LimitsPack*> list;
    // The list borrows these pointers, so packs has to outlive the collecting below.
    for (const LimitsPackPtr& p : packs)
        list.push_back(p.get());
    LimitThresholdSet set;
    // Scaling 0 switches the amplitude conversion off, so the limits are converted to the cell's
    // unit only.
    if (!CollectLimitThresholds(&list, m_pCell->GetUnit(), 0, &set, db)) {
        m_pCell->StoreStaticValues(values, nullptr, 0, 100);
        report.At(to);
        return false;
    }
    // A single pack is taken over without a size check; a misfit such as two thresholds with two
    // ids is caught here.
    if (set.levelIds.empty() || !db || set.levelIds.size() != set.thresholds.size() + 1) {
        report.At(to);
        return false;
    }
    std::unique_ptr<SeverityBandList> bands = BuildSeverityBandList(&set, db);
    if (!bands) {
        report.At(to);
        return false;
    }
    bool haveBest = false;
    SeverityBand best;
    const double step = ProgressStep(from, to, values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const SeverityBand* band = bands->FindBand(values[i].value1);
        if (!band || band->levelId < 0)
            continue;
        values[i].severity = band->levelId;
        // haveBest lets the first band count even with severity 0 or less; after that only a
        // higher severity replaces it. The band is copied because FindBand returns a pointer to
        // its own member, which the next hit overwrites.
        if (!haveBest || band->severity > best.severity) {
            haveBest = true;
            best = *band;
        }
        if (step > 0)
            report.Throttled(from + double(i) * step);
    }
    return StoreWithState(m_pCell, values, haveBest ? best.levelId : -1, report, to);
}

int EvalAlarms_Static::UpdateCellState() {
    if (!m_pCell || !m_pCell->GetDb())
        return 0;
    // The one rule of the cell's state from its values, shared with the cell model.
    m_pCell->EvaluateStoredData(nullptr, 0, 100);
    return 1;
}

int EvalAlarms_Static::FinishEvaluation(I_InfoWnd* progress, double to) {
    if (!m_pCell)
        return 0;
    // ParentBranch gives null when the parent is not a branch; nothing is refreshed then and the
    // step still succeeds.
    if (I_DB_TreeItem* parent = ParentBranch(m_pCell))
        parent->RefreshSeverityUpward();
    if (progress)
        progress->SetInfoValue(to);
    return 1;
}
