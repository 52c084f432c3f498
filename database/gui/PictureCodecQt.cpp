/*
 * Decodes pictures with Qt and writes them out again as PNG, JPEG or another format, into memory
 * or a file. Loading a file as PNG goes through CImgRec, while the other conversions work on
 * QImage directly, with Reencode shared by the PNG and JPEG encoders. Failures come back as false,
 * without a message. RegisterQtPictureCodec must run before the cells can reach this codec through
 * the registered pointer.
 */
#include "database/gui/PictureCodecQt.h"

#include "database/DbRecords.h"
#include "database/cloud/TirmonItems.h"
#include "database/gui/ImgRec.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>
#include <cstdint>

bool CPictureCodecQt::LoadFileAsPng(const QString& path, bool resize, int32_t width, int32_t height,
                                    QByteArray& png) {
    // Cleared before the load, so a failed call leaves an empty array and not an earlier picture.
    png.clear();
    CImgRec rec;
    if (!rec.LoadFromFile(path, resize, width, height))
        return false;
    CellBinaryRec item;
    if (!rec.EncodePng(&item) || !item.Data || item.Size <= 0)
        return false;
    // This constructor copies the bytes, which is needed because item releases its own buffer on
    // return.
    png = QByteArray(reinterpret_cast<const char*>(item.Data.get()), item.Size);
    return true;
}

bool CPictureCodecQt::WritePictureFile(const uint8_t* data, int32_t size, const QString& path,
                                       const QByteArray& format) {
    if (!data || size <= 0)
        return false;
    // The bytes are decoded and encoded anew, so the file's format follows the format argument and
    // not that of the stored picture.
    const QImage image = QImage::fromData(data, size);
    if (image.isNull())
        return false;
    QImageWriter writer(path, format);
    return writer.write(image);
}

bool CPictureCodecQt::WriteShrunkJpeg(const QByteArray& picture, int32_t maxSide, const QString& path) {
    QImage image = QImage::fromData(picture);
    if (image.isNull() || maxSide < 1)
        return false;
    // In 64 bits, so that width * maxSide cannot overflow before the division.
    const int64_t width = image.width();
    const int64_t height = image.height();
    if (width > maxSide || height > maxSide) {
        // The longer side becomes the limit; the other is scaled and truncated.
        const int newWidth = width >= height ? maxSide : int(width * maxSide / height);
        // With a limit of 1000, a 4000 x 3000 picture becomes 1000 x 750, since 3000 * 1000 / 4000
        // = 750.
        const int newHeight = width >= height ? int(height * maxSide / width) : maxSide;
        // Truncation can give 0 for a very narrow picture: 10000 x 3 with a limit of 100 gives 3 *
        // 100 / 10000 = 0, which is raised to 1.
        image = image.scaled(std::max(newWidth, 1), std::max(newHeight, 1), Qt::IgnoreAspectRatio,
                             Qt::SmoothTransformation);
    }
    // Opened after the decoding, so bytes that are no picture leave an existing file at the path
    // untouched.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // The writer does not tell a failed last flush, which is where a full drive shows.
    QImageWriter writer(&file, "jpeg");
    const bool written = writer.write(image) && file.flush();
    file.close();
    // The error is read after the close, so a failure of the close itself also gives false.
    return written && file.error() == QFileDevice::NoError;
}

bool CPictureCodecQt::ReadPictureSize(const QString& path, int32_t& width, int32_t& height) {
    // Both sizes stay 0 on every path that returns false.
    width = height = 0;
    QImageReader reader(path);
    if (!reader.canRead())
        return false;
    QSize size = reader.size();
    // A format whose header gives no size is decoded whole.
    if (!size.isValid())
        size = reader.read().size();
    if (!size.isValid() || size.isEmpty())
        return false;
    width = size.width();
    height = size.height();
    return true;
}

namespace {

// The picture the bytes decode to, written in the format; false when they decode to none.
bool Reencode(const QByteArray& picture, const char* format, QByteArray& out) {
    // The input and the output must be different arrays: the output is emptied before the input is
    // decoded.
    out.clear();
    const QImage image = QImage::fromData(picture);
    if (image.isNull())
        return false;
    QBuffer buffer(&out);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&buffer, format);
    return writer.write(image) && !out.isEmpty();
}

} // namespace

bool CPictureCodecQt::EncodeAsPng(const QByteArray& picture, QByteArray& png) {
    return Reencode(picture, "png", png);
}

bool EncodeJpegQt(const QByteArray& picture, QByteArray& jpeg) {
    return Reencode(picture, "jpeg", jpeg);
}

void RegisterQtPictureCodec() {
    // Static because SetPictureCodec is given its address; a second call registers the same object
    // again.
    static CPictureCodecQt codec;
    SetPictureCodec(&codec);
    SetTirmonJpegEncoder(EncodeJpegQt);
}
