// Paste, the copy / move dialog's run, the copy under one target and the moves of tree items.
#include "app/DbChild.h"
#include "app/accounts/UserAccounts.h"
#include "app/tree/CopyMoveDtCellDlg.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeClipboard.h"
#include "app/tree/TreeCopyEngine.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QItemSelectionModel>
#include <QPointer>

#include <algorithm>

using namespace platform::ui;

namespace {

// Adapts a static member of CDBTree to the plain function pointer a ProgressJob calls. The casts
// are unchecked, so the tree and job given to Run must be the types named in the template
// arguments. The job is a local of the caller, which reads its result once Run is back.
template <class Job, void (*Body)(CDBTree*, Job&)> void TaskWorker(ProgressJob* job) {
    Body(static_cast<CDBTree*>(job->arg), *static_cast<Job*>(job->userData));
}

// One item with readings in its subtree is enough, and an empty list gives false.
bool AnyHasReadings(const std::vector<I_DB_TreeItem*>& items) {
    return std::any_of(items.begin(), items.end(),
                       [](I_DB_TreeItem* item) { return item->TestFlagRecursive(); });
}

// Redraw off for the window's life; the tree repaints once it is on again.
class RedrawOff {
public:
    // The earlier state is noted before updates go off. When guards nest, the inner one finds them
    // already off and leaves them off, so only the outermost turns them on again. A null widget
    // makes the guard do nothing.
    explicit RedrawOff(QWidget* widget) : m_widget(widget), m_was(widget && widget->updatesEnabled()) {
        if (m_widget)
            m_widget->setUpdatesEnabled(false);
    }
    ~RedrawOff() {
        if (m_widget && m_was)
            m_widget->setUpdatesEnabled(true);
    }
    RedrawOff(const RedrawOff&) = delete;
    RedrawOff& operator=(const RedrawOff&) = delete;

private:
    // Becomes null if the widget is destroyed while the guard lives, so the destructor does not
    // touch a dead widget.
    QPointer<QWidget> m_widget;
    bool m_was;
};

// The tree of the window the copied items come from, when it is another one.
CDBTree* SourceTreeOf(const TreeCopyJob& job) {
    CDBTree* tree = job.sourceWindow ? job.sourceWindow->GetTree() : nullptr;
    // Null for the target window's own tree, which the caller already guards with its own
    // RedrawOff.
    return tree && tree->GetOwner() != job.targetWindow ? tree : nullptr;
}

std::vector<CDataCell*> CellsOf(I_DB_TreeItem* item) {
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    return cells;
}

std::vector<I_DB_TreeItem*> NonNull(const std::vector<I_DB_TreeItem*>& items) {
    std::vector<I_DB_TreeItem*> out;
    std::copy_if(items.begin(), items.end(), std::back_inserter(out), [](I_DB_TreeItem* i) { return i; });
    return out;
}

// The database the copied items come from.
I_Db* SourceDbOf(const TreeCopyJob& job) {
    // A job names its items either through sources or through pairs; sources win when both are
    // filled. With neither, the result is null.
    I_DB_TreeItem* first = job.sources && !job.sources->empty() ? job.sources->front()
                           : !job.pairs.empty()                 ? job.pairs.front().first
                                                                : nullptr;
    return first ? first->GetDb() : nullptr;
}

// The rows, graphs and severities after a copy the caret does not follow.
void RefreshAfterCopy(CDBTree& tree) {
    tree.UpdateRowHeights(nullptr);
    if (CDBChild* owner = tree.GetOwner())
        owner->UpdateAllGraphs(1, 1);
    tree.RefreshSeverities();
    tree.UpdateTabSeverityIcons();
    // The list's own caret goes; the selection and the tree's caret row stay.
    if (QItemSelectionModel* selection = tree.selectionModel())
        selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    tree.viewport()->update();
}

} // namespace

void CDBTree::PasteItems() {
    if (!CheckTreeRight())
        return;
    Paste();
}

