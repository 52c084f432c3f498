// The tree's deletion of stored readings: by a time interval and by thinning, run on the
// action progress dialog's worker with the frame's refresh held still.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/tree/DBTree.h"
#include "app/tree/DeleteMeas.h"
#include "controls/ActionProgressDlg.h"
#include "controls/OneParamDlg.h"
#include "controls/TmIntMeasTpDlg.h"
#include "core/DateTimeText.h"
#include "core/NumberText.h"
#include "core/ProgramLog.h"
#include "core/ShellUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeAction.h"
#include "core/texts/StrTreePopup.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/ReadingTimeBounds.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using namespace platform::ui;

namespace {

// The interval last accepted, for every database window of the run.
double s_DeleteFrom = 0.0;
double s_DeleteTo = 0.0;

bool IsBinaryItemCell(const CDataCell* cell) {
    return dynamic_cast<const CDataCellBinType*>(cell) != nullptr;
}

bool IsStaticClass(const CDataCell* cell) {
    return dynamic_cast<const CDataCellStatic*>(cell) != nullptr;
}

bool IsDynamicClass(const CDataCell* cell) {
    return dynamic_cast<const CDataCellDynamic*>(cell) != nullptr;
}

// The span of the cells' readings, as the export of an interval proposes it, the last rounded
// up to a whole second so that the dialog's seconds still take it in; false for none.
bool StoredDataSpan(I_Db* db, const std::vector<CDataCell*>& cells, double& from, double& to) {
    ReadingTimeBounds bounds;
    if (!db)
        return false;
    db->ReadReadingTimeBounds(cells, false, bounds);
    const double first = std::min(bounds.firstStatic, bounds.firstOther);
    if (first == DBL_MAX || bounds.last < first)
        return false;
    from = first;
    to = std::ceil(bounds.last / 1000.0) * 1000.0;
    return true;
}

// The frame of this build has the auto-refresh timer only: no refresh timer stops.
bool SuspendRefreshTimer() {
    return false;
}

void ResumeRefreshTimer(bool suspended) {
    (void)suspended;
}

} // namespace

void CDeleteMeasBase::Run(IActionProgressObj* progress) {
    I_Db* db = m_pOwner ? m_pOwner->GetDb() : nullptr;
    if (!progress || !db)
        return;
    CDbTransaction transaction(db);
    // The record list lets go of its graph, on the GUI thread; the worker waits for it.
    CDBChild* owner = m_pOwner;
    RunOnGui([owner] { owner->ClearDataListSource(); }, true);
    const float step = m_Cells.empty() ? 0.0f : progress->GetTotal() / float(m_Cells.size());
    // A lock another workstation holds, told by the database after any write: the work is
    // undone, and the cells read their data again.
    const auto stoppedBusy = [&] {
        if (!LongWorkBound::BusyTold(db))
            return false;
        transaction.Rollback();
        for (CDataCell* cell : m_Cells)
            if (cell)
                cell->ResetDataCache(-1);
        return true;
    };
    progress->SetPosition(0);
    for (CDataCell* cell : m_Cells) {
        if (progress->IsCancelled())
            return;
        if (cell) {
            if (cell->IsStatic() && !m_bStatic)
                continue;
            if ((cell->IsDynamic() || IsBinaryItemCell(cell)) && !m_bDynamic)
                continue;
            const int deleted = DeleteFromCell(cell);
            if (stoppedBusy())
                return;
            if (deleted) {
                if (cell->HasActiveLimits()) {
                    cell->ResetStoredSeverities(nullptr, 0, 100);
                    if (stoppedBusy())
                        return;
                    cell->EvaluateAlarms(nullptr, 0, 100);
                } else {
                    cell->InsertIntoDb();
                }
                if (stoppedBusy())
                    return;
            }
        }
        progress->StepPosition(step);
    }
    progress->StepPosition(100);
}

int CDeleteMeas::DeleteFromCell(CDataCell* cell) {
    return cell->DeleteDataInRange(m_From, m_To);
}

int CDeleteMeasLin::DeleteFromCell(CDataCell* cell) {
    return cell->DecimateData(uint32_t(m_N));
}

