#pragma once

#include "core/StrSection.h"

// "ReadableStaticsDlg": the texts of the static data export dialog, in the order of the language file.
// clang-format off
#define STRREADABLESTATICSDLG_TEXTS(X)                                                                       \
    X(Title, "Export static data")                                                                           \
    X(Enable, "Enable exporting new data")                                                                   \
    X(ExportAllDBStats, "Export all static data from DB")                                                    \
    X(DeleteTableContent, "Delete all exported data")
// clang-format on

class strReadableStaticsDlg : public CStrSection {
public:
    strReadableStaticsDlg();

    STRREADABLESTATICSDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strReadableStaticsDlg g_strReadableStaticsDlg;
