/*
 * Copies tree items with their subtrees under a new parent, possibly in another database, and then
 * adapts what the copies refer to. CopyTreeItem is the recursive entry: it applies the filter,
 * commits the target in batches and hands branches to CopyBranch and cells to CopyCell, which
 * store a copy, link it into the tree and record the source and copy as a pair in the copy map.
 * CopyItemImages and FinishCopiedItems work from that map, as icons, band ids and limit packs can
 * be adapted only once the copies exist. The job carries the options in and the outcome back:
 * incomplete cells, a lost source, a failed commit.
 */
#include "app/tree/TreeCopyEngine.h"

#include "app/DbChild.h"
#include "app/tree/DBTree.h"
#include "core/I_InfoWnd.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/TickSource.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDb.h"
#include "core/texts/StrLimitsPack.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "model/cells/CellCopyMove.h"
#include "model/cells/DataCell.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/RefSpec.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeCopy.h"
#include "model/tree/TreeNote.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeSearch.h"
#include "model/tree/TreeXml.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"

#include <QMutexLocker>

#include <algorithm>
#include <array>
#include <map>
#include <memory>

using namespace platform::ui;

// Runs on across copies and threads and is not reset here, so the batches of CopyTreeItem need not
// start with a copy: one that begins at 130 reaches its first commit at its 20th item, when the
// count is 150.
std::atomic<uint64_t> g_TreeCopyItemCount{0};

// The set turns duplicates away while the vector keeps the order of first adding. An item whose
// bands, ignored ids and packs all change is thus written once, by StoreAll, in its final state.
void ItemsToStore::Add(I_DB_TreeItem* item) {
    if (item && m_set.insert(item).second)
        m_items.push_back(item);
}

void ItemsToStore::StoreAll() {
    for (I_DB_TreeItem* item : m_items)
        item->InsertIntoDb();
}

namespace {

constexpr int kCommitEvery = 50;

CBranch* AsBranch(I_DB_TreeItem* item) {
    return item && item->GetItemKind() == TREE_ITEM_BRANCH ? static_cast<CBranch*>(item) : nullptr;
}

CDataCell* AsCell(I_DB_TreeItem* item) {
    return item && item->GetItemKind() == TREE_ITEM_DATA_CELL ? static_cast<CDataCell*>(item) : nullptr;
}

// The reads from another database go under one read transaction of that database: each
// statement outside a transaction takes and drops the file lock again. A copy keeps it across
// items until the target commits, the outermost item is done or kSourceReadMs have passed, so
// that writers of the source file wait at most that long or one item. A copy that deletes the
// records from the source as it goes ends it with each item.
constexpr uint64_t kSourceReadMs = 50;

class SourceReads {
public:
    void Enter(I_Db* source, I_Db* target) {
        // Within one database the reads belong to the target's own transaction, so none is opened
        // for them.
        if (!source || source == target)
            return;
        // With a start at 1000 ms, an item entering at 1040 goes on in the same transaction; one
        // entering at 1050 ends it and begins a new one, which gives waiting writers their turn.
        if (m_pDb == source && GetTickCountMs() - m_StartMs < kSourceReadMs && source->IsInTransaction())
            return;
        End();
        // m_pDb is set only for a transaction begun here. If the source is already in one, the
        // reads simply join it, and End does not commit what another caller opened.
        if (!source->IsInTransaction() && source->BeginTransaction()) {
            m_pDb = source;
            m_StartMs = GetTickCountMs();
        }
    }
    void End() {
        // Someone else may have ended the transaction meanwhile, hence the second check. Clearing
        // the pointer makes repeated calls of End harmless.
        if (m_pDb && m_pDb->IsInTransaction())
            m_pDb->CommitTransaction();
        m_pDb = nullptr;
    }

private:
    I_Db* m_pDb = nullptr;
    uint64_t m_StartMs = 0;
};

// Per thread: a copy runs on one thread, and only its own items share the transaction.
thread_local SourceReads t_SourceReads;
thread_local int t_CopyDepth = 0;

// The reads of one item; with `keep` the transaction may go on to the next items.
class SourceReadScope {
public:
    SourceReadScope(I_Db* source, I_Db* target, bool keep) : m_bKeep(keep) {
        t_SourceReads.Enter(source, target);
    }
    ~SourceReadScope() {
        if (!m_bKeep)
            t_SourceReads.End();
    }
    SourceReadScope(const SourceReadScope&) = delete;
    SourceReadScope& operator=(const SourceReadScope&) = delete;

private:
    bool m_bKeep;
};

// Counts the nesting of CopyTreeItem; the outermost ends the kept source reads.
class CopyDepth {
public:
    CopyDepth() { ++t_CopyDepth; }
    ~CopyDepth() {
        // The count returns to 0 when the outermost CopyTreeItem is left, by whichever return, so
        // a kept read transaction can't outlive the copy.
        if (--t_CopyDepth == 0)
            t_SourceReads.End();
    }
    CopyDepth(const CopyDepth&) = delete;
    CopyDepth& operator=(const CopyDepth&) = delete;
};

CDBTree* WindowTree(CDBChild* window) {
    return window ? window->GetTree() : nullptr;
}

// Links the copy in among the parent's children and gives it a row in the target window's
// tree. A worker hands both to the GUI thread, which owns the rows.
void LinkCopy(I_DB_TreeItem* parent, I_DB_TreeItem* copy, const TreeCopyJob& job) {
    CDBTree* tree = WindowTree(job.targetWindow);
    // Without a target window there are no rows to add, and the copy is linked directly on the
    // calling thread.
    if (!tree) {
        parent->InsertChildSorted(copy);
        return;
    }
    // No source file lock is held while this thread waits for the GUI thread.
    if (!IsGuiThread())
        t_SourceReads.End();
    RunOnGui(
        [parent, copy, tree] {
            parent->InsertChildSorted(copy);
            tree->AddItem(copy);
        },
        true);
}

CopyDataSelection SelectionOf(const TreeCopyJob& job) {
    CopyDataSelection selection;
    if (job.selectionMode == 1) {
        selection.Mode = 1;
        selection.NearTime = job.time;
    } else {
        selection.Mode = 0;
        selection.From = job.from;
        selection.To = job.to;
    }
    selection.DeleteFromSource = job.move;
    // With copiesReset, CopyCell has already set the copy's severity to 0 before the readings are
    // copied; this flag goes along with it.
    selection.KeepTargetSeverity = job.copiesReset;
    return selection;
}

// Needs a copy that is already stored, because the notes are saved under its id. Notes go along
// only with data, marks in either case.
void CopyBranchNotesAndMarks(CBranch* source, CBranch* copy, bool copyData, bool keepReads) {
    I_Db* from = source->GetDb();
    I_Db* to = copy->GetDb();
    const SourceReadScope reads(from, to, keepReads);
    if (copyData) {
        std::vector<TreeNoteRec> notes;
        if (from->ReadTreeNotesCached(source, notes)) {
            for (TreeNoteRec note : notes) {
                // The id and tree id read with the note belong to the source's record, so both are
                // replaced before saving. The first note that fails ends the notes, but the marks
                // are still tried.
                note.id = -1;
                note.treeId = copy->GetId();
                if (!to->SaveTreeNoteCached(copy, note))
                    break;
            }
        }
    }
    std::vector<TreeMarkRec> marks;
    if (from->ReadTreeMarks(source, marks)) {
        for (TreeMarkRec mark : marks) {
            mark.Id = 0;
            to->SaveTreeMark(copy, mark);
        }
    }
    // The sensors went with the clone before the copy had its id: now they reach its database.
    std::array<ChannelSensorRec, kChannelSensorCount> block{};
    if (copy->GetChannelSensors(block.data(), false))
        copy->SetChannelSensors(block.data(), false);
}

void CopyCellData(CDataCell* source, CDataCell* copy, TreeCopyJob& job, I_InfoWnd* progress,
                  double progressFrom, double progressTo) {
    // A move doesn't keep the read transaction, so it ends with this cell and the source is free
    // for the next one.
    const SourceReadScope reads(source->GetDb(), copy->GetDb(), !job.move);
    // The reference is one RefSpec for a spec type and a list of values for the others. A
    // reference that can't be loaded is left out without failing the copy.
    if (source->IsSpecType()) {
        std::unique_ptr<RefSpec> reference;
        if (source->LoadRefSpec(reference) && reference)
            copy->SaveRefXml(*reference);
    } else {
        std::vector<MeasValue> values;
        if (source->LoadRefValues(values) && !values.empty())
            copy->SaveRefValues(values);
    }
    const CopyDataSelection selection = SelectionOf(job);
    // A cell without stored data has no readings to leave out (a binary cell answers 0 for it).
    if (!source->CopyDataTo(copy, &selection, progress, progressFrom, progressTo) && source->HasData() &&
        job.notWholeCells.insert(source).second)
        job.notWholePaths.push_back(GetTreeItemPath(source, true));
    I_Db* from = source->GetDb();
    // Nothing more is read over a lost connection.
    if (from->ConnectionWasLost())
        return;
    std::vector<TreeNoteRec> notes;
    I_Db* to = copy->GetDb();
    if (from->ReadCellNotes(source, notes)) {
        for (const TreeNoteRec& note : notes) {
            if (!to->SaveCellNote(copy, 0, FileTimeToSqlTimestamp(note.time), note.text))
                break;
        }
    }
}

// Makes and stores the copy first, so that it has an id for its notes and children, then copies
// the children and links the copy into the parent last. An empty branch can therefore be removed
// again before it is shown. True with a null out means that the branch was left out on purpose.
bool CopyBranch(I_DB_TreeItem* targetParent, CBranch* source, I_DB_TreeItem*& out, TreeCopyMap& copyMap,
                TreeCopyJob& job, I_InfoWnd* progress, double progressFrom, double progressTo, bool copyData,
                const QString& name) {
    I_Db* db = targetParent->GetDb();
    CBranch* copy = CopyBranchInto(source, targetParent);
    if (!copy)
        return false;
    if (!copyData || job.copiesReset)
        copy->SetSeverityId(0);
    if (!name.isEmpty())
        copy->SetName(name);
    // The copy is not linked to anything yet, so on failure it is still owned here and must be
    // deleted.
    if (!db->StoreBranch(copy)) {
        delete copy;
        return false;
    }
    CopyPointGroupMembership(source, copy);
    CopyBranchNotesAndMarks(source, copy, copyData, !job.move);

    bool failed = false;
    if (!job.noChildren) {
        const uint64_t count = source->GetChildCount();
        for (uint64_t i = 0; i < count; ++i) {
            I_DB_TreeItem* child = source->GetDbChild(i);
            if (!child)
                continue;
            double from = progressFrom, to = progressTo;
            // Each child gets an equal share of the parent's range. With 0 to 100 and four
            // children, the third (i = 2) runs from 50 to 75, and its own children divide those 25
            // points again. Null children leave their share unused.
            if (progress && progressTo > progressFrom) {
                const double step = (progressTo - progressFrom) / double(count);
                from = progressFrom + double(i) * step;
                to = from + step;
                progress->SetInfoText(
                    FormatString(QStringLiteral("%2.1f%% - %s"), from, GetTreeItemPath(copy, false)));
                progress->SetInfoValue(from);
            }
            I_DB_TreeItem* childCopy = nullptr;
            if (!CopyTreeItem(copy, child, childCopy, copyMap, job, progress, from, to, copyData,
                              QString())) {
                // What was copied stays stored, so it is shown as well.
                failed = true;
                break;
            }
        }
    }

    // Children left out for lack of data add nothing to the copy, so a branch can end up empty.
    // After a failure the branch is kept even when empty.
    if (!failed && job.onlyWithData && copy->GetChildCount() == 0) {
        db->DeleteBranch(copy, nullptr, 0, 0);
        return true;
    }
    // The children added their pairs during the loop above, so in the map a branch comes after
    // everything below it. FinishCopiedItems has to allow for this order.
    copyMap.emplace_back(source, copy);
    LinkCopy(targetParent, copy, job);
    out = copy;
    return !failed;
}

bool CopyCell(I_DB_TreeItem* targetParent, CDataCell* source, I_DB_TreeItem*& out, TreeCopyMap& copyMap,
              TreeCopyJob& job, I_InfoWnd* progress, double progressFrom, double progressTo, bool copyData,
              const QString& name) {
    // Leaving a cell out is not an error: out stays null and the parent goes on with its next
    // child.
    if (job.onlyWithData && !source->TestFlagRecursive())
        return true;
    I_Db* db = targetParent->GetDb();
    CDataCell* copy = source->CloneInto(db, targetParent, copyData);
    if (!copy)
        return false;
    // A cell without data has state -1 until an evaluation clears it.
    const int32_t severity = job.copiesReset ? 0 : -1;
    if (!copyData) {
        copy->SetSeverityId(severity);
        copy->SetLabels(nullptr);
    } else if (job.copiesReset) {
        copy->SetSeverityId(0);
    }
    if (!name.isEmpty())
        copy->SetName(name);
    if (!db->AddCell(copy)) {
        delete copy;
        return false;
    }
    if (copyData)
        CopyCellData(source, copy, job, progress, progressFrom, progressTo);
    else
        copy->SetSeverityId(severity);
    // What the program gives up on a server ends there: the copy stops after this cell.
    const bool lost = source->GetDb() != db && source->GetDb()->ConnectionWasLost();
    // Once set, sourceLost stays set for the job. The false returned below makes each enclosing
    // CopyBranch stop its loop too, while a cell that is kept is still linked and recorded.
    job.sourceLost = job.sourceLost || lost;

    // Tested again on the copy, because a source with data may have no readings within the
    // selected times.
    if (job.onlyWithData && !copy->TestFlagRecursive()) {
        db->DeleteCell(copy);
        return !lost;
    }
    LinkCopy(targetParent, copy, job);
    copyMap.emplace_back(source, copy);
    out = copy;
    return !lost;
}

// A copy of the band with a new id.
std::unique_ptr<BandXml> RenewedBand(const BandXml& band) {
    auto copy = std::make_unique<BandXml>();
    band.CopyTo(copy.get());
    copy->guid = CreateGuidString();
    return copy;
}

// The local copy of a band above the source for the copied cell; its new id, empty when it
// can't be made.
QString MakeLocalBand(CDataCell* source, CDataCell* copy, const QString& bandId, BandIdMap& bandMap,
                      ItemsToStore& toStore) {
    std::unique_ptr<BandXml> found = FindBandInAncestors(source, bandId);
    std::unique_ptr<BandsXml> bands(copy->GetBandsCopy());
    if (!found || !bands)
        return {};
    std::unique_ptr<BandXml> local = RenewedBand(*found);
    local->name += QLatin1Char('(') + g_strCommon.copy + QLatin1Char(')');
    local->branchId = -1;
    // The id is taken before release() hands the band to the list and leaves local empty.
    const QString newId = local->guid;
    bands->BandVect.Add(local.release());
    bandMap.Add(bandId, newId);
    copy->SetBandsXml(*bands);
    toStore.Add(copy);
    return newId;
}

// The answer depends on where the copy hangs now: a band inherited at the source's place need not
// be inherited at the target's.
bool InheritsBand(CDataCell* copy, const QString& bandId) {
    std::vector<std::unique_ptr<BandXml>> inherited;
    CollectInheritedBands(copy, inherited, 1, 0);
    return std::any_of(inherited.begin(), inherited.end(),
                       [&bandId](const std::unique_ptr<BandXml>& b) { return b && b->guid == bandId; });
}

// The pack's severity level ids, of the source database, as the target's levels of equal number.
void TranslateLevels(LimitsPack& pack, I_Db* sourceDb, I_Db* targetDb) {
    // Level ids are valid only within their own database, so each goes by way of its severity
    // number: id 7 with severity 3 in the source becomes the id of the target's level with
    // severity 3. An id unknown to the source becomes -1. The list stays locked while its entries
    // are rewritten.
    const std::vector<SeverityRec> levels = targetDb->GetSeverityLevels();
    QMutexLocker lock(&pack.alarmId.GetLock());
    for (int i = 0; i < pack.alarmId.GetCount(); ++i) {
        SDS_INT* item = pack.alarmId.GetAt(i);
        SeverityRec level;
        item->iVal = sourceDb->FindSeverityLevel(item->iVal, level) ? MatchSeverityLevel(level, levels) : -1;
    }
}

} // namespace

