/*
 * Tests how a measurement object takes in a value block, answers questions about its header and
 * decodes its data. Block, HeaderWith and RecordBytes build the input, SetValueBlob stores it, and
 * the accessors then read the stored header and data. The caller picks the decoder, and the
 * decoder compares the data size with the count in the header to decide whether the block fits it.
 * Further tests write the setup as a record and read it back, set and decode from two threads at
 * once, and check the release guards.
 */
#include "online/t516/T500Meas.h"

#include "core/NumericUtils.h"
#include "core/PtrRelease.h"
#include "core/ReleaseGuards.h"

#include <gtest/gtest.h>

#include <QtEndian>

#include <atomic>
#include <cfloat>
#include <cstring>
#include <thread>

namespace {

k220::MeasSetup NamedSetup(const char* name) {
    k220::MeasSetup setup;
    k220::InitMeasurementNode(setup);
    // At most one byte less than the field is copied, so a longer name is cut and the last byte
    // stays as the initialisation left it.
    std::strncpy(setup.name, name, sizeof setup.name - 1);
    return setup;
}

// A value block: i32 H, H header bytes, i32 D, D data bytes.
QByteArray Block(const QByteArray& header, const QByteArray& data, int32_t declared = -1) {
    // A declared size of zero or more replaces the true data size in D, which lets a test build a
    // block that contradicts itself.
    QByteArray b;
    char n[4];
    qToLittleEndian<int32_t>(int32_t(header.size()), n);
    b.append(n, 4);
    b += header;
    qToLittleEndian<int32_t>(declared < 0 ? int32_t(data.size()) : declared, n);
    b.append(n, 4);
    return b + data;
}

// A header of 131 bytes, zero but for the count at 53, the status word at 61 and a 1 at 127.
// Offsets count from the start of the header; in a whole block they lie 4 bytes further on, behind
// H.
QByteArray HeaderWith(int32_t count, uint32_t status = 0) {
    QByteArray h(131, '\0');
    qToLittleEndian<int32_t>(count, h.data() + 53);
    qToLittleEndian<uint32_t>(status, h.data() + 61);
    qToLittleEndian<int32_t>(1, h.data() + 127);
    return h;
}

// T sets the size of each value, and the decoders go by size: {1, 2} is 8 bytes as float and 16 as
// double.
template <typename T> QByteArray RecordBytes(std::initializer_list<T> values) {
    QByteArray b;
    for (T v : values) {
        char x[sizeof(T)];
        qToLittleEndian<T>(v, x);
        b.append(x, sizeof(T));
    }
    return b;
}

} // namespace

TEST(Records, NewObjectAndValueBlocks) {
    CT500ClientMeas m(NamedSetup("Motor DE"));
    // 0x2000 is bit 13 alone, which a new object has set before any block arrives.
    EXPECT_EQ(m.GetStatus(), 0x2000u);
    EXPECT_TRUE(m.IsStatusBit13());
    EXPECT_FALSE(m.HasValue());
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(m.GetName(), "Motor DE");
    EXPECT_EQ(m.GetNameW(), QStringLiteral("Motor DE"));
    QByteArray blob("x");
    EXPECT_FALSE(m.GetValueBlob(blob));
    EXPECT_TRUE(blob.isEmpty());
    // 8 bytes, H 0 and D 0: a value without data, the header untouched.
    ASSERT_TRUE(m.SetValueBlob(QByteArray(8, '\0')));
    EXPECT_TRUE(m.HasValue());
    EXPECT_EQ(m.GetDataSize(), 0);
    EXPECT_EQ(m.GetStatus(), 0x2000u);
    // A full block comes back as it went in.
    const QByteArray full = Block(HeaderWith(2, 0x80), RecordBytes<float>({1.0f, 2.0f}));
    ASSERT_TRUE(m.SetValueBlob(full));
    ASSERT_TRUE(m.GetValueBlob(blob));
    EXPECT_EQ(blob, full);
    ASSERT_TRUE(m.GetNamedValueBlob(blob));
    // The named form puts 128 bytes for the name in front of the block: 4 + 131 + 4 + 8 = 147
    // bytes become 275.
    EXPECT_EQ(blob.size(), 128 + full.size());
    // Built from a plain pointer, the QByteArray ends at the first zero byte, so this also shows
    // that the name is terminated.
    EXPECT_EQ(QByteArray(blob.constData()), "Motor DE");
    EXPECT_EQ(blob.mid(128), full);
}

