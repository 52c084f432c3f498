/*
 * Tests the buffers whose records hold a handful of single values instead of arrays: static
 * values, amplitude and phase pairs, sensor gaps, phase shift, binary state and ultrasound levels.
 * Values enter either from a data file built in a temporary folder and loaded with SelectRecord,
 * or through SetValues followed by AddRecord. From there they reach the trend tables, where rows
 * are characteristics and columns are records, and where derived x and y rows and unit conversion
 * are applied. DBL_MAX stands for no value throughout and must survive these steps unchanged.
 */
#include "DataBufferWaveFiles.h"

#include "analyser/buffers/DataBufferScalar.h"
#include "core/k220/PhysicalUnit.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

using namespace k220;
using namespace classfiles;
using testsupport::TempFolder;

namespace {

// sampleCount is 1 however many values are given, since they together form one reading. With
// linear 0 the value of some types is taken as decibels when it is loaded.
Record DataBufferScalarValues(int64_t ticks, const std::vector<double>& values, int32_t linear = 1) {
    Record r;
    r.ticks = ticks;
    r.sampleCount = 1;
    r.linear = linear;
    r.data = DoublesBytes(values);
    return r;
}

// The characteristic comes first and the record second; neither index is checked here, so tests
// assert the table's count beforehand or know how many records they added.
double Row(const TrendTable& table, uint32_t row, uint32_t sample) {
    return table.rows[row][sample];
}

// A header for AddRecord without a data file.
DataHeader NewHeader(int64_t ticks) {
    DataHeader h;
    InitDataHeader(h);
    h.fileNumber = FileNumber;
    h.sampleCount = 1;
    h.recordTime = platform::TicksToFileTime(static_cast<uint64_t>(ticks));
    // The speed comes back as the axis value of the sample that AddRecord appends to the current
    // table.
    h.speed = 30.0;
    return h;
}

// itemCount counts doubles while the payload is sized in bytes, so {2.0, 90.0} gives 2 items and
// 16 bytes. The values wait in the buffer until AddRecord makes a record of them.
void SetDoubles(DataBuffer& buffer, const std::vector<double>& values) {
    DataBufferOld in;
    in.itemCount = static_cast<uint32_t>(values.size());
    in.payload.resize(values.size() * 8);
    std::memcpy(in.payload.data(), values.data(), in.payload.size());
    buffer.SetValues(in);
}

} // namespace

TEST(DataBufferScalar, DecibelRecordsOfTypes20And21) {
    // A unit whose dB reference is 1e-6.
    PhysicalUnit unit;
    bool found = false;
    // The loop condition tests found before the next row is tried, so unit still holds the
    // matching row when the loop ends.
    for (int32_t row = 2; row < UnitTableSize && !found; ++row) {
        unit = PhysicalUnit{36, row, 4, {}, 0};
        found = GetUnitReferenceValue(unit) == 1e-6;
    }
    // Without a match the decibel expectation would rest on whichever unit was tried last.
    ASSERT_TRUE(found);
    // Type 1 is the control: it shares the unit and the file contents but must leave the stored
    // number alone.
    for (int32_t type : {20, 21, 1}) {
        TempFolder dir;
        MeasDefinition d = Definition(type);
        d.Set(44, unit);
        auto buffer = OpenFile(dir, d, FileBytes(d, {DataBufferScalarValues(1000, {20.0}, 0), DataBufferScalarValues(2000, {20.0}, 1)}));
        auto* s = dynamic_cast<DataBufferStatic*>(buffer.get());
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(buffer->SelectRecord(0));
        // For types 20 and 21 the first record is in decibels: 1e-6 * 10^(20 / 20) = 1e-5. The
        // tiny tolerance also demands that the 20.0 of type 1 comes through exactly.
        EXPECT_NEAR(s->value, type == 1 ? 20.0 : 1e-5, 1e-18) << type;
        EXPECT_EQ(s->spare[0], DBL_MAX);
        ASSERT_TRUE(buffer->SelectRecord(1));
        EXPECT_EQ(s->value, 20.0);
    }
}

