/*
 * Keeps the marks of tree items in one X-macro list that is expanded twice, for the class members
 * and for adding the built-in texts when the global object is constructed.
 */
#pragma once

#include "core/StrSection.h"

// "TreeAdditInfo": texts of the additional information of tree items, in the order of the language file.
// clang-format off
#define STR_ADDITIONAL_INFO_TEXTS(X) \
    X(Filtered, "Filtered") \
    X(SelectMasterItem, "F") \
    X(ShortMachine, "M") \
    X(ShortPoint1D, "1D") \
    X(ShortPoint2D, "2D") \
    X(ShortPoint3D, "3D") \
    X(ShortGeneral, "G") \
    X(BearingsDefined, "B") \
    X(SpeedDefined, "S") \
    X(Confirmation, "C") \
    X(TransfToRoute, "R") \
    X(RouteExpired, "!") \
    X(OnlineInstrDef, "O") \
    X(OnlineDisable, "*") \
    X(ShortChannels, "Ch") \
    X(TachoMeasuredHere, "T") \
    X(BumpTest, "BT") \
    X(DataCellId, "Id") \
    X(ShortSpdInput, "In") \
    X(ShortSpdOut, "Out") \
    X(ShortSpdRatio, "x") \
    X(RelayNo, "Rel") \
    X(ContainReport, "Report") \
    X(MachineThreshold, "MThres") \
    X(Wireless, "Wl")
// clang-format on

class strAdditionalInfo : public CStrSection {
public:
    strAdditionalInfo();

    // The marks are told apart by their exact spelling: "R", "Rel" and "Report" are three entries,
    // so a changed mark must stay different from the others.
    STR_ADDITIONAL_INFO_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strAdditionalInfo g_strAdditionalInfo;
