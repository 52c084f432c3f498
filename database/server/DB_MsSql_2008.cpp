// The server back-end's identity, settings, connection and the operations on whole server
// databases.
#include "database/server/DB_MsSql_2008.h"

#include "core/FormatString.h"
#include "core/IniProfile.h"
#include "core/ProgramFolders.h"
#include "core/ProgramSecrets.h"
#include "core/texts/StrDb.h"
#include "database/DbHelpers.h"
#include "database/DbTransaction.h"
#include "database/odbc/OdbcEnvironment.h"
#include "database/schema/SchemaTables.h"
#include "database/server/ServerLongWorkWatch.h"
#include "database/server/ServerSessionEnder.h"
#include "platform/PrivateProfile.h"
#include "platform/ProcessSockets.h"
#include "platform/SecretStore.h"
#include "platform/TcpSocket.h"

namespace {

// A duplicate of a new connection's socket to the server's port: the one made since before, or
// else the one from the client port the server names (0: none).
int DuplicateOwnSocket(const std::vector<uint64_t>& before, int clientPort, int serverPort) {
    const int socket = platform::DuplicateNewStreamSocket(before, serverPort);
    if (socket >= 0 || clientPort <= 0)
        return socket;
    return platform::DuplicateTcpSocket(clientPort, serverPort);
}

} // namespace

DB_MsSql_2008::DB_MsSql_2008(const QString& name, IDbError* sink)
    : I_Db(name, sink), ODBC_Server_2008(sink) {}

DB_MsSql_2008::~DB_MsSql_2008() {
    if (ODBC_Server::IsConnected())
        ODBC_Server::Disconnect();
}

QString DB_MsSql_2008::GetDriverName() {
    return QStringLiteral("Sql Server Native Client 10.0");
}

QString DB_MsSql_2008::GetServerTypeName() {
    return QStringLiteral("MS SQL Server 2008");
}

QString DB_MsSql_2008::GetLocationText() {
    const QString database = DatabaseName();
    return FormatString(QStringLiteral("%s, %s, %s"), ConnectDriver(), m_Server,
                        database.isEmpty() ? QStringLiteral("--") : database);
}

bool DB_MsSql_2008::IsBackendAvailable() {
    return IsOdbcDriverInstalled(ConnectDriver());
}

I_Db* DB_MsSql_2008::NewInstance(const QString& name, IDbError* sink) {
    return new DB_MsSql_2008(name, sink);
}

QString DB_MsSql_2008::GetStorageIdentity() {
    return (QStringLiteral("server:") + m_Server + u'/' + DatabaseName()).toLower();
}

QString DB_MsSql_2008::ConnectDriver() {
    return GetDriverName();
}

QString DB_MsSql_2008::DatabaseName() const {
    return m_SqlDbName.isEmpty() ? m_Name : m_SqlDbName;
}

ServerLogin DB_MsSql_2008::Login() {
    ServerLogin login;
    login.driver = ConnectDriver();
    login.server = m_Server;
    login.database = m_bServerOnly ? QString() : DatabaseName();
    login.user = m_User;
    login.password = m_Password;
    login.trusted = m_bTrusted;
    login.encrypt = m_bEncrypt;
    login.trustCert = m_bTrustCert;
    login.connectWaitS = m_WatcherConnectWaitS > 0 ? m_WatcherConnectWaitS : ServerConnectWaitS();
    // The login is taken for the connection being made: its waits are those of the work now.
    // Long work's statements wait for their answer as long as the server works on them, while
    // its watch tells a server that stopped answering within the long bound.
    m_bLongWaitsConnected = m_LongWorkDepth > 0;
    const int answerS = m_WatcherAnswerWaitS > 0 ? m_WatcherAnswerWaitS
                        : m_bLongWorkUnwatched   ? ServerLongWorkWaitS()
                                                 : kServerLongStatementWaitS;
    login.readWaitS = m_bLongWaitsConnected ? answerS : ServerReadWaitS();
    login.writeWaitS = m_bLongWaitsConnected ? ServerLongWorkWaitS() : ServerWriteWaitS();
    return login;
}

