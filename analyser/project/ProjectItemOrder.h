#pragma once

#include "analyser/MeasSetup.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

// The node list of an analyser project kept in depth-first order (parent before its subtree),
// with a map from node number to list index for the lookups.
namespace k220 {

using ProjectItemList = std::vector<MeasSetup*>;
using ProjectItemIndex = std::map<uint32_t, size_t>;

// The number that is never found.
inline constexpr uint32_t NoItemNumber = 0xFFFFFFFF;

// The index of the item with that number, or items.size(). A map entry that no longer matches
// falls back to a search from the start.
size_t FindItemIndex(uint32_t number, const ProjectItemList& items, const ProjectItemIndex& indexMap);

// 0 in order (or reordered), 9 two roots, 16 no root, 30 items outside the tree; on a non-zero
// result the list and the map are unchanged.
int32_t OrderProjectItems(ProjectItemList& items, ProjectItemIndex& indexMap);

} // namespace k220
