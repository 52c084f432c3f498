#pragma once

#include "core/ProgramTime.h"
#include "platform/WinTime.h"

#include <sqltypes.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

// One static measurement: a plain 64-byte record, stored byte for byte in the static data
// blocks of the database, so its layout is fixed and the type is trivial (start from
// MeasValue{} or InitMeasValue). All rules live in the free functions below.
struct MeasValue {
    uint64_t time;       // local FILETIME ticks
    uint64_t secondTime; // UTC ticks (flag bit 0), else the end of a range, else 0
    double value1;       // main value; the maximum of a range
    double value2;       // phase (type 2) or second value (type 3); the maximum's phase
    double value3;       // the minimum of a range
    double value4;       // the minimum's phase (type 2)
    double speed;        // Hz, DBL_MAX = none
    int32_t severity;    // -1 = not evaluated
    uint8_t instrType;   // 0 to 18
    uint8_t flags;       // MeasValueFlags
    uint8_t flags2;      // MeasValueFlags2
    uint8_t valueType;   // 1 single, 2 amplitude and phase, 3 two values, 4 three floats
};
static_assert(sizeof(MeasValue) == 64);
static_assert(std::is_trivial_v<MeasValue> && std::is_standard_layout_v<MeasValue>);
static_assert(offsetof(MeasValue, time) == 0 && offsetof(MeasValue, secondTime) == 8 &&
              offsetof(MeasValue, value1) == 16 && offsetof(MeasValue, value2) == 24 &&
              offsetof(MeasValue, value3) == 32 && offsetof(MeasValue, value4) == 40 &&
              offsetof(MeasValue, speed) == 48 && offsetof(MeasValue, severity) == 56 &&
              offsetof(MeasValue, instrType) == 60 && offsetof(MeasValue, flags) == 61 &&
              offsetof(MeasValue, flags2) == 62 && offsetof(MeasValue, valueType) == 63);

enum MeasValueFlags : uint8_t {
    MEAS_FLAG_UTC = 0x01,
    MEAS_FLAG_SENSOR_ERROR = 0x02,
    MEAS_FLAG_INVALID = 0x10,
    MEAS_FLAG_GAP_REFERENCE = 0x20,
    MEAS_FLAG_REFERENCE = 0x80,
};
enum MeasValueFlags2 : uint8_t { MEAS_FLAG2_INSTR_MARKER = 0x04 };

// Construction and type.
void InitMeasValue(MeasValue& rec);
void SetMeasValueType(MeasValue& rec, int type); // 1 to 4, anything else ignored
int GetMeasValueType(const MeasValue& rec);
bool IsMeasValuePairType(const MeasValue& rec); // 2 or 4
bool IsMeasValueMainType(const MeasValue& rec); // 1, 2 or 4
bool IsMeasValueType3(const MeasValue& rec);

// Times.
uint64_t SetMeasValueTimeFromSystemTime(MeasValue& rec, const SYSTEMTIME& st);
uint64_t SetMeasValueUtcTimeFromSystemTime(MeasValue& rec, const SYSTEMTIME& st);
uint64_t GetMeasValueUtcTime(const MeasValue& rec); // the second time as stored
inline void SetMeasValueUtcTime(MeasValue& rec, uint64_t ticks) {
    rec.secondTime = ticks;
}
// The stored UTC time, else the local time converted with the zone rules of its date, else
// the local time.
uint64_t ComputeMeasValueUtc(const MeasValue& rec);
bool MeasValueHasUtcTime(const MeasValue& rec);
// Refuses to set the flag on a range record; otherwise also zeroes the second time.
bool SetMeasValueHasUtcTime(MeasValue& rec, bool on);

// Values.
bool SetMeasValueMain(MeasValue& rec, double v);
bool SetMeasValueSecond(MeasValue& rec, double v);
bool SetMeasValueThird(MeasValue& rec, double v);
// Codes 0, 1, 2 and, for range records, 10 to 13 (minimum, maximum, minimum phase, maximum
// phase); never changes the type.
bool GetMeasValueComponent(const MeasValue& rec, int code, double& out);
bool SetMeasValueComponent(MeasValue& rec, int code, double v);
bool GetMeasValueCartesian(const MeasValue& rec, double& x, double& y);
// x and y of an amplitude and phase record (type 2); false for the other types.
inline bool GetMeasValueXY(const MeasValue& rec, double out[2]) {
    return GetMeasValueCartesian(rec, out[0], out[1]);
}

