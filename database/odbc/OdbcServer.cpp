#include "database/odbc/OdbcServer.h"

#include "core/FormatString.h"
#include "core/texts/StrDb.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

// One diagnostic record; false when it cannot be read whole.
struct DiagRecord {
    QString state;
    int32_t native = 0;
    QString message;
};

bool ReadDiagRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number, DiagRecord& out) {
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, 1024> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc = SQLGetDiagRecW(handleType, handle, number, state.data(), &native, message.data(),
                                        SQLSMALLINT(message.size()), &length);
    if (rc != SQL_SUCCESS)
        return false;
    state.back() = 0;
    message.back() = 0;
    out.state = QString::fromUtf16(reinterpret_cast<const char16_t*>(state.data()));
    out.native = int32_t(native);
    out.message = QString::fromUtf16(reinterpret_cast<const char16_t*>(message.data()));
    return true;
}

// The client errors of MariaDB's and MySQL's library that end the connection's transport: no
// connection (2002, 2003), an IP socket error (2004), the server gone (2006), a TCP error (2011),
// a failed handshake (2012), a lost connection (2013, 2055: a read or write that failed or ran
// out of its time-out) and a TLS read or write that failed or ended (2026). Such a connection
// answers no statement again.
bool IsMySqlTransportLoss(int32_t native) {
    switch (native) {
    case 2002:
    case 2003:
    case 2004:
    case 2006:
    case 2011:
    case 2012:
    case 2013:
    case 2026:
    case 2055:
        return true;
    default:
        return false;
    }
}

// Only the class "08" (connection exception) means the link is gone: drivers report ordinary
// statement errors as HY000 too, MariaDB's and MySQL's drivers also their transport failures.
bool MarksLostConnection(const DiagRecord& rec, bool mySqlDriver) {
    return rec.state.startsWith(u"08") || (mySqlDriver && IsMySqlTransportLoss(rec.native));
}

// The class "40" (transaction rollback: a deadlock's victim, a serialization failure): the server
// rolled back the whole transaction, not only the statement.
bool MarksTransactionRolledBack(const DiagRecord& rec) {
    return rec.state.startsWith(u"40");
}

// A statement that sets the session's own values stores nothing.
bool SetsSessionOnly(const QString& sql) {
    static const QRegularExpression set(QStringLiteral("^\\s*SET\\s"),
                                        QRegularExpression::CaseInsensitiveOption);
    return set.match(sql).hasMatch();
}

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The servers' "lock wait time-out exceeded" (1205 also a deadlock's victim on one of them) and
// "lock request time-out period exceeded".
bool MarksLockWaitRunOut(int32_t native) {
    return native == 1205 || native == 1222;
}

// MySQL's and MariaDB's "Too many connections" and a login's "max_user_connections".
bool RefusedForConnectionLimit(int32_t native) {
    return native == 1040 || native == 1203;
}

// The value of one attribute of a connection string ("KEY=value;" or "KEY={value};" with "}}"
// for a "}"), compared without case; empty when missing.
QString ConnectionAttribute(const QString& text, const QString& key) {
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype equals = text.indexOf(u'=', i);
        if (equals < 0)
            break;
        const QString name = text.mid(i, equals - i).trimmed();
        QString value;
        qsizetype next = equals + 1;
        if (next < text.size() && text[next] == u'{') {
            for (++next; next < text.size(); ++next) {
                if (text[next] == u'}' && !(next + 1 < text.size() && text[next + 1] == u'}'))
                    break;
                if (text[next] == u'}')
                    ++next;
                value += text[next];
            }
            next = text.indexOf(u';', next);
        } else {
            const qsizetype end = text.indexOf(u';', next);
            value = text.mid(next, end < 0 ? -1 : end - next);
            next = end;
        }
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return value;
        if (next < 0)
            break;
        i = next + 1;
    }
    return QString();
}

// The server a connection string names as the user gave it: "host:port", the host, the data
// source name or the database file.
QString ServerOfConnectionString(const QString& text) {
    const QString host = ConnectionAttribute(text, QStringLiteral("SERVER"));
    if (host.isEmpty()) {
        const QString dsn = ConnectionAttribute(text, QStringLiteral("DSN"));
        return dsn.isEmpty() ? ConnectionAttribute(text, QStringLiteral("DBQ")) : dsn;
    }
    const QString port = ConnectionAttribute(text, QStringLiteral("PORT"));
    return port.isEmpty() ? host : host + u':' + port;
}

