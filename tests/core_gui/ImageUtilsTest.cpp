/*
 * Checks the image helpers for encoding, decoding, cloning, resizing, stretched drawing and packed
 * bitmaps by comparing pixels of small generated pictures with expected values. Blocks gives flat
 * colours that survive lossy coding, Columns gives pixels that tell where they came from, and
 * Distance measures how far two colours differ. Results come back through holders passed by
 * reference, so many checks look at the return value and the holder together: what a refused or
 * failed call leaves there is part of the contract.
 */
#include "core/gui/ImageUtils.h"

#include <gtest/gtest.h>

#include <QPainter>

namespace {

// Four colour blocks of 8 x 8 pixels side by side: flat areas that JPEG keeps close.
QImage Blocks() {
    QImage image(32, 8, QImage::Format_RGB32);
    const QRgb colours[] = {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(0, 0, 255), qRgb(255, 255, 255)};
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 8; ++y)
            image.setPixel(x, y, colours[x / 8]);
    return image;
}

// A picture whose pixels name their own column: red = 10 x column.
QImage Columns(int width, int height) {
    // The factor 10 keeps a channel within 255 up to column or row 25; 26 would give 260, which
    // qRgb cuts to 4.
    QImage image(width, height, QImage::Format_RGB32);
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            image.setPixel(x, y, qRgb(10 * x, 10 * y, 200));
    return image;
}

int Distance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

TEST(ImageUtilsTest, EncodesAndDecodesPngJpegAndBmp) {
    const QImage image = Blocks();
    struct Case {
        const char* mime;
        QByteArray signature;
        int tolerance;
    };
    const Case cases[] = {
        {"image/png", QByteArray("\x89PNG\r\n\x1a\n"), 0},
        {"image/bmp", QByteArray("BM"), 0},
        {"image/jpeg", QByteArray("\xff\xd8\xff"), 30},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(EncodeBitmapToBytes(image, c.mime, bytes)) << c.mime;
        ASSERT_GE(bytes.size(), size_t(c.signature.size()));
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bytes.data()), c.signature.size()), c.signature)
            << c.mime;

        std::unique_ptr<QImage> decoded;
        ASSERT_TRUE(LoadBitmapFromMemory(bytes.data(), bytes.size(), decoded)) << c.mime;
        ASSERT_TRUE(decoded && !decoded->isNull()) << c.mime;
        EXPECT_EQ(decoded->size(), image.size()) << c.mime;
        // One column from each block, 3 / 8 = 0 up to 28 / 8 = 3, away from the borders where JPEG
        // can blur neighbouring colours.
        for (int x : {3, 12, 20, 28})
            EXPECT_LE(Distance(decoded->pixel(x, 4), image.pixel(x, 4)), c.tolerance) << c.mime << " x " << x;
    }
    std::vector<uint8_t> bytes;
    EXPECT_FALSE(EncodeBitmapToBytes(image, "image/x-unknown", bytes));
    EXPECT_FALSE(EncodeBitmapToBytes(QImage(), "image/png", bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST(ImageUtilsTest, EncoderLookupIsCaseSensitive) {
    QByteArray clsid;
    EXPECT_GE(GetImageEncoderClsid("image/png", clsid), 0);
    EXPECT_EQ(clsid, "png");
    QByteArray untouched("kept");
    EXPECT_EQ(GetImageEncoderClsid("IMAGE/PNG", untouched), -1);
    EXPECT_EQ(GetImageEncoderClsid("image/x-unknown", untouched), -1);
    EXPECT_EQ(untouched, "kept");
}

TEST(ImageUtilsTest, EncodeBitmapPngRefusesAHeldBufferAndAFailedPicture) {
    // A holder that already owns memory is refused, with the pointer and the count left as they
    // were; the caller must reset it first.
    std::unique_ptr<uint8_t[]> buffer = std::make_unique<uint8_t[]>(3);
    uint8_t* held = buffer.get();
    uint32_t count = 3;
    EXPECT_FALSE(EncodeBitmapPng(Blocks(), buffer, count));
    EXPECT_EQ(buffer.get(), held);
    EXPECT_EQ(count, 3u);

    buffer.reset();
    ASSERT_TRUE(EncodeBitmapPng(Blocks(), buffer, count));
    ASSERT_TRUE(buffer);
    ASSERT_GT(count, 8u);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(buffer.get()), 8), QByteArray("\x89PNG\r\n\x1a\n"));
    std::unique_ptr<QImage> back;
    ASSERT_TRUE(LoadBitmapFromMemory(buffer.get(), count, back));
    EXPECT_EQ(back->pixel(20, 0), qRgb(0, 0, 255));

    buffer.reset();
    // The starting value 7 shows that a failed encode sets the count to 0, unlike the refusal
    // above, which left it at 3.
    count = 7;
    EXPECT_FALSE(EncodeBitmapPng(QImage(), buffer, count));
    EXPECT_FALSE(buffer);
    EXPECT_EQ(count, 0u);
}

