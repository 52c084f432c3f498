#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The blob list layout that queued values, measure-now results and packed records share: an
// int32 count, then per blob an int32 byte size and that many bytes (little-endian, no padding).

// Empties blobs, then copies every counted blob. False for null input, fewer than 4 bytes, a
// size or bytes past the end, or no memory; blobs is empty then. A count of 0 or less gives an
// empty list and true. Nothing is reserved from the count, which the bytes may not hold.
bool ParseBlobList(const uint8_t* bytes, size_t size, std::vector<std::vector<uint8_t>>& blobs);
// The same as views into bytes, without copying.
bool ParseBlobListViews(const uint8_t* bytes, size_t size, std::vector<std::span<const uint8_t>>& blobs);

// Replaces out with the list of the blobs; false (out empty) for a blob or a count past the
// int32 fields, or without memory.
bool WriteBlobList(std::span<const std::span<const uint8_t>> blobs, std::vector<uint8_t>& out);
bool WriteBlobList(const std::vector<std::vector<uint8_t>>& blobs, std::vector<uint8_t>& out);

// The little-endian 32-bit fields of such layouts.
inline void WriteLe32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}
inline uint32_t ReadLe32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
