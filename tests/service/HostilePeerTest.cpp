// Peers that send what no client of ours sends: frames nested past any document, counts
// without their bytes, silence, and more connections than the hub serves at once.
#include "service/ServiceHarness.h"
#include "support/ThreadSanitizerBuild.h"

#include <QDir>

using servicetest::Console;
using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

const QByteArray kStatus = "{\"state\": \"waiting\", \"last_download\": \"20261227_101010\"}";

// A service with the stand-in collector of "Plant" registered, its connections ending after
// one second of silence.
class HostilePeer : public ::testing::Test {
protected:
    virtual QByteArray TimeoutLine() const { return "ConnectionTimeoutSec=1\n"; }
    void SetUp() override {
        m_root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\n" + TimeoutLine());
        servicetest::SetStatus(QStringLiteral("Plant"), kStatus);
        SetBehaviour(QStringLiteral("Plant"), "");
        WriteDbIni("[Plant]\nMode=continue\n");
        ASSERT_TRUE(m_root.StartAndListen());
        ASSERT_TRUE(m_root.WaitForLog(QStringLiteral(" - kx:Plant"), 5000));
    }

    // ver, dblist and dbinfo on a new console, each answered as usual.
    void ExpectAnswers() {
        ASSERT_EQ(m_root.process().state(), QProcess::Running);
        Console console(m_root.port());
        ASSERT_TRUE(console.ok());
        EXPECT_TRUE(console.Send(QStringLiteral("ver")).IsResultOk());
        const std::vector<DbListEntry> list =
            ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8());
        ASSERT_EQ(list.size(), 1u);
        EXPECT_EQ(list[0].state, "running");
        EXPECT_EQ(console.Send(QStringLiteral("dbinfo"), QStringLiteral("Plant")).Get("result_info"),
                  QString::fromUtf8(kStatus));
    }

    platform::SocketHandle Connect() const {
        platform::SocketHandle socket = platform::kInvalidSocket;
        EXPECT_TRUE(ConnectServiceSocket(QStringLiteral("127.0.0.1"), m_root.port(), socket));
        return socket;
    }
    // Whether the hub lets a new console in; a refusal shows at once, with no wait for the
    // closed peer.
    bool OpensConsole() const {
        platform::SocketHandle socket = Connect();
        ServiceMessage init(QStringLiteral("console"));
        const bool ok = SendServiceMessage(socket, init) &&
                        ReceiveServiceMessage(socket, init, 3000, 3000, 0) && init.IsResultOk();
        platform::CloseSocket(socket);
        return ok;
    }
    // Milliseconds until the hub closes the connection; -1 when it is still open after ms.
    static qint64 MsUntilClosed(platform::SocketHandle socket, int ms) {
        QElapsedTimer timer;
        timer.start();
        timeval wait{ms / 1000, (ms % 1000) * 1000};
        ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char byte;
        return ::recv(socket, &byte, 1, 0) == 0 ? timer.elapsed() : -1;
    }
    qint64 Kib(const char* key) const {
        const QByteArray status = testsupport::ReadBytes(QStringLiteral("/proc/%1/status").arg(m_root.pid()));
        const qsizetype at = status.indexOf(QByteArray(key) + ':');
        return at < 0 ? -1 : status.mid(at + qstrlen(key) + 1).trimmed().split(' ').value(0).toLongLong();
    }
    int Threads() const {
        return QDir(QStringLiteral("/proc/%1/task").arg(m_root.pid()))
            .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
            .size();
    }

    ServiceRoot m_root;
};

QByteArray Frame(const std::string& payload) {
    return QByteArray::number(qsizetype(payload.size())) + ';' + QByteArray::fromStdString(payload);
}

// The same with the default time-out, which holds a peer longer than the test looks.
class HeldPeer : public HostilePeer {
protected:
    QByteArray TimeoutLine() const override { return QByteArray(); }
};

} // namespace

TEST_F(HostilePeer, DeepFramesAreRefusedAndTheServiceAnswersOn) {
    std::string array = std::string(1001, '[') + std::string(1001, ']');
    std::string object;
    for (int i = 0; i < 1001; ++i)
        object += "{\"k\":";
    object += "1" + std::string(1001, '}');
    // As the first message, and as a console's command.
    for (const std::string& deep : {array, object}) {
        for (bool console : {false, true}) {
            platform::SocketHandle socket = Connect();
            if (console) {
                ServiceMessage init(QStringLiteral("console"));
                ASSERT_TRUE(ExchangeServiceMessage(socket, init));
            }
            const QByteArray frame = Frame(deep);
            ASSERT_EQ(::send(socket, frame.constData(), frame.size(), MSG_NOSIGNAL), frame.size());
            EXPECT_GE(MsUntilClosed(socket, 3000), 0);
            platform::CloseSocket(socket);
            ExpectAnswers();
        }
    }
    std::mt19937 random(55);
    for (int i = 0; i < 100; ++i) {
        const int depth = 65 + static_cast<int>(random() % (5000 - 65 + 1));
        platform::SocketHandle socket = Connect();
        const QByteArray frame = Frame(servicetest::NestedJson(depth, random));
        ASSERT_EQ(::send(socket, frame.constData(), frame.size(), MSG_NOSIGNAL), frame.size());
        EXPECT_GE(MsUntilClosed(socket, 3000), 0) << depth;
        platform::CloseSocket(socket);
    }
    ExpectAnswers();
    // Each refused frame ends its connection, and so does each of the five closed consoles.
    const auto ends = [&] { return m_root.LogText().count(QStringLiteral(" - msg err(")); };
    EXPECT_TRUE(WaitUntil([&] { return ends() >= 104 + 5; }, 5000));
    EXPECT_EQ(ends(), 104 + 5);
}

