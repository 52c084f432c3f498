// The worker of the real collector program, run by hand from a temporary installation root and
// registered at a service side played by the test: its settings dump, the online lock of the
// file (read with the sqlite3 tool) and the transfer that "DOWNLOADDATANOW" asks for.
#include "collector/CollectorHarness.h"
#include "core/ShellUtils.h"
#include "database/DbTestSupport.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>

#include <chrono>
#include <thread>

using collectortest::CollectorRoot;
using collectortest::FakeService;

namespace {

// Drives the collector as a separate process and judges it by its database log, its exit code and
// the state it leaves in the file. A test writes cfg.ini, calls MakePlant, then Start with a
// FakeService on the root's port, waits for a log line, and calls Stop before it reads the whole
// log. The settings and the database must be in place before Start, because the process reads them
// on its own as it comes up. Stop needs the connection that Start accepted.
class WorkerProgram : public ::testing::Test {
protected:
    void SetUp() override { m_root.WriteServiceIni(); }
    // Makes an empty database, lists it in the database ini under the name that Start passes as
    // -DB:Plant, and sets its lock last.
    void MakePlant(const QString& lock) {
        m_vxb = m_data.file(QStringLiteral("Plant.vxb"));
        ASSERT_TRUE(collectortest::MakeDatabase(QStringLiteral("Plant"), m_vxb));
        collectortest::WriteDbIni({{QStringLiteral("Plant"), m_vxb}});
        // A null lock becomes '' here, which stands for an unlocked file.
        Tool(QStringLiteral("UPDATE Tbl_Info SET OnlineLock='%1';").arg(lock));
    }
    QString Tool(const QString& sql) const { return dbtest::SqliteTool(m_vxb, sql).trimmed(); }
    QString DbLogText() const { return collectortest::LogText(m_data.file(QStringLiteral("Plant.log"))); }
    // Counts over the whole log and not from the time of the call, so a caller passes the running
    // total: count 2 waits for the second such line since the log was created.
    bool WaitForDbLog(const QString& text, int count, int ms) const {
        return collectortest::WaitUntil([&] { return DbLogText().count(text) >= count; }, ms);
    }
    // Runs the collector and takes its registration.
    void Start(FakeService& service,
               const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        // The service has to listen before the process starts, or the registration could find
        // nobody at the port.
        ASSERT_TRUE(service.Listen());
        m_process =
            m_root.RunCollector({QStringLiteral("-DB:Plant"), QStringLiteral("-MODE:start")}, environment);
        ServiceMessage init;
        ASSERT_TRUE(service.Accept(init, 5000));
    }
    void Stop(FakeService& service) {
        EXPECT_TRUE(service.Ask(QStringLiteral("STOP")).IsResultOk());
        // Once the process has ended nothing more is added to the log, so the checks after Stop
        // see it complete.
        ASSERT_TRUE(m_process->waitForFinished(15000));
        EXPECT_EQ(m_process->exitCode(), 0);
    }
    static QStringList ShutdownLines() {
        return {QStringLiteral("DB Disconnecting"),      QStringLiteral("DB Free memory"),
                QStringLiteral("Stop Online reading.."), QStringLiteral("Delete units..."),
                QStringLiteral("Clear routes"),          QStringLiteral("Free cache"),
                QStringLiteral("Delete tree"),           QStringLiteral("DB Null Values"),
                QStringLiteral("DB Disconnected..")};
    }

