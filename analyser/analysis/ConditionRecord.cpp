#include "analyser/analysis/ConditionRecord.h"

#include "analyser/ValueFunctions.h"
#include "core/k220/BlockFrame.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace SignalAnalysis {

using k220::BlockReader;
using k220::BlockWriter;
using k220::IsNoValue;
using k220::IsPositiveValue;
using k220::IsValue;
using k220::Stream;

namespace {

// The records are packed, so their scalar fields cannot be bound to references or reached
// through member pointers (both assume alignment): they move by byte offset and memcpy.
template <typename T> struct PackedField { size_t offset; };
#define PACKED_FIELD(Record, field)                                                                          \
    PackedField<decltype(Record::field)> {                                                                   \
        offsetof(Record, field)                                                                              \
    }

template <typename Record, typename T> T LoadField(const Record& record, PackedField<T> field) {
    T value;
    std::memcpy(&value, reinterpret_cast<const unsigned char*>(&record) + field.offset, sizeof(T));
    return value;
}

template <typename Record, typename T> void StoreField(Record& record, PackedField<T> field, const T& value) {
    std::memcpy(reinterpret_cast<unsigned char*>(&record) + field.offset, &value, sizeof(T));
}

template <typename Record, typename T>
bool ReadMember(BlockReader& reader, Record& record, PackedField<T> field) {
    T value = LoadField(record, field);
    if (!reader.ReadField(value))
        return false;
    StoreField(record, field, value);
    return true;
}

template <typename Record>
bool ReadFlagMember(BlockReader& reader, Record& record, PackedField<uint8_t> field) {
    uint8_t value = LoadField(record, field);
    if (!reader.ReadFlag(value))
        return false;
    StoreField(record, field, value);
    return true;
}

template <typename Record, typename T>
bool WriteMember(BlockWriter& writer, const Record& record, PackedField<T> field) {
    const T value = LoadField(record, field);
    return writer.WriteField(value);
}

constexpr uint32_t ConditionValueLength = 28;
constexpr uint32_t StatSlotLength = 57;
constexpr uint32_t CurrentValueLength = 45;
constexpr uint32_t RatioRecordLength = 32;
constexpr uint32_t IndicatorLimitsLength = 40;
constexpr uint32_t IndicatorRecordLength = 354;
constexpr uint32_t ConditionRecordLength = 2244;

bool WriteRatioRecord(const RatioRecord& ratio, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, RatioRecordLength) &&
           WriteMember(writer, ratio, PACKED_FIELD(RatioRecord, ratio)) &&
           WriteMember(writer, ratio, PACKED_FIELD(RatioRecord, ratioWarning)) &&
           WriteMember(writer, ratio, PACKED_FIELD(RatioRecord, ratioDanger)) &&
           WriteMember(writer, ratio, PACKED_FIELD(RatioRecord, state)) && writer.End();
}

// × 100 ÷ reference, for values only.
double ToPercent(double value, double reference) {
    return IsValue(value) ? value * 100.0 / reference : value;
}

int32_t GradeOf(double value, double warning, double danger) {
    if (IsNoValue(value))
        return 0;
    if (value < warning)
        return 1;
    if (value < danger)
        return 2;
    return 3;
}

bool DiffersOrNaN(double a, double b) {
    return !(a == b);
}

} // namespace

uint32_t ConditionRecordBlockLength() {
    return ConditionRecordLength;
}

IndicatorLimits DefaultIndicatorLimits() {
    IndicatorLimits limits;
    limits.size = IndicatorLimitsLength;
    limits.limitKind = 0;
    limits.warning = 1.0;
    limits.danger = 2.0;
    limits.reference = 3.0;
    limits.spare = 1.0;
    return limits;
}

void InitIndicatorRecord(IndicatorRecord& indicator) {
    indicator.size = IndicatorRecordLength;
    indicator.enabled = 0;
    for (StatSlot& slot : indicator.statSlots)
        slot = StatSlot{};
    indicator.current = CurrentValue{};
    indicator.ratioRecord = RatioRecord{};
}

void InitConditionRecord(ConditionRecord& record) {
    record.size = ConditionRecordLength;
    for (ConditionValue& value : record.values)
        value = ConditionValue{};
    for (IndicatorRecord& indicator : record.indicators)
        InitIndicatorRecord(indicator);
}

// ---- serialisers ----

