#pragma once

#include "database/server/DB_MsSql_2008.h"

// The back-end of a database on a MySQL or MariaDB server. Where the driver of its own name is
// not installed it connects through MariaDB's ("MariaDB Unicode"). A code-6 column is a
// TIMESTAMP, which the server converts from the session's time zone: every session is set to
// UTC, so the program's zone-free times are stored and read back as given whatever the
// server's zone (up to the type's last time, 2038-01-19 03:14:07).
class DB_MySql : public DB_MsSql_2008 {
public:
    static constexpr int kTypeId = 33858;
    // The driver Debian's MariaDB ODBC package registers.
    static QString MariaDbDriverName() { return QStringLiteral("MariaDB Unicode"); }

    using DB_MsSql_2008::DB_MsSql_2008;

    QString GetDriverName() override;
    QString GetServerTypeName() override;
    int GetTypeId() override { return kTypeId; }
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
    // Its own driver or MariaDB's is installed.
    bool IsBackendAvailable() override;
    QString GetConnectionString(HostWindow* parent) override;
    // Every connection, to a database or to the server alone, with its session time zone set
    // to "+00:00"; a connection where that fails is closed (0). With Encrypt and TrustCert the
    // driver falls back to clear text on a server without TLS: such a session is refused (0).
    int Connect(const QString& connectionString, HostWindow* window, int isolation) override;
    using DB_MsSql_2008::Connect;
    bool CanConvertToSharedTables() override { return false; }
    ServerDialect Dialect() const override { return ServerDialect::MySql; }

    // "CREATE DATABASE <name> CHARACTER SET utf8mb4;" on the server, then "USE <name>;": the
    // object is left connected to the new, empty database. False (reported) on a failure.
    bool CreateOnServer() override;
    // Every TIMESTAMP column of the schema's tables altered to that precision, its NULL times
    // kept; false above 6 or when an alteration failed.
    bool UpgradeTimestampColumns(int precision);

protected:
    bool ShowServerDialog(IDbDialogs& dialogs, HostWindow* parent, bool creation, const QString& caption,
                          ServerDbDialogValues& values) override;
    QString ConnectDriver() override;
    QString BlobLengthFunction() const override { return QStringLiteral("LENGTH"); }
};

class DB_MySql_8 : public DB_MySql {
public:
    static constexpr int kTypeId = 34415;
    using DB_MySql::DB_MySql;
    QString GetDriverName() override;
    QString GetServerTypeName() override;
    int GetTypeId() override { return kTypeId; }
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
};
