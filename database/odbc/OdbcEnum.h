#pragma once

#include "database/odbc/OdbcServer.h"

#include <QString>
#include <QStringList>

// The connection that lists the databases of a server, for the import of a database of the
// program's earlier generation kept on SQL Server.
class ODBCEnum : public ODBC_Server {
public:
    using ODBC_Server::ODBC_Server;
    ~ODBCEnum() override;

    // Empties the list and fills it with the names of sys.Databases in the server's order;
    // false when the count of databases cannot be read. A failed read of the names after
    // the count still gives true.
    bool ListDatabases(QStringList& names);
};
