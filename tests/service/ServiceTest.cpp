/*
 * Runs the service program as a process of its own and judges it from outside: by its replies on a
 * console's socket, its log, the db.ini it rewrites, the process list and the records its
 * collectors leave. A test sets up a ServiceRoot, then the service's settings, the collectors'
 * behaviour and the database list where it needs them, and only then starts the service and
 * connects a Console to root.port(). Collectors, watchdog and service work at their own pace, so
 * effects that take time are awaited with WaitForLog, WaitUntil or ListedWhen before the plain
 * checks read them. Several tests shorten the watchdog's times to a second or two; the order of
 * starts and records they expect rests on those values.
 */
#include "service/ServiceHarness.h"

#include "platform/ServiceManager.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <sys/stat.h>

using servicetest::CollectorRecords;
using servicetest::Console;
using servicetest::CountRecords;
using servicetest::Listed;
using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

// The lines of the log without their time prefixes; each prefix is checked on the way.
QStringList LogMessages(const QString& text) {
    // Matches 27 characters at the start of a line: date, time, three digits in brackets and the
    // separator. It is static so that the pattern is compiled once for all calls.
    static const QRegularExpression prefix(QStringLiteral(R"(^\d{4}/\d\d/\d\d-\d\d:\d\d:\d\d\(\d{3}\) - )"));
    QStringList messages;
    // The text ends with a line break, so a plain split would give an empty last part; that has no
    // prefix and would fail the check.
    for (const QString& line : text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = prefix.match(line);
        EXPECT_TRUE(match.hasMatch()) << line.toStdString();
        // Without a match the captured length is 0, so the whole line is kept: the test is marked
        // failed, yet the caller still sees the odd line in its comparison.
        messages.append(line.mid(match.capturedLength()));
    }
    return messages;
}

bool ListensOn(uint16_t port) {
    const QByteArray wanted =
        QByteArray("0100007F:") + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    // After simplified() the fields of a row are its number, the local address, the remote address
    // and the state, so index 3 is the state, and 0A means listening. Rows of established
    // connections can hold the same address and port and are passed over by this check.
    for (const QByteArray& line : testsupport::ReadBytes(QStringLiteral("/proc/net/tcp")).split('\n'))
        if (line.contains(wanted) && line.simplified().split(' ').value(3) == "0A")
            return true;
    return false;
}

QString Info(const ServiceMessage& m) {
    return m.Get("result_info");
}

} // namespace

// Without service.ini the service takes its default port, not one that the root has set aside, so
// this test depends on 39997 being free on the machine and skips itself otherwise.
TEST(ServiceProgramTest, DefaultsAndStartLinesWithoutServiceIni) {
    if (servicetest::Console(39997).socket() != platform::kInvalidSocket || ListensOn(39997))
        GTEST_SKIP() << "port 39997 is taken";
    ServiceRoot root;
    ASSERT_TRUE(root.Start());
    // The log is read once below and must already hold this line, which is checked there in full.
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("Waiting 5 sec"), 5000));
    EXPECT_TRUE(ListensOn(39997));
    const QByteArray raw = testsupport::ReadBytes(root.log());
    ASSERT_TRUE(raw.startsWith("\xFF\xFE"));
    const QStringList lines = LogMessages(root.LogText());
    // The service logs its folder with links resolved, so the expected paths are built from the
    // canonical path; a linked temporary folder would otherwise make equal places compare as
    // different.
    const QString program = QFileInfo(root.program()).canonicalFilePath();
    const QString folder = QFileInfo(program).absolutePath();
    const QStringList expected = {
        QStringLiteral("==============="),
        QStringLiteral("Kx Service ver %1 running..").arg(QStringLiteral(ORVEX_VERSION_TEXT_FOR_TESTS)),
        QStringLiteral("Starting WD"),
        QStringLiteral("Cfg KxExe: %1/Stornet").arg(folder),
        QStringLiteral("Cfg IP:'localhost' PORT:39997"),
        QStringLiteral("Cfg BindIP:'127.0.0.1'"),
        QStringLiteral("Cfg WDLoopTimeoutSec:10"),
        QStringLiteral("Cfg WDMaxStarts:100"),
        QStringLiteral("Cfg WDMaxStartTimeOutSec:120"),
        QStringLiteral("Cfg WDStartRunningOKSec:60"),
        QStringLiteral("Dump:%1/Stornet_Service.dmp").arg(GetLogFolder()),
    };
    ASSERT_GE(lines.size(), expected.size());
    // Only the head of the log is compared, in order and without gaps; lines that come later may
    // vary.
    EXPECT_EQ(lines.mid(0, expected.size()), expected);
    EXPECT_TRUE(lines.contains(QStringLiteral("Waiting 5 sec for running Kx to obtain info...")));
    // The loop starts after the default wait of 5 seconds for running collectors, hence a limit
    // above that.
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("Starting wd loop (10 sec)..."), 8000));
    EXPECT_EQ(root.Stop(), 0);
    EXPECT_EQ(LogMessages(root.LogText()).last(), QStringLiteral("Kx Service Stopped"));
}

