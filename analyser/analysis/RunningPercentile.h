#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// A sliding-window percentile (with 50 % a running median): output i is the element of a fixed
// rank of input[i - h .. i + h], the indices clamped to the input, so the edges repeat the first
// and the last sample. The window is kept sorted and shifted in place.
namespace SignalAnalysis {

class RunningPercentile {
public:
    RunningPercentile(uint64_t halfWidth, uint64_t percent);

    // Writes `count` filtered samples; a count of 0 reads and writes nothing.
    void Apply(const double* input, double* output, uint64_t count);

    uint64_t halfWidth;
    // (h x percent x 2) / 100, truncated: 50 % gives h.
    uint64_t rank;
    std::vector<double> sorted;
    std::deque<double> fifo;
    uint64_t next = 0;
    uint32_t windowLength;
};

} // namespace SignalAnalysis
