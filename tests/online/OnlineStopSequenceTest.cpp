#include "online/servicestop/OnlineStopSequence.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "core/texts/StrOrvexMdCom.h"
#include "platform/ProgramPath.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// A unit whose lock owners are set by the test; every answer may be delayed.
class StopUnit final : public IOnlineStopUnit {
public:
    // An empty pc or db means that nobody holds that lock. With answers false the unit is enabled
    // but silent, unlike one with enabled false, which must not be asked at all.
    StopUnit(QString name, QString pc, QString db, bool enabled = true, bool answers = true, int delayMs = 0)
        : m_name(std::move(name)), m_pc(std::move(pc)), m_db(std::move(db)), m_enabled(enabled),
          m_answers(answers), m_delayMs(delayMs) {}
    QString Name() const override { return m_name; }
    bool IsEnabled() const override { return m_enabled; }
    // The call is counted and the owners are filled in even when the unit is set not to answer;
    // only the result tells the caller that they don't count.
    bool ReadLockOwners(QString& computer, QString& database) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        ++reads;
        computer = m_pc;
        database = m_db;
        return m_answers;
    }
    // Waits again, so a full unlock of one unit takes two delays. Only the database owner is
    // cleared; the computer owner stays, as on a unit whose database lock file alone is removed.
    bool RemoveDatabaseLock() override {
        std::this_thread::sleep_for(std::chrono::milliseconds(m_delayMs));
        m_db.clear();
        ++removals;
        return true;
    }
    QString db() const { return m_db; }
    int reads = 0;
    int removals = 0;

private:
    QString m_name, m_pc, m_db;
    bool m_enabled, m_answers;
    int m_delayMs;
};

// The defaults let a sequence run to its end: a database is open, the right is given and there are
// no units. A test changes just the condition it is about.
class PrintingHost final : public IOnlineStopHost {
public:
    bool HasDatabase() const override { return hasDb; }
    QString DatabaseName() const override { return QStringLiteral("Plant"); }
    QString DatabaseDisplayName() const override { return QStringLiteral("Plant DB"); }
    bool CanControlOnline() const override { return right; }
    void SetStopping() override { stopping = true; }
    bool ClearOnlineLock() override {
        lockCleared = true;
        return true;
    }
    bool GetUnlockUnits(std::vector<std::shared_ptr<IOnlineStopUnit>>& out) override {
        // Copies the pointers into the interface type. The tests keep the same units through
        // host.units and can read their counters afterwards.
        out.assign(units.begin(), units.end());
        return true;
    }
    void AppendLine(const QString& line) override {
        // Units report from parallel work, so appending is guarded.
        std::lock_guard<std::mutex> held(lock);
        lines.append(line);
    }
    void EnableClose() override { closeEnabled = true; }
    void NotifyDone() override { done = true; }

    bool hasDb = true, right = true, stopping = false, lockCleared = false, closeEnabled = false,
         done = false;
    std::vector<std::shared_ptr<StopUnit>> units;
    std::mutex lock;
    QStringList lines;
};

// The sequence looks for the collector beside the program. Tests run in parallel processes
// of one folder, so each looks in a folder of its own, with or without the collector.
struct ProgramFolder {
    explicit ProgramFolder(bool withCollector = true) {
        // folder is declared below but already exists here, because members are built before the
        // constructor body runs.
        platform::SetProgramFolderForTesting(folder.path());
        if (withCollector) {
            QFile file(GetStornetExePath());
            file.open(QIODevice::WriteOnly);
        }
    }
    // The body runs before folder is destroyed, so the override never points to a deleted
    // directory.
    ~ProgramFolder() { platform::SetProgramFolderForTesting(QString()); }
    QTemporaryDir folder;
};

} // namespace

