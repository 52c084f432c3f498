// One collector per database on the computer: a second one of the same database, by hand or
// beside the service's, ends at once; a killed one leaves the database to the next at once.
#include "collector/CollectorHarness.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>

#include <signal.h>

using collectortest::CollectorRoot;
using collectortest::WaitUntil;

namespace {

// Runs real collector processes on one SQLite file and tells from exit codes, process states and
// logs which of them collects and which is turned away. RunCollector starts one by hand, while
// StartAndListen brings up the service, which starts its own. The database log grows through all
// rounds, so a test notes its length before it acts, and CollectsWithin searches behind that mark.
// Collectors are ended with SIGKILL, which leaves them no chance to clean up.
const QString kKxStart = QStringLiteral("DbThread : Kx Start(Plant)");
const QString kSaving = QStringLiteral("DbThread : Saving data");

class OneCollector : public ::testing::Test {
protected:
    void SetUp() override {
        m_root.WriteServiceIni();
        m_vxb = m_data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), m_vxb));
        // A short interval, because CollectsWithin waits for a transfer to be logged.
        collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    }
    QString DbLog() const { return collectortest::LogText(m_data.file(QStringLiteral("Plant.log"))); }
    // True once the database log past its first from characters holds a new start and its
    // first transfer, within ms.
    bool CollectsWithin(qsizetype from, int ms) const {
        // The log is read again at each poll. The start has to come before the saving line, so a
        // late saving line of the previous collector does not pass for a transfer of the new one.
        return WaitUntil(
            [&] {
                const QString text = DbLog().mid(from);
                return collectortest::InOrder(text, {kKxStart, kSaving});
            },
            ms);
    }

    CollectorRoot m_root;
    testsupport::TempFolder m_data;
    QString m_vxb;
};

TEST_F(OneCollector, TwoStartedByHandTogether) {
    collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb}});
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const qsizetype before = DbLog().size();
        // The main log also keeps the refusals of earlier rounds, so the check below expects one
        // more than this count.
        const int refusals = m_root.MainLogText().count(collectortest::kRefusedLine);
        auto first = m_root.RunCollector({QStringLiteral("-DB:Plant")});
        auto second = m_root.RunCollector({QStringLiteral("-DB:Plant")});
        // One of them ends at once; the other collects.
        auto ended = [](QProcess& p) { return p.state() == QProcess::NotRunning || p.waitForFinished(10); };
        // QProcess notices an exit while it waits or handles events. That is why ended() waits up
        // to 10 ms on a process that still counts as running; the state alone would not change in
        // this loop.
        ASSERT_TRUE(WaitUntil([&] { return ended(*first) || ended(*second); }, 5000));
        // Either process may get the database first, so the roles follow from which one has ended.
        QProcess* loser = ended(*first) ? first.get() : second.get();
        QProcess* winner = loser == first.get() ? second.get() : first.get();
        loser->waitForFinished(1000);
        // A refusal is an orderly exit with a code other than zero, not a crash.
        EXPECT_EQ(loser->exitStatus(), QProcess::NormalExit);
        EXPECT_NE(loser->exitCode(), 0);
        EXPECT_EQ(m_root.MainLogText().count(collectortest::kRefusedLine), refusals + 1);
        ASSERT_TRUE(CollectsWithin(before, 10000)) << DbLog().mid(before).toStdString();
        // One start line behind the mark means that the loser did not write one before it gave up.
        EXPECT_EQ(DbLog().mid(before).count(kKxStart), 1);
        EXPECT_EQ(winner->state(), QProcess::Running);

        // Killed, it leaves the database to the next at once.
        ::kill(static_cast<pid_t>(winner->processId()), SIGKILL);
        ASSERT_TRUE(winner->waitForFinished(5000));
        // Measured after the killed process is gone, so nothing it still wrote can fall behind the
        // mark.
        const qsizetype killed = DbLog().size();
        QElapsedTimer taken;
        taken.start();
        auto next = m_root.RunCollector({QStringLiteral("-DB:Plant")});
        EXPECT_TRUE(CollectsWithin(killed, 3000)) << DbLog().mid(killed).toStdString();
        std::printf("round %d: the next collector collected after %lld ms\n", round,
                    static_cast<long long>(taken.elapsed()));
        ::kill(static_cast<pid_t>(next->processId()), SIGKILL);
        // The next round starts two new collectors, and this one would still hold the database
        // against both.
        ASSERT_TRUE(next->waitForFinished(5000));
    }
}

