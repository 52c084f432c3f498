#pragma once

#include "app/tree/BandIdMap.h"
#include "model/tree/TreePaths.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <set>
#include <utility>
#include <vector>

class CDataCell;
class CDBChild;
class CDBTree;
class I_Db;
class I_DB_TreeItem;
class I_InfoWnd;
class QWidget;
struct SeverityRec;

// What the copy commands fill and the copy engine reads; the paste and drop commands add
// their own fields at the end.
struct TreeCopyJob {
    const std::vector<I_DB_TreeItem*>* sources = nullptr;
    // The parent of the copies (paste), the first target (multi-paste).
    I_DB_TreeItem* target = nullptr;
    std::vector<I_DB_TreeItem*> targets;
    // Into another database: each source under its own target parent.
    std::vector<std::pair<I_DB_TreeItem*, I_DB_TreeItem*>> pairs;
    // Not empty: only the listed items, their ancestors and their descendants are copied.
    std::vector<I_DB_TreeItem*> filter;
    CDBChild* sourceWindow = nullptr;
    // Shows the new rows in its tree and adds the copied cells to its routes.
    CDBChild* targetWindow = nullptr;
    bool noChildren = false;
    bool copyData = false;
    QString name;
    // 1 while all copies succeeded; the paste commands hand in 1 for a copy, 0 for a move.
    int result = 0;
    std::vector<I_DB_TreeItem*> createdCopies;
    bool selectAfter = false;
    bool move = false;
    // 0 the records between from and to, 1 the one nearest to time.
    int selectionMode = 0;
    double from = -DBL_MAX;
    double to = DBL_MAX;
    double time = DBL_MAX;
    bool onlyWithData = false;
    // The evaluation afterwards clears every copy's state: the copies are written with state 0
    // at once, and that evaluation leaves out its clearing.
    bool copiesReset = false;
    // A commit of the target failed: copies made before it may be missing from the file.
    bool commitFailed = false;
    // The source cells whose readings were not copied whole, with their paths in copy order (a
    // move deletes its sources afterwards); the source connection was lost, which stopped the
    // copy; another connection's lock kept some of the source's data from the copy.
    std::set<const CDataCell*> notWholeCells;
    std::vector<QString> notWholePaths;
    bool sourceLost = false;
    bool sourceBusy = false;
    // The loss is this run's to tell: nobody told the user of it yet.
    bool lostToTell = false;

    // Paste and drop: the dialog opened by Paste; before the dialog, exactly one item is
    // copied; after it, the copies' properties are to be opened.
    bool pasteForm = false;
    bool openProperties = false;
};

// The move into another database by a drop or a paste.
struct TreeMoveJob {
    I_DB_TreeItem* targetParent = nullptr;
    // The item under the drop point or the paste selection.
    I_DB_TreeItem* target = nullptr;
    std::vector<I_DB_TreeItem*> items;
    CDBTree* sourceTree = nullptr;
    int result = 1;
    // The copy the move makes before it deletes its sources.
    TreeCopyJob copy;
};

// The source of each copy of one run, in the order the copies were made.
using TreeCopyMap = std::vector<std::pair<I_DB_TreeItem*, I_DB_TreeItem*>>;

// The items of a run to store once more at its end, each once, in marking order.
class ItemsToStore {
public:
    void Add(I_DB_TreeItem* item);
    void StoreAll();
    bool Contains(I_DB_TreeItem* item) const { return m_set.count(item) != 0; }

private:
    std::vector<I_DB_TreeItem*> m_items;
    std::set<I_DB_TreeItem*> m_set;
};

// Items copied in the program's life: every 50th commits the target's open transaction.
extern std::atomic<uint64_t> g_TreeCopyItemCount;

// The one text that tells what a run left out (why, and which cells); empty when its copies
// took everything. The source's lost connection is told here when the run claimed its notice.
// With move, the run was a move's copy, which kept the sources it did not copy whole.
QString CopyNotWholeText(const TreeCopyJob& job, I_Db* sourceDb, bool move = false);
// Shows CopyNotWholeText over the window, when there is any.
void TellCopyNotWhole(QWidget* parent, const TreeCopyJob& job, I_Db* sourceDb, bool move = false);
// Whether an item's subtree holds a cell whose readings the run did not copy whole.
bool HasCellNotCopiedWhole(const TreeCopyJob& job, I_DB_TreeItem* item);

// Copies the source (a branch with its subtree unless the job says noChildren, or a cell)
// under the target parent, in its database or another. False when an item can't be stored;
// the copy is null when the source was skipped. What was copied before a failure stays.
bool CopyTreeItem(I_DB_TreeItem* targetParent, I_DB_TreeItem* source, I_DB_TreeItem*& copy,
                  TreeCopyMap& copyMap, TreeCopyJob& job, I_InfoWnd* progress, double progressFrom,
                  double progressTo, bool copyData, const QString& name);
// The pictures of the copies carried into the other database; false only without a database.
bool CopyItemImages(const TreeCopyMap& copyMap, I_Db* sourceDb, I_Db* targetDb);
// New band ids, the ignored bands and the limit packs of the copies, then the copies stored
// again; notAllPacksCopied becomes 1 when some cell's packs were not all copied. False and
// nothing done without a target parent.
bool FinishCopiedItems(const TreeCopyMap& copyMap, I_DB_TreeItem* targetParent, int& notAllPacksCopied,
                       QWidget* parentWindow = nullptr);
// The question state of CopyCellLimitPacks: -1 not yet asked, else the answer.
bool CopyCellLimitPacks(QWidget* parentWindow, CDataCell* source, CDataCell* copy, BandIdMap* bandMap,
                        int& question, int& allCopied, ItemsToStore& toStore);
// The number of bands renewed.
int CopyItemBands(I_DB_TreeItem* source, I_DB_TreeItem* copy, BandIdMap& bandMap, ItemsToStore& toStore);
void RemapIgnoredBands(I_DB_TreeItem* source, I_DB_TreeItem* copy, const BandIdMap& bandMap,
                       ItemsToStore& toStore);
// Copies the item's ancestors below the root alone and without data, top-down, under the target
// parent, recording each source with its copy; false when a copy fails.
bool CopyAncestorPath(CDBTree* tree, I_DB_TreeItem* item, I_DB_TreeItem* targetParent,
                      TreeCopyMap& ancestorMap);
// Removes every item that lies below another item of the list; the rest keep their order.
void DropNestedItems(std::vector<I_DB_TreeItem*>& items);
// A data cell of the list that has limit packs.
bool AnyCellHasLimitPacks(const std::vector<I_DB_TreeItem*>& items);
// The target level of the source level's number: the first below the lowest, the last above the
// highest, else the equal one (the first when none is equal); -1 without levels.
int32_t MatchSeverityLevel(const SeverityRec& sourceLevel, const std::vector<SeverityRec>& targetLevels);
// Before the copy runs, on the GUI thread: each graph window of the source window's current
// page that shows a cell to be copied stores its pending view, which the copy then takes.
void SaveViewsOfCopiedCells(const TreeCopyJob& job);
// The item is a listed one, an ancestor or a descendant of one; true for an empty filter.
bool IsRelatedToFilter(const I_DB_TreeItem* item, const std::vector<I_DB_TreeItem*>& filter);
