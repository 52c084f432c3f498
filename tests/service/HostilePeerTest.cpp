// Peers that send what no client of ours sends: frames nested past any document, counts
// without their bytes, silence, and more connections than the hub serves at once.
#include "service/ServiceHarness.h"
#include "support/ThreadSanitizerBuild.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <poll.h>
#include <thread>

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
    // Each of the served ones has had the time to read its ten bytes. The waits end on the
    // event; their bounds are for a machine loaded with the whole suite at twice its cores.
    ASSERT_TRUE(WaitUntil([&] { return Taken() >= taken + 200; }, 30000)) << Taken() - taken;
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
    ASSERT_TRUE(WaitUntil([&] { return Threads() <= threads; }, 30000)) << Threads();
    const qint64 after = Kib("VmRSS");
    if (kMeasurable) {
        EXPECT_LT(after - before, 16 * 1024) << before << " KiB before, " << after << " KiB after";
    }
    std::printf("service RSS: %lld KiB before, %lld KiB with 200 held, %lld KiB after\n",
                static_cast<long long>(before), static_cast<long long>(holding),
                static_cast<long long>(after));
    ExpectAnswers();
}

TEST_F(HostilePeer, SilenceEndsAConnectionAndAnIdleConsole) {
    Console idle(m_root.port());
    ASSERT_TRUE(idle.ok());
    // Silent from the start, silent inside a message, and silent between commands.
    QElapsedTimer timer;
    timer.start();
    platform::SocketHandle silent = Connect();
    platform::SocketHandle stalled = Connect();
    ASSERT_EQ(::send(stalled, "20;{", 4, MSG_NOSIGNAL), 4);
    Console stalledConsole(m_root.port());
    ASSERT_TRUE(stalledConsole.ok());
    ASSERT_EQ(::send(stalledConsole.socket(), "20;{", 4, MSG_NOSIGNAL), 4);
    for (platform::SocketHandle socket : {silent, stalled, stalledConsole.socket(), idle.socket()}) {
        EXPECT_GE(MsUntilClosed(socket, 4000), 0);
        EXPECT_GE(timer.elapsed(), 900);
        EXPECT_LT(timer.elapsed(), 3000);
    }
    EXPECT_TRUE(m_root.WaitForLog(QStringLiteral("console silent for 1 s, closed"), 2000));
    // A console that speaks within the idle time stays.
    Console talking(m_root.port());
    ASSERT_TRUE(talking.ok());
    for (int i = 0; i < 6; ++i) {
        EXPECT_TRUE(talking.Send(QStringLiteral("help")).IsResultOk()) << i;
        QThread::msleep(400);
    }
    platform::CloseSocket(silent);
    platform::CloseSocket(stalled);
}

namespace {

// Connections of another client process: a child that opens them (as consoles or silent) and
// holds them until it is ended.
class PeerProcess {
public:
    PeerProcess(int port, int connections, bool consoles) {
        ServiceMessage init(QStringLiteral("console"));
        const QByteArray frame = Frame(init.ToJson());
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::close(ready[0]);
            int opened = 0;
            for (int i = 0; i < connections; ++i) {
                const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
                sockaddr_in address{};
                address.sin_family = AF_INET;
                address.sin_port = htons(static_cast<uint16_t>(port));
                address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
                if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
                    continue;
                if (consoles) {
                    char reply[512];
                    if (::send(fd, frame.constData(), frame.size(), MSG_NOSIGNAL) != frame.size() ||
                        ::recv(fd, reply, sizeof reply, 0) <= 0)
                        continue;
                }
                ++opened;
            }
            const char count = static_cast<char>(opened);
            (void)!::write(ready[1], &count, 1);
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        char count = 0;
        if (m_pid > 0 && ::read(ready[0], &count, 1) == 1)
            m_opened = count;
        ::close(ready[0]);
    }
    ~PeerProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int opened() const { return m_opened; }

private:
    pid_t m_pid = -1;
    int m_opened = 0;
};

} // namespace

namespace {

// Connections of another client process that keep up a flood: each connection is opened again
// whenever the hub closes it, until the process is ended. Silent ones send nothing; trickling
// ones send one byte of a frame that never ends at each interval, as a first message or as a
// console's command; bursting ones send one whole frame each (as a first message, or as a
// console's command after its init) and the process ends once the hub has closed all of them.
class FloodProcess {
public:
    enum class Kind { Silent, TrickleFirst, TrickleConsole, Burst };

