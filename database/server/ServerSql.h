#pragma once

#include "database/schema/TblDef.h"

#include <QString>
#include <QStringList>

// The SQL each database server family speaks, as text: the server back-ends build every
// statement through these, so the text of a server that cannot run here is checked as text.
enum class ServerDialect { MsSql, MySql, Dm8 };

// The declared type of a column of that ColType; empty for 0 and codes above 9.
QString ServerColumnType(ServerDialect dialect, int colType);

// A column name as the server reads it whatever it means to its grammar (some column names
// of the schema are words of the servers' SQL).
QString ServerIdent(ServerDialect dialect, const QString& name);

// A server database name that may stand in SQL text: letters, digits and "_", at most 64.
bool IsPlainServerName(const QString& name);

// "CREATE TABLE <name> (<col> <type>, ...);" of the table's columns.
QString ServerCreateTableSql(ServerDialect dialect, const t_TblDef& table);
// "ALTER TABLE <name> ADD <col> <type>;"
QString ServerAddColumnSql(ServerDialect dialect, const QString& table, const t_ColDef& column);
// SQL Server's widening of a text column declared with length 1 to 2047 to unlimited length.
QString ServerWidenTextColumnSql(const QString& table, const QString& column);

// The names and statements of the table's indexes over its flagged columns: one index
// "IX_<table>" on SQL Server and MySQL, one a column "IX_<table>_<column>" on DM8 (the key's
// unique, carrying the primary key).
struct ServerIndex {
    QString name;
    QString sql;
    QString table; // the table it is on
};
std::vector<ServerIndex> ServerIndexes(ServerDialect dialect, const t_TblDef& table);
// The indexes of the lookups by an owner's id (GetOwnerIndexes) that the table's own do not
// serve: "IX_<table>_<owner column>", the one on CellId of the shared dynamic table named as
// before; on DM8 only those on a column without its own index.
std::vector<ServerIndex> ServerCellIdIndexes(ServerDialect dialect);
// The query that lists the current database's index names of a table: one text column.
QString ServerIndexListSql(ServerDialect dialect, const QString& table);

// "SET IDENTITY_INSERT <table> ON|OFF": empty on MySQL, which takes given keys as they are.
QString ServerIdentityInsertSql(ServerDialect dialect, const QString& table, bool on);

// The insert of a new row whose id the same statement (SQL Server) or the next one on the
// same session gives. columns are the names, in the order of the "?" values.
QString ServerInsertSql(ServerDialect dialect, const QString& table, const QStringList& columns);
// The query of the id the session's last insert made; empty where the insert itself gives it.
QString ServerLastIdSql(ServerDialect dialect);

// A query of at most count rows from offset on: order is the ORDER BY text, which every
// server needs for paging.
QString ServerPagedSelectSql(ServerDialect dialect, const QString& select, const QString& order,
                             int64_t offset, int64_t count);

// The conditional take of the online lock of the information row of that id: it changes a
// row only while the lock is empty or already this text (the text as both "?" values).
QString ServerTakeOnlineLockSql(ServerDialect dialect, const QString& table, int id);

// --- Connection texts; every value passes the connection-string quoting ---
struct ServerLogin {
    QString driver;
    QString server;   // "host", "host,port" (SQL Server) or "host:port"
    QString database; // the server database
    QString user;
    QString password;
    bool trusted = false;
    bool encrypt = false;
    bool trustCert = false;
    // The connector's bounds, in seconds, on a connect with its login, on one wait for the
    // server's answer and on one for it to take what is sent; 0 leaves the driver's (none).
    int connectWaitS = 0;
    int readWaitS = 0;
    int writeWaitS = 0;
};
// "DRIVER={..};SERVER=..;DATABASE=..;" with "Trusted_Connection=yes" or UID/PWD, and
// "Encrypt=yes;TrustServerCertificate=yes|no" when encrypting.
QString MsSqlConnectionText(const ServerLogin& login);
// MariaDB's and MySQL's driver: "host:port" goes as SERVER and PORT, OPTION=2 (found rows)
// makes an UPDATE count the rows it matched; Encrypt asks for TLS with the certificate
// checked, TrustCert for TLS without the check. The waits go as MariaDB's driver names them
// (CONN_TIMEOUT, READ_TIMEOUT, WRITE_TIMEOUT) or as MySQL's does (READTIMEOUT, WRITETIMEOUT: its
// library tries a read three times and a write twice, so a third and a half of the bound,
// rounded up; it has no connect time-out of the connection text).
QString MySqlConnectionText(const ServerLogin& login);
// "DRIVER={%s};SERVER=%s;Uid=%s;Pwd=%s;"
QString Dm8ConnectionText(const ServerLogin& login);
// Splits "host:port"; port 0 when there is none or it is no number in 1..65535.
void SplitHostPort(const QString& server, QString& host, int& port);

// The statements of a savepoint of the given depth: SQL Server names it with SAVE TRANSACTION and
// has no release (empty text: the savepoint lives until the transaction ends).
enum class SavepointStep { Take, RollBack, Release };
QString ServerSavepointSql(ServerDialect dialect, SavepointStep step, int depth);
