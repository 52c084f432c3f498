// Packing and unpacking 1M time samples (the 5-MB item array of a long waveform record)
// against plain zlib compress2 at level 1 and uncompress of the same item bytes; each
// benchmark reports its time as a ratio to the baseline measured in the same iterations.
#include "BenchTiming.h"
#include "model/cells/PackedSamples.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kSamples = 1 << 20;

// A sine with noise and a few flagged samples, as a waveform record holds it.
const std::vector<DynSample>& Items() {
    // Made at the first call and kept. Both benchmarks make that call before their loops, so
    // generating the samples is not timed.
    static const std::vector<DynSample> items = [] {
        std::vector<DynSample> v(kSamples);
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        // Every 997th sample from index 0 is flagged, 1,052 in all. The fixed seed repeats the
        // same noise in each run.
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = {std::sin(float(i) * 0.01f) + noise(rng), uint8_t(i % 997 == 0 ? 1 : 0)};
        return v;
    }();
    return items;
}

// The items' memory as zlib sees it, values and flags interleaved. The pointer stays valid because
// the vector is static and const.
const Bytef* ItemBytes() {
    return reinterpret_cast<const Bytef*>(Items().data());
}

uLong ItemByteCount() {
    return uLong(Items().size() * sizeof(DynSample));
}

using benchtime::Seconds;

void BM_PackTimeSamples(benchmark::State& state) {
    std::vector<uint8_t> blob;
    // compressBound gives the worst-case size, so compress2 cannot run out of room.
    std::vector<uint8_t> plain(compressBound(ItemByteCount()));
    double ours = 0;
    double zlibOnly = 0;
    for (auto _ : state) {
        int32_t flags = 0;
        auto t0 = Clock::now();
        if (PackTimeSamples(Items().data(), Items().size(), flags, blob) != Zds0Result::Ok)
            state.SkipWithError("packing failed");
        benchmark::DoNotOptimize(blob.data());
        auto t1 = Clock::now();
        // Holds the capacity going in and the compressed size coming out, so it must be set again
        // each round; otherwise the next call would see a smaller buffer.
        uLongf plainLen = uLongf(plain.size());
        benchmark::DoNotOptimize(compress2(plain.data(), &plainLen, ItemBytes(), ItemByteCount(), 1));
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        zlibOnly += Seconds(t1, t2);
        // Only the packing time is reported; the zlib time enters through the ratio alone.
        state.SetIterationTime(Seconds(t0, t1));
        state.counters["packed_bytes"] = double(blob.size());
        state.counters["zlib_bytes"] = double(plainLen);
    }
    // A ratio of the summed times: 0.5 would mean that packing takes half as long as compress2.
    state.counters["ratio_to_compress2"] = ours / zlibOnly;
    state.SetBytesProcessed(int64_t(state.iterations() * ItemByteCount()));
}
BENCHMARK(BM_PackTimeSamples)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnpackTimeSamples(benchmark::State& state) {
    std::vector<uint8_t> blob;
    int32_t flags = 0;
    // Packed once outside the loop. The flags it sets must go to UnpackTimeSamples together with
    // the blob.
    PackTimeSamples(Items().data(), Items().size(), flags, blob);
    std::vector<uint8_t> compressed(compressBound(ItemByteCount()));
    uLongf compressedLen = uLongf(compressed.size());
    compress2(compressed.data(), &compressedLen, ItemBytes(), ItemByteCount(), 1);
    // uncompress needs room for the complete original, whose size is known here.
    std::vector<uint8_t> plain(ItemByteCount());
    std::vector<DynSample> items;
    double ours = 0;
    double zlibOnly = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        if (UnpackTimeSamples(blob.data(), blob.size(), flags, items) != Zds0Result::Ok)
            state.SkipWithError("unpacking failed");
        benchmark::DoNotOptimize(items.data());
        auto t1 = Clock::now();
        // Reset each round because uncompress overwrites the capacity with the size it wrote.
        uLongf plainLen = uLongf(plain.size());
        benchmark::DoNotOptimize(uncompress(plain.data(), &plainLen, compressed.data(), compressedLen));
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        zlibOnly += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_uncompress"] = ours / zlibOnly;
    // Counts unpacked bytes, as in the packing benchmark, so the two throughputs can be compared.
    state.SetBytesProcessed(int64_t(state.iterations() * ItemByteCount()));
}
BENCHMARK(BM_UnpackTimeSamples)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
