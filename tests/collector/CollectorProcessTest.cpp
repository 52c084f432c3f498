// The whole program under the real service, from a temporary installation root, collecting
// from CTC units whose system runs in the test process: a collector killed in the middle of a
// save, the service killed while its collectors run, and the orderly stop of the service.
#include "ProcessTestSupport.h"
#include "support/ThreadSanitizerBuild.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <future>
#include <memory>
#include <optional>

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

using collectortest::CollectorRoot;
using collectortest::CtcFeed;
using collectortest::ReadStoredValues;
using collectortest::StoredValues;
using collectortest::WaitUntil;

namespace {

class CollectorProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterOnlineUnitTypes();
        m_Root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    }
    void TearDown() override {
        m_Console.reset();
        m_Root.Stop();
        m_Feed.Stop();
    }
    // The databases in db.ini with mode continue, so that the service starts their collectors.
    void MakeDatabases(const QStringList& names) {
        std::vector<collectortest::DbEntry> entries;
        for (const QString& name : names) {
            const QString vxb = m_Data.file(name + QStringLiteral(".vxb"));
            ASSERT_TRUE(collectortest::MakeCtcDatabase(name, vxb, m_Feed)) << name.toStdString();
            entries.push_back({name, vxb, QStringLiteral("continue")});
            m_Files[name] = vxb;
        }
        collectortest::WriteDbIni(entries);
    }
    // One console asks again and again, as a watching program would: a new connection for each
    // of the fast polls would fill the service's bounded count with connections that are closed
    // but still waited for, and shut out the collectors that register meanwhile.
    std::vector<DbListEntry> DbList() {
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (!m_Console || !m_Console->ok())
                m_Console = std::make_unique<servicetest::Console>(m_Root.port());
            if (!m_Console->ok())
                return {};
            const ServiceMessage answer = m_Console->Send(QStringLiteral("dblist"));
            if (m_Console->lastOk())
                return ParseDbListDocument(answer.GetResultInfoUtf8());
            m_Console.reset(); // the service it spoke to is gone
        }
        return {};
    }
    std::unique_ptr<servicetest::Console> m_Console;
    // The pid the service lists for the database, 0 without one.
    int64_t ListedPid(const QString& db) {
        for (const DbListEntry& entry : DbList())
            if (QString::fromStdString(entry.name) == db)
                return entry.pid;
        return 0;
    }
    // The pids of the root's collectors whose command line names the database.
    std::vector<pid_t> ProcessesOf(const QString& db) const {
        std::vector<pid_t> found;
        const QByteArray arg = ("-DB:" + db).toUtf8();
        for (pid_t pid : m_Root.CollectorPids()) {
            const QList<QByteArray> args =
                testsupport::ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).split('\0');
            if (args.contains(arg))
                found.push_back(pid);
        }
        return found;
    }
    bool WaitForMoreValues(const QString& db, qint64 than, int ms) {
        if (WaitUntil([&] { return ReadStoredValues(m_Files[db]).total() > than; }, ms))
            return true;
        ADD_FAILURE()
            << "database log of " << db.toStdString() << ":\n"
            << collectortest::LogText(m_Data.file(db + QStringLiteral(".log"))).right(6000).toStdString()
            << "\nmain log:\n"
            << m_Root.MainLogText().right(3000).toStdString();
        return false;
    }

    CtcFeed m_Feed;
    CollectorRoot m_Root;
    testsupport::TempFolder m_Data;
    std::map<QString, QString> m_Files;
};

