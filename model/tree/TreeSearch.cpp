#include "model/tree/TreeSearch.h"

#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePrefetch.h"
#include "platform/WinTime.h"

#include <algorithm>
#include <unordered_set>

namespace {

I_DB_TreeItem* DbItemOf(I_TreeItem* item) {
    return item ? item->AsDbItem() : nullptr;
}

int32_t KindOf(const I_TreeItem* item) {
    const I_DB_TreeItem* db = item ? item->AsDbItem() : nullptr;
    return db ? db->GetItemKind() : TREE_ITEM_NONE;
}

// A branch's type, a cell's type code, otherwise 0.
int32_t TypeOf(const I_DB_TreeItem* item) {
    switch (item->GetItemKind()) {
    case TREE_ITEM_BRANCH:
        return static_cast<const CBranch*>(item)->GetType();
    case TREE_ITEM_DATA_CELL:
        return static_cast<const CDataCell*>(item)->GetDataType();
    default:
        return 0;
    }
}

bool Matches(const I_DB_TreeItem* item, int32_t kind, int32_t from, int32_t to, bool skipUnmarked) {
    if (item->GetItemKind() != kind)
        return false;
    const int32_t type = TypeOf(item);
    if (type < from || type > to)
        return false;
    return !skipUnmarked || item->GetAuxIntC() != 0;
}

int32_t BranchType(const I_TreeItem* item) {
    return KindOf(item) == TREE_ITEM_BRANCH ? static_cast<const CBranch*>(item)->GetType() : 0;
}

I_DB_TreeItem* SearchDown(I_TreeItem* parent, int64_t start, int32_t kind, int32_t from, int32_t to,
                          bool skip) {
    const int64_t count = int64_t(parent->GetChildCount());
    for (int64_t i = start < 0 ? 0 : start; i < count; ++i) {
        I_TreeItem* child = parent->GetChild(uint64_t(i));
        if (KindOf(child) != kind || !child)
            continue;
        auto* db = static_cast<I_DB_TreeItem*>(child);
        if (Matches(db, kind, from, to, skip))
            return db;
        if (kind == TREE_ITEM_BRANCH)
            if (I_DB_TreeItem* found = SearchDown(child, 0, kind, from, to, skip))
                return found;
    }
    return nullptr;
}

I_DB_TreeItem* SearchUp(I_TreeItem* parent, int64_t start, int32_t kind, int32_t from, int32_t to,
                        bool skip) {
    const int64_t count = int64_t(parent->GetChildCount());
    for (int64_t i = start >= count ? count - 1 : start; i >= 0; --i) {
        I_TreeItem* child = parent->GetChild(uint64_t(i));
        if (!child || KindOf(child) != kind)
            continue;
        auto* db = static_cast<I_DB_TreeItem*>(child);
        if (Matches(db, kind, from, to, skip))
            return db;
        if (kind == TREE_ITEM_BRANCH)
            if (I_DB_TreeItem* found =
                    SearchUp(child, int64_t(child->GetChildCount()) - 1, kind, from, to, skip))
                return found;
    }
    return nullptr;
}

I_DB_TreeItem* FirstChildOfTypes(I_TreeItem* item, int32_t from, int32_t to) {
    if (item->GetChildCount() == 0)
        return nullptr;
    I_TreeItem* first = item->GetChild(0);
    const int32_t type = BranchType(first);
    return type >= from && type <= to ? static_cast<I_DB_TreeItem*>(first) : nullptr;
}

I_DB_TreeItem* NextOfTypes(I_TreeItem* item, int32_t from, int32_t to, bool skip) {
    if (!item)
        return nullptr;
    if (KindOf(item) == TREE_ITEM_BRANCH) {
        if (I_DB_TreeItem* first = FirstChildOfTypes(item, from, to))
            return first;
        return FindNextItem(item, 0, TREE_ITEM_BRANCH, from, to, skip);
    }
    I_TreeItem* parent = item->GetParent();
    if (!parent)
        return nullptr;
    return FindNextItem(parent, parent->IndexOfChild(item) + 1, TREE_ITEM_BRANCH, from, to, skip);
}

I_DB_TreeItem* PreviousOfTypes(I_TreeItem* item, int32_t from, int32_t to, bool skip) {
    I_TreeItem* parent = item ? item->GetParent() : nullptr;
    if (!parent)
        return nullptr;
    return FindPreviousItem(parent, parent->IndexOfChild(item) - 1, TREE_ITEM_BRANCH, from, to, skip);
}

void AppendCells(I_TreeItem* item, std::vector<CDataCell*>& list,
                 const std::unordered_set<const CDataCell*>* listed) {
    if (KindOf(item) == TREE_ITEM_DATA_CELL) {
        auto* cell = static_cast<CDataCell*>(item);
        if (!listed || !listed->contains(cell))
            list.push_back(cell);
        return;
    }
    const uint64_t count = item->GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
        if (I_TreeItem* child = item->GetChild(i))
            AppendCells(child, list, listed);
}

void AppendPoints(I_TreeItem* item, std::vector<I_DB_TreeItem*>& list, bool considerSelf) {
    if (KindOf(item) != TREE_ITEM_BRANCH)
        return;
    const int32_t type = BranchType(item);
    if (considerSelf && type >= BRANCH_POINT_1D && type <= BRANCH_POINT_3D) {
        list.push_back(static_cast<I_DB_TreeItem*>(item));
        return;
    }
    const uint64_t count = item->GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
        AppendPoints(item->GetChild(i), list, true);
}

template <typename T> void AppendMachines(I_TreeItem* item, std::vector<T*>& list) {
    if (!item || KindOf(item) != TREE_ITEM_BRANCH)
        return;
    if (BranchType(item) == BRANCH_MACHINE) {
        list.push_back(static_cast<CBranch*>(item));
        return;
    }
    const uint64_t count = item->GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
        AppendMachines(item->GetChild(i), list);
}

} // namespace

