// The real collector (the probe whose connection is lost as a server's) finds its database's
// online lock another computer's when it connects again, closes the database and opens it over
// again once the lock is free: what its units read before is stored after the reopen, a unit
// whose collection thread never ends holds neither the close nor the other unit's commits, and a
// stop forced while the reopen is held counts what the units read and did not store.
#include "ProcessTestSupport.h"
#include "StoredRecords.h"
#include "ThreadFreeze.h"
#include "collector/Collector.h"
#include "database/sqlite/DB_SQLite.h"
#include "online/SimUnit.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>
#include <optional>

namespace {

using collectortest::LogText;
using collectortest::WaitUntil;

const QString kReopening = QStringLiteral("DB reconnected, OnlineLock is not ours: opening again...");
const QString kRefused = QStringLiteral("DB ERROR !! Database is already locked by 'OTHER-PC");

// The collector of "Plant" in mode "continue", run by the probe, with the service's side played
// by the test.
struct ReopenRun {
    ReopenRun() { RegisterOnlineUnitTypes(); }
    std::unique_ptr<QProcess>
    Run(int transferSec, int stopTimeoutSec,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=%1").arg(transferSec),
                                    QStringLiteral("StopToutSec=%1").arg(stopTimeoutSec)});
        if (!servicetest::CopyExecutable(QStringLiteral(ORVEX_PARTITION_COLLECTOR_PROBE), root.collector()) ||
            !collectortest::WriteDroppableDbIni(vxb) || !service.Listen())
            return nullptr;
        auto process =
            root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:continue")}, environment);
        ServiceMessage init;
        return service.Accept(init) ? std::move(process) : nullptr;
    }
    QString DbText() const { return LogText(dbLog); }
    // The lock another computer's, and the connection lost at the next commit.
    bool LoseTheLock() const {
        collectortest::SqliteTool(vxb, QStringLiteral("UPDATE Tbl_Info SET OnlineLock='OTHER-PC';"));
        return testsupport::WriteBytes(vxb + QStringLiteral(".drop"), QByteArray());
    }
    void GiveTheLockBack() const {
        collectortest::SqliteTool(vxb, QStringLiteral("UPDATE Tbl_Info SET OnlineLock='';"));
    }
    // The end the collector told the service: its code and the values it gave up.
    struct End {
        QString code;
        QString lost;
    };
    End ReceiveEnd(int ms) {
        End end;
        for (ServiceMessage message; service.Receive(message, ms); message.Clear())
            if (message.Get("command") == QStringLiteral("kxend"))
                end = {message.Get("code"), message.Get("lost")};
        return end;
    }

    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    collectortest::FakeService service{root.port()};
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    const QString dbLog = data.file(QStringLiteral("Plant.log"));
};

// The sum of the counts a pattern with one number captures in the text.
qint64 SumOf(const QString& text, const QString& pattern) {
    qint64 total = 0;
    const QRegularExpression line(pattern);
    for (auto m = line.globalMatch(text); m.hasNext();)
        total += m.next().captured(1).toLongLong();
    return total;
}

} // namespace

