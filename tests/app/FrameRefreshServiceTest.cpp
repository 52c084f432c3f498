// "Refresh now" on the window of a database that runs in the real service.
#include "BoxAnswerer.h"
#include "FrameTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "core/FileUtils.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/ui/App.h"
#include "service/ServiceHarness.h"
#include "support/FrozenProcess.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <atomic>
#include <thread>

using namespace servicetest;

namespace {

// A database of the frame that runs in the real service: its collector registered, the link
// connected, the collector telling a download a moment after it was asked for one.
class FrameRefreshServiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.WriteIni();
        ASSERT_TRUE(testsupport::WriteBytes(ini, "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" +
                                                     QByteArray::number(root.port()) + "\n"));
        db = frametest::OpenNewDatabase(folder.path(), QStringLiteral("line"), true);
        ASSERT_NE(db, nullptr);
        name = db->GetName();
        // In the database list: the service starts only listed databases.
        servicetest::WriteDbIni("[" + name.toUtf8() + "]\nMode=stopped\n");
        SetBehaviour(name, "");
        SetStatus(name, "{\"state\": \"waiting\", \"last_download\": \"20261227_080910\"}");
        ASSERT_TRUE(root.StartAndListen());
        ASSERT_TRUE(StartServiceLink());
        QString error;
        ASSERT_TRUE(WaitUntil([] { return IsServiceLinkConnected(); }, 3000));
        ASSERT_TRUE(SendStartDb(name, 1, error)) << error.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return IsDbRunning(name); }, 5000));
        // Listed as running once started; the refresh needs the collector registered as well.
        ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:") + name, 5000));

        ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        app.SetMainWnd(&frame);
        ASSERT_TRUE(frame.AddDatabaseWindow(new CDBChild(db.get()), false));
        collector = std::thread([this] {
            WaitUntil([&] { return CountRecords(name, "req DOWNLOADDATANOW") > 0; }, 30000);
            SetStatus(name, "{\"state\": \"waiting\", \"last_download\": \"20261227_081011\"}");
        });
    }
    void TearDown() override {
        if (collector.joinable())
            collector.join();
        app.SetMainWnd(nullptr);
        StopServiceLink();
        QFile::remove(ini);
    }
    // The collector's requests of the refresh, in their order.
    QList<QByteArray> Requests() const {
        QList<QByteArray> requests;
        for (const QByteArray& line : CollectorRecords(name))
            if (line.startsWith("req INFO") || line.startsWith("req DOWNLOADDATANOW"))
                requests.append(line);
        return requests.mid(0, 3);
    }

    platform::ui::App app;
    testsupport::TempFolder folder;
    const testsupport::ScopedProgramFolder programFolder; // service.ini of this test alone
    ServiceRoot root;
    const QString ini = GetModuleFolder() + QStringLiteral("service.ini");
    std::unique_ptr<DB_SQLite> db;
    QString name;
    CMainFrame frame;
    std::thread collector;
};

} // namespace

TEST_F(FrameRefreshServiceTest, RefreshNowAsksForNewDataAndWaitsForIt) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(frame.GetRouter().Dispatch(CMainFrame::ID_MANUAL_REFRESH));
    const qint64 ms = timer.elapsed();
    collector.join();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3500);
    EXPECT_EQ(Requests(), (QList<QByteArray>{"req INFO", "req DOWNLOADDATANOW", "req INFO"}));
}

// The collector busy (frozen) longer than a command's bound while the refresh asks it: the service
// waits for it within its own bound, and so does the link, which keeps its connection; no box.
TEST_F(FrameRefreshServiceTest, ACollectorBusyLongerThanACommandsBoundIsWaitedFor) {
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);
    testsupport::FrozenProcess frozen(pids.front());
    ASSERT_TRUE(frozen.Freeze());
    // How long the collector is busy is the case itself, not a wait for an event.
    constexpr int kBusyMs = kServiceCommandWaitMs + 2000;
    std::atomic<bool> refreshing{true};
    std::atomic<bool> dropped{false};
    std::thread busy([&] {
        QElapsedTimer since;
        since.start();
        while (refreshing && since.elapsed() < kBusyMs) {
            dropped = dropped || !IsServiceLinkConnected();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        frozen.Thaw();
        while (refreshing) {
            dropped = dropped || !IsServiceLinkConnected();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    modaltest::BoxAnswerer boxes;
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(frame.GetRouter().Dispatch(CMainFrame::ID_MANUAL_REFRESH));
    const qint64 ms = timer.elapsed();
    refreshing = false;
    busy.join();
    EXPECT_EQ(boxes.Texts(), QStringList());
    EXPECT_FALSE(dropped);
    EXPECT_TRUE(IsServiceLinkConnected());
    EXPECT_GE(ms, kBusyMs);
    EXPECT_LT(ms, kForwardedCommandWaitMs);
    EXPECT_EQ(Requests(), (QList<QByteArray>{"req INFO", "req DOWNLOADDATANOW", "req INFO"}));
}
