/*
 * Checks a record that owns at most one picture, from loading it out of bytes or a file, through
 * drawing it, to encoding it as PNG into a binary record. A load answers 1 when the record has
 * taken something, even if that something could not be decoded, and such a failed picture is held
 * as a null image that blocks later loads. Drawing and encoding are where a failed picture shows,
 * as both answer 0 for it. Pictures are made in memory from a few flat colours, so results can be
 * compared pixel by pixel.
 */
#include "database/gui/ImgRec.h"

#include "database/DbRecords.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QPainter>

#include <cstring>

namespace {

// The key colour: drawing leaves pixels of exactly this value out, so the canvas shows through.
constexpr QRgb kMagenta = 0xFFFF00FF;
constexpr QRgb kBackground = 0xFF0000C0;
constexpr QRgb kPicture = 0xFFC00000;

// A red picture with an opaque magenta block in its top left quarter.
QImage PictureWithKey(int width, int height) {
    // This format keeps alpha at 0xFF, so the pixels read back equal the opaque constants above.
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(kPicture);
    for (int y = 0; y < height / 2; ++y)
        for (int x = 0; x < width / 2; ++x)
            picture.setPixel(x, y, kMagenta);
    return picture;
}

QByteArray Encoded(const QImage& picture, const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format);
    return bytes;
}

// The record's picture drawn by Draw onto a blue canvas.
struct Drawing {
    QImage canvas;
    // Neither of the answers the tests expect, 0 and 1, so a value left from before the call
    // cannot pass for one.
    int result = -1;
};

Drawing DrawOnto(const CImgRec& rec, QSize canvasSize, const QRect& rect) {
    Drawing d;
    d.canvas = QImage(canvasSize, QImage::Format_RGB32);
    // A new image has undefined contents; without the fill, untouched pixels could not be told
    // from drawn ones.
    d.canvas.fill(kBackground);
    QPainter painter(&d.canvas);
    d.result = rec.Draw(&painter, rect);
    return d;
}

// The rectangle of canvas pixels that are not background, or an empty one.
QRect Covered(const QImage& canvas, QRgb background) {
    // Starts as a null rectangle, which adds nothing to a union, so the first differing pixel
    // gives a 1 x 1 rectangle. The result is a bounding box: gaps inside the drawn area do not
    // show in it.
    QRect covered;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (canvas.pixel(x, y) != background)
                covered |= QRect(x, y, 1, 1);
    return covered;
}

