// Crc32 over 64 MiB against zlib's crc32 of the same bytes, measured in the same run.
#include "core/Crc32.h"

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <random>
#include <vector>

namespace {

const std::vector<uint8_t>& Buffer() {
    static const std::vector<uint8_t> buf = [] {
        // That is 67,108,864 bytes, which still fits the 32-bit lengths both functions take.
        std::vector<uint8_t> b(64u << 20);
        std::mt19937 rng(1);
        for (auto& x : b)
            x = uint8_t(rng());
        return b;
    }();
    return buf;
}

// The call's result is not returned; callers store it through a captured reference, which lets
// them pass it to DoNotOptimize outside the timed span.
template <typename F> double Seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_Crc32VsZlib(benchmark::State& state) {
    const auto& buf = Buffer();
    double ours = 0;
    double zlib = 0;
    for (auto _ : state) {
        uint32_t a = 0;
        uLong b = 0;
        ours += Seconds([&] { a = Crc32(buf.data(), uint32_t(buf.size())); });
        zlib += Seconds([&] { b = crc32(0L, buf.data(), uInt(buf.size())); });
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
    }
    state.counters["ratio_to_zlib"] = ours / zlib;
    // The lambda is called on the spot and times a single signed run after the loop. It is set
    // against zlib's mean per iteration: with a zlib sum of 100 ms over 5 iterations and a signed
    // run of 22 ms, the counter is 22 / 20 = 1.1.
    state.counters["signed_ratio_to_zlib"] = [&] {
        int32_t c = 0;
        const double s = Seconds([&] { c = Crc32SignExtended(buf.data(), uint32_t(buf.size())); });
        benchmark::DoNotOptimize(c);
        return s / (zlib / double(state.iterations()));
    }();
}
BENCHMARK(BM_Crc32VsZlib)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
