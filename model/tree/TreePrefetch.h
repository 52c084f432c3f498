// Loads ahead for walks over large trees.
#pragma once

#include <cstdint>

class I_TreeItem;

// Starts the loads of an item's first bytes and of those a walk reads after them (children,
// display flag) ahead of its turn: a walk over a large tree waits mostly on one item after another.
inline void PrefetchTreeItem(const I_TreeItem* item) {
    __builtin_prefetch(item);
    __builtin_prefetch(reinterpret_cast<const char*>(item) + 120);
}

// How many siblings ahead a walk starts loading.
constexpr uint64_t kTreePrefetchAhead = 4;