TEST(ImgRecTest, DrawFitsAndCentresThePictureAndLeavesMagentaOut) {
    CImgRec rec;
    rec.image = std::make_unique<QImage>(PictureWithKey(200, 100));
    const Drawing d = DrawOnto(rec, QSize(100, 100), QRect(0, 0, 100, 100));
    ASSERT_EQ(d.result, 1);
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 100; ++x) {
            // 200 x 100 fitted into 100 x 100 is halved to 100 x 50, which leaves (100 - 50) / 2 =
            // 25 rows free above and below. The magenta quarter shrinks to 50 x 25 and fills rows
            // 25 to 49 on the left.
            const bool inside = y >= 25 && y < 75;
            const bool key = inside && x < 50 && y < 50;
            const QRgb expected = inside && !key ? kPicture : kBackground;
            // Exact colours are demanded, so scaling must not leave a mixed fringe around the key
            // block. The assertion ends the test at the first wrong pixel instead of reporting
            // thousands.
            ASSERT_EQ(d.canvas.pixel(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(ImgRecTest, DrawPlacesThePictureByTheFittedSize) {
    struct Case {
        QSize picture;
        QRect rect;
        QRect covered;
    };
    // The smaller of the two ratios sets the scale and the spare space is split evenly. In the
    // first case min(100 / 200, 60 / 100) = 0.5 gives 100 x 50, and the 10 spare rows move the top
    // from 20 to 25. In the third, 30 x 30 becomes 20 x 20 and the left edge moves from 5 to 15.
    const Case cases[] = {
        {{200, 100}, {10, 20, 100, 60}, {10, 25, 100, 50}}, // full width, centred down
        {{50, 100}, {0, 0, 100, 100}, {25, 0, 50, 100}},    // full height, centred across
        {{30, 30}, {5, 5, 40, 20}, {15, 5, 20, 20}},        // a square into a wide box
        {{100, 100}, {0, 0, 7, 7}, {0, 0, 7, 7}},           // shrunk
    };
    for (const Case& c : cases) {
        CImgRec rec;
        rec.image = std::make_unique<QImage>(c.picture, QImage::Format_RGB32);
        // One colour without any magenta, so the covered area is the whole fitted picture.
        rec.image->fill(kPicture);
        const Drawing d = DrawOnto(rec, QSize(120, 120), c.rect);
        EXPECT_EQ(d.result, 1) << c.rect.x();
        EXPECT_EQ(Covered(d.canvas, kBackground), c.covered) << c.rect.x() << ", " << c.rect.y();
    }
}

TEST(ImgRecTest, OnlyExactlyOpaqueMagentaIsTransparent) {
    // Nearly magenta, and magenta at half alpha, are pictures' own colours.
    const QRgb colours[] = {kMagenta, 0xFFFE00FF, 0xFFFF01FF, 0x80FF00FF};
    // The format needs an alpha channel: without one the fourth pixel would be stored as opaque
    // and turn into the key colour itself.
    QImage picture(4, 1, QImage::Format_ARGB32);
    for (int x = 0; x < 4; ++x)
        picture.setPixel(x, 0, colours[x]);
    CImgRec rec;
    rec.image = std::make_unique<QImage>(picture);
    const Drawing d = DrawOnto(rec, QSize(4, 1), QRect(0, 0, 4, 1));
    ASSERT_EQ(d.result, 1);
    EXPECT_EQ(d.canvas.pixel(0, 0), kBackground);
    EXPECT_EQ(d.canvas.pixel(1, 0), 0xFFFE00FF);
    EXPECT_EQ(d.canvas.pixel(2, 0), 0xFFFF01FF);
    // The mix has a red part of about 128, between the background's 0 and magenta's 255, so it
    // differs from both.
    EXPECT_NE(d.canvas.pixel(3, 0), kBackground); // blended over it
    EXPECT_NE(d.canvas.pixel(3, 0), kMagenta);
}

TEST(ImgRecTest, DrawAnswersZeroWithoutAPainterARectangleOrAPicture) {
    CImgRec held;
    held.image = std::make_unique<QImage>(PictureWithKey(20, 10));
    CImgRec none;
    CImgRec failed;
    // A failed picture is an existing but null image, whereas the record above has no image
    // object. Drawing has to check for both.
    failed.image = std::make_unique<QImage>();

    EXPECT_EQ(held.Draw(nullptr, QRect(0, 0, 10, 10)), 0);
    QPainter inactive;
    // A painter that was never begun on a device is refused like a missing one.
    EXPECT_EQ(held.Draw(&inactive, QRect(0, 0, 10, 10)), 0);
    // A negative width counts as empty, just as a zero side does.
    for (const QRect& empty : {QRect(0, 0, 0, 10), QRect(0, 0, 10, 0), QRect(5, 5, -3, 4)}) {
        const Drawing d = DrawOnto(held, QSize(20, 20), empty);
        EXPECT_EQ(d.result, 0) << empty.width() << " x " << empty.height();
        EXPECT_TRUE(Covered(d.canvas, kBackground).isEmpty());
    }
    for (const CImgRec* rec : {&none, &failed}) {
        const Drawing d = DrawOnto(*rec, QSize(20, 20), QRect(0, 0, 20, 20));
        EXPECT_EQ(d.result, 0);
        EXPECT_TRUE(Covered(d.canvas, kBackground).isEmpty());
    }
}

TEST(ImgRecTest, LoadFromBytesDecodesOnceAndNeverReplacesAPicture) {
    const QByteArray first = Encoded(PictureWithKey(20, 10), "PNG");
    const QByteArray second = Encoded(PictureWithKey(8, 8), "BMP");
    CImgRec rec;
    ASSERT_EQ(rec.LoadFromBytes(reinterpret_cast<const uint8_t*>(first.constData()), int32_t(first.size())),
              1);
    ASSERT_TRUE(rec.image && !rec.image->isNull());
    const QImage* held = rec.image.get();
    // The second picture is valid, so the 0 can only come from one being held already. The pointer
    // and the size confirm that the first was left alone.
    EXPECT_EQ(rec.LoadFromBytes(reinterpret_cast<const uint8_t*>(second.constData()), int32_t(second.size())),
              0);
    EXPECT_EQ(rec.image.get(), held);
    EXPECT_EQ(rec.image->size(), QSize(20, 10));
    EXPECT_EQ(rec.image->pixel(15, 2), kPicture);
    // Loading keeps the magenta pixels; they are left out only when the picture is drawn.
    EXPECT_EQ(rec.image->pixel(2, 2), kMagenta);
}

TEST(ImgRecTest, LoadFromBytesWithoutBytesHoldsNothing) {
    const QByteArray png = Encoded(PictureWithKey(4, 4), "PNG");
    const auto* bytes = reinterpret_cast<const uint8_t*>(png.constData());
    struct Case {
        const uint8_t* bytes;
        int32_t size;
    };
    // A negative size must not be read as a huge count.
    for (const Case c : {Case{nullptr, 10}, Case{bytes, 0}, Case{bytes, -1}}) {
        CImgRec rec;
        EXPECT_EQ(rec.LoadFromBytes(c.bytes, c.size), 0) << c.size;
        // Without input no image object is made, so the record stays free for a later load, unlike
        // after undecodable bytes.
        EXPECT_FALSE(rec.image) << c.size;
    }
}

TEST(ImgRecTest, BytesThatAreNoPictureAreHeldAsAFailedPicture) {
    const char junk[] = "not a picture at all";
    CImgRec rec;
    // The 1 says that the record took the bytes, not that they were a picture; only the null image
    // tells the difference.
    EXPECT_EQ(rec.LoadFromBytes(reinterpret_cast<const uint8_t*>(junk), int32_t(sizeof junk)), 1);
    ASSERT_TRUE(rec.image);
    EXPECT_TRUE(rec.image->isNull());
    // Held, so a good picture does not replace it either.
    const QByteArray png = Encoded(PictureWithKey(4, 4), "PNG");
    EXPECT_EQ(rec.LoadFromBytes(reinterpret_cast<const uint8_t*>(png.constData()), int32_t(png.size())), 0);
    EXPECT_TRUE(rec.image->isNull());

    QImage canvas(10, 10, QImage::Format_RGB32);
    QPainter painter(&canvas);
    EXPECT_EQ(rec.Draw(&painter, QRect(0, 0, 10, 10)), 0);
    CellBinaryRec bin;
    EXPECT_EQ(rec.EncodePng(&bin), 0);
    // A failed encoding leaves the binary record empty, so it can still be used for another
    // attempt.
    EXPECT_FALSE(bin.Data);
    EXPECT_EQ(bin.Size, 0);
}

TEST(ImgRecTest, LoadFromFileChecksTheSizesOnlyWhenResizing) {
    testsupport::TempFolder folder;
    const QString path = folder.file("photo.png");
    ASSERT_TRUE(PictureWithKey(40, 20).save(path));

    struct Case {
        bool resize;
        int width, height;
        int result;
        QSize held; // empty: nothing held
    };
    // When resizing, a side of 3 is refused and 4 is accepted, for width and height alike. Without
    // resizing the sizes are ignored, even zero or negative ones. The 40 x 20 picture becomes 100
    // x 10 as asked, so resizing does not keep the proportions.
    const Case cases[] = {
        {true, 3, 50, 0, {}},          {true, 50, 3, 0, {}},       {true, 4, 4, 1, {4, 4}},
        {true, 100, 10, 1, {100, 10}}, {false, 0, 0, 1, {40, 20}}, {false, 3, -5, 1, {40, 20}},
    };
    for (const Case& c : cases) {
        // Each case needs a new record, because a held picture would make the next load answer 0.
        CImgRec rec;
        EXPECT_EQ(rec.LoadFromFile(path, c.resize, c.width, c.height), c.result)
            << c.width << " x " << c.height;
        if (c.held.isEmpty()) {
            EXPECT_FALSE(rec.image) << c.width << " x " << c.height;
            continue;
        }
        ASSERT_TRUE(rec.image && !rec.image->isNull());
        EXPECT_EQ(rec.image->size(), c.held);
        EXPECT_EQ(rec.image->format(), QImage::Format_RGB32);
    }
}

TEST(ImgRecTest, LoadFromFileKeepsAHeldPictureAndHoldsAFileThatIsNoPicture) {
    testsupport::TempFolder folder;
    const QString photo = folder.file("photo.png");
    ASSERT_TRUE(PictureWithKey(40, 20).save(photo));
    const QString junk = folder.file("junk.png");
    ASSERT_TRUE(testsupport::WriteBytes(junk, "plain text, no picture"));

    CImgRec rec;
    ASSERT_EQ(rec.LoadFromFile(photo, false, 0, 0), 1);
    const QImage* held = rec.image.get();
    EXPECT_EQ(rec.LoadFromFile(junk, false, 0, 0), 0);
    EXPECT_EQ(rec.image.get(), held);
    EXPECT_FALSE(rec.image->isNull());

    // The import's encoding is what finds out that the file was no picture.
    for (const QString& path : {junk, folder.file("missing.png")}) {
        for (bool resize : {false, true}) {
            CImgRec other;
            // Even a missing file answers 1, with or without resizing, so a caller cannot take
            // this answer as proof of a picture.
            EXPECT_EQ(other.LoadFromFile(path, resize, 10, 10), 1) << path.toStdString();
            ASSERT_TRUE(other.image);
            EXPECT_TRUE(other.image->isNull());
            CellBinaryRec bin;
            EXPECT_EQ(other.EncodePng(&bin), 0);
            EXPECT_FALSE(bin.Data);
        }
    }
}

TEST(ImgRecTest, EncodePngFillsTheRecordWithPngThatDecodesBack) {
    testsupport::TempFolder folder;
    // The source is a BMP, so the PNG signature found below must come from encoding and not from
    // bytes passed through.
    const QString path = folder.file("photo.bmp");
    const QImage original = PictureWithKey(30, 16);
    ASSERT_TRUE(original.save(path, "BMP"));
    CImgRec rec;
    ASSERT_EQ(rec.LoadFromFile(path, false, 0, 0), 1);

    CellBinaryRec bin;
    ASSERT_EQ(rec.EncodePng(&bin), 1);
    ASSERT_TRUE(bin.Data);
    // More than the 8 bytes of the signature, which are read next.
    ASSERT_GT(bin.Size, 8);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bin.Data.get()), 8).toHex().toUpper(),
              "89504E470D0A1A0A");
    EXPECT_EQ(bin.Id, -1);

    CImgRec back;
    ASSERT_EQ(back.LoadFromBytes(bin.Data.get(), bin.Size), 1);
    ASSERT_TRUE(back.image && !back.image->isNull());
    // The decoder picks the pixel format itself, and images of different formats do not compare
    // equal, so the result is converted first. PNG is lossless, so every pixel must match.
    EXPECT_EQ(back.image->convertToFormat(QImage::Format_RGB32), original);
}

