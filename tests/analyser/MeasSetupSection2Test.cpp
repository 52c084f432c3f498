/*
 * Tests how a measurement section is stored, read, compared and stamped, with an object builder
 * and an image builder that must be changed together. The small records are checked by themselves
 * first, then inside a full section, then in sections that end early or hold odd values. Fields
 * behind the end of a short block get initial values and do not keep what the target held. The
 * attachment lives in memory alone: copies and comparisons include it, stored bytes do not.
 */
#include "AnalyserTestSupport.h"
#include "Section2Images.h"

#include "analyser/MeasSetupSection2.h"
#include "core/k220/BlockFrame.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <limits>

using namespace k220;
using namespace analysertest;

namespace {

FILETIME Ticks(uint64_t t) {
    return platform::TicksToFileTime(t);
}

MeasSetupSection2 MeasSetupSection2FullSection() {
    MeasSetupSection2 s;
    s.measOption = 3;
    s.params = DefaultSpectrumDefinition();
    s.settings.items = {1, 2, 3};
    s.word1 = 8;
    // No flags are passed: FillStampedRecord sets them to 3 itself, which is why the matching
    // images are built with 3.
    FillStampedRecord(s.stamp, Ticks(1000), 1.0, 2.0, DBL_MAX, DBL_MAX, 5);
    s.optionFlag = 1;
    s.optionValue = 77;
    s.hasExtension = 1;
    s.extension.listA = {1.5};
    s.extension.listC = {2.5, 3.5};
    s.extension.e9 = 3600;
    auto a = std::make_unique<StampedRecord>();
    FillStampedRecord(*a, Ticks(2000), 4.0, 5.0, 6.0, 7.0, 9);
    s.stampA = std::move(a);
    auto spectrum = std::make_unique<SpeedSourceSpectrumParam>();
    spectrum->channel = 1;
    s.speedSource = std::move(spectrum);
    s.tailValue2 = 2.0;
    return s;
}

QByteArray ExtensionImage() {
    return Bytes()
        .u32(41 + 24)
        .u8(0)
        .u8(0)
        .u32(21600)
        .u32(1)
        .f64(1.5)
        .u32(0)
        .u32(2)
        .f64(2.5)
        .f64(3.5)
        .u8(0)
        .u32(0)
        .u32(0)
        .u8(0)
        .u32(0)
        .u32(3600)
        .u8(0)
        .b;
}

QByteArray MeasSetupSection2FullSectionImage() {
    Section2Variant v;
    v.measOption = 3;
    v.params = DefaultSpectrumDefinition();
    v.items = {1, 2, 3};
    v.word1 = 8;
    v.stamp = StampImage(3, 1000, 1.0, 2.0, DBL_MAX, DBL_MAX, 5);
    // 9 bytes: the length, the flag and the value. With the flag clear the value is left out.
    v.option = Bytes().u32(9).u8(1).u32(77).b;
    v.extension = ExtensionImage();
    v.stampA = StampImage(3, 2000, 4.0, 5.0, 6.0, 7.0, 9);
    // 36 bytes: the length, kind 5, channel 1 and three doubles.
    v.speed = Bytes().u32(36).i32(5).i32(1).f64(0).f64(DBL_MAX).f64(0).b;
    v.tailValue2 = 2.0;
    return Section2Image(v);
}

} // namespace

TEST(MeasSetupSection2, RecordImages) {
    MeasSettingsBlock settings;
    settings.items = {10, 20, 30};
    const QByteArray settingsImage = SettingsImage({10, 20, 30});
    // 208 bytes lie before the item count, so three items give 208 + 4 + 3 * 4 = 224.
    ASSERT_EQ(settingsImage.size(), 224);
    EXPECT_EQ(MeasSettingsBlockSize(settings), 224u);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSettingsBlock(settings, s); }), settingsImage);
    MeasSettingsBlock settingsBack;
    ASSERT_TRUE(ReadAll(settingsImage, [&](Stream& s) { return ReadMeasSettingsBlock(settingsBack, s); }));
    EXPECT_TRUE(MeasSettingsBlockEqual(settingsBack, settings));
    EXPECT_EQ(settingsBack.items, settings.items);
    // f1 takes no part; s8 does.
    ASSERT_TRUE(ReadAll(SettingsImage({10, 20, 30}, 1),
                        [&](Stream& s) { return ReadMeasSettingsBlock(settingsBack, s); }));
    EXPECT_EQ(settingsBack.f1, 1);
    EXPECT_TRUE(MeasSettingsBlockEqual(settingsBack, settings));
    ASSERT_TRUE(ReadAll(SettingsImage({10, 20, 30}, 0, 4),
                        [&](Stream& s) { return ReadMeasSettingsBlock(settingsBack, s); }));
    EXPECT_FALSE(MeasSettingsBlockEqual(settingsBack, settings));

    StampedRecord stamp;
    // The time has eight different bytes, so a swap of its two 32-bit halves or a wrong byte order
    // would show.
    FillStampedRecord(stamp, Ticks(0x0102030405060708ull), 1.0, 2.0, 3.0, 4.0, 6);
    const QByteArray stampImage = StampImage(3, 0x0102030405060708ull, 1.0, 2.0, 3.0, 4.0, 6);
    // 49 bytes: length 4, flags 1, time 8, four doubles 32 and tag 4.
    ASSERT_EQ(stampImage.size(), 49);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteStampedRecord(stamp, s); }), stampImage);
    StampedRecord stampBack;
    ASSERT_TRUE(ReadAll(stampImage, [&](Stream& s) { return ReadStampedRecord(stampBack, s); }));
    EXPECT_TRUE(StampedRecordEqual(stampBack, stamp));
    // flags is a plain byte
    ASSERT_TRUE(
        ReadAll(StampImage(7, 1, 0, 0, 0, 0, 0), [&](Stream& s) { return ReadStampedRecord(stampBack, s); }));
    // The record's own reader keeps 7 as stored; dropping a stamp because of its flags is left to
    // the section's reader.
    EXPECT_EQ(stampBack.flags, 7);

    MeasExtension extension;
    extension.listA = {1.5};
    extension.listC = {2.5, 3.5};
    extension.e9 = 3600;
    EXPECT_EQ(MeasExtensionSize(extension), 65u);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasExtension(extension, s); }), ExtensionImage());
    MeasExtension extensionBack;
    ASSERT_TRUE(ReadAll(ExtensionImage(), [&](Stream& s) { return ReadMeasExtension(extensionBack, s); }));
    EXPECT_EQ(extensionBack.listC, extension.listC);
    EXPECT_EQ(extensionBack.e3, 21600u);
}

