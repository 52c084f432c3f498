#pragma once

// The tests' own reading of the collector's page layout: pages of 512 bytes, 16 records of 32
// bytes, record 0 of each page the header with the others' type bytes and the signature.
#include <cstdint>
#include <vector>

namespace k350test {

struct ImageRecord {
    int number = 0; // through the image, page headers included
    uint8_t type = 0;
    const uint8_t* bytes = nullptr;
};

// Every record the page headers name, page headers included (type 0x10); stops at a page
// without the signature.
std::vector<ImageRecord> DecodeImage(const std::vector<uint8_t>& image);

inline int16_t Be16(const uint8_t* p) {
    return static_cast<int16_t>((p[0] << 8) | p[1]);
}
inline int32_t Be32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
}

} // namespace k350test
