#pragma once

#include "core/StrSection.h"

// Section "ImportDlg": importing a database of the older program generation from an MDB file or an SQL
// server.
// clang-format off
#define STR_IMPORT_DLG_TEXTS(X)                                       \
    X(MDBTitle, "Import Orvex2011 MDB")                               \
    X(MDBDatabaseFile, "Database File")                               \
    X(MDBServiceDatabase, "Service Database File (orvex2010_srv_en)") \
    X(SQLTitle, "Import Orvex2011 SQL")                               \
    X(SQLDriver, "Driver")                                            \
    X(SQLServer, "Server")                                            \
    X(SQLPort, "Port")                                                \
    X(SQLUser, "User")                                                \
    X(SQLPassword, "Password")                                        \
    X(SQLDBName, "Database")                                          \
    X(DbNameOrvex, "Name (Orvex)")                                    \
    X(DbNameSqlSrv, "Database Name (SQL Server)")                     \
    X(SQLErrConnect, "Err. Connecting Database")                      \
    X(SQLErrReadDBs, "Err. Reading DB List")                          \
    X(LogNotOpenedFmt, "No program could be started to open the conversion log %s. It reads:\n\n%s")
// clang-format on

class strImportDlg : public CStrSection {
public:
    strImportDlg();

    STR_IMPORT_DLG_TEXTS(ORVEX_STR_MEMBER)

private:
    void AddTexts();
};

extern strImportDlg g_strImportDlg;
