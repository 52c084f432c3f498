// A new branch under the current row, confirmed in the tree-item properties dialog.
#include "app/tree/DBTree.h"
#include "database/I_Db.h"
#include "dialogs/tree/TreeDlg.h"
#include "model/tree/Branch.h"
#include "platform/ui/WinTypes.h"

#include <memory>

CBranch* CDBTree::CreateBranchWithDialog(CDBTree* tree, I_DB_TreeItem* parent, int32_t branchType) {
    I_Db* db = parent ? parent->GetDb() : nullptr;
    if (!db)
        return nullptr;
    auto branch = std::make_unique<CBranch>(db, parent, branchType);
    std::vector<CBranch*> items{branch.get()};
    CTreeDlg dialog(tree, items, 0);
    if (dialog.DoModal() != platform::ui::IDOK)
        return nullptr;
    parent->InsertChildSorted(branch.get());
    // A branch the database did not take is not left in the tree.
    if (!db->StoreBranch(branch.get())) {
        parent->RemoveChild(branch.get());
        return nullptr;
    }
    return branch.release();
}

CBranch* CDBTree::AddBranch(int32_t branchType) {
    I_DB_TreeItem* parent = GetCurrentDbItem();
    if (!parent || parent->GetItemKind() != TREE_ITEM_BRANCH) {
        setFocus();
        return nullptr;
    }
    CBranch* branch = CreateBranchWithDialog(this, parent, branchType);
    if (branch) {
        if (parent->GetAuxIntB() != 0)
            AddItem(branch);
        else
            ExpandItem(parent, true, true);
        viewport()->repaint();
    }
    setFocus();
    return branch;
}
