#pragma once

// Stored values of static cells read back with the program's reader, and their times.
#include "database/JsonTestSupport.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "platform/WinTime.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace wirelesstest {

// Up to 100 values of the cell, oldest first.
inline std::vector<MeasValue> StoredStaticValues(CDataCell* cell) {
    std::vector<MeasValue> values;
    EXPECT_NE(cell, nullptr);
    if (cell) {
        EXPECT_TRUE(cell->SelectStaticValues(values, 5, 100, 0));
    }
    return values;
}

// A time of day in UTC as the local FILETIME ticks that stored values carry.
inline uint64_t LocalTicksOfUtc(int year, int month, int day, int hour, int minute) {
    FILETIME local{};
    platform::FileTimeToLocalFileTime(
        platform::TicksToFileTime(dbtest::LocalTicks(year, month, day, hour, minute)), local);
    return platform::FileTimeToTicks(local);
}

} // namespace wirelesstest
