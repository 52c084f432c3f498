// A console's stop that meets a collector between two registrations, or a start that has not
// got its process yet: the collector is stopped in order, never killed with what it holds, and
// never left running.
#include "service/ServiceHarness.h"

#include "core/IniProfile.h"

#include <csignal>

using servicetest::Console;
using servicetest::CountRecords;
using servicetest::CountRecordsWithin;
using servicetest::Listed;
using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

// Listed running with its process and answering over its link.
pid_t WaitUntilRunning(ServiceRoot& root, const std::string& db) {
    pid_t pid = 0;
    WaitUntil(
        [&] {
            const DbListEntry entry = Listed(root.port(), db);
            pid = entry.state == "running" ? static_cast<pid_t>(entry.pid) : 0;
            Console console(root.port());
            return pid > 0 && console.Send(QStringLiteral("dbinfo"), QString::fromStdString(db)).IsResultOk();
        },
        8000);
    return pid;
}

// The stop asked of pid reached it over its link and it ended by itself.
void ExpectStoppedInOrder(ServiceRoot& root, const QString& db, pid_t pid) {
    EXPECT_EQ(CountRecordsWithin(db, "req STOP", 1, 12000), 1);
    const QString ended = QStringLiteral("DB %1 process %2 ended").arg(db).arg(pid);
    ASSERT_TRUE(root.WaitForLog(ended, 12000)) << root.LogText().toStdString();
    const QString log = root.LogText();
    EXPECT_TRUE(log.contains(QStringLiteral("DB %1 successfully stopped").arg(db))) << log.toStdString();
    EXPECT_TRUE(log.contains(ended + QStringLiteral(" with exit code 0"))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("DB %1 Cant send command").arg(db))) << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("DB %1 Terminating process").arg(db))) << log.toStdString();
    EXPECT_FALSE(log.contains(ended + QStringLiteral(" by signal"))) << log.toStdString();
    EXPECT_EQ(GetIniString(GetDbIniPath(), db, QStringLiteral("Mode"), QString()), QStringLiteral("stopped"));
}

// "dbcrash" has the collector close its link and register again 800 ms later; the stop that
// follows its answer at once waits for that registration.
TEST(StopWhileRegistering, AStopRightAfterADbCrashStopsTheCollectorOnceItRegistersAgain) {
    ServiceRoot root;
    root.WriteIni();
    SetBehaviour(QStringLiteral("Plant"), "crashdelayms=800\n");
    WriteDbIni("[Plant]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    const pid_t pid = WaitUntilRunning(root, "Plant");
    ASSERT_GT(pid, 0) << root.LogText().toStdString();
    const int registrations = root.CountLog(QStringLiteral(" - kx:Plant"));
    Console console(root.port());
    ASSERT_TRUE(console.Send(QStringLiteral("dbcrash"), QStringLiteral("Plant")).IsResultOk());
    EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Plant")).IsResultOk());
    ExpectStoppedInOrder(root, QStringLiteral("Plant"), pid);
    EXPECT_GT(root.CountLog(QStringLiteral(" - kx:Plant")), registrations);
    EXPECT_EQ(CountRecords(QStringLiteral("Plant"), "args|"), 1);
}

// A collector that crashed (SIGKILL) is started again by the watchdog; the new one, which
// registers 1.5 s after its start, is stopped as soon as it shows: the link of the one that
// crashed is none of its own.
TEST(StopWhileRegistering, AStopOfTheWatchdogsNewCollectorAfterACrashWaitsForItsRegistration) {
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDMaxStartTimeOutSec=1\n");
    SetBehaviour(QStringLiteral("Crashy"), "");
    WriteDbIni("[Crashy]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    const pid_t first = WaitUntilRunning(root, "Crashy");
    ASSERT_GT(first, 0) << root.LogText().toStdString();
    SetBehaviour(QStringLiteral("Crashy"), "registerdelayms=1500\n");
    ASSERT_EQ(::kill(first, SIGKILL), 0);
    ASSERT_TRUE(WaitUntil([&] { return CountRecords(QStringLiteral("Crashy"), "args|") == 2; }, 8000))
        << root.LogText().toStdString();
    std::vector<pid_t> pids;
    ASSERT_TRUE(WaitUntil(
        [&] {
            pids = root.CollectorPids();
            return pids.size() == 1 && pids[0] != first;
        },
        3000));
    {
        Console console(root.port());
        EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Crashy")).IsResultOk());
    }
    ExpectStoppedInOrder(root, QStringLiteral("Crashy"), pids[0]);
    QThread::msleep(1500);
    EXPECT_EQ(CountRecords(QStringLiteral("Crashy"), "args|"), 2);
    EXPECT_TRUE(root.CollectorPids().empty());
}

// The start is held after its answer, before it has its process; a stop then comes and is
// answered. The start lets go: no collector runs, and the record stays stopped.
TEST(StopWhileRegistering, AStopDuringAStartIsNotLost) {
    ServiceRoot root;
    root.WriteIni();
    const QString gate = root.path() + QStringLiteral("/start.gate");
    ASSERT_TRUE(testsupport::WriteBytes(gate, "held"));
    root.SetEnvironment(QStringLiteral("ORVEX_SERVICE_START_GATE"), gate);
    SetBehaviour(QStringLiteral("Held"), "");
    WriteDbIni("[Held]\nMode=stopped\n");
    ASSERT_TRUE(root.StartAndListen());
    Console console(root.port());
    ASSERT_TRUE(console.Send(QStringLiteral("start"), QStringLiteral("Held")).IsResultOk());
    ServiceMessage stop = console.Send(QStringLiteral("stop"), QStringLiteral("Held"));
    EXPECT_TRUE(stop.IsResultOk());
    EXPECT_EQ(stop.Get("result_info"), QStringLiteral("db:'Held' stopping"));
    ASSERT_TRUE(QFile::remove(gate));
    EXPECT_TRUE(root.WaitForLog(QStringLiteral("DB Held stopped before its start"), 8000))
        << root.LogText().toStdString();
    // Watchdog rounds later nothing was started, and the record is as the stop left it.
    QThread::msleep(2500);
    EXPECT_EQ(CountRecords(QStringLiteral("Held"), "args|"), 0);
    EXPECT_TRUE(root.CollectorPids().empty());
    const DbListEntry entry = Listed(root.port(), "Held");
    EXPECT_EQ(entry.state, "stopped");
    EXPECT_EQ(entry.mode, "stopped");
    EXPECT_EQ(GetIniString(GetDbIniPath(), QStringLiteral("Held"), QStringLiteral("Mode"), QString()),
              QStringLiteral("stopped"));
}

} // namespace
