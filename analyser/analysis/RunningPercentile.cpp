#include "analyser/analysis/RunningPercentile.h"

#include <algorithm>

namespace SignalAnalysis {

RunningPercentile::RunningPercentile(uint64_t halfWidth, uint64_t percent)
    : halfWidth(halfWidth), rank(halfWidth * percent * 2 / 100), sorted(2 * halfWidth + 1, 0.0),
      windowLength(static_cast<uint32_t>(2 * halfWidth + 1)) {
    fifo.reserve(2 * halfWidth + 1);
    // A percent above 100 would point past the window.
    rank = std::min<uint64_t>(rank, 2 * halfWidth);
}

void RunningPercentile::Apply(const double* input, double* output, uint64_t count) {
    fifo.clear();
    if (count == 0)
        return;
    const uint64_t h = halfWidth;
    const uint64_t lastIndex = count - 1;
    for (uint64_t j = 0; j < h; ++j) {
        sorted[j] = input[0];
        fifo.push_back(input[0]);
    }
    for (uint64_t j = 0; j <= h; ++j) {
        const double v = input[std::min(j, lastIndex)];
        sorted[h + j] = v;
        fifo.push_back(v);
    }
    std::sort(sorted.begin(), sorted.end());
    next = std::min(h + 1, lastIndex);

    const auto begin = sorted.begin();
    const auto end = sorted.end();
    for (uint64_t i = 0; i < count; ++i) {
        output[i] = sorted[rank];
        const double old = fifo.front();
        fifo.pop_front();
        const double incoming = input[std::min(next, lastIndex)];
        fifo.push_back(incoming);
        // One shift over the span between the leaving and the entering sample.
        auto out = std::lower_bound(begin, end, old);
        auto in = std::lower_bound(begin, end, incoming);
        if (in > out) {
            // Elements (out, in) move one down; the new sample goes just before `in`.
            std::move(out + 1, in, out);
            *(in - 1) = incoming;
        } else {
            // Elements [in, out) move one up; the new sample takes `in`.
            std::move_backward(in, out, out + 1);
            *in = incoming;
        }
        next = std::min(next + 1, lastIndex);
    }
}

} // namespace SignalAnalysis
