// The task bodies of the copy engine: paste under one or several targets, the move into
// another database and the copy into another database, each run as the worker of the tree's
// progress window.
#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeClipboard.h"
#include "app/tree/TreeCopyEngine.h"
#include "core/I_InfoWnd.h"
#include "core/texts/StrCommon.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "model/alarms/SubtreeEvaluation.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeSearch.h"
#include "model/tree/TreeSeverity.h"
#include "platform/ui/GuiThread.h"

#include <algorithm>
#include <optional>
#include <unordered_map>

using namespace platform::ui;

namespace {

// Null without a tree; the helpers here that report progress check for null before they use the
// window.
I_InfoWnd* ProgressOf(CDBTree* tree) {
    return tree ? tree->GetProgressWindow() : nullptr;
}

QWidget* WindowOf(CDBTree* tree) {
    return tree;
}

void SetPosition(I_InfoWnd* progress, double percent) {
    if (progress)
        progress->SetInfoValue(percent);
}

// Null entries are passed over because the lists of created copies hold a null for each skipped
// source. The kind check is what makes the downcast valid.
std::vector<CDataCell*> CellsAmong(const std::vector<I_DB_TreeItem*>& items) {
    std::vector<CDataCell*> cells;
    for (I_DB_TreeItem* item : items) {
        if (item && item->GetItemKind() == TREE_ITEM_DATA_CELL)
            cells.push_back(static_cast<CDataCell*>(item));
    }
    return cells;
}

std::vector<I_DB_TreeItem*> CopiesOf(const TreeCopyMap& map) {
    std::vector<I_DB_TreeItem*> copies;
    for (const auto& pair : map)
        copies.push_back(pair.second);
    return copies;
}

// The lambda borrows the local vector by reference, so the call must not return before the lambda
// has run on the GUI thread.
void AddToMatchingRoutes(CDBChild* window, const std::vector<I_DB_TreeItem*>& copies) {
    std::vector<CDataCell*> cells = CellsAmong(copies);
    if (!window || cells.empty())
        return;
    RunOnGui([window, &cells] { window->AddCellsToMatchingRoutes(cells); }, true);
}

void AppendNonNull(std::vector<I_DB_TreeItem*>& to, const std::vector<I_DB_TreeItem*>& from) {
    for (I_DB_TreeItem* item : from) {
        if (item)
            to.push_back(item);
    }
}

// The evaluation after a multi-target paste or a copy into another database is left out
// only when the copies took their data, their packs and their severities whole.
bool CopiesNeedEvaluation(const TreeCopyJob& job, bool otherDb, const std::vector<I_DB_TreeItem*>& sources,
                          bool notAllPacksCopied) {
    // The exact comparisons with DBL_MAX work because an unlimited range keeps the job's default
    // values untouched. A job with from = 0 copies only part of the readings, so whole is false
    // and the evaluation runs. The same happens in a move, within one database, or when no listed
    // cell has limit packs.
    const bool whole = job.copyData && otherDb && AnyCellHasLimitPacks(sources) && !job.move &&
                       job.from == -DBL_MAX && job.to == DBL_MAX && !notAllPacksCopied;
    return !whole;
}

// The copies' evaluation; with alreadyReset the items hold state 0 and are not cleared again.
void EvaluateItems(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress, double from, double to,
                   bool onlyWithActiveLimits, bool alreadyReset) {
    // The code below reads the first item without a check and divides by the number of items.
    if (items.empty())
        return;
    I_Db* db = items.front()->GetDb();
    // One transaction spans all the evaluations. It is opened only when none is running, and own
    // remembers this, so that a caller's transaction is not committed here.
    const bool own = db && !db->IsInTransaction() && db->BeginTransaction();
    if (progress)
        progress->SetInfoText(g_strCommon.Evaluation);
    // An item below one evaluated after it is passed over: that later evaluation resets and
    // evaluates its whole subtree again and leaves every row as it would be anyway.
    std::unordered_map<const I_TreeItem*, size_t> lastIndex;
    // An item listed twice keeps its last position, so for A, B, A the map holds 2 for A. A child
    // of A at position 1 is therefore passed over in favour of the second A.
    for (size_t i = 0; i < items.size(); ++i)
        lastIndex[items[i]] = i;
    const auto redoneLater = [&lastIndex](const I_DB_TreeItem* item, size_t i) {
        // The walk starts at the parent, so an item never counts as its own later evaluation. For
        // the list child, parent the child at 0 finds its parent at 1 and is passed over. For
        // parent, child the parent's 0 is not greater than 1, so the child is evaluated again
        // after it.
        for (const I_TreeItem* p = item ? item->GetParent() : nullptr; p; p = p->GetParent()) {
            const auto found = lastIndex.find(p);
            if (found != lastIndex.end() && found->second > i)
                return true;
        }
        return false;
    };
    const double n = double(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        // Each item gets an equal slice of the range: with 0 to 100 and four items, the one at
        // index 1 runs from 25 to 50. An item passed over still moves the bar to the end of its
        // slice.
        const double start = from + double(i) * (to - from) / n;
        if (redoneLater(items[i], i)) {
            if (progress)
                progress->SetInfoValue(start + (to - from) / n);
            continue;
        }
        if (alreadyReset)
            EvaluateSubtreeCells(items[i], progress, start, start + (to - from) / n, onlyWithActiveLimits);
        else
            EvaluateSubtreeAlarms(items[i], progress, start, start + (to - from) / n, onlyWithActiveLimits);
    }
    if (own)
        db->CommitTransaction();
}

void EvaluateGathered(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress, bool onlyActive,
                      bool alreadyReset = false) {
    if (progress) {
        progress->SetInfoText(g_strCommon.Evaluation);
        progress->SetInfoValue(0);
    }
    EvaluateItems(items, progress, 0, 100, onlyActive, alreadyReset);
}

// The reads out of another database under the bound of its own lock waits; whether one ran
// out goes into the job when the scope ends.
class CopyReadsBound {
public:
    CopyReadsBound(TreeCopyJob& job, I_Db* source, I_Db* target)
        : m_job(job), m_pSource(source != target ? source : nullptr), m_bound(m_pSource) {}
    // The body runs before the members are destroyed, so the bound can still be asked here. Its
    // findings reach the job only now: code inside the scope can't rely on sourceBusy or
    // lostToTell yet. A sourceBusy set by an earlier scope stays set. Nothing is claimed when
    // source and target are the same database, as m_pSource is null then.
    ~CopyReadsBound() {
        m_job.sourceBusy = m_job.sourceBusy || m_bound.RanOut();
        // Claimed inside the bound: what fails on the lost connection afterwards adds nothing.
        if (m_pSource && m_pSource->ConnectionWasLost() && m_pSource->ClaimLostNotice())
            m_job.lostToTell = true;
    }
    CopyReadsBound(const CopyReadsBound&) = delete;
    CopyReadsBound& operator=(const CopyReadsBound&) = delete;

private:
    // Written to in the destructor, so the job must outlive this object.
    TreeCopyJob& m_job;
    I_Db* m_pSource;
    // Must stay declared after m_pSource: members are initialised in declaration order, and this
    // one is built from that pointer.
    ReadWaitBound m_bound;
};

// The first item stands for the whole list, so the callers count on all their sources lying in one
// database.
I_Db* FirstDb(const std::vector<I_DB_TreeItem*>& items) {
    return items.empty() || !items.front() ? nullptr : items.front()->GetDb();
}

} // namespace

