// Drawing a long curve through the device context against a bare painter: 100,000 points of a
// noisy, decaying spectrum-like curve into a 1200 x 600 image, (a) with Dc::Polyline, (b) with
// QPainter::drawPolyline of the same points on an image of the same size, and, for
// information, (c) a MoveTo/LineTo chain through the Dc. Each is the median of 9 runs, run in
// turn. Counters: polyline_ms, bare_ms, lineto_ms and ratio = polyline / bare (goal: at most
// 1.2).
#include "OffscreenBenchMain.h"
#include "PaintTiming.h"
#include "platform/ui/Dc.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <vector>

namespace {

constexpr int kPoints = 100000;
constexpr int kWidth = 1200;
constexpr int kHeight = 600;
constexpr int kRuns = 9;
using platform::ui::POINT;

std::vector<POINT> Curve() {
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 1.0);
    std::vector<POINT> points(kPoints);
    for (int i = 0; i < kPoints; ++i) {
        const double x = double(i) * kWidth / kPoints;
        const double peak = 200.0 * std::exp(-x / 300.0) * std::abs(std::cos(x / 40.0));
        const double y = kHeight - 20 - peak - 30.0 * std::abs(noise(random));
        points[size_t(i)] = {int(x), std::clamp(int(y), 0, kHeight - 1)};
    }
    return points;
}

template <class Draw> double Time(Draw draw) {
    return benchtime::PaintMilliseconds(kWidth, kHeight, draw);
}

void BM_PolylineAgainstBarePainter(benchmark::State& state) {
    const std::vector<POINT> points = Curve();
    std::vector<QPoint> qpoints;
    qpoints.reserve(points.size());
    for (const POINT& p : points)
        qpoints.emplace_back(p.x, p.y);
    const auto polyline = [&](QPainter& painter) {
        platform::ui::Dc dc(painter);
        dc.Polyline(points.data(), int(points.size()));
    };
    const auto bare = [&](QPainter& painter) { painter.drawPolyline(qpoints.data(), int(qpoints.size())); };
    const auto lineTo = [&](QPainter& painter) {
        platform::ui::Dc dc(painter);
        dc.MoveTo(points[0].x, points[0].y);
        for (size_t i = 1; i < points.size(); ++i)
            dc.LineTo(points[i].x, points[i].y);
    };
    // One of each first: caches and the first image allocations.
    Time(polyline);
    Time(bare);
    Time(lineTo);
    for (auto _ : state) {
        std::vector<double> dcMs, bareMs, lineToMs;
        for (int i = 0; i < kRuns; ++i) {
            dcMs.push_back(Time(polyline));
            bareMs.push_back(Time(bare));
            lineToMs.push_back(Time(lineTo));
        }
        const double polylineMedian = benchtime::Median(dcMs);
        const double bareMedian = benchtime::Median(bareMs);
        state.SetIterationTime(polylineMedian / 1000);
        state.counters["polyline_ms"] = polylineMedian;
        state.counters["bare_ms"] = bareMedian;
        state.counters["lineto_ms"] = benchtime::Median(lineToMs);
        state.counters["ratio"] = polylineMedian / bareMedian;
    }
}
BENCHMARK(BM_PolylineAgainstBarePainter)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunOffscreenBenchmarks(argc, argv);
}
