// Item services of the database tree: pasting cells into named points,
// the tests of the selection that enable commands, the visibility pass of the tree filter,
// the record-index worker, and the selection services that rest on them.
#include "app/tree/DBTree.h"

#include "app/tree/TreeClipboard.h"
#include "core/k220/PhysicalUnit.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>

using namespace platform::ui;

// --- Paste to points ---

void CDBTree::PasteToPoints(const QString& pointName) {
    if (g_TreeClipboard.items.empty())
        return;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    // The search starts from a single branch, so no selection and a multiple one both end here
    // with a message.
    if (selected.size() != 1) {
        ShowMessageBox(this, QStringLiteral("Select 1 tree item"), QString(), MB_OK);
        return;
    }
    if (!selected.front()->AsDbItem())
        return;
    // The cast leaves a null in the list for a clipboard item that is not a data cell;
    // PasteToPointsUnder skips those nulls.
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : g_TreeClipboard.items)
        cells.push_back(dynamic_cast<CDataCell*>(item));
    if (auto* branch = dynamic_cast<CBranch*>(selected.front()))
        PasteToPointsUnder(cells, branch, pointName);
}

// Walks down from the branch and stops at measuring points: one whose name matches exactly, case
// included, gets a clone of each cell, and one with another name is left alone. Nothing below a
// point is searched.
void CDBTree::PasteToPointsUnder(const std::vector<CDataCell*>& cells, CBranch* branch,
                                 const QString& pointName) {
    if (!branch)
        return;
    if (branch->IsMeasPoint()) {
        if (branch->GetName() != pointName)
            return;
        for (CDataCell* cell : cells) {
            if (!cell)
                continue;
            // Each matching point gets its own clone and the source cell stays as it is, so one
            // clipboard cell can end up under several points.
            CDataCell* clone = cell->CloneInto(GetDatabase(), branch, false);
            if (!clone)
                continue;
            // A clone the database did not take would be a cell the file lacks; the database
            // has reported why.
            if (!clone->InsertIntoDb()) {
                // Until InsertChildSorted the clone belongs to this loop, so a rejected one has to
                // be deleted here.
                delete clone;
                continue;
            }
            clone->SetParent(branch);
            branch->InsertChildSorted(clone);
        }
        return;
    }
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i) {
        if (auto* child = dynamic_cast<CBranch*>(branch->GetChild(i)))
            PasteToPointsUnder(cells, child, pointName);
    }
}

// --- Selection tests ---

bool CDBTree::CanPaste() const {
    if (g_TreeClipboard.items.empty())
        return false;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    if (selected.empty())
        return false;
    // CanTakeItems takes a vector of base pointers, and a vector of I_DB_TreeItem pointers does
    // not convert to that by itself, hence the copy.
    const std::vector<I_TreeItem*> items(g_TreeClipboard.items.begin(), g_TreeClipboard.items.end());
    for (I_TreeItem* item : selected) {
        I_DB_TreeItem* db = item->AsDbItem();
        // One refusing item vetoes the paste. A selected row without a database item has no say.
        if (db && !db->CanTakeItems(items))
            return false;
    }
    return true;
}

// Other kinds of items are ignored: a branch plus one cell goes on to the value test, while two
// cells give false.
bool IsSinglePropertyCopySource(const std::vector<I_DB_TreeItem*>& items) {
    CDataCell* single = nullptr;
    for (I_DB_TreeItem* item : items) {
        if (!item || item->GetItemKind() != TREE_ITEM_DATA_CELL)
            continue;
        if (single)
            return false;
        single = dynamic_cast<CDataCell*>(item);
    }
    if (!single)
        return false;
    // The value kinds are those whose values carry alarms.
    auto* statics = dynamic_cast<CDataCellStatic*>(single);
    return (statics && statics->HasValueAlarms()) || single->IsSpecType();
}

