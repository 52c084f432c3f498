#include "app/dbtools/ReportColumn.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrHTML_Protocol.h"
#include "core/texts/StrTreeDlg.h"

QString GetReportColumnTitle(int32_t code) {
    switch (code) {
    case RC_UNDEFINED:
        return g_strCommon.Undefined;
    case RC_NAME:
        return g_strCommon.Name;
    case RC_TYPE:
        return g_strCommon.Type;
    case RC_DATETIME:
        return g_strCommon.DateTime;
    case RC_VALUE:
        return g_strCommon.Value;
    case RC_PREV_LAST_VALUE:
        return QStringLiteral("Prev. Last Value");
    case RC_PCT_LAST_PREV:
        return g_strHTML_Protocol.Alarm_PctLastPrev;
    case RC_UNIT:
        return g_strCommon.Unit;
    case RC_OVER_ALARM:
        return g_strCommon.OverAlarm;
    case RC_NOTE:
        return g_strCommon.Note;
    case RC_USER_ID:
        return g_strTreeDlg.UserID;
    case RC_DB_ID:
        return g_strCommon.DbID;
    case RC_DATE:
        return g_strCommon.Date;
    case RC_ALARM_LIMITS:
        return g_strCommon.AlarmLimits;
    case RC_DETECT:
        return g_strCommon.Detect;
    case RC_FREQ_RANGE:
        return g_strCommon.FreqRangeShort;
    case RC_AVG:
        return g_strCommon.AVG;
    default:
        return {};
    }
}

const std::vector<int32_t>& DefaultReportColumnOrder() {
    static const std::vector<int32_t> order{0, 11, 2, 3, 6, 12, 14, 13, 15, 1, 7, 8, 9, 10, 5};
    return order;
}