// Copy and cut part ways here. A copy builds a TreeCopyJob, lets the dialog change it and hands it
// to a task; a cut goes straight to MoveItems without a dialog.
void CDBTree::Paste() {
    if (!CanPaste())
        return;
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    I_DB_TreeItem* target = selected.front();
    if (target->GetItemKind() != TREE_ITEM_BRANCH)
        return;
    // A copy of the clipboard's list, because job.sources points at it while the task runs and the
    // cut path clears the clipboard. It has to outlive the job.
    const std::vector<I_DB_TreeItem*> items = g_TreeClipboard.items;
    if (g_TreeClipboard.mode == TreeClipboard::kCopy) {
        TreeCopyJob job;
        job.sources = &items;
        job.target = target;
        job.pasteForm = true;
        job.result = 1;
        job.noChildren = false;
        // Until the dialog has run, copyData says whether there are readings to offer; afterwards
        // it holds the user's choice.
        job.copyData = AnyHasReadings(items);
        // A name and the properties option make sense for a single item. With three items the name
        // is empty and openProperties is false, so the dialog does not offer it.
        job.name = items.size() == 1 ? items.front()->GetName() : QString();
        job.openProperties = items.size() == 1;
        job.targetWindow = m_pOwner;
        job.sourceWindow = g_TreeClipboard.owner ? g_TreeClipboard.owner->GetOwner() : nullptr;
        job.targets = selected;
        // With several targets the dialog is asked once and one task serves the whole of
        // job.targets. A single target goes through CopyToTarget, which can also select the new
        // items.
        if (job.targets.size() >= 2) {
            if (!RunCopyMoveDialog(job))
                return;
            {
                // The inner block ends both guards before the refresh below, which needs updates
                // on again for its repaint.
                RedrawOff off(this);
                RedrawOff sourceOff(SourceTreeOf(job));
                SaveViewsOfCopiedCells(job);
                Run(&TaskWorker<TreeCopyJob, &CDBTree::RunMultiPasteTask>, this, g_strCommon.Copy, &job,
                    false);
            }
            RefreshAfterCopy(*this);
            TellCopyNotWhole(this, job, SourceDbOf(job));
            if (job.openProperties)
                OpenPropertiesOfNewItems(NonNull(job.createdCopies));
        } else if (RunCopyMoveDialog(job)) {
            CopyToTarget(job);
        }
        return;
    }
    if (g_TreeClipboard.mode == TreeClipboard::kCut) {
        std::vector<int> rows;
        GetSelectedRows(rows);
        // A move has one destination, so a cut with several selected rows does nothing and stays
        // on the clipboard.
        if (rows.size() != 1)
            return;
        // Kept aside because Clear comes before the repaint. The QPointer turns null if the source
        // tree goes away, and the repaint is then skipped.
        QPointer<CDBTree> marker = g_TreeClipboard.owner;
        MoveItems(target, items, marker);
        g_TreeClipboard.Clear();
        if (marker)
            marker->viewport()->update();
    }
}

// The job is both input and output. Cancel returns false with the job untouched; OK writes the
// user's choices back into it.
bool CDBTree::RunCopyMoveDialog(TreeCopyJob& job) {
    CCopyMoveDtCellDlg dialog(this);
    dialog.m_bShowOpenProperties = job.openProperties;
    dialog.m_bOpenProperties = g_UserGlobalSettings.CpMvDispPropDlg != 0;
    dialog.m_Name = job.name;
    // The result field carries the action both ways: non-zero opens the dialog on action 1, zero
    // on action 2. After OK, action 1 is stored as 1 and anything else as 0.
    dialog.m_Action = job.result ? 1 : 2;
    dialog.m_bPasteForm = job.pasteForm;
    dialog.m_bReadingsAvailable = job.copyData;
    const int answer = dialog.DoModal();
    // Comes before the answer is tested, so the tree has the focus again after Cancel too.
    setFocus();
    if (answer != IDOK)
        return false;
    job.name = dialog.m_Name;
    // Stays false when the option was not offered, whatever the dialog's member holds from the
    // user setting.
    job.openProperties = job.openProperties && dialog.m_bOpenProperties;
    job.copyData = dialog.m_bWithReadings;
    job.result = dialog.m_Action == 1 ? 1 : 0;
    return true;
}

