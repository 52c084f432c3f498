// The real collector on a data folder of its own small file system, filled while it collects
// and freed again: nothing collected meanwhile is lost, nothing is stored twice, the status
// tells why the unit cannot save, and the file stays sound. A stop that cannot save (the disk
// stays full, another program holds the database) tells what it gave up where a person reads it.
#include "ProcessTestSupport.h"
#include "collector/Collector.h"
#include "core/ProgramTime.h"
#include "platform/PrivateProfile.h"
#include "support/SmallFileSystem.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <sqlite3.h>

#include <algorithm>
#include <csignal>
#include <future>

using collectortest::CollectorRoot;
using collectortest::CtcFeed;
using collectortest::FakeService;
using collectortest::SqliteTool;
using collectortest::WaitUntil;
using testsupport::FillUp;
using testsupport::SmallFileSystem;

namespace {

// A small file system on a temporary folder of its own.
class SmallDisk {
public:
    explicit SmallDisk(const char* size) : m_disk(m_folder.path(), size) {}
    bool mounted() const { return m_disk.mounted(); }
    QString file(const QString& name) const { return m_folder.file(name); }

private:
    testsupport::TempFolder m_folder;
    SmallFileSystem m_disk;
};

// Per dynamic cell: records, distinct times, and the steps of the feed of the first and the
// last one (times are UTC in the collector's zone of this test).
struct CellRecords {
    int count = 0;
    int distinct = 0;
    int first = 0;
    int last = 0;
};

std::vector<CellRecords> ReadCellRecords(const QString& vxb) {
    SQL_TIMESTAMP_STRUCT origin{};
    origin.year = 2024;
    origin.month = 1;
    origin.day = 1;
    const QString from = QString::number(SqlTimestampToMs(origin), 'f', 0);
    const QString step = QStringLiteral("(Time - %1) / 25200000").arg(from);
    // Only the feed's records: the system's cached reading of the first connection is off its
    // seven-hour grid.
    const QString sql =
        QStringLiteral("SELECT count(*), count(DISTINCT Time), min(%1), max(%1) FROM Tbl_Cell_Dyns "
                       "WHERE (CAST(Time AS INTEGER) - %2) % 25200000 = 0 GROUP BY CellId "
                       "ORDER BY CellId;")
            .arg(QStringLiteral("CAST(%1 AS INTEGER)").arg(step), from);
    std::vector<CellRecords> cells;
    for (const QString& row : SqliteTool(vxb, sql).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = row.split(u'|');
        if (f.size() == 4)
            cells.push_back({f[0].toInt(), f[1].toInt(), f[2].toInt(), f[3].toInt()});
    }
    return cells;
}

Json::Value DeviceOf(FakeService& service) {
    const Json::Value root =
        collectortest::ParseJson(service.Ask(QStringLiteral("INFO")).GetResultInfoUtf8());
    for (const Json::Value& device : root["devices"])
        if (device["name"].asString().rfind("CTC ", 0) == 0)
            return device;
    return Json::Value();
}

// The feed's unit in database "Plant" on the disk, in db.ini with a rollback journal, as on a
// shared folder: each save must grow a file at once. A local file's write-ahead log reuses the
// room it already holds, so a full disk shows there only when the log has to grow.
bool MakePlantOnDisk(const QString& vxb, CtcFeed& feed, const QString& mode = QStringLiteral("stopped")) {
    if (!collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed))
        return false;
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, mode}});
    return platform::WritePrivateProfileString(QStringLiteral("Plant"), QStringLiteral("SharedLocation"),
                                               QStringLiteral("1"), GetDbIniPath());
}

// Its collector, in the zone of the records' times (UTC).
std::unique_ptr<QProcess>
RunPlantCollector(CollectorRoot& root, QProcess::ProcessChannelMode channels = QProcess::ForwardedChannels) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TZ"), QStringLiteral("UTC"));
    return root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")}, environment,
                             channels);
}

// Its collector run by hand under the test's side of the service link, with its standard error
// kept, and the feed pushing; null unless the first records are stored.
std::unique_ptr<QProcess> CollectPlant(CollectorRoot& root, FakeService& service, CtcFeed& feed,
                                       const QString& vxb) {
    if (!service.Listen())
        return nullptr;
    auto process = RunPlantCollector(root, QProcess::SeparateChannels);
    ServiceMessage init;
    if (!service.Accept(init, 5000))
        return nullptr;
    feed.Start();
    if (!WaitUntil([&] { return !ReadCellRecords(vxb).empty(); }, 30000)) {
        ADD_FAILURE() << root.MainLogText().toStdString();
        return nullptr;
    }
    return process;
}

// Database "Plant" at vxb collected by the service's collector (its standard error kept) with
// the feed pushing; its collectors once the first records are stored, none otherwise.
std::vector<pid_t> CollectThroughTheService(CollectorRoot& root, CtcFeed& feed, const QString& vxb) {
    if (!MakePlantOnDisk(vxb, feed, QStringLiteral("continue")))
        return {};
    root.KeepErrors();
    if (!root.StartAndListen())
        return {};
    feed.Start();
    if (!WaitUntil([&] { return !ReadCellRecords(vxb).empty(); }, 30000)) {
        ADD_FAILURE() << root.MainLogText().toStdString();
        return {};
    }
    return root.CollectorPids();
}

