#pragma once

#include <QString>

#include <cstdint>
#include <cstdlib>

// The server a connection reached and the run of it, read when it connected: a session id is one
// server's within one run, and behind a balancer or after a restart the same address leads to
// another server or another run.
struct ServerRun {
    // The server's own names of itself: its host name and port.
    QString server;
    // When it started, by its own clock (s since the epoch): its clock at the read less its uptime,
    // both of one statement.
    int64_t startS = 0;

    bool IsKnown() const { return !server.isEmpty() && startS > 0; }
    // A second either way for the server's own rounding.
    bool IsSame(const ServerRun& other) const {
        return IsKnown() && other.IsKnown() && server == other.server &&
               std::llabs(startS - other.startS) <= 1;
    }
};
