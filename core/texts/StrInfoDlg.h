#pragma once

#include "core/StrSection.h"

// "AboutDlg": the texts of the about dialog, in the order of the language file.
// clang-format off
#define STRINFODLG_TEXTS(X)                                                                                  \
    X(Dlg_Title, "About")                                                                                    \
    X(Version, "Version")
// clang-format on

class strInfoDlg : public CStrSection {
public:
    strInfoDlg();

    STRINFODLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strInfoDlg g_strInfoDlg;