bool CDBTree::CollectCellsForDeletion(std::vector<CDataCell*>& cells) {
    if (!CheckTreeRight() || !m_pOwner)
        return false;
    CollectSelectedCells(cells);
    if (cells.empty()) {
        ShowMessageBox(this, g_strTreeAction.msgNoCellInSel, g_strCommon.Warning, MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return true;
}

bool CDBTree::ConfirmDeletion(bool anyOfType) {
    if (!anyOfType) {
        ShowMessageBox(this, g_strTreeAction.msgNoCellTypInSel, g_strCommon.Warning,
                       MB_OK | MB_ICONINFORMATION);
        return false;
    }
    return ShowMessageBox(this, g_strTreeAction.msgReallyDelete, g_strCommon.Question,
                          MB_YESNO | MB_ICONQUESTION) == IDYES;
}

void CDBTree::RunDeletion(CDeleteMeasBase& action, const QString& title, bool refreshDataList) {
    const bool autoRefresh = SuspendAutoRefresh();
    const bool refreshTimer = SuspendRefreshTimer();
    bool cancelled = false;
    bool busy = false;
    {
        // The action is one transaction: a loss part way undoes all of it.
        const LongWorkBound longWork(GetDb(), g_strDb.LongWorkUndone);
        ActionProgressDlg dialog(
            title, g_strCommon.Deleted, 100,
            [&action](IActionProgressObj* progress) { action.Run(progress); }, this);
        dialog.DoModal();
        cancelled = dialog.IsCancelled();
        busy = LongWorkBound::BusyTold(GetDb());
    }
    // A lost connection, or a lock held elsewhere, was told with what the deletion kept.
    const bool told = GetDb() && (GetDb()->ConnectionWasLost() || busy);
    if (cancelled && !told)
        ShowMessageBox(this, g_strTreeAction.msgDeltAbort, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    else if (!told)
        ShowMessageBox(this, g_strTreeAction.msgDeltScfll, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);

    for (CDataCell* cell : action.m_Cells)
        m_pOwner->ReloadGraphsOfCell(cell);
    if (auto* root = dynamic_cast<CBranch*>(m_pRoot)) {
        RecomputeSubtreeSeverity(root);
        viewport()->update();
    }
    if (refreshDataList)
        m_pOwner->RefreshDataList();
    viewport()->update();
    action.m_Cells.clear();

    ResumeRefreshTimer(refreshTimer);
    ResumeAutoRefresh(autoRefresh);
}

void CDBTree::OnDeleteDataByTime() {
    std::vector<CDataCell*> cells;
    if (!CollectCellsForDeletion(cells))
        return;
    // Until an interval is chosen in this run, the span of the cells' readings.
    double from = s_DeleteFrom, to = s_DeleteTo;
    if (from == 0.0 && to == 0.0)
        StoredDataSpan(GetDb(), cells, from, to);
    TmIntMeasTpDlg dialog(g_strTreePopup.DeleteDataByTime, from, to, 1, 1, this);
    if (dialog.DoModal() != IDOK)
        return;
    s_DeleteFrom = dialog.GetFrom();
    s_DeleteTo = dialog.GetTo();
    const bool withStatic = dialog.GetStatic() != 0;
    const bool withDynamic = dialog.GetDynamic() != 0;

    const bool anyOfType = std::any_of(cells.begin(), cells.end(), [&](const CDataCell* cell) {
        return (withStatic && IsStaticClass(cell)) ||
               (withDynamic && (IsDynamicClass(cell) || IsBinaryItemCell(cell)));
    });
    if (!ConfirmDeletion(anyOfType))
        return;
    WriteLog(QStringLiteral("Delete interval RQ - '%s' '%s' '%s' '%s' '%d' '%d'"), GetWindowsUserName(),
             m_pOwner->GetDatabaseName(), FormatMsTimeStamp(s_DeleteFrom), FormatMsTimeStamp(s_DeleteTo),
             withStatic ? 1 : 0, withDynamic ? 1 : 0);

    CDeleteMeas action;
    action.m_Cells = cells;
    action.m_bStatic = withStatic;
    action.m_bDynamic = withDynamic;
    action.m_From = s_DeleteFrom;
    action.m_To = s_DeleteTo;
    action.m_pOwner = m_pOwner;
    RunDeletion(action, g_strTreePopup.DeleteDataByTime, true);
}

void CDBTree::OnDeleteNthData() {
    std::vector<CDataCell*> cells;
    if (!CollectCellsForDeletion(cells))
        return;
    OneParam2Dlg prompt(g_strTreeAction.EnterMultiple, FormatIntGrouped(2), this);
    int32_t n = 0;
    if (prompt.DoModal() != IDOK || !prompt.GetInt(n) || n < 1)
        return;
    // Binary-item cells are thinned beside the others but do not qualify a selection.
    const bool anyOfType = std::any_of(cells.begin(), cells.end(), [](const CDataCell* cell) {
        return IsStaticClass(cell) || IsDynamicClass(cell);
    });
    if (!ConfirmDeletion(anyOfType))
        return;

    CDeleteMeasLin action;
    action.m_Cells = cells;
    action.m_N = n;
    action.m_pOwner = m_pOwner;
    RunDeletion(action, QStringLiteral("Delete data by n-th"), false);
}
