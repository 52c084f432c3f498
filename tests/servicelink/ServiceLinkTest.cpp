#include "online/servicelink/ServiceLink.h"

#include "core/FileUtils.h"
#include "online/servicelink/ServiceProtocol.h"
#include "platform/TcpSocket.h"
#include "service/ServiceHarness.h"
#include "support/ScopedProgramFolder.h"

#include <QElapsedTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

// The link reads service.ini beside the running program, whose folder is this test's own.
class LinkIni {
public:
    explicit LinkIni(int port) {
        EXPECT_TRUE(testsupport::WriteBytes(path(), "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" +
                                                        QByteArray::number(port) + "\n"));
    }
    ~LinkIni() { QFile::remove(path()); }
    static QString path() { return GetModuleFolder() + QStringLiteral("service.ini"); }

private:
    testsupport::ScopedProgramFolder m_folder; // made before path() is first asked
};

} // namespace

// One link per process, started once: the whole life of it in one test.
TEST(ServiceLinkTest, LifeOfTheLink) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\n");
    LinkIni ini(root.port());
    WriteDbIni("[Idle]\nMode=stopped\n[Alpha]\nMode=stopped\n[Beta]\nMode=stopped\n");
    SetBehaviour(QStringLiteral("Alpha"), "");
    SetBehaviour(QStringLiteral("Beta"), "");
    servicetest::SetStatus(QStringLiteral("Alpha"),
                           "{\"state\": \"waiting\", \"last_download\": \"20261227_080910\"}");

    ASSERT_TRUE(StartServiceLink());
    QString error;
    {
        SCOPED_TRACE("no service");
        QThread::msleep(1200);
        EXPECT_FALSE(IsServiceLinkConnected());
        EXPECT_FALSE(IsDbRunning(QStringLiteral("Alpha")));
        QStringList dbs;
        EXPECT_FALSE(GetRunningDbs(dbs));
        QElapsedTimer timer;
        timer.start();
        EXPECT_FALSE(SendStopDb(QStringLiteral("Alpha"), error));
        EXPECT_LT(timer.elapsed(), 100);
        EXPECT_EQ(error, QStringLiteral("service is not connected"));
    }
    {
        SCOPED_TRACE("connects");
        ASSERT_TRUE(root.StartAndListen());
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 3000));
        EXPECT_LT(timer.elapsed(), 1500);
        EXPECT_TRUE(root.WaitForLog(QStringLiteral(" - console"), 1000));
    }
    {
        SCOPED_TRACE("start");
        EXPECT_FALSE(SendStartDb(QStringLiteral("Alpha"), 2, error));
        EXPECT_EQ(error, QStringLiteral("unknown start mode"));
        EXPECT_FALSE(root.LogText().contains(QStringLiteral("start rq")));
        ASSERT_TRUE(SendStartDb(QStringLiteral("Beta"), 0, error)) << error.toStdString();
        ASSERT_TRUE(SendStartDb(QStringLiteral("Alpha"), 1, error)) << error.toStdString();
        ASSERT_TRUE(WaitUntil(
            [] { return IsDbRunning(QStringLiteral("Alpha")) && IsDbRunning(QStringLiteral("Beta")); },
            5000));
        // The service lists a collector as running once it is started; the collector records
        // its arguments and registers on its own time after that.
        ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Alpha"), 5000));
        EXPECT_GE(servicetest::CountRecordsWithin(QStringLiteral("Beta"), "args", 1, 5000), 1);
        EXPECT_EQ(servicetest::CollectorRecords(QStringLiteral("Beta")).value(0),
                  QByteArray("args|-DB:Beta|-MODE:start"));
        QStringList dbs;
        EXPECT_TRUE(GetRunningDbs(dbs));
        EXPECT_EQ(dbs, (QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        EXPECT_FALSE(IsDbStopping(QStringLiteral("Alpha")));

        EXPECT_FALSE(SendStartDb(QStringLiteral("Alpha"), 1, error));
        EXPECT_EQ(error,
                  QStringLiteral(
                      "cmd : start\r\nresult : err\r\ninfo : \r\nstart db:'Alpha' is running already\r\n"));
    }
    {
        SCOPED_TRACE("info");
        DbInfo info;
        ASSERT_TRUE(GetDbInfo(QStringLiteral("Alpha"), info, error));
        EXPECT_EQ(info.state, "waiting");
        EXPECT_EQ(info.lastDownload, "20261227_080910");
        ASSERT_TRUE(GetDbInfo(QStringLiteral("Idle"), info, error));
        EXPECT_TRUE(info.state.empty());
        EXPECT_TRUE(info.lastDownload.empty());
        EXPECT_TRUE(SendDownloadDataNow(QStringLiteral("Alpha"), error));
        EXPECT_TRUE(servicetest::CollectorRecords(QStringLiteral("Alpha")).contains("req DOWNLOADDATANOW"));
    }
    {
        SCOPED_TRACE("command calls of four threads while the link polls");
        std::vector<std::thread> threads;
        std::atomic<int> good{0};
        for (int i = 0; i < 4; ++i)
            threads.emplace_back([&] {
                for (int n = 0; n < 10; ++n) {
                    QString e;
                    DbInfo info;
                    good += GetDbInfo(QStringLiteral("Alpha"), info, e) && info.state == "waiting";
                    good += IsDbRunning(QStringLiteral("Beta"));
                }
            });
        for (auto& t : threads)
            t.join();
        EXPECT_EQ(good, 80);
    }
    {
        SCOPED_TRACE("restart of the service");
        // Beta is stopped for good first: no collector of it comes back to the next service.
        ASSERT_TRUE(SendStopDb(QStringLiteral("Beta"), error)) << error.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return root.CollectorPids().size() == 1; }, 10000));
        EXPECT_EQ(root.Stop(), 0);
        ASSERT_TRUE(WaitUntil([] { return !IsServiceLinkConnected(); }, 3000));
        EXPECT_FALSE(IsDbRunning(QStringLiteral("Alpha")));
        // Beta leaves the database list meanwhile.
        WriteDbIni("[Idle]\nMode=stopped\n[Alpha]\nMode=stopped\n");
        ASSERT_TRUE(root.StartAndListen());
        QElapsedTimer timer;
        timer.start();
        ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 3000));
        EXPECT_LT(timer.elapsed(), 2100);
        // The first poll: the collectors stopped with the old service (Mode continue), the new
        // one finds them still ending or attaches them again; either way the cache follows.
        ASSERT_TRUE(WaitUntil([] { return !IsDbStopping(QStringLiteral("Alpha")); }, 3000));
        // The cache holds what the service lists now, and nothing it no longer lists.
        servicetest::Console console(root.port());
        ASSERT_TRUE(console.ok());
        QStringList listed, cached;
        ASSERT_TRUE(WaitUntil(
            [&] {
                listed.clear();
                for (const DbListEntry& entry :
                     ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8()))
                    if (entry.state == "running")
                        listed.append(QString::fromStdString(entry.name));
                return GetRunningDbs(cached) && cached == listed && !listed.contains(QStringLiteral("Beta"));
            },
            5000))
            << cached.join(u',').toStdString() << " / " << listed.join(u',').toStdString();
        EXPECT_FALSE(IsDbRunning(QStringLiteral("Beta")));
        EXPECT_FALSE(IsDbStopping(QStringLiteral("Beta")));
    }
    {
        SCOPED_TRACE("stop");
        const int ends = root.CountLog(QStringLiteral(" - msg err("));
        StopServiceLink();
        EXPECT_FALSE(IsServiceLinkConnected());
        EXPECT_TRUE(WaitUntil([&] { return root.CountLog(QStringLiteral(" - msg err(")) > ends; }, 7000));
        EXPECT_FALSE(SendStopDb(QStringLiteral("Alpha"), error));
        EXPECT_EQ(error, QStringLiteral("service is not connected"));
    }
}

