#pragma once

#include "database/DbRecords.h"
#include "model/tree/TreeNote.h"

#include <cstdint>

class I_DB_TreeItem;
class I_InfoWnd;

// A note or a mark with the item it belongs to (not owned).
struct TreeNoteEntry {
    TreeNoteRec note;
    I_DB_TreeItem* item = nullptr;
};
struct TreeMarkEntry {
    TreeMarkRec mark;
    I_DB_TreeItem* item = nullptr;
};

// The worst severity level below the item, bottom-up over the whole subtree: the item's new
// severity id, -1 when no child has a level above 0.
int32_t RecomputeSubtreeSeverity(I_DB_TreeItem* item);

// SetConfirmTime on every data cell below; true when every cell answered true.
bool SetConfirmTimeOfSubtree(I_DB_TreeItem* item, double time);
bool RestoreConfirmTimesOfSubtree(I_DB_TreeItem* item);
// After the confirmation state of a subtree changed: confirmation times from the notes above
// each cell, the stored data evaluated again, severities recomputed and the subtree, its
// ancestors and the item written in one transaction.
bool ReevaluateSubtree(I_DB_TreeItem* item, I_InfoWnd* window, double start, double end);
// Each cell evaluates its stored data over its equal slice of start to end.
bool EvaluateStoredDataOfSubtree(I_DB_TreeItem* item, I_InfoWnd* window, double start, double end);

// The names the confirmation commands use.
inline bool SetConfirmTimeOfCells(I_DB_TreeItem* item, double time) {
    return SetConfirmTimeOfSubtree(item, time);
}
inline bool RestoreConfirmTimeOfCells(I_DB_TreeItem* item) {
    return RestoreConfirmTimesOfSubtree(item);
}
inline bool EvaluateStoredDataOfCells(I_DB_TreeItem* item, I_InfoWnd* window, double start, double end) {
    return EvaluateStoredDataOfSubtree(item, window, start, end);
}
