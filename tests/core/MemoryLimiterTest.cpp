/*
 * Drives the memory limiter and the delayed release through blocks of known size and fill, and
 * checks the process-wide byte total after each step. Blocks enter the total through SetData and
 * leave it through Release, the limit check or destruction. GetData hands the caller a copy and
 * calls LoadData when the block is gone. The fixture starts both services with small limits and
 * stops them again. The total is shared by the tests, so a test that left bytes behind would make
 * the next SetUp fail.
 */
#include "core/MemoryLimiter.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <thread>
#include <vector>

namespace {

// Unsigned 64-bit, so sizes are cast to int64_t where they are compared with the signed total.
constexpr uint64_t kKiB = 1024;

// A block of kib KiB filled with its own byte, rebuilt on demand when rebuildable.
class TestBlock : public IFreeAbleMemory {
public:
    // Allocates nothing: the block counts as loaded only after Set or LoadData.
    TestBlock(uint64_t kib, uint8_t fill) : bytes(kib * kKiB), fill(fill) {}
    ~TestBlock() override = default;

    // Hands a fresh malloc block to the object, which owns it from then on; the tests free only
    // the copies they get from GetData.
    void Set() { SetData(MakeBlock(), bytes); }
    // The attempt is counted before the refusal, so loads also goes up when the block can't be
    // rebuilt.
    bool LoadData() override {
        ++loads;
        if (!rebuildable)
            return false;
        Set();
        return true;
    }
    void* MakeBlock() const {
        void* block = std::malloc(size_t(bytes));
        std::memset(block, fill, size_t(bytes));
        return block;
    }

    // Constant like fill, so the threads of the last test can compare against both without a lock.
    const uint64_t bytes;
    const uint8_t fill;
    bool rebuildable = true;
    // Atomic because several threads may rebuild the same block through GetData.
    std::atomic<int> loads{0};
};

// Records on which thread it was deleted.
class CountedObject : public IReleaseObj {
public:
    CountedObject(std::atomic<int>& deleted, std::thread::id* deleter = nullptr)
        : deleted(deleted), deleter(deleter) {}
    // The thread id is stored before the counter goes up, so a test that has seen the new count
    // can read the id without a race.
    ~CountedObject() override {
        if (deleter)
            *deleter = std::this_thread::get_id();
        ++deleted;
    }

private:
    // Belongs to the test and must outlive the object, which may be deleted late on another
    // thread.
    std::atomic<int>& deleted;
    std::thread::id* deleter;
};

// Polls about once a millisecond. The condition is tested before the deadline, so it is checked at
// least once and a success during the last sleep still counts.
template <typename Done> bool WaitFor(Done done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The limits in KiB (1000 and 800), with both the limiter and the delayed release running.
class MemoryLimiterTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Bytes left over from an earlier test would shift the points at which the limits are
        // crossed.
        ASSERT_EQ(GetTotalLoadedBytes(), 0);
        SetMemoryLimitsForTesting(1000 * kKiB, 800 * kKiB);
        StartMemoryLimiter();
        StartDelayedMemoryRelease();
    }
    // Stops in the reverse order of SetUp, then puts the normal limits back for tests that follow
    // in the same process.
    void TearDown() override {
        StopDelayedMemoryRelease();
        StopMemoryLimiter();
        SetMemoryLimitsForTesting(kMemoryUpperLimit, kMemoryLowerLimit);
        // Some tests suspend the limiter and leave it so; without this the pause would carry over
        // into the next test.
        ResumeMemoryLimiter();
    }
};

TEST_F(MemoryLimiterTest, CrossingTheUpperLimitReleasesTheLeastRecentlyUsedDownToTheLower) {
    // 999 KiB in nine blocks, the oldest first.
    std::vector<std::unique_ptr<TestBlock>> blocks;
    // 9 x 111 = 999 KiB, just under the upper limit of 1000, so nothing is released yet.
    for (int i = 0; i < 9; ++i) {
        blocks.push_back(std::make_unique<TestBlock>(111, uint8_t(i)));
        blocks.back()->Set();
    }
    ASSERT_EQ(GetTotalLoadedBytes(), int64_t(999 * kKiB));
    // 2 KiB more: 1001 KiB; the two oldest go, 779 KiB stay.
    TestBlock newest(2, 0xEE);
    // Dropping one block leaves 890 KiB, still above 800, so a second one has to go. The total is
    // read right after Set, so the check must have finished by the time Set returns.
    newest.Set();
    EXPECT_EQ(GetTotalLoadedBytes(), int64_t(779 * kKiB));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(blocks[size_t(i)]->IsLoaded(), i >= 2) << i;
    EXPECT_TRUE(newest.IsLoaded());

    // The newest goes last: 900 KiB more must take everything else and then itself.
    TestBlock big(900, 0xBB);
    // 779 + 900 = 1679 KiB. The seven old blocks bring it to 902 and the 2 KiB block to 900, still
    // above 800, so the block just set is released too.
    big.Set();
    EXPECT_EQ(GetTotalLoadedBytes(), 0);
    for (const auto& block : blocks)
        EXPECT_FALSE(block->IsLoaded());
    EXPECT_FALSE(newest.IsLoaded());
    EXPECT_FALSE(big.IsLoaded());
}

TEST_F(MemoryLimiterTest, ABlockJustReadGoesAfterTheUnreadOnes) {
    std::vector<std::unique_ptr<TestBlock>> blocks;
    // 4 x 240 = 960 KiB, below the upper limit.
    for (int i = 0; i < 4; ++i) {
        blocks.push_back(std::make_unique<TestBlock>(240, uint8_t(i)));
        blocks.back()->Set();
    }
    // The oldest is read now, so the second oldest is the least recently used.
    void* copy = nullptr;
    uint64_t size = 0;
    // Reading moves the block to the recently used end, so blocks[1] becomes the first candidate.
    ASSERT_TRUE(blocks[0]->GetData(copy, size));
    std::free(copy);
    TestBlock more(50, 9); // 1010 KiB: one block of 240 goes
    // 1010 - 240 = 770 KiB is already below 800, so a single release is enough.
    more.Set();
    EXPECT_EQ(GetTotalLoadedBytes(), int64_t(770 * kKiB));
    EXPECT_TRUE(blocks[0]->IsLoaded());
    EXPECT_FALSE(blocks[1]->IsLoaded());
    EXPECT_TRUE(blocks[2]->IsLoaded());
    EXPECT_TRUE(blocks[3]->IsLoaded());
}

TEST_F(MemoryLimiterTest, GetDataRebuildsAReleasedBlockAndCountsItAgain) {
    TestBlock block(3, 0x5A);
    block.Set();
    ASSERT_TRUE(block.Release());
    // Nothing is loaded any more, so a second release reports false and the total isn't lowered
    // twice.
    EXPECT_FALSE(block.Release());
    EXPECT_EQ(GetTotalLoadedBytes(), 0);

    // The outputs start with values GetData can't leave by chance, so the checks prove that it
    // writes them; the failing read below does the same.
    void* copy = reinterpret_cast<void*>(&block);
    uint64_t size = 7;
    // The block was released, so GetData has to go through LoadData once; the read further down
    // finds it loaded and leaves loads at 1.
    ASSERT_TRUE(block.GetData(copy, size));
    EXPECT_EQ(block.loads, 1);
    ASSERT_EQ(size, 3 * kKiB);
    const auto* bytes = static_cast<const uint8_t*>(copy);
    EXPECT_TRUE(std::all_of(bytes, bytes + size, [](uint8_t b) { return b == 0x5A; }));
    EXPECT_EQ(GetTotalLoadedBytes(), int64_t(3 * kKiB));
    // The caller's copy is its own.
    void* second = nullptr;
    ASSERT_TRUE(block.GetData(second, size));
    EXPECT_NE(second, copy);
    EXPECT_EQ(block.loads, 1);
    std::free(copy);
    std::free(second);

    // A block that can't be rebuilt gives nothing.
    block.Release();
    block.rebuildable = false;
    copy = reinterpret_cast<void*>(&block);
    size = 7;
    // LoadData is asked once and refuses, which raises loads to 2. The outputs are then cleared to
    // null and 0, so a caller never sees the old pointer.
    EXPECT_FALSE(block.GetData(copy, size));
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(block.loads, 2);
    // The base has nothing to rebuild from.
    IFreeAbleMemory plain;
    EXPECT_FALSE(plain.GetData(copy, size));
}

// A block that is freed again between its load and the copy, as the limit check may do.
class FleetingBlock : public TestBlock {
public:
    using TestBlock::TestBlock;
    // Reports success although the block may already be gone. With freedLoads at 1, the first load
    // is released at once and the second, with loads at 2, stays.
    bool LoadData() override {
        TestBlock::LoadData();
        if (loads <= freedLoads)
            Release();
        return true;
    }
    // How many of the first loads are lost again.
    int freedLoads = 1;
};

TEST_F(MemoryLimiterTest, ABlockFreedBeforeTheCopyIsLoadedOnceMore) {
    FleetingBlock block(2, 0x33);
    void* copy = nullptr;
    uint64_t size = 0;
    // The first load is lost before the copy, so GetData loads a second time and copies that
    // block.
    ASSERT_TRUE(block.GetData(copy, size));
    EXPECT_EQ(block.loads, 2);
    EXPECT_EQ(size, 2 * kKiB);
    std::free(copy);

    FleetingBlock never(2, 0x44);
    // More than GetData will try: both loads are lost, and it gives up after the second instead of
    // looping.
    never.freedLoads = 100;
    EXPECT_FALSE(never.GetData(copy, size));
    EXPECT_EQ(never.loads, 2);
    EXPECT_EQ(copy, nullptr);
}

TEST_F(MemoryLimiterTest, SetDataOnALoadedObjectReleasesTheOldBlockFirst) {
    TestBlock block(10, 1);
    block.Set();
    TestBlock other(20, 2);
    other.Set();
    // The old 10 KiB leave the total before the new 5 are added: 30 - 10 + 5 = 25.
    block.SetData(std::malloc(5 * kKiB), 5 * kKiB);
    EXPECT_EQ(GetTotalLoadedBytes(), int64_t(25 * kKiB));
    block.SetData(nullptr, 0); // no block: only the release
    EXPECT_FALSE(block.IsLoaded());
    EXPECT_EQ(GetTotalLoadedBytes(), int64_t(20 * kKiB));
}

TEST_F(MemoryLimiterTest, DestroyedBlocksLeaveTheCount) {
    {
        TestBlock a(10, 1);
        a.Set();
        TestBlock b(20, 2);
        b.Set();
        EXPECT_EQ(GetTotalLoadedBytes(), int64_t(30 * kKiB));
    }
    // TestBlock cleans up nothing itself, so it is the base destructor that takes the bytes off
    // the total.
    EXPECT_EQ(GetTotalLoadedBytes(), 0);
}

TEST_F(MemoryLimiterTest, StoppingFreesWhatIsStillQueuedOnTheStoppingThread) {
    std::atomic<int> deleted{0};
    // Sized up front: the objects keep pointers to the elements, which must not move.
    std::vector<std::thread::id> deleters(5);
    SuspendMemoryLimiter(); // keeps the entries in the queue
    for (auto& deleter : deleters)
        QueueDelayedRelease(new CountedObject(deleted, &deleter));
    TestBlock block(4, 4);
    block.Set();
    // The released memory is queued as well, which makes six entries with the five objects.
    block.Release();
    // Gives the release thread time to take entries if it wrongly ignored the pause.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(GetDelayedReleaseQueueLength(), 6u);
    // Empties the queue before returning, even while suspended. Only five deletions are counted
    // because the sixth entry is plain block memory.
    StopDelayedMemoryRelease();
    EXPECT_EQ(deleted, 5);
    EXPECT_EQ(GetDelayedReleaseQueueLength(), 0u);
    for (const auto& deleter : deleters)
        EXPECT_EQ(deleter, std::this_thread::get_id());
    EXPECT_FALSE(IsDelayedMemoryReleaseStarted());
    // Stopped: objects are deleted at once.
    QueueDelayedRelease(new CountedObject(deleted));
    EXPECT_EQ(deleted, 6);
}

TEST_F(MemoryLimiterTest, PausedEntriesStayQueuedAndGoSoonAfterTheResume) {
    std::atomic<int> deleted{0};
    std::thread::id deleter;
    SuspendMemoryLimiter();
    QueueDelayedRelease(new CountedObject(deleted, &deleter));
    QueueDelayedRelease(new CountedObject(deleted));
    // Longer than the 50 ms in which a running release would have taken the entries.
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    EXPECT_EQ(deleted, 0);
    EXPECT_EQ(GetDelayedReleaseQueueLength(), 2u);
    const auto resumed = std::chrono::steady_clock::now();
    ResumeMemoryLimiter();
    ASSERT_TRUE(WaitFor([&] { return deleted == 2; }, std::chrono::milliseconds(2000)));
    const auto took = std::chrono::steady_clock::now() - resumed;
    // 50 ms at most, with room for a loaded machine.
    EXPECT_LT(took, std::chrono::milliseconds(150));
    // In normal running the deletion happens on the release thread, not on the one that queued the
    // object.
    EXPECT_NE(deleter, std::this_thread::get_id());
    // Read without waiting, so the entries must have left the queue by the time the last
    // destructor has counted.
    EXPECT_EQ(GetDelayedReleaseQueueLength(), 0u);
}

// Uses TEST instead of the fixture because both services must be stopped at the start; the limits
// are therefore set and restored by hand.
TEST(MemoryLimiterStoppedTest, WithoutTheLimiterBlocksAreOnlyCountedAndFreedAtOnce) {
    ASSERT_FALSE(IsMemoryLimiterStarted());
    ASSERT_FALSE(IsDelayedMemoryReleaseStarted());
    SetMemoryLimitsForTesting(1000 * kKiB, 800 * kKiB);
    {
        std::vector<std::unique_ptr<TestBlock>> blocks;
        for (int i = 0; i < 4; ++i) {
            blocks.push_back(std::make_unique<TestBlock>(400, uint8_t(i)));
            blocks.back()->Set();
        }
        EXPECT_EQ(GetTotalLoadedBytes(), int64_t(1600 * kKiB)); // no limit
        for (const auto& block : blocks)
            EXPECT_TRUE(block->IsLoaded());
        // Takes 400 KiB off the total, leaving 1200, and frees the memory directly, so the queue
        // stays empty.
        blocks[0]->Release();
        EXPECT_EQ(GetDelayedReleaseQueueLength(), 0u);
        std::atomic<int> deleted{0};
        std::thread::id deleter;
        QueueDelayedRelease(new CountedObject(deleted, &deleter));
        EXPECT_EQ(deleted, 1);
        EXPECT_EQ(deleter, std::this_thread::get_id());
        // Blocks set before the limiter started are never registered: the check finds only
        // the late one to release.
        StartMemoryLimiter();
        TestBlock late(1, 1);
        // 1200 + 1 = 1201 KiB is over the limit of 1000. The check gives up the late block and
        // then stops at 1200, above both limits, because it has no other block to release.
        late.Set();
        EXPECT_FALSE(late.IsLoaded());
        EXPECT_EQ(GetTotalLoadedBytes(), int64_t(1200 * kKiB));
        for (size_t i = 1; i < blocks.size(); ++i)
            EXPECT_TRUE(blocks[i]->IsLoaded()) << i;
        StopMemoryLimiter();
    }
    EXPECT_EQ(GetTotalLoadedBytes(), 0);
    SetMemoryLimitsForTesting(kMemoryUpperLimit, kMemoryLowerLimit);
}