TEST_F(CollectorProcessTest, KillWhileSavingLosesNothingStoredBefore) {
    const QString db = QStringLiteral("Plant");
    MakeDatabases({db});
    m_Feed.Start();
    ASSERT_TRUE(m_Root.StartAndListen());
    ASSERT_TRUE(WaitForMoreValues(db, 0, 30000)) << m_Root.LogText().toStdString();

    // The database log of the collector's last run: a save is under way while its first line
    // has no end line after it. A state asked through the service comes later by the length of a
    // request, which on a loaded machine is longer than a save.
    const QString dbLog = m_Data.file(db + QStringLiteral(".log"));
    const QString saving = QStringLiteral("DbThread : Saving data");
    const QString saved = QStringLiteral("DbThread : Save loop end");
    const auto lastRun = [&] {
        const QString log = collectortest::LogText(dbLog);
        return log.mid(log.lastIndexOf(QStringLiteral("DbThread : Kx Start(")));
    };
    const auto inASave = [&](const QString& run) { return run.lastIndexOf(saving) > run.lastIndexOf(saved); };

    // The length of a save that has values to store, from the times of its first line and of its
    // end line.
    const auto saveLengths = [&] {
        std::vector<qint64> lengths;
        std::optional<QDateTime> begun;
        for (const collectortest::LogLine& line : collectortest::ParseLog(lastRun())) {
            if (line.text.startsWith(saving)) {
                begun = line.time;
            } else if (begun && line.text.startsWith(saved)) {
                lengths.push_back(begun->msecsTo(line.time));
                begun.reset();
            }
        }
        return lengths;
    };
    const size_t measured = saveLengths().size();
    ASSERT_TRUE(WaitUntil([&] { return saveLengths().size() >= measured + 3; }, 60000));
    const std::vector<qint64> lengths = saveLengths();
    const qint64 saveMs = *std::max_element(lengths.begin() + qsizetype(measured), lengths.end());
    ASSERT_GT(saveMs, 0);

    // The kill landed inside a save when the collector's last run has a save without its end line.
    const auto lastRunKilledInASave = [&] { return inASave(lastRun()); };
    // Twenty kills inside saves; on a loaded machine some land after a save's end, and those runs
    // are checked the same way but not counted.
    int interrupted = 0;
    int run = 0;
    for (; run < 60 && interrupted < 20; ++run) {
        SCOPED_TRACE(run);
        std::vector<pid_t> pids = ProcessesOf(db);
        ASSERT_EQ(pids.size(), 1u);
        // What the transfers before stored, read between two saves.
        ASSERT_TRUE(WaitUntil([&] { return !inASave(lastRun()); }, 60000));
        const StoredValues before = ReadStoredValues(m_Files[db]);
        // The save's first line in the database log.
        const qsizetype saves = collectortest::LogText(dbLog).count(saving);
        QElapsedTimer seen;
        seen.start();
        while (collectortest::LogText(dbLog).count(saving) == saves) {
            ASSERT_LT(seen.elapsed(), 60000) << "no save began";
            QThread::usleep(500);
        }
        QThread::msleep(QRandomGenerator::global()->bounded(quint32(std::max<qint64>(1, saveMs / 2))));
        ASSERT_EQ(::kill(pids[0], SIGKILL), 0);

        ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(db) != pids; }, 30000));
        interrupted += lastRunKilledInASave() ? 1 : 0;
        EXPECT_EQ(collectortest::SqliteTool(m_Files[db], QStringLiteral("PRAGMA integrity_check;")),
                  QStringLiteral("ok"));
        const StoredValues after = ReadStoredValues(m_Files[db]);
        EXPECT_GE(after.statics, before.statics);
        for (const QString& id : before.records)
            ASSERT_TRUE(after.records.contains(id)) << "record " << id.toStdString() << " lost";
        // The watchdog starts it again, and it stores again.
        ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(db).size() == 1; }, 60000));
        ASSERT_TRUE(WaitForMoreValues(db, after.total(), 60000));
    }

    RecordProperty("save_ms", int(saveMs));
    RecordProperty("runs", run);
    RecordProperty("kills_inside_a_save", interrupted);
    EXPECT_GE(interrupted, 20) << "save " << saveMs << " ms, " << run << " runs";
}

