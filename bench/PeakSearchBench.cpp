// All width-3 peaks of a 409,600-line spectrum above 5 % of its power, against one plain loop
// with the same unimodal test and sum of squares collecting (index, power); the ratio of the
// two times in the same iterations is reported.
#include "BenchTiming.h"
#include "analyser/analysis/PeakSearch.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <random>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLines = 409600;

// Built on the first call and kept for the whole run, so pointers into it stay valid. The fixed
// seed gives the same data on every run with the same standard library.
const std::vector<double>& Spectrum() {
    static const std::vector<double> lines = [] {
        std::vector<double> v(kLines);
        std::mt19937 rng(9);
        std::exponential_distribution<double> level(4.0);
        for (double& x : v)
            x = level(rng);
        // Hits indexes 1000, 26000 and so on up to 401000, 17 lines in all, far above a background
        // that averages 0.25.
        for (int i = 1000; i < kLines; i += 25000)
            v[i] = 200.0; // a few dominant lines
        return v;
    }();
    return lines;
}

using benchtime::Seconds;

// Expects an odd width, so that the window has one middle value. The index stored is the window's
// start, not its centre: values 1, 3, 2 from index 10 give (10, 14). Equal neighbours pass, so 1,
// 5, 5, 1 yields two overlapping peaks. A count below the width gives none.
void Baseline(const double* data, int count, int width, double threshold,
              std::vector<std::pair<int, double>>& out) {
    out.clear();
    const int c = width / 2;
    for (int s = 0; s + width <= count; ++s) {
        const double* w = data + s;
        bool peak = true;
        for (int k = 0; k < c && peak; ++k)
            peak = w[k] <= w[k + 1];
        for (int k = width - 1; k > c && peak; --k)
            peak = w[k] <= w[k - 1];
        if (!peak)
            continue;
        double power = 0;
        for (int k = 0; k < width; ++k)
            power += w[k] * w[k];
        if (power > threshold)
            out.emplace_back(s, power);
    }
}

void BM_FindPeaks(benchmark::State& state) {
    const std::vector<double>& data = Spectrum();
    const double threshold = SignalAnalysis::SumOfSquares(data.data(), kLines) * 5.0 / 100.0 / 1000.0;
    // Made outside the loop, so its construction is not part of the measured search.
    const SignalAnalysis::PeakFinder finder(
        data.data(), kLines, std::make_shared<SignalAnalysis::AbscissaForPeakByParams>(0.0, 0.125), 0);
    std::vector<std::pair<int, double>> plain;
    double oursTime = 0, plainTime = 0;
    size_t found = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        std::vector<SignalAnalysis::PeakCandidate> peaks = finder.FindPeaks(3, threshold, 0, kLines - 1);
        benchmark::DoNotOptimize(peaks.data());
        const auto t1 = Clock::now();
        Baseline(data.data(), kLines, 3, threshold, plain);
        benchmark::DoNotOptimize(plain.data());
        const auto t2 = Clock::now();
        oursTime += Seconds(t0, t1);
        plainTime += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
        found = peaks.size();
        // Only the number of peaks is compared, not their positions or powers.
        if (peaks.size() != plain.size())
            state.SkipWithError("the search and the baseline differ");
    }
    state.counters["peaks"] = double(found);
    // A ratio of summed times, so longer iterations weigh more, unlike a median of single ratios.
    state.counters["ratio_to_plain_loop"] = oursTime / plainTime;
}
BENCHMARK(BM_FindPeaks)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
