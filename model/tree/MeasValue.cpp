/*
 * Reads, writes and classifies fixed-layout measurement records, and rates fault-source results
 * against reference values. The type byte decides how the value area is read, while the second
 * time and the UTC flag together decide whether the record is a range. The setters lean on this
 * shared state, and some change the type as they store, so their order matters. On the
 * fault-source side, a speed picks a point on a curve, a level scales it, and the value's share of
 * three times that product becomes a percentage and a class. The last part reads and writes older
 * or packed records by byte offset.
 */
#include "model/tree/MeasValue.h"

#include "core/NumericUtils.h"
#include "core/PhysicalUnitUtils.h"

#include <cfloat>
#include <cmath>

namespace {

// Type 4 keeps three floats where value 1 and value 2 lie.
constexpr size_t kFloatOffset = offsetof(MeasValue, value1);

// Indexes 0, 1 and 2 read bytes 16, 20 and 24 of the record, so the third float lies in the first
// half of value2. The index is not checked here; callers keep it within 0 to 2. The bytes are
// copied because the struct declares doubles there.
double GetTypeFloat(const MeasValue& rec, int index) {
    float f;
    std::memcpy(&f, reinterpret_cast<const uint8_t*>(&rec) + kFloatOffset + 4 * index, sizeof f);
    return WidenFloatLimits(f);
}

// Narrows the value before it is stored, so a value read back has float precision only. Bytes
// outside the chosen float stay as they were.
void SetTypeFloat(MeasValue& rec, int index, double v) {
    const float f = DoubleToFloatSafe(v);
    std::memcpy(reinterpret_cast<uint8_t*>(&rec) + kFloatOffset + 4 * index, &f, sizeof f);
}

// The casts bring the result back from int, to which the operators promote. Other bits are kept:
// clearing 0x20 in 0x21 leaves 0x01.
void SetFlag(uint8_t& flags, uint8_t bit, bool on) {
    flags = on ? uint8_t(flags | bit) : uint8_t(flags & ~bit);
}

bool IsRangeType(const MeasValue& rec) {
    return rec.valueType == 1 || rec.valueType == 2;
}

// The slot a component code reads and writes, or null where the type has none.
double* ComponentSlot(MeasValue& rec, int code) {
    // Codes 10 to 13 exist only while the record is a range. The maximum shares its slot with the
    // plain value, so code 11 reaches the same double as code 0, and code 13 the same as code 1.
    const bool range = HasMeasValueRange(rec);
    switch (rec.valueType) {
    case 1:
        if (code == 0)
            return &rec.value1;
        if (range && code == 10)
            return &rec.value3;
        if (range && code == 11)
            return &rec.value1;
        return nullptr;
    case 2:
        switch (code) {
        case 0:
            return &rec.value1;
        case 1:
            return &rec.value2;
        case 10:
            return range ? &rec.value3 : nullptr;
        case 11:
            return range ? &rec.value1 : nullptr;
        case 12:
            return range ? &rec.value4 : nullptr;
        case 13:
            return range ? &rec.value2 : nullptr;
        default:
            return nullptr;
        }
    case 3:
        if (code == 0)
            return &rec.value1;
        if (code == 1)
            return &rec.value2;
        return nullptr;
    default:
        return nullptr;
    }
}

// A point of a range record at one of its two times.
bool RangeToPoint(const MeasValue& rec, MeasValue& out, uint64_t time, double value, double phase) {
    // The copy comes first, so even a refused type leaves a full copy of the record in the output.
    out = rec;
    if (!IsRangeType(rec))
        return false;
    // A type 1 or 2 record that is no range still succeeds, but its point gets zeros as values.
    const bool range = HasMeasValueRange(rec);
    // Zeroing the second time turns the copy into a single point; otherwise it would still count
    // as a range.
    out.secondTime = 0;
    out.time = time;
    SetMeasValueMain(out, range ? value : 0.0);
    if (rec.valueType == 2)
        SetMeasValueSecond(out, range ? phase : 0.0);
    return true;
}

struct CurveSegment {
    double k;
    double d;
    int32_t upTo; // RPM
};

// Each row is a chain of lines k * rpm + d, ordered by rising upper limit, which the lookup relies
// on. A limit belongs to its own segment: 400 rpm still gives 0.15.
constexpr CurveSegment kDelvanCurves[2][4] = {
    {{0, 0.15, 400}, {0.001227, -0.34, 2300}, {0, 2.5, 12000}, {0, 2.5, 32760}},
    {{0, 0.15, 400}, {0.000204, 0.068, 7000}, {0, 1.5, 12000}, {0, 1.5, 32760}},
};

constexpr double kMinDelvanRef = 0.15;

// The full scale is three times the reference, and the result is clipped to 0 to 100. A value of 2
// against a reference of 1.5 gives 2 / 4.5, about 44.4 percent. The -1 of a reset block comes out
// as 0.
double SharePercent(double value, double reference) {
    const double d = 3 * reference;
    if (d <= 0)
        return 0;
    const double p = value / d * 100;
    if (p > 100)
        return 100;
    if (p < 0)
        return 0;
    return p;
}

// Works on the clipped share, so negative values fall into class 1 and values beyond the full
// scale into class 3. With a reference of 1.5, a value of 2 has a share of 44.4 percent and gets
// class 2.
int ShareClass(double value, double reference) {
    if (3 * reference <= 0)
        return 1;
    const double p = SharePercent(value, reference);
    if (p >= 66.66666666666667)
        return 3;
    if (p >= 33.333333333333336)
        return 2;
    return 1;
}

float ReadFloat(const void* rec, size_t offset) {
    float f;
    std::memcpy(&f, static_cast<const uint8_t*>(rec) + offset, sizeof f);
    return f;
}

void WriteFloat(void* rec, size_t offset, float f) {
    std::memcpy(static_cast<uint8_t*>(rec) + offset, &f, sizeof f);
}

// The stored float is the narrowed angle, while the caller gets the folded angle in double
// precision, so the two can differ slightly.
double WriteAngle(void* rec, size_t offset, double angle) {
    const double folded = NormalizeAngle360(angle);
    WriteFloat(rec, offset, DoubleToFloatSafe(folded));
    return folded;
}

} // namespace

