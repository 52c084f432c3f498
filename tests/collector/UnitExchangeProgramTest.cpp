// The real collector with a T516 unit on the tests' simulated unit beside a collecting CTC unit;
// the simulated unit stops answering in the middle of an exchange: the configuration that the
// unit's own collection sends, which holds the unit's lock, or the queue block that the worker's
// save asks for; or it goes silent altogether behind a proxy at the worker's first queue request.
// The healthy unit is committed on meanwhile, and a stop ends in order with every value of the
// healthy unit stored or counted.
#include "ProcessTestSupport.h"
#include "StoredRecords.h"
#include "collector/Collector.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "online/SilencingProxy.h"
#include "online/SimUnit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>

namespace {

bool HasRequest(sim::SimUnit& unit, int32_t command) {
    for (const sim::FrameRequest& r : unit.Requests())
        if (r.command == command)
            return true;
    return false;
}

// The collector of the database "Plant" with the CTC unit "CTC A" fed by `healthy` and the T516
// unit, run in the given mode; the cases make the unit misbehave.
struct T516BesideCtc {
    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    collectortest::FakeService service{root.port()};
    collectortest::CtcFeed healthy;
    QString vxb = data.file(QStringLiteral("Plant.vxb"));
    QString dbLog = data.file(QStringLiteral("Plant.log"));
    std::unique_ptr<QProcess> process;

    // The collector runs and the feed sends; false when any step of it failed.
    bool Start(const QString& unitAddress, int transferSec, int stopTimeoutSec, const QString& mode) {
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=%1").arg(transferSec),
                                    QStringLiteral("StopToutSec=%1").arg(stopTimeoutSec)});
        if (!collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb,
                                            {{QStringLiteral("CTC A"), &healthy}}) ||
            !collectortest::AddT516Unit(vxb, unitAddress))
            return false;
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, mode}});
        if (!service.Listen())
            return false;
        process = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:") + mode});
        ServiceMessage init;
        if (!service.Accept(init))
            return false;
        healthy.Start();
        return true;
    }

    // SIGTERM, then an end in order within withinMs: what the saves reported stored is what the
    // file holds, once; whatever else the healthy unit read is counted as given up, and the exit
    // code says so; without a loss every step from firstStep to lastStep is stored.
    void ExpectOrderlyStop(const std::string& key, int waitSec, qint64 withinMs, int firstStep,
                           int lastStep) {
        QElapsedTimer stop;
        stop.start();
        ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
        const bool ended = process->waitForFinished(waitSec * 1000);
        healthy.Stop();
        const QString mainLog = root.MainLogText();
        const QString dbText = collectortest::LogText(dbLog);
        ASSERT_TRUE(ended) << "still running after " << stop.elapsed() << " ms";
        ::testing::Test::RecordProperty(key + "stop_ms", int(stop.elapsed()));
        EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();
        EXPECT_LT(stop.elapsed(), withinMs);
        EXPECT_TRUE(collectortest::InOrder(dbText, {QStringLiteral("DbThread : Save loop end"),
                                                    QStringLiteral("DbThread : DB Disconnecting"),
                                                    QStringLiteral("DbThread : Exit thread")}))
            << dbText.toStdString();

        const qint64 reported = collectortest::Sum(collectortest::SavesOf(dbText, QStringLiteral("CTC A")));
        const qint64 storedValues = collectortest::ReadStoredValues(vxb).total();
        const qint64 givenUp = collectortest::GivenUpAtStop(dbText);
        ::testing::Test::RecordProperty(key + "reported_saved", int(reported));
        ::testing::Test::RecordProperty(key + "stored", int(storedValues));
        ::testing::Test::RecordProperty(key + "given_up", int(givenUp));
        EXPECT_EQ(reported, storedValues);
        EXPECT_EQ(collectortest::ReadRecords(vxb).twice, 0);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), givenUp > 0 ? kExitValuesLost : 0) << mainLog.toStdString();
        if (givenUp == 0 && firstStep >= 0 && lastStep >= firstStep) {
            EXPECT_EQ(collectortest::FewestStepsOfACell(vxb, firstStep, lastStep), lastStep - firstStep + 1)
                << "steps " << firstStep << " to " << lastStep;
        }
    }
};

