// The OPC DA cells of the eight kinds: what the real unit's cells make of the simulated
// server's items, read through the real worker.
#include "online/opcda/OpcDaUnitSupport.h"
#include "support/TestSupport.h"
#include "tests/database/JsonTestSupport.h"

#include "core/FileUtils.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "model/tree/MeasValue.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreePaths.h"
#include "platform/WinTime.h"

#include <QDir>
#include <QtEndian>

#include <cfloat>
#include <cmath>
#include <cstring>

namespace {

using namespace opcdatest;

using OpcDaDecoder = OpcDaFileTest;

OpcVariant R8(double v) {
    return OpcVariant::Real(VT_R8, v);
}
OpcVariant Samples(std::vector<double> values) {
    return OpcVariant::Array(VT_R4, std::move(values));
}
// A signal parameter array whose element 6 is the sample rate.
OpcVariant Params(double rate) {
    return OpcVariant::Array(VT_R8, {0, 0, 0, 0, 0, 0, rate});
}
// The ticks of the fields, taken as UTC.
uint64_t Utc(int year, int month, int day, int hour, int minute, int second) {
    return dbtest::LocalTicks(year, month, day, hour, minute, second);
}

// Little-endian bytes as the test writes the expected blobs out.
struct Bytes {
    // The calls append in order and return the object, so one chain spells out a record field by
    // field. Nothing is padded, so gaps in the layout must be written with zeros().
    QByteArray b;
    Bytes& i32(int32_t v) {
        char raw[4];
        qToLittleEndian<int32_t>(v, raw);
        b.append(raw, 4);
        return *this;
    }
    Bytes& f32(float v) {
        char raw[4];
        qToLittleEndian<float>(v, raw);
        b.append(raw, 4);
        return *this;
    }
    Bytes& f64(double v) {
        char raw[8];
        qToLittleEndian<double>(v, raw);
        b.append(raw, 8);
        return *this;
    }
    Bytes& zeros(int n) {
        b.append(QByteArray(n, '\0'));
        return *this;
    }
    Bytes& byte(char c) {
        b.append(c);
        return *this;
    }
};

// Copies the bytes, so the result stays valid when a later decode replaces the cell's current
// value.
QByteArray BlobOf(ODQ_Cell* cell) {
    const QueuedValue& v = cell->GetCurrentValue();
    return QByteArray(reinterpret_cast<const char*>(v.blob.data()), qsizetype(v.blob.size()));
}

TEST_F(OpcDaDecoder, AmplitudeAndPhaseWithAndWithoutSpeed) {
    m_Server.SetItem(QStringLiteral("Fan.Amp"), R8(2.0));
    m_Server.SetItem(QStringLiteral("Fan.Phase"), R8(90.0));
    m_Server.SetItem(QStringLiteral("Fan.Rpm"), R8(1500.0));
    auto* withSpeed = AddOpcCell<CDataCellAPS>(
        QStringLiteral("1x"),
        {{3, QStringLiteral("Fan.Amp")}, {4, QStringLiteral("Fan.Phase")}, {32, QStringLiteral("Fan.Rpm")}});
    auto* without = AddOpcCell<CDataCellAPS>(
        QStringLiteral("1x bare"), {{3, QStringLiteral("Fan.Amp")}, {4, QStringLiteral("Fan.Phase")}});
    MakeUnit();
    QString reason;
    ASSERT_TRUE(ConnectAndDecode(withSpeed, reason)) << reason.toStdString();
    ODQ_Cell* cell = OpcCellOf(withSpeed)->AsQueueCell();
    const MeasValue mv = ValueOf(cell);
    EXPECT_EQ(GetMeasValueType(mv), 2);
    // The server's amplitude is a peak value and the record holds RMS: 2 / sqrt(2) = sqrt(2). The
    // speed line of type 32 is per minute, so 1500 becomes 25 Hz.
    EXPECT_DOUBLE_EQ(mv.value1, std::sqrt(2.0));
    EXPECT_DOUBLE_EQ(mv.value2, 90.0);
    EXPECT_DOUBLE_EQ(mv.speed, 25.0);
    EXPECT_EQ(mv.instrType, kOpcDaGenericInstrumentCode);
    EXPECT_EQ(mv.severity, 0);
    EXPECT_TRUE(MeasValueHasUtcTime(mv));
    OpcVariant value;
    uint16_t quality = 0;
    uint64_t stamp = 0;
    ASSERT_TRUE(m_Server.GetItem(QStringLiteral("Fan.Amp"), value, quality, stamp));
    EXPECT_EQ(cell->GetCurrentValue().time, stamp);
    EXPECT_EQ(GetMeasValueUtcTime(mv), stamp);
    ASSERT_EQ(cell->GetCurrentValue().points.size(), 1u);
    // The point is the vector of amplitude and phase: x = sqrt(2) * cos 90 and y = sqrt(2) * sin
    // 90. The cosine is not exactly 0 in floating point, hence the tolerance.
    EXPECT_NEAR(cell->GetCurrentValue().points[0].x, 0.0, 1e-12);
    EXPECT_DOUBLE_EQ(cell->GetCurrentValue().points[0].y, std::sqrt(2.0));

    MeasValue copy{};
    EXPECT_EQ(OpcCellOf(withSpeed)->GetStaticValue(copy, reason), 0);
    EXPECT_EQ(std::memcmp(&copy, &mv, sizeof mv), 0);

    // Without a speed line nothing is decoded and the reason stays.
    reason = QStringLiteral("before");
    // The reason was preset, so the next check can tell an untouched text from a cleared one.
    EXPECT_FALSE(ReadAndDecode(without, reason));
    EXPECT_EQ(reason, QStringLiteral("before"));
    EXPECT_FALSE(OpcCellOf(without)->AsQueueCell()->GetCurrentValue().HasBlob());
    EXPECT_EQ(OpcCellOf(without)->GetStaticValue(copy, reason), 2);
    EXPECT_EQ(reason, QStringLiteral("Value vas not decoded"));
}

TEST_F(OpcDaDecoder, SingleValueScaleAndRepeatedLineTypes) {
    m_Server.SetItem(QStringLiteral("Fan.V"), R8(5.0));
    m_Server.SetItem(QStringLiteral("Fan.W"), R8(9.0));
    auto* scaled = AddOpcCell<CDataCellManual>(QStringLiteral("scaled"), {{1, QStringLiteral("Fan.V")}});
    scaled->GetParams()->OPC_K = 2;
    scaled->GetParams()->OPC_Q = 1;
    auto* twoLines = AddOpcCell<CDataCellManual>(
        QStringLiteral("two lines"), {{1, QStringLiteral("Fan.V")}, {29, QStringLiteral("Fan.W")}});
    twoLines->GetParams()->OPC_K = 2;
    twoLines->GetParams()->OPC_Q = 1;
    auto* repeated = AddOpcCell<CDataCellManual>(
        QStringLiteral("repeated"), {{1, QStringLiteral("Fan.W")}, {1, QStringLiteral("Fan.V")}});
    SetRunningInCollector(true);
    MakeUnit();
    ASSERT_TRUE(m_Unit->Connect());
    // The cell whose lines repeat a type stays, with the line entered first.
    EXPECT_TRUE(m_Sink.Messages().contains(FormatString(QStringLiteral("%s - %s is not available"), kUnitName,
                                                        GetTreeItemPath(repeated, true))));
    ASSERT_NE(OpcCellOf(repeated), nullptr);
    EXPECT_EQ(OpcCellOf(repeated)->GetLeafNames(), std::vector<QString>{QStringLiteral("Fan.W")});
    // The repeated type still makes PrepareLines fail, yet the cell is kept with its first line
    // and decodes from it below.
    EXPECT_FALSE(OpcCellOf(repeated)->PrepareLines());

    struct Case {
        CDataCell* cell;
        double value;
    };
    // Scaled gives 5 * 2 + 1 = 11. The cell with a second line of type 29 has the same factor and
    // offset but delivers the raw 5. The repeated cell reads 9 from Fan.W, the line entered first.
    for (const Case& c : {Case{scaled, 11.0}, Case{twoLines, 5.0}, Case{repeated, 9.0}}) {
        QString reason;
        ASSERT_TRUE(ReadAndDecode(c.cell, reason)) << c.cell->GetName().toStdString();
        ODQ_Cell* cell = OpcCellOf(c.cell)->AsQueueCell();
        const MeasValue mv = ValueOf(cell);
        EXPECT_EQ(GetMeasValueType(mv), 1);
        EXPECT_EQ(mv.value1, c.value) << c.cell->GetName().toStdString();
        // DBL_MAX stands for "no speed", as none of these cells has a speed line.
        EXPECT_EQ(mv.speed, DBL_MAX);
        EXPECT_EQ(cell->GetCurrentValue().points[0].x, c.value);
        EXPECT_EQ(dynamic_cast<COpcDa_StaticCell*>(cell)->GetLastValue(), c.value);
    }
}

TEST_F(OpcDaDecoder, LocalTimeFollowsTheZoneRulesAtTheValuesTime) {
    // The rule is one hour ahead of UTC in winter and two from the last Sunday of March to the
    // last Sunday of October, so 10:00 UTC is 11:00 in January and 12:00 in July. It must be in
    // force before the first value is decoded, because the record stores local time.
    const testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    auto* cell = AddOpcCell<CDataCellManual>(QStringLiteral("v"), {{1, QStringLiteral("Fan.V")}});
    MakeUnit();
    struct Case {
        uint64_t utc;
        int localHour;
    };
    // Winter and summer values, whatever the offset of today.
    const Case cases[] = {{Utc(2024, 1, 15, 10, 0, 0), 11}, {Utc(2024, 7, 15, 10, 0, 0), 12}};
    for (const Case& c : cases) {
        m_Server.SetItem(QStringLiteral("Fan.V"), R8(1.0), OPC_QUALITY_GOOD, c.utc);
        QString reason;
        ASSERT_TRUE(ConnectAndDecode(cell, reason));
        ODQ_Cell* queueCell = OpcCellOf(cell)->AsQueueCell();
        const MeasValue mv = ValueOf(queueCell);
        SYSTEMTIME local{};
        ASSERT_TRUE(platform::FileTimeToSystemTime(platform::TicksToFileTime(mv.time), local));
        EXPECT_EQ(local.wHour, c.localHour);
        EXPECT_EQ(GetMeasValueUtcTime(mv), c.utc);
        // The poll's time in place of the server's keeps the same rule.
        queueCell->SetCurrentTime(c.utc + 36000000000ULL);
        const MeasValue moved = ValueOf(queueCell);
        ASSERT_TRUE(platform::FileTimeToSystemTime(platform::TicksToFileTime(moved.time), local));
        // 36000000000 ticks of 100 ns are 3600 s, so the local hour moves on by exactly one. The
        // conversion back to UTC must return the shifted time, which shows that the record was
        // rewritten along with the queue time.
        EXPECT_EQ(local.wHour, c.localHour + 1);
        EXPECT_EQ(GetMeasValueUtcTime(moved), c.utc + 36000000000ULL);
        m_Unit->Disconnect();
    }
}

TEST_F(OpcDaDecoder, OrbitNeedsMatchingArraysStampedTogether) {
    const uint64_t t0 = Utc(2025, 3, 1, 8, 0, 0);
    auto* orbit = AddOpcCell<CDataCellOrbit>(QStringLiteral("orbit"), {{15, QStringLiteral("Orb.X")},
                                                                       {16, QStringLiteral("Orb.Y")},
                                                                       {29, QStringLiteral("Orb.PX")},
                                                                       {30, QStringLiteral("Orb.PY")}});
    m_Server.SetItem(QStringLiteral("Orb.PX"), Params(2000));
    m_Server.SetItem(QStringLiteral("Orb.PY"), Params(2000));
    MakeUnit();
    struct Case {
        int xCount;
        int yCount;
        uint64_t yOffset; // ticks after the X stamp
        bool decoded;
    };
    // The limit of 100 ms between the stamps is inclusive: 1000000 ticks of 100 ns pass and
    // 1010000 do not. In the last case the stamps are equal, so only the missing sample can cause
    // the refusal.
    const Case cases[] = {
        {1024, 1024, 1010000, false}, // 101 ms
        {1024, 1024, 1000000, true},  // 100 ms
        {1024, 1023, 0, false},
    };
    int n = 0;
    for (const Case& c : cases) {
        std::vector<double> x(size_t(c.xCount)), y(size_t(c.yCount));
        for (size_t i = 0; i < x.size(); ++i)
            x[i] = std::sin(double(i) / 10);
        for (size_t i = 0; i < y.size(); ++i)
            y[i] = 2 * std::cos(double(i) / 10);
        // Each case moves on by one second (10000000 ticks), so its samples are newer than those
        // of the case before.
        const uint64_t stamp = t0 + uint64_t(++n) * 10000000;
        m_Server.SetItem(QStringLiteral("Orb.X"), Samples(x), OPC_QUALITY_GOOD, stamp);
        m_Server.SetItem(QStringLiteral("Orb.Y"), Samples(y), OPC_QUALITY_GOOD, stamp + c.yOffset);
        QString reason;
        EXPECT_EQ(ConnectAndDecode(orbit, reason), c.decoded) << n;
        EXPECT_TRUE(reason.isEmpty());
        ODQ_Cell* cell = OpcCellOf(orbit)->AsQueueCell();
        // A refused pair must leave no blob, also in the last case, which follows a decoded one.
        EXPECT_EQ(cell->GetCurrentValue().HasBlob(), c.decoded);
        if (!c.decoded)
            continue;
        // The value takes the stamp of X, although Y was stamped 100 ms later.
        EXPECT_EQ(cell->GetCurrentValue().time, stamp);
        std::vector<std::vector<uint8_t>> items;
        ASSERT_TRUE(
            ParseBlobList(cell->GetCurrentValue().blob.data(), cell->GetCurrentValue().blob.size(), items));
        ASSERT_EQ(items.size(), 2u);
        DynRecordHeader h;
        std::memcpy(&h, items[0].data(), sizeof h);
        EXPECT_EQ(h.ItemCount, 1024);
        // The step is in milliseconds: 1000 / 2000 samples per second = 0.5.
        EXPECT_DOUBLE_EQ(h.DataStep, 0.5);
        // There is no speed line, so the header holds DBL_MAX. The header is packed and Speed lies
        // at offset 76, which is not a multiple of 8; Unpacked is used because EXPECT_EQ binds
        // references to its arguments.
        EXPECT_EQ(testsupport::Unpacked(h.Speed), DBL_MAX);
        EXPECT_EQ(items[1].size(), 1024u * 9);
        // The largest Y is the first sample, 2 * cos 0 = 2.
        EXPECT_FLOAT_EQ(h.Max2, 2.0f);
    }
}

TEST_F(OpcDaDecoder, TimeWaveformBlobAsWrittenOut) {
    const uint64_t stamp = Utc(2025, 5, 2, 9, 30, 0);
    auto* time = AddOpcCell<CDataCellTime>(
        QStringLiteral("wave"),
        {{1, QStringLiteral("W.S")}, {29, QStringLiteral("W.P")}, {31, QStringLiteral("W.Hz")}});
    const std::vector<double> samples = {1, -2, 3, -4, 0.5, 0, 2, -1};
    m_Server.SetItem(QStringLiteral("W.S"), Samples(samples), OPC_QUALITY_GOOD, stamp);
    m_Server.SetItem(QStringLiteral("W.P"), Params(1000));
    // A line of type 31 gives the speed in Hz, so 50 reaches the header undivided, unlike type 32.
    // The integer variant also shows that the value need not arrive as a double.
    m_Server.SetItem(QStringLiteral("W.Hz"), OpcVariant::Int(VT_I4, 50));
    MakeUnit();
    QString reason;
    ASSERT_TRUE(ConnectAndDecode(time, reason));
    COpcDaCell* opc = OpcCellOf(time);
    ODQ_Cell* cell = opc->AsQueueCell();

    Bytes header;
    // The header without padding: the item count 8 is at offset 12, the minimum -4 at 16, the
    // maximum 3 at 24, the step of 1000 / 1000 = 1 ms at 36, the speed at 76, the instrument code
    // at 92 and the severity id in the last four bytes from 102.
    header.zeros(8)
        .i32(0)
        .i32(8)
        .f32(-4)
        .f32(0)
        .f32(3)
        .f32(0)
        .f32(0)
        .f64(1.0)
        .zeros(16)
        .i32(0)
        .i32(0)
        .f64(-1.0)
        .f64(50.0)
        .f32(0)
        .f32(0)
        .i32(kOpcDaGenericInstrumentCode)
        .zeros(6)
        .i32(0);
    // Checks the hand-written header first, so that a slip in the chain shows here and not as a
    // difference between two long hex texts.
    ASSERT_EQ(header.b.size(), 106);
    Bytes expected;
    // The list starts with its number of items, and each item is preceded by its length. The
    // samples take 8 * 5 = 40 bytes: a float and a severity byte each.
    expected.i32(2).i32(106);
    expected.b += header.b;
    expected.i32(40);
    for (double s : samples)
        expected.f32(float(s)).byte(0);
    EXPECT_EQ(BlobOf(cell).toHex().toStdString(), expected.b.toHex().toStdString());
    EXPECT_EQ(cell->GetCurrentValue().time, stamp);
    double sum = 0;
    for (double s : samples)
        sum += s * s;
    // The queue point of a waveform is its RMS: the squares add up to 35.25, and sqrt(35.25 / 8)
    // is about 2.099.
    EXPECT_DOUBLE_EQ(cell->GetCurrentValue().points[0].x, std::sqrt(sum / 8));

    MeasValue mv{};
    EXPECT_EQ(opc->GetStaticValue(mv, reason), 2);
    EXPECT_EQ(reason, QStringLiteral("No overrider"));
    DynRecordHeader h{};
    // Starts as a non-null pointer, so the null check below proves that the refused call reset it.
    const uint8_t* data = reinterpret_cast<const uint8_t*>(&h);
    EXPECT_EQ(opc->GetTimeRecord(h, data, reason), 2);
    EXPECT_EQ(data, nullptr);

    // Bad quality of the samples: nothing.
    m_Server.SetQuality(QStringLiteral("W.S"), 0);
    m_Server.SetTimestamp(QStringLiteral("W.S"), stamp + 10000000);
    EXPECT_FALSE(ReadAndDecode(time, reason));
}

TEST_F(OpcDaDecoder, OrderAnalysisBlobOrdersAndRefusals) {
    const uint64_t stamp = Utc(2025, 6, 3, 7, 0, 0);
    Lines lines;
    // The types 3 to 12 are five pairs, an odd type for the amplitude and the next even one for
    // the phase. Index k therefore uses the types 3 + 2k and 4 + 2k.
    for (int t = 3; t <= 12; ++t)
        lines.push_back({t, QStringLiteral("O.%1").arg(t)});
    lines.push_back({32, QStringLiteral("O.Rpm")});
    auto* order = AddOpcCell<CDataCellOrder>(QStringLiteral("orders"), lines);
    order->SetOrderSet(3);
    ASSERT_TRUE(order->InsertIntoDb());
    const double amplitudes[5] = {2, 4, 6, 8, 10};
    const double phases[5] = {10, 20, 30, 40, 50};
    for (int k = 0; k < 5; ++k) {
        m_Server.SetItem(QStringLiteral("O.%1").arg(3 + 2 * k), R8(amplitudes[k]), OPC_QUALITY_GOOD, stamp);
        m_Server.SetItem(QStringLiteral("O.%1").arg(4 + 2 * k), R8(phases[k]), OPC_QUALITY_GOOD, stamp);
    }
    m_Server.SetItem(QStringLiteral("O.Rpm"), R8(600));
    MakeUnit();
    QString reason;
    ASSERT_TRUE(ConnectAndDecode(order, reason)) << reason.toStdString();
    ODQ_Cell* cell = OpcCellOf(order)->AsQueueCell();
    // The orders that order set 3 stands for. They come from the cell's setting and not from the
    // server, so the set is stored before the unit is made.
    const float orders[5] = {0.5f, 1, 2, 3, 4};
    Bytes expected;
    expected.i32(2).i32(106);
    expected.zeros(8)
        .i32(0)
        .i32(5)
        .f32(0)
        .f32(0)
        .f32(float(10 / std::sqrt(2.0)))
        .f32(0)
        .f32(0)
        .f64(0)
        .zeros(16)
        .i32(0)
        .i32(0)
        .f64(-1.0)
        .f64(10.0)
        .f32(0)
        .f32(0)
        .i32(kOpcDaGenericInstrumentCode)
        .zeros(6)
        .i32(0);
    // Five entries of 21 bytes: amplitude, phase, eight zero bytes, order and severity byte, that
    // is 4 + 4 + 8 + 4 + 1.
    expected.i32(105);
    double sum = 0;
    for (int k = 0; k < 5; ++k) {
        const float a = float(amplitudes[k] / std::sqrt(2.0));
        // Sums the amplitudes after rounding to float, as the blob stores them. The squares of the
        // RMS values add up to about 110, so the point is near 10.49.
        sum += double(a) * a;
        expected.f32(a).f32(float(phases[k])).zeros(8).f32(orders[k]).byte(0);
    }
    EXPECT_EQ(BlobOf(cell).toHex().toStdString(), expected.b.toHex().toStdString());
    EXPECT_EQ(cell->GetCurrentValue().time, stamp);
    EXPECT_DOUBLE_EQ(cell->GetCurrentValue().points[0].x, std::sqrt(sum));

    struct Case {
        std::function<void()> change;
        const char* reason;
    };
    // The cases build on each other, so their order matters. The second restores the speed, or it
    // would fail on speed 0 again. In the third all values are still zero, so an unreadable value
    // is reported ahead of the zero check. In the fourth O.7 is still bad as well, so the speed is
    // reported ahead of the values.
    const Case cases[] = {
        {[&] { SetFresh(QStringLiteral("O.Rpm"), R8(0)); }, "speed = 0"},
        {[&] {
             SetFresh(QStringLiteral("O.Rpm"), R8(600));
             for (int t = 3; t <= 12; ++t)
                 SetFresh(QStringLiteral("O.%1").arg(t), R8(0));
         },
         "all values are zeroes"},
        {[&] { BadQuality(QStringLiteral("O.7")); }, "cant get one of values"},
        {[&] { BadQuality(QStringLiteral("O.Rpm")); }, "cant get speed"},
    };
    for (const Case& c : cases) {
        c.change();
        reason.clear();
        EXPECT_FALSE(ReadAndDecode(order, reason));
        EXPECT_EQ(reason, QString::fromLatin1(c.reason));
        // The good value decoded at the start must not remain current after a refusal.
        EXPECT_FALSE(cell->GetCurrentValue().HasBlob());
    }
}

TEST_F(OpcDaDecoder, FilteredOrbitPointOfTheYAmplitudes) {
    Lines lines;
    for (int t = 3; t <= 12; ++t)
        lines.push_back({t, QStringLiteral("F.%1").arg(t)});
    for (int t = 19; t <= 28; ++t)
        lines.push_back({t, QStringLiteral("F.%1").arg(t)});
    lines.push_back({31, QStringLiteral("F.Hz")});
    auto* fo = AddOpcCell<CDataCellFO>(QStringLiteral("fo"), lines);
    fo->SetOrderSet(2);
    ASSERT_TRUE(fo->InsertIntoDb());
    // In both ranges an odd type is an amplitude and an even one a phase: X gets 1 at 45 degrees
    // from the types 3 to 12, Y gets 3 at 90 degrees from 19 to 28.
    for (int t = 3; t <= 12; ++t)
        m_Server.SetItem(QStringLiteral("F.%1").arg(t), R8(t % 2 ? 1.0 : 45.0));
    for (int t = 19; t <= 28; ++t)
        m_Server.SetItem(QStringLiteral("F.%1").arg(t), R8(t % 2 ? 3.0 : 90.0));
    m_Server.SetItem(QStringLiteral("F.Hz"), R8(12.5));
    MakeUnit();
    QString reason;
    ASSERT_TRUE(ConnectAndDecode(fo, reason)) << reason.toStdString();
    ODQ_Cell* cell = OpcCellOf(fo)->AsQueueCell();
    std::vector<std::vector<uint8_t>> items;
    ASSERT_TRUE(
        ParseBlobList(cell->GetCurrentValue().blob.data(), cell->GetCurrentValue().blob.size(), items));
    ASSERT_EQ(items.size(), 2u);
    // Five orders of 37 bytes: four floats, 16 zero bytes, the order and the severity byte, that
    // is 16 + 16 + 4 + 1. Only the entry of order 1 is compared byte by byte below.
    ASSERT_EQ(items[1].size(), 185u);
    Bytes entry;
    const float ax = float(1 / std::sqrt(2.0));
    const float ay = float(3 / std::sqrt(2.0));
    // Order set 2 ("1-5"): orders 1 to 5.
    entry.f32(ax).f32(ay).f32(45).f32(90).zeros(16).f32(1).byte(0);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(items[1].data()), 37).toHex().toStdString(),
              entry.b.toHex().toStdString());
    DynRecordHeader h;
    std::memcpy(&h, items[0].data(), sizeof h);
    EXPECT_FLOAT_EQ(h.Max1, ax);
    EXPECT_FLOAT_EQ(h.Max2, ay);
    EXPECT_DOUBLE_EQ(h.Speed, 12.5);
    // The point uses Y alone: each of the five amplitudes is 3 / sqrt(2), so it is sqrt(5 * 4.5),
    // about 4.74. The X amplitudes would give about 1.58.
    EXPECT_DOUBLE_EQ(cell->GetCurrentValue().points[0].x, std::sqrt(5 * double(ay) * ay));
}

