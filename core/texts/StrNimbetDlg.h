#pragma once

#include "core/StrSection.h"

// "NimbetDlg": texts of the Nimbet gateway dialog, in the order of the language file.
// clang-format off
#define STR_NIMBET_DLG_TEXTS(X) \
    X(Gateways, "Gateways") \
    X(Sensors, "Sensors") \
    X(OnlineUnitWasNotSelected, "Online unit not selected") \
    X(ErrConnectingToUnit, "Error connecting to unit") \
    X(UnitIsUsedInTree, "Unit is used in a tree") \
    X(Find, "Find") \
    X(Set, "Set") \
    X(Remove, "Remove") \
    X(AddToTree, "Add to Tree") \
    X(FsHz, "Fs Hz") \
    X(Samples, "Samples") \
    X(WakeupSec, "Wakeup") \
    X(SensorsWereSet, "Sensors were set") \
    X(GatewayDidNotAnswerSensorsNotSet, "The gateway did not answer. These sensors were not set:")
// clang-format on

class strNimbetDlg : public CStrSection {
public:
    strNimbetDlg();

    STR_NIMBET_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strNimbetDlg g_strNimbetDlg;
