#include "model/tree/MeasValue.h"

#include "core/NumericUtils.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <cfloat>
#include <cmath>

namespace {

uint64_t Ticks(int year, int month, int day, int hour, int minute) {
    SYSTEMTIME st{};
    st.wYear = uint16_t(year);
    st.wMonth = uint16_t(month);
    st.wDay = uint16_t(day);
    st.wHour = uint16_t(hour);
    st.wMinute = uint16_t(minute);
    return SystemTimeToFileTimeValue(st);
}

MeasValue Fresh() {
    MeasValue rec{};
    InitMeasValue(rec);
    return rec;
}

QByteArray Image(const MeasValue& rec) {
    return QByteArray(reinterpret_cast<const char*>(&rec), sizeof rec).toHex(' ').toUpper();
}

// A type-2 range record: 5 at 30° (max), 2 at 10° (min), 10:00 to 11:00.
MeasValue RangeRecord() {
    MeasValue rec = Fresh();
    SetMeasValueType(rec, 2);
    rec.time = Ticks(2024, 3, 5, 10, 0);
    rec.secondTime = Ticks(2024, 3, 5, 11, 0);
    rec.value1 = 5;
    rec.value2 = 30;
    rec.value3 = 2;
    rec.value4 = 10;
    return rec;
}

} // namespace

TEST(MeasValue, StoredImagesAreByteExact) {
    MeasValue range = RangeRecord();
    range.speed = 25;
    range.severity = 3;
    SetMeasValueInstrType(range, 7);
    SetMeasValueFlag7(range, true);
    SetMeasValueInstrMarker(range, true);
    // 2024-03-05 10:00 and 11:00 are the ticks 0x01DA6EE3'E2A5D000 and 0x01DA6EEC'446A3800.
    EXPECT_EQ(Image(range), "00 D0 A5 E2 E3 6E DA 01 00 38 6A 44 EC 6E DA 01 "
                            "00 00 00 00 00 00 14 40 00 00 00 00 00 00 3E 40 "
                            "00 00 00 00 00 00 00 40 00 00 00 00 00 00 24 40 "
                            "00 00 00 00 00 00 39 40 03 00 00 00 07 80 04 02");

    MeasValue floats = Fresh();
    SetMeasValueMain(floats, 1.5);
    SetMeasValueThird(floats, -2.0); // makes the record type 4
    SetMeasValueComponent(floats, 1, DBL_MAX);
    SetMeasValueComponent(floats, 0, 1.5);
    SetMeasValueSensorError(floats, true);
    EXPECT_EQ(Image(floats), "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                             "00 00 C0 3F FF FF 7F 7F 00 00 00 C0 00 00 00 00 "
                             "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 "
                             "FF FF FF FF FF FF EF 7F FF FF FF FF 00 02 00 04");
    double phase = 0;
    EXPECT_TRUE(GetMeasValueComponent(floats, 1, phase));
    EXPECT_EQ(phase, DBL_MAX); // FLT_MAX widens back to the marker
    EXPECT_FALSE(IsMeasValueValid(floats));
}