// Two collecting CTC units: values they read after the last commit before the connection is lost
// wait in them through the reopen (the lock another computer's for a while) and are stored once
// the database is open again, each once; nothing is dropped, and the stop ends with nothing lost.
TEST(CollectorReopen, WhatTheUnitsReadBeforeAReopenIsStoredAfterIt) {
    ReopenRun run;
    collectortest::CtcFeed a, b;
    ASSERT_TRUE(collectortest::MakeCtcDatabase(
        QStringLiteral("Plant"), run.vxb, {{QStringLiteral("CTC A"), &a}, {QStringLiteral("CTC B"), &b}}));
    auto process = run.Run(3, 6);
    ASSERT_NE(process, nullptr);
    // Both units read from the feed's first step on.
    ASSERT_TRUE(a.system().WaitForReceived("GET_DYN", 1, 30000));
    ASSERT_TRUE(b.system().WaitForReceived("GET_DYN", 1, 30000));
    a.Start();
    b.Start();
    ASSERT_TRUE(WaitUntil(
        [&] {
            const QString text = run.DbText();
            return collectortest::SavesOf(text, QStringLiteral("CTC A")).size() >= 2 &&
                   collectortest::SavesOf(text, QStringLiteral("CTC B")).size() >= 2;
        },
        30000));

    // The connection goes at the next commit; what the units read after it, until the feed ends
    // well before the next transfer, is in their queues when the database is closed.
    ASSERT_TRUE(run.LoseTheLock());
    ASSERT_TRUE(WaitUntil([&] { return !QFile::exists(run.vxb + QStringLiteral(".drop")); }, 10000));
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    a.Stop();
    b.Stop();
    const int steps = std::min(a.Sent(), b.Sent());
    ASSERT_TRUE(WaitUntil(
        [&] {
            return collectortest::InOrder(run.DbText(), {kReopening, kRefused});
        },
        15000))
        << run.DbText().toStdString();
    EXPECT_LT(collectortest::FewestStepsOfACell(run.vxb, 0, steps - 1), steps) << "nothing was left queued";

    // Free again: the database is opened anew, and every step the units read is stored.
    run.GiveTheLockBack();
    const bool stored =
        WaitUntil([&] { return collectortest::FewestStepsOfACell(run.vxb, 0, steps - 1) == steps; }, 20000);
    ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
    const ReopenRun::End end = run.ReceiveEnd(12000);
    ASSERT_TRUE(process->waitForFinished(12000));
    const QString dbText = run.DbText();
    EXPECT_TRUE(stored) << "steps 0 to " << steps - 1 << "\n" << dbText.toStdString();
    EXPECT_EQ(collectortest::ReadRecords(run.vxb).twice, 0);
    EXPECT_FALSE(dbText.contains(QStringLiteral("queued values dropped"))) << dbText.toStdString();
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << run.root.MainLogText().toStdString();
    EXPECT_EQ(end.code, QStringLiteral("0"));
    EXPECT_EQ(end.lost, QStringLiteral("0"));
    EXPECT_EQ(collectortest::SqliteTool(run.vxb, QStringLiteral("PRAGMA integrity_check;")),
              QStringLiteral("ok"));
}

namespace {

struct HeldCase {
    const char* name;
    bool holdTheReopen; // the worker is held in its next attempt to open, and the stop forced
};

} // namespace