    FloodProcess(int port, Kind kind, int connections, int intervalMs = 1000, int frameBytes = 0) {
        const QByteArray init = Frame(ServiceMessage(QStringLiteral("console")).ToJson());
        const std::string pad(static_cast<size_t>(std::max(0, frameBytes - 64)), 'p');
        // Half of a burst as first messages, half as commands of consoles.
        // Each ends its console with "exit", so that the hub closes the connection.
        const QByteArray bye = Frame(ServiceMessage(QStringLiteral("exit")).ToJson());
        const QByteArray first = Frame("{\"command\":\"console\",\"pad\":\"" + pad + "\"}") + bye;
        const QByteArray command = init + Frame("{\"command\":\"" + pad + "\"}") + bye;
        const QByteArray trickle = "99999;{\"command\":\"";
        std::vector<int> fds(static_cast<size_t>(connections), -1);
        std::vector<qsizetype> sent(fds.size(), 0);
        std::vector<pollfd> polled;
        polled.reserve(fds.size());
        char scratch[65536];
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid != 0) {
            ::close(ready[1]);
            char count = 0;
            if (m_pid > 0 && ::read(ready[0], &count, 1) == 1)
                m_opened = count;
            ::close(ready[0]);
            return;
        }
        ::close(ready[0]);
        auto open = [&](size_t i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(static_cast<uint16_t>(port));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
                ::close(fd);
                return false;
            }
            if (kind == Kind::TrickleConsole) {
                timeval wait{3, 0};
                ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
                if (::send(fd, init.constData(), init.size(), MSG_NOSIGNAL) != init.size() ||
                    ::recv(fd, scratch, sizeof scratch, 0) <= 0) {
                    ::close(fd);
                    return false;
                }
            }
            // A trickle begins at once: the connection is inside a frame from the start.
            sent[i] = kind == Kind::TrickleFirst || kind == Kind::TrickleConsole
                          ? ::send(fd, trickle.constData(), 1, MSG_NOSIGNAL) == 1
                          : 0;
            ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
            fds[i] = fd;
            return true;
        };
        int opened = 0;
        for (size_t i = 0; i < fds.size(); ++i)
            opened += open(i) ? 1 : 0;
        const char count = static_cast<char>(opened);
        (void)!::write(ready[1], &count, 1);
        ::close(ready[1]);
        const QByteArray& burst = first;
        timespec last{};
        ::clock_gettime(CLOCK_MONOTONIC, &last);
        for (;;) {
            polled.clear();
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0)
                    continue;
                const QByteArray& frame = kind != Kind::Burst ? trickle : i % 2 ? command : burst;
                const bool more = kind == Kind::Burst && sent[i] < frame.size();
                polled.push_back({fds[i], static_cast<short>(POLLIN | (more ? POLLOUT : 0)), 0});
            }
            if (kind == Kind::Burst && polled.empty())
                ::_exit(0);
            ::poll(polled.data(), polled.size(), 50);
            size_t at = 0;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0)
                    continue;
                const pollfd& p = polled[at++];
                const QByteArray& frame = kind != Kind::Burst ? trickle : i % 2 ? command : burst;
                if (p.revents & POLLOUT) {
                    const ssize_t n = ::send(fds[i], frame.constData() + sent[i],
                                             static_cast<size_t>(frame.size() - sent[i]), MSG_NOSIGNAL);
                    sent[i] += n > 0 ? n : 0;
                }
                if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
                    const ssize_t n = ::recv(fds[i], scratch, sizeof scratch, 0);
                    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
                        ::close(fds[i]);
                        fds[i] = -1;
                    }
                }
            }
            timespec now{};
            ::clock_gettime(CLOCK_MONOTONIC, &now);
            if ((now.tv_sec - last.tv_sec) * 1000 + (now.tv_nsec - last.tv_nsec) / 1000000 < intervalMs)
                continue;
            last = now;
            if (kind == Kind::Burst)
                continue;
            for (size_t i = 0; i < fds.size(); ++i) {
                if (fds[i] < 0) {
                    open(i);
                } else if (kind != Kind::Silent && sent[i] < trickle.size()) {
                    if (::send(fds[i], trickle.constData() + sent[i], 1, MSG_NOSIGNAL) == 1)
                        ++sent[i];
                }
            }
        }
    }
    ~FloodProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    int opened() const { return m_opened; }
    // For a burst: true once the process has ended by itself within ms.
    bool Finished(int ms) {
        QElapsedTimer timer;
        timer.start();
        while (m_pid > 0) {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
                m_pid = -1;
                return true;
            }
            if (timer.elapsed() > ms)
                return false;
            QThread::msleep(10);
        }
        return true;
    }

