#pragma once

// The limit packs of a cell by their names.
#include "model/cells/DataCell.h"

#include <QString>

#include <map>
#include <vector>

namespace celltest {

inline std::map<QString, LimitsPackPtr> PacksByName(const CDataCell& cell) {
    std::vector<LimitsPackPtr> packs;
    cell.GetLimitPacks(packs, true);
    std::map<QString, LimitsPackPtr> byName;
    for (const auto& pack : packs)
        byName[pack->name] = pack;
    return byName;
}

} // namespace celltest