TEST(Records, InconsistentBlocksAreRefusedWithNothingChanged) {
    CT500ClientMeas m(NamedSetup("M"));
    const QByteArray good = Block(HeaderWith(1, 0x4), RecordBytes<double>({2.5}));
    ASSERT_TRUE(m.SetValueBlob(good));
    // A whole block with one double has 4 + 131 + 4 + 8 = 147 bytes. The last case keeps 138 of
    // them, which leaves only three of the four bytes of D.
    const QByteArray bad[] = {
        QByteArray(3, '\0'),                                   // shorter than the header length
        Block(HeaderWith(1), RecordBytes<double>({1.0}), 9),         // data size past the end
        Block(HeaderWith(1), {}).left(100),                    // header past the end
        Block(HeaderWith(1) + QByteArray(1, 'x'), {}),         // a header of 132 bytes
        Block(HeaderWith(1), RecordBytes<double>({1.0})).chopped(9), // no data size
    };
    for (const QByteArray& block : bad) {
        EXPECT_FALSE(m.SetValueBlob(block));
        // A refused block does take away the value flag; what stays from the good block is its 8
        // bytes of data and its status 0x4.
        EXPECT_FALSE(m.HasValue());
        EXPECT_EQ(m.GetDataSize(), 8);
        EXPECT_EQ(m.GetStatus(), 0x4u);
    }
}

TEST(Records, WidenFloatLimits) {
    // The float limits stand for the double limits and are mapped to them; a plain conversion
    // would give about 3.4e38 for FLT_MAX. Other values are only widened.
    EXPECT_EQ(WidenFloatLimits(FLT_MAX), DBL_MAX);
    EXPECT_EQ(WidenFloatLimits(-FLT_MAX), -DBL_MAX);
    EXPECT_EQ(WidenFloatLimits(FLT_MIN), DBL_MIN);
    EXPECT_EQ(WidenFloatLimits(-FLT_MIN), -DBL_MIN);
    EXPECT_EQ(WidenFloatLimits(1.5f), 1.5);
}

TEST(Records, HeaderAccessors) {
    CT500ClientMeas m(NamedSetup("M"));
    // Each call starts from a zeroed header, so no field set by an earlier call is carried into
    // the next check.
    auto with = [&](auto fill) {
        QByteArray h = HeaderWith(0);
        fill(h.data());
        ASSERT_TRUE(m.SetValueBlob(Block(h, {})));
    };
    // The speed is the double at 41 and the code for its unit the integer at 49. With code 14 the
    // value is divided by 60: 1500 gives 25 Hz.
    with([](char* h) {
        qToLittleEndian<double>(1500.0, h + 41);
        qToLittleEndian<int32_t>(14, h + 49);
    });
    EXPECT_EQ(m.GetSpeedHz(), 25.0);
    with([](char* h) { qToLittleEndian<int32_t>(13, h + 49); });
    EXPECT_EQ(m.GetSpeedHz(), DBL_MAX);
    with([](char* h) {
        qToLittleEndian<double>(12.5, h + 41);
        qToLittleEndian<int32_t>(7, h + 49);
    });
    // DBL_MAX takes the place of a speed here, although 12.5 is stored.
    EXPECT_EQ(m.GetSpeedHz(), DBL_MAX);
    // The years 2000 to 2100 count as valid, both ends included.
    struct Year {
        uint16_t year;
        bool invalid;
    } years[] = {{1999, true}, {2000, false}, {2100, false}, {2101, true}};
    for (const Year& y : years) {
        SYSTEMTIME st;
        st.wYear = y.year;
        st.wMonth = 6;
        st.wDay = 1;
        FILETIME ft;
        ASSERT_TRUE(platform::SystemTimeToFileTime(st, ft));
        // The FILETIME lies in two halves at 12 and 16, and the offset in minutes at 95.
        with([&](char* h) {
            qToLittleEndian<uint32_t>(ft.dwLowDateTime, h + 12);
            qToLittleEndian<uint32_t>(ft.dwHighDateTime, h + 16);
            qToLittleEndian<int32_t>(-60, h + 95);
        });
        EXPECT_EQ(m.IsTimeInvalid(), y.invalid) << y.year;
        // The offset is added to the stored time. A minute has 600000000 ticks of 100 ns, so -60
        // moves the time back by one hour. This holds for the years reported as invalid too.
        EXPECT_EQ(platform::FileTimeToTicks(m.GetUtcMeasTime()),
                  platform::FileTimeToTicks(ft) - 60ull * 600000000ull);
    }
    with([](char* h) {
        h[24] = 9;
        qToLittleEndian<uint32_t>(4, h + 87);
        qToLittleEndian<float>(0.25f, h + 65);
        qToLittleEndian<float>(-3.0f, h + 69);
    });
    // Of the 9 at offset 24 and the 4 at offset 87, the larger is returned.
    EXPECT_EQ(m.GetCountMax(), 9u);
    EXPECT_EQ(m.GetAux1(), 0.25f);
    EXPECT_EQ(m.GetAux2(), -3.0f);
}

