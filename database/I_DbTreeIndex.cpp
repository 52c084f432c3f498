// The loaded tree index: branches and cells by id, and the two writes that keep the branch
// map in step.
#include "database/I_Db.h"

#include "database/DbRecords.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <memory>
#include <set>

CBranch* I_Db::FindTreeItem(int32_t id) const {
    auto it = m_TreeItems.find(id);
    return it == m_TreeItems.end() ? nullptr : it->second;
}

CDataCell* I_Db::FindCell(int32_t id) const {
    auto it = m_Cells.find(id);
    return it == m_Cells.end() ? nullptr : it->second;
}

void I_Db::StoreInsertedBranchBearings(CBranch* item) {
    std::vector<BearingRec> bearings;
    if (item->GetBearings(bearings))
        item->SetBearings(bearings);
}

bool I_Db::StoreBranch(CBranch* branch) {
    if (!InsertTreeItem(branch))
        return false;
    m_TreeItems[branch->GetId()] = branch;
    return true;
}

void I_Db::ForgetBranch(CBranch* branch) {
    if (!branch)
        return;
    auto lock = LockTree();
    const auto it = m_TreeItems.find(branch->GetId());
    if (it != m_TreeItems.end() && it->second == branch)
        m_TreeItems.erase(it);
}

bool I_Db::RemoveBranch(CBranch* branch, I_InfoWnd* progress, double from, double to) {
    if (!DeleteTreeItem(branch, progress, from, to))
        return false;
    {
        // A new branch given the freed id would show these notes as its own.
        auto lock = LockCatalogues();
        m_TreeNotes.erase(branch->GetId());
    }
    if (I_TreeItem* parent = branch->GetParent())
        parent->RemoveChild(branch);
    auto it = m_TreeItems.find(branch->GetId());
    if (it != m_TreeItems.end() && it->second == branch)
        m_TreeItems.erase(it);
    if (m_pTreeRoot.get() == branch)
        m_pTreeRoot.release();
    delete branch;
    return true;
}

bool I_Db::IsReady() {
    return IsConnected() && m_pTreeRoot != nullptr;
}

bool I_Db::LoadItemsMissingBelow(CBranch* branch) {
    if (!branch)
        return false;
    TreeItemRec* treeRows = nullptr;
    uint64_t treeCount = 0;
    CellRec* cellRows = nullptr;
    uint64_t cellCount = 0;
    const bool read =
        ReadTree(treeRows, treeCount, nullptr, 0, 0) && ReadCells(cellRows, cellCount, nullptr, 0, 0);
    const std::unique_ptr<TreeItemRec[]> keptTree(treeRows);
    const std::unique_ptr<CellRec[]> keptCells(cellRows);
    if (!read)
        return false;
    auto tree = LockTree();
    // The branches below it, level by level: a row's parent is reached before the row is.
    std::set<int32_t> reached{branch->GetId()};
    std::vector<CBranch*> made(size_t(treeCount), nullptr);
    for (bool grew = true; grew;) {
        grew = false;
        for (uint64_t i = 0; i < treeCount; ++i) {
            const TreeItemRec& row = treeRows[i];
            if (reached.count(row.ID) || !reached.count(row.Parent))
                continue;
            reached.insert(row.ID);
            grew = true;
            if (FindTreeItem(row.ID))
                continue;
            CBranch* parent = FindTreeItem(row.Parent);
            if (!parent)
                return false;
            CreateBranchFromRow(treeRows, made, i);
            if (!made[size_t(i)])
                return false;
            parent->InsertChildSorted(made[size_t(i)]);
            m_TreeItems[row.ID] = made[size_t(i)];
        }
    }
    for (uint64_t i = 0; i < cellCount; ++i) {
        const CellRec& row = cellRows[i];
        CBranch* parent = reached.count(row.Parent) ? FindTreeItem(row.Parent) : nullptr;
        if (!parent || FindCell(row.ID))
            continue;
        CDataCell* cell = CreateDataCellFromRow(this, row);
        if (!cell)
            return false;
        parent->InsertChildSorted(cell);
        m_Cells[row.ID] = cell;
    }
    return true;
}