TEST(DataBufferScalar, AmplitudePhaseToXY) {
    // The two types differ in how they lay the angle onto the axes. Amplitude 2 at 90 degrees
    // becomes x 0, y 2 for type 10 but x 2, y 0 for type 33.
    for (int32_t type : {10, 33}) {
        TempFolder dir;
        auto buffer = OpenBuffer(dir, Definition(type));
        ASSERT_NE(buffer, nullptr);
        EXPECT_TRUE(buffer->IsPolar());
        GiveTables(*buffer, 4);
        SetDoubles(*buffer, {2.0, 90.0});
        // No data file exists here, yet AddRecord succeeds and feeds the current table.
        ASSERT_TRUE(buffer->AddRecord(NewHeader(1000), true, true));
        const TrendTable& t = *buffer->currentTable;
        ASSERT_EQ(t.count, 1u);
        EXPECT_EQ(t.values[0], 30.0); // the speed
        EXPECT_EQ(Row(t, 0, 0), 2.0);
        EXPECT_EQ(Row(t, 1, 0), 90.0);
        const double x = type == 10 ? 0.0 : 2.0, y = type == 10 ? 2.0 : 0.0;
        EXPECT_NEAR(Row(t, 2, 0), x, 1e-12) << type;
        EXPECT_NEAR(Row(t, 3, 0), y, 1e-12) << type;
        // An invalid phase gives no cartesian pair.
        SetDoubles(*buffer, {2.0, static_cast<double>(FLT_MAX)});
        // FLT_MAX widened to double counts as an invalid phase too, besides DBL_MAX. The reference
        // t stays usable because the second record is appended to the same table as sample 1.
        ASSERT_TRUE(buffer->AddRecord(NewHeader(2000), true, true));
        EXPECT_EQ(Row(t, 2, 1), DBL_MAX);
        EXPECT_EQ(Row(t, 3, 1), DBL_MAX);
    }
}

TEST(DataBufferScalar, GapsThroughTheSensorGeometry) {
    struct Case {
        float a, b;
        double x, y;
    };
    // Sensors at 45 and -45 degrees are perpendicular, so readings of 1 and 1 give a vector of
    // length sqrt(1 + 1) = 1.41421356, here along negative y. At 10 and 20 degrees they lie too
    // close together to be resolved, and both coordinates become none.
    const Case cases[] = {{45.0f, -45.0f, 0.0, -1.41421356}, {10.0f, 20.0f, DBL_MAX, DBL_MAX}};
    for (const Case& c : cases) {
        TempFolder dir;
        const MeasDefinition d = Definition(16);
        auto buffer = OpenFile(dir, d, FileBytes(d, {DataBufferScalarValues(1000, {1.0, 1.0})}, {c.a, c.b}));
        auto* gaps = dynamic_cast<DataBufferGaps*>(buffer.get());
        ASSERT_NE(gaps, nullptr);
        ASSERT_TRUE(buffer->SelectRecord(0));
        EXPECT_NEAR(gaps->X, c.x, 1e-8) << c.a;
        EXPECT_NEAR(gaps->Y, c.y, 1e-8) << c.a;

        // The trend takes each entry's own channel records.
        GiveTables(*buffer, 4);
        buffer->FillTrendCharacteristics();
        const TrendTable& t = *buffer->trendTable;
        ASSERT_EQ(t.count, 1u);
        // Rows 2 and 3 must agree with X and Y of the selected record, although the trend is
        // computed on its own path.
        EXPECT_NEAR(Row(t, 2, 0), c.x, 1e-8);
        EXPECT_NEAR(Row(t, 3, 0), c.y, 1e-8);
    }
    SensorPairGeometry g;
    EXPECT_TRUE(g.SetAngles(90.0, 0.0));
    // A missing mounting angle makes SetAngles fail and also wipes the result of the successful
    // call before it: sinAB goes to 0, and ToCartesian then answers DBL_MAX instead of using the
    // old 90 degree geometry.
    EXPECT_FALSE(g.SetAngles(static_cast<double>(FLT_MAX), 0.0));
    EXPECT_EQ(g.sinAB, 0.0);
    double x = 0, y = 0;
    g.ToCartesian(1.0, 2.0, x, y);
    EXPECT_EQ(x, DBL_MAX);
}

