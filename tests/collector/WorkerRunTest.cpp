// The worker task run in the test process on a real file: its start with the settings dump, the
// loop's waiting and transfers, the restart after an exception and its end on the stop request.
#include "WorkerSupport.h"

#include "collector/Worker.h"
#include "core/ProgramFolders.h"
#include "core/ShellUtils.h"
#include "platform/PrivateProfile.h"
#include "support/SmtpTestServer.h"

#include <QDir>

using namespace collectortest;

namespace {

class WorkerRun : public WorkerFileTest {
protected:
    // The lines of the log from the first that equals `first`, in order, each found after the one
    // before; empty when all were found, else the first missing one.
    QString MissingInOrder(const QStringList& expected) const {
        const QStringList lines = LogLines();
        qsizetype at = 0;
        for (const QString& e : expected) {
            at = lines.indexOf(e, at);
            if (at < 0)
                return e;
            ++at;
        }
        return QString();
    }
    static QStringList ShutdownLines() {
        return {QStringLiteral("DB Disconnecting"),      QStringLiteral("DB Free memory"),
                QStringLiteral("Stop Online reading.."), QStringLiteral("Delete units..."),
                QStringLiteral("Clear routes"),          QStringLiteral("Free cache"),
                QStringLiteral("Delete tree"),           QStringLiteral("DB Null Values"),
                QStringLiteral("DB Disconnected..")};
    }
};

TEST_F(WorkerRun, StartDumpsTheSettingsThenTransfersAtOnceAndStopsAfterALastTransfer) {
    MakeUnitFile({{1}});
    g_UserGlobalSettings.Transfer = 5;
    StartWorker();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
    ASSERT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 5000));
    // The replaced tick stands still: 5 s are left until the next transfer, and it counts down.
    EXPECT_EQ(StatusMember("deadline_sec"), QStringLiteral("5"));
    TestClock::Advance(3000);
    EXPECT_TRUE(WaitUntil([this] { return StatusMember("deadline_sec") == QLatin1String("2"); }, 1000));
    EXPECT_EQ(StatusMember("data_interval"), QStringLiteral("5"));
    EXPECT_EQ(StatusMember("set_time_interval"), QStringLiteral("3,600"));
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Saving data")), 1);
    ASSERT_TRUE(StopWorker());
    EXPECT_TRUE(StatusMember("deadline_sec").isEmpty());
    const QString missing =
        MissingInOrder({QStringLiteral("=================="),
                        QStringLiteral("DbThread : Kx Start(Plant)"),
                        QStringLiteral("DbThread : Data transfer interval - 5 [s]"),
                        QStringLiteral("DbThread : Set time interval - 3600 [s]"),
                        QStringLiteral("DbThread : DynCompress - 1"),
                        QStringLiteral("DbThread : Crst - 3"),
                        QStringLiteral("DbThread : SpecPhase - 0"),
                        QStringLiteral("DbThread : CSV Export - disabled"),
                        QStringLiteral("DbThread : Notify disconnected - disabled"),
                        QStringLiteral("DbThread : Notify reached DB size - 0 (0 <= disabled)"),
                        QStringLiteral("DbThread : LogQtx - 0 (0 <= disabled)"),
                        QStringLiteral("DbThread : LogQtx - MaxSz MB 10 (0 <= disabled)"),
                        QStringLiteral("DbThread : Starting DCOM"),
                        QStringLiteral("DbThread : Saving data"),
                        QStringLiteral("DB Connected..."),
                        QStringLiteral("Checking OnlineLock..."),
                        QStringLiteral("Locking DB:") + GetCachedComputerName(),
                        QStringLiteral("DB was locked"),
                        QStringLiteral("Units : 1"),
                        QStringLiteral("Unit : Unit 1(91, ##DBL)"),
                        QStringLiteral("Unit : Unit 1 NetId :net-1"),
                        QStringLiteral("DB : Reduce_Enabled - 0"),
                        QStringLiteral("Cloud : not enabled"),
                        QStringLiteral("DbThread : Unit 'Unit 1'- Starting data collection..."),
                        QStringLiteral("DbThread : Unit 'Unit 1' - Connected"),
                        QStringLiteral("DbThread : Save loop end"),
                        QStringLiteral("DbThread : End RQ Catched"),
                        QStringLiteral("DbThread : Saving data"),
                        QStringLiteral("DbThread : Exiting..."),
                        QStringLiteral("DbThread : Save loop end"),
                        QStringLiteral("DbThread : DB Disconnecting")});
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
    QStringList end = ShutdownLines();
    end << QStringLiteral("DbThread : Exit thread");
    EXPECT_TRUE(MissingInOrder(end).isEmpty());
    EXPECT_EQ(StopRequest.load(), 0);
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT OnlineLock FROM Tbl_Info;")).trimmed(),
              GetCachedComputerName());
}

