#pragma once

#include "core/StrSection.h"

// Section "SmallDialogs": the linear regression commands of the static graph window.
// clang-format off
#define STR_SMALL_DLGS_TEXTS(X)                        \
    X(LinearRegression, "Linear Regression")           \
    X(HideLinRegres, "Hide Linear Regression")         \
    X(LineParamEquat, "Parametric equation of a line")
// clang-format on

class strSmallDlgs : public CStrSection {
public:
    strSmallDlgs();

    STR_SMALL_DLGS_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strSmallDlgs g_strSmallDlgs;
