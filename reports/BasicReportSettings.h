#pragma once

#include <cfloat>
#include <cstdint>
#include <vector>

// How the basic interval report is set up: the interval, the reading count, the columns
// and the presentation options.
struct BasicReportSettings {
    int32_t mode = 1;       // 1 last readings, 2 last days, 3 date interval
    double from = -DBL_MAX; // no start
    double to = DBL_MAX;    // no end
    int32_t lastDays = 7;   // 1 to 5000
    int32_t readings = 8;   // 1 to 1000
    int32_t format = 1;     // 1 values in columns, 2 values in rows
    std::vector<int32_t> columns{0, 1, 3, 6, 2, 7};
    std::vector<int32_t> columnOrder;
    bool undercolourAlarms = true;
    bool openInBrowser = false;
    bool insertMachineImage = false;
};
