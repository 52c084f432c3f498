/*
 * Provides the messages for empty, clashing or unsuitable input when a database is created or
 * added. The members and their registration come from the same macro list, so each message is
 * reachable as a member of the global section.
 */
#pragma once

#include "core/StrSection.h"

// Section "OrvexDb": the checks of the dialogs that create or add a database.
// clang-format off
#define STR_ORVEX_DB_TEXTS(X)                                                                                \
    X(Msg_EmptDbName, "Please enter database name (Orvex).")                                                 \
    X(Msg_EmptSqlDbName, "Please enter database name (SQL Server).")                                         \
    X(Msg_EmptSrvrName, "Please enter server name.")                                                         \
    X(Msg_EmptUsrName, "Please enter server user name.")                                                     \
    X(Msg_EmptPsswdName, "Please enter server password.")                                                    \
    X(Msg_HashNameAlrdExist, "A database with the same HASH (generated from the database name) already exist in the database list. Edit the database name a bit (e.g. add a space to the end of the database name)") \
    X(Msg_RemUnsfOrvexName, "Database name (Orvex) include unsafe characters, like: %s. \nPlease replace this characters.") \
    X(Msg_RemUnsfSqlName, "Database name (SQL Server) include unsafe characters, like: %s. \nPlease replace this characters.")
// clang-format on

class strOrvexDb : public CStrSection {
public:
    strOrvexDb();

    // The two Msg_RemUnsf texts each take one string, the characters to report. With "/" the first
    // one reads "like: /.". They differ only in which name they concern, Orvex or SQL Server.
    STR_ORVEX_DB_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strOrvexDb g_strOrvexDb;
