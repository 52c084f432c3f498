/*
 * Tests the two buffers that hold eleven-line order data: the order analysis columns of type 9 and
 * the filtered orbit of type 28. Most tests build a data file in a temporary folder, open it
 * through the DataBuffer interface and cast to the concrete class to look at its arrays. Columns
 * lie one after another in a data block, 11 doubles or 88 bytes apiece. SelectRecord loads the
 * arrays that the size and scale checks read, while FillTrendCharacteristics turns the records of
 * the file into samples of the trend rows.
 */
#include "DataBufferWaveFiles.h"

#include "analyser/buffers/DataBufferOrder.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace k220;
using namespace classfiles;
using testsupport::TempFolder;

namespace {

// The last element is start + 10, which is why Table(1.0) peaks at 11.0 and Table(-5.0) at 5.0 in
// the checks.
std::vector<double> Table(double start) {
    std::vector<double> v(11);
    for (int k = 0; k < 11; ++k)
        v[k] = start + k;
    return v;
}

// sampleCount stays 11 whatever the length of data, so a differing column count has to come from
// the size of the block.
Record Block(int64_t ticks, const QByteArray& data) {
    Record r;
    r.ticks = ticks;
    r.sampleCount = 11;
    r.data = data;
    return r;
}

} // namespace

TEST(DataBufferOrder, OrderAnalysisColumnsBySize) {
    TempFolder dir;
    const MeasDefinition d = Definition(9);
    const QByteArray a = DoublesBytes(Table(1.0)), p = DoublesBytes(Table(100.0)),
                     e1 = DoublesBytes(Table(200.0)),
                     e2 = DoublesBytes(Table(-5.0)); // all below the amplitudes but one
    auto buffer = OpenFile(
        dir, d,
        FileBytes(d, {Block(1000, a + p), Block(2000, a + p + e1), Block(3000, a + p + e1 + e2)}, {0.0f}));
    auto* orda = dynamic_cast<DataBufferOrda*>(buffer.get());
    ASSERT_NE(orda, nullptr);
    ASSERT_EQ(buffer->RecordCount(), 3u);
    const size_t columns[] = {2, 3, 4};
    const uint32_t sizes[] = {176, 264, 352};
    // The three blocks differ in length alone: 176 / 88 gives 2 columns, 264 / 88 gives 3 and 352
    // / 88 gives 4. GetDataSize is asked with the same 11 in each pass, so its answer follows the
    // selected record.
    for (uint32_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(buffer->SelectRecord(i));
        EXPECT_EQ(buffer->primaryArrays.size(), columns[i]) << i;
        EXPECT_EQ(buffer->GetDataSize(11), sizes[i]) << i;
        EXPECT_EQ(orda->amplitudes[10], 11.0);
        EXPECT_EQ(orda->phases[0], 100.0);
    }
    EXPECT_EQ(orda->secondExtra[10], 5.0);
    // The second extra column scales, though the amplitudes are larger.
    EXPECT_EQ(orda->scaleMaximum, 5.0);
    // Going back to the two-column record must drop the extra columns from the scale, which
    // returns to the largest amplitude, 1 + 10.
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(orda->scaleMaximum, 11.0);
    // The view points at the member array itself, not at a copy, so it shows whichever record is
    // loaded.
    EXPECT_EQ(buffer->arrayViews[1].data, orda->phases);
    EXPECT_EQ(buffer->arrayViews[1].count, 11u);
}

// DBL_MAX is skipped as no value. The best value in zero is 0.0, which cannot serve as a scale, so
// the answer falls back to 1.0 just as when nothing is valid; some keeps its small but positive
// 0.25.
TEST(DataBufferOrder, ScaleMaximumRules) {
    const double none[3] = {DBL_MAX, -DBL_MAX, DBL_MAX};
    const double zero[3] = {0.0, -2.0, DBL_MAX};
    const double some[3] = {-1.0, 0.25, DBL_MAX};
    EXPECT_EQ(OrderScaleMaximum(none, 3), 1.0);
    EXPECT_EQ(OrderScaleMaximum(zero, 3), 1.0);
    EXPECT_EQ(OrderScaleMaximum(some, 3), 0.25);
}