// Three runs on one log file: from an empty file, onto an existing one, and across the size limit.
// Each run is stopped before the next prepares the file, so no service holds it open while it is
// compared or replaced.
TEST(ServiceProgramTest, LogIsMarkedAppendedAndRestartedAtTenMiB) {
    ServiceRoot root;
    root.WriteIni();
    // An empty log gets the mark.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(root.log()).absolutePath()));
    ASSERT_TRUE(testsupport::WriteBytes(root.log(), QByteArray()));
    ASSERT_TRUE(root.StartAndListen());
    EXPECT_EQ(root.Stop(), 0);
    QByteArray first = testsupport::ReadBytes(root.log());
    EXPECT_TRUE(first.startsWith("\xFF\xFE"));
    EXPECT_EQ(first.count(QByteArray("\xFF\xFE", 2)), 1);
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(root.log()).constData(), &info), 0);
    // The mask drops the file type bits and leaves the permissions: the owner may write, everyone
    // may read.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    // A second run appends without a second mark.
    ASSERT_TRUE(root.StartAndListen());
    EXPECT_EQ(root.Stop(), 0);
    const QByteArray second = testsupport::ReadBytes(root.log());
    // The first run's bytes must stand unchanged at the front, which proves appending rather than
    // rewriting.
    EXPECT_TRUE(second.startsWith(first));
    // The leading two bytes are the one mark allowed, so the search starts behind them and any hit
    // is a second mark.
    EXPECT_EQ(second.mid(2).indexOf(QByteArray("\xFF\xFE", 2)), -1);
    EXPECT_EQ(root.LogText().count(QStringLiteral("===============")), 2);

    // Prefilled close to the limit: the line that crosses it is the last of that file.
    QByteArray filler = QByteArray("\xFF\xFE", 2) + QByteArray(10485700 - 2, 'a');
    // The file holds 10485700 bytes, 60 short of 10 MiB (10485760). The service's first line takes
    // 27 characters of prefix, 15 of text and 2 of line break, 88 bytes in UTF-16, and so ends
    // past the limit at 10485788.
    ASSERT_TRUE(testsupport::WriteBytes(root.log(), filler));
    ASSERT_TRUE(root.StartAndListen());
    const QByteArray fresh = testsupport::ReadBytes(root.log());
    EXPECT_TRUE(fresh.startsWith("\xFF\xFE"));
    // Far below the prefilled size, so this is a new file and not the old one with its start
    // changed.
    EXPECT_LT(fresh.size(), 100000);
    // The first line crossed it and went with the old file; the second starts the new one.
    EXPECT_FALSE(root.LogText().contains(QStringLiteral("===============")));
    EXPECT_TRUE(LogMessages(root.LogText()).value(0).startsWith(QStringLiteral("Kx Service ver")));
    EXPECT_EQ(root.Stop(), 0);
}

