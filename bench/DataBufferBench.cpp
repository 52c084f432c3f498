// The measured-data buffers against the plain file and loop operations they stand on, each
// ratio reported as a counter:
// (a) Open and SelectRecord of every record of a spectrum file of 2,000 records of 3,201 lines
//     with phases, against pread() of each record's data block into a preallocated array;
// (b) 2,000 spectra appended by AddRecord to an open data file, against write() of the same
//     bytes;
// (c) FillTrendCharacteristics of a static data file of 100,000 records, against a plain loop
//     over the index's values into preallocated arrays.
#include "BenchTiming.h"
#include "analyser/AnalyserPaths.h"
#include "analyser/buffers/DataBufferFactory.h"
#include "analyser/buffers/DataBufferScalar.h"
#include "analyser/buffers/DataBufferWave.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace k220;

constexpr int SpectrumRecords = 2000;
constexpr uint32_t Lines = 3201;
constexpr int StaticRecords = 100000;
constexpr uint32_t Number = 1;

using benchtime::Seconds;

// Builds a buffer from a definition by way of a temporary setup. The number and the definition are
// written after the default initialisation, so that the defaults cannot replace them, and the
// setup is freed only once the factory call is done with it.
std::unique_ptr<DataBuffer> BufferFor(const MeasDefinition& definition) {
    MeasSetup setup;
    InitMeasSetup(setup);
    InitDefaultMeasSetup(setup);
    setup.number = Number;
    setup.body.measurement.params = definition;
    std::unique_ptr<DataBuffer> buffer(CreateDataBufferForSetup(&setup, nullptr));
    FreeMeasSetup(setup);
    return buffer;
}

MeasDefinition SpectrumDefinition() {
    MeasDefinition d = DefaultSpectrumDefinition();
    // The definition holds one less than the number of lines stored in a record: 3,200 here for
    // blocks of 3,201 lines.
    d.Set(32, int32_t{Lines - 1});
    return d;
}

DataHeader HeaderAt(int i, uint32_t samples) {
    DataHeader h;
    InitDataHeader(h);
    h.fileNumber = Number;
    h.sampleCount = samples;
    h.recordTime = platform::TicksToFileTime(uint64_t(1000000) + uint64_t(i) * 10000);
    h.speed = 25.0;
    return h;
}

// Appends the spectra through the buffer, each with its own amplitudes and phases.
void AppendSpectra(DataBuffer& buffer, int count) {
    auto& spec = dynamic_cast<DataBufferSpec&>(buffer);
    spec.AllocateSamples(Lines);
    for (int i = 0; i < count; ++i) {
        // One amplitude and one phase are set before each AddRecord, so successive spectra differ.
        // Over 2,000 records no slot repeats: record 500 sets amplitude 500 and phase 3,500 %
        // 3,201 = 299.
        spec.amplitudes[i % Lines] = i;
        spec.phases[(i * 7) % Lines] = -i;
        buffer.AddRecord(HeaderAt(i, Lines), true, true);
    }
}

struct SpectrumFile {
    QTemporaryDir dir;
    QString path;
    std::vector<int64_t> offsets;
    uint32_t blockBytes = Lines * 16;

    SpectrumFile() {
        path = FormatDataFileName(dir.path(), Number);
        // Creates the empty file before Open is called; the temporary QFile closes it again at the
        // end of the statement.
        QFile(path).open(QIODevice::WriteOnly);
        auto buffer = BufferFor(SpectrumDefinition());
        buffer->Open(dir.path(), dir.path());
        AppendSpectra(*buffer, SpectrumRecords);
        buffer->Close();
        // Opened a second time so that the offsets are taken after a reopening of the finished
        // file, not from the session that appended the records.
        buffer->Open(dir.path(), dir.path());
        for (const RecordEntry& entry : buffer->records.entries)
            offsets.push_back(entry.dataOffset);
    }
};

SpectrumFile& Spectra() {
    // Written on the first call and kept to the end of the process, so the repeated calls the
    // library makes to settle on an iteration count reuse one file.
    static SpectrumFile file;
    return file;
}

