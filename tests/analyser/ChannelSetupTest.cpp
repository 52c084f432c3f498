/*
 * Pins down the stored bytes, the read-back and the equality rules of channel setups, DC channel
 * setups and processing options. A layout is checked by building the expected image by hand with
 * Bytes, comparing it with the writer's output, and reading it back into a record. The images
 * start with a length word that counts itself, so a field added or dropped changes that number
 * too. The last test stores nothing: it compares what the getters report for a built-in sensor
 * with what ApplyBuiltInSensor leaves in the record.
 */
#include "AnalyserTestSupport.h"

#include "analyser/ChannelSetup.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cstring>
#include <limits>

using namespace k220;
using namespace analysertest;

namespace {

// The values differ from field to field, so two swapped fields would change the image. The name
// and its terminator must fit the fixed array, since strcpy checks no length.
ChannelSetup NamedChannel(const char* name) {
    ChannelSetup c;
    c.channelId = 7;
    c.sensitivity = 10.2f;
    c.range = 50.0f;
    c.unit = UnitMmPerS;
    c.selector = 3;
    std::strcpy(c.name, name);
    c.optionA = 11;
    c.optionB = 13;
    c.calibration = 1.5f;
    return c;
}

} // namespace

TEST(ChannelSetup, ByteImagesWithAndWithoutBuiltInSensor) {
    const ChannelSetup plain = NamedChannel("Acc1");
    // The 82 bytes are 4 for the length word, 4 for the id, 1 for active, 8 for two floats, 36 for
    // the unit, 1 for the selector, 8 for the name (a 4-byte count and 4 characters), 16 for four
    // words and 4 for calibration.
    const QByteArray plainImage = Bytes()
                                      .u32(82)
                                      .u32(7)
                                      .u8(1)
                                      .f32(10.2f)
                                      .f32(50.0f)
                                      .unit(UnitMmPerS)
                                      .u8(3)
                                      .narrow("Acc1")
                                      .u32(11)
                                      .u32(0)
                                      .u32(13)
                                      .u32(0)
                                      .f32(1.5f)
                                      .b;
    EXPECT_EQ(ChannelSetupBlockLength(plain), 82u);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteChannelSetup(plain, s); }), plainImage);
    ChannelSetup back;
    ASSERT_TRUE(ReadAll(plainImage, [&](Stream& s) { return ReadChannelSetup(back, s); }));
    EXPECT_TRUE(ChannelSetupEquals(back, plain));
    // ChannelSetupEquals takes no account of channelId, so the id needs a check of its own.
    EXPECT_EQ(back.channelId, 7u);

    // A built-in sensor written without ApplyBuiltInSensor: the placeholder unit first, the unit
    // after the sensor type.
    ChannelSetup builtIn = NamedChannel("");
    builtIn.builtInSensor = 1;
    builtIn.sensorType = 3;
    builtIn.unit = UnitPascal;
    // 114 is 82 less the 4 characters of the name, plus 36 for the second unit. The words after
    // the name are optionA, builtInSensor, optionB and sensorType.
    const QByteArray builtInImage = Bytes()
                                        .u32(114)
                                        .u32(7)
                                        .u8(1)
                                        .f32(10.2f)
                                        .f32(50.0f)
                                        .unit(UnitInvalid)
                                        .u8(3)
                                        .u32(0)
                                        .u32(11)
                                        .u32(1)
                                        .u32(13)
                                        .u32(3)
                                        .unit(UnitPascal)
                                        .f32(1.5f)
                                        .b;
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteChannelSetup(builtIn, s); }), builtInImage);
    // back still holds the plain channel, so the read also has to replace the old name and unit.
    ASSERT_TRUE(ReadAll(builtInImage, [&](Stream& s) { return ReadChannelSetup(back, s); }));
    EXPECT_TRUE(UnitsEqual(back.unit, UnitPascal));
    EXPECT_TRUE(ChannelSetupEquals(back, builtIn));

    // Once applied, the unit itself goes into the first block too.
    builtIn.sensorApplied = 1;
    const QByteArray applied = WriteToBytes([&](Stream& s) { return WriteChannelSetup(builtIn, s); });
    // The first unit starts at 17, after the length word, the id, the active byte and two floats
    // (4 + 4 + 1 + 8).
    EXPECT_EQ(applied.mid(17, 36), Bytes().unit(UnitPascal).b);
}

TEST(ChannelSetup, ShortBlocksAndEquality) {
    // A block that ends before calibration keeps 1.0; the stored flag 5 reads as 1.
    QByteArray image = Bytes()
                           .u32(74)
                           .u32(1)
                           .u8(5)
                           .f32(2.0f)
                           .f32(3.0f)
                           .unit(UnitG)
                           .u8(9)
                           .narrow("")
                           .u32(0)
                           .u32(0)
                           .u32(0)
                           .u32(0)
                           .b;
    ChannelSetup c;
    // A value other than 1.0, so that the 1.0 expected below has to come from the reader.
    c.calibration = 7.0f;
    ASSERT_TRUE(ReadAll(image, [&](Stream& s) { return ReadChannelSetup(c, s); }));
    EXPECT_EQ(c.calibration, 1.0f);
    EXPECT_EQ(c.active, 1);
    EXPECT_EQ(c.selector, 9);

    ChannelSetup a = NamedChannel("x");
    ChannelSetup b = a;
    b.channelId = 99;
    b.sensorApplied = 1;
    EXPECT_TRUE(ChannelSetupEquals(a, b));
    b.name[1] = 'y';
    EXPECT_FALSE(ChannelSetupEquals(a, b));
    b = a;
    b.sensitivity = std::numeric_limits<float>::quiet_NaN();
    a.sensitivity = b.sensitivity;
    EXPECT_FALSE(ChannelSetupEquals(a, b)); // floats: a NaN is never equal
}

