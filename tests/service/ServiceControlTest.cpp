#include "service/ServiceHarness.h"

#include "core/IniProfile.h"
#include "platform/ServiceManager.h"
#include "service/Watchdog.h"

#include <QFileInfo>

#include <csignal>

using servicetest::CollectorRecords;
using servicetest::Console;
using servicetest::CountRecords;
using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

std::map<std::string, DbListEntry> List(Console& console) {
    std::map<std::string, DbListEntry> entries;
    for (DbListEntry& entry : ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8()))
        entries[entry.name] = entry;
    return entries;
}

QString Mode(const char* db) {
    return GetIniString(GetDbIniPath(), QString::fromUtf8(db), QStringLiteral("Mode"), QString());
}

bool Alive(pid_t pid) {
    return ::kill(pid, 0) == 0 && [&] {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        return stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
    }();
}

} // namespace

TEST(ServiceControlTest, StopOfASilentCollectorTerminatesIt) {
    ServiceRoot root;
    root.WriteIni();
    SetBehaviour(QStringLiteral("Mute"), "");
    WriteDbIni("[Mute]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Mute"), 5000));
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);
    SetBehaviour(QStringLiteral("Mute"), "silent=1\n");
    Console console(root.port());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Mute")).IsResultOk());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("DB Mute Process successfully terminated"), 15000));
    EXPECT_GE(timer.elapsed(), 9500);
    EXPECT_TRUE(root.LogText().contains(QStringLiteral("DB Mute Cant send command - ")));
    EXPECT_TRUE(WaitUntil([&] { return !Alive(pids[0]); }, 2000));
    // Meanwhile other exchanges are not held up for ever: the hub still answers.
    EXPECT_TRUE(console.Send(QStringLiteral("help")).IsResultOk());
    EXPECT_EQ(Mode("Mute"), QStringLiteral("stopped"));
}

TEST(ServiceControlTest, ServiceStopKeepsCollectorsForTheNextRun) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDStopSec=2\n");
    // The stop waits for the collectors' own stop time-out and a margin of 4 s: 5 s.
    root.WriteCollectorStopTout(1);
    root.KeepErrors();
    SetBehaviour(QStringLiteral("Good"), "");
    SetBehaviour(QStringLiteral("Stubborn"), "ignorestop=1\n");
    WriteDbIni("[Good]\nMode=start\n[Stubborn]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Good"), 5000));
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Stubborn"), 5000));
    // The hub logs a registration before it attaches the process: wait until both are listed
    // running with their processes.
    pid_t stubborn = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Console console(root.port());
            std::map<std::string, DbListEntry> list = List(console);
            stubborn = static_cast<pid_t>(list["Stubborn"].pid);
            return stubborn > 0 && Alive(stubborn) && list["Good"].pid > 0 &&
                   list["Stubborn"].state == "running" && list["Good"].state == "running";
        },
        5000));
    // SIGHUP changes nothing, once the service has taken it.
    const auto hangUpPending = [&] {
        for (const QByteArray& line :
             testsupport::ReadBytes(QStringLiteral("/proc/%1/status").arg(root.pid())).split('\n'))
            if (line.startsWith("ShdPnd:"))
                return (line.mid(7).trimmed().toULongLong(nullptr, 16) & (1ull << (SIGHUP - 1))) != 0;
        return false;
    };
    ::kill(static_cast<pid_t>(root.pid()), SIGHUP);
    EXPECT_TRUE(WaitUntil([&] { return !hangUpPending(); }, 10000));
    {
        Console console(root.port());
        EXPECT_TRUE(console.ok());
    }
    WriteDbIni("[Good]\nMode=stopped\n[Stubborn]\nMode=stopped\n");
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(root.Stop(), 0);
    // The stop waits for the stubborn collector as long as its own stop may take, not for ever,
    // and then ends it: none is left behind holding its database. The bound leaves room for a
    // loaded machine.
    EXPECT_GE(timer.elapsed(), 4500);
    EXPECT_LT(timer.elapsed(), 11000);
    EXPECT_FALSE(Alive(stubborn));
    EXPECT_EQ(Mode("Good"), QStringLiteral("continue"));
    EXPECT_EQ(Mode("Stubborn"), QStringLiteral("continue"));
    EXPECT_EQ(servicetest::CountRecordsWithin(QStringLiteral("Good"), "req STOP", 1, 2000), 1);
    EXPECT_EQ(servicetest::CountRecordsWithin(QStringLiteral("Stubborn"), "req STOP", 1, 2000), 1);
    const QString forced =
        QStringLiteral("DB Stubborn did not end within 5 sec of the stop - ended by force");
    EXPECT_TRUE(root.LogText().contains(forced)) << root.LogText().toStdString();
    EXPECT_TRUE(root.ErrorText().contains(QStringLiteral("Stornet_Service: ") + forced))
        << root.ErrorText().toStdString();
    EXPECT_TRUE(
        root.LogText().contains(QStringLiteral("DB Stubborn process %1 ended by signal 9").arg(stubborn)));
    const QStringList lines = root.LogText().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral(" - Kx Service Stopped")));
    EXPECT_FALSE(root.LogText().contains(QStringLiteral("DB process were stopped")));
}