TEST_F(OpcDaDecoder, CentreLineWithoutASensorNeverDecodes) {
    auto* cl = AddOpcCell<CDataCellCL>(QStringLiteral("cl"),
                                       {{15, QStringLiteral("C.X")}, {16, QStringLiteral("C.Y")}});
    auto* exc = AddOpcCell<CDataCellEccentricity_DA>(
        QStringLiteral("exc"), {{15, QStringLiteral("C.X")}, {16, QStringLiteral("C.Y")}});
    m_Server.SetItem(QStringLiteral("C.X"), R8(-8.0));
    m_Server.SetItem(QStringLiteral("C.Y"), R8(-9.5));
    GiveGapSensors();
    cl->SetUnit(kMetre);
    // Axis 1 has no sensor position.
    cl->SetSensorPosition(2, 0);
    cl->SetSensorPosition(0, 1);
    ASSERT_TRUE(cl->InsertIntoDb());
    MakeUnit();
    QString reason;
    // The eccentricity cell reads the same two items without sensor positions and passes them on
    // unchanged. This shows that the items are readable and that the refusal of the centre line
    // below has another cause.
    ASSERT_TRUE(ConnectAndDecode(exc, reason));
    const MeasValue e = ValueOf(OpcCellOf(exc)->AsQueueCell());
    EXPECT_EQ(GetMeasValueType(e), 3);
    double a = 0, b = 0;
    ASSERT_TRUE(GetMeasValueComponent(e, 0, a));
    ASSERT_TRUE(GetMeasValueComponent(e, 1, b));
    EXPECT_EQ(a, -8.0);
    EXPECT_EQ(b, -9.5);

    reason.clear();
    EXPECT_FALSE(ReadAndDecode(cl, reason));
    // The refusal is silent: the missing sensor position leaves no reason text.
    EXPECT_TRUE(reason.isEmpty());
    // The sensor comes, the cell was set up already.
    cl->SetSensorPosition(3, 1);
    // The item gets a new value, so the refusal that follows is not for want of fresh data.
    SetFresh(QStringLiteral("C.X"), R8(-7.0));
    EXPECT_FALSE(ReadAndDecode(cl, reason));
    // A new connection makes the cells anew, and the set-up runs again.
    m_Unit->Disconnect();
    ASSERT_TRUE(ConnectAndDecode(cl, reason)) << reason.toStdString();
    const MeasValue c = ValueOf(OpcCellOf(cl)->AsQueueCell());
    ASSERT_TRUE(GetMeasValueComponent(c, 0, a));
    ASSERT_TRUE(GetMeasValueComponent(c, 1, b));
    // Each axis is converted as (value - offset) / sensitivity. X has the offset -0.5 and the
    // sensitivity 1, so -7 becomes -6.5; Y has 0 and 2, so -9.5 becomes -4.75.
    EXPECT_DOUBLE_EQ(a, (-7.0 + 0.5) / 1.0);
    EXPECT_DOUBLE_EQ(b, -9.5 / 2.0);
    EXPECT_EQ(c.speed, DBL_MAX);
}

