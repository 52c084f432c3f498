#include "analyser/MeasSetupSection2.h"

#include "analyser/ValueFunctions.h"
#include "core/k220/BlockFrame.h"

#include <utility>

namespace k220 {

namespace {

constexpr uint32_t StampedRecordBlockLength = 49;

const MeasSetupSection2& DefaultSection2() {
    static const MeasSetupSection2 section;
    return section;
}

template <typename T> std::unique_ptr<T> CloneRecord(const std::unique_ptr<T>& record) {
    return record ? std::make_unique<T>(*record) : nullptr;
}

bool StampsEqual(const std::unique_ptr<StampedRecord>& a, const std::unique_ptr<StampedRecord>& b) {
    if (!a || !b)
        return !a && !b;
    return StampedRecordEqual(*a, *b);
}

bool HasResultBits(const StampedRecord& record) {
    return (record.flags & 3u) == 3u;
}

// A count whose values cannot fit in the stream fails before anything is reserved.
template <typename T> bool ReadValueList(BlockReader& reader, std::vector<T>& values) {
    values.clear();
    uint32_t count = 0;
    if (!reader.ReadCount(count, sizeof(T)))
        return false;
    values.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        T value{};
        if (!reader.ReadField(value))
            return false;
        values.push_back(value); // values beyond the block's end are 0
    }
    return true;
}

template <typename T> bool WriteValueList(BlockWriter& writer, const std::vector<T>& values) {
    const uint32_t count = static_cast<uint32_t>(values.size());
    return writer.WriteField(count) &&
           (count == 0 || writer.WriteField(values.data(), static_cast<uint32_t>(count * sizeof(T))));
}

bool PlainListsEqual(const std::vector<double>& a, const std::vector<double>& b) {
    return ArraysEqual(a, b);
}

bool ExtensionsEqual(const MeasExtension& a, const MeasExtension& b) {
    return a.e1 == b.e1 && a.e2 == b.e2 && a.e3 == b.e3 && PlainListsEqual(a.listA, b.listA) &&
           PlainListsEqual(a.listB, b.listB) && PlainListsEqual(a.listC, b.listC) && a.e4 == b.e4 &&
           a.e5 == b.e5 && a.e6 == b.e6 && a.e7 == b.e7 && a.e8 == b.e8 && a.e9 == b.e9 && a.e10 == b.e10;
}

bool ReadOptionBlock(MeasSetupSection2& section, Stream& stream) {
    section.optionFlag = 0;
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadFlag(section.optionFlag))
        return false;
    if (section.optionFlag != 0 && !reader.ReadField(section.optionValue))
        return false;
    return reader.End();
}

bool WriteOptionBlock(const MeasSetupSection2& section, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, section.optionFlag != 0 ? 9 : 5) && writer.WriteField(section.optionFlag) &&
           (section.optionFlag == 0 || writer.WriteField(section.optionValue)) && writer.End();
}

bool WriteOptionalStamp(const std::unique_ptr<StampedRecord>& record, Stream& stream) {
    if (record)
        return WriteStampedRecord(*record, stream);
    BlockWriter writer;
    writer.stream = &stream;
    return writer.WriteEmptyNestedBlock();
}

void SetStamp(std::unique_ptr<StampedRecord>& owned, const StampedRecord& record) {
    if (HasResultBits(record) && IsValue(record.values[1])) {
        if (!owned)
            owned = std::make_unique<StampedRecord>();
        *owned = record;
    } else {
        owned.reset();
    }
}

} // namespace

// ---- lifetime ----

MeasSetupSection2::MeasSetupSection2(const MeasSetupSection2& other) : MeasSetupSection2Values() {
    CopyMeasSetupSection2(*this, other);
}

MeasSetupSection2& MeasSetupSection2::operator=(const MeasSetupSection2& other) {
    if (this != &other) {
        MeasSetupSection2 copy(other);
        SwapMeasSetupSection2(*this, copy);
    }
    return *this;
}

MeasSetupSection2& InitMeasSetupSection2(MeasSetupSection2& section) {
    // optionValue is left as it is.
    const uint32_t optionValue = section.optionValue;
    FreeMeasSetupSection2(section);
    static_cast<MeasSetupSection2Values&>(section) = MeasSetupSection2Values{};
    section.optionValue = optionValue;
    return section;
}