// A collecting CTC unit beside a T516 unit on the tests' simulated unit, whose collection thread
// is held for good (as one waiting on a unit that never answers): the reopen closes the database
// all the same, and the CTC unit commits again soon after the lock is free. A stop then ends in
// order. A stop that comes while the worker is held inside the refused reopen is forced: it counts
// what the CTC unit read and did not store, which the reopen kept, and exits saying so.
TEST(CollectorReopen, AUnitThreadThatNeverEndsHoldsNeitherTheReopenNorTheOtherUnit) {
    constexpr int kStopTimeoutSec = 3;
    const HeldCase cases[] = {{"the lock given back", false}, {"a stop forced inside the reopen", true}};
    for (const HeldCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenRun run;
        sim::SimUnit unit;
        ASSERT_TRUE(unit.IsListening());
        collectortest::CtcFeed healthy;
        ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), run.vxb,
                                                   {{QStringLiteral("CTC A"), &healthy}}));
        ASSERT_TRUE(collectortest::AddT516Unit(run.vxb, unit.Address()));
        auto process = run.Run(1, kStopTimeoutSec);
        ASSERT_NE(process, nullptr);
        const pid_t pid = pid_t(process->processId());
        healthy.Start();
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QString text = run.DbText();
                return text.contains(QStringLiteral("Send setup 'T516' - OK")) &&
                       collectortest::SavesOf(text, QStringLiteral("CTC A")).size() >= 2;
            },
            30000))
            << run.DbText().toStdString();

        // The T516 unit's collection thread, between its passes, is held for good.
        const std::vector<collectortest::AddressRange> collection = collectortest::FunctionsInProcess(
            pid, run.root.collector(), {QStringLiteral("_ZN10CT516_Unit13RunCollectionEv")});
        ASSERT_EQ(collection.size(), 1u);
        std::vector<pid_t> threads;
        ASSERT_TRUE(WaitUntil(
            [&] {
                threads = collectortest::ThreadsWaitingUnder(pid, collection);
                return threads.size() == 1;
            },
            5000));
        collectortest::FrozenThread held;
        ASSERT_TRUE(held.Freeze(threads.front()));

        ASSERT_TRUE(run.LoseTheLock());
        ASSERT_TRUE(WaitUntil(
            [&] {
                return collectortest::InOrder(run.DbText(), {kReopening, kRefused});
            },
            15000))
            << "the close waited for the held thread\n"
            << run.DbText().toStdString();
        const qint64 kept = SumOf(
            run.DbText(), QStringLiteral("Unit 'CTC A' - (\\d+) queued values kept for the database opened "
                                         "again"));

        std::optional<collectortest::FrozenThread> worker;
        if (c.holdTheReopen) {
            worker.emplace();
            ASSERT_TRUE(collectortest::HoldFirstCaller(
                pid, run.root.collector(),
                QStringLiteral(
                    "_ZN4I_Db18OpenWithPartitionsEPiP10HostWindowP9I_InfoWndRSt6vectorI14PartitionEntry"
                    "SaIS6_EE"),
                *worker, 10000));
        } else {
            const int before = collectortest::ReadRecords(run.vxb).count;
            QElapsedTimer free;
            free.start();
            run.GiveTheLockBack();
            ASSERT_TRUE(WaitUntil([&] { return collectortest::ReadRecords(run.vxb).count > before; }, 20000))
                << run.DbText().toStdString();
            RecordProperty("first_commit_after_the_lock_ms", int(free.elapsed()));
            EXPECT_LT(free.elapsed(), 10000);
        }

        healthy.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        // Each held thread is taken at the process's end by its holder.
        QElapsedTimer stop;
        stop.start();
        bool ended = false;
        while (!ended && stop.elapsed() < (kStopTimeoutSec + 6) * 1000)
            ended =
                held.WaitForProcessEnd(*process, 50) || (worker && worker->WaitForProcessEnd(*process, 50));
        const ReopenRun::End end = run.ReceiveEnd(2000);
        const QString mainLog = run.root.MainLogText();
        const QString dbText = run.DbText();
        ASSERT_TRUE(ended) << mainLog.toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(mainLog.contains(QStringLiteral("forced stop")), c.holdTheReopen) << mainLog.toStdString();
        EXPECT_FALSE(dbText.contains(QStringLiteral("queued values dropped"))) << dbText.toStdString();
        // What the end told lost is what the units held and did not store, and its code says so.
        const qint64 lost = end.lost.toLongLong();
        if (c.holdTheReopen) {
            EXPECT_GT(kept, 0) << dbText.toStdString();
            EXPECT_EQ(lost, kept);
        } else {
            EXPECT_EQ(lost, collectortest::GivenUpAtStop(dbText));
            EXPECT_EQ(collectortest::Sum(collectortest::SavesOf(dbText, QStringLiteral("CTC A"))),
                      collectortest::ReadStoredValues(run.vxb).total());
        }
        EXPECT_EQ(process->exitCode(), lost > 0 ? kExitValuesLost : 0) << mainLog.toStdString();
        EXPECT_EQ(end.code, QString::number(process->exitCode()));
    }
}

namespace {

struct PreparationCase {
    const char* name;
    const char* key; // of the figures recorded
    bool t516;       // the held preparation is the T516 unit's, else the CTC unit B's
};

bool HasFrameRequest(sim::SimUnit& unit, int32_t command) {
    const std::vector<sim::FrameRequest> requests = unit.Requests();
    return std::any_of(requests.begin(), requests.end(),
                       [command](const sim::FrameRequest& r) { return r.command == command; });
}

} // namespace

