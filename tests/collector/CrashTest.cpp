#include "collector/CollectorHarness.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <csignal>

// The collector is window-free: no GUI library may be among what it needs.
TEST(CollectorProgramTest, NeedsNoGuiLibrary) {
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), QStringLiteral(ORVEX_COLLECTOR_PROGRAM)});
    ASSERT_TRUE(readelf.waitForFinished(30000));
    ASSERT_EQ(readelf.exitCode(), 0);
    const QString out = QString::fromLocal8Bit(readelf.readAllStandardOutput());
    EXPECT_TRUE(out.contains(QStringLiteral("libQt6Core"))) << out.toStdString();
    for (const char* library : {"libQt6Gui", "libQt6Widgets", "libQt6OpenGL", "libGL", "libX11", "libxcb"})
        EXPECT_FALSE(out.contains(QString::fromLatin1(library))) << library;
}

// A collector of a new database, registered with a fake service.
class CollectorCrashTest : public ::testing::Test {
protected:
    void SetUp() override {
        root.WriteServiceIni();
        const QString vxb = data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), vxb));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
        ASSERT_TRUE(service.Listen());
        process = root.RunCollector({QStringLiteral("-DB:Plant")});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
    }

    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    collectortest::FakeService service{root.port()};
    std::unique_ptr<QProcess> process;
};

TEST_F(CollectorCrashTest, FatalSignalIsReportedInTheMainLogAndBesideTheProgram) {
    ::kill(static_cast<pid_t>(process->processId()), SIGSEGV);
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    const QString report = root.crashDump();
    EXPECT_TRUE(collectortest::InOrder(
        root.MainLogText(), {QStringLiteral("App crashed :b\r\n"),
                             QStringLiteral("Creating minidump file :") + report + QStringLiteral("...\r\n"),
                             QStringLiteral("Dump OK\r\n")}))
        << root.MainLogText().toStdString();
    const QByteArray dump = testsupport::ReadBytes(report);
    EXPECT_TRUE(dump.startsWith("signal 11 (SEGV)")) << dump.left(200).toStdString();
    EXPECT_TRUE(dump.contains("backtrace:"));
}

// After the shared main log was moved to the backup, the handler writes into a new file at the
// log's path, where the log is.
TEST_F(CollectorCrashTest, FatalSignalAfterTheLogWasMovedIsReportedInTheNewLog) {
    ASSERT_TRUE(root.WaitForMainLog(QStringLiteral("Starting server comm"), 10000));

    // Another collector of the installation moves the shared log to the backup at its limit.
    const QString backup = root.mainLog() + QStringLiteral(".bkp");
    ASSERT_TRUE(QFile::rename(root.mainLog(), backup));

    ::kill(static_cast<pid_t>(process->processId()), SIGSEGV);
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitStatus(), QProcess::CrashExit);
    EXPECT_TRUE(collectortest::InOrder(root.MainLogText(),
                                       {QStringLiteral("App crashed :b\r\n"), QStringLiteral("Dump OK\r\n")}))
        << root.MainLogText().toStdString();
    EXPECT_FALSE(collectortest::LogText(backup).contains(QStringLiteral("App crashed")));
}
