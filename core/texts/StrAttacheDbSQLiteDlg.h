#pragma once

#include "core/StrSection.h"

// "AttacheDbSQLiteDlg": the texts of the dialog that adds an existing SQLite database, in the order of the
// language file.
// clang-format off
#define STRATTACHEDBSQLITEDLG_TEXTS(X)                                                                       \
    X(WndCpt, "Add SQLite")                                                                                  \
    X(NameStat, "Name:")                                                                                     \
    X(LocationStat, "Location:")
// clang-format on

class strAttacheDbSQLiteDlg : public CStrSection {
public:
    strAttacheDbSQLiteDlg();

    STRATTACHEDBSQLITEDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strAttacheDbSQLiteDlg g_strAttacheDbSQLiteDlg;
