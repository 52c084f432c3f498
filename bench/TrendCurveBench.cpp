// The trend curves against a bare painter: 1,000,000 plain trend points with a gap every 10,000
// into a 1200 x 600 image, (a) DrawTrendCurve with its transforms, gaps and column reduction,
// (b) DrawTrendLineWithMarkers without markers, the unreduced polyline of the static trend
// painter, and (c) QPainter::drawPolyline of the same points, already in pixels, on an image of
// the same size. Each is the median of 9 runs, run in turn. Counters: curve_ms, line_ms,
// bare_ms, curve_ratio = curve / bare (goal: at most 2) and line_ratio = line / bare (goal: at
// most 1.5).
#include "OffscreenBenchMain.h"
#include "PaintTiming.h"
#include "controls/DrawPrimitives.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 1000000;
constexpr int kGapEvery = 10000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kRuns = 9;

std::vector<NTrendPoint> Trend() {
    std::mt19937 random(11);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<NTrendPoint> points(static_cast<size_t>(kPoints));
    for (int i = 0; i < kPoints; ++i) {
        NTrendPoint& p = points[size_t(i)];
        std::memset(&p, 0, sizeof p);
        p.severity = -1;
        p.SetZ(double(i));
        p.SetX(double(i));
        p.SetY(i % kGapEvery == kGapEvery - 1 ? DBL_MAX : 100 + 40 * std::sin(i * 1e-4) + 10 * noise(random));
    }
    return points;
}

template <class Draw> double Time(Draw draw) {
    return benchtime::PaintMilliseconds(kWidth, kHeight, draw);
}

void BM_TrendCurvesAgainstBarePainter(benchmark::State& state) {
    const std::vector<NTrendPoint> points = Trend();
    const CLinearTransform tx(0, kPoints - 1, 0, kWidth - 1);
    const CLinearTransform ty(0, 200, kHeight - 10, 10);
    std::vector<QPoint> pixels;
    pixels.reserve(points.size());
    for (const NTrendPoint& p : points)
        pixels.emplace_back(int(std::lround(tx.Transform(p.z))), int(std::lround(ty.Transform(p.y))));
    const QPen pen(Qt::blue, 1);
    const platform::ui::RECT clip{0, 0, kWidth - 1, kHeight - 1};
    const auto curve = [&](QPainter& painter) {
        platform::ui::Dc dc(painter);
        DrawTrendCurve(&dc, &tx, &ty, &clip, points.data(), kPoints, &pen, 0, kPoints - 1, 4, false, 0xFF0000,
                       false, false);
    };
    const auto line = [&](QPainter& painter) {
        platform::ui::Dc dc(painter);
        DrawTrendLineWithMarkers(&dc, &tx, &ty, &clip, points.data(), kPoints, &pen, 0, kPoints - 1, 4, false,
                                 0xFF0000, false, false);
    };
    const auto bare = [&](QPainter& painter) { painter.drawPolyline(pixels.data(), int(pixels.size())); };
    Time(curve);
    Time(line);
    Time(bare);
    for (auto _ : state) {
        std::vector<double> curveMs, lineMs, bareMs;
        for (int i = 0; i < kRuns; ++i) {
            curveMs.push_back(Time(curve));
            lineMs.push_back(Time(line));
            bareMs.push_back(Time(bare));
        }
        const double curveMedian = benchtime::Median(curveMs);
        const double lineMedian = benchtime::Median(lineMs);
        const double bareMedian = benchtime::Median(bareMs);
        state.SetIterationTime(curveMedian / 1000);
        state.counters["curve_ms"] = curveMedian;
        state.counters["line_ms"] = lineMedian;
        state.counters["bare_ms"] = bareMedian;
        state.counters["curve_ratio"] = curveMedian / bareMedian;
        state.counters["line_ratio"] = lineMedian / bareMedian;
    }
}
BENCHMARK(BM_TrendCurvesAgainstBarePainter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