TEST(OnlineStopSequenceTest, WithoutTheServiceTheLockAndUnitStepsStillRun) {
    ProgramFolder folder;
    PrintingHost host;
    const QString me = GetCachedComputerName();
    // Held by this computer for this database, so its database lock is released. The units that
    // follow each change one thing about the owners or the unit's state.
    auto mine = std::make_shared<StopUnit>(QStringLiteral("Mine"), me, QStringLiteral("Plant DB"));
    auto keepsComputerLock = std::make_shared<StopUnit>(QStringLiteral("Pc"), me, QString());
    // The database name matches, but the other computer's lock alone is enough to refuse.
    auto otherPc = std::make_shared<StopUnit>(QStringLiteral("Far"), QStringLiteral("OTHER-PC"),
                                              QStringLiteral("Plant DB"));
    auto otherDb =
        std::make_shared<StopUnit>(QStringLiteral("Shared"), QString(), QStringLiteral("Other DB"));
    // Without a computer owner, the matching database name is enough for the release.
    auto dbOnly = std::make_shared<StopUnit>(QStringLiteral("DbOnly"), QString(), QStringLiteral("Plant DB"));
    auto off =
        std::make_shared<StopUnit>(QStringLiteral("Off"), QStringLiteral("X"), QStringLiteral("Y"), false);
    auto mute = std::make_shared<StopUnit>(QStringLiteral("Mute"), QString(), QString(), true, false);
    host.units = {mine, keepsComputerLock, otherPc, otherDb, dbOnly, off, mute};

    EXPECT_TRUE(RunOnlineStopSequence(host));
    EXPECT_EQ(
        host.lines.mid(0, 5),
        (QStringList{QStringLiteral("Checking user rights"), QStringLiteral("Checking if exist Stornet.exe"),
                     QStringLiteral("service is not connected"), QStringLiteral("Unlock DB"),
                     QStringLiteral("Unlock online unit(s)")}));
    EXPECT_EQ(host.lines.mid(host.lines.size() - 2),
              (QStringList{QString(49, u'-'), QStringLiteral("Data collection has been stopped")}));
    const QStringList unitLines = host.lines.mid(5, host.lines.size() - 7);
    EXPECT_EQ(unitLines.size(), 3);
    // contains is used because the order of the unit lines depends on which unit finishes first.
    EXPECT_TRUE(unitLines.contains(
        QStringLiteral("Can't unlock unit Far. It is already locked by computer OTHER-PC")));
    EXPECT_TRUE(
        unitLines.contains(QStringLiteral("Can't unlock unit Shared. It is already locked by DB Other DB")));
    EXPECT_TRUE(unitLines.contains(QStringLiteral("Unit Mute no response")));
    EXPECT_EQ(mine->removals, 1);
    EXPECT_EQ(dbOnly->removals, 1);
    // There is no database lock to remove here, and this is neither reported nor counted as a
    // failure.
    EXPECT_EQ(keepsComputerLock->removals, 0);
    EXPECT_EQ(otherPc->removals + otherDb->removals, 0);
    // The disabled unit has foreign owners and would be reported if it were read.
    EXPECT_EQ(off->reads, 0);
    EXPECT_TRUE(host.stopping);
    EXPECT_TRUE(host.lockCleared);
    EXPECT_TRUE(host.closeEnabled);
    EXPECT_TRUE(host.done);
}

TEST(OnlineStopSequenceTest, EarlyEnds) {
    {
        SCOPED_TRACE("no units");
        ProgramFolder folder;
        PrintingHost host;
        EXPECT_TRUE(RunOnlineStopSequence(host));
        // The four lines skipped are the checks of the rights, the program and the service, and
        // the unlocking of the database. No units is a success, with the closing lines still
        // written.
        EXPECT_EQ(host.lines.mid(4), (QStringList{QStringLiteral("Unlock online unit(s)"), QString(49, u'-'),
                                                  QStringLiteral("Data collection has been stopped")}));
    }
    {
        SCOPED_TRACE("no right");
        ProgramFolder folder;
        PrintingHost host;
        host.right = false;
        EXPECT_FALSE(RunOnlineStopSequence(host));
        EXPECT_EQ(host.lines, (QStringList{QStringLiteral("Checking user rights"),
                                           QStringLiteral("Access denied! Insufficient access rights.")}));
        EXPECT_TRUE(host.closeEnabled);
        // The right is checked before the host is told that a stop is under way.
        EXPECT_FALSE(host.stopping);
        // NotifyDone is kept for a completed stop, whereas EnableClose also comes after a refusal,
        // so that the window can be closed.
        EXPECT_FALSE(host.done);
    }
    {
        SCOPED_TRACE("no collector program");
        ProgramFolder empty(false);
        PrintingHost host;
        EXPECT_FALSE(RunOnlineStopSequence(host));
        EXPECT_EQ(host.lines.last(), QStringLiteral("File %1 not found!").arg(GetStornetExePath()));
        // The program check comes before the release, so a missing collector leaves the database
        // lock in place.
        EXPECT_FALSE(host.lockCleared);
        EXPECT_TRUE(host.closeEnabled);
    }
}

// Without the service, a collector that runs on this computer may be the database's: the stop is
// told as not done and nothing is released.
TEST(OnlineStopSequenceTest, WithoutTheServiceARunningCollectorKeepsTheMarks) {
    // Starts without the placeholder file, because QFile::copy doesn't overwrite an existing file
    // and the copy below needs that path.
    ProgramFolder folder(false);
    // A copy of sleep under the collector's path gives a real running process there that does
    // nothing.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/sleep"), GetStornetExePath()));
    QProcess collector;
    // 60 seconds is far longer than the sequence should need, so the process is still alive when
    // it is looked for.
    collector.start(GetStornetExePath(), {QStringLiteral("60")});
    ASSERT_TRUE(collector.waitForStarted(5000));
    PrintingHost host;
    auto mine = std::make_shared<StopUnit>(QStringLiteral("Mine"), QString(), QStringLiteral("Plant DB"));
    host.units = {mine};
    EXPECT_FALSE(RunOnlineStopSequence(host));
    EXPECT_EQ(host.lines.mid(2),
              (QStringList{QStringLiteral("service is not connected"),
                           QStringLiteral("Data collection has not been stopped: the service did "
                                          "not confirm the stop command. The DB and its online "
                                          "units stay locked while the collector may still run.")}));
    EXPECT_FALSE(host.lockCleared);
    // The unit must not even be read, as the sequence ends before the unit step.
    EXPECT_EQ(mine->reads + mine->removals, 0);
    EXPECT_TRUE(host.closeEnabled);
    EXPECT_FALSE(host.done);
    collector.kill();
    // Waits for the process to end before the folder with its program file is removed.
    collector.waitForFinished(5000);
}

