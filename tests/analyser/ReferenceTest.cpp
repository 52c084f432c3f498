/*
 * Checks the file that keeps numbered reference values and spectra, and the reading and writing of
 * the single records. A reference file starts with the 8-byte position of its index, followed by
 * the records in the order they were added and then by the index, which gives the offset for each
 * number. Add and Find hand out a stream placed at a node, and the record functions then write or
 * read there. Expected images are built by hand and compared byte for byte, and further tests
 * cover stored floats against doubles, optional setups, and counts that exceed the data.
 */
#include "AnalyserTestSupport.h"

#include "analyser/ChannelSetup.h"
#include "analyser/project/Reference.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace k220;
using namespace analysertest;
using testsupport::ReadBytes;
using testsupport::TempFolder;
using testsupport::WriteBytes;

namespace {

// Splits a 64-bit time into the two halves of a FILETIME. The small times used here, such as 1005,
// fit in the low half and leave the high one 0.
FILETIME Time(uint64_t ticks) {
    FILETIME t;
    t.dwLowDateTime = static_cast<uint32_t>(ticks);
    t.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return t;
}

// The 131-byte reference header of the table: times at 4 and 12, flags at 29 to 31, the value
// at 41, the count at 53, the 1 at 127.
QByteArray ReferenceHeaderImage(uint64_t time, double headerValue, uint32_t count, uint8_t hasParams = 1,
                       uint8_t channel1 = 0, uint8_t channel2 = 0) {
    Bytes b;
    b.zeros(4).put(time).put(time).zeros(9).u8(hasParams).u8(channel1).u8(channel2).zeros(9);
    b.f64(headerValue).zeros(4).u32(count).zeros(70).i32(1);
    EXPECT_EQ(b.size(), 131);
    return b.b;
}

QByteArray ParamsImage(const MeasParams& params) {
    return WriteToBytes([&](Stream& s) { return WriteMeasParams(params, s); });
}

// A spectrum with a chosen number of lines, which is also the number of values its reference
// holds: 400 lines give 400 values.
MeasParams ReferenceSpectrumParams(int32_t lines) {
    MeasParams p = DefaultSpectrumDefinition();
    p.Set(GetMeasDefinitionLayout(4)->lines.offset, lines);
    return p;
}

// Default parameters with only the data type changed, for the cases where the type decides which
// channel blocks can be read.
MeasParams TypeParams(int32_t type) {
    MeasParams p = DefaultMeasDefinition();
    p.SetDataType(type);
    return p;
}

} // namespace

TEST(Reference, FileOfThreeNodesAndItsIndex) {
    TempFolder dir;
    const QString path = dir.file(QStringLiteral("references"));
    const MeasParams params = DefaultMeasDefinition();
    ASSERT_EQ(ReferenceValueCount(params), 1u);
    {
        ReferenceFile file;
        ASSERT_TRUE(file.Create(path));
        // Added out of order on purpose: the records keep this order in the file, while the index
        // is sorted by number.
        for (const uint32_t number : {5u, 2u, 9u}) {
            Stream* out = nullptr;
            ASSERT_TRUE(file.Add(number, out));
            ASSERT_TRUE(WriteReferenceValue(*out, number * 1.5, Time(1000 + number), 25.0, &params));
        }
        Stream* out = nullptr;
        // A number already taken is refused, and after Finish has written the index and closed the
        // file no more nodes can be added.
        EXPECT_FALSE(file.Add(5, out));
        ASSERT_TRUE(file.Finish());
        EXPECT_FALSE(file.IsOpen());
        EXPECT_FALSE(file.Add(7, out));
    }
    const QByteArray block = ParamsImage(params);
    Bytes records;
    for (const uint32_t number : {5u, 2u, 9u})
        records.raw(ReferenceHeaderImage(1000 + number, 25.0, 1)).raw(block).f64(number * 1.5);
    const int64_t recordSize = 131 + block.size() + 8;
    // The index starts after the leading 8 bytes and the three records, and the file begins with
    // this position.
    const int64_t indexPosition = 8 + records.size();
    Bytes expected;
    expected.put(indexPosition).raw(records.b);
    // Entries of 12 bytes, a 4-byte number and an 8-byte offset, in rising order of number. Number
    // 2 was added second, so it comes first here but points one record past the start at 8.
    expected.u32(2)
        .put(int64_t{8 + recordSize})
        .u32(5)
        .put(int64_t{8})
        .u32(9)
        .put(int64_t{8 + 2 * recordSize});
    EXPECT_EQ(ReadBytes(path), expected.b);

    ReferenceFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.offsets,
              (std::map<uint32_t, int64_t>{{2, 8 + recordSize}, {5, 8}, {9, 8 + 2 * recordSize}}));
    // Looked up in an order that is neither that of the file nor that of the index, so Find has to
    // move the stream each time.
    for (const uint32_t number : {9u, 2u, 5u}) {
        Stream* in = nullptr;
        ASSERT_TRUE(file.Find(number, in));
        ReferenceValue value;
        ASSERT_TRUE(value.Read(*in, nullptr));
        EXPECT_EQ(value.value, number * 1.5);
        EXPECT_EQ(double{value.header.speed}, 25.0); // packed: copied, not bound
        EXPECT_EQ(value.header.recordTime.dwLowDateTime, 1000 + number);
        EXPECT_TRUE(MeasParamsEqual(value.params, params));
    }
    Stream* in = nullptr;
    EXPECT_FALSE(file.Find(3, in));
    file.Close();
    EXPECT_FALSE(file.Find(2, in));
    // Close ends the lookups but leaves the list of offsets in place.
    EXPECT_EQ(file.offsets.size(), 3u);
}

