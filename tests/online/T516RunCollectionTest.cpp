// The collection run of a T516 unit against the simulated unit: the lock files, the clock, the
// queue clearing, the configuration upload and the reconnection until the stop flag.
#include "online/UnitSupport.h"

#include "core/ShellUtils.h"
#include "online/t516/T516Script.h"
#include "platform/Utf16Le.h"

#include <atomic>
#include <chrono>
#include <thread>

using namespace unittest;

namespace {

// Each lock file holds its owner's name as UTF-16LE text, the computer's name in this one and the
// database's display name in the next. The tests put the files in place before a run and compare
// their bytes after it.
const QString kCompLock = QStringLiteral("C:\\T516\\data\\lock_comp.btx");
const QString kDbLock = QStringLiteral("C:\\T516\\data\\lock_db.btx");

// The collection works on its own thread, so the tests watch it from outside: through
// IsPrepared(), the messages gathered in m_Sink and the simulated unit's state read with
// sim.With(). Each run starts from a unit that has not collected yet.
class T516Run : public UnitTest {
protected:
    void SetUp() override {
        UnitTest::SetUp();
        // The default of "LockOnlineUnits"; a test before may have left another value.
        m_SavedLock = g_UserGlobalSettings.LockOnlineUnits;
        // Set before the unit is made, so that the unit never sees a value left by an earlier
        // test.
        g_UserGlobalSettings.LockOnlineUnits = 1;
        unit = MakeUnit();
    }
    void TearDown() override {
        // The thread is ended while the unit, the setting and the base fixture still exist. The
        // steps undo SetUp in reverse, and the setting is put back only when no run can read it.
        if (unit)
            unit->StopCollectionThread();
        unit.reset();
        g_UserGlobalSettings.LockOnlineUnits = m_SavedLock;
        UnitTest::TearDown();
    }
    // A new unit object and a unit without files, errors or a received setup.
    void Fresh() {
        // The old run must be over before anything is cleared, or it could still add messages to
        // the sink or write files to the simulated unit after the reset.
        unit->StopCollectionThread();
        unit = MakeUnit();
        m_Sink.Clear();
        // The queue, the engine counters, the request log and an injected fault are not reset
        // here. A test that depends on one of them sets it after calling Fresh().
        sim.With([](sim::State& s) {
            s.files.clear();
            s.setup.clear();
            s.clock.reset();
            s.status.clear();
            return 0;
        });
    }
    // Runs the collection on its thread until it is prepared or ends by itself.
    void RunUntilPreparedOrEnded() {
        // A failed ASSERT leaves only this helper, not the calling test, so callers check
        // IsPrepared() or the messages themselves afterwards.
        ASSERT_TRUE(unit->StartCollectionThread());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // The wait ends when the unit is prepared, when a "Can't" or "- failed" message shows that
        // the run has given up, or after 10 s. Running out of time is not reported here, and the
        // thread is not stopped in any of these cases.
        while (!unit->IsPrepared() && std::chrono::steady_clock::now() < until) {
            const QStringList lines = m_Sink.Messages();
            if (lines.filter(QStringLiteral("Can't")).size() > 0 ||
                lines.filter(QStringLiteral("- failed")).size() > 0)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // Keeps only the lines about locks, clock, queue and upload, in the order they came, so that
    // exact list comparisons are not upset by other messages. A new message that begins like one
    // of these would show up in those comparisons.
    QStringList RunLines() {
        QStringList out;
        for (const QString& line : m_Sink.Messages())
            if (line.startsWith(QStringLiteral("Lock")) || line.startsWith(QStringLiteral("Can't")) ||
                line.startsWith(QStringLiteral("Unit '")) ||
                line.startsWith(QStringLiteral("Setting time")) || line == QStringLiteral("Clear queue") ||
                line == QStringLiteral("Data kept") || line.startsWith(QStringLiteral("Send setup")))
                out << line;
        return out;
    }
    // Builds the expected message from the clock the simulated unit received, so the test does not
    // have to guess the time of the run. Element 2 is not part of the text: {2024, 5, 2, 7, 9, 3,
    // 0} gives "2024/05/07 - 09:03:00". Without a received clock the result is empty and matches
    // no reported line.
    QString ClockLine() {
        const auto clock = sim.With([](sim::State& s) { return s.clock; });
        if (!clock)
            return QString();
        const auto& c = *clock;
        return QString::asprintf("Unit 'Unit A' - time set to %04d/%02d/%02d - %02d:%02d:%02d", c[0], c[1],
                                 c[3], c[4], c[5], c[6]);
    }

    std::unique_ptr<CT516_Unit> unit;
    int32_t m_SavedLock = 1;
};

TEST_F(T516Run, LockFilesDecideWhetherTheConfigurationIsSent) {
    const QString host = GetCachedComputerName();
    const QString dbName = Db()->GetDisplayName();
    struct Row {
        const char* what;
        QString comp, db;
        std::optional<int32_t> refusedCommand; // a frame command the unit answers with an error
        bool sent;
        QStringList lockLines;
    };
    // The computer's lock is judged before the database's: in "another computer" both names are
    // foreign, yet only the computer's line is expected. A lock already held by this computer is
    // passed without a message, a missing one is taken with a "Lock unit" line. When writing the
    // first lock is refused, the database lock is not reported at all.
    const std::vector<Row> rows{
        {"this computer, no database lock",
         host,
         QString(),
         {},
         true,
         {QStringLiteral("Lock unit Unit A by DB %1.").arg(dbName)}},
        {"no locks",
         QString(),
         QString(),
         {},
         true,
         {QStringLiteral("Lock unit Unit A by comp %1.").arg(host),
          QStringLiteral("Lock unit Unit A by DB %1.").arg(dbName)}},
        {"another computer",
         QStringLiteral("OTHER-PC"),
         QStringLiteral("Other DB"),
         {},
         false,
         {QStringLiteral("Can't send configuration to unit Unit A, was locked by computer OTHER-PC.")}},
        {"another database",
         host,
         QStringLiteral("Other DB"),
         {},
         false,
         {QStringLiteral("Can't send configuration to unit Unit A, was locked by DB Other DB.")}},
        {"lock write refused",
         QString(),
         QString(),
         3,
         false,
         {QStringLiteral("Can't lock unit Unit A by comp.")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        sim.With([&](sim::State& s) {
            if (row.refusedCommand)
                s.status[*row.refusedCommand] = 1;
            return 0;
        });
        // An empty name in the row means that the file is absent, not that it is there without
        // content.
        if (!row.comp.isEmpty())
            sim.PutFile(kCompLock, platform::ToUtf16Le(row.comp));
        if (!row.db.isEmpty())
            sim.PutFile(kDbLock, platform::ToUtf16Le(row.db));
        RunUntilPreparedOrEnded();
        EXPECT_EQ(unit->IsPrepared(), row.sent);
        const QStringList lines = RunLines();
        if (!row.sent) {
            EXPECT_EQ(lines, row.lockLines);
            // A run turned away by a lock must leave the unit as it was, so neither the clock nor
            // a setup may have arrived.
            EXPECT_FALSE(sim.With([](sim::State& s) { return s.clock.has_value(); }));
            EXPECT_TRUE(sim.With([](sim::State& s) { return s.setup.isEmpty(); }));
            continue;
        }
        // The whole order is checked: locks first, then the clock, the queue and the upload. The
        // lines are read as soon as the unit is prepared, so this also relies on all of them being
        // reported by then.
        QStringList expected = row.lockLines;
        expected << ClockLine() << QStringLiteral("Data kept") << QStringLiteral("Send setup 'Unit A' - OK");
        EXPECT_EQ(lines, expected);
        // Both locks must name this side after a successful run: the computer's was either there
        // already or written by the run, the database's was missing in both of these rows.
        EXPECT_EQ(sim.GetFile(kCompLock), platform::ToUtf16Le(row.comp.isEmpty() ? host : row.comp));
        EXPECT_EQ(sim.GetFile(kDbLock), platform::ToUtf16Le(dbName));
        EXPECT_FALSE(sim.With([](sim::State& s) { return s.setup.isEmpty(); }));
    }
}

// Without "LockOnlineUnits" the lock files are neither looked at nor written: another
// computer's lock does not keep the configuration from being sent.
TEST_F(T516Run, WithoutUnitLockingTheLocksAreLeftAlone) {
    g_UserGlobalSettings.LockOnlineUnits = 0;
    // The first pass shows that foreign locks neither block the run nor get overwritten, the
    // second that absent locks are not created.
    for (const bool locked : {true, false}) {
        SCOPED_TRACE(locked);
        Fresh();
        const QByteArray comp = platform::ToUtf16Le(QStringLiteral("OTHER-PC"));
        const QByteArray db = platform::ToUtf16Le(QStringLiteral("Other DB"));
        if (locked) {
            sim.PutFile(kCompLock, comp);
            sim.PutFile(kDbLock, db);
        }
        RunUntilPreparedOrEnded();
        EXPECT_TRUE(unit->IsPrepared());
        // An exact list, so a single "Lock" or "Can't" line would fail it.
        EXPECT_EQ(RunLines(), (QStringList{ClockLine(), QStringLiteral("Data kept"),
                                           QStringLiteral("Send setup 'Unit A' - OK")}));
        EXPECT_FALSE(sim.With([](sim::State& s) { return s.setup.isEmpty(); }));
        EXPECT_EQ(sim.GetFile(kCompLock), locked ? std::optional(comp) : std::nullopt);
        EXPECT_EQ(sim.GetFile(kDbLock), locked ? std::optional(db) : std::nullopt);
    }
}

TEST_F(T516Run, QueueIsClearedOnlyWhenAskedAndTheEngineRestartedWhenThatFails) {
    struct Row {
        const char* what;
        bool skipOld;
        bool clearRefused;
        size_t queueAfter;
        int stops;
        int starts; // the upload starts the engine once
        const char* line;
    };
    // In the last row command 33 is refused, so both entries stay queued and the engine is stopped
    // once and started twice, once for that restart and once by the upload. The message is "Clear
    // queue" even then.
    const Row rows[] = {
        {"kept", false, false, 2, 0, 1, "Data kept"},
        {"cleared", true, false, 0, 0, 1, "Clear queue"},
        {"clearing refused", true, true, 2, 1, 2, "Clear queue"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Fresh();
        // Fresh() keeps the queue and the counters, so every row sets them here, before the thread
        // starts.
        sim.With([&](sim::State& s) {
            s.queue = {QByteArray("a"), QByteArray("b")};
            s.engineStops = 0;
            s.engineStarts = 0;
            if (row.clearRefused)
                s.status[33] = 1;
            return 0;
        });
        unit->SkipOldDataFlag = row.skipOld ? 1 : 0;
        RunUntilPreparedOrEnded();
        ASSERT_TRUE(unit->IsPrepared());
        // The request is used up by the run even when the clearing was refused, so a later run
        // would not try it again by itself.
        EXPECT_EQ(unit->SkipOldDataFlag.load(), 0);
        EXPECT_TRUE(RunLines().contains(QString::fromLatin1(row.line)));
        EXPECT_EQ(sim.With([](sim::State& s) { return s.queue.size(); }), row.queueAfter);
        EXPECT_EQ(sim.With([](sim::State& s) { return s.engineStops; }), row.stops);
        EXPECT_EQ(sim.With([](sim::State& s) { return s.engineStarts; }), row.starts);
    }
}

TEST_F(T516Run, AFailedUploadEndsTheRunUnprepared) {
    // Command 6 carries the configuration; a non-zero status makes the unit answer it with an
    // error.
    sim.With([](sim::State& s) { return s.status[6] = 1; });
    RunUntilPreparedOrEnded();
    // The run ends by itself, without waiting for the stop flag.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!RunLines().contains(QStringLiteral("Send setup 'Unit A' - failed")) &&
           std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // last() must not be called on an empty list, hence an ASSERT before it.
    ASSERT_FALSE(RunLines().isEmpty());
    EXPECT_EQ(RunLines().last(), QStringLiteral("Send setup 'Unit A' - failed"));
    EXPECT_FALSE(unit->IsPrepared());
    const auto start = std::chrono::steady_clock::now();
    unit->StopCollectionThread();
    // With the run already over there is nothing left to wait for, so the stop has to return
    // quickly.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
}

TEST_F(T516Run, ALostConnectionIsMadeAgainUntilTheStopFlag) {
    RunUntilPreparedOrEnded();
    ASSERT_TRUE(unit->IsPrepared());
    // Taken before the disconnection, so that a higher count afterwards proves a new connection
    // and not the old one still standing.
    const int accepted = sim.With([](sim::State& s) { return s.accepted; });
    unit->Disconnect();
    ASSERT_FALSE(unit->IsConnected());
    // The next look comes within one wait of 10 s.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(12);
    while (!unit->IsConnected() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(unit->IsConnected());
    EXPECT_GT(sim.With([](sim::State& s) { return s.accepted; }), accepted);
    EXPECT_TRUE(unit->IsCollectionThreadRunning());
    // The stop ends the wait at once.
    const auto start = std::chrono::steady_clock::now();
    unit->StopCollectionThread();
    // Far below the 10 s wait between two looks, so passing shows that the stop interrupts the
    // wait instead of sitting it out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
    EXPECT_FALSE(unit->IsCollectionThreadRunning());
}

TEST_F(T516Run, AStopEndsTheRunInWhicheverExchangeHangs) {
    // Each answered with its header and nothing more; the last waits for the client, which a save's
    // exchange left to run holds.
    struct Case {
        const char* name;
        int32_t command;
        bool heldBySave;
    };
    const Case cases[] = {
        {"a lock file looked for", 26, false},
        {"the clock", 11, false},
        {"the configuration", 6, false},
        {"the client held by a save's exchange", 34, true},
    };
    // Outlives the exchanges left to run.
    static std::atomic<int> saveStop{0};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Without this, asked() could find the same command in the requests of an earlier case and
        // end its wait too soon.
        sim.ClearLog();
        sim.SetFault({.frame = sim::FrameFault::HeaderOnly, .command = c.command});
        // SaveData() gives up waiting after 100 ms and returns while its exchange still hangs, so
        // the client stays taken when the collection starts.
        if (c.heldBySave) {
            unit->SetSaveExchangeWait(100);
            EXPECT_TRUE(unit->SaveData(&saveStop, nullptr));
            EXPECT_TRUE(unit->IsSaveExchangeUnderWay());
        }
        ASSERT_TRUE(unit->StartCollectionThread());
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // In the save case the command was sent by SaveData() and not by the run, so finding it
        // says nothing about how far the run has come. The pause after the loop covers that.
        const auto asked = [&] {
            for (const sim::FrameRequest& r : sim.Requests())
                if (r.command == c.command)
                    return true;
            return false;
        };
        while (!asked() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(asked());
        // The run has reached its first exchange, which waits for the client.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(unit->IsPrepared());
        const auto start = std::chrono::steady_clock::now();
        unit->StopCollectionThread();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1000));
        EXPECT_FALSE(unit->IsCollectionThreadRunning());
    }
}

TEST_F(T516Run, CheckConfigurationGivesTheBuildsReportAndSendsNothing) {
    std::vector<UnitReportMessage> report;
    unit->CheckConfiguration(report);
    QByteArray script;
    std::vector<UnitReportMessage> expected;
    std::vector<T516LimitRecord> limits;
    std::vector<T516OpcNameRecord> names;
    // A direct build serves as the reference. The limits and names are filled only because the
    // call needs them; the test compares just the reports.
    ASSERT_TRUE(unit->BuildMeasurementScript(script, expected, limits, names));
    ASSERT_FALSE(report.empty());
    // The loop indexes both lists with one counter, so different sizes have to end the test here.
    ASSERT_EQ(report.size(), expected.size());
    for (size_t i = 0; i < report.size(); ++i) {
        EXPECT_EQ(report[i].level, expected[i].level);
        EXPECT_EQ(report[i].text, expected[i].text);
    }
    EXPECT_TRUE(sim.With([](sim::State& s) { return s.setup.isEmpty(); }));
}

} // namespace
