/*
 * Checks the layout, stream format and evaluation rules of the condition record. Expected images
 * are assembled by hand from field values and compared with both the record's memory and what the
 * writers put on a stream, so memory layout and stream format are held to the same bytes. The
 * later tests fill only the fields a rule depends on, run finalising, zero fixing or merging in
 * place, and read the results back. They rely on the initial state of a fresh record: values at
 * DBL_MAX, value flags at 8192 and indicator limits all zero.
 */
#include "analyser/analysis/ConditionRecord.h"

#include "AnalysisTestSupport.h"
#include "core/k220/BlockFrame.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace SignalAnalysis;
using analysistest::Bytes;
using analysistest::BytesOf;
using analysistest::Inf;

namespace {

// ---- images written out from the record tables ----

Bytes ValueImage(double value, uint32_t flags, uint32_t pointId, uint64_t time) {
    // The leading length counts itself: 4 + 8 + 4 + 4 + 8 = 28.
    return Bytes().U32(28).F64(value).U32(flags).U32(pointId).U64(time);
}

Bytes SlotImage(uint8_t filled, uint64_t start, uint64_t end, uint32_t positive, double average,
                double minimum, double maximum, uint32_t total, int32_t state) {
    // 4 + 1 + 8 + 8 + 4 + 3 * 8 + 4 + 4 = 57, which holds only without padding after the single
    // byte.
    return Bytes()
        .U32(57)
        .U8(filled)
        .U64(start)
        .U64(end)
        .U32(positive)
        .F64(average)
        .F64(minimum)
        .F64(maximum)
        .U32(total)
        .I32(state);
}

Bytes CurrentImage(uint64_t time, uint32_t flags, double value, double minimum, double maximum, int32_t state,
                   uint8_t valid) {
    return Bytes().U32(45).U64(time).U32(flags).F64(value).F64(minimum).F64(maximum).I32(state).U8(valid);
}

Bytes RatioImage(double ratio, double warning, double danger, int32_t state) {
    return Bytes().U32(32).F64(ratio).F64(warning).F64(danger).I32(state);
}

Bytes LimitsImage(uint32_t size, uint32_t kind, double warning, double danger, double reference,
                  double spare) {
    // The size is a parameter, not a fixed 40, so that a test can declare a shorter block.
    return Bytes().U32(size).U32(kind).F64(warning).F64(danger).F64(reference).F64(spare);
}

// The initial result block of a fresh Ryvel buffer, byte by byte.
Bytes InitialBlockImage() {
    Bytes b;
    // The whole is 4 + 4 * 28 + 6 * 354 + 4 = 2244 bytes, the last four being the worst state.
    b.I32(2244);
    // U64(8192) covers two fields at once: flags of 8192 and, in the upper half, a point id of 0.
    for (int i = 0; i < 4; ++i)
        b.I32(28).F64(DBL_MAX).U64(8192).U64(0);
    for (int s = 0; s < 6; ++s) {
        Bytes section;
        section.I32(354).U8(0);
        // The 21 zero bytes are the filled mark, start, end and positive count (1 + 8 + 8 + 4).
        // The minimum starts at +Inf and the maximum at -Inf, an empty range that the first finite
        // value compared would replace at both ends. The last F64(0) stands for the total count
        // and the state.
        for (int k = 0; k < 4; ++k)
            section.I32(57).Zeros(21).F64(DBL_MAX).F64(Inf).F64(-Inf).F64(0);
        EXPECT_EQ(+section.Size(), 233u);
        section.I32(45).F64(0).I32(8192).F64(DBL_MAX).F64(DBL_MAX).F64(DBL_MAX).I32(0).U8(0);
        section.I32(32).F64(0).F64(2).F64(4).I32(0);
        // 233 + 45 + 32 = 310 bytes are in place by now. The remaining 44 are the point id and the
        // limits, so a fresh indicator has zero limits and not those of DefaultIndicatorLimits.
        section.Zeros(354 - section.Size());
        b.Append(section);
    }
    b.Zeros(4);
    return b;
}

// Runs a writer on a stream over the buffer and returns just the bytes up to the final position.
// The 0xEE fill makes a skipped byte show up in the comparison. The buffer may be resized only
// after writing, since the stream works directly on its memory.
std::vector<uint8_t> ConditionRecordWritten(const std::function<bool(k220::Stream&)>& write) {
    std::vector<uint8_t> buffer(8192, 0xEE);
    k220::StreamMem stream;
    EXPECT_TRUE(stream.Attach(buffer.data(), static_cast<uint32_t>(buffer.size())));
    EXPECT_TRUE(write(stream));
    buffer.resize(static_cast<size_t>(stream.Tell()));
    return buffer;
}

// A record with a distinct value in every field.
ConditionRecord FilledRecord() {
    ConditionRecord r;
    // Supplies what is not set below, such as the ratio limits 2 and 4 that the expected ratio
    // image contains.
    InitConditionRecord(r);
    for (int i = 0; i < 4; ++i) {
        r.values[i].value = 1.5 + i;
        r.values[i].flags = 0x10u + i;
        r.values[i].pointId = 7;
        r.values[i].time = 1000 + i;
    }
    // Most values depend on the indicator or slot index, so that mixing up two of them changes the
    // image.
    for (int i = 0; i < 6; ++i) {
        IndicatorRecord& ind = r.indicators[i];
        ind.enabled = 1;
        for (int k = 0; k < 4; ++k) {
            StatSlot& s = ind.statSlots[k];
            s.filled = 1;
            s.start = 100 * i + k;
            s.end = 200 * i + k;
            s.positiveCount = 3 + k;
            s.average = 2.25 * (k + 1);
            s.minimum = 0.5 * k;
            s.maximum = 9.0 + k;
            s.totalCount = 5 + k;
            s.state = k;
        }
        ind.current.time = 555 + i;
        ind.current.flags = 128;
        ind.current.value = 3.5 + i;
        ind.current.minimum = 1.0;
        ind.current.maximum = 6.0;
        ind.current.state = 2;
        ind.current.valid = 1;
        ind.ratioRecord.ratio = 1.25;
        ind.ratioRecord.state = 0;
        ind.pointId = 7;
        ind.limits = DefaultIndicatorLimits();
        ind.limits.limitKind = 1;
        ind.limits.warning = 2.8 + i;
        ind.limits.danger = 7.1 + i;
        ind.limits.reference = 100.0;
    }
    r.worstState = 2;
    return r;
}

Bytes IndicatorImage(const IndicatorRecord& ind) {
    // The slots end at offset 233, the current value at 278, the ratio record at 310 and the point
    // id at 314. The 40 bytes of limits complete the 354.
    Bytes b;
    b.U32(354).U8(ind.enabled);
    for (const StatSlot& s : ind.statSlots)
        b.Append(SlotImage(s.filled, s.start, s.end, s.positiveCount, s.average, s.minimum, s.maximum,
                           s.totalCount, s.state));
    const CurrentValue& c = ind.current;
    b.Append(CurrentImage(c.time, c.flags, c.value, c.minimum, c.maximum, c.state, c.valid));
    const RatioRecord& q = ind.ratioRecord;
    b.Append(RatioImage(q.ratio, q.ratioWarning, q.ratioDanger, q.state));
    b.U32(ind.pointId);
    const IndicatorLimits& l = ind.limits;
    b.Append(LimitsImage(40, l.limitKind, l.warning, l.danger, l.reference, l.spare));
    return b;
}

} // namespace

