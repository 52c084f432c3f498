// The viewer's sampled series against a bare painter: 1,000,000 samples of a noisy, decaying
// signal into a 1200 x 600 image, (a) DrawSampledSeries through linear transforms with its column
// reduction, (b) QPainter::drawPolyline of the same points, already in pixels, on an image of the
// same size. Each is the median of 9 runs, run in turn. Counters: series_ms, bare_ms and ratio =
// series / bare (goal: at most 1.5; the reduction should make it faster than the bare polyline).
#include "BenchRatio.h"
#include "OffscreenBenchMain.h"
#include "PaintTiming.h"
#include "controls/DrawPrimitives.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

namespace {

constexpr int kSamples = 1000000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kRuns = 9;
constexpr double kGoal = 1.5;

std::vector<double> Signal() {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<double> values(static_cast<size_t>(kSamples));
    for (int i = 0; i < kSamples; ++i) {
        const double t = double(i) / kSamples * kWidth;
        values[size_t(i)] = 120.0 * std::exp(-t / 600.0) * std::sin(t / 25.0) + 15.0 * noise(random);
    }
    return values;
}

template <class Draw> double Time(Draw draw) {
    return benchtime::PaintMilliseconds(kWidth, kHeight, draw);
}

void BM_SampledSeriesAgainstBarePainter(benchmark::State& state) {
    const std::vector<double> values = Signal();
    const double dx = 0.001;
    const CLinearTransform tx(0, (kSamples - 1) * dx, 0, kWidth - 1);
    const CLinearTransform ty(-200, 200, kHeight - 10, 10);
    std::vector<QPoint> pixels;
    pixels.reserve(values.size());
    for (int i = 0; i < kSamples; ++i)
        pixels.emplace_back(int(std::lround(tx.Transform(i * dx))),
                            int(std::lround(ty.Transform(values[size_t(i)]))));
    const platform::ui::RECT clip{0, 0, kWidth - 1, kHeight - 1};
    const auto series = [&](QPainter& painter) {
        platform::ui::Dc dc(painter);
        DrawSampledSeries(&dc, clip, &tx, &ty, 0xFF0000, 1, values.data(), kSamples, dx, 0);
    };
    const QPen pen(Qt::blue, 1);
    const auto bare = [&](QPainter& painter) {
        painter.setPen(pen);
        painter.drawPolyline(pixels.data(), int(pixels.size()));
    };
    Time(series);
    Time(bare);
    for (auto _ : state) {
        std::vector<double> seriesMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            seriesMs.push_back(Time(series));
            bareMs.push_back(Time(bare));
        }
        const double seriesMedian = benchtime::Median(seriesMs);
        const double bareMedian = benchtime::Median(bareMs);
        state.SetIterationTime(seriesMedian / 1000);
        state.counters["series_ms"] = seriesMedian;
        state.counters["bare_ms"] = bareMedian;
        state.counters["ratio"] = seriesMedian / bareMedian;
        state.counters["goal"] = kGoal;
        std::printf("DvSampledSeries: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms\n",
                    seriesMedian / bareMedian, kGoal, seriesMedian, bareMedian);
    }
}
BENCHMARK(BM_SampledSeriesAgainstBarePainter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
