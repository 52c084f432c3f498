// The manual-reset event and the replaceable tick count that the unit threads wait with.
#include "core/ManualResetEvent.h"
#include "core/TickSource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

TEST(ManualResetEvent, TimedWaitAnswersSignalledOrTimedOut) {
    ManualResetEvent event;
    Clock::time_point start = Clock::now();
    EXPECT_FALSE(event.Wait(50));
    EXPECT_GE(MsSince(start), 45.0);

    // Every waiter wakes, and the event stays set until it is reset.
    std::atomic<int> woken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (event.Wait(10000))
                ++woken;
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    start = Clock::now();
    event.Set();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_LT(MsSince(start), 1000.0);
    EXPECT_EQ(woken.load(), 4);
    EXPECT_TRUE(event.IsSet());
    EXPECT_TRUE(event.Wait(0));
    event.Reset();
    EXPECT_FALSE(event.IsSet());
    EXPECT_FALSE(event.Wait(0));
}

uint64_t FixedTicks() {
    return 0xFFFFFFF0ull;
}

TEST(TickSource, MovesForwardAndCanBeReplaced) {
    const uint64_t a = GetTickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const uint64_t b = GetTickCountMs();
    EXPECT_GE(b - a, 19u);
    EXPECT_LT(b - a, 2000u);
    SetTickSource(&FixedTicks);
    EXPECT_EQ(GetTickCountMs(), 0xFFFFFFF0ull);
    SetTickSource(nullptr);
    EXPECT_GE(GetTickCountMs(), b);
}

} // namespace