TEST_F(HeldPeer, CountsWithoutTheirBytesCostNoMemory) {
    // Settled: the collector's registration and a first console are behind it.
    ExpectAnswers();
    const qint64 before = Kib("VmRSS");
    const int threads = Threads();
    ASSERT_GT(before, 0);
    // Every connection the hub has accepted or turned away.
    auto Taken = [&] {
        return m_root.CountLog(QStringLiteral(" accepted ...")) +
               m_root.CountLog(QStringLiteral("too many connections"));
    };
    const int taken = Taken();
    std::vector<platform::SocketHandle> held;
    for (int i = 0; i < 200; ++i) {
        held.push_back(Connect());
        ASSERT_EQ(::send(held.back(), "9999999;{\"command\"", 18, MSG_NOSIGNAL), 18);
    }
    // Each of the served ones has had the time to read its ten bytes.
    ASSERT_TRUE(WaitUntil([&] { return Taken() >= taken + 200; }, 5000)) << Taken() - taken;
    QThread::msleep(200);
    const qint64 holding = Kib("VmRSS");
    // Under ThreadSanitizer every thread carries the sanitizer's own state and stack shadow,
    // some 400 KiB that outlive the thread for a while: there the resident size measures the
    // sanitizer, not the service.
    constexpr bool kMeasurable = !testsupport::ThreadSanitizerBuild;
    if (kMeasurable) {
        EXPECT_LT(holding - before, 64 * 1024) << before << " KiB before, " << holding << " KiB held";
    }
    for (platform::SocketHandle& socket : held)
        platform::CloseSocket(socket);
    ASSERT_TRUE(WaitUntil([&] { return Threads() <= threads; }, 5000)) << Threads();
    const qint64 after = Kib("VmRSS");
    if (kMeasurable) {
        EXPECT_LT(after - before, 16 * 1024) << before << " KiB before, " << after << " KiB after";
    }
    std::printf("service RSS: %lld KiB before, %lld KiB with 200 held, %lld KiB after\n",
                static_cast<long long>(before), static_cast<long long>(holding),
                static_cast<long long>(after));
    ExpectAnswers();
}

TEST_F(HostilePeer, SilenceEndsAConnectionButNotAnIdleConsole) {
    Console idle(m_root.port());
    ASSERT_TRUE(idle.ok());
    // Silent from the start, and silent inside a message.
    QElapsedTimer timer;
    timer.start();
    platform::SocketHandle silent = Connect();
    platform::SocketHandle stalled = Connect();
    ASSERT_EQ(::send(stalled, "20;{", 4, MSG_NOSIGNAL), 4);
    Console stalledConsole(m_root.port());
    ASSERT_TRUE(stalledConsole.ok());
    ASSERT_EQ(::send(stalledConsole.socket(), "20;{", 4, MSG_NOSIGNAL), 4);
    for (platform::SocketHandle socket : {silent, stalled, stalledConsole.socket()}) {
        EXPECT_GE(MsUntilClosed(socket, 4000), 0);
        EXPECT_GE(timer.elapsed(), 900);
        EXPECT_LT(timer.elapsed(), 3000);
    }
    // A console between its commands waits as long as it likes.
    EXPECT_TRUE(idle.Send(QStringLiteral("help")).IsResultOk());
    platform::CloseSocket(silent);
    platform::CloseSocket(stalled);
}

TEST_F(HostilePeer, SixtyFifthConnectionIsClosedAtOnce) {
    std::vector<std::unique_ptr<Console>> consoles;
    for (int i = 0; i < 64; ++i) {
        consoles.push_back(std::make_unique<Console>(m_root.port()));
        ASSERT_TRUE(consoles.back()->ok()) << i;
    }
    platform::SocketHandle extra = Connect();
    const qint64 ms = MsUntilClosed(extra, 3000);
    EXPECT_GE(ms, 0);
    EXPECT_LT(ms, 500);
    platform::CloseSocket(extra);
    ASSERT_TRUE(m_root.WaitForLog(QStringLiteral("too many connections"), 2000));
    EXPECT_EQ(m_root.CountLog(QStringLiteral("too many connections")), 1);
    // The collector's connection is none of the 64: it still answers through each of them.
    for (const auto& console : consoles)
        EXPECT_EQ(console->Send(QStringLiteral("dbinfo"), QStringLiteral("Plant")).Get("result_info"),
                  QString::fromUtf8(kStatus));
    // A collector that registers again is let in beside them.
    const int registrations = m_root.CountLog(QStringLiteral(" - kx:Plant"));
    EXPECT_TRUE(consoles[0]->Send(QStringLiteral("dbcrash"), QStringLiteral("Plant")).IsResultOk());
    ASSERT_TRUE(
        WaitUntil([&] { return m_root.CountLog(QStringLiteral(" - kx:Plant")) > registrations; }, 5000));
    EXPECT_EQ(consoles[1]->Send(QStringLiteral("dbinfo"), QStringLiteral("Plant")).Get("result_info"),
              QString::fromUtf8(kStatus));
    EXPECT_EQ(m_root.CountLog(QStringLiteral("too many connections")), 1);
    // A closed console's place is free at once, not after a wait for the gone peer.
    consoles.pop_back();
    QElapsedTimer freed;
    freed.start();
    ASSERT_TRUE(WaitUntil([&] { return OpensConsole(); }, 8000));
    EXPECT_LT(freed.elapsed(), 2500);
}