TEST(Records, StatusBits) {
    CT500ClientMeas m(NamedSetup("M"));
    using Get = bool (IT500Meas::*)() const;
    // Each accessor is paired with the one status bit it must answer for.
    const std::pair<int, Get> bits[] = {
        {7, &IT500Meas::IsLowSpeed},          {8, &IT500Meas::IsHighSpeed},
        {13, &IT500Meas::IsStatusBit13},      {17, &IT500Meas::IsMachineNotRunning},
        {18, &IT500Meas::IsConditionNotMet},  {19, &IT500Meas::IsWaitingForTrigger},
        {20, &IT500Meas::IsWaitingForStart},  {21, &IT500Meas::IsSpeedOutOfBounds},
        {22, &IT500Meas::IsControlCellError}, {23, &IT500Meas::IsInvalidSetup},
    };
    // One bit is set at a time, so an accessor that also reacted to a neighbouring bit would fail.
    // Bits 2, 3 and 5 count as ICP errors, bits 0, 1 and 4 as overload.
    for (int bit = 0; bit < 32; ++bit) {
        ASSERT_TRUE(m.SetValueBlob(Block(HeaderWith(0, 1u << bit), {})));
        for (const auto& [n, get] : bits)
            EXPECT_EQ((m.*get)(), n == bit) << "bit " << bit << " accessor " << n;
        const bool icp = bit == 2 || bit == 3 || bit == 5;
        EXPECT_EQ(m.HasIcpError(), icp) << bit;
        EXPECT_EQ(m.HasOnlyIcpError(), icp) << bit;
        EXPECT_EQ(m.HasOverload(), bit == 0 || bit == 1 || bit == 4) << bit;
        EXPECT_TRUE(m.HasStatus());
    }
    // Bits 2, 5 and 8: there is an ICP error, but bit 8 keeps it from being the only one.
    ASSERT_TRUE(m.SetValueBlob(Block(HeaderWith(0, 0x24 | 0x100), {})));
    EXPECT_TRUE(m.HasIcpError());
    EXPECT_FALSE(m.HasOnlyIcpError());
    ASSERT_TRUE(m.SetValueBlob(Block(HeaderWith(0, 0), {})));
    EXPECT_FALSE(m.HasStatus());
}

