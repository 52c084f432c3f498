/*
 * Tests how a point section is stored, read, copied and compared. FullSection and FullSectionImage
 * describe the same section twice, as an object and as bytes, so a change to one needs the
 * matching change in the other. Blocks begin with a length that counts itself, and a block that
 * ends early leaves the remaining fields at their initial values. Several tests read into objects
 * that already hold other data, to show that stale values do not survive.
 */
#include "AnalyserTestSupport.h"
#include "Section1Images.h"

#include "analyser/MeasSetupSection1.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>

using namespace k220;
using namespace analysertest;

namespace {

MeasSetupSection1 FullSection() {
    MeasSetupSection1 s;
    std::strcpy(s.channelSetups[1].name, "Acc2");
    s.dcChannelSetups[2].gain = 2.0f;
    s.pointParams.param1 = 7;
    s.channelPairFlags[3].first = 1;
    s.channelPairFlags[3].second = 2;
    const QString label = QStringLiteral("Ch1");
    // Three UTF-16 units make 6 bytes. The terminator is not copied, so the label relies on zeros
    // behind it in a new section.
    std::memcpy(s.channelExtras[0].text.label, label.utf16(), 6);
    s.channelExtras[0].text.value1 = 5;
    s.channelExtras[0].text.value2 = 6;
    s.setting1 = 1.5;
    auto dc = std::make_unique<SpeedSourceDcParam>();
    dc->channel = 3;
    s.speedSource = std::move(dc);
    SetUnitValue(s.pointValue, 25.0, UnitRpm);
    s.setting7 = 9;
    // Makes the head and two followers; next and next->next can't be used before this call.
    SetSection1ChainLength(s, 3);
    s.next->setting2 = 1;
    s.next->next->setting2 = 2;
    s.bumpTest = std::make_unique<BumpTestRecord>();
    s.bumpTest->first = 30;
    s.bumpTest->second = -4;
    s.bumpTest->enabled = 1;
    return s;
}

QByteArray FullSectionImage() {
    // Followers are built from the innermost outwards, since next holds the finished bytes of the
    // section below: setting2 is 2 in the last, 1 in the middle and left at its initial value in
    // the head.
    Section1Variant last;
    last.setting2 = 2;
    Section1Variant middle;
    middle.setting2 = 1;
    middle.next = Section1Image(last);
    Section1Variant v;
    v.name1 = "Acc2";
    v.gain2 = 2.0f;
    v.param1 = 7;
    v.flags3First = 1;
    v.flags3Second = 2;
    v.label0 = QStringLiteral("Ch1");
    v.value1 = 5;
    v.value2 = 6;
    v.setting1 = 1.5;
    // Length 12 covers itself and two ints: kind 2, then channel 3.
    v.speed = Bytes().u32(12).i32(2).i32(3).b;
    v.pointValue = 25.0;
    v.pointUnit = UnitRpm;
    v.setting7 = 9;
    v.next = Section1Image(middle);
    // 13 bytes: the length, first, second and the one-byte enabled (4 + 4 + 4 + 1).
    v.bumpTest = Bytes().u32(13).i32(30).i32(-4).u8(1).b;
    return Section1Image(v);
}

} // namespace

TEST(MeasSetupSection1, RecordImages) {
    MeasPointParams p;
    p.param1 = 7;
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasPointParams(p, s); }), PointParamsImage(7));
    MeasPointParams pBack;
    QByteArray flagged = PointParamsImage(7);
    // Offsets count from the first byte of the image. The plain byte comes back as the stored 9,
    // while the flags stored as 4 and 2 both come back as 1.
    flagged[20] = 9; // param5: a plain byte
    flagged[41] = 4; // param11: a flag
    flagged[54] = 2; // param15: a flag
    ASSERT_TRUE(ReadAll(flagged, [&](Stream& s) { return ReadMeasPointParams(pBack, s); }));
    EXPECT_EQ(pBack.param5, 9);
    EXPECT_EQ(pBack.param11, 1);
    EXPECT_EQ(pBack.param15, 1);
    EXPECT_EQ(pBack.param14, FLT_MAX);

    ChannelExtra extra;
    const QString label = QStringLiteral("Axial \u00E9");
    std::memcpy(extra.text.label, label.utf16(), label.size() * 2);
    extra.text.value1 = 3;
    extra.text.value2 = 4;
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteChannelExtraText(extra.text, s); }),
              ExtraTextImage(label, 3, 4));
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteChannelExtra(extra, s); }), ExtraImage(label, 3, 4));
    ChannelExtra back;
    ASSERT_TRUE(ReadAll(ExtraImage(label, 3, 4), [&](Stream& s) { return ReadChannelExtra(back, s); }));
    EXPECT_EQ(QString::fromUtf16(back.text.label), label);
    EXPECT_EQ(back.text.value2, 4u);
    EXPECT_EQ(back.mode, 2);
}

