#pragma once

#include "core/StrSection.h"

// "NewDbSQLiteDlg": the texts of the new SQLite database dialog, in the order of the language file.
// clang-format off
#define STRNEWDBSQLITEDLG_TEXTS(X)                                                                           \
    X(Title, "New Route Tree")                                                                               \
    X(Title_Backup, "Backup Tree")                                                                           \
    X(DatabaseName, "Name:")                                                                                 \
    X(DatabaseFile, "Location:")                                                                             \
    X(FileDefault, "Default")                                                                                \
    X(FileOther, "Other")                                                                                    \
    X(SelectLocation, "Select new location:")                                                                \
    X(DefDbName, "New_Tree")
// clang-format on

class strNewDbSQLiteDlg : public CStrSection {
public:
    strNewDbSQLiteDlg();

    STRNEWDBSQLITEDLG_TEXTS(ORVEX_STR_MEMBER)
};

extern strNewDbSQLiteDlg g_strNewDbSQLiteDlg;