TEST(ConditionRecord, InitialBlockMatchesTheBufferImageByteForByte) {
    ConditionRecord record;
    // Starting from zeros, each non-zero byte of the image has to come from InitConditionRecord.
    std::memset(static_cast<void*>(&record), 0, sizeof record);
    InitConditionRecord(record);
    const Bytes image = InitialBlockImage();
    ASSERT_EQ(image.Size(), 2244u);
    EXPECT_EQ(BytesOf(&record, sizeof record), image.data);
    // A default-constructed record is the same image.
    const ConditionRecord fresh;
    EXPECT_EQ(BytesOf(&fresh, sizeof fresh), image.data);
    EXPECT_EQ(ConditionRecordBlockLength(), 2244u);
}

TEST(ConditionRecord, EachRecordWritesItsTabledImage) {
    const ConditionRecord r = FilledRecord();
    const ConditionValue& v = r.values[2];
    EXPECT_EQ(ConditionRecordWritten([&](k220::Stream& s) { return WriteConditionValue(v, s); }),
              ValueImage(3.5, 0x12, 7, 1002).data);
    const StatSlot& slot = r.indicators[1].statSlots[3];
    // Indicator 1, slot 3 works out as start 100 * 1 + 3 = 103, end 203, average 2.25 * 4 = 9,
    // minimum 0.5 * 3 = 1.5 and maximum 9 + 3 = 12.
    EXPECT_EQ(ConditionRecordWritten([&](k220::Stream& s) { return WriteStatSlot(slot, s); }),
              SlotImage(1, 103, 203, 6, 9.0, 1.5, 12.0, 8, 3).data);
    const CurrentValue& c = r.indicators[4].current;
    EXPECT_EQ(ConditionRecordWritten([&](k220::Stream& s) { return WriteCurrentValue(c, s); }),
              CurrentImage(559, 128, 7.5, 1.0, 6.0, 2, 1).data);
    const IndicatorLimits& l = r.indicators[0].limits;
    EXPECT_EQ(ConditionRecordWritten([&](k220::Stream& s) { return WriteIndicatorLimits(l, s); }),
              LimitsImage(40, 1, 2.8, 7.1, 100.0, 1.0).data);
    // The ratio record is written inside the indicator, at its offset.
    const std::vector<uint8_t> indicator =
        ConditionRecordWritten([&](k220::Stream& s) { return WriteIndicatorRecord(r.indicators[5], s); });
    EXPECT_EQ(indicator, IndicatorImage(r.indicators[5]).data);
    ASSERT_EQ(indicator.size(), 354u);
    EXPECT_EQ(std::vector<uint8_t>(indicator.begin() + 278, indicator.begin() + 310),
              RatioImage(1.25, 2.0, 4.0, 0).data);

    Bytes whole;
    whole.U32(2244);
    for (int i = 0; i < 4; ++i)
        whole.Append(ValueImage(1.5 + i, 0x10u + i, 7, 1000 + i));
    for (const IndicatorRecord& ind : r.indicators)
        whole.Append(IndicatorImage(ind));
    whole.U32(2);
    EXPECT_EQ(ConditionRecordWritten([&](k220::Stream& s) { return WriteConditionRecord(r, s); }), whole.data);
}

