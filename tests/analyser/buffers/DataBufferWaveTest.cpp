/*
 * Builds data files in memory, opens them through the factory's buffer and checks what each
 * waveform class makes of them: columns, flags, limits, derived signals and the bytes it writes
 * back. Data runs from Record through FileBytes and OpenFile to SelectRecord, which fills the
 * arrays that the checks then read, so a record must be selected before its values are looked at.
 * One buffer serves several records in turn, and values left over from the record before would
 * show up as failures. The later tests cover damaged files, the factory's codes, files kept in
 * memory and reference spectra.
 */
#include "DataBufferWaveFiles.h"

#include "analyser/buffers/DataBufferWave.h"
#include "core/k220/PhysicalUnit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <typeinfo>

using namespace k220;
using namespace classfiles;
using testsupport::ReadBytes;
using testsupport::TempFolder;

namespace {

// The last value is start + step * (n - 1): Ramp(400, 1.0) runs from 1 to 400 and Ramp(400, -50.0)
// from -50 to 349. Each index has its own value, so a shifted column is noticed.
std::vector<double> Ramp(size_t n, double start, double step = 1.0) {
    std::vector<double> v(n);
    for (size_t i = 0; i < n; ++i)
        v[i] = start + step * static_cast<double>(i);
    return v;
}

// A spectrum of 399 lines: 400 values a column.
MeasDefinition Spectrum400() {
    return Definition(4, 32, 399);
}

// Lends a pointer that the buffer still owns, so it must be fetched again once the unique_ptr is
// given another buffer. The result is null for a buffer of another class, while a class derived
// from T also passes.
template <typename T> T* As(const std::unique_ptr<DataBuffer>& b) {
    return dynamic_cast<T*>(b.get());
}

} // namespace

TEST(DataBufferWave, SpectrumColumnsFollowTheBlockSize) {
    TempFolder dir;
    const std::vector<double> a = Ramp(400, 1.0), p = Ramp(400, -50.0), c3 = Ramp(400, 1000.0),
                              c4 = Ramp(400, 5000.0);
    struct Case {
        int columns; // stored columns of 400 values
        int extra;   // extra columns that read back
    };
    // 3200 bytes hold the amplitudes only: the phases read as 0.
    const Case cases[] = {{1, 0}, {2, 0}, {3, 1}, {4, 2}};
    // The sample count stays at 400 throughout and just the block grows, so the number of columns
    // can come from nothing but the stored length: 9600 bytes / (400 * 8) = 3 columns.
    for (const Case& c : cases) {
        QByteArray data = DoublesBytes(a);
        if (c.columns > 1)
            data += DoublesBytes(p);
        if (c.columns > 2)
            data += DoublesBytes(c3);
        if (c.columns > 3)
            data += DoublesBytes(c4);
        ASSERT_EQ(data.size(), 3200 * c.columns);
        Record r;
        r.sampleCount = 400;
        r.data = data;
        r.level = 12.5;
        // A record before it with phases, so the phases of the short one must be cleared.
        Record before = r;
        // The earlier time and the earlier place in the file both make this record 0. It has two
        // columns whatever the case, so the extra columns must appear when record 1 is selected.
        before.ticks = 500;
        before.data = DoublesBytes(a) + DoublesBytes(Ramp(400, 7.0));
        auto buffer = OpenFile(dir, Spectrum400(), FileBytes(Spectrum400(), {before, r}, {0.0f}));
        auto* spec = As<DataBufferSpec>(buffer);
        ASSERT_NE(spec, nullptr);
        ASSERT_EQ(buffer->RecordCount(), 2u);
        ASSERT_TRUE(buffer->SelectRecord(0));
        ASSERT_TRUE(buffer->SelectRecord(1));
        EXPECT_EQ(buffer->GetLineCount(), 400u);
        EXPECT_EQ(buffer->GetRecordLevel().first, 12.5);
        EXPECT_EQ(spec->amplitudes[0], 1.0);
        EXPECT_EQ(spec->amplitudes[399], 400.0);
        EXPECT_EQ(spec->phases[399], c.columns > 1 ? p[399] : 0.0) << c.columns;
        EXPECT_EQ(spec->thirdColumn.size(), c.extra >= 1 ? 400u : 0u);
        EXPECT_EQ(spec->fourthColumn.size(), c.extra >= 2 ? 400u : 0u);
        // Amplitudes and phases are listed even when the block held no phases, so the extra
        // columns start at index 2 in every case.
        ASSERT_EQ(buffer->primaryArrays.size(), 2u + c.extra);
        EXPECT_EQ(buffer->primaryArrays[0], spec->amplitudes.get());
        EXPECT_EQ(buffer->primaryArrays[1], spec->phases.get());
        if (c.extra >= 1) {
            EXPECT_EQ(buffer->primaryArrays[2][399], c3[399]);
        }
        if (c.extra >= 2) {
            EXPECT_EQ(buffer->primaryArrays[3][0], c4[0]);
        }
        // The view points at the amplitudes themselves and not at a copy, so it has to follow them
        // when the arrays are sized anew.
        EXPECT_EQ(buffer->arrayViews[0].data, spec->amplitudes.get());
        EXPECT_EQ(buffer->arrayViews[0].count, 400u);
    }
}

