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

// Writes data images as the collector fills its memory: value records with mark and checksum,
// dynamic measurements (first header, second header, sample records), pages with headers.
class DataImageWriter {
public:
    struct Stamp {
        int year = 2026, month = 3, day = 14, hour = 10, minute = 20, second = 30;
    };
    // An overall value (or speed) record; routeId >= 0 names a route point (index 255).
    void Value(int pointIndex, uint8_t signal, uint8_t unitByte, uint8_t code, uint16_t word, Stamp at,
               int32_t routeId = -1, bool badChecksum = false);
    // A dynamic measurement of the kind (8 time, 9 spectrum, 11 fault source).
    void Dynamic(int pointIndex, uint8_t signal, uint8_t unitByte, uint8_t code, Stamp at, uint8_t kind, float scale,
                 const std::vector<int16_t>& samples, float spacing, uint16_t speedWord = 0, uint8_t level = 0,
                 int32_t routeId = -1);
    // A record as given.
    void Raw(uint8_t type, const std::vector<uint8_t>& bytes);
    std::vector<uint8_t> Image() const;

private:
    std::vector<uint8_t> ValueRecord(int pointIndex, uint8_t signal, uint8_t unitByte, uint8_t code, uint16_t word,
                                     Stamp at, int32_t routeId, bool badChecksum) const;
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> m_records;
};

// A big-endian float's bytes.
void PutBe32Float(uint8_t* p, float value);

} // namespace k350test