bool DB_MsSql_2008::WatchLongWork(const std::vector<uint64_t>& socketsBefore) {
    m_pLongWorkWatch.reset();
    QString host;
    int port = 3306;
    SplitHostPort(m_Server, host, port);
    // The session the connection reads of itself, and this process's socket to the server's
    // address: behind a proxy or a port mapping the client port the server sees is the proxy's.
    int64_t session = 0;
    int clientPort = 0;
    if (!m_ServerRun.IsKnown() || !ServerLongWorkWatch::ReadOwnSession(*this, session, clientPort))
        return false;
    int socket = DuplicateOwnSocket(socketsBefore, clientPort, port);
    if (socket < 0)
        return false;
    std::shared_ptr<DB_MsSql_2008> settings = NewSideConnection(0, 0);
    if (!settings) {
        platform::CloseSocket(socket);
        return false;
    }
    // A question unanswered, then a new connection not answered, take the bound together.
    const int connectS = std::clamp(ServerConnectWaitS(), 1, std::max(1, ServerLongWorkWaitS() / 2));
    const int answerS = std::max(1, ServerLongWorkWaitS() - connectS);
    auto connect = [settings, port, answerS](bool& serverAnswered, int waitS) {
        ServerLongWorkWatch::Connection c;
        serverAnswered = false;
        std::unique_ptr<DB_MsSql_2008> owned = settings->NewSideConnection(waitS, answerS);
        if (!owned)
            return c;
        DB_MsSql_2008* watcher = owned.get();
        const std::vector<uint64_t> before = platform::ProcessSocketIds();
        if (!watcher->ConnectToServer()) {
            // The server's own errors are below the client library's (2000 to 2999).
            const int32_t native = watcher->ConnectFailureNative();
            serverAnswered = native > 0 && (native < 2000 || native >= 3000);
            return c;
        }
        int64_t id = 0;
        int ownPort = 0;
        if (!ServerLongWorkWatch::ReadOwnSession(*watcher, id, ownPort)) {
            serverAnswered = !watcher->IsConnectionLost();
            return c;
        }
        const int fd = DuplicateOwnSocket(before, ownPort, port);
        // Without its socket a question could not be ended: the watch asks for a connection again.
        serverAnswered = true;
        if (fd < 0)
            return c;
        c.run = watcher->m_ServerRun;
        c.db = std::move(owned);
        c.socket = fd;
        c.session = id;
        return c;
    };
    const int everyMs = std::clamp(ServerLongWorkWaitS() * 100, 200, 3000);
    m_pLongWorkWatch = ServerLongWorkWatch::Start(*this, session, m_ServerRun, socket, std::move(connect),
                                                  connectS, everyMs, ServerLongWorkWaitS());
    return m_pLongWorkWatch != nullptr;
}

std::unique_ptr<DB_MsSql_2008> DB_MsSql_2008::NewSideConnection(int connectS, int answerS) {
    std::unique_ptr<I_Db> made(NewInstance(m_Name, nullptr));
    auto* side = dynamic_cast<DB_MsSql_2008*>(made.get());
    if (!side)
        return nullptr;
    made.release();
    std::unique_ptr<DB_MsSql_2008> owned(side);
    CopySettingsTo(*side);
    // Its own waits are bounded; it watches nothing itself and no window shows it.
    side->m_LongWorkDepth = 1;
    side->m_bLongWorkUnwatched = true;
    side->m_bLongWorkWatcher = true;
    side->m_WatcherConnectWaitS = connectS;
    side->m_WatcherAnswerWaitS = answerS;
    return owned;
}

void DB_MsSql_2008::OnDisconnecting() {
    // A connection given up is ended on the server too: its transaction and its locks go with it.
    bool ended = false;
    if (m_pLongWorkWatch && m_bDroppingLost)
        ended = m_pLongWorkWatch->EndSession(std::clamp(ServerLongWorkWaitS() * 200, 1000, 6000));
    m_pLongWorkWatch.reset();
    if (m_bDroppingLost && !ended && !m_bLongWorkWatcher && m_SessionId > 0 && m_ServerRun.IsKnown()) {
        std::shared_ptr<DB_MsSql_2008> side =
            NewSideConnection(ServerConnectWaitS(), std::min(ServerReadWaitS(), kServerSessionEndWaitS));
        if (side)
            ServerSessionEnder::EndLater([side, session = m_SessionId, run = m_ServerRun] {
                // The id is the session's only on its server in its run. A balancer sends each
                // new connection to the next server of its pool: a few reach the session's one.
                for (int i = 0; i < kSessionEndTries && side->ConnectToServer(); ++i) {
                    // The session's server in another run: the session went with the last one.
                    const bool itsServer =
                        side->m_ServerRun.IsKnown() && side->m_ServerRun.server == run.server;
                    if (side->m_ServerRun.IsSame(run))
                        side->Exec(QStringLiteral("KILL CONNECTION %1;").arg(session));
                    side->Disconnect();
                    if (itsServer)
                        break;
                }
            });
    }
    m_SessionId = 0;
    m_ServerRun = ServerRun();
}