void ResetMeasSetupSection2(MeasSetupSection2& section) {
    // The default section owns no parts: its values are all there is to copy.
    FreeMeasSetupSection2(section);
    static_cast<MeasSetupSection2Values&>(section) = DefaultSection2();
}

void FreeMeasSetupSection2(MeasSetupSection2& section) {
    section.attachment.reset();
    section.speedSource.reset();
    section.stampB.reset();
    section.stampA.reset();
    section.extension.listA = {};
    section.extension.listB = {};
    section.extension.listC = {};
    section.settings.items = {};
}

MeasSetupSection2& CopyMeasSetupSection2(MeasSetupSection2& target, const MeasSetupSection2& source) {
    if (&target == &source)
        return target;
    static_cast<MeasSetupSection2Values&>(target) = source;
    target.stampA = CloneRecord(source.stampA);
    target.stampB = CloneRecord(source.stampB);
    target.speedSource = CloneSpeedSource(source.speedSource.get());
    target.attachment = CloneRecord(source.attachment);
    return target;
}

void SwapMeasSetupSection2(MeasSetupSection2& a, MeasSetupSection2& b) {
    std::swap(static_cast<MeasSetupSection2Values&>(a), static_cast<MeasSetupSection2Values&>(b));
    a.stampA.swap(b.stampA);
    a.stampB.swap(b.stampB);
    a.speedSource.swap(b.speedSource);
    a.attachment.swap(b.attachment);
}

MeasSetupSection2& MoveMeasSetupSection2(MeasSetupSection2& target, MeasSetupSection2& source) {
    SwapMeasSetupSection2(target, source);
    FreeMeasSetupSection2(source);
    return target;
}

// ---- equality ----

bool MeasSettingsBlockEqual(const MeasSettingsBlock& a, const MeasSettingsBlock& b) {
    if (a.f0 != b.f0 || a.s1 != b.s1 || a.s2 != b.s2 || a.s3 != b.s3 || a.s4 != b.s4 || a.s5 != b.s5 ||
        !DoublesEqual(a.d1, b.d1) || !DoublesEqual(a.d2, b.d2) || a.s6 != b.s6 || a.s7 != b.s7 ||
        a.s8 != b.s8 || !DoublesEqual(a.d3, b.d3) || a.f2 != b.f2 || a.b1 != b.b1 || a.s9 != b.s9 ||
        a.s10 != b.s10 || a.f3 != b.f3 || a.s11 != b.s11 || a.s12 != b.s12 || a.f4 != b.f4 || a.f5 != b.f5 ||
        !DoublesEqual(a.d4, b.d4))
        return false;
    for (int i = 0; i < 6; ++i) {
        if (a.flagsA[i] != b.flagsA[i])
            return false;
    }
    for (int i = 0; i < 7; ++i) {
        if (a.words[i] != b.words[i])
            return false;
    }
    for (int i = 0; i < 11; ++i) {
        if (a.flagsB[i] != b.flagsB[i])
            return false;
    }
    return UnitsEqual(a.unit, b.unit) && a.s13 == b.s13 && a.s14 == b.s14 && DoublesEqual(a.d5, b.d5) &&
           DoublesEqual(a.d6, b.d6) && a.s15 == b.s15 && a.s16 == b.s16 && a.s17 == b.s17 &&
           a.items == b.items;
}

bool StampedRecordEqual(const StampedRecord& a, const StampedRecord& b) {
    if (a.flags != b.flags || !(a.time == b.time))
        return false;
    for (int i = 0; i < 4; ++i) {
        if (!DoublesEqual(a.values[i], b.values[i]))
            return false;
    }
    return a.tag == b.tag;
}

