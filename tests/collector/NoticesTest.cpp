// The worker's mails to an SMTP server of the test on loopback: the disconnected-unit report,
// the database size notice on a back-end that tells its size, the start mail and the alarm
// mailer's poll with the unit doubles filing records.
#include "WorkerSupport.h"

#include "collector/Notices.h"
#include "core/ProgramFolders.h"
#include "support/SmtpTestServer.h"

#include <QDir>

using namespace collectortest;

namespace {

// A database object that answers the size question as the test says.
class SizedDb : public dbtest::TracedSqliteDb {
public:
    using dbtest::TracedSqliteDb::TracedSqliteDb;
    // mb is written even when the read fails, so the caller then gets the negative value together
    // with false. Zero counts as a size that was read.
    bool GetServerDatabaseSizeMB(int& mb) override {
        mb = sizeMB.load();
        return mb >= 0;
    }
    std::atomic<int> sizeMB{-1}; // below 0: the read fails
};

class Notices : public WorkerFileTest {
protected:
    // The mails a worker would send by itself, at its start and for alarms, are switched off here.
    // A test that wants them sets NtfStartKX or NtfLimByEmail again, so the others can count their
    // own mails from zero.
    void SetUp() override {
        WorkerFileTest::SetUp();
        ASSERT_TRUE(server.ready());
        UseTestMailServer(server.url());
        cUserGlobalSettings& s = g_UserGlobalSettings;
        s.SenderName = QString();
        s.MinNtfTmInt = 5;
        s.NtfLimByEmail = 0;
        s.NtfStartKX = 0;
    }
    void TearDown() override {
        WorkerFileTest::TearDown();
        // The in-process runs after this one must not find the file.
        QFile::remove(GetCfgIniPath());
        // Loaded after the file is gone, so that values put there by WriteKx don't come back into
        // the global settings that later tests share.
        g_UserGlobalSettings.Load();
    }
    // A "KX" key of cfg.ini, which the getters read at each call.
    static void WriteKx(const char* key, int value) {
        // The folder may not exist yet; mkpath also succeeds when it does.
        QDir().mkpath(QFileInfo(GetCfgIniPath()).absolutePath());
        ASSERT_TRUE(g_UserGlobalSettings.WriteInt(QStringLiteral("KX"), QString::fromLatin1(key), value));
    }
    // Subject and body of every mail received, in order.
    std::vector<std::pair<QString, QString>> Mails() const {
        std::vector<std::pair<QString, QString>> mails;
        for (const auto& m : server.Mails()) {
            // The first empty line ends the head of a mail. The body starts four characters later,
            // behind both line ends.
            const qsizetype split = m.message.indexOf("\r\n\r\n");
            const QString head = QString::fromUtf8(m.message.left(split));
            QString subject;
            // The nine characters dropped from the matching line are the length of "Subject: ",
            // blank included.
            for (const QString& line : head.split(QStringLiteral("\r\n")))
                if (line.startsWith(QLatin1String("Subject: ")))
                    subject = line.mid(9);
            QByteArray body = m.message.mid(split + 4);
            if (body.endsWith("\r\n"))
                body.chop(2); // the line end that closes the message
            mails.emplace_back(subject, QString::fromUtf8(body));
        }
        return mails;
    }
    // Transfers until unit 1 has saved once: its first transfer may find it not yet prepared.
    void TransferUntilSaved() {
        // The count is looked at before each request, so a unit that has already saved costs no
        // further transfer. The request is repeated every 50 ms because one that came too early
        // saves nothing, and the tests set a long Transfer interval that would not bring the next
        // one in time.
        ASSERT_TRUE(WaitUntil(
            [] {
                if (Script(1).saves.load() > 0)
                    return true;
                RequestDownloadNow();
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                return false;
            },
            10000));
    }
    // A file with the units, its object in CollectorDb; the mailer made as the worker makes it.
    void StartWithMailer() {
        MakeUnitFile({{1}});
        StartAlarmMailer();
    }

