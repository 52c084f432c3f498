// The recording window's Play reading: one AC channel of a recorder data file of 60 s at
// 65,536 samples per second with four AC channels, read through the recorder project and
// decoded up to the samples handed to the sound manager, against a plain loop over the file
// read into memory doing the same marker search and 24-bit decoding (goal: at most 2).
#include "BenchRatio.h"
#include "analyser/project/ProjectRecorder.h"
#include "analyser/project/RecordHeader.h"
#include "core/PrivateTempDir.h"
#include "graphs/windows/GraphWnd_Record.h"
#include "tools/RecorderSamples.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Builds a recorder file once, then times two readings of the same channel from it. PlayFixture
// writes the header through ProjectRecorder and fills the data file with blocks of 16 leading
// bytes and a random payload. PlayReading goes through the project and leaves its sample count in
// the fixture; PlainLoop decodes the file by hand and compares its own count with that one, so
// PlayReading has to run first. The benchmark runs both once before MedianRatio takes over.
constexpr uint32_t kChannels = 4;
constexpr uint32_t kGroups = 1024;
constexpr uint32_t kRate = 65536;
constexpr uint32_t kSeconds = 60;
constexpr uint32_t kPlace = 2; // the third channel

struct PlayFixture {
    bool ok = false;
    PrivateTempDir dir{QStringLiteral("orvex-record-play-bench-")};
    QString name = QStringLiteral("rec");
    // A group is 8 samples of each channel at 3 bytes, 4 * 24 = 96 bytes, plus one more byte. 1024
    // groups make 97 * 1024 = 99,328 bytes.
    uint64_t payload = (uint64_t{kChannels} * 24 + 1) * kGroups;
    size_t samples = 0;
    PlayFixture() {
        k220::ProjectRecorder writer;
        writer.folder = dir.Path();
        writer.name = name;
        k220::InitRecordHeader(writer.header);
        for (uint32_t c = 0; c < kChannels; ++c)
            writer.header.channelSetup.acquisition.dynamicEnabled[c] = 1;
        writer.header.channelSetup.acquisition.sampleRate = kRate;
        writer.header.channelSetup.groupsPerBlock = kGroups;
        if (writer.SaveHeader() != 0)
            return;
        // QFile creates the file but not its directory, so the header has to be saved before this
        // open.
        QFile data(DataPath());
        if (!data.open(QIODevice::WriteOnly))
            return;
        // The fixed seed gives the same file contents in every run.
        std::mt19937 random(7);
        QByteArray block(qsizetype(16 + payload), 0);
        std::memcpy(block.data(), kRecorderBlockMarker, 3);
        // A block holds 1024 * 8 = 8192 samples per channel, so 60 * 65536 / 8192 = 480 blocks.
        const uint32_t blocks = kSeconds * kRate / (kGroups * 8);
        for (uint32_t b = 0; b < blocks; ++b) {
            for (uint64_t i = 16; i < 16 + payload; ++i)
                block[qsizetype(i)] = char(random() & 0xFF);
            data.write(block);
        }
        ok = true;
    }
    QString DataPath() const { return dir.FilePath(name) + QStringLiteral("/data"); }
};

// Whatever f creates locally is also destroyed before the second clock reading, so freeing buffers
// and closing files count in the time.
template <class F> double Timed(F f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

double PlayReading(PlayFixture& f) {
    return Timed([&] {
        k220::ProjectRecorder record;
        record.Open(f.dir.Path(), f.name);
        std::vector<float> sound;
        GraphWnd_Record::ReadChannelSamples(record, f.DataPath(), kPlace, kChannels, sound);
        f.samples = sound.size();
        benchmark::DoNotOptimize(sound.data());
    });
}

double PlainLoop(PlayFixture& f) {
    return Timed([&] {
        QFile file(f.DataPath());
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
        const uint64_t n = uint64_t(bytes.size());
        std::vector<float> sound, last;
        int state = 0;
        for (uint64_t i = 0; i < n;) {
            const uint8_t b = p[i++];
            if (state == 0) {
                // Samples in last belong to the newest block and reach sound only when another
                // complete block follows or the file ends. A byte here that does not begin a
                // marker drops them.
                state = b == kRecorderBlockMarker[0] ? 1 : (last.clear(), 0);
            } else if (state == 1) {
                state = b == kRecorderBlockMarker[1] ? 2 : 0;
            } else {
                state = 0;
                // The marker's 3 bytes are already consumed, so 13 more and the payload must still
                // fit in the file.
                if (b != kRecorderBlockMarker[2] || i + 13 + f.payload > n)
                    continue;
                const uint8_t* block = p + i + 13;
                i += 13 + f.payload;
                sound.insert(sound.end(), last.begin(), last.end());
                last.clear();
                // The term k / 8 skips the extra byte after each group: for kPlace 2, k = 7 is at
                // byte 90 and k = 8 at 103, not 102. The last k is 8191, ending within the 99,328
                // bytes.
                for (uint64_t k = 0; 3 * kPlace + 3 * kChannels * k + k / 8 + 3 < f.payload; ++k) {
                    const uint8_t* s = block + 3 * kPlace + 3 * kChannels * k + k / 8;
                    // The lowest byte comes first, and values from 0x800000 up are negative: FF FF
                    // FF gives 0xFFFFFF - 0x1000000 = -1.
                    const int32_t v = s[0] | s[1] << 8 | s[2] << 16;
                    last.push_back(float(v >= 0x800000 ? v - 0x1000000 : v));
                }
            }
        }
        sound.insert(sound.end(), last.begin(), last.end());
        if (sound.size() != f.samples)
            std::printf("sample counts differ: %zu against %zu\n", sound.size(), f.samples);
        benchmark::DoNotOptimize(sound.data());
    });
}

void BM_PlayReadingAgainstPlainLoop(benchmark::State& state) {
    static PlayFixture f;
    if (f.ok) {
        PlayReading(f);
        PlainLoop(f);
    }
    benchtime::MedianRatio(state, f, &PlayReading, &PlainLoop, "record play", 2.0);
}

BENCHMARK(BM_PlayReadingAgainstPlainLoop)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace
