// One time-waveform decode of a 32,767-sample block by the OPC UA time reader (the new reading:
// record header, items and blob), against a plain loop that turns the same 16-bit samples into
// floats with their minimum, maximum and RMS, in the same iterations. Reports the median ratio.
#include "BenchTiming.h"
#include "UaBenchSupport.h"
#include "model/cells/DataCellTypes.h"
#include "online/opcua/OpcUaWaveReaders.h"

#include <benchmark/benchmark.h>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

constexpr int kSamples = 32767;
// The raw values are divided by this, so a sample of 12,000 becomes 120.0. The same number goes
// into the block's header for the reader.
constexpr float kScale = 100.0f;

void BM_TimeDecodeVsPlainLoop(benchmark::State& state) {
    uabench::Setup setup;
    if (!setup.Make()) {
        state.SkipWithError("no database");
        return;
    }
    // Must outlive the loop and stay unchanged, because raw points into its buffer.
    const QByteArray bytes = uabench::SampleBlock(kSamples, kScale, 0);
    COPCUA_Node_Folder* folder = setup.AddFolder(setup.root, QStringLiteral("F"));
    setup.AddVariable(folder, QStringLiteral("OK"), ua::Variant::FromBool(true));
    setup.AddVariable(folder, QStringLiteral("Block"), uabench::ByteStringValue(bytes));
    // The type 13 line names the flag variable and the type 1 line the sample block, both by their
    // path from the root folder.
    CDataCell* cell = setup.AddCell<CDataCellTime>(
        QStringLiteral("T"), {{13, QStringLiteral("root\\F\\OK")}, {1, QStringLiteral("root\\F\\Block")}});
    COPCUA_DC_Time reader(setup.unit.get(), cell);
    QString error;
    // Bound once before the loop; the iterations then decode the same block again and again.
    if (!reader.Bind(error) || !reader.HasAllValues()) {
        state.SkipWithError("not bound");
        return;
    }

    // Skips the 20-byte block header that SampleBlock writes, with the rate, the count and the
    // scale, to reach the first sample.
    const auto* raw = reinterpret_cast<const uint8_t*>(bytes.constData()) + 20;
    std::vector<double> ours, plain;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        if (!reader.DecodeLatest())
            state.SkipWithError("not decoded");
        // Makes the decoded blob count as used, so that the compiler can't drop the work.
        benchmark::DoNotOptimize(reader.GetCurrentValue().blob.data());
        const auto t1 = std::chrono::steady_clock::now();
        {
            // Allocated anew in each iteration, so the baseline's time includes the allocation.
            std::vector<float> values(kSamples);
            // max starts at -FLT_MAX because FLT_MIN is the smallest positive normal float and
            // would hide an all-negative signal.
            float min = FLT_MAX, max = -FLT_MAX, sum = 0;
            for (int i = 0; i < kSamples; ++i) {
                int16_t s;
                // memcpy reads the two bytes without any demand on alignment.
                std::memcpy(&s, raw + 2 * i, 2);
                const float v = float(s) / kScale;
                values[size_t(i)] = v;
                min = std::min(min, v);
                max = std::max(max, v);
                sum += v * v;
            }
            // sum holds the squares, so this is the root of their mean over the 32,767 samples.
            const float rms = std::sqrt(sum / float(kSamples));
            benchmark::DoNotOptimize(values.data());
            benchmark::DoNotOptimize(min + max + rms);
        }
        const auto t2 = std::chrono::steady_clock::now();
        ours.push_back(benchtime::Seconds(t0, t1));
        plain.push_back(benchtime::Seconds(t1, t2));
    }
    state.counters["ratio_to_plain_loop"] = benchtime::Median(ours) / benchtime::Median(plain);
    // The medians are in seconds; 1e6 turns them into microseconds.
    state.counters["decode_us"] = benchtime::Median(ours) * 1e6;
    state.counters["plain_us"] = benchtime::Median(plain) * 1e6;
}
BENCHMARK(BM_TimeDecodeVsPlainLoop)->Unit(benchmark::kMicrosecond)->Iterations(500);

} // namespace
