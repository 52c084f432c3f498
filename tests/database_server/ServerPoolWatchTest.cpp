// A database held by two servers, with the same logins, behind a balancer that sends each new
// connection to the next server: session ids are each server's own, so the other server has
// sessions of another program under the very ids of the program's. A healthy long statement ends
// with its result, and a session given up is ended on its own server; no session of the other
// server is ended.
#include "LoopbackProxy.h"
#include "ServerDbSupport.h"
#include "ServerWaitSettings.h"

#include "database/DbTransaction.h"

#include <chrono>
#include <thread>

using namespace servertest;

namespace {

const QString kPoolDb = QStringLiteral("pool_db");
const QString kOtherLogin = QStringLiteral("other");
const QString kOtherPassword = QStringLiteral("other-Pw-5");

std::vector<std::unique_ptr<odbctest::MariaDbServer>>& PoolHeld() {
    static std::vector<std::unique_ptr<odbctest::MariaDbServer>> servers;
    return servers;
}

qint64 PoolMsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

bool PoolWaitFor(const std::function<bool()>& condition, int timeoutMs) {
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (PoolMsSince(start) > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    return true;
}

// An idle session of another program's login, held open while it lives.
class OtherSession {
public:
    explicit OtherSession(int port) {
        const QString text =
            QStringLiteral("DRIVER={MariaDB Unicode};SERVER=127.0.0.1;PORT=%1;UID=%2;PWD=%3;")
                .arg(port)
                .arg(kOtherLogin, kOtherPassword);
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &m_Env);
        SQLSetEnvAttr(m_Env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, m_Env, &m_Dbc);
        m_bOpen = SQL_SUCCEEDED(SQLDriverConnectW(m_Dbc, nullptr, odbctest::MariaDbServer::Wide(text),
                                                  SQL_NTS, nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT));
    }
    ~OtherSession() {
        if (m_bOpen)
            SQLDisconnect(m_Dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, m_Dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, m_Env);
    }
    OtherSession(const OtherSession&) = delete;
    OtherSession& operator=(const OtherSession&) = delete;
    bool IsOpen() const { return m_bOpen; }

private:
    SQLHENV m_Env = SQL_NULL_HENV;
    SQLHDBC m_Dbc = SQL_NULL_HDBC;
    bool m_bOpen = false;
};

// The id the server gives the connection after the one this reads it on.
int64_t NextSessionId(int port) {
    const QStringList id = ServerColumn(port, kPoolDb, QStringLiteral("SELECT CONNECTION_ID()"));
    return id.size() == 1 ? id[0].toLongLong() + 1 : -1;
}

} // namespace

class ServerPoolWatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The client library's default port stays the shared server's.
        const QByteArray defaultPort = qgetenv("MYSQL_TCP_PORT");
        for (int i = 0; i < 2 && s_Error.isEmpty(); ++i) {
            auto server = std::make_unique<odbctest::MariaDbServer>();
            if (!server->Start(s_Error))
                break;
            auto db = ServerDbObject(server->Port(), kPoolDb, nullptr);
            if (!db->CreateOnServer() || !db->CreateNewSchema(nullptr) || !db->InitNewDatabase() ||
                !server->Admin({QStringLiteral("CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2'")
                                    .arg(kOtherLogin, kOtherPassword)},
                               &s_Error)) {
                s_Error += QStringLiteral(" (the pool's database could not be made)");
                break;
            }
            db->CloseDatabase();
            PoolHeld().push_back(std::move(server));
        }
        if (defaultPort.isEmpty())
            qunsetenv("MYSQL_TCP_PORT");
        else
            qputenv("MYSQL_TCP_PORT", defaultPort);
    }
    static void TearDownTestSuite() { PoolHeld().clear(); }

    void SetUp() override {
        if (PoolHeld().size() < 2)
            GTEST_SKIP() << "no pool of two servers: " << s_Error.toStdString();
        PoolHeld()[0]->NameDriver(true);
        proxy =
            std::make_unique<LoopbackProxy>(std::vector<int>{PoolHeld()[0]->Port(), PoolHeld()[1]->Port()});
        ASSERT_GT(proxy->Port(), 0);
    }
    void TearDown() override {
        proxy.reset();
        if (!PoolHeld().empty())
            PoolHeld()[0]->NameDriver(false);
    }

    static int OtherPort(int port) {
        return port == PoolHeld()[0]->Port() ? PoolHeld()[1]->Port() : PoolHeld()[0]->Port();
    }

    // The other login's sessions on the server other, open under the ids that the next connection to
    // the server own gets and the ones around it: the ids of other go past those of own first.
    void OpenOtherSessions(int own, int other) {
        int64_t next = NextSessionId(own);
        int64_t otherNext = NextSessionId(other);
        while (otherNext > 0 && otherNext < next + 2)
            otherNext = NextSessionId(other);
        for (int i = 0; i < 20; ++i) {
            others.push_back(std::make_unique<OtherSession>(other));
            ASSERT_TRUE(others.back()->IsOpen());
        }
        while (next > 0 && next < otherNext + 8)
            next = NextSessionId(own);
        ASSERT_GT(next, 0);
    }

    QStringList OtherSessionIds(int port) {
        return ServerColumn(port, kPoolDb,
                            QStringLiteral("SELECT ID FROM information_schema.PROCESSLIST WHERE USER = '%1' "
                                           "ORDER BY ID")
                                .arg(kOtherLogin));
    }

    std::string Reports() const {
        std::string all;
        for (const QString& r : sink.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all + sink.Log();
    }

    static inline QString s_Error;
    std::unique_ptr<LoopbackProxy> proxy;
    std::vector<std::unique_ptr<OtherSession>> others;
    LoggingSink sink;
};