// --- I_TreeItem ---

void I_TreeItem::CollectDbDescendants(std::vector<I_DB_TreeItem*>& list, int32_t kind) const {
    const uint64_t count = GetChildCount();
    for (uint64_t i = 0; i < std::min(count, kTreePrefetchAhead); ++i)
        PrefetchTreeItem(GetChild(i));
    for (uint64_t i = 0; i < count; ++i) {
        if (i + kTreePrefetchAhead < count)
            PrefetchTreeItem(GetChild(i + kTreePrefetchAhead));
        I_TreeItem* child = GetChild(i);
        if (!child)
            continue;
        if (auto* db = DbItemOf(child); db && (kind == 0 || db->GetItemKind() == kind))
            list.push_back(db);
        child->CollectDbDescendants(list, kind);
    }
}

int64_t I_TreeItem::IndexOfChild(const I_TreeItem* child) const {
    const uint64_t count = GetChildCount();
    for (uint64_t i = 0; i < count; ++i)
        if (GetChild(i) == child)
            return int64_t(i);
    return -1;
}

I_DB_TreeItem* I_TreeItem::GetDbChild(uint64_t index) const {
    if (index >= GetChildCount())
        return nullptr;
    return DbItemOf(GetChild(index));
}

I_DB_TreeItem* I_TreeItem::FindChildBranchByName(const QString& name) const {
    const uint64_t count = GetChildCount();
    for (uint64_t i = 0; i < count; ++i) {
        I_TreeItem* child = GetChild(i);
        if (KindOf(child) == TREE_ITEM_BRANCH && child->GetName() == name)
            return static_cast<I_DB_TreeItem*>(child);
    }
    return nullptr;
}

// --- I_DB_TreeItem ---

void I_DB_TreeItem::CollectSubtree(std::vector<I_DB_TreeItem*>& list) {
    if (GetItemKind() == TREE_ITEM_DATA_CELL) {
        if (std::find(list.begin(), list.end(), this) == list.end())
            list.push_back(this);
        return;
    }
    list.push_back(this);
    for (uint64_t i = 0; i < GetChildCount(); ++i)
        if (auto* child = DbItemOf(GetChild(i)))
            child->CollectSubtree(list);
}

void I_DB_TreeItem::CollectCells(std::vector<CDataCell*>& list) {
    // The tree holds each cell once, so only the cells listed before the call can repeat.
    if (list.empty()) {
        AppendCells(this, list, nullptr);
        return;
    }
    const std::unordered_set<const CDataCell*> listed(list.begin(), list.end());
    AppendCells(this, list, &listed);
}

void I_DB_TreeItem::CollectDirectDbChildren(std::vector<I_DB_TreeItem*>& list) const {
    for (uint64_t i = 0; i < GetChildCount(); ++i)
        if (auto* child = DbItemOf(GetChild(i)))
            list.push_back(child);
}

void I_DB_TreeItem::CollectMeasuringPoints(std::vector<I_DB_TreeItem*>& list) {
    AppendPoints(this, list, true);
}

void I_DB_TreeItem::CollectMeasuringPointsBelow(std::vector<I_DB_TreeItem*>& list) {
    AppendPoints(this, list, false);
}

void I_DB_TreeItem::CollectMachines(std::vector<CBranch*>& list) {
    AppendMachines(this, list);
}

I_DB_TreeItem* I_DB_TreeItem::FindItem(int32_t id, int32_t kind) {
    if (GetItemKind() == kind && GetId() == id)
        return this;
    for (uint64_t i = 0; i < GetChildCount(); ++i)
        if (auto* child = DbItemOf(GetChild(i)))
            if (I_DB_TreeItem* found = child->FindItem(id, kind))
                return found;
    return nullptr;
}