// A driver's message without the "[vendor][driver]" tags in front of it.
QString PlainDriverMessage(const QString& message) {
    static const QRegularExpression tags(QStringLiteral("^\\s*(\\[[^\\]]*\\]\\s*)+"));
    return QString(message).remove(tags).trimmed();
}

// The sink takes its text as a printf format: after this no "%" is left to be a directive.
QString ProtectPercent(QString text) {
    return text.replace(u'%', QStringLiteral("(PCT)"));
}

} // namespace

QString GetOdbcErrorText(SQLHANDLE handle, SQLSMALLINT handleType) {
    DiagRecord rec;
    if (!ReadDiagRecord(handleType, handle, 1, rec))
        return QString();
    return FormatString(g_strDb.OdbcErrorFmt, rec.message, rec.state) + u'\n';
}

QString GetStatementErrorText(SQLHSTMT statement) {
    return GetOdbcErrorText(statement, SQL_HANDLE_STMT);
}

ODBC_Server::ODBC_Server(IDbError* pErr) : m_pErr(pErr) {}

ODBC_Server::ServerExchange::ServerExchange(ODBC_Server& server) : m_Server(server) {
    m_Server.m_ExchangeSinceMs = std::max<int64_t>(1, SteadyMs());
}

ODBC_Server::ServerExchange::~ServerExchange() {
    m_Server.m_ExchangeSinceMs = 0;
}

int64_t ODBC_Server::ExchangeWaitedMs() const {
    const int64_t since = m_ExchangeSinceMs.load();
    return since == 0 ? 0 : std::max<int64_t>(0, SteadyMs() - since);
}

ODBC_Server::~ODBC_Server() {
    if (IsConnected())
        Disconnect();
}

namespace {

std::atomic<int> g_ServerConnectWaitS{ODBC_Server::kServerConnectWaitS};
std::atomic<int> g_ServerReadWaitS{ODBC_Server::kServerReadWaitS};
std::atomic<int> g_ServerWriteWaitS{ODBC_Server::kServerWriteWaitS};
std::atomic<int> g_ServerLongWorkWaitS{ODBC_Server::kServerLongWorkWaitS};

} // namespace

int ODBC_Server::ServerConnectWaitS() {
    return g_ServerConnectWaitS.load();
}

int ODBC_Server::ServerReadWaitS() {
    return g_ServerReadWaitS.load();
}

int ODBC_Server::ServerWriteWaitS() {
    return g_ServerWriteWaitS.load();
}

void ODBC_Server::SetServerWaitsS(int connectS, int readS, int writeS) {
    g_ServerConnectWaitS = connectS;
    g_ServerReadWaitS = readS;
    g_ServerWriteWaitS = writeS;
}

int ODBC_Server::ServerLongWorkWaitS() {
    return g_ServerLongWorkWaitS.load();
}

void ODBC_Server::SetServerLongWorkWaitS(int seconds) {
    g_ServerLongWorkWaitS = seconds;
}

bool ODBC_Server::ClaimLostConnectionNotice() {
    if (!m_bConnectionLost || m_bLostTold)
        return false;
    m_bLostTold = true;
    return true;
}

void ODBC_Server::ReportError(const QString& text) {
    ReportMessage(QStringLiteral("%s"), text);
}

