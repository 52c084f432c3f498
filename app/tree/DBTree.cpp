/*
 * Runs the tree pane of a database window: selecting items, deleting them, marking them for copy
 * or cut, and answering mouse, keys and tool tips. The methods that change the selection for the
 * user end in OnSelectionChanged, which brings graphs, data list and selection pages into line and
 * keeps the previewed cells in m_LastPreview for the mouse release to compare. Deleting is split
 * in two: DeleteSelection asks, detaches windows and rows and reports, while DeleteItemsWorker
 * removes the items one transaction at a time and hands its outcome back in a DeleteJob. The marks
 * for copy and cut lie in g_TreeClipboard, shared by all trees, so a tree drops its own marks
 * before it lets go of its items. ReleaseRows and AttachRoot exchange the root below a living
 * pane.
 */
#include "app/tree/DBTree.h"

#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/accounts/UserAccounts.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/TreeClipboard.h"
#include "app/tree/TreeFilter.h"
#include "app/tree/TreeSelectionList.h"
#include "core/ProgramLog.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrTreeCopy.h"
#include "database/DbRecords.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "graphs/base/GraphWnd.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"
#include "tools/RecordAnalysis.h"

#include <QFocusEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QToolTip>

#include <algorithm>
#include <set>

using namespace platform::ui;

namespace {

// Keys the list's own key codes do not name; the tree takes them before the focus chain.
constexpr uint32_t kVkTab = 0x09;
constexpr uint32_t kVkEscape = 0x1B;

// Null is accepted here and in IsMeasPoint: the cast of a null pointer gives null, and the answer
// is false.
bool IsMachine(const I_DB_TreeItem* item) {
    auto* b = dynamic_cast<const CBranch*>(item);
    return b && b->IsMachine();
}

bool IsMeasPoint(const I_DB_TreeItem* item) {
    auto* b = dynamic_cast<const CBranch*>(item);
    return b && b->IsMeasPoint();
}

// The walk begins at the parent, so an item is not below itself; a null item is below nothing.
bool IsStrictlyBelow(const I_TreeItem* item, const I_TreeItem* ancestor) {
    for (const I_TreeItem* p = item ? item->GetParent() : nullptr; p; p = p->GetParent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

// Every item below of a kind other than branch or data cell.
bool HoldsOnlyBranchesAndCells(const I_TreeItem* item) {
    // An empty branch passes. A child that is no database item fails the test, and a single
    // foreign item at any depth fails each branch above it.
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        const I_TreeItem* child = item->GetChild(i);
        const I_DB_TreeItem* db = child ? child->AsDbItem() : nullptr;
        if (!db)
            return false;
        const int kind = db->GetItemKind();
        if (kind == TREE_ITEM_DATA_CELL)
            continue;
        if (kind != TREE_ITEM_BRANCH || !HoldsOnlyBranchesAndCells(child))
            return false;
    }
    return true;
}

// A branch made up of branches and cells alone goes out as one entry that stands for its whole
// subtree. A branch with anything else below it is kept, and only its deletable parts are listed:
// with a cell, a plain branch and a foreign item in it, the result is the cell and the plain
// branch. Results are appended to out.
void CollectDeletable(I_DB_TreeItem* item, std::vector<I_DB_TreeItem*>& out) {
    const int kind = item->GetItemKind();
    if (kind == TREE_ITEM_DATA_CELL) {
        out.push_back(item);
    } else if (kind == TREE_ITEM_BRANCH) {
        if (HoldsOnlyBranchesAndCells(item)) {
            out.push_back(item);
            return;
        }
        for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
            if (I_DB_TreeItem* child = item->GetDbChild(i))
                CollectDeletable(child, out);
        }
    }
}

// The items of the tree in document order.
void CollectAll(I_DB_TreeItem* item, std::vector<I_DB_TreeItem*>& out) {
    // A parent comes before its children, an order that the searches for the next and previous
    // like item build on.
    out.push_back(item);
    for (uint64_t i = 0; i < item->GetChildCount(); ++i) {
        if (I_DB_TreeItem* child = item->GetDbChild(i))
            CollectAll(child, out);
    }
}

// The order and the outcome of one deletion. DeleteSelection keeps it on its stack and passes its
// address through ProgressJob::arg; the worker fills the last three fields, which are read once
// Run has returned.
struct DeleteJob {
    CDBTree* tree = nullptr;
    std::vector<I_DB_TreeItem*> items;
    // Only a transaction the deletion began is committed item by item.
    bool ownTransaction = false;
    // A commit failed: the items from there on stay, no transaction is left open.
    bool failed = false;
    // The item under way was undone as a server's lock held elsewhere stopped it; the server told.
    bool stoppedBusy = false;
    // The parent of an item whose deletion was undone: what the item lost in memory before the
    // rollback, or the item itself, is loaded again below it.
    CBranch* undone = nullptr;
};

} // namespace

// One clipboard for all trees, so that items marked in one database window can be pasted in
// another. It holds plain pointers to the items, hence the clearing wherever a tree releases them.
TreeClipboard g_TreeClipboard;

// Only forgets the marks; the tree that showed them is not repainted, which Mark does for a
// previous owner.
void TreeClipboard::Clear() {
    owner = nullptr;
    mode = kNone;
    items.clear();
    m_set.clear();
}

