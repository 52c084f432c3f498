#pragma once

// The connector's bounds on its waits for the server, shortened while a test's object lives.
#include "database/odbc/OdbcServer.h"

namespace servertest {

// The connections made while it lives wait at most readS for the server: to connect, to answer,
// to take what is sent.
struct ShortServerWaits {
    explicit ShortServerWaits(int readS) { ODBC_Server::SetServerWaitsS(readS, readS, readS); }
    ~ShortServerWaits() {
        ODBC_Server::SetServerWaitsS(ODBC_Server::kServerConnectWaitS, ODBC_Server::kServerReadWaitS,
                                     ODBC_Server::kServerWriteWaitS);
    }
};

// Long work's connections wait at most seconds for the server while it lives.
struct LongWorkWaits {
    explicit LongWorkWaits(int seconds) { ODBC_Server::SetServerLongWorkWaitS(seconds); }
    ~LongWorkWaits() { ODBC_Server::SetServerLongWorkWaitS(ODBC_Server::kServerLongWorkWaitS); }
};

} // namespace servertest
