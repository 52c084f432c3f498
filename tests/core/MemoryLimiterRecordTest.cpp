// Two providers of one record whose load takes the record's lock and sets both blocks: readers
// of either provider and a thread that keeps freeing them never wait on each other for ever.
#include "core/MemoryLimiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <future>
#include <mutex>
#include <thread>

namespace {

class StandInRecord;

// The amplitude or the phase block of the record.
class StandInProvider : public IFreeAbleMemory {
public:
    explicit StandInProvider(StandInRecord& record) : record(record) {}
    bool LoadData() override;
    StandInRecord& record;
};

class StandInRecord {
public:
    // As a record's load does: its own lock, then every provider's block.
    bool Load() {
        std::lock_guard<std::recursive_mutex> guard(lock);
        ++loads;
        for (StandInProvider* p : {&amplitude, &phase}) {
            void* block = std::malloc(4096);
            std::memset(block, 7, 4096);
            p->SetData(block, 4096);
        }
        return true;
    }
    std::recursive_mutex lock;
    std::atomic<int> loads{0};
    StandInProvider amplitude{*this};
    StandInProvider phase{*this};
};

bool StandInProvider::LoadData() {
    return record.Load();
}

// One run: two readers and a releaser; true when it ended in time.
bool RunOnce(int rounds) {
    StandInRecord record;
    std::atomic<bool> stop{false};
    auto read = [&](StandInProvider& p) {
        for (int i = 0; i < rounds; ++i) {
            void* block = nullptr;
            uint64_t size = 0;
            if (p.GetData(block, size))
                std::free(block);
        }
    };
    auto work = std::async(std::launch::async, [&] {
        std::thread releaser([&] {
            while (!stop) {
                record.amplitude.Release();
                record.phase.Release();
                std::this_thread::yield();
            }
        });
        std::thread a([&] { read(record.amplitude); });
        std::thread b([&] { read(record.phase); });
        a.join();
        b.join();
        stop = true;
        releaser.join();
    });
    if (work.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // The threads are stuck for good: report and end the process.
        std::fprintf(stderr, "readers and releaser wait on each other\n");
        std::_Exit(1);
    }
    return record.loads > 0;
}

TEST(MemoryLimiterRecordTest, ReadersOfTwoProvidersOfOneRecordAndAReleaserNeverDeadlock) {
    SetMemoryLimitsForTesting(1 << 20, 1 << 19);
    StartMemoryLimiter();
    StartDelayedMemoryRelease();
    for (int run = 0; run < 20; ++run)
        ASSERT_TRUE(RunOnce(500)) << run;
    StopDelayedMemoryRelease();
    StopMemoryLimiter();
}

} // namespace