// A collector whose stop takes longer than "WDStopSec" (a last save on a full disk): the service
// ends only after it, with what the collector wrote on its way out on the service's standard
// error and in its log, and the collector's exit code logged.
TEST(ServiceControlTest, ServiceStopWaitsForTheCollectorsOwnStopAndTellsWhatItGaveUp) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDStopSec=1\n");
    root.WriteCollectorStopTout(4);
    root.KeepErrors();
    const QByteArray lost = "Stornet: DB 'Slow': Stop - 22662 queued values could not be saved";
    SetBehaviour(QStringLiteral("Slow"), "stopdelay=3\nstopexit=3\nstoperr=" + lost + "\n");
    WriteDbIni("[Slow]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    // Registered, not only started: a collector that has not connected yet cannot be asked to
    // stop, and the service ends it at once.
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Slow"), 5000));
    pid_t slow = 0;
    ASSERT_TRUE(WaitUntil(
        [&] {
            Console console(root.port());
            slow = static_cast<pid_t>(List(console)["Slow"].pid);
            return slow > 0 && Alive(slow) && root.CountLog(QStringLiteral("Started PID:")) == 1;
        },
        5000));
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(root.Stop(), 0);
    EXPECT_GE(timer.elapsed(), 2500);
    EXPECT_FALSE(Alive(slow)) << "the collector outlived the service";
    EXPECT_TRUE(root.ErrorText().contains(QString::fromUtf8(lost))) << root.ErrorText().toStdString();
    const QString log = root.LogText();
    // The relay of the collector's last line and the stop's check of its end run on threads of
    // their own: either may log first, both before the service's end.
    EXPECT_TRUE(servicetest::InOrder(
        log, {QStringLiteral("DB Slow - ") + QString::fromUtf8(lost), QStringLiteral("Kx Service Stopped")}))
        << log.toStdString();
    EXPECT_TRUE(servicetest::InOrder(
        log, {QStringLiteral("DB process were stopped"), QStringLiteral("Kx Service Stopped")}))
        << log.toStdString();
    EXPECT_TRUE(log.contains(
        QStringLiteral("DB Slow process %1 ended with exit code 3 - values were given up").arg(slow)))
        << log.toStdString();
}