// The old owner is kept aside because Clear resets it, and its pane is repainted once the marks
// are gone. The new owner has to repaint itself. The list passed in must not be the clipboard's
// own items, as Clear empties those before they are copied.
void TreeClipboard::Mark(int newMode, CDBTree* newOwner, const std::vector<I_DB_TreeItem*>& marked) {
    QPointer<CDBTree> previous = owner;
    Clear();
    if (previous)
        previous->viewport()->update();
    owner = newOwner;
    mode = newMode;
    items = marked;
    m_set.insert(marked.begin(), marked.end());
}

BEGIN_CMD_MAP(CDBTree, platform::ui::CmdTarget)
ON_CMD(ID_TREE_DELETE, OnDelete)
ON_CMD(ID_TREE_TEST_ID, OnTestId)
ON_CMD(33936, OnSetOnlineDb)
ON_CMD(33937, OnSetNormalDb)
ON_CMD(33865, OnSetOnlineDbFlag)
ON_CMD(33933, OnUnlockOnlineDb)
ON_CMD(34443, OnToggleRegulatorSettings)
ON_CMD(34447, OnSetNewDataSavingSystem)
ON_CMD(34445, OnResetSeverityIds)
ON_CMD(34493, OnEnableDbConversion)
ON_CMD(34494, OnDisableDbConversion)
ON_CMD(34414, OnRecoveryTools)
ON_CMD(34500, OnSetSpeedsFromTree)
ON_CMD(34582, OnMultiplySpeeds)
ON_CMD(34471, OnShiftDates)
ON_CMD(34377, OnChangeTimestampPrecision)
ON_CMD(34023, OnGroupRename)
ON_CMD(34456, OnCopyItemIds)
ON_CMD(33524, OnChangeInstrument)
ON_CMD(33959, OnSetChannelsFrom)
ON_CMD(33893, OnSortChildren)
ON_CMD(34354, OnSetMeasInterval)
ON_CMD(33262, OnForceEvaluation)
ON_CMD(34155, OnExportTreeStructureText)
ON_CMD(32789, OnEdit)
ON_CMD(33243, OnSelect)
ON_CMD(34018, OnUnsupported)
ON_CMD(33869, OnAssignOnlineUnit)
ON_CMD(34371, OnFindCellByReadCnt)
ON_CMD(33794, OnExportCell)
ON_CMD(33183, OnItemSummary)
ON_CMD(33635, OnCreateMultigraph)
ON_CMD(34326, OnDeleteDataByTime)
ON_CMD(34375, OnDeleteNthData)
ON_CMD(34478, OnMedianSpectrum)
ON_CMD(34592, OnSumSpectra)
ON_CMD(33926, OnGenerateTestSpectra)
ON_CMD(34384, OnExportFrespToSpec)
ON_CMD(34558, OnNewMedianSpec)
ON_CMD(33920, OnImportCell)
ON_CMD(34128, OnImportCsv)
ON_CMD(32779, OnProperties)
ON_CMD(32787, OnView)
ON_CMD(34247, OnImportTxt)
// The rest of the table, still without a body of its own.
for (uint32_t id : kCommandIds) {
    // Ids that already have a handler above are passed over, so this loop has to stay behind the
    // explicit entries: ahead of them it would find none and bind every id to OnUnbuiltCommand.
    if (std::none_of(m.entries.begin(), m.entries.end(), [id](const auto& e) { return e.first == id; }))
        ON_CMD(id, OnUnbuiltCommand)
}
END_CMD_MAP()

CDBTree::CDBTree(I_DB_TreeItem* root, CDBChild* owner, QWidget* parent)
    : CMyTree(parent), m_pRoot(root), m_pOwner(owner) {
    setMouseTracking(true);
    m_pTreeFilter = std::make_unique<TreeFilter>(this);
    m_pTreeSelections.reset(TreeSelectionList::Create(this));
}

// Filter and selection list were made with a pointer to this tree, so they go first, while the
// tree is still whole. Marks of another tree on the clipboard are left alone.
CDBTree::~CDBTree() {
    m_pTreeFilter.reset();
    m_pTreeSelections.reset();
    if (g_TreeClipboard.owner == this)
        g_TreeClipboard.Clear();
}

// Between ReleaseRows and AttachRoot there is no root, and the window's database answers instead.
// Null when there is neither root nor window.
I_Db* CDBTree::GetDb() const {
    if (m_pRoot)
        return m_pRoot->GetDb();
    return m_pOwner ? m_pOwner->GetDb() : nullptr;
}

// --- Deletion and marks ---

void CDBTree::CollectDeletableItems(const std::vector<I_DB_TreeItem*>& items,
                                    std::vector<I_DB_TreeItem*>& out) const {
    // The root is passed over together with everything below it: selecting the root alone yields
    // an empty list, and DeleteSelection then ends without a question.
    for (I_DB_TreeItem* item : items) {
        if (item && item != m_pRoot)
            CollectDeletable(item, out);
    }
}

void CDBTree::CollectDeletableItems(std::vector<I_DB_TreeItem*>& out) const {
    std::vector<I_DB_TreeItem*> selected;
    GetSelectedDbItems(selected);
    CollectDeletableItems(selected, out);
}

std::vector<CBranch*> CDBTree::GetSelectedBranches() {
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    std::vector<CBranch*> branches;
    for (I_TreeItem* item : items)
        if (auto* branch = dynamic_cast<CBranch*>(item))
            branches.push_back(branch);
    return branches;
}

bool CDBTree::CanEditTree() {
    return g_UserAccounts.CanEditTree();
}

bool CDBTree::CheckTreeRight() {
    if (g_UserAccounts.CanEditTree())
        return true;
    ShowMessageBox(this, g_strCommon.msgNoPremision, g_strCommon.Warning, MB_ICONWARNING);
    return false;
}

