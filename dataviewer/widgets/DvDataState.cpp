/*
 * Turns state numbers into fixed display text, and an online unit's result codes into those state
 * numbers. The text table is indexed directly by state, so its order has to follow the enum in the
 * header. The result codes are numbered differently and go through a switch instead: code 5, for
 * example, becomes state 2, shown as "OK".
 */
#include "dataviewer/widgets/DvDataState.h"

#include <array>

QString GetDataStateText(DVDataState state) {
    static constexpr std::array<const char*, 27> kTexts{
        "UNDEFINED STATE",
        "UNKNOWN ERROR",
        "OK",
        "EMPTY SOURCE",
        "SOURCE ERROR",
        "NO DATA",
        "DATA ARE UNAVAILABLE",
        "ALL DATA IS BEFORE GAP REF.",
        "WRONG UNIT",
        "WRONG DETECT",
        "WRONG ORD",
        "TWO OR MORE SETTINGS ARE INCONSISTENT",
        "NO RESPONSE",
        "ICP ERROR",
        "NO SPEED",
        "INITIALIZATION",
        "READING FROM UNIT FAILED",
        "SCRIPT ERROR",
        "SENSOR POS. ERROR",
        "WAITING FOR REAL-TIME DATA",
        "INVALID VALUE",
        "VALUE EXPIRED",
        "DB ERROR",
        "NO REQUESTED",
        "INVALID",
        nullptr, // 25 has no text of its own
        "LOW SPEED",
    };
    // The range test comes before the lookup, so only indexes 0 to 26 reach the table; the empty
    // slot 25 also ends here.
    if (state < 0 || state >= static_cast<int>(kTexts.size()) || !kTexts[size_t(state)])
        return QStringLiteral("UNKNOWN ERROR..");
    return QString::fromLatin1(kTexts[size_t(state)]);
}

DVDataState OnlineCodeToDataState(int code) {
    switch (code) {
    case 0: return DV_STATE_INITIALIZATION;
    case 1: return DV_STATE_NO_RESPONSE;
    case 2: return DV_STATE_INVALID;
    case 3: return DV_STATE_ICP_ERROR;
    case 4: return DV_STATE_NO_SPEED;
    case 5: return DV_STATE_OK;
    case 6: return DV_STATE_NOT_REQUESTED;
    case 7: return DV_STATE_DATA_UNAVAILABLE;
    case 9: return DV_STATE_LOW_SPEED;
    // Code 8 has no case and lands here too.
    default: return DV_STATE_UNKNOWN_ERROR;
    }
}
