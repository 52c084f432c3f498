// Whatever listens on the service port may send the collector frames nested past any document
// of ours, or stop reading: the collector drops that connection, registers again and answers on.
#include "collector/CollectorHarness.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <csignal>

using collectortest::CollectorRoot;
using collectortest::FakeService;

namespace {

// The collector of a database "Plant", registered with the service the test plays.
class HostileService : public ::testing::Test {
protected:
    void SetUp() override {
        root.WriteServiceIni();
        const QString vxb = data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600")});
        ASSERT_TRUE(service.Listen());
        process = root.RunCollector({QStringLiteral("-DB:Plant")});
        ASSERT_TRUE(service.Accept(init));
    }

    CollectorRoot root;
    testsupport::TempFolder data;
    FakeService service{root.port()};
    std::unique_ptr<QProcess> process;
    ServiceMessage init;
};

// Frames nested past any document of ours.
TEST_F(HostileService, DeepFramesCostOnlyTheConnection) {

    std::mt19937 random(55);
    std::vector<std::string> frames = {std::string(1001, '[') + std::string(1001, ']'),
                                       servicetest::NestedJson(1001, random)};
    for (int i = 0; i < 100; ++i)
        frames.push_back(servicetest::NestedJson(65 + static_cast<int>(random() % (5000 - 65 + 1)), random));
    for (const std::string& frame : frames) {
        const std::string bytes = std::to_string(frame.size()) + ';' + frame;
        ASSERT_TRUE(service.SendRaw(bytes));
        ServiceMessage again;
        ASSERT_TRUE(service.Accept(again)) << frame.size();
        EXPECT_EQ(again.Get("command"), QStringLiteral("kx"));
        EXPECT_EQ(again.Get("db"), QStringLiteral("Plant"));
    }
    EXPECT_EQ(process->state(), QProcess::Running);
    ServiceMessage info = service.Ask(QStringLiteral("INFO"));
    ASSERT_TRUE(service.lastOk());
    EXPECT_TRUE(collectortest::ParseJson(info.GetResultInfoUtf8()).isObject());
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
}

// A service that asks and stops reading the replies: the collector's reply waits a bounded
// time, the connection is dropped and the collector registers again; at its stop the end's
// message is the last thing it sends.
TEST_F(HostileService, AServiceThatStopsReadingCostsOnlyTheConnection) {
    ASSERT_TRUE(service.Ask(QStringLiteral("PING")).IsResultOk());

    // Requests until the collector takes no more: it is inside a reply nobody reads.
    ServiceMessage info(QStringLiteral("INFO"));
    const std::string payload = info.ToJson();
    const std::string frame = std::to_string(payload.size()) + ';' + payload;
    QElapsedTimer flooding;
    flooding.start();
    QElapsedTimer refused;
    std::string pending;
    while (flooding.elapsed() < 30000) {
        if (pending.empty())
            pending = frame;
        const ssize_t sent = service.SendRawNoWait(pending);
        if (sent > 0) {
            pending.erase(0, size_t(sent));
            refused.invalidate();
            continue;
        }
        if (!refused.isValid())
            refused.start();
        if (refused.elapsed() > 1000)
            break;
        QThread::msleep(20);
    }
    ASSERT_TRUE(refused.isValid() && refused.elapsed() > 1000) << "the collector read every request";

    // Still open, so that only the collector's own bound can end its reply.
    platform::SocketHandle stalled = service.TakePeer();
    QElapsedTimer again;
    again.start();
    ASSERT_TRUE(service.Accept(init, 8000)) << "no new registration after " << again.elapsed() << " ms";
    RecordProperty("stall_to_registration_ms", int(again.elapsed() + 1000));
    EXPECT_EQ(init.Get("command"), QStringLiteral("kx"));
    ASSERT_TRUE(service.Ask(QStringLiteral("PING")).IsResultOk());

    ::kill(pid_t(process->processId()), SIGTERM);
    ServiceMessage message;
    QString last;
    while (service.Receive(message, 15000))
        last = message.Get("command");
    EXPECT_EQ(last, QString::fromLatin1(kCollectorEndCommand));
    EXPECT_TRUE(service.PeerClosed(1000));
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
    platform::CloseSocket(stalled);
}

} // namespace