TEST(ConditionRecord, ReadsBackEqual) {
    ConditionRecord r = FilledRecord();
    std::vector<uint8_t> image = ConditionRecordWritten([&](k220::Stream& s) { return WriteConditionRecord(r, s); });
    k220::StreamMem stream;
    ASSERT_TRUE(stream.Attach(image.data(), static_cast<uint32_t>(image.size())));
    ConditionRecord back;
    ASSERT_TRUE(ReadConditionRecord(back, stream));
    // Comparing memory also covers the length fields, which a comparison of the values alone would
    // miss.
    EXPECT_EQ(BytesOf(&back, sizeof back), BytesOf(&r, sizeof r));
    // The data buffers' names for the same operations.
    EXPECT_EQ(ConditionRecordWritten([&](k220::Stream& s) { return k220::WriteRyvelResults(back, s); }), image);
    ASSERT_TRUE(stream.Attach(image.data(), static_cast<uint32_t>(image.size())));
    ConditionRecord again;
    ASSERT_TRUE(k220::ReadRyvelResults(again, stream));
    EXPECT_EQ(BytesOf(&again, sizeof again), BytesOf(&r, sizeof r));
    IndicatorRecord section;
    std::memset(static_cast<void*>(&section), 0, sizeof section);
    k220::InitRyvelSection(section);
    const std::vector<uint8_t> initial = InitialBlockImage().data;
    // The first indicator starts behind the length and four values, at 4 + 4 * 28 = 116, and ends
    // at 116 + 354 = 470.
    EXPECT_EQ(BytesOf(&section, sizeof section),
              std::vector<uint8_t>(initial.begin() + 116, initial.begin() + 470));
}