TEST(ChannelSetup, DcChannelAndProcessingOptions) {
    DcChannelSetup dc;
    dc.gain = 2.0f;
    dc.offset = -1.0f;
    std::strcpy(dc.name, "Temp");
    dc.unit = UnitCelsius;
    dc.option = 4;
    const QByteArray dcImage =
        Bytes().u32(64).f32(2.0f).f32(-1.0f).f32(FLT_MAX).unit(UnitCelsius).narrow("Temp").u32(4).b;
    EXPECT_EQ(DcChannelSetupBlockLength(dc), 64u);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteDcChannelSetup(dc, s); }), dcImage);
    DcChannelSetup dcBack;
    ASSERT_TRUE(ReadAll(dcImage, [&](Stream& s) { return ReadDcChannelSetup(dcBack, s); }));
    EXPECT_TRUE(DcChannelSetupEquals(dcBack, dc));
    QByteArray noOption = dcImage.left(60);
    // The length word must shrink with the block. It is stored low byte first and 60 fits in one
    // byte, so changing byte 0 is enough. dcBack is reused, and the option it lacks now has to
    // read as 0.
    noOption[0] = 60;
    ASSERT_TRUE(ReadAll(noOption, [&](Stream& s) { return ReadDcChannelSetup(dcBack, s); }));
    EXPECT_EQ(dcBack.option, 0u);

    ProcessingOptions p;
    p.scale = 2.0f;
    p.legacyCount = 8;
    p.count = 4.0;
    p.kind = 2;
    // The integer after scale is written as 1 although legacyCount is 8 in memory; the count goes
    // out as the double 4.0.
    const QByteArray pImage = Bytes().u32(40).f32(2.0f).i32(1).f64(4.0).f64(0.5).u32(2).f64(1.0).b;
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteProcessingOptions(p, s); }), pImage);
    ProcessingOptions pBack;
    ASSERT_TRUE(ReadAll(pImage, [&](Stream& s) { return ReadProcessingOptions(pBack, s); }));
    EXPECT_TRUE(ProcessingOptionsEquals(pBack, p)); // legacyCount takes no part

    // An older file kept the count in legacyCount and 1.0 in the double.
    const QByteArray older = Bytes().u32(40).f32(1.0f).i32(8).f64(1.0).f64(0.5).u32(0).f64(1.0).b;
    ASSERT_TRUE(ReadAll(older, [&](Stream& s) { return ReadProcessingOptions(pBack, s); }));
    // The 8 from the integer ends up in count, and the rewrite below moves it to the double and
    // puts 1 in the integer.
    EXPECT_EQ(pBack.count, 8.0);
    const QByteArray rewritten = WriteToBytes([&](Stream& s) { return WriteProcessingOptions(pBack, s); });
    EXPECT_EQ(rewritten, Bytes().u32(40).f32(1.0f).i32(1).f64(8.0).f64(0.5).u32(0).f64(1.0).b);

    // Unlike ChannelSetupEquals, this comparison lets two NaN factors match.
    ProcessingOptions nanA, nanB;
    nanA.factor = nanB.factor = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(ProcessingOptionsEquals(nanA, nanB));
}

TEST(ChannelSetup, BuiltInSensorNormalisation) {
    struct Case {
        uint32_t type;
        float calibration;
        double sensitivity;
        PhysicalUnit unit;
    };
    // Type 2 shows that calibration scales the sensitivity: 865.047 x 2.0 = 1730.094.
    const Case cases[] = {{0, 1.0f, 272.428, UnitG},  {1, 1.0f, 865.047, UnitG}, {2, 2.0f, 1730.094, UnitG},
                          {3, 1.0f, 1.0, UnitPascal}, {4, 1.0f, 1.0, UnitTesla}, {5, 1.0f, 1.0, UnitHz},
                          {6, 1.0f, 1.0, UnitNone}};
    for (const Case& c : cases) {
        ChannelSetup ch = NamedChannel("b");
        ch.builtInSensor = 1;
        ch.sensorType = c.type;
        ch.calibration = c.calibration;
        // The getters already answer for the sensor while the record still holds 50.0 and mm/s;
        // ApplyBuiltInSensor then writes the same range and unit into the record.
        EXPECT_EQ(GetChannelRange(ch), FLT_MAX);
        EXPECT_TRUE(UnitsEqual(GetChannelUnit(ch), c.unit)) << c.type;
        ApplyBuiltInSensor(ch);
        EXPECT_NEAR(ch.sensitivity, c.sensitivity, 0.001) << c.type;
        EXPECT_EQ(ch.active, 0);
        EXPECT_TRUE(UnitsEqual(ch.unit, c.unit)) << c.type;
        EXPECT_EQ(ch.range, FLT_MAX);
        EXPECT_EQ(ch.selector, 255);
        EXPECT_EQ(ch.sensorApplied, 1);
    }
    ChannelSetup other = NamedChannel("c");
    other.builtInSensor = 2; // only 1 means a built-in sensor here
    // With 2 the call leaves the sensitivity alone, and the getters return the stored range and
    // unit.
    ApplyBuiltInSensor(other);
    EXPECT_EQ(other.sensitivity, 10.2f);
    EXPECT_EQ(GetChannelRange(other), 50.0f);
    EXPECT_TRUE(UnitsEqual(GetChannelUnit(other), UnitMmPerS));
}
