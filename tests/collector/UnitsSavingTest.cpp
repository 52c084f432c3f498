// One transfer of the worker on a real file: the units prepared in parallel and saved one after
// the other inside one transaction, with their states and times.
#include "WorkerSupport.h"
#include "support/FileLockHolder.h"
#include "support/ScopedCfgIni.h"
#include "support/SmallFileSystem.h"

#include "core/ShellUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>

#include <optional>

using namespace collectortest;
using testsupport::FillUp;
using testsupport::SmallFileSystem;

namespace {

class UnitsSaving : public WorkerFileTest {
protected:
    // The units as the worker reads them, the database opened and locked on the way.
    std::vector<IOnlineUnit*> Units() {
        std::vector<IOnlineUnit*> units;
        EXPECT_TRUE(ReadCollectableUnits(CollectorDb, units));
        return units;
    }
    // A first transfer starts the collection threads; this waits until each reported ready.
    void StartCollecting(const std::vector<IOnlineUnit*>& units) {
        SaveUnitsData(units, &g_DbLog);
        for (IOnlineUnit* unit : units)
            ASSERT_TRUE(WaitUntil([unit] { return unit->IsPrepared(); }, 5000));
    }
    // Units 1 and 2 collecting under "StopToutSec" 0: a unit task's bound is 4 s.
    std::vector<IOnlineUnit*> TwoCollectingUnitsWithoutStopTime() {
        m_Cfg.emplace();
        QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
        EXPECT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), "[KX]\r\nStopToutSec=0\r\n"));
        g_UserGlobalSettings.Load();
        MakeUnitFile({{1}, {2}});
        std::vector<IOnlineUnit*> units = Units();
        EXPECT_EQ(units.size(), 2u);
        StartCollecting(units);
        return units;
    }
    std::optional<testsupport::ScopedCfgIni> m_Cfg;
};

// A script's hold, set for the scope.
class Held {
public:
    explicit Held(std::atomic<int>& flag) : m_Flag(flag) { m_Flag.store(1); }
    ~Held() { m_Flag.store(0); }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;

private:
    std::atomic<int>& m_Flag;
};

TEST_F(UnitsSaving, OneTransactionPerTransferWithEverySaveInside) {
    MakeUnitFile({{1}, {2}, {3}});
    const std::vector<IOnlineUnit*> units = Units();
    ASSERT_EQ(units.size(), 3u);
    StartCollecting(units);
    std::map<int, int> before;
    for (int n : {1, 2, 3})
        before[n] = Script(n).saves.load();
    for (int transfer = 0; transfer < 2; ++transfer) {
        m_Db->StartTrace();
        SaveUnitsData(units, &g_DbLog);
        m_Db->StopTrace();
        const QStringList& s = m_Db->statements;
        EXPECT_EQ(m_Db->StatementsStartingWith(QStringLiteral("BEGIN")).size(), 1);
        EXPECT_EQ(m_Db->StatementsStartingWith(QStringLiteral("COMMIT")).size(), 1);
        const qsizetype begin = s.indexOf(m_Db->StatementsStartingWith(QStringLiteral("BEGIN")).value(0));
        const qsizetype commit = s.indexOf(m_Db->StatementsStartingWith(QStringLiteral("COMMIT")).value(0));
        ASSERT_LT(begin, commit);
        for (qsizetype i = 0; i < s.size(); ++i) {
            if (s[i].startsWith(QLatin1String("INSERT"), Qt::CaseInsensitive)) {
                EXPECT_TRUE(i > begin && i < commit) << s[i].toStdString();
            }
        }
    }
    // What a fresh reader of the file finds: three values a save.
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(Script(n).saves.load(), before[n] + 2) << n;
        EXPECT_EQ(StoredValues(n), 3 * Script(n).saves.load()) << n;
    }
    EXPECT_EQ(UnitMember(1, "state"), QStringLiteral("running"));
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Save loop end")), 3);
}

