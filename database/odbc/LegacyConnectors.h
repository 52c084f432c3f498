#pragma once

#include "database/Progress.h"
#include "database/odbc/OdbcServer.h"

#include <QString>

#include <cstdint>

// The connections through which the databases of the program's earlier generation, and the
// Access databases of the foreign tree import, are read by their conversions. Each lives for one
// conversion command; its CProgress base hosts that conversion's progress run.

// An ODBC value as the connection-string grammar reads it: in braces, every "}" doubled, when
// it holds ";", "{", "}" or outer blanks (which would end it, open a quoted value or be trimmed);
// any other value as it is.
QString OdbcAttributeValue(const QString& value);
// A driver name for the braces it always stands in: every "}" doubled.
QString OdbcDriverValue(const QString& driver);

// The text that opens an Access file: the older Access driver where it is installed, else the
// newer one with the default user; empty without either, so that the connection fails and the
// conversion says so.
QString GetAccessConnectionString(const QString& file);

// The ODBC connection that reads an old database.
class CODBCOld : public ODBC_Server {
public:
    using ODBC_Server::ODBC_Server;
    ~CODBCOld() override;
};

// An old database together with its service Access database.
class COrvex_DB : public CODBCOld, public CProgress {
public:
    COrvex_DB(const QString& serviceFile, IDbError* pErr);
    ~COrvex_DB() override;

    // The text that ODBC_Server::Connect takes for the old database; empty here.
    virtual QString GetConnectionString();

    const QString& GetServiceFile() const { return m_ServiceFile; }

protected:
    QString m_ServiceFile;
};

// An old database kept in an Access file.
class COrvex_MDB_DB : public COrvex_DB {
public:
    COrvex_MDB_DB(const QString& serviceFile, const QString& databaseFile, IDbError* pErr);
    ~COrvex_MDB_DB() override;

    QString GetConnectionString() override;

    const QString& GetDatabaseFile() const { return m_DatabaseFile; }

private:
    QString m_DatabaseFile;
};

// An old database kept on SQL Server.
class COrvex_SQL_DB : public COrvex_DB {
public:
    COrvex_SQL_DB(const QString& driver, const QString& server, const QString& database, const QString& user,
                  const QString& password, int32_t trusted, const QString& serviceFile, IDbError* pErr);
    ~COrvex_SQL_DB() override;

    // A trusted connection signs in as the system's user and leaves out user and password.
    QString GetConnectionString() override;

    QString m_Driver;
    QString m_Server;
    QString m_Database;
    QString m_User;
    QString m_Password;
    int32_t m_Trusted = 0;
};

// The Access database of the foreign tree import; the import builds its own connection text.
class CPARVO_MDB_DB : public CODBCOld, public CProgress {
public:
    CPARVO_MDB_DB(const QString& file, IDbError* pErr);
    ~CPARVO_MDB_DB() override;

    const QString& GetFile() const { return m_File; }

private:
    QString m_File;
};