// An order owns four trend rows: amplitude, phase, x and y. Order k starts at row 4 * k, so 11
// orders need 44 rows and order 2 lies in rows 8 to 11. Without a phase its amplitude survives,
// but x and y cannot be computed.
TEST(DataBufferOrder, InvalidPhaseGivesNoneRows) {
    TempFolder dir;
    const MeasDefinition d = Definition(9);
    std::vector<double> phases = Table(10.0);
    phases[2] = DBL_MAX;
    std::vector<double> amplitudes = Table(1.0);
    amplitudes[2] = 3.0;
    auto buffer = OpenFile(
        dir, d, FileBytes(d, {Block(1000, DoublesBytes(amplitudes) + DoublesBytes(phases))}, {0.0f}));
    GiveTables(*buffer, 44);
    buffer->FillTrendCharacteristics();
    const TrendTable& t = *buffer->trendTable;
    ASSERT_EQ(t.count, 1u);
    EXPECT_EQ(t.rows[8][0], 3.0);
    EXPECT_EQ(t.rows[9][0], DBL_MAX);
    EXPECT_EQ(t.rows[10][0], DBL_MAX);
    EXPECT_EQ(t.rows[11][0], DBL_MAX);
    // The bad phase must not spill over to other orders: order 10 still has amplitude 1 + 10 = 11
    // and phase 10 + 10 = 20 degrees.
    EXPECT_EQ(t.rows[40][0], 11.0);
    EXPECT_DOUBLE_EQ(t.rows[42][0], 11.0 * std::cos(20.0 * M_PI / 180.0));
    EXPECT_DOUBLE_EQ(t.rows[43][0], 11.0 * std::sin(20.0 * M_PI / 180.0));
}

TEST(DataBufferOrder, FilteredOrbitFillsEightyEightRows) {
    TempFolder dir;
    const MeasDefinition d = Definition(28);
    const std::vector<double> a1 = Table(1.0), p1 = Table(30.0), a2 = Table(50.0), p2 = Table(-60.0);
    const QByteArray block = DoublesBytes(a1) + DoublesBytes(p1) + DoublesBytes(a2) + DoublesBytes(p2);
    Record unreachable = Block(2000, QByteArray());
    auto buffer = OpenFile(dir, d, FileBytes(d, {Block(1000, block), unreachable}, {0.0f, 0.0f}));
    auto* f = dynamic_cast<DataBufferFOrbit*>(buffer.get());
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(buffer->RecordCount(), 2u);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // The scale covers both amplitude columns: the first ends at 11, the second at 60.
    EXPECT_EQ(f->scaleMaximum, 60.0);
    EXPECT_EQ(buffer->GetDataSize(11), 352u);
    ASSERT_EQ(buffer->primaryArrays.size(), 4u);
    GiveTables(*buffer, 88);
    // The record's block lies at the end of the file, so it cannot be read: none rows.
    buffer->records.entries[1].dataOffset = 1 << 30;
    buffer->FillTrendCharacteristics();
    const TrendTable& t = *buffer->trendTable;
    ASSERT_EQ(t.count, 2u);
    // Eight rows belong to an order here, two groups of four. The first and last order reveal a
    // wrong stride, since k = 10 must fill rows 80 to 87, the end of the table.
    for (int k : {0, 10}) {
        const double rad = M_PI / 180.0;
        EXPECT_EQ(t.rows[8 * k][0], a1[k]);
        EXPECT_EQ(t.rows[8 * k + 1][0], p1[k]);
        EXPECT_DOUBLE_EQ(t.rows[8 * k + 2][0], a1[k] * std::cos(p1[k] * rad));
        EXPECT_DOUBLE_EQ(t.rows[8 * k + 3][0], a1[k] * std::sin(p1[k] * rad));
        EXPECT_EQ(t.rows[8 * k + 4][0], a2[k]);
        EXPECT_EQ(t.rows[8 * k + 5][0], p2[k]);
        EXPECT_DOUBLE_EQ(t.rows[8 * k + 6][0], a2[k] * std::cos(p2[k] * rad));
        EXPECT_DOUBLE_EQ(t.rows[8 * k + 7][0], a2[k] * std::sin(p2[k] * rad));
    }
    for (uint32_t row = 0; row < 88; ++row)
        EXPECT_EQ(t.rows[row][1], DBL_MAX) << row;
}