// A stop while the units save: this transfer is the last, so every unit still saves, and once
// more after its collection has ended, for what it queued meanwhile.
TEST_F(UnitsSaving, StopDuringTheSavesStillSavesEveryUnit) {
    MakeUnitFile({{1}, {2}, {3}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    std::map<int, int> before;
    for (int n : {1, 2, 3})
        before[n] = Script(n).saves.load();
    Script(1).stopOnSave.store(1);
    m_Db->StartTrace();
    SaveUnitsData(units, &g_DbLog);
    m_Db->StopTrace();
    EXPECT_EQ(m_Db->StatementsStartingWith(QStringLiteral("COMMIT")).size(), 2);
    EXPECT_FALSE(m_Db->IsInTransaction());
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(Script(n).saves.load(), before[n] + 2) << n;
        EXPECT_EQ(StoredValues(n), 3 * Script(n).saves.load()) << n;
    }
    for (IOnlineUnit* unit : units)
        EXPECT_FALSE(unit->IsCollectionThreadRunning());
    EXPECT_FALSE(LogLines().join(u'\n').contains(QStringLiteral("queued values could not be saved")));
    StopRequest.store(0);
}

// A stop that has waited too long for the saves: the units after leave theirs, the saved ones
// are committed, and what was left is logged with its count.
TEST_F(UnitsSaving, StopCutOffLeavesTheRestAndCountsWhatIsLeft) {
    MakeUnitFile({{1}, {2}, {3}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    std::map<int, int> before;
    for (int n : {1, 2, 3})
        before[n] = Script(n).saves.load();
    Script(1).cutOffOnSave.store(1);
    Script(2).queued.store(5);
    Script(3).queued.store(7);
    SaveUnitsData(units, &g_DbLog);
    EXPECT_FALSE(m_Db->IsInTransaction());
    EXPECT_EQ(Script(1).saves.load(), before[1] + 1);
    EXPECT_EQ(Script(2).saves.load(), before[2]);
    EXPECT_EQ(Script(3).saves.load(), before[3]);
    EXPECT_EQ(StoredValues(1), 3 * Script(1).saves.load());
    EXPECT_EQ(StoredValues(2), 3 * before[2]);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Stop - 12 queued values could not be saved")), 1);
    StopRequest.store(0);
    SaveCutOff.store(0);
}

// The forced stop after "StopToutSec" while the worker is stuck: what the units still hold is
// told once, and the exit code says that values were given up. The stop's own count when its last
// transfer has begun, else the queues of the latest transfer's units.
TEST_F(UnitsSaving, AForcedStopTellsWhatTheUnitsStillHold) {
    MakeUnitFile({{1}, {2}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    EXPECT_EQ(EndForcedStop(1000), 0);
    Script(1).queued.store(5);
    Script(2).queued.store(7);
    const QString twelve = QStringLiteral("DbThread : Stop - 12 queued values could not be saved");
    EXPECT_EQ(EndForcedStop(1000), kExitValuesLost);
    EXPECT_EQ(StopValuesLost.load(), 12);
    EXPECT_EQ(EndForcedStop(1000), kExitValuesLost);
    EXPECT_EQ(LogCount(twelve), 1);

    StopValuesLost.store(0);
    StopValuesQueued.store(30);
    EXPECT_EQ(EndForcedStop(1000), kExitValuesLost);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Stop - 30 queued values could not be saved")), 1);
    StopValuesQueued.store(0);
    StopValuesLost.store(0);
    EXPECT_EQ(EndForcedStop(1000), 0);
}

TEST_F(UnitsSaving, UnitNotPreparedIsNotSavedButItsLastDownloadMoves) {
    MakeUnitFile({{1}});
    Script(1).prepares.store(0);
    TestClock::Local().store(At(0) + 3723000.0); // 2024/03/01 01:02:03
    const std::vector<IOnlineUnit*> units = Units();
    SaveUnitsData(units, &g_DbLog);
    SaveUnitsData(units, &g_DbLog);
    EXPECT_EQ(Script(1).saves.load(), 0);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit not prepared yet")), 2);
    EXPECT_EQ(UnitMember(1, "last_download"), QStringLiteral("2024/03/01 01:02:03"));
    EXPECT_EQ(UnitMember(1, "state"), QStringLiteral("storing_data"));
    EXPECT_EQ(StatusMember("last_download"), QStringLiteral("20240301_010203"));
    EXPECT_EQ(StoredValues(1), 0);
}

TEST_F(UnitsSaving, FailedStartsAddUpTheirDisconnectionTime) {
    MakeUnitFile({{1}});
    Script(1).connectOk.store(0);
    const std::vector<IOnlineUnit*> units = Units();
    // The first attempt takes 1.5 s on the replaced clock, the two later ones none.
    Script(1).connectMs.store(1500);
    SaveUnitsData(units, &g_DbLog);
    Script(1).connectMs.store(0);
    TestClock::Advance(28500);
    SaveUnitsData(units, &g_DbLog);
    TestClock::Advance(30000);
    SaveUnitsData(units, &g_DbLog);
    {
        std::lock_guard lock(DisconnectTimesLock);
        EXPECT_DOUBLE_EQ(DisconnectTimes[UnitName(1)].duration, 61500.0);
        EXPECT_DOUBLE_EQ(DisconnectTimes[UnitName(1)].since, At(0) + 60000.0);
    }
    EXPECT_EQ(Script(1).connects.load(), 3);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit 1' - Connecting failed")), 3);
    EXPECT_EQ(UnitMember(1, "state"), QStringLiteral("no_response"));
}

TEST_F(UnitsSaving, OldDataSkippedOnTheFirstStartOnlyInModeStart) {
    struct Case {
        const char* mode;
        int skips; // starts that found the skip flag
        int downloadingLines;
    } cases[] = {{"start", 1, 0}, {"continue", 0, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        MakeUnitFile({{1}}, QString::fromLatin1(c.mode));
        g_CollectorMode = QString::fromLatin1(c.mode);
        std::vector<IOnlineUnit*> units = Units();
        StartCollecting(units);
        // A reconnect: the thread is gone, so the next transfer starts the unit again.
        units[0]->StopCollectionThread();
        SaveUnitsData(units, &g_DbLog);
        // The transfer starts the thread and goes on; the thread counts its start.
        ASSERT_TRUE(WaitUntil([] { return Script(1).collections.load() >= 2; }, 5000));
        EXPECT_EQ(Script(1).collections.load(), 2);
        EXPECT_EQ(Script(1).skipSeen.load(), c.skips);
        EXPECT_EQ(LogCount(QStringLiteral("Unit 'Unit 1' - downloading remaining data")), c.downloadingLines);
        EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit 1' - skip old data")), c.skips);
        CollectorDb.load()->CloseDatabase();
        m_Db.reset();
        CollectorDb.store(nullptr);
        UnitScripts::Get().Clear();
        std::lock_guard lock(DisconnectTimesLock);
        SkippedOldDataUnits.clear();
    }
}

TEST_F(UnitsSaving, TheCollectionThreadGetsTheAlarmMailerWhetherOrNotMailsAreOn) {
    AlarmNotifier mailer;
    CollectorAlarmMailer = &mailer;
    for (const int mails : {0, 1}) {
        SCOPED_TRACE(mails);
        g_UserGlobalSettings.NtfLimByEmail = mails;
        MakeUnitFile({{1}}, QStringLiteral("mails%1").arg(mails));
        std::vector<IOnlineUnit*> units = Units();
        StartCollecting(units);
        EXPECT_EQ(Script(1).collectionNotices.load(), &mailer);
        EXPECT_EQ(units[0]->CollectionNotices(), &mailer);
        CollectorDb.load()->CloseDatabase();
        m_Db.reset();
        CollectorDb.store(nullptr);
        UnitScripts::Get().Clear();
    }
    g_UserGlobalSettings.NtfLimByEmail = 0;
    CollectorAlarmMailer = nullptr;
}

TEST_F(UnitsSaving, DisabledUnitsAndUnitsWithoutCellsAreDroppedAtEveryRead) {
    MakeUnitFile({{1}, {2, 0}, {3, 1, 0}});
    for (int pass = 1; pass <= 2; ++pass) {
        std::vector<IOnlineUnit*> units;
        ASSERT_TRUE(ReadCollectableUnits(CollectorDb, units));
        ASSERT_EQ(units.size(), 1u);
        EXPECT_EQ(units[0]->GetName(), UnitName(1));
        EXPECT_EQ(LogCount(QStringLiteral("Unit : Unit 2 NetId :net-2 is not enabled")), pass);
        EXPECT_EQ(LogCount(QStringLiteral("Unit : Unit 3 NetId :net-3 not assigned data cells")), pass);
        EXPECT_EQ(UnitMember(2, "state"), QStringLiteral("disabled"));
        EXPECT_EQ(UnitMember(3, "state"), QStringLiteral("disabled"));
    }
}

} // namespace

namespace {

// The disk fills after the units saved and before the transfer's commit: what they saved went
// back to their queues, so each says that it could not save, and why, until a commit works.
TEST_F(UnitsSaving, ACommitWithoutRoomIsAFailedSaveOfEveryUnitThatSavedIntoIt) {
    SmallFileSystem disk(m_Dir.path(), "8m");
    if (!disk.mounted())
        GTEST_SKIP() << "mounting a tmpfs is not permitted here";
    MakeUnitFile({{1}, {2}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    // Enough values that the commit has to grow the write-ahead log by several pages.
    for (int n : {1, 2})
        Script(n).valuesPerSave.store(2000);
    const QString filler = m_Dir.file(QStringLiteral("filler"));
    Script(2).afterSave = [&] { ASSERT_TRUE(FillUp(filler)); };
    const int stored = StoredValues(1);
    SaveUnitsData(units, &g_DbLog);
    Script(2).afterSave = nullptr;
    for (int n : {1, 2}) {
        EXPECT_EQ(UnitMember(n, "state"), QStringLiteral("storing_failed")) << n;
        EXPECT_EQ(UnitMember(n, "save_error"), QStringLiteral("cannot save: disk full")) << n;
        EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit %1' data !! not saved !!").arg(n)), 1) << n;
    }
    EXPECT_FALSE(m_Db->IsInTransaction());

    ASSERT_TRUE(QFile::remove(filler));
    const int saves = Script(1).saves.load();
    SaveUnitsData(units, &g_DbLog);
    for (int n : {1, 2}) {
        EXPECT_EQ(UnitMember(n, "state"), QStringLiteral("running")) << n;
        EXPECT_EQ(UnitMember(n, "save_error"), QString()) << n;
    }
    // The refused transfer left nothing in the file; the next one is in whole.
    EXPECT_EQ(StoredValues(1), stored + 2000);
    EXPECT_EQ(Script(1).saves.load(), saves + 1);
}

// Another program holds a write transaction on the file: the first unit's save waits for it once
// and the units after it are not asked, their save told as waiting; the round after the lock was
// let go saves every unit.
TEST_F(UnitsSaving, ALockHeldElsewhereIsWaitedForOnceARoundAndTheOtherUnitsWait) {
    constexpr int kWaitMs = 1000;
    const int waitBefore = CSqliteDb::GetBusyWaitMs();
    CSqliteDb::SetBusyWaitMs(kWaitMs);
    const auto restore = qScopeGuard([waitBefore] { CSqliteDb::SetBusyWaitMs(waitBefore); });
    MakeUnitFile({{1}, {2}, {3}, {4}});
    const std::vector<IOnlineUnit*> units = Units();
    ASSERT_EQ(units.size(), 4u);
    StartCollecting(units);
    std::map<int, int> before;
    std::map<int, int> stored;
    for (int n : {1, 2, 3, 4}) {
        before[n] = Script(n).saves.load();
        stored[n] = StoredValues(n);
    }
    {
        testsupport::SqliteWriteHolder holder(m_File.path);
        ASSERT_TRUE(holder.held());
        QElapsedTimer timer;
        timer.start();
        SaveUnitsData(units, &g_DbLog);
        EXPECT_LT(timer.elapsed(), 5 * kWaitMs);
        EXPECT_FALSE(m_Db->IsInTransaction());
    }
    EXPECT_EQ(Script(1).saves.load(), before[1] + 1);
    EXPECT_EQ(UnitMember(1, "state"), QStringLiteral("storing_failed"));
    EXPECT_EQ(UnitMember(1, "save_error"),
              QStringLiteral("cannot save: another workstation is using the data"));
    for (int n : {2, 3, 4}) {
        EXPECT_EQ(Script(n).saves.load(), before[n]) << n;
        EXPECT_EQ(
            LogCount(QStringLiteral("DbThread : Unit 'Unit %1' - another workstation is using the data - "
                                    "saved at its next turn")
                         .arg(n)),
            1)
            << n;
    }
    SaveUnitsData(units, &g_DbLog);
    for (int n : {1, 2, 3, 4}) {
        EXPECT_EQ(Script(n).saves.load(), before[n] + (n == 1 ? 2 : 1)) << n;
        EXPECT_EQ(StoredValues(n), stored[n] + 3) << n;
        EXPECT_EQ(UnitMember(n, "state"), QStringLiteral("running")) << n;
        EXPECT_EQ(UnitMember(n, "save_error"), QString()) << n;
    }
}

TEST_F(UnitsSaving, AnExceptionInASaveKeepsWhatTheUnitsBeforeItSaved) {
    MakeUnitFile({{1}, {2}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    const int before = Script(1).saves.load();
    Script(2).throwOnSave.store(1);
    EXPECT_THROW(SaveUnitsData(units, &g_DbLog), std::runtime_error);
    EXPECT_FALSE(m_Db->IsInTransaction());
    // The restart closes the object; unit 1's values of this transfer are in the file.
    ASSERT_TRUE(CollectorDb.load()->CloseDatabase());
    EXPECT_EQ(Script(1).saves.load(), before + 1);
    EXPECT_EQ(StoredValues(1), 3 * Script(1).saves.load());
}

} // namespace

// The connection to the database is lost between two transfers: the next one connects again and
// keeps the units as they are (their collection threads running, what they hold with them), and
// saves them on the connection that is back.
TEST_F(UnitsSaving, ALostConnectionIsTakenAgainWithTheUnitsKept) {
    MakeUnitFile({{1}, {2}});
    const std::vector<IOnlineUnit*> units = Units();
    ASSERT_EQ(units.size(), 2u);
    StartCollecting(units);
    // The objects that made the file are gone already.
    const int destroyed = Script(1).destroyed.load();
    SaveUnitsData(units, &g_DbLog);
    const int stored = StoredValues(1);
    EXPECT_GT(stored, 0);

    ASSERT_TRUE(m_Db->Disconnect());
    ASSERT_FALSE(m_Db->IsReady());
    const std::vector<IOnlineUnit*> again = Units();
    EXPECT_EQ(again, units);
    EXPECT_TRUE(m_Db->IsReady());
    for (int n : {1, 2}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(Script(n).destroyed.load(), destroyed);
        EXPECT_EQ(Script(n).collections.load(), 1);
        EXPECT_EQ(Script(n).connects.load(), 1);
    }
    EXPECT_EQ(LogCount(QStringLiteral("DB reconnected, units kept")), 1);
    EXPECT_EQ(StatusMember("state"), QStringLiteral("db_connected"));

    const int saves = Script(1).saves.load();
    SaveUnitsData(again, &g_DbLog);
    EXPECT_EQ(Script(1).saves.load(), saves + 1);
    EXPECT_EQ(StoredValues(1), stored + 3);
    QString lock;
    ASSERT_TRUE(m_Db->ReadOnlineLock(lock));
    EXPECT_EQ(lock, GetCachedComputerName());
}

// Still no connection: the pass fails, nothing is closed, and a later pass connects with the
// same units.
TEST_F(UnitsSaving, WhileTheConnectionStaysAwayTheUnitsWait) {
    MakeUnitFile({{1}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    const int destroyed = Script(1).destroyed.load();
    ASSERT_TRUE(m_Db->Disconnect());
    // A folder where the file was: no connection can be made.
    const QString path = m_File.path;
    ASSERT_TRUE(QFile::rename(path, path + QStringLiteral(".away")));
    ASSERT_TRUE(QDir().mkdir(path));
    std::vector<IOnlineUnit*> none;
    EXPECT_FALSE(ReadCollectableUnits(CollectorDb, none));
    EXPECT_FALSE(ReadCollectableUnits(CollectorDb, none));
    EXPECT_EQ(Script(1).destroyed.load(), destroyed);
    ASSERT_TRUE(QDir().rmdir(path));
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".away"), path));
    EXPECT_EQ(Units(), units);
    EXPECT_EQ(Script(1).destroyed.load(), destroyed);
    EXPECT_EQ(Script(1).collections.load(), 1);
    const int stored = StoredValues(1);
    SaveUnitsData(units, &g_DbLog);
    EXPECT_EQ(StoredValues(1), stored + 3);
}

// A unit whose preparation does not return (its connect hangs) holds a transfer up for
// "StopToutSec" and 4 s only: the wait is told in the log and the other unit is prepared and saved. The
// unit gets no second task nor a save while the first runs, and lives until that task has ended,
// also once the database has freed its units.
TEST_F(UnitsSaving, AUnitWhosePreparationHangsIsGivenUpAfterTheStopsWait) {
    testsupport::ScopedCfgIni cfg;
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), "[KX]\r\nStopToutSec=0\r\n"));
    MakeUnitFile({{1}, {2}});
    const std::vector<IOnlineUnit*> units = Units();
    ASSERT_EQ(units.size(), 2u);
    IOnlineUnit* other = units[0]->GetName() == UnitName(2) ? units[0] : units[1];
    const int destroyed = Script(1).destroyed.load();
    Script(1).connectHeld.store(1);
    auto transfer = std::async(std::launch::async, [&] { SaveUnitsData(units, &g_DbLog); });
    const bool returned = transfer.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    if (!returned) {
        Script(1).connectHeld.store(0);
        transfer.wait();
        FAIL() << "the transfer waited for the unit whose connect hangs";
    }
    transfer.get();
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit 1' - its preparation did not end within 4 s - "
                                      "given up")),
              1);
    EXPECT_EQ(Script(2).connects.load(), 1);
    ASSERT_TRUE(WaitUntil([other] { return other->IsPrepared(); }, 5000));

    const int saves = Script(2).saves.load();
    SaveUnitsData(units, &g_DbLog);
    EXPECT_EQ(Script(1).connects.load(), 1);
    EXPECT_EQ(Script(1).saves.load(), 0);
    EXPECT_EQ(Script(2).saves.load(), saves + 1);
    EXPECT_EQ(StoredValues(2), 3 * (saves + 1));

    ForgetTransferUnits();
    ASSERT_TRUE(m_Db->CloseDatabase());
    EXPECT_EQ(Script(1).destroyed.load(), destroyed);
    Script(1).connectHeld.store(0);
    EXPECT_TRUE(WaitUntil([&] { return Script(1).destroyed.load() == destroyed + 1; }, 5000));
}

// A forced stop's count of what a unit still holds does not return: the worker's end forgets the
// transfer's units after "StopToutSec" and 4 s all the same, tells it, and the unit lives on for the count
// until it has returned.
TEST_F(UnitsSaving, TheUnitsAreForgottenAfterTheStopsWaitWhileAStopsThreadStillReadsThem) {
    testsupport::ScopedCfgIni cfg;
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), "[KX]\r\nStopToutSec=0\r\n"));
    MakeUnitFile({{1}});
    const std::vector<IOnlineUnit*> units = Units();
    StartCollecting(units);
    const int destroyed = Script(1).destroyed.load();
    Script(1).countHeld.store(1);
    EXPECT_EQ(EndForcedStop(100), kExitValuesLost);
    auto forget = std::async(std::launch::async, [] { ForgetTransferUnits(); });
    const bool returned = forget.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    if (!returned) {
        Script(1).countHeld.store(0);
        forget.wait();
        FAIL() << "the units were not forgotten while the count read them";
    }
    EXPECT_EQ(
        LogCount(QStringLiteral(
            "DbThread : the stop's threads still read the units after 4 s - the units are left to them")),
        1);
    ASSERT_TRUE(m_Db->CloseDatabase());
    EXPECT_EQ(Script(1).destroyed.load(), destroyed);
    Script(1).countHeld.store(0);
    EXPECT_TRUE(WaitUntil([&] { return Script(1).destroyed.load() == destroyed + 1; }, 5000));
}