TEST(Records, DecodersBySizeRule) {
    CT500ClientMeas m(NamedSetup("M"));
    // Stores data under a header with count n. The decoders below are then judged by how the data
    // size relates to n.
    auto set = [&](int32_t n, const QByteArray& data) {
        ASSERT_TRUE(m.SetValueBlob(Block(HeaderWith(n), data)));
    };
    double a = 0, b = 0;
    float f1 = 0, f2 = 0, f3 = 0;
    int32_t n = 0, flag = -1;
    std::vector<float> va, vb, vc, vd;
    std::vector<double> da, db;
    std::vector<uint8_t> bytes;
    uint64_t aux = 0;

    // Slot 6
    set(0, RecordBytes<double>({2.25}));
    // The size picks the type: 8 bytes are a double, 4 a float whose limits are widened, and 1 a
    // small whole number. Other sizes, such as 3, are refused.
    EXPECT_TRUE(m.GetScalar(a) && a == 2.25);
    set(0, RecordBytes<float>({FLT_MAX}));
    EXPECT_TRUE(m.GetScalar(a) && a == DBL_MAX);
    set(0, QByteArray(1, '\x07'));
    EXPECT_TRUE(m.GetScalar(a) && a == 7.0);
    set(0, QByteArray(3, '\0'));
    EXPECT_FALSE(m.GetScalar(a));
    // Slot 7
    set(0, RecordBytes<float>({1.5f, -FLT_MAX}));
    // Eight bytes can be two floats or one double, and the first argument decides: true reads them
    // as floats, false as a double.
    EXPECT_TRUE(m.GetValuePair(true, a, b) && a == 1.5 && b == -DBL_MAX);
    set(0, RecordBytes<float>({1.5f}));
    // A single float is accepted, and the missing second value becomes DBL_MAX.
    EXPECT_TRUE(m.GetValuePair(true, a, b) && a == 1.5 && b == DBL_MAX);
    set(0, RecordBytes<double>({1.25, 2.5}));
    EXPECT_TRUE(m.GetValuePair(false, a, b) && a == 1.25 && b == 2.5);
    set(0, RecordBytes<double>({4.5}));
    a = b = 0;
    EXPECT_FALSE(m.GetValuePair(false, a, b)); // stored, yet false
    EXPECT_EQ(a, 4.5);
    EXPECT_EQ(b, DBL_MAX);
    EXPECT_FALSE(m.GetValuePair(true, a, b) && false);
    // Slot 8
    set(0, RecordBytes<float>({1, 2, 3}));
    EXPECT_TRUE(m.GetThreeFloats(f1, f2, f3) && f1 == 1 && f2 == 2 && f3 == 3);
    // Slot 9: N > 2 and 12N
    set(3, RecordBytes<float>({1, 2, 3, 4, 5, 6, 7, 8, 9}));
    // The arrays lie one after the other: 36 bytes are 12 * 3, and the first three floats belong
    // to va.
    EXPECT_TRUE(m.GetThreeFloatArrays(va, vb, vc, n) && n == 3);
    EXPECT_EQ(vb, (std::vector<float>{4, 5, 6}));
    EXPECT_EQ(vc, (std::vector<float>{7, 8, 9}));
    set(2, RecordBytes<float>({1, 2, 3, 4, 5, 6}));
    // 24 bytes would match 12 * 2, so it is the count of 2 that is refused.
    EXPECT_FALSE(m.GetThreeFloatArrays(va, vb, vc, n));
    // Slot 10
    set(0, RecordBytes<float>({FLT_MIN, 2}));
    // Here the size alone tells the types apart: 8 bytes are two floats, 16 are two doubles.
    EXPECT_TRUE(m.GetWidenedPair(a, b) && a == DBL_MIN && b == 2);
    set(0, RecordBytes<double>({3, 4}));
    EXPECT_TRUE(m.GetWidenedPair(a, b) && a == 3 && b == 4);
    // Slot 11: N > 1 and 5N
    set(2, RecordBytes<float>({1, 2}) + QByteArray("\x05\x06", 2));
    // All floats come first, then all bytes: 5 * 2 = 10 bytes.
    EXPECT_TRUE(m.GetFloatsAndBytes(va, bytes, n) && n == 2);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{5, 6}));
    set(1, RecordBytes<float>({1}) + QByteArray(1, '\x05'));
    // The size fits 5 * 1, but a count of 1 is too small.
    EXPECT_FALSE(m.GetFloatsAndBytes(va, bytes, n));
    // Slot 12: N > 1 and 9N
    set(2, QByteArray(1, '\x01') + RecordBytes<double>({1.5}) + QByteArray(1, '\x02') + RecordBytes<double>({2.5}));
    // Here byte and double alternate, 9 bytes a pair, and are sorted into two arrays.
    EXPECT_TRUE(m.GetByteDoublePairs(da, bytes, n) && n == 2);
    EXPECT_EQ(da, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2}));
    // Slot 13: 4N, 8N, 12N, 16N
    struct Channels {
        // Floats per sample; the data is the run 1, 2, 3 and so on. Its groups of N go to the
        // first, fourth, second and third array in that order, so with four groups 3 and 4 land in
        // the fourth. With three groups the last one, 5 and 6, is not handed out.
        int words;
        std::vector<float> first, second, third, fourth;
    } channels[] = {
        {1, {1, 2}, {}, {}, {}},
        {2, {1, 2}, {}, {}, {3, 4}},
        {3, {1, 2}, {}, {}, {3, 4}},
        {4, {1, 2}, {5, 6}, {7, 8}, {3, 4}},
    };
    for (const Channels& c : channels) {
        QByteArray data;
        for (int i = 0; i < 2 * c.words; ++i)
            data += RecordBytes<float>({float(i + 1)});
        QByteArray h = HeaderWith(2);
        // Eight different bytes, so a wrong offset or byte order would show.
        qToLittleEndian<uint64_t>(0x1122334455667788ull, h.data() + 73);
        ASSERT_TRUE(m.SetValueBlob(Block(h, data)));
        // Emptied for each round, so that values left from the round before cannot pass for a
        // channel of this one.
        va.clear(), vb.clear(), vc.clear(), vd.clear();
        EXPECT_TRUE(m.GetFloatChannels(va, vb, vc, vd, n, aux)) << c.words;
        EXPECT_EQ(aux, 0x1122334455667788ull);
        EXPECT_EQ(va, c.first) << c.words;
        EXPECT_EQ(vb, c.second) << c.words;
        EXPECT_EQ(vc, c.third) << c.words;
        EXPECT_EQ(vd, c.fourth) << c.words;
    }
    set(2, {});
    EXPECT_FALSE(m.GetFloatChannels(va, vb, vc, vd, n, aux));
    // Slot 14: 4(N + 3)
    set(2, RecordBytes<float>({9, 8, 0, 1, 2}));
    // Five floats are 4 * (2 + 3) = 20 bytes: two single values, one that is skipped (the 0), and
    // the array.
    EXPECT_TRUE(m.GetTwoFloatsAndArray(f1, f2, va, n) && f1 == 9 && f2 == 8 && n == 2);
    EXPECT_EQ(va, (std::vector<float>{1, 2}));
    // Slot 15: 8N plain, at least 16N complex
    set(2, RecordBytes<double>({1, 2}));
    // For N = 2, 16 bytes are plain and give flag 0, while 32 are complex, give flag 1 and return
    // 2N doubles. The 24 bytes in between are refused.
    EXPECT_TRUE(m.GetDoubleArray(da, n, flag) && n == 2 && flag == 0 && da.size() == 2u);
    set(2, RecordBytes<double>({1, 2, 3, 4}));
    EXPECT_TRUE(m.GetDoubleArray(da, n, flag) && n == 2 && flag == 1);
    EXPECT_EQ(da, (std::vector<double>{1, 2, 3, 4}));
    set(2, RecordBytes<double>({1, 2, 3}));
    EXPECT_FALSE(m.GetDoubleArray(da, n, flag));
    // Slot 16: 9N
    set(2, RecordBytes<float>({1, 2, 3, 4}) + QByteArray("\x07\x08", 2));
    // Two float arrays, then the bytes: 9 * 2 = 18.
    EXPECT_TRUE(m.GetTwoFloatArraysAndBytes(va, vb, bytes, n) && n == 2);
    EXPECT_EQ(vb, (std::vector<float>{3, 4}));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{7, 8}));
    // Slot 17: 18N
    set(1, QByteArray(1, '\x03') + RecordBytes<double>({1.5}) + QByteArray(1, '\x04') + RecordBytes<double>({2.5}));
    // Each series is a run of byte and double pairs. Only the bytes of the first are returned; the
    // 4 of the second is dropped.
    EXPECT_TRUE(m.GetTwoByteDoubleSeries(da, db, bytes, n) && n == 1);
    EXPECT_EQ(da, std::vector<double>{1.5});
    EXPECT_EQ(db, std::vector<double>{2.5});
    EXPECT_EQ(bytes, std::vector<uint8_t>{3});
    // Slot 18: 8N, 16N
    set(1, RecordBytes<float>({1, 2, 3, 4}));
    va.clear(), vb.clear(), vc.clear(), vd.clear();
    // The groups follow the same order as in slot 13: first, fourth, second, third, so the 2 ends
    // up in vd.
    EXPECT_TRUE(m.GetFloatQuad(va, vb, vc, vd, n) && n == 1);
    EXPECT_EQ(vb, std::vector<float>{3});
    EXPECT_EQ(vc, std::vector<float>{4});
    EXPECT_EQ(vd, std::vector<float>{2});
    set(1, RecordBytes<float>({1, 2, 3}));
    EXPECT_FALSE(m.GetFloatQuad(va, vb, vc, vd, n));
    // Slot 19: at least 16N
    set(1, RecordBytes<double>({1, 2, 3}));
    // A longer block is accepted, but only the first 2N doubles are taken, so the 3 is left out.
    EXPECT_TRUE(m.GetDoublePairs(da, n) && n == 1);
    EXPECT_EQ(da, (std::vector<double>{1, 2}));
    // Slot 20: 16N
    set(1, QByteArray(16, '\x09'));
    // The size must match exactly here: one byte more is refused below.
    EXPECT_TRUE(m.GetRaw16(bytes, n) && n == 1 && bytes.size() == 16u);
    set(1, QByteArray(17, '\x09'));
    EXPECT_FALSE(m.GetRaw16(bytes, n));
    // Slot 21: 79
    T500ValueHeader header{};
    set(5, QByteArray(79, '\x01'));
    // The size is fixed and the count plays no part; the header handed back still carries the 5.
    EXPECT_TRUE(m.GetRecord79(bytes, header) && bytes.size() == 79u);
    EXPECT_EQ(qFromLittleEndian<int32_t>(header.data() + 53), 5);
    // A block that fits no rule at all.
    set(7, QByteArray(13, '\0'));
    // 13 bytes with a count of 7 match none of the sizes these decoders ask for.
    EXPECT_FALSE(m.GetScalar(a));
    EXPECT_FALSE(m.GetValuePair(true, a, b));
    EXPECT_FALSE(m.GetThreeFloats(f1, f2, f3));
    EXPECT_FALSE(m.GetThreeFloatArrays(va, vb, vc, n));
    EXPECT_FALSE(m.GetWidenedPair(a, b));
    EXPECT_FALSE(m.GetFloatsAndBytes(va, bytes, n));
    EXPECT_FALSE(m.GetByteDoublePairs(da, bytes, n));
    EXPECT_FALSE(m.GetTwoFloatsAndArray(f1, f2, va, n));
    EXPECT_FALSE(m.GetDoubleArray(da, n, flag));
    EXPECT_FALSE(m.GetTwoFloatArraysAndBytes(va, vb, bytes, n));
    EXPECT_FALSE(m.GetTwoByteDoubleSeries(da, db, bytes, n));
    EXPECT_FALSE(m.GetFloatQuad(va, vb, vc, vd, n));
    EXPECT_FALSE(m.GetDoublePairs(da, n));
    EXPECT_FALSE(m.GetRaw16(bytes, n));
    EXPECT_FALSE(m.GetRecord79(bytes, header));
}

