/*
 * Checks the byte layout, defaults and derived sizes of a recording's header, then the project
 * class that keeps the header, tail and data on disk. The image helpers build the expected bytes
 * field by field, so the library's writer is compared with a separately stated layout and its
 * reader is fed images that can be cut or altered. SampleHeader supplies a header with values set
 * across its records, for both the block tests and the recorder tests. The recorder tests work in
 * a temporary folder and follow one order: save the header, open the project, open the data, read
 * it in sequence, close.
 */
#include "AnalyserTestSupport.h"

#include "analyser/AnalyserTime.h"
#include "analyser/ChannelSetup.h"
#include "analyser/project/ProjectRecorder.h"
#include "analyser/project/RecordHeader.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace k220;
using namespace analysertest;

namespace {

// The leading 34 is the block's length and counts its own four bytes: 4 + 4 + 1 + 4 + 4 + 4 gives
// 21 bytes before the flags, then 8 flag bytes, 1 and 4. The tests below cut and patch this image
// by those offsets, so a changed field order changes them too.
QByteArray AcquisitionImage(const RecordAcquisition& a) {
    Bytes b;
    b.u32(34).u32(a.sampleRate).u8(a.acquisitionFlag).u32(a.dynamicChannelCount).u32(a.dcChannelCount);
    b.u32(a.speedChannelCount);
    for (uint8_t f : a.dynamicEnabled)
        b.u8(f);
    for (uint8_t f : a.dcEnabled)
        b.u8(f);
    return b.u8(a.speedGroupEnabled).u32(a.acquisitionValue).b;
}

// The length 29 includes itself: seven four-byte values and one flag byte.
QByteArray SpeedImage(const RecordSpeedInfo& s) {
    return Bytes()
        .u32(29)
        .f32(s.speedHz)
        .u32(s.code1)
        .f32(s.factor)
        .u8(s.flag)
        .f32(s.value2)
        .u32(s.code2)
        .u32(s.code3)
        .b;
}

// The channel setup block from its table; the nested channel blocks through their own writers.
QByteArray ChannelSetupImage(const RecordChannelSetup& c) {
    Bytes content;
    content.raw(AcquisitionImage(c.acquisition))
        .u32(c.setupCode)
        .u32(c.groupsPerBlock)
        .u32(c.blockHeaderSize);
    content.u32(c.setupValue).put(c.startTime);
    for (uint32_t n : c.channelNumbers)
        content.u32(n);
    // These nested blocks come from the library's own writers, so comparing images proves their
    // place and order inside the setup, not their inner layout.
    for (const ChannelSetup& ch : c.dynamicChannels)
        content.raw(WriteToBytes([&](Stream& s) { return WriteChannelSetup(ch, s); }));
    for (const DcChannelSetup& ch : c.dcChannels)
        content.raw(WriteToBytes([&](Stream& s) { return WriteDcChannelSetup(ch, s); }));
    content.raw(WriteToBytes([&](Stream& s) { return WriteProcessingOptions(c.processing, s); }));
    for (float f : c.channelFactors)
        content.f32(f);
    content.f32(c.factorA).f32(c.factorB).i32(c.timeZoneBias);
    return Bytes().block(content.b).b;
}

QByteArray HeaderImage(const RecordHeader& h) {
    return Bytes()
        .block(Bytes()
                   .raw(AcquisitionImage(h.acquisition))
                   .raw(ChannelSetupImage(h.channelSetup))
                   .raw(SpeedImage(h.speedInfo1))
                   .raw(SpeedImage(h.speedInfo2))
                   .b)
        .b;
}

RecordHeader SampleHeader() {
    RecordHeader h;
    // The defaults have to come first, because the assignments below change only some fields and
    // the rest must hold known values.
    InitRecordHeader(h);
    h.acquisition.sampleRate = 32768;
    h.acquisition.dynamicEnabled[2] = 1;
    h.acquisition.dcEnabled[1] = 1;
    h.acquisition.acquisitionValue = 77;
    h.channelSetup.acquisition.dynamicEnabled[1] = 1;
    h.channelSetup.groupsPerBlock = 512;
    h.channelSetup.startTime = FromCalendar(2024, 3, 5, 10, 20, 30, 0);
    h.channelSetup.channelNumbers[3] = 9;
    std::strcpy(h.channelSetup.dynamicChannels[1].name, "drive end");
    h.channelSetup.dcChannels[1].gain = 2.5f;
    h.channelSetup.channelFactors[2] = 0.5f;
    h.channelSetup.timeZoneBias = -60;
    h.speedInfo1.speedHz = 24.75f;
    h.speedInfo2.code3 = 5;
    return h;
}

// ASSERT_TRUE needs a function returning void and leaves only this helper, so after a failed open
// the calling test still runs on. The QFile destructor closes the file, so its bytes are on disk
// before the caller opens the project.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

TEST(RecordHeader, BlockImagesOfEveryRecord) {
    RecordHeader h = SampleHeader();
    h.acquisition.dynamicChannelCount = 2; // the writer stores 4, 4 and 1
    // The writer changes the channel counts in h itself, so the expected image may only be built
    // after this call; built before, it would still hold the count 2.
    const QByteArray written = WriteToBytes([&](Stream& s) { return WriteRecordHeader(h, s); });
    EXPECT_EQ(h.acquisition.dynamicChannelCount, 4u);
    EXPECT_EQ(h.acquisition.speedChannelCount, 1u);
    const QByteArray expected = HeaderImage(h);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(AcquisitionImage(h.acquisition).size(), 34);
    EXPECT_EQ(SpeedImage(h.speedInfo1).size(), 29);
    uint32_t channelLengths = ProcessingOptionsBlockLength();
    for (const ChannelSetup& c : h.channelSetup.dynamicChannels)
        channelLengths += ChannelSetupBlockLength(c);
    for (const DcChannelSetup& c : h.channelSetup.dcChannels)
        channelLengths += DcChannelSetupBlockLength(c);
    // The fixed 106 bytes are the block's length prefix, the 34-byte acquisition and the setup's
    // own plain fields; the nested blocks vary and are added through their length functions.
    EXPECT_EQ(RecordChannelSetupSize(h.channelSetup), 106 + channelLengths);
    uint32_t length = 0;
    std::memcpy(&length, written.constData(), 4);
    // The sum is 4 for the header's own prefix, 34 for the acquisition, 106 for the fixed part of
    // the channel setup and twice 29 for the speed records, which makes 202.
    EXPECT_EQ(length, 202 + channelLengths);

    RecordHeader back;
    ASSERT_TRUE(ReadAll(written, [&](Stream& s) { return ReadRecordHeader(back, s); }));
    EXPECT_TRUE(RecordAcquisitionEqual(back.acquisition, h.acquisition));
    EXPECT_TRUE(RecordAcquisitionEqual(back.channelSetup.acquisition, h.channelSetup.acquisition));
    EXPECT_TRUE(RecordSpeedInfoEqual(back.speedInfo1, h.speedInfo1));
    EXPECT_TRUE(RecordSpeedInfoEqual(back.speedInfo2, h.speedInfo2));
    EXPECT_EQ(back.channelSetup.startTime, h.channelSetup.startTime);
    EXPECT_STREQ(back.channelSetup.dynamicChannels[1].name, "drive end");
    EXPECT_EQ(back.channelSetup.dcChannels[1].gain, 2.5f);
    EXPECT_EQ(back.channelSetup.channelNumbers[3], 9u);
    EXPECT_EQ(back.channelSetup.timeZoneBias, -60);
    // Writing the reread header again also covers the fields that are not compared one by one
    // above.
    EXPECT_EQ(WriteToBytes([&](Stream& s) { return WriteRecordHeader(back, s); }), written);
}

TEST(RecordHeader, ShortBlocksKeepTheirDefaults) {
    // A header of length 38 holds the acquisition only.
    RecordAcquisition a;
    a.sampleRate = 1000;
    RecordHeader h;
    ASSERT_TRUE(
        ReadAll(Bytes().block(AcquisitionImage(a)).b, [&](Stream& s) { return ReadRecordHeader(h, s); }));
    EXPECT_EQ(h.acquisition.sampleRate, 1000u);
    EXPECT_EQ(h.acquisition.speedGroupEnabled, 0); // the block's own acquisition holds it
    // The fields absent from the block must hold defaults after reading; the default start time is
    // the fixed program start, so it can be compared exactly.
    EXPECT_EQ(h.channelSetup.startTime, ProgramStartTime());
    EXPECT_EQ(h.channelSetup.groupsPerBlock, 1024u);
    EXPECT_TRUE(RecordSpeedInfoEqual(h.speedInfo1, RecordSpeedInfo{}));
    EXPECT_EQ(h.speedInfo2.factor, 1.0f);

    // An older acquisition ending after dcEnabled.
    a.speedGroupEnabled = 1, a.acquisitionValue = 9;
    // Cutting at 29 drops the last five bytes, the speed group flag and the acquisition value.
    // Both were set to non-zero values just before, so the zeros read below can only be defaults.
    // The length byte is lowered to match, as the prefix must describe the shortened block.
    QByteArray older = AcquisitionImage(a).left(29);
    older[0] = 29;
    RecordAcquisition read;
    ASSERT_TRUE(ReadAll(older, [&](Stream& s) { return ReadRecordAcquisition(read, s); }));
    EXPECT_EQ(read.speedGroupEnabled, 0);
    EXPECT_EQ(read.acquisitionValue, 0u);
    EXPECT_EQ(read.sampleRate, 1000u);

    // Flags above 1 read as 1; a NaN speed never equals.
    QByteArray flags = AcquisitionImage(a);
    // Offset 21 is the first dynamic channel flag, directly after the length, the sample rate, the
    // flag byte and the three counts.
    flags[21] = 7;
    ASSERT_TRUE(ReadAll(flags, [&](Stream& s) { return ReadRecordAcquisition(read, s); }));
    EXPECT_EQ(read.dynamicEnabled[0], 1);
    RecordSpeedInfo nan;
    nan.speedHz = std::nanf("");
    EXPECT_FALSE(RecordSpeedInfoEqual(nan, nan));

    // Defaults: the header's acquisition records the speed group, the channel setup's not.
    RecordHeader fresh;
    InitRecordHeader(fresh);
    EXPECT_EQ(fresh.acquisition.speedGroupEnabled, 1);
    EXPECT_EQ(fresh.channelSetup.acquisition.speedGroupEnabled, 0);
    RecordChannelSetup now;
    InitRecordChannelSetup(now);
    // InitRecordChannelSetup takes a start time of its own, which can only be bounded from below,
    // unlike the default setup's program start time.
    EXPECT_GE(platform::FileTimeToTicks(now.startTime), platform::FileTimeToTicks(ProgramStartTime()));
}

TEST(RecordHeader, DerivedValuesAndPreviewLength) {
    RecordChannelSetup c = DefaultRecordChannelSetup();
    c.acquisition.dynamicEnabled[0] = 1, c.acquisition.dynamicEnabled[2] = 1;
    // Each group takes 24 bytes per enabled dynamic channel plus one more byte: (2 x 24 + 1) x
    // 1024 + 16 for the block header = 50192.
    EXPECT_EQ(DataBlockSize(c), 50192u);
    EXPECT_EQ(DataBlockDuration(c), 1250000u);
    // A zero sample rate must yield a zero duration instead of a division by zero.
    c.acquisition.sampleRate = 0;
    EXPECT_EQ(DataBlockDuration(c), 0u);
    EXPECT_FALSE(IsDynamicChannelEnabled(c, 4));
    EXPECT_TRUE(IsDynamicChannelEnabled(c, 2));
    // With both fields at their 32-bit maximum the size is 50 x 0xFFFFFFFF, so the arithmetic has
    // to be done in 64 bits or it would wrap.
    c.groupsPerBlock = 0xFFFFFFFFu;
    c.blockHeaderSize = 0xFFFFFFFFu;
    EXPECT_EQ(DataBlockSize(c), 49ull * 0xFFFFFFFFull + 0xFFFFFFFFull);

    // One dynamic, one DC and the speed channel: 16 bytes a point.
    RecordChannelSetup p = DefaultRecordChannelSetup();
    p.acquisition.dcEnabled[3] = 1, p.acquisition.speedGroupEnabled = 1;
    EXPECT_EQ(PreviewPointSize(p), 16u);
    // A valid preview is a whole number of points: 160 bytes are ten points of 16, while 150 leave
    // six bytes over.
    EXPECT_TRUE(IsPreviewLengthValid(p, 160));
    EXPECT_FALSE(IsPreviewLengthValid(p, 150));
    p.acquisition.dynamicEnabled[0] = 0, p.acquisition.dcEnabled[3] = 0, p.acquisition.speedGroupEnabled = 0;
    // With no channel enabled a point has no size, so the length check cannot divide by it and
    // accepts the empty preview alone.
    EXPECT_EQ(PreviewPointSize(p), 0u);
    EXPECT_TRUE(IsPreviewLengthValid(p, 0));
    EXPECT_FALSE(IsPreviewLengthValid(p, 16));
}

TEST(ProjectRecorder, OpenSaveAndStreamTheData) {
    QTemporaryDir dir;
    ProjectRecorder project;
    EXPECT_EQ(project.SaveHeader(), 18);
    project.folder = dir.path();
    project.name = "rec1";
    project.header = SampleHeader();
    // Saving also creates the project's folder, which the files written further down rely on.
    ASSERT_EQ(project.SaveHeader(), 0);
    const QString folder = dir.filePath("rec1");
    QFile saved(folder + "/header");
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), Bytes().u32(5).raw(HeaderImage(project.header)).b);

    // Without a tail: all zero.
    ProjectRecorder opened;
    ASSERT_EQ(opened.Open(dir.path(), "rec1"), 0);
    EXPECT_TRUE(opened.isOpen);
    EXPECT_EQ(opened.header.speedInfo1.speedHz, 24.75f);
    for (uint8_t f : opened.tail.tailFlags)
        EXPECT_EQ(f, 0);
    Bytes tail;
    // The tail block is 29 bytes long with its prefix: 4 + 1 + 24 flags.
    tail.u32(29).u8(1);
    for (int i = 0; i < 24; ++i)
        tail.u8(i % 3);
    WriteFile(folder + "/tail", tail.b);
    ASSERT_EQ(opened.Open(dir.path(), "rec1"), 0);
    EXPECT_EQ(opened.tail.tailFlag, 1);
    // Flag 23 was written as 23 % 3 = 2 and must come back as 1; flag 22 was written as 1.
    EXPECT_EQ(opened.tail.tailFlags[23], 1);
    EXPECT_EQ(opened.tail.tailFlags[22], 1); // 2 reads as 1

    // The data: blocks found by their "KQX" marker, as the callers read them.
    RecordChannelSetup& c = opened.header.channelSetup;
    c.acquisition = RecordAcquisition{};
    c.groupsPerBlock = 4;
    const uint64_t blockSize = DataBlockSize(c); // (24 + 1) x 4 + 16
    ASSERT_EQ(blockSize, 116u);
    // Two stray bytes before the first block make the search below skip data that belongs to no
    // marker.
    QByteArray data("zz");
    for (int block = 0; block < 2; ++block) {
        QByteArray b = QByteArray("KQX") + QByteArray(13, char(block)) +
                       QByteArray(int(blockSize) - 16, char('a' + block));
        data.append(b);
    }
    WriteFile(folder + "/data", data);
    ASSERT_EQ(opened.OpenData(), 0);
    for (int block = 0; block < 2; ++block) {
        int matched = 0;
        while (matched < 3) {
            char ch = 0;
            ASSERT_EQ(opened.ReadData(&ch, 1), 0);
            // After a mismatch a K may already begin the next marker, so it counts as one matched
            // character. No other restart is needed because K occurs only at the marker's start.
            matched = ch == "KQX"[matched] ? matched + 1 : (ch == 'K' ? 1 : 0);
        }
        char header[13];
        ASSERT_EQ(opened.ReadData(header, 13), 0);
        EXPECT_EQ(header[12], char(block));
        QByteArray samples(int(blockSize) - 16, '\0');
        // Read continues at the position ReadData left, so marker, header and samples must be
        // taken in this order.
        ASSERT_EQ(opened.Read(samples.data(), uint32_t(samples.size())), 0);
        EXPECT_EQ(samples, QByteArray(samples.size(), char('a' + block)));
    }
    char extra = 0;
    // The loop has consumed all 2 + 2 x 116 = 234 bytes, so one more byte is already past the end.
    EXPECT_EQ(opened.ReadData(&extra, 1), StreamErrorEndOfData);
    opened.Close();
    EXPECT_FALSE(opened.isOpen);
    EXPECT_EQ(opened.OpenData(), 13);
}