TEST(Reference, IndexEdgeCases) {
    TempFolder dir;
    const QString empty = dir.file(QStringLiteral("empty"));
    // The position points to the very end of the file, which is a valid index without entries.
    ASSERT_TRUE(WriteBytes(empty, Bytes().put(int64_t{8}).b));
    ReferenceFile file;
    ASSERT_TRUE(file.Open(empty));
    EXPECT_TRUE(file.offsets.empty());
    Stream* in = nullptr;
    EXPECT_FALSE(file.Find(0, in));

    // One whole entry, then five bytes of the next.
    const QString cut = dir.file(QStringLiteral("cut"));
    ASSERT_TRUE(WriteBytes(cut, Bytes().put(int64_t{8}).u32(1).put(int64_t{8}).u32(2).u8(0).b));
    // A partial entry fails the whole file, and the entry read before it is not kept.
    EXPECT_FALSE(file.Open(cut));
    EXPECT_TRUE(file.offsets.empty());

    // A later entry for the same number wins.
    const QString twice = dir.file(QStringLiteral("twice"));
    ASSERT_TRUE(WriteBytes(twice, Bytes().put(int64_t{8}).u32(1).put(int64_t{3}).u32(1).put(int64_t{5}).b));
    ASSERT_TRUE(file.Open(twice));
    EXPECT_EQ(file.offsets, (std::map<uint32_t, int64_t>{{1, 5}}));

    EXPECT_FALSE(file.Open(dir.file(QStringLiteral("missing"))));
    EXPECT_EQ(file.stream.error, StreamErrorOpen);
    const QString short4 = dir.file(QStringLiteral("short"));
    // Four bytes, too few for the 8-byte index position.
    ASSERT_TRUE(WriteBytes(short4, Bytes().u32(8).b));
    EXPECT_FALSE(file.Open(short4));
}