TEST_F(OpcDaDecoder, ControlConditionWithinBothBoundsInclusive) {
    auto* control = AddOpcCell<CDataCellManual>(QStringLiteral("speed"), {{1, QStringLiteral("Ctl.V")}});
    // The controlled cell has no OPC lines of its own. Only its bounds matter, and they are
    // compared with the last value of the control cell.
    auto* controlled = AddCell<CDataCellManual>(QStringLiteral("controlled"));
    controlled->GetParams()->CtrlFrom = 10;
    controlled->GetParams()->CtrlTo = 20;
    m_Server.SetItem(QStringLiteral("Ctl.V"), R8(10));
    MakeUnit();
    ASSERT_TRUE(m_Unit->Connect());
    auto* cell = dynamic_cast<COpcDa_StaticCell*>(OpcCellOf(control));
    ASSERT_NE(cell, nullptr);
    EXPECT_FALSE(cell->IsControlConditionMet(controlled)); // nothing decoded yet: DBL_MAX
    struct Case {
        double value;
        double to;
        bool met;
    };
    // DBL_MAX is "no value" even when the upper bound takes it in.
    for (const Case& c :
         {Case{10, 20, true}, Case{20, 20, true}, Case{15, 20, true}, Case{9.999, 20, false},
          Case{20.001, 20, false}, Case{1e300, DBL_MAX, true}, Case{DBL_MAX, DBL_MAX, false}}) {
        // The bound is changed on the live cell without a new connection, so it must be read at
        // each check and not remembered from the set-up.
        controlled->GetParams()->CtrlTo = c.to;
        SetFresh(QStringLiteral("Ctl.V"), R8(c.value));
        QString reason;
        ASSERT_TRUE(ReadAndDecode(control, reason));
        EXPECT_EQ(cell->IsControlConditionMet(controlled), c.met) << c.value;
    }
    EXPECT_FALSE(cell->IsControlConditionMet(nullptr));
}

