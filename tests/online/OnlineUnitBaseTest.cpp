// The unit base: definition accessors, commands a unit lacks, connection texts, the pause of
// the collection thread, the current-values thread, and the unit messages of the collector.
#include "RegisteredUnitsSupport.h"

#include "core/TickSource.h"

#include "support/TestSupport.h"

#include <QRegularExpression>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

using namespace dbtest;
using Clock = std::chrono::steady_clock;

namespace {

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A unit owned by the test; its threads are stopped before it goes.
struct OwnedUnit {
    // The instrument code follows from the type through InstrumentCodeOf, so a test names only the
    // type; without a database the unit stands alone.
    explicit OwnedUnit(const QString& xml, I_Db* db = nullptr, int type = 95)
        : unit(std::make_unique<TracedUnit>(xml, db, type, InstrumentCodeOf(type))) {}
    // The destructor body runs before the member is destroyed, so the unit is still whole while
    // its threads end.
    ~OwnedUnit() { unit->StopThreads(); }
    TracedUnit* operator->() { return unit.get(); }
    std::unique_ptr<TracedUnit> unit;
};

TEST(OnlineUnitBase, DefinitionAccessorsAndTheDefinitionText) {
    OnlineStruct d;
    d.GUID = QStringLiteral("G1");
    d.Name = QStringLiteral("Press");
    d.Type = 95;
    d.TypeParams = QStringLiteral("<Old/>");
    OwnedUnit unit(d.ToText());
    EXPECT_EQ(unit->GetGuid(), QStringLiteral("G1"));
    // Type 95 gives instrument code 13.
    EXPECT_EQ(unit->InstrumentCode(), 13);
    // An empty NetId falls back to the Name.
    EXPECT_EQ(unit->GetNetId(), QStringLiteral("Press"));
    EXPECT_EQ(unit->GetNetIdText(), QStringLiteral("Press"));
    unit->SetNetId(QStringLiteral("press-01"));
    EXPECT_EQ(unit->GetNetId(), QStringLiteral("press-01"));
    // The angle brackets make the name pass through the escaping on the way out and back again on
    // the way in.
    unit->SetName(QStringLiteral("Press <2>"));
    unit->SetRdpPort(3390);
    unit->SetEnabled(0);

    // The text always carries the unit's current type parameters.
    unit->SetOwnTypeParams(QStringLiteral("<Params><Rate>5</Rate></Params>"));
    const QString xml = unit->GetDefinitionXml();
    EXPECT_TRUE(xml.contains(QStringLiteral("<TypeParams>&$&lt##Params&$&gt##&$&lt##Rate&$&gt##5")))
        << xml.toStdString();
    // Reading the text with a fresh record shows that each setter reached the stored definition,
    // and that GUID and type, which no setter touched, survived.
    OnlineStruct back;
    back.FromText(xml);
    EXPECT_EQ(back.TypeParams, QStringLiteral("<Params><Rate>5</Rate></Params>"));
    EXPECT_EQ(back.Name, QStringLiteral("Press <2>"));
    EXPECT_EQ(back.NetId, QStringLiteral("press-01"));
    EXPECT_EQ(back.RdpPort, 3390);
    EXPECT_EQ(back.Enable, 0);
    EXPECT_EQ(back.Type, 95);
    EXPECT_EQ(back.GUID, QStringLiteral("G1"));
}

TEST(OnlineUnitBase, AUnitWithoutItsOwnStateIsUndefinedAndLacksTheUnitCommands) {
    OwnedUnit unit(DefinitionXml(QStringLiteral("G"), 95));
    EXPECT_EQ(unit->GetConnectionState(), 0);
    EXPECT_EQ(unit->UpdateAndGetConnectionState(), 0);
    EXPECT_EQ(GetConnectionStateText(unit->TestAndGetState()), QStringLiteral("Undefined"));
    EXPECT_FALSE(unit->SupportsUnitCommands());

    using Command = std::function<bool(IOnlineUnit&, QString&)>;
    const std::vector<int32_t> ids{4, 5};
    // The commands differ in their parameters, so each is wrapped in a lambda of one signature and
    // a single loop can check them all. A new unit command needs a row here to be covered.
    const std::vector<std::pair<const char*, Command>> commands = {
        {"StartManualCollection",
         [&](IOnlineUnit& u, QString& m) { return u.StartManualCollection(10, m, ids); }},
        {"ManualOneValue", [&](IOnlineUnit& u, QString& m) { return u.ManualOneValue(m, ids); }},
        {"StopManualCollection", [&](IOnlineUnit& u, QString& m) { return u.StopManualCollection(m, ids); }},
        {"SetAllDataInterval", [&](IOnlineUnit& u, QString& m) { return u.SetAllDataInterval(60, m, ids); }},
        {"StopAllData", [&](IOnlineUnit& u, QString& m) { return u.StopAllData(m, ids); }},
        {"AllDataOneValue", [&](IOnlineUnit& u, QString& m) { return u.AllDataOneValue(m, ids); }},
        {"MeasureNow", [&](IOnlineUnit& u, QString& m) { return u.MeasureNow(m, ids); }},
    };
    for (const auto& [name, command] : commands) {
        // The message starts with other text, so a command that fails without setting it is
        // caught.
        QString message = QStringLiteral("before");
        EXPECT_FALSE(command(*unit.unit, message)) << name;
        EXPECT_EQ(message, QStringLiteral("Function is nor supported")) << name;
    }
}

TEST(OnlineUnitBase, ConnectionStateTexts) {
    // Only 0 to 2 have a text; values on either side, such as 7 and -1, give an empty string.
    const std::vector<std::pair<int, QString>> cases = {
        {0, QStringLiteral("Undefined")},
        {1, QStringLiteral("Connected")},
        {2, QStringLiteral("Disconnected")},
        {7, QString()},
        {-1, QString()},
    };
    for (const auto& [state, text] : cases)
        EXPECT_EQ(GetConnectionStateText(state), text) << state;
}

// --- The pause of the collection thread ---

class WaitForStopTest : public ::testing::Test {
protected:
    // Takes the shifted ticks out again, so that later tests do not run on them.
    void TearDown() override { SetTickSource(nullptr); }
    // The tick source is a plain function without an object, so its base has to live in a static;
    // it is atomic so that another thread can read it while a test sets it.
    static std::atomic<uint64_t>& TickBase() {
        static std::atomic<uint64_t> base{0};
        return base;
    }
    // The real milliseconds since the test began, counted from the base.
    static uint64_t ShiftedTicks() {
        // Fixed at the first call and kept for the rest of the process, so later rounds must allow
        // for the time already passed when they set the base.
        static const Clock::time_point start = Clock::now();
        return TickBase().load() + uint64_t(MsSince(start));
    }
};

TEST_F(WaitForStopTest, EndsSoonAfterTheStopFlagIsSet) {
    OwnedUnit unit(DefinitionXml(QStringLiteral("W"), 95));
    // The best of three, so that one slow schedule on a busy machine is no failure.
    double best = 1e9;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The round before left the flag at 1, which would end the next wait at once.
        unit->StopFlag() = 0;
        Clock::time_point setAt;
        std::thread setter([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            // Taken just before the flag is set, so the measured delay covers the whole reaction.
            // With the flag set at 60 ms and a return at 68 ms it is 8 ms.
            setAt = Clock::now();
            unit->StopFlag() = 1;
        });
        const Clock::time_point start = Clock::now();
        // The wait asked for is ten times the limit checked below, so passing that check means the
        // flag ended it and not the time.
        unit->WaitForStop(10000);
        const Clock::time_point returned = Clock::now();
        // The join must come before setAt is read, because the other thread writes it without a
        // lock.
        setter.join();
        EXPECT_LT(MsSince(start), 1000.0);
        best = std::min(best, std::chrono::duration<double, std::milli>(returned - setAt).count());
    }
    EXPECT_LT(best, 20.0);
}