TEST_F(WorkerRun, DownloadNowTransfersWithinAFewMilliseconds) {
    MakeUnitFile({{1}});
    g_UserGlobalSettings.Transfer = 3600;
    StartWorker();
    ASSERT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 10000));
    const auto asked = std::chrono::steady_clock::now();
    RequestDownloadNow();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Saving data"), 2, 5000));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, std::chrono::milliseconds(200));
}

TEST_F(WorkerRun, AnExceptionInASaveRestartsTheWorkerAfterTheShutdown) {
    MakeUnitFile({{1}});
    g_CollectorMode = QStringLiteral("continue"); // the unit saves its remaining data at its start
    Script(1).throwOnSave.store(1);
    StartWorker();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Kx Start(Plant)"), 2));
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
    QStringList expected{QStringLiteral("Unit 'Unit 1' - downloading remaining data"),
                         QStringLiteral("DB :exception caught.. restarting data collection")};
    expected << ShutdownLines();
    expected << QStringLiteral("...") << QStringLiteral("==================")
             << QStringLiteral("DbThread : Kx Start(Plant)")
             << QStringLiteral("DbThread : Data transfer interval - 180 [s]")
             << QStringLiteral("DB is already locked")
             << QStringLiteral("DbThread : Unit 'Unit 1' - Connected");
    const QString missing = MissingInOrder(expected);
    EXPECT_TRUE(missing.isEmpty()) << missing.toStdString();
    EXPECT_EQ(Script(1).connects.load(), 2);
    ASSERT_TRUE(StopWorker());
}

TEST_F(WorkerRun, ConnectionLostThrowsOnlyWhileTheWorkerMarkIsOnTheObject) {
    MakeUnitFile({{1}});
    g_CollectorMode = QStringLiteral("continue");
    EXPECT_NO_THROW(m_Db->OnConnectionLost());
    StartWorker();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
    EXPECT_THROW(m_Db->OnConnectionLost(), std::runtime_error);
    // The worker moves to another object of the same database, as a partition switch does: it
    // replaces the object, then ends the pass with an exception.
    m_Other = NewObject();
    CollectorDb.store(m_Other.get());
    Script(1).throwOnSave.store(1);
    RequestDownloadNow();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Kx Start(Plant)"), 2));
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end"), 2));
    EXPECT_THROW(m_Other->OnConnectionLost(), std::runtime_error);
    EXPECT_NO_THROW(m_Db->OnConnectionLost());
    ASSERT_TRUE(StopWorker());
    EXPECT_NO_THROW(m_Other->OnConnectionLost());
    EXPECT_NO_THROW(m_Db->OnConnectionLost());
    m_Db->CloseDatabase();
}

TEST_F(WorkerRun, CompressionSwitchDecidesHowRecordsAreStored) {
    struct Case {
        int compressEnabled;
        float crest;
        const char* packed;
    } cases[] = {{0, 0.0f, "0"}, {0, 100.0f, "0"}, {1, 0.0f, "1"}};
    int run = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.compressEnabled);
        MakeUnitFile({{1, 1, 2}}, QStringLiteral("dyn%1").arg(run++));
        g_CollectorMode = QStringLiteral("continue");
        g_UserGlobalSettings.CompressEnabled = c.compressEnabled;
        g_UserGlobalSettings.CompressCrest = c.crest;
        StartWorker();
        ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
        ASSERT_TRUE(StopWorker());
        m_Worker = {};
        EXPECT_EQ(LogCount(QStringLiteral("DbThread : DynCompress - %1").arg(c.compressEnabled)), 1);
        EXPECT_EQ(CellRows(1, QStringLiteral("count(*)")).toInt() > 0, true);
        EXPECT_EQ(CellRows(1, QStringLiteral("min(Flags & 1)")), QString::fromLatin1(c.packed));
        EXPECT_EQ(CellRows(1, QStringLiteral("max(Flags & 1)")), QString::fromLatin1(c.packed));
        CollectorDb.store(nullptr);
        m_Db.reset();
        UnitScripts::Get().Clear();
    }
    SetDynCompression(false);
}

TEST_F(WorkerRun, UnitClocksAreSetOnceATransferComesMoreThanTheIntervalAfterTheStart) {
    MakeUnitFile({{1}});
    g_UserGlobalSettings.Transfer = 3600;
    g_UserGlobalSettings.SetTime = 5;
    StartWorker();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end")));
    // 5 s after the start is not more than the interval.
    TestClock::Advance(5000);
    RequestDownloadNow();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end"), 2));
    TestClock::Advance(1000);
    RequestDownloadNow();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Save loop end"), 3));
    ASSERT_TRUE(WaitUntil([] { return Script(1).timeSets.load() == 1; }, 2000));
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Setting unit(s) time")), 1);
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Unit 'Unit 1' - time set to 2024/03/01 - 00:00:06")), 1);
    ASSERT_TRUE(StopWorker());
    // The exit stops every unit's collection before the database is shut down.
    EXPECT_TRUE(
        MissingInOrder({QStringLiteral("DbThread : Exiting..."), QStringLiteral("Unit 1 - DC Stopping.."),
                        QStringLiteral("DbThread : DB Disconnecting")})
            .isEmpty());
}

