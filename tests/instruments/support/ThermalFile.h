#pragma once

// The thermal data file of a thermal camera measurement, written as the analyser writes it
// (the library only reads it): kind, then one block holding the header block and the image
// block with its pixels.
#include <QString>

#include <cstdint>
#include <vector>

namespace thermaltest {

struct ThermalFile {
    int32_t left = 0, top = 0, width = 0, height = 0; // the picture area
    int32_t pixelsPerRow = 0;
    std::vector<float> temperatures; // row after row
};

bool WriteThermalFile(const QString& path, const ThermalFile& file);

} // namespace thermaltest
