#pragma once

// A benchmark that times a measured run against its baseline in the same iterations, on one
// shared fixture, and reports the ratio of their medians with its goal.
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace benchtime {

// False, with the benchmark marked as failed, when the fixture could not be made.
template <class Fixture>
bool MedianRatio(benchmark::State& state, Fixture& f, double (*measured)(Fixture&),
                 double (*baseline)(Fixture&), const char* name, double goal) {
    if (!f.ok) {
        state.SkipWithError("the database could not be made");
        return false;
    }
    std::vector<double> a, b;
    for (auto _ : state) {
        a.push_back(measured(f));
        b.push_back(baseline(f));
    }
    const double ratio = Median(a) / Median(b);
    state.counters["ratio"] = ratio;
    state.counters["goal"] = goal;
    std::printf("%s: ratio %.3f (goal <= %.1f), %.3f ms against %.3f ms\n", name, ratio, goal,
                Median(a) * 1000, Median(b) * 1000);
    return true;
}

} // namespace benchtime
