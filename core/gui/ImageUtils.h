#pragma once

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;

// Picture helpers over QImage. A bitmap is held by the caller in a std::unique_ptr; the
// functions that make one refuse a holder that is not empty, so a load never overwrites a
// picture. A picture that did not decode is a null QImage (the failed status). Rectangles
// follow core/ImageGeometry.h: a QRect whose width is right - left.

// The index of the first image writer whose MIME type equals the text exactly, with the
// writer's format name as its class id; -1 when none matches.
int GetImageEncoderClsid(const QString& mimeType, QByteArray& clsid);

// The picture as PNG in a new buffer. False at once, nothing changed, when the buffer is not
// empty on entry; otherwise buffer and count are first reset, and false when encoding fails.
bool EncodeBitmapPng(const QImage& bitmap, std::unique_ptr<uint8_t[]>& buffer, uint32_t& count);
// The picture encoded by the writer of the MIME type; false when there is none or it fails.
bool EncodeBitmapToBytes(const QImage& bitmap, const QString& mimeType, std::vector<uint8_t>& bytes);

// Decodes the bytes into a new bitmap, kept even when it did not decode (then null). False
// only when the holder is not empty on entry.
bool LoadBitmapFromMemory(const uint8_t* bytes, size_t count, std::unique_ptr<QImage>& bitmap);
// Decodes the program's resource ":/<type>/<name>" (for example ":/PNG/507"). False, the
// holder left empty, when it is not empty on entry, the resource is missing or empty, or
// it does not decode.
bool LoadBitmapFromResource(const QString& name, const QString& type, std::unique_ptr<QImage>& bitmap);
bool LoadBitmapFromResource(int id, const QString& type, std::unique_ptr<QImage>& bitmap);

// A copy of the rectangle's area in the source's pixel format; false, the out holder reset,
// when there is no source or the area is empty or not inside the picture.
bool CloneBitmapArea(const QImage* bitmap, const QRect& rect, std::unique_ptr<QImage>& newBitmap);
// Replaces the bitmap by its picture drawn over the whole new size, in the same pixel
// format; false when there is no bitmap.
bool ResizeBitmap(std::unique_ptr<QImage>& bitmap, int width, int height);
// Shrinks the bitmap so that its longer side is largestSide, the aspect kept; a bitmap that
// fits already is left alone. False when there is no bitmap.
bool ShrinkBitmapToFit(std::unique_ptr<QImage>& bitmap, int largestSide);
// The same for a picture limit of the settings: a landscape picture becomes limit wide, any
// other limit high.
inline bool FitBitmapToSize(std::unique_ptr<QImage>& bitmap, int limit) {
    return ShrinkBitmapToFit(bitmap, limit);
}

// Draws the whole image stretched into the rectangle, nearest neighbour with pixel centres:
// destination pixel d takes source pixel floor((d + 0.5) * source size / destination size).
void DrawImageStretched(QPainter& dc, const QRect& dest, const QImage& image);

// The stretch modes of the destination (what a shrink does with the lines it drops).
constexpr int BLACKONWHITE = 1;
constexpr int WHITEONBLACK = 2;
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;

// Copies the source painter's area (its device must be an image or a pixmap) through a
// packed device-independent bitmap into the destination rectangle; HALFTONE stretches
// smoothly, the other modes pick pixels. True; nothing is drawn when the copy can't be made.
bool CopyDcAreaStretched(QPainter& destDc, const QRect& destRect, QPainter& sourceDc, const QRect& sourceRect,
                         int stretchMode);

// The info header of a device-independent bitmap, as it lies in the packed block
// (little-endian).
struct BITMAPINFOHEADER {
    uint32_t biSize = 40;
    int32_t biWidth = 0;
    int32_t biHeight = 0;
    uint16_t biPlanes = 1;
    uint16_t biBitCount = 0;
    uint32_t biCompression = 0; // uncompressed RGB
    uint32_t biSizeImage = 0;
    int32_t biXPelsPerMeter = 0;
    int32_t biYPelsPerMeter = 0;
    uint32_t biClrUsed = 0;
    uint32_t biClrImportant = 0;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

// The 40-byte info header (size 40, width, height, 1 plane, the picture's bits per pixel,
// uncompressed), the colour table (2^bits entries of blue, green, red, 0 for up to 8 bits,
// none above) and the rows bottom-up, each padded to 4 bytes. Null on failure (a null
// picture or a depth the layout doesn't have).
std::unique_ptr<uint8_t[]> BitmapToPackedDib(const QImage& bitmap, uint32_t& totalSize);
