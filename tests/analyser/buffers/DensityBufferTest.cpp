/*
 * Checks the density buffer, which keeps a histogram of signed values in bands, from stored bytes
 * to text report and back. Records are built byte by byte, opened through a buffer and selected;
 * selecting one fills the buffer's histogram, which the report, the size and the export then use.
 * In the other direction, AddRecord writes whatever the histogram holds at that moment. The order
 * of calls therefore matters, since each selection, clearing or assignment changes the state that
 * later checks see.
 */
#include "BufferTestSupport.h"
#include "RecordBytes.h"

#include "analyser/buffers/DataBufferDensity.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace k220;
using namespace recordbytes;
using testsupport::ReadBytes;
using testsupport::TempFolder;

namespace {

// The band budget goes into the item size only as these tests show it; the bands per interval come
// from the histogram, so a budget of 7 goes with chunks of 5 bands.
MeasDefinition DensityDefinition(uint32_t bandBudget = 7) {
    MeasDefinition definition = DefaultMeasDefinition();
    definition.SetDataType(DataTypeDensity);
    definition.SetInnerType(1);
    definition.SetDensityBands(bandBudget);
    return definition;
}

// A histogram chunk: length, interval, bands, zeros, then the two maps.
QByteArray Chunk(int32_t interval, int32_t bands, uint32_t zeros,
                 const std::vector<std::pair<int32_t, uint32_t>>& positive,
                 const std::vector<std::pair<int32_t, uint32_t>>& negative) {
    // Pairs are written in the order given, so a test that compares bytes must list them in the
    // order the buffer writes them.
    QByteArray b;
    // The length counts itself: six fields of 4 bytes make 24, and each band adds 8 for its index
    // and count. The explicit type keeps the field at 4 bytes, where size() alone could append 8.
    Append<uint32_t>(b, static_cast<uint32_t>(24 + 8 * (positive.size() + negative.size())));
    Append(b, interval);
    Append(b, bands);
    Append(b, zeros);
    Append<uint32_t>(b, static_cast<uint32_t>(positive.size()));
    for (const auto& [k, n] : positive) {
        Append(b, k);
        Append(b, n);
    }
    Append<uint32_t>(b, static_cast<uint32_t>(negative.size()));
    for (const auto& [k, n] : negative) {
        Append(b, k);
        Append(b, n);
    }
    return b;
}

// Reports the record selected last, so SelectRecord has to come first. The cast to a reference
// throws if the buffer is of another kind.
std::string DensityBufferReport(DataBuffer& buffer) {
    std::ostringstream out;
    dynamic_cast<DataBufferDensity&>(buffer).WriteTextReport(out);
    return out.str();
}

} // namespace

TEST(DensityBuffer, RecordsReadAndReport) {
    // Locals are destroyed in reverse order, so the buffer goes before the setup and the folder it
    // was opened over.
    TempFolder dir;
    MeasSetup setup;
    const MeasDefinition definition = DensityDefinition();
    MakeSetup(setup, definition);
    const std::vector<PhysicalUnit> channel = {UnitMmPerS};
    Fields f;
    f.ticks = 1000;
    f.elapsed = 12;
    // Only this first record is built with the definition and the channel unit; the later ones
    // have to be read without their own.
    QByteArray file = Record(f, Chunk(2, 5, 4, {{-1, 1}, {0, 2}}, {{0, 3}}), &definition, channel);
    // Interval 0 prints as 0 and computes as 2; no zeros, no "0;0;" line.
    f.ticks = 2000;
    f.elapsed = 3;
    file += Record(f, Chunk(0, 5, 0, {{0, 6}}, {}));
    // An older analyser's chunk ends after the zero count.
    QByteArray old;
    Append<uint32_t>(old, 16);
    Append<int32_t>(old, 10);
    Append<int32_t>(old, 3);
    Append<uint32_t>(old, 9);
    f.ticks = 3000;
    file += Record(f, old);
    // Four bytes or fewer read as an empty histogram.
    f.ticks = 4000;
    // The explicit size is needed because the zero bytes would otherwise end the string after one
    // character.
    file += Record(f, QByteArray("\x30\0\0\0", 4));

    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, file);
    // The pointer cast gives null for a wrong kind, which stops the test here before the reference
    // cast below could throw.
    ASSERT_NE(dynamic_cast<DataBufferDensity*>(buffer.get()), nullptr);
    auto& density = dynamic_cast<DataBufferDensity&>(*buffer);
    ASSERT_EQ(buffer->RecordCount(), 4u);
    EXPECT_TRUE(buffer->IsDynamic());
    EXPECT_TRUE(buffer->HasTextExport());

    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(buffer->GetDataSize(0), 24u + 8 * 3);
    // Band k runs from interval^(k/bands) to interval^((k+1)/bands). With 2 and 5, band 0 is 1 to
    // 2^0.2 = 1.1487 and band -1 is 0.870551 to 1; negative values mirror this. Negative bands
    // come first, then the zeros, then the positive bands, and the total includes the zeros: 3 + 4
    // + 1 + 2 = 10.
    EXPECT_EQ(DensityBufferReport(*buffer), "interval: 2\n"
                               "bands per interval: 5\n"
                               "done [seconds]: 12\n"
                               "total: 10\n"
                               "0;-1.1487;-1;3;\n"
                               "0;0;4;\n"
                               "-1;0.870551;1;1;\n"
                               "0;1;1.1487;2;\n");

    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_EQ(DensityBufferReport(*buffer), "interval: 0\n"
                               "bands per interval: 5\n"
                               "done [seconds]: 3\n"
                               "total: 6\n"
                               "0;1;1.1487;6;\n");

    // The stored length of 16 covers four fields, so both maps must be empty, with nothing left
    // over from the record before.
    ASSERT_TRUE(buffer->SelectRecord(2));
    EXPECT_EQ(density.histogram.interval, 10);
    EXPECT_EQ(density.histogram.bandsPerInterval, 3);
    EXPECT_EQ(density.histogram.zeroCount, 9u);
    EXPECT_TRUE(density.histogram.positiveBands.empty());
    EXPECT_TRUE(density.histogram.negativeBands.empty());

    // Cleared only: the interval and the bands stay those of the record before.
    ASSERT_TRUE(buffer->SelectRecord(3));
    EXPECT_EQ(density.histogram.interval, 10);
    EXPECT_EQ(density.histogram.zeroCount, 0u);
    // The size follows from the histogram in memory, not from the four bytes stored for this
    // record.
    EXPECT_EQ(buffer->GetDataSize(0), 24u);

    // The same report through the buffer's text export.
    ASSERT_TRUE(buffer->SelectRecord(0));
    QString text;
    QTextStream stream(&text);
    buffer->WriteTextExport(stream);
    EXPECT_EQ(text.toStdString(), DensityBufferReport(*buffer));
}

