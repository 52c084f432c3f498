#include "ProcessTestSupport.h"
#include "ThreadFreeze.h"
#include "collector/Collector.h"
#include "collector/CollectorHarness.h"
#include "core/FileUtils.h"
#include "core/ShellUtils.h"
#include "database/DbTestSupport.h"
#include "database/OnlineStruct.h"
#include "database/OnlineUnitList.h"
#include "database/SchemaUpgrade.h"
#include "model/tree/Branch.h"
#include "online/servicelink/ServiceLink.h"
#include "online/servicelink/ServiceProtocol.h"
#include "online/units/OnlineUnitTypes.h"
#include "online/wireless/NimbetUnit.h"
#include "online/wireless/TestGateway.h"
#include "online/wireless/WirelessTree.h"
#include "support/FileLockHolder.h"
#include "support/FullPipe.h"
#include "support/ScopedProgramFolder.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <csignal>

namespace {

const QStringList kShutdownLines = {
    QStringLiteral("DB Disconnecting"),      QStringLiteral("DB Free memory"),
    QStringLiteral("Stop Online reading.."), QStringLiteral("Delete units..."),
    QStringLiteral("Clear routes"),          QStringLiteral("Free cache"),
    QStringLiteral("Delete tree"),           QStringLiteral("DB Null Values"),
    QStringLiteral("DB Disconnected..")};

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

namespace {

// A Nimbet unit on the gateway in the database "Plant" at path, and the tree the wireless build
// makes from its one sensor, so that every transfer connects the unit.
bool AddNimbetUnit(const QString& path, wirelesstest::TestGateway& gateway) {
    RegisterOnlineUnitTypes();
    SetSchemaPauseFunction([](int) {});
    DB_SQLite db(QStringLiteral("Plant"), nullptr);
    int code = 1;
    if (!db.SetDatabaseFile(path) || !db.OpenAndCheck(&code, nullptr, nullptr))
        return false;
    const QString guid = QStringLiteral("5a1d6c7e-0000-4000-8000-00000000000a");
    COnlineUnitList* list = db.GetOnlineUnitManager();
    if (!list ||
        !list->AddOrUpdateUnit(
            guid, QStringLiteral("Gateway"), OnlineUnitType::Nimbet, gateway.BaseUrlText(), 1, 0, QString(),
            0,
            QStringLiteral(
                R"({"sensors": [{"uuid": "sensor-1", "name": "S1", "fs": 25600, "cnt": 32768, "wks": 60}]})")))
        return false;
    auto* unit = dynamic_cast<Nimbet_Unit*>(list->FindUnit(guid));
    auto* root = dynamic_cast<CBranch*>(db.GetTreeRoot());
    if (!unit || !root)
        return false;
    const WirelessTreeResult built = BuildNimbetTree(unit, root, nullptr);
    if (!built.ok) {
        ADD_FAILURE() << built.error.toStdString();
        return false;
    }
    const bool closed = list->SaveAll() && db.CloseDatabase();
    SetSchemaPauseFunction(nullptr);
    return closed;
}

bool MakeNimbetDatabase(const QString& path, wirelesstest::TestGateway& gateway) {
    return collectortest::MakeDatabase(QStringLiteral("Plant"), path) && AddNimbetUnit(path, gateway);
}

// db.ini with "Plant" at vxb, and cfg.ini with a stop that is forced after a second ("StopToutSec"
// 0), a transfer every second and the gateway units on.
void WriteForcedStopSettings(const QString& vxb) {
    collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("StopToutSec=0"),
                                QStringLiteral("Transfer=1"), QStringLiteral("[Online]"),
                                QStringLiteral("Nimbet=1")});
}

// A gateway that takes requests and never answers, but for its list of headers.
void MakeSilent(wirelesstest::TestGateway& gateway) {
    wirelesstest::GatewayReply silent;
    silent.noAnswer = true;
    gateway.SetReply("/", silent);
    wirelesstest::GatewayReply headers;
    headers.body = R"({"headers": []})";
    gateway.SetReply("/device/all/header", headers);
}

} // namespace