// One pass with every job due runs them in the loop's order: the alarm mail poll, the
// disconnected-unit report, the CSV export and the reduction, then the transfer with its save,
// the size notice and the partition check.
TEST_F(WorkerRun, APassRunsItsJobsInTheLoopsOrder) {
    testsupport::SmtpTestServer smtp;
    ASSERT_TRUE(smtp.ready());
    const QString exportPath = m_Dir.file(QStringLiteral("export"));
    ASSERT_TRUE(QDir().mkpath(exportPath));
    QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
    // The in-process runs after this one must not find the file or the times.
    struct Restore {
        ~Restore() {
            QFile::remove(GetCfgIniPath());
            g_UserGlobalSettings.Load();
            g_Worker.NextExportTime = DBL_MAX;
            g_Worker.NextNoticeTime = DBL_MAX;
        }
    } restore;
    const std::pair<const char*, QString> kx[] = {
        {"Exp_Enabled", QStringLiteral("1")},
        {"Exp_Hr_24", QStringLiteral("-1")},
        {"Exp_Path", exportPath},
        {"NtfDUnits_Enabled", QStringLiteral("1")},
        {"NtfDUnits_HrSendInfo_24", QStringLiteral("-1")},
        {"NtfMaxDbSizeMB", QStringLiteral("5")},
    };
    for (const auto& [key, value] : kx)
        ASSERT_TRUE(platform::WritePrivateProfileString(QStringLiteral("KX"), QString::fromLatin1(key), value,
                                                        GetCfgIniPath(), platform::ProfileEncoding::Utf16LE));
    g_UserGlobalSettings.Load();
    UseTestMailServer(smtp.url());
    cUserGlobalSettings& s = g_UserGlobalSettings;
    s.Transfer = 30;
    s.NtfLimByEmail = 1;
    s.NtfStartKX = 0;

    MakeUnitFile({{1}});
    // The file reduces every hour and says it is partitioned (a local file has no server size).
    m_Other = NewObject();
    int code = 1;
    ASSERT_TRUE(m_Other->OpenAndCheck(&code, nullptr, nullptr));
    ReductionRuleSet rules;
    for (ReductionRule& r : rules.rules)
        r = ReductionRule{};
    rules.rules[1] = ReductionRule{true, 0.5, 3600000.0, 60000.0};
    m_Other->SetKxReduction(1, 3600, 3600, 0, rules);
    ASSERT_TRUE(m_Other->SetPartitioned(1));
    ASSERT_TRUE(m_Other->CloseDatabase());
    m_Other.reset();

    // The unit saves at its start and files an alarm; its connect takes two hours on the
    // replaced clock, so that every job is due at the next pass.
    g_CollectorMode = QStringLiteral("continue");
    Script(1).fileAlarms.store(1);
    Script(1).connectMs.store(2 * 3600 * 1000);
    g_Worker.LastReduceTick = 0;
    StartWorker();
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Saving data"), 2));
    ASSERT_TRUE(WaitForLog(QStringLiteral("DbThread : Err Checking DB  Size ??"), 2));
    ASSERT_TRUE(StopWorker());

    const QStringList lines = LogLines();
    const qsizetype firstEnd = lines.indexOf(QStringLiteral("DbThread : Err Checking DB  Size ??"));
    ASSERT_GE(firstEnd, 0);
    // The first pass ran none of the timed jobs.
    const QStringList jobs = {QStringLiteral("The notification was sent to the email."),
                              QStringLiteral("-- Notify disconnected --"), QStringLiteral("-- CSV EXPORT --"),
                              QStringLiteral("DbThread : Reducing data")};
    for (const QString& job : jobs)
        EXPECT_GT(lines.indexOf(job), firstEnd) << job.toStdString();
    const QStringList second = lines.mid(firstEnd + 1);
    QStringList expected = jobs;
    expected.insert(3, QStringLiteral("-- CSV EXPORT OVER --"));
    expected << QStringLiteral("DbThread : Saving data") << QStringLiteral("DbThread : Save loop end")
             << QStringLiteral("DbThread : Err Checking DB Size")
             << QStringLiteral("DbThread : Checking DB  Size")
             << QStringLiteral("DbThread : Err Checking DB  Size ??");
    QStringList ran;
    for (const QString& line : second)
        if (expected.contains(line) && !ran.contains(line))
            ran << line;
    EXPECT_EQ(ran.join(QLatin1Char('\n')).toStdString(), expected.join(QLatin1Char('\n')).toStdString());
    // All of them in one pass: one transfer between the poll's line and the partition check.
    const qsizetype from = second.indexOf(expected.front());
    const qsizetype to = second.indexOf(expected.back());
    ASSERT_GE(from, 0);
    ASSERT_GT(to, from);
    EXPECT_EQ(second.mid(from, to - from + 1).count(QStringLiteral("DbThread : Saving data")), 1);
    EXPECT_EQ(smtp.Mails().size(), 1u);
}

} // namespace
