/*
 * Builds expected binary images by appending fixed-width fields to a byte vector, and copies an
 * object's memory into a vector to compare with them. The appenders return the same object, so
 * calls chain in field order, and no padding is put between fields.
 */
#pragma once

#include <cfloat>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace analysistest {

// Little-endian byte images written out field by field.
class Bytes {
public:
    Bytes& U8(uint8_t v) {
        data.push_back(v);
        return *this;
    }
    Bytes& U32(uint32_t v) { return Raw(&v, 4); }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& U64(uint64_t v) { return Raw(&v, 8); }
    Bytes& F64(double v) { return Raw(&v, 8); }
    Bytes& Zeros(size_t n) {
        data.insert(data.end(), n, 0);
        return *this;
    }
    Bytes& Append(const Bytes& other) {
        data.insert(data.end(), other.data.begin(), other.data.end());
        return *this;
    }
    size_t Size() const { return data.size(); }

    std::vector<uint8_t> data;

private:
    // Copies the value's bytes as they lie in memory, so the image is little-endian only on a
    // little-endian host.
    Bytes& Raw(const void* p, size_t n) {
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
};

inline std::vector<uint8_t> BytesOf(const void* p, size_t n) {
    const auto* b = static_cast<const uint8_t*>(p);
    return std::vector<uint8_t>(b, b + n);
}

inline constexpr double Inf = std::numeric_limits<double>::infinity();

} // namespace analysistest