private:
    pid_t m_pid = -1;
    int m_opened = 0;
};

} // namespace

TEST_F(HeldPeer, ConsolesOfOtherProcessesCloseNoConsoleToMakeRoom) {
    // The oldest console, then consoles of four other processes, as many as the whole hub once
    // served.
    Console oldest(m_root.port());
    ASSERT_TRUE(oldest.ok());
    QThread::msleep(20);
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < 4; ++i) {
        peers.push_back(std::make_unique<PeerProcess>(m_root.port(), i < 3 ? 14 : 13, true));
        ASSERT_EQ(peers.back()->opened(), i < 3 ? 14 : 13) << i;
    }
    // A new console gets in beside the old one: each process has places of its own.
    Console newcomer(m_root.port());
    ASSERT_TRUE(newcomer.ok());
    EXPECT_TRUE(newcomer.Send(QStringLiteral("dbinfo"), QStringLiteral("Plant")).IsResultOk());
    EXPECT_TRUE(oldest.Send(QStringLiteral("help")).IsResultOk());
    EXPECT_EQ(m_root.CountLog(QStringLiteral("longest idle console closed")), 0);
    EXPECT_EQ(m_root.CountLog(QStringLiteral("too many connections")), 0);
}

TEST_F(HeldPeer, OneProcessHoldsOnlyItsShare) {
    // Silent connections of one process: past its share the next one is closed at once.
    PeerProcess silent(m_root.port(), 17, false);
    ASSERT_EQ(silent.opened(), 17);
    ASSERT_TRUE(m_root.WaitForLog(QStringLiteral("too many connections (16), closed"), 3000));
    PeerProcess more(m_root.port(), 1, false);
    ASSERT_EQ(more.opened(), 1);
    std::vector<std::unique_ptr<Console>> consoles;
    for (int i = 0; i < 16; ++i) {
        consoles.push_back(std::make_unique<Console>(m_root.port()));
        ASSERT_TRUE(consoles.back()->ok()) << i;
        QThread::msleep(5);
    }
    // The test's 17th console takes the place of its own longest idle one, no other's.
    Console seventeenth(m_root.port());
    ASSERT_TRUE(seventeenth.ok());
    EXPECT_GE(MsUntilClosed(consoles[0]->socket(), 3000), 0);
    for (size_t i = 1; i < consoles.size(); ++i)
        EXPECT_TRUE(consoles[i]->Send(QStringLiteral("help")).IsResultOk()) << i;
    EXPECT_EQ(m_root.CountLog(QStringLiteral("too many connections")), 1);
}

TEST_F(HeldPeer, AConsoleFloodKeepsNoCollectorOut) {
    SetBehaviour(QStringLiteral("Hall"), "");
    // Four processes try to take more places than their share with connections that never
    // speak: those past it are closed at once, and a console of another process is answered.
    std::vector<std::unique_ptr<PeerProcess>> peers;
    for (int i = 0; i < 4; ++i)
        peers.push_back(std::make_unique<PeerProcess>(m_root.port(), 17, false));
    ASSERT_TRUE(
        WaitUntil([&] { return m_root.CountLog(QStringLiteral("too many connections")) >= 4; }, 5000));
    QElapsedTimer answered;
    answered.start();
    EXPECT_TRUE(OpensConsole());
    EXPECT_LT(answered.elapsed(), 500);
    // A collector that starts now registers within its normal time.
    QElapsedTimer timer;
    timer.start();
    QProcess collector;
    collector.start(m_root.collector(), {QStringLiteral("-DB:Hall")});
    ASSERT_TRUE(collector.waitForStarted(5000));
    ASSERT_TRUE(m_root.WaitForLog(QStringLiteral(" - kx:Hall"), 5000))
        << qPrintable(m_root.LogText().right(2000));
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_FALSE(m_root.LogText().contains(
        QStringLiteral("kx:Hall, pid:%1 -- not a collector").arg(collector.processId())));
    // A freed place is taken again at once, and the collector answers through it.
    peers.clear();
    QElapsedTimer freed;
    freed.start();
    ASSERT_TRUE(WaitUntil([&] { return OpensConsole(); }, 8000));
    EXPECT_LT(freed.elapsed(), 2500);
    Console console(m_root.port());
    EXPECT_TRUE(console.Send(QStringLiteral("dbinfo"), QStringLiteral("Hall")).IsResultOk());
    collector.kill();
    collector.waitForFinished(5000);
}