// Two collectors that write to standard error at once as they stop: every line the service
// relays names the database of the collector that wrote it, on its standard error and in its log.
TEST(ServiceControlTest, RelayedErrorLinesOfCollectorsStoppingAtOnceNameTheirDatabase) {
    ServiceRoot root;
    root.WriteIni();
    root.KeepErrors();
    constexpr int kLines = 300;
    const QStringList names{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    QByteArray list;
    for (const QString& name : names) {
        SetBehaviour(name, "stoperr=" + name.toUtf8() + " log lines could not be written\nstoperrlines=" +
                               QByteArray::number(kLines) + "\n");
        list += "[" + name.toUtf8() + "]\nMode=continue\n";
    }
    WriteDbIni(list);
    ASSERT_TRUE(root.StartAndListen());
    for (const QString& name : names)
        ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:") + name, 5000));
    EXPECT_EQ(root.Stop(), 0);

    const QString errors = root.ErrorText();
    const QString log = root.LogText();
    QMap<QString, int> relayed;
    QStringList unnamed;
    for (const QString& line : errors.split(u'\n')) {
        if (!line.contains(QStringLiteral(" log lines could not be written")))
            continue;
        // "DB <db> - <the collector's line>", and the line is that collector's own.
        const QString name = line.section(u' ', 1, 1);
        if (names.contains(name) &&
            line.startsWith(QStringLiteral("DB ") + name + QStringLiteral(" - ") + name +
                            QStringLiteral(" log lines could not be written ")))
            ++relayed[name];
        else
            unnamed << line;
    }
    EXPECT_TRUE(unnamed.isEmpty()) << unnamed.size() << " lines without their database, the first: "
                                   << unnamed.value(0).toStdString();
    for (const QString& name : names) {
        EXPECT_EQ(relayed.value(name), kLines) << name.toStdString();
        EXPECT_EQ(log.count(QStringLiteral("DB ") + name + QStringLiteral(" - ") + name +
                            QStringLiteral(" log lines could not be written ")),
                  kLines)
            << name.toStdString();
    }
}

// A collector stopped from the console while the service runs on is reaped: no zombie child
// stays, and its exit code is in the log.
TEST(ServiceControlTest, StoppedCollectorIsReapedAndItsExitCodeLogged) {
    ServiceRoot root;
    root.WriteIni();
    WriteDbIni("[Line]\nMode=stopped\n");
    SetBehaviour(QStringLiteral("Line"), "");
    ASSERT_TRUE(root.StartAndListen());
    Console console(root.port());
    struct Case {
        const char* behaviour;
        const char* ending;
    } cases[] = {{"", "ended with exit code 0"},
                 {"stopexit=3\n", "ended with exit code 3 - values were given up"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ending);
        SetBehaviour(QStringLiteral("Line"), c.behaviour);
        // Registered anew, and listed with its process.
        const int registrations = root.CountLog(QStringLiteral(" - kx:Line"));
        ASSERT_TRUE(console.Send(QStringLiteral("start"), QStringLiteral("Line")).IsResultOk());
        pid_t pid = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                pid = static_cast<pid_t>(List(console)["Line"].pid);
                return root.CountLog(QStringLiteral(" - kx:Line")) > registrations && pid > 0 &&
                       root.LogText().contains(QStringLiteral("Started PID:%1 ").arg(pid));
            },
            10000));
        ASSERT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Line")).IsResultOk());
        const QString ended =
            QStringLiteral("DB Line process %1 %2").arg(pid).arg(QString::fromUtf8(c.ending));
        EXPECT_TRUE(root.WaitForLog(ended, 10000)) << root.LogText().toStdString();
        // Gone from the process table, not a zombie of the service that still runs.
        EXPECT_TRUE(WaitUntil([&] { return !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid)); }, 2000))
            << testsupport::ReadBytes(QStringLiteral("/proc/%1/stat").arg(pid)).toStdString();
        EXPECT_EQ(root.process().state(), QProcess::Running);
    }
}

// A collector that ends unasked, by a signal or by its own stop on SIGTERM, is listed at once as
// one the watchdog is to start again, without its process: the watchdog's next start comes only
// within its limits, here a minute after the first.
TEST(ServiceControlTest, ACollectorEndedByASignalIsListedAsNotRunningAtOnce) {
    const struct {
        const char* name;
        int signal;
        QByteArray behaviour;
        const char* ending;
    } cases[] = {
        {"killed", SIGKILL, "", "ended by signal 9"},
        {"terminated", SIGTERM, "", "ended by signal 15"},
        // It tells the service that it stops, and the service follows it to its end.
        {"its own stop", SIGTERM, "selfstopms=2500\n", "ended with exit code 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServiceRoot root;
        root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=60\n");
        SetBehaviour(QStringLiteral("Ends"), c.behaviour);
        WriteDbIni("[Ends]\nMode=continue\n");
        const int earlier = CountRecords(QStringLiteral("Ends"), "args");
        ASSERT_TRUE(root.StartAndListen());
        ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Ends"), 10000));
        Console console(root.port());
        pid_t pid = 0;
        ASSERT_TRUE(WaitUntil(
            [&] {
                const DbListEntry entry = List(console)["Ends"];
                pid = static_cast<pid_t>(entry.pid);
                return entry.state == "running" && pid > 0 && Alive(pid);
            },
            10000));
        ASSERT_EQ(::kill(pid, c.signal), 0);
        const QString ended = QStringLiteral("DB Ends process %1 %2").arg(pid).arg(QLatin1String(c.ending));
        ASSERT_TRUE(root.WaitForLog(ended, 10000)) << root.LogText().toStdString();
        const DbListEntry listed = servicetest::ListedWhen(root.port(), "Ends", "rqstart", 3000);
        EXPECT_EQ(listed.state, "rqstart");
        EXPECT_EQ(listed.pid, 0);
        EXPECT_EQ(console.Send(QStringLiteral("dbinfo"), QStringLiteral("Ends")).Get("result_info"),
                  QStringLiteral("not running"));
        EXPECT_EQ(CountRecords(QStringLiteral("Ends"), "args"), earlier + 1);
        EXPECT_EQ(root.Stop(), 0);
    }
}

TEST(ServiceControlTest, NewServiceAttachesRunningCollectors) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=3\nWDLoopTimeoutSec=1\n");
    SetBehaviour(QStringLiteral("A"), "");
    SetBehaviour(QStringLiteral("B"), "");
    WriteDbIni("[A]\nMode=continue\n[B]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:B"), 8000));
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:A"), 8000));
    std::map<std::string, DbListEntry> before;
    {
        Console console(root.port());
        before = List(console);
    }
    root.Kill();
    const int startsBefore = root.CountLog(QStringLiteral("Starting - '"));
    // Started again at once: the collectors are still in their wait after the lost connection.
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(WaitUntil([&] { return root.CountLog(QStringLiteral("Starting wd loop")) == 2; }, 8000));
    QThread::msleep(1500);
    Console console(root.port());
    std::map<std::string, DbListEntry> after = List(console);
    EXPECT_EQ(after["A"].pid, before["A"].pid);
    EXPECT_EQ(after["B"].pid, before["B"].pid);
    EXPECT_EQ(after["A"].state, "running");
    EXPECT_EQ(root.CountLog(QStringLiteral("Starting - '")), startsBefore);
    EXPECT_EQ(root.CollectorPids().size(), 2u);
    EXPECT_EQ(CountRecords(QStringLiteral("A"), "args"), 1);
}