    // Members are destroyed in reverse order: a process still running after a failed assertion is
    // killed by its QProcess before m_data and m_root go.
    CollectorRoot m_root;
    testsupport::TempFolder m_data;
    QString m_vxb;
    std::unique_ptr<QProcess> m_process;
};

TEST_F(WorkerProgram, DatabaseLogHoldsTheSettingsDumpInItsOrder) {
    // Several values differ from what a run without these keys logs, such as a crest of 2.5
    // against 3 and a set time of 7200 against 3600, so the dump shows that the file was read.
    collectortest::WriteCfgIni(
        {QStringLiteral("[KX]"), QStringLiteral("Transfer=2"), QStringLiteral("SetTime=7200"),
         QStringLiteral("CompressEnabled=0"), QStringLiteral("CompressCrest=2.5"),
         QStringLiteral("SaveSpecPhase=1"), QStringLiteral("Exp_Enabled=1"), QStringLiteral("Exp_Hr_24=-15"),
         QStringLiteral("Exp_Path=/data/export"), QStringLiteral("NtfDUnits_Enabled=1"),
         QStringLiteral("NtfDUnits_Type=3"), QStringLiteral("NtfDUnits_HrSendInfo_24=6"),
         QStringLiteral("NtfDUnits_HrMaxTime=-30"), QStringLiteral("NtfMaxDbSizeMB=900"),
         QStringLiteral("LogQtxxx=2"), QStringLiteral("LogQtxxx_MaxSizeMB=5")});
    MakePlant(QString());
    FakeService service(m_root.port());
    Start(service);
    // This is the last line of the list below; stopping earlier could cut the first transfer
    // short.
    ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Save loop end"), 1, 10000));
    Stop(service);
    const QString log = DbLogText();
    EXPECT_TRUE(collectortest::InOrder(
        log, {QStringLiteral("=================="),
              QStringLiteral("DbThread : Kx Start(Plant)"),
              QStringLiteral("DbThread : Data transfer interval - 2 [s]"),
              QStringLiteral("DbThread : Set time interval - 7200 [s]"),
              QStringLiteral("DbThread : DynCompress - 0"),
              QStringLiteral("DbThread : Crst - 2.5"),
              QStringLiteral("DbThread : SpecPhase - 1"),
              QStringLiteral("DbThread : CSV Export - enabled"),
              QStringLiteral("DbThread : CSV Export - Path -  /data/export"),
              QStringLiteral("DbThread : CSV Export - hr -  -15"),
              QStringLiteral("DbThread : CSV Export - Time :  "),
              QStringLiteral("DbThread : Notify disconnected - enabled"),
              QStringLiteral("DbThread : Notify disconnected  - type  - 3"),
              QStringLiteral("DbThread : Notify disconnected  - hr send info -  6"),
              QStringLiteral("DbThread : Notify disconnected  - hr tout -  -30"),
              QStringLiteral("DbThread : Notify disconnected  - Info Time :  "),
              QStringLiteral("DbThread : Notify reached DB size - 900 (0 <= disabled)"),
              QStringLiteral("DbThread : LogQtx - 2 (0 <= disabled)"),
              QStringLiteral("DbThread : LogQtx - MaxSz MB 5 (0 <= disabled)"),
              QStringLiteral("DbThread : Starting DCOM"),
              QStringLiteral("DbThread : Saving data"),
              QStringLiteral("DbThread : Part IsEnabled - 0"),
              QStringLiteral("Using first DB..."),
              QStringLiteral("DB Connected..."),
              QStringLiteral("Checking OnlineLock..."),
              QStringLiteral("DB was locked"),
              QStringLiteral("Units : 0"),
              QStringLiteral("DB : Export readableStatic - 1, 0"),
              QStringLiteral("DB : Reduce_Enabled - 0"),
              QStringLiteral("Cloud : not enabled"),
              QStringLiteral("DbThread : Save loop end")}))
        << log.toStdString();
}

// A cfg.ini that the main program has not brought to version 3 yet, its numbers in the user's
// German form: the collector reads them as the upgrade would, and leaves the file as it is.
TEST_F(WorkerProgram, AnOlderSettingsFileIsReadAsUpgradedAndLeftAsItIs) {
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=2"),
                                QStringLiteral("CompressCrest=2,5"), QStringLiteral("[Other_v2]"),
                                QStringLiteral("Language=Deutsch;de.lng"),
                                QStringLiteral("TreeWndRelSize=0,3")});
    // Compared as raw bytes, so that a rewrite with equal values but another encoding or order
    // would also fail.
    const QByteArray before = testsupport::ReadBytes(GetCfgIniPath());
    MakePlant(QString());
    QProcessEnvironment german = QProcessEnvironment::systemEnvironment();
    // LC_ALL overrides the other locale variables, and only for the child process; the test keeps
    // its own locale.
    german.insert(QStringLiteral("LC_ALL"), QStringLiteral("de_DE.UTF-8"));
    FakeService service(m_root.port());
    Start(service, german);
    ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Save loop end"), 1, 10000));
    Stop(service);
    // The line end closes the number: 2,5 must be logged as exactly 2.5, and a longer value such
    // as 2.55 does not match.
    EXPECT_TRUE(DbLogText().contains(QStringLiteral("DbThread : Crst - 2.5\r\n")))
        << DbLogText().toStdString();
    EXPECT_EQ(testsupport::ReadBytes(GetCfgIniPath()), before);
}