int ODBC_Server::Connect(const QString& connectionString, HostWindow* window, int isolation) {
    // The driver manager always gets a null window: there is no driver dialog here.
    (void)window;
    m_bConnectFailureReported = false;
    m_ConnectFailureNative = 0;
    m_ServerText = ServerOfConnectionString(connectionString);
    const QString driver = ConnectionAttribute(connectionString, QStringLiteral("DRIVER"));
    m_bMySqlDriver = driver.startsWith(QStringLiteral("MariaDB"), Qt::CaseInsensitive) ||
                     driver.startsWith(QStringLiteral("MySQL"), Qt::CaseInsensitive);
    if (IsConnected()) {
        ReportError(QStringLiteral("Dbase :  allready connected -> disconnecting"));
        Disconnect();
    }
    OdbcEnvironment& env = OdbcEnvironment::Instance();
    if (env.Handle() == SQL_NULL_HENV ||
        !OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_DBC, env.Handle(), &m_hDbc))) {
        ReportError(QStringLiteral("Dbase: error while allocating the connection handle"));
        m_hDbc = SQL_NULL_HDBC;
        return 0;
    }
    auto failSetup = [this](const char* text) {
        SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
        m_hDbc = SQL_NULL_HDBC;
        ReportError(QString::fromLatin1(text));
        return 0;
    };
    if (!OdbcSucceeded(
            SQLSetConnectAttrW(m_hDbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(10), 0)))
        return failSetup("Dbase : error while setting connection attr");
    if (!OdbcSucceeded(SQLSetConnectAttrW(m_hDbc, SQL_ATTR_TXN_ISOLATION,
                                          reinterpret_cast<SQLPOINTER>(SQLULEN(uint32_t(isolation))),
                                          SQL_IS_UINTEGER)))
        return failSetup("Dbase : error while setting connection attr isolation");

    std::array<SQLWCHAR, 1024> completed{};
    SQLSMALLINT completedLength = 0;
    // NOPROMPT: without a window a driver would answer "dialog failed" in place of the
    // server's own reason.
    const SQLRETURN rc =
        SQLDriverConnectW(m_hDbc, nullptr, OdbcText(connectionString), SQL_NTS, completed.data(),
                          SQLSMALLINT(completed.size()), &completedLength, SQL_DRIVER_NOPROMPT);
    if (!OdbcSucceeded(rc)) {
        ReportConnectFailure(connectionString);
        if (m_hDbc != SQL_NULL_HDBC)
            SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
        m_hDbc = SQL_NULL_HDBC;
        return 0;
    }
    m_bConnectionLost = false;
    m_bLostTold = false;
    if (!OdbcSucceeded(SQLSetConnectAttrW(m_hDbc, SQL_ATTR_AUTOCOMMIT,
                                          reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0))) {
        ReportConnectionDiagnostics();
        ReportError(QStringLiteral("Dbase : error while setting AutoCommit State"));
    }
    return 1;
}

int ODBC_Server::Disconnect() {
    if (m_hDbc == SQL_NULL_HDBC)
        return 1;
    OnDisconnecting();
    FreeKeptStatement();
    // The handle is freed whether or not the server heard the goodbye: a server that stopped
    // answering is told by the loss or the failed connect that follows, not by this record.
    if (!OdbcSucceeded(SQLDisconnect(m_hDbc)) && m_pErr)
        m_pErr->LogText(QStringLiteral("DBase : err disconnecting"));
    SQLFreeHandle(SQL_HANDLE_DBC, m_hDbc);
    m_hDbc = SQL_NULL_HDBC;
    m_bInTransaction = false;
    m_bTransactionEndedByServer = false;
    return 1;
}

bool ODBC_Server::BeginOdbcTransaction() {
    std::lock_guard<ReportingMutex> lock(m_Lock);
    if (!IsConnected() || m_bInTransaction)
        return false;
    // The driver tells the server at once: a wait for its answer like a statement's.
    if (!OdbcSucceeded(InExchange([&] {
            return SQLSetConnectAttrW(m_hDbc, SQL_ATTR_AUTOCOMMIT,
                                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0);
        }))) {
        ReportConnectionDiagnostics();
        return false;
    }
    m_bInTransaction = true;
    return true;
}