TEST_F(WaitForStopTest, TheTimeIsMeasuredAcrossTheWrapOfThe32BitTickCount) {
    OwnedUnit unit(DefinitionXml(QStringLiteral("W"), 95));
    // The first base wraps 40 ms into the wait of 150 ms, the second after 1 ms, and the last runs
    // without a wrap for comparison.
    for (const uint64_t base : {(uint64_t(1) << 32) - 40, (uint64_t(1) << 33) - 1, uint64_t(0)}) {
        // ShiftedTicks is the old base plus the elapsed time, so this sets the new base to the
        // wanted value less the elapsed time. With an old base of 500 and 160 ms elapsed, it is
        // base - 660 + 500 = base - 160, and the next reading gives base again. For base 0 the
        // unsigned subtraction wraps below zero, and adding the elapsed time wraps it back.
        TickBase() = base - ShiftedTicks() + TickBase().load();
        SetTickSource(&ShiftedTicks);
        const Clock::time_point start = Clock::now();
        unit->WaitForStop(150);
        const double took = MsSince(start);
        // The 5 ms of slack allow for ticks that are cut to whole milliseconds.
        EXPECT_GE(took, 145.0) << base;  // not early at the wrap
        EXPECT_LT(took, 1000.0) << base; // and no hang
    }
    // A stop flag set before the call ends it at once.
    unit->StopFlag() = 1;
    const Clock::time_point start = Clock::now();
    unit->WaitForStop(5000);
    EXPECT_LT(MsSince(start), 50.0);
}

