// The real collector with two CTC units, one of which never gets its login answered, so that its
// preparation hangs: the other unit is saved at every transfer all the same, a stop stores its
// values up to the signal, and the orderly end waits for the hung unit's task before the
// database goes. A collecting unit whose preparation never returns is stored at every transfer all
// the same, and its task, once given up, holds no stop.
#include "ProcessTestSupport.h"
#include "StoredRecords.h"
#include "ThreadFreeze.h"
#include "collector/Collector.h"
#include "core/ProgramTime.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>
#include <optional>

namespace {

constexpr int kStopTimeoutSec = 6; // the unit tasks' bound is 4 s more

using collectortest::FewestStepsOfACell;
using collectortest::GivenUpAtStop;
using collectortest::ReadRecords;
using collectortest::Records;
using collectortest::SavesOf;
using collectortest::Sum;

// One run of the real collector on the database "Plant" with the units "CTC A" and "CTC B": the
// installation root, the data folder and the service's side of the link.
struct TwoUnitRun {
    TwoUnitRun() { RegisterOnlineUnitTypes(); }
    // In mode "continue" with a transfer every second; null when its registration did not come.
    // droppable: run by the probe whose connection is lost when the file's ".drop" is there.
    std::unique_ptr<QProcess>
    Run(collectortest::CtcFeed& a, collectortest::CtcFeed& b, int stopTimeoutSec, bool droppable = false,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        root.WriteServiceIni();
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1"),
                                    QStringLiteral("StopToutSec=%1").arg(stopTimeoutSec)});
        if (!collectortest::MakeCtcDatabase(QStringLiteral("Plant"), vxb,
                                            {{QStringLiteral("CTC A"), &a}, {QStringLiteral("CTC B"), &b}}))
            return nullptr;
        if (droppable) {
            if (!servicetest::CopyExecutable(QStringLiteral(ORVEX_PARTITION_COLLECTOR_PROBE),
                                             root.collector()) ||
                !collectortest::WriteDroppableDbIni(vxb))
                return nullptr;
        } else {
            collectortest::WriteDbIni({{QStringLiteral("Plant"), vxb, QStringLiteral("continue")}});
        }
        if (!service.Listen())
            return nullptr;
        auto process =
            root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:continue")}, environment);
        ServiceMessage init;
        return service.Accept(init) ? std::move(process) : nullptr;
    }

    collectortest::CollectorRoot root;
    testsupport::TempFolder data;
    collectortest::FakeService service{root.port()};
    const QString vxb = data.file(QStringLiteral("Plant.vxb"));
    const QString dbLog = data.file(QStringLiteral("Plant.log"));
};

struct HangCase {
    const char* name;
    const char* key;   // of the figures recorded
    int signalAfterMs; // from the first login the held system received
    bool givenUp;      // the signal comes after the hung task's bound
};

} // namespace