TEST_F(HostilePeer, ShortConsolesOneAfterAnotherAreAllAnswered) {
    int answered = 0;
    for (int i = 0; i < 500; ++i) {
        Console console(m_root.port());
        answered += console.ok() && console.Send(QStringLiteral("ver")).IsResultOk() ? 1 : 0;
    }
    EXPECT_EQ(answered, 500);
    EXPECT_EQ(m_root.CountLog(QStringLiteral("too many connections")), 0);
}

TEST_F(HostilePeer, FramesPastTheLimitAreRefusedAndBarelyLogged) {
    ExpectAnswers();
    const qint64 before = Kib("VmRSS");
    const qint64 logBefore = QFileInfo(m_root.log()).size();
    // Frames of 9.5 MB on as many connections as one client may hold, as first messages and
    // as consoles' commands, sent from threads so that the hub meets them at once.
    constexpr int kFrames = 16;
    const std::string big(9500000 - 20, 'x');
    const std::string payload = "{\"command\":\"" + big + "\"}";
    const QByteArray frame = Frame(payload);
    std::vector<std::thread> senders;
    std::atomic<int> closed{0};
    for (int i = 0; i < kFrames; ++i)
        senders.emplace_back([&, i] {
            platform::SocketHandle socket = Connect();
            if (i % 2) {
                ServiceMessage init(QStringLiteral("console"));
                if (!ExchangeServiceMessage(socket, init))
                    return;
            }
            // The hub closes on the unread rest: the send or the next receive fails.
            ::send(socket, frame.constData(), frame.size(), MSG_NOSIGNAL);
            timeval wait{5, 0};
            ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
            char byte;
            const ssize_t n = ::recv(socket, &byte, 1, 0);
            closed += n == 0 || (n < 0 && !platform::IsSocketTimeout(errno)) ? 1 : 0;
            platform::CloseSocket(socket);
        });
    // The peak while the frames come.
    qint64 peak = before;
    QElapsedTimer timer;
    timer.start();
    while (closed < kFrames && timer.elapsed() < 20000) {
        peak = std::max(peak, Kib("VmRSS"));
        QThread::msleep(5);
    }
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_EQ(closed.load(), kFrames);
    EXPECT_LT(timer.elapsed(), 10000);
    ASSERT_TRUE(WaitUntil(
        [&] { return m_root.CountLog(QStringLiteral("bytes refused, the limit is")) >= kFrames; }, 5000));
    if (!testsupport::ThreadSanitizerBuild) {
        EXPECT_LT(peak - before, 64 * 1024) << before << " KiB before, peak " << peak << " KiB";
    }
    // Each refusal is one short line.
    EXPECT_LT(QFileInfo(m_root.log()).size() - logBefore, 64 * 1024);
    // Below the limit a long frame is read: a registration without its pid is logged shortened.
    platform::SocketHandle socket = Connect();
    ServiceMessage kx(QStringLiteral("kx"));
    kx["db"] = QString(100000, u'd');
    ASSERT_TRUE(SendServiceMessage(socket, kx));
    EXPECT_GE(MsUntilClosed(socket, 3000), 0);
    platform::CloseSocket(socket);
    ASSERT_TRUE(m_root.WaitForLog(QStringLiteral("cant identify pid"), 2000));
    EXPECT_LT(QFileInfo(m_root.log()).size() - logBefore, 64 * 1024);
    ExpectAnswers();
}

namespace {

// The default time-out between commands, and a frame deadline of one second.
class DeadlinePeer : public HostilePeer {
protected:
    QByteArray TimeoutLine() const override { return "FrameTimeoutSec=1\n"; }
    // One try of a console of the test's own process: its init and a "ver", each answered
    // within 3 s.
    bool ConsoleAnswers() const {
        platform::SocketHandle socket = Connect();
        ServiceMessage init(QStringLiteral("console"));
        ServiceMessage ver(QStringLiteral("ver"));
        const bool ok = SendServiceMessage(socket, init) &&
                        ReceiveServiceMessage(socket, init, 3000, 3000, 0) && init.IsResultOk() &&
                        SendServiceMessage(socket, ver) &&
                        ReceiveServiceMessage(socket, ver, 3000, 3000, 0) && ver.IsResultOk();
        platform::CloseSocket(socket);
        return ok;
    }
};

class FloodedHub : public DeadlinePeer, public ::testing::WithParamInterface<FloodProcess::Kind> {};

} // namespace