// Clears the whole record but keeps its type, so a type set beforehand survives. Speed and
// severity need their own "none" values because 0 is a valid speed.
void InitMeasValue(MeasValue& rec) {
    const uint8_t type = rec.valueType;
    rec = MeasValue{};
    rec.speed = DBL_MAX;
    rec.severity = -1;
    rec.valueType = type;
}

void SetMeasValueType(MeasValue& rec, int type) {
    if (type >= 1 && type <= 4)
        rec.valueType = uint8_t(type);
}

int GetMeasValueType(const MeasValue& rec) {
    return rec.valueType;
}

bool IsMeasValuePairType(const MeasValue& rec) {
    return rec.valueType == 2 || rec.valueType == 4;
}

bool IsMeasValueMainType(const MeasValue& rec) {
    return rec.valueType == 1 || rec.valueType == 2 || rec.valueType == 4;
}

bool IsMeasValueType3(const MeasValue& rec) {
    return rec.valueType == 3;
}

uint64_t SetMeasValueTimeFromSystemTime(MeasValue& rec, const SYSTEMTIME& st) {
    rec.time = SystemTimeToFileTimeValue(st);
    return rec.time;
}

// Stores the time without touching the UTC flag. If the flag is off, a nonzero time here makes the
// record count as a range.
uint64_t SetMeasValueUtcTimeFromSystemTime(MeasValue& rec, const SYSTEMTIME& st) {
    rec.secondTime = SystemTimeToFileTimeValue(st);
    return rec.secondTime;
}

// For a range record this is the end of the range, not a UTC time.
uint64_t GetMeasValueUtcTime(const MeasValue& rec) {
    return rec.secondTime;
}

// With the flag set, the second time is returned even if it is still 0.
uint64_t ComputeMeasValueUtc(const MeasValue& rec) {
    if (MeasValueHasUtcTime(rec))
        return rec.secondTime;
    FILETIME utc;
    if (!platform::LocalFileTimeToFileTime(platform::TicksToFileTime(rec.time), utc))
        return rec.time;
    return platform::FileTimeToTicks(utc);
}

bool MeasValueHasUtcTime(const MeasValue& rec) {
    return (rec.flags & MEAS_FLAG_UTC) != 0;
}

// Set the flag first and the UTC time afterwards, since this call zeroes the second time.
// Switching the flag off must clear it too, or the leftover UTC time would read as the end of a
// range. Switching it off on a range record therefore ends the range.
bool SetMeasValueHasUtcTime(MeasValue& rec, bool on) {
    if (on && HasMeasValueRange(rec))
        return false;
    SetFlag(rec.flags, MEAS_FLAG_UTC, on);
    rec.secondTime = 0;
    return true;
}

// A type 3 or untyped record becomes type 1 here; types 1, 2 and 4 stay.
bool SetMeasValueMain(MeasValue& rec, double v) {
    if (!IsMeasValueMainType(rec))
        rec.valueType = 1;
    if (rec.valueType == 4)
        SetTypeFloat(rec, 0, v);
    else
        rec.value1 = v;
    return true;
}

// A type 1 record becomes type 2 and keeps its main value, so main first and second next builds an
// amplitude and phase pair.
bool SetMeasValueSecond(MeasValue& rec, double v) {
    if (rec.valueType != 2 && rec.valueType != 4)
        rec.valueType = 2;
    if (rec.valueType == 4)
        SetTypeFloat(rec, 1, v);
    else
        rec.value2 = v;
    return true;
}

// Forces type 4 but converts nothing: doubles stored earlier are from then on read as raw float
// bytes. Set the third value before the main and second ones, which then go into the float slots.
bool SetMeasValueThird(MeasValue& rec, double v) {
    rec.valueType = 4;
    SetTypeFloat(rec, 2, v);
    return true;
}

bool GetMeasValueComponent(const MeasValue& rec, int code, double& out) {
    if (rec.valueType == 4) {
        if (code < 0 || code > 2)
            return false;
        out = GetTypeFloat(rec, code);
        return true;
    }
    // The cast only lets reading and writing share one slot lookup; nothing is written through the
    // pointer here.
    const double* slot = ComponentSlot(const_cast<MeasValue&>(rec), code);
    if (slot == nullptr)
        return false;
    out = *slot;
    return true;
}

bool SetMeasValueComponent(MeasValue& rec, int code, double v) {
    if (rec.valueType == 4) {
        if (code < 0 || code > 2)
            return false;
        SetTypeFloat(rec, code, v);
        return true;
    }
    double* slot = ComponentSlot(rec, code);
    if (slot == nullptr)
        return false;
    *slot = v;
    return true;
}

// Treats value1 as the radius and value2 as the angle. Other types leave x and y untouched.
bool GetMeasValueCartesian(const MeasValue& rec, double& x, double& y) {
    if (rec.valueType != 2)
        return false;
    PolarToCartesian(rec.value1, rec.value2, x, y);
    return true;
}

// The second time has two meanings, and the flag separates them: without the flag, any nonzero
// value is the end of a range.
bool HasMeasValueRange(const MeasValue& rec) {
    return !MeasValueHasUtcTime(rec) && rec.secondTime != 0;
}

// The 0 returned for a record that is no range looks the same as a real maximum of 0;
// SetMeasValueRangeMax reports the difference through its result.
double GetMeasValueRangeMax(const MeasValue& rec) {
    return IsRangeType(rec) && HasMeasValueRange(rec) ? rec.value1 : 0.0;
}

double GetMeasValueRangeMin(const MeasValue& rec) {
    return IsRangeType(rec) && HasMeasValueRange(rec) ? rec.value3 : 0.0;
}

double GetMeasValueRangeMaxPhase(const MeasValue& rec) {
    return rec.valueType == 2 && HasMeasValueRange(rec) ? rec.value2 : 0.0;
}

double GetMeasValueRangeMinPhase(const MeasValue& rec) {
    return rec.valueType == 2 && HasMeasValueRange(rec) ? rec.value4 : 0.0;
}

// The record must already be a range, so the second time has to be stored before the range values.
bool SetMeasValueRangeMax(MeasValue& rec, double v) {
    if (!IsRangeType(rec) || !HasMeasValueRange(rec))
        return false;
    rec.value1 = v;
    return true;
}

bool SetMeasValueRangeMin(MeasValue& rec, double v) {
    if (!IsRangeType(rec) || !HasMeasValueRange(rec))
        return false;
    rec.value3 = v;
    return true;
}

bool SetMeasValueRangeMaxPhase(MeasValue& rec, double v) {
    if (rec.valueType != 2 || !HasMeasValueRange(rec))
        return false;
    rec.value2 = v;
    return true;
}

bool SetMeasValueRangeMinPhase(MeasValue& rec, double v) {
    if (rec.valueType != 2 || !HasMeasValueRange(rec))
        return false;
    rec.value4 = v;
    return true;
}

// With start 100, end 200, maximum 9 and minimum 4, this yields the value 9 at time 200, and
// MeasValueRangeToMinPoint yields 4 at time 100.
bool MeasValueRangeToMaxPoint(const MeasValue& rec, MeasValue& out) {
    const MeasValue src = rec; // out may be rec itself
    return RangeToPoint(src, out, src.secondTime, src.value1, src.value2);
}

bool MeasValueRangeToMinPoint(const MeasValue& rec, MeasValue& out) {
    const MeasValue src = rec;
    return RangeToPoint(src, out, src.time, src.value3, src.value4);
}

bool IsMeasValueValid(const MeasValue& rec) {
    if (rec.flags & MEAS_FLAG_INVALID)
        return false;
    // DBL_MAX in the second value marks a missing reading. A type 1 record is judged by its flag
    // alone.
    if ((rec.valueType == 2 || rec.valueType == 3) && rec.value2 == DBL_MAX)
        return false;
    // The test needs the widened value, since no float can equal DBL_MAX by itself.
    if (rec.valueType == 4 && GetTypeFloat(rec, 1) == DBL_MAX)
        return false;
    return true;
}

void SetMeasValueValid(MeasValue& rec, bool valid) {
    SetFlag(rec.flags, MEAS_FLAG_INVALID, !valid);
}

void SetMeasValueSpeed(MeasValue& rec, double hz) {
    rec.speed = hz;
}

// Zero counts as a speed; negative values, NaN and the DBL_MAX from InitMeasValue do not.
bool HasMeasValueSpeed(const MeasValue& rec) {
    return rec.speed >= 0 && rec.speed < DBL_MAX;
}

int GetMeasValueInstrType(const MeasValue& rec) {
    return rec.instrType;
}

// A code outside 0 to 18 is dropped silently and the earlier one stays.
void SetMeasValueInstrType(MeasValue& rec, int code) {
    if (code >= 0 && code <= 18)
        rec.instrType = uint8_t(code);
}

bool GetMeasValueFlag5(const MeasValue& rec) {
    return (rec.flags & MEAS_FLAG_GAP_REFERENCE) != 0;
}

void SetMeasValueFlag5(MeasValue& rec, bool on) {
    SetFlag(rec.flags, MEAS_FLAG_GAP_REFERENCE, on);
}

bool GetMeasValueFlag7(const MeasValue& rec) {
    return (rec.flags & MEAS_FLAG_REFERENCE) != 0;
}

void SetMeasValueFlag7(MeasValue& rec, bool on) {
    SetFlag(rec.flags, MEAS_FLAG_REFERENCE, on);
}

bool GetMeasValueSensorError(const MeasValue& rec) {
    return (rec.flags & MEAS_FLAG_SENSOR_ERROR) != 0;
}

void SetMeasValueSensorError(MeasValue& rec, bool on) {
    SetFlag(rec.flags, MEAS_FLAG_SENSOR_ERROR, on);
}

bool GetMeasValueInstrMarker(const MeasValue& rec) {
    return (rec.flags2 & MEAS_FLAG2_INSTR_MARKER) != 0;
}

void SetMeasValueInstrMarker(MeasValue& rec, bool on) {
    SetFlag(rec.flags2, MEAS_FLAG2_INSTR_MARKER, on);
}

void ResetDelvanValues(DelvanResults& res) {
    for (double& v : res.results)
        v = -1;
    res.reserved40 = 0;
    res.reserved48 = 0;
    for (float& f : res.floats)
        f = -1;
    res.counter = 0;
    res.machine = res.bearing = res.secondRef = res.bearingRef = -1;
    res.unbalance = res.misalignment = res.looseness = res.other = -1;
}