TEST(ServiceControlTest, SlowStopEndsBeforeTheServiceAndIsNotFollowedByASecondCollector) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDStopSec=1\n");
    SetBehaviour(QStringLiteral("Slow"), "stopdelay=4\n");
    WriteDbIni("[Slow]\nMode=continue\n");
    // The records of the data folder's earlier runs of "Slow" stay.
    const int earlier = CountRecords(QStringLiteral("Slow"), "args");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Slow"), 5000));
    EXPECT_EQ(root.Stop(), 0);
    // The service ended after its collector, so the next one starts exactly one.
    EXPECT_TRUE(root.CollectorPids().empty());
    ASSERT_TRUE(root.StartAndListen());
    EXPECT_TRUE(WaitUntil([&] { return CountRecords(QStringLiteral("Slow"), "args") == earlier + 2; }, 5000));
    QThread::msleep(1500);
    EXPECT_EQ(CountRecords(QStringLiteral("Slow"), "args"), earlier + 2);
    EXPECT_EQ(root.CollectorPids().size(), 1u);
}

TEST(ServiceControlTest, PartitionMoveRenamesTheRecord) {
    ServiceRoot root;
    root.WriteIni();
    SetBehaviour(QStringLiteral("Part1"), "");
    WriteDbIni("[Part1]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Part1"), 5000));
    SetBehaviour(QStringLiteral("Part1"), "name=Part2\n");
    Console console(root.port());
    EXPECT_TRUE(console.Send(QStringLiteral("dbcrash"), QStringLiteral("Part1")).IsResultOk());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("DB Part2 part found"), 8000));
    // The hub logs the move before it rewrites db.ini.
    EXPECT_TRUE(WaitUntil([] { return Mode("Part2") == QStringLiteral("continue"); }, 3000));
    EXPECT_EQ(Mode("Part1"), QStringLiteral("stopped"));
    std::map<std::string, DbListEntry> list = List(console);
    EXPECT_EQ(list["Part1"].state, "stopped");
    EXPECT_EQ(list["Part2"].state, "running");
    EXPECT_EQ(list["Part2"].pid, root.CollectorPids().at(0));
}

// A started collector that registers under another name at once moves the record it was
// started for, however soon its registration meets the start thread: the started database is
// left stopped and never lists the process. Many starts, as the two meet only now and then.
TEST(ServiceControlTest, StartedCollectorRegisteringUnderAnotherNameAtOnceMovesItsRecord) {
    ServiceRoot root;
    root.WriteIni();
    WriteDbIni("[Origin]\nMode=stopped\n");
    ASSERT_TRUE(root.StartAndListen());
    Console console(root.port());
    ASSERT_TRUE(console.ok());
    for (int i = 1; i <= 25; ++i) {
        const QString moved = QStringLiteral("Moved%1").arg(i);
        SCOPED_TRACE(moved.toStdString());
        SetBehaviour(QStringLiteral("Origin"), "name=" + moved.toUtf8() + "\n");
        ASSERT_TRUE(console.Send(QStringLiteral("start"), QStringLiteral("Origin")).IsResultOk());
        // Registered, and the start thread has recorded its process.
        ASSERT_TRUE(WaitUntil(
            [&] {
                return List(console)[moved.toStdString()].state == "running" &&
                       root.CountLog(QStringLiteral("Started PID:")) >= i;
            },
            10000));
        std::map<std::string, DbListEntry> list = List(console);
        const std::vector<pid_t> pids = root.CollectorPids();
        ASSERT_EQ(pids.size(), 1u);
        EXPECT_EQ(list[moved.toStdString()].pid, pids[0]);
        EXPECT_EQ(list["Origin"].state, "stopped");
        EXPECT_EQ(list["Origin"].pid, 0);
        EXPECT_TRUE(root.LogText().contains(QStringLiteral("DB %1 part found").arg(moved)));
        ASSERT_TRUE(console.Send(QStringLiteral("stop"), moved).IsResultOk());
        ASSERT_TRUE(WaitUntil([&] { return root.CollectorPids().empty(); }, 10000));
    }
}