bool MeasSetupSection2Equal(const MeasSetupSection2& a, const MeasSetupSection2& b) {
    if (a.keepWithoutData != b.keepWithoutData || a.measOption != b.measOption ||
        !MeasParamsEqual(a.params, b.params) || !MeasSettingsBlockEqual(a.settings, b.settings) ||
        a.word1 != b.word1 || a.word2 != b.word2 || !StampedRecordEqual(a.stamp, b.stamp) ||
        a.optionFlag != b.optionFlag || a.optionValue != b.optionValue || a.word3 != b.word3 ||
        a.hasExtension != b.hasExtension)
        return false;
    if (a.hasExtension != 0 && !ExtensionsEqual(a.extension, b.extension))
        return false;
    if (!StampsEqual(a.stampA, b.stampA) || !StampsEqual(a.stampB, b.stampB) ||
        !SpeedSourcesEqual(a.speedSource.get(), b.speedSource.get()))
        return false;
    if (!DoublesEqual(a.tailValue1, b.tailValue1) || a.tailWord1 != b.tailWord1 || a.tailFlag != b.tailFlag ||
        a.tailWord2 != b.tailWord2 || a.tailWord3 != b.tailWord3 || a.tailWord4 != b.tailWord4 ||
        !DoublesEqual(a.tailValue2, b.tailValue2) || !DoublesEqual(a.tailValue3, b.tailValue3) ||
        !DoublesEqual(a.tailValue4, b.tailValue4) || a.tailWord5 != b.tailWord5)
        return false;
    if (!a.attachment || !b.attachment)
        return !a.attachment && !b.attachment;
    return AttachmentRecordEquals(*a.attachment, *b.attachment);
}

// ---- settings block, stamped record, extension ----

uint32_t MeasSettingsBlockSize(const MeasSettingsBlock& block) {
    return 212 + 4 * static_cast<uint32_t>(block.items.size());
}

bool ReadMeasSettingsBlock(MeasSettingsBlock& block, Stream& stream) {
    const uint32_t recordSize = block.recordSize;
    block = MeasSettingsBlock{};
    block.recordSize = recordSize;
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadFlag(block.f0) || !reader.ReadField(block.s1) ||
        !reader.ReadField(block.s2) || !reader.ReadField(block.s3) || !reader.ReadField(block.s4) ||
        !reader.ReadField(block.s5) || !reader.ReadField(block.d1) || !reader.ReadField(block.d2) ||
        !reader.ReadField(block.s6) || !reader.ReadField(block.s7) || !reader.ReadFlag(block.f1) ||
        !reader.ReadField(block.s8) || !reader.ReadField(block.d3) || !reader.ReadFlag(block.f2) ||
        !reader.ReadField(block.b1) || !reader.ReadField(block.s9) || !reader.ReadField(block.s10) ||
        !reader.ReadFlag(block.f3) || !reader.ReadField(block.s11) || !reader.ReadField(block.s12) ||
        !reader.ReadFlag(block.f4) || !reader.ReadFlag(block.f5) || !reader.ReadField(block.d4))
        return false;
    for (uint8_t& flag : block.flagsA) {
        if (!reader.ReadFlag(flag))
            return false;
    }
    for (uint32_t& word : block.words) {
        if (!reader.ReadField(word))
            return false;
    }
    for (uint8_t& flag : block.flagsB) {
        if (!reader.ReadFlag(flag))
            return false;
    }
    return reader.ReadNestedRecord([&](Stream& s) { return ReadPhysicalUnit(block.unit, s); }) &&
           ReadOptional32(reader, block.s13) && ReadOptional32(reader, block.s14) &&
           reader.ReadField(block.d5) && reader.ReadField(block.d6) && ReadOptional32(reader, block.s15) &&
           ReadOptional32(reader, block.s16) && ReadOptional32(reader, block.s17) &&
           ReadValueList(reader, block.items) && reader.End();
}