// Range records (type 1 or 2, no UTC flag, second time not 0).
bool HasMeasValueRange(const MeasValue& rec);
double GetMeasValueRangeMax(const MeasValue& rec);
double GetMeasValueRangeMin(const MeasValue& rec);
double GetMeasValueRangeMaxPhase(const MeasValue& rec);
double GetMeasValueRangeMinPhase(const MeasValue& rec);
bool SetMeasValueRangeMax(MeasValue& rec, double v);
bool SetMeasValueRangeMin(MeasValue& rec, double v);
bool SetMeasValueRangeMaxPhase(MeasValue& rec, double v);
bool SetMeasValueRangeMinPhase(MeasValue& rec, double v);
// The maximum at the end time, the minimum at the start time.
bool MeasValueRangeToMaxPoint(const MeasValue& rec, MeasValue& out);
bool MeasValueRangeToMinPoint(const MeasValue& rec, MeasValue& out);
// A range written "end - start" reads "min - max": the start slots hold the maximum.
inline double GetMeasValueRangeStart(const MeasValue& rec) {
    return GetMeasValueRangeMax(rec);
}
inline double GetMeasValueRangeEnd(const MeasValue& rec) {
    return GetMeasValueRangeMin(rec);
}
inline double GetMeasValueSecondRangeStart(const MeasValue& rec) {
    return GetMeasValueRangeMaxPhase(rec);
}
inline double GetMeasValueSecondRangeEnd(const MeasValue& rec) {
    return GetMeasValueRangeMinPhase(rec);
}
// The start time holds the minimum.
inline bool MeasValueRangeStartPoint(const MeasValue& rec, MeasValue& out) {
    return MeasValueRangeToMinPoint(rec, out);
}
inline bool MeasValueRangeEndPoint(const MeasValue& rec, MeasValue& out) {
    return MeasValueRangeToMaxPoint(rec, out);
}

bool IsMeasValueValid(const MeasValue& rec);
void SetMeasValueValid(MeasValue& rec, bool valid);

// Speed, severity, source and markers.
void SetMeasValueSpeed(MeasValue& rec, double hz);
bool HasMeasValueSpeed(const MeasValue& rec); // 0 <= speed < DBL_MAX
inline void SetMeasValueSeverity(MeasValue& rec, int32_t severity) {
    rec.severity = severity;
}
int GetMeasValueInstrType(const MeasValue& rec);
void SetMeasValueInstrType(MeasValue& rec, int code); // only 0 to 18 are kept
inline int GetMeasValueUnitCode(const MeasValue& rec) {
    return GetMeasValueInstrType(rec);
}
inline void SetMeasValueUnitCode(MeasValue& rec, int code) {
    SetMeasValueInstrType(rec, code);
}
bool GetMeasValueFlag5(const MeasValue& rec);
void SetMeasValueFlag5(MeasValue& rec, bool on);
bool GetMeasValueFlag7(const MeasValue& rec);
void SetMeasValueFlag7(MeasValue& rec, bool on);
bool GetMeasValueSensorError(const MeasValue& rec);
void SetMeasValueSensorError(MeasValue& rec, bool on);
inline bool HasMeasValueIcpError(const MeasValue& rec) {
    return GetMeasValueSensorError(rec);
}
inline void SetMeasValueIcpFlag(MeasValue& rec, bool on) {
    SetMeasValueSensorError(rec, on);
}
bool GetMeasValueInstrMarker(const MeasValue& rec);
void SetMeasValueInstrMarker(MeasValue& rec, bool on);

// Record times: any record whose first eight bytes are a FILETIME tick count.
template <class R>
concept TimedRecord = std::is_trivially_copyable_v<R> && sizeof(R) >= 8;

template <TimedRecord R> uint64_t GetRecordTime(const R& rec) {
    uint64_t ticks;
    std::memcpy(&ticks, &rec, sizeof ticks);
    return ticks;
}
template <TimedRecord R> void SetRecordTime(R& rec, uint64_t ticks) {
    std::memcpy(&rec, &ticks, sizeof ticks);
}
template <TimedRecord R> double GetRecordTimeMs(const R& rec) {
    return FileTimeToMs(GetRecordTime(rec));
}
template <TimedRecord R> void SetRecordTimeMs(R& rec, double ms) {
    SetRecordTime(rec, MsToFileTime(ms));
}
template <TimedRecord R> SYSTEMTIME GetRecordSystemTime(const R& rec) {
    SYSTEMTIME st{};
    return FileTimeToSystemTimeValue(GetRecordTime(rec), st);
}
template <TimedRecord R> SQL_TIMESTAMP_STRUCT GetRecordDateTime(const R& rec) {
    return FileTimeToSqlTimestamp(GetRecordTime(rec));
}