TEST(ServiceControlTest, RegistrationsThatAreNoCollectorAreRefused) {
    ServiceRoot root;
    root.WriteIni();
    WriteDbIni("[Victim]\nMode=stopped\n");
    ASSERT_TRUE(root.StartAndListen());
    QProcess sleeper;
    sleeper.start(QStringLiteral("sleep"), {QStringLiteral("60")});
    ASSERT_TRUE(sleeper.waitForStarted());
    for (qint64 pid : {static_cast<qint64>(::getpid()), sleeper.processId()}) {
        platform::SocketHandle socket = platform::kInvalidSocket;
        ASSERT_TRUE(ConnectServiceSocket(QStringLiteral("127.0.0.1"), root.port(), socket));
        ServiceMessage kx(QStringLiteral("kx"));
        kx["db"] = QStringLiteral("Victim");
        kx["pid"] = QString::number(pid);
        kx["mode"] = QStringLiteral("continue");
        ASSERT_TRUE(SendServiceMessage(socket, kx));
        EXPECT_TRUE(
            root.WaitForLog(QStringLiteral("kx:Victim, pid:%1 -- not a collector !!").arg(pid), 3000));
        char byte;
        EXPECT_EQ(::recv(socket, &byte, 1, 0), 0);
        platform::CloseSocket(socket);
    }
    Console console(root.port());
    EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Victim")).IsResultOk());
    QThread::msleep(500);
    EXPECT_EQ(sleeper.state(), QProcess::Running);
    EXPECT_EQ(List(console)["Victim"].pid, 0);
    sleeper.kill();
    sleeper.waitForFinished();

    // A collector started by hand for an unknown database is adopted.
    SetBehaviour(QStringLiteral("ByHand"), "");
    QProcess collector;
    collector.start(root.collector(), {QStringLiteral("-DB:ByHand"), QStringLiteral("-MODE:start")});
    ASSERT_TRUE(collector.waitForStarted());
    ASSERT_TRUE(root.WaitForLog(
        QStringLiteral("kx:ByHand, pid:%1, mode:start -- DB added").arg(collector.processId()), 5000));
    EXPECT_EQ(List(console)["ByHand"].pid, collector.processId());
    // The mode is saved after the adoption is logged.
    EXPECT_TRUE(WaitUntil([] { return Mode("ByHand") == QStringLiteral("start"); }, 5000))
        << Mode("ByHand").toStdString();
    collector.kill();
    collector.waitForFinished();
}

TEST(ServiceControlTest, CrashAndInvalidNamesAreRefused) {
    ServiceRoot root;
    root.WriteIni();
    const QByteArray dbIni = "[Plain]\nMode=stopped\n[Other]\nMode=continue\n";
    WriteDbIni(dbIni);
    SetBehaviour(QStringLiteral("Other"), "");
    ASSERT_TRUE(root.StartAndListen());
    for (const char* command : {"crash", "crash;"}) {
        Console console(root.port());
        ServiceMessage reply = console.Send(QString::fromLatin1(command));
        EXPECT_FALSE(console.lastOk());
    }
    EXPECT_EQ(root.CountLog(QStringLiteral("crash refused")), 2);
    Console console(root.port());
    EXPECT_TRUE(console.Send(QStringLiteral("help")).IsResultOk());

    const QString names[] = {QStringLiteral("a]\n[Other"), QStringLiteral("x\r\nMode=start"),
                             QStringLiteral(" Other"),     QStringLiteral("Other "),
                             QStringLiteral("[Plain]"),    QString::fromUtf16(u"nul\0x", 5)};
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Other"), 5000));
    const QByteArray before = testsupport::ReadBytes(GetDbIniPath());
    for (const QString& name : names) {
        ServiceMessage start = console.Send(QStringLiteral("start"), name);
        EXPECT_EQ(start.Get("result"), QStringLiteral("err"));
        EXPECT_EQ(start.Get("result_info"),
                  QStringLiteral("start db:'") + name + QStringLiteral("' invalid db name"));
    }
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), before);
    (void)dbIni;
}

