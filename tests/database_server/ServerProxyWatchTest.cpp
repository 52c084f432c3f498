// Long work on a server reached through a plain loopback TCP proxy, so that the server sees the
// proxy's ports and never the client's: a healthy statement longer than the bound ends with its
// result, also while the server refuses the watch a connection (all taken) and while the watch's
// own connection forwards nothing; a work connection that stops forwarding both ways while the
// server runs ends within the bound, told once, and leaves no transaction on the server; so does
// the start of a transaction on it.
#include "LoopbackProxy.h"
#include "ServerDbSupport.h"
#include "ServerWaitSettings.h"

#include "database/DbTransaction.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace servertest;

namespace {

qint64 ProxyMsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

// Waits at most timeoutMs for the condition, asked every everyMs; whether it came true.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs, int everyMs = 20) {
    const auto start = std::chrono::steady_clock::now();
    while (!condition()) {
        if (ProxyMsSince(start) > timeoutMs)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(everyMs));
    }
    return true;
}

} // namespace

class ServerProxyWatch : public ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        auto made = NewDatabase();
        ASSERT_TRUE(made->InitNewDatabase()) << Reports();
        made->CloseDatabase();
        proxy = std::make_unique<LoopbackProxy>(server->Port());
        ASSERT_GT(proxy->Port(), 0);
    }

    void TearDown() override {
        proxy.reset();
        ServerDbTest::TearDown();
    }

    // The test's database through the proxy, connected with the user's waits.
    std::unique_ptr<DB_MySql> Proxied() {
        auto db = ServerDbObject(proxy->Port(), dbName, &sink);
        EXPECT_TRUE(db->Connect(nullptr, nullptr)) << Reports();
        return db;
    }

    std::unique_ptr<LoopbackProxy> proxy;
};

TEST_F(ServerProxyWatch, AHealthyStatementLongerThanTheBoundEndsWithItsResult) {
    const ShortServerWaits waits(2);
    const LongWorkWaits longWaits(3);
    enum class Watch { Plain, Refused, Held };
    for (const Watch watch : {Watch::Plain, Watch::Refused, Watch::Held}) {
        SCOPED_TRACE(watch == Watch::Plain     ? "plain"
                     : watch == Watch::Refused ? "at max_connections"
                                               : "the watch's connection held");
        sink.reports.clear();
        auto s = Proxied();
        std::vector<std::unique_ptr<DB_MySql>> taking;
        std::thread holder;
        if (watch == Watch::Refused) {
            ASSERT_NO_FATAL_FAILURE(Admin({QStringLiteral("SET GLOBAL max_connections = 10")}));
        }
        {
            const int before = proxy->Accepted();
            const LongWorkBound longWork(s.get());
            ASSERT_TRUE(s->IsConnected()) << Reports();
            if (watch == Watch::Refused) {
                // Every connection the server gives is taken before the watch asks for its own.
                for (int i = 0; i < 20; ++i) {
                    auto other = ServerDbObject(server->Port(), dbName, nullptr);
                    if (!other->Connect(nullptr, nullptr))
                        break;
                    taking.push_back(std::move(other));
                }
                EXPECT_LT(taking.size(), 20u);
            }
            if (watch == Watch::Held)
                holder = std::thread([&] {
                    // The work's connection, then the watch's: once that one asked of its own
                    // session, it forwards nothing more.
                    if (WaitFor([&] { return proxy->Accepted() >= before + 2; }, 5000)) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(150));
                        proxy->Hold(before + 1);
                    }
                });
            int32_t rows = -1;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_TRUE(s->Row(QStringLiteral("SELECT COUNT(*) FROM Tbl_Info WHERE SLEEP(6) = 0"),
                               {{&rows, 4, COLTYPE_INT}}))
                << Reports();
            EXPECT_GE(ProxyMsSince(start), 5900);
            EXPECT_EQ(rows, 1);
        }
        if (holder.joinable())
            holder.join();
        taking.clear();
        if (watch == Watch::Refused) {
            // The server frees the places of the connections closed a moment later.
            ASSERT_TRUE(
                WaitFor([&] { return server->Admin({QStringLiteral("SET GLOBAL max_connections = 151")}); },
                        30000, 100));
        }
        EXPECT_FALSE(s->ConnectionWasLost());
        EXPECT_TRUE(sink.reports.empty()) << Reports();
        s->CloseDatabase();
    }
}

