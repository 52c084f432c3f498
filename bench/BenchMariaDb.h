#pragma once

// The private MariaDB server of a benchmark run, started on first use.
#include "tests/odbc/MariaDbServer.h"

#include <memory>

namespace benchdb {

// The run's server; null when it cannot be started.
inline odbctest::MariaDbServer* Server() {
    static std::unique_ptr<odbctest::MariaDbServer> server;
    static bool tried = false;
    if (!tried) {
        tried = true;
        server = std::make_unique<odbctest::MariaDbServer>();
        QString error;
        if (!server->Start(error))
            server.reset();
    }
    return server.get();
}

} // namespace benchdb
