// The tree's edit dialogs: the properties of tree items, of one cell and of the items a paste
// made; the structure export of a branch; and the preview a right click drops.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "core/FileUtils.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "dialogs/cell/DataCellDlg.h"
#include "dialogs/tree/TreeDlg.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/MessageBox.h"

#include <QFile>

#include <json/json.h>

using namespace platform::ui;

namespace {

// The tree-item dialog opens on its advisor page.
constexpr int32_t kAdvisorPage = 2;

bool CheckDataRight(QWidget* parent) {
    if (g_UserAccounts.CanEditData())
        return true;
    ShowMessageBox(parent, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
    return false;
}

} // namespace

bool CDBTree::EditTreeItems(const std::vector<CBranch*>& items) {
    if (!CheckDataRight(this))
        return false;
    // The dialog takes the list over.
    std::vector<CBranch*> list = items;
    CTreeDlg dialog(this, list, kAdvisorPage);
    if (dialog.DoModal() == IDOK && m_pOwner)
        m_pOwner->UpdateAllGraphs(1, 0);
    return true;
}

void CDBTree::EditCell(CDataCell* cell, const QString& title) {
    if (!cell)
        return;
    CDataCellDlg dialog(parentWidget(), {cell}, m_pOwner, title);
    if (dialog.DoModal() != IDOK)
        return;
    if (m_pOwner) {
        m_pOwner->UpdateAllGraphs(1, 1);
        if (CLBDataList* list = m_pOwner->GetDataList())
            list->Reload();
    }
    RecomputeSubtreeSeverity(m_pRoot);
    UpdateTabSeverityIcons();
}

bool CDBTree::OpenPropertiesOfNewItems(const std::vector<I_DB_TreeItem*>& items) {
    if (items.empty())
        return false;
    if (!CheckDataRight(this))
        return false;
    m_PropertiesOfNewItems = items;
    std::vector<CDataCell*> cells;
    std::vector<CBranch*> branches;
    for (I_DB_TreeItem* item : items) {
        if (auto* cell = dynamic_cast<CDataCell*>(item))
            cells.push_back(cell);
        else if (auto* branch = dynamic_cast<CBranch*>(item))
            branches.push_back(branch);
    }
    if (cells.size() == items.size()) {
        CDataCellDlg dialog(parentWidget(), cells, m_pOwner);
        dialog.DoModal();
        // The dialog may have saved before it was cancelled: the views follow either way.
        if (m_pOwner) {
            m_pOwner->UpdateAllGraphs(1, 1);
            m_pOwner->RefreshDataList();
        }
        RecomputeSubtreeSeverity(m_pRoot);
        UpdateTabSeverityIcons();
    } else if (branches.size() == items.size()) {
        CTreeDlg dialog(this, branches, 0);
        if (dialog.DoModal() != IDOK)
            return false;
        if (m_pOwner)
            m_pOwner->UpdateAllGraphs(1, 1);
    } else {
        return false;
    }
    // A changed name or picture may change a row's height.
    for (I_DB_TreeItem* item : items)
        UpdateRowHeights(item);
    viewport()->repaint();
    return true;
}

void CDBTree::ExportTreeStructureJson() {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    auto* branch = items.empty() ? nullptr : dynamic_cast<CBranch*>(items.front());
    if (!branch || !m_pOwner)
        return;
    Json::Value root;
    if (!m_pOwner->BuildTreeStructureJson(branch, root))
        return;
    QString folder;
    if (!GetCommonAppDataFolder(folder))
        return;
    const QString path = folder + QStringLiteral("/tree_struct.json");
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    const std::string text = Json::writeString(builder, root);
    file.write(text.data(), qint64(text.size()));
    file.close();
    OpenFolderAndSelectItem(path);
}

void CDBTree::DropPreviewOfOtherSelection() {
    UpdateGraphRibbonMenus();
    std::vector<CDataCell*> cells;
    CollectAllSelectedCells(cells);
    if (cells == m_LastPreview)
        return;
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    if (CTab* preview = tabs ? tabs->GetPreviewTab() : nullptr)
        preview->Clear();
    m_LastPreview.clear();
    if (!m_pOwner)
        return;
    // The summary of the old selection goes; the pages a user made stay.
    if (tabs && m_pOwner->IsItemSummaryModeOn())
        tabs->CloseSummaryTabs();
    if (m_pOwner->GetDataList())
        m_pOwner->ClearDataListSource();
}