void DB_MsSql_2008::BeginLongWork() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    if (m_LongWorkDepth++ != 0)
        return;
    // A lock wait that ran out before is not this work's.
    m_bLockWaitTold = false;
    m_bLockWaitToldForStatement = false;
    if (!m_bLockWaitBounded)
        m_bLockWaitRanOut = false;
    ApplyConnectionWaits();
}

void DB_MsSql_2008::EndLongWork() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    if (m_LongWorkDepth > 0 && --m_LongWorkDepth == 0) {
        m_bLockWaitTold = false;
        ApplyConnectionWaits();
    }
}

void DB_MsSql_2008::ApplyConnectionWaits() {
    // The driver bounds a connection's waits only when it connects; inside a transaction the
    // connection stays, and its statements keep the waits it has.
    const bool wanted = m_LongWorkDepth > 0;
    if (Dialect() != ServerDialect::MySql || wanted == m_bLongWaitsConnected || !ODBC_Server::IsConnected() ||
        IsInOdbcTransaction())
        return;
    const bool bounded = m_bLockWaitBounded;
    const int boundS = m_LockWaitBoundS;
    const bool once = m_bLockWaitOnce;
    const bool ranOut = m_bLockWaitRanOut;
    ODBC_Server::Disconnect();
    if (ConnectAgain([this] { return ConnectDefault(nullptr); })) {
        if (bounded)
            BoundLockWait(boundS);
        // A wait met once is not waited again on the new session.
        if (bounded && once) {
            m_bLockWaitOnce = true;
            m_bLockWaitRanOut = ranOut;
            m_bLockWaitsToStop = ranOut;
        }
        return;
    }
    // The connection is gone as a lost one is; the refusal was told with the server's reason.
    m_bConnectionLost = true;
    m_bLostTold = ConnectFailureReported();
    m_bLostClosesDatabase = false;
    OnConnectionLost();
}

QString DB_MsSql_2008::LostClosedText() {
    return m_bLostClosesDatabase ? QString(g_strDb.LostConnectionClosed) : QString();
}

QString DB_MsSql_2008::GetConnectionString(HostWindow*) {
    return MsSqlConnectionText(Login());
}

QString DB_MsSql_2008::LostWorkText() {
    return LongWorkBound::TallyText(this);
}

QString DB_MsSql_2008::LockWaitText() {
    const QString done = m_LongWorkDepth == 0 ? QString() : LongWorkBound::TallyText(this);
    if (done.isEmpty()) {
        // A user's statement: told as busy, and what its caller reports of the same failure adds
        // nothing to it; the next statement's failure is told again.
        m_bLockWaitToldForStatement = true;
        return QString(g_strDb.DataBusy);
    }
    // Told now: the work ends and adds nothing to it. Work that finished every item did not stop.
    m_bLockWaitToldForStatement = false;
    LongWorkBound::NoteBusyTold(this);
    if (LongWorkBound::AllFinished(this))
        return done;
    return QStringLiteral("%1\n\n%2").arg(QString(g_strDb.LongWorkBusy), done);
}

void DB_MsSql_2008::OnCommitted() {
    LongWorkBound::NoteCommitted(this);
}

void DB_MsSql_2008::OnConnectionLost() {
    // A watch's connection is shown by no window.
    if (m_bLongWorkWatcher)
        return;
    m_bLostClosesDatabase = CloseDbWindow(this) == 1;
}