void BM_SpectrumOpenAndSelect(benchmark::State& state) {
    SpectrumFile& f = Spectra();
    if (f.offsets.size() != size_t(SpectrumRecords)) {
        state.SkipWithError("the spectrum file was not written");
        return;
    }
    auto buffer = BufferFor(SpectrumDefinition());
    const QByteArray name = QFile::encodeName(f.path);
    // Holds 6,402 doubles, exactly the 51,216 bytes of blockBytes, so one allocation made ahead of
    // the clocks serves every pread().
    std::unique_ptr<double[]> block(new double[Lines * 2]);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // Open is inside the timed part, so finding the records counts against the buffer, while
        // the plain side is handed the offsets in advance.
        buffer->Open(f.dir.path(), f.dir.path());
        for (uint32_t i = 0; i < buffer->RecordCount(); ++i)
            if (!buffer->SelectRecord(i))
                state.SkipWithError("a record did not select");
        benchmark::DoNotOptimize(buffer->GetData());
        buffer->Close();
        auto t1 = Clock::now();
        const int fd = ::open(name.constData(), O_RDONLY);
        // pread() takes the offset itself, so no seek is needed; a short read counts as a failure
        // too.
        for (int64_t offset : f.offsets)
            if (::pread(fd, block.get(), f.blockBytes, offset) != ssize_t(f.blockBytes))
                state.SkipWithError("pread failed");
        ::close(fd);
        benchmark::DoNotOptimize(block.get());
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        // Only the buffer's time is reported as the benchmark's time; the baseline shows up in the
        // counter alone.
        state.SetIterationTime(Seconds(t0, t1));
    }
    // A ratio of total times, so longer iterations weigh more: 6 and 1 ms against 2 and 1 ms give
    // 7 / 3 = 2.33, not 2, the mean of 3 and 1.
    state.counters["ratio_to_pread"] = ours / baseline;
}
BENCHMARK(BM_SpectrumOpenAndSelect)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_SpectrumAddRecord(benchmark::State& state) {
    QTemporaryDir dir;
    const QString path = FormatDataFileName(dir.path(), Number);
    const QByteArray name = QFile::encodeName(dir.filePath(QStringLiteral("plain.bin")));
    auto buffer = BufferFor(SpectrumDefinition());
    // The bytes the buffer writes, written again by write() one record at a time.
    QFile(path).open(QIODevice::WriteOnly);
    buffer->Open(dir.path(), dir.path());
    AppendSpectra(*buffer, SpectrumRecords);
    buffer->Close();
    QFile written(path);
    written.open(QIODevice::ReadOnly);
    const QByteArray bytes = written.readAll();
    written.close();
    const int64_t record = 131 + int64_t(Lines) * 16;
    // The first write takes whatever is left after 1,999 records of 51,347 bytes, including
    // anything the file holds ahead of its first record. The chunks therefore add up to the whole
    // file exactly.
    const int64_t first = bytes.size() - record * (SpectrumRecords - 1);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        // Both files start empty, emptied before the clocks run.
        QFile(path).open(QIODevice::WriteOnly | QIODevice::Truncate);
        QFile(QFile::decodeName(name)).open(QIODevice::WriteOnly | QIODevice::Truncate);
        auto t0 = Clock::now();
        buffer->Open(dir.path(), dir.path());
        AppendSpectra(*buffer, SpectrumRecords);
        buffer->Close();
        auto t1 = Clock::now();
        // Opened without O_CREAT, so it relies on the file having been created by the truncating
        // open above.
        const int fd = ::open(name.constData(), O_WRONLY);
        int64_t at = 0;
        for (int i = 0; i < SpectrumRecords; ++i) {
            const int64_t n = i == 0 ? first : record;
            if (::write(fd, bytes.constData() + at, size_t(n)) != ssize_t(n))
                state.SkipWithError("write failed");
            at += n;
        }
        ::close(fd);
        auto t2 = Clock::now();
        // Compared with the first run's size after the clocks stop; a different length means the
        // two sides did not write the same amount.
        if (QFile(path).size() != bytes.size())
            state.SkipWithError("the buffer wrote another file");
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_write"] = ours / baseline;
}
BENCHMARK(BM_SpectrumAddRecord)->UseManualTime()->Unit(benchmark::kMillisecond);

struct StaticFile {
    QTemporaryDir dir;
    // Declared after dir, so it is destroyed first, before the directory and the file in it are
    // removed.
    std::unique_ptr<DataBuffer> buffer;

    StaticFile() {
        QFile(FormatDataFileName(dir.path(), Number)).open(QIODevice::WriteOnly);
        buffer = BufferFor(DefaultMeasDefinition());
        buffer->Open(dir.path(), dir.path());
        auto& scalar = dynamic_cast<DataBufferStatic&>(*buffer);
        for (int i = 0; i < StaticRecords; ++i) {
            scalar.value = i * 0.5;
            buffer->AddRecord(HeaderAt(i, 1), true, true);
        }
        buffer->Close();
        buffer->Open(dir.path(), dir.path());
    }
};

void BM_StaticTrendCharacteristics(benchmark::State& state) {
    static StaticFile f;
    DataBuffer& buffer = *f.buffer;
    if (buffer.RecordCount() != uint32_t(StaticRecords)) {
        state.SkipWithError("the static file was not written");
        return;
    }
    auto table = std::make_unique<TrendTable>();
    AllocateTrendStore(*table, StaticRecords, 1, StaticRecords / 2, false);
    // The plain pointer is taken before the table is moved into the buffer, because the local
    // pointer no longer serves afterwards and the loop still has to clear and check the trend.
    TrendTable* trend = table.get();
    buffer.SetTrendTable(std::move(table));
    std::vector<FILETIME> times(StaticRecords);
    std::vector<double> speeds(StaticRecords), values(StaticRecords);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        // Emptied outside the clocks, so each run fills from nothing and the count can be checked
        // against 100,000; points left from the run before would spoil that check.
        ClearTrend(*trend);
        auto t0 = Clock::now();
        buffer.FillTrendCharacteristics();
        benchmark::DoNotOptimize(trend->rows[0].data());
        auto t1 = Clock::now();
        size_t i = 0;
        for (const RecordEntry& entry : buffer.records.entries) {
            times[i] = entry.header.recordTime;
            speeds[i] = entry.header.speed;
            values[i] = entry.values.empty() ? 0.0 : entry.values[0];
            ++i;
        }
        benchmark::DoNotOptimize(values.data());
        benchmark::DoNotOptimize(times.data());
        auto t2 = Clock::now();
        if (trend->count != uint32_t(StaticRecords))
            state.SkipWithError("the trend lost points");
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_loop"] = ours / baseline;
}
BENCHMARK(BM_StaticTrendCharacteristics)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