// A unit whose step hangs while it collects (the setting of its time) holds the transfer up for
// one transfer interval; past "StopToutSec" and 4 s its task is given up and its collection ends,
// so that it queues nothing no one saves, and the stop counts what it held once.
TEST_F(UnitsSaving, AGivenUpUnitsCollectionEndsAndTheStopCountsWhatItHeldOnce) {
    const uint32_t interval = g_Worker.TransferIntervalSec;
    g_Worker.TransferIntervalSec = 1;
    struct Restore {
        uint32_t interval;
        ~Restore() { g_Worker.TransferIntervalSec = interval; }
    } restore{interval};
    const std::vector<IOnlineUnit*> units = TwoCollectingUnitsWithoutStopTime();
    ASSERT_EQ(units.size(), 2u);
    Script(1).queued.store(7);
    const Held held(Script(1).timeSetHeld);
    const auto start = std::chrono::steady_clock::now();
    SetUnitsTime(units, &g_DbLog);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    // The other unit is saved at every transfer meanwhile, the held one not.
    const int saves = Script(2).saves.load();
    const int heldSaves = Script(1).saves.load();
    for (int i = 0; i < 5; ++i) {
        SaveUnitsData(units, &g_DbLog);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    EXPECT_EQ(Script(2).saves.load(), saves + 5);
    EXPECT_EQ(Script(1).saves.load(), heldSaves);
    EXPECT_EQ(LogCount(QStringLiteral(
                  "DbThread : Unit 'Unit 1' - the setting of its time did not end within 4 s - given up")),
              1);
    EXPECT_TRUE(WaitUntil([&] { return Script(1).collectionEnds.load() == 1; }, 2000))
        << "the given-up unit still collects";

    StopRequest.store(1);
    EXPECT_TRUE(SaveUnitsData(units, &g_DbLog));
    EXPECT_EQ(StopValuesLost.load(), 7);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Stop - 7 queued values could not be saved")), 1);
}

// A unit that no database's list holds cannot be kept alive for its task: its step is waited for
// no longer than any other's, and the database's end waits for it within the stop's bound.
TEST_F(UnitsSaving, AUnitNoListHoldsIsWaitedForNoLongerThanAnyOther) {
    testsupport::ScopedCfgIni cfg;
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), "[KX]\r\nStopToutSec=0\r\n"));
    g_UserGlobalSettings.Load();
    MakeUnitFile({{1}});
    const std::vector<IOnlineUnit*> listed = Units();
    ASSERT_EQ(listed.size(), 1u);
    UnitDouble alone(QString(), m_Db.get());
    alone.SetName(QStringLiteral("Alone"));
    ASSERT_TRUE(alone.Connect());
    alone.Script().timeSetHeld.store(1);
    auto timeSet = std::async(std::launch::async, [&] { SetUnitsTime({&alone}, &g_DbLog); });
    const bool returned = timeSet.wait_for(std::chrono::seconds(8)) == std::future_status::ready;
    if (!returned) {
        alone.Script().timeSetHeld.store(0);
        timeSet.wait();
        FAIL() << "the step of the unit no list holds was waited for to its end";
    }
    auto forget = std::async(std::launch::async, [] { ForgetTransferUnits(); });
    EXPECT_EQ(forget.wait_for(std::chrono::milliseconds(500)), std::future_status::timeout);
    alone.Script().timeSetHeld.store(0);
    EXPECT_EQ(forget.wait_for(std::chrono::seconds(8)), std::future_status::ready);
}

