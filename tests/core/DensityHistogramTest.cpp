// The density histogram's chunk through a memory stream.
#include "core/k220/DensityHistogram.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<uint8_t> Write(const k220::DensityHistogram& h) {
    std::vector<uint8_t> bytes(h.GetChunkSize());
    k220::StreamMem s;
    EXPECT_TRUE(s.Attach(bytes.data(), uint32_t(bytes.size())));
    EXPECT_TRUE(h.WriteChunk(s));
    s.Detach();
    return bytes;
}

bool Read(std::vector<uint8_t> bytes, k220::DensityHistogram& h) {
    k220::StreamMem s;
    EXPECT_TRUE(s.Attach(bytes.data(), uint32_t(bytes.size())));
    const bool ok = h.ReadChunk(s);
    s.Detach();
    return ok;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> b(words.size() * 4);
    std::memcpy(b.data(), std::data(words), b.size());
    return b;
}

TEST(DensityHistogram, EmptyWritesTwentyFourBytesAndMapsRoundTrip) {
    k220::DensityHistogram h;
    h.interval = 10;
    h.bandsPerInterval = 3;
    h.zeroCount = 2;
    EXPECT_EQ(Write(h), Words({24, 10, 3, 2, 0, 0}));
    h.positiveBands = {{-2, 4}, {5, 1}};
    h.negativeBands = {{1, 9}};
    const std::vector<uint8_t> bytes = Write(h);
    EXPECT_EQ(bytes, Words({48, 10, 3, 2, 2, uint32_t(-2), 4, 5, 1, 1, 1, 9}));
    k220::DensityHistogram read;
    ASSERT_TRUE(Read(bytes, read));
    EXPECT_EQ(read.interval, 10);
    EXPECT_EQ(read.positiveBands, h.positiveBands);
    EXPECT_EQ(read.negativeBands, h.negativeBands);
}

TEST(DensityHistogram, ShortChunksKeepTheDefaultsAndCountsStopAtTheEnd) {
    k220::DensityHistogram read;
    read.zeroCount = 77;
    ASSERT_TRUE(Read(Words({16, 10, 3, 6}), read)); // an older chunk ending after the zero count
    EXPECT_EQ(read.zeroCount, 6u);
    EXPECT_TRUE(read.positiveBands.empty());
    ASSERT_TRUE(Read(Words({12, 0, 8}), read));
    EXPECT_EQ(read.interval, 0);
    EXPECT_EQ(read.bandsPerInterval, 8);
    EXPECT_EQ(read.zeroCount, 0u);
    // A count of four billion with one pair in the chunk reads that pair and stops.
    ASSERT_TRUE(Read(Words({28, 2, 5, 0, 0xFFFFFFFFu, 3, 4}), read));
    EXPECT_EQ(read.positiveBands, (std::map<int32_t, uint32_t>{{3, 4}}));
    EXPECT_TRUE(read.negativeBands.empty());
    // A chunk claiming more bytes than there are fails.
    EXPECT_FALSE(Read(Words({40, 2, 5, 0, 1, 3, 4}), read));
}

} // namespace