// A reopen while a unit's preparation is in progress, at the default stop time-out: held for good
// (a CTC unit's, frozen), or waiting for its T516 unit's lock, which the unit's collection holds
// through an exchange the unit does not answer (the configuration's first file request, 60 s). The
// close tells the units and their tasks to end and waits one transfer for them: the other unit
// commits again soon after the lock is given back, and the stop ends in order with every value
// of that unit stored or counted.
TEST(CollectorReopen, APreparationInProgressHoldsTheReopenNoLongerThanATransfer) {
    constexpr int kStopTimeoutSec = 60;
    constexpr int32_t kUnitFileExists = 26;
    const PreparationCase cases[] = {
        {"a CTC preparation held for good", "held_ctc_", false},
        {"a T516 preparation waiting for its unit's exchange", "t516_exchange_", true},
    };
    for (const PreparationCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenRun run;
        sim::SimUnit unit;
        ASSERT_TRUE(unit.IsListening());
        collectortest::CtcFeed healthy, other;
        std::vector<collectortest::CtcUnitOf> ctcUnits = {{QStringLiteral("CTC A"), &healthy}};
        if (!c.t516)
            ctcUnits.push_back({QStringLiteral("CTC B"), &other});
        ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), run.vxb, ctcUnits));
        if (c.t516) {
            unit.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = kUnitFileExists});
            ASSERT_TRUE(collectortest::AddT516Unit(run.vxb, unit.Address()));
        }
        auto process = run.Run(1, kStopTimeoutSec);
        ASSERT_NE(process, nullptr);
        const pid_t pid = pid_t(process->processId());
        healthy.Start();
        other.Start();
        ASSERT_TRUE(WaitUntil(
            [&] { return collectortest::SavesOf(run.DbText(), QStringLiteral("CTC A")).size() >= 2; }, 30000))
            << run.DbText().toStdString();

        std::optional<collectortest::FrozenThread> held;
        if (c.t516) {
            ASSERT_TRUE(WaitUntil([&] { return HasFrameRequest(unit, kUnitFileExists); }, 15000));
        } else {
            held.emplace();
            ASSERT_TRUE(collectortest::HoldFirstCaller(
                pid, run.root.collector(), QStringLiteral("_ZNK8ODQ_Unit12GetNetIdTextEv"), *held, 5000));
        }
        // Either CTC unit's preparation may be the one held.
        const QRegularExpression left(
            QStringLiteral("Unit '(T516|CTC [AB])' - its preparation has not ended"));
        ASSERT_TRUE(WaitUntil([&] { return left.match(run.DbText()).hasMatch(); }, 10000))
            << run.DbText().toStdString();

        // The lock another computer's only until the reopen has begun.
        ASSERT_TRUE(run.LoseTheLock());
        // Generous: on a loaded machine the next lock check may come late.
        ASSERT_TRUE(WaitUntil([&] { return run.DbText().contains(kReopening); }, 40000))
            << run.DbText().toStdString();
        const int before = collectortest::ReadRecords(run.vxb).count;
        QElapsedTimer free;
        free.start();
        run.GiveTheLockBack();
        const bool committed =
            WaitUntil([&] { return collectortest::ReadRecords(run.vxb).count > before; }, 90000);
        RecordProperty(std::string(c.key) + "first_commit_after_the_lock_ms", int(free.elapsed()));
        EXPECT_TRUE(committed) << run.DbText().toStdString();
        EXPECT_LT(free.elapsed(), 10000) << run.DbText().toStdString();

        healthy.Stop();
        other.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        QElapsedTimer stop;
        stop.start();
        bool ended = false;
        while (!ended && stop.elapsed() < 30000)
            ended = held ? held->WaitForProcessEnd(*process, 50) : process->waitForFinished(50);
        const ReopenRun::End end = run.ReceiveEnd(2000);
        const QString mainLog = run.root.MainLogText();
        const QString dbText = run.DbText();
        ASSERT_TRUE(ended) << mainLog.toStdString();
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();
        if (c.t516) {
            // Nothing of the healthy unit was given up: all it read is stored.
            EXPECT_EQ(end.lost, QStringLiteral("0")) << dbText.toStdString();
            EXPECT_EQ(collectortest::Sum(collectortest::SavesOf(dbText, QStringLiteral("CTC A"))),
                      collectortest::ReadStoredValues(run.vxb).total());
        }
        EXPECT_EQ(process->exitCode(), end.lost.toLongLong() > 0 ? kExitValuesLost : 0)
            << mainLog.toStdString();
        EXPECT_EQ(end.code, QString::number(process->exitCode()));
    }
}

