#pragma once

// The main of the benchmarks that measure windows: a QApplication on the offscreen platform,
// the "C" numeric locale, then the registered benchmarks.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <clocale>
#include <functional>
#include <vector>

// The fixtures made by OffscreenFixture, destroyed in reverse order while the QApplication is
// still there: widgets of a function-static fixture would otherwise go after it, at exit.
inline std::vector<std::function<void()>>& OffscreenFixtureEnds() {
    static std::vector<std::function<void()>> ends;
    return ends;
}

// The one fixture of type T of the program, made on first use.
template <class T> T& OffscreenFixture() {
    static T* const fixture = [] {
        T* made = new T;
        OffscreenFixtureEnds().push_back([made] { delete made; });
        return made;
    }();
    return *fixture;
}

inline int RunOffscreenBenchmarks(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    auto& ends = OffscreenFixtureEnds();
    for (auto end = ends.rbegin(); end != ends.rend(); ++end)
        (*end)();
    ends.clear();
    return 0;
}