// Null tells the caller to stop without a word of its own: a missing right or a locked online
// database has been reported here. Only a tree without a database gives null silently.
I_Db* CDBTree::GetChangeableDb() {
    if (!CheckTreeRight())
        return nullptr;
    I_Db* db = GetDb();
    if (db && db->IsOnlineDatabase() && db->IsOnlineLocked()) {
        ShowMessageBox(this, g_strCommon.msgNoDelTreeRunKx, g_strCommon.Warning, MB_ICONWARNING);
        return nullptr;
    }
    return db;
}

// The steps depend on their order: windows and rows let go of the items first, then the worker
// deletes the items, then rows, severities and selection are brought up to date, and only at the
// end is the last transaction closed and a failure told.
void CDBTree::DeleteSelection() {
    I_Db* db = GetChangeableDb();
    if (!db)
        return;
    // The marks may point at items about to be deleted, so they are dropped first. They stay
    // dropped when the user answers No.
    g_TreeClipboard.Mark(TreeClipboard::kNone, nullptr, {});

    std::vector<int> rows;
    GetSelectedRows(rows);
    if (rows.empty())
        return;
    // Kept for the end, when a row near the old place is selected.
    const int firstRow = rows.front();
    std::vector<I_DB_TreeItem*> items;
    CollectDeletableItems(items);
    if (items.empty())
        return;

    QString question = g_strCommon.DeleteQuerry + QLatin1Char('\n');
    for (size_t i = 0; i < items.size(); ++i) {
        if (i == 11)
            break;
        question += GetTreeItemPath(items[i], true) + QLatin1Char('\n');
    }
    if (items.size() >= 11)
        question += QStringLiteral("...");
    if (ShowMessageBox(this, question, g_strCommon.Warning, MB_YESNO | MB_ICONWARNING) == IDNO)
        return;

    // The tree must not paint while its items are being destroyed. Both ways out, the normal one
    // and the catch block, have to switch updates on again.
    setUpdatesEnabled(false);
    bool deleted = true;
    bool stoppedBusy = false;
    // The rows of many cells may take long to go: the work's connection waits as maintenance does.
    // Each item is committed as it goes.
    const LongWorkBound longWork(db, g_strDb.LongWorkItemsDeletedWhole, int(items.size()),
                                 g_strDb.LongWorkItemsDeleted, g_strDb.LongWorkItemsNoneDeleted,
                                 g_strDb.LongWorkItemsAllDeleted);
    // True only when no transaction was open and a new one could be started. Inside a caller's
    // transaction nothing is committed or rolled back here; that stays with whoever opened it.
    const bool ownTransaction = !db->IsInTransaction() && db->BeginTransaction();
    // The live units are stopped before any cell goes, as they work on the same database. The
    // state is remembered because ResetLiveBuffersOnce is due on both ways out only if they were
    // running.
    const bool liveWasOn = db->AreUnitsStarted();
    if (liveWasOn)
        db->StopOnlineUnitThreads();
    try {
        // The routes that lose cells are stored once the cells are gone, so that a new cell
        // that gets a deleted cell's id never finds itself listed.
        std::vector<CRoute*> changedRoutes;
        // Data list, graphs and route window give up the cells while the item objects still exist.
        // A route that loses several items is noted once, so it is stored once.
        for (auto it = items.rbegin(); it != items.rend(); ++it) {
            std::vector<CDataCell*> cells;
            (*it)->CollectCells(cells);
            for (CDataCell* cell : cells) {
                if (m_pOwner) {
                    m_pOwner->DetachCellFromDataList(cell);
                    m_pOwner->RemoveGraphsOfCell(cell);
                }
            }
            if (m_pOwner)
                for (CRoute* route : m_pOwner->RemoveItemFromRouteWnd(*it))
                    if (std::find(changedRoutes.begin(), changedRoutes.end(), route) == changedRoutes.end())
                        changedRoutes.push_back(route);
        }
        // Rows point at their items, so they leave the tree before the worker destroys what they
        // point at.
        for (I_DB_TreeItem* item : items)
            RemoveItemRows(item);
        DeleteJob job{this, items, ownTransaction};
        // The job lies on this stack and its result is read on the next line, so this relies on
        // Run coming back only after the worker has ended.
        Run(&CDBTree::DeleteItemsWorker, &job, g_strCommon.Delete, nullptr, false);
        deleted = !job.failed;
        stoppedBusy = job.stoppedBusy;
        // The pane shows what the database holds: what the rollback kept comes back.
        if (job.undone && !db->LoadItemsMissingBelow(job.undone))
            WriteLog(QStringLiteral("The items below %s were not read again after their deletion was undone"),
                     GetTreeItemPath(job.undone, true));
        // The file keeps the routes of the items it kept.
        if (deleted)
            for (CRoute* route : changedRoutes)
                db->StoreRoute(route);
    } catch (...) {
        if (liveWasOn)
            db->ResetLiveBuffersOnce();
        setUpdatesEnabled(true);
        throw;
    }
    if (liveWasOn)
        db->ResetLiveBuffersOnce();
    setUpdatesEnabled(true);
    // After a partial deletion the rows are built anew, since those of the kept items were removed
    // too. Otherwise the rows are right already and only the severities of the branches above can
    // have changed.
    if (!deleted)
        ReloadRows(); // the items the deletion did not reach show again
    else if (auto* root = dynamic_cast<CBranch*>(m_pRoot))
        RecomputeSubtreeSeverity(root);

    ClearSelection();
    if (GetRowCount() > 0) {
        // The row above the first deleted one is chosen, held within what is left: with firstRow 5
        // and 3 rows remaining, 4 becomes 2; with firstRow 0, -1 becomes 0.
        const int row = std::clamp(firstRow - 1, 0, GetRowCount() - 1);
        SetRowSelected(row, true);
        SetCaretRow(row);
    }
    OnSelectionChanged();
    // The worker opens a new transaction after each commit, so an empty one is usually still open
    // after the last item and is closed here. If this commit fails, the message below is shown as
    // for a failed item.
    if (deleted && ownTransaction && db->IsInTransaction())
        deleted = db->CommitTransaction();
    if (!deleted) {
        // SQLite rolls back itself after a failed commit on a full disk, not after every one.
        if (ownTransaction && db->IsInTransaction())
            db->RollbackTransaction();
        // A lost connection, or a lock held elsewhere, was told with the items that stay deleted.
        if (!db->ConnectionWasLost() && !stoppedBusy)
            ShowMessageBox(this, g_strCommon.MsgActionFailed, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }
    viewport()->update();
}

// Deletes the items from last to first, so that a branch listed ahead of an item below it goes
// after that item. With its own transaction each item is committed alone, and a stop costs only
// the item under way: those done stay deleted, the rest stay in the database.
void CDBTree::DeleteItemsWorker(ProgressJob* job) {
    auto* work = static_cast<DeleteJob*>(job->arg);
    CDBTree* tree = work->tree;
    const int64_t count = int64_t(work->items.size());
    for (int64_t i = count - 1; i >= 0; --i) {
        // Progress counts finished items, not the current one: with 4 items the steps show 0, 25,
        // 50 and 75 percent.
        tree->SetProgressStep(count - 1 - i, count);
        I_DB_TreeItem* item = work->items[size_t(i)];
        tree->SetInfoTextF(QStringLiteral("%2.1f%% - %s"), double(count - 1 - i) * 100.0 / double(count),
                           GetTreeItemPath(item, true));
        // Fetched from the item beforehand, as it cannot be asked after its deletion; the same
        // holds for the parent below.
        I_Db* db = item->GetDb();
        LongWorkBound::NoteItemsDone(db, int(count - 1 - i));
        // Its rows left the tree before the job began, and the tree does not paint meanwhile.
        // The item is gone once deleted: an undone deletion is loaded again from its parent.
        CBranch* parent = dynamic_cast<CBranch*>(item->GetParent());
        // The bounds span every finite double, so the range leaves nothing of the item out.
        item->DeleteFromDb(nullptr, -DBL_MAX, DBL_MAX);
        // Tested before the commit, because a commit at this point would write an item that is
        // only partly deleted.
        if (work->ownTransaction && db && db->IsInTransaction() && LongWorkBound::BusyTold(db)) {
            // Another workstation holds its data, met by any of its statements: the item stays
            // whole, the rest too.
            db->RollbackTransaction();
            work->failed = true;
            work->stoppedBusy = true;
            work->undone = parent;
            return;
        }
        // In a caller's transaction this block is skipped, and the loop goes through all items
        // without reporting a failure.
        if (work->ownTransaction && db && db->IsInTransaction()) {
            // Only the commit writes the file: when it fails, this item and the rest stay there.
            if (!CommitOrRollBack(db)) {
                work->failed = true;
                work->undone = parent;
                return;
            }
            // A table emptied in it and dropped after the commit met a lock held elsewhere: the
            // item stays deleted, the rest are kept; after the last item nothing is left undone.
            if (LongWorkBound::BusyTold(db)) {
                // With 3 items, a stop at i = 2 leaves two items undeleted and counts as failed; a
                // stop at i = 0 leaves none and does not. The parent is not noted in undone, since
                // this item's deletion was committed and nothing has to be loaded again.
                work->failed = i > 0;
                work->stoppedBusy = true;
                return;
            }
            db->BeginTransaction();
        }
    }
}

// Allowed is a selection in which no item lies below another, as the inner one would be copied
// twice, and in which machines are not mixed with measuring points or cells. Two machines pass, a
// machine and a cell do not, a point and its own cell do not.
bool CDBTree::CanCopySelection() const {
    std::vector<I_TreeItem*> selected;
    GetSelectedItems(selected);
    if (selected.empty())
        return false;
    bool machine = false, pointOrCell = false;
    for (I_TreeItem* item : selected) {
        for (I_TreeItem* other : selected) {
            if (other != item && IsStrictlyBelow(item, other))
                return false;
        }
        // May be null; both kind tests take that, and such an item sets neither flag. Branches
        // that are neither machine nor measuring point do the same, so they can join either group.
        I_DB_TreeItem* db = item->AsDbItem();
        if (IsMachine(db))
            machine = true;
        else if (IsMeasPoint(db) || (db && db->GetItemKind() == TREE_ITEM_DATA_CELL))
            pointOrCell = true;
    }
    return !(machine && pointOrCell);
}

void CDBTree::CopySelection() {
    if (!CheckTreeRight())
        return;
    if (!CanCopySelection()) {
        ShowMessageBox(this, g_strTreeCopy.Msg_cmdUnaval, g_strCommon.Warning, MB_ICONWARNING);
        return;
    }
    MarkSelectionForCopy();
}

// Mark repaints only the tree that held the marks before, so this tree has to be updated here.
void CDBTree::MarkSelection(int mode) {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    g_TreeClipboard.Mark(mode, this, items);
    viewport()->update();
}

// Besides the right to edit, cutting needs a database that is not locked by its online units;
// copying asks for the right alone.
void CDBTree::CutSelection() {
    if (!GetChangeableDb())
        return;
    MarkSelectionForCut();
}

void CDBTree::OnDestroy() {
    if (g_TreeClipboard.owner == this)
        g_TreeClipboard.Mark(TreeClipboard::kNone, nullptr, {});
}

// --- Selection services ---

void CDBTree::GetSelectedDbItems(std::vector<I_DB_TreeItem*>& out) const {
    // The previous content of out is replaced, unlike in CollectDeletableItems, which appends.
    // Selected items that have no database side are left out.
    out.clear();
    std::vector<I_TreeItem*> items;
    GetSelectedItems(items);
    for (I_TreeItem* item : items) {
        if (I_DB_TreeItem* db = item->AsDbItem())
            out.push_back(db);
    }
}

I_DB_TreeItem* CDBTree::GetCurrentDbItem() const {
    I_TreeItem* item = GetCaretItem();
    return item ? item->AsDbItem() : nullptr;
}

// Nothing in the row calls used here leads to this by itself, so code that selects rows calls it
// afterwards. In summary mode the summary takes the place of graphs, data list and pages.
void CDBTree::OnSelectionChanged() {
    if (m_pOwner && m_pOwner->IsItemSummaryModeOn()) {
        OnItemSummary();
        // Kept as without graph tabs, so that the release of the click that made this summary
        // does not make it again.
        CollectPreviewCells(m_LastPreview);
        return;
    }
    UpdateGraphsForSelection(false);
    // Without graph tabs the list is still kept, so that a release over an unchanged
    // selection does not run this again.
    if (!GetGraphTabCtrl())
        CollectPreviewCells(m_LastPreview);
    UpdateGraphRibbonMenus();
    UpdateDataList();
    RebuildSelectionPages();
}

// Builds the list of cells to preview, in selection order and without repeats. With PreviewType 1
// or less it is empty; above that it holds the selected cells; with 3 it also holds the cells
// below selected measuring points. Selecting a point with two visible cells and one of these cells
// gives two entries with type 3, but one with type 2.
void CDBTree::CollectPreviewCells(std::vector<CDataCell*>& out) const {
    out.clear();
    if (g_UserGlobalSettings.PreviewType <= 1)
        return;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    // Cells the tree filter hides never reach the preview.
    const auto add = [&out](CDataCell* cell) {
        if (cell && cell->GetAuxIntC() != 0 && std::find(out.begin(), out.end(), cell) == out.end())
            out.push_back(cell);
    };
    for (I_DB_TreeItem* item : items) {
        if (item->GetItemKind() == TREE_ITEM_DATA_CELL) {
            add(dynamic_cast<CDataCell*>(item));
        } else if (g_UserGlobalSettings.PreviewType == 3 && IsMeasPoint(item) && item->GetAuxIntC() != 0) {
            std::vector<CDataCell*> cells;
            item->CollectCells(cells);
            for (CDataCell* cell : cells)
                add(cell);
        }
    }
}

// The checks of window, setting and data list made here and in UpdateDataListForSummary are the
// ones FollowGraphInDataList and ShowFirstSelectedCellInDataList rely on.
void CDBTree::UpdateDataList() {
    if (!m_pOwner || !g_UserGlobalSettings.DisplayDataList || !m_pOwner->GetDataList())
        return;
    // A graph under the route window is not what the user sees: the list shows the selection.
    if (auto* graph = dynamic_cast<IGraphWnd*>(GetActiveGraphWindow());
        graph && graph->GetActiveDataCell() && !IsGraphPaneHidden()) {
        FollowGraphInDataList(graph);
        return;
    }
    ShowFirstSelectedCellInDataList();
}

// A single drawn graph is followed like the active one. With several graphs no one cell speaks for
// all, so the list is emptied; with none it shows the selection.
void CDBTree::UpdateDataListForSummary(const std::vector<IGraphWnd*>& drawn) {
    if (!m_pOwner || !g_UserGlobalSettings.DisplayDataList || !m_pOwner->GetDataList())
        return;
    if (drawn.size() == 1)
        FollowGraphInDataList(drawn.front());
    else if (!drawn.empty())
        m_pOwner->GetDataList()->SetCell(nullptr, false);
    else
        ShowFirstSelectedCellInDataList();
}

// Needs a window with a data list and a graph that is not null; it checks neither.
void CDBTree::FollowGraphInDataList(IGraphWnd* graph) {
    m_pOwner->GetDataList()->FollowGraph(graph, false);
    graph->NotifyOwnerTab();
}

// Without a cell in the selection the loop ends with null, and the list is set to no cell.
void CDBTree::ShowFirstSelectedCellInDataList() {
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    CDataCell* first = nullptr;
    for (I_DB_TreeItem* item : items) {
        if ((first = dynamic_cast<CDataCell*>(item)))
            break;
    }
    m_pOwner->GetDataList()->SetCell(first, false);
}

void CDBTree::ReloadRows() {
    std::vector<I_TreeItem*> rows;
    // Counting down keeps the numbers of the rows still to be visited unchanged while rows are
    // removed. Only items without a parent are removed here; their rows below go with them.
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        if (I_TreeItem* item = GetRowItem(row); item && !item->GetParent())
            RemoveItemRows(item);
    }
    // Without a root the pane simply stays empty.
    if (!m_pRoot)
        return;
    // Severities are worked out before the rows are added, so that the new rows show current
    // values.
    if (auto* root = dynamic_cast<CBranch*>(m_pRoot))
        RecomputeSubtreeSeverity(root);
    AddItem(m_pRoot, false);
    for (uint64_t i = 0; i < m_pRoot->GetChildCount(); ++i)
        AddRowsRecursive(m_pRoot->GetChild(i));
    ExpandItem(m_pRoot, true, true);
    viewport()->update();
}