TEST_F(OneCollector, OneByHandBesideTheServicesOwn) {
    collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb, QStringLiteral("continue")}});
    ASSERT_TRUE(m_root.StartAndListen());
    ASSERT_TRUE(CollectsWithin(0, 15000)) << DbLog().toStdString();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        std::vector<pid_t> pids;
        // The assignment inside the condition keeps the list of the poll that succeeded, for the
        // comparison and the kill below.
        ASSERT_TRUE(WaitUntil([&] { return (pids = m_root.CollectorPids()).size() == 1; }, 5000));
        const qsizetype before = DbLog().size();
        collectortest::ExpectRefused(m_root, QStringLiteral("Plant"));
        // The same process id shows that the refusal did not make the service replace its own
        // collector.
        EXPECT_EQ(m_root.CollectorPids(), pids);
        EXPECT_FALSE(DbLog().mid(before).contains(kKxStart)); // the refused one never began

        ::kill(pids[0], SIGKILL);
        QElapsedTimer taken;
        taken.start();
        // The mark from before the kill still serves: the old collector had logged its start
        // earlier, so a start line behind it belongs to the new one.
        EXPECT_TRUE(CollectsWithin(before, 3000)) << DbLog().mid(before).toStdString();
        std::printf("round %d: the service's new collector collected after %lld ms\n", round,
                    static_cast<long long>(taken.elapsed()));
    }
    EXPECT_EQ(m_root.Stop(), 0);
}

TEST_F(OneCollector, TheSameFileUnderOtherNamesAndRuntimeFolders) {
    // The same file by another spelling of its path and through a link.
    const QString link = m_data.file(QStringLiteral("Linked.vxb"));
    ASSERT_TRUE(QFile::link(m_vxb, link));
    // The extra "/./" leads to the same folder but makes a different string, so comparing paths as
    // text would not find the match.
    const QString dotted = QFileInfo(m_vxb).absolutePath() + QStringLiteral("/./Plant.vxb");
    collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb},
                               {QStringLiteral("Dotted"), dotted},
                               {QStringLiteral("Linked"), link}});
    auto first = m_root.RunCollector({QStringLiteral("-DB:Plant")});
    ASSERT_TRUE(CollectsWithin(0, 10000)) << DbLog().toStdString();
    const qsizetype before = DbLog().size();
    for (const QString& name : {QStringLiteral("Dotted"), QStringLiteral("Linked"), QStringLiteral("Plant")}) {
        SCOPED_TRACE(name.toStdString());
        collectortest::ExpectRefused(m_root, name);
    }
    // A collector of another session (its own runtime folder) sees the lock too.
    testsupport::TempFolder runtime;
    QProcessEnvironment other = QProcessEnvironment::systemEnvironment();
    // Just this variable differs from the environment of the test. A lock kept in the runtime
    // folder would not be found in this new one, and the second collector would start.
    other.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
    collectortest::ExpectRefused(m_root, QStringLiteral("Plant"), other);
    EXPECT_FALSE(DbLog().mid(before).contains(kKxStart));
    EXPECT_EQ(first->state(), QProcess::Running);
    // A file of its own is no other's.
    const QString own = m_data.file(QStringLiteral("Hall.vxb"));
    ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Hall"), own));
    // The list is written anew while the first collector runs on, and keeps Plant beside the new
    // entry.
    collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb}, {QStringLiteral("Hall"), own}});
    auto hall = m_root.RunCollector({QStringLiteral("-DB:Hall")}, other);
    EXPECT_TRUE(WaitUntil(
        [&] { return collectortest::LogText(m_data.file(QStringLiteral("Hall.log"))).contains(kSaving); }, 10000));
    EXPECT_EQ(hall->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(hall->processId()), SIGKILL);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    hall->waitForFinished(5000);
    first->waitForFinished(5000);
}

TEST_F(OneCollector, ASecondInstallationOnTheSameFile) {
    collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb}});
    auto first = m_root.RunCollector({QStringLiteral("-DB:Plant")});
    ASSERT_TRUE(CollectsWithin(0, 10000)) << DbLog().toStdString();
    // Another installation with its own data folder (settings, database list, logs) lists the
    // same file under a name of its own.
    CollectorRoot other;
    testsupport::TempFolder otherData;
    other.UseDataFolder(otherData.path());
    // The section and Dbase say Hall while DbFile is the file of Plant. A lock that went by the
    // database name would let this collector through.
    ASSERT_TRUE(testsupport::WriteBytes(
        otherData.file(QStringLiteral("db.ini")),
        collectortest::Utf16Ini({QStringLiteral("[General]"), QStringLiteral("Version=2"),
                                 QStringLiteral("[Hall]"), QStringLiteral("Type=SQLite"),
                                 QStringLiteral("Dbase=Hall"), QStringLiteral("DbFile=") + m_vxb,
                                 QStringLiteral("Mode=stopped")})));
    auto second = other.RunCollector({QStringLiteral("-DB:Hall")});
    ASSERT_TRUE(second->waitForFinished(10000));
    EXPECT_EQ(second->exitStatus(), QProcess::NormalExit);
    EXPECT_NE(second->exitCode(), 0);
    // The refusal is looked for in the main log of the second installation, under the name used
    // there.
    const QString otherLog = other.MainLogText();
    EXPECT_TRUE(otherLog.contains(QStringLiteral("ERROR !!! DB 'Hall' ") + collectortest::kRefusedLine))
        << otherLog.toStdString();
    // The attempt from the other installation must leave the running collector alone.
    EXPECT_EQ(first->state(), QProcess::Running);
    ::kill(static_cast<pid_t>(first->processId()), SIGKILL);
    first->waitForFinished(5000);
}

} // namespace