TEST(ServiceProgramTest, ConsoleReplies) {
    ServiceRoot root;
    root.WriteIni();
    // [General] with a capital G is not taken as a database: the list below has two entries, Known
    // and Run. Both are stopped, so no collector runs until the test asks for one.
    WriteDbIni("[General]\nMode=continue\n[Known]\nMode=stopped\n[Run]\nMode=stopped\n");
    // A collector program without the version stamp.
    ASSERT_EQ(QProcess::execute(QStringLiteral("objcopy"),
                                {QStringLiteral("--remove-section=orvex_version"), root.collector()}),
              0);
    ASSERT_TRUE(root.StartAndListen());
    Console console(root.port());
    ASSERT_TRUE(console.ok());

    ServiceMessage help = console.Send(QStringLiteral("help"));
    EXPECT_TRUE(help.IsResultOk());
    EXPECT_EQ(Info(help),
              QStringLiteral(
                  "CommandList:\r\ndbinfo\r\ndblist\r\ndownloaddatanow\r\nhelp\r\nstart\r\nstop\r\nver\r\n"));
    // The reply still carries the command it answers.
    EXPECT_EQ(help.Get("command"), QStringLiteral("help"));

    ServiceMessage ver = console.Send(QStringLiteral("ver"));
    const QString program = QFileInfo(root.program()).canonicalFilePath();
    const QString folder = QFileInfo(program).absolutePath();
    // One line for each program, path and version parted by a bar. The collector has lost its
    // stamp, so its place shows why no version could be read, and the reply as a whole still
    // comes.
    EXPECT_EQ(Info(ver).toStdString(),
              (program + QStringLiteral("|") + QStringLiteral(ORVEX_VERSION_TEXT_FOR_TESTS) +
               QStringLiteral("\r\n") + folder + QStringLiteral("/Stornet|can't get ver(61)"))
                  .toStdString());

    struct Case {
        const char* command;
        const char* db; // nullptr: no "db"
        const char* result;
        const char* info;
    };
    // Three kinds of request: without a name, with a name that db.ini lacks, and for a known
    // database whose collector does not run. The last kind is answered ok, since there is nothing
    // to refuse. "dbcrash" works although "help" does not list it, and "Help" fails because
    // command names are matched by case.
    const Case cases[] = {
        {"start", nullptr, "err", "start db name is required"},
        {"stop", nullptr, "err", "stop - db name is required"},
        {"dbinfo", nullptr, "err", "info db name is required"},
        {"downloaddatanow", nullptr, "err", "downloaddatanow - db name is required"},
        {"dbcrash", nullptr, "err", "crash db name is required"},
        {"stop", "Nope", "err", "stop db:'Nope' does not exist"},
        {"dbinfo", "Nope", "err", "info db:'Nope' does not exist"},
        {"downloaddatanow", "Nope", "err", "downloaddatanow db:'Nope' does not exist"},
        {"dbcrash", "Nope", "err", "crash db:'Nope' does not exist"},
        {"dbinfo", "Known", "ok", "not running"},
        {"downloaddatanow", "Known", "ok", "db:'Known' downloaddatanow"},
        {"dbcrash", "Known", "ok", "not running"},
        {"stop", "Known", "ok", "db:'Known' stopping"},
        {"Help", nullptr, "err", "Service: Unknown command 'Help' use 'help' to get command list"},
    };
    for (const Case& c : cases) {
        ServiceMessage message(QString::fromLatin1(c.command));
        if (c.db)
            message["db"] = QString::fromLatin1(c.db);
        // The exchange overwrites the message it was given with the reply, so the result is read
        // from the same object. All cases share one connection, which also shows that an error
        // reply does not end it.
        ASSERT_TRUE(ExchangeServiceMessage(console.socket(), message)) << c.command;
        EXPECT_EQ(message.Get("result"), QString::fromLatin1(c.result))
            << c.command << " " << (c.db ? c.db : "");
        EXPECT_EQ(Info(message), QString::fromUtf8(c.info)) << c.command << " " << (c.db ? c.db : "");
    }

    // "start" of a running database, then its list entry.
    SetBehaviour(QStringLiteral("Run"), "");
    ServiceMessage start = console.Send(QStringLiteral("start"), QStringLiteral("Run"));
    EXPECT_EQ(Info(start), QStringLiteral("start db:'Run' started"));
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("Socket %1 - kx:Run").arg(""), 0) ||
                WaitUntil([&] { return root.LogText().contains(QStringLiteral(" - kx:Run")); }, 5000));
    // A second start must not launch a second collector; the single pid found below confirms it.
    ServiceMessage again = console.Send(QStringLiteral("start"), QStringLiteral("Run"));
    EXPECT_EQ(again.Get("result"), QStringLiteral("err"));
    EXPECT_EQ(Info(again), QStringLiteral("start db:'Run' is running already"));

    const std::vector<DbListEntry> list =
        ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "Known");
    EXPECT_EQ(list[0].state, "stopped");
    EXPECT_EQ(list[0].mode, "stopped");
    EXPECT_EQ(list[0].pid, 0);
    EXPECT_EQ(list[1].name, "Run");
    EXPECT_EQ(list[1].state, "running");
    // db.ini began with Mode=stopped for Run, so the accepted start has changed the mode as well.
    EXPECT_EQ(list[1].mode, "continue");
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);
    EXPECT_EQ(list[1].pid, pids[0]);
    // Looks at the raw text, because the parser used above would not show whether the spaces
    // around the colon are kept.
    EXPECT_NE(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8().find("\"pid\" : "),
              std::string::npos);

    // "exit;" closes without a reply: the exchange runs into the closed peer.
    ServiceMessage exit = console.Send(QStringLiteral("exit;"));
    EXPECT_FALSE(console.lastOk());
    // The service sends nothing here, so this text was filled in on the console's side of the
    // exchange.
    EXPECT_TRUE(Info(exit).startsWith(QStringLiteral("tout for response reached...")));
}

