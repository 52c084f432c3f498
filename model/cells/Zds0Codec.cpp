/*
 * Packs float arrays into ZDS0 blocks and unpacks them again. A block is a 17-byte header (magic,
 * minimum, maximum, count, one byte for width and exponent) followed by the codes, packed from the
 * lowest bit up. Packing scans all values for the limits first, because each code is relative to
 * them, and then a Quantiser turns values into codes. Unpacking checks the lengths before it
 * allocates and reverses the codes through DecodeCode, directly or by way of a table.
 */
#include "model/cells/Zds0Codec.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

namespace {

void PutFloat(uint8_t* p, float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    WriteLe32(p, bits);
}

float GetFloat(const uint8_t* p) {
    const uint32_t bits = ReadLe32(p);
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// The quantisation of one block: the ratio and its root in double precision, the root
// taken to single precision and multiplied there, rounded half away from zero.
class Quantiser {
public:
    Quantiser(int width, int exponent, float min, float max)
        : m_min(min), m_max(max), m_top(float((1u << width) - 1)), m_mid(1u << (width - 1)),
          m_midF(float(m_mid)), m_midLess1F(float(m_mid - 1)), m_rootExponent(1.0 / exponent),
          m_plain(exponent == 1) {}

    // Expects min <= 0 <= max, which keeps both ratios non-negative for the root. With width 8,
    // exponent 2 and limits 0 and 4, the value 1 gives ratio 0.25, root 0.5 and 127.5, hence code
    // 128. With limits -4 and 4, the value 1 gives 128 + 64 = 192 and -1 gives 128 - 64 = 64.
    uint32_t Code(float v) const {
        if (m_min == 0) {
            // All values are zero here; returning early avoids dividing 0 by 0.
            if (!(m_max > 0))
                return 0;
            return uint32_t(std::lround(Root(double(v) / double(m_max)) * m_top));
        }
        if (v < 0)
            return m_mid - uint32_t(std::lround(m_midF * Root(double(v) / double(m_min))));
        // With no positive value in the block, v can only be zero here, and zero is the middle
        // code.
        if (m_max == 0)
            return m_mid;
        return m_mid + uint32_t(std::lround(m_midLess1F * Root(double(v) / double(m_max))));
    }

private:
    // pow(r, 1) is r itself, so the plain case skips the call without changing a bit.
    float Root(double ratio) const { return m_plain ? float(ratio) : float(std::pow(ratio, m_rootExponent)); }

    float m_min;
    float m_max;
    float m_top;
    uint32_t m_mid;
    float m_midF;
    float m_midLess1F;
    double m_rootExponent;
    bool m_plain;
};

// The value of code r of a block, exactly as the decoding formula gives it.
float DecodeCode(uint32_t r, int width, int exponent, float min, float max) {
    if (min >= 0) {
        if (!(max > 0))
            return 0.0f;
        const float q = float(r) / float((1u << width) - 1);
        return max * float(std::pow(double(q), exponent));
    }
    const uint32_t mid = 1u << (width - 1);
    // Codes above the middle are positive. At width 1 the middle is 1 and mid - 1 would be a zero
    // divisor.
    if (width > 1 && r > mid) {
        const float d = float(r) - float(mid);
        return max * float(std::pow(double(d) / double(mid - 1), exponent));
    }
    // Code 0 gives min and the middle code gives zero. With width 8, exponent 2 and min -4, code
    // 64 gives q = 0.5 and -4 * 0.25 = -1.
    const float q = float(r) / float(mid);
    return min * float(std::pow(1.0 - double(q), exponent));
}

// Turns a failed allocation into false and leaves the vector empty, so the codec can answer
// NoMemory instead of throwing.
template <class T> bool TryResize(std::vector<T>& v, size_t n) {
    try {
        v.resize(n);
        return true;
    } catch (const std::bad_alloc&) {
        v.clear();
        v.shrink_to_fit();
        return false;
    } catch (const std::length_error&) {
        v.clear();
        return false;
    }
}

} // namespace

Zds0Result PackZds0Floats(const float* values, size_t count, int width, int exponent,
                          std::vector<uint8_t>& block) {
    block.clear();
    if (width < 1 || width > 16 || exponent < 1 || exponent > 16 || count > UINT32_MAX ||
        (count > 0 && values == nullptr))
        return Zds0Result::BadArgument;
    // Starting both limits at zero keeps zero inside the range, as Quantiser needs.
    float min = 0.0f;
    float max = 0.0f;
    for (size_t i = 0; i < count; ++i) {
        const float v = values[i];
        if (!std::isfinite(v))
            return Zds0Result::NonFinite;
        min = std::min(min, v);
        max = std::max(max, v);
    }
    // Rounds up to whole bytes: 3 codes of 5 bits are 15 bits and take 2 bytes.
    const size_t codeBytes = (count * size_t(width) + 7) / 8;
    if (!TryResize(block, kZds0HeaderSize + codeBytes))
        return Zds0Result::NoMemory;
    uint8_t* out = block.data();
    std::memcpy(out, kZds0Magic, 4);
    PutFloat(out + 4, min);
    PutFloat(out + 8, max);
    WriteLe32(out + 12, uint32_t(count));
    // Both numbers are stored less one so that 1 to 16 fits in four bits: width 8 with exponent 2
    // gives 0x17.
    out[16] = uint8_t((width - 1) | (exponent - 1) << 4);
    out += kZds0HeaderSize;

    const Quantiser quantiser(width, exponent, min, max);
    if (width == 8) {
        for (size_t i = 0; i < count; ++i)
            out[i] = uint8_t(quantiser.Code(values[i]));
        return Zds0Result::Ok;
    }
    uint32_t accumulator = 0;
    int bits = 0;
    for (size_t i = 0; i < count; ++i) {
        // At most 7 bits are left over from the previous code, so with a 16-bit code no more than
        // 23 of the 32 bits are in use.
        accumulator |= quantiser.Code(values[i]) << bits;
        bits += width;
        while (bits >= 8) {
            *out++ = uint8_t(accumulator);
            accumulator >>= 8;
            bits -= 8;
        }
    }
    // The last byte may be partly filled; its upper bits stay zero.
    if (bits > 0)
        *out = uint8_t(accumulator);
    return Zds0Result::Ok;
}

Zds0Result UnpackZds0Floats(const uint8_t* bytes, size_t length, std::vector<float>& values) {
    values.clear();
    // The order of the checks decides the result: a wrong magic is reported before a short header,
    // and a block of exactly 16 bytes is ShortBits, not ShortInt.
    if (length < 4 || bytes == nullptr)
        return Zds0Result::ShortInt;
    if (std::memcmp(bytes, kZds0Magic, 4) != 0)
        return Zds0Result::BadMagic;
    if (length < 16)
        return Zds0Result::ShortInt;
    const float min = GetFloat(bytes + 4);
    const float max = GetFloat(bytes + 8);
    const uint32_t count = ReadLe32(bytes + 12);
    if (length < kZds0HeaderSize)
        return Zds0Result::ShortBits;
    const int width = (bytes[16] & 0x0F) + 1;
    const int exponent = (bytes[16] >> 4) + 1;
    if (!std::isfinite(min) || !std::isfinite(max))
        return Zds0Result::InvalidLimits;
    // The codes must all be present before the array they fill is allocated.
    const uint64_t codeBytes = (uint64_t(count) * uint64_t(width) + 7) / 8;
    // The header check above has made length at least 17, so the subtraction cannot wrap.
    if (codeBytes > length - kZds0HeaderSize)
        return Zds0Result::ShortBits;
    if (!TryResize(values, count))
        return Zds0Result::NoMemory;
    const uint8_t* in = bytes + kZds0HeaderSize;
    const uint32_t codes = 1u << width;

    // Below one value per code the table would cost more than it saves.
    std::vector<float> table;
    // A failed table allocation is no error: TryResize leaves the table empty and decode computes
    // each value instead.
    if (count >= codes && TryResize(table, codes)) {
        for (uint32_t r = 0; r < codes; ++r)
            table[r] = DecodeCode(r, width, exponent, min, max);
    }
    auto decode = [&](uint32_t r) {
        return table.empty() ? DecodeCode(r, width, exponent, min, max) : table[r];
    };
    float* out = values.data();
    if (width == 8 && !table.empty()) {
        for (uint32_t i = 0; i < count; ++i)
            out[i] = table[in[i]];
        return Zds0Result::Ok;
    }
    const uint32_t mask = codes - 1;
    uint32_t accumulator = 0;
    int bits = 0;
    for (uint32_t i = 0; i < count; ++i) {
        // Fetches a byte only when the next code needs it, so the loop reads exactly the codeBytes
        // checked above.
        while (bits < width) {
            accumulator |= uint32_t(*in++) << bits;
            bits += 8;
        }
        out[i] = decode(accumulator & mask);
        accumulator >>= width;
        bits -= width;
    }
    return Zds0Result::Ok;
}