void CDBTree::EvaluateCopiedItems(const std::vector<I_DB_TreeItem*>& items, I_InfoWnd* progress, double from,
                                  double to, bool onlyWithActiveLimits) {
    EvaluateItems(items, progress, from, to, onlyWithActiveLimits, false);
}

// Copies the sources one by one under a single target, commits them, and then completes them with
// pictures, bands and limit packs in a second transaction. A failed copy ends the loop, but the
// copies made before it are still completed, since they stay in the target.
void CDBTree::RunPasteTask(CDBTree* tree, TreeCopyJob& job) {
    job.result = 1;
    if (!job.sources || !job.target)
        return;
    I_InfoWnd* progress = ProgressOf(tree);
    std::vector<I_DB_TreeItem*> sources = *job.sources;
    const double share = sources.empty() ? 100.0 : 100.0 / double(sources.size());
    // Works on the local list and leaves the job's own as it was. An item listed along with its
    // ancestor would otherwise come out twice: inside the ancestor's copied subtree and again
    // directly under the target.
    DropNestedItems(sources);
    I_Db* db = job.target->GetDb();
    const CopyReadsBound bound(job, FirstDb(sources), db);
    const bool own = db && !db->IsInTransaction() && db->BeginTransaction();

    TreeCopyMap map;
    for (size_t i = 0; i < sources.size() && job.result == 1; ++i) {
        const double start = double(i) * share;
        SetPosition(progress, start);
        I_DB_TreeItem* copy = nullptr;
        job.result = CopyTreeItem(job.target, sources[i], copy, map, job, progress, start, start + share,
                                  job.copyData, job.name)
                         ? 1
                         : 0;
        job.createdCopies.push_back(copy);
    }
    // Stores the copies before the follow-up steps and opens a new transaction for those. This
    // also commits a transaction that the caller had opened; the caller then finds the new one
    // open, because the commit at the end is made only for an own transaction.
    if (db && db->IsInTransaction()) {
        if (!CommitOrRollBack(db))
            job.result = 0;
        db->BeginTransaction();
    }
    AddToMatchingRoutes(job.targetWindow, job.createdCopies);
    I_Db* sourceDb = sources.empty() ? nullptr : sources.front()->GetDb();
    CopyItemImages(map, sourceDb, db);
    int notAll = 0;
    FinishCopiedItems(map, job.target, notAll, WindowOf(tree));
    const bool otherDb = sourceDb && sourceDb != db;
    if ((job.copyData && otherDb && AnyCellHasLimitPacks(sources)) || notAll) {
        // Skipped sources left nulls in createdCopies, and EvaluateItems takes the database from
        // the first entry unchecked.
        std::vector<I_DB_TreeItem*> copies;
        AppendNonNull(copies, job.createdCopies);
        EvaluateGathered(copies, progress, false);
    }
    if (own && !CommitOrRollBack(db))
        job.result = 0;
}