bool I_DB_TreeItem::AnyCellHasDataInRange(const FILETIME& from, const FILETIME& to) {
    std::vector<CDataCell*> cells;
    CollectCells(cells);
    for (CDataCell* cell : cells)
        if (cell->HasDataInRange(from, to))
            return true;
    return false;
}

// --- Free functions ---

void CollectCellsOfItems(const std::vector<I_DB_TreeItem*>& items, std::vector<CDataCell*>& list) {
    for (I_DB_TreeItem* item : items)
        if (item)
            item->CollectCells(list);
}

void AppendDbItems(const std::vector<I_TreeItem*>* items, std::vector<I_DB_TreeItem*>& list) {
    if (!items)
        return;
    for (I_TreeItem* item : *items)
        if (auto* db = DbItemOf(item))
            list.push_back(db);
}

void CollectMachines(I_TreeItem* item, std::vector<I_DB_TreeItem*>& list) {
    AppendMachines(item, list);
}

I_DB_TreeItem* FindNextItem(I_TreeItem* parent, int64_t start, int32_t kind, int32_t typeFrom, int32_t typeTo,
                            bool skipUnmarked) {
    if (typeTo < 0)
        typeTo = typeFrom;
    while (parent) {
        if (I_DB_TreeItem* found = SearchDown(parent, start, kind, typeFrom, typeTo, skipUnmarked))
            return found;
        I_TreeItem* grand = parent->GetParent();
        if (!grand)
            return nullptr;
        const int64_t index = grand->IndexOfChild(parent);
        if (index < 0)
            return nullptr;
        start = index + 1;
        parent = grand;
    }
    return nullptr;
}

I_DB_TreeItem* FindPreviousItem(I_TreeItem* parent, int64_t start, int32_t kind, int32_t typeFrom,
                                int32_t typeTo, bool skipUnmarked) {
    if (typeTo < 0)
        typeTo = typeFrom;
    while (parent) {
        if (I_DB_TreeItem* found = SearchUp(parent, start, kind, typeFrom, typeTo, skipUnmarked))
            return found;
        I_TreeItem* grand = parent->GetParent();
        if (!grand)
            return nullptr;
        const int64_t index = grand->IndexOfChild(parent);
        if (index < 0)
            return nullptr;
        start = index - 1;
        parent = grand;
    }
    return nullptr;
}

I_DB_TreeItem* NextMachine(I_TreeItem* item, bool skipUnmarked) {
    return NextOfTypes(item, BRANCH_MACHINE, BRANCH_MACHINE, skipUnmarked);
}

I_DB_TreeItem* NextMeasuringPoint(I_TreeItem* item, bool skipUnmarked) {
    return NextOfTypes(item, BRANCH_POINT_1D, BRANCH_POINT_3D, skipUnmarked);
}

I_DB_TreeItem* PreviousMachine(I_TreeItem* item, bool skipUnmarked) {
    return PreviousOfTypes(item, BRANCH_MACHINE, BRANCH_MACHINE, skipUnmarked);
}

I_DB_TreeItem* PreviousMeasuringPoint(I_TreeItem* item, bool skipUnmarked) {
    return PreviousOfTypes(item, BRANCH_POINT_1D, BRANCH_POINT_3D, skipUnmarked);
}

I_DB_TreeItem* FindNextMachineWithData(I_TreeItem* item, const FILETIME& from, const FILETIME& to,
                                       bool skipUnmarked) {
    I_TreeItem* current = item;
    for (int step = 0; step < 1000000; ++step) {
        I_DB_TreeItem* machine = NextMachine(current, skipUnmarked);
        if (!machine || machine == item)
            return nullptr;
        if (machine->AnyCellHasDataInRange(from, to))
            return machine;
        current = machine;
    }
    return nullptr;
}

I_TreeItem* GetRootItem(I_TreeItem* item) {
    while (item && item->GetParent())
        item = item->GetParent();
    return item;
}

int GetItemDepth(const I_TreeItem* item) {
    int depth = 0;
    CountAncestors(item, &depth);
    return depth;
}

void CountAncestors(const I_TreeItem* item, int* counter) {
    if (!counter || !item)
        return;
    for (const I_TreeItem* p = item->GetParent(); p; p = p->GetParent())
        ++*counter;
}

bool IsSameOrAncestor(const I_TreeItem* item, const I_TreeItem* candidate) {
    for (const I_TreeItem* p = item; p; p = p->GetParent())
        if (p == candidate)
            return true;
    return false;
}

bool AnyItemFlagged(const std::vector<I_TreeItem*>* items) {
    if (!items)
        return false;
    for (I_TreeItem* item : *items)
        if (auto* db = DbItemOf(item); db && db->TestFlagRecursive())
            return true;
    return false;
}
