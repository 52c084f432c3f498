#pragma once

#include "core/StrSection.h"

// Section "RouteParamsDlg": the parameters of a route sent to a portable instrument.
// clang-format off
#define STR_ROUTE_PARAMS_DLG_TEXTS(X)                             \
    X(Title, "Route Parameters")                                  \
    X(ExpireBox, "Send Data Cells")                               \
    X(ExpireAll, "All")                                           \
    X(ExpiredOnly, "Expired")                                     \
    X(IncludeAlarmed, "Add All Alarmed")                          \
    X(ReferBox, "Send as Reference")                              \
    X(ReferNone, "None")                                          \
    X(ReferLast, "Last Reading")                                  \
    X(ReferVal, "Reference Value")                                \
    X(ReferVersion, "Reference Version")                          \
    X(ReferVersion_Fast, "Fast (requires new Zirer FW versions)") \
    X(ReferVersion_Slow_Compatible, "Slow (compatible)")          \
    X(DontAskAgain, "Don't show dialog again")                    \
    X(DispParamDlg, "Show Parameters Dialog")
// clang-format on

class strRouteParamsDlg : public CStrSection {
public:
    strRouteParamsDlg();

    STR_ROUTE_PARAMS_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strRouteParamsDlg g_strRouteParamsDlg;