// The first three rows are the stored values; rows 3 and 4 are x and y computed from the first
// two, with the phase in degrees.
TEST(DataBufferScalar, PhaseShiftRows) {
    TempFolder dir;
    auto buffer = OpenBuffer(dir, DefaultPhaseShiftDefinition());
    ASSERT_NE(dynamic_cast<DataBufferPhaseShift*>(buffer.get()), nullptr);
    GiveTables(*buffer, 5);
    SetDoubles(*buffer, {3.0, 30.0, 7.0});
    ASSERT_TRUE(buffer->AddRecord(NewHeader(1000), true, true));
    SetDoubles(*buffer, {3.0, DBL_MAX, 7.0});
    ASSERT_TRUE(buffer->AddRecord(NewHeader(2000), true, true));
    const TrendTable& t = *buffer->currentTable;
    EXPECT_DOUBLE_EQ(Row(t, 3, 0), 3.0 * std::cos(30.0 * M_PI / 180.0));
    EXPECT_DOUBLE_EQ(Row(t, 4, 0), 3.0 * std::sin(30.0 * M_PI / 180.0));
    // Losing the phase costs the phase row and the derived pair. The amplitude and the third value
    // do not depend on it and must stay.
    for (uint32_t row : {0u, 2u})
        EXPECT_EQ(Row(t, row, 1), row == 0 ? 3.0 : 7.0);
    EXPECT_EQ(Row(t, 1, 1), DBL_MAX);
    EXPECT_EQ(Row(t, 3, 1), DBL_MAX);
    EXPECT_EQ(Row(t, 4, 1), DBL_MAX);
}

TEST(DataBufferScalar, EmptyValueListReadsZero) {
    TempFolder dir;
    const MeasDefinition d = Definition(24);
    auto buffer = OpenFile(dir, d, FileBytes(d, {DataBufferScalarValues(1000, {1.0, 2.0, 3.0})}, {0.0f, 0.0f}));
    ASSERT_EQ(buffer->RecordCount(), 1u);
    // The entry exists but its cached list is emptied, a state the selection has to cope with. It
    // succeeds, gives zeros rather than the file's 1, 2, 3, and brings the list back to three
    // elements.
    buffer->records.entries[0].values.clear();
    ASSERT_TRUE(buffer->SelectRecord(0));
    auto* p = dynamic_cast<DataBufferPhaseShift*>(buffer.get());
    EXPECT_EQ(p->values[0], 0.0);
    EXPECT_EQ(p->values[2], 0.0);
    EXPECT_EQ(buffer->records.entries[0].values.size(), 3u);
}

