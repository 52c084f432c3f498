#pragma once

#include <cstdint>

// CRC-32 of the reflected polynomial 0xEDB88320, one 256-entry table for both forms.

// The standard CRC-32 (as zlib's crc32). A null pointer or a length of 0 gives 0.
uint32_t Crc32(const void* data, uint32_t length);
// The checksum of the program's own stored blocks and library files: the same steps, but the
// register shifts as a signed value, so its top bit is copied into the vacated bits. Stored
// data carries this value, so it must never be replaced by the standard one.
int32_t Crc32SignExtended(const void* data, uint32_t length);
// The signed checksum of a prefix whose checksum is `sum` followed by the data: what
// Crc32SignExtended of the whole would give, at the cost of the data alone (a prefix of length
// 0 has the sum 0 and gives Crc32SignExtended of the data).
int32_t Crc32SignExtendedAppend(int32_t sum, uint64_t prefixLength, const void* data, uint32_t length);
inline int32_t Crc32Signed(const void* data, uint32_t length) {
    return Crc32SignExtended(data, length);
}