// The worker is inside a transfer whose unit waits for a gateway that does not answer: with
// "StopToutSec" 0 the process ends about a second after the stop, with exit code 0.
TEST(CollectorStopTest, StopTimeoutZeroEndsABusyWorkerByForce) {
    collectortest::CollectorRoot root;
    root.WriteServiceIni();
    testsupport::TempFolder data;
    wirelesstest::TestGateway gateway;
    MakeSilent(gateway);
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    ASSERT_TRUE(MakeNimbetDatabase(vxb, gateway));
    WriteForcedStopSettings(vxb);
    collectortest::FakeService service(root.port());
    ASSERT_TRUE(service.Listen());
    auto process = root.RunCollector({QStringLiteral("-DB:Plant")});
    ServiceMessage init;
    ASSERT_TRUE(service.Accept(init));

    const QString dbLog = data.file(QStringLiteral("Plant.log"));
    const QString starting = QStringLiteral("DbThread : Unit 'Gateway'- Starting data collection...");
    ASSERT_TRUE(
        collectortest::WaitUntil([&] { return collectortest::LogText(dbLog).contains(starting); }, 15000))
        << collectortest::LogText(dbLog).toStdString();
    // A Connect has begun: the stop comes while the unit waits for the gateway.
    const qsizetype starts = collectortest::LogText(dbLog).count(starting);
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] { return collectortest::LogText(dbLog).count(starting) > starts; }, 15000));
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    const qint64 ms = timer.elapsed();
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0);
    EXPECT_GE(ms, 900);
    const QString mainLog = root.MainLogText();
    EXPECT_TRUE(collectortest::InOrder(
        mainLog, {QStringLiteral("WorkerThread - Stop RQ"), QStringLiteral("Kx_StopToutSec - 0"),
                  QStringLiteral("WorkerThread reached timeout - forced stop")}))
        << mainLog.toStdString();
    // The wait is timed from the program's own stop request, so that a slow round trip of the
    // STOP message or a slow start of the stop does not count against it.
    const std::vector<collectortest::LogLine> lines = collectortest::ParseLog(mainLog);
    const auto requested = collectortest::FindLogLine(lines, QStringLiteral("WorkerThread - Stop RQ"));
    const auto forced =
        collectortest::FindLogLine(lines, QStringLiteral("WorkerThread reached timeout - forced stop"));
    ASSERT_TRUE(requested && forced) << mainLog.toStdString();
    const qint64 waited = lines[*requested].time.msecsTo(lines[*forced].time);
    EXPECT_GE(waited, 900);
    EXPECT_LT(waited, 1900);
    EXPECT_FALSE(mainLog.contains(QStringLiteral("WorkerThread was stopped")));
}

namespace {

// A CTC unit that goes on queueing what it reads beside a gateway unit that does not answer, with
// a stop that is forced after a second ("StopToutSec" 0).
struct ForcedStopWithLoss {
    ForcedStopWithLoss() {
        RegisterOnlineUnitTypes();
        root.WriteServiceIni();
        MakeSilent(gateway);
    }
    bool Prepare() {
        if (!collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed) ||
            !AddNimbetUnit(vxb, gateway))
            return false;
        WriteForcedStopSettings(vxb);
        return service.Listen();
    }
    // For the collector just started: its registration, a save of the CTC unit, then a transfer
    // whose connect of the gateway has begun, so that what the feed pushes meanwhile stays queued.
    void AwaitTheTransfer() {
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
        ASSERT_TRUE(feed.system().WaitForReceived("GET_DYN", 1, 30000));
        feed.Start();
        const auto count = [&](const QString& line) { return collectortest::LogText(dbLog).count(line); };
        const QString connecting = QStringLiteral("DbThread : Unit 'Gateway'- Starting data collection...");
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] { return count(QStringLiteral("DbThread : Save loop end")) >= 1; }, 15000));
        const int connects = count(connecting);
        ASSERT_TRUE(collectortest::WaitUntil([&] { return count(connecting) > connects; }, 15000));
        QThread::msleep(300);
    }

    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    wirelesstest::TestGateway gateway;
    collectortest::CtcFeed feed;
    collectortest::FakeService service{root.port()};
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    const QString dbLog = data.file(QStringLiteral("Plant.log"));
};

} // namespace

// A unit waits for a gateway that does not answer, while another unit goes on queueing what it
// reads: a stop that has no time for saves ("StopToutSec" 0) gives those values up and says so,
// with exit code 3 and the count on standard error and in Kx.log.
TEST(CollectorStopTest, AForcedStopTellsWhatItGaveUp) {
    ForcedStopWithLoss stop;
    ASSERT_TRUE(stop.Prepare());
    auto process = stop.root.RunCollector(
        {QStringLiteral("-DB:Plant")}, QProcessEnvironment::systemEnvironment(), QProcess::SeparateChannels);
    ASSERT_NO_FATAL_FAILURE(stop.AwaitTheTransfer());
    EXPECT_TRUE(stop.service.Ask(QStringLiteral("STOP")).IsResultOk());
    ASSERT_TRUE(process->waitForFinished(15000));
    stop.feed.Stop();
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), kExitValuesLost);
    const QString errors = QString::fromUtf8(process->readAllStandardError());
    const QRegularExpressionMatch told =
        QRegularExpression(QStringLiteral("Stop - ([1-9]\\d*) queued values could not be saved"))
            .match(errors);
    ASSERT_TRUE(told.hasMatch()) << errors.toStdString()
                                 << collectortest::LogText(stop.dbLog).right(3000).toStdString();
    RecordProperty("given_up", told.captured(1).toInt());
    EXPECT_TRUE(
        collectortest::InOrder(stop.root.MainLogText(), {QStringLiteral("WorkerThread - Stop RQ"),
                                                         QStringLiteral("DbThread : ") + told.captured(0)}))
        << stop.root.MainLogText().toStdString();
}