bool DB_MsSql_2008::Connect(int* code, HostWindow* arg) {
    if (code)
        *code = 1;
    m_TablesRead = 0;
    m_bDropListTried = false;
    const bool connected = ConnectDefault(arg);
    // The driver's refusal was reported with the server and its reason: it needs no second word.
    if (!connected && code && ConnectFailureReported())
        *code = 8;
    return connected;
}

bool DB_MsSql_2008::ConnectToServer() {
    m_bServerOnly = true;
    const bool ok = ConnectDefault(nullptr);
    m_bServerOnly = false;
    return ok;
}

bool DB_MsSql_2008::Disconnect() {
    ODBC_Server::Disconnect();
    return true;
}

bool DB_MsSql_2008::IsConnected() {
    return ODBC_Server::IsConnected() != 0;
}

bool DB_MsSql_2008::BeginTransaction() {
    // A transaction that ended with a lost connection took its savepoints, and its rows, with it.
    if (!IsInOdbcTransaction()) {
        m_SavepointDepth = 0;
        m_DropsAfterCommit.clear();
        MakeDropList();
    }
    return BeginOdbcTransaction();
}

bool DB_MsSql_2008::CommitTransaction() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    // Every savepoint ends with the transaction.
    m_SavepointDepth = 0;
    const bool ok = EndOdbcTransaction(true);
    if (ok) {
        CountCommit();
        DropTablesAfterCommit();
    } else {
        ClearDynRecordCache(); // the cached records may hold the lost transaction's writes
    }
    m_DropsAfterCommit.clear();
    ApplyWaitsAfterTransaction();
    return ok;
}

bool DB_MsSql_2008::RollbackTransaction() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    m_SavepointDepth = 0;
    m_DropsAfterCommit.clear();
    ClearDynRecordCache();
    const bool ok = EndOdbcTransaction(false);
    ApplyWaitsAfterTransaction();
    return ok;
}

void DB_MsSql_2008::DropTablesAfterCommit() {
    std::vector<DropAfterCommit> drops = std::move(m_DropsAfterCommit);
    m_DropsAfterCommit.clear();
    for (size_t i = 0; i < drops.size(); ++i) {
        if (IsConnected() && DropTable(drops[i].table)) {
            UnlistDroppedTable(drops[i].cellId, drops[i].table);
            continue;
        }
        // A drop that waited out a lock held elsewhere was told as such, once: the rest are not
        // tried. Their cells' rows are gone; the listed tables are dropped at the next open.
        if (I_Db::m_pErr)
            for (size_t k = i; k < drops.size(); ++k)
                I_Db::m_pErr->LogText(
                    QStringLiteral("The table %1 of a deleted cell was not dropped").arg(drops[k].table));
        return;
    }
}

void DB_MsSql_2008::ApplyWaitsAfterTransaction() {
    // Long work that ended inside the transaction left the connection with its long waits: the
    // user's next actions get the short ones again.
    if (m_LongWorkDepth == 0 && m_bLongWaitsConnected)
        ApplyConnectionWaits();
}

bool DB_MsSql_2008::TakeSavepoint() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    // A transaction the server rolled back holds no savepoint: nested work fails with it.
    if (!IsInOdbcTransaction() || IsRolledBackByServer() ||
        !Exec(ServerSavepointSql(Dialect(), SavepointStep::Take, m_SavepointDepth + 1)))
        return false;
    ++m_SavepointDepth;
    return true;
}

bool DB_MsSql_2008::RollbackToSavepoint() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    if (m_SavepointDepth < 1 || !IsInOdbcTransaction())
        return false;
    // The cache does not know what was written since the savepoint: all of it goes.
    ClearDynRecordCache();
    // The server undid more than the savepoint's work: nothing written since it stays.
    if (IsRolledBackByServer())
        return true;
    if (!Exec(ServerSavepointSql(Dialect(), SavepointStep::RollBack, m_SavepointDepth)))
        return false;
    // The rows emptied since the savepoint are back: their tables stay.
    std::erase_if(m_DropsAfterCommit,
                  [this](const DropAfterCommit& d) { return d.depth >= m_SavepointDepth; });
    return true;
}

bool DB_MsSql_2008::ReleaseSavepoint() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    if (m_SavepointDepth < 1 || !IsInOdbcTransaction())
        return false;
    // The level is given up even when the release fails: the savepoint is gone either way.
    const QString sql = ServerSavepointSql(Dialect(), SavepointStep::Release, m_SavepointDepth--);
    // The work since the savepoint was not kept: the caller is told so.
    if (IsRolledBackByServer())
        return false;
    return sql.isEmpty() || Exec(sql);
}

