/*
 * Puts a project's items into depth-first order, so that a parent comes directly before its
 * subtree. The parent links are resolved through a number lookup that tries the index map first
 * and the list second. A list already in order is left alone; otherwise the items are grouped by
 * parent, walked from the single root, and list and map are replaced together. Entries must not be
 * null when ordering.
 */
#include "analyser/project/ProjectItemOrder.h"

#include <set>

namespace k220 {

namespace {

// An item is a root if it names itself as parent or its parent number is not found in the list.
bool IsRoot(const MeasSetup& item, const ProjectItemList& items, const ProjectItemIndex& indexMap) {
    return item.parentNumber == item.number ||
           FindItemIndex(item.parentNumber, items, indexMap) >= items.size();
}

// Whether `number` is the item at `index` or one of its ancestors. The walk is bounded by the
// list length, so a parent cycle cannot hold it.
bool IsSelfOrAncestor(uint32_t number, size_t index, const ProjectItemList& items,
                      const ProjectItemIndex& indexMap) {
    for (size_t steps = 0; index < items.size() && steps <= items.size(); ++steps) {
        const MeasSetup& item = *items[index];
        if (item.number == number)
            return true;
        if (IsRoot(item, items, indexMap))
            return false;
        index = FindItemIndex(item.parentNumber, items, indexMap);
    }
    return false;
}

// Each item's parent must be the previous item or one of its ancestors: with 2 and 4 under 1 and 3
// under 2, the order 1, 2, 3, 4 passes, but 1, 2, 4, 3 fails at 3.
bool InOrder(const ProjectItemList& items, const ProjectItemIndex& indexMap) {
    if (!IsRoot(*items.front(), items, indexMap))
        return false;
    for (size_t i = 1; i < items.size(); ++i)
        if (!IsSelfOrAncestor(items[i]->parentNumber, i - 1, items, indexMap))
            return false;
    return true;
}

} // namespace

size_t FindItemIndex(uint32_t number, const ProjectItemList& items, const ProjectItemIndex& indexMap) {
    if (number == NoItemNumber)
        return items.size();
    const auto found = indexMap.find(number);
    // The map is only a hint: a stale entry fails this check and the linear search decides.
    if (found != indexMap.end() && found->second < items.size() && items[found->second] &&
        items[found->second]->number == number)
        return found->second;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] && items[i]->number == number)
            return i;
    return items.size();
}

// On a nonzero return both arguments are unchanged.
int32_t OrderProjectItems(ProjectItemList& items, ProjectItemIndex& indexMap) {
    if (items.empty())
        return 0;
    if (InOrder(items, indexMap))
        return 0;

    std::map<uint32_t, std::vector<MeasSetup*>> children;
    MeasSetup* root = nullptr;
    for (MeasSetup* item : items) {
        if (item->parentNumber != item->number &&
            FindItemIndex(item->parentNumber, items, indexMap) < items.size()) {
            // Siblings keep their relative order from the list.
            children[item->parentNumber].push_back(item);
        } else {
            if (root)
                return 9;
            root = item;
        }
    }
    if (!root)
        return 16;

    // Depth-first with an explicit stack; an item is emitted at most once, so a number held
    // twice cannot send the walk round a loop.
    ProjectItemList ordered;
    ordered.reserve(items.size());
    std::set<const MeasSetup*> emitted;
    struct Frame {
        const std::vector<MeasSetup*>* list;
        size_t next;
    };
    std::vector<Frame> stack;
    const auto visit = [&](MeasSetup* item) {
        if (!emitted.insert(item).second)
            return;
        ordered.push_back(item);
        const auto found = children.find(item->number);
        if (found != children.end())
            stack.push_back({&found->second, 0});
    };
    visit(root);
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.list->size()) {
            stack.pop_back();
            continue;
        }
        // Advance before visiting, because visit may push to the stack and invalidate `top`.
        MeasSetup* item = (*top.list)[top.next++];
        visit(item);
    }
    // Items left over were unreachable from the root, such as a parent cycle.
    if (ordered.size() < items.size())
        return 30;

    items = std::move(ordered);
    indexMap.clear();
    for (size_t i = 0; i < items.size(); ++i)
        indexMap[items[i]->number] = i;
    return 0;
}

} // namespace k220