TEST(DataBufferWave, SpectrumWritesOnlyFullExtraColumns) {
    TempFolder dir;
    const QString path = FormatDataFileName(dir.path(), FileNumber);
    // The empty file is there for the buffer to open and write to.
    ASSERT_TRUE(testsupport::WriteBytes(path, QByteArray()));
    auto buffer = OpenBuffer(dir, Spectrum400());
    auto* spec = As<DataBufferSpec>(buffer);
    ASSERT_NE(spec, nullptr);
    DataBufferOld values;
    values.itemCount = 400;
    values.payload = std::vector<uint8_t>(3200);
    const std::vector<double> a = Ramp(400, 3.0);
    std::memcpy(values.payload.data(), a.data(), 3200);
    // Comes before the loop over the phases, which needs the array to hold 400 values already. The
    // carrier's 3200 bytes are the amplitudes alone.
    buffer->SetValues(values);
    for (int i = 0; i < 400; ++i)
        spec->phases[i] = -static_cast<double>(i);
    DataHeader h;
    InitDataHeader(h);
    h.fileNumber = FileNumber;
    h.sampleCount = 400;
    h.recordTime = platform::TicksToFileTime(1000);
    spec->thirdColumn = Ramp(399, 9.0); // one short: not written
    // Two full columns give 2 * 3200 = 6400 bytes. The third column has 399 values and is left out
    // whole, not padded; with 400 values the size below becomes 9600.
    EXPECT_EQ(buffer->GetDataSize(400), 6400u);
    ASSERT_TRUE(buffer->AddRecord(h, true, true));
    h.recordTime = platform::TicksToFileTime(2000);
    spec->thirdColumn = Ramp(400, 9.0);
    EXPECT_EQ(buffer->GetDataSize(400), 9600u);
    ASSERT_TRUE(buffer->AddRecord(h, true, true));
    buffer->Close();

    const QByteArray bytes = ReadBytes(path);
    // Bytes before the first record's data: header, definition and one channel setup. The second
    // record has its 131-byte header alone, as the total below shows.
    const int head = 131 + static_cast<int>(MeasParamsBlockSize()) +
                     static_cast<int>(ChannelSetupBlockLength(ChannelSetup{}));
    ASSERT_EQ(bytes.size(), head + 6400 + 131 + 9600);
    double first = 0, phase = 0, third = 0;
    // The offsets step over whole columns. The phase read is element 5 of the second column, -5;
    // the third value is the last of the second record's third column, 9 + 399 = 408.
    std::memcpy(&first, bytes.constData() + head, 8);
    std::memcpy(&phase, bytes.constData() + head + 3200 + 8 * 5, 8);
    std::memcpy(&third, bytes.constData() + head + 6400 + 131 + 6400 + 8 * 399, 8);
    EXPECT_EQ(first, 3.0);
    EXPECT_EQ(phase, -5.0);
    EXPECT_EQ(third, 9.0 + 399);

    // The old buffer is destroyed here, and spec with it, which is why the cast is made again
    // further down.
    buffer = OpenBuffer(dir, Spectrum400());
    ASSERT_EQ(buffer->RecordCount(), 2u);
    EXPECT_EQ(+buffer->records.entries[0].header.dataLength, 6400u);
    EXPECT_EQ(+buffer->records.entries[1].header.dataLength, 9600u);
    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_EQ(As<DataBufferSpec>(buffer)->thirdColumn[10], 19.0);
}