// To be called before the items of the tree are destroyed: afterwards neither clipboard, selection
// nor rows refer to them, and the root is null. Graphs and data list are not told, as
// OnSelectionChanged is not called.
void CDBTree::ReleaseRows() {
    if (g_TreeClipboard.owner == this)
        g_TreeClipboard.Clear();
    ClearSelection();
    for (int row = GetRowCount() - 1; row >= 0; --row) {
        if (I_TreeItem* item = GetRowItem(row); item && !item->GetParent())
            RemoveItemRows(item);
    }
    m_pRoot = nullptr;
    m_RowTextWidths.clear();
    viewport()->update();
}

// ReloadRows still asks the items of the present rows for their parents, so an earlier root has to
// be alive at this point or its rows released first with ReleaseRows.
void CDBTree::AttachRoot(I_DB_TreeItem* root) {
    m_pRoot = root;
    ReloadRows();
}

// Climbs until it meets an ancestor that has a row, then opens the branches on the way back down.
// For root, machine, point and cell with only the machine showing, the machine is expanded first
// and the point next, which gives the cell its row.
void CDBTree::ExpandAncestors(I_DB_TreeItem* item) {
    if (!item || RowOfItem(item) >= 0)
        return;
    I_TreeItem* parent = item->GetParent();
    I_DB_TreeItem* dbParent = parent ? parent->AsDbItem() : nullptr;
    if (!dbParent)
        return;
    ExpandAncestors(dbParent);
    ExpandItem(dbParent, true, true);
}

