// The whole stop of a running database: a program of its own runs the stop sequence against the
// real service, which stops the test collector of that database, over a real file whose T516
// units point at simulated units that hold lock files.
#include "online/UnitSupport.h"

#include "core/IniProfile.h"
#include "core/ShellUtils.h"
#include "core/texts/StrOrvexMdCom.h"
#include "database/OnlineUnitList.h"
#include "online/servicelink/ServiceLink.h"
#include "platform/Utf16Le.h"
#include "service/ServiceHarness.h"
#include "support/FrozenProcess.h"

#include <QProcess>
#include <QStringList>

namespace {

class OnlineStopServiceTest : public unittest::UnitTest {
protected:
    // The service collecting the database with the test collector, whose pid comes back, and the
    // stopping program copied beside them to probe.
    static void StartCollecting(servicetest::ServiceRoot& root, const QString& name, const QString& probe,
                                std::vector<pid_t>& collectors) {
        root.WriteIni();
        servicetest::SetBehaviour(name, "");
        QFile::remove(servicetest::CollectorBase(name) + QStringLiteral(".log"));
        servicetest::WriteDbIni("[" + name.toUtf8() + "]\nMode=continue\n");
        ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_ONLINE_STOP_PROBE), probe));
        ASSERT_TRUE(root.StartAndListen());
        ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:") + name, 20000)) << root.LogText().toStdString();
        collectors = root.CollectorPids();
        ASSERT_EQ(collectors.size(), 1u);
    }

    // The file's online mark set, the file closed for the programs to open.
    void MarkAndClose() {
        ASSERT_NE(Db()->SetOnlineLockText(kMark), 0);
        Db()->CloseDatabase();
        m_File.db.reset();
    }
    QString StoredMark() {
        return m_File.Tool(QStringLiteral("SELECT ifnull(OnlineLock,'') FROM Tbl_Info;"));
    }

    // A stop the running service takes: told done, the collector ended and the mark cleared.
    void StopTakenByTheService(servicetest::ServiceRoot& root, const QString& probe, const QString& name);

    static inline const QString kMark = QStringLiteral("locked by the collector");
};

// What the stopping program printed: its log lines and its other notes.
struct StopRun {
    QString first;
    QStringList lines;
    QStringList notes;
};

StopRun ReadStopRun(QProcess& stop) {
    StopRun run;
    QStringList printed = QString::fromUtf8(stop.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    if (!printed.isEmpty())
        run.first = printed.takeFirst();
    for (const QString& entry : printed) {
        if (entry.startsWith(QLatin1String("line: ")))
            run.lines.append(entry.mid(6));
        else
            run.notes.append(entry);
    }
    return run;
}

// The stopping program on the file and the database; mode as the program takes it.
void StartStop(QProcess& stop, const QString& probe, const QString& file, const QString& db,
               const QString& mode = QString()) {
    stop.setProgram(probe);
    stop.setArguments(mode.isEmpty() ? QStringList{file, db} : QStringList{file, db, mode});
    stop.setProcessChannelMode(QProcess::SeparateChannels);
    stop.start();
}

void OnlineStopServiceTest::StopTakenByTheService(servicetest::ServiceRoot& root, const QString& probe,
                                                  const QString& name) {
    QProcess stop;
    StartStop(stop, probe, m_File.path, name, QStringLiteral("linked"));
    ASSERT_TRUE(stop.waitForFinished(90000));
    ASSERT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
    const auto [first, lines, notes] = ReadStopRun(stop);
    EXPECT_EQ(lines.value(2), QStringLiteral("Stop: OK"));
    EXPECT_EQ(lines.value(lines.size() - 1), g_strOrvexMdCom.OnlineStopDone);
    EXPECT_EQ(notes.value(notes.size() - 1), QStringLiteral("result: 1"));
    EXPECT_TRUE(servicetest::WaitUntil([&] { return root.CollectorPids().empty(); }, 15000));
    EXPECT_EQ(StoredMark(), QString());
}

} // namespace

