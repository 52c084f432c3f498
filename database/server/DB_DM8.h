#pragma once

#include "database/server/DB_MsSql_2008.h"

// The back-end of a database on a Dameng DM8 server: the server back-end's statements in DM8's
// SQL. Its settings are "Dbase", "User", "Server", "SQLDbName" and "Passsword"; it lists no
// server databases and makes no clones, and a lost connection closes nothing.
class DB_DM8 : public DB_MsSql_2008 {
public:
    static constexpr int kTypeId = 34572;
    using DB_MsSql_2008::DB_MsSql_2008;

    QString GetDriverName() override;
    QString GetServerTypeName() override;
    int GetTypeId() override { return kTypeId; }
    I_Db* NewInstance(const QString& name, IDbError* sink) override;
    QString GetConnectionString(HostWindow* parent) override;
    void OnConnectionLost() override {}
    // The server is the database: connecting is all there is to make.
    bool CreateOnServer() override;
    ServerDialect Dialect() const override { return ServerDialect::Dm8; }
};
