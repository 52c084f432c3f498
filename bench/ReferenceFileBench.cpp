// 10,000 spectrum references of 3,200 lines written to a reference file, then each found and
// read back, against write() of the same record bytes and pread() of each record; the ratio
// is reported as a counter.
#include "BenchTiming.h"
#include "analyser/project/Reference.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace k220;

// Each iteration writes all references through one ReferenceFile, reads them back through a second
// one, and then does the same amount of plain file work. The parameters and values are prepared
// once, outside the clock. Both halves sit between the same two clock readings, so the counter
// covers writing and reading together. The temporary directory holds both files and lasts for the
// whole benchmark.
constexpr uint32_t ReferenceCount = 10000;
constexpr int32_t Lines = 3200;

using benchtime::Seconds;

void BM_ReferenceFile(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("references"));
    const QByteArray plainPath = QFile::encodeName(dir.filePath(QStringLiteral("plain")));
    MeasParams params = DefaultSpectrumDefinition();
    // The line count in the parameters has to agree with the number of values written with them.
    params.Set(GetMeasDefinitionLayout(4)->lines.offset, Lines);
    std::vector<double> values(Lines);
    // Multiples of 0.25 up to 799.75 are exact as float, so storing them as floats loses nothing.
    for (int32_t i = 0; i < Lines; ++i)
        values[size_t(i)] = 0.25 * i;
    const FILETIME time{};
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        {
            // This block ends the writer's life before the file is opened again for reading.
            ReferenceFile file;
            file.Create(path);
            for (uint32_t n = 0; n < ReferenceCount; ++n) {
                Stream* out = nullptr;
                // Add supplies the stream; the short circuit keeps out from being dereferenced
                // when Add fails.
                if (!file.Add(n, out) || !WriteReferenceSpectrumFloats(*out, values, time, 1.0, &params))
                    state.SkipWithError("write failed");
            }
            file.Finish();
        }
        {
            ReferenceFile file;
            file.Open(path);
            ReferenceSpectrum spectrum;
            for (uint32_t n = 0; n < ReferenceCount; ++n) {
                Stream* in = nullptr;
                // The size check makes a record that reads without error but has the wrong number
                // of lines fail the benchmark as well.
                if (!file.Find(n, in) || !spectrum.ReadFloats(*in, nullptr) ||
                    spectrum.values.size() != size_t(Lines))
                    state.SkipWithError("read failed");
                benchmark::DoNotOptimize(spectrum.values.data());
            }
        }
        auto t1 = Clock::now();
        // Baseline: the same record bytes with one write() each, then one pread() each.
        const size_t recordSize = 131 + MeasParamsBlockSize() + size_t(Lines) * 4;
        // Allocated after t1, so the buffer's setup counts towards the baseline.
        std::vector<uint8_t> record(recordSize, 0x5A);
        {
            // O_TRUNC empties the file left by the previous iteration, so each one writes from the
            // start.
            const int fd = ::open(plainPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            for (uint32_t n = 0; n < ReferenceCount; ++n)
                benchmark::DoNotOptimize(::write(fd, record.data(), recordSize));
            ::close(fd);
        }
        {
            const int fd = ::open(plainPath.constData(), O_RDONLY);
            // Records of equal size need no index: record n starts at n * recordSize.
            for (uint32_t n = 0; n < ReferenceCount; ++n)
                benchmark::DoNotOptimize(
                    ::pread(fd, record.data(), recordSize, off_t(n) * off_t(recordSize)));
            ::close(fd);
        }
        benchmark::DoNotOptimize(record.data());
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_write_pread"] = ours / baseline;
}
BENCHMARK(BM_ReferenceFile)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
