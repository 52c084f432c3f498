#pragma once

#include "core/StrSection.h"

// "TreeSpeedDlg": texts of the speed page of tree items, in the order of the language file.
// clang-format off
#define STR_TREE_SPEED_DLG_TEXTS(X) \
    X(Property, "Property") \
    X(Value, "Value") \
    X(Undefined, "< None >") \
    X(Detected, "< Detected >") \
    X(SpeedEntered, "< Manually Entered >") \
    X(Speed_Value_Fmt, "Default Output Speed [%s]") \
    X(Speed_Factor, "Gear Ratio") \
    X(Tacho_Factor, "Tacho Factor") \
    X(InvalidPropertyValue_Fmt, "Not a valid value '%s' in property '%s'.") \
    X(SpeedInheritedFrom, "Inherited From:") \
    X(Tacho, "Tacho") \
    X(Tacho_OnInput, "On Input") \
    X(Tacho_OnOutput, "On Output") \
    X(Tacho_NotUsed, "Not Used") \
    X(Tacho_DefIn, "Tacho is defined in") \
    X(Tacho_CanDef, "\"Tacho on\" can be defined on Machine or on other below tree items") \
    X(MinSpeed, "Min. Speed [%s]") \
    X(SpeedForMeas, "Speed Interval [%s]") \
    X(Location, "Point Location") \
    X(Location_Input, "Input") \
    X(Location_Output, "Output") \
    X(Location_General, "General") \
    X(Location_Stage, "Stage") \
    X(Location_Various, "Various")
// clang-format on

class strTreeSpeedDlg : public CStrSection {
public:
    strTreeSpeedDlg();

    STR_TREE_SPEED_DLG_TEXTS(ORVEX_STR_MEMBER)

    // Location text of items that are not measuring points. Fixed: no key, never translated.
    QString Location_NotMeasPoint = QStringLiteral("--");

private:
    void AddTexts();
};

extern strTreeSpeedDlg g_strTreeSpeedDlg;