TEST(CollectorUnitTasks, AHungPreparationHoldsNoOtherUnitBackNorOutlivesTheDatabase) {
    const HangCase cases[] = {
        {"a stop during the first transfer's wait", "during_wait_", 3000, false},
        {"a stop after the task was given up", "after_give_up_", (kStopTimeoutSec + 4) * 1000 + 2500, true},
    };
    for (const HangCase& c : cases) {
        SCOPED_TRACE(c.name);
        TwoUnitRun run;
        collectortest::CtcFeed healthy, held;
        held.system().SetLoginMode(wirelesstest::CtcLoginMode::NoAnswer);
        auto process = run.Run(healthy, held, kStopTimeoutSec);
        ASSERT_NE(process, nullptr);
        const collectortest::CollectorRoot& root = run.root;
        const QString& vxb = run.vxb;
        healthy.Start();
        ASSERT_TRUE(held.system().WaitForReceived("POST_LOGIN", 1, 15000));
        QElapsedTimer hang;
        hang.start();
        const QString& dbLog = run.dbLog;

        // The healthy unit is stored within a transfer or two of the hang's start, then at every
        // transfer: no pause in its stored records as long as the hung task's bound.
        const collectortest::RecordsWatch watch =
            collectortest::WatchRecords(vxb, healthy, hang, c.signalAfterMs);
        const qint64 firstStored = watch.firstStored;
        const int firstStep = watch.firstStep;
        const qint64 longestPause = watch.longestPause;
        RecordProperty(std::string(c.key) + "first_stored_ms", int(firstStored));
        RecordProperty(std::string(c.key) + "longest_pause_ms", int(longestPause));
        EXPECT_GE(firstStored, 0) << "nothing stored before the signal";
        EXPECT_LT(firstStored, 5000) << "the healthy unit waited for the hung one";
        EXPECT_LT(longestPause, 4000);

        const int lastStep = healthy.Sent() - 2;
        QElapsedTimer stop;
        stop.start();
        ASSERT_EQ(::kill(pid_t(process->processId()), SIGTERM), 0);
        const bool ended = process->waitForFinished((kStopTimeoutSec + 4) * 1000);
        healthy.Stop();
        const QString mainLog = root.MainLogText();
        const QString dbText = collectortest::LogText(dbLog);
        ASSERT_TRUE(ended) << "still running after " << stop.elapsed() << " ms";
        RecordProperty(std::string(c.key) + "stop_ms", int(stop.elapsed()));
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), 0) << mainLog.toStdString();
        EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();

        // The healthy unit's values up to the signal are stored, each once, none reported lost;
        // what its saves reported saved is what the file holds.
        const Records records = ReadRecords(vxb);
        EXPECT_EQ(records.twice, 0);
        qint64 reported = 0;
        static const QRegularExpression statsLine(QStringLiteral("CTC A - Stats :  t:\\d+, cnt:(\\d+)"));
        for (auto m = statsLine.globalMatch(dbText); m.hasNext();)
            reported += m.next().captured(1).toLongLong();
        const qint64 storedValues = collectortest::ReadStoredValues(vxb).total();
        RecordProperty(std::string(c.key) + "reported_saved", int(reported));
        RecordProperty(std::string(c.key) + "stored", int(storedValues));
        EXPECT_EQ(reported, storedValues);
        const int steps = lastStep - firstStep + 1;
        if (firstStored >= 0 && steps > 0) {
            EXPECT_EQ(FewestStepsOfACell(vxb, firstStep, lastStep), steps)
                << "steps " << firstStep << " to " << lastStep;
        }
        EXPECT_FALSE(dbText.contains(QStringLiteral("!! not saved !!"))) << dbText.toStdString();
        EXPECT_FALSE(dbText.contains(QStringLiteral("queued values could not be saved")));
        EXPECT_EQ(dbText.contains(QStringLiteral(
                      "DbThread : Unit 'CTC B' - its preparation did not end within 10 s - given up")),
                  c.givenUp);
        // The hung task has ended before the database was closed.
        EXPECT_TRUE(
            collectortest::InOrder(dbText, {QStringLiteral("DbThread : Unit 'CTC B' - Connecting failed"),
                                            QStringLiteral("DbThread : Exit thread")}))
            << dbText.toStdString();
        EXPECT_FALSE(QRegularExpression(QStringLiteral("DbThread : Exit thread[\\s\\S]*Unit 'CTC B'"))
                         .match(dbText)
                         .hasMatch())
            << dbText.toStdString();
    }
}

