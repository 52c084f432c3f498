#pragma once

// Timing helpers every benchmark shares: wall seconds between two points and the median of
// a set of runs.
#include <algorithm>
#include <chrono>
#include <vector>

namespace benchtime {

inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace benchtime