// Without the service and with no collector running here, the stop counts only where nothing would
// collect later: not where db.ini has the service start the database's collector again at its next
// start, nor where the service is another computer's, whose collectors never show here.
TEST(OnlineStopSequenceTest, WithoutTheServiceAStopIsDoneOnlyWhereNothingCollectsLater) {
    // serviceAddress has three states: null writes no service.ini, an empty text stands for this
    // computer's name, which is known only at run time, and other text is written as it is.
    struct Case {
        const char* name;
        const char* mode;           // db.ini's mode of the database; none without its section
        const char* serviceAddress; // service.ini's; none for its default
        bool done;
    };
    // The first four cases leave nothing that could collect later. The next two fail through the
    // mode alone, with the default address. The last two have the mode stopped, so only the
    // service's address can be the reason; neither address can belong to a real machine, as both
    // come from ranges reserved for examples and tests.
    const Case cases[] = {
        {"no section, the default address", nullptr, nullptr, true},
        {"stopped, at localhost", "stopped", "localhost", true},
        {"stopped, at a loopback address", "stopped", "127.0.0.1", true},
        {"stopped, at this machine's name", "stopped", "", true},
        {"continue: started again with the service", "continue", nullptr, false},
        {"start: started again with the service", "start", nullptr, false},
        {"stopped, the service on another computer", "stopped", "192.0.2.7", false},
        {"stopped, the service at another name", "stopped", "collector-host.invalid", false},
    };
    const QString dbIni = GetDbIniPath();
    QDir().mkpath(QFileInfo(dbIni).absolutePath());
    QFile saved(dbIni);
    // Tells a missing file from an empty one, since at the end the first must be removed and the
    // second written back.
    const bool hadDbIni = saved.open(QIODevice::ReadOnly);
    const QByteArray before = hadDbIni ? saved.readAll() : QByteArray();
    saved.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramFolder folder;
        QByteArray ini;
        // The section is named after DatabaseName, Plant, and not after the display name Plant DB
        // that the unit locks carry. Without a mode an empty file is written, which also clears
        // the section of the case before.
        if (c.mode)
            ini += QByteArray("\n[Plant]\nMode=") + c.mode + "\n";
        ASSERT_TRUE(testsupport::WriteBytes(dbIni, ini));
        if (c.serviceAddress) {
            const QByteArray address =
                *c.serviceAddress ? QByteArray(c.serviceAddress) : GetCachedComputerName().toUtf8();
            ASSERT_TRUE(testsupport::WriteBytes(GetModuleFolder() + QStringLiteral("service.ini"),
                                                "[Setup]\nServiceComputerIP=" + address + "\n"));
        }
        PrintingHost host;
        auto mine = std::make_shared<StopUnit>(QStringLiteral("Mine"), QString(), QStringLiteral("Plant DB"));
        host.units = {mine};
        EXPECT_EQ(RunOnlineStopSequence(host), c.done);
        EXPECT_EQ(host.lines.value(2), QStringLiteral("service is not connected"));
        // The last line, the database lock, the unit and the done signal must all agree, so a stop
        // is never reported as done with locks kept, or the other way round.
        EXPECT_EQ(host.lines.last(),
                  c.done ? g_strOrvexMdCom.OnlineStopDone : g_strOrvexMdCom.OnlineStopNotDone);
        EXPECT_EQ(host.lockCleared, c.done);
        EXPECT_EQ(mine->removals, c.done ? 1 : 0);
        EXPECT_EQ(host.done, c.done);
        EXPECT_TRUE(host.closeEnabled);
    }
    // db.ini is one path for all cases and outlives them, so the former state is put back.
    if (hadDbIni)
        EXPECT_TRUE(testsupport::WriteBytes(dbIni, before));
    else
        QFile::remove(dbIni);
}

// Calls the unit step directly, so no program folder is needed. Each unit needs 250 ms to read and
// 250 ms to remove, 500 ms in all; one after the other would take 1000 ms, and the limit of 800 ms
// lies between the two.
TEST(OnlineStopSequenceTest, UnitsAreUnlockedTogether) {
    PrintingHost host;
    const QString me = GetCachedComputerName();
    host.units = {
        std::make_shared<StopUnit>(QStringLiteral("A"), me, QStringLiteral("Plant DB"), true, true, 250),
        std::make_shared<StopUnit>(QStringLiteral("B"), me, QStringLiteral("Plant DB"), true, true, 250)};
    const auto begin = std::chrono::steady_clock::now();
    EXPECT_TRUE(UnlockOnlineUnits(host));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - begin)
            .count();
    EXPECT_LT(ms, 800);
    // Both removals are checked, as a step that skipped a unit would be fast as well.
    EXPECT_EQ(host.units[0]->removals + host.units[1]->removals, 2);
}
