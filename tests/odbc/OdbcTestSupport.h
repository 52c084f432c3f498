#pragma once

#include "odbc/MariaDbServer.h"

#include "database/IDbError.h"
#include "database/odbc/OdbcServer.h"

#include <gtest/gtest.h>

#include <QString>

#include <algorithm>
#include <memory>
#include <vector>

namespace odbctest {

inline std::unique_ptr<MariaDbServer>& SharedServerHeld() {
    static std::unique_ptr<MariaDbServer> server;
    return server;
}

// The one server of this test process, started by the first test that needs it; null with
// the reason in error when it cannot be started. Its driver is named for the calling case only.
inline MariaDbServer* SharedServer(QString& error) {
    std::unique_ptr<MariaDbServer>& server = SharedServerHeld();
    static QString startError;
    static bool tried = false;
    if (!tried) {
        tried = true;
        server = std::make_unique<MariaDbServer>();
        if (!server->Start(startError))
            server.reset();
    } else if (server && !server->IsRunning() && !server->Start(startError)) {
        // A test that killed it: the next one gets it back on the same data folder.
        server.reset();
    }
    error = startError;
    if (server)
        server->NameDriver(true);
    return server.get();
}

// At the end of each case the shared server's driver is named no more: the cases after one that
// used the server, in the same process, see the drivers that the test main gives them, none.
class SharedServerDriverForgetting : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override {
        if (const auto& server = SharedServerHeld())
            server->NameDriver(false);
    }
};
inline const bool g_sharedServerDriverForgetting = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedServerDriverForgetting);
    return true;
}();

// Records each report without its time prefix.
class RecordingSink : public IDbError {
public:
    void OutputText(const QString& text) override {
        const qsizetype cut = text.indexOf(QStringLiteral(" - "));
        reports.push_back(cut >= 0 ? text.mid(cut + 3) : text);
    }
    std::vector<QString> reports;
};

// The reports shown (as RecordingSink) and the lines that went to the log.
class LoggingSink : public RecordingSink {
public:
    void LogText(const QString& text) override { logged.push_back(text); }
    bool Logged(const QString& part) const {
        return std::any_of(logged.begin(), logged.end(), [&](const QString& l) { return l.contains(part); });
    }
    std::string Log() const {
        std::string all;
        for (const QString& l : logged)
            all += "\n  {" + l.toStdString() + "}";
        return all;
    }
    std::vector<QString> logged;
};

// The back-end of the tests: the connection text of the private server, and a count of the
// lost-connection calls.
class TestBackend : public ODBC_Server_2008 {
public:
    TestBackend(IDbError* sink, QString connection)
        : ODBC_Server_2008(sink), m_Connection(std::move(connection)) {}
    QString GetConnectionString(HostWindow*) override { return m_Connection; }
    void OnConnectionLost() override { ++lostCalls; }
    int lostCalls = 0;

private:
    QString m_Connection;
};

// The import connections' class, with the same count.
class BaseConnection : public ODBC_Server {
public:
    using ODBC_Server::ODBC_Server;
    void OnConnectionLost() override { ++lostCalls; }
    int lostCalls = 0;
};

inline constexpr const char* kDatabase = "orvex_t";

// A fresh database on the shared server and a connected back-end on it.
class OdbcServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        server = SharedServer(error);
        if (!server)
            GTEST_SKIP() << "MariaDB server could not be started: " << error.toStdString();
        ASSERT_TRUE(server->CreateDatabase(QString::fromLatin1(kDatabase), &error)) << error.toStdString();
        db = std::make_unique<TestBackend>(&sink, ConnectionString());
        ASSERT_TRUE(db->ConnectDefault(nullptr)) << Reports();
        sink.reports.clear();
    }

    QString ConnectionString() const { return server->ConnectionString(QString::fromLatin1(kDatabase)); }

    // Runs statements on the test database outside the code under test.
    void Admin(const QStringList& statements) {
        QString error;
        QStringList all{QStringLiteral("USE %1").arg(QString::fromLatin1(kDatabase))};
        all += statements;
        ASSERT_TRUE(server->Admin(all, &error)) << error.toStdString();
    }

    // One integer a query gives, through the back-end's QueryRow, checked to have worked.
    int32_t QueryInt(const QString& sql) {
        int32_t value = -12345;
        EXPECT_EQ(db->QueryRow(sql, {{&value, 4, COLTYPE_INT}}), 1) << sql.toStdString() << Reports();
        return value;
    }

    std::string Reports() const {
        std::string all;
        for (const QString& r : sink.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all;
    }

    MariaDbServer* server = nullptr;
    LoggingSink sink;
    std::unique_ptr<TestBackend> db;
};

} // namespace odbctest
