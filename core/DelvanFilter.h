#pragma once

#include <cstdint>
#include <limits>
#include <vector>

// The selection of fault-source-analysis records that the fault-source report shows.
struct DelvanFilter {
    // Modes of selection.
    static constexpr int32_t kLastReadings = 1;
    static constexpr int32_t kLastDays = 2;
    static constexpr int32_t kInterval = 3;

    int32_t mode = kLastReadings;
    int32_t maxReadings = 1;                             // the largest number of readings shown
    int32_t days = 7;                                    // the N of the last N days
    double from = std::numeric_limits<double>::lowest(); // program time; open by default
    double to = std::numeric_limits<double>::max();
    // Report columns 0 to 8 (name, date and time, machine condition, bearing condition,
    // unbalance, looseness, misalignment, other, speed) in the order shown.
    std::vector<int32_t> columns{0, 1, 3, 4, 5, 6, 7, 8, 2};
};