// Repeats the paste for each target, with a transaction of its own unless one is already open, and
// evaluates once after the last target. A failure leaves result at 0, so the targets that follow
// get no copies.
void CDBTree::RunMultiPasteTask(CDBTree* tree, TreeCopyJob& job) {
    job.result = 1;
    if (!job.sources || !job.target)
        return;
    I_InfoWnd* progress = ProgressOf(tree);
    const size_t pairs = job.sources->size() * job.targets.size();
    const double share = pairs ? 100.0 / double(pairs) : 100.0;
    I_Db* db = job.target->GetDb();
    const CopyReadsBound bound(job, FirstDb(*job.sources), db);
    std::vector<I_DB_TreeItem*> gathered;
    std::vector<I_DB_TreeItem*> sources;
    int notAll = 0;
    // Counts across all targets so that the bar does not start over. With three sources and two
    // targets a share is about 16.7, and the second target's first source is step 3, which starts
    // at 50.
    size_t step = 0;
    for (I_DB_TreeItem* target : job.targets) {
        // A new map for each target: a shared one would hand the earlier targets' copies to
        // CopyItemImages and FinishCopiedItems again.
        TreeCopyMap map;
        sources = *job.sources;
        DropNestedItems(sources);
        const bool own = db && !db->IsInTransaction() && db->BeginTransaction();
        std::vector<I_DB_TreeItem*> made;
        for (size_t i = 0; i < sources.size() && job.result == 1; ++i, ++step) {
            const double start = double(step) * share;
            SetPosition(progress, start);
            I_DB_TreeItem* copy = nullptr;
            job.result = CopyTreeItem(target, sources[i], copy, map, job, progress, start, start + share,
                                      job.copyData, job.name)
                             ? 1
                             : 0;
            job.createdCopies.push_back(copy);
            made.push_back(copy);
        }
        if (db && db->IsInTransaction()) {
            if (!CommitOrRollBack(db))
                job.result = 0;
            db->BeginTransaction();
        }
        I_Db* sourceDb = sources.empty() ? nullptr : sources.front()->GetDb();
        CopyItemImages(map, sourceDb, target->GetDb());
        FinishCopiedItems(map, target, notAll, WindowOf(tree));
        AppendNonNull(gathered, made);
        // In a move the sources are evaluated too, together with their copies.
        if (job.move)
            AppendNonNull(gathered, sources);
        if (own && !CommitOrRollBack(db))
            job.result = 0;
    }
    I_Db* sourceDb = sources.empty() ? nullptr : sources.front()->GetDb();
    if (CopiesNeedEvaluation(job, sourceDb && sourceDb != db, sources, notAll != 0))
        EvaluateGathered(gathered, progress, false);
}