// The row number is looked up after the expansion, which inserts rows. If the item still has no
// row the answer is false, but the old selection is gone by then and OnSelectionChanged has run.
bool CDBTree::SelectItem(I_DB_TreeItem* item) {
    if (!item)
        return false;
    ExpandAncestors(item);
    ClearSelection();
    const int row = RowOfItem(item);
    if (row >= 0) {
        SetRowSelected(row, true);
        SetCaretRow(row);
        scrollTo(model()->index(row, 0));
    }
    viewport()->update();
    OnSelectionChanged();
    return row >= 0;
}

// All ancestors are opened in a first pass, so no row number is taken while rows are still being
// inserted. An empty list clears the selection, whereas SelectItemList and SelectItemsRevealed
// leave it as it is.
void CDBTree::SelectItems(const std::vector<I_DB_TreeItem*>& items) {
    setUpdatesEnabled(false);
    ClearSelection();
    for (I_DB_TreeItem* item : items)
        ExpandAncestors(item);
    for (I_DB_TreeItem* item : items) {
        if (const int row = RowOfItem(item); row >= 0)
            SetRowSelected(row, true);
    }
    setUpdatesEnabled(true);
    viewport()->update();
    OnSelectionChanged();
}

// Opens the branches above the last item only; other items that have no row at that moment are
// left unselected. With notify false, graphs and data list keep their state until the caller sees
// to them.
void CDBTree::SelectItemList(const std::vector<I_DB_TreeItem*>& items, bool notify) {
    if (items.empty())
        return;
    setUpdatesEnabled(false);
    ClearSelection();
    ExpandAncestors(items.back());
    for (I_DB_TreeItem* item : items) {
        if (const int row = item ? RowOfItem(item) : -1; row >= 0)
            SetRowSelected(row, true);
    }
    setUpdatesEnabled(true);
    viewport()->update();
    if (notify)
        OnSelectionChanged();
}

