#pragma once

#include "core/StrSection.h"

// "strSetSpeedDlg": texts of the speed setting dialog, in the order of the language file.
// clang-format off
#define STR_SET_SPEED_DLG_TEXTS(X) \
    X(Caption, "Set Speed") \
    X(SetSpeedIn, "Set to") \
    X(ActualValue, "Selected Value") \
    X(SetForValue, "Set for Values(s)") \
    X(LastValue, "Last Value(s)") \
    X(InInterval, "In Interval") \
    X(AllValues, "All Values") \
    X(ApplyGearRatio, "Apply Gear Ratio")
// clang-format on

class strSetSpeedDlg : public CStrSection {
public:
    strSetSpeedDlg();

    STR_SET_SPEED_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strSetSpeedDlg g_strSetSpeedDlg;