TEST_F(OnlineStopServiceTest, StopOfARunningDatabaseEndToEnd) {
    const QString me = GetCachedComputerName();
    const QString name = Db()->GetName();
    const QString display = Db()->GetDisplayName();
    const QString compLock = g_UserGlobalSettings.QTXCompLockFP;
    const QString dbLock = g_UserGlobalSettings.QTXDBLockFP;

    // One unit locked by this computer for this database, one by this database alone.
    sim::SimUnit second;
    sim.PutFile(compLock, platform::ToUtf16Le(me));
    sim.PutFile(dbLock, platform::ToUtf16Le(display));
    second.PutFile(dbLock, platform::ToUtf16Le(display));
    COnlineUnitList* list = Db()->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddOrUpdateUnit(QString(), QStringLiteral("Mine"), OnlineUnitType::T516, sim.Address(),
                                      1, 0, QString(), 0, QString()));
    ASSERT_TRUE(list->AddOrUpdateUnit(QString(), QStringLiteral("Rack"), OnlineUnitType::T600,
                                      second.Address(), 1, 0, QString(), 0, QString()));
    ASSERT_TRUE(list->SaveAll());
    ASSERT_NE(Db()->SetOnlineLockText(QStringLiteral("locked by the collector")), 0);
    Db()->CloseDatabase();
    m_File.db.reset();

    // The service and the collector of the database, and the stopping program beside them.
    servicetest::ServiceRoot root;
    const QString probe = root.path() + QStringLiteral("/online_stop_probe");
    std::vector<pid_t> collectors;
    ASSERT_NO_FATAL_FAILURE(StartCollecting(root, name, probe, collectors));

    QProcess stop;
    StartStop(stop, probe, m_File.path, name);
    ASSERT_TRUE(stop.waitForFinished(90000));
    ASSERT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
    const auto [first, lines, notes] = ReadStopRun(stop);
    EXPECT_EQ(first, QStringLiteral("running"));
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Checking user rights"),
                                  QStringLiteral("Checking if exist Stornet.exe"), QStringLiteral("Stop: OK"),
                                  QStringLiteral("Unlock DB"), QStringLiteral("Unlock online unit(s)"),
                                  QString(49, u'-'), QStringLiteral("Data collection has been stopped")}));
    EXPECT_EQ(notes, (QStringList{QStringLiteral("stopping"), QStringLiteral("close"), QStringLiteral("done"),
                                  QStringLiteral("result: 1")}));

    // The service stopped the collector through the protocol and keeps the database stopped.
    EXPECT_EQ(servicetest::CountRecordsWithin(name, "req STOP", 1, 10000), 1);
    EXPECT_TRUE(servicetest::WaitUntil([&] { return root.CollectorPids().empty(); }, 15000));
    EXPECT_TRUE(
        root.WaitForLog(QStringLiteral("DB ") + name + QStringLiteral(" successfully stopped"), 10000));
    EXPECT_EQ(GetIniString(GetDbIniPath(), name, QStringLiteral("Mode"), QString()),
              QStringLiteral("stopped"));

    // The file's online lock is empty, read by another program after the stopping one ended.
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Info WHERE ifnull(OnlineLock,'')<>'';")),
              QStringLiteral("0"));
    EXPECT_EQ(m_File.Tool(QStringLiteral("SELECT count(*) FROM Tbl_Info;")), QStringLiteral("1"));
    // The units lost this database's lock; this computer's lock stays.
    EXPECT_FALSE(sim.GetFile(dbLock).has_value());
    EXPECT_EQ(sim.GetFile(compLock), platform::ToUtf16Le(me));
    EXPECT_FALSE(second.GetFile(dbLock).has_value());
    EXPECT_EQ(root.Stop(), 0);
}