namespace {

// A service on a free port of loopback that takes the console and answers its polls with an
// empty list, and never answers a start, as one whose start hangs.
class StartNeverAnswered {
public:
    StartNeverAnswered() {
        platform::ListenStage stage{};
        m_listening = platform::ListenTcpSocket("127.0.0.1", 0, stage);
        EXPECT_NE(m_listening, platform::kInvalidSocket);
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(m_listening, reinterpret_cast<sockaddr*>(&address), &length);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] {
            platform::SocketHandle peer = platform::kInvalidSocket;
            while (!m_stop && peer == platform::kInvalidSocket)
                peer = platform::AcceptTcpSocket(m_listening, 50);
            m_peer = peer;
            for (ServiceMessage message;
                 !m_stop && ReceiveServiceMessage(peer, message, kWaitWithoutLimit, 1000, 0);) {
                if (message.Get("command") == QLatin1String("start")) {
                    m_starts++;
                    continue;
                }
                message.SetOk(message.Get("command") == QLatin1String("dblist") ? QStringLiteral("{}")
                                                                                : QStringLiteral("ok"));
                if (!SendServiceMessage(peer, message))
                    break;
            }
            platform::CloseSocket(peer);
        });
    }
    ~StartNeverAnswered() {
        m_stop = true;
        platform::ShutdownSocket(m_peer.load());
        m_thread.join();
        platform::CloseSocket(m_listening);
    }
    int port() const { return m_port; }
    int starts() const { return m_starts; }