// A stop while one unit's collection does not end when told: the other unit's last save comes
// after a second, not after the wait for the stuck one, and only the stuck unit's values are
// counted as given up.
TEST_F(UnitsSaving, AStopSavesTheOtherUnitsBeforeItWaitsForACollectionThatDoesNotEnd) {
    const std::vector<IOnlineUnit*> units = TwoCollectingUnitsWithoutStopTime();
    ASSERT_EQ(units.size(), 2u);
    Script(1).queued.store(5);
    const Held held(Script(1).collectHeld);
    std::atomic<int64_t> savedAfterMs{-1};
    const auto start = std::chrono::steady_clock::now();
    Script(2).afterSave = [&] {
        int64_t none = -1;
        savedAfterMs.compare_exchange_strong(none, std::chrono::duration_cast<std::chrono::milliseconds>(
                                                       std::chrono::steady_clock::now() - start)
                                                       .count());
    };
    StopRequest.store(1);
    EXPECT_TRUE(SaveUnitsData(units, &g_DbLog));
    Script(2).afterSave = nullptr;
    RecordProperty("other_unit_saved_after_ms", int(savedAfterMs.load()));
    EXPECT_GE(savedAfterMs.load(), 0);
    EXPECT_LT(savedAfterMs.load(), 2000);
    EXPECT_EQ(StopValuesLost.load(), 5);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Stop - 5 queued values could not be saved")), 1);
}

