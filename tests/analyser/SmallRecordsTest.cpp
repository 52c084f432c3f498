/*
 * Checks small stream records against images put together field by field. The usual path is to
 * fill a record, compare its written bytes with the image, read the image back and compare the two
 * records with the product's own equality function. Further images are cut short or hold odd
 * values, to pin down defaults, flag normalising and the refusal of counts that the stream cannot
 * hold. The last test covers marker and attachment records in memory only.
 */
#include "AnalyserTestSupport.h"

#include "analyser/SmallRecords.h"

#include <gtest/gtest.h>

#include <limits>

using namespace k220;
using namespace analysertest;

namespace {

// The items differ in code (100, 101, 102) and in flag3 (0, 1, 0), so items read in the wrong
// order or fields that are swapped show up in the comparison.
MeasSetupList ListOfThree() {
    MeasSetupList list;
    for (uint32_t i = 0; i < 3; ++i) {
        MeasSetupListItem item;
        item.code = 100 + i;
        item.flag1 = 1;
        item.flag3 = static_cast<uint8_t>(i & 1);
        list.items.push_back(item);
    }
    list.tail.tailA = 1.5;
    list.tail.tailD = -2.0;
    return list;
}

// Must stay in step with ListOfThree. The outer length is 4 + 4 for length and count, 3 x 13 for
// the items and 36 for the tail, which makes 83.
QByteArray ListOfThreeImage() {
    Bytes b;
    b.u32(83).u32(3);
    for (uint32_t i = 0; i < 3; ++i)
        b.u32(13).u32(100 + i).u8(1).u8(0).u8(static_cast<uint8_t>(i & 1)).u8(0).u8(0);
    b.u32(36).f64(1.5).f64(0).f64(0).f64(-2.0);
    return b.b;
}

} // namespace

TEST(SmallRecords, MeasSetupListImage) {
    const MeasSetupList list = ListOfThree();
    const QByteArray image = ListOfThreeImage();
    ASSERT_EQ(image.size(), 83);
    EXPECT_EQ(MeasSetupListBlockLength(list), 83u);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSetupList(list, s); }), image);
    MeasSetupList back;
    ASSERT_TRUE(ReadAll(image, [&](Stream& s) { return ReadMeasSetupList(back, s); }));
    EXPECT_TRUE(MeasSetupListEquals(back, list));
    back.head = 5; // not compared
    EXPECT_TRUE(MeasSetupListEquals(back, list));
    // The last flag of the last item is changed, so the comparison has to go through the whole
    // list to see it.
    back.items[2].flag5 = 1;
    EXPECT_FALSE(MeasSetupListEquals(back, list));

    // With no items the length is 4 + 4 + 36 = 44; the tail is written even for an empty list.
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteMeasSetupList(MeasSetupList{}, s); }),
              Bytes().u32(44).u32(0).u32(36).zeros(32).b);

    // A block that holds only its count: the announced items are appended with their defaults,
    // as long as the stream could hold them (here 8 bytes of the next record follow).
    MeasSetupList countOnly;
    const QByteArray countOnlyImage = Bytes().u32(8).u32(2).b;
    MemReader followed(countOnlyImage + QByteArray(8, '\x11'));
    ASSERT_TRUE(ReadMeasSetupList(countOnly, followed.s));
    // The position is the end of the 8-byte block, so the bytes of the following record were
    // counted as available but not consumed.
    EXPECT_EQ(followed.s.Tell(), 8);
    ASSERT_EQ(countOnly.items.size(), 2u);
    EXPECT_EQ(countOnly.items[1].code, 0u);
    EXPECT_EQ(countOnly.tail.tailA, 0.0);
    // At the stream's end the two items cannot exist: error 20 before anything is reserved.
    int32_t error = 0;
    EXPECT_FALSE(ReadAll(
        countOnlyImage, [&](Stream& s) { return ReadMeasSetupList(countOnly, s); }, &error));
    EXPECT_EQ(error, StreamErrorBlockBroken);

    // A flag above 1 reads as 1.
    QByteArray flagged = image;
    // The index passes the list's length and count (8), the item's length (4) and its code (4),
    // which leads to flag1 of the first item.
    flagged[8 + 4 + 4] = 7;
    ASSERT_TRUE(ReadAll(flagged, [&](Stream& s) { return ReadMeasSetupList(back, s); }));
    EXPECT_EQ(back.items[0].flag1, 1);

    MeasSetupList nanA = list, nanB = list;
    // NaN is unequal to itself under the plain operator, so the record comparison must treat two
    // NaN values as the same.
    nanA.tail.tailB = nanB.tail.tailB = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(MeasSetupListEquals(nanA, nanB));
}

