// Both CRC-32 forms against their check values and against zlib.
#include "core/Crc32.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

// The signed form, step by step with the register's top bit before each step recorded: the
// two forms part exactly at the first step that starts with the top bit set.
bool TopBitSetBeforeAStep(const uint8_t* p, uint32_t n) {
    uint32_t reg = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < n; ++i) {
        if (reg & 0x80000000u)
            return true;
        uint32_t c = (reg ^ p[i]) & 0xFF;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        reg = (reg >> 8) ^ c;
    }
    return false;
}

TEST(Crc32, CheckValuesOfBothForms) {
    struct Case {
        const char* text;
        uint32_t standard;
        uint32_t signExtended;
    };
    const Case cases[] = {
        {"a", 0xE8B7BE43u, 0x17B7BE43u},
        {"abc", 0x352441C2u, 0xCADBBEC2u},
        {"", 0u, 0u},
    };
    for (const Case& c : cases) {
        const uint32_t n = uint32_t(strlen(c.text));
        EXPECT_EQ(Crc32(c.text, n), c.standard) << c.text;
        EXPECT_EQ(uint32_t(Crc32SignExtended(c.text, n)), c.signExtended) << c.text;
        EXPECT_EQ(Crc32Signed(c.text, n), Crc32SignExtended(c.text, n));
    }
    EXPECT_EQ(Crc32(nullptr, 100), 0u);
    EXPECT_EQ(Crc32SignExtended(nullptr, 100), 0);
    EXPECT_EQ(Crc32("abc", 0), 0u);
    EXPECT_EQ(Crc32SignExtended("abc", 0), 0);
}

TEST(Crc32, StandardFormEqualsZlibAndTheSignedOneDiffersOnlyWhereTheTopBitIsSet) {
    std::mt19937 rng(7);
    std::vector<uint8_t> buf;
    int differing = 0;
    int agreeing = 0;
    for (uint32_t n : {0u, 1u, 2u, 3u, 4u, 7u, 64u, 1000u, 4096u, 65535u, 65536u}) {
        for (int round = 0; round < 4; ++round) {
            buf.resize(n);
            for (auto& b : buf)
                b = uint8_t(rng());
            const uint8_t* p = n ? buf.data() : nullptr;
            const uint32_t zlibCrc = n ? uint32_t(crc32(0L, p, n)) : 0u;
            EXPECT_EQ(Crc32(p, n), zlibCrc) << n;
            const bool differs = uint32_t(Crc32SignExtended(p, n)) != Crc32(p, n);
            EXPECT_EQ(differs, TopBitSetBeforeAStep(p, n)) << n;
            (differs ? differing : agreeing)++;
        }
    }
    EXPECT_GT(differing, 0);
    // Single bytes whose first step leaves the top bit clear agree.
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = uint8_t(b);
        EXPECT_EQ(uint32_t(Crc32SignExtended(&byte, 1)) == Crc32(&byte, 1), !TopBitSetBeforeAStep(&byte, 1));
        if (!TopBitSetBeforeAStep(&byte, 1))
            ++agreeing;
    }
    EXPECT_GT(agreeing, 0);
}

// The signed form one byte a step, with the arithmetic shift written out.
int32_t SignedReference(const uint8_t* p, size_t n) {
    uint32_t reg = 0xFFFFFFFFu;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = (reg ^ p[i]) & 0xFF;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        reg = ((reg >> 8) | (reg & 0x80000000u ? 0xFF000000u : 0u)) ^ c;
    }
    return n ? int32_t(~reg) : 0;
}

TEST(Crc32, SignedFormEqualsItsByteByByteStepsAtEveryLengthAndOffset) {
    std::mt19937 rng(11);
    std::vector<uint8_t> buf(1u << 20);
    for (auto& b : buf)
        b = uint8_t(rng());
    // Bytes with the top bit set and clear in every place of the eight-byte blocks.
    for (size_t offset = 0; offset < 9; ++offset)
        for (size_t n = 0; n <= 70; ++n)
            ASSERT_EQ(Crc32SignExtended(buf.data() + offset, uint32_t(n)),
                      SignedReference(buf.data() + offset, n))
                << offset << " " << n;
    // Lengths about the blocks that are taken in several lanes at once.
    for (size_t offset : {0u, 5u})
        for (size_t n : {767u, 768u, 769u, 775u, 1535u, 1536u, 1544u, 2311u, 3845u})
            ASSERT_EQ(Crc32SignExtended(buf.data() + offset, uint32_t(n)),
                      SignedReference(buf.data() + offset, n))
                << offset << " " << n;
    EXPECT_EQ(Crc32SignExtended(buf.data() + 3, uint32_t(buf.size() - 3)),
              SignedReference(buf.data() + 3, buf.size() - 3));
    const std::vector<uint8_t> ones(1000, 0xFF);
    EXPECT_EQ(Crc32SignExtended(ones.data(), 1000), SignedReference(ones.data(), 1000));
}

} // namespace

// The signed checksum carried on over pieces is the checksum of the whole.
TEST(Crc32, TheSignedChecksumCarriesOnOverPieces) {
    std::vector<uint8_t> bytes(1000);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i * 37 + 11);
    for (const uint32_t cut : {0u, 1u, 7u, 8u, 64u, 999u, 1000u}) {
        SCOPED_TRACE(cut);
        const int32_t head = Crc32SignExtended(bytes.data(), cut);
        EXPECT_EQ(Crc32SignExtendedAppend(head, cut, bytes.data() + cut, uint32_t(bytes.size()) - cut),
                  Crc32SignExtended(bytes.data(), uint32_t(bytes.size())));
    }
}
