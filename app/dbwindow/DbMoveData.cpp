// Move Data: the stored data of the cells of one tree item moved or copied into the matching
// cells of another item of the same structure.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeCopyEngine.h"
#include "controls/MoveDataDlg.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrExpImp.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

using namespace platform::ui;

namespace {

// What the worker gets: the window, the paired cells and the options.
struct MoveDataJob {
    CDBChild* window = nullptr;
    std::vector<CDataCell*> sources;
    std::vector<CDataCell*> destinations;
    MoveDataSelection options;
    // The source cells whose move failed with data of the range left in them, in move order.
    std::vector<QString> notWholePaths;
    // A lock held elsewhere kept cells from moving.
    bool busy = false;
};

} // namespace

CDBChild::MoveDataChoices& CDBChild::LastMoveDataChoices() {
    static MoveDataChoices choices;
    return choices;
}

void CDBChild::RunMoveData(ProgressJob* job) {
    auto* work = job ? static_cast<MoveDataJob*>(job->arg) : nullptr;
    if (!work || !work->window)
        return;
    const size_t n = work->sources.size();
    // A lock held elsewhere is waited for once by the whole move: the cells after a wait that
    // ran out are not tried, and keep their data.
    const SaveWaitBound lockWait(work->window->GetDb());
    for (size_t i = 0; i < n; ++i) {
        CDataCell* source = work->sources[i];
        CDataCell* destination = work->destinations[i];
        if (source == destination)
            break;
        if (lockWait.RanOut()) {
            if (HoldsEntriesToMove(source, work->options))
                work->notWholePaths.push_back(GetTreeItemPath(source, true));
            continue;
        }
        const double from = double(i) * 100.0 / double(n);
        const double to = double(i + 1) * 100.0 / double(n);
        I_Db* db = source->GetDb();
        const bool ranOutBefore = db && db->LockWaitRanOut();
        if (source->MoveDataTo(destination, &work->options, work->window->GetProgressWindow(), from, to))
            continue;
        // A failed move of a cell without data in the range left nothing behind. A source whose
        // lock wait ran out in the move, or whose connection is lost, is not read again.
        const bool stopped = db && (db->ConnectionWasLost() || (!ranOutBefore && db->LockWaitRanOut()));
        if (stopped || HoldsEntriesToMove(source, work->options))
            work->notWholePaths.push_back(GetTreeItemPath(source, true));
    }
    work->busy = lockWait.RanOut();
}

void CDBChild::OnMoveData() {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    if (items.size() != 2) {
        ShowMessageBox(this, g_strExpImp.msgSelTwoTreeIt, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    bool same = false;
    {
        WaitCursor wait;
        same = items[0]->HasSameStructure(items[1]) != 0;
    }
    if (!same) {
        ShowMessageBox(this, g_strExpImp.msgNotSameStruc, g_strCommon.Info, MB_OK | MB_ICONWARNING);
        return;
    }
    MoveDataChoices& last = LastMoveDataChoices();
    MoveDataDlg dlg(items[0], items[1], last.mode, last.count, last.from, last.to, last.makeCopy, this);
    if (dlg.DoModal() != IDOK)
        return;
    I_DB_TreeItem* source = dlg.m_pSource ? dlg.m_pSource->AsDbItem() : nullptr;
    I_DB_TreeItem* destination = dlg.m_pDestination ? dlg.m_pDestination->AsDbItem() : nullptr;
    std::vector<QString> notWhole;
    bool busy = false;
    if (source && destination && source != destination) {
        MoveDataJob job;
        job.window = this;
        source->CollectCells(job.sources);
        destination->CollectCells(job.destinations);
        if (job.sources.size() != job.destinations.size())
            return;
        job.options.Mode = dlg.m_Mode;
        job.options.LastCount = dlg.m_Count;
        job.options.From = dlg.m_From;
        job.options.To = dlg.m_To;
        job.options.DeleteFromSource = !dlg.m_MakeCopy;
        Run(&CDBChild::RunMoveData, &job, g_strExpImp.MovingData + QStringLiteral(".."), nullptr, false);
        notWhole = std::move(job.notWholePaths);
        busy = job.busy;
    }
    UpdateAllGraphs(1, 1);
    if (CDBTree* tree = GetTree())
        tree->RecomputeSeverityAndRepaint();
    RepaintTree();
    RefreshDataList();
    last = {dlg.m_Mode, dlg.m_Count, dlg.m_From, dlg.m_To, dlg.m_MakeCopy};
    // Told over the views that show what did move.
    if (!notWhole.empty()) {
        QString text = g_strDb.MoveDataNotWhole + CellPathLines(notWhole);
        if (busy)
            text += QStringLiteral("\n\n") + g_strDb.DataBusy;
        ShowMessageBox(this, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }
}
