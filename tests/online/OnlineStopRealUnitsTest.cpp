/*
 * Runs the stop of data collection against a real database file and simulated units that hold real
 * lock files. FileHost links the stop code to the open database and collects the lines it reports.
 * The tests write lock files and unit entries first, run the stop, then look at three results: the
 * reported lines, the files left on the units and the lock text in the database. The unit list has
 * to be saved before the file is reopened, because the stop reads its units from there.
 */
#include "online/UnitSupport.h"

#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "database/OnlineUnitList.h"
#include "online/servicestop/OnlineStopUnits.h"
#include "platform/ProgramPath.h"
#include "platform/Utf16Le.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <mutex>

namespace {

// The database window's part of the stop, over the open file.
class FileHost final : public IOnlineStopHost {
public:
    explicit FileHost(I_Db* db) : m_db(db) {}
    bool HasDatabase() const override { return m_db != nullptr; }
    QString DatabaseName() const override { return m_db->GetName(); }
    QString DatabaseDisplayName() const override { return m_db->GetDisplayName(); }
    bool CanControlOnline() const override { return true; }
    void SetStopping() override {}
    // An empty text is the unlocked state; the call reports success as a non-zero value.
    bool ClearOnlineLock() override { return m_db->SetOnlineLockText(QString()) != 0; }
    bool GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& units) override {
        return GetOnlineStopUnits(m_db, units);
    }
    // Units are unlocked side by side, so lines can arrive from several threads at once. The tests
    // read lines without the lock, and only after the stop has returned.
    void AppendLine(const QString& line) override {
        std::lock_guard held(m_lock);
        lines.append(line);
    }
    void EnableClose() override { closeEnabled = true; }
    void NotifyDone() override { done = true; }

    QStringList lines;
    bool closeEnabled = false, done = false;

private:
    // Not owned, and null in the test without a database. The two name methods dereference it, so
    // HasDatabase has to be asked first.
    I_Db* m_db;
    std::mutex m_lock;
};

class OnlineStopRealUnits : public unittest::UnitTest {};

} // namespace