// An empty result means that there is nothing to tell, and TellCopyNotWhole then shows no box. A
// lost source takes precedence over the busy and plain texts; the list of incomplete cells follows
// whichever was chosen.
QString CopyNotWholeText(const TreeCopyJob& job, I_Db* sourceDb, bool move) {
    if (!job.sourceLost && job.notWholePaths.empty())
        return QString();
    QString text;
    if (job.sourceLost) {
        // Told once: a loss the user read of already needs no second word.
        if (!job.lostToTell && job.notWholePaths.empty())
            return QString();
        text = g_strDb.CopyStoppedLost;
        if (const QString closed = sourceDb ? sourceDb->LostClosedText() : QString(); !closed.isEmpty())
            text += QStringLiteral("\n\n") + closed;
    } else {
        // A move keeps every source whose copy left readings out.
        if (move)
            text = job.sourceBusy ? g_strDb.MoveNotWholeBusy : g_strDb.MoveNotWhole;
        else
            text = job.sourceBusy ? g_strDb.CopyNotWholeBusy : g_strDb.CopyNotWhole;
    }
    if (job.notWholePaths.empty())
        return text;
    return text + QStringLiteral("\n\n") + g_strDb.CopyCellsNotWhole + CellPathLines(job.notWholePaths);
}

void TellCopyNotWhole(QWidget* parent, const TreeCopyJob& job, I_Db* sourceDb, bool move) {
    const QString text = CopyNotWholeText(job, sourceDb, move);
    if (!text.isEmpty())
        ShowMessageBox(parent, text, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
}

// For a branch, one incomplete cell among those collected from it is enough.
bool HasCellNotCopiedWhole(const TreeCopyJob& job, I_DB_TreeItem* item) {
    if (!item || job.notWholeCells.empty())
        return false;
    std::vector<CDataCell*> cells;
    item->CollectCells(cells);
    return std::any_of(cells.begin(), cells.end(),
                       [&job](const CDataCell* cell) { return job.notWholeCells.count(cell) != 0; });
}

bool IsRelatedToFilter(const I_DB_TreeItem* item, const std::vector<I_DB_TreeItem*>& filter) {
    if (filter.empty())
        return true;
    // Both directions count. With B listed in the path A/B/C, A passes because the way to B leads
    // through it, and C because it lies below B; another child of A, neither above nor below B, is
    // left out.
    return std::any_of(filter.begin(), filter.end(), [item](const I_DB_TreeItem* listed) {
        return IsSameOrAncestor(item, listed) || IsSameOrAncestor(listed, item);
    });
}

void SaveViewsOfCopiedCells(const TreeCopyJob& job) {
    CGraphTabCtrl* tabs = job.sourceWindow ? job.sourceWindow->GetGraphTabCtrl() : nullptr;
    if (!tabs)
        return;
    std::vector<I_DB_TreeItem*> sources;
    if (job.sources)
        sources = *job.sources;
    for (const auto& [source, targetParent] : job.pairs)
        sources.push_back(source);
    for (I_DB_TreeItem* source : sources) {
        if (!source)
            continue;
        std::vector<CDataCell*> cells;
        source->CollectCells(cells);
        for (CDataCell* cell : cells) {
            // The same test as in CopyTreeItem, so views are not saved for cells that the filter
            // keeps out of the copy.
            if (IsRelatedToFilter(cell, job.filter))
                tabs->SaveViewOfCell(cell);
        }
    }
}

// Returns true with a null copy for an item that was passed over: a null source, one outside the
// filter, one left out for lack of data or one of another kind. Callers that need the copy must
// test both, as CopyAncestorPath does.
bool CopyTreeItem(I_DB_TreeItem* targetParent, I_DB_TreeItem* source, I_DB_TreeItem*& copy,
                  TreeCopyMap& copyMap, TreeCopyJob& job, I_InfoWnd* progress, double progressFrom,
                  double progressTo, bool copyData, const QString& name) {
    copy = nullptr;
    if (!source)
        return true;
    if (!IsRelatedToFilter(source, job.filter))
        return true;
    // Only a branch can take children. A cell given as the target stands for its parent, so the
    // copy lands beside it.
    if (targetParent && targetParent->GetItemKind() != TREE_ITEM_BRANCH) {
        I_TreeItem* parent = targetParent->GetParent();
        targetParent = parent ? parent->AsDbItem() : nullptr;
    }
    I_Db* db = targetParent ? targetParent->GetDb() : nullptr;
    if (!db)
        return false;
    const CopyDepth depth;
    // Commits only if the caller runs a transaction; otherwise there is no batch to close.
    if (++g_TreeCopyItemCount % kCommitEvery == 0 && db->IsInTransaction()) {
        t_SourceReads.End();
        const bool committed = CommitOrRollBack(db);
        // A new transaction is begun even after a failed commit, so that the caller, who had one
        // open, finds one open on return.
        db->BeginTransaction();
        if (!committed) {
            job.commitFailed = true;
            return false;
        }
    }
    if (CBranch* branch = AsBranch(source))
        return CopyBranch(targetParent, branch, copy, copyMap, job, progress, progressFrom, progressTo,
                          copyData, name);
    if (CDataCell* cell = AsCell(source))
        return CopyCell(targetParent, cell, copy, copyMap, job, progress, progressFrom, progressTo, copyData,
                        name);
    return true;
}

// Works in two passes: the first finds or saves each distinct image in the target once, the second
// gives the copies their new ids. If 300 items share icon 12, it is read once, and all 300 copies
// get the id it has in the target. Within one database the ids remain valid and nothing is done.
bool CopyItemImages(const TreeCopyMap& copyMap, I_Db* sourceDb, I_Db* targetDb) {
    if (!sourceDb || !targetDb)
        return false;
    if (sourceDb == targetDb)
        return true;
    std::map<int32_t, int32_t> newIds;
    for (const auto& [source, copy] : copyMap) {
        const int32_t id = source->GetIconId();
        if (id < 1 || newIds.count(id))
            continue;
        tImage image;
        int32_t newId = -1;
        if (sourceDb->ReadImage(id, &image)) {
            int found = -1;
            // An equal image already in the target is reused, so repeated copying doesn't pile up
            // duplicates.
            if (targetDb->FindImage(&image, found) && found > 0) {
                newId = found;
            } else {
                // The id read belongs to the source database. It is cleared before saving, and the
                // new one is read back from the same field.
                image.Id = 0;
                if (targetDb->SaveImage(&image))
                    newId = image.Id;
            }
        }
        // A failure is recorded too, as -1, so the same image isn't tried again for the next item
        // that uses it.
        newIds[id] = newId;
    }
    for (const auto& [source, copy] : copyMap) {
        const auto it = newIds.find(source->GetIconId());
        if (it == newIds.end() || it->second <= 0)
            continue;
        copy->SetIconId(it->second);
        if (CBranch* branch = AsBranch(copy))
            targetDb->StoreBranch(branch);
        else
            copy->InsertIntoDb();
    }
    return true;
}

int CopyItemBands(I_DB_TreeItem* source, I_DB_TreeItem* copy, BandIdMap& bandMap, ItemsToStore& toStore) {
    std::vector<std::unique_ptr<BandXml>> own;
    source->GetBands(own, true);
    std::vector<std::unique_ptr<BandXml>> present;
    // The clone may have brought bands along under the source's ids. SetBands below replaces them
    // with the renewed ones, also when the source yields none.
    copy->GetBands(present, true);
    // Nothing to renew and nothing to replace: the copy would be stored unchanged.
    if (own.empty() && present.empty())
        return 0;
    std::vector<std::unique_ptr<BandXml>> renewed;
    for (const std::unique_ptr<BandXml>& band : own) {
        if (!band)
            continue;
        renewed.push_back(RenewedBand(*band));
        // Old and new id are kept for RemapIgnoredBands and CopyCellLimitPacks, which translate
        // references to the band.
        bandMap.Add(band->guid, renewed.back()->guid);
    }
    copy->SetBands(renewed);
    toStore.Add(copy);
    return int(renewed.size());
}

// Keeps only ids that have a renewed band: if the source ignores "a;b;" and just b was renewed, as
// x, the copy gets "x;". The map must be complete by then, or ids would be missed.
void RemapIgnoredBands(I_DB_TreeItem* source, I_DB_TreeItem* copy, const BandIdMap& bandMap,
                       ItemsToStore& toStore) {
    QString remapped;
    const QStringList ids = source->GetIgnoredInheritedBands().split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString& id : ids) {
        const QString newId = bandMap.Lookup(id);
        if (!newId.isEmpty())
            remapped += newId + QLatin1Char(';');
    }
    if (remapped == copy->GetIgnoredInheritedBands())
        return;
    copy->SetIgnoredInheritedBands(remapped);
    toStore.Add(copy);
}

