// The loaded tree index: branches and cells by id, and the two writes that keep the branch
// map in step.
#include "database/I_Db.h"

#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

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

bool I_Db::RemoveBranch(CBranch* branch, I_InfoWnd* progress, double from, double to) {
    if (!DeleteTreeItem(branch, progress, from, to))
        return false;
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
