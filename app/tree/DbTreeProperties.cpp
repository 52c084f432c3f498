// The tree's Properties and View commands: the property dialog of the selection, and a new
// numbered graph tab.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

// Checks the account's edit right, sorts the tree selection into cells and branches, and opens the
// one dialog that fits; a mixed selection, or one with an item of another kind, opens none. Both
// ways to a cell's properties go through ShowCellsDialog, which refreshes the owner's graphs, data
// list and severity icons, while its callers measure the row heights again and repaint afterwards.
// The command handlers end by giving the focus back to the tree.
bool CDBTree::ShowSelectionProperties() {
    if (!g_UserAccounts.CanEditData()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        return false;
    }
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    // An empty selection has to stop here: further down, 0 cells would equal 0 items and open the
    // cell dialog without a cell.
    if (items.empty())
        return false;
    std::vector<CDataCell*> cells;
    std::vector<CBranch*> branches;
    for (I_DB_TreeItem* item : items) {
        if (auto* cell = dynamic_cast<CDataCell*>(item))
            cells.push_back(cell);
        else if (auto* branch = dynamic_cast<CBranch*>(item))
            branches.push_back(branch);
    }
    bool shown = false;
    // The counts agree only when each item passed the same cast: 3 cells of 3 items open the cell
    // dialog, 2 cells and 1 branch match neither test and return false. The cell case counts as
    // shown even after Cancel, because ShowCellsDialog returns no result.
    if (cells.size() == items.size()) {
        ShowCellsDialog(cells, {});
        shown = true;
    } else if (branches.size() == items.size()) {
        CTreeDlg dialog(this, branches, 0);
        shown = dialog.DoModal() == IDOK;
        if (shown && m_pOwner)
            m_pOwner->UpdateAllGraphs(1, 0);
        if (!shown)
            return false;
    } else {
        return false;
    }
    // The rows of the selection may have changed their height with their texts.
    if (shown) {
        UpdateAllRowHeights();
        viewport()->repaint();
    }
    return true;
}

void CDBTree::ShowCellsDialog(const std::vector<CDataCell*>& cells, const QString& page) {
    CDataCellDlg dialog(parentWidget(), cells, m_pOwner, page);
    const bool saved = dialog.DoModal() == IDOK;
    // A cancel after a failed save read the cells again: the views show what the file holds.
    if ((saved || dialog.m_saveFailed) && m_pOwner) {
        m_pOwner->UpdateAllGraphs(1, 1);
        if (CLBDataList* list = m_pOwner->GetDataList())
            list->Reload();
        RecomputeSubtreeSeverity(m_pRoot);
        UpdateTabSeverityIcons();
    }
}

// True means that the dialog was opened, not that anything was saved; a null cell or a missing
// edit right gives false.
bool CDBTree::ShowCellProperties(CDataCell* cell, const QString& page) {
    if (!cell)
        return false;
    if (!g_UserAccounts.CanEditData()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        return false;
    }
    ShowCellsDialog({cell}, page);
    UpdateAllRowHeights();
    viewport()->repaint();
    return true;
}

void CDBTree::OnProperties() {
    ShowSelectionProperties();
    setFocus();
}

void CDBTree::OnView() {
    CGraphTabCtrl* tabs = m_pOwner ? m_pOwner->GetGraphTabCtrl() : nullptr;
    // The tab is added before the selection is tested, so with nothing selected the user gets the
    // message and the new tab stays.
    if (tabs && tabs->AddNumberedTab(false, g_UserGlobalSettings.ReportPageFormat) && !HasSelection())
        ShowMessageBox(this, g_strCommon.NoDataCellsSelected, g_strCommon.Error, MB_OK);
    setFocus();
}
