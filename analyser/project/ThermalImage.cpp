/*
 * Reads a thermal image file in a single pass: the kind number, then an outer block whose header
 * block and image block are each read only while bytes of the outer block remain. The info block
 * nested at the front of the image block gives the pixel count, which is checked before memory is
 * taken for the pixels. Each step runs only if the one before it succeeded, and the result is an
 * error number, with 0 for success.
 */
#include "analyser/project/ThermalImage.h"

#include "core/k220/BlockFrame.h"
#include "core/k220/Stream.h"

#include <algorithm>

namespace k220 {

namespace {

bool ReadHeader(ThermalImageHeader& h, Stream& stream) {
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(h.coefficient) && reader.ReadField(h.parameter) &&
           reader.ReadField(h.unit) && reader.ReadFlag(h.flag) && reader.ReadField(h.lowerLimit) &&
           reader.ReadField(h.upperLimit) && reader.ReadField(h.left) && reader.ReadField(h.top) &&
           reader.ReadField(h.width) && reader.ReadField(h.height) && reader.End();
}

bool ReadInfo(ThermalImageInfo& info, Stream& stream) {
    info = ThermalImageInfo();
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(info.opaque) && reader.ReadField(info.width) &&
           reader.ReadField(info.pixelCount) && reader.End();
}

bool ReadImage(ThermalImage& image, Stream& stream) {
    BlockReader reader;
    if (!reader.Begin(stream) || !ReadInfo(image.imageInfo, stream))
        return false;
    // The count must fit in what the image block holds, and the block in the file, before the
    // pixels are sized from it.
    const int64_t position = stream.Tell();
    const int64_t end = std::min(reader.end, stream.GetLength());
    const int32_t count = image.imageInfo.pixelCount;
    // The product is formed in 64 bits so that a large count cannot wrap: 100 pixels need 400
    // bytes between here and end.
    if (position < 0 || count < 0 || static_cast<int64_t>(count) * 4 > end - position) {
        stream.error = StreamErrorBlockBroken;
        return false;
    }
    image.pixels.assign(static_cast<size_t>(count), 0);
    return (count == 0 || reader.ReadRaw(image.pixels.data(), static_cast<uint32_t>(count) * 4)) &&
           reader.End();
}

} // namespace

void InitThermalImage(ThermalImage& image) {
    image = ThermalImage();
}

// The image is not reset first, so an absent header or image block leaves the caller's values;
// call InitThermalImage beforehand to get the defaults.
int32_t ReadThermalImage(ThermalImage& image, const QString& path) {
    StreamFile stream;
    if (!stream.OpenRead(path) || !stream.Read(&image.kind, 4))
        return stream.error;
    if (image.kind != ThermalImageKind)
        return StreamErrorWrongFileKind;
    BlockReader outer;
    if (!outer.Begin(stream))
        return stream.error;
    const auto inside = [&] {
        const int64_t position = stream.Tell();
        return position >= 0 && position < outer.end;
    };
    bool ok = !inside() || ReadHeader(image.header, stream);
    if (ok && inside())
        ok = ReadImage(image, stream);
    ok = ok && outer.End();
    if (ok)
        return 0;
    // Inside the file's block, running out of bytes is a broken block.
    if (stream.error == StreamErrorEndOfData || stream.error == 0)
        stream.error = StreamErrorBlockBroken;
    return stream.error;
}

} // namespace k220