private:
    platform::SocketHandle m_listening = platform::kInvalidSocket;
    std::atomic<platform::SocketHandle> m_peer{platform::kInvalidSocket};
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_starts{0};
    int m_port = 0;
    std::thread m_thread;
};

} // namespace

// A start the service takes and never answers: the call gives up at its own bound and says so in
// words, and the link's queries answer at once meanwhile.
TEST(ServiceLinkTest, ACommandTheServiceNeverAnswersEndsAtItsBound) {
    StartNeverAnswered service;
    LinkIni ini(service.port());
    ASSERT_TRUE(StartServiceLink());
    ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 3000));
    std::atomic<bool> asking{true};
    std::atomic<int64_t> slowestQueryMs{0};
    std::thread queries([&] {
        while (asking) {
            QElapsedTimer query;
            query.start();
            (void)IsDbRunning(QStringLiteral("Alpha"));
            QStringList dbs;
            (void)GetRunningDbs(dbs);
            slowestQueryMs = std::max<int64_t>(slowestQueryMs, query.elapsed());
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    QElapsedTimer timer;
    timer.start();
    QString error;
    ServiceCommandEnd end = ServiceCommandEnd::Answered;
    EXPECT_FALSE(SendStartDb(QStringLiteral("Alpha"), 0, error, &end));
    const qint64 took = timer.elapsed();
    asking = false;
    queries.join();
    EXPECT_EQ(service.starts(), 1);
    EXPECT_GE(took, kServiceCommandWaitMs - 100);
    EXPECT_LT(took, kServiceCommandWaitMs + 1000);
    // Told in words, not as the framing's cleared message.
    EXPECT_EQ(error,
              QStringLiteral("the service did not answer within %1 s").arg(kServiceCommandWaitMs / 1000));
    // The request went out: the service may still carry it out.
    EXPECT_EQ(end, ServiceCommandEnd::Unanswered);
    EXPECT_LT(slowestQueryMs.load(), 100);
    // Given up, the connection ends there; the link connects anew by itself.
    EXPECT_FALSE(IsServiceLinkConnected());
    StopServiceLink();
}

// A service computer that takes no connection (here a listener that never accepts, its queue
// full, so the handshake gets no answer): the link's connect ends at its own bound, so the
// window's queries answer meanwhile and the program's stop does not wait for the system's.
TEST(ServiceLinkTest, AConnectNobodyTakesHoldsNeitherTheQueriesNorTheStop) {
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_TRUE(listener >= 0 &&
                ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(listener, 0) == 0 &&
                ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) == 0);
    const int port = ntohs(address.sin_port);
    // Connections until one is not taken within a moment: the queue is full from there on.
    std::vector<platform::SocketHandle> held;
    for (int i = 0; i < 8; ++i) {
        const platform::SocketHandle s = platform::ConnectTcpSocket("127.0.0.1", uint32_t(port), 4, 200);
        if (s == platform::kInvalidSocket)
            break;
        held.push_back(s);
    }
    ASSERT_FALSE(held.empty());
    ASSERT_LT(held.size(), 8u) << "the listener's queue did not fill";
    LinkIni ini(port);
    ASSERT_TRUE(StartServiceLink());
    // The link's thread is inside its connect by now.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    QElapsedTimer query;
    query.start();
    EXPECT_FALSE(IsServiceLinkConnected());
    QStringList dbs;
    EXPECT_FALSE(GetRunningDbs(dbs));
    EXPECT_LT(query.elapsed(), 100);
    QElapsedTimer stop;
    stop.start();
    StopServiceLink();
    EXPECT_LT(stop.elapsed(), kServiceLinkConnectWaitMs + 1000);
    for (platform::SocketHandle& s : held)
        platform::CloseSocket(s);
    ::close(listener);
}
