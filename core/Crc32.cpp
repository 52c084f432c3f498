#include "core/Crc32.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <cstring>

namespace {

constexpr std::array<uint32_t, 256> MakeCrcTable() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
        table[i] = c;
    }
    return table;
}

constexpr std::array<uint32_t, 256> kCrcTable = MakeCrcTable();

// One step of the signed form on a register whose low byte already holds the data byte. The
// step is linear over GF(2) (the copied top bit is a linear function of the register), so eight
// steps are the XOR of what each byte contributes on its own: tables of those contributions
// do eight bytes in one go, as the standard form's slicing does.
constexpr uint32_t SignedStep(uint32_t reg) {
    return uint32_t(int32_t(reg) >> 8) ^ kCrcTable[reg & 0xFF];
}

constexpr uint32_t SignedSteps(uint32_t reg, int count) {
    for (int i = 0; i < count; ++i)
        reg = SignedStep(reg);
    return reg;
}

struct SignedTables {
    // data[j][x]: what data byte j of eight (x in the low byte) adds after the remaining 8 - j
    // steps. The register's own bytes 0 to 2 add the same as the data bytes there; its top
    // byte, whose high bit is copied by the first shift, has a table of its own.
    std::array<std::array<uint32_t, 256>, 8> data{};
    std::array<uint32_t, 256> top{};
    // Data byte 3 taken into the top byte adds what it adds three steps later, except for its
    // high bit, which the first shift copies: the difference is this constant where that bit
    // is set, so the register and data byte 3 share the top table.
    uint32_t topBitOfByte3 = 0;
};

constexpr SignedTables MakeSignedTables() {
    SignedTables t;
    for (uint32_t x = 0; x < 256; ++x) {
        for (int j = 0; j < 8; ++j)
            t.data[size_t(j)][x] = SignedSteps(x, 8 - j);
        t.top[x] = SignedSteps(x << 24, 8);
    }
    t.topBitOfByte3 = t.top[0x80] ^ t.data[3][0x80];
    return t;
}

constexpr SignedTables kSigned = MakeSignedTables();

// The difference lies in the high bit alone.
static_assert([] {
    for (uint32_t x = 0; x < 256; ++x)
        if ((kSigned.top[x] ^ kSigned.data[3][x]) != (x & 0x80 ? kSigned.topBitOfByte3 : 0))
            return false;
    return true;
}());

} // namespace

uint32_t Crc32(const void* data, uint32_t length) {
    if (!data || length == 0)
        return 0;
    // The same polynomial and bit order as zlib's, whose routine is the fastest at hand.
    return uint32_t(crc32(0L, static_cast<const Bytef*>(data), uInt(length)));
}

namespace {

// Eight bytes, little-endian, read in one load where the machine's order allows it.
inline uint64_t LoadEight(const uint8_t* p) {
    uint64_t w = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&w, p, 8);
    } else {
        for (int i = 7; i >= 0; --i)
            w = w << 8 | p[i];
    }
    return w;
}

// Eight bytes of the signed form in one step from the tables above.
inline uint32_t SignedEight(uint32_t reg, const uint8_t* p) {
    const auto& d = kSigned.data;
    const uint64_t w = LoadEight(p);
    const uint32_t r = reg ^ uint32_t(w);
    const uint32_t h = uint32_t(w >> 32);
    const uint32_t byte3High = 0u - ((uint32_t(w) >> 31) & 1u);
    return d[0][r & 0xFF] ^ d[1][(r >> 8) & 0xFF] ^ d[2][(r >> 16) & 0xFF] ^ kSigned.top[r >> 24] ^
           (kSigned.topBitOfByte3 & byte3High) ^ d[4][h & 0xFF] ^ d[5][(h >> 8) & 0xFF] ^
           d[6][(h >> 16) & 0xFF] ^ d[7][h >> 24];
}

// One register's table steps wait on each other; three lanes of a block run side by side and
// are joined by advancing a lane's register over the bytes of the lanes after it. The advance
// over a lane of zero bytes is linear too: four tables, one per byte of the register.
constexpr uint32_t kLaneBytes = 256;

constexpr std::array<std::array<uint32_t, 256>, 4> MakeLaneAdvance() {
    std::array<uint32_t, 32> bit{};
    for (int b = 0; b < 32; ++b)
        bit[size_t(b)] = SignedSteps(1u << b, int(kLaneBytes));
    std::array<std::array<uint32_t, 256>, 4> t{};
    for (int k = 0; k < 4; ++k)
        for (uint32_t x = 0; x < 256; ++x) {
            uint32_t v = 0;
            for (int j = 0; j < 8; ++j)
                if (x & (1u << j))
                    v ^= bit[size_t(8 * k + j)];
            t[size_t(k)][x] = v;
        }
    return t;
}

constexpr auto kLaneAdvance = MakeLaneAdvance();

inline uint32_t AdvanceLane(uint32_t reg) {
    return kLaneAdvance[0][reg & 0xFF] ^ kLaneAdvance[1][(reg >> 8) & 0xFF] ^
           kLaneAdvance[2][(reg >> 16) & 0xFF] ^ kLaneAdvance[3][reg >> 24];
}

uint32_t SignedUpdate(uint32_t reg, const uint8_t* p, uint32_t length) {
    for (; length >= 3 * kLaneBytes; length -= 3 * kLaneBytes, p += 3 * kLaneBytes) {
        uint32_t a = reg, b = 0, c = 0;
        for (uint32_t i = 0; i < kLaneBytes; i += 8) {
            a = SignedEight(a, p + i);
            b = SignedEight(b, p + kLaneBytes + i);
            c = SignedEight(c, p + 2 * kLaneBytes + i);
        }
        reg = AdvanceLane(AdvanceLane(a) ^ b) ^ c;
    }
    for (; length >= 8; length -= 8, p += 8)
        reg = SignedEight(reg, p);
    for (uint32_t i = 0; i < length; ++i)
        reg = SignedStep(reg ^ p[i]);
    return reg;
}

} // namespace

int32_t Crc32SignExtended(const void* data, uint32_t length) {
    if (!data || length == 0)
        return 0;
    return ~int32_t(SignedUpdate(0xFFFFFFFFu, static_cast<const uint8_t*>(data), length));
}

int32_t Crc32SignExtendedAppend(int32_t sum, uint64_t prefixLength, const void* data, uint32_t length) {
    if (prefixLength == 0)
        return Crc32SignExtended(data, length);
    if (!data || length == 0)
        return sum;
    return ~int32_t(SignedUpdate(~uint32_t(sum), static_cast<const uint8_t*>(data), length));
}
