/*
 * Answers questions about the machine tree by walking item pointers: upward to the nearest
 * ancestor of a kind, downward along first branches, or over a whole subtree. Two cast helpers
 * turn a generic item into a branch or a cell, with null for any other kind, so the walks test a
 * pointer instead of comparing kinds. Cell searches filter one flat list of the cells below an
 * item. Nothing here clears a result list, so a caller's earlier entries stay. The band conversion
 * at the end runs two passes that share one id map.
 */
#include "model/tree/TreeWalk.h"

#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeSearch.h"

#include <algorithm>

namespace {

// The kind is tested before static_cast, which does no check of its own. The const_cast lets
// searches over const items hand out a branch that can be changed.
CBranch* AsBranch(const I_TreeItem* item) {
    auto* db = item ? const_cast<I_TreeItem*>(item)->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_BRANCH ? static_cast<CBranch*>(db) : nullptr;
}

CDataCell* AsCell(I_TreeItem* item) {
    auto* db = item ? item->AsDbItem() : nullptr;
    return db && db->GetItemKind() == TREE_ITEM_DATA_CELL ? static_cast<CDataCell*>(db) : nullptr;
}

// Tests the item itself first and steps over parents that are not branches; a caller that wants
// strict ancestors passes the parent.
template <class Pred> CBranch* FindUpward(const I_TreeItem* item, Pred pred) {
    for (const I_TreeItem* it = item; it; it = it->GetParent())
        if (CBranch* branch = AsBranch(it); branch && pred(branch))
            return branch;
    return nullptr;
}

// Follows the first child branch level by level; the item itself is not tested.
template <class Pred> bool FindAlongFirstBranches(I_TreeItem* item, CBranch*& out, Pred pred) {
    I_TreeItem* level = item;
    while (level) {
        CBranch* next = nullptr;
        // Stops at the first child that is a branch, so its siblings are not tried. With child
        // branches A and B where only B satisfies the test, the walk follows A and ends with
        // false.
        for (uint64_t i = 0; i < level->GetChildCount() && !next; ++i)
            next = AsBranch(level->GetChild(i));
        if (!next)
            return false;
        if (pred(next)) {
            out = next;
            return true;
        }
        level = next;
    }
    return false;
}

std::vector<CDataCell*> CellsBelow(I_DB_TreeItem* item) {
    std::vector<CDataCell*> cells;
    CollectTreeCells(item, &cells);
    return cells;
}

void PointsOfInstrument(I_TreeItem* item, const QString& guid, std::vector<CBranch*>& list) {
    CBranch* branch = AsBranch(item);
    if (!branch)
        return;
    // A point ends the descent whether or not its guid matches.
    if (branch->IsMeasPoint()) {
        if (branch->GetOnlineInstrumentGuid() == guid)
            list.push_back(branch);
        return;
    }
    for (uint64_t i = 0; i < branch->GetChildCount(); ++i)
        PointsOfInstrument(branch->GetChild(i), guid, list);
}

} // namespace

bool FindMachineAncestor(const I_TreeItem* item, CBranch*& out) {
    // The result goes to out only on success, so the caller's pointer keeps its value when no
    // machine lies above.
    CBranch* found =
        item ? FindUpward(item->GetParent(), [](CBranch* b) { return b->IsMachine(); }) : nullptr;
    if (found)
        out = found;
    return found != nullptr;
}

CBranch* FindPointBranch(const I_TreeItem* item) {
    return FindUpward(item, [](CBranch* b) { return b->IsMeasPoint(); });
}

bool FindPointAncestor(const I_TreeItem* item, CBranch*& out) {
    CBranch* found = item ? FindPointBranch(item->GetParent()) : nullptr;
    if (found)
        out = found;
    return found != nullptr;
}

bool IsInsidePoint(const I_TreeItem* item) {
    return FindPointBranch(item) != nullptr;
}

bool FindFirstMachineBelow(I_TreeItem* item, CBranch*& out) {
    if (!item)
        return false;
    if (CBranch* self = AsBranch(item); self && self->IsMachine())
        return true;
    return FindAlongFirstBranches(item, out, [](CBranch* b) { return b->IsMachine(); });
}

bool FindFirstPointBelow(I_TreeItem* item, CBranch*& out) {
    return item && FindAlongFirstBranches(item, out, [](CBranch* b) { return b->IsMeasPoint(); });
}

bool IsInSubtree(const I_TreeItem* root, const I_TreeItem* item) {
    if (!item || !root)
        return false;
    // Climbing from the item costs only its depth, while searching down from the root could visit
    // the whole subtree. The root counts as part of its own subtree.
    for (const I_TreeItem* it = item; it; it = it->GetParent())
        if (it == root)
            return true;
    return false;
}

bool IsSameOrDescendant(const I_TreeItem* first, const I_TreeItem* second) {
    return IsInSubtree(second, first);
}

bool AllMachines(const std::vector<I_TreeItem*>& list) {
    return std::all_of(list.begin(), list.end(), [](I_TreeItem* item) {
        CBranch* branch = AsBranch(item);
        return branch && branch->IsMachine();
    });
}

void CollectPointsBelow(CBranch* item, std::vector<CBranch*>& list) {
    if (!item)
        return;
    if (item->IsMeasPoint())
        list.push_back(item);
    // A point does not stop this walk, unlike PointsOfInstrument, so points nested below a point
    // are listed after it.
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        if (CBranch* child = AsBranch(item->GetChild(i)))
            CollectPointsBelow(child, list);
}

bool CollectPointsBelowItem(I_TreeItem* item, std::vector<CBranch*>& list) {
    CBranch* branch = AsBranch(item);
    if (!branch)
        return false;
    CollectPointsBelow(branch, list);
    return true;
}