TEST(ConditionRecord, IndicatorBlockEndingBeforePointIdLeavesItAndTheLimitsZero) {
    const ConditionRecord r = FilledRecord();
    std::vector<uint8_t> image = IndicatorImage(r.indicators[0]).data;
    // Cuts the block right after the ratio record. The length field has to be lowered to match, as
    // it still says 354.
    image.resize(310);
    const uint32_t shortLength = 310;
    std::memcpy(image.data(), &shortLength, 4);
    k220::StreamMem stream;
    ASSERT_TRUE(stream.Attach(image.data(), static_cast<uint32_t>(image.size())));
    IndicatorRecord ind;
    // Non-zero contents beforehand prove that the reader clears the fields the block lacks and
    // does not just leave them alone.
    ind.pointId = 99;
    ind.limits = DefaultIndicatorLimits();
    ASSERT_TRUE(ReadIndicatorRecord(ind, stream));
    // The unary plus makes a temporary copy, because a packed field cannot bind to the reference
    // EXPECT_EQ takes.
    EXPECT_EQ(+ind.pointId, 0u);
    const IndicatorLimits zero{};
    EXPECT_EQ(BytesOf(&ind.limits, sizeof ind.limits), BytesOf(&zero, sizeof zero));
    EXPECT_EQ(+ind.current.value, 3.5);
    EXPECT_EQ(+ind.statSlots[2].totalCount, 7u);

    // A limits block on its own gets the tabled defaults for what it lacks.
    std::vector<uint8_t> limits = LimitsImage(16, 1, 5.0, 0, 0, 0).data;
    // Sixteen bytes hold the length, the kind and the warning, so the zeros passed for the other
    // fields are cut off. Danger, reference and spare must then come from the defaults 2, 3 and 1,
    // whereas the shortened indicator above ends up with zero limits.
    limits.resize(16);
    ASSERT_TRUE(stream.Attach(limits.data(), 16));
    IndicatorLimits read;
    ASSERT_TRUE(ReadIndicatorLimits(read, stream));
    EXPECT_EQ(+read.limitKind, 1u);
    EXPECT_EQ(+read.warning, 5.0);
    EXPECT_EQ(+read.danger, 2.0);
    EXPECT_EQ(+read.reference, 3.0);
    EXPECT_EQ(+read.spare, 1.0);
}

TEST(ConditionRecord, LimitsEqualityTreatsNaNAsEqual) {
    IndicatorLimits a = DefaultIndicatorLimits();
    IndicatorLimits b = a;
    a.spare = b.spare = std::nan("");
    EXPECT_TRUE(IndicatorLimitsEquals(a, b));
    b.limitKind = 1;
    EXPECT_FALSE(IndicatorLimitsEquals(a, b));
    // Takes back the changed kind, so that the reference is the only difference in the next
    // comparison.
    b = a;
    b.reference = 3.5;
    EXPECT_FALSE(IndicatorLimitsEquals(a, b));
}