TEST(MeasValue, InitAndTypeRules) {
    MeasValue rec = Fresh();
    EXPECT_EQ(GetMeasValueType(rec), 0);
    EXPECT_EQ(rec.speed, DBL_MAX);
    EXPECT_EQ(rec.severity, -1);
    EXPECT_FALSE(HasMeasValueSpeed(rec));
    SetMeasValueType(rec, 0);
    SetMeasValueType(rec, 5);
    EXPECT_EQ(GetMeasValueType(rec), 0);
    EXPECT_TRUE(SetMeasValueMain(rec, 4.5));
    EXPECT_EQ(GetMeasValueType(rec), 1);
    EXPECT_TRUE(IsMeasValueMainType(rec));
    EXPECT_FALSE(IsMeasValuePairType(rec));

    // InitMeasValue keeps the type byte and clears everything else.
    rec.flags = 0xFF;
    rec.flags2 = 0xFF;
    rec.instrType = 9;
    rec.value4 = 3;
    InitMeasValue(rec);
    EXPECT_EQ(GetMeasValueType(rec), 1);
    EXPECT_EQ(rec.flags | rec.flags2 | rec.instrType, 0);
    EXPECT_EQ(rec.value1 + rec.value4, 0);

    // The main and second setters move other types on; the component setter never does.
    MeasValue three = Fresh();
    SetMeasValueType(three, 3);
    EXPECT_TRUE(IsMeasValueType3(three));
    EXPECT_TRUE(SetMeasValueComponent(three, 1, 7));
    EXPECT_EQ(GetMeasValueType(three), 3);
    EXPECT_FALSE(SetMeasValueComponent(three, 2, 7));
    MeasValue toMain = three;
    SetMeasValueMain(toMain, 1);
    EXPECT_EQ(GetMeasValueType(toMain), 1);
    MeasValue toSecond = three;
    SetMeasValueSecond(toSecond, 1);
    EXPECT_EQ(GetMeasValueType(toSecond), 2);
    SetMeasValueSecond(rec, 90); // type 1 becomes 2
    EXPECT_EQ(GetMeasValueType(rec), 2);
    EXPECT_TRUE(IsMeasValuePairType(rec));

    SetMeasValueInstrType(rec, 18);
    SetMeasValueInstrType(rec, 19);
    SetMeasValueInstrType(rec, -1);
    EXPECT_EQ(GetMeasValueInstrType(rec), 18);
    SetMeasValueUnitCode(rec, 4);
    EXPECT_EQ(GetMeasValueUnitCode(rec), 4);
    SetMeasValueSpeed(rec, 0);
    EXPECT_TRUE(HasMeasValueSpeed(rec));
}

TEST(MeasValue, ComponentsByTypeAndRange) {
    struct Case {
        int type;
        bool range;
        int code;
        bool ok;
        double value; // slots hold 1, 2, 3, 4
    };
    const Case cases[] = {
        {1, false, 0, true, 1},  {1, false, 1, false, 0}, {1, false, 10, false, 0}, {1, true, 10, true, 3},
        {1, true, 11, true, 1},  {1, true, 12, false, 0}, {2, false, 1, true, 2},   {2, false, 12, false, 0},
        {2, true, 12, true, 4},  {2, true, 13, true, 2},  {2, true, 2, false, 0},   {3, false, 1, true, 2},
        {3, true, 10, false, 0}, {0, false, 0, false, 0}, {4, false, 2, true, 3},   {4, false, 3, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " code " << c.code << " range " << c.range);
        MeasValue rec = Fresh();
        rec.valueType = uint8_t(c.type);
        if (c.type == 4) {
            SetMeasValueComponent(rec, 0, 1);
            SetMeasValueComponent(rec, 1, 2);
            SetMeasValueComponent(rec, 2, 3);
        } else {
            rec.value1 = 1;
            rec.value2 = 2;
            rec.value3 = 3;
            rec.value4 = 4;
        }
        rec.secondTime = c.range ? Ticks(2024, 1, 1, 0, 0) : 0;
        double out = -99;
        EXPECT_EQ(GetMeasValueComponent(rec, c.code, out), c.ok);
        EXPECT_EQ(out, c.ok ? c.value : -99);
        MeasValue written = rec;
        EXPECT_EQ(SetMeasValueComponent(written, c.code, 42), c.ok);
        if (c.ok) {
            GetMeasValueComponent(written, c.code, out);
            EXPECT_EQ(out, 42);
        } else {
            EXPECT_EQ(std::memcmp(&written, &rec, sizeof rec), 0);
        }
        EXPECT_EQ(GetMeasValueType(written), c.type);
    }
}