TEST(ImageUtilsTest, LoadingNeverOverwritesAndKeepsAFailedDecode) {
    const QByteArray garbage("no picture at all");
    // The same bytes are accepted below with an empty holder, so this refusal comes from the
    // picture already held and not from the bad data.
    std::unique_ptr<QImage> bitmap = std::make_unique<QImage>(Blocks());
    QImage* held = bitmap.get();
    EXPECT_FALSE(LoadBitmapFromMemory(reinterpret_cast<const uint8_t*>(garbage.data()),
                                      size_t(garbage.size()), bitmap));
    EXPECT_EQ(bitmap.get(), held);

    // With an empty holder the call returns true even though decoding failed, and leaves a null
    // QImage behind. A true result therefore does not prove that there is a picture; callers must
    // also test isNull.
    bitmap.reset();
    EXPECT_TRUE(LoadBitmapFromMemory(reinterpret_cast<const uint8_t*>(garbage.data()), size_t(garbage.size()),
                                     bitmap));
    ASSERT_TRUE(bitmap);
    EXPECT_TRUE(bitmap->isNull());
}

TEST(ImageUtilsTest, LoadsProgramResources) {
    std::unique_ptr<QImage> bitmap;
    ASSERT_TRUE(LoadBitmapFromResource(507, "PNG", bitmap));
    ASSERT_TRUE(bitmap);
    EXPECT_EQ(bitmap->size(), QSize(4, 3));
    EXPECT_EQ(bitmap->pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(bitmap->pixel(3, 2), qRgb(0, 0, 255));
    // A holder with a picture is never overwritten.
    EXPECT_FALSE(LoadBitmapFromResource(507, "PNG", bitmap));

    // Here the resource is named by text instead of by number. Both names fail and leave the
    // holder empty, whereas a failed decode in LoadBitmapFromMemory leaves a null picture.
    for (const QString& name : {QStringLiteral("508"), QStringLiteral("999")}) {
        std::unique_ptr<QImage> none;
        EXPECT_FALSE(LoadBitmapFromResource(name, "PNG", none)) << name.toStdString();
        EXPECT_FALSE(none) << name.toStdString();
    }
}

TEST(ImageUtilsTest, ClonesAnAreaInTheSourceFormat) {
    const QImage source = Columns(10, 6).convertToFormat(QImage::Format_ARGB32);
    std::unique_ptr<QImage> area;
    ASSERT_TRUE(CloneBitmapArea(&source, QRect(QPoint(2, 1), QSize(3, 4)), area));
    ASSERT_TRUE(area);
    EXPECT_EQ(area->size(), QSize(3, 4));
    EXPECT_EQ(area->format(), QImage::Format_ARGB32);
    EXPECT_EQ(area->pixel(0, 0), source.pixel(2, 1));
    EXPECT_EQ(area->pixel(2, 3), source.pixel(4, 4));

    // Columns 8 to 12 run past the width of 10. The call fails instead of clipping, and it also
    // drops the clone that area still held, unlike LoadBitmapFromMemory, which keeps a held
    // picture.
    EXPECT_FALSE(CloneBitmapArea(&source, QRect(QPoint(8, 0), QSize(5, 2)), area));
    EXPECT_FALSE(area);
    EXPECT_FALSE(CloneBitmapArea(nullptr, QRect(0, 0, 2, 2), area));
}

TEST(ImageUtilsTest, ShrinksToTheLargestSideAndResizesInTheSameFormat) {
    struct Case {
        QSize size;
        QSize expected;
    };
    const Case cases[] = {
        {{400, 200}, {100, 50}},
        {{150, 300}, {50, 100}},
        {{80, 60}, {80, 60}},
    };
    for (const Case& c : cases) {
        auto bitmap = std::make_unique<QImage>(c.size, QImage::Format_RGB32);
        bitmap->fill(qRgb(10, 20, 30));
        // Compared below for the picture that fits. After a real shrink this pointer may refer to
        // a picture that no longer exists, so it must not be read through.
        const QImage* before = bitmap.get();
        ASSERT_TRUE(ShrinkBitmapToFit(bitmap, 100));
        EXPECT_EQ(bitmap->size(), c.expected) << c.size.width() << "x" << c.size.height();
        EXPECT_EQ(bitmap->format(), QImage::Format_RGB32);
        EXPECT_EQ(bitmap->pixel(bitmap->width() / 2, bitmap->height() / 2), qRgb(10, 20, 30));
        // A picture that fits is left alone, not made anew.
        if (c.size == c.expected) {
            EXPECT_EQ(bitmap.get(), before);
        }
    }
    std::unique_ptr<QImage> none;
    EXPECT_FALSE(ShrinkBitmapToFit(none, 100));
    EXPECT_FALSE(ResizeBitmap(none, 10, 10));

    // Width doubles and height halves while the palette format stays. Target column 8 falls on
    // source column 4 in the red block, and column 56 on column 28 in the white one.
    auto indexed = std::make_unique<QImage>(Blocks().convertToFormat(QImage::Format_Indexed8));
    ASSERT_TRUE(ResizeBitmap(indexed, 64, 4));
    EXPECT_EQ(indexed->size(), QSize(64, 4));
    EXPECT_EQ(indexed->format(), QImage::Format_Indexed8);
    EXPECT_EQ(indexed->pixel(8, 2), qRgb(255, 0, 0));
    EXPECT_EQ(indexed->pixel(56, 2), qRgb(255, 255, 255));
}

TEST(ImageUtilsTest, StretchedDrawingTakesThePixelUnderEachCentre) {
    // Destination pixel d shows source pixel floor((d + 0.5) x source / destination).
    struct Case {
        QSize source;
        QRect dest;
    };
    const Case cases[] = {
        {{3, 2}, QRect(1, 1, 7, 3)}, // enlarged: 0 0 1 1 1 2 2
        {{4, 4}, QRect(2, 0, 2, 2)}, // halved: columns 1 and 3, not 0 and 2
        {{5, 1}, QRect(0, 2, 5, 1)}, // same size
    };
    for (const Case& c : cases) {
        const QImage source = Columns(c.source.width(), c.source.height());
        QImage target(10, 6, QImage::Format_RGB32);
        target.fill(qRgb(1, 2, 3));
        {
            QPainter painter(&target);
            DrawImageStretched(painter, c.dest, source);
        }
        for (int y = 0; y < target.height(); ++y) {
            for (int x = 0; x < target.width(); ++x) {
                QRgb expected = qRgb(1, 2, 3);
                if (c.dest.contains(x, y)) {
                    const int dx = x - c.dest.left();
                    const int dy = y - c.dest.top();
                    // The formula above in whole numbers, with numerator and divisor doubled. For
                    // 4 columns into 2: (2 x 0 + 1) x 4 / 4 = 1 and (2 x 1 + 1) x 4 / 4 = 3. The
                    // division rounds down because nothing here is negative.
                    const int sx = (2 * dx + 1) * c.source.width() / (2 * c.dest.width());
                    const int sy = (2 * dy + 1) * c.source.height() / (2 * c.dest.height());
                    expected = source.pixel(sx, sy);
                }
                EXPECT_EQ(target.pixel(x, y), expected) << "at " << x << "," << y;
            }
        }
    }
}

// Builds the value byte by byte, so it works at unaligned addresses and whatever the host's byte
// order. The cast comes before the shift because a byte promoted to int could overflow when
// shifted by 24.
uint32_t Le32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

uint16_t Le16(const uint8_t* p) {
    return uint16_t(p[0] | p[1] << 8);
}

TEST(ImageUtilsTest, PackedDibLayout) {
    // 32 bits: no colour table, the rows bottom-up right after the header.
    const QImage image = Columns(3, 2);
    uint32_t size = 0;
    auto dib = BitmapToPackedDib(image, size);
    ASSERT_TRUE(dib);
    EXPECT_EQ(size, 40u + 3 * 4 * 2);
    const uint8_t* p = dib.get();
    EXPECT_EQ(Le32(p), 40u);
    EXPECT_EQ(Le32(p + 4), 3u);
    EXPECT_EQ(Le32(p + 8), 2u);
    EXPECT_EQ(Le16(p + 12), 1);
    EXPECT_EQ(Le16(p + 14), 32);
    EXPECT_EQ(Le32(p + 16), 0u); // uncompressed
    EXPECT_EQ(Le32(p + 20), 24u);
    for (int i = 24; i < 40; ++i)
        EXPECT_EQ(p[i], 0) << i;
    // First stored row is the bottom one: pixel (2, 1) is blue 200, green 10, red 20.
    const uint8_t* last = p + 40 + 2 * 4;
    EXPECT_EQ(last[0], 200);
    EXPECT_EQ(last[1], 10);
    EXPECT_EQ(last[2], 20);

    // 8 bits: 256 colour-table entries of blue, green, red, 0; rows padded to 4 bytes.
    QImage indexed(5, 2, QImage::Format_Indexed8);
    // Two colours are set, yet the size below counts 256 table entries. Rows of 5 bytes grow to 8,
    // so the total is 40 + 1024 + 16 = 1080.
    indexed.setColorTable({qRgb(1, 2, 3), qRgb(4, 5, 6)});
    indexed.fill(1);
    dib = BitmapToPackedDib(indexed, size);
    ASSERT_TRUE(dib);
    EXPECT_EQ(Le16(dib.get() + 14), 8);
    EXPECT_EQ(size, 40u + 256 * 4 + 8 * 2);
    EXPECT_EQ(Le32(dib.get() + 20), 16u);
    const uint8_t* table = dib.get() + 40;
    // The explicit length is needed because the data holds zero bytes, at which QByteArray would
    // otherwise stop.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(table), 8),
              QByteArray("\x03\x02\x01\x00\x06\x05\x04\x00", 8));
    const uint8_t* rows = table + 256 * 4;
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(rows), 8),
              QByteArray("\x01\x01\x01\x01\x01\x00\x00\x00", 8));

    // 1 bit: two entries; 24 bits: blue, green, red with rows padded.
    QImage mono(10, 1, QImage::Format_Mono);
    mono.fill(0);
    dib = BitmapToPackedDib(mono, size);
    ASSERT_TRUE(dib);
    // Ten pixels at 1 bit take 2 bytes, padded to 4: 40 + 8 + 4 = 52.
    EXPECT_EQ(size, 40u + 2 * 4 + 4);
    QImage rgb(1, 1, QImage::Format_RGB888);
    rgb.setPixel(0, 0, qRgb(7, 8, 9));
    dib = BitmapToPackedDib(rgb, size);
    ASSERT_TRUE(dib);
    EXPECT_EQ(size, 40u + 4);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(dib.get() + 40), 3), QByteArray("\x09\x08\x07"));

    // A null picture gives no buffer and sets the size to 0, overwriting the 44 of the last call.
    EXPECT_FALSE(BitmapToPackedDib(QImage(), size));
    EXPECT_EQ(size, 0u);
}