TEST_F(CollectorProcessTest, FatalSignalIsReportedAndTheWatchdogStartsTheCollectorAgain) {
    const QString db = QStringLiteral("Plant");
    MakeDatabases({db});
    m_Feed.Start();
    ASSERT_TRUE(m_Root.StartAndListen());
    ASSERT_TRUE(WaitForMoreValues(db, 0, 30000));
    const std::vector<pid_t> pids = ProcessesOf(db);
    ASSERT_EQ(pids.size(), 1u);

    ASSERT_EQ(::kill(pids[0], SIGSEGV), 0);
    const QString report = m_Root.crashDump();
    EXPECT_TRUE(WaitUntil(
        [&] {
            return collectortest::InOrder(m_Root.MainLogText(), {QStringLiteral("App crashed :b\r\n"),
                                                                 QStringLiteral("Creating minidump file :") +
                                                                     report + QStringLiteral("...\r\n"),
                                                                 QStringLiteral("Dump OK\r\n")});
        },
        10000))
        << m_Root.MainLogText().toStdString();
    EXPECT_TRUE(testsupport::ReadBytes(report).startsWith("signal 11 (SEGV)"));
    // The process ended by the signal, without a stop of its own.
    ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(db) != pids; }, 10000));
    EXPECT_FALSE(m_Root.MainLogText().contains(QStringLiteral("WorkerThread was stopped")));
    ASSERT_TRUE(WaitUntil([&] { return ProcessesOf(db).size() == 1; }, 20000))
        << m_Root.LogText().toStdString();
    EXPECT_NE(ProcessesOf(db), pids);
    EXPECT_TRUE(WaitForMoreValues(db, ReadStoredValues(m_Files[db]).total(), 30000));
}

TEST_F(CollectorProcessTest, NewServiceAttachesTheCollectorsOfAKilledOne) {
    const QStringList dbs = {QStringLiteral("Line A"), QStringLiteral("Line B")};
    MakeDatabases(dbs);
    m_Feed.Start();
    ASSERT_TRUE(m_Root.StartAndListen());
    std::map<QString, pid_t> pids;
    for (const QString& db : dbs) {
        ASSERT_TRUE(WaitForMoreValues(db, 0, 30000)) << db.toStdString();
        ASSERT_TRUE(WaitUntil([&] { return ListedPid(db) != 0; }, 10000));
        ASSERT_EQ(ProcessesOf(db).size(), 1u);
        pids[db] = ProcessesOf(db)[0];
        EXPECT_EQ(ListedPid(db), pids[db]);
    }

    m_Root.Kill();
    m_Console.reset(); // it spoke to the service just killed
    const int starts = m_Root.CountLog(QStringLiteral("Starting -"));
    ASSERT_TRUE(m_Root.StartAndListen());
    // Within its first wait the new service has both collectors again, as they were.
    for (const QString& db : dbs)
        EXPECT_TRUE(WaitUntil([&] { return ListedPid(db) == pids[db]; }, 2000 + 3000))
            << db.toStdString() << " listed " << ListedPid(db) << "\n"
            << m_Root.LogText().toStdString();
    QThread::msleep(3000);
    EXPECT_EQ(m_Root.CountLog(QStringLiteral("Starting -")), starts) << m_Root.LogText().toStdString();
    for (const QString& db : dbs) {
        EXPECT_EQ(ProcessesOf(db), std::vector<pid_t>{pids[db]}) << db.toStdString();
        const qint64 now = ReadStoredValues(m_Files[db]).total();
        EXPECT_TRUE(WaitForMoreValues(db, now, 30000)) << db.toStdString();
    }
}

