#pragma once

#include <QString>

#include <cstdint>
#include <vector>

// The column codes of the interval reports.
enum ReportColumn : int32_t {
    RC_UNDEFINED = -1,
    RC_NAME = 0,
    RC_TYPE = 1,
    RC_DATETIME = 2,
    RC_VALUE = 3,
    RC_PREV_LAST_VALUE = 4,
    RC_PCT_LAST_PREV = 5,
    RC_UNIT = 6,
    RC_OVER_ALARM = 7,
    RC_NOTE = 8,
    RC_USER_ID = 9,
    RC_DB_ID = 10,
    RC_DATE = 11,
    RC_ALARM_LIMITS = 12,
    RC_DETECT = 13,
    RC_FREQ_RANGE = 14,
    RC_AVG = 15,
};

// The title of a column code from the text catalogue; empty for an unknown code.
QString GetReportColumnTitle(int32_t code);

// Every code of the basic report's column dialog, in its default order.
const std::vector<int32_t>& DefaultReportColumnOrder();