// Unlike SelectItemList, this opens the branches above every item, so items spread over collapsed
// branches are selected too.
void CDBTree::SelectItemsRevealed(const std::vector<I_DB_TreeItem*>& items, bool notify) {
    if (items.empty())
        return;
    setUpdatesEnabled(false);
    ClearSelection();
    for (I_DB_TreeItem* item : items) {
        ExpandAncestors(item);
        if (const int row = item ? RowOfItem(item) : -1; row >= 0)
            SetRowSelected(row, true);
    }
    setUpdatesEnabled(true);
    viewport()->update();
    if (notify)
        OnSelectionChanged();
}

// Each selected item adds its cells to the list, a branch those of its subtree. Cells the tree
// filter hides, those whose GetAuxIntC is 0, are removed at the end unless withHidden is set.
void CDBTree::CollectSelectedCells(std::vector<CDataCell*>& out, bool withHidden) const {
    out.clear();
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    for (I_DB_TreeItem* item : items)
        item->CollectCells(out);
    if (!withHidden)
        out.erase(std::remove_if(out.begin(), out.end(), [](CDataCell* c) { return c->GetAuxIntC() == 0; }),
                  out.end());
}

// Cells and branches are looked up by separate calls, so an id alone is not enough and the caller
// has to say which kind it means.
I_DB_TreeItem* CDBTree::FindItemById(int32_t id, bool branch) const {
    I_Db* db = GetDb();
    if (!db)
        return nullptr;
    if (branch)
        return db->FindTreeItem(id);
    return db->FindCell(id);
}

