/*
 * Checks a measurement definition as a 408-byte image whose fields are reached by offset: its
 * defaults, its stored block, the accessors that pick an offset by data type, and the rules for
 * compatibility. Records from WithType carry a byte pattern in their parameters, so the result of
 * an accessor shows the place it read. Types 34 and 35 wrap an inner type, and several checks are
 * made through such a wrapper to show that the inner type decides.
 */
#include "AnalyserTestSupport.h"

#include "analyser/MeasDefinition.h"
#include "core/k220/BlockFrame.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace k220;
using namespace analysertest;

namespace {

// The default definition, from the initial values of the measurement section field by field
// (alignment gaps of the in-memory image included).
QByteArray DefaultImage() {
    // The pieces add up to 408 and fix the offsets that the tests below pass to Get and Set: the
    // type is at 4, the sample count 4096 at 36, the unit at 44, the band value 1000.0 at 100 and
    // the inner type 1 at 384.
    return Bytes()
        .u32(408)
        .i32(1)
        .u32(0)
        .u32(0)
        .u32(88)
        .u32(0)
        .f32(10.0f)
        .u32(0)
        .u8(0)
        .zeros(3)
        .u32(4096)
        .u8(1)
        .zeros(3)
        .unit(UnitMmPerS)
        .u8(0)
        .zeros(3)
        .u32(0)
        .u32(0)
        .u32(1)
        .u32(0)
        .f32(1000.0f)
        .zeros(280)
        .u32(1)
        .zeros(20)
        .b;
}

// Copies the raw bytes, gaps included, so a stray value in a gap would show in a comparison with
// DefaultImage.
QByteArray ImageOf(const MeasDefinition& d) {
    return QByteArray(reinterpret_cast<const char*>(d.bytes), 408);
}

// The pattern covers bytes 12 to 383 and leaves the size stamp, the type, the entry mode and
// everything from 384 on as they are. Byte i holds i mod 256, so a channel byte read from offset
// 109 comes back as 109. Values repeat only after 256 bytes, and the offsets in the accessor table
// stay below that.
MeasDefinition WithType(int32_t type) {
    MeasDefinition d;
    d.SetSizeStamp(408);
    d.SetDataType(type);
    // Distinct bytes everywhere, so that each accessor shows the offset it reads.
    for (uint32_t i = 12; i < 384; ++i)
        d.bytes[i] = static_cast<uint8_t>(i);
    return d;
}

} // namespace

TEST(MeasDefinition, DefaultImageAndStoredBlock) {
    const QByteArray image = DefaultImage();
    ASSERT_EQ(image.size(), 408);
    EXPECT_EQ(ImageOf(DefaultMeasDefinition()), image);
    MeasDefinition d;
    InitMeasDefinition(d);
    EXPECT_EQ(d.DataType(), 1);
    EXPECT_EQ(d.ParameterBlockSize(), 88u);
    EXPECT_EQ(d.InnerType(), 1);

    // The block: the size stamp as its length, then bytes 4 to 407.
    d.SetEntryMode(EntryModeManual);
    d.Set<float>(100, 2500.0f);
    const QByteArray block = WriteToBytes([&](Stream& s) { return WriteMeasParams(d, s); });
    EXPECT_EQ(block, ImageOf(d));
    EXPECT_EQ(MeasParamsBlockSize(), 408u);
    MeasDefinition back;
    // A type that d does not have, so the read has to replace it.
    back.SetDataType(77);
    ASSERT_TRUE(ReadAll(block, [&](Stream& s) { return ReadMeasParams(back, s); }));
    EXPECT_TRUE(MeasParamsEqual(back, d));

    // A shorter block fills the start; a longer one is skipped to its end.
    QByteArray shortBlock = Bytes().u32(12).i32(4).i32(1000).b;
    MeasDefinition shortRead;
    ASSERT_TRUE(ReadAll(shortBlock, [&](Stream& s) { return ReadMeasParams(shortRead, s); }));
    EXPECT_EQ(shortRead.DataType(), 4);
    EXPECT_EQ(shortRead.EntryMode(), 1000);
    // Offset 36 lies past the 12 bytes of the block and holds the default sample count.
    EXPECT_EQ(shortRead.Get<int32_t>(36), 4096);
    QByteArray longBlock = block;
    longBlock.append("tail");
    // 412 is 408 plus the 4 bytes of the tail, stored low byte first as 0x9C, 0x01. Without the
    // new length the tail would not belong to the block.
    longBlock[0] = char(412 & 0xFF);
    longBlock[1] = char(412 >> 8);
    ASSERT_TRUE(ReadAll(longBlock, [&](Stream& s) { return ReadMeasParams(back, s); }));
    EXPECT_TRUE(MeasParamsEqual(back, d));
}

