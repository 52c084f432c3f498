#pragma once

#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cstdint>
#include <vector>

// Which stored fault-source readings the Delvan report shows and its columns.
// Column codes: 0 name, 1 date/time, 2 speed, 3 machine condition, 4 bearing condition,
// 5 unbalance, 6 misalignment, 7 looseness, 8 other.
struct DelvanReportFilter {
    int32_t kind = 1; // 1 last readings, 2 last days, 3 date interval, 0 none chosen
    int32_t maxReadings = 1;
    int32_t lastDays = 7;
    double from = -DBL_MAX; // no lower limit
    double to = DBL_MAX;    // no upper limit
    std::vector<int32_t> columns{0, 1, 3, 4, 5, 6, 7, 8, 2};

    static DelvanReportFilter FromParams(const cUserGlobalSettings::DelvanReportParams& params) {
        DelvanReportFilter filter;
        filter.kind = params.IntType;
        filter.maxReadings = params.MaxReadCnt;
        filter.lastDays = params.LastDaysCnt;
        filter.from = params.From;
        filter.to = params.To;
        filter.columns = params.DispColumns;
        return filter;
    }
    cUserGlobalSettings::DelvanReportParams ToParams() const {
        cUserGlobalSettings::DelvanReportParams params;
        params.IntType = kind;
        params.MaxReadCnt = maxReadings;
        params.LastDaysCnt = lastDays;
        params.From = from;
        params.To = to;
        params.DispColumns = columns;
        return params;
    }
};
