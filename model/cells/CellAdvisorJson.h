#pragma once

#include <cstdint>
#include <map>

class CDataCell;

// Which records the condition advisor wants with the machine tree: with mode 1 the record of
// each cell in the map (a cell missing from it gives its last record); any other mode asks
// for no record data.
struct AdvisorRecordSelection {
    static constexpr int32_t kUseMap = 1;
    int32_t mode = 0;
    std::map<const CDataCell*, int32_t> records;
};

// The time pattern of the advisor's record and note times.
inline constexpr char16_t kAdvisorTimePattern[] = u"%Y/%m/%dT%H:%M:%SZ";
