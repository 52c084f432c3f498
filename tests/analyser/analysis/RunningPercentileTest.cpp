/*
 * Checks the running percentile filter against a plain reference that sorts a fresh window for
 * each output. A window holds the 2h + 1 values around a position, with the edge values repeated
 * beyond the ends, and one rank is picked from it. The inputs include ties and lengths shorter
 * than the window, and each filter in the main test runs twice to show that nothing carries over
 * from the first data.
 */
#include "analyser/analysis/RunningPercentile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

using SignalAnalysis::RunningPercentile;

namespace {

// The window of each output copied with clamped indices and sorted.
std::vector<double> Reference(const std::vector<double>& in, uint64_t h, uint64_t percent) {
    const int64_t n = static_cast<int64_t>(in.size());
    // Whole-number division rounds the rank down: h = 2 and 33 % give 132 / 100 = 1. At 100 % it
    // is 2h, the window's last index, so percent must not exceed 100.
    const uint64_t rank = h * percent * 2 / 100;
    std::vector<double> out(in.size());
    for (int64_t i = 0; i < n; ++i) {
        std::vector<double> window;
        for (int64_t k = i - int64_t(h); k <= i + int64_t(h); ++k)
            window.push_back(in[std::clamp<int64_t>(k, 0, n - 1)]);
        std::sort(window.begin(), window.end());
        out[i] = window[rank];
    }
    return out;
}

} // namespace

TEST(RunningPercentile, EqualsASortedWindow) {
    std::mt19937 rng(3);
    std::uniform_real_distribution<double> value(-5.0, 5.0);
    for (uint64_t h : {0, 1, 2, 5, 50}) {
        for (uint64_t percent : {0, 33, 50, 100}) {
            for (size_t count : {size_t(1), size_t(2), size_t(h + 1), size_t(h / 2 + 1), size_t(300)}) {
                std::vector<double> in(count);
                for (double& v : in)
                    v = std::round(value(rng) * 4) / 4; // with repeated values
                RunningPercentile filter(h, percent);
                // Exactly sized output: reading or writing past it shows under the sanitizers.
                std::vector<double> out(count);
                filter.Apply(in.data(), out.data(), count);
                EXPECT_EQ(out, Reference(in, h, percent)) << h << " " << percent << " " << count;
                // Applied again to other data.
                std::reverse(in.begin(), in.end());
                filter.Apply(in.data(), out.data(), count);
                EXPECT_EQ(out, Reference(in, h, percent)) << h << " " << percent << " " << count;
            }
        }
    }
}

TEST(RunningPercentile, SmallCases) {
    const std::vector<double> in = {5, 1, 4};
    std::vector<double> out(3);
    RunningPercentile(1, 50).Apply(in.data(), out.data(), 3);
    // With rank 1 the sorted windows are {1, 5, 5}, {1, 4, 5} and {1, 4, 4}.
    EXPECT_EQ(out, (std::vector<double>{5, 4, 4}));
    EXPECT_EQ(RunningPercentile(2, 33).rank, 1u);
    EXPECT_EQ(RunningPercentile(7, 50).rank, 7u);
    EXPECT_EQ(RunningPercentile(7, 100).rank, 14u);
    EXPECT_EQ(RunningPercentile(3, 10).windowLength, 7u);

    // A count of 0 reads and writes nothing.
    RunningPercentile filter(4, 50);
    double sentinel = 42.0;
    filter.Apply(nullptr, &sentinel, 0);
    EXPECT_EQ(sentinel, 42.0);
}
