// The spectrum window's sideband peak test on 102,400 lines with about 3,000 candidate peaks,
// against a plain sort of a copy of the values and one scan of them for local maxima, the
// median ratio of the same iterations (goal: at most 3).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/windows/GraphWnd_Spec.h"
#include "model/cells/GraphParams.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 102400;
constexpr int kPeaks = 3000;

// The lines of the spectrum as its provider hands them out.
class BenchLines : public IProviderSpecLine {
public:
    std::vector<float> values;
    bool GetValues(std::vector<float>& out) override {
        out = values;
        return true;
    }
    bool GetXSpacing(double& d) override {
        d = 0.25;
        return true;
    }
    bool GetXStart(double& x) override {
        x = 0.0;
        return true;
    }
};

struct SidebandFixture {
    bool ok = true;
    BenchLines lines;
    std::unique_ptr<GraphWnd_Spec> window;
    size_t found = 0;
    SidebandFixture() {
        std::mt19937 random(7);
        std::uniform_real_distribution<float> noise(0.f, 0.01f);
        std::uniform_real_distribution<float> height(1.f, 10.f);
        lines.values.resize(kLines);
        for (float& v : lines.values)
            v = noise(random);
        // Peaks in groups of five, 8 lines apart (a centre and two orders of sidebands at 2 Hz).
        const int step = kLines / kPeaks;
        for (int k = 0; k < kPeaks; ++k) {
            const int c = 20 + k * step;
            if (c + 2 >= kLines)
                break;
            const float a = (k % 5 == 2) ? 20.f : height(random);
            lines.values[size_t(c)] = a;
            lines.values[size_t(c - 1)] = a / 2;
            lines.values[size_t(c + 1)] = a / 2;
        }
        window = std::make_unique<GraphWnd_Spec>(new GraphParams, nullptr);
        window->sidebandSource = &lines;
        window->sidebandSpacing = step * 0.25;
    }
};

template <class F> double Timed(F f) {
    const auto a = std::chrono::steady_clock::now();
    f();
    return benchtime::Seconds(a, std::chrono::steady_clock::now());
}

double SidebandTest(SidebandFixture& f) {
    return Timed([&] {
        f.window->sidebandPositions.clear();
        f.window->FindSidebandPeaks(nullptr);
        f.found = f.window->sidebandPositions.size();
    });
}

double SortAndScan(SidebandFixture& f) {
    return Timed([&] {
        std::vector<float> copy(f.lines.values);
        std::sort(copy.begin(), copy.end());
        const std::vector<float>& v = f.lines.values;
        size_t maxima = 0;
        for (size_t i = 1; i + 1 < v.size(); ++i)
            maxima += v[i] >= v[i - 1] && v[i] >= v[i + 1] ? 1 : 0;
        benchmark::DoNotOptimize(maxima);
        benchmark::DoNotOptimize(copy.data());
    });
}

void BM_SidebandTestAgainstSortAndScan(benchmark::State& state) {
    static SidebandFixture f;
    SidebandTest(f);
    SortAndScan(f);
    benchtime::MedianRatio(state, f, &SidebandTest, &SortAndScan, "sideband test", 3.0);
    state.counters["passed"] = double(f.found);
}
BENCHMARK(BM_SidebandTestAgainstSortAndScan)->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
