// A thermal image file from outside: a read that succeeds holds the pixel count it read, and no
// read sizes more pixels than the file holds.
#include "analyser/project/ThermalImage.h"

#include "FuzzSupport.h"

using namespace k220;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 20))
        return 0;
    const QString path = fuzz::WriteInput(QStringLiteral("thermo.img"), data, size);
    ThermalImage image;
    InitThermalImage(image);
    const int32_t result = ReadThermalImage(image, path);
    if (image.pixels.size() > size / 4)
        fuzz::Fail("more pixels than the file holds");
    if (result == 0 && !image.pixels.empty() && image.pixels.size() != size_t(image.imageInfo.pixelCount))
        fuzz::Fail("pixels of another count than the image says");
    return 0;
}
