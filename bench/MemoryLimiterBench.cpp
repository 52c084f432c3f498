// 200,000 blocks of 8 KiB set, read and released through the memory limiter with its real
// limits (1600 MiB in all, so the upper limit is crossed four times), against plain malloc,
// memcpy and free of the same blocks, measured in the same run.
#include "BenchTiming.h"
#include "core/MemoryLimiter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

constexpr size_t kBlocks = 200000;
constexpr size_t kBlockBytes = 8 * 1024;

void* NewBlock(size_t i) {
    void* block = std::malloc(kBlockBytes);
    std::memset(block, int(i & 0xFF), kBlockBytes);
    return block;
}

// The most held at once, and how often the limit check brought the total down.
struct Crossings {
    int64_t peak = 0;
    int count = 0;
};

double ThroughTheLimiter(Crossings& crossings) {
    std::vector<std::unique_ptr<IFreeAbleMemory>> holders(kBlocks);
    for (auto& holder : holders)
        holder = std::make_unique<IFreeAbleMemory>();
    StartMemoryLimiter();
    StartDelayedMemoryRelease();
    int64_t last = 0;
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kBlocks; ++i) {
        holders[i]->SetData(NewBlock(i), kBlockBytes);
        void* copy = nullptr;
        uint64_t size = 0;
        if (holders[i]->GetData(copy, size))
            benchmark::DoNotOptimize(static_cast<char*>(copy)[size - 1]);
        std::free(copy);
        const int64_t held = GetTotalLoadedBytes();
        if (held < last)
            ++crossings.count;
        last = held;
        crossings.peak = std::max(crossings.peak, held);
    }
    for (auto& holder : holders)
        holder->Release();
    StopDelayedMemoryRelease();
    const auto t1 = std::chrono::steady_clock::now();
    StopMemoryLimiter();
    return benchtime::Seconds(t0, t1);
}

double Plain() {
    std::vector<void*> blocks(kBlocks);
    const auto t0 = std::chrono::steady_clock::now();
    for (size_t i = 0; i < kBlocks; ++i) {
        blocks[i] = NewBlock(i);
        void* copy = std::malloc(kBlockBytes);
        std::memcpy(copy, blocks[i], kBlockBytes);
        benchmark::DoNotOptimize(static_cast<char*>(copy)[kBlockBytes - 1]);
        std::free(copy);
    }
    for (void* block : blocks)
        std::free(block);
    return benchtime::Seconds(t0, std::chrono::steady_clock::now());
}

void BM_MemoryLimiterVsPlainMalloc(benchmark::State& state) {
    std::vector<double> limiter, plain;
    Crossings crossings;
    for (auto _ : state) {
        crossings = {};
        limiter.push_back(ThroughTheLimiter(crossings));
        plain.push_back(Plain());
    }
    state.counters["limiter_s"] = benchtime::Median(limiter);
    state.counters["plain_s"] = benchtime::Median(plain);
    state.counters["peak_held_MiB"] = double(crossings.peak) / (1024 * 1024);
    state.counters["limit_checks"] = crossings.count;
    state.counters["ratio_to_plain"] = benchtime::Median(limiter) / benchtime::Median(plain);
}
BENCHMARK(BM_MemoryLimiterVsPlainMalloc)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