bool DB_MsSql_2008::IsInTransaction() {
    return IsInOdbcTransaction();
}

bool DB_MsSql_2008::SaveConfig() {
    QString stored;
    // A password that cannot be protected is not written in clear.
    if (!m_Password.isEmpty() && !ProgramSecretStore().Protect(m_Password, stored))
        stored.clear();
    QStringList entries{QStringLiteral("Type=") + GetTypeKey(),     QStringLiteral("Dbase=") + m_Name,
                        QStringLiteral("SQLDbName=") + m_SqlDbName, QStringLiteral("User=") + m_User,
                        QStringLiteral("Server=") + m_Server,       QStringLiteral("Passsword=") + stored};
    if (Dialect() != ServerDialect::Dm8)
        entries << QStringLiteral("Trusted=") + BoolToText(m_bTrusted)
                << QStringLiteral("Encrypt=") + BoolToText(m_bEncrypt)
                << QStringLiteral("TrustCert=") + BoolToText(m_bTrustCert)
                << QStringLiteral("OpenLast=") + BoolToText(m_bOpenLast);
    // One write: a lock kept by another process leaves the section as it was, never half written.
    return platform::WritePrivateProfileSection(m_Name, entries, GetDbIniPath(),
                                                platform::ProfileEncoding::Utf16LE);
}

bool DB_MsSql_2008::LoadConfig() {
    QString text;
    ReadIniString(QStringLiteral("Dbase"), QString(), text);
    m_Name = text;
    ReadIniString(QStringLiteral("User"), QString(), m_User);
    ReadIniString(QStringLiteral("Server"), QString(), m_Server);
    ReadIniString(QStringLiteral("SQLDbName"), QString(), m_SqlDbName);
    QString stored;
    ReadIniString(QStringLiteral("Passsword"), QString(), stored);
    m_Password.clear();
    if (!stored.isEmpty() && !ProgramSecretStore().Unprotect(stored, m_Password))
        ReportMessage(QStringLiteral("The stored password of database '%s' cannot be read"), m_Name);
    // An older clear value is saved protected at once.
    if (!stored.isEmpty() && !SecretStore::IsProtected(stored)) {
        QString protectedText;
        if (ProgramSecretStore().Protect(m_Password, protectedText))
            WriteIniString(QStringLiteral("Passsword"), protectedText);
    }
    if (Dialect() == ServerDialect::Dm8)
        return true;
    ReadIniBool(QStringLiteral("Trusted"), false, m_bTrusted);
    ReadIniBool(QStringLiteral("Encrypt"), false, m_bEncrypt);
    ReadIniBool(QStringLiteral("TrustCert"), false, m_bTrustCert);
    ReadIniBool(QStringLiteral("OpenLast"), false, m_bOpenLast);
    return true;
}

void DB_MsSql_2008::CopySettingsTo(DB_MsSql_2008& other) const {
    other.m_Server = m_Server;
    other.m_User = m_User;
    other.m_Password = m_Password;
    other.m_bTrusted = m_bTrusted;
    other.m_bEncrypt = m_bEncrypt;
    other.m_bTrustCert = m_bTrustCert;
}

I_Db* DB_MsSql_2008::CreateFromFile(HostWindow*, const QString&, const QString&) {
    return nullptr;
}

bool DB_MsSql_2008::ShowServerDialog(IDbDialogs& dialogs, HostWindow* parent, bool creation,
                                     const QString& caption, ServerDbDialogValues& values) {
    return dialogs.ShowMsSqlDbDialog(parent, creation, ConnectDriver(), caption, values);
}

void DB_MsSql_2008::TakeDialogValues(const ServerDbDialogValues& values) {
    m_SqlDbName = values.serverDbName;
    m_Server = values.server;
    m_User = values.user;
    m_Password = values.password;
    m_bTrusted = values.trusted;
    m_bEncrypt = values.encrypt;
    m_bTrustCert = values.trustCert;
    m_bOpenLast = values.openLast;
    m_OnlineDbFlag = values.online ? 1 : 0;
}