TEST(DensityBuffer, WritesTheChunkAndMovesItThroughByteCarriers) {
    TempFolder dir;
    MeasSetup setup;
    const MeasDefinition definition = DensityDefinition();
    MakeSetup(setup, definition);
    std::unique_ptr<DataBuffer> buffer = OpenOver(dir, setup, QByteArray());
    auto& density = dynamic_cast<DataBufferDensity&>(*buffer);

    // An empty histogram is a 24-byte chunk.
    QByteArray empty;
    // The 2 and 5 are what a new buffer holds before anything is read or set.
    Append<uint32_t>(empty, 24);
    Append<int32_t>(empty, 2);
    Append<int32_t>(empty, 5);
    Append<uint32_t>(empty, 0);
    Append<uint32_t>(empty, 0);
    Append<uint32_t>(empty, 0);
    ASSERT_TRUE(buffer->AddRecord(buffertest::Header(1000, 0, 1), true, false));

    // The histogram is changed in place between the two AddRecord calls, so the first chunk must
    // already be written with the empty state.
    density.histogram.zeroCount = 4;
    density.histogram.positiveBands = {{-1, 1}, {0, 2}};
    density.histogram.negativeBands = {{0, 3}};
    ASSERT_TRUE(buffer->AddRecord(buffertest::Header(2000, 0, 1), true, false));
    // Closing comes before the file is read back, so that the comparison sees the finished file.
    buffer->Close();

    const QByteArray bytes = ReadBytes(FormatDataFileName(dir.path(), 7));
    // The first chunk starts at byte 617. Only 131 bytes stand between it and the second, whose
    // size is 24 + 3 × 8 = 48.
    const int first = 131 + 408 + 78;
    ASSERT_EQ(bytes.size(), first + 24 + 131 + 48);
    EXPECT_EQ(bytes.mid(first, 24), empty);
    EXPECT_EQ(bytes.mid(first + 24 + 131), Chunk(2, 5, 4, {{-1, 1}, {0, 2}}, {{0, 3}}));

    // A byte carrier takes the chunk and gives it back; another carrier is left alone.
    DataBufferOldBytes carrier;
    buffer->GetValues(carrier);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(carrier.bytes.data()), int(carrier.bytes.size())),
              Chunk(2, 5, 4, {{-1, 1}, {0, 2}}, {{0, 3}}));
    DataBufferOld plain;
    buffer->GetValues(plain);
    EXPECT_TRUE(plain.payload.empty());
    // Emptying the histogram first proves that the values checked below come from the carrier and
    // not from the earlier assignment.
    buffer->ClearValues();
    EXPECT_EQ(density.histogram.GetChunkSize(), 24u);
    buffer->SetValues(plain);
    EXPECT_EQ(density.histogram.GetChunkSize(), 24u);
    buffer->SetValues(carrier);
    EXPECT_EQ(density.histogram.zeroCount, 4u);
    EXPECT_EQ(density.histogram.negativeBands.at(0), 3u);
    // Clearing keeps the interval and the bands per interval.
    density.histogram.interval = 10;
    buffer->ClearValues();
    EXPECT_EQ(density.histogram.interval, 10);
    EXPECT_TRUE(density.histogram.positiveBands.empty());
}

TEST(DensityBuffer, ItemSizeByTheDefinitionsBandBudget) {
    DataBufferOld item;
    MeasSetup setup;
    MakeSetup(setup, DensityDefinition(7));
    std::unique_ptr<DataBuffer> buffer(CreateDataBufferForSetup(&setup, nullptr));
    ASSERT_NE(buffer, nullptr);
    // Unlike the written chunk, this size depends on the budget and not on the bands filled: 24 +
    // 5600 = 5624 even while the histogram is empty.
    EXPECT_EQ(buffer->QueryItemSize(item), 24u + 800 * 7);
    // Another code's definition: five bands.
    DataBufferDensity own;
    EXPECT_EQ(own.QueryItemSize(item), 24u + 800 * 5);
    // A damaged budget does not wrap round to a small size.
    MakeSetup(setup, DensityDefinition(0x40000000));
    buffer.reset(CreateDataBufferForSetup(&setup, nullptr));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->QueryItemSize(item), 0xFFFFFFFFu);
}
