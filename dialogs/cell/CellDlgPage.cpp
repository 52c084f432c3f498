/*
 * Keeps one creator per page kind in a fixed table indexed by the kind's number. Registering
 * overwrites the slot, and an out-of-range kind is ignored there and looked up as an empty
 * function.
 */
#include "dialogs/cell/CellDlgPage.h"

#include <array>

namespace {

std::array<CellPageCreator, kCellPageKindCount>& Creators() {
    static std::array<CellPageCreator, kCellPageKindCount> creators;
    return creators;
}

} // namespace

void RegisterCellDlgPage(CellPageKind kind, CellPageCreator creator) {
    const int index = int(kind);
    if (index >= 0 && index < kCellPageKindCount)
        Creators()[size_t(index)] = std::move(creator);
}

const CellPageCreator& FindCellDlgPageCreator(CellPageKind kind) {
    static const CellPageCreator none;
    const int index = int(kind);
    return index >= 0 && index < kCellPageKindCount ? Creators()[size_t(index)] : none;
}
