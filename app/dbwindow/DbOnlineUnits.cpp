// The commands that open the unit dialogs of each kind and the cloud dialog. The window
// guards the dialog: the right, the online state, the live-value threads of the units while
// it is open, the tree's redraw and, for the T516 family, the offer to restart collection.
#include "app/dbwindow/DbOnlineUnits.h"

#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbtools/CloudDlg.h"
#include "app/tree/DBTree.h"
#include "core/texts/StrCommon.h"
#include "database/IOnlineUnit.h"
#include "database/I_Db.h"
#include "online/gui/CtcDlg.h"
#include "online/gui/NimbetDlg.h"
#include "online/gui/OnlineInstrumentsDlg.h"
#include "online/gui/OpcDaInstrumentsDlg.h"
#include "online/gui/OpcUaInstrumentsDlg.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

void CDBChild::RunUnitDialog(const std::function<int(bool& changed)>& runDialog, bool offersRestart) {
    if (!g_UserAccounts.CanControlOnline()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
        return;
    }
    RefreshOnlineState();
    // The condition that disables the commands: they end without a word.
    if (m_bOnlineStartPending || (m_bOnlineRunning && !m_bOnlineLockedHere) ||
        (m_bOnlineLocked && !m_bOnlineLockedHere))
        return;
    if (!m_pDb)
        return;
    // The dialog talks to the units alone: the live-value threads wait until it has closed.
    const bool liveRan = m_pDb->AreUnitsStarted();
    if (liveRan) {
        m_pDb->SetLiveSuspended(true);
        m_pDb->StopLiveUnitThreads();
    }
    bool changed = false;
    if (runDialog(changed) == IDOK) {
        if (m_pTree)
            m_pTree->viewport()->update();
        if (offersRestart && changed && IsOnlineRunningHere())
            RestartOnlineAfterUnitChange();
    }
    if (liveRan) {
        m_pDb->SetLiveSuspended(false);
        m_pDb->ResetLiveBuffersOnce();
    }
}

int RunT516FamilyDialog(I_Db* db, int unitType, QWidget* owner, bool& changed) {
    COnlineInstrumentsDlg dialog(db, unitType, owner);
    const int result = dialog.DoModal();
    changed = dialog.GetChanged() != 0;
    return result;
}

void CDBChild::OnUnitsT516() {
    RunUnitDialog([this](bool& changed) { return RunT516FamilyDialog(m_pDb, 1, this, changed); }, true);
}

void CDBChild::OnUnitsT600() {
    RunUnitDialog([this](bool& changed) { return RunT516FamilyDialog(m_pDb, 4, this, changed); }, true);
}

void CDBChild::OnUnitsOpcDaGeneric() {
    RunUnitDialog(
        [this](bool&) {
            return COPCDAInstrumentsDlg(m_pDb, nullptr, 6, g_strCommon.OPCDA_GENERIC).DoModal();
        },
        false);
}

void CDBChild::OnUnitsOpcDaDaz() {
    RunUnitDialog(
        [this](bool&) { return COPCDAInstrumentsDlg(m_pDb, nullptr, 5, g_strCommon.OPCDA_DAZ).DoModal(); },
        false);
}

void CDBChild::OnUnitsOpcUaOstrel() {
    RunUnitDialog([this](bool&) { return COPCUAInstrumentsDlg(m_pDb, 2, this).DoModal(); }, false);
}

void CDBChild::OnUnitsOpcUaGeneric() {
    RunUnitDialog([this](bool&) { return COPCUAInstrumentsDlg(m_pDb, 7, this).DoModal(); }, false);
}

void CDBChild::OnUnitsNimbet() {
    RunUnitDialog([this](bool&) { return NimbetDlg(m_pTree, this).DoModal(); }, false);
}

void CDBChild::OnUnitsCTC() {
    RunUnitDialog([this](bool&) { return CCTCDlg(m_pTree, this).DoModal(); }, false);
}

void CDBChild::OnCloudWorkspace() {
    CCloudDlg dialog(
        m_pDb,
        [this] {
            std::vector<CDataCell*> cells;
            CollectSelectedCells(cells);
            return cells;
        },
        this);
    dialog.DoModal();
}
