#pragma once

// Timing helpers every benchmark shares: wall seconds between two points, the calling thread's
// CPU seconds, and the median of a set of runs.
#include <algorithm>
#include <chrono>
#include <ctime>
#include <vector>

namespace benchtime {

inline double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
    return std::chrono::duration<double>(b - a).count();
}

// The CPU time (user and system) the calling thread has used: what its work costs, whatever
// else the machine runs meanwhile.
inline double ThreadCpuSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace benchtime