bool WriteMeasSettingsBlock(const MeasSettingsBlock& block, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, MeasSettingsBlockSize(block)) && writer.WriteField(block.f0) &&
           writer.WriteField(block.s1) && writer.WriteField(block.s2) && writer.WriteField(block.s3) &&
           writer.WriteField(block.s4) && writer.WriteField(block.s5) && writer.WriteField(block.d1) &&
           writer.WriteField(block.d2) && writer.WriteField(block.s6) && writer.WriteField(block.s7) &&
           writer.WriteField(block.f1) && writer.WriteField(block.s8) && writer.WriteField(block.d3) &&
           writer.WriteField(block.f2) && writer.WriteField(block.b1) && writer.WriteField(block.s9) &&
           writer.WriteField(block.s10) && writer.WriteField(block.f3) && writer.WriteField(block.s11) &&
           writer.WriteField(block.s12) && writer.WriteField(block.f4) && writer.WriteField(block.f5) &&
           writer.WriteField(block.d4) && writer.WriteField(block.flagsA) && writer.WriteField(block.words) &&
           writer.WriteField(block.flagsB) && WritePhysicalUnit(block.unit, stream) &&
           writer.WriteField(block.s13) && writer.WriteField(block.s14) && writer.WriteField(block.d5) &&
           writer.WriteField(block.d6) && writer.WriteField(block.s15) && writer.WriteField(block.s16) &&
           writer.WriteField(block.s17) && WriteValueList(writer, block.items) && writer.End();
}

bool ReadStampedRecord(StampedRecord& record, Stream& stream) {
    record = StampedRecord{};
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(record.flags) || !reader.ReadField(record.time))
        return false;
    for (double& value : record.values) {
        if (!reader.ReadField(value))
            return false;
    }
    return reader.ReadField(record.tag) && reader.End();
}

bool WriteStampedRecord(const StampedRecord& record, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, StampedRecordBlockLength) && writer.WriteField(record.flags) &&
           writer.WriteField(record.time) && writer.WriteField(record.values) &&
           writer.WriteField(record.tag) && writer.End();
}

bool ReadOptionalStampedRecord(std::unique_ptr<StampedRecord>& record, BlockReader& enclosing) {
    record = std::make_unique<StampedRecord>();
    record->flags = 0;
    if (!enclosing.ReadNestedRecord([&](Stream& s) { return ReadStampedRecord(*record, s); })) {
        record.reset();
        return false;
    }
    return true;
}

uint32_t MeasExtensionSize(const MeasExtension& extension) {
    const size_t values = extension.listA.size() + extension.listB.size() + extension.listC.size();
    return 41 + 8 * static_cast<uint32_t>(values);
}

bool ReadMeasExtension(MeasExtension& extension, Stream& stream) {
    extension = MeasExtension{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadFlag(extension.e1) && reader.ReadFlag(extension.e2) &&
           reader.ReadField(extension.e3) && ReadValueList(reader, extension.listA) &&
           ReadValueList(reader, extension.listB) && ReadValueList(reader, extension.listC) &&
           reader.ReadFlag(extension.e4) && reader.ReadField(extension.e5) &&
           reader.ReadField(extension.e6) && reader.ReadFlag(extension.e7) &&
           reader.ReadField(extension.e8) && reader.ReadField(extension.e9) &&
           reader.ReadFlag(extension.e10) && reader.End();
}

bool WriteMeasExtension(const MeasExtension& extension, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, MeasExtensionSize(extension)) && writer.WriteField(extension.e1) &&
           writer.WriteField(extension.e2) && writer.WriteField(extension.e3) &&
           WriteValueList(writer, extension.listA) && WriteValueList(writer, extension.listB) &&
           WriteValueList(writer, extension.listC) && writer.WriteField(extension.e4) &&
           writer.WriteField(extension.e5) && writer.WriteField(extension.e6) &&
           writer.WriteField(extension.e7) && writer.WriteField(extension.e8) &&
           writer.WriteField(extension.e9) && writer.WriteField(extension.e10) && writer.End();
}

// ---- the section ----

uint32_t MeasSetupSection2Size(const MeasSetupSection2& section) {
    uint32_t size = 4 + 1 + 1 + MeasParamsBlockSize() + MeasSettingsBlockSize(section.settings) + 4 + 4 +
                    StampedRecordBlockLength + (section.optionFlag != 0 ? 9 : 5) + 4 + 1;
    if (section.hasExtension != 0)
        size += MeasExtensionSize(section.extension);
    size += section.stampA ? StampedRecordBlockLength : 4;
    size += section.stampB ? StampedRecordBlockLength : 4;
    size += SpeedSourceFieldSize(section.speedSource.get());
    size += 8 + 4 + 1 + 4 + 4 + 4 + 8 + 8 + 8 + 4;
    return size;
}

