/*
 * Keeps a replaceable sleep function and a time limit in two process-wide atomics; each setter
 * swaps in the new value and returns the old one, so that a caller can put it back afterwards.
 */
#include "instruments/k350/K350Pause.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace {
std::atomic<K350PauseFn> g_pause{nullptr};
constexpr uint32_t kFillerLimitMs = 2000;
std::atomic<uint32_t> g_fillerLimitMs{kFillerLimitMs};
} // namespace

void K350Pause(uint32_t ms) {
    if (K350PauseFn pause = g_pause.load()) {
        pause(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

K350PauseFn SetK350PauseFunction(K350PauseFn pause) {
    return g_pause.exchange(pause);
}

uint32_t K350FillerLimitMs() {
    return g_fillerLimitMs.load();
}

uint32_t SetK350FillerLimitMs(uint32_t ms) {
    return g_fillerLimitMs.exchange(ms > 0 ? ms : kFillerLimitMs);
}