bool ReadConditionValue(ConditionValue& value, Stream& stream) {
    value = ConditionValue{};
    BlockReader reader;
    return reader.Begin(stream) && ReadMember(reader, value, PACKED_FIELD(ConditionValue, value)) &&
           ReadMember(reader, value, PACKED_FIELD(ConditionValue, flags)) &&
           ReadMember(reader, value, PACKED_FIELD(ConditionValue, pointId)) &&
           ReadMember(reader, value, PACKED_FIELD(ConditionValue, time)) && reader.End();
}

bool WriteConditionValue(const ConditionValue& value, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, ConditionValueLength) &&
           WriteMember(writer, value, PACKED_FIELD(ConditionValue, value)) &&
           WriteMember(writer, value, PACKED_FIELD(ConditionValue, flags)) &&
           WriteMember(writer, value, PACKED_FIELD(ConditionValue, pointId)) &&
           WriteMember(writer, value, PACKED_FIELD(ConditionValue, time)) && writer.End();
}

bool ReadStatSlot(StatSlot& slot, Stream& stream) {
    slot = StatSlot{};
    BlockReader reader;
    return reader.Begin(stream) && ReadFlagMember(reader, slot, PACKED_FIELD(StatSlot, filled)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, start)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, end)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, positiveCount)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, average)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, minimum)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, maximum)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, totalCount)) &&
           ReadMember(reader, slot, PACKED_FIELD(StatSlot, state)) && reader.End();
}

bool WriteStatSlot(const StatSlot& slot, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, StatSlotLength) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, filled)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, start)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, end)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, positiveCount)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, average)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, minimum)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, maximum)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, totalCount)) &&
           WriteMember(writer, slot, PACKED_FIELD(StatSlot, state)) && writer.End();
}

bool ReadCurrentValue(CurrentValue& current, Stream& stream) {
    current = CurrentValue{};
    BlockReader reader;
    return reader.Begin(stream) && ReadMember(reader, current, PACKED_FIELD(CurrentValue, time)) &&
           ReadMember(reader, current, PACKED_FIELD(CurrentValue, flags)) &&
           ReadMember(reader, current, PACKED_FIELD(CurrentValue, value)) &&
           ReadMember(reader, current, PACKED_FIELD(CurrentValue, minimum)) &&
           ReadMember(reader, current, PACKED_FIELD(CurrentValue, maximum)) &&
           ReadMember(reader, current, PACKED_FIELD(CurrentValue, state)) &&
           ReadFlagMember(reader, current, PACKED_FIELD(CurrentValue, valid)) && reader.End();
}

bool WriteCurrentValue(const CurrentValue& current, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, CurrentValueLength) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, time)) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, flags)) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, value)) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, minimum)) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, maximum)) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, state)) &&
           WriteMember(writer, current, PACKED_FIELD(CurrentValue, valid)) && writer.End();
}

bool ReadRatioRecord(RatioRecord& ratio, Stream& stream) {
    ratio = RatioRecord{};
    BlockReader reader;
    return reader.Begin(stream) && ReadMember(reader, ratio, PACKED_FIELD(RatioRecord, ratio)) &&
           ReadMember(reader, ratio, PACKED_FIELD(RatioRecord, ratioWarning)) &&
           ReadMember(reader, ratio, PACKED_FIELD(RatioRecord, ratioDanger)) &&
           ReadMember(reader, ratio, PACKED_FIELD(RatioRecord, state)) && reader.End();
}

bool ReadIndicatorLimits(IndicatorLimits& limits, Stream& stream) {
    limits = DefaultIndicatorLimits();
    BlockReader reader;
    return reader.Begin(stream) && ReadMember(reader, limits, PACKED_FIELD(IndicatorLimits, limitKind)) &&
           ReadMember(reader, limits, PACKED_FIELD(IndicatorLimits, warning)) &&
           ReadMember(reader, limits, PACKED_FIELD(IndicatorLimits, danger)) &&
           ReadMember(reader, limits, PACKED_FIELD(IndicatorLimits, reference)) &&
           ReadMember(reader, limits, PACKED_FIELD(IndicatorLimits, spare)) && reader.End();
}

bool WriteIndicatorLimits(const IndicatorLimits& limits, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, IndicatorLimitsLength) &&
           WriteMember(writer, limits, PACKED_FIELD(IndicatorLimits, limitKind)) &&
           WriteMember(writer, limits, PACKED_FIELD(IndicatorLimits, warning)) &&
           WriteMember(writer, limits, PACKED_FIELD(IndicatorLimits, danger)) &&
           WriteMember(writer, limits, PACKED_FIELD(IndicatorLimits, reference)) &&
           WriteMember(writer, limits, PACKED_FIELD(IndicatorLimits, spare)) && writer.End();
}

