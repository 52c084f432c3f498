/*
 * Resets and evaluates the alarm states of a tree item and of what lies below it, and converts the
 * limit packs of static cells. EvaluateSubtreeAlarms first sets the states to 0 and then has the
 * cells evaluated one after another, each with its own slice of the progress range. The conversion
 * changes a copy of a cell's packs, sets it on the cell and saves the row.
 */
#include "model/alarms/SubtreeEvaluation.h"

#include "model/alarms/EvalSupport.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/LimitPacks.h"

#include <cmath>
#include <vector>

namespace {

void ResetCellData(CDataCell* cell) {
    if (cell->IsStatic()) {
        auto* stat = static_cast<CDataCellStatic*>(cell);
        std::vector<MeasValue> values;
        if (!stat->GetReportValues(values))
            return;
        bool changed = false;
        for (MeasValue& v : values) {
            if (v.severity != 0) {
                v.severity = 0;
                changed = true;
            }
        }
        // Values that were all 0 already cost no write.
        if (changed)
            stat->StoreStaticValues(values, nullptr, 0, 100);
    } else if (cell->IsSpecType()) {
        // Here the severity sits in the record index, and only entries other than 0 are rewritten.
        // Cells of further types keep their data.
        CDataCellDynamic* dynamic = cell->AsDynamic();
        std::unique_ptr<DynRecordIndexEntry[]> entries;
        uint64_t count = 0;
        if (!dynamic || !dynamic->GetRecordIndex(entries, count, nullptr, 0, 0))
            return;
        for (uint64_t i = 0; i < count; ++i)
            if (entries[i].Header.MaxSeverityId != 0)
                dynamic->SetRecordMaxSeverity(entries[i].Id, 0);
    }
}

} // namespace

void ResetSubtreeStates(I_DB_TreeItem* item, bool alsoData) {
    if (!item)
        return;
    const int32_t kind = item->GetItemKind();
    if (kind == TREE_ITEM_DATA_CELL) {
        auto* cell = static_cast<CDataCell*>(item);
        cell->SetSeverityId(0);
        if (alsoData)
            ResetCellData(cell);
        cell->InsertIntoDb();
    } else if (kind == TREE_ITEM_BRANCH) {
        // A branch is reset and saved before its children; an item that is neither branch nor data
        // cell ends the descent.
        item->SetSeverityId(0);
        item->InsertIntoDb();
        const uint64_t children = item->GetChildCount();
        for (uint64_t i = 0; i < children; ++i) {
            I_TreeItem* child = item->GetChild(i);
            if (I_DB_TreeItem* stored = child ? child->AsDbItem() : nullptr)
                ResetSubtreeStates(stored, alsoData);
        }
    }
}

void EvaluateSubtreeAlarms(I_DB_TreeItem* item, I_InfoWnd* progress, double from, double to,
                           bool onlyWithLimits) {
    if (!item)
        return;
    // With false the severities inside the stored data stay, and only the items' own states go to
    // 0. This includes cells that onlyWithLimits leaves out of the evaluation.
    ResetSubtreeStates(item, false);
    EvaluateSubtreeCells(item, progress, from, to, onlyWithLimits);
}

void EvaluateSubtreeCells(I_DB_TreeItem* item, I_InfoWnd* progress, double from, double to,
                          bool onlyWithLimits) {
    if (!item)
        return;
    std::vector<CDataCell*> cells;
    const int32_t kind = item->GetItemKind();
    if (kind == TREE_ITEM_BRANCH)
        item->CollectCells(cells);
    else if (kind == TREE_ITEM_DATA_CELL)
        cells.push_back(static_cast<CDataCell*>(item));
    const double step = ProgressStep(from, to, cells.size());
    for (size_t i = 0; i < cells.size(); ++i) {
        CDataCell* cell = cells[i];
        if (onlyWithLimits && !cell->HasActiveLimits())
            continue;
        // The first half of a slice goes to the reset, the second to the evaluation: with 0 to 100
        // and four cells, the second cell resets over 25 to 37.5 and evaluates up to 50.
        // ProgressStep drops the sign, so from must not exceed to.
        const double g = from + double(i) * step;
        const double h = g + step / 2;
        cell->ResetAlarmStates(progress, g, h);
        cell->EvaluateAlarms(progress, h, g + step);
        if (progress)
            progress->SetInfoValue(g + step);
    }
    if (progress)
        progress->SetInfoValue(to);
}

bool ConvertLegacyLimitPack(LimPackVect* packs, bool& changed) {
    changed = false;
    if (!packs)
        return false;
    QMutexLocker lock(&packs->limVect.GetLock());
    if (packs->limVect.GetCount() == 0)
        return true;
    // Only the first pack stays; removing from the end keeps the lower indexes valid.
    for (int i = packs->limVect.GetCount() - 1; i >= 1; --i) {
        packs->limVect.RemoveAt(i);
        changed = true;
    }
    LimitsPack* first = packs->limVect.GetAt(0);
    if (!first)
        return false;
    // The type is taken from ignore before that is cleared; in the other order each pack would
    // become a threshold pack.
    first->type = first->ignore ? 1 : LIMIT_PACK_THRESHOLD; // 1: no limits
    first->ignore = 0;
    changed = true;
    return true;
}

bool ConvertStaticLimitPacks(I_DB_TreeItem* item) {
    if (!item)
        return false;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    bool result = true;
    for (CDataCell* cell : cells) {
        if (!cell->IsStatic())
            continue;
        std::unique_ptr<LimPackVect> copy = cell->CloneLimitPacks();
        if (!copy)
            continue;
        bool changed = false;
        // A failure is remembered and the loop goes on, so false can also mean that some cells
        // were converted.
        if (!ConvertLegacyLimitPack(copy.get(), changed))
            result = false;
        cell->SetLimitPacks(*copy);
        if (changed && !cell->InsertIntoDb())
            result = false;
    }
    return result;
}