// A stop while the service does not answer (frozen): told as not done, the file's online mark and
// the unit's lock kept, the collector still running; once the service answers again a stop stops
// the collector and only then clears the marks.
TEST_F(OnlineStopServiceTest, AStopTheServiceDoesNotTakeKeepsTheMarksUntilOneItTakes) {
    const QString name = Db()->GetName();
    const QString dbLock = g_UserGlobalSettings.QTXDBLockFP;
    const QByteArray unitLock = platform::ToUtf16Le(Db()->GetDisplayName());
    sim.PutFile(dbLock, unitLock);
    COnlineUnitList* list = Db()->GetOnlineUnitManager();
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->AddOrUpdateUnit(QString(), QStringLiteral("Mine"), OnlineUnitType::T516, sim.Address(),
                                      1, 0, QString(), 0, QString()));
    ASSERT_TRUE(list->SaveAll());
    ASSERT_NO_FATAL_FAILURE(MarkAndClose());

    servicetest::ServiceRoot root;
    const QString probe = root.path() + QStringLiteral("/online_stop_probe");
    std::vector<pid_t> collectors;
    ASSERT_NO_FATAL_FAILURE(StartCollecting(root, name, probe, collectors));

    {
        SCOPED_TRACE("the service frozen");
        QProcess stop;
        StartStop(stop, probe, m_File.path, name, QStringLiteral("wait"));
        ASSERT_TRUE(servicetest::WaitUntil(
            [&] {
                stop.waitForReadyRead(20);
                return stop.bytesAvailable() > 0 || stop.state() != QProcess::Running;
            },
            30000));
        testsupport::FrozenProcess frozen(pid_t(root.pid()));
        ASSERT_TRUE(frozen.Freeze());
        stop.write("go\n");
        ASSERT_TRUE(stop.waitForFinished(60000));
        ASSERT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
        const auto [first, lines, notes] = ReadStopRun(stop);
        EXPECT_EQ(first, QStringLiteral("running"));
        EXPECT_EQ(
            lines,
            (QStringList{
                QStringLiteral("Checking user rights"), QStringLiteral("Checking if exist Stornet.exe"),
                QStringLiteral("the service did not answer within %1 s").arg(kServiceCommandWaitMs / 1000),
                g_strOrvexMdCom.OnlineStopNotDone}));
        EXPECT_EQ(notes, (QStringList{QStringLiteral("stopping"), QStringLiteral("close"),
                                      QStringLiteral("result: 0")}));
        // Nothing was released while the collector goes on.
        EXPECT_EQ(StoredMark(), kMark);
        EXPECT_EQ(sim.GetFile(dbLock), unitLock);
        EXPECT_EQ(root.CollectorPids(), collectors);
        EXPECT_EQ(servicetest::CountRecords(name, "req STOP"), 0);
    }

    SCOPED_TRACE("the service answers again");
    ASSERT_NO_FATAL_FAILURE(StopTakenByTheService(root, probe, name));
    EXPECT_FALSE(sim.GetFile(dbLock).has_value());
    EXPECT_EQ(root.Stop(), 0);
}

// A stop while the service is not running, after it ended with the database collecting: db.ini has
// the next service start the collector again, so the stop is told as not done and the marks stay.
// The service started again collects, and a stop it takes clears them.
TEST_F(OnlineStopServiceTest, AStopWithoutTheServiceKeepsTheMarksOfACollectorItStartsAgain) {
    const QString name = Db()->GetName();
    ASSERT_NO_FATAL_FAILURE(MarkAndClose());

    servicetest::ServiceRoot root;
    const QString probe = root.path() + QStringLiteral("/online_stop_probe");
    std::vector<pid_t> collectors;
    ASSERT_NO_FATAL_FAILURE(StartCollecting(root, name, probe, collectors));
    ASSERT_EQ(root.Stop(), 0);
    ASSERT_TRUE(servicetest::WaitUntil([&] { return root.CollectorPids().empty(); }, 15000));
    ASSERT_EQ(GetIniString(GetDbIniPath(), name, QStringLiteral("Mode"), QString()),
              QStringLiteral("continue"));

    {
        SCOPED_TRACE("no service");
        QProcess stop;
        StartStop(stop, probe, m_File.path, name, QStringLiteral("alone"));
        ASSERT_TRUE(stop.waitForFinished(60000));
        ASSERT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
        const auto [first, lines, notes] = ReadStopRun(stop);
        EXPECT_EQ(lines, (QStringList{QStringLiteral("Checking user rights"),
                                      QStringLiteral("Checking if exist Stornet.exe"),
                                      QStringLiteral("service is not connected"),
                                      g_strOrvexMdCom.OnlineStopNotDone}));
        EXPECT_EQ(notes.value(notes.size() - 1), QStringLiteral("result: 0"));
        EXPECT_EQ(StoredMark(), kMark);
    }

    SCOPED_TRACE("the service started again");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(servicetest::WaitUntil([&] { return root.CollectorPids().size() == 1; }, 20000))
        << root.LogText().toStdString();
    ASSERT_NO_FATAL_FAILURE(StopTakenByTheService(root, probe, name));
    EXPECT_EQ(root.Stop(), 0);
}
