// The real collector with a T516 unit on the tests' simulated unit beside a collecting CTC unit;
// the simulated unit stops answering in the middle of an exchange: the configuration that the
// unit's own collection sends, which holds the unit's lock, or the queue block that the worker's
// save asks for. The healthy unit is committed on meanwhile, and a stop ends in order with every
// value of the healthy unit stored or counted.
#include "ProcessTestSupport.h"
#include "StoredRecords.h"
#include "collector/Collector.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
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

struct ExchangeCase {
    const char* name;
    const char* key;          // of the figures recorded
    int32_t command;          // the frame command whose reply stops after its header
    bool afterPreparation;    // the fault is set once the unit's configuration was sent
    int watchMs;              // how long the healthy unit is watched before the signal
    qint64 longestPauseMaxMs; // -1: the worker's own exchange holds it, not watched
    int stopTimeoutSec;       // the saves' cut-off comes after half of it
    int stopWithinMs;
};

} // namespace

TEST(CollectorUnitExchange, AUnitThatStopsAnsweringHoldsNeitherTheOthersCommitsNorTheStop) {
    const ExchangeCase cases[] = {
        // The unit's own thread holds its lock for the configuration's 20 s reply wait; at the
        // stop its preparation is still left to run, and its unit has nothing to save.
        {"the configuration its collection sends", "configuration_", 6, false, 6000, 3000, 6, 3000},
        {"the same at the default stop time-out", "configuration_60_", 6, false, 3000, 3000, 60, 3000},
        // The worker's save waits for the queue block up to "GetDataToutSec" (120 s): the stop's
        // cut-off ends it.
        {"the queue block the worker's save asks for", "queue_block_", 29, true, 1000, -1, 6, 5000},
    };
    RegisterOnlineUnitTypes();
    for (const ExchangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        collectortest::CollectorRoot root;
        testsupport::TempFolder data;
        collectortest::FakeService service{root.port()};
        const QString vxb = data.file(QStringLiteral("Plant.vxb"));
        const QString dbLog = data.file(QStringLiteral("Plant.log"));
        sim::SimUnit unit;
        ASSERT_TRUE(unit.IsListening());
        if (!c.afterPreparation)
            unit.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = c.command});
        collectortest::CtcFeed healthy;
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                    QStringLiteral("StopToutSec=%1").arg(c.stopTimeoutSec)});
        ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb,
                                                   {{QStringLiteral("CTC A"), &healthy}}));
        ASSERT_TRUE(collectortest::AddT516Unit(vxb, unit.Address()));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
        ASSERT_TRUE(service.Listen());
        auto process = root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:continue")});
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init));
        healthy.Start();

        // The feed's first step the unit's connection received: from the first record stored.
        int firstStep = -1;
        if (c.afterPreparation) {
            ASSERT_TRUE(
                collectortest::WaitUntil([&] { return collectortest::ReadRecords(vxb).count > 0; }, 15000));
            firstStep = healthy.Sent() + 1;
            ASSERT_TRUE(collectortest::WaitUntil(
                [&] {
                    return collectortest::LogText(dbLog).contains(QStringLiteral("Send setup 'T516' - OK"));
                },
                15000));
            // An item of no measurement of the unit: the save asks for it, and would drop it.
            unit.With([](sim::State& s) {
                s.queue.push_back(QByteArray(200, 'x'));
                return 0;
            });
            unit.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = c.command});
        }
        ASSERT_TRUE(collectortest::WaitUntil([&] { return HasRequest(unit, c.command); }, 15000));
        QElapsedTimer hang;
        hang.start();

        // The healthy unit is stored within a transfer or two of the hang's start, then at every
        // transfer.
        const collectortest::RecordsWatch watch = collectortest::WatchRecords(vxb, healthy, hang, c.watchMs);
        const qint64 firstStored = watch.firstStored;
        const qint64 longestPause = watch.longestPause;
        if (firstStep < 0 && firstStored >= 0)
            firstStep = watch.firstStep;
        RecordProperty(std::string(c.key) + "first_stored_ms", int(firstStored));
        RecordProperty(std::string(c.key) + "longest_pause_ms", int(longestPause));
        if (c.longestPauseMaxMs >= 0) {
            EXPECT_GE(firstStored, 0) << "nothing stored while the other unit hung";
            EXPECT_LT(firstStored, 4000) << "the healthy unit waited for the hung one";
            EXPECT_LE(longestPause, c.longestPauseMaxMs) << "the healthy unit waited for the hung one";
        }

        // Steps whose values were all in the system a transfer before the signal.
        const int lastStep = healthy.Sent() - 2;
        QElapsedTimer stop;
        stop.start();
        ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
        const bool ended = process->waitForFinished(std::min(c.stopTimeoutSec + 4, 40) * 1000);
        healthy.Stop();
        const QString mainLog = root.MainLogText();
        const QString dbText = collectortest::LogText(dbLog);
        ASSERT_TRUE(ended) << "still running after " << stop.elapsed() << " ms";
        RecordProperty(std::string(c.key) + "stop_ms", int(stop.elapsed()));
        EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();
        EXPECT_LT(stop.elapsed(), c.stopWithinMs);
        EXPECT_TRUE(collectortest::InOrder(dbText, {QStringLiteral("DbThread : Save loop end"),
                                                    QStringLiteral("DbThread : DB Disconnecting"),
                                                    QStringLiteral("DbThread : Exit thread")}))
            << dbText.toStdString();

        // What the saves reported stored is what the file holds; whatever else the healthy unit
        // read is counted as given up.
        const qint64 reported = collectortest::Sum(collectortest::SavesOf(dbText, QStringLiteral("CTC A")));
        const qint64 storedValues = collectortest::ReadStoredValues(vxb).total();
        const qint64 givenUp = collectortest::GivenUpAtStop(dbText);
        RecordProperty(std::string(c.key) + "reported_saved", int(reported));
        RecordProperty(std::string(c.key) + "stored", int(storedValues));
        RecordProperty(std::string(c.key) + "given_up", int(givenUp));
        EXPECT_EQ(reported, storedValues);
        EXPECT_EQ(collectortest::ReadRecords(vxb).twice, 0);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), givenUp > 0 ? kExitValuesLost : 0) << mainLog.toStdString();
        if (givenUp == 0 && firstStep >= 0 && lastStep >= firstStep) {
            EXPECT_EQ(collectortest::FewestStepsOfACell(vxb, firstStep, lastStep), lastStep - firstStep + 1)
                << "steps " << firstStep << " to " << lastStep;
        }
    }
}
