#pragma once

#include "core/StrSection.h"

// "RouteName": the texts of the route name dialog, in the order of the language file.
// clang-format off
#define STRROUTENAME_TEXTS(X)                                                                                \
    X(NewRouteCreation, "New route creation")                                                                \
    X(NewRouteName, "New route name")                                                                        \
    X(RenameRoute, "Rename Route")                                                                           \
    X(RouteName, "Route Name")
// clang-format on

class strRouteName : public CStrSection {
public:
    strRouteName();

    STRROUTENAME_TEXTS(ORVEX_STR_MEMBER)
};

extern strRouteName g_strRouteName;
