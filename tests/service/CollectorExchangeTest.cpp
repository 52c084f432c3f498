// Requests that the hub forwards to collectors: each collector's exchange waits only for that
// collector, and a collector that stops is not asked at all.
#include "service/ServiceHarness.h"

#include <future>

using servicetest::Console;
using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

struct Timed {
    ServiceMessage reply;
    bool sent = false;
    qint64 ms = 0;
};

// Not through the exchange lock of the test process, which a console of another thread holds
// while it waits.
Timed Ask(Console& console, const QString& command, const QString& db = QString()) {
    QElapsedTimer timer;
    timer.start();
    Timed timed;
    timed.reply = ServiceMessage(command);
    if (!db.isEmpty())
        timed.reply["db"] = db;
    timed.sent = SendServiceMessage(console.socket(), timed.reply) &&
                 ReceiveServiceMessage(console.socket(), timed.reply, kConsoleReplyWaitMs);
    timed.ms = timer.elapsed();
    return timed;
}

} // namespace

// A collector that takes requests and answers none ("Hushed") beside one that answers
// ("Brisk"): while a console waits for the first, another console's requests for the second and
// for the service itself are answered at once; and once the first is to stop, a request for it
// is answered at once with the reason, not after the stop's wait for its reply.
TEST(CollectorExchangeTest, ASilentCollectorHoldsUpNeitherAnotherDatabaseNorARequestAtItsStop) {
    ServiceRoot root;
    root.WriteIni();
    const QByteArray status = "{\"state\": \"waiting\"}";
    for (const char* db : {"Hushed", "Brisk"}) {
        SetBehaviour(QString::fromLatin1(db), "");
        servicetest::SetStatus(QString::fromLatin1(db), status);
    }
    WriteDbIni("[Hushed]\nMode=continue\n[Brisk]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    Console console(root.port());
    ASSERT_TRUE(console.ok());
    // Both registered and bound to their records.
    for (const QString& db : {QStringLiteral("Hushed"), QStringLiteral("Brisk")})
        ASSERT_TRUE(WaitUntil(
            [&] {
                return Ask(console, QStringLiteral("dbinfo"), db).reply.Get("result_info") ==
                       QString::fromUtf8(status);
            },
            5000));
    SetBehaviour(QStringLiteral("Hushed"), "silent=1\n");

    const int asked = servicetest::CountRecords(QStringLiteral("Hushed"), "req INFO");
    auto waiting = std::async(std::launch::async, [&] {
        Console other(root.port());
        return Ask(other, QStringLiteral("dbinfo"), QStringLiteral("Hushed"));
    });
    ASSERT_EQ(servicetest::CountRecordsWithin(QStringLiteral("Hushed"), "req INFO", asked + 1, 5000),
              asked + 1);
    const Timed brisk = Ask(console, QStringLiteral("dbinfo"), QStringLiteral("Brisk"));
    EXPECT_TRUE(brisk.sent);
    EXPECT_EQ(brisk.reply.Get("result_info"), QString::fromUtf8(status));
    EXPECT_LT(brisk.ms, 2000);
    const Timed version = Ask(console, QStringLiteral("ver"));
    EXPECT_TRUE(version.sent && version.reply.IsResultOk());
    EXPECT_LT(version.ms, 2000);

    // The stop has to wait for the exchange that waits, and then for its own reply.
    EXPECT_TRUE(Ask(console, QStringLiteral("stop"), QStringLiteral("Hushed")).reply.IsResultOk());
    const struct {
        const char* command;
        const char* error;
    } kCases[] = {
        {"dbinfo", "info db:'Hushed' collector is stopping"},
        {"downloaddatanow", "downloaddatanow db:'Hushed' collector is stopping"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.command);
        const Timed stopping = Ask(console, QString::fromLatin1(c.command), QStringLiteral("Hushed"));
        EXPECT_TRUE(stopping.sent);
        EXPECT_FALSE(stopping.reply.IsResultOk());
        EXPECT_EQ(stopping.reply.Get("result_info"), QString::fromLatin1(c.error));
        EXPECT_LT(stopping.ms, 2000);
    }

    // The first console's request ends at the collector reply time, as an error.
    const Timed hushed = waiting.get();
    EXPECT_TRUE(hushed.sent);
    EXPECT_FALSE(hushed.reply.IsResultOk()) << hushed.reply.ToText().toStdString();
    EXPECT_GE(hushed.ms, kCollectorReplyWaitMs - 500);
    EXPECT_LT(hushed.ms, kCollectorReplyWaitMs + 3000);
    // The stop still waits for its own reply, which never comes: the service's end need not.
    for (pid_t pid : root.CollectorPids())
        ::kill(pid, SIGKILL);
}
