/*
 * Checks the reader of thermal image files with files built in memory and written to a temporary
 * folder. A file is a kind word and an outer block, which holds a header block and, if there are
 * pixels, an image block with its own info block in front of them. The builders take lengths,
 * counts and pixels separately, so a test can make them disagree and check the error code that
 * comes back.
 */
#include "AnalyserTestSupport.h"

#include "analyser/project/ThermalImage.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace k220;
using namespace analysertest;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// The header fields in file order: 4, 4, 36, 1, 8, 8, 4, 4, 4, 4 bytes.
QByteArray ThermalImageHeaderFields(uint8_t flag = 1) {
    return Bytes()
        .f32(0.5f)
        .i32(7)
        .unit(UnitKelvin)
        .u8(flag)
        .f64(250.0)
        .f64(400.0)
        .i32(10)
        .i32(20)
        .i32(30)
        .i32(40)
        .b;
}

// The count is stored as given and need not match the number of pixels. For six pixels the info
// block takes 20 bytes, the pixels 24 and the outer length 4, together 48.
QByteArray ImageBlock(int32_t width, int32_t count, const std::vector<uint32_t>& pixels) {
    Bytes content;
    content.block(Bytes().u32(0x11223344).u32(0x55667788).i32(width).i32(count).b);
    for (const uint32_t p : pixels)
        content.u32(p);
    return Bytes().block(content.b).b;
}

QByteArray File(const QByteArray& outerContent, uint32_t kind = 0xA100) {
    return Bytes().u32(kind).block(outerContent).b;
}

int32_t ReadFrom(const QByteArray& bytes, ThermalImage& image) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("thermo.img"));
    EXPECT_TRUE(WriteBytes(path, bytes));
    // The image is reset before each read, so values from an earlier file cannot pass for defaults
    // or for fields just read.
    InitThermalImage(image);
    return ReadThermalImage(image, path);
}

} // namespace

TEST(ThermalImage, WholeFileAndItsEdgeCases) {
    ThermalImage image;
    const std::vector<uint32_t> pixels = {1, 2, 3, 0xFFFFFFFF, 5, 6};
    // The flag is stored as 5 and expected back as 1.
    const QByteArray header = Bytes().block(ThermalImageHeaderFields(5)).b;
    ASSERT_EQ(ReadFrom(File(header + ImageBlock(3, 6, pixels)), image), 0);
    EXPECT_EQ(image.header.coefficient, 0.5f);
    EXPECT_EQ(image.header.parameter, 7);
    EXPECT_TRUE(UnitsEqual(image.header.unit, UnitKelvin));
    EXPECT_EQ(image.header.flag, 1);
    EXPECT_EQ(image.header.lowerLimit, 250.0);
    EXPECT_EQ(image.header.upperLimit, 400.0);
    // One sum covers four fields: 10 + 20 + 30 + 40 = 100.
    EXPECT_EQ(image.header.left + image.header.top + image.header.width + image.header.height, 100);
    EXPECT_EQ(image.imageInfo.width, 3);
    EXPECT_EQ(image.imageInfo.pixelCount, 6);
    EXPECT_EQ(image.pixels, pixels);

    // A header alone: no pixels.
    ASSERT_EQ(ReadFrom(File(header), image), 0);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.header.height, 40);

    // A header block that ends after the unit keeps the other defaults.
    ASSERT_EQ(ReadFrom(File(Bytes().block(ThermalImageHeaderFields().left(44)).b), image), 0);
    EXPECT_TRUE(UnitsEqual(image.header.unit, UnitKelvin));
    EXPECT_EQ(image.header.flag, 0);
    EXPECT_EQ(image.header.lowerLimit, 273.15);
    EXPECT_EQ(image.header.upperLimit, 373.15);
    EXPECT_EQ(image.header.width, 0);

    // Defaults of a fresh image.
    InitThermalImage(image);
    EXPECT_EQ(image.kind, 0xA100);
    EXPECT_EQ(image.header.coefficient, 0.95f);
    EXPECT_TRUE(UnitsEqual(image.header.unit, UnitCelsius));
}

TEST(ThermalImage, Failures) {
    ThermalImage image;
    const QByteArray header = Bytes().block(ThermalImageHeaderFields()).b;
    EXPECT_EQ(ReadFrom(File(header, 0xA101), image), StreamErrorWrongFileKind);
    // The file holds 0.5, so the default 0.95 shows that the header was not read after the kind
    // word had been refused.
    EXPECT_EQ(image.header.coefficient, 0.95f);

    TempFolder dir;
    EXPECT_EQ(ReadThermalImage(image, dir.file(QStringLiteral("missing"))), StreamErrorOpen);
    // The kind word needs four bytes and the file has two, which is a plain end of data and not a
    // broken block.
    EXPECT_EQ(ReadFrom(QByteArray("\x00\xA1", 2), image), StreamErrorEndOfData);

    struct Case {
        const char* what;
        QByteArray file;
    };
    // In the last case the count needs 0x7FFFFFC0 bytes, which fits the block's claimed length, so
    // only a comparison with the real file size can refuse it. The cut at 60 falls inside the
    // header block, which runs from byte 8 to byte 89.
    const Case broken[] = {
        {"huge pixel count", File(header + ImageBlock(1, 0x7FFFFFFF, {1, 2}))},
        {"negative pixel count", File(header + ImageBlock(1, -1, {1}))},
        {"count above the block", File(header + ImageBlock(1, 3, {1, 2}))},
        {"outer block cut", File(header + ImageBlock(1, 2, {1, 2})).left(60)},
        {"header past the outer block", Bytes().u32(0xA100).u32(10).raw(header).b},
        // An image block that claims more than the file holds, and a count to match it.
        {"block beyond the file",
         File(header + Bytes().u32(0x7FFFFFF0).block(Bytes().zeros(8).i32(1).i32(0x1FFFFFF0).b).u32(1).b)},
    };
    for (const Case& c : broken) {
        EXPECT_EQ(ReadFrom(c.file, image), StreamErrorBlockBroken) << c.what;
        // No file here carries more than two pixels, so a larger vector would mean it had been
        // sized from the stored count.
        EXPECT_LE(image.pixels.size(), 2u) << c.what;
    }
}
