// Lines of the main program's log (WriteLogText) beside a busy process on the same core, against
// the plain way of writing them there: the same lines with their prefix, each written as UTF-16LE
// bytes with one write to a file opened for appending. The ratio is what the log adds: the file's
// lock and its size after the line, and for a line that needs the log's thread the named lock and
// the hand-off, which on a shared core waits for the busy process's turn.
// The lone case: single lines a little more than a second apart, each of which comes when the
// log's thread sleeps and has its path checked there (the hand-off a quiet program pays for
// every line), against the same single line written the plain way after the same pause. Each
// line is timed alone in wall time, the median of each side counts.
#include "BenchTiming.h"
#include "core/ProgramLog.h"
#include "platform/FdIo.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Each timed run spans many turns of the busy neighbour, so that both sides get the same share of
// the core rather than however many of its turns fall into a short run.
constexpr int kLines = 30000;
constexpr double kGoal = 2.5;

QString Message(int i) {
    return QStringLiteral("Online: unit %1 connected, %2 cells, next transfer in %3 s")
        .arg(i % 7)
        .arg(i)
        .arg(i % 60);
}

// This process and a child that only spins, both bound to the core this process runs on.
class BusyNeighbour {
public:
    BusyNeighbour() {
        cpu_set_t one;
        CPU_ZERO(&one);
        CPU_SET(::sched_getcpu(), &one);
        m_pinned = ::sched_setaffinity(0, sizeof one, &one) == 0;
        m_child = ::fork();
        if (m_child == 0)
            for (;;)
                asm volatile("" ::: "memory");
    }
    ~BusyNeighbour() {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            ::waitpid(m_child, nullptr, 0);
        }
    }
    BusyNeighbour(const BusyNeighbour&) = delete;
    BusyNeighbour& operator=(const BusyNeighbour&) = delete;
    bool ok() const { return m_pinned && m_child > 0; }

private:
    bool m_pinned = false;
    pid_t m_child = -1;
};

// The log folder lies under the home folder; read once, at the log's start. False, the run
// skipped, without the busy neighbour.
bool LogBeside(const BusyNeighbour& busy, const QTemporaryDir& home, benchmark::State& state) {
    ::setenv("HOME", QFile::encodeName(home.path()).constData(), 1);
    ::unsetenv("XDG_DATA_HOME");
    if (busy.ok())
        return true;
    state.SkipWithError("the busy neighbour could not be started on this core");
    return false;
}

void BM_ProgramLogBesideABusyProcess(benchmark::State& state) {
    QTemporaryDir home;
    const BusyNeighbour busy;
    if (!LogBeside(busy, home, state))
        return;
    // The log's thread starts here, on the same core.
    InitLog();
    const QString oursPath = GetLogFilePath();
    const QString plainPath = home.filePath(QStringLiteral("plain.log"));
    std::vector<double> ours, plain;
    for (auto _ : state) {
        QFile::remove(oursPath);
        QFile::remove(plainPath);
        // The file of the run before was removed: the log follows it at its path's next check.
        CloseLog();
        InitLog();
        const auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < kLines; ++i)
            WriteLogText(Message(i));
        const auto t1 = std::chrono::steady_clock::now();
        {
            platform::UniqueFd fd(::open(QFile::encodeName(plainPath).constData(),
                                         O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
            platform::WriteFully(fd.get(), platform::kUtf16LeBom);
            for (int i = 0; i < kLines; ++i)
                platform::WriteFully(fd.get(), platform::ToUtf16Le(CurrentLogTimePrefix() + Message(i) +
                                                                   QStringLiteral("\r\n")));
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        plain.push_back(benchtime::Seconds(t1, t2));
        if (QFileInfo(oursPath).size() != QFileInfo(plainPath).size())
            state.SkipWithError("the two files differ in size");
    }
    CloseLog();
    const double ratio = benchtime::Median(ours) / benchtime::Median(plain);
    state.counters["ours_us_per_line"] = benchtime::Median(ours) * 1e6 / kLines;
    state.counters["plain_us_per_line"] = benchtime::Median(plain) * 1e6 / kLines;
    state.counters["ratio_to_plain"] = ratio;
    state.counters["goal"] = kGoal;
    std::printf("ProgramLogBench: ratio %.3f (goal <= %.1f), %.1f us against %.1f us a line\n", ratio, kGoal,
                benchtime::Median(ours) * 1e6 / kLines, benchtime::Median(plain) * 1e6 / kLines);
}
BENCHMARK(BM_ProgramLogBesideABusyProcess)->Unit(benchmark::kMillisecond)->Iterations(5);

// Longer than the log's interval between checks of its path, so that each line needs its thread.
constexpr auto kLonePause = std::chrono::milliseconds(1100);
constexpr int kLoneLines = 7;

void BM_ProgramLogLoneLineBesideABusyProcess(benchmark::State& state) {
    QTemporaryDir home;
    const BusyNeighbour busy;
    if (!LogBeside(busy, home, state))
        return;
    CloseLog();
    InitLog();
    const QString plainPath = home.filePath(QStringLiteral("plain.log"));
    platform::UniqueFd fd(
        ::open(QFile::encodeName(plainPath).constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
    platform::WriteFully(fd.get(), platform::kUtf16LeBom);
    // The file is opened and begun by a first line, as in a program that has written before.
    WriteLogText(Message(0));
    std::vector<double> ours, plain;
    for (auto _ : state) {
        for (int i = 1; i <= kLoneLines; ++i) {
            std::this_thread::sleep_for(kLonePause);
            const auto t0 = std::chrono::steady_clock::now();
            WriteLogText(Message(i));
            const auto t1 = std::chrono::steady_clock::now();
            std::this_thread::sleep_for(kLonePause);
            const auto t2 = std::chrono::steady_clock::now();
            platform::WriteFully(
                fd.get(), platform::ToUtf16Le(CurrentLogTimePrefix() + Message(i) + QStringLiteral("\r\n")));
            const auto t3 = std::chrono::steady_clock::now();
            ours.push_back(benchtime::Seconds(t0, t1));
            plain.push_back(benchtime::Seconds(t2, t3));
        }
    }
    CloseLog();
    const double ratio = benchtime::Median(ours) / benchtime::Median(plain);
    state.counters["ours_us_per_line"] = benchtime::Median(ours) * 1e6;
    state.counters["plain_us_per_line"] = benchtime::Median(plain) * 1e6;
    state.counters["worst_us"] = *std::max_element(ours.begin(), ours.end()) * 1e6;
    state.counters["ratio_to_plain"] = ratio;
    std::printf("ProgramLogBench lone line: ratio %.1f, %.1f us against %.1f us (worst %.1f us)\n", ratio,
                benchtime::Median(ours) * 1e6, benchtime::Median(plain) * 1e6,
                *std::max_element(ours.begin(), ours.end()) * 1e6);
}
BENCHMARK(BM_ProgramLogLoneLineBesideABusyProcess)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