TEST(MeasDefinition, LibraryDefaultBlocks) {
    const MeasDefinition& spectrum = DefaultSpectrumDefinition();
    EXPECT_EQ(spectrum.DataType(), 4);
    EXPECT_EQ(spectrum.ParameterBlockSize(), 124u);
    EXPECT_EQ(spectrum.Get<float>(24), 1600.0f);
    EXPECT_EQ(spectrum.Get<int32_t>(32), 1600);
    EXPECT_EQ(spectrum.Get<uint8_t>(109), 1);
    EXPECT_EQ(spectrum.Get<float>(104), 6400.0f);
    WindowDefinition w;
    ASSERT_TRUE(GetSetupWindow(spectrum, w));
    EXPECT_EQ(w.size, 20);
    EXPECT_EQ(w.code, 0);
    EXPECT_EQ(w.c, 100.0f);
    const MeasDefinition& phase = DefaultPhaseShiftDefinition();
    EXPECT_EQ(phase.DataType(), 24);
    EXPECT_EQ(phase.ParameterBlockSize(), 40u);
    EXPECT_EQ(phase.Get<uint8_t>(21), 1);
    EXPECT_EQ(phase.Get<int32_t>(32), 1);
    EXPECT_EQ(phase.Get<float>(36), 1.0f);
    EXPECT_EQ(phase.Get<int32_t>(40), 4);
    EXPECT_EQ(phase.Get<float>(48), 3200.0f);
    // An access beyond the image reads 0 and writes nothing.
    MeasDefinition d = phase;
    // A double at 404 would need bytes up to 411, but the last one is 407, so nothing is stored,
    // not even the half that fits.
    d.Set<double>(404, 1.0);
    EXPECT_TRUE(MeasParamsEqual(d, phase));
    EXPECT_EQ(d.Get<double>(404), 0.0);
}