TEST_F(WorkerProgram, OnlineLockOfTheFile) {
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=1")});
    const QString host = GetCachedComputerName();
    struct Case {
        QString lock;
        // Also the text that the log is split at when the lock is refused.
        QString line; // what the worker logs for it
        bool opens;
    } cases[] = {
        {QString(), QStringLiteral("Locking DB:") + host, true},
        {host, QStringLiteral("DB is already locked"), true},
        {QStringLiteral("other"), QStringLiteral("DB ERROR !! Database is already locked by 'other"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        // The log of the case before must go, since its lines would count in WaitForDbLog and end
        // the wait too early.
        QFile::remove(m_data.file(QStringLiteral("Plant.log")));
        QFile::remove(m_data.file(QStringLiteral("Plant.vxb")));
        MakePlant(c.lock);
        FakeService service(m_root.port());
        Start(service);
        // Refused, the database is tried again at every transfer (1 s, then the 1 s wait).
        ASSERT_TRUE(WaitForDbLog(c.line, c.opens ? 1 : 3, 15000));
        Stop(service);
        const QString log = DbLogText();
        // A lock that was taken stays in the file after the stop: '' turns into the host name. A
        // refused file keeps the other name.
        EXPECT_EQ(Tool(QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")), c.opens ? host : c.lock);
        // Logged only when the worker takes a free lock; finding its own name already there does
        // not count as locking.
        EXPECT_EQ(log.contains(QStringLiteral("DB was locked")), c.lock.isEmpty());
        EXPECT_EQ(log.contains(QStringLiteral("Units : ")), c.opens);
        if (c.opens) {
            // The lock is taken before any unit is read.
            EXPECT_TRUE(collectortest::InOrder(log, {c.line, QStringLiteral("Units : 0")}));
            continue;
        }
        // Each refusal is followed by the whole shutdown of the object.
        const QStringList attempts = log.split(c.line);
        // Three refusals split the log into at least four parts. Part 0 is the text before the
        // first refusal, so the loop starts at 1.
        ASSERT_GE(attempts.size(), 4);
        for (qsizetype i = 1; i < attempts.size(); ++i)
            EXPECT_TRUE(collectortest::InOrder(attempts[i], ShutdownLines())) << i;
        EXPECT_TRUE(log.contains(QStringLiteral("DbThread : Exit thread")));
    }
}

TEST_F(WorkerProgram, DownloadNowIsFollowedByATransferWithin200Ms) {
    // With an hour between transfers, the timer cannot cause one during the test, so each further
    // transfer comes from a request.
    collectortest::WriteCfgIni({QStringLiteral("[KX]"), QStringLiteral("Transfer=3600")});
    MakePlant(QString());
    FakeService service(m_root.port());
    Start(service);
    ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Save loop end"), 1, 10000));
    // Starts at 2 because the transfer at startup has already logged each line once; three
    // requests bring the total to 4.
    for (int round = 2; round <= 4; ++round) {
        QElapsedTimer timer;
        timer.start();
        EXPECT_TRUE(service.Ask(QStringLiteral("DOWNLOADDATANOW")).IsResultOk());
        // The wait allows far more than the 200 ms limit, so a slow transfer is reported with its
        // round by the next check instead of ending the test here.
        ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Saving data"), round, 2000));
        EXPECT_LT(timer.elapsed(), 200) << round;
        // Lets the transfer finish before the next request, so that each round is timed from a
        // waiting loop.
        ASSERT_TRUE(WaitForDbLog(QStringLiteral("DbThread : Save loop end"), round, 5000));
    }
    Stop(service);
}

} // namespace