// An item of no measurement of the unit: the save asks for it, and would drop it.
void QueueAnItem(sim::SimUnit& unit) {
    unit.With([](sim::State& s) {
        s.queue.push_back(QByteArray(200, 'x'));
        return 0;
    });
}

struct ExchangeCase {
    const char* name;
    const char* key;       // of the figures recorded
    int32_t command;       // the frame command whose reply stops after its header
    bool afterPreparation; // the fault is set once the unit's configuration was sent
    int watchMs;           // how long the healthy unit is watched before the signal
    qint64 longestPauseMaxMs;
    int stopTimeoutSec; // the saves' cut-off comes after half of it
    int stopWithinMs;
};

} // namespace

TEST(CollectorUnitExchange, AUnitThatStopsAnsweringHoldsNeitherTheOthersCommitsNorTheStop) {
    const ExchangeCase cases[] = {
        // The unit's own thread holds its lock for the configuration's 20 s reply wait; at the
        // stop its preparation is still left to run, and its unit has nothing to save.
        {"the configuration its collection sends", "configuration_", 6, false, 6000, 3000, 6, 3000},
        {"the same at the default stop time-out", "configuration_60_", 6, false, 3000, 3000, 60, 3000},
        // The worker's save leaves its wait for the queue block ("GetDataToutSec", 120 s) to run
        // after a transfer.
        {"the queue block the worker's save asks for", "queue_block_", 29, true, 3000, 3000, 6, 5000},
    };
    RegisterOnlineUnitTypes();
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimUnit unit;
        ASSERT_TRUE(unit.IsListening());
        if (!c.afterPreparation)
            unit.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = c.command});
        T516BesideCtc plant;
        ASSERT_TRUE(plant.Start(unit.Address(), 1, c.stopTimeoutSec, QStringLiteral("continue")));

        // The feed's first step the unit's connection received: from the first record stored.
        int firstStep = -1;
        if (c.afterPreparation) {
            ASSERT_TRUE(collectortest::WaitUntil(
                [&] { return collectortest::ReadRecords(plant.vxb).count > 0; }, 15000));
            firstStep = plant.healthy.Sent() + 1;
            ASSERT_TRUE(collectortest::WaitUntil(
                [&] {
                    return collectortest::LogText(plant.dbLog)
                        .contains(QStringLiteral("Send setup 'T516' - OK"));
                },
                15000));
            QueueAnItem(unit);
            unit.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = c.command});
        }
        ASSERT_TRUE(collectortest::WaitUntil([&] { return HasRequest(unit, c.command); }, 15000));
        QElapsedTimer hang;
        hang.start();

        // The healthy unit is stored within a transfer or two of the hang's start, then at every
        // transfer.
        const collectortest::RecordsWatch watch =
            collectortest::WatchRecords(plant.vxb, plant.healthy, hang, c.watchMs);
        const qint64 firstStored = watch.firstStored;
        const qint64 longestPause = watch.longestPause;
        if (firstStep < 0 && firstStored >= 0)
            firstStep = watch.firstStep;
        RecordProperty(std::string(c.key) + "first_stored_ms", int(firstStored));
        RecordProperty(std::string(c.key) + "longest_pause_ms", int(longestPause));
        EXPECT_GE(firstStored, 0) << "nothing stored while the other unit hung";
        EXPECT_LT(firstStored, 4000) << "the healthy unit waited for the hung one";
        EXPECT_LE(longestPause, c.longestPauseMaxMs) << "the healthy unit waited for the hung one";

        // Steps whose values were all in the system a transfer before the signal.
        const int lastStep = plant.healthy.Sent() - 2;
        plant.ExpectOrderlyStop(c.key, std::min(c.stopTimeoutSec + 4, 40), c.stopWithinMs, firstStep,
                                lastStep);
    }
}

namespace {

struct SilenceCase {
    const char* name;
    const char* key; // of the figures recorded
    const char* mode;
    size_t itemsLeft; // in the unit at the end: "start" skips the old data
};

} // namespace