// A stop whose last count of what a unit holds does not answer: the values are given up without
// a count, and the end, orderly or forced, says values were lost, with their count unknown.
TEST_F(UnitsSaving, AStopThatCannotCountWhatAUnitHoldsEndsWithValuesLost) {
    const std::vector<IOnlineUnit*> units = TwoCollectingUnitsWithoutStopTime();
    ASSERT_EQ(units.size(), 2u);
    Script(1).queued.store(5);
    const Held held(Script(1).collectHeld);
    const Held uncounted(Script(1).countHeld);
    StopRequest.store(1);
    EXPECT_TRUE(SaveUnitsData(units, &g_DbLog));
    const QString told = QStringLiteral(
        "DbThread : Stop - the queued values could not be saved (their count could not be read)");
    EXPECT_EQ(LogCount(told), 1);
    EXPECT_EQ(StopExitCode(), kExitValuesLost);
    EXPECT_EQ(StopValuesLostCount(), -1);
    EXPECT_EQ(EndForcedStop(1000), kExitValuesLost);
    EXPECT_EQ(StopValuesLostCount(), -1);
    EXPECT_EQ(LogCount(told), 1);
}

namespace {

// A unit double made where the last one was freed, as the allocator may well do it: one slot,
// taken again once the unit in it is gone.
class SameAddressUnit : public UnitDouble {
public:
    using UnitDouble::UnitDouble;
    static void* operator new(size_t size) {
        if (size <= sizeof(s_Slot) && !s_Used.exchange(true))
            return s_Slot;
        return ::operator new(size);
    }
    static void operator delete(void* p) {
        if (p == s_Slot)
            s_Used.store(false);
        else
            ::operator delete(p);
    }
    static void* Slot() { return s_Slot; }

private:
    alignas(64) static inline unsigned char s_Slot[sizeof(UnitDouble) + 64];
    static inline std::atomic<bool> s_Used{false};
};

} // namespace