// Null entries are skipped, but one item that is not a static cell makes the answer false.
bool AreStaticCellsOfOneUnit(const std::vector<I_DB_TreeItem*>& items) {
    bool seen = false, haveReference = false;
    k220::PhysicalUnit reference;
    for (I_DB_TreeItem* item : items) {
        if (!item)
            continue;
        auto* cell = item->GetItemKind() == TREE_ITEM_DATA_CELL ? dynamic_cast<CDataCell*>(item) : nullptr;
        if (!cell || !cell->IsStatic())
            return false;
        seen = true;
        const k220::PhysicalUnit unit = cell->GetUnit();
        // With the units undefined, A, B, the second cell sets the reference to A and the third
        // fails against it.
        if (!haveReference) {
            // An undefined first unit hands the reference to the next cell.
            reference = unit;
            haveReference = !k220::IsUnitUndefined(unit);
            continue;
        }
        if (!k220::UnitsEqual(unit, reference))
            return false;
    }
    // An empty list, or one of nulls alone, gives false.
    return seen;
}

void CDBTree::CollectSelectedMachines(std::vector<CBranch*>* out) const {
    if (!out)
        return;
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    for (I_TreeItem* item : selected) {
        if (auto* branch = dynamic_cast<CBranch*>(item))
            branch->CollectMachines(*out);
    }
    // The linear search keeps the order of first appearance, so A, B, A becomes A, B; a sorted set
    // would lose that order.
    std::vector<CBranch*> unique;
    for (CBranch* machine : *out) {
        if (std::find(unique.begin(), unique.end(), machine) == unique.end())
            unique.push_back(machine);
    }
    *out = std::move(unique);
}

// --- The visibility pass ---

bool CDBTree::ApplyItemVisibility(I_TreeItem* item) {
    return ApplyShownFlags(item);
}

// --- Workers ---

void CDBTree::LoadDataIndexWorker(ProgressJob* job) {
    // The job argument has to be a LoadDataIndexJob that outlives the worker.
    auto* work = static_cast<LoadDataIndexJob*>(job->arg);
    const size_t n = work->cells.size();
    for (size_t i = 0; i < n; ++i) {
        // Each cell owns an equal slice of the progress bar: with 4 cells, the one at index 1 runs
        // from 25 to 50. With no cells the loop body, and so the division, is not reached.
        const double from = double(i) * 100.0 / double(n);
        work->tree->SetProgress(from);
        work->cells[i]->LoadDataIndex(work->tree->GetProgressWindow(), from,
                                      double(i + 1) * 100.0 / double(n));
    }
}

I_Db* CDBTree::GetDatabase() const {
    return m_pRoot ? m_pRoot->GetDb() : nullptr;
}

// --- Selection services ---

std::vector<CDataCell*>::iterator CDBTree::FilterCurrentValueCells(std::vector<CDataCell*>& cells) const {
    I_Db* db = GetDatabase();
    // Nothing is erased: accepted cells move to the front, both groups keep their order, and the
    // returned iterator marks the first rejected cell.
    return std::stable_partition(cells.begin(), cells.end(), [db](CDataCell* cell) {
        if (!cell || !(cell->IsSingleValue() || cell->IsCenterLine() || cell->IsAPS()) ||
            !cell->GetEnableInOnline())
            return false;
        CBranch* point = cell->GetMeasPoint();
        // The enabled state must be exactly 1; other values reject the cell.
        if (!point || point->GetOnlineInstrumentGuid().isEmpty() || point->IsEnabledInOnline() != 1)
            return false;
        IOnlineUnit* unit = db ? db->FindOnlineUnit(point->GetOnlineInstrumentGuid()) : nullptr;
        // A unit that is not found leaves the cell accepted; a found unit decides by its own
        // answer.
        return !unit || unit->GetCurrentValuesAvailable();
    });
}

void CDBTree::AddRowsRecursive(I_TreeItem* item) {
    if (!item)
        return;
    // The parent goes in before its children, which gives depth-first order.
    AddItem(item);
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        AddRowsRecursive(item->GetChild(i));
}

void CDBTree::UpdateRowHeights(I_TreeItem* item) {
    (void)item;
    // The view keeps no height per item: a new layout asks every shown row again.
    doItemsLayout();
    viewport()->update();
}

void CDBTree::SetRowSelectedAndFocus(int row, bool selected) {
    SetRowSelected(row, selected);
    setFocus();
}