I_Db* DB_MsSql_2008::CreateDatabase(HostWindow* parent) {
    IDbDialogs* dialogs = GetDbDialogs();
    if (!dialogs)
        return nullptr;
    ServerDbDialogValues values;
    values.serverKind = GetServerTypeName();
    if (!ShowServerDialog(*dialogs, parent, true,
                          FormatString(QStringLiteral("%s (%s)"), g_strDb.NewDb, GetServerTypeName()),
                          values))
        return nullptr;
    auto* db = static_cast<DB_MsSql_2008*>(NewInstance(values.listName, I_Db::m_pErr));
    db->TakeDialogValues(values);
    db->m_bOpenLast = false;
    if (!db->CreateOnServer()) {
        delete db;
        return nullptr;
    }
    return db;
}

I_Db* DB_MsSql_2008::AttachWithDialog(HostWindow* parentDlg) {
    IDbDialogs* dialogs = GetDbDialogs();
    if (!parentDlg || !dialogs)
        return nullptr;
    ServerDbDialogValues values;
    values.serverKind = GetServerTypeName();
    if (!ShowServerDialog(*dialogs, parentDlg, false,
                          FormatString(QStringLiteral("%s (%s)"), g_strDb.AddDb, GetServerTypeName()),
                          values))
        return nullptr;
    auto* db = static_cast<DB_MsSql_2008*>(NewInstance(values.listName, I_Db::m_pErr));
    db->TakeDialogValues(values);
    return db;
}

bool DB_MsSql_2008::ConnectForCreation() {
    const QString name = DatabaseName();
    if (!IsPlainServerName(name)) {
        ReportMessage(QStringLiteral("'%s' cannot be a database name: letters, digits and '_' only"), name);
        return false;
    }
    if (IsConnected())
        Disconnect();
    return ConnectToServer();
}

bool DB_MsSql_2008::CreateOnServer() {
    const QString name = DatabaseName();
    if (!ConnectForCreation())
        return false;
    const bool made = Exec(QStringLiteral("CREATE DATABASE [%1];").arg(name));
    Disconnect();
    return made && Connect(nullptr, nullptr);
}

bool DB_MsSql_2008::DropDatabase(void*) {
    const QString name = DatabaseName();
    if (!IsPlainServerName(name))
        return false;
    if (IsConnected())
        Disconnect();
    if (!ConnectToServer())
        return false;
    const bool ok = Exec(QStringLiteral("DROP DATABASE %1;").arg(ServerIdent(Dialect(), name)));
    Disconnect();
    return ok;
}

bool DB_MsSql_2008::SupportsDatabaseList() {
    return Dialect() != ServerDialect::Dm8;
}

bool DB_MsSql_2008::ListServerDatabases(QStringList& names) {
    names.clear();
    const bool own = !IsConnected();
    if (own && !ConnectToServer())
        return false;
    QString sql;
    if (Dialect() == ServerDialect::MsSql)
        sql = QStringLiteral("SELECT name FROM sys.databases WHERE database_id > 4 ORDER BY name;");
    else
        sql = QStringLiteral(
            "SELECT SCHEMA_NAME FROM information_schema.SCHEMATA WHERE SCHEMA_NAME NOT IN "
            "('information_schema', 'mysql', 'performance_schema', 'sys') ORDER BY SCHEMA_NAME;");
    std::vector<QString> list(4096);
    const int rows = QueryArrays(sql, int(list.size()), nullptr, QString(), 0, 0,
                                 {{list.data(), sizeof(QString), COLTYPE_TEXT}});
    for (int i = 0; i < rows; ++i)
        names << list[size_t(i)];
    if (own)
        Disconnect();
    return rows > 0 || names.isEmpty();
}

QString DB_MsSql_2008::GetServerDatabaseName() {
    return DatabaseName();
}

bool DB_MsSql_2008::GetServerDatabaseSizeMB(int& mb) {
    mb = 0;
    double size = 0;
    QString sql;
    if (Dialect() == ServerDialect::MsSql)
        sql = QStringLiteral("SELECT SUM(CAST(size AS FLOAT)) * 8.0 / 1024.0 FROM sys.database_files;");
    else if (Dialect() == ServerDialect::MySql)
        sql = QStringLiteral("SELECT COALESCE(SUM(DATA_LENGTH + INDEX_LENGTH), 0) / 1048576.0 FROM "
                             "information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE();");
    else
        return false;
    if (!Row(sql, {{&size, 8, COLTYPE_DOUBLE}}))
        return false;
    mb = int(size + 0.5);
    return true;
}