// Writes only the eight named values; the result array, the floats and the counter keep their
// contents. The lower limit keeps the stored references positive, so they can serve as divisors.
double SetDelvanValues(DelvanResults& res, double machine, double bearing, double secondRef,
                       double bearingRef, double unbalance, double misalignment, double looseness,
                       double other) {
    res.machine = machine;
    res.bearing = bearing;
    res.secondRef = secondRef <= kMinDelvanRef ? kMinDelvanRef : secondRef;
    res.bearingRef = bearingRef <= kMinDelvanRef ? kMinDelvanRef : bearingRef;
    res.unbalance = unbalance;
    res.misalignment = misalignment;
    res.looseness = looseness;
    res.other = other;
    return looseness;
}

double GetDelvanRefCurve(double rpm, int curve) {
    if (curve < 0 || curve > 1)
        return 0;
    const CurveSegment* segments = kDelvanCurves[curve];
    // The last segment is the fallback, so speeds above every limit use it too. On curve 0, 1500
    // rpm falls in the second segment: 1500 * 0.001227 - 0.34 = 1.5005.
    const CurveSegment* s = &segments[3];
    for (int i = 0; i < 3; ++i) {
        if (double(segments[i].upTo) >= rpm) {
            s = &segments[i];
            break;
        }
    }
    return rpm * s->k + s->d;
}

void GetDelvanRefCurvesForSpeed(double hz, double& c0, double& c1) {
    c0 = GetDelvanRefCurve(hz * 60, 0);
    c1 = GetDelvanRefCurve(hz * 60, 1);
}

void GetDelvanReferenceValues(const DelvanResults& block, double hz, double& first, double& second) {
    (void)block; // the references depend on the speed alone
    GetDelvanRefCurvesForSpeed(hz, first, second);
}

double GetDelvanSpeedRef(const DelvanResults& res, double level, double hz) {
    (void)res;
    double rpm = hz;
    // Converts in place. At 25 Hz the speed becomes 1500 rpm, so a level of 2 gives 1.5005 * 2 =
    // 3.001. The 0 returned on failure leads to 0 percent and class 1 in the callers.
    if (!ConvertUnitValue(rpm, k220::UnitHz, k220::UnitRpm))
        return 0;
    return GetDelvanRefCurve(rpm, 0) * level;
}

double GetDelvanSpeedRef2x(const DelvanResults& res, double level, double hz) {
    return 2 * GetDelvanSpeedRef(res, level, hz);
}

double GetDelvanBearingRef(const DelvanResults& res, double level) {
    return res.bearingRef * level;
}

double GetDelvanBearingRef2x(const DelvanResults& res, double level) {
    return res.bearingRef * 2 * level;
}

double GetDelvanMachinePercent(const DelvanResults& res, double level, double hz) {
    return SharePercent(res.machine, GetDelvanSpeedRef(res, level, hz));
}

double GetDelvanUnbalancePercent(const DelvanResults& res, double level, double hz) {
    return SharePercent(res.unbalance, GetDelvanSpeedRef(res, level, hz));
}

double GetDelvanMisalignmentPercent(const DelvanResults& res, double level, double hz) {
    return SharePercent(res.misalignment, GetDelvanSpeedRef(res, level, hz));
}

double GetDelvanLoosenessPercent(const DelvanResults& res, double level, double hz) {
    return SharePercent(res.looseness, GetDelvanSpeedRef(res, level, hz));
}

double GetDelvanOtherPercent(const DelvanResults& res, double level, double hz) {
    return SharePercent(res.other, GetDelvanSpeedRef(res, level, hz));
}

// Uses the reference stored in the block rather than a speed curve, so SetDelvanValues has to run
// first. After a reset the reference is -1, and a positive level then gives 0 percent.
double GetDelvanBearingPercent(const DelvanResults& res, double accLevel) {
    return SharePercent(res.bearing, res.bearingRef * accLevel);
}

int GetDelvanMachineLevel(const DelvanResults& res, double level, double hz) {
    return ShareClass(res.machine, GetDelvanSpeedRef(res, level, hz));
}

int GetDelvanBearingLevel(const DelvanResults& res, double accLevel) {
    return ShareClass(res.bearing, res.bearingRef * accLevel);
}

int GetDelvanUnbalanceLevel(const DelvanResults& res, double level, double hz) {
    return ShareClass(res.unbalance, GetDelvanSpeedRef(res, level, hz));
}

