#include "database/server/ServerLongWorkWatch.h"

#include "database/server/DB_MsSql_2008.h"
#include "platform/ProcessSockets.h"
#include "platform/TcpSocket.h"

#include <algorithm>
#include <chrono>

namespace {

int64_t SteadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool ServerLongWorkWatch::ReadOwnSession(DB_MsSql_2008& db, int64_t& session, int& clientPort) {
    // The host column reads "address:port" for a connection over TCP.
    QString id;
    QString host;
    if (!db.Row(
            QStringLiteral("SELECT ID, HOST FROM information_schema.PROCESSLIST WHERE ID = CONNECTION_ID();"),
            {{&id, 0, COLTYPE_TEXT}, {&host, 0, COLTYPE_TEXT}}))
        return false;
    bool idOk = false;
    bool portOk = false;
    session = id.toLongLong(&idOk);
    const qsizetype colon = host.lastIndexOf(u':');
    clientPort = colon < 0 ? 0 : host.mid(colon + 1).toInt(&portOk);
    if (!portOk || clientPort < 0)
        clientPort = 0;
    return idOk && session > 0;
}

bool ServerLongWorkWatch::ReadServerRun(DB_MsSql_2008& db, int64_t& session, ServerRun& run) {
    session = 0;
    run = ServerRun();
    QString id;
    QString host;
    QString port;
    QString version;
    if (!db.Row(QStringLiteral("SELECT CONNECTION_ID(), @@hostname, @@port, VERSION();"),
                {{&id, 0, COLTYPE_TEXT},
                 {&host, 0, COLTYPE_TEXT},
                 {&port, 0, COLTYPE_TEXT},
                 {&version, 0, COLTYPE_TEXT}}))
        return false;
    session = id.toLongLong();
    // The server's clock and its uptime of one statement give its start to the second, whatever
    // the clock of this computer did meanwhile. MySQL keeps its status in performance_schema from
    // 5.7 on, MariaDB and older MySQL in information_schema.
    const QStringList numbers = version.section(u'-', 0, 0).split(u'.');
    const int major = numbers.value(0).toInt();
    const int minor = numbers.value(1).toInt();
    const bool performanceSchema = !version.contains(QStringLiteral("MariaDB"), Qt::CaseInsensitive) &&
                                   (major > 5 || (major == 5 && minor >= 7));
    QString started;
    if (db.Row(
            QStringLiteral("SELECT CAST(UNIX_TIMESTAMP() - CAST(VARIABLE_VALUE AS SIGNED) AS SIGNED) FROM %1 "
                           "WHERE VARIABLE_NAME = 'Uptime';")
                .arg(performanceSchema ? QStringLiteral("performance_schema.global_status")
                                       : QStringLiteral("information_schema.GLOBAL_STATUS")),
            {{&started, 0, COLTYPE_TEXT}}) &&
        !host.isEmpty() && !port.isEmpty()) {
        run.server = host + u':' + port;
        run.startS = started.toLongLong();
    }
    return session > 0;
}

std::unique_ptr<ServerLongWorkWatch> ServerLongWorkWatch::Start(const DB_MsSql_2008& watched, int64_t session,
                                                                const ServerRun& run, int watchedSocket,
                                                                Connector connect, int connectS, int everyMs,
                                                                int boundS) {
    if (watchedSocket < 0 || session <= 0 || !run.IsKnown() || !connect) {
        platform::CloseSocket(watchedSocket);
        return nullptr;
    }
    return std::unique_ptr<ServerLongWorkWatch>(new ServerLongWorkWatch(
        watched, session, run, watchedSocket, std::move(connect), connectS, everyMs, boundS));
}

ServerLongWorkWatch::ServerLongWorkWatch(const DB_MsSql_2008& watched, int64_t session, const ServerRun& run,
                                         int watchedSocket, Connector connect, int connectS, int everyMs,
                                         int boundS)
    : m_Watched(watched), m_Session(session), m_Run(run), m_WatchedSocket(watchedSocket),
      m_Connect(std::move(connect)), m_ConnectS(connectS), m_EveryMs(everyMs), m_BoundS(boundS) {
    m_Thread = std::thread([this] { Run(); });
}

ServerLongWorkWatch::~ServerLongWorkWatch() {
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_bStopping = true;
        // A question waiting for the server ends now, not at the bound.
        platform::ShutSocketReads(m_Watcher.socket);
    }
    m_StopSignal.notify_all();
    m_Thread.join();
    DropConnection();
    platform::CloseSocket(m_WatchedSocket);
}

bool ServerLongWorkWatch::EndSession(int waitMs) {
    std::unique_lock<std::mutex> lock(m_StopLock);
    if (!m_bDone) {
        m_bKillAsked = true;
        m_StopSignal.notify_all();
        m_StopSignal.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return m_bDone; });
    }
    return m_bKilled;
}

bool ServerLongWorkWatch::Stopping() {
    std::lock_guard<std::mutex> lock(m_StopLock);
    return m_bStopping;
}

void ServerLongWorkWatch::Run() {
    m_LastAnsweredMs = SteadyMs();
    for (;;) {
        const int64_t waitMs = NextWaitMs();
        std::unique_lock<std::mutex> lock(m_StopLock);
        m_StopSignal.wait_for(lock, std::chrono::milliseconds(waitMs),
                              [this] { return m_bStopping || m_bKillAsked; });
        if (m_bStopping)
            return;
        if (m_bKillAsked) {
            lock.unlock();
            const bool killed = KillSession();
            lock.lock();
            m_bKilled = killed;
            break;
        }
        lock.unlock();
        if (!Check())
            break;
    }
    std::lock_guard<std::mutex> lock(m_StopLock);
    m_bDone = true;
    m_StopSignal.notify_all();
}