TEST_F(DeadlinePeer, AFrameThatTricklesIsClosedAtItsDeadline) {
    // A byte every 200 ms, as a first message and as a console's command.
    const QByteArray trickle = "99999;{\"command\":\"";
    for (bool console : {false, true}) {
        platform::SocketHandle socket = Connect();
        if (console) {
            ServiceMessage init(QStringLiteral("console"));
            ASSERT_TRUE(ExchangeServiceMessage(socket, init));
        }
        QElapsedTimer timer;
        timer.start();
        qint64 closed = -1;
        for (qsizetype i = 0; i < trickle.size() && closed < 0; ++i) {
            ::send(socket, trickle.constData() + i, 1, MSG_NOSIGNAL);
            pollfd pfd{socket, POLLIN, 0};
            char byte;
            if (::poll(&pfd, 1, 200) > 0 && ::recv(socket, &byte, 1, 0) <= 0)
                closed = timer.elapsed();
        }
        platform::CloseSocket(socket);
        EXPECT_GE(closed, 900) << console;
        EXPECT_LT(closed, 2500) << console;
    }
    ExpectAnswers();
}

TEST_P(FloodedHub, ALegitimateConsoleIsAnswered) {
    // 56 connections of 8 processes, each opened again as soon as the hub closes it.
    const int accepted = m_root.CountLog(QStringLiteral(" accepted ..."));
    std::vector<std::unique_ptr<FloodProcess>> flood;
    for (int i = 0; i < 8; ++i)
        flood.push_back(std::make_unique<FloodProcess>(m_root.port(), GetParam(), 7));
    ASSERT_TRUE(
        WaitUntil([&] { return m_root.CountLog(QStringLiteral(" accepted ...")) >= accepted + 56; }, 10000));
    constexpr int kTries = 10;
    int answered = 0;
    for (int i = 0; i < kTries; ++i) {
        answered += ConsoleAnswers() ? 1 : 0;
        QThread::msleep(300);
    }
    EXPECT_GE(answered, kTries * 8 / 10);
    flood.clear();
    ExpectAnswers();
}

std::string FloodName(const ::testing::TestParamInfo<FloodProcess::Kind>& info) {
    switch (info.param) {
    case FloodProcess::Kind::Silent:
        return "Silent";
    case FloodProcess::Kind::TrickleFirst:
        return "TrickleFirst";
    case FloodProcess::Kind::TrickleConsole:
        return "TrickleConsole";
    case FloodProcess::Kind::Burst:
        break;
    }
    return "Burst";
}

INSTANTIATE_TEST_SUITE_P(Floods, FloodedHub,
                         ::testing::Values(FloodProcess::Kind::Silent, FloodProcess::Kind::TrickleFirst,
                                           FloodProcess::Kind::TrickleConsole),
                         FloodName);

TEST_F(DeadlinePeer, ABurstOfFramesBelowTheLimitStaysWithinItsMemory) {
    ExpectAnswers();
    const qint64 before = Kib("VmRSS");
    // The peak resident size counts from here.
    ASSERT_TRUE(testsupport::WriteBytes(QStringLiteral("/proc/%1/clear_refs").arg(m_root.pid()), "5"));
    // 128 frames just under the limit from 8 processes at once.
    std::vector<std::unique_ptr<FloodProcess>> burst;
    for (int i = 0; i < 8; ++i)
        burst.push_back(
            std::make_unique<FloodProcess>(m_root.port(), FloodProcess::Kind::Burst, 16, 1000, 262144));
    for (auto& process : burst)
        EXPECT_TRUE(process->Finished(20000));
    const qint64 peak = Kib("VmHWM");
    std::printf("service RSS: %lld KiB before, peak %lld KiB\n", static_cast<long long>(before),
                static_cast<long long>(peak));
    // AddressSanitizer's allocator keeps freed blocks in its quarantine (256 MiB) instead of
    // handing them back: there the peak measures the sanitizer.
    if (!testsupport::ThreadSanitizerBuild && !testsupport::SanitizerBuild) {
        EXPECT_LT(peak - before, 64 * 1024) << before << " KiB before, peak " << peak << " KiB";
    }
    ExpectAnswers();
}