// The result block of a fault-source record, 164 bytes packed.
#pragma pack(push, 1)
struct DelvanResults {
    double results[5];   // -1 = not computed
    uint64_t reserved40; // zero-initialised
    int32_t reserved48;  // zero-initialised
    float floats[11];    // -1 = not computed
    int32_t counter;
    double machine;    // machine wideband value
    double bearing;    // bearing wideband value
    double secondRef;  // never below 0.15 when set
    double bearingRef; // never below 0.15 when set
    double unbalance;
    double misalignment;
    double looseness;
    double other;
};
#pragma pack(pop)
static_assert(sizeof(DelvanResults) == 164);
static_assert(std::is_trivially_copyable_v<DelvanResults>);
static_assert(offsetof(DelvanResults, reserved40) == 40 && offsetof(DelvanResults, reserved48) == 48 &&
              offsetof(DelvanResults, floats) == 52 && offsetof(DelvanResults, counter) == 96 &&
              offsetof(DelvanResults, machine) == 100 && offsetof(DelvanResults, bearing) == 108 &&
              offsetof(DelvanResults, secondRef) == 116 && offsetof(DelvanResults, bearingRef) == 124 &&
              offsetof(DelvanResults, unbalance) == 132 && offsetof(DelvanResults, misalignment) == 140 &&
              offsetof(DelvanResults, looseness) == 148 && offsetof(DelvanResults, other) == 156);

void ResetDelvanValues(DelvanResults& res);
// References at or below 0.15 are stored as 0.15. Returns the looseness value.
double SetDelvanValues(DelvanResults& res, double machine, double bearing, double secondRef,
                       double bearingRef, double unbalance, double misalignment, double looseness,
                       double other);
// Curve 0 (machine) or 1 at a speed in RPM; 0 for another curve.
double GetDelvanRefCurve(double rpm, int curve);
void GetDelvanRefCurvesForSpeed(double hz, double& c0, double& c1);
// The two speed-dependent references of the block's method for the speed (Hz) x 60 rpm.
void GetDelvanReferenceValues(const DelvanResults& block, double hz, double& first, double& second);
// Curve 0 at the speed times the level; 0 when the speed does not convert to RPM.
double GetDelvanSpeedRef(const DelvanResults& res, double level, double hz);
double GetDelvanSpeedRef2x(const DelvanResults& res, double level, double hz);
double GetDelvanBearingRef(const DelvanResults& res, double level);
double GetDelvanBearingRef2x(const DelvanResults& res, double level);
// Shares in percent (0 to 100) of three times the reference; 0 when that is not positive.
double GetDelvanMachinePercent(const DelvanResults& res, double level, double hz);
double GetDelvanUnbalancePercent(const DelvanResults& res, double level, double hz);
double GetDelvanMisalignmentPercent(const DelvanResults& res, double level, double hz);
double GetDelvanLoosenessPercent(const DelvanResults& res, double level, double hz);
double GetDelvanOtherPercent(const DelvanResults& res, double level, double hz);
double GetDelvanBearingPercent(const DelvanResults& res, double accLevel);
// Classes of the shares: 3 from two thirds, 2 from one third, else 1.
int GetDelvanMachineLevel(const DelvanResults& res, double level, double hz);
int GetDelvanBearingLevel(const DelvanResults& res, double accLevel);
int GetDelvanUnbalanceLevel(const DelvanResults& res, double level, double hz);
int GetDelvanMisalignmentLevel(const DelvanResults& res, double level, double hz);
int GetDelvanLoosenessLevel(const DelvanResults& res, double level, double hz);
int GetDelvanOtherLevel(const DelvanResults& res, double level, double hz);

// Conversions of older static records.
double ComplexMagnitude(double re, double im);
double ComplexPhaseDeg(double re, double im);
// The flags of the older 64-byte static record are its byte 51.
bool GetOldStatFlag5(const uint8_t* oldRecord);
bool GetOldStatFlag7(const uint8_t* oldRecord);

// Small functions kept with these records.
int ResolutionCodeToFactor(int code);
// Data kind of a dynamic record header (never the packing).
bool IsStorageFormatNot1(int fmt);
bool IsStorageFormat1Or2(int fmt);
// The packed mark of a dynamic record: bit 0 of its Flags word.
void SetPackedFlag(bool on, int32_t& word);
bool IsPackedFlag(int32_t word);
bool IsValueSet(double v); // neither 0 nor DBL_MAX

// Packed float records: runs of 4-byte floats with a byte here and there; the float index
// counts 4-byte fields from the start.
float GetFloatField0(const void* rec);
float GetFloatField1(const void* rec);
float GetFloatField2(const void* rec);
float GetFloatField3(const void* rec);
float GetFloatField4(const void* rec);
float GetFloatAt32(const void* rec);
uint8_t GetByteField12(const void* rec);
void SetByteField12(void* rec, uint8_t v);
void SetFloatField0(void* rec, float v);
void SetFloatField1(void* rec, float v);
void SetFloatField2(void* rec, float v);
void SetFloatFields2And3(void* rec, float a, float b);
// Folded into [0, 360) (DBL_MAX kept), stored as float 1, 2 or 3; returns the folded angle.
double SetAngleField1(void* rec, double angle);
double SetAngleField2(void* rec, double angle);
double SetAngleField3(void* rec, double angle);
void SetByteField8(void* rec, uint8_t v);
void SetByteField16(void* rec, uint8_t v);
