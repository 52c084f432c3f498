// The whole stop of a running database: a program of its own runs the stop sequence against the
// real service, which stops the test collector of that database, over a real file whose T516
// units point at simulated units that hold lock files.
#include "online/UnitSupport.h"

#include "core/IniProfile.h"
#include "core/ShellUtils.h"
#include "database/OnlineUnitList.h"
#include "platform/Utf16Le.h"
#include "service/ServiceHarness.h"

#include <QProcess>
#include <QStringList>

namespace {

class OnlineStopServiceTest : public unittest::UnitTest {};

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
    root.WriteIni();
    servicetest::SetBehaviour(name, "");
    QFile::remove(servicetest::CollectorBase(name) + QStringLiteral(".log"));
    servicetest::WriteDbIni("[" + name.toUtf8() + "]\nMode=continue\n");
    const QString probe = root.path() + QStringLiteral("/online_stop_probe");
    ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_ONLINE_STOP_PROBE), probe));
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:") + name, 20000)) << root.LogText().toStdString();
    const std::vector<pid_t> collectors = root.CollectorPids();
    ASSERT_EQ(collectors.size(), 1u);

    QProcess stop;
    stop.setProgram(probe);
    stop.setArguments({m_File.path, name});
    stop.setProcessChannelMode(QProcess::SeparateChannels);
    stop.start();
    ASSERT_TRUE(stop.waitForFinished(90000));
    ASSERT_EQ(stop.exitCode(), 0) << stop.readAllStandardError().toStdString();
    QStringList printed = QString::fromUtf8(stop.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.takeFirst(), QStringLiteral("running"));
    QStringList lines;
    QStringList notes;
    for (const QString& entry : printed) {
        if (entry.startsWith(QLatin1String("line: ")))
            lines.append(entry.mid(6));
        else
            notes.append(entry);
    }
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