// Looks through the following measuring points, or the preceding ones, for the first visible cell
// whose data is compatible. The search does not wrap round: past the last point the result is
// null. The cell has to belong to this tree, as the search starts one place after it.
CDataCell* CDBTree::FindLikeCell(CDataCell* cell, bool forward) const {
    if (!cell || !m_pRoot)
        return nullptr;
    // The measuring points after (or before) the cell in tree order, each with its subtree.
    std::vector<I_DB_TreeItem*> all;
    CollectAll(m_pRoot, all);
    if (!forward)
        std::reverse(all.begin(), all.end());
    auto it = std::find(all.begin(), all.end(), cell);
    // Going backwards, the cell's own point comes after the cell in the reversed list, so it has
    // to be skipped by name; otherwise the search would stay within the same point.
    CBranch* ownPoint = FindMeasPointBranch(cell);
    for (++it; it < all.end(); ++it) {
        auto* point = dynamic_cast<CBranch*>(*it);
        if (!point || !point->IsMeasPoint() || point == ownPoint || point->GetAuxIntC() == 0)
            continue;
        std::vector<I_DB_TreeItem*> below;
        point->CollectSubtree(below);
        // Backwards, the last fitting cell of a point is met first, so repeated steps run through
        // the tree in true reverse order.
        if (!forward)
            std::reverse(below.begin(), below.end());
        for (I_DB_TreeItem* item : below) {
            auto* other = dynamic_cast<CDataCell*>(item);
            if (other && other != cell && other->GetAuxIntC() != 0 && cell->IsDataCompatible(other))
                return other;
        }
    }
    return nullptr;
}

// A machine leads to the next visible machine, any other branch to the next visible measuring
// point. As with cells, there is no wrapping round and the branch has to be in this tree.
CBranch* CDBTree::FindNextLikeBranch(CBranch* branch, bool forward) const {
    if (!branch || !m_pRoot)
        return nullptr;
    std::vector<I_DB_TreeItem*> all;
    CollectAll(m_pRoot, all);
    if (!forward)
        std::reverse(all.begin(), all.end());
    const bool machine = branch->IsMachine();
    auto it = std::find(all.begin(), all.end(), branch);
    for (++it; it < all.end(); ++it) {
        auto* other = dynamic_cast<CBranch*>(*it);
        if (other && other->GetAuxIntC() != 0 && (machine ? other->IsMachine() : other->IsMeasPoint()))
            return other;
    }
    return nullptr;
}

// Selects the cell along with the cells of its machine that share both data type and name.
// Anything that is not a cell below a machine gives false and leaves the selection alone.
bool CDBTree::SelectLikeCellsOfMachine(I_DB_TreeItem* item) {
    auto* cell = dynamic_cast<CDataCell*>(item);
    CBranch* machine = cell ? FindMachineBranch(cell) : nullptr;
    if (!machine)
        return false;
    std::vector<CDataCell*> cells;
    machine->CollectCells(cells);
    std::vector<I_DB_TreeItem*> items{cell};
    for (CDataCell* other : cells) {
        if (other != cell && other->GetDataType() == cell->GetDataType() &&
            other->GetName() == cell->GetName())
            items.push_back(other);
    }
    SelectItems(items);
    return true;
}

// Icons and pictures are held per tree, so the repaint that follows fetches them anew.
void CDBTree::ClearIconCache() {
    m_ItemIcons.clear();
    m_ItemPictures.clear();
    viewport()->update();
}

void CDBTree::RepaintPanes() {
    if (m_pOwner)
        m_pOwner->RepaintPanes();
}

void CDBTree::UpdateAllRowHeights() {
    // The stored text heights are reset before the rows are gone through, so that the pass does
    // not work with the old values.
    m_nCellTextHeight = -1;
    m_nBranchTextHeight = -1;
    UpdateRowHeights(m_pRoot);
}

void CDBTree::RefreshSeverities() {
    if (auto* root = dynamic_cast<CBranch*>(m_pRoot))
        RecomputeSubtreeSeverity(root);
    viewport()->update();
}

// --- Mouse and keys ---

int CDBTree::HitTestRow(POINT point) const {
    // Turns the base's answer and out parameter into one number, with -1 for a point on no row.
    int row = -1;
    return CMyTree::HitTestRow(point, &row) ? row : -1;
}

void CDBTree::OnRowMouseDown(uint32_t flags, POINT point) {
    const QPoint global = viewport()->mapToGlobal(QPoint(point.x, point.y));
    // Kept in screen coordinates, so the position stays valid outside the viewport's own system.
    m_ptLastClick = {global.x(), global.y()};
    int row = -1;
    I_TreeItem* item = CMyTree::HitTestRow(point, &row);
    if (!item || row < 0)
        return;
    if ((flags & MK_CONTROL) && (flags & MK_SHIFT)) {
        SelectLikeCellsOfMachine(item->AsDbItem());
        // The release that ends this click returns at once, without comparing the preview cells.
        m_bSkipNextMouseUp = 1;
    }
    OnSelectionChanged();
}

void CDBTree::OnRowMouseUp(uint32_t flags, POINT point) {
    (void)flags, (void)point;
    if (m_bSkipNextMouseUp) {
        m_bSkipNextMouseUp = 0;
        return;
    }
    // The press has already updated everything for the selection at that time, so the release acts
    // only if the cells differ. If the press left A and the release finds A, nothing happens; if
    // it finds A and B, the graphs are updated.
    std::vector<CDataCell*> cells;
    CollectPreviewCells(cells);
    if (cells != m_LastPreview)
        OnSelectionChanged();
}