TEST(ServiceControlTest, SecondServiceFaceEndsAtOnce) {
    ServiceRoot root;
    root.WriteIni();
    ASSERT_TRUE(root.StartAndListen());
    QProcess second;
    QElapsedTimer timer;
    timer.start();
    second.start(root.program(), {QStringLiteral("--service")});
    ASSERT_TRUE(second.waitForFinished(5000));
    EXPECT_LT(timer.elapsed(), 2500);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_EQ(root.CountLog(QStringLiteral("===============")), 1);
    Console console(root.port());
    EXPECT_TRUE(console.ok());
}

TEST(ServiceControlTest, FatalSignalWritesTheCrashReport) {
    ServiceRoot root;
    root.WriteIni();
    ASSERT_TRUE(root.StartAndListen());
    ::kill(static_cast<pid_t>(root.pid()), SIGSEGV);
    ASSERT_TRUE(root.process().waitForFinished(5000));
    EXPECT_EQ(root.process().exitStatus(), QProcess::CrashExit);
    int status = 0;
    (void)status;
    const QString dump = GetLogFolder() + QStringLiteral("/Stornet_Service.dmp");
    const QString log = root.LogText();
    EXPECT_TRUE(log.contains(QStringLiteral(" - App crashed :b\r\n")));
    EXPECT_TRUE(
        log.contains(QStringLiteral(" - Creating minidump file :") + dump + QStringLiteral("...\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral(" - Dump OK\r\n")));
    const QByteArray report = testsupport::ReadBytes(dump);
    EXPECT_TRUE(report.startsWith("signal 11 (SEGV)"));
    EXPECT_TRUE(report.contains("backtrace:\n"));
    EXPECT_GT(report.count('\n'), 5);
}

namespace {

// The command-line client with standard input from the given text.
struct ClientRun {
    QByteArray out;
    int exitCode = -1;
    qint64 ms = 0;
};

ClientRun RunClient(const ServiceRoot& root, const QStringList& arguments, const QByteArray& input,
                    bool closeInput = true) {
    QProcess client;
    client.start(root.program(), arguments);
    client.waitForStarted();
    client.write(input);
    if (closeInput)
        client.closeWriteChannel();
    QElapsedTimer timer;
    timer.start();
    ClientRun run;
    if (client.waitForFinished(20000))
        run.exitCode = client.exitCode();
    run.ms = timer.elapsed();
    run.out = client.readAllStandardOutput();
    return run;
}

} // namespace

TEST(ServiceClientTest, TypedCommands) {
    ServiceRoot root;
    root.WriteIni();
    WriteDbIni("[Known]\nMode=stopped\n");
    ASSERT_TRUE(root.StartAndListen());
    const QStringList port = {QStringLiteral("-port:%1").arg(root.port())};
    const QByteArray longWord(45, 'x');
    const ClientRun run = RunClient(root, port, "help dbinfo:Known a:b:c " + longWord + " dblist\n");
    EXPECT_EQ(run.exitCode, 0);
    const QByteArray malformed = "'command' or 'command:dbname' is required\r\n";
    const QByteArray expected = "CMD client\r\nCMD:RE:\r\ncmd : help\r\nresult : ok\r\ninfo : "
                                "\r\nCommandList:\r\ndbinfo\r\ndblist\r\n"
                                "downloaddatanow\r\nhelp\r\nstart\r\nstop\r\nver\r\n\r\n\r\n"
                                "\r\nCMD:RE:\r\ncmd : dbinfo\r\nresult : ok\r\ninfo : \r\nnot running\r\n\r\n"
                                "\r\nCMD:" +
                                malformed + "\r\nCMD:" + malformed + "\r\nCMD:RE:\r\ncmd : dblist\r\n";
    EXPECT_TRUE(run.out.startsWith(expected)) << run.out.toStdString();
    EXPECT_TRUE(run.out.contains("\"Known\"")) << run.out.toStdString();
    EXPECT_TRUE(run.out.endsWith("\r\nCMD:"));

    // "exit": the hub closes, the exchange fails after the closed-peer wait.
    const ClientRun exit = RunClient(root, port, "exit\n", false);
    EXPECT_EQ(exit.exitCode, 0);
    EXPECT_GE(exit.ms, 4500);
    EXPECT_TRUE(exit.out.contains("Err sending command 'exit' - ")) << exit.out.toStdString();
    EXPECT_TRUE(exit.out.contains("tout for response reached..."));

    // "-server" without a colon: an empty host.
    const ClientRun noHost = RunClient(root, {QStringLiteral("-server"), port[0]}, "");
    EXPECT_TRUE(
        noHost.out.startsWith("CMD clientErr connecting to :" + QByteArray::number(root.port()) + " - Err:"))
        << noHost.out.toStdString();
    EXPECT_EQ(noHost.exitCode, 0);
    // No log of its own.
    const QString logBefore = root.LogText();
    EXPECT_EQ(RunClient(root, port, "").exitCode, 0);
    EXPECT_FALSE(QFileInfo::exists(root.path() + QStringLiteral("/Kx_Service.log.client")));
    EXPECT_EQ(root.LogText().count(QStringLiteral("===============")), 1);
}

TEST(ServiceClientTest, ACommandAfterTheIdleTimeGoesOutOnANewConsole) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nConnectionTimeoutSec=1\n");
    ASSERT_TRUE(root.StartAndListen());
    QProcess client;
    client.start(root.program(), {QStringLiteral("-port:%1").arg(root.port())});
    ASSERT_TRUE(client.waitForStarted(5000));
    QByteArray out;
    const auto printed = [&](const QByteArray& text) {
        return WaitUntil(
            [&] {
                client.waitForReadyRead(20);
                out += client.readAllStandardOutput();
                return out.contains(text);
            },
            5000);
    };
    client.write("help\n");
    ASSERT_TRUE(printed("cmd : help")) << out.toStdString();
    // The hub ends the silent console; the typed command still gets its answer.
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("console silent for 1 s, closed"), 5000));
    client.write("ver\n");
    EXPECT_TRUE(printed("cmd : ver\r\nresult : ok")) << out.toStdString();
    EXPECT_FALSE(out.contains("Err sending command"));
    client.closeWriteChannel();
    EXPECT_TRUE(client.waitForFinished(5000));
    EXPECT_EQ(client.exitCode(), 0);
}