TEST(CollectorUnitExchange, AUnitSilentInTheWorkersSaveHoldsTheOthersCommitsNoLongerThanItsBound) {
    // The worker's first queue request of the unit: in "continue" the save of what it holds before
    // its collection starts, in "start" the transfer's save once its collection runs.
    const SilenceCase cases[] = {
        {"the save before the collection starts", "silent_continue_", "continue", 1},
        {"the transfer's save", "silent_start_", "start", 0},
    };
    constexpr int kTransferSec = 2;
    constexpr int kStopTimeoutSec = 10;
    // The transfer, the bound of the worker's wait for a unit (one transfer here), and the
    // watch's own steps and the commit.
    constexpr qint64 kLongestPauseMs = 2 * kTransferSec * 1000 + 1000;
    // A silent unit used to hold the others' commits until the stop: twice the bound tells that
    // apart on a loaded machine too, where the collector's own steps take longer, and the watch
    // outlasts it.
    constexpr qint64 kLoadedPauseMs = 2 * kLongestPauseMs;
    constexpr int kWatchMs = int(kLoadedPauseMs) + 3000;
    constexpr int32_t kGetQueueSize = 34;
    RegisterOnlineUnitTypes();
    for (const SilenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        sim::SimUnit unit;
        ASSERT_TRUE(unit.IsListening());
        SilencingProxy proxy(unit.Address(), kGetQueueSize);
        ASSERT_TRUE(proxy.IsListening());
        QueueAnItem(unit);
        T516BesideCtc plant;
        ASSERT_TRUE(plant.Start(proxy.Address(), kTransferSec, kStopTimeoutSec, QString::fromLatin1(c.mode)));
        ASSERT_TRUE(collectortest::WaitUntil([&] { return proxy.IsSilent(); }, 20000));
        QElapsedTimer hang;
        hang.start();

        const collectortest::RecordsWatch watch =
            collectortest::WatchRecords(plant.vxb, plant.healthy, hang, kWatchMs);
        RecordProperty(std::string(c.key) + "first_stored_ms", int(watch.firstStored));
        RecordProperty(std::string(c.key) + "longest_pause_ms", int(watch.longestPause));
        EXPECT_GE(watch.firstStored, 0) << "nothing stored while the other unit was silent";
        EXPECT_LT(watch.firstStored, kLoadedPauseMs) << "the healthy unit waited for the silent one";
        EXPECT_LE(watch.longestPause, kLoadedPauseMs) << "the healthy unit waited for the silent one";

        // In order within the stop's cut-off, every value stored or counted.
        const int lastStep = plant.healthy.Sent() - 2;
        plant.ExpectOrderlyStop(c.key, kStopTimeoutSec + 6, kStopTimeoutSec * 1000, watch.firstStep,
                                lastStep);
        // Nothing of the silent unit was acknowledged.
        EXPECT_EQ(unit.With([](sim::State& s) { return s.queue.size(); }), c.itemsLeft);
    }
}

// The worker's save of the T516 unit leaves its wait for the queue block to run (the unit answers
// it only after a few seconds) when the stop comes: the stop tries the save again within its
// cut-off, so that the block is stored and acknowledged before the end, which is in order.
TEST(CollectorUnitExchange, AStopTriesAgainTheSaveOfAnExchangeLeftToRun) {
    constexpr int32_t kGetQueueData = 29;
    constexpr int kStopTimeoutSec = 30; // the saves' cut-off comes after half of it
    RegisterOnlineUnitTypes();
    sim::SimUnit unit;
    ASSERT_TRUE(unit.IsListening());
    T516BesideCtc plant;
    ASSERT_TRUE(plant.Start(unit.Address(), 1, kStopTimeoutSec, QStringLiteral("continue")));
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            return collectortest::LogText(plant.dbLog).contains(QStringLiteral("Send setup 'T516' - OK"));
        },
        15000));
    unit.SetFault({.frame = sim::FrameFault::Delay, .command = kGetQueueData, .param = 5000});
    QueueAnItem(unit);
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            return collectortest::LogText(plant.dbLog)
                .contains(QStringLiteral("T516 - the exchange with the unit has not ended within"));
        },
        15000))
        << collectortest::LogText(plant.dbLog).toStdString();

    const int lastStep = plant.healthy.Sent() - 2;
    plant.ExpectOrderlyStop("left_exchange_", kStopTimeoutSec + 6, kStopTimeoutSec * 1000, -1, lastStep);
    // The block the left exchange read was taken by the stop's save and acknowledged.
    EXPECT_EQ(unit.With([](sim::State& s) { return s.queue.size(); }), 0u)
        << collectortest::LogText(plant.dbLog).toStdString();
    EXPECT_EQ(unit.With([](sim::State& s) { return s.acks; }), std::vector<int32_t>{1});
}
