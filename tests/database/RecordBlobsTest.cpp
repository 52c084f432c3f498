// The record header and preview blobs: the header behind its version word, the preview split
// into channels, and the SQLite back-end reading both from stored recorder records.
#include "database/RecordBlobs.h"

#include "database/RecorderRecordFixture.h"
#include "database/TracedSqliteDb.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace recordtest;

namespace {

// The version word written by hand, then the header through the analyser library's writer.
QByteArray HeaderBlob(uint32_t version, k220::RecordHeader header) {
    // The 64 spare bytes give the writer room beyond the computed size; the array is cut to what
    // was really written at the end.
    QByteArray bytes(int(k220::RecordHeaderSize(header)) + 4 + 64, '\0');
    std::memcpy(bytes.data(), &version, 4);
    k220::StreamMem stream;
    // The stream starts behind the version word, so its position counts header bytes only and the
    // 4 is added back for the length of the blob.
    EXPECT_TRUE(stream.Attach(bytes.data() + 4, uint32_t(bytes.size() - 4)));
    EXPECT_TRUE(k220::WriteRecordHeader(header, stream));
    const qsizetype used = 4 + qsizetype(stream.Tell());
    stream.Detach();
    bytes.truncate(used);
    return bytes;
}

int ParseBlob(const QByteArray& blob, k220::RecordHeader& out) {
    return ParseRecordHeaderBlob(reinterpret_cast<const uint8_t*>(blob.constData()), int(blob.size()), &out);
}

// The decoder takes the length in bytes, not in floats.
int Decode(const k220::RecordHeader& header, const QByteArray& blob, RecordPreview& preview) {
    return DecodeRecordPreview(&header, reinterpret_cast<const float*>(blob.constData()),
                               uint32_t(blob.size()), &preview);
}

// The interval as the stored values give it, in whole 100 ns.
double IntervalOf(uint32_t groups, uint32_t rate) {
    // The product with 10000000 is formed in 64 bits and the integer division drops any part below
    // 100 ns. For 1024 groups at rate 51200 this is 8192 * 10000000 / 51200 = 1600000, thus 0.16
    // s. The rate must not be 0.
    return double(uint64_t(uint32_t(groups * 8u)) * 10000000u / rate) / 10000000.0;
}

} // namespace

TEST(RecordBlobs, HeaderBlobReadsBackOnlyBehindVersionFive) {
    k220::RecordHeader header = MakeHeader({1, 0, 1, 0}, {0, 1, 0, 0}, 1, 512, 25600);
    // The gain 0.25 and the offset -1.5 are exact as floats and differ between the channels set
    // here, so the comparisons after the round trip can be exact.
    header.channelSetup.dcChannels[2].gain = 0.25f;
    header.channelSetup.dcChannels[2].offset = -1.5f;
    header.channelSetup.dcChannels[2].unit = k220::UnitVolt;
    header.channelSetup.dynamicChannels[1].unit = k220::UnitMPerS2;

    k220::RecordHeader back;
    ASSERT_EQ(ParseBlob(HeaderBlob(5, header), back), 1);
    const k220::RecordChannelSetup& s = back.channelSetup;
    EXPECT_TRUE(k220::RecordAcquisitionEqual(s.acquisition, header.channelSetup.acquisition));
    EXPECT_EQ(s.groupsPerBlock, 512u);
    EXPECT_EQ(s.acquisition.sampleRate, 25600u);
    EXPECT_EQ(s.dcChannels[2].gain, 0.25f);
    EXPECT_EQ(s.dcChannels[2].offset, -1.5f);
    EXPECT_TRUE(k220::UnitsEqual(s.dcChannels[2].unit, k220::UnitVolt));
    EXPECT_TRUE(k220::UnitsEqual(s.dynamicChannels[1].unit, k220::UnitMPerS2));

    // The neighbours on both sides of 5 are refused, so the check is for equality and not for a
    // least version.
    for (uint32_t version : {4u, 6u})
        EXPECT_EQ(ParseBlob(HeaderBlob(version, header), back), 0) << version;
    EXPECT_EQ(ParseRecordHeaderBlob(nullptr, 100, &back), 0);
    const QByteArray blob = HeaderBlob(5, header);
    EXPECT_EQ(ParseRecordHeaderBlob(reinterpret_cast<const uint8_t*>(blob.constData()), 0, &back), 0);
    EXPECT_EQ(
        ParseRecordHeaderBlob(reinterpret_cast<const uint8_t*>(blob.constData()), int(blob.size()), nullptr),
        0);
    // The version alone: the reader runs on an empty stream, and its answer is the result.
    k220::StreamMem empty;
    // One byte is attached and read away, which leaves a stream with nothing more to give. The
    // expected result is taken from the reader itself instead of being fixed here.
    uint8_t none = 0;
    empty.Attach(&none, 1);
    empty.Read(&none, 1);
    k220::RecordHeader reference;
    const int expected = k220::ReadRecorderHeader(reference, empty) ? 1 : 0;
    EXPECT_EQ(ParseBlob(blob.left(4), back), expected);
    // A blob cut inside the header fails.
    EXPECT_EQ(ParseBlob(blob.left(blob.size() / 2), back), 0);
}

// Rows of speed, analog 0 and 2, pair 1, laid out by hand: 20 bytes a row.
TEST(RecordBlobs, PreviewRowsSplitIntoChannelsAndCalibrate) {
    // With 64 groups at rate 25600 a row stands for 8 * 64 / 25600 = 0.02 s.
    k220::RecordHeader header = MakeHeader({1, 0, 1, 0}, {0, 1, 0, 0}, 1, 64, 25600);
    header.channelSetup.dcChannels[0].gain = 0.1f;
    header.channelSetup.dcChannels[0].offset = 0.5f;
    header.channelSetup.dcChannels[0].unit = k220::UnitVolt;
    header.channelSetup.dcChannels[2].unit = k220::UnitCelsius;
    header.channelSetup.dynamicChannels[1].unit = k220::UnitMPerS2;
    std::vector<float> rows;
    for (int r = 0; r < 10; ++r) {
        rows.push_back(float(10 + r));        // speed
        // The value equals the offset 0.5 in every row but the fourth, so calibration gives 0
        // there and 2 at one place only.
        rows.push_back(r == 3 ? 0.7f : 0.5f); // analog 0
        rows.push_back(float(-r));            // analog 2
        rows.push_back(float(-3 - r));        // pair 1 low
        rows.push_back(float(5 + r));         // pair 1 high
    }
    const QByteArray blob = FloatBytes(rows);
    // Ten rows of five floats with four bytes each.
    ASSERT_EQ(blob.size(), 200);
    RecordPreview preview;
    ASSERT_EQ(Decode(header, blob, preview), 1);
    ASSERT_EQ(preview.speed.size(), 1u);
    ASSERT_EQ(preview.analog.size(), 2u);
    ASSERT_EQ(preview.pair.size(), 1u);
    const double interval = 8.0 * 64 / 25600;
    EXPECT_DOUBLE_EQ(interval, 0.02);

    // Speed is passed on as stored, row 4 holding 10 + 4 = 14, and it comes in Hz although the
    // test sets no unit for it.
    const RecordPreviewChannel& speed = *preview.speed[0];
    EXPECT_EQ(speed.channel, 0);
    EXPECT_EQ(speed.count, 10);
    EXPECT_TRUE(k220::UnitsEqual(speed.unit, k220::UnitHz));
    EXPECT_DOUBLE_EQ(speed.interval, interval);
    EXPECT_EQ(speed.values[4], 14.f);
    EXPECT_EQ(speed.minimum, 10.f);
    EXPECT_EQ(speed.maximum, 19.f);

    const RecordPreviewChannel& a0 = *preview.analog[0];
    EXPECT_EQ(a0.channel, 0);
    EXPECT_FLOAT_EQ(a0.values[3], 2.0f); // (0.7 - 0.5) / 0.1
    EXPECT_FLOAT_EQ(a0.values[0], 0.0f);
    EXPECT_FLOAT_EQ(a0.maximum, 2.0f);
    EXPECT_FLOAT_EQ(a0.minimum, 0.0f);
    EXPECT_TRUE(k220::UnitsEqual(a0.unit, k220::UnitVolt));
    // The list holds enabled channels only, so analog 2 sits at index 1 and its original number is
    // kept in the channel field. No gain or offset was set for it, and its values are expected
    // unchanged.
    const RecordPreviewChannel& a2 = *preview.analog[1];
    EXPECT_EQ(a2.channel, 2);
    EXPECT_EQ(a2.values[9], -9.f);
    EXPECT_TRUE(k220::UnitsEqual(a2.unit, k220::UnitCelsius));

    const RecordPreviewChannel& p1 = *preview.pair[0];
    EXPECT_EQ(p1.channel, 1);
    // For a pair the count is in rows, while the values hold two floats a row, low then high. Ten
    // rows make 20 values, and index 19 is the high value of the last row, 5 + 9 = 14.
    EXPECT_EQ(p1.count, 10);
    EXPECT_EQ(p1.values[0], -3.f);
    EXPECT_EQ(p1.values[1], 5.f);
    EXPECT_EQ(p1.values[19], 14.f);
    // The low values fall from -3 to -3 - 9 = -12, so the range of a pair spans both of its
    // columns.
    EXPECT_EQ(p1.minimum, -12.f);
    EXPECT_EQ(p1.maximum, 14.f);
    EXPECT_TRUE(k220::UnitsEqual(p1.unit, k220::UnitMPerS2));

    // A blob that is not whole rows, and a header with no channel, empty the lists.
    EXPECT_EQ(Decode(header, blob + QByteArray(10, '\0'), preview), 0);
    // The 210 bytes leave 10 over after ten rows of 20. The failed call also has to drop the
    // channels that the earlier decode filled in.
    EXPECT_TRUE(preview.speed.empty() && preview.analog.empty() && preview.pair.empty());
    // Decoding again fills the lists, so that the next check can see them being emptied.
    ASSERT_EQ(Decode(header, blob, preview), 1);
    EXPECT_EQ(Decode(MakeHeader({0, 0, 0, 0}, {0, 0, 0, 0}, 0), blob, preview), 0);
    EXPECT_TRUE(preview.speed.empty() && preview.analog.empty() && preview.pair.empty());
    // Missing arguments leave the preview as it was.
    ASSERT_EQ(Decode(header, blob, preview), 1);
    // The null check comes before the lists are cleared, unlike the two failures above.
    EXPECT_EQ(DecodeRecordPreview(&header, nullptr, 200, &preview), 0);
    EXPECT_EQ(preview.pair.size(), 1u);
    // Rate 0 gives the interval 0.
    ASSERT_EQ(Decode(MakeHeader({1, 0, 1, 0}, {0, 1, 0, 0}, 1, 64, 0), blob, preview), 1);
    // A rate of 0 does not make the decode fail; the interval must be settled without dividing by
    // it.
    EXPECT_EQ(preview.speed[0]->interval, 0.0);
}

