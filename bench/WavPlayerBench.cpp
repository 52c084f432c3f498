// The wav player's two heavy paths against their bare forms, each the median ratio of the
// same iterations:
// (a) the waveform preview painting 1,000,000 samples into an 800 x 100 image, against a bare
//     QPainter::drawPolyline of the same points (goal: at most 1.5);
// (b) loading one channel of a recorder record with 50 MB of data blocks, read in 1 MiB pieces
//     through the record's reader, against a plain read of the whole file and a bare
//     decoding loop (goal: at most 2).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "analyser/project/ProjectRecorder.h"
#include "analyser/project/RecordHeader.h"
#include "core/PrivateTempDir.h"
#include "tools/RecorderSamples.h"
#include "tools/gui/TimePreview.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPolygon>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// Sets two parts of the wav player against minimal code doing the same job. PreviewFixture holds
// one signal both as samples for the preview widget and as mapped points for the bare polyline,
// and both sides paint into its one image. RecordFixture writes a recorder folder once, which
// LoadThroughReader and LoadPlain then read from disk in each run. Timed measures a call by the
// steady clock, and each benchmark runs both sides once untimed before MedianRatio.
constexpr int kSamples = 1000000;
constexpr int kWidth = 800, kHeight = 100;

struct PreviewFixture {
    bool ok = true;
    std::vector<double> samples;
    QPolygon points;
    CTimePreview preview;
    QImage image{kWidth, kHeight, QImage::Format_RGB32};
    PreviewFixture() {
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 0.2);
        samples.resize(kSamples);
        for (int i = 0; i < kSamples; ++i)
            samples[size_t(i)] = std::sin(i * 0.01) + noise(random);
        preview.resize(kWidth, kHeight);
        // The pointer stays valid because samples belongs to the fixture and is not resized again.
        preview.SetSamples(samples.data(), kSamples, 0.1);
        const auto [lo, hi] = std::minmax_element(samples.begin(), samples.end());
        const double f = kHeight / (*hi - *lo);
        points.resize(kSamples);
        // 1,250 samples share each pixel column: sample 1249 is at x 0, 1250 at x 1 and the last
        // at x 799. The lowest value lands at y 100, the highest at the top.
        for (int i = 0; i < kSamples; ++i)
            points.setPoint(i, int(int64_t(i) * kWidth / kSamples),
                            kHeight - int((samples[size_t(i)] - *lo) * f));
    }
};