TEST(SmallRecords, AveragingOptionPairAndNamedEntry) {
    AveragingSetup avg;
    avg.averagingType = 2;
    avg.averagingParam = 9;
    avg.valueA = 0.25f;
    // The length is 4 + 4 + 4 + 4 + 4 = 20. The final 100.0 is the default of valueB, which the
    // test has not set.
    const QByteArray avgImage = Bytes().u32(20).u32(2).u32(9).f32(0.25f).f32(100.0f).b;
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteAveragingSetup(avg, s); }), avgImage);
    AveragingSetup avgBack;
    ASSERT_TRUE(ReadAll(avgImage, [&](Stream& s) { return ReadAveragingSetup(avgBack, s); }));
    EXPECT_TRUE(AveragingSetupEquals(avgBack, avg));
    // With averagingType 2 a parameter of 1 still compares equal to 9, so this difference does not
    // count here; the change of valueB below does.
    avgBack.averagingParam = 1;
    EXPECT_TRUE(AveragingSetupEquals(avgBack, avg));
    avgBack.valueB = 99.0f;
    EXPECT_FALSE(AveragingSetupEquals(avgBack, avg));

    OptionPair pair;
    pair.enabled = 1;
    pair.amount = 200;
    const QByteArray pairImage = Bytes().u32(6).u8(1).u8(200).b;
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteOptionPair(pair, s); }), pairImage);
    OptionPair pairBack;
    // The stored enabled byte is 5 and comes back as 1, while amount is an ordinary number and
    // keeps its 200.
    ASSERT_TRUE(
        ReadAll(Bytes().u32(6).u8(5).u8(200).b, [&](Stream& s) { return ReadOptionPair(pairBack, s); }));
    EXPECT_EQ(pairBack.enabled, 1);
    EXPECT_EQ(pairBack.amount, 200);
    EXPECT_TRUE(OptionPairEquals(pairBack, pair));

    NamedEntry entry;
    entry.entryA = 1;
    entry.entryC = 3;
    entry.entryFlag = 1;
    // The last character lies outside ASCII but is one UTF-16 unit, so the name has 6 units and
    // takes 12 bytes.
    entry.name = QStringLiteral("Pump \u00C5");
    const QByteArray entryImage = Bytes()
                                      .u32(25 + 4 + 12)
                                      .u32(1)
                                      .u32(0)
                                      .u32(3)
                                      .u8(1)
                                      .u32(1)
                                      .u32(1)
                                      .wide(QStringLiteral("Pump \u00C5"))
                                      .b;
    // The fixed fields with the length word take 25 bytes, the text count 4 and the text 12,
    // together 41.
    EXPECT_EQ(NamedEntryBlockLength(entry), 41u);
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteNamedEntry(entry, s); }), entryImage);
    NamedEntry entryBack;
    ASSERT_TRUE(ReadAll(entryImage, [&](Stream& s) { return ReadNamedEntry(entryBack, s); }));
    EXPECT_EQ(entryBack.name, entry.name);
    EXPECT_EQ(entryBack.entryD, 1u);
    DestroyNamedEntry(entryBack);
    EXPECT_TRUE(entryBack.name.isEmpty());
}