bool ODBC_Server::EndOdbcTransaction(bool commit) {
    std::lock_guard<ReportingMutex> lock(m_Lock);
    if (!IsConnected() || !m_bInTransaction)
        return false;
    // After the server rolled the transaction back a commit would store the reads' implicit
    // transaction only: it is rolled back whatever was asked.
    const bool rolledBack = m_bTransactionEndedByServer;
    const bool storing = commit && !rolledBack;
    bool ok = OdbcSucceeded(
        InExchange([&] { return SQLEndTran(SQL_HANDLE_DBC, m_hDbc, storing ? SQL_COMMIT : SQL_ROLLBACK); }));
    if (!ok)
        ReportConnectionDiagnostics();
    else if (storing)
        OnCommitted();
    // A lost connection was dropped by the report.
    if (IsConnected() && !OdbcSucceeded(InExchange([&] {
            return SQLSetConnectAttrW(m_hDbc, SQL_ATTR_AUTOCOMMIT,
                                      reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
        }))) {
        ReportConnectionDiagnostics();
        ok = false;
    }
    m_bInTransaction = false;
    m_bTransactionEndedByServer = false;
    // Nothing of it is stored: its commit failed, and nothing is left to undo.
    return rolledBack ? !commit : ok;
}

SQLHSTMT ODBC_Server::AllocStatement() {
    if (m_bLockWaitToldForStatement) {
        m_bLockWaitToldForStatement = false;
        m_bLockWaitTold = false;
    }
    if (m_bLockWaitsToStop) {
        m_bLockWaitsToStop = false;
        StopLockWaits();
    }
    SQLHSTMT statement = SQL_NULL_HSTMT;
    if (m_hDbc == SQL_NULL_HDBC || !OdbcSucceeded(SQLAllocHandle(SQL_HANDLE_STMT, m_hDbc, &statement))) {
        ReportConnectionDiagnostics();
        return SQL_NULL_HSTMT;
    }
    return statement;
}

bool ODBC_Server::RefusesWriteAfterServerRollback(const QString& sql) {
    if (!m_bTransactionEndedByServer || SetsSessionOnly(sql))
        return false;
    // The rollback was reported; what the work writes after it is kept out, to the log only.
    if (m_pErr)
        m_pErr->LogText(ProtectPercent(
            QStringLiteral("DBase : not written, the server rolled the transaction back: ") + sql));
    return true;
}

void ODBC_Server::FreeStatement(SQLHSTMT& statement) {
    if (statement != SQL_NULL_HSTMT)
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
    statement = SQL_NULL_HSTMT;
}

void ODBC_Server::DropLostConnection(const QString& gathered, const QString& reason) {
    m_bDroppingLost = true;
    Disconnect();
    m_bDroppingLost = false;
    m_bConnectionLost = true;
    m_bLostTold = false;
    m_bLostClosesDatabase = false;
    OnConnectionLost();
    if (!m_pErr)
        return;
    // The records go to the log; the user reads the server and the driver's reason, once, or
    // nothing while a bounded caller tells its own failure.
    m_pErr->LogText(QStringLiteral("Database lost connection\r\n") + gathered);
    if (m_bLockWaitBounded)
        return;
    m_bLostTold = true;
    QString text = FormatString(u"Database lost connection to the server %s:\n\n%s", m_ServerText, reason);
    if (const QString done = LostWorkText(); !done.isEmpty())
        text += QStringLiteral("\n\n") + done;
    if (m_bLostClosesDatabase)
        text += QStringLiteral("\n\n") + g_strDb.LostConnectionClosed;
    TellUser(text);
}

void ODBC_Server::ReportStatementDiagnostics(SQLHSTMT& statement, int site, const QString& callerText) {
    if (statement == SQL_NULL_HSTMT)
        return;
    QString gathered;
    QString reason;
    bool lost = false;
    bool lockWait = false;
    bool rolledBack = false;
    DiagRecord rec;
    for (SQLSMALLINT n = 1; ReadDiagRecord(SQL_HANDLE_STMT, statement, n, rec); ++n) {
        if (n > 1)
            gathered += QStringLiteral("\r\n");
        gathered +=
            FormatString(QStringLiteral("Msg stmt %d Status : <%s> Error<%d> | %s | Ln: %d | MyMsg: %s"), n,
                         rec.state, rec.native, rec.message, site, callerText);
        const bool lostHere = MarksLostConnection(rec, m_bMySqlDriver);
        if (lostHere && reason.isEmpty())
            reason = PlainDriverMessage(rec.message);
        lost = lost || lostHere;
        lockWait = lockWait || MarksLockWaitRunOut(rec.native);
        rolledBack = rolledBack || MarksTransactionRolledBack(rec);
    }
    gathered = ProtectPercent(gathered);
    if (lost) {
        FreeStatement(statement);
        DropLostConnection(gathered, reason);
        return;
    }
    // The transaction stays open here until its owner ends it, so that every part of the work
    // learns of it: until then what the work writes is kept out, and its commit fails.
    if (rolledBack && m_bInTransaction)
        m_bTransactionEndedByServer = true;
    if (lockWait && m_bLockWaitBounded && m_bLockWaitOnce && !m_bLockWaitRanOut)
        m_bLockWaitsToStop = true;
    m_bLockWaitRanOut = m_bLockWaitRanOut || lockWait;
    if (lockWait && !m_bLockWaitBounded && m_pErr) {
        if (const QString text = LockWaitText(); !text.isEmpty()) {
            m_pErr->LogText(gathered);
            if (!m_bLockWaitTold)
                TellUser(text);
            m_bLockWaitTold = true;
            return;
        }
    }
    ReportError(gathered);
}

void ODBC_Server::ReportConnectionDiagnostics() {
    if (m_hDbc == SQL_NULL_HDBC)
        return;
    QString gathered;
    QString reason;
    bool lost = false;
    DiagRecord rec;
    for (SQLSMALLINT n = 1; ReadDiagRecord(SQL_HANDLE_DBC, m_hDbc, n, rec); ++n) {
        if (n > 1)
            gathered += QStringLiteral("\r\n");
        gathered += FormatString(QStringLiteral("Msg stmt %d Status : <%s> Error<%d> | %s "), n, rec.state,
                                 rec.native, rec.message);
        const bool lostHere = MarksLostConnection(rec, m_bMySqlDriver);
        if (lostHere && reason.isEmpty())
            reason = PlainDriverMessage(rec.message);
        lost = lost || lostHere;
    }
    gathered = ProtectPercent(gathered);
    if (lost)
        DropLostConnection(gathered, reason);
    else if (!gathered.isEmpty())
        ReportError(gathered);
}

void ODBC_Server::ReportConnectFailure(const QString& connectionString) {
    QStringList details;
    QStringList reasons;
    DiagRecord rec;
    m_ConnectFailureNative = 0;
    for (SQLSMALLINT n = 1; m_hDbc != SQL_NULL_HDBC && ReadDiagRecord(SQL_HANDLE_DBC, m_hDbc, n, rec); ++n) {
        if (n == 1)
            m_ConnectFailureNative = rec.native;
        details << FormatString(QStringLiteral("Msg stmt %d Status : <%s> Error<%d> | %s "), n, rec.state,
                                rec.native, rec.message);
        if (const QString reason = PlainDriverMessage(rec.message);
            !reason.isEmpty() && !reasons.contains(reason))
            reasons << reason;
    }
    details << QStringLiteral("DBase : cannot establish the connection");
    if (m_bLimitRefusalToLog && RefusedForConnectionLimit(m_ConnectFailureNative)) {
        if (m_pErr)
            m_pErr->LogText(details.join(QStringLiteral("\r\n")));
        return;
    }
    m_bConnectFailureReported = true;
    if (!m_pErr)
        return;
    m_pErr->LogText(details.join(QStringLiteral("\r\n")));
    const QString server = ServerOfConnectionString(connectionString);
    const QString reason = reasons.join(u'\n');
    QString text = server.isEmpty() ? QString(g_strDb.CannotConnect) + QStringLiteral("\n\n") + reason
                                    : FormatString(g_strDb.CannotConnectToServer, server, reason);
    // A connection made again for long work: what the work did is told with it, once.
    if (const QString done = LostWorkText(); !done.isEmpty())
        text += QStringLiteral("\n\n") + done;
    TellUser(text);
}

bool ODBC_Server::ConnectAgain(const std::function<bool()>& connect) {
    const int64_t untilMs = SteadyMs() + int64_t(ServerConnectWaitS()) * 1000;
    for (;;) {
        m_bLimitRefusalToLog = SteadyMs() < untilMs;
        const bool connected = connect();
        const bool again = !connected && m_bLimitRefusalToLog && !m_bConnectFailureReported &&
                           RefusedForConnectionLimit(m_ConnectFailureNative);
        m_bLimitRefusalToLog = false;
        if (!again)
            return connected;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
}

int ODBC_Server_2008::Connect(const QString& connectionString, HostWindow* window, int isolation) {
    return ODBC_Server::Connect(connectionString, window, isolation);
}

bool ODBC_Server_2008::ConnectDefault(HostWindow* parent) {
    const QString connectionString = GetConnectionString(parent);
    return Connect(connectionString, parent, 1) == 1;
}
