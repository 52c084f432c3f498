#pragma once

#include "core/k220/PhysicalUnit.h"

#include <cstdint>
#include <cstring>

// Read access to a measurement definition's 408-byte little-endian image by field offset.
// Fields are copied out, never reinterpreted in place; a field that would reach beyond the
// image reads as 0.
namespace k220 {

class MeasDefinitionView {
public:
    static constexpr uint32_t ImageSize = 408;

    // `image` holds ImageSize bytes.
    explicit MeasDefinitionView(const uint8_t* image) : m_image(image) {}

    template <typename T> T Get(uint32_t offset) const {
        T value{};
        if (m_image && offset <= ImageSize && sizeof(T) <= ImageSize - offset)
            std::memcpy(&value, m_image + offset, sizeof(T));
        return value;
    }
    uint8_t GetU8(uint32_t offset) const { return Get<uint8_t>(offset); }
    uint16_t GetU16(uint32_t offset) const { return Get<uint16_t>(offset); }
    int32_t GetI32(uint32_t offset) const { return Get<int32_t>(offset); }
    uint32_t GetU32(uint32_t offset) const { return Get<uint32_t>(offset); }
    float GetF32(uint32_t offset) const { return Get<float>(offset); }
    double GetF64(uint32_t offset) const { return Get<double>(offset); }
    PhysicalUnit GetUnit(uint32_t offset) const { return Get<PhysicalUnit>(offset); }

    // The common fields.
    int32_t SizeStamp() const { return GetI32(0); }
    int32_t DataType() const { return GetI32(4); }
    int32_t EntryMode() const { return GetI32(8); }
    // The type that a density (34) or min/max (35) measurement is made of.
    int32_t InnerType() const { return GetI32(384); }
    uint32_t AccumulationDuration() const { return GetU32(392); }
    uint32_t DensityInterval() const { return GetU32(396); }
    uint32_t DensityBandsPerInterval() const { return GetU32(400); }

    const uint8_t* Image() const { return m_image; }

private:
    const uint8_t* m_image;
};

} // namespace k220
