#pragma once

// Milliseconds one drawing takes on a fresh white image, with a thin blue pen set: the
// curve benchmarks time their primitives and the bare painter alike through it.
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QPen>

#include <chrono>

namespace benchtime {

template <class Draw> double PaintMilliseconds(int width, int height, Draw draw) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    const auto start = std::chrono::steady_clock::now();
    {
        QPainter painter(&image);
        painter.setPen(QPen(Qt::blue, 0));
        draw(painter);
    }
    const auto end = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(image.constBits());
    return Seconds(start, end) * 1000;
}

} // namespace benchtime
