#pragma once

#include "core/k220/Stream.h"

#include <cstdint>
#include <map>

namespace k220 {

// The histogram of a density record: counts of a signed quantity over logarithmic bands,
// positive and negative values apart, and the count of zeros. Band k of the positive map
// spans 10^(k s) to 10^((k+1) s), s = log10(interval) / bands per interval.
struct DensityHistogram {
    int32_t interval = 2; // 0 is taken as 2
    int32_t bandsPerInterval = 5;
    uint32_t zeroCount = 0;
    std::map<int32_t, uint32_t> positiveBands;
    std::map<int32_t, uint32_t> negativeBands;

    // 24 + 8 x (P + N).
    uint32_t GetChunkSize() const;
    // Resets to the initial values, then reads a chunk; fields past its end keep them, and
    // a map ends where the chunk ends whatever its count says.
    bool ReadChunk(Stream& s);
    // False when the stream refuses a write.
    bool WriteChunk(Stream& s) const;
};

} // namespace k220
