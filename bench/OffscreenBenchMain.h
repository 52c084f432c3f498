#pragma once

// The main of the benchmarks that measure windows: a QApplication on the offscreen platform,
// the "C" numeric locale, then the registered benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>

inline int RunOffscreenBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
