#pragma once

#include <cstddef>
#include <cstdint>

// The collector's memory is big-endian throughout; fields are read and written byte by byte.
namespace k350 {

inline uint16_t ReadU16(const uint8_t* p) {
    return static_cast<uint16_t>((p[0] << 8) | p[1]);
}
inline int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}
// A float that is not finite reads as 0.
float ReadF32(const uint8_t* p);
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
inline void WriteI32(uint8_t* p, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}
void WriteF32(uint8_t* p, float value);

// The word that marks a missing value.
inline constexpr uint16_t kMissingValueWord = 0x0FFF;

// A measured value word: a 14-bit mantissa up to 10000 and, in the top two bits, 3 minus the
// number of decimals. 0 for a missing value.
float K350DecodeValue(uint16_t word);
inline bool IsK350ValueMissing(uint16_t word) {
    return word == kMissingValueWord || (word & 0x3FFF) > 10000;
}

} // namespace k350