// False means only that the guid is empty; without a matching cell the answer is still true.
bool I_DB_TreeItem::CollectCellsMatching(std::vector<CDataCell*>& list, const QString& bandGuid) {
    if (bandGuid.isEmpty())
        return false;
    for (CDataCell* cell : CellsBelow(this))
        if (cell && cell->HasLimitPackForBand(bandGuid))
            list.push_back(cell);
    return true;
}

CDataCell* FindCellByName(I_DB_TreeItem* item, const QString& name) {
    for (CDataCell* cell : CellsBelow(item))
        if (cell && cell->GetName() == name)
            return cell;
    return nullptr;
}

// Tests every branch of the subtree, measuring point or not, and goes on below a match. An empty
// entry in guids matches branches whose own guid is empty.
void CBranch::FindByInstrumentGuids(const QStringList& guids, std::vector<CBranch*>& list) {
    if (guids.contains(GetOnlineInstrumentGuid()))
        list.push_back(this);
    for (uint64_t i = 0; i < GetChildCount(); ++i)
        if (CBranch* child = AsBranch(GetChild(i)))
            child->FindByInstrumentGuids(guids, list);
}

void CBranch::FindByInstrumentGuid(const QString& guid, std::vector<CBranch*>& list) {
    FindByInstrumentGuids(QStringList{guid}, list);
}

void CollectPointsOfInstrument(I_TreeItem* item, const QString& guid, std::vector<CBranch*>& list) {
    PointsOfInstrument(item, guid, list);
}

void CollectCellsOfInstrument(CBranch* item, const QString& guid, std::vector<CDataCell*>* list) {
    if (!item || !list)
        return;
    std::vector<CBranch*> branches;
    item->FindByInstrumentGuid(guid, branches);
    for (CBranch* branch : branches)
        branch->CollectCells(*list);
}

CBranch* FindNextPointWithGuid(I_TreeItem* start, const QString& guid) {
    if (guid.isEmpty())
        return nullptr;
    I_TreeItem* current = start;
    while (I_DB_TreeItem* next = NextMeasuringPoint(current, false)) {
        CBranch* point = AsBranch(next);
        if (point && point->GetOnlineInstrumentGuid() == guid)
            return point;
        current = next;
    }
    return nullptr;
}

void CollectOnlineCells(I_DB_TreeItem* item, std::vector<OnlineCellRec>& list) {
    for (CDataCell* cell : CellsBelow(item)) {
        CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
        if (!point)
            continue;
        const int32_t loop = cell->GetLoopNumber();
        const int32_t relay = cell->GetRelayNumber();
        // One non-negative number is enough: loop -1 with relay 3 is listed, loop -1 with relay -1
        // is not.
        if (loop < 0 && relay < 0)
            continue;
        list.push_back(OnlineCellRec{point->GetOnlineInstrumentGuid(), cell, loop, relay});
    }
}

void CollectCellsOnRelay(I_DB_TreeItem* item, std::vector<CDataCell*>& list, int32_t relayNumber,
                         const QString& guid, CDataCell* ownCell) {
    for (CDataCell* cell : CellsBelow(item)) {
        if (!cell)
            continue;
        CBranch* point = cell->GetMeasPoint();
        // The own cell is accepted before relay and point are looked at, so it qualifies even with
        // another relay number or no point.
        if (cell == ownCell ||
            (cell->GetRelayNumber() == relayNumber && point && point->GetOnlineInstrumentGuid() == guid))
            list.push_back(cell);
    }
    // Covers an own cell outside the item's subtree. The search takes in the entire list, so this
    // step does not add a cell that is already there.
    if (ownCell && std::find(list.begin(), list.end(), ownCell) == list.end())
        list.push_back(ownCell);
}

bool AnyCellIsCloudMeasurement(I_DB_TreeItem* item) {
    const std::vector<CDataCell*> cells = CellsBelow(item);
    return std::any_of(cells.begin(), cells.end(), [](CDataCell* c) { return c && c->IsCloudMeasurement(); });
}

bool CBranch::HasCloudMeasurement() {
    return AnyCellIsCloudMeasurement(this);
}

bool IsMeasurementDueBelow(I_DB_TreeItem* item) {
    if (!item)
        return false;
    if (CDataCell* cell = AsCell(item))
        return cell->IsMeasurementDue();
    const std::vector<CDataCell*> cells = CellsBelow(item);
    return std::any_of(cells.begin(), cells.end(), [](CDataCell* c) { return c && c->IsMeasurementDue(); });
}

bool HasSameStructure(const CBranch* branch, const CBranch* other) {
    return branch && branch->HasSameStructure(other) == 1;
}

bool ConvertBandsOfSubtree(I_DB_TreeItem* item) {
    if (!item || !item->GetDb())
        return false;
    std::map<int32_t, QString> guidMap;
    std::vector<I_DB_TreeItem*> items{item};
    item->CollectDbDescendants(items, 0);
    bool ok = true;
    // This pass has to finish before the limit groups are converted, because they look up the new
    // guids in the map built from the bands of all items. A failure only clears ok, and the
    // remaining items are still converted.
    for (I_DB_TreeItem* each : items)
        if (!ConvertCellBands(each, &guidMap))
            ok = false;
    std::vector<CDataCell*> cells;
    CollectTreeCells(item, &cells);
    for (CDataCell* cell : cells)
        if (!cell->ConvertLegacyLimitGroups(&guidMap))
            ok = false;
    return ok;
}

bool I_DB_TreeItem::ConvertBandsOfSubtree() {
    // The leading :: picks the free function; without it the name resolves to this member, which
    // takes no argument, and the call does not compile.
    return ::ConvertBandsOfSubtree(this);
}