TEST(SmallRecords, PairRecordIsTheBumpTest) {
    PairRecord r;
    InitPairRecord(r);
    // The value 16 in recordSize is not the stored length: the stream form is 4 + 4 + 4 + 1 = 13
    // bytes, as GetPairRecordSize returns.
    EXPECT_EQ(r.recordSize, 16u);
    EXPECT_EQ(r.first, 25);
    r.first = -3;
    r.second = 40;
    r.enabled = 1;
    const QByteArray image = Bytes().u32(13).i32(-3).i32(40).u8(1).b;
    EXPECT_EQ(GetPairRecordSize(), 13u);
    // Writing goes through one name and reading through the other, which shows that both handle
    // the same layout and the same type of object.
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteBumpTestRecord(r, s); }), image);
    BumpTestRecord back;
    ASSERT_TRUE(ReadAll(image, [&](Stream& s) { return ReadPairRecord(back, s); }));
    EXPECT_TRUE(PairRecordsEqual(back, r));
    EXPECT_TRUE(BumpTestRecordEqual(back, r));
    // An older writer's 12-byte block keeps the flag 0; a flag of 3 reads as 1.
    ASSERT_TRUE(
        ReadAll(Bytes().u32(12).i32(5).i32(6).b, [&](Stream& s) { return ReadBumpTestRecord(back, s); }));
    EXPECT_EQ(back.first, 5);
    EXPECT_EQ(back.second, 6);
    EXPECT_EQ(back.enabled, 0);
    ASSERT_TRUE(
        ReadAll(Bytes().u32(13).i32(5).i32(6).u8(3).b, [&](Stream& s) { return ReadPairRecord(back, s); }));
    EXPECT_EQ(back.enabled, 1);
    // The earlier read left 6 in second, so a value of 25 proves that the init function sets it
    // again.
    InitBumpTestRecord(back);
    EXPECT_EQ(back.second, 25);
}

TEST(SmallRecords, AttachmentAndMarkers) {
    AttachmentRecord a, b;
    InitAttachmentRecord(a);
    EXPECT_EQ(a.attachValue, 50.0);
    EXPECT_EQ(a.attachCount, 5u);
    // Only a went through InitAttachmentRecord. That b still compares equal shows that a newly
    // constructed record has matching defaults in the compared fields, and that NaN equals NaN.
    a.attachValue = b.attachValue = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(AttachmentRecordEquals(a, b));
    b.attachFlagB = 1;
    EXPECT_FALSE(AttachmentRecordEquals(a, b));

    MarkerList list;
    InitMarkerListWithPairs(list);
    EXPECT_EQ(list.visible, 1);
    // A pair is kept as two indices into markers, not as copies: the two markers are appended at 0
    // and 1 and the pair (0, 1) is recorded.
    list.AddPair(MakeMarker(10.0, 2.0, 1, QStringLiteral("1x"), 1),
                 MakeMarker(20.0, 2.0, 1, QStringLiteral("2x"), 0));
    ASSERT_EQ(list.markers.size(), 2u);
    ASSERT_EQ(list.pairs.size(), 1u);
    EXPECT_EQ(list.pairs[0], (std::pair<int64_t, int64_t>(0, 1)));
    // MakeMarker takes one position and uses it for both ends of the range.
    EXPECT_EQ(list.markers[0].from, 10.0);
    EXPECT_EQ(list.markers[0].to, 10.0);
    EXPECT_EQ(list.markers[1].label, QStringLiteral("2x"));
    // This single marker takes index 2 without a pair entry, so the next pair must get the indices
    // 3 and 4.
    AddMarker(list, MakeMarker(5.0, 1.0, 2, QString(), 1));
    AddMarkerPair(list, MakeMarker(1.0, 1.0, 0, QString(), 1), MakeMarker(2.0, 1.0, 0, QString(), 1));
    EXPECT_EQ(list.pairs[1], (std::pair<int64_t, int64_t>(3, 4)));
    // Both lists have to be emptied together, since pairs left behind would point at markers that
    // are gone.
    list.Clear();
    EXPECT_TRUE(list.markers.empty());
    EXPECT_TRUE(list.pairs.empty());
    FrequencyMarkerList plain;
    InitMarkerList(plain);
    EXPECT_EQ(plain.visible, 1);

    LevelLineList lines;
    EXPECT_EQ(lines.visible, 1);
    lines.lines.push_back({3.5, 2});
    EXPECT_EQ(lines.lines[0].level, 3.5);
}