bool ReadMeasSetupSection2(MeasSetupSection2& section, Stream& stream) {
    ResetMeasSetupSection2(section);
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadFlag(section.keepWithoutData) ||
        !reader.ReadField(section.measOption) ||
        !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasParams(section.params, s); }) ||
        !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSettingsBlock(section.settings, s); }) ||
        !ReadOptional32(reader, section.word1) || !ReadOptional32(reader, section.word2) ||
        !reader.ReadNestedRecord([&](Stream& s) { return ReadStampedRecord(section.stamp, s); }) ||
        !reader.ReadNestedRecord([&](Stream& s) { return ReadOptionBlock(section, s); }) ||
        !reader.ReadField(section.word3))
        return false;
    section.hasExtension = 0;
    if (!reader.ReadFlag(section.hasExtension))
        return false;
    if (section.hasExtension != 0 &&
        !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasExtension(section.extension, s); }))
        return false;
    if (!ReadOptionalStampedRecord(section.stampA, reader) ||
        !ReadOptionalStampedRecord(section.stampB, reader))
        return false;
    // Only a record of a result survives; an empty block leaves flags 1.
    if (section.stampA && !HasResultBits(*section.stampA))
        section.stampA.reset();
    if (section.stampB && !HasResultBits(*section.stampB))
        section.stampB.reset();
    return ReadSpeedSourceField(section.speedSource, reader) && reader.ReadField(section.tailValue1) &&
           reader.ReadField(section.tailWord1) && reader.ReadFlag(section.tailFlag) &&
           reader.ReadField(section.tailWord2) && reader.ReadField(section.tailWord3) &&
           reader.ReadField(section.tailWord4) && reader.ReadField(section.tailValue2) &&
           reader.ReadField(section.tailValue3) && reader.ReadField(section.tailValue4) &&
           reader.ReadField(section.tailWord5) && reader.End();
}

bool WriteMeasSetupSection2(const MeasSetupSection2& section, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, MeasSetupSection2Size(section)) &&
           writer.WriteField(section.keepWithoutData) && writer.WriteField(section.measOption) &&
           WriteMeasParams(section.params, stream) && WriteMeasSettingsBlock(section.settings, stream) &&
           writer.WriteField(section.word1) && writer.WriteField(section.word2) &&
           WriteStampedRecord(section.stamp, stream) && WriteOptionBlock(section, stream) &&
           writer.WriteField(section.word3) && writer.WriteField(section.hasExtension) &&
           (section.hasExtension == 0 || WriteMeasExtension(section.extension, stream)) &&
           WriteOptionalStamp(section.stampA, stream) && WriteOptionalStamp(section.stampB, stream) &&
           WriteSpeedSourceField(section.speedSource.get(), stream) &&
           writer.WriteField(section.tailValue1) && writer.WriteField(section.tailWord1) &&
           writer.WriteField(section.tailFlag) && writer.WriteField(section.tailWord2) &&
           writer.WriteField(section.tailWord3) && writer.WriteField(section.tailWord4) &&
           writer.WriteField(section.tailValue2) && writer.WriteField(section.tailValue3) &&
           writer.WriteField(section.tailValue4) && writer.WriteField(section.tailWord5) && writer.End();
}

// ---- stamps ----

void ResetMeasurementStamps(MeasSetupSection2& section) {
    section.measOption = 0;
    section.stamp.flags = 1;
    section.stamp.tag = 0;
    section.stampA.reset();
    section.stampB.reset();
}

void FillStampedRecord(StampedRecord& record, const FILETIME& time, double value1, double value2,
                       double value3, double value4, uint32_t tag) {
    record.flags = 3;
    record.time = time;
    record.values[0] = value1;
    record.values[1] = value2;
    record.values[2] = value3;
    record.values[3] = value4;
    record.tag = tag;
}

void SetStampA(MeasSetupSection2& section, const StampedRecord& record) {
    SetStamp(section.stampA, record);
}

void SetStampB(MeasSetupSection2& section, const StampedRecord& record) {
    SetStamp(section.stampB, record);
}

} // namespace k220