bool ServerLongWorkWatch::Check() {
    if (!m_Watcher.db) {
        if (Unanswered())
            return false;
        // A server that refuses the watch a connection of its own (all taken) answers: the work
        // goes on while it does.
        bool refused = false;
        if (Reconnect(refused) || refused)
            m_LastAnsweredMs = SteadyMs();
        return Stopping() || !Unanswered();
    }
    int32_t count = -1;
    QString command;
    int32_t idleS = 0;
    const bool answered = m_Watcher.db->Row(
        QStringLiteral(
            "SELECT COUNT(*), MAX(COMMAND), MAX(TIME) FROM information_schema.PROCESSLIST WHERE ID "
            "= %1;")
            .arg(m_Session),
        {{&count, 4, COLTYPE_INT}, {&command, 0, COLTYPE_TEXT}, {&idleS, 4, COLTYPE_INT}});
    if (Stopping())
        return true;
    if (!answered) {
        // An error the server answered says it is there.
        if (!m_Watcher.db->IsConnectionLost()) {
            m_LastAnsweredMs = SteadyMs();
            return true;
        }
        // Only this question may have been lost: a server that answers a new connection works.
        const int64_t stale = m_Watcher.session;
        DropConnection();
        bool refused = false;
        if (Reconnect(refused)) {
            m_LastAnsweredMs = SteadyMs();
            m_Watcher.db->Exec(QStringLiteral("KILL CONNECTION %1;").arg(stale));
            return true;
        }
        if (refused)
            m_LastAnsweredMs = SteadyMs();
        return Stopping() || !Unanswered();
    }
    m_LastAnsweredMs = SteadyMs();
    if (count <= 0) {
        Cut(false);
        return false;
    }
    // The session idles while its statement waits for the answer: the request or its answer was
    // lost between the two, and the wait would never end.
    const bool lostOnTheWay = command.compare(QStringLiteral("Sleep"), Qt::CaseInsensitive) == 0 &&
                              idleS >= m_BoundS && m_Watched.ExchangeWaitedMs() >= int64_t(m_BoundS) * 1000;
    if (lostOnTheWay) {
        Cut(true);
        return false;
    }
    return true;
}

bool ServerLongWorkWatch::Unanswered() {
    const int64_t now = SteadyMs();
    const int64_t boundMs = int64_t(m_BoundS) * 1000;
    // The watched session went with the server's last run.
    if (m_bServerRestarted) {
        Cut(false);
        return true;
    }
    if (now - m_LastAnsweredMs < boundMs)
        return false;
    // Only other servers of a pool answer: the work waits as it would unwatched, each statement
    // for the bound.
    if (now - m_OtherAnsweredMs < boundMs && m_Watched.ExchangeWaitedMs() < boundMs)
        return false;
    Cut(false);
    return true;
}

int64_t ServerLongWorkWatch::LeftMs() const {
    return m_LastAnsweredMs + int64_t(m_BoundS) * 1000 - SteadyMs();
}

int64_t ServerLongWorkWatch::NextWaitMs() const {
    const int64_t left = LeftMs();
    return left > 0 ? std::min<int64_t>(m_EveryMs, left) : m_EveryMs;
}

bool ServerLongWorkWatch::Reconnect(bool& serverAnswered) {
    serverAnswered = false;
    // A connect that fails ends by the bound since the last answer, not a whole connect wait later.
    const int64_t leftMs = LeftMs();
    const int connectS =
        leftMs > 0 ? int(std::clamp<int64_t>(leftMs / 1000, 1, std::max(1, m_ConnectS))) : m_ConnectS;
    Connection made = m_Connect(serverAnswered, connectS);
    if (!made.db)
        return false;
    // Another server of a pool, or the server started again since, has other sessions under the
    // watched one's id.
    if (!made.run.IsSame(m_Run)) {
        platform::CloseSocket(made.socket);
        serverAnswered = false;
        if (made.run.IsKnown() && made.run.server == m_Run.server)
            m_bServerRestarted = true;
        else
            m_OtherAnsweredMs = SteadyMs();
        return false;
    }
    std::lock_guard<std::mutex> lock(m_StopLock);
    if (m_bStopping) {
        platform::CloseSocket(made.socket);
        return false;
    }
    m_Watcher = std::move(made);
    return true;
}

void ServerLongWorkWatch::DropConnection() {
    std::unique_ptr<DB_MsSql_2008> db;
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        platform::CloseSocket(m_Watcher.socket);
        m_Watcher.socket = -1;
        m_Watcher.session = 0;
        db = std::move(m_Watcher.db);
    }
}

bool ServerLongWorkWatch::KillSession() {
    bool refused = false;
    if (!m_Watcher.db && !Reconnect(refused))
        return false;
    return m_Watcher.db->Exec(QStringLiteral("KILL CONNECTION %1;").arg(m_Session));
}

void ServerLongWorkWatch::Cut(bool kill) {
    // Killed before the work hears of it: the work then drops its connection and this watch.
    const bool killed = kill && KillSession();
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_bKilled = killed;
    }
    platform::ShutSocketReads(m_WatchedSocket);
}
