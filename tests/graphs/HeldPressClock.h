#pragma once

// The monotonic clock moved on by what a test adds, so that a mouse press is held long (a drag,
// not a short click) without waiting for it.
#include "core/TickSource.h"

#include <atomic>
#include <chrono>
#include <cstdint>

namespace heldpress_test {

inline std::atomic<uint64_t>& AddedMs() {
    static std::atomic<uint64_t> added{0};
    return added;
}
inline uint64_t HeldPressTicks() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count()) + AddedMs().load();
}
// The clock as the painters read it while the object lives.
class HeldPressClock {
public:
    HeldPressClock() { SetTickSource(&HeldPressTicks); }
    ~HeldPressClock() { SetTickSource(nullptr); }
    HeldPressClock(const HeldPressClock&) = delete;
    HeldPressClock& operator=(const HeldPressClock&) = delete;
    // The button held for half a second more than it was.
    void HoldLong() { AddedMs() += 500; }
};

} // namespace heldpress_test