int GetDelvanMisalignmentLevel(const DelvanResults& res, double level, double hz) {
    return ShareClass(res.misalignment, GetDelvanSpeedRef(res, level, hz));
}

int GetDelvanLoosenessLevel(const DelvanResults& res, double level, double hz) {
    return ShareClass(res.looseness, GetDelvanSpeedRef(res, level, hz));
}

int GetDelvanOtherLevel(const DelvanResults& res, double level, double hz) {
    return ShareClass(res.other, GetDelvanSpeedRef(res, level, hz));
}

// With an imaginary part of 0 the real part comes back with its sign: (-3, 0) gives -3, while (3,
// 4) gives 5.
double ComplexMagnitude(double re, double im) {
    if (im != 0 || std::isnan(im))
        return std::sqrt(re * re + im * im);
    return re;
}

// The result lies between -180 and 180 degrees and is not folded to 0 to 360; (0, -1) gives -90.
double ComplexPhaseDeg(double re, double im) {
    return std::atan2(im, re) * 57.29577951308232;
}

// The buffer must hold at least 52 bytes. The mask is the same bit as MEAS_FLAG_GAP_REFERENCE in
// the current record.
bool GetOldStatFlag5(const uint8_t* oldRecord) {
    return (oldRecord[51] & 0x20) != 0;
}

bool GetOldStatFlag7(const uint8_t* oldRecord) {
    return (oldRecord[51] & 0x80) != 0;
}

// Codes 1 to 5 give 4, 8, 16, 32 and 64; any other code gives 0, which callers must not divide by.
int ResolutionCodeToFactor(int code) {
    return code >= 1 && code <= 5 ? 2 << code : 0;
}

bool IsStorageFormatNot1(int fmt) {
    return fmt != 1;
}

bool IsStorageFormat1Or2(int fmt) {
    return fmt == 1 || fmt == 2;
}

// Changes bit 0 only, so the other bits of the word survive.
void SetPackedFlag(bool on, int32_t& word) {
    word = on ? (word | 1) : (word & ~1);
}

bool IsPackedFlag(int32_t word) {
    return (word & 1) != 0;
}

bool IsValueSet(double v) {
    return v != 0 && v != DBL_MAX;
}

float GetFloatField0(const void* rec) {
    return ReadFloat(rec, 0);
}

float GetFloatField1(const void* rec) {
    return ReadFloat(rec, 4);
}

float GetFloatField2(const void* rec) {
    return ReadFloat(rec, 8);
}

float GetFloatField3(const void* rec) {
    return ReadFloat(rec, 12);
}

float GetFloatField4(const void* rec) {
    return ReadFloat(rec, 16);
}

float GetFloatAt32(const void* rec) {
    return ReadFloat(rec, 32);
}

uint8_t GetByteField12(const void* rec) {
    return static_cast<const uint8_t*>(rec)[12];
}

// Byte 12 is also the first byte of float 3, so this write alters that float in a record that
// holds one there.
void SetByteField12(void* rec, uint8_t v) {
    static_cast<uint8_t*>(rec)[12] = v;
}

void SetFloatField0(void* rec, float v) {
    WriteFloat(rec, 0, v);
}

void SetFloatField1(void* rec, float v) {
    WriteFloat(rec, 4, v);
}

void SetFloatField2(void* rec, float v) {
    WriteFloat(rec, 8, v);
}

void SetFloatFields2And3(void* rec, float a, float b) {
    WriteFloat(rec, 8, a);
    WriteFloat(rec, 12, b);
}

// The angle lands at byte 4, the place SetFloatField1 writes, so the later of the two calls wins.
double SetAngleField1(void* rec, double angle) {
    return WriteAngle(rec, 4, angle);
}

double SetAngleField2(void* rec, double angle) {
    return WriteAngle(rec, 8, angle);
}

double SetAngleField3(void* rec, double angle) {
    return WriteAngle(rec, 12, angle);
}

// Shares its byte with the start of float 2.
void SetByteField8(void* rec, uint8_t v) {
    static_cast<uint8_t*>(rec)[8] = v;
}

// Shares its byte with the start of float 4, so the record must be at least 17 bytes long.
void SetByteField16(void* rec, uint8_t v) {
    static_cast<uint8_t*>(rec)[16] = v;
}