TEST(ProjectRecorder, FailuresLeaveTheProjectClosed) {
    QTemporaryDir dir;
    ProjectRecorder project;
    EXPECT_EQ(project.Open(dir.path(), "none"), StreamErrorOpen);
    WriteFile(dir.filePath("plain"), "x");
    // The name exists here but is a plain file, which gives a different code from a name that does
    // not exist.
    EXPECT_EQ(project.Open(dir.path(), "plain"), 4);
    ASSERT_TRUE(QDir(dir.path()).mkdir("v4"));
    RecordHeader h = SampleHeader();
    // The header block is complete, so the version number 4 alone causes the refusal.
    WriteFile(dir.filePath("v4/header"), Bytes().u32(4).raw(HeaderImage(h)).b);
    EXPECT_EQ(project.Open(dir.path(), "v4"), 3);
    EXPECT_FALSE(project.isOpen);
    EXPECT_TRUE(project.name.isEmpty());
    // A header cut inside the channel setup.
    WriteFile(dir.filePath("v4/header"), Bytes().u32(5).raw(HeaderImage(h).left(100)).b);
    // The first 100 bytes end 62 bytes into the channel setup, while the length prefixes still
    // announce the full blocks. Only failure is required here, not a particular code.
    EXPECT_NE(project.Open(dir.path(), "v4"), 0);
    EXPECT_FALSE(project.isOpen);
}
