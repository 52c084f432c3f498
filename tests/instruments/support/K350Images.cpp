#include "tests/instruments/support/K350Images.h"

#include <cstring>

namespace k350test {

std::vector<ImageRecord> DecodeImage(const std::vector<uint8_t>& image) {
    std::vector<ImageRecord> records;
    for (size_t page = 0; (page + 1) * 512 <= image.size(); ++page) {
        const uint8_t* header = image.data() + page * 512;
        if (std::memcmp(header + 24, "QUELMMEM", 8) != 0)
            break;
        const int n = header[6] > 16 ? 16 : header[6];
        records.push_back({static_cast<int>(page * 16), 0x10, header});
        for (int i = 1; i < n; ++i)
            records.push_back({static_cast<int>(page * 16) + i, header[7 + i - 1], header + i * 32});
    }
    return records;
}

} // namespace k350test
