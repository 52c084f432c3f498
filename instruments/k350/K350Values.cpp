/*
 * Turns the collector's big-endian bytes into host floats and back, and unpacks its 16-bit value
 * words.
 */
#include "instruments/k350/K350Values.h"

#include <cmath>
#include <cstring>

namespace k350 {

float ReadF32(const uint8_t* p) {
    const auto bits = static_cast<uint32_t>(ReadI32(p));
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return std::isfinite(value) ? value : 0.0f;
}

void WriteF32(uint8_t* p, float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    WriteI32(p, static_cast<int32_t>(bits));
}

float K350DecodeValue(uint16_t word) {
    if (IsK350ValueMissing(word))
        return 0.0f;
    double value = word & 0x3FFF;
    // Word 0x44D2 has top bits 1 and mantissa 1234, so two divisions by 10 give 12.34.
    const int decimals = 3 - (word >> 14);
    for (int i = 0; i < decimals; ++i)
        value /= 10.0;
    return static_cast<float>(value);
}

} // namespace k350
