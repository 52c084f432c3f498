// The confirmation commands: the confirmation time of the cells of the one selected item set,
// cleared or restored, with a note on the item, the cells evaluated again and the severities
// of the tree brought up to date.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/DBTree.h"
#include "controls/DateTimeDlgs.h"
#include "controls/DbGraphWnd.h"
#include "core/ProgramTime.h"
#include "core/texts/StrCommon.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QApplication>
#include <QThread>
#include <QWidget>

using namespace platform::ui;

namespace {

// Gives null for a null item as well as for one of another type, so a caller can pass GetParent()
// on without testing it first.
CBranch* AsBranch(I_TreeItem* item) {
    return item ? dynamic_cast<CBranch*>(item) : nullptr;
}

// The tree, the page marks, the active page's graphs and the notes page.
void RefreshConfirmViews(CDBChild& window) {
    window.RepaintTree();
    window.UpdateTabSeverityIcons();
    window.UpdateActiveTabGraphs();
    if (window.IsNotesTabActive())
        window.ReloadNotesTab();
}

} // namespace

bool CDBChild::HasActiveGraphTab() const {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    return tabs && tabs->GetActiveTab();
}

// The notes page must exist before the comparison: with neither an active page nor a notes page,
// two null pointers would otherwise compare equal.
bool CDBChild::IsNotesTabActive() const {
    CGraphTabCtrl* tabs = GetGraphTabCtrl();
    return tabs && tabs->GetNotesTab() && tabs->GetActiveTab() == tabs->GetNotesTab();
}

// Gate shared by the three confirmation commands, which stop on null. Missing rights and a
// selection of none or several items are told here, so callers add no message of their own; a
// missing tree, graph pane or active page ends the command silently.
I_DB_TreeItem* CDBChild::GetConfirmItem() {
    if (!g_UserAccounts.CanEditData()) {
        ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
        return nullptr;
    }
    if (!GetTree() || !GetGraphPane() || !HasActiveGraphTab())
        return nullptr;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedTreeItems(items);
    if (items.size() != 1) {
        ShowMessageBox(this, items.empty() ? g_strCommon.msgNoSelTreeItem : g_strCommon.msgSelOnlyOneTIt,
                       g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return nullptr;
    }
    return items.front();
}

// Last step of each command, to be run once the confirmation times are set and the cells
// evaluated, since the severities are recomputed from that state. The order matters: the subtree
// first, then the ancestors that build on it, then the store, which so comes after both passes.
// With report set, the progress moves through 90, 95 and 100 and the views are left to the caller.
// The item must not be null.
void CDBChild::RunConfirmSeverityTail(I_DB_TreeItem* item, bool report) {
    if (report)
        SetProgress(90);
    RecomputeSubtreeSeverity(item);
    if (report)
        SetProgress(95);
    item->RefreshSeverityUpward();
    if (report)
        SetProgress(100);
    item->StoreSubtreeAndAncestors();
    if (!report)
        RefreshConfirmViews(*this);
}

void CDBChild::OnConfirm() {
    I_DB_TreeItem* item = GetConfirmItem();
    if (!item)
        return;
    double preset = GetLocalTimeMs();
    IDbGraphWnd* graph = GetActiveGraphWindow();
    double cursor = 0;
    // Remembered only when the graph really gave a cursor value; otherwise the dialog starts at
    // the local time and no graph gets the focus back afterwards.
    IDbGraphWnd* presetBy = graph && graph->GetCursorValue(&cursor) ? graph : nullptr;
    if (presetBy)
        preset = cursor;
    OneParamDateTime dlg(preset, g_strCommon.Confirm, this);
    if (dlg.DoModal() != IDOK)
        return;
    const double t = dlg.m_Time;
    {
        WaitCursor wait;
        if (AsBranch(item)) {
            // The note comes first: if it fails, the cells keep their confirmation times and
            // nothing is evaluated.
            if (item->WriteConfirmNote(t)) {
                SetConfirmTimeOfCells(item, t);
                EvaluateStoredDataOfCells(item, nullptr, 0, 100);
                RunConfirmSeverityTail(item, false);
            }
        } else if (auto* cell = dynamic_cast<CDataCell*>(item)) {
            // The severity pass for a single cell starts at its parent, so a cell without one is
            // left unchanged.
            I_DB_TreeItem* parent = cell->GetParent() ? cell->GetParent()->AsDbItem() : nullptr;
            if (parent) {
                cell->WriteConfirmNote(t);
                cell->SetConfirmTime(t);
                cell->EvaluateStoredData(nullptr, 0, 100);
                RunConfirmSeverityTail(parent, false);
            }
        }
    }
    if (auto* widget = dynamic_cast<QWidget*>(presetBy))
        widget->setFocus(Qt::OtherFocusReason);
}

// Runs the same steps as OnConfirm with 0 as the time, which stands for not confirmed, and shows
// progress.
void CDBChild::OnRemoveConfirm() {
    I_DB_TreeItem* item = GetConfirmItem();
    if (!item)
        return;
    auto report = [this](double value) {
        SetInfoTextF(QStringLiteral("%2.1f%%"), value);
        SetProgress(value);
    };
    {
        WaitCursor wait;
        // Set only after the note was written and the cells evaluated; while it is null, the
        // severities and the views stay untouched.
        I_DB_TreeItem* tail = nullptr;
        report(5);
        if (AsBranch(item)) {
            if (item->WriteConfirmNote(0)) {
                report(10);
                SetConfirmTimeOfCells(item, 0);
                report(20);
                EvaluateStoredDataOfCells(item, GetProgressWindow(), 20, 70);
                tail = item;
            }
        } else if (auto* cell = dynamic_cast<CDataCell*>(item)) {
            I_DB_TreeItem* parent = cell->GetParent() ? cell->GetParent()->AsDbItem() : nullptr;
            if (parent && cell->WriteConfirmNote(0)) {
                report(10);
                cell->SetConfirmTime(0);
                report(20);
                cell->EvaluateStoredData(GetProgressWindow(), 20, 70);
                tail = parent;
            }
        }
        if (!tail)
            return;
        RunConfirmSeverityTail(tail, true);
        QThread::msleep(100);
    }
    // Needed here because the tail skips the views when it reports progress.
    RefreshConfirmViews(*this);
}

void CDBChild::OnUndoConfirm() {
    I_DB_TreeItem* item = GetConfirmItem();
    if (!item)
        return;
    CBranch* branch = AsBranch(item);
    // A selected cell is replaced by its parent, so the note, the restored times and the
    // evaluation all apply to the whole branch, not to that cell alone.
    if (!branch)
        branch = AsBranch(item->GetParent());
    if (!branch) {
        ShowMessageBox(
            this,
            QStringLiteral("Error void CDBChild::OnUndoConfirm(): item isn't CBranch and has no parent"),
            g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return;
    }
    WaitCursor wait;
    // Without the undo note no confirmation time is restored.
    if (!branch->WriteUnconfirmUndoNote())
        return;
    RestoreConfirmTimeOfCells(branch);
    EvaluateStoredDataOfCells(branch, nullptr, 0, 100);
    RunConfirmSeverityTail(branch, false);
}
