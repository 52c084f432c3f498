#pragma once

#include "core/StrSection.h"

// "RouteResultDlg": the texts of the route result dialog, in the order of the language file.
// clang-format off
#define STRROUTERESULTDLG_TEXTS(X)                                                                           \
    X(Caption, "Result")                                                                                     \
    X(ShowResultAgain, "Show result dialog")                                                                 \
    X(Status, "Status")                                                                                      \
    X(Item, "Item")                                                                                          \
    X(Description, "Description")                                                                            \
    X(Status_OK, "OK")                                                                                       \
    X(Status_Info, "Info")                                                                                   \
    X(Status_Warning, "Warning")                                                                             \
    X(Status_Error, "Error")
// clang-format on

class strRouteResultDlg : public CStrSection {
public:
    strRouteResultDlg();

    STRROUTERESULTDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strRouteResultDlg g_strRouteResultDlg;
