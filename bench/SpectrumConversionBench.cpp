// The spectrum conversions as the providers call them on a long spectrum: 400,000 lines from
// acceleration (g) to velocity (mm/s), one integration over 2πf, and the RMS lines scaled to
// peak-to-peak, each against a plain loop that does the same arithmetic on the same lines into
// floats, in the same run. Every run starts from the same lines. Each figure is the median of
// 15 runs. Counters: *_ms and the ratios unit_ratio and detection_ratio (goal at most 1.5, failed when over).
#include "BenchRatio.h"
#include "graphs/data/SpectrumConversions.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 400000;
constexpr int kRuns = 15;
constexpr double kDetectionGoal = 1.5;
constexpr double kF0 = 0.0;
constexpr double kDf = 0.0625;
using Clock = std::chrono::steady_clock;

std::vector<float> Lines() {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 2.0f);
    std::vector<float> lines(kLines);
    for (float& v : lines)
        v = value(random);
    return lines;
}

// Milliseconds of one pass over a fresh copy of the lines.
template <class Pass> double Time(const std::vector<float>& source, std::vector<float>& work, Pass pass) {
    work = source;
    const auto start = Clock::now();
    pass(work.data(), int(work.size()));
    benchmark::DoNotOptimize(work.data());
    benchmark::ClobberMemory();
    return benchtime::Seconds(start, Clock::now()) * 1000;
}

void BM_SpectrumConversions(benchmark::State& state) {
    const std::vector<float> source = Lines();
    std::vector<float> work;
    double factor = 0, offset = 0;
    int32_t order = 0;
    k220::GetUnitConversionWithIntegration(k220::UnitG, k220::UnitMmPerS, factor, offset, order);

    // Both sides take the length at run time, as a provider's spectrum has it.
    const auto viaUnit = [](float* v, int n) {
        ConvertSpectrumUnit(v, n, kF0, kDf, k220::UnitG, k220::UnitMmPerS);
    };
    const auto plainUnit = [factor, offset](float* v, int n) {
        for (int i = 0; i < n; ++i) {
            const double omega = 6.283185307179586 * (kF0 + double(i) * kDf);
            const double c = double(v[i]) * factor + offset;
            v[i] = omega <= 0 ? 0.0f : float(c / omega);
        }
    };
    const auto viaDetection = [](float* v, int n) { ScaleSpectrumByDetection(v, n, 3); };
    const auto plainDetection = [](float* v, int n) {
        const double scale = 2.0 * std::sqrt(2.0);
        for (int i = 0; i < n; ++i)
            v[i] = float(double(v[i]) * scale);
    };

    for (auto _ : state) {
        std::vector<double> t[4];
        for (int i = 0; i < kRuns; ++i) {
            t[0].push_back(Time(source, work, viaUnit));
            t[1].push_back(Time(source, work, plainUnit));
            t[2].push_back(Time(source, work, viaDetection));
            t[3].push_back(Time(source, work, plainDetection));
        }
        double m[4];
        for (int k = 0; k < 4; ++k)
            m[k] = benchtime::Median(t[k]);
        state.SetIterationTime((m[0] + m[2]) / 1000);
        state.counters["unit_ms"] = m[0];
        state.counters["unit_plain_ms"] = m[1];
        state.counters["unit_ratio"] = m[0] / m[1];
        state.counters["detection_ms"] = m[2];
        state.counters["detection_plain_ms"] = m[3];
        state.counters["detection_ratio"] = m[2] / m[3];
        std::printf("detection conversion: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms\n", m[2] / m[3],
                    kDetectionGoal, m[2], m[3]);
        benchtime::HoldsGoal(state, "detection conversion", m[2] / m[3], kDetectionGoal, "detection_goal");
    }
}
BENCHMARK(BM_SpectrumConversions)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
