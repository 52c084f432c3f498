#include "database/gui/ImgRec.h"

#include "core/ImageGeometry.h"
#include "core/gui/ImageUtils.h"
#include "database/DbRecords.h"

#include <QPainter>

namespace {

constexpr QRgb kTransparentKey = 0xFFFF00FF;

// The picture with its key-coloured pixels made fully transparent.
QImage WithColourKey(const QImage& image) {
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (line[x] == kTransparentKey)
                line[x] = 0;
    }
    return keyed;
}

} // namespace

CImgRec::~CImgRec() {
    image.reset();
    time = 0;
    name.clear();
}

int CImgRec::Draw(QPainter* dc, const QRect& rect) const {
    if (!dc || !dc->isActive() || rect.isEmpty() || !image || image->isNull())
        return 0;
    int width = 0;
    int height = 0;
    if (!FitSizeKeepAspect(rect.width(), rect.height(), image->width(), image->height(), width, height))
        return 0;
    const int right = rect.left() + rect.width();
    const int bottom = rect.top() + rect.height();
    const int left = (rect.left() + right) / 2 - width / 2;
    const int top = (rect.top() + bottom) / 2 - height / 2;
    DrawImageStretched(*dc, QRect(left, top, width, height), WithColourKey(*image));
    return 1;
}

int CImgRec::LoadFromBytes(const uint8_t* bytes, int32_t size) {
    // A negative size would read far past the caller's bytes.
    if (image || !bytes || size <= 0)
        return 0;
    return LoadBitmapFromMemory(bytes, size_t(size), image) ? 1 : 0;
}

int CImgRec::LoadFromFile(const QString& path, bool resize, int32_t width, int32_t height) {
    if (image)
        return 0;
    if (resize && (width <= 3 || height <= 3))
        return 0;
    image = std::make_unique<QImage>(path);
    if (resize && !ResizeBitmap(image, width, height))
        return 0;
    return image ? 1 : 0;
}

int CImgRec::EncodePng(CellBinaryRec* rec) const {
    if (!rec || rec->Data || rec->Size != 0 || !image)
        return 0;
    uint32_t count = 0;
    if (!EncodeBitmapPng(*image, rec->Data, count))
        return 0;
    rec->Size = int32_t(count);
    return 1;
}
