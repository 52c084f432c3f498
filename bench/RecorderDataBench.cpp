// Reading a 200 MB recorder data file block by block as the recording window and the sound
// export do (three single bytes for the marker, the 13 header bytes, then the samples),
// against plain read() of the same file in 1 MiB chunks, in the same iterations.
#include "BenchTiming.h"
#include "analyser/project/ProjectRecorder.h"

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

using benchtime::Seconds;

// Writes one recorder file on first use and compares reading it through ProjectRecorder with
// reading it in plain chunks. The constructor sets the channel flags before asking for the block
// size, which is computed from that setup, and saves the header before opening the data file,
// whose directory must exist by then. The size is rounded down to whole blocks, so the benchmark
// can read exactly that many. TheRecording keeps the single instance, and with it the temporary
// directory, until the program ends.
struct Recording {
    QTemporaryDir dir;
    uint64_t blockSize = 0;
    uint64_t blocks = 0;

    Recording() {
        k220::ProjectRecorder project;
        project.folder = dir.path();
        project.name = "rec";
        for (uint8_t& flag : project.header.channelSetup.acquisition.dynamicEnabled)
            flag = 1;
        project.SaveHeader();
        blockSize = k220::DataBlockSize(project.header.channelSetup);
        blocks = (200ull << 20) / blockSize;
        QByteArray block(int(blockSize), '\x5a');
        block.replace(0, 3, "KQX");
        QFile data(dir.filePath("rec/data"));
        data.open(QIODevice::WriteOnly);
        for (uint64_t i = 0; i < blocks; ++i)
            data.write(block);
    }
    QString DataPath() const { return dir.filePath("rec/data"); }
};

const Recording& TheRecording() {
    static const Recording recording;
    return recording;
}

void BM_RecorderReadData(benchmark::State& state) {
    const Recording& rec = TheRecording();
    // The 3 marker bytes and 13 header bytes are read separately, which leaves blockSize - 16 for
    // the samples.
    std::vector<char> samples(rec.blockSize - 16);
    std::vector<char> chunk(1 << 20);
    double ours = 0, plain = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // A new project in each iteration puts opening the record and its data inside the measured
        // time, as the plain side also opens its file.
        k220::ProjectRecorder project;
        project.Open(rec.dir.path(), "rec");
        project.OpenData();
        for (uint64_t b = 0; b < rec.blocks; ++b) {
            char marker[3];
            for (char& c : marker)
                project.ReadData(&c, 1);
            char header[13];
            project.ReadData(header, 13);
            project.ReadData(samples.data(), uint32_t(samples.size()));
            benchmark::DoNotOptimize(samples.data());
        }
        project.Close();
        auto t1 = Clock::now();
        const int fd = ::open(QFile::encodeName(rec.DataPath()).constData(), O_RDONLY);
        // Ends at the zero that read() returns at the end of the file; the last chunk may be
        // shorter than 1 MiB.
        while (::read(fd, chunk.data(), chunk.size()) > 0)
            benchmark::DoNotOptimize(chunk.data());
        ::close(fd);
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        plain += Seconds(t1, t2);
        // Only the project's share is reported as the iteration time; the plain read shows up in
        // the ratio alone.
        state.SetIterationTime(Seconds(t0, t1));
    }
    // A ratio of the summed times, not a mean of the ratios of single iterations.
    state.counters["ratio_to_read"] = ours / plain;
    state.SetBytesProcessed(int64_t(state.iterations() * rec.blocks * rec.blockSize));
}
BENCHMARK(BM_RecorderReadData)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