// The forced stop of a collector started by hand whose standard error is a pipe that takes no
// line (held open by this process, never read, full from the start) while another process holds
// both its logs: it still ends after "StopToutSec" with the forced stop's exit code, and what it
// gave up is counted on its link.
TEST(CollectorStopTest, AForcedStopEndsWhenNeitherStandardErrorNorTheLogsTakeALine) {
    constexpr int kStopToutSec = 0;
    ForcedStopWithLoss stop;
    ASSERT_TRUE(stop.Prepare());
    const QString errors = stop.data.file(QStringLiteral("stderr.pipe"));
    testsupport::FullPipe pipe(errors);
    ASSERT_TRUE(pipe.full());
    QProcess process;
    process.setProgram(stop.root.collector());
    process.setArguments({QStringLiteral("-DB:Plant")});
    process.setProcessChannelMode(QProcess::ForwardedOutputChannel);
    process.setStandardErrorFile(errors, QIODevice::Append);
    process.start();
    ASSERT_TRUE(process.waitForStarted(5000));
    ASSERT_NO_FATAL_FAILURE(stop.AwaitTheTransfer());
    testsupport::FileLockHolder mainHolder(stop.root.mainLog());
    testsupport::FileLockHolder dbHolder(stop.dbLog);
    ASSERT_TRUE(mainHolder.held() && dbHolder.held());

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(stop.service.Ask(QStringLiteral("STOP")).IsResultOk());
    const bool ended = process.waitForFinished((kStopToutSec + 4) * 1000);
    RecordProperty("stop_ms", int(timer.elapsed()));
    stop.feed.Stop();
    ASSERT_TRUE(ended) << "still running after " << timer.elapsed() << " ms";
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), kExitValuesLost);
    ServiceMessage end;
    bool told = false;
    while (!told && stop.service.Receive(end, 2000))
        told = end.Get("command") == QLatin1String(kCollectorEndCommand);
    ASSERT_TRUE(told);
    EXPECT_EQ(end.Get("code"), QString::number(kExitValuesLost));
    EXPECT_GT(end.Get("lost").toInt(), 0) << end.ToText().toStdString();
}

namespace {

// A collector of one CTC unit under a fake service, after its first transfer: what the unit reads
// from then on stays queued ("Transfer" 600).
struct QueuingCollector {
    void Start(int stopTimeoutSec) {
        RegisterOnlineUnitTypes();
        root.WriteServiceIni();
        ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb, feed));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb}});
        collectortest::WriteCfgIni({QStringLiteral("[KX]"),
                                    QStringLiteral("StopToutSec=%1").arg(stopTimeoutSec),
                                    QStringLiteral("Transfer=600")});
        ASSERT_TRUE(service.Listen());
        process = root.RunCollector({QStringLiteral("-DB:Plant")});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
        ASSERT_TRUE(feed.system().WaitForReceived("GET_DYN", 1, 30000));
        feed.Start();
        const QString dbLog = data.file(QStringLiteral("Plant.log"));
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] {
                return collectortest::LogText(dbLog).contains(QStringLiteral("DbThread : Save loop end"));
            },
            15000));
        const int sent = feed.Sent();
        ASSERT_TRUE(collectortest::WaitUntil([&] { return feed.Sent() >= sent + 4; }, 10000));
    }
    // Holds still, as a debugger would, the one thread that waits under both functions.
    void Freeze(const QString& outer, const QString& inner) {
        const pid_t pid = pid_t(process->processId());
        const std::vector<collectortest::AddressRange> waitingUnder =
            collectortest::FunctionsInProcess(pid, root.collector(), {outer, inner});
        ASSERT_EQ(waitingUnder.size(), 2u);
        std::vector<pid_t> waiting;
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] {
                waiting = collectortest::ThreadsWaitingUnder(pid, waitingUnder);
                return waiting.size() == 1;
            },
            10000));
        ASSERT_TRUE(frozen.Freeze(waiting[0]));
    }
    // The forced stop's line of what it gave up in the main log; empty without one.
    static QString LossLine(const QString& mainLog) {
        return QRegularExpression(
                   QStringLiteral("DbThread : Stop - [1-9]\\d* queued values could not be saved"))
            .match(mainLog)
            .captured(0);
    }

    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    collectortest::CtcFeed feed;
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    collectortest::FakeService service{root.port()};
    std::unique_ptr<QProcess> process;
    collectortest::FrozenThread frozen;
};

} // namespace