TEST(ImgRecTest, EncodePngRefusesARecordInUseOrNoPicture) {
    CImgRec rec;
    // The picture is good, so the refusals that follow are due to the target record alone.
    rec.image = std::make_unique<QImage>(PictureWithKey(8, 8));
    EXPECT_EQ(rec.EncodePng(nullptr), 0);

    CellBinaryRec withData;
    withData.Data = std::make_unique<uint8_t[]>(3);
    std::memcpy(withData.Data.get(), "abc", 3);
    withData.Size = 3;
    const uint8_t* data = withData.Data.get();
    EXPECT_EQ(rec.EncodePng(&withData), 0);
    // Both the pointer and the bytes are compared: the same buffer could have been overwritten in
    // place.
    EXPECT_EQ(withData.Data.get(), data);
    EXPECT_EQ(std::memcmp(withData.Data.get(), "abc", 3), 0);
    EXPECT_EQ(withData.Size, 3);

    // A size without data is enough for a record to count as in use, and it too stays unchanged.
    CellBinaryRec withSize;
    withSize.Size = 5;
    EXPECT_EQ(rec.EncodePng(&withSize), 0);
    EXPECT_FALSE(withSize.Data);
    EXPECT_EQ(withSize.Size, 5);

    CImgRec none;
    CellBinaryRec bin;
    // Here the target is free and the picture is what is missing.
    EXPECT_EQ(none.EncodePng(&bin), 0);
    EXPECT_FALSE(bin.Data);
    EXPECT_EQ(bin.Size, 0);
}

} // namespace
