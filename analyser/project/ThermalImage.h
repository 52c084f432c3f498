#pragma once

#include "core/k220/PhysicalUnit.h"

#include <QString>

#include <cstdint>
#include <vector>

// The thermographic picture file of the portable analysers: a 4-byte file kind, then one block
// holding a header block and an image block with the pixel values.
namespace k220 {

inline constexpr int32_t ThermalImageKind = 0xA100;

struct ThermalImageHeader {
    float coefficient = 0.95f;
    int32_t parameter = 0;
    PhysicalUnit unit = UnitCelsius; // stored as its 36 bytes
    uint8_t flag = 0;
    double lowerLimit = 273.15;
    double upperLimit = 373.15;
    // The picture area, from (left, top) to (left + width, top + height).
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct ThermalImageInfo {
    uint8_t opaque[8] = {}; // kept, not interpreted
    int32_t width = 0;      // pixels per row
    int32_t pixelCount = 0; // rows = pixelCount / width
};

struct ThermalImage {
    int32_t kind = ThermalImageKind;
    ThermalImageHeader header;
    ThermalImageInfo imageInfo;
    std::vector<uint32_t> pixels; // 4-byte values as stored, row after row
};

void InitThermalImage(ThermalImage& image);
// 0, or the stream's error number: 26 no file, 2 shorter than its kind, 3 another kind, 20 a
// broken block or a pixel count the image block cannot hold. Fields read before a failure stay.
int32_t ReadThermalImage(ThermalImage& image, const QString& path);
inline int32_t LoadThermalImageFile(ThermalImage& image, const QString& path) {
    return ReadThermalImage(image, path);
}

} // namespace k220