TEST_F(ServerProxyWatch, AConnectionThatForwardsNothingEndsItsWorkAndLeavesNoTransaction) {
    const ShortServerWaits waits(2);
    const LongWorkWaits longWaits(3);
    for (const bool longWork : {true, false}) {
        SCOPED_TRACE(longWork ? "long work" : "a user's action");
        sink.reports.clear();
        auto s = Proxied();
        qint64 waitedMs = 0;
        int result = -1;
        {
            std::unique_ptr<LongWorkBound> bound;
            if (longWork)
                bound = std::make_unique<LongWorkBound>(s.get());
            ASSERT_TRUE(s->BeginTransaction()) << Reports();
            ASSERT_EQ(s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'X'")), 1) << Reports();
            // The work's connection among them, whichever it is.
            proxy->HoldAll();
            const auto start = std::chrono::steady_clock::now();
            result = s->SqlExecute(QStringLiteral("UPDATE Tbl_Info SET OnlineLock = 'Y'"));
            waitedMs = ProxyMsSince(start);
        }
        EXPECT_EQ(result, 0);
        EXPECT_LT(waitedMs, 12000);
        EXPECT_TRUE(s->ConnectionWasLost());
        ASSERT_EQ(sink.reports.size(), 1u) << Reports();
        EXPECT_TRUE(sink.reports[0].startsWith(
            QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(proxy->Port())))
            << Reports();
        // Seen from a connection of its own: the program's transaction is gone, its row lock too.
        EXPECT_TRUE(WaitFor(
            [&] {
                return ServerColumn(server->Port(), dbName,
                                    QStringLiteral("SELECT COUNT(*) FROM information_schema.INNODB_TRX")) ==
                       QStringList{QStringLiteral("0")};
            },
            60000, 500));
        EXPECT_EQ(ServerColumn(server->Port(), dbName, QStringLiteral("SELECT OnlineLock FROM Tbl_Info")),
                  QStringList{QString()});
        s->CloseDatabase();
    }
}

// Long work's transaction begun while its connection forwards nothing: the driver's switch out of
// autocommit waits for the server like a statement, and ends within the bound as a lost connection.
TEST_F(ServerProxyWatch, ATransactionBegunOnAConnectionThatForwardsNothingEndsAsLost) {
    const ShortServerWaits waits(2);
    const LongWorkWaits longWaits(3);
    auto s = Proxied();
    const int before = proxy->Accepted();
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    bool begun = true;
    {
        const LongWorkBound longWork(s.get());
        ASSERT_TRUE(s->IsConnected()) << Reports();
        // The work's connection, then the watch's own.
        ASSERT_TRUE(WaitFor([&] { return proxy->Accepted() >= before + 2; }, 5000));
        proxy->Hold(before);
        const auto start = std::chrono::steady_clock::now();
        std::thread work([&] {
            const bool result = s->BeginTransaction();
            std::lock_guard lock(mutex);
            begun = result;
            done = true;
            ended.notify_all();
        });
        bool endedInTime = false;
        {
            std::unique_lock lock(mutex);
            endedInTime = ended.wait_for(lock, std::chrono::seconds(15), [&] { return done; });
        }
        EXPECT_TRUE(endedInTime);
        EXPECT_LT(ProxyMsSince(start), 12000);
        // A call still waiting gets its answer, so that the test ends.
        proxy->Hold(before, false);
        work.join();
    }
    EXPECT_FALSE(begun);
    EXPECT_TRUE(s->ConnectionWasLost());
    s->CloseDatabase();
}