// Copies each pair's source under its own target and rebuilds the source's ancestors there when it
// lies deeper in the tree. Both databases are taken from the first pair, so all pairs must share
// them.
void CDBTree::RunCopyToDatabaseTask(CDBTree* tree, TreeCopyJob& job) {
    job.result = 1;
    if (job.pairs.empty() || !job.pairs.front().first)
        return;
    I_DB_TreeItem* firstTarget = job.pairs.front().second;
    I_Db* sourceDb = job.pairs.front().first->GetDb();
    I_Db* targetDb = firstTarget ? firstTarget->GetDb() : nullptr;
    if (!sourceDb || !targetDb)
        return;
    I_InfoWnd* progress = ProgressOf(tree);
    const CopyReadsBound bound(job, sourceDb, targetDb);
    const double share = 100.0 / double(job.pairs.size());
    // Whether the copies are evaluated afterwards is known now unless it hangs on the packs'
    // copy; when it is, every copy is written with the state that evaluation clears it to.
    std::vector<I_DB_TreeItem*> related;
    for (const auto& pair : job.pairs) {
        if (pair.first && IsRelatedToFilter(pair.first, job.filter))
            related.push_back(pair.first);
    }
    // Must be set before the first copy, which is written according to it. A true value here stays
    // true at the check after the loop: remembered then holds the same sources, or fewer after a
    // break, and incomplete packs only add a reason to evaluate. When only the packs make the
    // evaluation necessary, this is false and the evaluation clears the states itself.
    job.copiesReset = !job.move && CopiesNeedEvaluation(job, sourceDb != targetDb, related, false);
    std::vector<I_DB_TreeItem*> gathered, remembered;
    TreeCopyMap ancestors;
    int notAll = 0;
    for (const auto& [source, pairTarget] : job.pairs) {
        if (!source || !IsRelatedToFilter(source, job.filter))
            continue;
        remembered.push_back(source);
        I_DB_TreeItem* target = pairTarget ? pairTarget : firstTarget;
        // A source below the top level gets its ancestors first, each alone and without data.
        I_TreeItem* parent = source->GetParent();
        // A parent without a parent is the root, which is not copied. For root, A, B, cell the
        // ancestors A and B are copied first, and the cell then goes under the copy of B.
        if (parent && parent->GetParent()) {
            if (!CopyAncestorPath(tree, source, target, ancestors)) {
                job.result = 0;
                break;
            }
            const auto known = std::find_if(ancestors.begin(), ancestors.end(),
                                            [parent](const auto& pair) { return pair.first == parent; });
            if (known != ancestors.end())
                target = known->second;
        }
        TreeCopyMap map;
        SetPosition(progress, 0);
        I_DB_TreeItem* copy = nullptr;
        const bool ok =
            CopyTreeItem(target, source, copy, map, job, progress, 0, share, job.copyData, source->GetName());
        if (ok)
            job.createdCopies.push_back(copy);
        // Runs before the check of ok, since a failed copy may have left items in the target that
        // still need completing.
        CopyItemImages(map, sourceDb, targetDb);
        FinishCopiedItems(map, target, notAll, WindowOf(tree));
        // Takes every copy recorded in the map, while createdCopies gets just the one returned for
        // each source.
        AppendNonNull(gathered, CopiesOf(map));
        if (job.move)
            gathered.push_back(source);
        if (!ok) {
            job.result = 0;
            break;
        }
    }
    if (CopiesNeedEvaluation(job, sourceDb != targetDb, remembered, notAll != 0))
        EvaluateGathered(gathered, progress, true, job.copiesReset);
    // The flag holds for this run's evaluation only; left set, a later copy with the same job
    // would still be told that its states are cleared.
    job.copiesReset = false;
}

