#include "database/server/ServerLongWorkWatch.h"

#include "database/server/DB_MsSql_2008.h"
#include "platform/ProcessSockets.h"
#include "platform/TcpSocket.h"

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
    return idOk && portOk && clientPort > 0;
}

std::unique_ptr<ServerLongWorkWatch> ServerLongWorkWatch::Start(DB_MsSql_2008& watched,
                                                                std::unique_ptr<DB_MsSql_2008> watcher,
                                                                int serverPort, int everyMs) {
    int64_t session = 0;
    int watchedPort = 0;
    int64_t watcherSession = 0;
    int watcherPort = 0;
    if (!watcher || !ReadOwnSession(watched, session, watchedPort) ||
        !ReadOwnSession(*watcher, watcherSession, watcherPort))
        return nullptr;
    int watchedSocket = platform::DuplicateTcpSocket(watchedPort, serverPort);
    int watcherSocket = platform::DuplicateTcpSocket(watcherPort, serverPort);
    if (watchedSocket < 0 || watcherSocket < 0) {
        platform::CloseSocket(watchedSocket);
        platform::CloseSocket(watcherSocket);
        return nullptr;
    }
    return std::unique_ptr<ServerLongWorkWatch>(
        new ServerLongWorkWatch(std::move(watcher), watcherSocket, watchedSocket, session, everyMs));
}

ServerLongWorkWatch::ServerLongWorkWatch(std::unique_ptr<DB_MsSql_2008> watcher, int watcherSocket,
                                         int watchedSocket, int64_t session, int everyMs)
    : m_pWatcher(std::move(watcher)), m_WatcherSocket(watcherSocket), m_WatchedSocket(watchedSocket),
      m_Session(session), m_EveryMs(everyMs) {
    m_Thread = std::thread([this] { Run(); });
}

ServerLongWorkWatch::~ServerLongWorkWatch() {
    {
        std::lock_guard<std::mutex> lock(m_StopLock);
        m_bStopping = true;
    }
    m_StopSignal.notify_all();
    // A question waiting for the server ends now, not at the bound.
    platform::ShutSocketReads(m_WatcherSocket);
    m_Thread.join();
    m_pWatcher.reset();
    platform::CloseSocket(m_WatcherSocket);
    platform::CloseSocket(m_WatchedSocket);
}

void ServerLongWorkWatch::Run() {
    const QString sql =
        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = %1;").arg(m_Session);
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_StopLock);
            if (m_StopSignal.wait_for(lock, std::chrono::milliseconds(m_EveryMs),
                                      [this] { return m_bStopping; }))
                return;
        }
        int32_t sessions = -1;
        const bool answered = m_pWatcher->Row(sql, {{&sessions, 4, COLTYPE_INT}});
        {
            std::lock_guard<std::mutex> lock(m_StopLock);
            if (m_bStopping)
                return;
        }
        // An error the server answered says it is there.
        if ((answered && sessions > 0) || (!answered && !m_pWatcher->IsConnectionLost()))
            continue;
        platform::ShutSocketReads(m_WatchedSocket);
        return;
    }
}