// A unit's collection thread that never returns (held still from outside while it waits for the
// unit's next message, as a debugger would hold it) must not hold up the forced stop: SIGTERM
// ends the process within "StopToutSec" and two seconds, with exit code 3 and the values it
// gives up counted in Kx.log.
TEST(CollectorStopTest, AForcedStopEndsBesideAUnitThreadThatDoesNotReturn) {
    constexpr int kStopTimeoutSec = 2;
    QueuingCollector run;
    ASSERT_NO_FATAL_FAILURE(run.Start(kStopTimeoutSec));
    ASSERT_NO_FATAL_FAILURE(run.Freeze(QStringLiteral("_ZN9CCTC_Unit13RunCollectionEv"),
                                       QStringLiteral("_ZN7CtcLink14ReceiveMessageERN4Json5ValueEi")));

    QElapsedTimer timer;
    timer.start();
    ASSERT_EQ(::kill(pid_t(run.process->processId()), SIGTERM), 0);
    const bool ended = run.frozen.WaitForProcessEnd(*run.process, (kStopTimeoutSec + 2) * 1000);
    const QString mainLog = run.root.MainLogText();
    ASSERT_TRUE(ended) << "still running after " << timer.elapsed() << " ms\n" << mainLog.toStdString();
    run.feed.Stop();
    RecordProperty("stop_ms", int(timer.elapsed()));
    EXPECT_EQ(run.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process->exitCode(), kExitValuesLost);
    const QString told = QueuingCollector::LossLine(mainLog);
    EXPECT_FALSE(told.isEmpty()) << mainLog.toStdString();
    EXPECT_TRUE(collectortest::InOrder(mainLog, {QStringLiteral("WorkerThread - Stop RQ"), told}))
        << mainLog.toStdString();
    EXPECT_TRUE(mainLog.contains(QStringLiteral("WorkerThread reached timeout - forced stop")))
        << mainLog.toStdString();
}

// A worker that never returns (held still from outside between its transfers) under a service,
// with a "StopToutSec" past the service's longest wait: the forced stop still comes before that
// wait ends, and counts and tells what it gives up, in the log and over the link, before the
// service would end the process.
TEST(CollectorStopTest, AForcedStopUnderTheServiceComesWithinTheServicesWait) {
    constexpr int kStopTimeoutSec = 180;
    static_assert(kStopTimeoutSec > kServiceLongestStopWaitSec);
    QueuingCollector run;
    ASSERT_NO_FATAL_FAILURE(run.Start(kStopTimeoutSec));
    ASSERT_NO_FATAL_FAILURE(
        run.Freeze(QStringLiteral("_Z10WorkerLoopP8IDbError"), QStringLiteral("_Z17WaitForWorkerWakej")));

    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(run.service.Ask(QStringLiteral("STOP")).IsResultOk());
    // The service ends the collector by force once its longest wait is over.
    const bool ended = run.frozen.WaitForProcessEnd(*run.process, kServiceLongestStopWaitSec * 1000);
    const qint64 endedMs = timer.elapsed();
    run.feed.Stop();
    const QString mainLog = run.root.MainLogText();
    ASSERT_TRUE(ended) << "still running after " << endedMs << " ms\n" << mainLog.toStdString();
    RecordProperty("stop_ms", int(endedMs));
    EXPECT_EQ(run.process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(run.process->exitCode(), kExitValuesLost);
    EXPECT_TRUE(
        collectortest::InOrder(mainLog, {QStringLiteral("Kx_StopToutSec - %1").arg(kStopTimeoutSec),
                                         QStringLiteral("Stop time-out under the service - %1")
                                             .arg(kServiceLongestStopWaitSec - kCollectorForcedEndSec),
                                         QStringLiteral("WorkerThread reached timeout - forced stop")}))
        << mainLog.toStdString();
    const QString told = QueuingCollector::LossLine(mainLog);
    EXPECT_FALSE(told.isEmpty()) << mainLog.toStdString();
    ServiceMessage end;
    bool toldEnd = false;
    while (!toldEnd && run.service.Receive(end, 2000))
        toldEnd = end.Get("command") == QLatin1String(kCollectorEndCommand);
    ASSERT_TRUE(toldEnd);
    EXPECT_EQ(end.Get("code"), QString::number(kExitValuesLost));
    EXPECT_TRUE(told.contains(QStringLiteral(" %1 queued").arg(end.Get("lost"))))
        << end.ToText().toStdString();
}
