#include "core/Crc32.h"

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

} // namespace

uint32_t Crc32(const void* data, uint32_t length) {
    if (!data || length == 0)
        return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    uint32_t reg = 0xFFFFFFFFu;
    for (uint32_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ kCrcTable[(reg ^ p[i]) & 0xFF];
    return ~reg;
}

int32_t Crc32SignExtended(const void* data, uint32_t length) {
    if (!data || length == 0)
        return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    int32_t reg = -1;
    for (uint32_t i = 0; i < length; ++i)
        reg = (reg >> 8) ^ int32_t(kCrcTable[(uint32_t(reg) ^ p[i]) & 0xFF]); // arithmetic shift
    return ~reg;
}