TEST(RecordBlobs, PairRowsAndSpeedCountOfTwo) {
    k220::RecordHeader header = MakeHeader({0, 0, 0, 0}, {1, 0, 0, 0}, 1);
    // A row keeps one speed column whatever this count says: 3 floats make 12 bytes, and the 24
    // bytes below are two rows. With two speed columns a row would take 16 bytes and the blob
    // would not divide into whole rows.
    header.channelSetup.acquisition.speedChannelCount = 2; // still only the first one
    // With the counts of the writer both values of a pair count for its range.
    const QByteArray blob = FloatBytes({30.f, 1.f, -3.f, 31.f, 2.f, 5.f});
    RecordPreview preview;
    ASSERT_EQ(Decode(header, blob, preview), 1);
    ASSERT_EQ(preview.speed.size(), 1u);
    ASSERT_EQ(preview.pair.size(), 1u);
    const RecordPreviewChannel& p = *preview.pair[0];
    EXPECT_EQ(p.count, 2);
    // The minimum -3 stands in the second place of the first row, where the high value normally
    // goes. The range therefore cannot be taken from the first value for the minimum and the
    // second for the maximum.
    EXPECT_EQ(p.minimum, -3.f);
    EXPECT_EQ(p.maximum, 5.f);
    EXPECT_EQ(std::vector<float>(p.values.get(), p.values.get() + 4),
              (std::vector<float>{1.f, -3.f, 2.f, 5.f}));
}