template <class F> double Timed(F f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

double PaintPreview(PreviewFixture& f) {
    return Timed([&] { f.preview.render(&f.image); });
}

double PaintBare(PreviewFixture& f) {
    return Timed([&] {
        QPainter painter(&f.image);
        // The image is shared with the preview, so the background is painted anew as part of the
        // work.
        painter.fillRect(f.image.rect(), QColor(21, 21, 21));
        painter.setPen(QPen(QColor(35, 179, 160), 1));
        painter.drawPolyline(f.points);
    });
}

void BM_PreviewAgainstBarePolyline(benchmark::State& state) {
    static PreviewFixture f;
    PaintPreview(f);
    PaintBare(f);
    benchtime::MedianRatio(state, f, &PaintPreview, &PaintBare, "preview", 1.5);
}

// Two of four channels, 1024 groups a block: about 50 MB of blocks in a recorder folder.
struct RecordFixture {
    bool ok = false;
    PrivateTempDir dir{QStringLiteral("orvex-wav-bench-")};
    QString name = QStringLiteral("rec");
    // 50,176 bytes, or 1,024 runs of 49: eight groups of 6 bytes and one byte more.
    uint64_t payload = (2 * 24 + 1) * 1024;
    uint64_t length = 0;
    size_t expected = 0;
    RecordFixture() {
        k220::ProjectRecorder writer;
        writer.folder = dir.Path();
        writer.name = name;
        // Fills in the header first; the fields set below then change single values in it.
        k220::InitRecordHeader(writer.header);
        writer.header.channelSetup.acquisition.dynamicEnabled[0] = 1;
        writer.header.channelSetup.acquisition.dynamicEnabled[1] = 1;
        writer.header.channelSetup.groupsPerBlock = 1024;
        // Must come before data is opened: QFile creates no folders, and no other step here makes
        // the record's folder.
        if (writer.SaveHeader() != 0)
            return;
        QFile data(dir.FilePath(name) + QStringLiteral("/data"));
        if (!data.open(QIODevice::WriteOnly))
            return;
        std::mt19937 random(5);
        // 16 leading bytes, then the payload. The marker takes the first 3 and the other 13 stay
        // zero.
        QByteArray block(qsizetype(16 + payload), 0);
        std::memcpy(block.data(), kRecorderBlockMarker, 3);
        // Stops at the first block that reaches 50,000,000 bytes: 997 blocks of 50,192 bytes,
        // 50,041,424 in total.
        while (length < 50u * 1000 * 1000) {
            for (uint64_t i = 16; i < 16 + payload; ++i)
                block[qsizetype(i)] = char(random() & 0xFF);
            data.write(block);
            length += uint64_t(block.size());
        }
        ok = true;
    }
};

double LoadThroughReader(RecordFixture& f) {
    return Timed([&] {
        k220::ProjectRecorder record;
        record.Open(f.dir.Path(), f.name);
        std::vector<double> samples;
        ReadRecorderChannel(record, f.length, 1, 2, f.payload, samples);
        f.expected = samples.size();
        benchmark::DoNotOptimize(samples.data());
    });
}

// Reads the whole file, then finds blocks with a small state machine, where state is the number of
// marker bytes matched so far. A block's samples wait in last and join the result when the next
// complete block is found, or at the end of the data.
double LoadPlain(RecordFixture& f) {
    return Timed([&] {
        QFile file(f.dir.FilePath(f.name) + QStringLiteral("/data"));
        file.open(QIODevice::ReadOnly);
        const QByteArray bytes = file.readAll();
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.constData());
        const uint64_t n = uint64_t(bytes.size());
        std::vector<double> samples, last;
        int state = 0;
        for (uint64_t i = 0; i < n;) {
            const uint8_t b = p[i++];
            if (state == 0) {
                // A byte that does not start a marker where one could begin also discards the
                // block held in last.
                state = b == kRecorderBlockMarker[0] ? 1 : (last.clear(), 0);
            } else if (state == 1) {
                state = b == kRecorderBlockMarker[1] ? 2 : 0;
            } else {
                state = 0;
                // A block that runs past the end of the file is not decoded; scanning goes on
                // right behind its marker.
                if (b != kRecorderBlockMarker[2] || i + 13 + f.payload > n)
                    continue;
                const uint8_t* block = p + i + 13;
                // Jumps over the payload, so marker bytes that occur by chance in the random data
                // are not searched.
                i += 13 + f.payload;
                samples.insert(samples.end(), last.begin(), last.end());
                last.clear();
                // k / 8 steps over the extra byte after every eight groups: group 7 starts at 42,
                // group 8 at 49. Offset 3 picks the second value of a group, and a block yields
                // 8,192 samples.
                for (uint64_t k = 0; 3 + 6 * k + k / 8 + 3 < f.payload; ++k) {
                    const uint8_t* s = block + 3 + 6 * k + k / 8;
                    // Three bytes, lowest first, as a signed 24-bit number: FF FF FF gives
                    // 16,777,215, which becomes -1.
                    int32_t v = s[0] | s[1] << 8 | s[2] << 16;
                    last.push_back(v >= 0x800000 ? v - 0x1000000 : v);
                }
            }
        }
        samples.insert(samples.end(), last.begin(), last.end());
        benchmark::DoNotOptimize(samples.data());
    });
}

void BM_RecordLoadAgainstPlainRead(benchmark::State& state) {
    static RecordFixture f;
    // Without a complete record there is no file to read, so the untimed runs are left out.
    if (f.ok) {
        LoadThroughReader(f);
        LoadPlain(f);
    }
    benchtime::MedianRatio(state, f, &LoadThroughReader, &LoadPlain, "record load", 2.0);
}

BENCHMARK(BM_PreviewAgainstBarePolyline)->Iterations(9)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecordLoadAgainstPlainRead)->Iterations(7)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