    // The test framework builds a new fixture for each test, so each one begins with a server that
    // has received nothing.
    testsupport::SmtpTestServer server;
};

TEST_F(Notices, DisconnectedUnitsAreReportedAboveTheThresholdInNameOrder) {
    struct Case {
        const char* name;
        // A positive value is in hours, a negative one in minutes. The limit itself counts as
        // reached: with -30, 30 minutes are reported and 29.5 are not.
        int hrMaxTime;
        std::map<QString, double> minutes; // duration of failed starts by unit
        QString report;                    // empty: nothing to report
    };
    // Minutes are cut, not rounded: 61.7 is reported as 61. Names sort by character code, so "b
    // unit" comes after "Unit C", as b (98) is greater than U (85).
    const std::vector<Case> cases = {
        {"59 minutes stay below an hour", 1, {{QStringLiteral("Unit B"), 59.9}}, QString()},
        {"61 minutes are reported whole",
         1,
         {{QStringLiteral("Unit B"), 61.7}},
         QStringLiteral("Unit B was disconnected 61 minutes")},
        {"-30 is thirty minutes",
         -30,
         {{QStringLiteral("Unit A"), 29.5}, {QStringLiteral("Unit B"), 30}},
         QStringLiteral("Unit B was disconnected 30 minutes")},
        {"two units by character codes",
         -30,
         {{QStringLiteral("b unit"), 45}, {QStringLiteral("Unit C"), 31}, {QStringLiteral("Unit A"), 90}},
         QStringLiteral("Unit A was disconnected 90 minutes\r\nUnit C was disconnected 31 minutes\r\n"
                        "b unit was disconnected 45 minutes")},
    };
    StartWithMailer();
    // Here too a negative value means minutes: -10 puts the next notice ten minutes after this
    // one, which the check of NextNoticeTime relies on.
    WriteKx("NtfDUnits_HrSendInfo_24", -10);
    size_t mailed = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteKx("NtfDUnits_HrMaxTime", c.hrMaxTime);
        {
            // The inner block gives the lock back before NotifyDisconnectedUnits is called, which
            // works on the same records.
            std::lock_guard lock(DisconnectTimesLock);
            DisconnectTimes.clear();
            // Durations are kept in milliseconds, so 61.7 minutes go in as 3702000.
            for (const auto& [unit, minutes] : c.minutes)
                DisconnectTimes[unit] = DisconnectTime{At(0), minutes * 60000.0};
        }
        const int nothing = LogCount(QStringLiteral("Nothing to report...."));
        NotifyDisconnectedUnits(&CollectorDbLog());
        // Exact equality needs a clock that stands still between the notice and this line.
        EXPECT_EQ(g_Worker.NextNoticeTime, CollectorProgramTime() + 10 * 60000.0);
        {
            // Every record starts a new period, reported or not.
            std::lock_guard lock(DisconnectTimesLock);
            // Records are reset in place, not erased, so the map keeps its size.
            EXPECT_EQ(DisconnectTimes.size(), c.minutes.size());
            for (const auto& [unit, times] : DisconnectTimes) {
                EXPECT_EQ(times.since, DBL_MAX) << unit.toStdString();
                EXPECT_EQ(times.duration, 0.0) << unit.toStdString();
            }
        }
        if (c.report.isEmpty()) {
            EXPECT_EQ(LogCount(QStringLiteral("Nothing to report....")), nothing + 1);
            EXPECT_EQ(Mails().size(), mailed);
            continue;
        }
        ASSERT_TRUE(WaitUntil([&] { return Mails().size() == mailed + 1; }, 5000));
        // The server keeps the mails of the earlier cases, so the new one stands at index mailed,
        // which is raised only afterwards.
        EXPECT_EQ(Mails()[mailed],
                  std::make_pair(QStringLiteral("QuelmOnline ") + m_Db->GetName(), c.report));
        ++mailed;
        // The report's own line ends split it into lines of the log.
        EXPECT_TRUE(LogLines()
                        .join(QStringLiteral("\r\n"))
                        .contains(QStringLiteral("Notify disconnected Report : ") + c.report));
        EXPECT_EQ(LogCount(QStringLiteral("Message was sent...")), int(mailed));
    }
    EXPECT_EQ(LogCount(QStringLiteral("-- Notify disconnected --")), int(cases.size()));
    // A server that is gone: logged, and the records are reset all the same.
    server.Stop();
    {
        std::lock_guard lock(DisconnectTimesLock);
        // The limit of 30 minutes from the last case is still in cfg.ini. These 120 minutes exceed
        // it, so a mail is really attempted.
        DisconnectTimes[QStringLiteral("Unit A")] = DisconnectTime{At(0), 120 * 60000.0};
    }
    NotifyDisconnectedUnits(&CollectorDbLog());
    EXPECT_EQ(LogCount(QStringLiteral("Err sending message")), 1);
    std::lock_guard lock(DisconnectTimesLock);
    EXPECT_EQ(DisconnectTimes[QStringLiteral("Unit A")].duration, 0.0);
}

