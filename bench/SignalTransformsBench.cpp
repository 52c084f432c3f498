// One packet of a 25,600-line accelerance shown as dynamic stiffness in decibels: an FRF view
// (scale, twice integrated, inverted) and a display unit (decibels) computed through Update,
// against one plain loop doing the same arithmetic into a preallocated vector. The ratio to the
// loop is measured alongside it in the same iterations.
#include "BenchTiming.h"
#include "analyser/signals/SignalTransforms.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace k220;

constexpr size_t Lines = 25600;
constexpr double Step = 0.125;

using benchtime::Seconds;

std::vector<double> Response() {
    std::vector<double> v(Lines);
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> m(0.01, 10.0);
    for (double& x : v)
        x = m(rng);
    return v;
}

void BM_FrfViewToDecibels(benchmark::State& state) {
    const std::vector<double> h = Response();
    Signal root(QStringLiteral("A"), MakeSignalCharacteristicsAmpl());
    root.SetSignalUnit(std::make_shared<SignalUnitFrf>(UnitNewton, UnitMPerS2, 0));
    root.SetAbscissa(MakeSignalAbscissa(0.0, Step));
    double* first = root.ResizeValues(h.size(), 1);
    std::copy(h.begin(), h.end(), first);
    TransformFrfViewUnit view(&root);
    view.SetOutputUnit(std::make_shared<SignalUnitFrf>(UnitMetre, UnitNewton, 0));
    TransformAmplDisplayUnit display(&view.GetOutput());
    display.SetOutputUnit(std::make_shared<SignalUnitFrf>(UnitMetre, UnitNewton, 2));
    display.GetOutput().Update(1);
    if (view.GetOrder() != 2 || !view.IsReciprocal() || !display.decibels) {
        state.SkipWithError("the chain is not configured as measured");
        return;
    }
    const double factor = view.factor;
    const double dbFactor = display.factor;

    std::vector<double> plain(Lines);
    double ours = 0;
    double loop = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        root.Invalidate(1);
        display.GetOutput().Update(1);
        benchmark::DoNotOptimize(display.GetOutput().GetValuesData(1));
        auto t1 = Clock::now();
        for (size_t i = 0; i < Lines; ++i) {
            const double w = 6.283185307179586 * (static_cast<double>(i) * Step);
            // A line at 0 Hz has no finite integral: 0, as the integration gives it.
            double v = h[i] * factor;
            v = std::fabs(w) >= 1e-15 ? v / (w * w) : 0.0;
            v = v < 1e-18 ? 0.0 : 1.0 / v;
            v *= dbFactor;
            plain[i] = v < 1e-18 ? 1.7976931348623157e308 : 20.0 * std::log10(v);
        }
        benchmark::DoNotOptimize(plain.data());
        benchmark::ClobberMemory();
        auto t2 = Clock::now();
        ours += Seconds(t0, t1);
        loop += Seconds(t1, t2);
        state.SetIterationTime(Seconds(t0, t1));
    }
    // Both must have computed the same values.
    const std::vector<double>& shown = display.GetOutput().FindValues(1);
    for (size_t i = 0; i < Lines; ++i) {
        if (!(std::fabs(shown[i] - plain[i]) <= 1e-9 * std::fabs(plain[i]))) {
            state.SkipWithError("the chain and the loop differ");
            return;
        }
    }
    state.counters["ratio_to_plain_loop"] = ours / loop;
    state.SetItemsProcessed(int64_t(state.iterations() * Lines));
}
BENCHMARK(BM_FrfViewToDecibels)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace
