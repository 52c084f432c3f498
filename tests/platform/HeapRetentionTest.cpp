// The heap keeps a freed block of some MB for the next one: taking it again touches no page that
// the system must map and zero-fill anew.
#include "platform/HeapRetention.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <memory>

namespace {

volatile char g_Sink = 0;

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt;
}

// The page faults of one block of the size, taken, written whole and freed.
long FaultsOfOneBlock(size_t bytes) {
    const long before = MinorFaults();
    {
        std::unique_ptr<char[]> block(new char[bytes]);
        std::memset(block.get(), 1, bytes);
        // Read back, so that the block is not left out as unused.
        g_Sink = block[bytes / 2];
    }
    return MinorFaults() - before;
}

TEST(HeapRetention, AFreedBlockOfSomeMegabytesIsTakenAgainWithoutFaults) {
    platform::RetainFreedHeapMemory();
    platform::RetainFreedHeapMemory(); // once per process; a second call changes nothing
    constexpr size_t kBytes = size_t(24) << 20;
    // The first block may grow the heap; the same size again, and then a smaller one, reuse it.
    FaultsOfOneBlock(kBytes);
    const long pages = long(kBytes / 4096);
    EXPECT_LT(FaultsOfOneBlock(kBytes), pages / 20);
    EXPECT_LT(FaultsOfOneBlock(kBytes / 2), pages / 20);
}

} // namespace