// A data folder and the database on a small disk of their own, as the stop tests use them: the
// stop time-out cuts the stop's saves off after 4 s.
struct StopOnSmallDisk {
    SmallDisk disk{"32m"};
    CollectorRoot root;
    CtcFeed feed;
    QString vxb = disk.file(QStringLiteral("Plant.vxb"));
    bool Make(const QString& mode) {
        RegisterOnlineUnitTypes();
        root.WriteServiceIni();
        collectortest::WriteCfgIni(
            {QStringLiteral("[KX]"), QStringLiteral("Transfer=1"), QStringLiteral("StopToutSec=8")});
        return MakePlantOnDisk(vxb, feed, mode);
    }
};

} // namespace

TEST(CollectorDiskFull, ValuesCollectedWhileTheDiskIsFullAreStoredOnceItHasRoomAgain) {
    SmallDisk disk("32m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    RegisterOnlineUnitTypes();
    CollectorRoot root;
    root.WriteServiceIni();
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    CtcFeed feed;
    const QString vxb = disk.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(MakePlantOnDisk(vxb, feed));
    FakeService service(root.port());
    ASSERT_TRUE(service.Listen());
    auto process = RunPlantCollector(root);
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init, 5000));
    feed.Start();
    const auto stored = [&] {
        int total = 0;
        for (const CellRecords& cell : ReadCellRecords(vxb))
            total += cell.count;
        return total;
    };
    ASSERT_TRUE(WaitUntil([&] { return stored() >= 4; }, 30000)) << root.MainLogText().toStdString();

    // Full: the unit says why it cannot save, in its status and in the program's log.
    const QString filler = disk.file(QStringLiteral("filler"));
    ASSERT_TRUE(FillUp(filler));
    // Each try to save shows "storing_data" until it has failed again; a sanitizer's slow saves
    // spend most of each transfer there.
    Json::Value device;
    const auto failed = [&] {
        FillUp(filler);
        device = DeviceOf(service);
        return device["save_error"].asString() == "cannot save: disk full" &&
               device["state"].asString() == "storing_failed";
    };
    EXPECT_TRUE(WaitUntil(failed, 20000)) << device.toStyledString();
    // More transfers than a refused value was once kept for, and more than ten steps pushed
    // meanwhile (a sanitizer's build pushes them more slowly than every 250 ms).
    const int stepsWhenFull = feed.Steps();
    for (QElapsedTimer full; !full.isValid() || full.elapsed() < 6000 ||
                             (feed.Steps() <= stepsWhenFull + 10 && full.elapsed() < 60000);) {
        if (!full.isValid())
            full.start();
        FillUp(filler);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(WaitUntil(failed, 10000)) << device.toStyledString();
    EXPECT_TRUE(root.MainLogText().contains(QStringLiteral("cannot save: disk full")));

    // Room again: everything queued goes in, in order, and the unit runs again.
    ASSERT_TRUE(QFile::remove(filler));
    EXPECT_TRUE(WaitUntil([&] { return DeviceOf(service)["state"].asString() == "running"; }, 20000));
    feed.Stop();
    const int steps = feed.Steps();
    EXPECT_GT(steps, stepsWhenFull + 10);
    EXPECT_TRUE(WaitUntil(
        [&] {
            const std::vector<CellRecords> cells = ReadCellRecords(vxb);
            return cells.size() >= 2 && std::all_of(cells.begin(), cells.end(), [&](const CellRecords& cell) {
                       return cell.last == steps - 1;
                   });
        },
        30000));
    EXPECT_FALSE(DeviceOf(service).isMember("save_error"));
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(30000));

    const std::vector<CellRecords> cells = ReadCellRecords(vxb);
    ASSERT_GE(cells.size(), 2u);
    for (const CellRecords& cell : cells) {
        EXPECT_EQ(cell.distinct, cell.count);
        EXPECT_EQ(cell.last, steps - 1);
        // Every step from the first one stored to the last one pushed.
        EXPECT_EQ(cell.count, cell.last - cell.first + 1) << cell.first << ".." << cell.last;
        EXPECT_LT(cell.first, stepsWhenFull);
    }
    EXPECT_EQ(SqliteTool(vxb, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// A stop while the disk is full: the stop's save is tried again until its cut-off, so room
// made meanwhile stores every value; what a disk that stays full leaves is counted on standard
// error and in the program's log, and the exit code says that values were lost.
TEST(CollectorDiskFull, StopWhileTheDiskIsFullSavesOnceThereIsRoomOrCountsWhatItGaveUp) {
    struct Case {
        const char* name;
        bool roomMade;
        int exitCode;
    } cases[] = {{"room made after the stop", true, 0}, {"full until the end", false, kExitValuesLost}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StopOnSmallDisk plant;
        if (!plant.disk.mounted())
            GTEST_SKIP() << "mounting a tmpfs is not permitted here";
        ASSERT_TRUE(plant.Make(QStringLiteral("stopped")));
        SmallDisk& disk = plant.disk;
        CollectorRoot& root = plant.root;
        CtcFeed& feed = plant.feed;
        const QString& vxb = plant.vxb;
        FakeService service(root.port());
        auto process = CollectPlant(root, service, feed, vxb);
        ASSERT_TRUE(process);

        const QString filler = disk.file(QStringLiteral("filler"));
        ASSERT_TRUE(FillUp(filler));
        ASSERT_TRUE(WaitUntil(
            [&] {
                FillUp(filler);
                return DeviceOf(service)["state"].asString() == "storing_failed";
            },
            20000));
        const int stepsWhenFull = feed.Steps();
        ASSERT_TRUE(WaitUntil([&] { return feed.Steps() > stepsWhenFull + 4; }, 20000));
        feed.Stop();
        const int steps = feed.Steps();
        ASSERT_TRUE(feed.system().WaitUntilAllRead(30000)); // the unit has read what was pushed
        FillUp(filler);
        EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
        // The stop's first save meets the full disk.
        QElapsedTimer stopped;
        stopped.start();
        while (process->state() != QProcess::NotRunning && (!c.roomMade || stopped.elapsed() < 1500)) {
            FillUp(filler);
            process->waitForFinished(100);
        }
        if (c.roomMade) {
            ASSERT_TRUE(QFile::remove(filler));
        }
        ASSERT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(30000));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), c.exitCode);
        QFile::remove(filler);

        const QString errors = QString::fromUtf8(process->readAllStandardError());
        const QRegularExpression count(QStringLiteral("Stop - (\\d+) queued values could not be saved"));
        const QRegularExpressionMatch told = count.match(errors);
        const std::vector<CellRecords> cells = ReadCellRecords(vxb);
        ASSERT_GE(cells.size(), 2u);
        if (c.roomMade) {
            EXPECT_FALSE(told.hasMatch()) << errors.toStdString();
            for (const CellRecords& cell : cells) {
                EXPECT_EQ(cell.last, steps - 1);
                EXPECT_EQ(cell.count, cell.last - cell.first + 1) << cell.first << ".." << cell.last;
            }
        } else {
            ASSERT_TRUE(told.hasMatch()) << errors.toStdString();
            EXPECT_GT(told.captured(1).toInt(), 0);
            EXPECT_TRUE(root.MainLogText().contains(told.captured(0))) << root.MainLogText().toStdString();
            for (const CellRecords& cell : cells)
                EXPECT_LT(cell.last, stepsWhenFull);
        }
        RecordProperty(c.roomMade ? "room_stopped_ms" : "full_stopped_ms", int(stopped.elapsed()));
        RecordProperty(c.roomMade ? "room_given_up" : "full_given_up",
                       told.hasMatch() ? told.captured(1).toInt() : 0);
        EXPECT_EQ(SqliteTool(vxb, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
    }
}

// Under the service: what a stop could not save is told in the service's log, from the
// collector's standard error.
TEST(CollectorDiskFull, TheServiceLogsWhatACollectorsStopCouldNotSave) {
    StopOnSmallDisk plant;
    if (!plant.disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    ASSERT_TRUE(plant.Make(QStringLiteral("continue")));
    ASSERT_TRUE(plant.root.StartAndListen());
    plant.feed.Start();
    const auto records = [&] {
        return SqliteTool(plant.vxb, QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns;")).toInt();
    };
    ASSERT_TRUE(WaitUntil([&] { return records() > 0; }, 30000)) << plant.root.MainLogText().toStdString();
    const QString filler = plant.disk.file(QStringLiteral("filler"));
    ASSERT_TRUE(FillUp(filler));
    servicetest::Console console(plant.root.port());
    ASSERT_TRUE(console.ok());
    ASSERT_TRUE(WaitUntil(
        [&] {
            FillUp(filler);
            return plant.root.MainLogText().contains(QStringLiteral("cannot save: disk full"));
        },
        20000));
    plant.feed.Stop();
    ASSERT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Plant")).IsResultOk());
    EXPECT_TRUE(WaitUntil(
        [&] {
            FillUp(filler);
            return plant.root.CollectorPids().empty();
        },
        20000));
    QFile::remove(filler);
    const QRegularExpression told(
        QStringLiteral("DB Plant - Stornet: DB 'Plant': Stop - [1-9]\\d* queued values could not be saved"));
    EXPECT_TRUE(WaitUntil([&] { return told.match(plant.root.LogText()).hasMatch(); }, 5000))
        << plant.root.LogText().right(3000).toStdString();
}

namespace {

// Why the feed's unit cannot save, as the service's "dbinfo" shows it; empty when it can.
std::string UnitSaveError(servicetest::Console& console) {
    const Json::Value info = collectortest::ServiceDbInfo(console, QStringLiteral("Plant"));
    for (const Json::Value& device : info["devices"])
        if (device["name"].asString().rfind("CTC ", 0) == 0)
            return device["save_error"].asString();
    return std::string();
}

// Every line of a log file whole: the mark, then lines that each begin with the time prefix and
// end with CR LF. A missing file (no room for it) is whole too.
void ExpectWholeLines(const QString& path) {
    const QByteArray bytes = testsupport::ReadBytes(path);
    if (bytes.isEmpty())
        return;
    ASSERT_TRUE(bytes.startsWith("\xFF\xFE")) << path.toStdString();
    const QString text = testsupport::ReadUtf16LeText(path);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n"))) << text.right(200).toStdString();
    static const QRegularExpression prefix(QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"));
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        EXPECT_TRUE(prefix.match(line).hasMatch()) << path.toStdString() << ": " << line.toStdString();
}

const QRegularExpression kStopCount(QStringLiteral("Stop - ([1-9]\\d*) queued values could not be saved"));

} // namespace

// The whole data folder (settings, database, every log) on a small disk that fills up and stays
// full; the service is stopped 20 s later. Its stop waits for the collector's own stop, which
// gives up at its cut-off: the service ends only after its collector, the count of what was
// given up is on the service's standard error (the journal under systemd), and nothing of the
// stop is left running. No log line is left cut.
TEST(CollectorDiskFull, TheServiceStoppedOnAFullDataDiskEndsAfterItsCollectorAndTellsTheCount) {
    QDir().mkpath(GetDataFolder());
    SmallFileSystem disk(GetDataFolder(), "32m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    RegisterOnlineUnitTypes();
    CollectorRoot root;
    // A stop of the old service's length would end before the collector's cut-off (4 s).
    root.WriteServiceIni("WDStopSec=2\n");
    collectortest::WriteCfgIni(
        {QStringLiteral("[KX]"), QStringLiteral("Transfer=1"), QStringLiteral("StopToutSec=8")});
    CtcFeed feed;
    const QString vxb = GetDataFolder() + QStringLiteral("/Plant.vxb");
    const std::vector<pid_t> collectors = CollectThroughTheService(root, feed, vxb);
    ASSERT_EQ(collectors.size(), 1u);

    const QString filler = GetDataFolder() + QStringLiteral("/filler");
    ASSERT_TRUE(FillUp(filler));
    servicetest::Console console(root.port());
    ASSERT_TRUE(console.ok());
    ASSERT_TRUE(WaitUntil(
        [&] {
            FillUp(filler);
            return UnitSaveError(console) == "cannot save: disk full";
        },
        30000))
        << collectortest::ServiceDbInfo(console, QStringLiteral("Plant")).toStyledString();
    for (QElapsedTimer full; !full.isValid() || full.elapsed() < 20000;) {
        if (!full.isValid())
            full.start();
        FillUp(filler);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }

    QElapsedTimer stopping;
    stopping.start();
    std::future<int> stop = std::async(std::launch::async, [&] { return root.Stop(40000); });
    while (stop.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        FillUp(filler);
    const bool collectorGone = !QFileInfo::exists(QStringLiteral("/proc/%1").arg(collectors[0]));
    EXPECT_EQ(stop.get(), 0);
    EXPECT_TRUE(collectorGone) << "the service ended before its collector";
    feed.Stop();
    RecordProperty("service_stop_ms", int(stopping.elapsed()));
    EXPECT_LT(stopping.elapsed(), 20000);
    EXPECT_TRUE(root.CollectorPids().empty());

    const QString errors = root.ErrorText();
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("Stornet: DB 'Plant': ") + kStopCount.pattern()).match(errors);
    EXPECT_TRUE(told.hasMatch()) << errors.toStdString();
    RecordProperty("given_up", told.hasMatch() ? told.captured(1).toInt() : 0);
    EXPECT_TRUE(
        errors.contains(QStringLiteral("Stornet_Service: DB Plant process %1 ended with exit code 3 - "
                                       "values were given up")
                            .arg(collectors[0])))
        << errors.toStdString();
    QFile::remove(filler);
    ExpectWholeLines(root.log());
    ExpectWholeLines(root.mainLog());
}

namespace {

// The CTC plant collected by hand; then another connection takes the database's write lock, as a
// long operation of the main program holds it, and the feed pushes six steps more and pauses.
struct HeldPlant {
    CollectorRoot root;
    CtcFeed feed;
    testsupport::TempFolder data;
    QString vxb = data.file(QStringLiteral("Plant.vxb"));
    FakeService service{root.port()};
    std::unique_ptr<QProcess> process;
    sqlite3* holder = nullptr;

    ~HeldPlant() { Release(); }
    bool Make(const QString& stopTout) {
        RegisterOnlineUnitTypes();
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                    QStringLiteral("StopToutSec=") + stopTout});
        if (!MakePlantOnDisk(vxb, feed) || !(process = CollectPlant(root, service, feed, vxb)))
            return false;
        // The lock is taken between the collector's own writes, which it may have to wait out.
        if (sqlite3_open(QFile::encodeName(vxb).constData(), &holder) != SQLITE_OK ||
            sqlite3_busy_timeout(holder, 10000) != SQLITE_OK ||
            sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
        const int steps = feed.Steps();
        const bool pushed = WaitUntil([&] { return feed.Steps() > steps + 6; }, 20000);
        feed.Stop();
        return pushed;
    }
    void Release() {
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        }
    }
};

} // namespace

// Another program holds the database's write lock past "StopToutSec" (4 s): the stop's busy wait
// ends at the save cut-off (half of it), and the collector ends by itself with exit code 3, the
// count of what it gave up on its standard error and in Kx.log.
TEST(CollectorDiskFull, AStopWhileAnotherProgramHoldsTheWriteLockCountsWhatItGaveUp) {
    HeldPlant plant;
    ASSERT_TRUE(plant.Make(QStringLiteral("4")));
    ASSERT_TRUE(plant.feed.system().WaitUntilAllRead(30000)); // the unit has read what was pushed

    QElapsedTimer stopped;
    stopped.start();
    EXPECT_TRUE(plant.service.Ask(QStringLiteral("STOP")).IsResultOk());
    EXPECT_TRUE(plant.process->waitForFinished(20000));
    const qint64 ms = stopped.elapsed();
    plant.Release();
    EXPECT_EQ(plant.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plant.process->exitCode(), kExitValuesLost);
    RecordProperty("stop_ms", int(ms));
    EXPECT_LT(ms, 4500) << "the busy wait went past the cut-off";

    const QString errors = QString::fromUtf8(plant.process->readAllStandardError());
    const QRegularExpressionMatch told = kStopCount.match(errors);
    ASSERT_TRUE(told.hasMatch()) << errors.toStdString();
    RecordProperty("given_up", told.captured(1).toInt());
    const QString mainLog = plant.root.MainLogText();
    EXPECT_TRUE(mainLog.contains(QStringLiteral("DbThread : ") + told.captured(0))) << mainLog.toStdString();
    EXPECT_TRUE(mainLog.contains(QStringLiteral("WorkerThread was stopped")));
    EXPECT_EQ(SqliteTool(plant.vxb, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

// A service asks a collector that stops by signal while another program holds the database's
// write lock: a console's "info", then the stop. The previous service names no word it knows and
// waits its reply time for each reply, ending the collector by force when none comes; the
// current one hears the word at the signal, or after the reply to its first "PING" where that
// came only after the signal. Either way the stopping collector answers at once as that service
// expects, ends by itself once the lock is free and stores all it read.
TEST(CollectorDiskFull, AStoppingCollectorHeldOnTheWriteLockAnswersEachServiceVersionInTime) {
    struct Case {
        const char* service;
        QString knows; // what its first "PING" names; null: it sends none
        bool pingAfterSignal;
    };
    const Case cases[] = {
        {"previous service", QString(), false},
        {"current service", QString::fromLatin1(kCollectorStoppingCommand), false},
        {"current service, its PING after the signal", QString::fromLatin1(kCollectorStoppingCommand), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.service);
        HeldPlant plant;
        ASSERT_TRUE(plant.Make(QStringLiteral("20")));
        ServiceMessage ping(QStringLiteral("PING"));
        if (!c.knows.isNull())
            ping[kServiceKnowsField] = c.knows;
        if (!c.knows.isNull() && !c.pingAfterSignal) {
            ASSERT_TRUE(plant.service.Ask(ping));
        }
        ASSERT_TRUE(plant.feed.system().WaitUntilAllRead(30000)); // the unit has read what was pushed
        const qint64 stored = collectortest::ReadStoredValues(plant.vxb).total();
        const pid_t pid = pid_t(plant.process->processId());

        QElapsedTimer signalled;
        signalled.start();
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        if (c.pingAfterSignal) {
            QThread::msleep(300);
            EXPECT_TRUE(plant.service.Ask(ping));
            EXPECT_TRUE(ping.IsResultOk());
        }
        ServiceMessage unasked;
        if (!c.knows.isNull()) {
            EXPECT_TRUE(plant.service.Receive(unasked, 2000));
            EXPECT_EQ(unasked.Get("command"), QLatin1String(kCollectorStoppingCommand));
        }
        QThread::msleep(1000);
        QElapsedTimer asked;
        asked.start();
        ServiceMessage info = plant.service.Ask(QStringLiteral("INFO"));
        EXPECT_TRUE(plant.service.lastOk());
        EXPECT_TRUE(collectortest::ParseJson(info.GetResultInfoUtf8()).isObject())
            << info.GetResultInfoUtf8();
        ServiceMessage stop(QStringLiteral("STOP"));
        const bool replied = plant.service.Ask(stop);
        RecordProperty("answers_ms", int(asked.elapsed()));
        EXPECT_LT(asked.elapsed(), 1000);
        if (!replied) {
            ADD_FAILURE() << "no reply to the stop (the previous service ends the collector by force then)";
            ::kill(pid, SIGKILL);
            continue;
        }
        if (c.knows.isNull())
            EXPECT_TRUE(stop.IsResultOk()) << stop.ToText().toStdString();
        else
            EXPECT_EQ(stop.Get("command"), QLatin1String(kCollectorStoppingCommand));
        // Done with the connection, as both services are after the stop; the end is still read.
        plant.service.Leave();

        QThread::msleep(uint32_t(std::max<qint64>(0, 4000 - signalled.elapsed())));
        const bool stillStopping = plant.process->state() == QProcess::Running;
        plant.Release();
        EXPECT_TRUE(stillStopping) << "the stop did not wait on the lock";
        ASSERT_TRUE(plant.process->waitForFinished(15000));
        EXPECT_EQ(plant.process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(plant.process->exitCode(), 0);
        const QString errors = QString::fromUtf8(plant.process->readAllStandardError());
        EXPECT_FALSE(kStopCount.match(errors).hasMatch()) << errors.toStdString();
        EXPECT_GT(collectortest::ReadStoredValues(plant.vxb).total(), stored);

        QStringList commands;
        for (ServiceMessage message; plant.service.Receive(message, 2000); message.Clear()) {
            commands.append(message.Get("command"));
            EXPECT_EQ(message.Get("lost"), QStringLiteral("0"));
        }
        EXPECT_EQ(commands, QStringList{QString::fromLatin1(kCollectorEndCommand)});
    }
}

// A stop (SIGTERM) while the running transfer's save waits on the write lock of another
// program: the unit stops reading at the signal, not at the save cut-off (6 s), and the count it
// tells is what it read until then and did not store, not what it read on after the signal.
TEST(CollectorDiskFull, AStopWhileTheSaveWaitsOnAHeldDatabaseEndsTheCollectionAtOnce) {
    HeldPlant plant;
    ASSERT_TRUE(plant.Make(QStringLiteral("12")));
    // The transfers wait on the lock; the collector has to take in all that the feed pushed.
    ASSERT_TRUE(plant.feed.system().WaitUntilAllRead(30000));
    const int readSteps = plant.feed.Steps();

    QElapsedTimer signalled;
    signalled.start();
    ASSERT_EQ(::kill(pid_t(plant.process->processId()), SIGTERM), 0);
    // From a second after the signal on, the feed pushes again: none of it may be read.
    QThread::msleep(1000);
    plant.feed.Start(100);
    EXPECT_TRUE(plant.process->waitForFinished(20000));
    const qint64 stopMs = signalled.elapsed();
    plant.feed.Stop();
    const int sentSteps = plant.feed.Steps();
    plant.Release();
    EXPECT_EQ(plant.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(plant.process->exitCode(), kExitValuesLost);
    RecordProperty("stop_ms", int(stopMs));
    EXPECT_GT(sentSteps, readSteps + 3) << "the feed did not push after the signal";

    const QString errors = QString::fromUtf8(plant.process->readAllStandardError());
    const QRegularExpressionMatch told = kStopCount.match(errors);
    ASSERT_TRUE(told.hasMatch()) << errors.toStdString();
    const int givenUp = told.captured(1).toInt();
    RecordProperty("given_up", givenUp);
    // Every step gives each dynamic cell a record and each static cell a value, which its
    // regulator may keep back when it changed too little. A cell stored its steps up to its last
    // stored one (or skipped them as old data at the start): the lock may come between the cells
    // of one save.
    const std::vector<CellRecords> cells = ReadCellRecords(plant.vxb);
    ASSERT_FALSE(cells.empty());
    int dynamicNotStored = 0;
    int firstNotStored = readSteps;
    int lastNotStored = 0;
    for (const CellRecords& cell : cells) {
        dynamicNotStored += readSteps - (cell.last + 1);
        firstNotStored = std::min(firstNotStored, cell.last + 1);
        lastNotStored = std::max(lastNotStored, cell.last + 1);
    }
    const int staticCells =
        SqliteTool(plant.vxb, QStringLiteral("SELECT count(DISTINCT CellId) FROM Tbl_Cell_Stats;")).toInt();
    const int most = dynamicNotStored + staticCells * (readSteps - firstNotStored);
    const int least = dynamicNotStored + staticCells * (readSteps - lastNotStored - 1);
    RecordProperty("read_not_stored", most);
    EXPECT_LE(givenUp, most) << "steps read " << readSteps << ", stored from " << firstNotStored << " to "
                             << lastNotStored << ", pushed " << sentSteps;
    EXPECT_GE(givenUp, least);
    const std::vector<collectortest::LogLine> lines =
        collectortest::ParseLog(collectortest::LogText(plant.data.file(QStringLiteral("Plant.log"))));
    const auto signal = collectortest::FindLogLine(lines, QStringLiteral("Stop signal 15"));
    const auto ended =
        signal ? collectortest::FindLogLine(lines, QStringLiteral("CTC Plant - DC Stopping.."), *signal)
               : std::nullopt;
    if (ended)
        RecordProperty("signal_to_collection_end_ms", int(lines[*signal].time.msecsTo(lines[*ended].time)));
    EXPECT_EQ(SqliteTool(plant.vxb, QStringLiteral("PRAGMA integrity_check;")), QStringLiteral("ok"));
}

namespace {

// Database "Plant" collected by the service's collector with the feed pushing, under the stop
// time-out given.
struct ServicePlant {
    CollectorRoot root;
    CtcFeed feed;
    testsupport::TempFolder data;
    QString vxb = data.file(QStringLiteral("Plant.vxb"));
    std::vector<pid_t> collectors;
    // The service's standard error from the one that took the collector over on.
    qsizetype errorsFrom = 0;
    sqlite3* holder = nullptr;

    ~ServicePlant() { Release(); }
    // Its one collector, once the first records are stored.
    bool Make(const QString& stopTout) {
        RegisterOnlineUnitTypes();
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                    QStringLiteral("StopToutSec=") + stopTout});
        collectors = CollectThroughTheService(root, feed, vxb);
        return collectors.size() == 1;
    }
    // The service killed (-9) and a second one started, which takes the collector over.
    void TakeOver() {
        root.Kill();
        errorsFrom = root.ErrorText().size();
        const QString registered = QStringLiteral(" - kx:Plant");
        const int registrations = root.CountLog(registered);
        ASSERT_TRUE(root.StartAndListen());
        ASSERT_TRUE(WaitUntil([&] { return root.CountLog(registered) > registrations; }, 10000))
            << root.LogText().toStdString();
        ASSERT_EQ(root.CollectorPids(), collectors) << "not taken over";
    }
    // Another connection takes the database's write lock and the feed pushes on.
    void Hold() {
        ASSERT_EQ(sqlite3_open(QFile::encodeName(vxb).constData(), &holder), SQLITE_OK);
        // The collector may be writing just then: the lock waits for its turn.
        ASSERT_EQ(sqlite3_busy_timeout(holder, 10000), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), SQLITE_OK);
        const int steps = feed.Steps();
        ASSERT_TRUE(WaitUntil([&] { return feed.Steps() > steps + 4; }, 20000));
    }
    void Release() {
        feed.Stop();
        if (holder) {
            sqlite3_exec(holder, "ROLLBACK;", nullptr, nullptr, nullptr);
            sqlite3_close(holder);
            holder = nullptr;
        }
    }
    // The service's line of the collector's end, with its exit code.
    QString EndLine() const {
        return QStringLiteral("DB Plant process %1 ended with exit code 3 - values were given up")
            .arg(collectors[0]);
    }
    // The count of what the collector gave up on the service's standard error.
    QRegularExpressionMatch ToldCount() {
        return QRegularExpression(QStringLiteral("Stornet: DB 'Plant': ") + kStopCount.pattern())
            .match(root.ErrorText().mid(errorsFrom));
    }
};

} // namespace

// A collector taken over by a second service after the first was killed (-9): it is not that
// service's child and its standard error still leads to the dead one. Stopped by the second while
// another program holds the database, it gives values up, and its exit code and its count reach
// that service's log and standard error as for a collector the service started.
TEST(CollectorDiskFull, ACollectorTakenOverByANewServiceTellsItTheEndAndTheCount) {
    ServicePlant plant;
    ASSERT_TRUE(plant.Make(QStringLiteral("4")));
    ASSERT_NO_FATAL_FAILURE(plant.TakeOver());
    ASSERT_NO_FATAL_FAILURE(plant.Hold());
    CollectorRoot& root = plant.root;
    const qsizetype logBefore = root.LogText().size();
    EXPECT_EQ(root.Stop(20000), 0);
    plant.Release();
    EXPECT_TRUE(root.CollectorPids().empty()) << "the service ended before its collector";

    const QString errors = root.ErrorText().mid(plant.errorsFrom);
    const QRegularExpressionMatch told = plant.ToldCount();
    ASSERT_TRUE(told.hasMatch()) << errors.toStdString();
    RecordProperty("given_up", told.captured(1).toInt());
    const QString ended = plant.EndLine();
    EXPECT_TRUE(errors.contains(QStringLiteral("Stornet_Service: ") + ended)) << errors.toStdString();
    const QString log = root.LogText().mid(logBefore);
    EXPECT_TRUE(collectortest::InOrder(
        log, {QStringLiteral("DB Plant - ") + told.captured(0), ended, QStringLiteral("Kx Service Stopped")}))
        << log.toStdString();
}

namespace {

// A console's "dbinfo" of Plant and then "ver", sent once the collector has taken SIGTERM and
// stops on the database that another program holds: each is answered within 2 s, the first with
// an error or the collector's real status, never as a success without it. Then the collector's
// end: exit code 3 and the count of what it gave up in the service's log and standard error.
void ExpectRequestsAnsweredDuringTheStop(ServicePlant& plant) {
    CollectorRoot& root = plant.root;
    ASSERT_NO_FATAL_FAILURE(plant.Hold());
    const qsizetype logBefore = root.LogText().size();
    servicetest::Console console(root.port());
    ASSERT_TRUE(console.ok());
    const QString dbLog = plant.data.file(QStringLiteral("Plant.log"));
    const QString signal = QStringLiteral("Stop signal 15");
    const int signalled = collectortest::LogText(dbLog).count(signal);
    ASSERT_EQ(::kill(plant.collectors[0], SIGTERM), 0);
    ASSERT_TRUE(WaitUntil([&] { return collectortest::LogText(dbLog).count(signal) > signalled; }, 5000));

    QElapsedTimer timer;
    timer.start();
    const ServiceMessage info = console.Send(QStringLiteral("dbinfo"), QStringLiteral("Plant"));
    const qint64 infoMs = timer.elapsed();
    EXPECT_TRUE(console.lastOk());
    timer.restart();
    const ServiceMessage version = console.Send(QStringLiteral("ver"));
    const qint64 versionMs = timer.elapsed();
    EXPECT_TRUE(console.lastOk() && version.IsResultOk());
    testing::Test::RecordProperty("dbinfo_ms", int(infoMs));
    EXPECT_LT(infoMs, 2000);
    EXPECT_LT(versionMs, 2000);
    if (info.IsResultOk())
        EXPECT_TRUE(collectortest::ParseJson(info.GetResultInfoUtf8())["devices"].isArray())
            << info.ToText().toStdString();
    else
        EXPECT_EQ(info.Get("result_info"), QStringLiteral("info db:'Plant' collector is stopping"));
    // Still stopping, until the stop's saves are cut off.
    EXPECT_FALSE(root.CollectorPids().empty());

    EXPECT_TRUE(WaitUntil([&] { return root.CollectorPids().empty(); }, 15000));
    plant.Release();
    const QString ended = plant.EndLine();
    ASSERT_TRUE(WaitUntil([&] { return root.LogText().mid(logBefore).contains(ended); }, 5000))
        << root.LogText().mid(logBefore).toStdString();
    // Its standard error as far as it went.
    EXPECT_EQ(root.Stop(20000), 0);
    const QString errors = root.ErrorText().mid(plant.errorsFrom);
    EXPECT_TRUE(errors.contains(QStringLiteral("Stornet_Service: ") + ended)) << errors.toStdString();
    const QRegularExpressionMatch told = plant.ToldCount();
    ASSERT_TRUE(told.hasMatch()) << errors.toStdString();
    EXPECT_TRUE(root.LogText().mid(logBefore).contains(QStringLiteral("DB Plant - ") + told.captured(0)))
        << root.LogText().mid(logBefore).toStdString();
}

} // namespace

TEST(CollectorDiskFull, ARequestWhileTheCollectorStopsOnAHeldDatabaseIsAnsweredAtOnce) {
    ServicePlant plant;
    ASSERT_TRUE(plant.Make(QStringLiteral("6")));
    ExpectRequestsAnsweredDuringTheStop(plant);
}

// The same for a collector taken over by a second service: its link has one reader, and the
// collector's end message reaches the record of its end, not the request.
TEST(CollectorDiskFull, ARequestWhileATakenOverCollectorStopsIsAnsweredAtOnceAndItsEndIsTold) {
    ServicePlant plant;
    ASSERT_TRUE(plant.Make(QStringLiteral("6")));
    ASSERT_NO_FATAL_FAILURE(plant.TakeOver());
    ExpectRequestsAnsweredDuringTheStop(plant);
}

namespace {

// A process as /proc shows it: whether it runs (not ended, not a zombie) and its parent.
struct ProcessLook {
    bool runs = false;
    pid_t parent = 0;
};

ProcessLook Look(pid_t pid) {
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray stat = file.readAll();
    // "pid (name) state ppid ...": the name may hold blanks and parentheses.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 2)
        return {};
    return {fields[0] != "Z" && fields[0] != "X", static_cast<pid_t>(fields[1].toInt())};
}

// The states of a record whose stop was asked for and is under way.
bool Stopping(const DbListEntry& entry) {
    return entry.state == "rqstop" || entry.state == "stopping";
}

DbListEntry Listed(servicetest::Console& console) {
    for (const DbListEntry& entry :
         ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8()))
        if (entry.name == "Plant")
            return entry;
    return {};
}

} // namespace

// Another program holds the database; the service's collector takes SIGTERM and a second later
// SIGSTOP, as a hang of its own stop, and then a console stops its database. The service follows
// that process to its end: it lists it as stopping, refuses a start while it runs, lets a second
// stop change nothing, and ends it by force once its stop's bound (StopToutSec and 4 s: 7 s) has
// passed, after which a start collects again; or, when the service is stopped first, its stop
// ends it: no collector is left behind.
TEST(CollectorDiskFull, AHungStopOfTheServicesCollectorIsFollowedToItsEnd) {
    for (const bool serviceStopsFirst : {false, true}) {
        SCOPED_TRACE(serviceStopsFirst ? "the service stopped meanwhile" : "the stop's bound");
        ServicePlant plant;
        ASSERT_TRUE(plant.Make(QStringLiteral("3")));
        ASSERT_NO_FATAL_FAILURE(plant.Hold());
        CollectorRoot& root = plant.root;
        const pid_t pid = plant.collectors[0];
        servicetest::Console console(root.port());
        ASSERT_TRUE(console.ok());
        const QString dbLog = plant.data.file(QStringLiteral("Plant.log"));
        const QString signal = QStringLiteral("Stop signal 15");
        const int signalled = collectortest::LogText(dbLog).count(signal);
        QElapsedTimer sinceSignal;
        sinceSignal.start();
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        ASSERT_TRUE(
            WaitUntil([&] { return collectortest::LogText(dbLog).count(signal) > signalled; }, 30000));
        // The collector tells this service that it stops after its log line: until then a request
        // is still the collector's to answer.
        const QString stopping = QStringLiteral("info db:'Plant' collector is stopping");
        const auto info = [&] {
            return console.Send(QStringLiteral("dbinfo"), QStringLiteral("Plant")).Get("result_info");
        };
        ASSERT_TRUE(WaitUntil([&] { return info() == stopping; }, 30000));
        QThread::msleep(static_cast<unsigned long>(std::max<qint64>(0, 1000 - sinceSignal.elapsed())));
        ASSERT_EQ(::kill(pid, SIGSTOP), 0);
        // Told, the service answers itself: a request does not wait for the halted collector's
        // reply.
        QElapsedTimer asked;
        asked.start();
        EXPECT_EQ(info(), stopping);
        EXPECT_LT(asked.elapsed(), kCollectorReplyWaitMs / 2);

        EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Plant")).IsResultOk());
        const DbListEntry listed = Listed(console);
        EXPECT_TRUE(Stopping(listed)) << listed.state;
        EXPECT_EQ(listed.pid, pid);
        const ServiceMessage start = console.Send(QStringLiteral("start"), QStringLiteral("Plant"));
        EXPECT_FALSE(start.IsResultOk());
        EXPECT_EQ(start.Get("result_info"),
                  QStringLiteral("start db:'Plant' is stopping - its collector still runs"));
        EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Plant")).IsResultOk());
        QThread::msleep(300);
        EXPECT_TRUE(Look(pid).runs) << "a second stop ended it at once";
        EXPECT_TRUE(Stopping(Listed(console))) << Listed(console).state;

        if (serviceStopsFirst) {
            EXPECT_EQ(root.Stop(20000), 0);
            EXPECT_TRUE(WaitUntil([&] { return !Look(pid).runs; }, 30000)) << "parent " << Look(pid).parent;
            EXPECT_TRUE(root.LogText().contains(
                QStringLiteral("DB Plant did not end within 7 sec of the stop - ended by force")))
                << root.LogText().toStdString();
        } else {
            EXPECT_TRUE(WaitUntil([&] { return !Look(pid).runs; }, 12000));
            const qint64 endedMs = sinceSignal.elapsed();
            RecordProperty("forced_end_ms", int(endedMs));
            EXPECT_GE(endedMs, 6500);
            const QString forced =
                QStringLiteral("DB Plant process %1 did not end within 7 sec of its stop - ended by force")
                    .arg(pid);
            const QString ended = QStringLiteral("DB Plant process %1 ended by signal 9").arg(pid);
            EXPECT_TRUE(WaitUntil([&] { return root.LogText().contains(ended); }, 30000));
            EXPECT_TRUE(root.LogText().contains(forced)) << root.LogText().toStdString();
            EXPECT_TRUE(WaitUntil([&] { return Listed(console).state == "stopped"; }, 30000));
            EXPECT_EQ(Listed(console).pid, 0);
            EXPECT_EQ(
                GetIniString(GetDbIniPath(), QStringLiteral("Plant"), QStringLiteral("Mode"), QString()),
                QStringLiteral("stopped"));

            // The next start collects.
            plant.Release();
            const auto stored = [&] {
                return SqliteTool(plant.vxb, QStringLiteral("SELECT count(*) FROM Tbl_Cell_Dyns;")).toInt();
            };
            const int before = stored();
            plant.feed.Start();
            EXPECT_TRUE(console.Send(QStringLiteral("start"), QStringLiteral("Plant")).IsResultOk());
            EXPECT_TRUE(WaitUntil([&] { return stored() > before; }, 30000))
                << root.MainLogText().toStdString();
            EXPECT_EQ(Listed(console).state, "running");
            EXPECT_EQ(root.Stop(20000), 0);
            EXPECT_TRUE(root.ErrorText().contains(QStringLiteral("Stornet_Service: ") + forced))
                << root.ErrorText().toStdString();
        }
        EXPECT_TRUE(root.CollectorPids().empty()) << "a collector outlived the service";
    }
}