TEST(ConditionRecord, FinaliseConvertsToPercentAndGrades) {
    IndicatorRecord ind;
    InitIndicatorRecord(ind);
    ind.limits = DefaultIndicatorLimits();
    ind.limits.warning = 50;
    ind.limits.danger = 80;
    ind.limits.reference = 200;
    ind.statSlots[0].totalCount = 3;
    ind.statSlots[0].average = 90;
    ind.statSlots[0].minimum = 20;
    ind.statSlots[0].maximum = DBL_MAX; // no value: not converted
    // Limits and slot values become percentages of the reference: 50 / 200 gives 25, 80 / 200
    // gives 40 and 90 / 200 gives 45. Grading uses the converted numbers, so 45 above the danger
    // limit of 40 is state 3.
    FinaliseIndicator(ind, false);
    EXPECT_EQ(+ind.limits.warning, 25.0);
    EXPECT_EQ(+ind.limits.danger, 40.0);
    EXPECT_EQ(+ind.statSlots[0].average, 45.0);
    EXPECT_EQ(+ind.statSlots[0].minimum, 10.0);
    EXPECT_EQ(+ind.statSlots[0].maximum, DBL_MAX);
    EXPECT_EQ(+ind.statSlots[0].state, 3);
    EXPECT_EQ(+ind.statSlots[1].state, 0); // no values
    // The current value was never set, and its initial DBL_MAX comes out as 0.
    EXPECT_EQ(+ind.current.value, 0.0);
    EXPECT_EQ(+ind.ratioRecord.ratio, 0.0);

    // Finalising again converts again.
    FinaliseIndicator(ind, false);
    EXPECT_EQ(+ind.limits.warning, 12.5);
    EXPECT_EQ(+ind.statSlots[0].average, 22.5);
}

TEST(ConditionRecord, RatioRules) {
    struct Case {
        double first, second;
        uint32_t secondCount;
        double ratio;
        int32_t state;
    };
    // Limits 50/80 of reference 100 stay 50/80 in percent.
    const Case cases[] = {
        {40, 10, 1, 0.0, 0},      // first below the warning
        {60, 0, 1, 1000.0, 3},    // zero second slot
        {60, 20, 1, 3.0, 2},      // between ratio warning 2 and danger 4
        {60, 40, 1, 1.5, 0},      // below the ratio warning
        {90, 10, 1, 9.0, 3},      // above the ratio danger
        {60, 20, 0, 0.0, 0},      // second slot without values
        {60, DBL_MAX, 1, 0.0, 0}, // second average no value
    };
    // The ratio is the first slot's average over the second's, as in 60 / 20 = 3, and is formed
    // only once the first reaches the warning: 40 / 10 would be 4 but stays 0. A zero second
    // average gives the fixed ratio 1000 in place of a division by zero, while a second slot that
    // is empty or has no value gives 0.
    for (const Case& c : cases) {
        IndicatorRecord ind;
        InitIndicatorRecord(ind);
        ind.limits = DefaultIndicatorLimits();
        ind.limits.warning = 50;
        ind.limits.danger = 80;
        ind.limits.reference = 100;
        ind.statSlots[0].totalCount = 1;
        ind.statSlots[0].average = c.first;
        ind.statSlots[1].totalCount = c.secondCount;
        ind.statSlots[1].average = c.second;
        // 70 lies between 50 and 80 and is graded 2 in each row, whatever the ratio does. Its
        // valid mark is still 0, so grading does not depend on it.
        ind.current.value = 70;
        // The second argument switches the ratio on; the test above passes false and finds it 0.
        FinaliseIndicator(ind, true);
        EXPECT_EQ(+ind.ratioRecord.ratio, c.ratio) << c.first << " " << c.second;
        EXPECT_EQ(+ind.ratioRecord.state, c.state) << c.first << " " << c.second;
        EXPECT_EQ(+ind.current.state, 2);
    }
}