TEST(DataBufferWave, OrderSpectrumHasNoFirstView) {
    TempFolder dir;
    const MeasDefinition d = Definition(29, 64, 4);
    Record r;
    r.sampleCount = 5;
    r.data = DoublesBytes(Ramp(10, 1.0));
    auto buffer = OpenFile(dir, d, FileBytes(d, {r}, {0.0f}));
    ASSERT_NE(As<DataBufferSpec>(buffer), nullptr);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // The class is the same as for a plain spectrum, but the first view stays empty. The
    // amplitudes remain reachable through GetData, where index 4 holds the fifth value of the
    // ramp.
    EXPECT_EQ(buffer->arrayViews[0].data, nullptr);
    EXPECT_EQ(buffer->arrayViews[0].count, 0u);
    EXPECT_EQ(buffer->GetData()[4], 5.0);
}

TEST(DataBufferWave, TimeMinimumMaximumAndFlags) {
    TempFolder dir;
    const MeasDefinition d = Definition(2, 32, 1);
    Record one;
    one.sampleCount = 1;
    // A time block holds all the samples first and then one flag byte for each, so one sample
    // takes 9 bytes.
    one.data = DoublesBytes({-2.5}) + QByteArray(1, '\x05');
    Record none = one;
    none.ticks = 2000;
    none.sampleCount = 0;
    none.data.clear();
    Record three = one;
    three.ticks = 3000;
    three.sampleCount = 3;
    three.data = DoublesBytes({4.0, -7.0, 1.0}) + QByteArray("\x01\x02\x03", 3);
    auto buffer = OpenFile(dir, d, FileBytes(d, {one, none, three}, {0.0f}));
    auto* time = As<DataBufferTime>(buffer);
    ASSERT_NE(time, nullptr);
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(buffer->GetMinimum().first, -2.5);
    EXPECT_EQ(buffer->GetMaximum().first, -2.5);
    EXPECT_EQ(time->flags[0], 5);
    ASSERT_TRUE(buffer->SelectRecord(1));
    // A record without samples answers 0 for both limits and must not repeat the -2.5 of the
    // record selected before it.
    EXPECT_EQ(buffer->GetMinimum().first, 0.0);
    EXPECT_EQ(buffer->GetMaximum().first, 0.0);
    ASSERT_TRUE(buffer->SelectRecord(2));
    EXPECT_EQ(buffer->GetMinimum().first, -7.0);
    EXPECT_EQ(buffer->GetMaximum().first, 4.0);
    EXPECT_EQ(buffer->flagArrays[0][2], 3);
    EXPECT_TRUE(buffer->IsTimeSignal());

    // The carrier: (flag, sample) items, packed.
    DataBufferOld out;
    buffer->GetValues(out);
    ASSERT_EQ(out.itemCount, 3u);
    // The carrier puts each flag directly before its sample, unlike the file. Three items of 9
    // bytes make 27, so item 1 has its flag at byte 9 and its sample at bytes 10 to 17, which
    // memcpy reads without regard to alignment.
    ASSERT_EQ(out.payload.size(), 27u);
    double second = 0;
    std::memcpy(&second, out.payload.data() + 10, 8);
    EXPECT_EQ(out.payload[9], 2);
    EXPECT_EQ(second, -7.0);
}

TEST(DataBufferWave, LowSpeedBearingInterleave) {
    TempFolder dir;
    const MeasDefinition d = Definition(7, 32, 4);
    // The even samples come from the half-signal whose first value is larger in magnitude, the odd
    // ones from the other, each at its own index. Here |3| > |1|, so 3 and 7 are taken from the
    // first half and 2 and 6 from the second: 3, 2, 7, 6.
    const std::vector<double> first = {3, 5, 7, 9}, second = {1, 2, 4, 6};
    Record halves;
    halves.sampleCount = 4;
    halves.layout = 0;
    halves.data = DoublesBytes(first) + DoublesBytes(second) + QByteArray(4, '\x01');
    Record swapped = halves;
    swapped.ticks = 2000;
    swapped.data = DoublesBytes(second) + DoublesBytes(first) + QByteArray(4, '\x01');
    Record plain = halves;
    plain.ticks = 3000;
    // With layout 1 the block has a single signal and its flags, 4 * 8 + 4 = 36 bytes instead of
    // 68, and the samples are taken as they stand.
    plain.layout = 1;
    plain.data = DoublesBytes({8, 8, 8, 8}) + QByteArray(4, '\x02');
    auto buffer = OpenFile(dir, d, FileBytes(d, {halves, swapped, plain}, {0.0f}));
    auto* vornic = As<DataBufferVornicNew>(buffer);
    ASSERT_NE(vornic, nullptr);
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(std::vector<double>(vornic->samples.get(), vornic->samples.get() + 4),
              (std::vector<double>{3, 2, 7, 6}));
    // |1| < |3|: the even samples come from the second half-signal.
    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_EQ(std::vector<double>(vornic->samples.get(), vornic->samples.get() + 4),
              (std::vector<double>{3, 2, 7, 6}));
    ASSERT_TRUE(buffer->SelectRecord(2));
    EXPECT_EQ(vornic->samples[3], 8.0);
    EXPECT_EQ(vornic->flags[3], 2);
}

