/*
 * Keeps one program-wide selection hook in a function-local static, which is built on first use
 * and replaced by the setter.
 */
#include "graphs/data/NTrendGenerators.h"

#include <utility>

namespace {
StoredValueSelectionHook& SelectionHook() {
    static StoredValueSelectionHook hook;
    return hook;
}
} // namespace

void SetStoredValueSelectionHook(StoredValueSelectionHook hook) {
    SelectionHook() = std::move(hook);
}

const StoredValueSelectionHook& GetStoredValueSelectionHook() {
    return SelectionHook();
}
