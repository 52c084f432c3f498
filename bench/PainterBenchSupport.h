#pragma once

// What the painter benchmarks share: an owner window of a given kind that grants every update,
// the owner and the painter made on a host widget offscreen, the timed drawing, the baseline's
// points through the painter's transforms and the timed baseline on a white image.
#include "BenchTiming.h"
#include "controls/AxisTransform.h"
#include "graphs/base/GraphWnd.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <chrono>
#include <cmath>
#include <vector>

namespace painterbench {

class BenchOwner : public IGraphWnd {
public:
    explicit BenchOwner(int kind) : IGraphWnd(nullptr, nullptr), m_Kind(kind) {}
    int GetGraphWndKind() const override { return m_Kind; }
    int TryRequestUpdate(int) override { return 1; }

private:
    int m_Kind;
};

// The owner (a little larger) on the host and the painter of width x height on the owner, shown.
template <class Painter>
Painter* CreateOnHost(QWidget& host, BenchOwner** owner, int kind, int painterCode, int width, int height) {
    host.resize(width + 20, height + 20);
    *owner = new BenchOwner(kind);
    (*owner)->Create(&host, {0, 0, width + 10, height + 10},
                     platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 1);
    auto* painter = new Painter(*owner, painterCode);
    painter->Create(*owner, {0, 0, width, height}, platform::ui::WS_CHILD | platform::ui::WS_VISIBLE, 100);
    host.show();
    QCoreApplication::processEvents();
    return painter;
}

template <class Painter> void Destroy(Painter* painter, BenchOwner* owner) {
    painter->DestroyWindow();
    delete painter;
    owner->DestroyWindow();
}

// Seconds the steps take.
template <class Steps> double Time(Steps&& steps) {
    const auto start = std::chrono::steady_clock::now();
    steps();
    return benchtime::Seconds(start, std::chrono::steady_clock::now());
}

// Seconds of the painter's drawing and overlays.
template <class Painter> double TimeDraw(Painter* painter) {
    return Time([painter] {
        painter->DrawContent();
        painter->RedrawOverlays();
    });
}

// The values at x = index x step through the transforms, rounded to pixels.
inline std::vector<QPoint> MapPolyline(const ITransform* x, const ITransform* y,
                                       const std::vector<float>& values, double step) {
    std::vector<QPoint> points;
    points.reserve(values.size());
    for (size_t i = 0; i < values.size(); ++i)
        points.emplace_back(int(std::lround(x->Transform(int(i) * step))),
                            int(std::lround(y->Transform(values[i]))));
    return points;
}

// Seconds the drawing takes with a thin blue pen on a white image of the size; the image is made
// beforehand.
template <class Drawing> double TimeOnWhiteImage(int width, int height, Drawing&& draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const double seconds = Time([&] {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        draw(painter);
    });
    benchmark::DoNotOptimize(image.constBits());
    return seconds;
}

} // namespace painterbench
