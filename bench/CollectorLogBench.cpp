// 100,000 lines through the collector's log writer against the plain way of writing them:
// the same lines formatted with FormatString, each written as UTF-16LE bytes with one write
// to a file opened for appending. The ratio is what the writer adds: its lock, the check
// that the file is still the path's, the size check.
#include "BenchTiming.h"
#include "collector/CollectorLog.h"
#include "core/FormatString.h"
#include "platform/FdIo.h"
#include "platform/Utf16Le.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kLines = 100000;
const QString kFormat = QStringLiteral("DbThread : Unit %s(%d) saved %d values in %.3f s");
const QString kUnit = QStringLiteral("Nimbet gateway 3");

void BM_CollectorLogVsPlainAppend(benchmark::State& state) {
    QTemporaryDir dir;
    const QString oursPath = dir.filePath(QStringLiteral("Kx.log"));
    const QString plainPath = dir.filePath(QStringLiteral("plain.log"));
    std::vector<double> ours, plain;
    for (auto _ : state) {
        QFile::remove(oursPath);
        QFile::remove(plainPath);
        const auto t0 = std::chrono::steady_clock::now();
        {
            CDbErrorLogger log;
            log.SetLogFile(oursPath);
            for (int i = 0; i < kLines; ++i)
                log.LogF(kFormat, kUnit, i % 7, i, i * 0.001);
        }
        const auto t1 = std::chrono::steady_clock::now();
        {
            platform::UniqueFd fd(::open(QFile::encodeName(plainPath).constData(),
                                         O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644));
            platform::WriteFully(fd.get(), platform::kUtf16LeBom);
            for (int i = 0; i < kLines; ++i) {
                const QString line =
                    FormatString(QString(IDbError::LocalTimePrefix() + kFormat), kUnit, i % 7, i, i * 0.001) +
                    QStringLiteral("\r\n");
                platform::WriteFully(fd.get(), platform::ToUtf16Le(line));
            }
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        plain.push_back(benchtime::Seconds(t1, t2));
        if (QFileInfo(oursPath).size() != QFileInfo(plainPath).size())
            state.SkipWithError("the two files differ in size");
    }
    state.counters["ours_s"] = benchtime::Median(ours);
    state.counters["plain_s"] = benchtime::Median(plain);
    state.counters["ratio_to_plain"] = benchtime::Median(ours) / benchtime::Median(plain);
}
BENCHMARK(BM_CollectorLogVsPlainAppend)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