TEST(MeasValue, RangeRecordsSplitIntoTheirTwoPoints) {
    const MeasValue range = RangeRecord();
    ASSERT_TRUE(HasMeasValueRange(range));
    EXPECT_EQ(GetMeasValueRangeMax(range), 5);
    EXPECT_EQ(GetMeasValueRangeMin(range), 2);
    EXPECT_EQ(GetMeasValueRangeMaxPhase(range), 30);
    EXPECT_EQ(GetMeasValueRangeMinPhase(range), 10);
    // "end - start" reads "min - max".
    EXPECT_EQ(GetMeasValueRangeStart(range), 5);
    EXPECT_EQ(GetMeasValueRangeEnd(range), 2);
    EXPECT_EQ(GetMeasValueSecondRangeStart(range), 30);
    EXPECT_EQ(GetMeasValueSecondRangeEnd(range), 10);

    MeasValue start;
    MeasValue end;
    ASSERT_TRUE(MeasValueRangeStartPoint(range, start));
    ASSERT_TRUE(MeasValueRangeEndPoint(range, end));
    EXPECT_EQ(start.time, Ticks(2024, 3, 5, 10, 0));
    EXPECT_EQ(start.value1, 2);
    EXPECT_EQ(start.value2, 10);
    EXPECT_EQ(end.time, Ticks(2024, 3, 5, 11, 0));
    EXPECT_EQ(end.value1, 5);
    EXPECT_EQ(end.value2, 30);
    EXPECT_FALSE(HasMeasValueRange(start) || HasMeasValueRange(end));

    // A plain record has no range values: its points carry 0.
    MeasValue plain = Fresh();
    SetMeasValueMain(plain, 7);
    EXPECT_EQ(GetMeasValueRangeMax(plain), 0);
    EXPECT_FALSE(SetMeasValueRangeMin(plain, 1));
    ASSERT_TRUE(MeasValueRangeToMaxPoint(plain, end));
    EXPECT_EQ(end.value1, 0);
    // Types 3 and 4 do not split: the output is the plain copy.
    MeasValue three = range;
    three.valueType = 3;
    EXPECT_FALSE(MeasValueRangeToMinPoint(three, start));
    EXPECT_EQ(std::memcmp(&start, &three, sizeof three), 0);
    EXPECT_FALSE(SetMeasValueRangeMaxPhase(three, 1));
    EXPECT_EQ(GetMeasValueRangeMax(three), 0);

    MeasValue edited = range;
    EXPECT_TRUE(SetMeasValueRangeMax(edited, 6) && SetMeasValueRangeMin(edited, 1) &&
                SetMeasValueRangeMaxPhase(edited, 31) && SetMeasValueRangeMinPhase(edited, 11));
    EXPECT_EQ(edited.value1 + edited.value3 + edited.value2 + edited.value4, 49);
}

TEST(MeasValue, UtcFlagAndTimes) {
    MeasValue range = RangeRecord();
    EXPECT_FALSE(SetMeasValueHasUtcTime(range, true));
    EXPECT_EQ(GetMeasValueUtcTime(range), Ticks(2024, 3, 5, 11, 0));
    EXPECT_TRUE(SetMeasValueHasUtcTime(range, false)); // clearing is allowed and zeroes the end
    EXPECT_EQ(GetMeasValueUtcTime(range), 0u);

    MeasValue rec = Fresh();
    SetMeasValueFlag5(rec, true); // other flags stay
    EXPECT_TRUE(SetMeasValueHasUtcTime(rec, true));
    SetMeasValueUtcTime(rec, 123);
    EXPECT_EQ(ComputeMeasValueUtc(rec), 123u);
    EXPECT_TRUE(SetMeasValueHasUtcTime(rec, true)); // a UTC time is no range: zeroed
    EXPECT_TRUE(MeasValueHasUtcTime(rec));
    EXPECT_TRUE(GetMeasValueFlag5(rec));
    EXPECT_EQ(GetMeasValueUtcTime(rec), 0u);
    SYSTEMTIME st{2024, 7, 0, 15, 12, 0, 0, 0};
    EXPECT_EQ(SetMeasValueUtcTimeFromSystemTime(rec, st), Ticks(2024, 7, 15, 12, 0));
    EXPECT_EQ(SetMeasValueTimeFromSystemTime(rec, st), Ticks(2024, 7, 15, 12, 0));
    EXPECT_FALSE(HasMeasValueRange(rec)); // the flag makes the second time a UTC time
    EXPECT_EQ(ComputeMeasValueUtc(rec), Ticks(2024, 7, 15, 12, 0));

    SetRecordTimeMs(rec, 86400000.0);
    EXPECT_EQ(GetRecordTime(rec), Ticks(2000, 1, 2, 0, 0));
    EXPECT_EQ(GetRecordTimeMs(rec), 86400000.0);
    EXPECT_EQ(GetRecordSystemTime(rec).wDay, 2);
    EXPECT_EQ(GetRecordDateTime(rec).day, 2);
    SetRecordTime(rec, 77);
    EXPECT_EQ(rec.time, 77u);
}

