#include "core/ParallelFor.h"

#include <gtest/gtest.h>

#include <QRunnable>
#include <QThreadPool>

#include <atomic>
#include <future>
#include <stdexcept>
#include <thread>
#include <vector>

TEST(ParallelFor, DefaultPoolLeavesOneHardwareThreadToTheCaller) {
    const int hw = int(std::thread::hardware_concurrency());
    EXPECT_EQ(ParallelDefaultPool()->maxThreadCount(), std::max(1, hw - 1));
}

TEST(ParallelFor, RunsEveryIndexExactlyOnce) {
    for (qsizetype count : {0, 1, 2, 7, 1000}) {
        std::vector<std::atomic<int>> hits(static_cast<size_t>(count));
        ParallelFor(count, [&](qsizetype i) { hits[size_t(i)]++; });
        for (qsizetype i = 0; i < count; ++i)
            ASSERT_EQ(hits[size_t(i)].load(), 1) << "count " << count << " index " << i;
    }
}

TEST(ParallelFor, ErrorOfAnyIterationIsRaisedInTheCaller) {
    // Whichever thread meets the failing index, the caller sees the error and the loop
    // has ended before it returns.
    for (qsizetype bad : {0, 5, 63}) {
        std::atomic<int> running{0};
        try {
            ParallelFor(64, [&](qsizetype i) {
                ++running;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                --running;
                if (i == bad)
                    throw std::runtime_error("bad index");
            });
            FAIL() << "no error raised";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad index");
        }
        EXPECT_EQ(running.load(), 0);
    }
}

namespace {
// Keeps one pool thread busy until released.
class Blocker : public QRunnable {
public:
    explicit Blocker(std::shared_future<void> release) : m_release(std::move(release)) {}
    void run() override { m_release.wait(); }

private:
    std::shared_future<void> m_release;
};
} // namespace

TEST(ParallelFor, NestedLoopsFinishWhenEveryPoolThreadIsBusy) {
    QThreadPool pool;
    pool.setMaxThreadCount(1);
    std::promise<void> release;
    pool.start(new Blocker(release.get_future().share()));

    std::atomic<int> inner{0};
    auto loop = std::async(std::launch::async, [&] {
        ParallelFor(
            4,
            [&](qsizetype) {
                ParallelFor(
                    4,
                    [&](qsizetype) {
                        ParallelFor(
                            3, [&](qsizetype) { ++inner; }, &pool);
                    },
                    &pool);
            },
            &pool);
    });
    ASSERT_EQ(loop.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    loop.get();
    EXPECT_EQ(inner.load(), 4 * 4 * 3);
    release.set_value();
    pool.waitForDone();
}

TEST(ParallelFor, HelpersReadWhatTheCallerWroteBeforeEachLoop) {
    // Loops back to back, as a database opened again builds its tree: a pool thread that has
    // just ended one loop's helper takes the next loop's helper straight from the pool's queue.
    // Plain data, no atomics: the caller's writes must reach every helper (the thread checker
    // reports it otherwise), and the helpers' writes the caller.
    std::vector<int> input;
    std::vector<int> seen;
    for (int round = 0; round < 200; ++round) {
        input.assign(64, round);
        seen.assign(64, -1);
        ParallelFor(64, [&](qsizetype i) { seen[size_t(i)] = input[size_t(i)]; });
        for (size_t i = 0; i < seen.size(); ++i)
            ASSERT_EQ(seen[i], round) << "round " << round << " index " << i;
    }
}