bool ReadIndicatorRecord(IndicatorRecord& indicator, Stream& stream) {
    indicator = IndicatorRecord{}; // pointId and limits zero
    InitIndicatorRecord(indicator);
    BlockReader reader;
    if (!reader.Begin(stream) || !ReadFlagMember(reader, indicator, PACKED_FIELD(IndicatorRecord, enabled)))
        return false;
    for (StatSlot& slot : indicator.statSlots) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadStatSlot(slot, s); }))
            return false;
    }
    return reader.ReadNestedRecord([&](Stream& s) { return ReadCurrentValue(indicator.current, s); }) &&
           reader.ReadNestedRecord([&](Stream& s) { return ReadRatioRecord(indicator.ratioRecord, s); }) &&
           ReadMember(reader, indicator, PACKED_FIELD(IndicatorRecord, pointId)) &&
           reader.ReadNestedRecord([&](Stream& s) { return ReadIndicatorLimits(indicator.limits, s); }) &&
           reader.End();
}

bool WriteIndicatorRecord(const IndicatorRecord& indicator, Stream& stream) {
    BlockWriter writer;
    if (!writer.Begin(stream, IndicatorRecordLength) ||
        !WriteMember(writer, indicator, PACKED_FIELD(IndicatorRecord, enabled)))
        return false;
    for (const StatSlot& slot : indicator.statSlots) {
        if (!WriteStatSlot(slot, stream))
            return false;
    }
    return WriteCurrentValue(indicator.current, stream) && WriteRatioRecord(indicator.ratioRecord, stream) &&
           WriteMember(writer, indicator, PACKED_FIELD(IndicatorRecord, pointId)) &&
           WriteIndicatorLimits(indicator.limits, stream) && writer.End();
}

bool ReadConditionRecord(ConditionRecord& record, Stream& stream) {
    record = ConditionRecord{};
    BlockReader reader;
    if (!reader.Begin(stream))
        return false;
    for (ConditionValue& value : record.values) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadConditionValue(value, s); }))
            return false;
    }
    for (IndicatorRecord& indicator : record.indicators) {
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadIndicatorRecord(indicator, s); }))
            return false;
    }
    uint32_t worst = 0;
    if (!k220::ReadOptional32(reader, worst))
        return false;
    record.worstState = worst;
    return reader.End();
}

bool WriteConditionRecord(const ConditionRecord& record, Stream& stream) {
    BlockWriter writer;
    if (!writer.Begin(stream, ConditionRecordLength))
        return false;
    for (const ConditionValue& value : record.values) {
        if (!WriteConditionValue(value, stream))
            return false;
    }
    for (const IndicatorRecord& indicator : record.indicators) {
        if (!WriteIndicatorRecord(indicator, stream))
            return false;
    }
    return WriteMember(writer, record, PACKED_FIELD(ConditionRecord, worstState)) && writer.End();
}

bool IndicatorLimitsEquals(const IndicatorLimits& a, const IndicatorLimits& b) {
    return a.limitKind == b.limitKind && k220::DoublesEqual(a.warning, b.warning) &&
           k220::DoublesEqual(a.danger, b.danger) && k220::DoublesEqual(a.reference, b.reference) &&
           k220::DoublesEqual(a.spare, b.spare);
}

// ---- operations ----

void FinaliseIndicator(IndicatorRecord& indicator, bool withCurrent) {
    const double reference = indicator.limits.reference;
    indicator.limits.warning = ToPercent(indicator.limits.warning, reference);
    indicator.limits.danger = ToPercent(indicator.limits.danger, reference);
    const double warning = indicator.limits.warning;
    const double danger = indicator.limits.danger;

    for (StatSlot& slot : indicator.statSlots) {
        if (slot.totalCount != 0) {
            slot.average = ToPercent(slot.average, reference);
            slot.minimum = ToPercent(slot.minimum, reference);
            slot.maximum = ToPercent(slot.maximum, reference);
            slot.state = GradeOf(slot.average, warning, danger);
        } else {
            slot.state = 0;
        }
    }

    CurrentValue& current = indicator.current;
    double r = 0.0;
    if (withCurrent) {
        current.value = ToPercent(current.value, reference);
        current.minimum = ToPercent(current.minimum, reference);
        current.maximum = ToPercent(current.maximum, reference);
        current.state = GradeOf(current.value, warning, danger);
        const StatSlot& hour = indicator.statSlots[0];
        const StatSlot& day = indicator.statSlots[1];
        const double first = hour.average;
        const double second = day.average;
        if (day.totalCount != 0 && IsValue(second) && IsPositiveValue(first) && first > warning)
            r = std::min(first / second, 1000.0);
    } else {
        current.value = 0.0;
        current.minimum = 0.0;
        current.maximum = 0.0;
        current.state = 0;
    }

    RatioRecord& ratio = indicator.ratioRecord;
    ratio.ratio = r;
    const double ratioWarning = ratio.ratioWarning;
    const double ratioDanger = ratio.ratioDanger;
    if (IsNoValue(r) || r < ratioWarning)
        ratio.state = 0;
    else if (r < ratioDanger)
        ratio.state = 2;
    else
        ratio.state = 3;
}