bool DB_MsSql_2008::CreateServerDatabase(I_Db*& newDb) {
    newDb = nullptr;
    const QString name = DatabaseName() + PARTITION_NAME_INFIX + MakeTimestampText();
    if (!IsPlainServerName(name))
        return false;
    auto* part = static_cast<DB_MsSql_2008*>(
        NewInstance(m_Name + PARTITION_NAME_INFIX + MakeTimestampText(), I_Db::m_pErr));
    CopySettingsTo(*part);
    part->m_SqlDbName = name;
    if (!part->ConnectToServer() || !part->Exec(QStringLiteral("CREATE DATABASE %1;").arg(name))) {
        delete part;
        return false;
    }
    part->Disconnect();
    if (!part->Connect(nullptr, nullptr) || !part->CreateNewSchema(nullptr)) {
        delete part;
        return false;
    }
    newDb = part;
    return true;
}

bool DB_MsSql_2008::CloneForDatabase(const QString& dbName, I_Db*& newDb) {
    newDb = nullptr;
    if (Dialect() == ServerDialect::Dm8 || !IsPlainServerName(dbName))
        return false;
    auto* clone = static_cast<DB_MsSql_2008*>(NewInstance(dbName, I_Db::m_pErr));
    CopySettingsTo(*clone);
    clone->m_SqlDbName = dbName;
    newDb = clone;
    return true;
}

bool DB_MsSql_2008::UseDatabase() {
    if (!IsConnected() && !Connect(nullptr, nullptr)) {
        ReportMessage(QStringLiteral("FailToConnect"));
        return false;
    }
    bool locked = false;
    if (IsPlainServerName(DatabaseName()) &&
        Exec(QStringLiteral("USE %1;").arg(ServerIdent(Dialect(), DatabaseName()))))
        locked = IsOnlineLocked() != 0;
    Disconnect();
    return locked;
}

bool DB_MsSql_2008::Shrink(I_InfoWnd*) {
    if (Dialect() != ServerDialect::MsSql || !IsPlainServerName(DatabaseName()))
        return false;
    return Exec(QStringLiteral("DBCC SHRINKDATABASE (%1)").arg(ServerIdent(Dialect(), DatabaseName())));
}

bool DB_MsSql_2008::GetDatabaseSize(uint64_t& bytes) {
    bytes = 0;
    return false;
}

bool DB_MsSql_2008::ReadBlobToFile(const QString& table, const QString& column, const QString& where,
                                   const QString& path) {
    return GetBlob(table, column, where, path);
}

bool DB_MsSql_2008::WriteBlobFromFile(const QString& table, const QString& column, const QString& where,
                                      const QString& path, I_InfoWnd*, double, double) {
    return SetBlob(table, column, where, path);
}

// --- The older and newer SQL Server drivers ---

QString DB_MsSql_2000::GetDriverName() {
    return QStringLiteral("Sql Server");
}
QString DB_MsSql_2000::GetServerTypeName() {
    return QStringLiteral("MS SQL Server");
}
I_Db* DB_MsSql_2000::NewInstance(const QString& name, IDbError* sink) {
    return new DB_MsSql_2000(name, sink);
}
QString DB_MsSql_2012::GetDriverName() {
    return QStringLiteral("Sql Server Native Client 11.0");
}
QString DB_MsSql_2012::GetServerTypeName() {
    return QStringLiteral("MS SQL Server 2012");
}
I_Db* DB_MsSql_2012::NewInstance(const QString& name, IDbError* sink) {
    return new DB_MsSql_2012(name, sink);
}
QString DB_MsSql_Odbc17::GetDriverName() {
    return QStringLiteral("ODBC Driver 17 for SQL Server");
}
QString DB_MsSql_Odbc17::GetServerTypeName() {
    return QStringLiteral("MS SQL Server ODBC 17");
}
I_Db* DB_MsSql_Odbc17::NewInstance(const QString& name, IDbError* sink) {
    return new DB_MsSql_Odbc17(name, sink);
}
