// The service's standard error and the stop of a collector that has not registered yet.
#include "service/ServiceHarness.h"
#include "support/FullPipe.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include <csignal>

using servicetest::ServiceRoot;
using servicetest::SetBehaviour;
using servicetest::WaitUntil;
using servicetest::WriteDbIni;

namespace {

bool ProcessRuns(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    return ::kill(pid, 0) == 0 && stat.open(QIODevice::ReadOnly) && !stat.readAll().contains(") Z ");
}

// A stopped collector (SIGSTOP, as a debugger holds it) and the service's standard error a pipe
// that takes no line (held open by this process, never read, full from the start): SIGTERM ends
// the service after its collector's stop bound, the collector ended by force, and the lines
// standard error did not take are counted in the service's log.
TEST(ServiceErrorOutput, AStandardErrorThatTakesNoLineHoldsNeitherTheForcedEndNorTheStop) {
    // The stop's bound: StopToutSec 0 and 4 s beside it.
    constexpr int kStopWaitSec = 4;
    ServiceRoot root;
    root.WriteIni("WDWaitForRunningKxSec=0\nWDLoopTimeoutSec=1\nWDStopSec=1\n");
    root.WriteCollectorStopTout(0);
    testsupport::FullPipe pipe(root.path() + QStringLiteral("/stderr.pipe"));
    ASSERT_TRUE(pipe.full());
    root.SendErrorsTo(root.path() + QStringLiteral("/stderr.pipe"));
    SetBehaviour(QStringLiteral("Held"), "");
    WriteDbIni("[Held]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(root.WaitForLog(QStringLiteral(" - kx:Held"), 8000)) << root.LogText().toStdString();
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);
    ASSERT_EQ(::kill(pids[0], SIGSTOP), 0);

    QElapsedTimer timer;
    timer.start();
    const int code = root.Stop((kStopWaitSec + 4) * 1000);
    const qint64 ms = timer.elapsed();
    RecordProperty("signal_to_end_ms", int(ms));
    if (code == -1) {
        root.Kill();
        ::kill(pids[0], SIGKILL);
    }
    ASSERT_EQ(code, 0) << "still running after " << ms << " ms";
    // The bound, the forced end's line waited for a line's time, and the service's own end.
    EXPECT_LT(ms, kStopWaitSec * 1000 + 2000);
    EXPECT_TRUE(WaitUntil([&] { return !ProcessRuns(pids[0]); }, 2000));
    const QString log = root.LogText();
    EXPECT_TRUE(log.contains(
        QStringLiteral("DB Held did not end within %1 sec of the stop - ended by force").arg(kStopWaitSec)))
        << log.toStdString();
    const QRegularExpressionMatch lost =
        QRegularExpression(QStringLiteral(" - (\\d+) lines could not be written to standard error\r\n"))
            .match(log);
    ASSERT_TRUE(lost.hasMatch()) << log.toStdString();
    EXPECT_GE(lost.captured(1).toInt(), 1);
}

// A console's stop that comes while the collector the watchdog started has not registered yet
// (it registers once the test lets it, after the stop's answer): the collector is asked to stop
// once it has, and ends by itself, not killed before it could.
TEST(ServiceErrorOutput, AStopBeforeTheRegistrationStopsTheCollectorOnceItRegisters) {
    ServiceRoot root;
    root.WriteIni();
    const QString gate = root.path() + QStringLiteral("/register.gate");
    ASSERT_TRUE(testsupport::WriteBytes(gate, "held"));
    SetBehaviour(QStringLiteral("Late"), "registergate=" + gate.toUtf8() + "\n");
    WriteDbIni("[Late]\nMode=continue\n");
    ASSERT_TRUE(root.StartAndListen());
    ASSERT_TRUE(
        WaitUntil([&] { return servicetest::CountRecords(QStringLiteral("Late"), "args|") == 1; }, 8000));
    ASSERT_FALSE(root.LogText().contains(QStringLiteral(" - kx:Late")));
    const std::vector<pid_t> pids = root.CollectorPids();
    ASSERT_EQ(pids.size(), 1u);
    {
        servicetest::Console console(root.port());
        ASSERT_TRUE(console.ok());
        EXPECT_TRUE(console.Send(QStringLiteral("stop"), QStringLiteral("Late")).IsResultOk());
    }
    ASSERT_TRUE(QFile::remove(gate));
    EXPECT_EQ(servicetest::CountRecordsWithin(QStringLiteral("Late"), "req STOP", 1, 8000), 1);
    const QString ended = QStringLiteral("DB Late process %1 ended").arg(pids[0]);
    ASSERT_TRUE(root.WaitForLog(ended, 8000)) << root.LogText().toStdString();
    const QString log = root.LogText();
    EXPECT_FALSE(log.contains(QStringLiteral("DB Late process is not connected terminating")))
        << log.toStdString();
    EXPECT_FALSE(log.contains(QStringLiteral("DB Late process %1 ended by signal").arg(pids[0])))
        << log.toStdString();
    // Stopped it stays: the watchdog does not start it again.
    QThread::msleep(2500);
    EXPECT_EQ(servicetest::CountRecords(QStringLiteral("Late"), "args|"), 1);
    EXPECT_TRUE(root.CollectorPids().empty());
}

} // namespace
