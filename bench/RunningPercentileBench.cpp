// The running median of the bearing carpet over 25,600 lines, at half-widths of 500 and 8000
// lines, against copying each window with clamped indices and taking its element of the rank
// with std::nth_element; the ratio of the two times in the same iterations is reported.
#include "BenchTiming.h"
#include "analyser/analysis/RunningPercentile.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr size_t kLines = 25600;

const std::vector<double>& Spectrum() {
    static const std::vector<double> lines = [] {
        std::vector<double> v(kLines);
        std::mt19937 rng(5);
        std::lognormal_distribution<double> level(0.0, 1.0);
        for (double& x : v)
            x = level(rng);
        return v;
    }();
    return lines;
}

using benchtime::Seconds;

void Baseline(const std::vector<double>& in, size_t h, std::vector<double>& window,
              std::vector<double>& out) {
    const int64_t n = static_cast<int64_t>(in.size());
    for (int64_t i = 0; i < n; ++i) {
        size_t w = 0;
        for (int64_t k = i - int64_t(h); k <= i + int64_t(h); ++k)
            window[w++] = in[std::clamp<int64_t>(k, 0, n - 1)];
        std::nth_element(window.begin(), window.begin() + h, window.end());
        out[i] = window[h];
    }
}

void BM_RunningMedian(benchmark::State& state) {
    const size_t h = static_cast<size_t>(state.range(0));
    const std::vector<double>& in = Spectrum();
    std::vector<double> ours(kLines), plain(kLines), window(2 * h + 1);
    SignalAnalysis::RunningPercentile filter(h, 50);
    double oursTime = 0, plainTime = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        filter.Apply(in.data(), ours.data(), kLines);
        benchmark::DoNotOptimize(ours.data());
        const auto t1 = Clock::now();
        Baseline(in, h, window, plain);
        benchmark::DoNotOptimize(plain.data());
        const auto t2 = Clock::now();
        oursTime += Seconds(t0, t1);
        plainTime += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
        if (ours != plain)
            state.SkipWithError("the filter and the baseline differ");
    }
    state.counters["ratio_to_nth_element"] = oursTime / plainTime;
}
BENCHMARK(BM_RunningMedian)->Arg(500)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);
// The baseline takes seconds an iteration at this width.
BENCHMARK(BM_RunningMedian)->Arg(8000)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