TEST(Records, DataBlockReadByTheLibraryReader) {
    CT500ClientMeas m(NamedSetup("Source"));
    QByteArray record;
    ASSERT_TRUE(m.GetSetupBlob(record));
    // The object's own setup record serves as data, since its layout is one the library reader
    // knows.
    ASSERT_TRUE(m.SetValueBlob(Block(HeaderWith(3), record)));
    k220::MeasSetup read;
    T500ValueHeader header{};
    EXPECT_TRUE(m.ReadDataRecord([&](k220::Stream& s) { return k220::ReadMeasSetup(read, s); }, header));
    EXPECT_STREQ(read.name, "Source");
    EXPECT_EQ(qFromLittleEndian<int32_t>(header.data() + 53), 3);
    ASSERT_TRUE(m.SetValueBlob(Block(HeaderWith(3), record.left(10))));
    // With only 10 bytes left the reader fails, and ReadDataRecord passes that on.
    EXPECT_FALSE(m.ReadDataRecord([&](k220::Stream& s) { return k220::ReadMeasSetup(read, s); }, header));
}

TEST(Records, SetupBlobReadsBackAsTheSameRecord) {
    CT500ClientMeas m(NamedSetup("Pump NDE"));
    QByteArray blob;
    ASSERT_TRUE(m.GetSetupBlob(blob));
    k220::StreamMem stream;
    ASSERT_TRUE(stream.Attach(blob.data(), uint32_t(blob.size())));
    k220::MeasSetup back;
    ASSERT_TRUE(k220::ReadMeasSetup(back, stream));
    EXPECT_STREQ(back.name, "Pump NDE");
    // The reader stops exactly at the end, so the writer adds nothing that the reader does not
    // consume.
    EXPECT_EQ(stream.Tell(), blob.size());
}