TEST_F(CollectorProcessTest, OrderlyServiceStopLetsTheCollectorsFinishAndContinueAtTheNextStart) {
    const QStringList dbs = {QStringLiteral("Line A"), QStringLiteral("Line B")};
    MakeDatabases(dbs);
    m_Feed.Start();
    ASSERT_TRUE(m_Root.StartAndListen());
    for (const QString& db : dbs)
        ASSERT_TRUE(WaitForMoreValues(db, 0, 30000)) << db.toStdString();

    EXPECT_EQ(m_Root.Stop(60000), 0);
    EXPECT_TRUE(WaitUntil([&] { return m_Root.CollectorPids().empty(); }, 30000));
    EXPECT_EQ(m_Root.MainLogText().count(QStringLiteral("WorkerThread was stopped")), 2)
        << m_Root.MainLogText().toStdString();
    for (const QString& db : dbs) {
        const QString dbLog = collectortest::LogText(m_Data.file(db + QStringLiteral(".log")));
        const QString stopLine = QStringLiteral("Stop service RQ");
        const QString saving = QStringLiteral("DbThread : Saving data");
        // Caught between two passes: one more pass saves, then the worker ends.
        const bool betweenPasses = collectortest::InOrder(
            dbLog, {stopLine, QStringLiteral("DbThread : End RQ Catched"), saving,
                    QStringLiteral("DB Disconnected.."), QStringLiteral("DbThread : Exit thread")});
        // Caught during a pass (a loaded machine makes them long): that pass ends the worker.
        const qsizetype stopAt = dbLog.indexOf(stopLine);
        const qsizetype lastPass = dbLog.lastIndexOf(saving);
        const bool inAPass =
            stopAt >= 0 && lastPass >= 0 && lastPass < stopAt &&
            collectortest::InOrder(dbLog.mid(stopAt), {stopLine, QStringLiteral("DB Disconnected.."),
                                                       QStringLiteral("DbThread : Exit thread")});
        EXPECT_TRUE(betweenPasses || inAPass) << db.toStdString() << "\n" << dbLog.toStdString();
        EXPECT_EQ(platform::GetPrivateProfileString(db, QStringLiteral("Mode"), QString(), GetDbIniPath()),
                  QStringLiteral("continue"));
    }

    // The service's start lines: "Starting - '<program>' '-DB:"<db>" -MODE:"continue"'".
    auto starts = [&](const QString& db) {
        return m_Root.CountLog(QStringLiteral("' '-DB:\"%1\" -MODE:\"continue\"'").arg(db));
    };
    std::map<QString, int> before;
    for (const QString& db : dbs)
        before[db] = starts(db);
    ASSERT_TRUE(m_Root.StartAndListen());
    for (const QString& db : dbs) {
        EXPECT_TRUE(WaitUntil([&] { return starts(db) == before[db] + 1; }, 15000))
            << m_Root.LogText().toStdString();
        EXPECT_TRUE(WaitUntil([&] { return ProcessesOf(db).size() == 1; }, 15000)) << db.toStdString();
    }
}

// The three ways a collector is stopped in order.
enum class StopBy { Signal, ServiceStop, ConsoleStop };

class CollectorStopSaveTest : public CollectorProcessTest, public ::testing::WithParamInterface<StopBy> {};

// Per cell: the values a database file holds, by cell id.
std::map<QString, int> ValuesPerCell(const QString& file, const QString& sql) {
    std::map<QString, int> cells;
    for (const QString& row : collectortest::SqliteTool(file, sql).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u'|');
        if (f.size() == 2)
            cells[f[0]] = f[1].toInt();
    }
    return cells;
}