TEST(MeasDefinition, AccessorsByType) {
    // -1: the type has no such field.
    struct Case {
        int32_t type;
        int ch1, ch2, unit, averages, lines, samples, window, detect;
        int32_t channels;
    };
    // The columns from ch1 to detect hold byte offsets, and channels is the expected count. Type
    // 4, for instance, has its channels at 28 and 109, the unit at 60, averages at 132, lines at
    // 32 and the window at 40. For detect the loop checks only whether the field exists.
    const Case cases[] = {
        {1, 32, -1, 44, 92, -1, 36, -1, 20, 1},    {2, 28, -1, 40, 80, -1, 32, -1, -1, 1},
        {3, 24, 25, 36, 80, -1, 28, -1, -1, 2},    {4, 28, 109, 60, 132, 32, -1, 40, -1, 2},
        {5, 28, 109, 60, 132, 32, -1, 40, -1, 2},  {6, 20, -1, 24, 68, -1, -1, -1, -1, 1},
        {7, 28, -1, 36, -1, -1, 32, -1, -1, 1},    {8, 28, 29, 36, -1, -1, 32, -1, -1, 2},
        {9, 24, -1, 36, 76, -1, -1, -1, -1, 1},    {10, 24, -1, 28, 72, -1, -1, -1, -1, 1},
        {11, 20, 21, -1, 80, 28, -1, 40, -1, 2},   {12, 32, -1, 40, 88, -1, 36, -1, 20, 1},
        {13, 36, -1, 64, 108, 40, -1, 44, -1, 1},  {14, 28, -1, 36, -1, -1, 32, -1, -1, 1},
        {15, 20, -1, 24, 68, -1, -1, -1, -1, 1},   {16, 20, 21, 24, 60, -1, -1, -1, -1, 2},
        {17, 24, 25, 36, 88, -1, 28, -1, -1, 2},   {18, 20, -1, -1, -1, -1, -1, -1, -1, 1},
        {19, 20, -1, 44, 80, -1, -1, -1, -1, 1},   {20, 20, -1, 44, 80, -1, -1, -1, -1, 1},
        {21, 20, -1, 44, 80, -1, -1, -1, -1, 1},   {22, 28, -1, 60, 96, 32, -1, 40, -1, 1},
        {23, 20, -1, -1, -1, -1, -1, -1, -1, 1},   {24, 20, 21, -1, 32, -1, -1, -1, -1, 2},
        {25, -1, -1, -1, -1, -1, -1, -1, -1, 0},   {26, -1, -1, -1, -1, -1, -1, -1, -1, 0},
        {27, -1, -1, -1, -1, -1, -1, -1, -1, 0},   {28, 20, 21, 32, 72, -1, -1, -1, -1, 2},
        {29, 20, -1, 24, 80, 64, -1, 84, -1, 1},   {30, -1, -1, -1, -1, -1, -1, -1, -1, 0},
        {31, -1, -1, -1, -1, -1, -1, -1, -1, 0},   {32, 21, 22, -1, -1, -1, -1, -1, -1, 3},
        {33, 24, 25, 36, 88, -1, 28, -1, -1, 2},   {47, 28, -1, 36, -1, -1, 32, -1, -1, 1},
        {48, 28, -1, 32, 100, 68, -1, 76, -1, 1},  {49, 28, -1, 32, 100, 68, -1, 76, -1, 1},
        {50, 28, -1, 36, -1, -1, 32, -1, -1, 1},   {51, 28, -1, 36, -1, -1, 32, -1, -1, 1},
        {52, 20, -1, -1, -1, -1, -1, -1, -1, 1},   {53, 28, -1, 32, 72, -1, -1, -1, -1, 1},
        {54, 28, 109, 60, 132, 32, -1, 40, -1, 2}, {55, 28, -1, 40, 80, -1, 32, -1, -1, 1},
        {40, -1, -1, -1, -1, -1, -1, -1, -1, 0},   {99, -1, -1, -1, -1, -1, -1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        for (const bool wrapped : {false, true}) {
            // Made anew on each pass, because the setter at the end of the loop body changes the
            // channel byte.
            MeasDefinition d = WithType(c.type);
            if (wrapped) { // a density over the type reads the type's fields
                d.SetDataType(34);
                d.SetInnerType(c.type);
            }
            uint8_t ch = 0;
            EXPECT_EQ(GetSetupInputChannel(d, ch), c.ch1 >= 0) << c.type;
            if (c.ch1 >= 0) {
                // The pattern makes the byte equal to its own offset.
                EXPECT_EQ(ch, c.ch1) << c.type;
            }
            EXPECT_EQ(GetSetupSecondInputChannel(d, ch), c.ch2 >= 0) << c.type;
            if (c.ch2 >= 0) {
                EXPECT_EQ(ch, c.ch2) << c.type;
            }
            EXPECT_EQ(GetSetupChannelCount(d), c.channels) << c.type;
            PhysicalUnit u;
            EXPECT_EQ(GetSetupUnit(d, u), c.unit >= 0) << c.type;
            if (c.unit >= 0) {
                // One word is enough to place the unit: at offset 44 the pattern reads 44, 45, 46,
                // 47, which no other offset in the table would give.
                EXPECT_EQ(u.recordSize, d.Get<int32_t>(c.unit)) << c.type;
            }
            int32_t v = 0;
            EXPECT_EQ(GetSetupAverages(d, v), c.averages >= 0) << c.type;
            if (c.averages >= 0) {
                EXPECT_EQ(v, d.Get<int32_t>(c.averages)) << c.type;
            }
            EXPECT_EQ(GetSetupLines(d, v), c.lines >= 0) << c.type;
            if (c.lines >= 0) {
                EXPECT_EQ(v, d.Get<int32_t>(c.lines)) << c.type;
            }
            EXPECT_EQ(GetSetupSampleCount(d, v), c.samples >= 0) << c.type;
            if (c.samples >= 0) {
                EXPECT_EQ(v, d.Get<int32_t>(c.samples)) << c.type;
            }
            WindowDefinition w;
            EXPECT_EQ(GetSetupWindow(d, w), c.window >= 0) << c.type;
            if (c.window >= 0) {
                EXPECT_EQ(w.code, d.Get<int32_t>(c.window + 4)) << c.type;
            }
            EXPECT_EQ(GetSetupDetectCode(d, v), c.detect >= 0) << c.type;
            // Comes last, since it overwrites the byte that the read checks above rely on.
            EXPECT_EQ(SetSetupInputChannel(d, 3), c.ch1 >= 0) << c.type;
            if (c.ch1 >= 0) {
                EXPECT_EQ(d.Get<uint8_t>(c.ch1), 3) << c.type;
            }
        }
    }
}

TEST(MeasDefinition, BandsChannelsAndOctaves) {
    MeasDefinition d = WithType(4);
    // WithType leaves 108 in this byte, and the table above counts two channels for type 4. With 0
    // the second channel is refused, although offset 109 still holds a value.
    d.Set<uint8_t>(108, 0); // a single-channel spectrum
    EXPECT_EQ(GetSetupChannelCount(d), 1);
    uint8_t ch = 0;
    EXPECT_FALSE(GetSetupSecondInputChannel(d, ch));
    d.Set<float>(20, 10.0f);
    d.Set<float>(24, 1600.0f);
    float f = 0;
    ASSERT_TRUE(GetSetupFreqLow(d, f));
    EXPECT_EQ(f, 10.0f);
    ASSERT_TRUE(GetSetupFreqHigh(d, f));
    EXPECT_EQ(f, 1600.0f);
    MeasDefinition orbit = WithType(3);
    orbit.Set<float>(88, 500.0f);
    // Type 3 has an upper limit, at 88, but no lower one, and type 6 has no upper limit.
    EXPECT_FALSE(GetSetupFreqLow(orbit, f));
    ASSERT_TRUE(GetSetupFreqHigh(orbit, f));
    EXPECT_EQ(f, 500.0f);
    EXPECT_FALSE(GetSetupFreqHigh(WithType(6), f));

    struct Octave {
        int32_t resolution, bands, range, frequency;
    };
    // Resolutions 1, 2 and 3 give 3, 12 and 24 bands, and the others tried fall back to 1. Ranges
    // 8 and -1 fall back to 65536, which is also the value of range 0.
    const Octave octaves[] = {{1, 3, 0, 65536}, {2, 12, 1, 4096}, {3, 24, 5, 2048},
                              {0, 1, 7, 512},   {9, 1, 8, 65536}, {-1, 1, -1, 65536}};
    for (const Octave& o : octaves) {
        MeasDefinition oct = WithType(19);
        oct.Set<int32_t>(24, o.resolution);
        oct.Set<int32_t>(28, o.range);
        EXPECT_EQ(GetOctaveBandsPerOctave(oct), o.bands) << o.resolution;
        EXPECT_EQ(GetOctaveRangeFrequency(oct), o.frequency) << o.range;
    }
    EXPECT_EQ(GetOctaveBandsPerOctave(WithType(1)), 1);
    EXPECT_EQ(GetOctaveRangeFrequency(WithType(1)), 65536);
}

TEST(MeasDefinition, PredicatesAndValueCountsOnTheInnerType) {
    struct Case {
        int32_t type, inner;
        bool dc, dynamic;
        uint32_t values;
    };
    // For 34 and 35 the inner type decides: 34 over 15 answers as 15 does, and 34 over 34 gives 0
    // values. Types 6 and 26 show that a type can read neither a DC nor a dynamic channel and
    // still count one value.
    const Case cases[] = {{15, 0, true, false, 1},  {16, 0, true, false, 2}, {34, 15, true, false, 1},
                          {35, 16, true, false, 2}, {6, 0, false, false, 1}, {18, 0, false, false, 0},
                          {26, 0, false, false, 1}, {4, 0, false, true, 0},  {34, 4, false, true, 0},
                          {24, 0, false, true, 3},  {33, 0, false, true, 2}, {34, 1, false, true, 1},
                          {34, 34, false, true, 0}, {10, 0, false, true, 2}, {53, 0, false, true, 1}};
    for (const Case& c : cases) {
        MeasDefinition d = WithType(c.type);
        d.SetInnerType(c.inner);
        EXPECT_EQ(ReadsDcChannel(d), c.dc) << c.type << "/" << c.inner;
        EXPECT_EQ(ReadsDynamicChannel(d), c.dynamic) << c.type << "/" << c.inner;
        EXPECT_EQ(MeasParamsValueCount(d), c.values) << c.type << "/" << c.inner;
    }
    MeasDefinition binary = WithType(35);
    // Type 18 has to be recognised as binary input through the wrapper 35 as well.
    binary.SetInnerType(18);
    EXPECT_TRUE(IsBinaryInputType(binary));
    EXPECT_FALSE(UsesStandardUnitItems(binary));
}

TEST(MeasDefinition, Compatibility) {
    const MeasDefinition base = DefaultMeasDefinition();
    // Works on a copy, so each case differs from base only by its own change.
    auto with = [&](auto change) {
        MeasDefinition d = base;
        change(d);
        return d;
    };
    struct Case {
        const char* what;
        MeasDefinition other;
        bool compatible;
    };
    // base is type 1, so 32, 36 and 44 are the offsets of its channel, sample count and unit. Band
    // and channel may differ between compatible definitions; type, sample count and unit may not.
    const Case cases[] = {
        {"equal", base, true},
        {"another band", with([](MeasDefinition& d) { d.Set<float>(100, 2000.0f); }), true},
        {"another channel byte", with([](MeasDefinition& d) { d.Set<uint8_t>(32, 2); }), true},
        {"another sample count", with([](MeasDefinition& d) { d.Set<int32_t>(36, 8192); }), false},
        {"another unit", with([](MeasDefinition& d) { d.Set(44, UnitG); }), false},
        {"another type", with([](MeasDefinition& d) { d.SetDataType(12); }), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MeasParamsCompatible(base, c.other), c.compatible) << c.what;

    MeasDefinition density = base;
    density.SetDataType(34);
    density.SetInnerType(4);
    MeasDefinition otherInner = density;
    // A shared outer type 34 is not enough, as the inner types have to agree too. The number of
    // density bands, by contrast, plays no part.
    otherInner.SetInnerType(13);
    EXPECT_FALSE(MeasParamsCompatible(density, otherInner));
    MeasDefinition moreBands = density;
    moreBands.SetDensityBands(5);
    EXPECT_TRUE(MeasParamsCompatible(density, moreBands));

    // Types without a unit: both without one counts as equal.
    MeasDefinition delvan = WithType(23);
    MeasDefinition delvan2 = delvan;
    // Byte 40 now differs, but the comparison takes no account of it for type 23.
    delvan2.Set<uint8_t>(40, 99);
    EXPECT_TRUE(MeasParamsCompatible(delvan, delvan2));
}
