// The spectrum curve against a bare painter: 100,000 lines of a noisy, decaying spectrum into a
// 1200 x 600 image, (a) DrawSpectrumCurve with its axis transforms and column reduction, (b)
// QPainter::drawPolyline of the same points, already in pixels, on an image of the same size.
// Each is the median of 9 runs, run in turn. Counters: curve_ms, bare_ms and ratio = curve /
// bare (goal: at most 1.5; the reduction should make it faster than the bare polyline).
#include "OffscreenBenchMain.h"
#include "PaintTiming.h"
#include "controls/DrawPrimitives.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kLines = 100000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kRuns = 9;

std::vector<float> Spectrum() {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<float> values(static_cast<size_t>(kLines));
    for (int i = 0; i < kLines; ++i) {
        const double f = double(i) / kLines * kWidth;
        values[size_t(i)] = float(200.0 * std::exp(-f / 300.0) * std::abs(std::cos(f / 40.0)) +
                                  30.0 * std::abs(noise(random)));
    }
    return values;
}

template <class Draw> double Time(Draw draw) {
    return benchtime::PaintMilliseconds(kWidth, kHeight, draw);
}

void BM_SpectrumCurveAgainstBarePainter(benchmark::State& state) {
    const std::vector<float> values = Spectrum();
    const CLinearTransform tx(0, kLines - 1, 0, kWidth - 1);
    const CLinearTransform ty(0, 260, kHeight - 10, 10);
    std::vector<QPoint> pixels;
    pixels.reserve(values.size());
    for (int i = 0; i < kLines; ++i)
        pixels.emplace_back(int(std::lround(tx.Transform(i))),
                            int(std::lround(ty.Transform(values[size_t(i)]))));
    const QPen pen(Qt::blue, 1);
    const auto curve = [&](QPainter& painter) {
        platform::ui::Dc dc(painter);
        DrawSpectrumCurve(&dc, &tx, &ty, values.data(), kLines, 1.0, &pen, 0, kLines - 1, 0.0, nullptr, 0,
                          nullptr, 0, nullptr);
    };
    const auto bare = [&](QPainter& painter) { painter.drawPolyline(pixels.data(), int(pixels.size())); };
    Time(curve);
    Time(bare);
    for (auto _ : state) {
        std::vector<double> curveMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            curveMs.push_back(Time(curve));
            bareMs.push_back(Time(bare));
        }
        const double curveMedian = benchtime::Median(curveMs);
        const double bareMedian = benchtime::Median(bareMs);
        state.SetIterationTime(curveMedian / 1000);
        state.counters["curve_ms"] = curveMedian;
        state.counters["bare_ms"] = bareMedian;
        state.counters["ratio"] = curveMedian / bareMedian;
    }
}
BENCHMARK(BM_SpectrumCurveAgainstBarePainter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