// A stop between two transfers while the source goes on: the last transfer stores every value
// that the unit read until the stop ended its collection, whatever asked for the stop.
TEST_P(CollectorStopSaveTest, LastTransferStoresEveryValueReadUntilTheUnitsStop) {
    const QString db = QStringLiteral("Plant");
    MakeDatabases({db});
    // A sanitizer's slower saves end later in the interval: a longer one keeps the next
    // transfer clear of the stop.
    const bool slow = testsupport::SanitizerBuild || testsupport::ThreadSanitizerBuild;
    collectortest::WriteCfgIni(
        {QStringLiteral("[KX]"), slow ? QStringLiteral("Transfer=8") : QStringLiteral("Transfer=4")});
    const QString dbLog = m_Data.file(db + QStringLiteral(".log"));
    const auto count = [&](const QString& line) { return collectortest::LogText(dbLog).count(line); };
    const QString saved = QStringLiteral("DbThread : Save loop end");
    ASSERT_TRUE(m_Root.StartAndListen());
    // The unit has logged in and asked for its sensors: what is pushed from now on is queued.
    ASSERT_TRUE(m_Feed.system().WaitForReceived("GET_DYN", 1, 30000));
    ASSERT_TRUE(WaitUntil([&] { return count(saved) >= 1; }, 30000));
    QThread::msleep(300);
    // Steps more often than the last save lasts, so that some come while it runs.
    m_Feed.Start(slow ? 100 : 40);
    const int saves = count(saved);
    ASSERT_TRUE(WaitUntil([&] { return count(saved) > saves; }, 15000));
    // Three seconds into the interval, the source still pushing.
    QThread::msleep(3000);
    ASSERT_EQ(count(saved), saves + 1) << "a transfer came before the stop";

    const QString exited = QStringLiteral("DbThread : Exit thread");
    const QString unitStop = QStringLiteral("DC Stopping..");
    const int exits = count(exited);
    const int unitStops = count(unitStop);
    std::future<int> serviceStop;
    switch (GetParam()) {
    case StopBy::Signal: {
        const std::vector<pid_t> pids = ProcessesOf(db);
        ASSERT_EQ(pids.size(), 1u);
        ASSERT_EQ(::kill(pids[0], SIGTERM), 0);
        break;
    }
    case StopBy::ServiceStop:
        // It returns once the service has ended, long after the unit's stop that is watched for.
        serviceStop = std::async(std::launch::async, [this] { return m_Root.Stop(60000); });
        break;
    case StopBy::ConsoleStop: {
        servicetest::Console console(m_Root.port());
        ASSERT_TRUE(console.ok());
        ASSERT_TRUE(console.Send(QStringLiteral("stop"), db).IsResultOk());
        break;
    }
    }
    // The source stops as soon as the unit's collection has: the steps pushed by then are what
    // the unit could read, but for the one that came as it stopped and the one being pushed.
    QElapsedTimer waited;
    waited.start();
    while (count(unitStop) == unitStops) {
        ASSERT_LT(waited.elapsed(), 45000) << collectortest::LogText(dbLog).right(4000).toStdString();
        QThread::usleep(500);
    }
    const int produced = m_Feed.Sent();
    m_Feed.Stop();
    if (serviceStop.valid()) {
        EXPECT_EQ(serviceStop.get(), 0);
    }
    ASSERT_TRUE(WaitUntil([&] { return count(exited) > exits; }, 45000))
        << collectortest::LogText(dbLog).right(4000).toStdString();

    // Each step is one record of each dynamic cell at its own time, and one value of each
    // static cell.
    const QString file = m_Files[db];
    const std::map<QString, int> records = ValuesPerCell(
        file, QStringLiteral("SELECT CellId, count(DISTINCT Time) FROM Tbl_Cell_Dyns GROUP BY CellId;"));
    const std::map<QString, int> statics =
        ValuesPerCell(file, QStringLiteral("SELECT CellId, sum(Count) FROM Tbl_Cell_Stats GROUP BY CellId;"));
    EXPECT_FALSE(records.empty());
    EXPECT_FALSE(statics.empty());
    for (const auto* cells : {&records, &statics})
        for (const auto& [cell, stored] : *cells) {
            RecordProperty("stored_cell_" + cell.toStdString(), stored);
            EXPECT_GE(stored, produced - 1) << "cell " << cell.toStdString() << " of " << produced;
            EXPECT_LE(stored, produced + 1) << "cell " << cell.toStdString();
        }
    // What the units' ends gave up, as they count it.
    int dropped = 0;
    const QRegularExpression drop(QStringLiteral("is no longer collected: (\\d+) queued values dropped"));
    for (auto it = drop.globalMatch(collectortest::LogText(dbLog)); it.hasNext();)
        dropped += it.next().captured(1).toInt();
    RecordProperty("steps", produced);
    RecordProperty("values_dropped", dropped);
    EXPECT_EQ(dropped, 0) << collectortest::LogText(dbLog).right(4000).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Stops, CollectorStopSaveTest,
                         ::testing::Values(StopBy::Signal, StopBy::ServiceStop, StopBy::ConsoleStop),
                         [](const ::testing::TestParamInfo<StopBy>& info) {
                             switch (info.param) {
                             case StopBy::Signal:
                                 return std::string("Signal");
                             case StopBy::ServiceStop:
                                 return std::string("ServiceStop");
                             case StopBy::ConsoleStop:
                                 return std::string("ConsoleStop");
                             }
                             return std::string();
                         });

} // namespace
