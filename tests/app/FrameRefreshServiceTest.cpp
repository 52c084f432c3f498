// "Refresh now" on the window of a database that runs in the real service.
#include "FrameTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "core/FileUtils.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/ui/App.h"
#include "service/ServiceHarness.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>

#include <QTest>

#include <thread>

using namespace servicetest;

TEST(FrameRefreshServiceTest, RefreshNowAsksForNewDataAndWaitsForIt) {
    platform::ui::App app;
    testsupport::TempFolder folder;
    const testsupport::ScopedProgramFolder programFolder; // service.ini of this test alone
    ServiceRoot root;
    root.WriteIni();
    const QString ini = GetModuleFolder() + QStringLiteral("service.ini");
    ASSERT_TRUE(testsupport::WriteBytes(ini, "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" +
                                                 QByteArray::number(root.port()) + "\n"));
    std::unique_ptr<DB_SQLite> db = frametest::OpenNewDatabase(folder.path(), QStringLiteral("line"), true);
    ASSERT_NE(db, nullptr);
    const QString name = db->GetName();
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

    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    app.SetMainWnd(&frame);
    ASSERT_TRUE(frame.AddDatabaseWindow(new CDBChild(db.get()), false));
    // The collector reports a new download a moment after it was asked for one.
    std::thread collector([&] {
        WaitUntil([&] { return CountRecords(name, "req DOWNLOADDATANOW") > 0; }, 5000);
        SetStatus(name, "{\"state\": \"waiting\", \"last_download\": \"20261227_081011\"}");
    });
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(frame.GetRouter().Dispatch(CMainFrame::ID_MANUAL_REFRESH));
    const qint64 ms = timer.elapsed();
    collector.join();
    EXPECT_GE(ms, 900);
    EXPECT_LT(ms, 3500);
    QList<QByteArray> requests;
    for (const QByteArray& line : CollectorRecords(name))
        if (line.startsWith("req INFO") || line.startsWith("req DOWNLOADDATANOW"))
            requests.append(line);
    EXPECT_EQ(requests.mid(0, 3), (QList<QByteArray>{"req INFO", "req DOWNLOADDATANOW", "req INFO"}));

    app.SetMainWnd(nullptr);
    StopServiceLink();
    QFile::remove(ini);
}
