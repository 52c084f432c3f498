/*
 * Keeps two process-wide requests in relaxed atomics, an end flag that nothing here clears and a
 * count of pending cuts, and lets a sleep stop early for either. The atomics carry no other data,
 * so they order nothing between threads.
 */
#include "platform/ProcessEnd.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace platform {
namespace {

std::atomic<bool> g_endAsked{false};
std::atomic<int> g_cutsAsked{0};
static_assert(std::atomic<bool>::is_always_lock_free, "stored from a signal handler");

// A sleeper sees the flag within this; a signal handler can wake no condition variable.
constexpr int64_t kSliceMs = 20;

} // namespace

void AskProcessEnd() {
    g_endAsked.store(true, std::memory_order_relaxed);
}

bool ProcessEndAsked() {
    return g_endAsked.load(std::memory_order_relaxed);
}

void AskWaitsCut() {
    g_cutsAsked.fetch_add(1, std::memory_order_relaxed);
}

void EndWaitsCut() {
    g_cutsAsked.fetch_sub(1, std::memory_order_relaxed);
}

bool WaitsCutAsked() {
    return ProcessEndAsked() || g_cutsAsked.load(std::memory_order_relaxed) > 0;
}

const char* WaitsCutReason() {
    return ProcessEndAsked() ? "the program ends" : "the window closes";
}

bool SleepUnlessEndAsked(int64_t ms) {
    // A fixed deadline on the steady clock: oversleeping in one slice does not add to the total,
    // and 50 ms run as slices of about 20, 20 and 10. A negative ms counts as 0 and still checks
    // the requests once.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max<int64_t>(ms, 0));
    for (;;) {
        if (WaitsCutAsked())
            return false;
        const auto left = until - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return true;
        std::this_thread::sleep_for(
            std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(kSliceMs)));
    }
}

} // namespace platform