namespace {

// Whether both units were stored three times within 30 s.
bool BothStoredAFewTimes(const QString& dbLog) {
    return collectortest::WaitUntil(
        [&] {
            const QString text = collectortest::LogText(dbLog);
            return SavesOf(text, QStringLiteral("CTC A")).size() >= 3 &&
                   SavesOf(text, QStringLiteral("CTC B")).size() >= 3;
        },
        30000);
}

constexpr int kSpinStopTimeoutSec = 3; // the unit tasks' bound is 4 s more

struct SpinCase {
    const char* name;
    const char* key;   // of the figures recorded
    int signalAfterMs; // from the hold of the preparation
    bool givenUp;      // the signal comes after the held task's bound
    bool frozen;       // the held unit's collection thread is held for good too, before the give-up
};

// The sum of the counts of a unit's saves from the index on.
qint64 SavedFrom(const QString& dbText, const QString& unit, size_t from) {
    const std::vector<qint64> saves = SavesOf(dbText, unit);
    qint64 total = 0;
    for (size_t i = from; i < saves.size(); ++i)
        total += saves[i];
    return total;
}

// Holds for good the collection thread of the unit (one of two collecting CTC units, the other
// one healthy): each thread waiting for its unit's next message is held in turn until the
// unit's saves stop taking values while the other's go on.
bool FreezeCollectionOf(pid_t pid, const QString& program, const QString& dbLog, const QString& unit,
                        const QString& other, std::optional<collectortest::FrozenThread>& frozen) {
    const std::vector<collectortest::AddressRange> waitingUnder =
        collectortest::FunctionsInProcess(pid, program,
                                          {QStringLiteral("_ZN9CCTC_Unit13RunCollectionEv"),
                                           QStringLiteral("_ZN7CtcLink14ReceiveMessageERN4Json5ValueEi")});
    if (waitingUnder.size() != 2)
        return false;
    std::vector<pid_t> collecting;
    if (!collectortest::WaitUntil(
            [&] {
                collecting = collectortest::ThreadsWaitingUnder(pid, waitingUnder);
                return collecting.size() == 2;
            },
            2000))
        return false;
    for (pid_t tid : collecting) {
        frozen.emplace();
        if (!frozen->Freeze(tid))
            return false;
        // The first save after the hold may still hold what was read before it.
        const QString before = collectortest::LogText(dbLog);
        const size_t unitFrom = SavesOf(before, unit).size() + 1;
        const size_t otherFrom = SavesOf(before, other).size() + 1;
        std::this_thread::sleep_for(std::chrono::milliseconds(2200));
        const QString after = collectortest::LogText(dbLog);
        if (SavedFrom(after, unit, unitFrom) == 0 && SavedFrom(after, other, otherFrom) > 0)
            return true;
        frozen.reset();
    }
    return false;
}

} // namespace