// Values of either half of the year convert with their own offset.
TEST(MeasValue, ComputeUtcUsesTheRulesOfTheMeasuredDate) {
    struct Case {
        const char* tz;
        int hoursWinter; // UTC - local
        int hoursSummer;
    };
    for (const Case& c : {Case{"CET-1CEST,M3.5.0,M10.5.0/3", -1, -2}, Case{"EST5EDT,M3.2.0,M11.1.0", 5, 4}}) {
        SCOPED_TRACE(c.tz);
        testsupport::ScopedEnv tz("TZ", c.tz);
        MeasValue winter = Fresh();
        winter.time = Ticks(2024, 1, 15, 12, 0);
        MeasValue summer = Fresh();
        summer.time = Ticks(2024, 7, 15, 12, 0);
        EXPECT_EQ(ComputeMeasValueUtc(winter), Ticks(2024, 1, 15, 12 + c.hoursWinter, 0));
        EXPECT_EQ(ComputeMeasValueUtc(summer), Ticks(2024, 7, 15, 12 + c.hoursSummer, 0));
    }
    MeasValue bad = Fresh();
    bad.time = 0x8000000000000000ull; // no conversion: the local time unchanged
    EXPECT_EQ(ComputeMeasValueUtc(bad), bad.time);
}

TEST(MeasValue, ValidityCartesianAndFlags) {
    MeasValue rec = Fresh();
    SetMeasValueMain(rec, 2);
    SetMeasValueSecond(rec, 90);
    EXPECT_TRUE(IsMeasValueValid(rec));
    double x = 0;
    double y = 0;
    EXPECT_TRUE(GetMeasValueCartesian(rec, x, y));
    PolarToCartesian(2, 90, x, y);
    double ex = 0;
    double ey = 0;
    GetMeasValueCartesian(rec, ex, ey);
    EXPECT_EQ(ex, x);
    EXPECT_EQ(ey, y);
    SetMeasValueValid(rec, false);
    EXPECT_FALSE(IsMeasValueValid(rec));
    SetMeasValueValid(rec, true);
    rec.value2 = DBL_MAX;
    EXPECT_FALSE(IsMeasValueValid(rec));
    rec.valueType = 1;
    EXPECT_TRUE(IsMeasValueValid(rec));
    EXPECT_FALSE(GetMeasValueCartesian(rec, x, y));

    SetMeasValueIcpFlag(rec, true);
    EXPECT_TRUE(HasMeasValueIcpError(rec));
    SetMeasValueFlag7(rec, true);
    SetMeasValueInstrMarker(rec, true);
    EXPECT_EQ(rec.flags, MEAS_FLAG_SENSOR_ERROR | MEAS_FLAG_REFERENCE);
    SetMeasValueSensorError(rec, false);
    SetMeasValueFlag7(rec, false);
    SetMeasValueInstrMarker(rec, false);
    EXPECT_EQ(rec.flags | rec.flags2, 0);
    SetMeasValueSeverity(rec, 5);
    EXPECT_EQ(rec.severity, 5);
}

