#pragma once

#include "model/tree/TreeItem.h"

#include <vector>

struct FILETIME;

// Walks of the machine tree in document order: an item before its children, a subtree
// finished before the next sibling. They read no database and take no lock.

void CollectCellsOfItems(const std::vector<I_DB_TreeItem*>& items, std::vector<CDataCell*>& list);
// The entries that are database items; nothing for a null list.
void AppendDbItems(const std::vector<I_TreeItem*>* items, std::vector<I_DB_TreeItem*>& list);
// The item itself when it is a machine, else the machines below it.
void CollectMachines(I_TreeItem* item, std::vector<I_DB_TreeItem*>& list);

// typeTo below 0 means equal to typeFrom. With skipUnmarked an item must carry a mark.
I_DB_TreeItem* FindNextItem(I_TreeItem* parent, int64_t start, int32_t kind, int32_t typeFrom, int32_t typeTo,
                            bool skipUnmarked);
I_DB_TreeItem* FindPreviousItem(I_TreeItem* parent, int64_t start, int32_t kind, int32_t typeFrom,
                                int32_t typeTo, bool skipUnmarked);
I_DB_TreeItem* NextMachine(I_TreeItem* item, bool skipUnmarked);
I_DB_TreeItem* NextMeasuringPoint(I_TreeItem* item, bool skipUnmarked);
I_DB_TreeItem* PreviousMachine(I_TreeItem* item, bool skipUnmarked);
I_DB_TreeItem* PreviousMeasuringPoint(I_TreeItem* item, bool skipUnmarked);
I_DB_TreeItem* FindNextMachineWithData(I_TreeItem* item, const FILETIME& from, const FILETIME& to,
                                       bool skipUnmarked);

I_TreeItem* GetRootItem(I_TreeItem* item);
int GetItemDepth(const I_TreeItem* item);
void CountAncestors(const I_TreeItem* item, int* counter);
bool IsSameOrAncestor(const I_TreeItem* item, const I_TreeItem* candidate);
// Some database item of the list is flagged in its subtree; false for a null list.
bool AnyItemFlagged(const std::vector<I_TreeItem*>* items);
