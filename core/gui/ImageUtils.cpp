#include "core/gui/ImageUtils.h"

#include <QBuffer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QPixmap>
#include <QtEndian>

#include <cstring>

int GetImageEncoderClsid(const QString& mimeType, QByteArray& clsid) {
    const QList<QByteArray> mimeTypes = QImageWriter::supportedMimeTypes();
    const QByteArray wanted = mimeType.toUtf8();
    for (qsizetype i = 0; i < mimeTypes.size(); ++i) {
        if (mimeTypes[i] != wanted)
            continue;
        const QList<QByteArray> formats = QImageWriter::imageFormatsForMimeType(wanted);
        if (formats.isEmpty())
            return -1;
        clsid = formats.first();
        return int(i);
    }
    return -1;
}

bool EncodeBitmapToBytes(const QImage& bitmap, const QString& mimeType, std::vector<uint8_t>& bytes) {
    QByteArray format;
    if (bitmap.isNull() || GetImageEncoderClsid(mimeType, format) < 0)
        return false;
    QByteArray encoded;
    QBuffer buffer(&encoded);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&buffer, format);
    if (!writer.write(bitmap))
        return false;
    bytes.assign(encoded.begin(), encoded.end());
    return true;
}

bool EncodeBitmapPng(const QImage& bitmap, std::unique_ptr<uint8_t[]>& buffer, uint32_t& count) {
    if (buffer)
        return false;
    count = 0;
    std::vector<uint8_t> bytes;
    if (!EncodeBitmapToBytes(bitmap, QStringLiteral("image/png"), bytes))
        return false;
    buffer = std::make_unique<uint8_t[]>(bytes.size());
    std::memcpy(buffer.get(), bytes.data(), bytes.size());
    count = uint32_t(bytes.size());
    return true;
}

bool LoadBitmapFromMemory(const uint8_t* bytes, size_t count, std::unique_ptr<QImage>& bitmap) {
    if (bitmap)
        return false;
    // Decoded at once: the picture keeps nothing of the caller's bytes.
    const QByteArrayView data(reinterpret_cast<const char*>(bytes), bytes ? qsizetype(count) : 0);
    bitmap = std::make_unique<QImage>(QImage::fromData(data));
    return true;
}

bool LoadBitmapFromResource(const QString& name, const QString& type, std::unique_ptr<QImage>& bitmap) {
    if (bitmap)
        return false;
    QFile resource(QStringLiteral(":/%1/%2").arg(type, name));
    if (!resource.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = resource.readAll();
    if (bytes.isEmpty())
        return false;
    QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    bitmap = std::make_unique<QImage>(std::move(image));
    return true;
}

bool LoadBitmapFromResource(int id, const QString& type, std::unique_ptr<QImage>& bitmap) {
    return LoadBitmapFromResource(QString::number(id), type, bitmap);
}

bool CloneBitmapArea(const QImage* bitmap, const QRect& rect, std::unique_ptr<QImage>& newBitmap) {
    newBitmap.reset();
    // QImage::copy fills an area outside the picture; the caller asked for pixels it has.
    if (!bitmap || bitmap->isNull() || rect.isEmpty() || !bitmap->rect().contains(rect))
        return false;
    newBitmap = std::make_unique<QImage>(bitmap->copy(rect));
    return true;
}

bool ResizeBitmap(std::unique_ptr<QImage>& bitmap, int width, int height) {
    if (!bitmap)
        return false;
    const QImage::Format format = bitmap->format();
    QImage resized = bitmap->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!resized.isNull() && resized.format() != format)
        resized = resized.convertToFormat(format, bitmap->colorTable());
    bitmap = std::make_unique<QImage>(std::move(resized));
    return true;
}

bool ShrinkBitmapToFit(std::unique_ptr<QImage>& bitmap, int largestSide) {
    if (!bitmap)
        return false;
    const int w = bitmap->width();
    const int h = bitmap->height();
    if (w <= largestSide && h <= largestSide)
        return true;
    const float r = float(w) / float(h);
    if (r > 1)
        return ResizeBitmap(bitmap, largestSide, int(largestSide / r));
    return ResizeBitmap(bitmap, int(largestSide * r), largestSide);
}