TEST(MeasValue, TypeFourFloatsNarrowAndWiden) {
    MeasValue rec = Fresh();
    SetMeasValueThird(rec, 1e-40); // below the smallest normal float: 0
    SetMeasValueMain(rec, -DBL_MAX);
    SetMeasValueSecond(rec, 12.25);
    double out = 1;
    EXPECT_TRUE(GetMeasValueComponent(rec, 2, out));
    EXPECT_EQ(out, 0);
    GetMeasValueComponent(rec, 0, out);
    EXPECT_EQ(out, -DBL_MAX);
    GetMeasValueComponent(rec, 1, out);
    EXPECT_EQ(out, 12.25);
    EXPECT_TRUE(IsMeasValueValid(rec));
    const float limits[] = {FLT_MAX, -FLT_MAX, FLT_MIN, -FLT_MIN, 1.5f};
    const double widened[] = {DBL_MAX, -DBL_MAX, DBL_MIN, -DBL_MIN, 1.5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(WidenFloatLimits(limits[i]), widened[i]);
}

TEST(MeasValue, DelvanRecordCurvesAndShares) {
    DelvanResults res;
    std::memset(&res, 0x55, sizeof res);
    ResetDelvanValues(res);
    EXPECT_EQ(res.results[4], -1);
    EXPECT_EQ(res.floats[10], -1.0f);
    EXPECT_EQ(res.reserved40, 0u);
    EXPECT_EQ(res.reserved48, 0);
    EXPECT_EQ(res.counter, 0);
    EXPECT_EQ(testsupport::Unpacked(res.other), -1);

    EXPECT_EQ(SetDelvanValues(res, 1, 2, 0.1, 0.1, 3, 4, 5, 6), 5);
    EXPECT_EQ(testsupport::Unpacked(res.secondRef), 0.15);
    EXPECT_EQ(testsupport::Unpacked(res.bearingRef), 0.15);
    SetDelvanValues(res, 1, 2, 0.5, 1, 3, 4, 5, 6);
    EXPECT_EQ(testsupport::Unpacked(res.secondRef), 0.5);

    struct Curve {
        double rpm;
        int curve;
        double value;
    };
    for (const Curve& c : {Curve{400, 0, 0.15}, Curve{401, 0, 0.001227 * 401 - 0.34},
                           Curve{2300, 0, 0.001227 * 2300 - 0.34}, Curve{50000, 0, 2.5}, Curve{0, 1, 0.15},
                           Curve{7000, 1, 0.000204 * 7000 + 0.068}, Curve{7001, 1, 1.5}, Curve{100, 2, 0}})
        EXPECT_EQ(GetDelvanRefCurve(c.rpm, c.curve), c.value) << c.rpm << " curve " << c.curve;
    double c0 = 0;
    double c1 = 0;
    GetDelvanRefCurvesForSpeed(50, c0, c1); // 3000 RPM
    EXPECT_EQ(c0, 2.5);
    EXPECT_EQ(c1, 0.000204 * 3000 + 0.068);

    // 50 Hz: curve 0 gives 2.5, so the share reference at level 2 is 5 and d = 15.
    EXPECT_DOUBLE_EQ(GetDelvanSpeedRef(res, 2, 50), 5);
    EXPECT_DOUBLE_EQ(GetDelvanSpeedRef2x(res, 2, 50), 10);
    EXPECT_EQ(GetDelvanBearingRef(res, 3), 3);
    EXPECT_EQ(GetDelvanBearingRef2x(res, 3), 6);
    res.machine = 7.5;
    res.unbalance = 30; // above 100 %
    res.misalignment = -1;
    res.looseness = 6;
    res.other = 12;
    EXPECT_DOUBLE_EQ(GetDelvanMachinePercent(res, 2, 50), 50);
    EXPECT_EQ(GetDelvanUnbalancePercent(res, 2, 50), 100);
    EXPECT_EQ(GetDelvanMisalignmentPercent(res, 2, 50), 0);
    EXPECT_DOUBLE_EQ(GetDelvanLoosenessPercent(res, 2, 50), 40);
    EXPECT_DOUBLE_EQ(GetDelvanOtherPercent(res, 2, 50), 80);
    EXPECT_EQ(GetDelvanMachineLevel(res, 2, 50), 2);
    EXPECT_EQ(GetDelvanUnbalanceLevel(res, 2, 50), 3);
    EXPECT_EQ(GetDelvanMisalignmentLevel(res, 2, 50), 1);
    EXPECT_EQ(GetDelvanLoosenessLevel(res, 2, 50), 2);
    EXPECT_EQ(GetDelvanOtherLevel(res, 2, 50), 3);
    // Level 0 makes d = 0: no share, class 1.
    EXPECT_EQ(GetDelvanUnbalancePercent(res, 0, 50), 0);
    EXPECT_EQ(GetDelvanUnbalanceLevel(res, 0, 50), 1);

    // Bearing share: reference 1 at level 1/3 gives d = 1, so the share is 100 x value.
    struct Share {
        double bearing;
        int level;
    };
    for (const Share& s : {Share{0.6666666666666667, 3}, Share{0.6666666666666666, 2},
                           Share{0.33333333333333337, 2}, Share{0.3333333333333333, 1}}) {
        res.bearing = s.bearing;
        EXPECT_EQ(GetDelvanBearingLevel(res, 1.0 / 3), s.level) << GetDelvanBearingPercent(res, 1.0 / 3);
    }
    EXPECT_EQ(GetDelvanBearingPercent(res, 1.0 / 3), 0.3333333333333333 * 100);
}

TEST(MeasValue, SmallFunctions) {
    EXPECT_EQ(ComplexMagnitude(-3, 0), -3);
    EXPECT_EQ(ComplexMagnitude(3, 4), 5);
    EXPECT_TRUE(std::isnan(ComplexMagnitude(3, std::nan(""))));
    EXPECT_DOUBLE_EQ(ComplexPhaseDeg(0, 1), 90);
    EXPECT_DOUBLE_EQ(ComplexPhaseDeg(-1, 0), 180);
    uint8_t old[64] = {};
    old[51] = 0xA0;
    EXPECT_TRUE(GetOldStatFlag5(old) && GetOldStatFlag7(old));
    old[51] = 0x5F;
    EXPECT_FALSE(GetOldStatFlag5(old) || GetOldStatFlag7(old));

    const int factors[] = {0, 4, 8, 16, 32, 64, 0};
    for (int code = 0; code <= 6; ++code)
        EXPECT_EQ(ResolutionCodeToFactor(code), factors[code]);
    EXPECT_EQ(ResolutionCodeToFactor(-1), 0);
    EXPECT_TRUE(IsStorageFormatNot1(0) && IsStorageFormatNot1(2) && !IsStorageFormatNot1(1));
    EXPECT_TRUE(IsStorageFormat1Or2(1) && IsStorageFormat1Or2(2) && !IsStorageFormat1Or2(0));
    int32_t word = 6;
    SetPackedFlag(true, word);
    EXPECT_EQ(word, 7);
    EXPECT_TRUE(IsPackedFlag(word));
    SetPackedFlag(false, word);
    EXPECT_EQ(word, 6);
    EXPECT_FALSE(IsPackedFlag(word));
    EXPECT_FALSE(IsValueSet(0) || IsValueSet(DBL_MAX));
    EXPECT_TRUE(IsValueSet(-1) && IsValueSet(25));
}

TEST(MeasValue, PackedFloatAccessors) {
    uint8_t rec[40] = {};
    SetFloatField0(rec, 1.5f);
    SetFloatField1(rec, 2.5f);
    SetFloatFields2And3(rec, 3.5f, 4.5f);
    SetByteField16(rec, 0x7E);
    SetByteField8(rec, 0); // overwrites the first byte of float 2
    SetByteField12(rec, 9);
    const float at32 = -8.0f;
    std::memcpy(rec + 32, &at32, 4);
    EXPECT_EQ(GetFloatField0(rec), 1.5f);
    EXPECT_EQ(GetFloatField1(rec), 2.5f);
    EXPECT_EQ(GetByteField12(rec), 9);
    EXPECT_EQ(rec[16], 0x7E);
    EXPECT_EQ(GetFloatAt32(rec), -8.0f);
    SetFloatField2(rec, 6.0f);
    EXPECT_EQ(GetFloatField2(rec), 6.0f);
    EXPECT_EQ(SetAngleField1(rec, -90), 270);
    EXPECT_EQ(GetFloatField1(rec), 270.0f);
    EXPECT_EQ(SetAngleField2(rec, 725), 5);
    EXPECT_EQ(GetFloatField2(rec), 5.0f);
    EXPECT_EQ(SetAngleField3(rec, DBL_MAX), DBL_MAX);
    EXPECT_EQ(GetFloatField3(rec), FLT_MAX);
    SetFloatField0(rec, 0);
    std::memcpy(rec + 16, &at32, 4);
    EXPECT_EQ(GetFloatField4(rec), -8.0f);
}
