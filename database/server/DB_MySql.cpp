#include "database/server/DB_MySql.h"

#include "core/FormatString.h"
#include "database/SchemaUpgrade.h"
#include "database/odbc/OdbcEnvironment.h"
#include "database/server/ServerLongWorkWatch.h"
#include "platform/ProcessSockets.h"

QString DB_MySql::GetDriverName() {
    return QStringLiteral("MySQL ODBC 5.3 Unicode Driver");
}

QString DB_MySql::GetServerTypeName() {
    return QStringLiteral("MySQL Server");
}

I_Db* DB_MySql::NewInstance(const QString& name, IDbError* sink) {
    return new DB_MySql(name, sink);
}

QString DB_MySql::ConnectDriver() {
    if (!IsOdbcDriverInstalled(GetDriverName()) && IsOdbcDriverInstalled(MariaDbDriverName()))
        return MariaDbDriverName();
    return GetDriverName();
}

bool DB_MySql::IsBackendAvailable() {
    return IsOdbcDriverInstalled(GetDriverName()) || IsOdbcDriverInstalled(MariaDbDriverName());
}

QString DB_MySql::GetConnectionString(HostWindow*) {
    return MySqlConnectionText(Login());
}

int DB_MySql::Connect(const QString& connectionString, HostWindow* window, int isolation) {
    const bool watched = m_bLongWaitsConnected && !m_bLongWorkUnwatched;
    // The connection's socket is the one the driver makes now.
    const std::vector<uint64_t> socketsBefore =
        watched ? platform::ProcessSocketIds() : std::vector<uint64_t>();
    if (ODBC_Server_2008::Connect(connectionString, window, isolation) != 1)
        return 0;
    // With Encrypt and TrustCert the driver may fall back to clear text on a server without
    // TLS: every connection is checked, also those made again for long work and after it.
    if (m_bEncrypt && m_bTrustCert) {
        QString name;
        QString cipher;
        if (!Row(QStringLiteral("SHOW SESSION STATUS LIKE 'Ssl_cipher';"),
                 {{&name, 0, COLTYPE_TEXT}, {&cipher, 0, COLTYPE_TEXT}}) ||
            cipher.isEmpty()) {
            ReportMessage(QStringLiteral("The server %s gave no encrypted connection"), m_Server);
            Disconnect();
            // Told with the server: the caller adds no second word.
            m_bConnectFailureReported = true;
            return 0;
        }
    }
    // A lock wait ends before the connection's wait for the server does: a lock held elsewhere
    // fails the statement as a lock wait, not the connection as lost.
    const QString lockWaits = SessionLockWaitsText();
    if (!Exec(QStringLiteral("SET time_zone = '+00:00'%1;")
                  .arg(lockWaits.isEmpty() ? QString() : QStringLiteral(", ") + lockWaits))) {
        Disconnect();
        return 0;
    }
    // What the program gives up is ended on the server by its session id, on the server run it
    // reached, and a watch asks only there.
    ServerLongWorkWatch::ReadServerRun(*this, m_SessionId, m_ServerRun);
    if (!IsConnected())
        return 0;
    if (watched && !WatchLongWork(socketsBefore)) {
        // Without a watch the long work waits for each answer as long as its bound.
        if (ODBC_Server::m_pErr)
            ODBC_Server::m_pErr->LogText(
                FormatString(u"Long work on %s is not watched: each of its statements waits at most %d s",
                             m_Server, ServerLongWorkWaitS()));
        ODBC_Server::Disconnect();
        m_bLongWorkUnwatched = true;
        const bool connected =
            ConnectAgain([&] { return Connect(GetConnectionString(window), window, isolation) == 1; });
        m_bLongWorkUnwatched = false;
        return connected ? 1 : 0;
    }
    return 1;
}

bool DB_MySql::CreateOnServer() {
    const QString name = DatabaseName();
    if (!ConnectForCreation())
        return false;
    const QString quoted = u'`' + name + u'`';
    if (!Exec(FormatString(QStringLiteral("CREATE DATABASE %s CHARACTER SET utf8mb4;"), quoted)) ||
        !Exec(FormatString(QStringLiteral("USE %s;"), quoted))) {
        Disconnect();
        return false;
    }
    m_TablesRead = 0;
    return true;
}

bool DB_MySql::ShowServerDialog(IDbDialogs& dialogs, HostWindow* parent, bool creation,
                                const QString& caption, ServerDbDialogValues& values) {
    return dialogs.ShowMySqlDbDialog(parent, creation, caption, values);
}

bool DB_MySql::UpgradeTimestampColumns(int precision) {
    if (precision > 6 || precision < 0)
        return false;
    std::vector<t_TblDef> tables;
    if (!CollectSchemaTables(*this, tables))
        return false;
    bool ok = true;
    for (const t_TblDef& table : tables) {
        if (!ODBC_Server::TableExists(table.name, m_TablesRead == 0))
            continue;
        for (const t_ColDef& c : table.cols) {
            if (c.type != COLTYPE_DATETIME)
                continue;
            // NULL stays allowed: a NOT NULL column would turn every unknown time into now.
            const QString sql =
                FormatString(QStringLiteral("ALTER TABLE %s CHANGE COLUMN %s %s TIMESTAMP(%d) NULL DEFAULT "
                                            "CURRENT_TIMESTAMP(%d);"),
                             table.name, Col(c.name), Col(c.name), precision, precision);
            if (!Exec(sql)) {
                ReportMessage(QStringLiteral("ALTER TABLE (TIMESTAMP -> TIMESTAMP(3)) failed!"));
                ok = false;
            }
        }
    }
    return ok;
}

QString DB_MySql_8::GetDriverName() {
    return QStringLiteral("MySQL ODBC 8.0 Unicode Driver");
}

QString DB_MySql_8::GetServerTypeName() {
    return QStringLiteral("MySQL Server 8");
}

I_Db* DB_MySql_8::NewInstance(const QString& name, IDbError* sink) {
    return new DB_MySql_8(name, sink);
}