// With target levels of severity 1, 2 and 4 in that order, a source severity of 0 gives the first
// level's id, 9 the last one's, 2 its equal, and 3, lying in a gap, the first one's. Without
// target levels the result is -1.
int32_t MatchSeverityLevel(const SeverityRec& sourceLevel, const std::vector<SeverityRec>& targetLevels) {
    if (targetLevels.empty())
        return -1;
    const auto [low, high] = std::minmax_element(
        targetLevels.begin(), targetLevels.end(),
        [](const SeverityRec& a, const SeverityRec& b) { return a.Severity < b.Severity; });
    if (sourceLevel.Severity < low->Severity)
        return targetLevels.front().Id;
    if (sourceLevel.Severity > high->Severity)
        return targetLevels.back().Id;
    for (const SeverityRec& level : targetLevels) {
        if (level.Severity == sourceLevel.Severity)
            return level.Id;
    }
    return targetLevels.front().Id;
}

// Gives the copy new packs built from the source's, each with a new id and a band the copy can
// reach. question holds the user's answer: below 0 it has not been asked, and once given it serves
// for the cell's remaining packs.
bool CopyCellLimitPacks(QWidget* parentWindow, CDataCell* source, CDataCell* copy, BandIdMap* bandMap,
                        int& question, int& allCopied, ItemsToStore& toStore) {
    allCopied = 0;
    if (!source || !copy || !bandMap)
        return false;
    std::vector<LimitsPackPtr> packs;
    source->GetLimitPacks(packs, true);
    const bool sameDb = source->GetDb() == copy->GetDb();
    std::vector<std::unique_ptr<LimitsPack>> copied;
    for (const LimitsPackPtr& pack : packs) {
        if (!pack)
            continue;
        if (GetPackLimits(*pack).empty() && GetPackAlarmIds(*pack).empty()) {
            if (source->IsDelvan()) {
                allCopied = 1;
                return true;
            }
            continue;
        }
        QString band;
        // A pack bound to no band needs none in the copy.
        if (!pack->bandGuid.isEmpty()) {
            // The band is looked for in order of preference: the one renewed in this copy, then,
            // within the same database, the original if the copy still inherits it. Failing both,
            // a spec type can get a local copy of the band if the user agrees.
            band = bandMap->Lookup(pack->bandGuid);
            if (band.isEmpty() && sameDb && InheritsBand(copy, pack->bandGuid))
                band = pack->bandGuid;
            if (band.isEmpty() && source->IsSpecType()) {
                if (question < 0)
                    question = ShowMessageBox(parentWindow, g_strLimitsPack.Msg_CpyLimPckHasBndLink,
                                              g_strCommon.Info, MB_YESNO | MB_ICONQUESTION);
                // A declined pack is left out of the copy, which also makes allCopied 0 below.
                if (question != IDYES)
                    continue;
                band = MakeLocalBand(source, copy, pack->bandGuid, *bandMap, toStore);
                if (band.isEmpty())
                    continue;
            }
        }
        std::unique_ptr<LimitsPack> next = CopyLimitsPack(*pack);
        next->guid = CreateGuidString();
        next->bandGuid = band;
        if (!sameDb)
            TranslateLevels(*next, source->GetDb(), copy->GetDb());
        copied.push_back(std::move(next));
    }
    // Packs skipped above count as missing: two copied out of three give 0. A source without packs
    // gives 1, as 0 equals 0.
    allCopied = copied.size() == packs.size() ? 1 : 0;
    std::vector<LimitsPackPtr> present;
    copy->GetLimitPacks(present, true);
    // An empty result is still adopted if the copy has packs, so that those which came with the
    // clone don't remain.
    if (copied.empty() && present.empty())
        return true;
    copy->AdoptLimitPacks(copied);
    toStore.Add(copy);
    return true;
}

