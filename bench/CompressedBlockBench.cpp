// Packing and unpacking a 1 MiB block of float samples, against plain zlib compress2 at
// level 1 and uncompress of the same bytes; each block benchmark reports its time as a
// ratio to the baseline measured alongside it in the same iterations.
#include "BenchTiming.h"
#include "core/CompressedBlock.h"

#include <benchmark/benchmark.h>

#include <zlib.h>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// A sine with noise, as a waveform record holds it.
const std::vector<float>& Samples() {
    // The vector is built on the first call and kept for the whole run. The fixed seed makes both
    // benchmarks, and every later run with the same library, work on the same bytes.
    static const std::vector<float> samples = [] {
        std::vector<float> v((1 << 20) / sizeof(float));
        std::mt19937 rng(7);
        std::normal_distribution<float> noise(0.0f, 0.05f);
        for (size_t i = 0; i < v.size(); ++i)
            v[i] = std::sin(float(i) * 0.01f) + noise(rng);
        return v;
    }();
    return samples;
}

uint64_t InputBytes() {
    return Samples().size() * sizeof(float);
}

using benchtime::Seconds;

void BM_PackBlock(benchmark::State& state) {
    const uint64_t n = InputBytes();
    // The output buffer is sized by the bound, so incompressible input still fits and no
    // allocation falls inside the timed part.
    std::vector<uint8_t> block(CompressBlockBound(n));
    std::vector<uint8_t> plain(compressBound(uLong(n)));
    double ours = 0, zlibOnly = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        // The size argument goes in as the capacity of the buffer and comes back as the packed
        // size, so it is set afresh for each iteration. The zlib length below works the same way.
        uint32_t size = uint32_t(block.size());
        benchmark::DoNotOptimize(CompressBlock(Samples().data(), n, block.data(), size));
        auto t1 = Clock::now();
        uLongf plainLen = uLongf(plain.size());
        benchmark::DoNotOptimize(compress2(plain.data(), &plainLen,
                                           reinterpret_cast<const Bytef*>(Samples().data()), uLong(n), 1));
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        zlibOnly += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    // This divides the summed times, so long iterations weigh more than they would in a mean of
    // per-iteration ratios.
    state.counters["ratio_to_compress2"] = ours / zlibOnly;
    state.SetBytesProcessed(int64_t(state.iterations() * n));
}
BENCHMARK(BM_PackBlock)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_UnpackBlock(benchmark::State& state) {
    const uint64_t n = InputBytes();
    std::vector<uint8_t> block(CompressBlockBound(n));
    uint32_t blockSize = uint32_t(block.size());
    // Packing happens once, before the loop. Afterwards blockSize holds the packed size, which
    // both unpackers and the compressed_fraction counter rely on.
    CompressBlock(Samples().data(), n, block.data(), blockSize);
    std::vector<uint8_t> out(n);
    double ours = 0, zlibOnly = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        uint32_t size = uint32_t(n);
        benchmark::DoNotOptimize(UncompressBlock(block.data(), blockSize, out.data(), size));
        auto t1 = Clock::now();
        uLongf outLen = uLongf(n);
        // The zlib stream starts after the block header, so the baseline skips kBlockHeaderSize
        // bytes and shortens the length by as much. Both unpackers write to the same output
        // buffer.
        benchmark::DoNotOptimize(uncompress(out.data(), &outLen, block.data() + kBlockHeaderSize,
                                            uLong(blockSize - kBlockHeaderSize)));
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        zlibOnly += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    state.counters["ratio_to_uncompress"] = ours / zlibOnly;
    state.counters["compressed_fraction"] = double(blockSize) / double(n);
    state.SetBytesProcessed(int64_t(state.iterations() * n));
}
BENCHMARK(BM_UnpackBlock)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
