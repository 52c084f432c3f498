/*
 * Runs the collector program with various command lines and checks what it logs, whether it
 * registers with a service and how it ends. A fake service listens in the test process: a
 * collector that accepts its arguments connects and names its database, mode and pid, and ends
 * after the STOP sent back to it. One that rejects them ends by itself without connecting. Both
 * ends give exit code 0, so the main log is what tells them apart. The last test calls the parser
 * directly, without a process.
 */
#include "collector/CollectorHarness.h"
#include "collector/CollectorMain.h"

#include <gtest/gtest.h>

#include <QProcess>

using collectortest::CollectorRoot;
using collectortest::DbEntry;
using collectortest::FakeService;

namespace {

// One start of the collector and what must follow from it. An empty registeredDb also means that
// no STOP is sent, so the process has to end by itself; registeredMode is then not looked at.
struct CommandLineRun {
    const char* name;
    QStringList arguments;
    QStringList logged;   // in this order in Kx.log
    QString registeredDb; // empty: no registration at all
    QString registeredMode;
    QString notLogged;
};

} // namespace

TEST(CollectorCommandLineTest, ArgumentsDecideDatabaseModeAndWhetherTheCollectorRuns) {
    CollectorRoot root;
    root.WriteServiceIni();
    testsupport::TempFolder data;
    const QString plant = data.file(QStringLiteral("Plant.vxb"));
    const QString b = data.file(QStringLiteral("B.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), plant));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("B"), b));
    // There is no database A here, so the run with -DB:A followed by -DB:b can only register if
    // the later key replaced the earlier one. It logs b as typed but registers as B, the spelling
    // of this list.
    collectortest::WriteDbIni({{QStringLiteral("Plant"), plant}, {QStringLiteral("B"), b}});
    FakeService service(root.port());
    ASSERT_TRUE(service.Listen());

    const QString program = QFileInfo(root.collector()).absoluteFilePath();
    // A missing mode gives start, while an unknown one, START included, gives continue. A bare -DB
    // counts as given with an empty name and fails at the database lookup; -db is a different key,
    // so that run ends before the sockets start. The line end in the expected "Db:\r\n" pins the
    // empty name, since "Db:" alone would match any name.
    const std::vector<CommandLineRun> runs = {
        {"database and mode",
         {QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")},
         {QStringLiteral("==============="), QStringLiteral("Stornet Start"),
          program + QStringLiteral(" - version ") + QStringLiteral(ORVEX_VERSION_TEXT_FOR_TESTS),
          QStringLiteral("Db:Plant"), QStringLiteral("Mode:start"), QStringLiteral("Starting Main Loop"),
          QStringLiteral("Starting Sockets"),
          QStringLiteral("Enable Crash Dump : ") + root.crashDump(),
          QStringLiteral("Reading DB drivers & sources"), QStringLiteral("Starting worker"),
          QStringLiteral("Starting server comm"), QStringLiteral("WorkerThread - Stop RQ"),
          QStringLiteral("Kx_StopToutSec - 60"), QStringLiteral("WorkerThread was stopped")},
         QStringLiteral("Plant"),
         QStringLiteral("start"),
         QString()},
        {"no mode",
         {QStringLiteral("-DB:Plant")},
         {QStringLiteral("Mode:start")},
         QStringLiteral("Plant"),
         QStringLiteral("start"),
         QString()},
        {"mode of another case",
         {QStringLiteral("-MODE:START"), QStringLiteral("-DB:Plant")},
         {QStringLiteral("Unknown mode :START - setting to continue"), QStringLiteral("Mode:continue")},
         QStringLiteral("Plant"),
         QStringLiteral("continue"),
         QString()},
        {"later key wins, name compared without case",
         {QStringLiteral("-DB:A"), QStringLiteral("-other:1"), QStringLiteral("-DB:b")},
         {QStringLiteral("Db:b")},
         QStringLiteral("B"),
         QStringLiteral("start"),
         QString()},
        {"colons after the first stay in the name",
         {QStringLiteral("-DB:/data/x:y")},
         {QStringLiteral("Db:/data/x:y"), QStringLiteral("DB '/data/x:y' not found?")},
         QString(),
         QString(),
         QStringLiteral("Starting worker")},
        {"key without colon",
         {QStringLiteral("-DB")},
         {QStringLiteral("Db:\r\n"), QStringLiteral("DB '' not found?")},
         QString(),
         QString(),
         QString()},
        {"key of another case",
         {QStringLiteral("-db:Plant")},
         {QStringLiteral("Cant find parameter DB: !!!")},
         QString(),
         QString(),
         QStringLiteral("Starting Sockets")},
    };
    for (const CommandLineRun& run : runs) {
        SCOPED_TRACE(run.name);
        // All runs share one root, so lines left by the run before could satisfy this run's
        // expectations.
        QFile::remove(root.mainLog());
        auto process = root.RunCollector(run.arguments);
        ServiceMessage init;
        if (!run.registeredDb.isEmpty()) {
            ASSERT_TRUE(service.Accept(init));
            EXPECT_EQ(init.Get("command"), QStringLiteral("kx"));
            EXPECT_EQ(init.Get("db"), run.registeredDb);
            // Ties the registration to the process started in this pass.
            EXPECT_EQ(init.Get("pid"), QString::number(process->processId()));
            EXPECT_EQ(init.Get("mode"), run.registeredMode);
            ServiceMessage stop = service.Ask(QStringLiteral("STOP"));
            EXPECT_TRUE(service.lastOk());
            EXPECT_TRUE(stop.IsResultOk());
        }
        ASSERT_TRUE(process->waitForFinished(15000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0);
        if (run.registeredDb.isEmpty()) {
            // The process has already ended, so a connection from it would be waiting by now and a
            // short wait is enough.
            EXPECT_FALSE(service.Accept(init, 300));
        }
        const QString log = root.MainLogText();
        EXPECT_TRUE(collectortest::InOrder(log, run.logged)) << log.toStdString();
        // Every string contains the empty one, so a run without a forbidden line must skip this
        // check.
        if (!run.notLogged.isEmpty()) {
            EXPECT_FALSE(log.contains(run.notLogged)) << log.toStdString();
        }
    }
}

TEST(CollectorCommandLineTest, NewerDbIniStopsTheStart) {
    CollectorRoot root;
    root.WriteServiceIni();
    collectortest::WriteDbIni({}, 3);
    auto process = root.RunCollector({QStringLiteral("-DB:Plant")});
    ASSERT_TRUE(process->waitForFinished(15000));
    EXPECT_EQ(process->exitCode(), 0);
    const QString log = root.MainLogText();
    // The list is empty too, so Plant could not be found in any case; this line shows that the
    // start ended at opening the list, not at the lookup.
    EXPECT_TRUE(log.contains(QStringLiteral("Err opening db list(2)!!!"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("Starting worker")));
}

TEST(CollectorCommandLineTest, SplitsAtTheFirstColonAndTheLaterKeyWins) {
    // The second -DB overwrites /data/x:y with B. An argument without a colon becomes a key with
    // an empty value, and an empty argument is kept as an entry with an empty key.
    const auto table =
        ParseCollectorCommandLine({QStringLiteral("Stornet"), QStringLiteral("-DB:/data/x:y"),
                                   QStringLiteral("-MODE"), QStringLiteral("-DB:B"), QString()});
    EXPECT_EQ(table.at(QStringLiteral("-DB")), QStringLiteral("B"));
    EXPECT_EQ(table.at(QStringLiteral("-MODE")), QString());
    EXPECT_EQ(table.count(QString()), 1u);
}