TEST(DataBufferWave, OctaveBandsAndDecibels) {
    TempFolder dir;
    MeasDefinition d = Definition(19);
    // The unit decides the reference value by which decibels are turned back into linear values,
    // so the definition must carry one.
    d.Set(44, UnitMmPerS);
    std::vector<double> values = Ramp(13, 0.0, 10.0); // three leading values, ten bands
    Record linear;
    // Counts the bands without the three leading values, so the block is (10 + 3) * 8 = 104 bytes.
    linear.sampleCount = 10;
    linear.data = DoublesBytes(values);
    Record db = linear;
    db.ticks = 2000;
    db.linear = 0;
    ASSERT_EQ(linear.data.size(), 104);
    auto buffer = OpenFile(dir, d, FileBytes(d, {linear, db}, {0.0f}));
    auto* octave = As<DataBufferOctave>(buffer);
    ASSERT_NE(octave, nullptr);
    EXPECT_EQ(buffer->GetDataSize(10), 104u);
    ASSERT_TRUE(buffer->SelectRecord(0));
    // The line data starts behind the leading values, within the same block: the first band is
    // element 3, which is 30. The leading entries are pointers into the block as well.
    EXPECT_EQ(buffer->GetLineData(), octave->block.get() + 3);
    EXPECT_EQ(buffer->GetLineData()[0], 30.0);
    EXPECT_EQ(*octave->leading[2], 20.0);
    EXPECT_EQ(buffer->extraRows, 3u);
    EXPECT_EQ(buffer->GetAbscissaStep(), std::make_pair(0.0, 0.0));
    ASSERT_TRUE(buffer->SelectRecord(1));
    const double r = GetUnitReferenceValue(UnitMmPerS);
    ASSERT_GT(r, 0.0);
    // The conversion takes in the leading values too, hence 13 rounds. A stored 0 becomes the
    // reference itself and a stored 20 becomes ten times the reference.
    for (int i = 0; i < 13; ++i)
        EXPECT_DOUBLE_EQ(octave->block[i], r * std::pow(10.0, values[i] / 20.0)) << i;
}

