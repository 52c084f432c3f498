// Scanning a data file of 100,000 static-value records (the first with its parameters and
// channel setup) into a record index, against one read() of the file into memory and a plain
// loop over the 131-byte headers and their values; the ratio is reported as a counter.
#include "BenchTiming.h"
#include "analyser/project/RecordIndex.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QDir>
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

constexpr int RecordCount = 100000;

using benchtime::Seconds;

struct Fixture {
    QTemporaryDir dir;
    QString path;
    int64_t size = 0;

    Fixture() {
        path = dir.filePath(QStringLiteral("Data_00001.bin"));
        const MeasParams params = DefaultMeasDefinition();
        const std::vector<ChannelSetup> channels(1);
        StreamFileBuffered out;
        out.OpenWrite(path);
        RecordIndexEntry previous;
        previous.parameters = params;
        previous.channelSetups = channels;
        for (int i = 0; i < RecordCount; ++i) {
            DataHeader header;
            InitDataHeader(header);
            header.fileNumber = 1;
            header.recordTime.dwLowDateTime = uint32_t(1000 + i);
            header.dataLength = 8;
            WriteRecordHead(out, header, params, channels, {}, i == 0 ? nullptr : &previous);
            const double value = i * 0.5;
            out.Write(&value, 8);
        }
        out.Close();
        size = QFile(path).size();
    }
};

Fixture& Data() {
    static Fixture fixture;
    return fixture;
}

void BM_ScanRecordFile(benchmark::State& state) {
    Fixture& f = Data();
    const MeasParams params = DefaultMeasDefinition();
    const std::vector<ChannelSetup> channels(1);
    const QByteArray name = QFile::encodeName(f.path);
    double ours = 0, baseline = 0;
    for (auto _ : state) {
        // A fresh index each time: the scan of a file, not the clearing of an earlier index.
        auto index = std::make_unique<RecordIndex>();
        auto t0 = Clock::now();
        StreamFile file;
        file.OpenRead(f.path);
        const bool ok = ScanRecordFile(*index, file, params, channels, {}, 1);
        if (!ok || index->entries.size() != size_t(RecordCount))
            state.SkipWithError("scan failed");
        benchmark::DoNotOptimize(index->entries.data());
        auto t1 = Clock::now();
        // Baseline: the file in one read into fresh memory, then each header and its data in a
        // plain loop.
        std::unique_ptr<uint8_t[]> image(new uint8_t[size_t(f.size)]);
        const int fd = ::open(name.constData(), O_RDONLY);
        const ssize_t got = ::read(fd, image.get(), size_t(f.size));
        ::close(fd);
        if (got != f.size)
            state.SkipWithError("read failed");
        double sum = 0;
        int64_t records = 0;
        for (size_t at = 0; at + 131 <= size_t(f.size); ++records) {
            DataHeader header;
            std::memcpy(&header, image.get() + at, 131);
            at += 131;
            if (header.parametersPresent)
                at += MeasParamsBlockSize();
            if (header.channel1Present) {
                uint32_t length = 0;
                std::memcpy(&length, image.get() + at, 4);
                at += length;
            }
            double value = 0;
            std::memcpy(&value, image.get() + at, 8);
            sum += value;
            at += header.dataLength;
        }
        benchmark::DoNotOptimize(sum);
        benchmark::DoNotOptimize(records);
        auto t2 = Clock::now();
        image.reset();
        index.reset();
        ours += Seconds(t0, t1);
        baseline += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_read_and_loop"] = ours / baseline;
    state.SetBytesProcessed(int64_t(state.iterations()) * f.size);
}
BENCHMARK(BM_ScanRecordFile)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