// Two collecting CTC units; the preparation of one is held for good at its first call (its unit's
// net id), as a task that never returns: what that unit queues meanwhile is stored at every
// transfer, so a stop gives up two transfers of its values at most, and the stop ends in order
// within a moment of its last save, also after the task was given up, and when the unit's
// collection thread never returns either.
TEST(CollectorUnitTasks, AUnitLeftToAHungPreparationIsStoredAndItsTaskHoldsNoStop) {
    const SpinCase cases[] = {
        {"a stop while the held task is left to run", "left_", 3500, false, false},
        {"a stop after the held task was given up", "given_up_", (kSpinStopTimeoutSec + 4) * 1000 + 2500,
         true, false},
        {"a stop after the held task was given up, its unit's collection thread held too", "frozen_",
         (kSpinStopTimeoutSec + 4) * 1000 + 2500, true, true},
    };
    for (const SpinCase& c : cases) {
        SCOPED_TRACE(c.name);
        TwoUnitRun run;
        collectortest::CtcFeed feedA, feedB;
        auto process = run.Run(feedA, feedB, kSpinStopTimeoutSec);
        ASSERT_NE(process, nullptr);
        const collectortest::CollectorRoot& root = run.root;
        const QString& vxb = run.vxb;
        feedA.Start();
        feedB.Start();
        const QString& dbLog = run.dbLog;
        // Both collect and were stored a few times.
        ASSERT_TRUE(BothStoredAFewTimes(dbLog));

        const pid_t pid = pid_t(process->processId());
        collectortest::FrozenThread held;
        ASSERT_TRUE(collectortest::HoldFirstCaller(
            pid, root.collector(), QStringLiteral("_ZNK8ODQ_Unit12GetNetIdTextEv"), held, 5000));
        QElapsedTimer hang;
        hang.start();
        // Which unit's preparation is held: the one left to run.
        static const QRegularExpression leftLine(QStringLiteral(
            "DbThread : Unit '(CTC [AB])' - its preparation has not ended within \\d+ ms - left to run"));
        QString hung;
        ASSERT_TRUE(collectortest::WaitUntil(
            [&] {
                const QRegularExpressionMatch m = leftLine.match(collectortest::LogText(dbLog));
                hung = m.hasMatch() ? m.captured(1) : QString();
                return !hung.isEmpty();
            },
            5000));
        const QString healthy =
            hung == QStringLiteral("CTC A") ? QStringLiteral("CTC B") : QStringLiteral("CTC A");
        // One transfer of the held unit's values: the most one of its saves stored before the hold.
        qint64 transfer = 0;
        for (qint64 n : SavesOf(collectortest::LogText(dbLog), hung))
            transfer = std::max(transfer, n);
        ASSERT_GT(transfer, 0);
        std::optional<collectortest::FrozenThread> frozen;
        if (c.frozen) {
            ASSERT_TRUE(FreezeCollectionOf(pid, root.collector(), dbLog, hung, healthy, frozen));
            ASSERT_LT(hang.elapsed(), (kSpinStopTimeoutSec + 4) * 1000) << "held after the give-up";
        }
        while (hang.elapsed() < c.signalAfterMs)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));

        QElapsedTimer stop;
        stop.start();
        ASSERT_EQ(::kill(pid, SIGTERM), 0);
        bool ended = false;
        // Both held threads are taken as they end, or the process does not end.
        while (!ended && stop.elapsed() < (kSpinStopTimeoutSec + 4) * 1000)
            ended =
                held.WaitForProcessEnd(*process, 20) || (frozen && frozen->WaitForProcessEnd(*process, 20));
        feedA.Stop();
        feedB.Stop();
        const QString mainLog = root.MainLogText();
        const QString dbText = collectortest::LogText(dbLog);
        ASSERT_TRUE(ended) << "still running after " << stop.elapsed() << " ms";
        RecordProperty(std::string(c.key) + "stop_ms", int(stop.elapsed()));
        int leftTold = 0;
        for (auto m = leftLine.globalMatch(dbText); m.hasNext(); m.next())
            ++leftTold;
        EXPECT_EQ(leftTold, 1) << "the held unit got another task, or the other one was left too";
        if (c.givenUp) {
            EXPECT_TRUE(dbText.contains(
                QStringLiteral("DbThread : Unit '%1' - its preparation did not end within 7 s - given up")
                    .arg(hung)));
        }

        // In order, not forced: the database closed and the worker's end told.
        EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();
        EXPECT_TRUE(collectortest::InOrder(dbText, {QStringLiteral("DbThread : Save loop end"),
                                                    QStringLiteral("DbThread : DB Disconnecting"),
                                                    QStringLiteral("DB Disconnected.."),
                                                    QStringLiteral("DbThread : Exit thread")}))
            << dbText.toStdString();
        EXPECT_LT(stop.elapsed(), kSpinStopTimeoutSec * 1000);

        // Two transfers of the held unit's values given up at most, nothing of the other's; what
        // the saves reported is what the file holds, each record once.
        const qint64 givenUp = GivenUpAtStop(dbText);
        RecordProperty(std::string(c.key) + "given_up", int(givenUp));
        RecordProperty(std::string(c.key) + "one_transfer", int(transfer));
        EXPECT_LE(givenUp, 2 * transfer);
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(process->exitCode(), givenUp > 0 ? kExitValuesLost : 0) << mainLog.toStdString();
        const qint64 reported = Sum(SavesOf(dbText, healthy)) + Sum(SavesOf(dbText, hung));
        const qint64 storedValues = collectortest::ReadStoredValues(vxb).total();
        RecordProperty(std::string(c.key) + "reported_saved", int(reported));
        RecordProperty(std::string(c.key) + "stored", int(storedValues));
        EXPECT_EQ(reported, storedValues);
        EXPECT_EQ(ReadRecords(vxb).twice, 0);
        EXPECT_FALSE(dbText.contains(QStringLiteral("!! not saved !!"))) << dbText.toStdString();
    }
}

namespace {

// The unit whose preparation is held, told "left to run"; empty when none was within 5 s.
QString HeldPreparation(const QString& dbLog) {
    static const QRegularExpression leftLine(QStringLiteral(
        "DbThread : Unit '(CTC [AB])' - its preparation has not ended within \\d+ ms - left to run"));
    QString held;
    collectortest::WaitUntil(
        [&] {
            const QRegularExpressionMatch m = leftLine.match(collectortest::LogText(dbLog));
            held = m.hasMatch() ? m.captured(1) : QString();
            return !held.isEmpty();
        },
        5000);
    return held;
}

// The environment of a collector whose freed memory is overwritten at once (no per-thread cache
// keeps it as it was), so that a read of memory freed under a thread shows as the crash it is.
QProcessEnvironment FreedMemoryOverwritten() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("MALLOC_PERTURB_"), QStringLiteral("204"));
    environment.insert(QStringLiteral("GLIBC_TUNABLES"), QStringLiteral("glibc.malloc.tcache_count=0"));
    return environment;
}

bool WaitForLine(const QString& dbLog, const QString& line, int ms) {
    return collectortest::WaitUntil([&] { return collectortest::LogText(dbLog).contains(line); }, ms);
}

