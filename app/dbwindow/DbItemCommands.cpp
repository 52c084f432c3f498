// The window's commands on the items of its tree: the tree clipboard behind the right and lock
// checks, delete and properties, the extended information, pasting into named points, finding
// items by id and by online unit, two maintenance commands, and the waiting for background
// tasks.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/ItemIdTAndTypeDlg.h"
#include "controls/OneParamComboDlg.h"
#include "controls/OneParamDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrTreeFilterDlg.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "database/OnlineUnitList.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeLookups.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/WinTypes.h"
#include "settings/UserGlobalSettings.h"

#include <chrono>
#include <thread>

using namespace platform::ui;

namespace {

// The refusal of a move while an online collection holds the database.
const QString& msgNoDelTreeRunDM() {
    return g_strCommon.msgNoDelTreeRunKx;
}

void ShowNotFound(QWidget* owner) {
    ShowMessageBox(owner, g_strTreeFilterDlg.MsgNotFound, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

} // namespace

void CDBChild::OnEditCopy() {
    if (!CheckCanEditTree(this) || !m_pTree)
        return;
    m_pTree->CopySelected();
}

void CDBChild::OnEditCut() {
    if (!CheckCanEditTree(this) || !m_pDb || !m_pTree)
        return;
    if (m_pDb->IsOnlineDatabase() && m_pDb->IsOnlineLocked()) {
        ShowMessageBox(this, msgNoDelTreeRunDM(), g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return;
    }
    m_pTree->CutSelected();
}

void CDBChild::OnEditPaste() {
    if (!CheckCanEditTree(this) || !m_pTree)
        return;
    m_pTree->Paste();
}

void CDBChild::OnItemsDelete() {
    if (!m_pTree)
        return;
    m_pTree->DeleteSelected();
    m_pTree->setFocus();
}

void CDBChild::OnItemsProperties() {
    if (!m_pTree)
        return;
    if (m_pTree->EditSelectedProperties())
        update();
    m_pTree->setFocus();
}

void CDBChild::OnToggleExtendedInfo() {
    int32_t& shown = g_UserGlobalSettings.DisplayTreeExtInfo;
    shown = shown ? 0 : 1;
    // The rows change their width: the tree's horizontal range follows.
    if (m_pTree)
        m_pTree->UpdateAllRowHeights();
    RepaintTree();
}

void CDBChild::OnPasteToPoint() {
    if (!m_pTree)
        return;
    OneParam2Dlg dialog(QStringLiteral("Paste to Point"), QStringLiteral("2H"), this);
    if (dialog.DoModal() != IDOK)
        return;
    WaitCursor wait;
    m_pTree->PasteToPoint(dialog.m_Text);
}

void CDBChild::OnFindItemById() {
    I_DB_TreeItem* root = m_pTree ? m_pTree->GetRootItem() : nullptr;
    if (!root)
        return;
    int32_t id = FindFirstCellId(root);
    if (id <= 0)
        id = 100;
    int32_t kind = TREE_ITEM_DATA_CELL;
    for (;;) {
        ItemIdTAndTypeDlg dialog(id, kind, this);
        if (dialog.DoModal() != IDOK)
            return;
        dialog.GetTypeAndId(kind, id);
        I_DB_TreeItem* found = nullptr;
        {
            WaitCursor wait;
            found = root->FindById(id, kind);
        }
        if (found) {
            m_pTree->SelectItem(found);
            return;
        }
        ShowNotFound(this);
    }
}

void CDBChild::OnFindItemByOnlineUnit() {
    auto* root = dynamic_cast<CBranch*>(m_pTree ? m_pTree->GetRootItem() : nullptr);
    I_Db* db = root ? root->GetDb() : nullptr;
    COnlineUnitList* units = db ? db->GetOnlineUnitManager() : nullptr;
    if (!units)
        return;
    std::vector<QString> names;
    for (IOnlineUnit* unit : units->ListUnits())
        names.push_back(unit->GetName());
    if (names.empty())
        return;
    QString chosen = names.front();
    for (;;) {
        OneParamComboDlg2 dialog(g_strTreeFilterDlg.FindItemByOnlInstr, &names, this, chosen);
        if (dialog.DoModal() != IDOK)
            return;
        chosen = dialog.m_Selected;
        IOnlineUnit* unit = units->FindUnitByName(chosen);
        if (!unit)
            return;
        std::vector<CBranch*> points;
        {
            WaitCursor wait;
            FindPointsByOnlineUnitId(root, unit->GetGuid(), points);
        }
        if (!points.empty()) {
            m_pTree->SelectItemList(std::vector<I_DB_TreeItem*>(points.begin(), points.end()), true);
            m_pTree->setFocus();
            return;
        }
        ShowNotFound(this);
    }
}

void CDBChild::OnCheckDbTables() {
    if (!m_pDb)
        return;
    WaitCursor wait;
    m_pDb->CreateOrUpgradeSchema(nullptr, 0.0, 100.0);
}

void CDBChild::OnConvertTextDirections() {
    if (!m_pDb || !m_pTree)
        return;
    WaitCursor wait;
    std::vector<I_DB_TreeItem*> items;
    m_pTree->GetSelectedDbItems(items);
    for (I_DB_TreeItem* item : items) {
        if (auto* branch = dynamic_cast<CBranch*>(item))
            ConvertChannelDirectionsToCodes(m_pDb, branch);
    }
}

void CDBChild::WaitForTasks(std::vector<std::future<void>>& tasks, const QString& title) {
    if (tasks.empty())
        return;
    Run(&CDBChild::WaitForTasksWorker, this, title, &tasks, false);
    // A progress window of the window already open refuses the run: the tasks are waited for
    // here all the same, so that the caller never goes on before them.
    for (std::future<void>& task : tasks) {
        if (task.valid())
            task.wait();
    }
}

void CDBChild::WaitForTasksWorker(ProgressJob* job) {
    auto* window = static_cast<CDBChild*>(job->arg);
    auto& tasks = *static_cast<std::vector<std::future<void>>*>(job->userData);
    const size_t count = tasks.size();
    for (;;) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        size_t finished = 0;
        for (std::future<void>& task : tasks) {
            // A task without a shared result cannot be waited for: it counts as finished, so
            // that the wait ends.
            if (!task.valid() || task.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
                ++finished;
        }
        window->SetProgress(double(finished * 100 / count));
        if (finished == count)
            return;
    }
}