TEST_F(ServerPoolWatch, TheWatchAndTheEndOfASessionReachOnlyTheSessionsOwnServer) {
    const ShortServerWaits waits(2);
    const LongWorkWaits longWaits(3);
    enum class Work { HealthyLongStatement, UsersActionGivenUp };
    for (const Work work : {Work::HealthyLongStatement, Work::UsersActionGivenUp}) {
        SCOPED_TRACE(work == Work::HealthyLongStatement ? "a healthy long statement"
                                                        : "a user's action given up");
        sink.reports.clear();
        others.clear();
        // Long work connects again: its session is the second connection's.
        const int first = proxy->NextServerPort();
        const int own = work == Work::HealthyLongStatement ? OtherPort(first) : first;
        const int other = OtherPort(own);
        ASSERT_NO_FATAL_FAILURE(OpenOtherSessions(own, other));
        const QStringList otherBefore = OtherSessionIds(other);

        auto s = ServerDbObject(proxy->Port(), kPoolDb, &sink);
        ASSERT_TRUE(s->Connect(nullptr, nullptr)) << Reports();
        std::unique_ptr<LongWorkBound> bound;
        if (work == Work::HealthyLongStatement)
            bound = std::make_unique<LongWorkBound>(s.get());
        std::vector<QString> id(1);
        std::vector<QString> port(1);
        ASSERT_EQ(s->QueryArrays(QStringLiteral("SELECT CONNECTION_ID(), @@port"), 1, nullptr, QString(), 0,
                                 0,
                                 {{id.data(), sizeof(QString), COLTYPE_TEXT},
                                  {port.data(), sizeof(QString), COLTYPE_TEXT}}),
                  1)
            << Reports();
        ASSERT_EQ(port[0].toInt(), own);
        // The other server has a session of the other login under the same id.
        ASSERT_TRUE(otherBefore.contains(id[0])) << id[0].toStdString();

        if (work == Work::HealthyLongStatement) {
            int32_t rows = -1;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(s->Row(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info WHERE SLEEP(6) = 0"),
                               {{&rows, 4, COLTYPE_INT}}))
                << Reports();
            EXPECT_GE(PoolMsSince(start), 5900);
            EXPECT_EQ(rows, 1);
            bound.reset();
            EXPECT_FALSE(s->ConnectionWasLost());
            EXPECT_TRUE(sink.reports.empty()) << Reports();
        } else {
            ASSERT_TRUE(s->BeginTransaction()) << Reports();
            ASSERT_EQ(s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'X'")), 1) << Reports();
            // The connection forwards nothing more: the statement ends as lost and its session,
            // with its transaction, is ended on its own server.
            proxy->HoldAll();
            EXPECT_EQ(s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'Y'")), 0);
            EXPECT_TRUE(s->ConnectionWasLost());
            EXPECT_TRUE(PoolWaitFor(
                [&] {
                    return ServerColumn(own, kPoolDb,
                                        QStringLiteral("SELECT COUNT(*) FROM information_schema.PROCESSLIST "
                                                       "WHERE ID = %1")
                                            .arg(id[0])) == QStringList{QStringLiteral("0")};
                },
                30000));
        }
        EXPECT_EQ(OtherSessionIds(other), otherBefore);
        s->CloseDatabase();
    }
}
