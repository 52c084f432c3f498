/*
 * Checks the readers of the balancing and project info records against images built field by
 * field. Most tests go through ReadAll, which also demands that the reader stops exactly at the
 * end of the image. Shortened blocks show which values stand in for fields that are not stored,
 * and blocks with a wrong length or count show where reading is refused.
 */
#include "BalancingImages.h"

#include "analyser/project/BalancingRecords.h"

#include <cfloat>

using namespace k220;
using namespace analysertest;

TEST(BalancingRecords, DataReadsEveryFieldOfTheLayout) {
    BalancingData d;
    d.planeConfig = 2, d.bal1 = 1, d.bal2 = 1, d.bal3 = 7, d.characteristic = 2, d.bal4 = 9, d.bal5 = 25.0;
    d.bal6 = 12, d.legacyMode = 0, d.vibrationUnit = UnitIps, d.speedUnit = UnitHz, d.weightUnit = UnitOunce;
    d.bal7 = 1.5, d.bal8 = 2.5, d.bal9 = 3, d.bal10 = 3.5, d.bal11 = 2, d.bal12 = 4.5, d.bal13 = 6;
    d.bal14 = 5.5, d.rotorMassUnit = UnitPound, d.radiusUnit = UnitInch, d.f1 = 1, d.bal15 = 6.5;
    d.unbalanceUnit = UnitOunceMetre, d.f2 = 1, d.mode = 2, d.bal16 = 11, d.bal17 = 5;
    const QByteArray image = BalancingDataBlock(d);
    // The six units take 216 bytes, the other fields 96 and the length 4, which makes 316. A field
    // added to or lost from the image shows up here before the reader is tried.
    ASSERT_EQ(image.size(), 316);

    uint32_t defaultCode = 2;
    BalancingData read;
    // The record keeps this address, and reading leaves it alone, so defaultCode has to outlive
    // the record.
    InitBalancingData(read, &defaultCode);
    ASSERT_TRUE(ReadAll(image, [&](Stream& s) { return ReadBalancingData(read, s); }));
    EXPECT_EQ(read.defaults, &defaultCode);
    EXPECT_EQ(read.planeConfig, 2u);
    EXPECT_EQ(read.bal5, 25.0);
    EXPECT_EQ(read.bal6, 12);
    EXPECT_TRUE(UnitsEqual(read.weightUnit, UnitOunce));
    EXPECT_EQ(read.bal12, 4.5);
    EXPECT_TRUE(UnitsEqual(read.unbalanceUnit, UnitOunceMetre));
    EXPECT_EQ(read.f2, 1);
    EXPECT_EQ(read.mode, 2u);      // 2 and above stay as read
    EXPECT_EQ(read.legacyMode, 0); // and the stored legacy mode is kept
    EXPECT_EQ(read.bal17, 5u);
}

TEST(BalancingRecords, DataModeMigrationAndClamps) {
    // Only planeConfig: mode 1 migrated from legacyMode 1.
    BalancingData read;
    // The length 8 counts itself and leaves 4 bytes for planeConfig. The checks below show what
    // the fields beyond the block receive, such as 2 for bal1 and 3 for bal17.
    ASSERT_TRUE(ReadAll(Bytes().u32(8).u32(0).b, [&](Stream& s) { return ReadBalancingData(read, s); }));
    EXPECT_EQ(read.planeConfig, 0u);
    EXPECT_EQ(read.mode, 1u);
    EXPECT_EQ(read.legacyMode, 1);
    EXPECT_EQ(read.bal1, 2);
    EXPECT_EQ(read.bal17, 3u);

    // legacyMode 0 and mode 0: mode 0, legacyMode 1.
    BalancingData d;
    d.legacyMode = 0, d.mode = 0, d.bal1 = 5, d.f1 = 7, d.f2 = 9, d.bal4 = 200;
    ASSERT_TRUE(ReadAll(BalancingDataBlock(d), [&](Stream& s) { return ReadBalancingData(read, s); }));
    EXPECT_EQ(read.mode, 0u);
    EXPECT_EQ(read.legacyMode, 1);
    EXPECT_EQ(read.bal1, 0); // 5 reads as 0
    EXPECT_EQ(read.f1, 1);   // flags clamp
    EXPECT_EQ(read.f2, 1);
    EXPECT_EQ(read.bal4, 200); // other bytes do not

    d.bal1 = -1, d.bal2 = 2;
    ASSERT_TRUE(ReadAll(BalancingDataBlock(d), [&](Stream& s) { return ReadBalancingData(read, s); }));
    // -1 is kept where the 5 above became 0, so bal1 is not simply cut to non-negative values.
    EXPECT_EQ(read.bal1, -1);
    EXPECT_EQ(read.bal2, 0);
}

TEST(BalancingRecords, RunVectorSamplesAndDefaults) {
    BalancingRun r;
    r.f1 = 4, r.run4 = 1, r.values[0] = 2.0, r.values[1] = 45.0, r.vector.amplitude = 0.5,
    r.vector.phase = 90;
    r.samples = {10.0, 20.0, 30.0};
    BalancingRun read;
    ASSERT_TRUE(ReadAll(BalancingRunBlock(r), [&](Stream& s) { return ReadBalancingRun(read, s); }));
    EXPECT_EQ(read.f1, 1);
    EXPECT_EQ(read.values[1], 45.0);
    EXPECT_EQ(read.values[6], DBL_MAX);
    EXPECT_EQ(GetBalancingRunVector(read), std::make_pair(0.5, 90.0));
    EXPECT_EQ(read.samples, (std::vector<double>{10.0, 20.0, 30.0}));

    // Without samples: an empty list; without the vector: its defaults.
    QByteArray content = BalancingRunContent(r);
    // Cuts the sample count, 4 bytes, and the three samples, 24 bytes, so the content ends with
    // run8.
    const int noSamples = content.size() - 4 - 24;
    ASSERT_TRUE(ReadAll(Bytes().block(content.left(noSamples)).b,
                        [&](Stream& s) { return ReadBalancingRun(read, s); }));
    EXPECT_TRUE(read.samples.empty());
    // Cuts further by the vector block of 60 bytes and by the 18 of w1, w2, run7 and run8 behind
    // it.
    const int noVector = noSamples - 60 - 18;
    ASSERT_TRUE(ReadAll(Bytes().block(content.left(noVector)).b,
                        [&](Stream& s) { return ReadBalancingRun(read, s); }));
    // The record still held 0.5 and 90 from the reads before, so this shows that the reader resets
    // what the block does not reach instead of leaving old values.
    EXPECT_EQ(GetBalancingRunVector(read), std::make_pair(DBL_MAX, DBL_MAX));
    EXPECT_EQ(read.vector.characteristic, 3u);
    EXPECT_EQ(read.values[0], 2.0);

    // The default record: characteristic 3, mm/s, RPM, g, every value unset.
    const BalancingRun& def = DefaultBalancingRun();
    EXPECT_EQ(def.run4, 3u);
    EXPECT_TRUE(UnitsEqual(def.vibrationUnit, UnitMmPerS) && UnitsEqual(def.speedUnit, UnitRpm) &&
                UnitsEqual(def.weightUnit, UnitGram));
    for (double v : def.values)
        EXPECT_EQ(v, DBL_MAX);
}

TEST(BalancingRecords, SampleCountsBeyondTheBlockAndTheStream) {
    BalancingRun r;
    QByteArray content = BalancingRunContent(r); // ends with count 0
    // A count of 2 with one value inside the block and one more value in the stream after it:
    // the second is not taken from the file.
    content.chop(4);
    // Replaces the zero count. The block length covers this content alone, so the 99.0 added to
    // the image next lies outside the block, and the second sample becomes 0.0.
    content.append(Bytes().u32(2).f64(7.0).b);
    const QByteArray image = Bytes().block(content).f64(99.0).b;
    BalancingRun read;
    MemReader in(image);
    // Read without ReadAll, which would fail because 8 bytes are meant to be left over.
    ASSERT_TRUE(ReadBalancingRun(read, in.s));
    EXPECT_EQ(read.samples, (std::vector<double>{7.0, 0.0}));
    EXPECT_EQ(in.s.Tell(), image.size() - 8);

    // A count the stream cannot hold is refused before anything is allocated.
    content.chop(12);
    // The 12 bytes cut were the count of 2 and its one value. At 8 bytes per sample the new count
    // would ask for about 32 GiB.
    content.append(Bytes().u32(0xFFFFFFFFu).b);
    int32_t error = 0;
    EXPECT_FALSE(ReadAll(
        Bytes().block(content).b, [&](Stream& s) { return ReadBalancingRun(read, s); }, &error));
    EXPECT_EQ(error, StreamErrorBlockBroken);
}

TEST(BalancingRecords, PlaneItemAndProjectInfo) {
    BalancingPlaneItem item;
    ASSERT_TRUE(ReadAll(Bytes().u32(5).u8(3).b, [&](Stream& s) { return ReadBalancingPlaneItem(item, s); }));
    EXPECT_EQ(item.option, 3);

    ProjectInfoRecord info;
    ASSERT_TRUE(ReadAll(Bytes().u32(5).u8(9).b, [&](Stream& s) { return ReadProjectInfo(info, s); }));
    EXPECT_EQ(info.infoFlag, 9);
    EXPECT_EQ(info.infoValue, 0u);
    EXPECT_EQ(info.time, 0u);
    // The length of a full block, 4 + 1 + 4 + 8, and not the 5 that was just read.
    EXPECT_EQ(info.recordSize, 17u);
    // The type is spelled out because the plain literal is an int and would add 4 bytes, not 8.
    ASSERT_TRUE(ReadAll(Bytes().u32(17).u8(1).u32(42).put<uint64_t>(123456789).b,
                        [&](Stream& s) { return ReadProjectInfo(info, s); }));
    EXPECT_EQ(info.infoValue, 42u);
    EXPECT_EQ(info.time, 123456789u);

    // A broken frame fails.
    EXPECT_FALSE(ReadAll(Bytes().u32(30).u8(1).b, [&](Stream& s) { return ReadProjectInfo(info, s); }));
}