// notAllPacksCopied is only ever set to 1 here, so the caller must start it at 0.
bool FinishCopiedItems(const TreeCopyMap& copyMap, I_DB_TreeItem* targetParent, int& notAllPacksCopied,
                       QWidget* parentWindow) {
    if (!targetParent)
        return false;
    BandIdMap bandMap;
    ItemsToStore toStore;
    int renewed = 0;
    // The bands of all items come first. The map lists a branch after its cells, so in a single
    // pass a cell's pack could look for a band of its branch before that band had its new id.
    for (const auto& [source, copy] : copyMap)
        renewed += CopyItemBands(source, copy, bandMap, toStore);
    if (renewed > 0) {
        for (const auto& [source, copy] : copyMap)
            RemapIgnoredBands(source, copy, bandMap, toStore);
    }
    for (const auto& [source, copy] : copyMap) {
        CDataCell* sourceCell = AsCell(source);
        CDataCell* copyCell = AsCell(copy);
        if (!sourceCell || !copyCell)
            continue;
        // Starts anew for each cell, so the user is asked at most once per cell, not once per
        // copy.
        int question = -1;
        int allCopied = 0;
        CopyCellLimitPacks(parentWindow, sourceCell, copyCell, &bandMap, question, allCopied, toStore);
        if (!allCopied)
            notAllPacksCopied = 1;
    }
    // Stored at the very end, when bands, ignored ids and packs are all in place.
    toStore.StoreAll();
    return true;
}