QString GivenUpLine(const QString& unit) {
    return QStringLiteral("DbThread : Unit '%1' - its preparation did not end within %2 s - given up")
        .arg(unit)
        .arg(kSpinStopTimeoutSec + 4);
}

} // namespace

// Two collecting CTC units; the preparation of one is held (at its unit's net id) until it is
// given up, then the connection is lost and comes back with the online lock another computer's,
// as at a server's restart: the worker closes the database and opens it again. The held task let
// go then ends on its unit, which the close left alive with the tree its cells point into: what
// the unit still held is told dropped as it goes, and was counted as given up at the reopen; the
// collector goes on and, once the lock is free again, collects the reopened database and ends in
// order, with the values given up in its exit code.
TEST(CollectorUnitTasks, AGivenUpTaskEndsOnItsUnitAfterTheDatabaseWasOpenedAgain) {
    TwoUnitRun run;
    collectortest::CtcFeed feedA, feedB;
    auto process = run.Run(feedA, feedB, kSpinStopTimeoutSec, true, FreedMemoryOverwritten());
    ASSERT_NE(process, nullptr);
    const QString& vxb = run.vxb;
    const QString& dbLog = run.dbLog;
    feedA.Start();
    feedB.Start();
    ASSERT_TRUE(BothStoredAFewTimes(dbLog));
    const pid_t pid = pid_t(process->processId());
    std::optional<collectortest::FrozenThread> held(std::in_place);
    ASSERT_TRUE(collectortest::HoldFirstCaller(pid, run.root.collector(),
                                               QStringLiteral("_ZNK8ODQ_Unit12GetNetIdTextEv"), *held, 5000));
    const QString hung = HeldPreparation(dbLog);
    ASSERT_FALSE(hung.isEmpty());
    ASSERT_TRUE(WaitForLine(dbLog, GivenUpLine(hung), (kSpinStopTimeoutSec + 4) * 1000 + 5000));

    collectortest::SqliteTool(vxb, QStringLiteral("UPDATE Tbl_Info SET OnlineLock='OTHER-PC';"));
    ASSERT_TRUE(testsupport::WriteBytes(vxb + QStringLiteral(".drop"), QByteArray()));
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            return collectortest::InOrder(
                collectortest::LogText(dbLog),
                {GivenUpLine(hung),
                 QStringLiteral("DB reconnected, OnlineLock is not ours: opening again..."),
                 QStringLiteral("Delete tree"),
                 QStringLiteral("DB ERROR !! Database is already locked by 'OTHER-PC")});
        },
        15000))
        << collectortest::LogText(dbLog).toStdString();

    // Let go: the task connects its unit, which no list holds any more, and ends with it.
    held.reset();
    const QString dropped = QStringLiteral("%1 - Error: ").arg(hung);
    EXPECT_TRUE(collectortest::WaitUntil(
        [&] {
            const QString text = collectortest::LogText(dbLog);
            return text.contains(dropped) && text.contains(QStringLiteral("queued values dropped"));
        },
        10000))
        << collectortest::LogText(dbLog).toStdString();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    ASSERT_EQ(process->state(), QProcess::Running) << "exit " << process->exitCode();

    // The lock free again: the database is opened anew and both units are stored.
    const int locked = int(collectortest::LogText(dbLog).count(QStringLiteral("DB was locked")));
    collectortest::SqliteTool(vxb, QStringLiteral("UPDATE Tbl_Info SET OnlineLock='';"));
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            const QString text = collectortest::LogText(dbLog);
            const qsizetype reopened = text.lastIndexOf(QStringLiteral("DB was locked"));
            return text.count(QStringLiteral("DB was locked")) > locked &&
                   SavesOf(text.mid(reopened), QStringLiteral("CTC A")).size() >= 2 &&
                   SavesOf(text.mid(reopened), QStringLiteral("CTC B")).size() >= 2;
        },
        30000))
        << collectortest::LogText(dbLog).toStdString();

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    const bool ended = process->waitForFinished(kSpinStopTimeoutSec * 1000 + 5000);
    feedA.Stop();
    feedB.Stop();
    ASSERT_TRUE(ended);
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    // What the held unit dropped was counted as given up at the reopen, and the end says so.
    const QString text = collectortest::LogText(dbLog);
    qint64 droppedValues = 0;
    const QRegularExpression drop(QRegularExpression::escape(dropped) +
                                  QStringLiteral(".* is no longer collected: (\\d+) queued values dropped"));
    for (auto m = drop.globalMatch(text); m.hasNext();)
        droppedValues += m.next().captured(1).toLongLong();
    const QRegularExpressionMatch givenUp =
        QRegularExpression(QStringLiteral("Database opened again - (\\d+) queued values could not be kept"))
            .match(text);
    ASSERT_TRUE(givenUp.hasMatch()) << text.toStdString();
    EXPECT_EQ(givenUp.captured(1).toLongLong(), droppedValues);
    EXPECT_EQ(process->exitCode(), kExitValuesLost) << run.root.MainLogText().toStdString();
    EXPECT_EQ(collectortest::SqliteTool(vxb, QStringLiteral("PRAGMA integrity_check;")).trimmed(),
              QStringLiteral("ok"));
}