int CDBTree::CopyToTarget(TreeCopyJob& job) {
    {
        RedrawOff off(this);
        RedrawOff sourceOff(SourceTreeOf(job));
        SaveViewsOfCopiedCells(job);
        Run(&TaskWorker<TreeCopyJob, &CDBTree::RunPasteTask>, this, g_strCommon.Copy, &job, false);
        UpdateRowHeights(nullptr);
    }
    TellCopyNotWhole(this, job, SourceDbOf(job));
    // Copies made in another database have no rows in this tree, so there is nothing here to
    // refresh, select or open.
    if (!job.target || job.target->GetDb() != GetDb())
        return job.result;
    if (m_pOwner)
        m_pOwner->UpdateAllGraphs(1, 1);
    RefreshSeverities();
    UpdateTabSeverityIcons();
    // createdCopies can hold null entries, which selecting and opening properties must not get.
    const std::vector<I_DB_TreeItem*> made = NonNull(job.createdCopies);
    if (g_UserGlobalSettings.SelItems)
        SelectItems(made);
    viewport()->update();
    if (job.openProperties)
        OpenPropertiesOfNewItems(made);
    else
        setFocus();
    return job.result;
}

// Runs a job that is already filled in: no dialog before it and no message after it. The caller
// reads the outcome from the returned result.
int CDBTree::RunCopyJob(TreeCopyJob& job) {
    {
        RedrawOff off(this);
        SaveViewsOfCopiedCells(job);
        Run(&TaskWorker<TreeCopyJob, &CDBTree::RunCopyToDatabaseTask>, this, g_strCommon.Copy, &job, false);
    }
    RefreshAfterCopy(*this);
    return job.result;
}

void CDBTree::CloseGraphsOfItems(CDBChild* window, const std::vector<I_DB_TreeItem*>& items) {
    if (!window)
        return;
    for (I_DB_TreeItem* item : items) {
        for (CDataCell* cell : CellsOf(item))
            window->RemoveGraphsOfCell(cell);
    }
}

