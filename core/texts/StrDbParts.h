#pragma once

#include "core/StrSection.h"

// "DbPartitioningDlg": the texts of the database partitioning dialog, in the order of the language file.
// clang-format off
#define STRDBPARTS_TEXTS(X)                                                                                  \
    X(Title, "DB Partitioning")                                                                              \
    X(Enabled, "Enabled")                                                                                    \
    X(SizeMB, "Size MB(>=100)")
// clang-format on

class strDbParts : public CStrSection {
public:
    strDbParts();

    STRDBPARTS_TEXTS(ORVEX_STR_MEMBER)
};

extern strDbParts g_strDbParts;
