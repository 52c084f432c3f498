/*
 * Holds record results as a fixed 79-byte value block and moves them between the record stream,
 * the exchange carriers and memory. The base class owns the block, its reset state and the bounded
 * read. One derived class adds four sub-buffers, which the factory builds from the definitions
 * made here; the other adds a larger result block that is stored directly behind the first. Both
 * read a record through ReadValueBlock, which relies on the stream and the record list being set
 * up beforehand.
 */
#include "analyser/buffers/DataBufferDelvan.h"

#include "analyser/MeasSetupSection2.h"
#include "analyser/buffers/DataBufferFactory.h"

#include <algorithm>
#include <cfloat>
#include <cstring>

namespace k220 {

namespace {

// The offset is not a multiple of eight, so the double goes in by memcpy and not through a double
// pointer.
constexpr uint32_t BlockEndOffset = 70; // the f64 that is DBL_MAX in a reset block

PhysicalUnit Unit(int32_t index, int32_t prefix) {
    PhysicalUnit unit;
    unit.unit = index;
    unit.prefix = prefix;
    return unit;
}

} // namespace

// ---- the shared base ----

DataBufferDelvanVal::DataBufferDelvanVal() {
    ResetBlock();
    blocks.push_back(valueBlock);
}

void DataBufferDelvanVal::ResetBlock() {
    std::memset(valueBlock, 0, sizeof(valueBlock));
    const double none = DBL_MAX;
    std::memcpy(valueBlock + BlockEndOffset, &none, sizeof(none));
}

// These neutral answers let the base compile as a complete class. Both derived classes replace
// them except AllocateSamples, which stays empty because the block size does not depend on a
// sample count.
void DataBufferDelvanVal::AllocateSamples(uint32_t) {}
uint32_t DataBufferDelvanVal::GetDataSize(uint32_t) {
    return 0;
}
void DataBufferDelvanVal::GetValues(DataBufferOld&) {}
void DataBufferDelvanVal::SetValues(const DataBufferOld&) {}
uint32_t DataBufferDelvanVal::WriteData(Stream&) {
    return 0;
}
bool DataBufferDelvanVal::ReadRecordData(uint32_t) {
    return false;
}

// The index must lie within records.entries. The reset comes after the seek, so a failed seek
// leaves the previous block untouched.
bool DataBufferDelvanVal::ReadValueBlock(uint32_t index) {
    const RecordEntry& entry = records.entries[index];
    if (!stream.Seek(static_cast<int64_t>(entry.dataOffset)))
        return false;
    ResetBlock();
    const uint32_t length = entry.header.dataLength; // packed: by value
    // A longer record is cut at 79 bytes and a shorter one fills only the front: 40 stored bytes
    // replace bytes 0 to 39, while the DBL_MAX at 70 stays.
    const uint32_t n = std::min(length, DelvanBlockSize);
    // A short read leaves the rest of the block at its reset values.
    uint8_t read[DelvanBlockSize];
    // Reading into a side buffer keeps a failed read from disturbing the block that was just
    // reset.
    if (n != 0 && stream.Read(read, n))
        std::memcpy(valueBlock, read, n);
    return true;
}

// ---- the fault-source buffer ----

MeasDefinition DelvanSubDefinition(int index) {
    // The literal types matter as much as the values: position 20 takes an int32 in cases 0 and 1
    // but a float in case 2.
    MeasDefinition definition = DefaultMeasDefinition();
    switch (index) {
    case 0:
        definition.Set(20, int32_t{0});
        definition.Set(24, 10.0f);
        definition.Set(36, int32_t{4096});
        definition.Set(100, 1000.0f);
        definition.Set(44, Unit(5, 5));
        break;
    case 1:
        definition.Set(20, int32_t{0});
        definition.Set(24, 500.0f);
        definition.Set(36, int32_t{65536});
        definition.Set(100, 25600.0f);
        definition.Set(44, Unit(8, 4));
        break;
    case 2:
        // This replaces the whole definition, so it has to come before the Set calls of this case.
        definition = DefaultSpectrumDefinition();
        definition.Set(20, 10.0f);
        definition.Set(24, 800.0f);
        definition.Set(32, int32_t{800});
        definition.Set(44, int32_t{0});
        definition.Set(132, int32_t{1});
        definition.Set(60, Unit(5, 5));
        break;
    // Index 3 lands here, and so does every index outside 0 to 2.
    default:
        // The library keeps no default of its own for this code: the common default with it.
        definition.SetDataType(10);
        definition.Set(72, int32_t{1});
        definition.Set(76, 1.0f);
        definition.Set(80, int32_t{8});
        definition.Set(28, Unit(5, 5));
        break;
    }
    return definition;
}

MeasSetupSection2 DelvanSubSection(int index) {
    MeasSetupSection2 section;
    InitMeasSetupSection2(section);
    section.keepWithoutData = 1;
    section.params = DelvanSubDefinition(index);
    // Settings start from an empty block, and index 2 alone then switches on s5.
    section.settings = MeasSettingsBlock{};
    if (index == 2)
        section.settings.s5 = 1;
    return section;
}

DataBufferDelvan::DataBufferDelvan() {
    // The first two sub-buffers need nothing beyond a definition, while the last two are passed as
    // whole sections because a section also carries settings. A slot stays null when its buffer
    // cannot be made.
    CreateSubBufferFromDefinition(subBuffers[0], DelvanSubDefinition(0));
    CreateSubBufferFromDefinition(subBuffers[1], DelvanSubDefinition(1));
    CreateSubBufferFromSection(subBuffers[2], DelvanSubSection(2));
    CreateSubBufferFromSection(subBuffers[3], DelvanSubSection(3));
}

DataBufferDelvan::~DataBufferDelvan() {
    for (std::unique_ptr<DataBuffer>& sub : subBuffers)
        sub.reset();
    // Called from this destructor so that virtual calls made while closing still reach this class
    // and not just the base.
    Close();
}

std::array<PhysicalUnit, 7> DataBufferDelvan::GetUnits(int32_t variant) {
    if (variant == 0)
        return {Unit(8, 4), Unit(19, 4), Unit(19, 5), Unit(18, 4), Unit(18, 3), Unit(26, 4), Unit(47, 4)};
    return {Unit(5, 5), Unit(5, 4), Unit(6, 4), Unit(9, 4), Unit(2, 6), Unit(2, 4), Unit(2, 5)};
}

bool DataBufferDelvan::GetUnits(int32_t variant, PhysicalUnit& unit) {
    // Entry 0 of the table is the answer: Unit(8, 4) for variant 0 and Unit(5, 5) for any other.
    unit = GetUnits(variant)[0];
    return true;
}

// The first channel gets the first value and the remaining ones share the second: {10, 20} with
// four channels gives {10, 20, 20, 20}. A single value is returned alone whatever the channel
// count, and values past the second are ignored.
std::vector<double> DataBufferDelvan::ExpandToChannels(const std::vector<double>& values) {
    std::vector<double> result;
    if (values.empty())
        return result;
    result.push_back(values[0]);
    if (values.size() >= 2)
        while (result.size() < channelList.size())
            result.push_back(values[1]);
    return result;
}

uint32_t DataBufferDelvan::GetDataSize(uint32_t) {
    return DelvanBlockSize;
}

void DataBufferDelvan::GetValues(DataBufferOld& out) {
    out.payload.assign(valueBlock, valueBlock + DelvanBlockSize);
}

void DataBufferDelvan::SetValues(const DataBufferOld& in) {
    // A payload shorter than the block changes just the leading bytes; the rest keeps its earlier
    // content, as nothing is reset here.
    std::memcpy(valueBlock, in.payload.data(), std::min<size_t>(in.payload.size(), DelvanBlockSize));
}

uint32_t DataBufferDelvan::WriteData(Stream& out) {
    return out.Write(valueBlock, DelvanBlockSize) ? DelvanBlockSize : 0;
}

bool DataBufferDelvan::ReadRecordData(uint32_t index) {
    // The result is true even after a failed seek, in which case the block still holds what it
    // held before.
    ReadValueBlock(index);
    return true;
}

void DataBufferDelvan::ClearValues() {
    ResetBlock();
    // With keepSubBuffers set, only the value block is cleared and the sub-buffers keep their
    // record state.
    if (keepSubBuffers)
        return;
    for (std::unique_ptr<DataBuffer>& sub : subBuffers)
        if (sub)
            sub->ResetRecordState();
}

// ---- the Ryvel buffer ----

DataBufferRyvel::DataBufferRyvel() {
    ResetResults();
}

void DataBufferRyvel::ResetResults() {
    // Zeroing first gives fields that the initialiser does not touch a defined value.
    results = SignalAnalysis::ConditionRecord{};
    SignalAnalysis::InitConditionRecord(results);
}

DataBufferRyvel::~DataBufferRyvel() {
    Close();
}

uint32_t DataBufferRyvel::GetDataSize(uint32_t) {
    // 79 + 2244 = 2323 bytes, which must match what WriteData puts out.
    return DelvanBlockSize + RyvelResultsSize;
}

void DataBufferRyvel::GetValues(DataBufferOld& out) {
    auto* carrier = dynamic_cast<DataBufferOldBytes*>(&out);
    if (carrier == nullptr)
        return;
    // The full size is set up front because the memory stream writes into this storage and cannot
    // enlarge it.
    carrier->bytes.assign(RyvelResultsSize, 0);
    StreamMem memory;
    if (memory.Attach(carrier->bytes.data(), RyvelResultsSize))
        WriteRyvelResults(results, memory);
}

void DataBufferRyvel::SetValues(const DataBufferOld& in) {
    const auto* carrier = dynamic_cast<const DataBufferOldBytes*>(&in);
    if (carrier == nullptr)
        return;
    // The memory stream wants a block it may write to.
    std::vector<uint8_t> bytes = carrier->bytes;
    StreamMem memory;
    // An empty carrier leaves the present results as they are.
    if (!bytes.empty() && memory.Attach(bytes.data(), static_cast<uint32_t>(bytes.size())))
        ReadRyvelResults(results, memory);
}

uint32_t DataBufferRyvel::WriteData(Stream& out) {
    // The order is the stored layout that ReadRecordData expects: value block first, results from
    // byte 79 on.
    const bool ok = out.Write(valueBlock, DelvanBlockSize) && WriteRyvelResults(results, out);
    return ok ? DelvanBlockSize + RyvelResultsSize : 0;
}

bool DataBufferRyvel::ReadRecordData(uint32_t index) {
    if (!ReadValueBlock(index))
        return true;
    // The result block follows the value block only in a record that holds more: reading it
    // from a shorter one would take the next record's header for it.
    const uint32_t length = records.entries[index].header.dataLength; // packed: by value
    if (length > DelvanBlockSize) {
        // The position is computed afresh from the record's start, so it does not depend on where
        // the first read left the stream.
        if (stream.Seek(static_cast<int64_t>(records.entries[index].dataOffset) + DelvanBlockSize))
            ReadRyvelResults(results, stream);
    } else {
        // Without this, a record of 79 bytes or fewer would show the results of the record read
        // before it.
        ResetResults();
    }
    return true;
}

} // namespace k220