// Copies first, commits the target, and only then deletes the sources. An item is deleted only if
// its copy exists and took all its readings, so a failure along the way leaves the data in the
// source.
void CDBTree::RunMoveTask(CDBTree* tree, TreeMoveJob& job) {
    if (!job.targetParent)
        return;
    I_InfoWnd* progress = ProgressOf(tree);
    std::vector<I_DB_TreeItem*> items = job.items;
    DropNestedItems(items);
    std::vector<I_DB_TreeItem*> toDelete;
    // Without a source tree toDelete stays empty, and the move ends as a copy.
    if (job.sourceTree)
        job.sourceTree->CollectDeletableItems(items, toDelete);
    I_Db* db = job.targetParent->GetDb();
    const bool own = db && !db->IsInTransaction() && db->BeginTransaction();

    TreeCopyJob& copyJob = job.copy;
    // The sources are deleted afterwards, so a copy without readings would lose them.
    copyJob.copyData = true;
    copyJob.targetWindow = tree ? tree->GetOwner() : nullptr;
    copyJob.sourceWindow = job.sourceTree ? job.sourceTree->GetOwner() : nullptr;
    // Optional so that it can end right after the copy loop; the deletes from the source run
    // outside it.
    std::optional<CopyReadsBound> bound;
    bound.emplace(copyJob, FirstDb(items), db);
    TreeCopyMap map;
    std::vector<I_DB_TreeItem*> remembered;
    const double share = items.empty() ? 100.0 : 100.0 / double(items.size());
    for (size_t i = 0; i < items.size() && job.result == 1; ++i) {
        const double start = double(i) * share;
        SetPosition(progress, start);
        I_DB_TreeItem* copy = nullptr;
        if (!CopyTreeItem(job.targetParent, items[i], copy, map, copyJob, progress, start, start + share,
                          true, QString()))
            job.result = 0;
        else if (copy && !HasCellNotCopiedWhole(copyJob, items[i]))
            remembered.push_back(items[i]); // an item whose copy left readings out stays
    }
    bound.reset();
    // Nothing goes from a source whose connection is lost: the deletes would fail part way.
    if (copyJob.sourceLost)
        remembered.clear();
    // Branch ids and cell ids come from different tables: an item is the same only with its kind.
    toDelete.erase(std::remove_if(toDelete.begin(), toDelete.end(),
                                  [&remembered](I_DB_TreeItem* item) {
                                      return std::none_of(
                                          remembered.begin(), remembered.end(), [item](I_DB_TreeItem* done) {
                                              return done->GetItemKind() == item->GetItemKind() &&
                                                     done->GetId() == item->GetId();
                                          });
                                  }),
                   toDelete.end());
    I_Db* sourceDb = items.empty() ? nullptr : items.front()->GetDb();
    CopyItemImages(map, sourceDb, db);
    int unused = 0;
    FinishCopiedItems(map, job.targetParent, unused, WindowOf(tree));
    // The sources go only once the target's file holds their copies.
    if (db && db->IsInTransaction()) {
        if (!CommitOrRollBack(db))
            copyJob.commitFailed = true;
        db->BeginTransaction();
    }
    // Tested outside the block above because the same job went through CopyTreeItem, so a failed
    // commit noted during the copying keeps the sources as well.
    if (copyJob.commitFailed) {
        toDelete.clear();
        job.result = 0;
    }

    CDBTree* sourceTree = job.sourceTree;
    RunOnGui(
        [&toDelete, sourceTree] {
            // Marks of items about to go would point at freed items afterwards.
            const bool marked = std::any_of(
                g_TreeClipboard.items.begin(), g_TreeClipboard.items.end(), [&toDelete](I_DB_TreeItem* item) {
                    return std::any_of(toDelete.begin(), toDelete.end(),
                                       [item](I_DB_TreeItem* gone) { return IsSameOrAncestor(item, gone); });
                });
            // One affected mark is enough to clear the whole clipboard, including marks on items
            // that stay.
            if (marked)
                g_TreeClipboard.Mark(TreeClipboard::kNone, nullptr, {});
            if (!sourceTree)
                return;
            CDBChild* window = sourceTree->GetOwner();
            // The cells, graphs and rows leave the window while the items still exist; the
            // deletion follows after this call. In the other order the window would hold pointers
            // to deleted items.
            for (I_DB_TreeItem* item : toDelete) {
                std::vector<CDataCell*> cells;
                item->CollectCells(cells);
                for (CDataCell* cell : cells) {
                    if (window) {
                        window->DetachCellFromDataList(cell);
                        window->RemoveGraphsOfCell(cell);
                    }
                }
                sourceTree->RemoveItemRows(item);
            }
        },
        true);
    for (I_DB_TreeItem* item : toDelete) {
        // An item that could not be deleted is still in the source, so its rows, removed above,
        // are added again.
        if (!item->DeleteFromDb(nullptr, -DBL_MAX, DBL_MAX) && sourceTree)
            RunOnGui([sourceTree, item] { sourceTree->AddItem(item); }, true);
    }

    // After the deletes only the copies in the map may be used, as its source pointers can refer
    // to deleted items.
    const std::vector<I_DB_TreeItem*> copies = CopiesOf(map);
    if (AnyCellHasLimitPacks(copies))
        CDBTree::EvaluateCopiedItems(copies, progress, 0, 100, false);
    if (own)
        db->CommitTransaction();
}