TEST_F(OnlineStopRealUnits, TheStopReleasesTheFilesLocksOnItsUnits) {
    // The collector beside the program, in a folder of this process alone.
    QTemporaryDir programFolder;
    platform::SetProgramFolderForTesting(programFolder.path());
    // Also runs when an ASSERT leaves the test early. It is declared after programFolder, so the
    // override is cleared before the folder is deleted.
    struct Restore {
        ~Restore() { platform::SetProgramFolderForTesting(QString()); }
    } restore;
    {
        // An empty file is enough, since the sequence only looks whether the program exists.
        QFile file(GetStornetExePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString me = GetCachedComputerName();
    const QString thisDb = Db()->GetDisplayName();
    const QString compLock = g_UserGlobalSettings.QTXCompLockFP;
    const QString dbLock = g_UserGlobalSettings.QTXDBLockFP;
    sim::SimUnit other, shared, mineNoDb, disabled, t600;
    sim::SimUnit mute(false);
    // An empty name writes no file at all, so a missing lock is a missing file and not an empty
    // one.
    const auto lock = [&](sim::SimUnit& unit, const QString& pc, const QString& db) {
        if (!pc.isEmpty())
            unit.PutFile(compLock, platform::ToUtf16Le(pc));
        if (!db.isEmpty())
            unit.PutFile(dbLock, platform::ToUtf16Le(db));
    };
    // The plain name sim is the fixture's own unit; in sim::SimUnit it is the namespace.
    lock(sim, me, thisDb);
    lock(other, QStringLiteral("OTHER-PC"), thisDb);
    lock(shared, QString(), QStringLiteral("Other DB"));
    lock(mineNoDb, me, QString());
    lock(disabled, me, thisDb);
    lock(t600, QString(), thisDb);

    struct Def {
        const char* name;
        sim::SimUnit* unit;
        int type, enable;
    };
    // Mine and Rack are to lose their database lock. Far belongs to another computer, Shared to
    // another database, Pc has no database lock, Off is disabled and Mute doesn't answer. Rack has
    // type 4, so the release is checked for a second unit type as well.
    const Def defs[] = {{"Mine", &sim, 1, 1},    {"Far", &other, 1, 1},    {"Shared", &shared, 1, 1},
                        {"Pc", &mineNoDb, 1, 1}, {"Off", &disabled, 1, 0}, {"Mute", &mute, 1, 1},
                        {"Rack", &t600, 4, 1}};
    COnlineUnitList* list = Db()->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    for (const Def& d : defs)
        ASSERT_TRUE(list->AddOrUpdateUnit(QString(), QString::fromLatin1(d.name), d.type, d.unit->Address(),
                                          d.enable, 0, QString(), 0, QString()));
    ASSERT_TRUE(list->SaveAll());
    ASSERT_NE(Db()->SetOnlineLockText(QStringLiteral("locked by the collector")), 0);
    // The units come back from the file, as a stop after a new start of the program sees them.
    Reopen(m_File);

    // Built after Reopen, so it takes the database object that is current then; list from before
    // is not used again.
    FileHost host(Db());
    EXPECT_TRUE(RunOnlineStopSequence(host));
    EXPECT_EQ(
        host.lines.mid(0, 5),
        (QStringList{QStringLiteral("Checking user rights"), QStringLiteral("Checking if exist Stornet.exe"),
                     QStringLiteral("service is not connected"), QStringLiteral("Unlock DB"),
                     QStringLiteral("Unlock online unit(s)")}));
    EXPECT_EQ(host.lines.mid(host.lines.size() - 2),
              (QStringList{QString(49, u'-'), QStringLiteral("Data collection has been stopped")}));
    // Drops the 5 opening and 2 closing lines checked above: 10 lines in all leave 3 about units.
    QStringList unitLines = host.lines.mid(5, host.lines.size() - 7);
    // The units finish in no fixed order, so the lines are sorted before they are compared.
    unitLines.sort();
    // Released units, a unit without a database lock and a disabled one leave no line.
    EXPECT_EQ(unitLines,
              (QStringList{QStringLiteral("Can't unlock unit Far. It is already locked by computer OTHER-PC"),
                           QStringLiteral("Can't unlock unit Shared. It is already locked by DB Other DB"),
                           QStringLiteral("Unit Mute no response")}));
    EXPECT_TRUE(host.closeEnabled);
    EXPECT_TRUE(host.done);

    // This computer's lock for this database loses its database file only.
    EXPECT_FALSE(sim.GetFile(dbLock).has_value());
    // The computer lock stays: the stop gives up the database's claim on the unit, not the
    // computer's.
    EXPECT_EQ(sim.GetFile(compLock), platform::ToUtf16Le(me));
    EXPECT_FALSE(t600.GetFile(dbLock).has_value());
    EXPECT_EQ(mineNoDb.GetFile(compLock), platform::ToUtf16Le(me));
    EXPECT_TRUE(other.GetFile(dbLock).has_value());
    EXPECT_TRUE(shared.GetFile(dbLock).has_value());
    EXPECT_TRUE(disabled.GetFile(dbLock).has_value());
    // A disabled unit is not even contacted, which is more than its lock being left alone.
    EXPECT_TRUE(disabled.Requests().empty());

    Db()->CloseDatabase();
    // The database object is let go before the outside tool reads the file.
    m_File.db.reset();
    // ifnull makes NULL and the empty text count alike as unlocked.
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Info WHERE ifnull(OnlineLock,'')<>'';"))
                  .trimmed(),
              QStringLiteral("0"));
    // The row must still be there; without this check a deleted row would also give the 0 above.
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Info;")).trimmed(), QStringLiteral("1"));
}

// Separates two cases: no database is a failure, while an open database without units succeeds
// with an empty list.
TEST_F(OnlineStopRealUnits, WithoutAnOnlineUnitListTheUnlockFails) {
    FileHost host(nullptr);
    EXPECT_FALSE(UnlockOnlineUnits(host));
    std::vector<std::shared_ptr<IOnlineStopUnit>> units;
    EXPECT_TRUE(GetOnlineStopUnits(Db(), units));
    EXPECT_TRUE(units.empty());
}

TEST_F(OnlineStopRealUnits, SlowUnitsAreUnlockedTogether) {
    const QString me = GetCachedComputerName();
    const QString thisDb = Db()->GetDisplayName();
    sim::SimUnit second;
    COnlineUnitList* list = Db()->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    int n = 0;
    for (sim::SimUnit* unit : {&sim, &second}) {
        unit->PutFile(g_UserGlobalSettings.QTXCompLockFP, platform::ToUtf16Le(me));
        unit->PutFile(g_UserGlobalSettings.QTXDBLockFP, platform::ToUtf16Le(thisDb));
        ASSERT_TRUE(list->AddOrUpdateUnit(QString(), QStringLiteral("Slow %1").arg(++n), OnlineUnitType::T516,
                                          unit->Address(), 1, 0, QString(), 0, QString()));
        // Every reply of the unit comes 500 ms late.
        unit->SetFault({.frame = sim::FrameFault::Delay, .param = 500, .times = 1000});
    }
    FileHost host(Db());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(UnlockOnlineUnits(host));
    const qint64 elapsed = timer.elapsed();
    // A successful unlock reports nothing, so any line here means that a unit was refused or
    // silent.
    EXPECT_TRUE(host.lines.isEmpty()) << host.lines.join(u'\n').toStdString();
    EXPECT_FALSE(sim.GetFile(g_UserGlobalSettings.QTXDBLockFP).has_value());
    EXPECT_FALSE(second.GetFile(g_UserGlobalSettings.QTXDBLockFP).has_value());
    // Each unit needs its replies one after the other; side by side the two take as long as
    // the slower one, well below the time of one after the other.
    const qint64 first = qint64(sim.Requests().size()), other = qint64(second.Requests().size());
    ASSERT_GT(first, 0);
    ASSERT_GT(other, 0);
    // With 4 requests to each unit the time must lie from 1950 ms up to, but not including, 3000
    // ms; one unit after the other would need 4000 ms. The 50 ms below allow for timer inaccuracy.
    EXPECT_GE(elapsed, std::max(first, other) * 500 - 50);
    EXPECT_LT(elapsed, std::max(first, other) * 500 + std::min(first, other) * 250);
}