bool CopyAncestorPath(CDBTree* tree, I_DB_TreeItem* item, I_DB_TreeItem* targetParent,
                      TreeCopyMap& ancestorMap) {
    std::vector<I_DB_TreeItem*> chain;
    // Stops below the root, the item without a parent, which is never copied. The walk goes
    // upwards, so for Root/A/B/item the chain is B, A and has to be reversed: A must exist before
    // B can go under it.
    for (I_TreeItem* p = item ? item->GetParent() : nullptr; p && p->GetParent(); p = p->GetParent()) {
        if (I_DB_TreeItem* db = p->AsDbItem())
            chain.push_back(db);
    }
    std::reverse(chain.begin(), chain.end());
    TreeCopyJob alone;
    // Only the bare path is wanted; with children, each ancestor would bring its whole subtree
    // along.
    alone.noChildren = true;
    alone.targetWindow = tree ? tree->GetOwner() : nullptr;
    I_DB_TreeItem* parent = targetParent;
    for (I_DB_TreeItem* ancestor : chain) {
        const auto known = std::find_if(ancestorMap.begin(), ancestorMap.end(),
                                        [ancestor](const auto& pair) { return pair.first == ancestor; });
        // An ancestor copied for an earlier item is reused, so items with a common path end up
        // under one copy of it.
        if (known != ancestorMap.end()) {
            parent = known->second;
            continue;
        }
        TreeCopyMap ignored;
        I_DB_TreeItem* copy = nullptr;
        // The pairs go to a map of their own and into ancestorMap, apart from those of the items
        // themselves. A missing copy counts as a failure here, because the next ancestor would
        // have no parent.
        if (!CopyTreeItem(parent, ancestor, copy, ignored, alone, nullptr, 0, 0, false, QString()) || !copy)
            return false;
        ancestorMap.emplace_back(ancestor, copy);
        parent = copy;
    }
    return true;
}

