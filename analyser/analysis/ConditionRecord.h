#pragma once

#include "core/k220/Stream.h"

#include <cfloat>
#include <cstddef>
#include <cstdint>
#include <limits>

// The result record of the machine-condition evaluation: four general values and six condition
// indicators, each with four time-window statistics, a current value, a ratio and limits. Every
// record is packed exactly as its block on disk, so its size field equals its block length; it is
// still read and written field by field through the block frame.
namespace SignalAnalysis {

// Flags of the values and indicators.
inline constexpr uint32_t ConditionFlagNoData = 8192;
inline constexpr uint32_t ConditionFlagSpeedZero = 128;
inline constexpr uint32_t ConditionFlagsNotUsable = 0x1800000;

// Indicator positions in the record.
enum ConditionIndicator : int {
    IndicatorMachine = 0,
    IndicatorBearing = 1,
    IndicatorUnbalance = 2,
    IndicatorLooseness = 3,
    IndicatorMisalignment = 4,
    IndicatorOtherFault = 5,
};
// Value positions in the record.
enum ConditionValueIndex : int {
    ValueSpeed = 0,
    ValueOverallVelocity = 1,
    ValueOverallAcceleration = 2,
    ValueCarpet = 3,
};

#pragma pack(push, 1)

struct ConditionValue {
    uint32_t size = 28;
    double value = DBL_MAX;
    uint32_t flags = ConditionFlagNoData;
    uint32_t pointId = 0;
    uint64_t time = 0;
};

// The statistics of one time window.
struct StatSlot {
    uint32_t size = 57;
    uint8_t filled = 0;
    uint64_t start = 0;
    uint64_t end = 0;
    uint32_t positiveCount = 0;
    double average = DBL_MAX;
    double minimum = std::numeric_limits<double>::infinity();
    double maximum = -std::numeric_limits<double>::infinity();
    uint32_t totalCount = 0;
    int32_t state = 0;
};

struct CurrentValue {
    uint32_t size = 45;
    uint64_t time = 0;
    uint32_t flags = ConditionFlagNoData;
    double value = DBL_MAX;
    double minimum = DBL_MAX;
    double maximum = DBL_MAX;
    int32_t state = 0;
    uint8_t valid = 0;
};

struct RatioRecord {
    uint32_t size = 32;
    double ratio = 0.0;
    double ratioWarning = 2.0;
    double ratioDanger = 4.0;
    int32_t state = 0;
};

// All zero as a member of an indicator; its reader and DefaultIndicatorLimits give the defaults.
struct IndicatorLimits {
    uint32_t size = 0;
    uint32_t limitKind = 0; // 1: the limits depend on the speed
    double warning = 0.0;
    double danger = 0.0;
    double reference = 0.0; // 100 % of the percent scaling
    double spare = 0.0;
};

struct IndicatorRecord {
    uint32_t size = 354;
    uint8_t enabled = 0;
    // `slots` is a Qt keyword macro, hence the longer name.
    StatSlot statSlots[4]; // 1 hour, 23 hours, 6 days, 21 days
    CurrentValue current;
    RatioRecord ratioRecord;
    uint32_t pointId = 0;
    IndicatorLimits limits;
};

struct ConditionRecord {
    uint32_t size = 2244;
    ConditionValue values[4]; // speed (Hz), overall velocity, overall acceleration, carpet
    IndicatorRecord indicators[6];
    uint32_t worstState = 0;
};

#pragma pack(pop)

static_assert(sizeof(ConditionValue) == 28);
static_assert(offsetof(ConditionValue, value) == 4 && offsetof(ConditionValue, flags) == 12 &&
              offsetof(ConditionValue, pointId) == 16 && offsetof(ConditionValue, time) == 20);
static_assert(sizeof(StatSlot) == 57);
static_assert(offsetof(StatSlot, filled) == 4 && offsetof(StatSlot, start) == 5 &&
              offsetof(StatSlot, end) == 13 && offsetof(StatSlot, positiveCount) == 21 &&
              offsetof(StatSlot, average) == 25 && offsetof(StatSlot, minimum) == 33 &&
              offsetof(StatSlot, maximum) == 41 && offsetof(StatSlot, totalCount) == 49 &&
              offsetof(StatSlot, state) == 53);
static_assert(sizeof(CurrentValue) == 45);
static_assert(offsetof(CurrentValue, time) == 4 && offsetof(CurrentValue, flags) == 12 &&
              offsetof(CurrentValue, value) == 16 && offsetof(CurrentValue, minimum) == 24 &&
              offsetof(CurrentValue, maximum) == 32 && offsetof(CurrentValue, state) == 40 &&
              offsetof(CurrentValue, valid) == 44);
static_assert(sizeof(RatioRecord) == 32);
static_assert(offsetof(RatioRecord, ratio) == 4 && offsetof(RatioRecord, ratioWarning) == 12 &&
              offsetof(RatioRecord, ratioDanger) == 20 && offsetof(RatioRecord, state) == 28);
static_assert(sizeof(IndicatorLimits) == 40);
static_assert(offsetof(IndicatorLimits, limitKind) == 4 && offsetof(IndicatorLimits, warning) == 8 &&
              offsetof(IndicatorLimits, danger) == 16 && offsetof(IndicatorLimits, reference) == 24 &&
              offsetof(IndicatorLimits, spare) == 32);
static_assert(sizeof(IndicatorRecord) == 354);
static_assert(offsetof(IndicatorRecord, enabled) == 4 && offsetof(IndicatorRecord, statSlots) == 5 &&
              offsetof(IndicatorRecord, current) == 233 && offsetof(IndicatorRecord, ratioRecord) == 278 &&
              offsetof(IndicatorRecord, pointId) == 310 && offsetof(IndicatorRecord, limits) == 314);
static_assert(sizeof(ConditionRecord) == 2244);
static_assert(offsetof(ConditionRecord, values) == 4 && offsetof(ConditionRecord, indicators) == 116 &&
              offsetof(ConditionRecord, worstState) == 2240);

uint32_t ConditionRecordBlockLength();

// The limits a reader starts from: kind 0, warning 1, danger 2, reference 3, spare 1.
IndicatorLimits DefaultIndicatorLimits();

// The tabled defaults of the size, `enabled`, the slots, `current` and the ratio; `pointId` and
// `limits` stay as they are.
void InitIndicatorRecord(IndicatorRecord& indicator);
// The size, the four values and the six indicators at their defaults; `worstState` stays.
void InitConditionRecord(ConditionRecord& record);

bool ReadConditionRecord(ConditionRecord& record, k220::Stream& stream);
bool WriteConditionRecord(const ConditionRecord& record, k220::Stream& stream);
bool ReadConditionValue(ConditionValue& value, k220::Stream& stream);
bool WriteConditionValue(const ConditionValue& value, k220::Stream& stream);
// Starts from a zero-filled indicator with its defaults: a block that ends before `pointId` or
// `limits` leaves them zero.
bool ReadIndicatorRecord(IndicatorRecord& indicator, k220::Stream& stream);
// Writes the ratio and limits blocks itself.
bool WriteIndicatorRecord(const IndicatorRecord& indicator, k220::Stream& stream);
bool ReadStatSlot(StatSlot& slot, k220::Stream& stream);
bool WriteStatSlot(const StatSlot& slot, k220::Stream& stream);
bool ReadCurrentValue(CurrentValue& current, k220::Stream& stream);
bool WriteCurrentValue(const CurrentValue& current, k220::Stream& stream);
bool ReadRatioRecord(RatioRecord& ratio, k220::Stream& stream);
bool ReadIndicatorLimits(IndicatorLimits& limits, k220::Stream& stream);
bool WriteIndicatorLimits(const IndicatorLimits& limits, k220::Stream& stream);

// Equal kind, and each double equal or both NaN.
bool IndicatorLimitsEquals(const IndicatorLimits& a, const IndicatorLimits& b);

// Converts the limits, the statSlots and (withCurrent) the current value to percent of the
// reference, grades them and computes the ratio of the last hour to the day.
void FinaliseIndicator(IndicatorRecord& indicator, bool withCurrent);
// Stamps the values with the first indicator's time, finalises the six indicators, takes the
// worst state and lends the last evaluated fault indicator's time, flags and limits to the
// unevaluated ones.
void FinaliseConditionRecord(ConditionRecord& record);
// Values without data read as 0; an exact 0 becomes 0.000123 so that it still shows as measured.
void FixConditionZeroValues(ConditionRecord& record);
// Combines the result of another measuring point into the target, keeping the larger values.
void MergeConditionRecord(ConditionRecord& target, const ConditionRecord& source);
void SetConditionPointId(ConditionRecord& record, uint32_t id);
// limitsB to the bearing indicator, limitsA to the five others.
void SetConditionLimits(ConditionRecord& record, const IndicatorLimits& limitsA,
                        const IndicatorLimits& limitsB);
// The value when valid and a value, else 0.
double GetCurrentValue(const CurrentValue& current);

} // namespace SignalAnalysis

// The names the data buffers use for the same record operations.
namespace k220 {
inline bool ReadRyvelResults(SignalAnalysis::ConditionRecord& record, Stream& stream) {
    return SignalAnalysis::ReadConditionRecord(record, stream);
}
inline bool WriteRyvelResults(const SignalAnalysis::ConditionRecord& record, Stream& stream) {
    return SignalAnalysis::WriteConditionRecord(record, stream);
}
inline void InitRyvelSection(SignalAnalysis::IndicatorRecord& indicator) {
    SignalAnalysis::InitIndicatorRecord(indicator);
}
} // namespace k220
