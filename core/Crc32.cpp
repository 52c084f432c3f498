#include "core/Crc32.h"

#include <zlib.h>

#include <array>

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
};

constexpr SignedTables MakeSignedTables() {
    SignedTables t;
    for (uint32_t x = 0; x < 256; ++x) {
        for (int j = 0; j < 8; ++j)
            t.data[size_t(j)][x] = SignedSteps(x, 8 - j);
        t.top[x] = SignedSteps(x << 24, 8);
    }
    return t;
}

constexpr SignedTables kSigned = MakeSignedTables();

} // namespace

uint32_t Crc32(const void* data, uint32_t length) {
    if (!data || length == 0)
        return 0;
    // The same polynomial and bit order as zlib's, whose routine is the fastest at hand.
    return uint32_t(crc32(0L, static_cast<const Bytef*>(data), uInt(length)));
}

namespace {

uint32_t SignedUpdate(uint32_t reg, const uint8_t* p, uint32_t length) {
    const auto& d = kSigned.data;
    for (; length >= 8; length -= 8, p += 8) {
        const uint32_t r = reg ^ (uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16);
        reg = d[0][r & 0xFF] ^ d[1][(r >> 8) & 0xFF] ^ d[2][(r >> 16) & 0xFF] ^ kSigned.top[reg >> 24] ^
              d[3][p[3]] ^ d[4][p[4]] ^ d[5][p[5]] ^ d[6][p[6]] ^ d[7][p[7]];
    }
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
