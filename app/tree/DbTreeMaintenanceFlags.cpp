// The database tree's commands on the switches of the whole database: the online flag and
// lock, the data saving system, conversion, recovery tools and the stored cell severities.
#include "app/DbChild.h"
#include "app/dbtools/DbPartDlgs.h"
#include "app/dbtools/InfoSaveMessage.h"
#include "app/tree/DBTree.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCommonDb.h"
#include "core/texts/StrTreeAction.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeItem.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

// Gives null as long as the tree has no root; the commands below test for that before they write.
I_Db* CDBTree::GetRootDb() const {
    return m_pRoot ? m_pRoot->GetDb() : nullptr;
}

void CDBTree::SetOnlineFlag(int value, bool updateRibbon) {
    I_Db* db = GetRootDb();
    if (!db)
        return;
    // SetOnlineDbFlag has to return 1 to count as saved; otherwise the ribbon is not refreshed.
    if (!TellInfoSave(this, db, db->SetOnlineDbFlag(value) == 1))
        return;
    if (updateRibbon && m_pOwner)
        m_pOwner->UpdateRibbonForDatabase();
}

void CDBTree::OnSetOnlineDb() {
    SetOnlineFlag(1, true);
}

void CDBTree::OnSetNormalDb() {
    SetOnlineFlag(0, true);
}

void CDBTree::OnSetOnlineDbFlag() {
    // Same write as OnSetOnlineDb, but the ribbon stays as it is.
    SetOnlineFlag(1, false);
}

void CDBTree::OnUnlockOnlineDb() {
    if (I_Db* db = GetRootDb())
        db->WriteOnlineLock(QString());
}

void CDBTree::OnToggleRegulatorSettings() {
    // Writes the opposite of the current setting, so running the command twice restores it.
    if (I_Db* db = GetRootDb())
        TellInfoSave(this, db, db->SetUseT516Config(db->UsesT516Config() ? 0 : 1) == 1);
}

void CDBTree::SetDbConversion(int value, const QString& doneText) {
    I_Db* db = GetRootDb();
    if (!db)
        return;
    // The done message depends on the save: when TellInfoSave returns false, doneText is not
    // shown.
    if (TellInfoSave(this, db, db->SetCanConvertDb(value)))
        ShowMessageBox(this, doneText, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
}

void CDBTree::OnEnableDbConversion() {
    SetDbConversion(1, g_strCommonDb.MsgEnblDbConvDone);
}

void CDBTree::OnDisableDbConversion() {
    SetDbConversion(0, g_strCommonDb.MsgDsbllDbConvDone);
}

void CDBTree::OnRecoveryTools() {
    if (I_Db* db = GetRootDb()) {
        DbRestoreToolsDlg dlg(db);
        dlg.DoModal();
    }
}

void CDBTree::OnSetNewDataSavingSystem() {
    I_Db* db = GetRootDb();
    if (!db)
        return;
    // Two questions with the lock test between them come before the first write, so leaving at one
    // of these steps changes nothing.
    if (ShowMessageBox(this, g_strTreeAction.msgNewDatSavInfo, g_strCommon.Warning,
                       MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    if (db->IsOnlineLocked()) {
        ShowMessageBox(this, g_strTreeAction.msgStopDatCollBfrCont, g_strCommon.Question,
                       MB_OK | MB_ICONWARNING);
        return;
    }
    if (ShowMessageBox(this, g_strTreeAction.msgSetNewDatSav, g_strCommon.Question,
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    {
        // The inner block ends the wait cursor before the final message opens.
        WaitCursor wait;
        // Not saved: the cells keep their regulators.
        if (!TellInfoSave(this, db, db->SetUseT516Config(0) == 1))
            return;
        std::vector<CDataCell*> cells;
        // m_pRoot needs no test of its own: GetRootDb gave a database, and it can do so only
        // through the root.
        m_pRoot->CollectCells(cells);
        for (CDataCell* cell : cells)
            cell->SetDefaultRegulator();
        // Runs after the regulators are set, on the same list of cells.
        ResetCellSeverities(cells);
    }
    ShowMessageBox(this, g_strTreeAction.msgSetNewDatSavDone, g_strCommon.Question,
                   MB_OK | MB_ICONINFORMATION);
}

void CDBTree::OnResetSeverityIds() {
    std::vector<CDataCell*> cells;
    CollectSelectedCells(cells);
    ResetCellSeverities(cells);
}

// Shared by OnResetSeverityIds, which passes the selected cells, and OnSetNewDataSavingSystem,
// which passes those of the whole tree.
void CDBTree::ResetCellSeverities(const std::vector<CDataCell*>& cells) {
    I_Db* db = GetRootDb();
    if (!db)
        return;
    WaitCursor wait;
    std::vector<CDataCell*> unlimited;
    for (CDataCell* cell : cells) {
        const bool hasData = cell->TestFlagRecursive();
        const bool active = cell->HasActiveLimits();
        // Such cells are gathered and handed to the database in one call after the loop.
        if (cell->IsDynamic() && hasData && !active)
            unlimited.push_back(cell);
        // A stored severity of 0 becomes -1 unless hasData and active are both true; values other
        // than 0 stay.
        if (cell->GetSeverityId() == 0 && (!hasData || !active)) {
            cell->SetSeverityId(-1);
            cell->InsertIntoDb();
        }
    }
    if (!unlimited.empty())
        db->SetMaxSeverityForIds(unlimited, -1);
    // Comes last, so that the caches are dropped after the severities have been written.
    for (CDataCell* cell : cells)
        cell->ResetDataCache(-1);
}