TEST(ServiceProgramTest, BrokenFrameEndsOnlyItsConnection) {
    ServiceRoot root;
    root.WriteIni();
    ASSERT_TRUE(root.StartAndListen());
    Console broken(root.port());
    Console other(root.port());
    ASSERT_TRUE(broken.ok());
    ASSERT_TRUE(other.ok());
    // Sent straight to the socket, past the message functions, so that the framing itself is
    // wrong. MSG_NOSIGNAL turns a write to a closed peer into an error instead of a signal that
    // would end the test process.
    ASSERT_EQ(::send(broken.socket(), "3;abc", 5, MSG_NOSIGNAL), 5);
    EXPECT_TRUE(root.WaitForLog(QStringLiteral("Socket %1 - msg err(").arg(""), 0) ||
                WaitUntil([&] { return root.LogText().contains(QStringLiteral(" - msg err(")); }, 3000));
    char byte;
    // Blocks until the peer acts: 0 is an orderly close, while data would give 1 and a reset -1.
    EXPECT_EQ(::recv(broken.socket(), &byte, 1, 0), 0); // closed by the hub
    // This connection was open before the bad frame arrived, so it has to have survived it.
    EXPECT_TRUE(other.Send(QStringLiteral("help")).IsResultOk());
}

TEST(ServiceProgramTest, DatabaseListModes) {
    ServiceRoot root;
    // One second each for the wait before the first starts and for the watchdog's round, so that
    // restarts come within the limits used below.
    root.WriteIni("WDWaitForRunningKxSec=1\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\n");
    // In lower case [general] is a database like the others, unlike [General]. The quoted name has
    // to pass unharmed through the ini file, the collector's command line and its records. NoMode
    // has no Mode: it counts among the four prepared databases but is not started.
    WriteDbIni("[general]\nMode=continue\n[Fresh]\nMode=start\n[NoMode]\nType=1\n"
               "[Quote \"Me\" x]\nMode=continue\n");
    // Each run lasts about a second and then ends, which gives the watchdog cause for the second
    // start of Fresh.
    for (const char* db : {"general", "Fresh", "NoMode", "Quote \"Me\" x"})
        SetBehaviour(QString::fromUtf8(db), "run=1\n");
    QElapsedTimer started;
    started.start();
    ASSERT_TRUE(root.Start());
    // Each collector writes its record on its own time: wait for both before reading them.
    ASSERT_TRUE(WaitUntil(
        [] {
            return CountRecords(QStringLiteral("general"), "args") >= 1 &&
                   CountRecords(QStringLiteral("Quote \"Me\" x"), "args") >= 1;
        },
        8000))
        << root.LogText().toStdString();
    // No collector may start before the wait of one second is over; 900 ms leaves a little room
    // for timer differences. The timer runs from before the service's start, so a slow launch can
    // only lengthen it.
    EXPECT_GE(started.elapsed(), 900);
    EXPECT_EQ(CollectorRecords(QStringLiteral("general")).value(0),
              QByteArray("args|-DB:general|-MODE:continue"));
    EXPECT_EQ(CollectorRecords(QStringLiteral("Quote \"Me\" x")).value(0),
              QByteArray("args|-DB:Quote \"Me\" x|-MODE:continue"));
    // "Fresh" starts anew once, then continues.
    ASSERT_TRUE(WaitUntil([] { return CountRecords(QStringLiteral("Fresh"), "args") >= 2; }, 10000));
    // Its starts, between which the service's requests are recorded.
    QList<QByteArray> fresh;
    for (const QByteArray& line : CollectorRecords(QStringLiteral("Fresh")))
        if (line.startsWith("args"))
            fresh.append(line);
    // The wait above saw two starts and the records only grow, so both indexes exist.
    EXPECT_EQ(fresh[0], QByteArray("args|-DB:Fresh|-MODE:start"));
    EXPECT_EQ(fresh[1], QByteArray("args|-DB:Fresh|-MODE:continue"));
    EXPECT_EQ(CountRecords(QStringLiteral("NoMode"), "args"), 0);
    EXPECT_TRUE(root.LogText().contains(QStringLiteral("4 DB's prepared for running")));

    // "start" of a name that db.ini lacks is refused and leaves db.ini as it was; one that
    // db.ini has gained since the service started starts with Mode continue.
    Console console(root.port());
    SetBehaviour(QStringLiteral("Unknown"), "");
    const QByteArray list = testsupport::ReadBytes(GetDbIniPath());
    const ServiceMessage unknown = console.Send(QStringLiteral("start"), QStringLiteral("Unknown"));
    EXPECT_EQ(unknown.Get("result"), QStringLiteral("err"));
    EXPECT_EQ(Info(unknown), QStringLiteral("start db:'Unknown' does not exist"));
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()), list);
    SetBehaviour(QStringLiteral("Added"), "");
    // Added is written as stopped, so the Mode=continue read back below can only come from the
    // start command. The running service has to read db.ini again to know the name at all.
    WriteDbIni(list + "[Added]\nMode=stopped\n");
    EXPECT_TRUE(console.Send(QStringLiteral("start"), QStringLiteral("Added")).IsResultOk());
    EXPECT_EQ(GetIniString(GetDbIniPath(), QStringLiteral("Added"), QStringLiteral("Mode"), QString()),
              QStringLiteral("continue"));
    ASSERT_TRUE(WaitUntil([] { return CountRecords(QStringLiteral("Added"), "args") == 1; }, 5000));
    // "stop" of one whose collector does not run: ok, state stopped, Mode stopped.
    EXPECT_EQ(Info(console.Send(QStringLiteral("stop"), QStringLiteral("NoMode"))),
              QStringLiteral("db:'NoMode' stopping"));
    EXPECT_EQ(GetIniString(GetDbIniPath(), QStringLiteral("NoMode"), QStringLiteral("Mode"), QString()),
              QStringLiteral("stopped"));
    for (const DbListEntry& entry :
         ParseDbListDocument(console.Send(QStringLiteral("dblist")).GetResultInfoUtf8()))
        if (entry.name == "NoMode") {
            EXPECT_EQ(entry.state, "stopped");
        } else {
            EXPECT_NE(entry.name, "Unknown");
        }
    // Watchdog rounds later, no collector of the refused name has been started.
    QThread::msleep(1500);
    EXPECT_EQ(CountRecords(QStringLiteral("Unknown"), "args"), 0);
    EXPECT_EQ(testsupport::ReadBytes(GetDbIniPath()).indexOf("[Unknown]"), -1);
}

