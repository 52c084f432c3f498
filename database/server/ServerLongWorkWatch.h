#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

class DB_MsSql_2008;

// Keeps asking a MySQL or MariaDB server, on a connection of its own, whether the session of a
// long-work connection is still there, while that connection waits for its statements without
// the long-work bound: a statement that reads or builds a whole table runs as long as the
// server works on it. A server that leaves the watch's question unanswered for the bound (the
// watch's own wait for it), or that no longer has the session, gets the watched connection's
// socket shut for reading: its statement, or its next one, ends at once as a lost connection.
class ServerLongWorkWatch {
public:
    // The session of watched (connected) is watched from watcher (connected with the long-work
    // bound as its wait, its reports nowhere): asked every everyMs. Null, nothing left running,
    // when either connection's socket or session cannot be told.
    static std::unique_ptr<ServerLongWorkWatch>
    Start(DB_MsSql_2008& watched, std::unique_ptr<DB_MsSql_2008> watcher, int serverPort, int everyMs);
    // Stops the questions at once, also one that waits for the server.
    ~ServerLongWorkWatch();
    ServerLongWorkWatch(const ServerLongWorkWatch&) = delete;
    ServerLongWorkWatch& operator=(const ServerLongWorkWatch&) = delete;

    // The session id and the client's port the server gives a connection's own session.
    static bool ReadOwnSession(DB_MsSql_2008& db, int64_t& session, int& clientPort);

private:
    ServerLongWorkWatch(std::unique_ptr<DB_MsSql_2008> watcher, int watcherSocket, int watchedSocket,
                        int64_t session, int everyMs);
    void Run();

    std::unique_ptr<DB_MsSql_2008> m_pWatcher;
    int m_WatcherSocket = -1;
    int m_WatchedSocket = -1;
    int64_t m_Session = 0;
    int m_EveryMs = 0;
    std::mutex m_StopLock;
    std::condition_variable m_StopSignal;
    bool m_bStopping = false;
    std::thread m_Thread;
};