TEST_F(Notices, TheSizeNoticeGoesOnceAtTheLimitUntilTheWorkerStartsAgain) {
    MakeUnitFile({{1}});
    auto sized = std::make_unique<SizedDb>(&g_DbLog);
    ASSERT_TRUE(sized->SetDatabaseFile(m_File.path));
    // The reference keeps the derived type at hand, since sizeMB is still set after ownership has
    // gone to m_Db. Moving the pointer leaves the object where it is.
    SizedDb& db = *sized;
    // CollectorDb and the log are pointed at the new object first, because the move into m_Db
    // destroys the one held there until then.
    CollectorDb.store(sized.get());
    SetDatabaseLog(sized.get());
    m_Db = std::move(sized);
    StartAlarmMailer();
    const QString name = db.GetName();
    g_Worker.MaxDbSizeMB = 100;

    // sizeMB is still -1, so this check fails. It is logged and does not use up the notice: the
    // checks below still work.
    CheckDbSizeNotice(&CollectorDbLog());
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Err Checking DB Size")), 1);
    db.sizeMB = 99;
    CheckDbSizeNotice(&CollectorDbLog());
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : DB Size : 99MB")), 1);
    // Reaching the limit is enough: 100 of 100 sends the mail, while 99 was just logged.
    db.sizeMB = 100;
    CheckDbSizeNotice(&CollectorDbLog());
    const QStringList lines = LogLines();
    const qsizetype at =
        lines.indexOf(QStringLiteral("DbThread : Sending email with info about reached DB size(100 > 100)"));
    ASSERT_GE(at, 0);
    EXPECT_EQ(lines.mid(at + 1, 2), QStringList({QStringLiteral("Message was sent..."),
                                                 QStringLiteral("Disable further notification...")}));
    ASSERT_EQ(Mails().size(), 1u);
    EXPECT_EQ(
        Mails()[0],
        std::make_pair(QStringLiteral("QuelmOnline DB Notification (%1)").arg(name),
                       QStringLiteral("Database %1(100 MB) reached maximal defined size 100 MB").arg(name)));
    // Once the mail is out, a check does not even log: neither the size of 500 nor the failed read
    // may add a line.
    const int before = int(LogLines().size());
    db.sizeMB = 500;
    CheckDbSizeNotice(&CollectorDbLog());
    db.sizeMB = -1;
    CheckDbSizeNotice(&CollectorDbLog());
    EXPECT_EQ(int(LogLines().size()), before);
    EXPECT_EQ(Mails().size(), 1u);

    // The worker's start takes the limit again, and the first save checks it.
    WriteKx("NtfMaxDbSizeMB", 400);
    db.sizeMB = 500;
    g_UserGlobalSettings.Transfer = 3600;
    StartWorker();
    ASSERT_TRUE(
        WaitForLog(QStringLiteral("DbThread : Sending email with info about reached DB size(500 > 400)")));
    // Stopped before counting, so that the worker can add no further line or mail in between.
    ASSERT_TRUE(StopWorker());
    EXPECT_EQ(LogCount(QStringLiteral("DbThread : Sending email with info about reached DB size(500 > 400)")),
              1);
    EXPECT_EQ(Mails().size(), 2u);
}

TEST_F(Notices, TheWorkerSendsTheStartMailAndMailsTheAlarmsItsUnitsFile) {
    const QString body = QStringLiteral(
        "Email notification will be send once the limit values will be exceeded. This feature can be "
        "disabled in global settings under Email tab. Data collection has to be stopped. ");
    // Checks the literal itself, so that a slip where its pieces join shows here and not as a mail
    // that differs.
    ASSERT_EQ(body.size(), 172);
    MakeUnitFile({{1}});
    // Set before the worker starts, so that the first save already files an alarm.
    Script(1).fileAlarms = 1;
    g_UserGlobalSettings.NtfStartKX = 1;
    g_UserGlobalSettings.NtfLimByEmail = 1;
    g_UserGlobalSettings.Transfer = 3600;
    StartWorker();
    TransferUntilSaved();
    ASSERT_TRUE(WaitForLog(QStringLiteral("The notification was sent to the email.")))
        << LogLines().join(QStringLiteral("\n")).toStdString();
    ASSERT_TRUE(StopWorker());
    const auto mails = Mails();
    // The order is fixed as well: the start mail leaves before a unit has saved and filed its
    // alarm.
    ASSERT_EQ(mails.size(), 2u);
    EXPECT_EQ(mails[0],
              std::make_pair(QStringLiteral("Start of data collection [DB: %1]").arg(m_Db->GetName()), body));
    EXPECT_EQ(mails[1].first, QStringLiteral("Limits exceeded"));
    // The table of the record the unit filed while saving.
    const QString& alarm = mails[1].second;
    EXPECT_TRUE(alarm.startsWith(QLatin1String("<!DOCTYPE html>\n"))) << alarm.toStdString();
    EXPECT_TRUE(
        alarm.contains(QLatin1String("<td>7.5 mm/s</td>\n<td><span class=\"circle\" "
                                     "style=\"background-color: #ff0000;\"></span> &nbsp;Alert</td>")))
        << alarm.toStdString();
}

TEST_F(Notices, ALastingMailerFaultIsLoggedOnceNotAtEveryPass) {
    struct Case {
        const char* name;
        bool stopServer;
        QString password;
        QString text;
    };
    const std::vector<Case> cases = {
        {"server gone", true, QString(),
         QStringLiteral("Failed to send e-mail. Can't connect to the server or the setting is incorrect.")},
        {"password undecodable", false, QStringLiteral("not a stored form"),
         QStringLiteral("An error occurred while sending the notification.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a database file of its own, named after it with underscores for blanks:
        // "server gone" becomes server_gone.
        MakeUnitFile({{1}}, QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('_')));
        Script(1).fileAlarms = 1;
        g_UserGlobalSettings.NtfLimByEmail = 1;
        g_UserGlobalSettings.SmtpPswdHash = c.password;
        g_UserGlobalSettings.Transfer = 3600;
        // Nothing starts the server again, so the second case runs without it too. Its different
        // text shows that the password fails before the connection matters.
        if (c.stopServer)
            server.Stop();
        StartWorker();
        TransferUntilSaved();
        ASSERT_TRUE(WaitForLog(c.text));
        // Many passes of the waiting loop.
        ASSERT_TRUE(WaitUntil([this] { return StatusMember("state") == QLatin1String("waiting"); }, 5000));
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        ASSERT_TRUE(StopWorker());
        // The fault lasted through the whole wait, so a mailer that logged it at each pass would
        // give a higher count. The two cases expect different texts, so neither adds to the
        // other's count.
        EXPECT_EQ(LogCount(c.text), 1);
        // The next case makes a new file and object. This one is closed after the worker that used
        // it has ended.
        CollectorDb.load()->CloseDatabase();
    }
}

} // namespace