TEST_F(MemoryLimiterTest, MoreThanTwoGibibytesAreCountedInSixtyFourBits) {
    if (testsupport::SanitizerBuild)
        GTEST_SKIP() << "address-space test";
    constexpr uint64_t kGiB = 1024 * 1024 * 1024;
    // Raised above the 3 GiB used here, so that the limit check releases nothing.
    SetMemoryLimitsForTesting(int64_t(8 * kGiB), int64_t(6 * kGiB));
    // Never touched, so they take address space only.
    std::vector<std::unique_ptr<IFreeAbleMemory>> blocks;
    for (int i = 0; i < 3; ++i) {
        void* block = std::malloc(size_t(kGiB));
        ASSERT_NE(block, nullptr);
        blocks.push_back(std::make_unique<IFreeAbleMemory>());
        blocks.back()->SetData(block, kGiB);
    }
    // 3 GiB is 3221225472, above the signed 32-bit maximum of 2147483647; a 32-bit total would
    // show -1 GiB.
    EXPECT_EQ(GetTotalLoadedBytes(), int64_t(3 * kGiB));
    for (const auto& block : blocks)
        EXPECT_TRUE(block->IsLoaded());
    for (const auto& block : blocks)
        EXPECT_TRUE(block->Release());
    EXPECT_EQ(GetTotalLoadedBytes(), 0);
}

TEST_F(MemoryLimiterTest, ThreadsSettingReadingAndReleasingKeepTheCount) {
    // 64 blocks of 64 KiB against the 1000 KiB limit: the limit check runs all the time.
    std::vector<std::unique_ptr<TestBlock>> blocks;
    for (int i = 0; i < 64; ++i)
        blocks.push_back(std::make_unique<TestBlock>(64, uint8_t(i)));
    std::atomic<bool> done{false};
    std::atomic<int> wrongBytes{0};
    auto check = [&](TestBlock& block) {
        void* copy = nullptr;
        uint64_t size = 0;
        // Not an error: other threads may release the block between its load and the copy.
        if (!block.GetData(copy, size))
            return;
        const auto* bytes = static_cast<const uint8_t*>(copy);
        // The size and both end bytes must belong to this block, which shows up a copy cut short
        // or taken from another block's memory.
        if (size != block.bytes || bytes[0] != block.fill || bytes[size - 1] != block.fill)
            ++wrongBytes;
        std::free(copy);
    };
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t) {
        workers.emplace_back([&, t] {
            // A fixed seed per thread repeats each thread's choices, though not the way the
            // threads interleave.
            std::mt19937 random{static_cast<unsigned>(t)};
            for (int n = 0; n < 2000; ++n) {
                TestBlock& block = *blocks[random() % blocks.size()];
                switch (random() % 3) {
                case 0:
                    block.Set();
                    break;
                case 1:
                    check(block);
                    break;
                default:
                    block.Release();
                    break;
                }
            }
        });
    }
    // Runs alongside the workers until they have all finished. A block seen as loaded may be gone
    // again before check reads it, which then rebuilds it.
    std::thread reader([&] {
        while (!done)
            for (const auto& block : blocks)
                if (block->IsLoaded())
                    check(*block);
    });
    for (auto& worker : workers)
        worker.join();
    done = true;
    reader.join();
    EXPECT_EQ(wrongBytes, 0);
    // With all threads joined the total must match the blocks still loaded. At most 15 of them
    // fit: 15 x 64 = 960 KiB.
    int64_t held = 0;
    for (const auto& block : blocks)
        if (block->IsLoaded())
            held += int64_t(block->bytes);
    EXPECT_EQ(GetTotalLoadedBytes(), held);
    EXPECT_LE(held, int64_t(1000 * kKiB));
    blocks.clear();
    EXPECT_EQ(GetTotalLoadedBytes(), 0);
}

} // namespace