TEST(DataBufferScalar, TrendRowsConvertToTheCurrentUnit) {
    TempFolder dir;
    // The file carries the definition it was recorded with, and the buffer is opened with another.
    // Both are the same but for the unit, so any change in the numbers comes from converting mm/s
    // to m/s: 5 becomes 0.005 and 250 becomes 0.25.
    MeasDefinition stored = Definition(1);
    stored.Set(44, UnitMmPerS);
    MeasDefinition current = stored;
    current.Set(44, UnitMPerS);
    testsupport::WriteBytes(
        FormatDataFileName(dir.path(), FileNumber),
        FileBytes(stored, {DataBufferScalarValues(1000, {5.0}), DataBufferScalarValues(2000, {DBL_MAX}), DataBufferScalarValues(3000, {250.0})}));
    auto buffer = OpenBuffer(dir, current);
    ASSERT_EQ(buffer->RecordCount(), 3u);
    GiveTables(*buffer, 1);
    buffer->FillTrendCharacteristics();
    const TrendTable& t = *buffer->trendTable;
    ASSERT_EQ(t.count, 3u);
    EXPECT_TRUE(UnitsEqual(t.unit, UnitMPerS));
    EXPECT_DOUBLE_EQ(Row(t, 0, 0), 0.005);
    EXPECT_EQ(Row(t, 0, 1), DBL_MAX); // no value stays none
    EXPECT_DOUBLE_EQ(Row(t, 0, 2), 0.25);
    EXPECT_EQ(t.values[2], 25.0); // the speed

    // Aps converts the amplitude only.
    MeasDefinition aps = Definition(10);
    // The amplitude unit lies at offset 28 in this definition, not at 44 as for type 1.
    aps.Set(28, UnitMmPerS);
    MeasDefinition apsNow = aps;
    apsNow.Set(28, UnitMPerS);
    testsupport::WriteBytes(FormatDataFileName(dir.path(), FileNumber),
                            FileBytes(aps, {DataBufferScalarValues(1000, {2000.0, 180.0})}, {0.0f}));
    buffer = OpenBuffer(dir, apsNow);
    GiveTables(*buffer, 4);
    buffer->FillTrendCharacteristics();
    // A new reference is needed, because t belonged to the buffer that was just replaced.
    const TrendTable& a = *buffer->trendTable;
    ASSERT_EQ(a.count, 1u);
    // 2000 mm/s becomes 2 m/s while the 180 degrees stay. The x row follows the converted
    // amplitude, 2 * cos(180) = -2, not the stored 2000.
    EXPECT_DOUBLE_EQ(Row(a, 0, 0), 2.0);
    EXPECT_EQ(Row(a, 1, 0), 180.0);
    EXPECT_NEAR(Row(a, 2, 0), -2.0, 1e-12);
}

TEST(DataBufferScalar, BinaryStateAndLimits) {
    TempFolder dir;
    const MeasDefinition d = Definition(18);
    Record off, on;
    off.data = QByteArray(1, '\0');
    on.ticks = 2000;
    on.data = QByteArray(1, '\x01');
    auto buffer = OpenFile(dir, d, FileBytes(d, {off, on}));
    auto* binary = dynamic_cast<DataBufferBinary*>(buffer.get());
    ASSERT_NE(binary, nullptr);
    EXPECT_TRUE(buffer->IsBinary());
    ASSERT_EQ(buffer->flagArrays.size(), 1u);
    // flagArrays exposes the address of the member, so readers see the state of whichever record
    // is loaded.
    EXPECT_EQ(buffer->flagArrays[0], &binary->state);
    LimitCondition limits;
    // Mode 1 treats firstLimit as an upper limit. With 0.5 between the two states, 0 passes and 1
    // fails.
    limits.mode = 1;
    limits.firstLimit = 0.5;
    ASSERT_TRUE(buffer->SetLimits(&limits));
    uint32_t flags = 0;
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_TRUE(buffer->CheckLimits(false, false, flags));
    EXPECT_EQ(flags, 0u);
    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_FALSE(buffer->CheckLimits(false, false, flags));
    EXPECT_EQ(flags, 0x40000u);
    StaticValueRecord last;
    // The value is taken from the entry that is passed in. Index 1 holds the state; the slots
    // behind it stay none because there is no second value.
    buffer->GetStaticValueOf(last, buffer->records.entries[1]);
    EXPECT_EQ(last.values[1], 1.0);
    EXPECT_EQ(last.values[2], DBL_MAX);
}

