#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class DB_MsSql_2008;

// Keeps asking a MySQL or MariaDB server, on a connection of its own, about the session of a
// long-work connection, while that connection waits for its statements without the long-work
// bound: a statement that reads or builds a whole table runs as long as the server works on it.
// The watched connection's socket is shut for reading (its statement, or its next one, ends at
// once as a lost connection) when the server no longer has the session, when the session sits
// idle for the bound while its statement still waits for the answer (the request or its answer
// was lost on the way), and when neither the watch's question nor a new connection is answered
// for the bound. A question that goes unanswered while the server answers a new connection, or a
// server that refuses the watch a connection of its own (all taken), is no loss: the watch goes
// on with the new connection, or keeps asking for one. A session given up is ended on the server
// (KILL), so that its transaction and its locks go with it.
class ServerLongWorkWatch {
public:
    // A connection of the watch with a duplicate of its socket (owned by the watch) and its
    // session id.
    struct Connection {
        std::unique_ptr<DB_MsSql_2008> db;
        int socket = -1;
        int64_t session = 0;
    };
    // Connects a new watch connection (its reports nowhere); none, with serverAnswered set when
    // the server itself refused it, when it cannot be had.
    using Connector = std::function<Connection(bool& serverAnswered)>;

    // The session of watched (connected), whose socket is watchedSocket (a duplicate, owned by the
    // watch from here on), is watched every everyMs through connections that connect makes; boundS
    // is how long a session may idle while its statement waits, and how long the server may
    // answer nothing. Null, nothing left running, without a socket.
    static std::unique_ptr<ServerLongWorkWatch> Start(const DB_MsSql_2008& watched, int64_t session,
                                                      int watchedSocket, Connector connect, int everyMs,
                                                      int boundS);
    // Stops the questions at once, also one that waits for the server.
    ~ServerLongWorkWatch();
    ServerLongWorkWatch(const ServerLongWorkWatch&) = delete;
    ServerLongWorkWatch& operator=(const ServerLongWorkWatch&) = delete;

    // Ends the watched session on the server, waiting at most waitMs for the watch to do it;
    // false when it could not be told.
    bool EndSession(int waitMs);

    // The session id and, over TCP, the client's port the server gives a connection's own
    // session (0 where it gives none, as over a local socket). Behind a proxy or a port mapping
    // that port is the proxy's.
    static bool ReadOwnSession(DB_MsSql_2008& db, int64_t& session, int& clientPort);
    // Whether the server of db has run since sinceMs (steady clock) without a restart: session ids
    // are the server's only within one run.
    static bool ServerRunsSince(DB_MsSql_2008& db, int64_t sinceMs);
    static int64_t NowMs();

private:
    ServerLongWorkWatch(const DB_MsSql_2008& watched, int64_t session, int watchedSocket, Connector connect,
                        int everyMs, int boundS);
    void Run();
    // One look at the session; false once the watch ended its work.
    bool Check();
    // Cuts the work when the server answered nothing for the bound.
    bool Unanswered();
    // A new connection for the watch in place of the one it has; false without one, serverAnswered
    // set when the server refused it.
    bool Reconnect(bool& serverAnswered);
    void DropConnection();
    bool KillSession();
    // The watched connection's statement ends; killing first ends the session on the server.
    void Cut(bool kill);
    bool Stopping();

    const DB_MsSql_2008& m_Watched;
    const int64_t m_Session;
    int m_WatchedSocket = -1;
    Connector m_Connect;
    const int m_EveryMs;
    const int m_BoundS;
    // When the server last answered the watch, and when the watch began (steady clock, ms).
    int64_t m_LastAnsweredMs = 0;
    int64_t m_StartMs = 0;
    Connection m_Watcher;
    // Guards m_Watcher.socket against the destructor's shutdown, and the requests below.
    std::mutex m_StopLock;
    std::condition_variable m_StopSignal;
    bool m_bStopping = false;
    bool m_bKillAsked = false;
    // Set once the session was ended (or found gone), or the watch gave the work up.
    bool m_bDone = false;
    bool m_bKilled = false;
    std::thread m_Thread;
};