// Acts only on a selection of exactly one cell. A balancing cell opens its first report and goes
// no further, even when it has none; a cell with a single record opens that record; any other cell
// brings its graphs to the front.
void CDBTree::OnRowDoubleClick(uint32_t flags, POINT point) {
    (void)flags, (void)point;
    std::vector<I_DB_TreeItem*> items;
    GetSelectedDbItems(items);
    if (items.size() != 1)
        return;
    auto* cell = dynamic_cast<CDataCell*>(items.front());
    if (!cell)
        return;
    if (cell->IsBalancing()) {
        std::vector<BalancingFileInfo> records;
        if (m_pOwner && cell->ListBalancingFiles(records) && !records.empty())
            m_pOwner->ShowBalancingReport(cell, records.front());
        return;
    }
    if (cell->IsRecord() && cell->GetDb()) {
        // A recording cell keeps no count of its own; the database counts its records.
        uint64_t count = 0;
        // With no record or with several there is no single one to open, so the cell is treated
        // like an ordinary one below.
        if (cell->GetDb()->CountCellData(cell, count) && count == 1) {
            std::vector<RecordingRec> list;
            if (cell->GetDb()->GetRecordList(cell, list) && list.size() == 1)
                AnalyseRecordInVirtualUnit(cell, list.front().Id);
            return;
        }
    }
    if (m_pOwner)
        m_pOwner->FocusCellGraphs(cell);
}

// Gives the item Tab moves to, or null when the item is of another kind or has no like neighbour;
// the selection then stays where it is.
I_DB_TreeItem* CDBTree::TabTarget(I_DB_TreeItem* item, bool forward) const {
    if (auto* cell = dynamic_cast<CDataCell*>(item))
        return forward ? FindNextLikeCell(cell) : FindPreviousLikeCell(cell);
    auto* branch = dynamic_cast<CBranch*>(item);
    if (branch && (branch->IsMachine() || branch->IsMeasPoint()))
        return FindNextLikeBranch(branch, forward);
    return nullptr;
}

void CDBTree::OnKeyChar(uint32_t virtualKey) {
    switch (virtualKey) {
    case kVkTab: {
        if (I_DB_TreeItem* target = TabTarget(GetCurrentDbItem(), !m_bBacktab))
            SelectItem(target);
        break;
    }
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
    // The base moves the selection ten rows on these as well.
    case VK_PRIOR:
    case VK_NEXT:
        // The move itself is the base's work; here only the panes that depend on the selection
        // follow.
        OnSelectionChanged();
        break;
    case kVkEscape:
        // Escape takes back a pending copy or cut, in whichever tree it was marked.
        g_TreeClipboard.Mark(TreeClipboard::kNone, nullptr, {});
        break;
    case VK_SPACE:
        FocusNextGraphWindow();
        break;
    default:
        // Page numbers count from zero: '1' gives page 0 and '9' page 8. The focus is set on the
        // tree afterwards, so that further keys still reach it.
        if (virtualKey >= '1' && virtualKey <= '9') {
            // The window's page choice, which it makes for Ctrl and a digit anywhere in it.
            if (IsCtrlKeyDown())
                ActivateGraphTab(int(virtualKey - '1'));
            setFocus();
        }
        break;
    }
}

bool CDBTree::event(QEvent* event) {
    // Ctrl+1 to 9 are the tree's own keys while it has the focus, not the window's shortcuts.
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        if ((key->modifiers() & Qt::ControlModifier) && key->key() >= Qt::Key_1 && key->key() <= Qt::Key_9) {
            // In Qt an accepted ShortcutOverride makes the key arrive as an ordinary key press
            // instead of setting off a shortcut.
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Caught here because QWidget::event would use Tab to move the focus on. Shift+Tab usually
        // arrives as Key_Backtab, so both forms count as backwards.
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            // OnKeyDown takes only a key code, so the direction travels in this member and is
            // reset right after the call.
            m_bBacktab = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            OnKeyDown(kVkTab);
            m_bBacktab = false;
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            OnKeyDown(kVkEscape);
            return true;
        }
    }
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        // The event speaks in the coordinates of the tree widget, the rows in those of the
        // viewport. The row's rectangle is mapped back for showText, which hides the tip once the
        // cursor leaves that area.
        const QPoint p = viewport()->mapFrom(this, help->pos());
        RECT r{};
        const int row = OnToolHitTest(POINT{p.x(), p.y()}, r);
        const QString text = row < 0 ? QString() : OnToolTipNeedText(row);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            const QRect area(viewport()->mapTo(this, QPoint(r.left, r.top)),
                             QSize(r.right - r.left, r.bottom - r.top));
            QToolTip::showText(help->globalPos(), text, this, area);
        }
        return true;
    }
    return CMyTree::event(event);
}

// The rectangle is filled in only when a row is hit; with -1 it stays as the caller set it.
int CDBTree::OnToolHitTest(POINT point, RECT& rect) const {
    const int row = HitTestRow(point);
    if (row < 0)
        return -1;
    rect = GetItemRect(row);
    return row;
}

QString CDBTree::OnToolTipNeedText(int row) {
    I_TreeItem* item = GetRowItem(row);
    // The tip shows the item's notes. Without notes the text is empty, and the caller hides any
    // tip still showing.
    m_strToolTip = item ? item->GetNotesText() : QString();
    return m_strToolTip;
}

void CDBTree::focusInEvent(QFocusEvent* event) {
    CMyTree::focusInEvent(event);
    OnSetFocus();
}

// Brings up the tree's ribbon category if the user's setting asks for it, but does not take the
// ribbon away from an active route category.
void CDBTree::OnSetFocus() {
    if (!g_UserGlobalSettings.AutoSwitchRibbTab)
        return;
    CMainFrame* frame = m_pOwner ? m_pOwner->GetMainFrame() : nullptr;
    if (!frame || frame->IsRouteCategoryActive())
        return;
    frame->ActivateTreeCategory();
}