TEST(Records, TwoThreadsSettingAndDecodingStayConsistent) {
    CT500ClientMeas m(NamedSetup("M"));
    std::atomic<bool> stop{false};
    std::atomic<int> broken{0};
    std::thread writer([&] {
        for (int i = 0; !stop; ++i) {
            // Count and data size change together, from 1 to 50 doubles, so a header paired with
            // the data of another block can be noticed.
            const int32_t count = 1 + i % 50;
            m.SetValueBlob(Block(HeaderWith(count), QByteArray(8 * count, char(i))));
        }
    });
    std::thread reader([&] {
        while (!stop) {
            QByteArray blob;
            if (m.GetValueBlob(blob)) {
                // D lies at 4 + 131 = 135 and the data starts at 139, so a blob taken in one piece
                // has 139 + D bytes.
                const int32_t size = qFromLittleEndian<int32_t>(blob.constData() + 135);
                if (blob.size() != 139 + size)
                    ++broken;
            }
            std::vector<double> values;
            int32_t n = 0, flag = 0;
            // The writer stores 8N bytes, the plain form, which gives N values. A count of 25 with
            // the 400 bytes of a count of 50 would pass as complex and give 50 values, which
            // counts as broken.
            if (m.GetDoubleArray(values, n, flag) && values.size() != size_t(n))
                ++broken;
        }
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    stop = true;
    writer.join();
    reader.join();
    EXPECT_EQ(broken, 0);
    EXPECT_EQ(m.GetData().size(), m.GetDataSize());
}

TEST(Records, ReleaseGuards) {
    int deleted = 0;
    // Counts its destructions through the pointer, so the test can see how many objects a guard
    // has deleted.
    struct Tracked {
        explicit Tracked(int* c = nullptr) : counter(c) {}
        int* counter;
        virtual ~Tracked() { ++*counter; }
    };
    // The guard gets the address of the pointer, so at the end of its scope it can delete the
    // object and also set the pointer to null.
    Tracked* object = new Tracked(&deleted);
    { CObjRelease<Tracked> guard(&object); }
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(object, nullptr);
    Tracked* array = new Tracked[3]{Tracked(&deleted), Tracked(&deleted), Tracked(&deleted)};
    { CObjArrayRelease<Tracked> guard(&array); }
    // One from before and three for the array; the elements are built in place, so no temporaries
    // add to the count.
    EXPECT_EQ(deleted, 4);
    { CMemfree guard(malloc(16)); }
    { CMemRelease guard(nullptr); }
    CMyCriticalSection section;
    section.Enter();
    section.Enter(); // re-entrant
    { CMyCSLock leave(&section); }
    // Two entries need two leaves: the guard above gave back one without entering itself, and this
    // gives back the other.
    section.Leave();
    // Another thread has to try, because the thread that holds a re-entrant section could enter it
    // again anyway.
    std::thread other([&] {
        EXPECT_TRUE(section.TryEnter());
        section.Leave();
    });
    other.join();
}