namespace {

// The image at the destination size, each pixel taken from the source pixel under its centre.
QImage StretchNearest(const QImage& image, int width, int height) {
    const QImage src = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied
                                                                     : QImage::Format_RGB32);
    QImage dst(width, height, src.format());
    if (dst.isNull())
        return dst;
    const int64_t sw = src.width();
    const int64_t sh = src.height();
    std::vector<int> columns(static_cast<size_t>(width));
    for (int x = 0; x < width; ++x)
        columns[size_t(x)] = int(((2 * x + 1) * sw) / (2 * int64_t(width)));
    for (int y = 0; y < height; ++y) {
        const int sy = int(((2 * y + 1) * sh) / (2 * int64_t(height)));
        const auto* in = reinterpret_cast<const QRgb*>(src.constScanLine(sy));
        auto* out = reinterpret_cast<QRgb*>(dst.scanLine(y));
        for (int x = 0; x < width; ++x)
            out[x] = in[columns[size_t(x)]];
    }
    return dst;
}

constexpr uint32_t kDibHeaderSize = sizeof(BITMAPINFOHEADER);

void WriteInfoHeader(const BITMAPINFOHEADER& h, uint8_t* p) {
    qToLittleEndian(h.biSize, p);
    qToLittleEndian(h.biWidth, p + 4);
    qToLittleEndian(h.biHeight, p + 8);
    qToLittleEndian(h.biPlanes, p + 12);
    qToLittleEndian(h.biBitCount, p + 14);
    qToLittleEndian(h.biCompression, p + 16);
    qToLittleEndian(h.biSizeImage, p + 20);
    qToLittleEndian(h.biXPelsPerMeter, p + 24);
    qToLittleEndian(h.biYPelsPerMeter, p + 28);
    qToLittleEndian(h.biClrUsed, p + 32);
    qToLittleEndian(h.biClrImportant, p + 36);
}

BITMAPINFOHEADER ReadInfoHeader(const uint8_t* p) {
    BITMAPINFOHEADER h;
    h.biSize = qFromLittleEndian<uint32_t>(p);
    h.biWidth = qFromLittleEndian<int32_t>(p + 4);
    h.biHeight = qFromLittleEndian<int32_t>(p + 8);
    h.biPlanes = qFromLittleEndian<uint16_t>(p + 12);
    h.biBitCount = qFromLittleEndian<uint16_t>(p + 14);
    h.biCompression = qFromLittleEndian<uint32_t>(p + 16);
    h.biSizeImage = qFromLittleEndian<uint32_t>(p + 20);
    return h;
}

// Reads back a packed 32-bit bitmap (no colour table) as BitmapToPackedDib writes it.
QImage PackedDib32ToImage(const uint8_t* dib, uint32_t size) {
    if (size < kDibHeaderSize)
        return {};
    const BITMAPINFOHEADER header = ReadInfoHeader(dib);
    if (header.biSize != kDibHeaderSize || header.biBitCount != 32 || header.biCompression != 0)
        return {};
    const int width = header.biWidth;
    const int height = header.biHeight;
    const qsizetype stride = qsizetype(width) * 4;
    if (width <= 0 || height <= 0 || kDibHeaderSize + stride * height > size)
        return {};
    // The rows are stored bottom-up.
    const QImage bottomUp(dib + kDibHeaderSize, width, height, stride, QImage::Format_RGB32);
    return bottomUp.mirrored(false, true);
}

} // namespace