TEST_F(OpcDaDecoder, DebugLinesOfTheSingleValueKindsCarryTheLocalClock) {
    const testsupport::ScopedEnv tz("TZ", "CET-1CEST,M3.5.0,M10.5.0/3");
    WriteDaCfg({{QStringLiteral("LogLevel"), 2}});
    // The programs make the temporary folder at their start.
    ASSERT_TRUE(QDir().mkpath(GetTempFolder()));
    // 10:20:30 UTC in July is 12:20:30 in this zone, and 1230000 ticks of 100 ns are the 123 ms of
    // the expected lines.
    const uint64_t stamp = Utc(2024, 7, 15, 10, 20, 30) + 1230000; // 123 ms
    m_Server.SetItem(QStringLiteral("D.V"), R8(11), OPC_QUALITY_GOOD, stamp);
    m_Server.SetItem(QStringLiteral("D.P"), R8(90), OPC_QUALITY_GOOD, stamp);
    // The peak value 2 * sqrt(2) is chosen so that its RMS prints as a plain 2.
    m_Server.SetItem(QStringLiteral("D.Amp"), R8(2.0 * std::sqrt(2.0)), OPC_QUALITY_GOOD, stamp);
    m_Server.SetItem(QStringLiteral("D.Rpm"), R8(1500), OPC_QUALITY_GOOD, stamp);
    struct Case {
        CDataCell* cell;
        const char* line;
    };
    // The eccentricity cell has no speed line, so its log line prints the DBL_MAX marker as
    // 1.79769e+308 Hz.
    const Case cases[] = {
        {AddOpcCell<CDataCellManual>(QStringLiteral("single"), {{1, QStringLiteral("D.V")}}),
         "12:20:30.123 - Decoded Value - 11"},
        {AddOpcCell<CDataCellAPS>(
             QStringLiteral("aps"),
             {{3, QStringLiteral("D.Amp")}, {4, QStringLiteral("D.P")}, {32, QStringLiteral("D.Rpm")}}),
         "12:20:30.123 - Decoded Value - 2/90\u00b0 - 25 Hz"},
        {AddOpcCell<CDataCellEccentricity_DA>(QStringLiteral("exc"),
                                              {{15, QStringLiteral("D.V")}, {16, QStringLiteral("D.P")}}),
         "12:20:30.123 - Decoded Value - 11/90\u00b0 - 1.79769e+308 Hz"},
    };
    MakeUnit();
    for (const Case& c : cases) {
        QString reason;
        ASSERT_TRUE(ConnectAndDecode(c.cell, reason)) << reason.toStdString();
        // The log name is made of the database's display name and the cell id, so each case reads
        // a file of its own.
        const QString path =
            GetTempFolder() + QStringLiteral("/") +
            MakeSafeFileName(FormatString(QStringLiteral("%s-%d"), m_Db->GetDisplayName(), c.cell->GetId())) +
            QStringLiteral(".log");
        const QByteArray bytes = testsupport::ReadBytes(path);
        ASSERT_GT(bytes.size(), 2) << path.toStdString();
        // The log is UTF-16. The two bytes of the byte order mark are skipped, and the remaining
        // bytes are halved to get the number of code units.
        const QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + 2),
                                                (bytes.size() - 2) / 2);
        // The line end is part of the match. Without it "11" of the single value would also match
        // a line that goes on as "11/90".
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.line) + QStringLiteral("\r\n"))) << text.toStdString();
    }
}

TEST(OpcDaCellArrays, CopyFloatArrayWidensEveryElement) {
    // 3.0e38 is close to the float maximum and has no exact float form, so the expectation widens
    // the same float instead of using the double literal.
    const float values[3] = {1.5f, -2.25f, 3.0e38f};
    // The vector starts longer than the input and filled with 7, so leftover elements would show.
    std::vector<double> out = {7, 7, 7, 7, 7};
    EXPECT_TRUE(COpcDA_Unit::COpcDaCell::CopyFloatArray(values, 3, out));
    EXPECT_EQ(out, (std::vector<double>{1.5, -2.25, double(3.0e38f)}));
    // A count of 0 is a success that empties the vector, whereas the null source below fails and
    // leaves the old content in place.
    EXPECT_TRUE(COpcDA_Unit::COpcDaCell::CopyFloatArray(values, 0, out));
    EXPECT_TRUE(out.empty());
    out = {1};
    EXPECT_FALSE(COpcDA_Unit::COpcDaCell::CopyFloatArray(nullptr, 2, out));
    EXPECT_EQ(out, std::vector<double>{1});
}

} // namespace