// In the project's file a spectrum is stored as floats and loses precision; in a file of its own
// it is stored as doubles and comes back exactly.
TEST(Reference, SpectrumAsFloatsInTheFileAndAsDoublesAlone) {
    TempFolder dir;
    const MeasParams params = ReferenceSpectrumParams(400);
    ASSERT_EQ(ReferenceValueCount(params), 400u);
    std::vector<double> values(400);
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = 0.1 * static_cast<double>(i);
    const int64_t block = ParamsImage(params).size();

    const QString path = dir.file(QStringLiteral("references"));
    {
        ReferenceFile file;
        ASSERT_TRUE(file.Create(path));
        Stream* out = nullptr;
        ASSERT_TRUE(file.Add(4, out));
        ASSERT_TRUE(WriteReferenceSpectrumFloats(*out, values, Time(7), 0.0, &params));
        ASSERT_TRUE(file.Finish());
    }
    // Index position, header, parameter block, 400 floats of 4 bytes and one index entry of 12
    // bytes.
    EXPECT_EQ(ReadBytes(path).size(), 8 + 131 + block + 1600 + 12);
    ReferenceFile file;
    ASSERT_TRUE(file.Open(path));
    Stream* in = nullptr;
    ASSERT_TRUE(file.Find(4, in));
    ReferenceSpectrum fromProject;
    ASSERT_TRUE(fromProject.ReadFromProject(*in, nullptr));
    ASSERT_EQ(fromProject.values.size(), 400u);
    // Most multiples of 0.1 change when rounded to float, so the expected value takes the same way
    // through float and back.
    for (size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(fromProject.values[i], static_cast<double>(static_cast<float>(values[i])));

    const QString own = dir.file(QStringLiteral("Ref_00004.bin"));
    {
        // The scope ends the buffered stream before the file is read back, so that nothing is
        // still waiting in its buffer.
        StreamFileBuffered out;
        ASSERT_TRUE(out.OpenWrite(own));
        ASSERT_TRUE(WriteReferenceSpectrumDoubles(out, values, Time(7), 0.0, &params));
    }
    const QByteArray bytes = ReadBytes(own);
    // A file of its own has neither index position nor index: 131 bytes, the block and 400 doubles
    // of 8 bytes.
    ASSERT_EQ(bytes.size(), 131 + block + 3200);
    EXPECT_EQ(bytes.left(131), ReferenceHeaderImage(7, 0.0, 400));
    EXPECT_EQ(std::memcmp(bytes.constData() + 131 + block, values.data(), 3200), 0);
    MemReader reader(bytes);
    ReferenceSpectrum alone;
    ASSERT_TRUE(alone.ReadFromFile(reader.s, nullptr));
    EXPECT_EQ(alone.values, values);

    // The writers take no fewer values than the parameters announce, and need parameters.
    StreamMem scratch;
    QByteArray room(8192, '\0');
    scratch.Attach(room.data(), 8192);
    EXPECT_FALSE(WriteReferenceSpectrumDoubles(scratch, std::vector<double>(399), Time(7), 0.0, &params));
    EXPECT_FALSE(WriteReferenceHeader(scratch, Time(7), 0.0, nullptr));
}

TEST(Reference, HeadersWithoutParametersAndWithChannelSetups) {
    const MeasParams params = DefaultMeasDefinition();
    const QByteArray bare = Bytes().raw(ReferenceHeaderImage(3, 0.0, 1, 0)).f64(42.0).b;
    ReferenceValue value;
    // The header announces no parameters, so the reader needs those passed as its second argument,
    // and without them it fails. When they are given, they become the value's own.
    EXPECT_FALSE(ReadAll(bare, [&](Stream& s) { return value.Read(s, nullptr); }));
    EXPECT_TRUE(ReadAll(bare, [&](Stream& s) { return value.Read(s, &params); }));
    EXPECT_EQ(value.value, 42.0);
    EXPECT_TRUE(MeasParamsEqual(value.params, params));

    // A DC measurement with one channel setup announced: the DcChannelSetup block is skipped.
    const MeasParams dc = TypeParams(15);
    ASSERT_TRUE(ReadsDcChannel(dc));
    DcChannelSetup channel;
    channel.gain = 3.0f;
    const QByteArray dcBlock = WriteToBytes([&](Stream& s) { return WriteDcChannelSetup(channel, s); });
    const QByteArray withDc =
        Bytes().raw(ReferenceHeaderImage(3, 0.0, 1, 1, 1)).raw(ParamsImage(dc)).raw(dcBlock).f64(7.5).b;
    // The value follows the channel block directly, so 7.5 comes out only if exactly the size of
    // that block was skipped.
    ASSERT_TRUE(ReadAll(withDc, [&](Stream& s) { return value.Read(s, nullptr); }));
    EXPECT_EQ(value.value, 7.5);

    // Both announced before a dynamic one: two ChannelSetup blocks.
    const MeasParams spectrum = ReferenceSpectrumParams(2);
    const QByteArray dynamic = WriteToBytes([](Stream& s) { return WriteChannelSetup(ChannelSetup{}, s); });
    const QByteArray withTwo = Bytes()
                                   .raw(ReferenceHeaderImage(3, 0.0, 2, 1, 1, 1))
                                   .raw(ParamsImage(spectrum))
                                   .raw(dynamic)
                                   .raw(dynamic)
                                   .f32(1.0f)
                                   .f32(2.0f)
                                   .b;
    ReferenceSpectrum s2;
    ASSERT_TRUE(ReadAll(withTwo, [&](Stream& s) { return s2.ReadFloats(s, nullptr); }));
    EXPECT_EQ(s2.values, (std::vector<double>{1.0, 2.0}));

    // A channel setup announced for a type that reads no channel fails the read.
    const QByteArray noChannel =
        Bytes().raw(ReferenceHeaderImage(3, 0.0, 1, 1, 1)).raw(ParamsImage(TypeParams(18))).raw(dcBlock).f64(1.0).b;
    EXPECT_FALSE(ReadAll(noChannel, [&](Stream& s) { return value.Read(s, nullptr); }));
}

TEST(Reference, StoredCountBeyondTheDataFailsBeforeSizing) {
    const MeasParams params = ReferenceSpectrumParams(4);
    // The parameters announce 4 values and the data holds 32 bytes. A count of 5 needs 40 bytes as
    // doubles, just too many, and the largest count would need some 34 thousand million, so the
    // count must be checked before the list is sized by it.
    for (const uint32_t count : {0xFFFFFFFFu, 5u}) {
        const QByteArray image =
            Bytes().raw(ReferenceHeaderImage(3, 0.0, count)).raw(ParamsImage(params)).f64(1).f64(2).f64(3).f64(4).b;
        ReferenceSpectrum spectrum;
        // An old value that has to be gone after the failed read, so that a caller cannot take it
        // for the result.
        spectrum.values = {9.0};
        int32_t error = 0;
        EXPECT_FALSE(ReadAll(
            image, [&](Stream& s) { return spectrum.ReadDoubles(s, nullptr); }, &error))
            << count;
        EXPECT_TRUE(spectrum.values.empty()) << count;
        EXPECT_EQ(error, StreamErrorEndOfData) << count;
        // As floats the eight doubles hold eight values: five fit, four billion do not.
        MemReader reader(image);
        // Five floats need only 20 of the 32 bytes, so this read succeeds although the parameters
        // announce 4 values: the header's count decides.
        EXPECT_EQ(spectrum.ReadFloats(reader.s, nullptr), count == 5u) << count;
    }
    // A header cut short fails and leaves no values.
    ReferenceSpectrum cut;
    EXPECT_FALSE(
        ReadAll(ReferenceHeaderImage(3, 0.0, 0).left(130), [&](Stream& s) { return cut.ReadDoubles(s, nullptr); }));
    EXPECT_TRUE(cut.values.empty());
}
