#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

// Binary items of cells as the cell operations hand them out; times are program time (ms).

struct BinaryItemTime {
    int32_t cellId = 0;
    int32_t itemId = -1;
    double time = 0;
};

struct FileItemInfo {
    int32_t itemId = -1;
    double time = 0;
    QString name;
    QString note;
};

// A placement rectangle in picture pixels.
struct ItemRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
};

struct ThermalItemInfo {
    int32_t itemId = -1;
    double time = 0;
    int32_t resx = 0;
    int32_t resy = 0;
    ItemRect placement;
    QString note;
};

struct ImageItemInfo {
    int32_t cellId = 0;
    int32_t itemId = -1;
    double time = 0;
    QString name;
    int32_t width = -1;
    int32_t height = -1;
};

// One layer of a thermal image; the picture is held as PNG bytes.
struct ThermalLayer {
    QString name;
    std::vector<float> temperatures;
    QByteArray picture;
};

// Thermal item data: a piece blob of layers, each a piece blob of typed sub-pieces (0 name
// as UTF-16LE with its zero, 1 temperatures as floats, 2 the picture as PNG).
QByteArray BuildThermalItemData(const std::vector<ThermalLayer>& layers);
// False (no layers) when the outer blob is malformed; a malformed layer is dropped.
// Temperatures are kept only when there are exactly `values` of them.
bool ParseThermalItemData(const uint8_t* data, int64_t size, int64_t values, std::vector<ThermalLayer>& out);

// The picture work of the cells, done by the programs' image library where one is registered.
class IPictureCodec {
public:
    virtual ~IPictureCodec() = default;
    // Loads a picture file, with resize scaled to width x height (both above 3), as PNG.
    virtual bool LoadFileAsPng(const QString& path, bool resize, int32_t width, int32_t height,
                               QByteArray& png) = 0;
    // Decodes a picture from the bytes and writes it with the image writer of the format.
    virtual bool WritePictureFile(const uint8_t* data, int32_t size, const QString& path,
                                  const QByteArray& format) = 0;
    // The PNG encoding of the picture the bytes decode to; false when they decode to none.
    virtual bool EncodeAsPng(const QByteArray& picture, QByteArray& png) = 0;
    // The picture shrunk, keeping its aspect ratio, until neither side exceeds maxSide (a
    // smaller one stays as it is), written to path as JPEG; false when it decodes to none or
    // cannot be written.
    virtual bool WriteShrunkJpeg(const QByteArray& picture, int32_t maxSide, const QString& path) {
        (void)picture;
        (void)maxSide;
        (void)path;
        return false;
    }
    // The size of the picture in a file, from its header; false when the file is no picture
    // the codec reads.
    virtual bool ReadPictureSize(const QString& path, int32_t& width, int32_t& height) {
        (void)path;
        width = height = 0;
        return false;
    }
};

// The registered codec, or null; the caller keeps it alive while registered.
void SetPictureCodec(IPictureCodec* codec);
IPictureCodec* GetPictureCodec();

// The stored form of a picture: its PNG encoding, made by the registered codec. Without one
// (the window-free programs) only bytes that are a whole PNG file are taken, as they are.
// False, png empty, when the bytes are no picture.
bool PictureToPng(const QByteArray& picture, QByteArray& png);