TEST(DataBufferOrder, WritesAndClears) {
    TempFolder dir;
    const QString path = FormatDataFileName(dir.path(), FileNumber);
    // The empty file has to exist beforehand, because opening a missing one does not create it.
    testsupport::WriteBytes(path, QByteArray());
    auto buffer = OpenBuffer(dir, Definition(9));
    auto* orda = dynamic_cast<DataBufferOrda*>(buffer.get());
    EXPECT_EQ(orda->amplitudes[0], DBL_MAX);
    DataBufferOld in;
    in.itemCount = 11;
    // SetValues takes amplitude and phase interleaved, 11 pairs of 16 bytes, and the buffer splits
    // them into two columns. Elements 20 and 21, 11.0 and -10.0, end up as amplitudes[10] and
    // phases[10].
    std::vector<double> pairs(22);
    for (int k = 0; k < 11; ++k) {
        pairs[2 * k] = k + 1.0;
        pairs[2 * k + 1] = -k;
    }
    in.payload.resize(176);
    std::memcpy(in.payload.data(), pairs.data(), 176);
    buffer->SetValues(in);
    DataHeader h;
    InitDataHeader(h);
    h.fileNumber = FileNumber;
    h.sampleCount = 11;
    ASSERT_TRUE(buffer->AddRecord(h, true, true));
    buffer->Close();
    buffer = OpenBuffer(dir, Definition(9));
    ASSERT_EQ(buffer->RecordCount(), 1u);
    EXPECT_EQ(+buffer->records.entries[0].header.dataLength, 176u);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // The earlier cast points into the buffer that was replaced by the reopened one, so it has to
    // be repeated.
    orda = dynamic_cast<DataBufferOrda*>(buffer.get());
    EXPECT_EQ(orda->amplitudes[10], 11.0);
    EXPECT_EQ(orda->phases[10], -10.0);
}

TEST(DataBufferOrderDamaged, EveryClassWalksDamagedFiles) {
    // Type 9 gets blocks of 176, 264 and 352 bytes, so damage meets the two-, three- and
    // four-column layouts; type 28 has one fixed size of 352.
    for (int32_t type : {9, 28}) {
        SCOPED_TRACE(type);
        const MeasDefinition d = Definition(type);
        std::vector<Record> records;
        for (int i = 0; i < 3; ++i)
            records.push_back(
                Block(1000 * (i + 1), QByteArray(type == 9 ? 176 + 88 * i : 352, static_cast<char>(0x3F))));
        const QByteArray image = FileBytes(d, records, {10.0f, 80.0f});
        {
            TempFolder dir;
            auto buffer = OpenFile(dir, d, image);
            ASSERT_EQ(buffer->RecordCount(), 3u);
        }
        WalkDamaged(d, image, [](DataBuffer& b) -> uint64_t {
            auto trend = std::make_unique<TrendTable>();
            // The row count comes from the buffer itself, so the fill finds a row for each value
            // its class stores.
            AllocateTrendStore(*trend, 4, b.GetCharacteristicCount(), 2, false);
            b.SetTrendTable(std::move(trend));
            b.FillTrendCharacteristics();
            return 0;
        });
    }
}

// Both calls pass the same default definition, so the type number alone picks the class.
TEST(DataBufferOrder, FactoryCodes) {
    std::unique_ptr<DataBuffer> orda(CreateDataBuffer(9, 0, DefaultMeasDefinition()));
    std::unique_ptr<DataBuffer> forbit(CreateDataBuffer(28, 0, DefaultMeasDefinition()));
    EXPECT_NE(dynamic_cast<DataBufferOrda*>(orda.get()), nullptr);
    EXPECT_NE(dynamic_cast<DataBufferFOrbit*>(forbit.get()), nullptr);
}
