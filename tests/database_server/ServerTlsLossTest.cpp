// An encrypted connection to a server that stops answering (SIGSTOP), outside long work and in
// the middle of a long statement: the driver ends the TLS read with its own error, which is a lost
// connection like any other, told once in plain words within the bound, no driver record shown.
#include "ServerDbSupport.h"
#include "ServerWaitSettings.h"

#include "database/DbTransaction.h"
#include "support/TestSupport.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

using namespace servertest;

namespace {

// A private server with a certificate of its own, for this file's cases.
std::unique_ptr<odbctest::MariaDbServer>& TlsServerHeld() {
    static std::unique_ptr<odbctest::MariaDbServer> server;
    return server;
}

qint64 TlsMsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
        .count();
}

} // namespace

class ServerTlsLoss : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static testsupport::TempFolder certificates;
        const QString openssl =
            odbctest::FindProgram(QStringLiteral("openssl"), {QStringLiteral("/usr/bin")});
        if (openssl.isEmpty()) {
            s_Error = QStringLiteral("openssl is not installed");
            return;
        }
        const QString key = certificates.file(QStringLiteral("key.pem"));
        const QString cert = certificates.file(QStringLiteral("cert.pem"));
        if (odbctest::RunProgram({openssl, QStringLiteral("req"), QStringLiteral("-x509"),
                                  QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                                  QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                                  QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"),
                                  QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1")},
                                 certificates.file(QStringLiteral("openssl.log"))) != 0) {
            s_Error = QStringLiteral("openssl could not make a certificate");
            return;
        }
        // The client library's default port stays the shared server's.
        const QByteArray defaultPort = qgetenv("MYSQL_TCP_PORT");
        auto server = std::make_unique<odbctest::MariaDbServer>();
        server->SetServerArguments(
            {QStringLiteral("--ssl-cert=") + cert, QStringLiteral("--ssl-key=") + key});
        if (server->Start(s_Error) && server->CreateDatabase(QStringLiteral("tls_loss"), &s_Error))
            TlsServerHeld() = std::move(server);
        if (defaultPort.isEmpty())
            qunsetenv("MYSQL_TCP_PORT");
        else
            qputenv("MYSQL_TCP_PORT", defaultPort);
    }
    static void TearDownTestSuite() { TlsServerHeld().reset(); }

    void SetUp() override {
        server = TlsServerHeld().get();
        if (!server)
            GTEST_SKIP() << "no TLS server: " << s_Error.toStdString();
        server->NameDriver(true);
    }
    void TearDown() override {
        if (server)
            server->NameDriver(false);
    }

    std::unique_ptr<DB_MySql> EncryptedObject() {
        auto db = ServerDbObject(server->Port(), QStringLiteral("tls_loss"), &sink);
        db->SetEncrypt(true);
        db->SetTrustCert(true);
        return db;
    }

    std::string Shown() const {
        std::string all;
        for (const QString& r : sink.reports)
            all += "\n  [" + r.toStdString() + "]";
        return all + sink.Log();
    }

    static inline QString s_Error;
    odbctest::MariaDbServer* server = nullptr;
    LoggingSink sink;
};

TEST_F(ServerTlsLoss, AStoppedServerIsToldOnceAsALostConnection) {
    // The waits of the connections, and how long after the stop the loss is told at the latest: a
    // long statement's within its bound, counted from the last answer before the stop.
    struct Case {
        const char* name;
        bool longWork;
        int serverWaitS;
        int longWorkWaitS;
        qint64 toldWithinMs;
    };
    const Case cases[] = {{"outside long work", false, 2, 3, 8000},
                          {"in a long statement", true, 2, 3, 8000},
                          {"in a long statement, a longer bound", true, 6, 10, 10500}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool longWork = c.longWork;
        const ShortServerWaits waits(c.serverWaitS);
        const LongWorkWaits longWaits(c.longWorkWaitS);
        sink.reports.clear();
        auto db = EncryptedObject();
        ASSERT_TRUE(db->Connect(nullptr, nullptr)) << Shown();
        std::unique_ptr<LongWorkBound> bound;
        if (longWork)
            bound = std::make_unique<LongWorkBound>(db.get());
        ASSERT_TRUE(db->IsConnected()) << Shown();
        // Stopped half a second into the statement, until it ended (or a minute passed).
        std::mutex mutex;
        std::condition_variable ended;
        bool done = false;
        std::chrono::steady_clock::time_point stoppedAt{};
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            server->Pause();
            std::unique_lock lock(mutex);
            stoppedAt = std::chrono::steady_clock::now();
            ended.wait_for(lock, std::chrono::seconds(60), [&] { return done; });
            server->Resume();
        });
        const int result = db->SqlExecute(longWork ? QStringLiteral("DO SLEEP(%1)").arg(c.longWorkWaitS * 3)
                                                   : QStringLiteral("DO SLEEP(1)"));
        qint64 toldMs = 0;
        {
            std::lock_guard lock(mutex);
            done = true;
            toldMs = TlsMsSince(stoppedAt);
        }
        ended.notify_all();
        stopper.join();
        bound.reset();
        EXPECT_EQ(result, 0);
        EXPECT_LT(toldMs, c.toldWithinMs);
        EXPECT_TRUE(db->ConnectionWasLost()) << Shown();
        ASSERT_EQ(sink.reports.size(), 1u) << Shown();
        EXPECT_TRUE(sink.reports[0].startsWith(
            QStringLiteral("Database lost connection to the server 127.0.0.1:%1:").arg(server->Port())))
            << Shown();
        EXPECT_FALSE(sink.reports[0].contains(QStringLiteral("Msg stmt"))) << Shown();
        db->CloseDatabase();
    }
}
