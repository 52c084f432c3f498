#pragma once

#include "database/server/ServerRun.h"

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
// (KILL), so that its transaction and its locks go with it. Session ids are one server's within one
// run: the watch asks, and kills, only on a connection to the watched one's server and run. Behind a
// balancer a new connection may reach another server of its pool: it is dropped and the watch asks
// for one again; while only other servers answer, the work waits as unwatched work waits, each
// statement for the bound, and nothing is killed.
class ServerLongWorkWatch {
public:
    // A connection of the watch with a duplicate of its socket (owned by the watch), its session
    // id and the server run it reached.
    struct Connection {
        std::unique_ptr<DB_MsSql_2008> db;
        int socket = -1;
        int64_t session = 0;
        ServerRun run;
    };
    // Connects a new watch connection (its reports nowhere), waiting at most connectS for it; none,
    // with serverAnswered set when the server itself refused it, when it cannot be had.
    using Connector = std::function<Connection(bool& serverAnswered, int connectS)>;

    // The session of watched (connected) on the server run, whose socket is watchedSocket (a
    // duplicate, owned by the watch from here on), is watched every everyMs through connections
    // that connect makes, each waiting at most connectS; boundS is how long a session may idle
    // while its statement waits, and how long the server may answer nothing. Null, nothing left
    // running, without a socket or a known run.
    static std::unique_ptr<ServerLongWorkWatch> Start(const DB_MsSql_2008& watched, int64_t session,
                                                      const ServerRun& run, int watchedSocket,
                                                      Connector connect, int connectS, int everyMs,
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
    // The session id of db's own session and the server run it reached; false without the id (the
    // run is then unknown too).
    static bool ReadServerRun(DB_MsSql_2008& db, int64_t& session, ServerRun& run);

private:
    ServerLongWorkWatch(const DB_MsSql_2008& watched, int64_t session, const ServerRun& run,
                        int watchedSocket, Connector connect, int connectS, int everyMs, int boundS);
    void Run();
    // One look at the session; false once the watch ended its work.
    bool Check();
    // Cuts the work when the server answered nothing for the bound, or, while only other servers
    // answered, when its statement waited the bound; at once once the server answered in a new run.
    bool Unanswered();
    // How long the watch waits before it looks again: at most until the bound since the last answer.
    // What is left of the bound since the last answer; negative once it has run out.
    int64_t LeftMs() const;
    int64_t NextWaitMs() const;
    // A new connection for the watch, to the watched server run, in place of the one it has; false
    // without one, serverAnswered set when the server refused it.
    bool Reconnect(bool& serverAnswered);
    void DropConnection();
    bool KillSession();
    // The watched connection's statement ends; killing first ends the session on the server.
    void Cut(bool kill);
    bool Stopping();

    const DB_MsSql_2008& m_Watched;
    const int64_t m_Session;
    const ServerRun m_Run;
    int m_WatchedSocket = -1;
    Connector m_Connect;
    const int m_ConnectS;
    const int m_EveryMs;
    const int m_BoundS;
    // When the watched server last answered the watch, and when another server did (steady clock,
    // ms; 0 never).
    int64_t m_LastAnsweredMs = 0;
    int64_t m_OtherAnsweredMs = 0;
    // Set once the watched server answered in a new run.
    bool m_bServerRestarted = false;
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