void DropNestedItems(std::vector<I_DB_TreeItem*>& items) {
    std::set<I_DB_TreeItem*> nested;
    for (I_DB_TreeItem* item : items) {
        // An item already known as nested needs no walk, since the subtree of the item above it
        // covers everything below. For the list C, A, B with the path A/B/C, A marks B and C, B is
        // skipped and only A remains.
        if (!item || nested.count(item))
            continue;
        std::vector<I_DB_TreeItem*> below;
        item->CollectSubtree(below);
        for (I_DB_TreeItem* other : below) {
            // The collected subtree may contain the item itself, which must not drop itself from
            // the list.
            if (other != item)
                nested.insert(other);
        }
    }
    items.erase(std::remove_if(items.begin(), items.end(),
                               [&nested](I_DB_TreeItem* item) { return nested.count(item) != 0; }),
                items.end());
}

// Looks only at the listed items, not below them: a branch in the list doesn't count, whatever its
// cells hold.
bool AnyCellHasLimitPacks(const std::vector<I_DB_TreeItem*>& items) {
    for (I_DB_TreeItem* item : items) {
        CDataCell* cell = AsCell(item);
        if (!cell)
            continue;
        std::vector<LimitsPackPtr> packs;
        cell->GetLimitPacks(packs, true);
        if (!packs.empty())
            return true;
    }
    return false;
}