TEST(ServiceProgramTest, ForwardsToTheCollector) {
    ServiceRoot root;
    root.WriteIni();
    const QByteArray status =
        "{\"state\": \"waiting\", \"deadline_sec\": \"12\", \"last_download\": \"20261227_101010\"}";
    servicetest::SetStatus(QStringLiteral("Plant"), status);
    SetBehaviour(QStringLiteral("Plant"), "");
    WriteDbIni("[Plant]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    // Marks the collector's registration with the service; before it there is no connection over
    // which a request could be forwarded.
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Plant"), 5000));
    Console console(root.port());
    // The collector's status text must arrive at the console unchanged, with the service only
    // passing it on.
    EXPECT_EQ(Info(console.Send(QStringLiteral("dbinfo"), QStringLiteral("Plant"))),
              QString::fromUtf8(status));
    EXPECT_EQ(Info(console.Send(QStringLiteral("downloaddatanow"), QStringLiteral("Plant"))),
              QStringLiteral("db:'Plant' downloaddatanow"));
    // Read before the crash request: a higher count afterwards means that a new collector has
    // registered, so the old one ended and was started again.
    const int registrations = root.CountLog(QStringLiteral(" - kx:Plant"));
    ServiceMessage crash = console.Send(QStringLiteral("dbcrash"), QStringLiteral("Plant"));
    EXPECT_TRUE(crash.IsResultOk());
    EXPECT_FALSE(crash.Has("result_info"));
    EXPECT_TRUE(
        WaitUntil([&] { return root.CountLog(QStringLiteral(" - kx:Plant")) > registrations; }, 8000));
    // The records outlive a collector, so those read after the restart still hold the requests
    // that the crashed one received.
    const QList<QByteArray> requests = CollectorRecords(QStringLiteral("Plant"));
    EXPECT_TRUE(requests.contains("req INFO"));
    EXPECT_TRUE(requests.contains("req DOWNLOADDATANOW"));
    EXPECT_TRUE(requests.contains("req CRASH"));

    // A stop that the collector answers; INFO is then not sent any more.
    EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Plant")).IsResultOk());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("DB Plant successfully stopped"), 5000));
    // Taken once the stop is done. The dbinfo requests below are repeated many times, and an
    // unchanged count at the end shows that the service answered them all itself.
    const int infos = CountRecords(QStringLiteral("Plant"), "req INFO");
    // Stopping until the service has seen the collector's end, then not running.
    QString answer;
    EXPECT_TRUE(WaitUntil(
        [&] {
            answer = Info(console.Send(QStringLiteral("dbinfo"), QStringLiteral("Plant")));
            return answer != QLatin1String("info db:'Plant' collector is stopping");
        },
        20000));
    EXPECT_EQ(answer, QStringLiteral("not running"));
    EXPECT_EQ(CountRecords(QStringLiteral("Plant"), "req INFO"), infos);
}

// With WDMaxStarts=3 the collector is started four times: the fourth is logged as "(4)" and still
// goes ahead, and only then is the database given up. Each run ends before the 2 seconds of
// WDStartRunningOKSec, so the count is never cleared in between.
TEST(ServiceProgramTest, WatchdogLimits) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\nWDMaxStarts=3\n"
                  "WDStartRunningOKSec=2\n");
    SetBehaviour(QStringLiteral("Quits"), "exit=1\n");
    WriteDbIni("[Quits]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    // Once the watchdog gives it up it is listed stopped, and it is never started again.
    const DbListEntry listed = servicetest::ListedWhen(root.port(), "Quits", "stopped", 20000);
    EXPECT_EQ(listed.state, "stopped") << root.LogText().toStdString();
    EXPECT_EQ(listed.pid, 0);
    EXPECT_EQ(CountRecords(QStringLiteral("Quits"), "args"), 4);
    EXPECT_EQ(root.CountLog(QStringLiteral("DB Quits should be runnig - Starting it (4)")), 1);
    EXPECT_EQ(root.Stop(), 0);
}