TEST(MeasSetupSection2, FullSection) {
    const MeasSetupSection2 section = MeasSetupSection2FullSection();
    const QByteArray image = MeasSetupSection2FullSectionImage();
    EXPECT_EQ(MeasSetupSection2Size(section), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSetupSection2(section, s); }), image);
    MeasSetupSection2 back;
    // Set beforehand to show that the read drops an attachment the target already owned.
    back.attachment = std::make_unique<AttachmentRecord>();
    ASSERT_TRUE(ReadAll(image, [&](Stream& s) { return ReadMeasSetupSection2(back, s); }));
    EXPECT_TRUE(MeasSetupSection2Equal(back, section));
    EXPECT_FALSE(back.attachment); // never stored
    ASSERT_TRUE(back.stampA);
    EXPECT_EQ(back.stampA->tag, 9u);
    EXPECT_FALSE(back.stampB);
    EXPECT_EQ(back.optionValue, 77u);

    // The attachment takes part in equality but never survives a write and a read.
    MeasSetupSection2 withAttachment(section);
    withAttachment.attachment = std::make_unique<AttachmentRecord>();
    EXPECT_FALSE(MeasSetupSection2Equal(withAttachment, section));
    MeasSetupSection2 copy(withAttachment);
    EXPECT_TRUE(MeasSetupSection2Equal(copy, withAttachment));
    // The attachment is copied and not shared: 9 in the copy must leave the initial 5 in
    // withAttachment.
    copy.attachment->attachCount = 9;
    EXPECT_EQ(withAttachment.attachment->attachCount, 5u);
    ASSERT_TRUE(ReadAll(WriteToBytes([&](Stream& s) { return WriteMeasSetupSection2(withAttachment, s); }),
                        [&](Stream& s) { return ReadMeasSetupSection2(back, s); }));
    EXPECT_FALSE(back.attachment);

    MeasSetupSection2 moved;
    MoveMeasSetupSection2(moved, copy);
    EXPECT_TRUE(moved.attachment);
    EXPECT_FALSE(copy.attachment);
    EXPECT_TRUE(copy.settings.items.empty());
    // The initialiser releases the owned stamps but skips optionValue, so code that reuses a
    // section can't count on finding 0 there after this call.
    InitMeasSetupSection2(moved);
    EXPECT_FALSE(moved.stampA);
    EXPECT_EQ(moved.optionValue, 77u); // left untouched by the initialiser
    EXPECT_EQ(moved.tailValue1, -std::numeric_limits<double>::infinity());
}