std::unique_ptr<uint8_t[]> BitmapToPackedDib(const QImage& bitmap, uint32_t& totalSize) {
    totalSize = 0;
    if (bitmap.isNull())
        return nullptr;
    // Each depth in the one pixel layout that the device-independent form has for it.
    QImage pixels;
    QList<QRgb> colours;
    switch (bitmap.depth()) {
    case 1:
        pixels = bitmap.convertToFormat(QImage::Format_Mono);
        colours = pixels.colorTable();
        if (colours.size() < 2)
            colours = {qRgb(0, 0, 0), qRgb(255, 255, 255)};
        break;
    case 8:
        if (bitmap.format() == QImage::Format_Indexed8) {
            pixels = bitmap;
            colours = bitmap.colorTable();
        } else {
            // Grey and alpha maps: the byte is the grey level.
            pixels = bitmap;
            for (int i = 0; i < 256; ++i)
                colours.append(qRgb(i, i, i));
        }
        break;
    case 16:
        pixels = bitmap.convertToFormat(QImage::Format_RGB555);
        break;
    case 24:
        pixels = bitmap.convertToFormat(QImage::Format_BGR888);
        break;
    case 32:
        // Little-endian ARGB32 lies in memory as blue, green, red, alpha.
        if (bitmap.format() == QImage::Format_RGB32 || bitmap.format() == QImage::Format_ARGB32)
            pixels = bitmap;
        else
            pixels = bitmap.convertToFormat(bitmap.hasAlphaChannel() ? QImage::Format_ARGB32
                                                                     : QImage::Format_RGB32);
        break;
    default:
        return nullptr;
    }
    if (pixels.isNull())
        return nullptr;
    const uint32_t bits = uint32_t(bitmap.depth());
    const uint32_t width = uint32_t(pixels.width());
    const uint32_t height = uint32_t(pixels.height());
    const uint32_t tableEntries = bits <= 8 ? (1u << bits) : 0;
    const uint64_t stride = ((uint64_t(width) * bits + 31) & ~uint64_t(31)) / 8;
    const uint64_t imageSize = stride * height;
    const uint64_t total = kDibHeaderSize + uint64_t(tableEntries) * 4 + imageSize;
    if (total > UINT32_MAX)
        return nullptr;
    auto dib = std::make_unique<uint8_t[]>(size_t(total));
    std::memset(dib.get(), 0, size_t(total));
    uint8_t* p = dib.get();
    BITMAPINFOHEADER header;
    header.biWidth = int32_t(width);
    header.biHeight = int32_t(height);
    header.biBitCount = uint16_t(bits);
    header.biSizeImage = uint32_t(imageSize);
    WriteInfoHeader(header, p);
    uint8_t* table = p + kDibHeaderSize;
    for (uint32_t i = 0; i < tableEntries && i < uint32_t(colours.size()); ++i) {
        const QRgb c = colours[qsizetype(i)];
        table[4 * i] = uint8_t(qBlue(c));
        table[4 * i + 1] = uint8_t(qGreen(c));
        table[4 * i + 2] = uint8_t(qRed(c));
    }
    uint8_t* rows = table + tableEntries * 4;
    const size_t rowBytes = size_t((uint64_t(width) * bits + 7) / 8);
    for (uint32_t y = 0; y < height; ++y)
        std::memcpy(rows + (height - 1 - y) * stride, pixels.constScanLine(int(y)), rowBytes);
    totalSize = uint32_t(total);
    return dib;
}

void DrawImageStretched(QPainter& dc, const QRect& dest, const QImage& image) {
    if (image.isNull() || dest.width() <= 0 || dest.height() <= 0)
        return;
    dc.drawImage(dest.topLeft(), StretchNearest(image, dest.width(), dest.height()));
}

bool CopyDcAreaStretched(QPainter& destDc, const QRect& destRect, QPainter& sourceDc, const QRect& sourceRect,
                         int stretchMode) {
    QPaintDevice* device = sourceDc.isActive() ? sourceDc.device() : nullptr;
    const QRect area = device ? sourceDc.deviceTransform().mapRect(sourceRect) : QRect();
    QImage copy;
    if (device && device->devType() == QInternal::Image)
        copy = static_cast<QImage*>(device)->copy(area);
    else if (device && device->devType() == QInternal::Pixmap)
        copy = static_cast<QPixmap*>(device)->copy(area).toImage();
    uint32_t size = 0;
    const std::unique_ptr<uint8_t[]> dib =
        BitmapToPackedDib(copy.convertToFormat(QImage::Format_RGB32), size);
    if (!dib)
        return true;
    const QImage picture = PackedDib32ToImage(dib.get(), size);
    if (picture.isNull())
        return true;
    if (stretchMode == HALFTONE) {
        destDc.save();
        destDc.setRenderHint(QPainter::SmoothPixmapTransform, true);
        destDc.drawImage(destRect, picture);
        destDc.restore();
    } else {
        DrawImageStretched(destDc, destRect, picture);
    }
    return true;
}