// Traces the start count: start 1 ends early, start 2 runs for 4 seconds, longer than the 2 of
// WDStartRunningOKSec, which clears the count, and the third start is logged as "(1)" again. Three
// starts thus leave two lines with "(1)".
TEST(ServiceProgramTest, LongRunClearsTheStartCount) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\nWDMaxStarts=3\n"
                  "WDStartRunningOKSec=2\n");
    SetBehaviour(QStringLiteral("Long"), "exit=1\n");
    WriteDbIni("[Long]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(WaitUntil([] { return CountRecords(QStringLiteral("Long"), "args") >= 1; }, 5000));
    // Changed only after the first start is on record, so that this start still had the short
    // behaviour, and in time for the second one to pick up the long one.
    SetBehaviour(QStringLiteral("Long"), "run=4\n");
    // The second start runs 4 s: its count is cleared, and when it ends it is started again
    // as a first start.
    ASSERT_TRUE(root.WaitForLog(QStringLiteral("Starting it (2)"), 6000));
    ASSERT_TRUE(WaitUntil([] { return CountRecords(QStringLiteral("Long"), "args") >= 3; }, 12000));
    EXPECT_EQ(root.CountLog(QStringLiteral("DB Long should be runnig - Starting it (1)")), 2);
}

// A collector program that is missing or cannot run: the console's start answers the failure
// with its reason, the list gives it beside "starting", and the watchdog tries again at its next
// checks; once the program can run it is started and the reason goes.
TEST(ServiceProgramTest, AStartThatCannotRunIsAnsweredAndTriedAgain) {
    struct Case {
        const char* name;
        bool remove; // else its execute bit is taken away
        const char* reason;
    };
    for (const Case& c : {Case{"missing", true, "not found"}, Case{"not runnable", false, "(error 13)"}}) {
        SCOPED_TRACE(c.name);
        ServiceRoot root;
        root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=2\n");
        SetBehaviour(QStringLiteral("Db"), "");
        WriteDbIni("[Db]\nMode=stopped\n");
        if (c.remove)
            ASSERT_TRUE(QFile::remove(root.collector()));
        else
            ASSERT_TRUE(QFile::setPermissions(root.collector(), QFile::ReadOwner | QFile::WriteOwner));
        // The two cases fail at different points: a missing file is reported by name, a file
        // without its execute bit by the system's error 13, permission denied.
        const QString failure = c.remove ? QStringLiteral("File %1 was not found !!!").arg(root.collector())
                                         : QStringLiteral("Err - Starting - 13");
        ASSERT_TRUE(root.StartAndListen());

        Console console(root.port());
        // The database is stopped in db.ini, so the first failure comes from this command and not
        // from the watchdog.
        const ServiceMessage start = console.Send(QStringLiteral("start"), QStringLiteral("Db"));
        EXPECT_EQ(start.Get("result"), QStringLiteral("err"));
        EXPECT_TRUE(Info(start).startsWith(QStringLiteral("start db:'Db' not started - ")))
            << Info(start).toStdString();
        EXPECT_TRUE(start.Get("error").contains(QLatin1String(c.reason))) << start.Get("error").toStdString();
        const DbListEntry failed = Listed(root.port(), "Db");
        // A failed start does not fall back to "stopped": the database stays wanted, and the list
        // shows the reason next to that state.
        EXPECT_EQ(failed.state, "starting");
        EXPECT_NE(failed.error.find(c.reason), std::string::npos) << failed.error;

        // The watchdog's next check tries again.
        EXPECT_TRUE(WaitUntil([&] { return root.CountLog(failure) >= 2; }, 4000))
            << root.LogText().toStdString();
        // Puts a runnable program in place in both cases. The start that follows needs no further
        // command from a console.
        ASSERT_TRUE(servicetest::CopyExecutable(QStringLiteral(ORVEX_TEST_COLLECTOR), root.collector()));
        EXPECT_TRUE(WaitUntil([] { return CountRecords(QStringLiteral("Db"), "args") >= 1; }, 6000));
        // Polled, because the collector's own record can appear before the service has updated the
        // state and dropped the reason.
        EXPECT_TRUE(WaitUntil(
            [&] {
                const DbListEntry entry = Listed(root.port(), "Db");
                return entry.state == "running" && entry.error.empty();
            },
            5000));
        EXPECT_EQ(root.Stop(), 0);
    }
}