TEST(MeasSetupSection2, OlderBlocksStampsAndOptions) {
    // A section that ends after measOption keeps every later initial value.
    MeasSetupSection2 s = MeasSetupSection2FullSection();
    // Length 6 covers itself, keepWithoutData 0 and measOption 4. The target starts as a full
    // section, so a field that was not reset would show.
    ASSERT_TRUE(
        ReadAll(Bytes().u32(6).u8(0).u8(4).b, [&](Stream& st) { return ReadMeasSetupSection2(s, st); }));
    EXPECT_EQ(s.keepWithoutData, 0);
    EXPECT_EQ(s.measOption, 4);
    EXPECT_TRUE(MeasParamsEqual(s.params, DefaultMeasDefinition()));
    EXPECT_TRUE(s.settings.items.empty());
    EXPECT_EQ(s.tailValue1, -std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.tailValue4, std::numeric_limits<double>::infinity());
    EXPECT_EQ(s.extension.e3, 21600u);
    EXPECT_EQ(s.extension.e9, 86400u);
    EXPECT_FALSE(s.stampA);
    EXPECT_FALSE(s.speedSource);

    // stampA written with flags 1 is dropped on reading, flags 3 survives, none stays none.
    struct Case {
        QByteArray stampA;
        bool present;
    };
    // Of the flags tried here only 3 keeps the stamp; 1 and 2, each with just one of the two low
    // bits, do not. A bare length of 4 is an empty block.
    const Case cases[] = {{StampImage(1, 5, 1, 2, 3, 4, 0), false},
                          {StampImage(3, 5, 1, 2, 3, 4, 0), true},
                          {StampImage(2, 5, 1, 2, 3, 4, 0), false},
                          {Bytes().u32(4).b, false}};
    for (const Case& c : cases) {
        Section2Variant v;
        v.stampA = c.stampA;
        v.stampB = c.stampA;
        ASSERT_TRUE(ReadAll(Section2Image(v), [&](Stream& st) { return ReadMeasSetupSection2(s, st); }));
        EXPECT_EQ(bool(s.stampA), c.present);
        EXPECT_EQ(bool(s.stampB), c.present);
    }

    // The option block without its value is 5 bytes; the value then keeps the initial 0.
    MeasSetupSection2 option;
    // 44 is not written because the flag is clear, so the read gives 0 and the two sections
    // differ. The 0 has to come from the reader, since InitMeasSetupSection2 leaves the value
    // alone.
    option.optionValue = 44;
    const QByteArray written = WriteToBytes([&](Stream& st) { return WriteMeasSetupSection2(option, st); });
    EXPECT_EQ(written, Section2Image(Section2Variant{}));
    ASSERT_TRUE(ReadAll(written, [&](Stream& st) { return ReadMeasSetupSection2(s, st); }));
    EXPECT_EQ(s.optionFlag, 0);
    EXPECT_EQ(s.optionValue, 0u);
    EXPECT_FALSE(MeasSetupSection2Equal(s, option)); // compared even while the flag is clear

    // Items announced beyond the settings block's end read as 0 while the stream holds them.
    Section2Variant v;
    QByteArray image = Section2Image(v);
    // Position 622: 4 bytes of length, two single-byte fields, 408 bytes of parameters and the 208
    // bytes of settings before the item count. The settings length is not raised, so the two
    // announced items have no bytes inside that block.
    const int countAt = 4 + 2 + 408 + 208;
    image[countAt] = 2;
    ASSERT_TRUE(ReadAll(image, [&](Stream& st) { return ReadMeasSetupSection2(s, st); }));
    EXPECT_EQ(s.settings.items, (std::vector<uint32_t>{0, 0}));

    // Equality: f1 ignored, NaN equal to NaN.
    MeasSetupSection2 a, b;
    b.settings.f1 = 1;
    a.tailValue1 = b.tailValue1 = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(MeasSetupSection2Equal(a, b));
    b.extension.e4 = 1; // the extension counts only when present
    EXPECT_TRUE(MeasSetupSection2Equal(a, b));
    a.hasExtension = b.hasExtension = 1;
    EXPECT_FALSE(MeasSetupSection2Equal(a, b));
}

TEST(MeasSetupSection2, StampOperations) {
    MeasSetupSection2 s = MeasSetupSection2FullSection();
    StampedRecord record;
    FillStampedRecord(record, Ticks(9), 1.0, 2.0, 3.0, 4.0, 1);
    SetStampB(s, record);
    ASSERT_TRUE(s.stampB);
    EXPECT_TRUE(StampedRecordEqual(*s.stampB, record));
    // A second value of DBL_MAX, or of FLT_MAX widened to double, makes the setter clear the
    // stamp. The first round removes the stamp set above; the second starts without one and shows
    // that FLT_MAX does not create it.
    for (const double second : {DBL_MAX, static_cast<double>(FLT_MAX)}) {
        StampedRecord novalue = record;
        novalue.values[1] = second;
        SetStampB(s, novalue);
        EXPECT_FALSE(s.stampB);
    }
    StampedRecord partial = record;
    partial.flags = 1;
    // The full section already owns stampA, so a record with flags 1 is not just refused: it
    // removes the old stamp.
    SetStampA(s, partial);
    EXPECT_FALSE(s.stampA);
    SetStampA(s, record);
    EXPECT_TRUE(s.stampA);

    // The reset clears measOption and the tag, takes flags from 3 down to 1 and drops stampA,
    // while values[0] is still the 1.0 of the full section.
    ResetMeasurementStamps(s);
    EXPECT_EQ(s.measOption, 0);
    EXPECT_EQ(s.stamp.flags, 1);
    EXPECT_EQ(s.stamp.tag, 0u);
    EXPECT_EQ(s.stamp.values[0], 1.0);
    EXPECT_FALSE(s.stampA);
    EXPECT_FALSE(s.stampB);
}