// Records written by the recorder project writer and stored through the record rows.
TEST(RecordBlobs, SqliteBackEndReadsStoredHeaderAndPreview) {
    RecordPlant plant;
    // Two analog channels and one pair without speed make a row of four floats. Row r holds r, 2r,
    // -r and r + 1, so each expected value below can be worked out from its row.
    k220::RecordHeader header = MakeHeader({1, 1, 0, 0}, {0, 0, 1, 0}, 0, 1024, 51200);
    header.channelSetup.dcChannels[1].unit = k220::UnitVolt;
    header.channelSetup.dynamicChannels[2].unit = k220::UnitMmPerS;
    std::vector<float> rows;
    for (int r = 0; r < 100; ++r)
        rows.insert(rows.end(), {float(r), float(2 * r), float(-r), float(r + 1)});
    const int32_t id = StoreRecordWithPreview(plant, plant.cell, Time(2024, 3, 4, 5, 6, 7, 8), header,
                                              QByteArray(64, 'd'), FloatBytes(rows));
    ASSERT_GT(id, 0);
    // Six bytes are no whole number of 16-byte rows, so this preview is stored but cannot be
    // decoded.
    const int32_t broken = StoreRecordWithPreview(plant, plant.cell, Time(2024, 3, 4, 5, 6, 8, 0), header,
                                                  QByteArray(64, 'd'), QByteArray(6, 'x'));

    // The writing object is closed and dropped first. Reading through a new one shows that header
    // and preview come from the file and not from anything kept in memory.
    EXPECT_TRUE(plant.db->CloseDatabase());
    plant.db.reset();
    auto db = std::make_unique<dbtest::TracedSqliteDb>(nullptr);
    ASSERT_TRUE(db->SetDatabaseFile(plant.path));
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));

    k220::RecordHeader back;
    ASSERT_TRUE(db->ReadRecordHeader(id, back));
    EXPECT_TRUE(k220::RecordAcquisitionEqual(back.channelSetup.acquisition, header.channelSetup.acquisition));
    // Just two records were stored, so this id belongs to none of them and the read has to fail.
    EXPECT_FALSE(db->ReadRecordHeader(id + 100, back));

    RecordPreview preview;
    ASSERT_TRUE(db->ReadRecordPreview(id, preview));
    ASSERT_EQ(preview.analog.size(), 2u);
    ASSERT_EQ(preview.pair.size(), 1u);
    EXPECT_TRUE(preview.speed.empty());
    EXPECT_EQ(preview.analog[0]->count, 100);
    EXPECT_EQ(preview.pair[0]->count, 100);
    EXPECT_EQ(preview.pair[0]->channel, 2);
    // Index 199 is the high value of row 99, 99 + 1 = 100. Analog 1 gives 2 * 50 = 100 at row 50
    // and 2 * 99 = 198 as its maximum.
    EXPECT_EQ(preview.pair[0]->values[199], 100.f);
    EXPECT_EQ(preview.analog[1]->values[50], 100.f);
    EXPECT_EQ(preview.analog[1]->maximum, 198.f);
    EXPECT_EQ(preview.pair[0]->minimum, -99.f);
    EXPECT_EQ(preview.pair[0]->maximum, 100.f);
    EXPECT_DOUBLE_EQ(preview.analog[0]->interval, IntervalOf(1024, 51200));
    // The plain number backs up the helper above, which works the interval out by a formula of its
    // own.
    EXPECT_DOUBLE_EQ(preview.analog[0]->interval, 0.16);
    EXPECT_TRUE(k220::UnitsEqual(preview.analog[1]->unit, k220::UnitVolt));
    EXPECT_TRUE(k220::UnitsEqual(preview.pair[0]->unit, k220::UnitMmPerS));

    // The same objects as the blob functions give.
    RecordPreview direct;
    ASSERT_EQ(Decode(header, FloatBytes(rows), direct), 1);
    for (size_t i = 0; i < 2; ++i)
        EXPECT_EQ(std::vector<float>(direct.analog[i]->values.get(), direct.analog[i]->values.get() + 100),
                  std::vector<float>(preview.analog[i]->values.get(), preview.analog[i]->values.get() + 100));

    // A preview that does not decode is still read: success with empty lists.
    RecordPreview none;
    EXPECT_TRUE(db->ReadRecordPreview(broken, none));
    EXPECT_TRUE(none.analog.empty() && none.pair.empty());
    // A record that does not exist is a failure, in contrast to one whose preview is unusable.
    EXPECT_FALSE(db->ReadRecordPreview(id + 100, none));
}