TEST(ServiceStandInTest, UnitFileAndDetachedStart) {
    testsupport::TempFolder units;
    testsupport::TempFolder bin;
    // A systemctl that accepts everything and reports the unit as not loaded.
    const QString systemctl = bin.file(QStringLiteral("systemctl"));
    ASSERT_TRUE(testsupport::WriteBytes(systemctl, "#!/bin/sh\nexit 0\n"));
    QFile::setPermissions(systemctl, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    platform::SystemdUserServiceManager systemd(units.path(), systemctl);
    uint32_t error = 0;
    systemd.InstallAndStart(QStringLiteral("Quelm_Kx"), QStringLiteral("/opt/x/Stornet_Service"), error);
    const QByteArray unit = testsupport::ReadBytes(units.file(QStringLiteral("Quelm_Kx.service")));
    EXPECT_TRUE(unit.contains("ExecStart=\"/opt/x/Stornet_Service\" --service\n")) << unit.toStdString();
    EXPECT_TRUE(unit.contains("\nKillMode=process\n"));
    EXPECT_TRUE(unit.contains("\nRestart=no\n"));

    // The detached form with the real service.
    ServiceRoot root;
    root.WriteIni();
    platform::PidFileServiceManager detached(platform::ServicePidFileFolder());
    ASSERT_TRUE(detached.InstallAndStart(QStringLiteral("Quelm_Kx"), root.program(), error));
    int32_t state = 0;
    ASSERT_TRUE(detached.QueryState(QStringLiteral("Quelm_Kx"), state));
    EXPECT_EQ(state, platform::SERVICE_RUNNING);
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("STARTED"), 5000));
    const QString pidPath =
        platform::ServicePidFilePath(platform::ServicePidFileFolder(), QStringLiteral("Quelm_Kx"));
    const pid_t pid = testsupport::ReadBytes(pidPath).split('\n').value(0).toInt();
    EXPECT_EQ(QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).canonicalFilePath(),
              QFileInfo(root.program()).canonicalFilePath());
    EXPECT_TRUE(testsupport::ReadBytes(QStringLiteral("/proc/%1/cmdline").arg(pid)).contains("--service"));
    ::kill(pid, SIGTERM);
    ASSERT_TRUE(WaitUntil([&] { return !detached.QueryState(QStringLiteral("Quelm_Kx"), state); }, 8000));
    // A pid file that names a live process of the same program path but no lock is no service.
    QProcess impostor;
    impostor.start(QStringLiteral("sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(impostor.waitForStarted());
    ASSERT_TRUE(testsupport::WriteBytes(
        pidPath, QByteArray::number(impostor.processId()) + "\n" +
                     QFile::encodeName(QFileInfo(QStringLiteral("/bin/sleep")).canonicalFilePath()) + "\n"));
    EXPECT_FALSE(detached.QueryState(QStringLiteral("Quelm_Kx"), state));
    impostor.kill();
    impostor.waitForFinished();
}

TEST(ServiceControlTest, PeerOfAnotherUserIsRefused) {
    if (::geteuid() != 0 || !QFileInfo::exists(QStringLiteral("/usr/bin/python3")))
        GTEST_SKIP() << "needs root (and /usr/bin/python3) to connect as another user";
    ServiceRoot root;
    root.WriteIni();
    ASSERT_TRUE(root.StartAndListen());
    // As nobody: connect, ask to become a console, print what comes back.
    const QString script = QStringLiteral("import socket\n"
                                          "s = socket.create_connection(('127.0.0.1', %1))\n"
                                          "p = b'{\"command\": \"console\"}'\n"
                                          "s.sendall(str(len(p)).encode() + b';' + p)\n"
                                          "try:\n"
                                          "    print(len(s.recv(100)))\n"
                                          "except ConnectionResetError:\n"
                                          "    print(0)\n")
                               .arg(root.port());
    QProcess client;
    client.start(QStringLiteral("setpriv"),
                 {QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                  QStringLiteral("--clear-groups"), QStringLiteral("/usr/bin/python3"), QStringLiteral("-c"),
                  script});
    ASSERT_TRUE(client.waitForFinished(10000));
    EXPECT_EQ(client.readAllStandardOutput().trimmed(), QByteArray("0"));
    EXPECT_TRUE(root.WaitForLog(QStringLiteral(" - peer of another user refused"), 2000));
    EXPECT_FALSE(root.LogText().contains(QStringLiteral(" - console")));
    Console console(root.port()); // the service's own user still gets in
    EXPECT_TRUE(console.ok());
}

// The stop's wait for the collectors stays within the unit's stop time-out, whatever the
// settings say, with room for the forced end of one still running and the service's own end;
// below that it is the longer of "WDStopSec" and the collectors' own stop.
TEST(ServiceControlTest, StopWaitEndsBeforeTheUnitsStopTimeOut) {
    const int unitSec = platform::kServiceStopTimeoutSec;
    struct Case {
        int wdStopSec;
        int collectorStopToutSec;
        int waitSec;
    } cases[] = {{5, 60, 64},
                 {1, 4, 8},
                 {30, 4, 30},
                 {0, 0, 4},
                 {-5, -5, 4},
                 {unitSec - 10, 60, unitSec - 10},
                 {unitSec + 10, 60, unitSec - 10},
                 {130, 4, unitSec - 10},
                 {1000000, 1000000, unitSec - 10},
                 {5, 1000000, unitSec - 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "WDStopSec=" << c.wdStopSec << " StopToutSec=" << c.collectorStopToutSec);
        const int wait = CollectorStopWaitSec(c.wdStopSec, c.collectorStopToutSec);
        EXPECT_EQ(wait, c.waitSec);
        // The forced end (1 s), the last relayed lines (2 s) and the end of the service.
        EXPECT_LE(wait + 3 + 5, unitSec);
    }
}

// A collector under the service comes to its forced stop, and has told what it gave up, within
// the service's wait, whatever "StopToutSec" says; one without the service keeps "StopToutSec".
TEST(ServiceControlTest, ACollectorUnderTheServiceEndsByItselfWithinTheServicesWait) {
    const int longest = kServiceLongestStopWaitSec - kCollectorForcedEndSec;
    struct Case {
        int stopToutSec;
        int underService;
    } cases[] = {
        {60, 60},          {0, 0}, {-5, -5}, {longest, longest}, {longest + 1, longest}, {180, longest},
        {1000000, longest}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "StopToutSec=" << c.stopToutSec);
        EXPECT_EQ(CollectorStopTimeoutSec(c.stopToutSec, false), c.stopToutSec);
        const int own = CollectorStopTimeoutSec(c.stopToutSec, true);
        EXPECT_EQ(own, c.underService);
        for (const int wdStopSec : {-5, 0, 5, 1000000})
            EXPECT_LE(own + kCollectorForcedEndSec, CollectorStopWaitSec(wdStopSec, c.stopToutSec))
                << "WDStopSec=" << wdStopSec;
    }
}
