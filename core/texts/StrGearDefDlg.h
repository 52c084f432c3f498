/*
 * Turns one macro list into the text members of the simple gearbox dialog and into their
 * registration. The constructor passes the section name to the base class and then calls
 * AddTexts(), which runs over the same list again. Code that shows the dialog can then read each
 * text by its member name from the shared object.
 */
#pragma once

#include "core/StrSection.h"

// Section "GearDefDlg": the dialog of a simple gearbox and the labels of its frequencies.
// clang-format off
#define STR_GEAR_DEF_DLG_TEXTS(X)                                                                    \
    X(Caption, "Simple Gearbox")                                                                     \
    X(Stage, "Stage")                                                                                \
    X(Add, "Add")                                                                                    \
    X(Remove, "Remove")                                                                              \
    X(TeethNmbInput, "Input Shaft Teeth")                                                            \
    X(TeethNmbOutput, "Output Shaft Teeth")                                                          \
    X(TeethRatio, "Ratio")                                                                           \
    X(CalculatedSpeed, "x Input Speed")                                                              \
    X(ColBearingI, "Input Bearing")                                                                  \
    X(ColBearingO, "Output Bearing")                                                                 \
    X(Bearings, "Bearings")                                                                          \
    X(Input, "Input")                                                                                \
    X(Output, "Output")                                                                              \
    X(BearingsNotDefined, "Not Defined")                                                             \
    X(Label_InputSpeed, "INPUT SPEED")                                                               \
    X(Label_XSpeed, "SPD")                                                                           \
    X(Label_GMF, "GMF")                                                                              \
    X(Label_HTF, "HTF")                                                                              \
    X(Err_NotAValidNumberFmt, "'%s' is not a valid number(>2)")                                      \
    X(Msg_GearRatioXWillSetToSelectedItemsFmt, "Gear Ratio %s will be set to selected tree item(s)")
// clang-format on

class strGearDefDlg : public CStrSection {
public:
    strGearDefDlg();

    // Two entries are patterns with one %s each, so numbers have to be passed as text.
    // Err_NotAValidNumberFmt with the input 2 reads "'2' is not a valid number(>2)": the limit
    // itself is refused by the wording, and 3 is the first whole number it allows.
    STR_GEAR_DEF_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

// Defined once in StrGearDefDlg.cpp. Global objects of other source files must not rely on it in
// their constructors, since the order of construction between files is not fixed.
extern strGearDefDlg g_strGearDefDlg;
