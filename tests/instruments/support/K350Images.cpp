/*
 * Builds and takes apart memory images made of 512-byte pages, each holding sixteen 32-byte
 * records with a header in the first slot. The writer collects typed records in call order, and
 * Image lays them out in pages, adding the headers. DecodeImage walks the same layout back into a
 * flat list, so both sides must agree on the header bytes: page number, record count, types and
 * mark. Numbers of several bytes are stored high byte first.
 */
#include "tests/instruments/support/K350Images.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace k350test {

// The records point into the image instead of copying it, so the image must stay alive and
// unchanged while they are used. A trailing part of a page is ignored: 1300 bytes give two pages.
std::vector<ImageRecord> DecodeImage(const std::vector<uint8_t>& image) {
    std::vector<ImageRecord> records;
    for (size_t page = 0; (page + 1) * 512 <= image.size(); ++page) {
        const uint8_t* header = image.data() + page * 512;
        if (std::memcmp(header + 24, "QUELMMEM", 8) != 0)
            break;
        // The count includes the header itself. The cap of 16 keeps a larger value from running
        // into the next page.
        const int n = header[6] > 16 ? 16 : header[6];
        records.push_back({static_cast<int>(page * 16), 0x10, header});
        for (int i = 1; i < n; ++i)
            records.push_back({static_cast<int>(page * 16) + i, header[7 + i - 1], header + i * 32});
    }
    return records;
}

void PutBe32Float(uint8_t* p, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    p[0] = uint8_t(bits >> 24);
    p[1] = uint8_t(bits >> 16);
    p[2] = uint8_t(bits >> 8);
    p[3] = uint8_t(bits);
}

// A routeId of 0 or more replaces the point index by 255 and goes in as text: 26 becomes 0000001A.
std::vector<uint8_t> DataImageWriter::ValueRecord(int pointIndex, uint8_t signal, uint8_t unitByte, uint8_t code,
                                                  uint16_t word, Stamp at, int32_t routeId, bool badChecksum) const {
    std::vector<uint8_t> r(32, 0);
    r[0] = routeId >= 0 ? 255 : uint8_t(pointIndex);
    r[2] = signal;
    r[3] = unitByte;
    r[4] = uint8_t(word >> 8);
    r[5] = uint8_t(word);
    r[11] = code;
    r[12] = uint8_t(at.second);
    r[13] = uint8_t(at.minute);
    r[14] = uint8_t(at.hour);
    r[16] = uint8_t(at.day);
    r[17] = uint8_t(at.month);
    r[18] = uint8_t(at.year - 2000);
    r[19] = 0xA5;
    if (routeId >= 0) {
        // Eight hexadecimal digits, no terminator.
        char digits[16];
        std::snprintf(digits, sizeof digits, "%08X", unsigned(routeId));
        std::memcpy(r.data() + 20, digits, 8);
    }
    // The checksum is the low byte of the sum of the first 31 bytes, so it has to come last; a sum
    // of 300 is stored as 44. The bad variant is one higher and can never match.
    unsigned sum = 0;
    for (int i = 0; i < 31; ++i)
        sum += r[i];
    r[31] = uint8_t(sum + (badChecksum ? 1 : 0));
    return r;
}

void DataImageWriter::Value(int pointIndex, uint8_t signal, uint8_t unitByte, uint8_t code, uint16_t word, Stamp at,
                            int32_t routeId, bool badChecksum) {
    m_records.push_back({0x80, ValueRecord(pointIndex, signal, unitByte, code, word, at, routeId, badChecksum)});
}

void DataImageWriter::Dynamic(int pointIndex, uint8_t signal, uint8_t unitByte, uint8_t code, Stamp at, uint8_t kind,
                              float scale, const std::vector<int16_t>& samples, float spacing, uint16_t speedWord,
                              uint8_t level, int32_t routeId) {
    m_records.push_back({0x81, ValueRecord(pointIndex, signal, unitByte, code, 0, at, routeId, false)});
    std::vector<uint8_t> second(32, 0);
    second[1] = kind;
    PutBe32Float(second.data() + 4, scale);
    second[8] = uint8_t(samples.size() >> 8);
    second[9] = uint8_t(samples.size());
    PutBe32Float(second.data() + 12, spacing);
    second[16] = level;
    second[18] = uint8_t(speedWord >> 8);
    second[19] = uint8_t(speedWord);
    m_records.push_back({0xC1, second});
    // Sixteen samples fill a record, so 20 samples take two, and the last 12 places stay zero.
    for (size_t i = 0; i < samples.size(); i += 16) {
        std::vector<uint8_t> rec(32, 0);
        for (size_t j = 0; j < 16 && i + j < samples.size(); ++j) {
            rec[2 * j] = uint8_t(uint16_t(samples[i + j]) >> 8);
            rec[2 * j + 1] = uint8_t(samples[i + j]);
        }
        m_records.push_back({0xC1, rec});
    }
}

void DataImageWriter::Raw(uint8_t type, const std::vector<uint8_t>& bytes) {
    std::vector<uint8_t> rec(32, 0);
    std::memcpy(rec.data(), bytes.data(), std::min<size_t>(32, bytes.size()));
    m_records.push_back({type, rec});
}

std::vector<uint8_t> DataImageWriter::Image() const {
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> all;
    for (const auto& r : m_records) {
        // A header slot opens each page, leaving 15 for records: 16 records make 18 slots on two
        // pages. Its byte list is empty, which is why the copy loop below starts at 1.
        if (all.size() % 16 == 0)
            all.push_back({0x10, {}});
        all.push_back(r);
    }
    const size_t pages = all.empty() ? 0 : (all.size() - 1) / 16 + 1;
    std::vector<uint8_t> image(pages * 512, 0);
    for (size_t p = 0; p < pages; ++p) {
        uint8_t* header = image.data() + p * 512;
        header[0] = uint8_t(p >> 24);
        header[1] = uint8_t(p >> 16);
        header[2] = uint8_t(p >> 8);
        header[3] = uint8_t(p);
        const size_t n = std::min<size_t>(16, all.size() - p * 16);
        header[6] = uint8_t(n);
        for (size_t i = 1; i < n; ++i) {
            header[7 + i - 1] = all[p * 16 + i].first;
            std::memcpy(header + i * 32, all[p * 16 + i].second.data(), 32);
        }
        std::memcpy(header + 24, "QUELMMEM", 8);
    }
    return image;
}

} // namespace k350test