namespace {

struct SwitchCase {
    const char* name;
    bool sameTree; // the next partition holds the full one's tree, else none
};

} // namespace

// The database outgrows its partition size while its CTC unit collects; making the next partition
// takes a while, so that the unit has read more meanwhile. When the next partition holds the same
// tree, what the unit read and had not stored is stored there, nothing is given up, and the stop
// ends in order with nothing lost; when it holds none, what the unit held is told given up at the
// switch, which the text names, and the end's code says so.
TEST(CollectorReopen, WhatTheUnitsHoldAtAPartitionSwitchGoesToTheCellsOfTheNextPartition) {
    const SwitchCase cases[] = {{"the same tree", true}, {"no tree", false}};
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.name);
        ReopenRun run;
        collectortest::CtcFeed feed;
        ASSERT_TRUE(collectortest::MakeCtcDatabase(QStringLiteral("Plant"), run.vxb,
                                                   {{QStringLiteral("CTC A"), &feed}}));
        {
            DB_SQLite db(QStringLiteral("Plant"), nullptr);
            ASSERT_TRUE(db.SetDatabaseFile(run.vxb));
            int code = 1;
            ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
            ASSERT_TRUE(db.SetPartitioned(1));
            ASSERT_TRUE(db.SetPartitionSizeMB(1));
            ASSERT_TRUE(db.CloseDatabase());
        }
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("PARTITION_PROBE_MAKE_MS"), QStringLiteral("1500"));
        if (c.sameTree)
            environment.insert(QStringLiteral("PARTITION_PROBE_SAME_TREE"), QStringLiteral("1"));
        auto process = run.Run(1, 20, environment);
        ASSERT_NE(process, nullptr);
        feed.Start();
        const QString next = run.data.file(QStringLiteral("Plant_2.vxb"));
        const QString nextLog = run.data.file(QStringLiteral("Plant_2.log"));
        const QRegularExpression givenUp(QStringLiteral(
            "DbThread : Switched to the partition 'Plant_2' - (\\d+) queued values could not be kept"));
        ASSERT_TRUE(WaitUntil(
            [&] {
                const QString text = LogText(nextLog);
                return text.contains(QStringLiteral("DbThread : Save loop end")) &&
                       (!c.sameTree || collectortest::SavesOf(text, QStringLiteral("CTC A")).size() >= 2);
            },
            60000))
            << run.DbText().toStdString() << LogText(nextLog).toStdString();

        feed.Stop();
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
        // The service link registered again under the new partition: the end is told on that one.
        ASSERT_TRUE(process->waitForFinished(12000));
        const QString dbText = run.DbText();
        const QString nextText = LogText(nextLog);
        const QString mainLog = run.root.MainLogText();
        EXPECT_FALSE(mainLog.contains(QStringLiteral("Database opened again"))) << mainLog.toStdString();
        const qint64 full = collectortest::ReadStoredValues(run.vxb).total();
        EXPECT_EQ(collectortest::Sum(collectortest::SavesOf(dbText, QStringLiteral("CTC A"))), full);
        const QRegularExpressionMatch told = givenUp.match(mainLog);
        if (c.sameTree) {
            EXPECT_GT(
                SumOf(nextText, QStringLiteral("Unit 'CTC A' - (\\d+) queued values kept over the reopen")),
                0)
                << nextText.toStdString();
            EXPECT_FALSE(told.hasMatch()) << mainLog.toStdString();
            EXPECT_FALSE(nextText.contains(QStringLiteral("queued values dropped")))
                << nextText.toStdString();
            // What the new partition's saves reported is what it holds beside the copy.
            EXPECT_EQ(collectortest::Sum(collectortest::SavesOf(nextText, QStringLiteral("CTC A"))),
                      collectortest::ReadStoredValues(next).total() - full);
        } else {
            ASSERT_TRUE(told.hasMatch()) << mainLog.toStdString();
            EXPECT_GT(told.captured(1).toLongLong(), 0);
        }
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), c.sameTree ? 0 : kExitValuesLost) << mainLog.toStdString();
    }
}
