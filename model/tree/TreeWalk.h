#pragma once

#include "model/tree/TreeItem.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

class CBranch;
class CDataCell;

// Walks and searches of the machine tree in memory: tree order, an item before its
// children. Null entries of a list are skipped; null items answer null or false.

// The nearest machine (point) among the strict ancestors; false when none.
bool FindMachineAncestor(const I_TreeItem* item, CBranch*& out);
CBranch* FindPointBranch(const I_TreeItem* item);
bool FindPointAncestor(const I_TreeItem* item, CBranch*& out);
bool IsInsidePoint(const I_TreeItem* item);
// True at once (out untouched) when the item is a machine; otherwise follows the first child
// branch level by level down to the first machine.
bool FindFirstMachineBelow(I_TreeItem* item, CBranch*& out);
// The same walk stopping at the first measuring point; the item itself is not tested.
bool FindFirstPointBelow(I_TreeItem* item, CBranch*& out);
bool IsInSubtree(const I_TreeItem* root, const I_TreeItem* item);
// The second item is the first one or one of its ancestors.
bool IsSameOrDescendant(const I_TreeItem* first, const I_TreeItem* second);
// Every entry is a non-null machine (true for an empty list).
bool AllMachines(const std::vector<I_TreeItem*>& list);

// The item when it is a point, then the points below every child branch.
void CollectPointsBelow(CBranch* item, std::vector<CBranch*>& list);
bool CollectPointsBelowItem(I_TreeItem* item, std::vector<CBranch*>& list);
CDataCell* FindCellByName(I_DB_TreeItem* item, const QString& name);
// Points whose guid matches, not looking below any point.
void CollectPointsOfInstrument(I_TreeItem* item, const QString& guid, std::vector<CBranch*>& list);
// The cells below every branch that FindByInstrumentGuid finds, the item included.
void CollectCellsOfInstrument(CBranch* item, const QString& guid, std::vector<CDataCell*>* list);
// The next measuring point after the start with that guid; null for an empty guid or at the end.
CBranch* FindNextPointWithGuid(I_TreeItem* start, const QString& guid);

// A data cell below an item bound to an online unit.
struct OnlineCellRec {
    QString instrumentGuid;
    CDataCell* cell = nullptr; // not owned
    int32_t loopNumber = -1;
    int32_t relayNumber = -1;
};
void CollectOnlineCells(I_DB_TreeItem* item, std::vector<OnlineCellRec>& list);
// The cells on the relay of that unit, and always the own cell.
void CollectCellsOnRelay(I_DB_TreeItem* item, std::vector<CDataCell*>& list, int32_t relayNumber,
                         const QString& guid, CDataCell* ownCell);

bool AnyCellIsCloudMeasurement(I_DB_TreeItem* item);
bool IsMeasurementDueBelow(I_DB_TreeItem* item);
bool HasSameStructure(const CBranch* branch, const CBranch* other);
// An upgrade step: the old band rows of the item and of every item below become XML bands,
// then the limit groups of every cell below become limit packs, through one map of old band
// ids to new guids; false without database, true when every conversion succeeded.
bool ConvertBandsOfSubtree(I_DB_TreeItem* item);