TEST(ImageUtilsTest, CopiesAPainterAreaStretched) {
    QImage source = Columns(8, 8);
    QImage target(8, 8, QImage::Format_RGB32);
    target.fill(qRgb(0, 0, 0));
    {
        QPainter from(&source);
        QPainter to(&target);
        // Columns 2 and 3 of rows 4 and 5, doubled into the 4 x 4 square at (4, 4).
        EXPECT_TRUE(CopyDcAreaStretched(to, QRect(4, 4, 4, 4), from, QRect(2, 4, 2, 2), COLORONCOLOR));
    }
    EXPECT_EQ(target.pixel(0, 0), qRgb(0, 0, 0));
    // Target (4 + x, 4 + y) shows source (2 + x / 2, 4 + y / 2), rounded down: (5, 5) still shows
    // (2, 4), while (7, 7) shows (3, 5).
    EXPECT_EQ(target.pixel(4, 4), source.pixel(2, 4));
    EXPECT_EQ(target.pixel(5, 5), source.pixel(2, 4));
    EXPECT_EQ(target.pixel(6, 4), source.pixel(3, 4));
    EXPECT_EQ(target.pixel(7, 7), source.pixel(3, 5));

    // A source that is no picture: nothing drawn, still true.
    QImage blank(4, 4, QImage::Format_RGB32);
    blank.fill(qRgb(9, 9, 9));
    {
        QPainter to(&blank);
        // Never begun on a device, so there is no picture to copy from.
        QPainter nowhere;
        EXPECT_TRUE(CopyDcAreaStretched(to, QRect(0, 0, 4, 4), nowhere, QRect(0, 0, 2, 2), HALFTONE));
    }
    EXPECT_EQ(blank.pixel(1, 1), qRgb(9, 9, 9));
}

} // namespace
