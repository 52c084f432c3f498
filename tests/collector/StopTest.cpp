#include "collector/CollectorHarness.h"
#include "core/FileUtils.h"
#include "core/ShellUtils.h"
#include "database/DbTestSupport.h"
#include "online/servicelink/ServiceLink.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

const QStringList kShutdownLines = {
    QStringLiteral("DB Disconnecting"),      QStringLiteral("DB Free memory"),
    QStringLiteral("Stop Online reading.."), QStringLiteral("Delete units..."),
    QStringLiteral("Clear routes"),          QStringLiteral("Free cache"),
    QStringLiteral("Delete tree"),           QStringLiteral("DB Null Values"),
    QStringLiteral("DB Disconnected..")};

// The main program's link reads service.ini beside the running program: the test binary's.
class LinkIni {
public:
    explicit LinkIni(int port) {
        EXPECT_TRUE(testsupport::WriteBytes(path(), "[Setup]\nServiceComputerIP=127.0.0.1\nServiceSocket=" +
                                                        QByteArray::number(port) + "\n"));
    }
    ~LinkIni() { QFile::remove(path()); }
    static QString path() { return GetModuleFolder() + QStringLiteral("service.ini"); }
};

} // namespace

TEST(CollectorStopTest, StopThroughTheServiceEndsAfterOneLastTransfer) {
    collectortest::ServiceWithCollector service;
    ASSERT_TRUE(service.Start({QStringLiteral("[KX]"), QStringLiteral("Transfer=30")}));
    ASSERT_TRUE(
        collectortest::WaitUntil([&] { return service.Info()["state"].asString() == "waiting"; }, 10000));
    EXPECT_EQ(dbtest::SqliteTool(service.vxb, QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")),
              GetCachedComputerName());

    // The main program's link sees the running collector's state and last transfer.
    {
        LinkIni ini(service.root.port());
        ASSERT_TRUE(StartServiceLink());
        DbInfo info;
        QString error;
        ASSERT_TRUE(
            collectortest::WaitUntil([&] { return GetDbInfo(QStringLiteral("Plant"), info, error); }, 5000))
            << error.toStdString();
        EXPECT_EQ(info.state, "waiting");
        EXPECT_EQ(info.lastDownload, service.Info()["last_download"].asString());
        EXPECT_EQ(info.lastDownload.size(), 15u);
        StopServiceLink();
    }

    const std::vector<pid_t> pids = service.root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);
    ServiceMessage stop = service.console->Send(QStringLiteral("stop"), QStringLiteral("Plant"));
    ASSERT_TRUE(stop.IsResultOk()) << stop.ToText().toStdString();
    ASSERT_TRUE(collectortest::WaitUntil([&] { return service.root.CollectorPids().empty(); }, 15000));
    EXPECT_TRUE(service.root.WaitForLog(QStringLiteral("DB Plant successfully stopped"), 5000))
        << service.root.LogText().toStdString();

    const QString db = service.DbLogText();
    const qsizetype stopAt = db.indexOf(QStringLiteral("Stop service RQ"));
    ASSERT_GE(stopAt, 0) << db.toStdString();
    const QString afterStop = db.mid(stopAt);
    QStringList order = {QStringLiteral("Exiting socket thread..."),
                         QStringLiteral("DbThread : End RQ Catched"),
                         QStringLiteral("DbThread : Saving data")};
    order += kShutdownLines;
    order += QStringLiteral("DbThread : Exit thread");
    EXPECT_TRUE(collectortest::InOrder(afterStop, order)) << afterStop.toStdString();
    EXPECT_TRUE(
        collectortest::InOrder(service.root.MainLogText(), {QStringLiteral("WorkerThread - Stop RQ"),
                                                            QStringLiteral("Kx_StopToutSec - 60"),
                                                            QStringLiteral("WorkerThread was stopped")}))
        << service.root.MainLogText().toStdString();
    // The online lock stays for the main program's stop sequence to clear.
    EXPECT_EQ(dbtest::SqliteTool(service.vxb, QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")),
              GetCachedComputerName());
}