TEST(DataBufferScalar, RecordsSavedAndReadBack) {
    TempFolder dir;
    const QString path = FormatDataFileName(dir.path(), FileNumber);
    // The file must be there before opening, otherwise the record would have nowhere to be
    // written.
    testsupport::WriteBytes(path, QByteArray());
    auto buffer = OpenBuffer(dir, Definition(27));
    auto* us = dynamic_cast<DataBufferUltrasound*>(buffer.get());
    ASSERT_NE(us, nullptr);
    EXPECT_EQ(us->levels[0], DBL_MAX); // cleared when bound
    SetDoubles(*buffer, {40.0, 55.0});
    ASSERT_TRUE(buffer->AddRecord(NewHeader(1000), true, true));
    buffer->Close();
    const QByteArray bytes = testsupport::ReadBytes(path);
    // The data block ends the file, so its last 8 bytes are the second level. memcpy is used
    // because that position need not be aligned for a double.
    double second = 0;
    std::memcpy(&second, bytes.constData() + bytes.size() - 8, 8);
    EXPECT_EQ(second, 55.0);
    buffer = OpenBuffer(dir, Definition(27));
    ASSERT_EQ(buffer->RecordCount(), 1u);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // us still points into the first buffer, which no longer exists after the assignment.
    us = dynamic_cast<DataBufferUltrasound*>(buffer.get());
    EXPECT_EQ(us->levels[0], 40.0);
    StaticValueRecord last;
    buffer->GetCurrentStaticValue(last);
    EXPECT_EQ(last.values[1], 40.0);
    EXPECT_EQ(last.values[2], 55.0);
    EXPECT_EQ(last.values[3], DBL_MAX);
}

TEST(DataBufferScalar, UltrasoundSubBuffersDefinitions) {
    DataBufferUltrasound buffer;
    // Constructing the ultrasound buffer alone must create both sub-buffers; no file or setup is
    // bound here.
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(buffer.subBuffers[i], nullptr);
        ASSERT_NE(dynamic_cast<DataBufferStatic*>(buffer.subBuffers[i].get()), nullptr);
        // The default static definition with 30 to 50 kHz, unit row 20 and the detection.
        QByteArray expected(reinterpret_cast<const char*>(DefaultMeasDefinition().bytes), MeasDefinitionSize);
        PutAt(expected, 4, int32_t{1});
        // Offset 20 is the one place where the two expected definitions differ: 1 for the first
        // and 3 for the second.
        PutAt(expected, 20, int32_t{i == 0 ? 1 : 3});
        PutAt(expected, 24, 30000.0f);
        PutAt(expected, 44, int32_t{36});
        PutAt(expected, 48, int32_t{20});
        PutAt(expected, 52, int32_t{4});
        PutAt(expected, 100, 50000.0f);
        const MeasDefinition& d = buffer.subBuffers[i]->setup.body.measurement.params;
        // Comparing the whole definition also catches a field that was changed but is not listed
        // among the expected ones.
        EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(d.bytes), MeasDefinitionSize), expected) << i;
        EXPECT_EQ(buffer.subBuffers[i]->setup.body.measurement.keepWithoutData, 1);
    }
}

TEST(DataBufferScalarDamaged, EveryClassWalksDamagedFiles) {
    struct Case {
        int32_t type;
        int values;
        std::vector<float> angles;
    };
    // The number of angles equals the number of channel setups written to the file: two for gaps
    // and phase shift, none for the binary state. A count of 0 values marks the type that stores
    // one byte instead of doubles.
    const Case cases[] = {{1, 1, {0.0f}},  {20, 1, {0.0f}},          {18, 0, {}},           {10, 2, {0.0f}},
                          {33, 2, {0.0f}}, {16, 2, {45.0f, -45.0f}}, {24, 3, {0.0f, 0.0f}}, {27, 2, {0.0f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        const MeasDefinition d = Definition(c.type);
        std::vector<Record> records;
        for (int i = 0; i < 3; ++i) {
            Record r =
                DataBufferScalarValues(1000 * (i + 1), std::vector<double>(static_cast<size_t>(c.values), 1.5 + i), i % 2);
            if (c.values == 0)
                r.data = QByteArray(1, static_cast<char>(i));
            records.push_back(r);
        }
        const QByteArray image = FileBytes(d, records, c.angles);
        {
            TempFolder dir;
            // The intact image has to open with its three records first, or a failure on damaged
            // copies would say nothing about the damage.
            auto buffer = OpenFile(dir, d, image);
            ASSERT_EQ(buffer->RecordCount(), 3u);
        }
        WalkDamaged(d, image, [](DataBuffer&) -> uint64_t { return 0; });
    }
}