// A console's stop during the watchdog's tries of a start that cannot run leaves the database
// stopped, without the reason of the last try.
TEST(ServiceProgramTest, AStopDuringFailingStartsClearsTheReason) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\n");
    WriteDbIni("[Db]\nMode=continue\n");
    ASSERT_TRUE(QFile::remove(root.collector()));
    ASSERT_TRUE(root.StartAndListen());
    const QString failure = QStringLiteral("File %1 was not found !!!").arg(root.collector());
    // Two failures show that the watchdog is repeating its tries, so the stop below arrives in the
    // middle of them.
    ASSERT_TRUE(WaitUntil([&] { return root.CountLog(failure) >= 2; }, 10000))
        << root.LogText().toStdString();
    const DbListEntry failing = Listed(root.port(), "Db");
    EXPECT_EQ(failing.state, "starting");
    EXPECT_NE(failing.error.find("not found"), std::string::npos) << failing.error;

    Console console(root.port());
    EXPECT_EQ(Info(console.Send(QStringLiteral("stop"), QStringLiteral("Db"))),
              QStringLiteral("db:'Db' stopping"));
    const DbListEntry stopped = servicetest::ListedWhen(root.port(), "Db", "stopped", 5000);
    EXPECT_EQ(stopped.state, "stopped");
    // The reason belongs to a start that is no longer wanted, so it has to go together with the
    // state.
    EXPECT_EQ(stopped.error, "");
    EXPECT_EQ(stopped.mode, "stopped");
    EXPECT_EQ(root.Stop(), 0);
}