void FinaliseConditionRecord(ConditionRecord& record) {
    const uint64_t time = record.indicators[0].current.time;
    for (ConditionValue& value : record.values)
        value.time = time;
    for (IndicatorRecord& indicator : record.indicators)
        FinaliseIndicator(indicator, true);

    int32_t worst = 0;
    for (const IndicatorRecord& indicator : record.indicators) {
        const int32_t state = indicator.current.state;
        worst = std::max(worst, state);
    }
    record.worstState = static_cast<uint32_t>(worst);

    int lender = -1;
    for (int i = IndicatorUnbalance; i <= IndicatorMisalignment; ++i) {
        if (record.indicators[i].enabled)
            lender = i;
    }
    if (lender < 0)
        return;
    const IndicatorRecord& from = record.indicators[lender];
    for (int i = IndicatorUnbalance; i <= IndicatorMisalignment; ++i) {
        IndicatorRecord& to = record.indicators[i];
        if (i == lender || to.enabled)
            continue;
        to.current.time = from.current.time;
        to.current.flags = from.current.flags;
        to.limits = from.limits;
    }
}

void FixConditionZeroValues(ConditionRecord& record) {
    constexpr double Marked = 0.000123;
    for (IndicatorRecord& indicator : record.indicators) {
        for (StatSlot& slot : indicator.statSlots) {
            if (IsNoValue(slot.average)) {
                slot.average = 0.0;
                slot.minimum = 0.0;
                slot.maximum = 0.0;
            } else if (slot.average == 0.0) {
                slot.average = Marked;
            }
        }
        CurrentValue& current = indicator.current;
        if (!current.valid || IsNoValue(current.value) || (current.flags & ConditionFlagsNotUsable) != 0) {
            current.value = 0.0;
            current.minimum = 0.0;
            current.maximum = 0.0;
        } else if (current.value == 0.0) {
            current.value = Marked;
        }
    }
}

void MergeConditionRecord(ConditionRecord& target, const ConditionRecord& source) {
    if (DiffersOrNaN(target.values[0].value, source.values[0].value))
        target.values[0] = ConditionValue{};

    for (int i = 1; i < 4; ++i) {
        ConditionValue& to = target.values[i];
        const ConditionValue& from = source.values[i];
        const uint32_t flags = to.flags | from.flags;
        const double mine = to.value;
        const double theirs = from.value;
        if (IsValue(theirs) && (IsNoValue(mine) || mine < theirs))
            to = from;
        to.flags = flags;
    }

    for (int i = 0; i < 6; ++i) {
        IndicatorRecord& to = target.indicators[i];
        const IndicatorRecord& from = source.indicators[i];
        const uint32_t flags = to.current.flags | from.current.flags;
        const double mine = to.current.value;
        const double theirs = from.current.value;
        if (from.enabled && (!to.enabled || (IsValue(theirs) && (IsNoValue(mine) || mine < theirs))))
            to = from;
        to.current.flags = flags;
    }

    const uint32_t worst = target.worstState;
    const uint32_t other = source.worstState;
    target.worstState = std::max(worst, other);
}

void SetConditionPointId(ConditionRecord& record, uint32_t id) {
    for (ConditionValue& value : record.values)
        value.pointId = id;
    for (IndicatorRecord& indicator : record.indicators)
        indicator.pointId = id;
}

void SetConditionLimits(ConditionRecord& record, const IndicatorLimits& limitsA,
                        const IndicatorLimits& limitsB) {
    for (int i = 0; i < 6; ++i)
        record.indicators[i].limits = i == IndicatorBearing ? limitsB : limitsA;
}

double GetCurrentValue(const CurrentValue& current) {
    const double value = current.value;
    return current.valid && IsValue(value) ? value : 0.0;
}

} // namespace SignalAnalysis
