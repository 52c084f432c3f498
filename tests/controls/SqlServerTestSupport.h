#pragma once

// The back-end prototypes of the server database dialogs' tests: two test back-ends
// registered under the type keys of the SQL Server back-ends, whose drivers count as
// installed only while a test says so, and the private MariaDB server of the ODBC tests.
#include "database/DbList.h"
#include "database/sqlite/DB_SQLite.h"
#include "odbc/OdbcTestSupport.h"

#include <atomic>

namespace controlstest {

inline std::atomic<bool>& TestServerDriversInstalled() {
    static std::atomic<bool> installed{false};
    return installed;
}

class TestServerBackend : public DB_SQLite {
public:
    TestServerBackend(const QString& name, IDbError* sink, QString typeKey, QString driver)
        : DB_SQLite(name, sink), m_TypeKey(std::move(typeKey)), m_Driver(std::move(driver)) {}
    QString GetTypeKey() override { return m_TypeKey; }
    QString GetDriverName() override { return m_Driver; }
    bool IsBackendAvailable() override { return TestServerDriversInstalled(); }

private:
    QString m_TypeKey;
    QString m_Driver;
};

// Registers the two test back-ends once a process: the 2008 one on the MariaDB driver of
// the private server, the 2012 one on a driver that no connection uses.
inline void RegisterTestServerBackends() {
    static const bool registered = [] {
        RegisterDbPrototype(DbPrototypeGroup::SqlServer, [](const QString& name, IDbError* sink) -> I_Db* {
            return new TestServerBackend(name, sink, "Sql Server Native Client 10.0", "MariaDB Unicode");
        });
        RegisterDbPrototype(DbPrototypeGroup::SqlServer, [](const QString& name, IDbError* sink) -> I_Db* {
            return new TestServerBackend(name, sink, "Sql Server Native Client 11.0", "Test Driver 11");
        });
        return true;
    }();
    (void)registered;
}

// While it lives the test drivers count as installed.
class ScopedTestDrivers {
public:
    ScopedTestDrivers() { TestServerDriversInstalled() = true; }
    ~ScopedTestDrivers() { TestServerDriversInstalled() = false; }
};

} // namespace controlstest