// --- The current-values thread ---

TEST(CurrentValuesThread, ARestartLeavesOneLoopAndAStopWakesAWaitingLoopAtOnce) {
    // Traces are looked up by GUID in one shared place, so counts of earlier tests are dropped
    // before this unit is made.
    UnitTraces::Get().Clear();
    OwnedUnit unit(DefinitionXml(QStringLiteral("CV"), 95));
    UnitTrace& trace = unit->Trace();
    unit->StopCurrentValuesThread(); // none yet: nothing to do
    ASSERT_TRUE(unit->RestartCurrentValuesThread());
    ASSERT_TRUE(unit->StartCurrentValuesThread());
    // Waits at most 200 times 5 ms, one second, for the second loop to come up; the counts are
    // checked afterwards either way.
    for (int i = 0; i < 200 && trace.loopsStarted.load() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(trace.loopsStarted.load(), 2);
    // Two loops were started but one runs, so the second start ended the first loop instead of
    // adding to it.
    EXPECT_EQ(trace.loopsRunning.load(), 1);

    // The loop waits for 10 s between its passes; the stop ends that wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const Clock::time_point start = Clock::now();
    unit->StopCurrentValuesThread();
    EXPECT_LT(MsSince(start), 100.0);
    EXPECT_EQ(trace.loopsRunning.load(), 0);
    // Stopping again with no loop left returns without starting or counting anything.
    unit->StopCurrentValuesThread();
    EXPECT_EQ(trace.loopsStarted.load(), 2);
}

// A thread that cannot be started (here: no address space left for its stack) leaves the unit
// without event and thread, and the failure is logged; the process goes on.
int RestartWithoutRoomForAThread() {
    RecordingSink sink;
    DB_SQLite db(QStringLiteral("m"), &sink);
    auto unit = std::make_unique<TracedUnit>(DefinitionXml(QStringLiteral("G"), 95, QStringLiteral("Pump")),
                                             &db, 95, 13);
    // Unit messages are written only in the collector, and the failure message is checked below.
    SetRunningInCollector(true);
    // Measured after the sink, database and unit exist, so that the limit bears only on what the
    // restart itself asks for.
    const rlim_t inUse = testsupport::AddressSpaceInUse();
    if (inUse == 0)
        return 2;
    rlimit old{};
    getrlimit(RLIMIT_AS, &old);
    rlimit tight = old;
    // Leaves 2 MiB, enough for small allocations but less than the usual thread stack of 8 MiB.
    // Only the soft limit is lowered, so the process may raise it again.
    tight.rlim_cur = inUse + (2u << 20);
    if (setrlimit(RLIMIT_AS, &tight) != 0)
        return 3;
    const bool started = unit->RestartCurrentValuesThread();
    // The limit is lifted before anything is judged, since the checks below allocate memory too.
    setrlimit(RLIMIT_AS, &old);
    if (started)
        return 4;
    unit->StopCurrentValuesThread(); // nothing to stop, nothing to wait for
    if (unit->Trace().loopsStarted.load() != 0)
        return 5;
    // Messages come without the time prefix that Texts carries, so the unit's name stands first.
    const QStringList texts = sink.Messages();
    if (texts.size() != 1 ||
        !texts[0].startsWith(QStringLiteral("Pump - Current values thread could not be started")))
        return 6;
    // With room again it starts.
    if (!unit->RestartCurrentValuesThread())
        return 7;
    unit->StopThreads();
    return 0;
}

TEST(CurrentValuesThread, AThreadThatCannotStartIsReportedAndLeavesNothingBehind) {
    if (testsupport::SanitizerBuild)
        GTEST_SKIP() << "a sanitizer's shadow memory does not fit an address-space limit";
    // A fresh process: a forked one could reuse a stack that an ended thread left cached.
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // _Exit ends the child with the returned code and runs no static destructors. The empty
    // pattern accepts whatever the child printed.
    EXPECT_EXIT(std::_Exit(RestartWithoutRoomForAThread()), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);
}

// --- Units of a database ---

using UnitsOfAFileTest = RegisteredUnitsFileTest;

TEST_F(UnitsOfAFileTest, TheDatabaseStopsSlowLoopsOfManyUnitsTogether) {
    // Ten units, alternating between types 95 and 98, so that both kinds are stopped in the same
    // call.
    std::vector<std::pair<QString, int>> rows;
    for (int i = 0; i < 10; ++i)
        rows.push_back({QStringLiteral("S%1").arg(i), i % 2 ? 98 : 95});
    // The delay is set by GUID before the units are made, so it is in place when their loops
    // start.
    for (const auto& [guid, type] : rows)
        UnitTraces::Get().Of(guid)->stopDelayMs = 300;
    MakeUnitFile(rows);
    m_File.db->ResetLiveBuffersOnce();
    ASSERT_TRUE(m_File.db->AreUnitsStarted());
    // All ten loops must be running before the clock starts, or a unit without a loop would
    // shorten the stop; this waits up to two seconds.
    for (int i = 0; i < 400; ++i) {
        int running = 0;
        for (const auto& row : rows)
            running += UnitTraces::Get().Of(row.first)->loopsRunning.load();
        if (running == 10)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const Clock::time_point start = Clock::now();
    m_File.db->StopOnlineUnitThreads();
    const double took = MsSince(start);
    for (const auto& row : rows) {
        EXPECT_EQ(UnitTraces::Get().Of(row.first)->loopsStarted.load(), 1) << row.first.toStdString();
        EXPECT_EQ(UnitTraces::Get().Of(row.first)->loopsRunning.load(), 0) << row.first.toStdString();
    }
    // A quicker return would mean that the call did not wait for loops that need 300 ms each to
    // end.
    EXPECT_GE(took, 290.0);
    EXPECT_LT(took, 1500.0); // one after the other they would take 3 s
}

TEST_F(UnitsOfAFileTest, AUnitDeletedWhileItCollectsLogsTheStopAndWaitsForItsThread) {
    MakeUnitFile({{QStringLiteral("A"), 98}});
    SetRunningInCollector(true);
    UnitTraces::Get().Of(QStringLiteral("A"))->stopDelayMs = 200;
    COnlineUnitList* list = m_File.db->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    IOnlineUnit* unit = list->FindUnit(QStringLiteral("A"));
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(unit->StartCollectionThread());
    EXPECT_FALSE(unit->StartCollectionThread()); // one collection thread a unit
    // The trace is held apart from the unit because it is read after SaveAll has destroyed the
    // unit; the unit pointer must not be used from then on.
    const auto trace = UnitTraces::Get().Of(QStringLiteral("A"));
    for (int i = 0; i < 200 && !trace->collectionRunning.load(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Drops what the start logged, so that the message found below comes from the deletion.
    m_Sink.Clear();
    ASSERT_TRUE(list->MarkDeleted(QStringLiteral("A")));
    // The clock starts after the mark is set, so the 200 ms wait for the thread is shown to fall
    // in SaveAll.
    const Clock::time_point start = Clock::now();
    ASSERT_TRUE(list->SaveAll());
    EXPECT_GE(MsSince(start), 190.0);
    EXPECT_EQ(trace->collectionsEnded.load(), 1);
    EXPECT_EQ(trace->destroyed.load(), 1);
    // The thread had ended before the unit was destroyed, so it could not touch a unit already
    // gone.
    EXPECT_EQ(trace->destroyedWhileRunning.load(), 0);
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Unit A - DC Stopping..")))
        << m_Sink.Messages().join('\n').toStdString();
}

// --- Unit messages ---

TEST(UnitMessages, OnlyTheCollectorWritesThemWithEachPercentOnce) {
    RecordingSink sink;
    DB_SQLite db(QStringLiteral("m"), &sink);
    // Declared last and so destroyed first, while the database and sink it refers to still exist.
    OwnedUnit unit(DefinitionXml(QStringLiteral("G"), 95, QStringLiteral("Pump 50%")), &db);

    SetRunningInCollector(false);
    // The percent signs in the name and in the argument must come out as plain text: the format
    // and 100% give load 100%.
    LogUnitMessage(unit.unit.get(), QStringLiteral("load %s"), QStringLiteral("100%"));
    EXPECT_TRUE(sink.Texts().isEmpty());

    SetRunningInCollector(true);
    LogUnitMessage(unit.unit.get(), QStringLiteral("load %s"), QStringLiteral("100%"));
    // Writes a unit message of its own, the second of the two texts counted below.
    unit->SetPrepared();
    SetRunningInCollector(false);
    EXPECT_TRUE(unit->IsPrepared());
    const QStringList texts = sink.Texts();
    ASSERT_EQ(texts.size(), 2);
    // After the time prefix "YYYY/MM/DD-hh:mm:ss(mmm) - ".
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d-\\d\\d:\\d\\d:\\d\\d\\(\\d{3}\\) - "
                                                  "Pump 50% - load 100%$"))
                    .match(texts[0])
                    .hasMatch())
        << texts[0].toStdString();
    EXPECT_TRUE(texts[1].endsWith(QStringLiteral(" - Pump 50% - Unit is prepared")))
        << texts[1].toStdString();

    // Without a sink, or without a database, nothing happens.
    SetRunningInCollector(true);
    OwnedUnit alone(DefinitionXml(QStringLiteral("H"), 95));
    LogUnitMessage(alone.unit.get(), QStringLiteral("x %d"), 1);
    // This database exists but has no sink, the other way a message can have nowhere to go.
    DB_SQLite silent(QStringLiteral("s"), nullptr);
    OwnedUnit quiet(DefinitionXml(QStringLiteral("Q"), 95), &silent);
    LogUnitMessage(quiet.unit.get(), QStringLiteral("x %d"), 1);
    SetRunningInCollector(false);
    // The count is still the two texts from before, so neither unit wrote into another database's
    // sink.
    EXPECT_EQ(sink.Texts().size(), 2);
}

} // namespace