// A service that cannot have its port (here a listener that never answers holds it) could be
// reached by nobody: it ends at once, non-zero, naming the port, and starts no collector.
TEST(ServiceProgramTest, AServiceWhosePortIsTakenEndsAndSaysWhy) {
    ServiceRoot root;
    root.WriteIni();
    SetBehaviour(QStringLiteral("Deaf"), "");
    WriteDbIni("[Deaf]\nMode=continue\n");
    const int taken = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int one = 1;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(root.port()));
    // SO_REUSEADDR lets this socket bind although the root itself keeps hold of the port; without
    // the option the bind fails, as RootKeepsItsPortWhileNoServiceListens shows. Once it listens,
    // the service's own bind is refused with error 98, address in use.
    ASSERT_TRUE(taken >= 0 && ::setsockopt(taken, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
                ::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
                ::listen(taken, 8) == 0)
        << errno;
    // Has to come before the start, so that the error output of this process is there to read
    // afterwards.
    root.KeepErrors();
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(root.Start());
    ASSERT_TRUE(root.process().waitForFinished(5000)) << root.LogText().toStdString();
    EXPECT_LT(timer.elapsed(), 5000);
    // The exit code has a meaning only after a normal exit, so a crash is ruled out first.
    EXPECT_EQ(root.process().exitStatus(), QProcess::NormalExit);
    EXPECT_NE(root.process().exitCode(), 0);
    const QString port = QString::number(root.port());
    EXPECT_TRUE(root.ErrorText().contains(QStringLiteral("port ") + port)) << root.ErrorText().toStdString();
    EXPECT_TRUE(root.LogText().contains(QStringLiteral("Binding socket on port %1 ERROR : 98").arg(port)));
    EXPECT_TRUE(root.LogText().contains(QStringLiteral("Kx Service cannot listen on port %1").arg(port)));
    // A service that has given up must leave no pid file behind that names it as running.
    EXPECT_FALSE(QFileInfo::exists(
        platform::ServicePidFilePath(platform::ServicePidFileFolder(), QStringLiteral("Quelm_Kx"))));
    EXPECT_EQ(CountRecords(QStringLiteral("Deaf"), "args"), 0);
    ::close(taken);
    // With its port free it runs.
    ASSERT_TRUE(root.StartAndListen());
    EXPECT_TRUE(Console(root.port()).ok());
    EXPECT_EQ(root.Stop(), 0);
}

// The port of a root stays its own while no service listens on it (before the start, between
// a stop and the next start): another process's socket cannot take it from the next start.
TEST(ServiceTest, RootKeepsItsPortWhileNoServiceListens) {
    ServiceRoot root;
    root.WriteIni();
    WriteDbIni("");
    // Tries the port as an unrelated program would, without SO_REUSEADDR. The socket is closed at
    // once, so the probe itself never stands in the way of the next start.
    const auto otherTakes = [&] {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(root.port()));
        const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return bound;
    };
    // The first round probes before any start, the second between a stop and the next start, and
    // the check after the loop follows the last stop. In between, the service must still be able
    // to take the port.
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_FALSE(otherTakes());
        ASSERT_TRUE(root.StartAndListen());
        EXPECT_TRUE(Console(root.port()).ok());
        EXPECT_EQ(root.Stop(), 0);
    }
    EXPECT_FALSE(otherTakes());
}