TEST(ConditionRecord, FinaliseRecordStampsGradesAndLendsLimits) {
    ConditionRecord r;
    // With a reference of 100 the conversion to percent leaves the numbers unchanged, so the
    // default warning 1 and danger 2 apply as they stand.
    for (IndicatorRecord& ind : r.indicators) {
        ind.limits = DefaultIndicatorLimits();
        ind.limits.reference = 100;
    }
    // The first indicator's time is the one stamped on all four values.
    r.indicators[0].current.time = 4242;
    r.indicators[1].current.value = 1.5; // warning 1, danger 2 -> state 2
    r.indicators[3].enabled = 1;
    r.indicators[3].current.time = 77;
    r.indicators[3].current.flags = 0x40;
    // Sets these limits apart from the defaults, without which the comparison below would hold
    // even if nothing were lent.
    r.indicators[3].limits.warning = 9;
    FinaliseConditionRecord(r);
    for (const ConditionValue& v : r.values)
        EXPECT_EQ(+v.time, 4242u);
    // Indicator 1 is not enabled, yet its state counts towards the worst one.
    EXPECT_EQ(+r.worstState, 2u); // 1.5 % between warning 1 % and danger 2 %
    // The unevaluated unbalance and misalignment take the looseness' time, flags and limits.
    for (int i : {2, 4}) {
        EXPECT_EQ(+r.indicators[i].current.time, 77u);
        EXPECT_EQ(+r.indicators[i].current.flags, 0x40u);
        EXPECT_TRUE(IndicatorLimitsEquals(r.indicators[i].limits, r.indicators[3].limits));
    }
    // Indicator 5 is not enabled either but borrows nothing, so its time remains 0.
    EXPECT_EQ(+r.indicators[5].current.time, 0u);
}

TEST(ConditionRecord, FixZeroValues) {
    ConditionRecord r;
    IndicatorRecord& a = r.indicators[0];
    a.statSlots[0].average = 0.0;
    a.statSlots[1].average = DBL_MAX;
    a.statSlots[1].minimum = 3;
    a.statSlots[2].average = 4.0;
    a.current.valid = 1;
    a.current.value = 0.0;
    IndicatorRecord& b = r.indicators[1];
    b.current.valid = 1;
    b.current.value = 5.0;
    b.current.minimum = 4.0;
    b.current.flags = 0x800000;
    IndicatorRecord& c = r.indicators[2];
    c.current.valid = 0;
    c.current.value = 5.0;
    // A measured zero turns into 0.000123 and a missing value into 0, which keeps the two apart
    // afterwards. In slot 1 the missing average also clears the minimum of 3 and the maximum.
    // Indicator 1 is zeroed despite its valid mark because its flags hold 0x800000, and indicator
    // 2 because it is not valid.
    FixConditionZeroValues(r);
    EXPECT_EQ(+a.statSlots[0].average, 0.000123);
    EXPECT_EQ(+a.statSlots[1].average, 0.0);
    EXPECT_EQ(+a.statSlots[1].minimum, 0.0);
    EXPECT_EQ(+a.statSlots[1].maximum, 0.0);
    EXPECT_EQ(+a.statSlots[2].average, 4.0);
    EXPECT_EQ(+a.current.value, 0.000123);
    EXPECT_EQ(+b.current.value, 0.0);
    EXPECT_EQ(+b.current.minimum, 0.0);
    EXPECT_EQ(+c.current.value, 0.0);
}