// A preparation that connects after its units were forgotten (a restart of the worker outside a
// stop, the connect ending while the database is opened again) leaves no mark: a unit made
// after them at the same address is connected as any other before its collection starts.
TEST_F(UnitsSaving, APreparationEndingAfterItsUnitsWereForgottenLeavesNoMarkOnALaterUnit) {
    const uint32_t interval = g_Worker.TransferIntervalSec;
    g_Worker.TransferIntervalSec = 1;
    struct Restore {
        uint32_t interval;
        ~Restore() {
            g_Worker.TransferIntervalSec = interval;
            COnlineUnitList::SetUnitFactory(&CreateRegisteredOnlineUnit);
        }
    } restore{interval};
    testsupport::ScopedCfgIni cfg;
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    ASSERT_TRUE(testsupport::WriteBytes(GetCfgIniPath(), "[KX]\r\nStopToutSec=0\r\n"));
    g_UserGlobalSettings.Load();
    MakeUnitFile({{1}});
    COnlineUnitList::SetUnitFactory(
        [](const QString& xml, I_Db* db) -> IOnlineUnit* { return new SameAddressUnit(xml, db); });
    const std::vector<IOnlineUnit*> units = Units();
    ASSERT_EQ(units.size(), 1u);
    ASSERT_EQ(static_cast<void*>(units[0]), SameAddressUnit::Slot());
    const int destroyed = Script(1).destroyed.load();
    Script(1).connectHeld.store(1);
    SaveUnitsData(units, &g_DbLog);
    const QStringList lines = LogLines();
    ASSERT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString& line) {
        return line.startsWith(QStringLiteral("DbThread : Unit 'Unit 1' - its preparation has not ended")) &&
               line.endsWith(QStringLiteral("left to run"));
    }));

    // As the restart after an exception does; the connect ends after the open's own forgetting,
    // while the database frees the units it held before it loads them anew.
    ForgetTransferUnits();
    ASSERT_TRUE(m_Db->CloseDatabase());
    EXPECT_EQ(Script(1).destroyed.load(), destroyed);
    m_Db->AddGoneHook([&] {
        Script(1).connectHeld.store(0);
        EXPECT_TRUE(WaitUntil([&] { return Script(1).destroyed.load() == destroyed + 1; }, 5000));
        // Past the destructor's body: the slot is free again.
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    });
    const std::vector<IOnlineUnit*> again = Units();
    ASSERT_EQ(again.size(), 1u);
    ASSERT_EQ(static_cast<void*>(again[0]), SameAddressUnit::Slot()) << "the later unit took another address";
    const int connects = Script(1).connects.load();
    SaveUnitsData(again, &g_DbLog);
    EXPECT_EQ(Script(1).connects.load(), connects + 1);
    EXPECT_TRUE(again[0]->IsConnected());
    EXPECT_TRUE(WaitUntil([&] { return again[0]->IsPrepared(); }, 5000));
}