TEST(MeasSetupSection1, LabelCounts) {
    // Byte count 10 gives five code units; 63 units are stored with count 126; a longer stored
    // text is cut to 63 and the coefficients still read from their place.
    struct Case {
        int storedUnits;
        int keptUnits;
    };
    for (const Case c : {Case{5, 5}, Case{63, 63}, Case{70, 63}}) {
        QString text;
        for (int i = 0; i < c.storedUnits; ++i)
            text.append(QChar(u'A' + i % 26));
        Bytes b;
        // The length is 80 plus the text: 4 bytes each for the length, value1, the byte count and
        // value2, and 64 for eight doubles. Five units give 90.
        b.u32(80 + 2 * c.storedUnits).u32(1).wide(text);
        b.f64(7).f64(1).f64(1).f64(0).f64(0).f64(0).f64(0).f64(0).u32(2);
        ChannelExtraText t;
        ASSERT_TRUE(ReadAll(b.b, [&](Stream& s) { return ReadChannelExtraText(t, s); })) << c.storedUnits;
        EXPECT_EQ(QString::fromUtf16(t.label), text.left(c.keptUnits));
        // For 70 stored units the reader has to pass over 7 units, 14 bytes, that it does not
        // keep; otherwise this double would be read from the middle of the text.
        EXPECT_EQ(t.coefficients[0], 7.0) << c.storedUnits;
        EXPECT_EQ(t.value2, 2u) << c.storedUnits;
        if (c.storedUnits == 63) {
            const QByteArray written = WriteToBytes([&](Stream& s) { return WriteChannelExtraText(t, s); });
            EXPECT_EQ(written.mid(8, 4), Bytes().u32(126).b);
        }
    }
    // A block without value2 leaves it 0; an odd count passes over its last byte.
    ChannelExtraText t;
    // 79 bytes: three 4-byte numbers, 3 bytes of text and eight doubles, which leaves no room for
    // value2. Byte count 3 gives one unit, 'x'.
    ASSERT_TRUE(ReadAll(Bytes()
                            .u32(79)
                            .u32(1)
                            .u32(3)
                            .u16('x')
                            .u8(0)
                            .f64(2)
                            .f64(1)
                            .f64(1)
                            .f64(0)
                            .f64(0)
                            .f64(0)
                            .f64(0)
                            .f64(0)
                            .b,
                        [&](Stream& s) { return ReadChannelExtraText(t, s); }));
    EXPECT_EQ(QString::fromUtf16(t.label), QStringLiteral("x"));
    EXPECT_EQ(t.coefficients[0], 2.0);
    EXPECT_EQ(t.value2, 0u);
}