TEST(DataBufferWave, OrbitAgainstTheGeometry) {
    TempFolder dir;
    const MeasDefinition d = Definition(3, 28, 3);
    const std::vector<double> x = {1.0, 2.0, -0.5}, y = {0.5, -1.0, 3.0};
    Record r;
    r.sampleCount = 3;
    r.data = DoublesBytes(x) + DoublesBytes(y) + QByteArray(3, '\0');
    Record invalid = r;
    invalid.ticks = 2000;
    // DBL_MAX marks a sample as invalid. It stands in the x column alone, to show that one bad
    // coordinate spoils both results at its index and no others.
    invalid.data = DoublesBytes({1.0, DBL_MAX, 2.0}) + DoublesBytes(y) + QByteArray(3, '\0');
    const double A = 45.0, B = -45.0;
    auto buffer =
        OpenFile(dir, d, FileBytes(d, {r, invalid}, {static_cast<float>(A), static_cast<float>(B)}));
    auto* orbit = As<DataBufferOrbit>(buffer);
    ASSERT_NE(orbit, nullptr);
    ASSERT_TRUE(buffer->SelectRecord(0));
    const double rad = M_PI / 180.0;
    const double s = std::sin((A - B) * rad);
    double lo = DBL_MAX, hi = -DBL_MAX;
    for (int i = 0; i < 3; ++i) {
        // Expected values worked out apart from the class. With 45 and -45 degrees the sine of the
        // difference is 1, so for x = 1 and y = 0.5 X is about -0.354 and Y about -1.061.
        const double X = (y[i] * std::cos(A * rad) - x[i] * std::cos(B * rad)) / s;
        const double Y = (x[i] * std::sin(B * rad) - y[i] * std::sin(A * rad)) / s;
        EXPECT_NEAR(orbit->X[i], X, 1e-12) << i;
        EXPECT_NEAR(orbit->Y[i], Y, 1e-12) << i;
        // The limits span the raw signals as well as the computed ones. Here the minimum, about
        // -2.121, is an X value, while the maximum, 3, is a raw y.
        for (double v : {x[i], y[i], X, Y}) {
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
    }
    EXPECT_NEAR(buffer->GetMinimum().first, lo, 1e-12);
    EXPECT_NEAR(buffer->GetMaximum().first, hi, 1e-12);
    EXPECT_EQ(buffer->GetData(), orbit->X.get());
    EXPECT_EQ(buffer->secondaryArrays[1], orbit->Y.get());

    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_EQ(orbit->X[1], DBL_MAX);
    EXPECT_EQ(orbit->Y[1], DBL_MAX);
    EXPECT_NE(orbit->X[0], DBL_MAX);
    // The marker is not filtered out of the maximum, so one invalid sample makes the maximum
    // invalid for the whole record.
    EXPECT_EQ(buffer->GetMaximum().first, DBL_MAX);
}

TEST(DataBufferWave, OrbitWithoutAnglesGivesNone) {
    TempFolder dir;
    const MeasDefinition d = Definition(3, 28, 2);
    Record r;
    r.sampleCount = 2;
    r.data = DoublesBytes({1.0, 2.0}) + DoublesBytes({3.0, 4.0}) + QByteArray(2, '\0');
    // The sine of 10 degrees is about 0.17, so the division itself would be possible. Both
    // coordinates are marked all the same, because the two directions lie too close together.
    auto buffer = OpenFile(dir, d, FileBytes(d, {r}, {10.0f, 20.0f})); // 10 degrees apart
    ASSERT_TRUE(buffer->SelectRecord(0));
    auto* orbit = As<DataBufferOrbit>(buffer);
    EXPECT_EQ(orbit->X[0], DBL_MAX);
    EXPECT_EQ(orbit->Y[1], DBL_MAX);
}

TEST(DataBufferWave, CepstrumAndCarriers) {
    TempFolder dir;
    const MeasDefinition d = Definition(22, 32, 3);
    Record r;
    r.sampleCount = 4;
    r.data = DoublesBytes({2.0, -1.0, 8.0, 0.5});
    auto buffer = OpenFile(dir, d, FileBytes(d, {r}, {0.0f}));
    auto* ceps = As<DataBufferCeps>(buffer);
    ASSERT_NE(ceps, nullptr);
    ASSERT_TRUE(buffer->SelectRecord(0));
    EXPECT_EQ(buffer->GetMinimum().first, -1.0);
    EXPECT_EQ(buffer->GetMaximum().first, 8.0);
    // True does not mean that a reference was loaded: for this class the call succeeds and leaves
    // the pointer null.
    EXPECT_TRUE(buffer->LoadReference(dir.path()));
    EXPECT_EQ(buffer->reference, nullptr);
    // A carrier shorter than its count fills the rest with zeros.
    DataBufferOld in;
    // The carrier announces six items but brings 16 bytes, which is two doubles. The sample count
    // follows the announced six, so elements 2 to 5 have to be cleared; the record selected before
    // had left values in the first four.
    in.itemCount = 6;
    in.payload.resize(16);
    const double two[2] = {11.0, 12.0};
    std::memcpy(in.payload.data(), two, 16);
    buffer->SetValues(in);
    EXPECT_EQ(+buffer->header.sampleCount, 6u);
    EXPECT_EQ(ceps->samples[1], 12.0);
    EXPECT_EQ(ceps->samples[5], 0.0);
}

TEST(DataBufferWave, RefusedCountsAllocateNothing) {
    TempFolder dir;
    const MeasDefinition d = Spectrum400();
    Record r;
    r.sampleCount = 400;
    // One column of 400 lines needs 3200 bytes, so the first record must be refused before its
    // count sizes any array. The same 80 bytes are enough for the ten samples of the second
    // record, which has amplitudes and no phases.
    r.data = DoublesBytes(Ramp(10, 1.0)); // 80 bytes for 400 lines
    Record ok = r;
    ok.ticks = 2000;
    ok.sampleCount = 10;
    auto buffer = OpenFile(dir, d, FileBytes(d, {r, ok}, {0.0f}));
    auto* spec = As<DataBufferSpec>(buffer);
    EXPECT_FALSE(buffer->SelectRecord(0));
    EXPECT_EQ(spec->capacity, 0);
    ASSERT_TRUE(buffer->SelectRecord(1));
    EXPECT_EQ(spec->capacity, 10);
}

// Every class of this file over a valid file of three records, cut and flipped.
TEST(DataBufferWaveDamaged, EveryClassWalksDamagedFiles) {
    struct Case {
        const char* name;
        MeasDefinition definition;
        uint32_t samples;
        int bytesPerSample; // of the block, besides a fixed part
        int fixed;
        std::vector<float> angles;
    };
    // Bytes per sample follow each block's form: 16 is two doubles, 9 a double and a flag, 17 two
    // doubles and a flag. The octave's fixed 24 bytes are its three leading values.
    const Case cases[] = {
        {"spectrum", Definition(4, 32, 3), 4, 16, 0, {0.0f}},
        {"time", Definition(2, 32, 4), 4, 9, 0, {0.0f}},
        {"bearing", Definition(7, 32, 4), 4, 17, 0, {0.0f}},
        {"cepstrum", Definition(22, 32, 3), 4, 8, 0, {0.0f}},
        {"octave", Definition(19), 4, 8, 24, {0.0f}},
        {"orbit", Definition(3, 28, 4), 4, 17, 0, {45.0f, -45.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Record> records(3);
        for (int i = 0; i < 3; ++i) {
            records[i].ticks = 1000 * (i + 1);
            records[i].sampleCount = c.samples;
            // The last record uses the other layout, so that the damage reaches both ways of
            // reading a bearing block.
            records[i].layout = static_cast<uint8_t>(i == 2);
            records[i].data = QByteArray(c.fixed + c.bytesPerSample * static_cast<int>(c.samples),
                                         static_cast<char>(0x40 + i));
        }
        const QByteArray image = FileBytes(c.definition, records, c.angles);
        {
            TempFolder dir;
            auto buffer = OpenFile(dir, c.definition, image);
            // The intact image must index fully first; otherwise the walk over its damaged copies
            // would exercise little.
            ASSERT_EQ(buffer->RecordCount(), 3u);
        }
        // Answers the capacity of whichever class the buffer has, which the walk holds against the
        // file's size. The bearing buffer has no branch of its own and must match the time class,
        // or the last lines fail the test.
        WalkDamaged(c.definition, image, [](DataBuffer& b) -> uint64_t {
            if (auto* s = dynamic_cast<DataBufferSpec*>(&b))
                return static_cast<uint64_t>(s->capacity);
            if (auto* t = dynamic_cast<DataBufferTime*>(&b))
                return std::max<uint64_t>(static_cast<uint64_t>(t->capacity), 0);
            if (auto* e = dynamic_cast<DataBufferCeps*>(&b))
                return static_cast<uint64_t>(e->capacity);
            if (auto* o = dynamic_cast<DataBufferOctave*>(&b))
                return static_cast<uint64_t>(o->capacity);
            if (auto* r = dynamic_cast<DataBufferOrbit*>(&b))
                return static_cast<uint64_t>(r->capacity);
            ADD_FAILURE() << "no class of this file";
            return 0;
        });
    }
}

// The codes of the scalar, array and order-table classes and the class each gives.
TEST(DataBufferWave, FactoryCodesOfTheseClasses) {
    using Check = bool (*)(DataBuffer*);
    // The pointer argument is there just to deduce T, so a typed null is enough. The inner lambda
    // captures nothing and therefore converts to a plain function pointer. It compares the exact
    // type, where a dynamic_cast would let a derived class through.
    const auto is = []<typename T>(T*) -> Check {
        return [](DataBuffer* b) { return typeid(*b) == typeid(T); };
    };
    struct Row {
        std::vector<uint32_t> codes;
        Check check;
    };
    const Row rows[] = {
        {{1, 6, 12, 15, 17, 20, 21, 26, 50, 51, 53}, is(static_cast<DataBufferStatic*>(nullptr))},
        {{18}, is(static_cast<DataBufferBinary*>(nullptr))},
        {{10}, is(static_cast<DataBufferAps*>(nullptr))},
        {{33}, is(static_cast<DataBufferSmax*>(nullptr))},
        {{16}, is(static_cast<DataBufferGaps*>(nullptr))},
        {{24}, is(static_cast<DataBufferPhaseShift*>(nullptr))},
        {{27}, is(static_cast<DataBufferUltrasound*>(nullptr))},
        {{4, 13, 29, 48, 49, 54}, is(static_cast<DataBufferSpec*>(nullptr))},
        {{2, 14, 47, 55}, is(static_cast<DataBufferTime*>(nullptr))},
        {{7}, is(static_cast<DataBufferVornicNew*>(nullptr))},
        {{22}, is(static_cast<DataBufferCeps*>(nullptr))},
        {{19}, is(static_cast<DataBufferOctave*>(nullptr))},
        {{3}, is(static_cast<DataBufferOrbit*>(nullptr))},
    };
    const MeasDefinition definition = DefaultMeasDefinition();
    for (const Row& row : rows) {
        for (uint32_t code : row.codes) {
            std::unique_ptr<DataBuffer> buffer(CreateDataBuffer(code, 0, definition));
            // Has to stop the test on null, as the check applies typeid to the dereferenced
            // pointer, which throws for a null one.
            ASSERT_NE(buffer, nullptr) << code;
            EXPECT_TRUE(row.check(buffer.get())) << code;
        }
    }
    // 35 takes the class of its second code.
    std::unique_ptr<DataBuffer> minMax(CreateDataBuffer(35, 4, definition));
    // The second code, 4, is one of the codes listed for the spectrum class above; the rows pass 0
    // in its place.
    EXPECT_NE(dynamic_cast<DataBufferSpec*>(minMax.get()), nullptr);
}

// Blocks far larger than the heads: the index reads the heads only and each record still
// selects its own block.
TEST(DataBufferWave, LargeSpectraIndexAndSelect) {
    TempFolder dir;
    const MeasDefinition d = Definition(4, 32, 3200);
    std::vector<Record> records(12);
    for (int i = 0; i < 12; ++i) {
        records[i].ticks = 1000 * (i + 1);
        records[i].sampleCount = 3201;
        // Each block holds 2 * 3201 doubles, 51216 bytes, against a header of 131. The ramps start
        // 100 apart, so a block taken from the wrong record or offset gives other values.
        records[i].data = DoublesBytes(Ramp(2 * 3201, 100.0 * i));
    }
    auto buffer = OpenFile(dir, d, FileBytes(d, records, {0.0f}));
    ASSERT_EQ(buffer->RecordCount(), 12u);
    auto* spec = As<DataBufferSpec>(buffer);
    for (uint32_t i = 0; i < 12; ++i) {
        ASSERT_TRUE(buffer->SelectRecord(i));
        EXPECT_EQ(spec->amplitudes[0], 100.0 * i);
        // The last phase is element 6401 of the ramp, as 3201 amplitudes come before it. For
        // record 1 that gives 100 + 6401 = 6501.
        EXPECT_EQ(spec->phases[3200], 100.0 * i + 6401);
        EXPECT_EQ(spec->blockSize, 8192);
        // Selecting a record must leave the whole work array at zero.
        EXPECT_EQ(std::count(spec->work.get(), spec->work.get() + 8192, 0.0), 8192);
    }
}

// A buffer opened to keep its file reads a short file's blocks from the bytes of its open; a
// file over one read, and any buffer opened without, reads the file as it is at the select.
TEST(DataBufferWave, KeptFileImageOfShortFilesOnly) {
    struct Case {
        bool keep;
        uint32_t lines;   // of each of the 12 records
        bool fromTheOpen; // a block rewritten after the open reads as it was
    };
    // Twelve records of 400 lines take about 78 KB and twelve of 3201 lines about 616 KB; the size
    // that one read can hold lies between them. Just the first case has both a short file and the
    // request to keep it.
    const Case cases[] = {{true, 400, true}, {false, 400, false}, {true, 3201, false}, {false, 3201, false}};
    for (const Case& c : cases) {
        TempFolder dir;
        const MeasDefinition d = Definition(4, 32, static_cast<int32_t>(c.lines) - 1);
        // The base shifts every value and leaves counts, times and lengths alone, so the rewritten
        // file fits the index made at the open.
        const auto records = [&](double base) {
            std::vector<Record> list(12);
            for (int i = 0; i < 12; ++i) {
                list[size_t(i)].ticks = 1000 * (i + 1);
                list[size_t(i)].sampleCount = c.lines;
                list[size_t(i)].data = DoublesBytes(Ramp(2 * c.lines, base + 100.0 * i));
            }
            return FileBytes(d, list, {0.0f});
        };
        const QString path = FormatDataFileName(dir.path(), FileNumber);
        ASSERT_TRUE(testsupport::WriteBytes(path, records(0.0)));
        MeasSetup setup;
        SetupOf(setup, d);
        // Built by hand because OpenBuffer has no argument for keeping the file. The setup is
        // freed straight after, so the buffer has to manage without it.
        std::unique_ptr<DataBuffer> buffer(CreateDataBufferForSetup(&setup, nullptr));
        FreeMeasSetup(setup);
        ASSERT_NE(buffer, nullptr);
        ASSERT_TRUE(buffer->Open(dir.path(), dir.path(), c.keep));
        ASSERT_EQ(buffer->RecordCount(), 12u);
        auto* spec = As<DataBufferSpec>(buffer);
        for (uint32_t i = 0; i < 12; ++i) {
            ASSERT_TRUE(buffer->SelectRecord(i));
            EXPECT_EQ(spec->amplitudes[0], 100.0 * i) << c.keep << c.lines;
            EXPECT_EQ(spec->phases[c.lines - 1], 100.0 * i + 2 * c.lines - 1) << c.keep << c.lines;
        }
        // The same layout with other values, written over the open file.
        ASSERT_TRUE(testsupport::WriteBytes(path, records(50000.0)));
        // Record 11 was selected last, so this select has to fetch a block again: 300 shows the
        // bytes of the open, 50300 those now in the file.
        ASSERT_TRUE(buffer->SelectRecord(3));
        EXPECT_EQ(spec->amplitudes[0], c.fromTheOpen ? 300.0 : 50300.0) << c.keep << c.lines;
        EXPECT_EQ(spec->phases[c.lines - 1], (c.fromTheOpen ? 300.0 : 50300.0) + 2 * c.lines - 1);
        // Opened again, every buffer reads the new bytes.
        ASSERT_TRUE(buffer->Open(dir.path(), dir.path(), c.keep));
        // A kept image lasts from one Open to the next, so the second Open replaces it and the
        // short kept file gives the new values too.
        ASSERT_TRUE(buffer->SelectRecord(3));
        EXPECT_EQ(spec->amplitudes[0], 50300.0) << c.keep << c.lines;
    }
}

TEST(DataBufferWave, SpectrumReferenceFromTheProjectFirst) {
    TempFolder dir;
    const MeasDefinition d = Definition(4, 32, 3);
    // Different numbers in the two places tell which source was used. They are small whole
    // numbers, so the project's values survive being stored as floats.
    const std::vector<double> projectValues = {1.0, 2.0, 3.0, 4.0}, fileValues = {5.0, 6.0, 7.0, 8.0};
    WriteProject(dir.path(), d, [&](Stream& out, const MeasParams* params) {
        return WriteReferenceSpectrumFloats(out, projectValues, FILETIME{}, 0.0, params);
    });
    ProjectAnalyser project;
    ASSERT_EQ(project.Open(dir.path(), "Route", false), 0);
    {
        // The inner scope ends the stream, and with it any buffered writing, before the reference
        // file is read.
        StreamFileBuffered out;
        ASSERT_TRUE(out.OpenWrite(FormatReferenceFileName(dir.path(), FileNumber)));
        ASSERT_TRUE(WriteReferenceSpectrumDoubles(out, fileValues, FILETIME{}, 0.0, &d));
    }
    auto buffer = OpenBuffer(dir, d);
    JoinProject(*buffer, project);
    ASSERT_TRUE(buffer->LoadReference(dir.path()));
    auto* spectrum = dynamic_cast<ReferenceSpectrum*>(buffer->reference.get());
    ASSERT_NE(spectrum, nullptr);
    // The reference holds the values its own count gives.
    const size_t n = ReferenceValueCount(d);
    // The count must also not exceed the four values supplied, since the comparisons below take
    // the first n of each list.
    ASSERT_GT(n, 0u);
    EXPECT_EQ(spectrum->values, std::vector<double>(projectValues.begin(), projectValues.begin() + n));
    // Without the project the same call falls back to the reference file in the folder. It also
    // replaces the reference object, so the pointer is fetched again.
    buffer->project = nullptr;
    ASSERT_TRUE(buffer->LoadReference(dir.path()));
    spectrum = dynamic_cast<ReferenceSpectrum*>(buffer->reference.get());
    ASSERT_NE(spectrum, nullptr);
    EXPECT_EQ(spectrum->values, std::vector<double>(fileValues.begin(), fileValues.begin() + n));
    // A reference that does not read leaves none.
    StreamMem empty;
    // The values of the file are still loaded at this point, so the failed read must clear them
    // and not just report false.
    EXPECT_FALSE(buffer->SetReference(empty, false));
    EXPECT_EQ(buffer->reference, nullptr);
}