// Within one database the items are relinked in place; between databases a task moves them. The
// list is taken by value because nested items are dropped from it. Returns 0 when there is no
// target, no usable parent or no item.
int CDBTree::MoveItems(I_DB_TreeItem* target, std::vector<I_DB_TreeItem*> items, CDBTree* sourceTree) {
    if (!target)
        return 0;
    I_DB_TreeItem* targetParent = target;
    // A target that is not a branch cannot hold items, so its parent does, and the target itself
    // then only marks the position.
    if (target->GetItemKind() != TREE_ITEM_BRANCH) {
        I_TreeItem* parent = target->GetParent();
        targetParent = parent ? parent->AsDbItem() : nullptr;
    }
    if (items.empty() || !targetParent)
        return 0;

    if (targetParent->GetDb() == items.front()->GetDb()) {
        // The loop takes each item out of its parent separately, so an item listed together with
        // its ancestor would be torn out of it.
        DropNestedItems(items);
        for (I_DB_TreeItem* item : items) {
            I_DB_TreeItem* s = item->GetParent() ? item->GetParent()->AsDbItem() : nullptr;
            if (!s)
                continue;
            // Read before the rows are removed, since they are built anew further down and the
            // expansion has to be restored by hand.
            const bool expanded = item->GetAuxIntB() != 0;
            // Gathered once, for taking the cells out of the routes before the move and matching
            // them again at the new place.
            const std::vector<CDataCell*> cells = CellsOf(item);
            if (m_pOwner)
                m_pOwner->RemoveCellsFromRoutes(cells);
            RemoveItemRows(item);
            s->RemoveChild(item);
            // Dropped on its own parent, the item becomes the first child. Children with sort ids
            // 0, 1, 2 become 1, 2, 3 and the item takes 0. It has already left s, so the loop does
            // not shift it.
            if (target == s) {
                for (uint64_t i = 0; i < s->GetChildCount(); ++i) {
                    I_DB_TreeItem* child = s->GetDbChild(i);
                    child->SetSortId(child->GetSortId() + 1);
                    child->InsertIntoDb();
                }
                item->SetSortId(0);
                s->InsertChildSorted(item);
                item->InsertIntoDb();
            } else if (target->GetParent() == s) {
                // Dropped on a sibling, the item lands right behind it, and the followers are
                // renumbered without gaps. With the target at 5 and followers at 6 and 9, the item
                // gets 6 and the followers 7 and 8. The index is looked up after RemoveChild, so
                // it is valid for the shortened list.
                const int64_t k = s->IndexOfChild(target);
                int32_t next = target->GetSortId() + 1;
                item->SetSortId(next);
                for (uint64_t i = uint64_t(k + 1); i < s->GetChildCount(); ++i) {
                    I_DB_TreeItem* child = s->GetDbChild(i);
                    child->SetSortId(++next);
                    child->InsertIntoDb();
                }
                s->InsertChildSorted(item);
                item->InsertIntoDb();
            } else {
                // Any other parent, also a cell of a branch beside the item: under it, last.
                item->SetSortId(targetParent->GetMaxChildSortId() + 1000);
                targetParent->InsertChildSorted(item);
                item->InsertIntoDb();
            }
            AddRowsRecursive(item);
            if (expanded)
                ExpandItem(item, true, false);
            if (m_pOwner)
                m_pOwner->AddCellsToMatchingRoutes(cells);
        }
        RefreshSeverities();
        SelectRowsOf(std::vector<I_TreeItem*>(items.begin(), items.end()));
        viewport()->update();
        setFocus();
        return 1;
    }

    // Both databases are fetched before the task runs; the items are not asked for them again
    // afterwards.
    I_Db* sourceDb = items.front()->GetDb();
    I_Db* db = targetParent->GetDb();
    // A transaction is begun only where none is open, and the flag records that it was begun here.
    // One opened by a caller is neither nested nor committed below.
    const bool ownSource = sourceDb && !sourceDb->IsInTransaction() && sourceDb->BeginTransaction();
    const bool ownTarget = db && !db->IsInTransaction() && db->BeginTransaction();
    CDBChild* sourceWindow = sourceTree ? sourceTree->GetOwner() : nullptr;
    // Graphs and routes of the source window refer to the cells, so they let go of them before the
    // task gets the items. Without a source tree this is skipped.
    CloseGraphsOfItems(sourceWindow, items);
    if (sourceWindow) {
        for (I_DB_TreeItem* item : items)
            sourceWindow->RemoveCellsFromRoutes(CellsOf(item));
    }
    TreeMoveJob job;
    job.targetParent = targetParent;
    job.target = target;
    job.items = items;
    job.sourceTree = sourceTree;
    job.result = 1;
    {
        RedrawOff off(this);
        RedrawOff sourceOff(sourceTree);
        Run(&TaskWorker<TreeMoveJob, &CDBTree::RunMoveTask>, this, g_strCommon.Move, &job, false);
    }
    UpdateRowHeights(nullptr);
    if (m_pOwner)
        m_pOwner->UpdateAllGraphs(1, 1);
    UpdateTabSeverityIcons();
    RefreshSeverities();
    if (sourceTree)
        sourceTree->RefreshSeverities();
    viewport()->update();
    if (ownTarget)
        db->CommitTransaction();
    if (ownSource)
        sourceDb->CommitTransaction();
    TellCopyNotWhole(this, job.copy, sourceDb, true);
    return job.result;
}