TEST(MeasSetupSection1, FullSectionWithChainAndBumpTest) {
    const MeasSetupSection1 section = FullSection();
    const QByteArray image = FullSectionImage();
    EXPECT_EQ(MeasSetupSection1Size(section), static_cast<uint32_t>(image.size()));
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSetupSection1(section, s); }), image);
    MeasSetupSection1 back;
    // The target already owns a bump test, so the read must replace its contents: second is -4
    // only if the stored record was taken.
    back.bumpTest = std::make_unique<BumpTestRecord>();
    ASSERT_TRUE(ReadAll(image, [&](Stream& s) { return ReadMeasSetupSection1(back, s); }));
    EXPECT_TRUE(MeasSetupSection1Equal(back, section));
    ASSERT_EQ(CollectSection1Chain(&back).size(), 3u);
    // Index 2 is the last of three sections, so the head is index 0. An index past the end gives
    // null, and so does a null head.
    EXPECT_EQ(GetChainedSection1(&back, 2)->setting2, 2u);
    EXPECT_EQ(GetChainedSection1(&back, 3), nullptr);
    EXPECT_EQ(GetChainedSection1(nullptr, 0), nullptr);
    EXPECT_TRUE(CollectSection1Chain(nullptr).empty());
    ASSERT_TRUE(back.bumpTest);
    EXPECT_EQ(back.bumpTest->second, -4);
    EXPECT_EQ(back.speedSource->GetType(), SpeedSourceDc);

    // Deep copies, swaps and moves.
    MeasSetupSection1 copy(section);
    EXPECT_TRUE(MeasSetupSection1Equal(copy, section));
    copy.next->next->setting2 = 77;
    EXPECT_FALSE(MeasSetupSection1Equal(copy, section));
    EXPECT_EQ(section.next->next->setting2, 2u);
    MeasSetupSection1 other;
    // The swap trades ownership of the chain: other was new and hands copy its empty next.
    SwapMeasSetupSection1(other, copy);
    EXPECT_EQ(other.next->next->setting2, 77u);
    EXPECT_FALSE(copy.next);
    MeasSetupSection1 moved;
    MoveMeasSetupSection1(moved, other);
    EXPECT_EQ(moved.next->next->setting2, 77u);
    EXPECT_FALSE(other.next);
    EXPECT_FALSE(other.speedSource);
    EXPECT_FALSE(other.bumpTest);
    // The target still owns a chain here, which the copy has to replace: setting2 in the last
    // follower goes from 77 back to 2.
    CopyMeasSetupSection1(moved, section);
    EXPECT_TRUE(MeasSetupSection1Equal(moved, section));
    FreeMeasSetupSection1(moved);
    EXPECT_FALSE(moved.next);
    EXPECT_FALSE(MeasSetupSection1Equal(moved, section));
}

TEST(MeasSetupSection1, OlderAndOddBlocks) {
    // A section that ends after processingOptionsCount keeps every later initial value.
    Bytes c;
    c.u32(4);
    for (int i = 0; i < 4; ++i)
        c.raw(DefaultChannelImage(i == 3 ? "last" : ""));
    c.u32(4);
    for (int i = 0; i < 4; ++i)
        c.raw(DefaultDcImage());
    c.u32(1);
    const QByteArray older = Bytes().block(c.b).b;
    MeasSetupSection1 s;
    // These values differ from the initial ones on purpose. After the short read they must be
    // gone: setting6 goes from 1 to 10, mode from 0 to 2, and the speed source is released.
    s.setting6 = 1;
    s.channelExtras[1].mode = 0;
    s.speedSource = CreateSpeedSource(2);
    ASSERT_TRUE(ReadAll(older, [&](Stream& st) { return ReadMeasSetupSection1(s, st); }));
    EXPECT_EQ(s.setting6, 10u);
    EXPECT_EQ(s.setting3, 1);
    for (const ChannelExtra& e : s.channelExtras)
        EXPECT_EQ(e.mode, 2);
    EXPECT_FALSE(s.speedSource);
    EXPECT_STREQ(s.channelSetups[3].name, "last");

    // A stored channel count of 2 still reads four channel setups.
    QByteArray counted = FullSectionImage();
    // Offset 4 is the low byte of the channel count, right behind the 4-byte length. The image
    // still holds four setups, so a reader that went by the count would take the third one for the
    // next field.
    counted[4] = 2;
    ASSERT_TRUE(ReadAll(counted, [&](Stream& st) { return ReadMeasSetupSection1(s, st); }));
    EXPECT_EQ(s.channelSetupCount, 2u);
    EXPECT_STREQ(s.channelSetups[1].name, "Acc2");
    EXPECT_TRUE(MeasSetupSection1Equal(s, FullSection()));

    // Without a speed source the section carries 04 00 00 00 in its place.
    MeasSetupSection1 plain;
    const QByteArray written = WriteToBytes([&](Stream& st) { return WriteMeasSetupSection1(plain, st); });
    EXPECT_EQ(written, Section1Image(Section1Variant{}));

    // Equality ignores param9, param10 and the counts, not param8.
    MeasSetupSection1 a, b;
    b.pointParams.param9 = 4;
    b.pointParams.param10 = 0.5f;
    b.channelSetupCount = 1;
    b.recordSize = 2720;
    // The size stamp and a channel setup's channelId are left out of the comparison too.
    b.channelSetups[0].channelId = 12;
    EXPECT_TRUE(MeasSetupSection1Equal(a, b));
    b.pointParams.param8 = 0.5f;
    EXPECT_FALSE(MeasSetupSection1Equal(a, b));
    MeasSetupSection1 c1, c2;
    // NaN is unequal to itself under ==, so the comparison has to treat two NaN values as equal,
    // or a section holding one would differ from its own copy.
    c1.setting1 = c2.setting1 = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(MeasSetupSection1Equal(c1, c2));
    c2.bumpTest = std::make_unique<BumpTestRecord>();
    EXPECT_FALSE(MeasSetupSection1Equal(c1, c2));
}

