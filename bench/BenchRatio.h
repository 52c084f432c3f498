#pragma once

// A benchmark that times a measured run against its baseline in the same iterations, on one
// shared fixture, and reports the ratio of their medians with its goal.
#include "BenchTiming.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

namespace benchtime {

// Reports the goal beside the ratio (in the counter named) and marks the benchmark as failed when the ratio
// is over it, so that the run of every benchmark fails on a lost figure. True when the goal holds.
inline bool HoldsGoal(benchmark::State& state, const char* name, double ratio, double goal,
                      const char* counter = "goal") {
    state.counters[counter] = goal;
    if (ratio <= goal)
        return true;
    char text[160];
    std::snprintf(text, sizeof text, "%s: ratio %.3f over its goal %.2f", name, ratio, goal);
    state.SkipWithError(text);
    return false;
}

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

// MedianRatio, with the benchmark failed when the ratio is over its goal.
template <class Fixture>
bool MedianRatioWithinGoal(benchmark::State& state, Fixture& f, double (*measured)(Fixture&),
                           double (*baseline)(Fixture&), const char* name, double goal) {
    return MedianRatio(state, f, measured, baseline, name, goal) &&
           HoldsGoal(state, name, state.counters["ratio"], goal);
}

} // namespace benchtime