TEST(ConditionRecord, MergeKeepsTheLargerAndOrsTheFlags) {
    ConditionRecord target;
    ConditionRecord source;
    // Entry 0 holds the speed and follows its own rule: 25 against 30 is a conflict, so the larger
    // one does not win.
    target.values[0].value = 25.0;
    target.values[0].flags = 0;
    source.values[0].value = 30.0;
    target.values[1].value = 2.0;
    target.values[1].flags = 1;
    source.values[1].value = 3.0;
    source.values[1].flags = 2;
    source.values[1].pointId = 9;
    target.values[2].value = 5.0;
    target.values[2].flags = 4;
    source.values[2].value = 3.0;
    // A fresh record has flags of 8192, which would otherwise be merged into the target's 4.
    source.values[2].flags = 0;
    source.values[3].value = DBL_MAX;
    // Indicator 0: the source is larger; indicator 1: the source is not enabled.
    target.indicators[0].enabled = 1;
    target.indicators[0].current.value = 1.0;
    target.indicators[0].current.flags = 0x10;
    source.indicators[0].enabled = 1;
    source.indicators[0].current.value = 2.0;
    source.indicators[0].current.flags = 0x20;
    source.indicators[0].pointId = 9;
    target.indicators[1].current.flags = 0x1;
    source.indicators[1].current.value = 50.0;
    source.indicators[1].current.flags = 0x2;
    source.indicators[1].pointId = 9;
    // Indicator 2: only the source is enabled, with a smaller value.
    target.indicators[2].current.value = 8.0;
    source.indicators[2].enabled = 1;
    source.indicators[2].current.value = 1.0;
    target.worstState = 1;
    source.worstState = 3;

    MergeConditionRecord(target, source);
    const ConditionValue fresh;
    EXPECT_EQ(BytesOf(&target.values[0], 28), BytesOf(&fresh, 28)); // speeds differ: reset
    EXPECT_EQ(+target.values[1].value, 3.0);
    EXPECT_EQ(+target.values[1].pointId, 9u);
    // The larger value brings its point id along, but the flags are combined from both sides: 1 |
    // 2 = 3.
    EXPECT_EQ(+target.values[1].flags, 3u);
    EXPECT_EQ(+target.values[2].value, 5.0);
    EXPECT_EQ(+target.values[2].flags, 4u);
    EXPECT_EQ(+target.values[3].value, DBL_MAX);
    EXPECT_EQ(+target.indicators[0].current.value, 2.0);
    EXPECT_EQ(+target.indicators[0].pointId, 9u);
    EXPECT_EQ(+target.indicators[0].current.flags, 0x30u);
    // A source that is not enabled passes on neither its 50 nor its point id, though its flags are
    // still combined.
    EXPECT_EQ(+target.indicators[1].current.value, DBL_MAX);
    EXPECT_EQ(+target.indicators[1].pointId, 0u);
    EXPECT_EQ(+target.indicators[1].current.flags, 0x3u);
    // The target was not enabled, so the source's 1 replaces the 8 without a comparison of size.
    EXPECT_EQ(+target.indicators[2].current.value, 1.0);
    EXPECT_EQ(+target.worstState, 3u);

    // Equal speeds stay; a NaN speed counts as different.
    ConditionRecord t2, s2;
    t2.values[0].value = 25.0;
    t2.values[0].flags = 0;
    s2.values[0].value = 25.0;
    MergeConditionRecord(t2, s2);
    // The source's speed flags are still the initial 8192, so a matching speed entry is left alone
    // and its flags are not combined.
    EXPECT_EQ(+t2.values[0].flags, 0u);
    t2.values[0].value = std::nan("");
    s2.values[0].value = std::nan("");
    MergeConditionRecord(t2, s2);
    // NaN never compares equal to itself, so the entry is reset, and 8192 is the flag value of a
    // fresh one.
    EXPECT_EQ(+t2.values[0].flags, 8192u);
}

TEST(ConditionRecord, PointIdLimitsAndCurrentValue) {
    ConditionRecord r;
    SetConditionPointId(r, 31);
    for (const ConditionValue& v : r.values)
        EXPECT_EQ(+v.pointId, 31u);
    for (const IndicatorRecord& ind : r.indicators)
        EXPECT_EQ(+ind.pointId, 31u);
    IndicatorLimits a = DefaultIndicatorLimits();
    a.warning = 2.8;
    IndicatorLimits b = DefaultIndicatorLimits();
    b.warning = 9.0;
    // The second set of limits goes to indicator 1 alone; the other five get the first.
    SetConditionLimits(r, a, b);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(IndicatorLimitsEquals(r.indicators[i].limits, i == 1 ? b : a)) << i;

    CurrentValue c;
    c.value = 4.0;
    // Without the valid mark the stored 4 is not handed out.
    EXPECT_EQ(GetCurrentValue(c), 0.0);
    c.valid = 1;
    EXPECT_EQ(GetCurrentValue(c), 4.0);
    // This is FLT_MAX widened to double, which counts as no value even with the valid mark set.
    c.value = 3.4028234663852886e38;
    EXPECT_EQ(GetCurrentValue(c), 0.0);
}