TEST(MeasSetupSection1, ChainLengthAndNestingLimit) {
    MeasSetupSection1 s;
    SetSection1ChainLength(s, 3);
    ASSERT_EQ(CollectSection1Chain(&s).size(), 3u);
    EXPECT_EQ(s.next->next->setting6, 10u);
    SetSection1ChainLength(s, 1);
    EXPECT_FALSE(s.next);
    // The head can't be removed: length 0 leaves one section, as length 1 does.
    SetSection1ChainLength(s, 0);
    EXPECT_EQ(CollectSection1Chain(&s).size(), 1u);

    // A chain of 64 sections serves 256 inputs and reads; one of 65 is refused.
    SetSection1ChainLength(s, MaxRecordNesting);
    const QByteArray deepest =
        WriteToBytes([&](Stream& st) { return WriteMeasSetupSection1(s, st); }, 1 << 22);
    MeasSetupSection1 back;
    ASSERT_TRUE(ReadAll(deepest, [&](Stream& st) { return ReadMeasSetupSection1(back, st); }));
    EXPECT_EQ(CollectSection1Chain(&back).size(), static_cast<size_t>(MaxRecordNesting));
    EXPECT_TRUE(MeasSetupSection1Equal(back, s));

    // The chain in memory may grow past the limit; it is the reader that refuses it. back held 64
    // sections before that read and has no follower after the failure.
    SetSection1ChainLength(s, MaxRecordNesting + 1);
    const QByteArray tooDeep =
        WriteToBytes([&](Stream& st) { return WriteMeasSetupSection1(s, st); }, 1 << 22);
    int32_t error = 0;
    EXPECT_FALSE(ReadAll(
        tooDeep, [&](Stream& st) { return ReadMeasSetupSection1(back, st); }, &error));
    EXPECT_EQ(error, StreamErrorBlockBroken);
    EXPECT_FALSE(back.next);

    // A count above 1 in a file leaves the last item only.
    Section1Variant second;
    second.setting2 = 2;
    Section1Variant first;
    first.setting2 = 1;
    QByteArray chained = Section1Image(Section1Variant{});
    const QByteArray items = Section1Image(first) + Section1Image(second);
    // The image ends with two 4-byte numbers, the follower count and a final 0. Cutting 8 bytes
    // off lets count 2 and its items go in before the final 0 is put back.
    const int countAt = chained.size() - 8;
    chained = chained.left(countAt) + Bytes().u32(2).b + items + Bytes().u32(0).b;
    const uint32_t length = static_cast<uint32_t>(chained.size());
    // The outer length must grow with the inserted items, or the block would end before them.
    // Copying the integer's bytes gives the stored order on a little-endian host.
    std::memcpy(chained.data(), &length, 4);
    ASSERT_TRUE(ReadAll(chained, [&](Stream& st) { return ReadMeasSetupSection1(back, st); }));
    ASSERT_TRUE(back.next);
    EXPECT_EQ(back.next->setting2, 2u);
    EXPECT_FALSE(back.next->next);
}