// A stop while a unit's preparation, held inside its connect (its system never answers the
// login), was given up: the orderly end frees nothing that task still uses. The task let go once
// the end has closed the database and is telling the service its end runs on to its own end
// (its connect fails, its unit goes); the process then ends in order with the orderly end's
// code, and the file is whole.
TEST(CollectorUnitTasks, AStopFreesNothingUnderAPreparationGivenUpInItsConnect) {
    TwoUnitRun run;
    collectortest::CtcFeed healthy, silent;
    silent.system().SetLoginMode(wirelesstest::CtcLoginMode::NoAnswer);
    auto process = run.Run(healthy, silent, kSpinStopTimeoutSec, false, FreedMemoryOverwritten());
    ASSERT_NE(process, nullptr);
    const QString& dbLog = run.dbLog;
    const QString program = run.root.collector();
    healthy.Start();
    ASSERT_TRUE(silent.system().WaitForReceived("POST_LOGIN", 1, 15000));
    const pid_t pid = pid_t(process->processId());
    const std::vector<collectortest::AddressRange> login = collectortest::FunctionsInProcess(
        pid, program, {QStringLiteral("_ZN7CtcLink15ConnectAndLoginERK7QStringS2_S2_")});
    ASSERT_EQ(login.size(), 1u);
    std::vector<pid_t> connecting;
    ASSERT_TRUE(collectortest::WaitUntil(
        [&] {
            connecting = collectortest::ThreadsWaitingUnder(pid, login);
            return connecting.size() == 1;
        },
        5000));
    std::optional<collectortest::FrozenThread> inConnect(std::in_place);
    ASSERT_TRUE(inConnect->Freeze(connecting.front()));
    ASSERT_TRUE(
        WaitForLine(dbLog, GivenUpLine(QStringLiteral("CTC B")), (kSpinStopTimeoutSec + 4) * 1000 + 5000));

    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    // Held where the orderly end tells the service its end: the database was closed before.
    std::optional<collectortest::FrozenThread> atEnd(std::in_place);
    ASSERT_TRUE(collectortest::HoldFirstCaller(pid, program, QStringLiteral("_Z14TellServiceEndiiRK7QString"),
                                               *atEnd, (kSpinStopTimeoutSec + 4) * 1000));
    EXPECT_TRUE(
        collectortest::InOrder(collectortest::LogText(dbLog), {QStringLiteral("DbThread : DB Disconnecting"),
                                                               QStringLiteral("DB Disconnected.."),
                                                               QStringLiteral("DbThread : Exit thread")}));
    inConnect.reset();
    EXPECT_TRUE(WaitForLine(dbLog, QStringLiteral("DbThread : Unit 'CTC B' - Connecting failed"), 5000))
        << collectortest::LogText(dbLog).toStdString();
    // Its unit goes on the task's thread after that line.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    atEnd.reset();
    const bool ended = process->waitForFinished(10000);
    healthy.Stop();
    const QString mainLog = run.root.MainLogText();
    ASSERT_TRUE(ended);
    EXPECT_EQ(process->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process->exitCode(), 0) << mainLog.toStdString();
    EXPECT_FALSE(mainLog.contains(QStringLiteral("forced stop"))) << mainLog.toStdString();
    EXPECT_EQ(collectortest::SqliteTool(run.vxb, QStringLiteral("PRAGMA integrity_check;")).trimmed(),
              QStringLiteral("ok"));
}
