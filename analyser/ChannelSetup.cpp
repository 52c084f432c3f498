/*
 * Reads, writes and compares the setup records of measuring channels and the processing options,
 * and derives the values of built-in sensors. Each record is one block: the writer announces its
 * length in Begin, then writes the fields in the order in which the reader takes them, so length
 * function, writer and reader have to change together. Built-in sensors add a second unit block,
 * and ApplyBuiltInSensor fills in the unit, range and sensitivity that follow from the sensor
 * type.
 */
#include "analyser/ChannelSetup.h"

#include "analyser/ValueFunctions.h"
#include "core/k220/BlockFrame.h"

#include <cstring>

namespace k220 {

namespace {

const ChannelSetup DefaultChannelSetup{};
const DcChannelSetup DefaultDcChannelSetup{};
const ProcessingOptions DefaultProcessingOptions{};

// Stops at the capacity, so a name that fills its whole array without a NUL is still measured
// within bounds.
uint32_t NameLength(const char* name) {
    return static_cast<uint32_t>(strnlen(name, ChannelNameCapacity));
}

bool NamesEqual(const char* a, const char* b) {
    return std::strncmp(a, b, ChannelNameCapacity) == 0;
}

bool ReadUnitField(BlockReader& reader, PhysicalUnit& unit) {
    return reader.ReadNestedRecord([&](Stream& s) { return ReadPhysicalUnit(unit, s); });
}

} // namespace

// Resets the size field too, whereas ReadChannelSetup carries it over.
void InitChannelSetup(ChannelSetup& setup) {
    setup = DefaultChannelSetup;
}

void InitDcChannelSetup(DcChannelSetup& setup) {
    setup = DefaultDcChannelSetup;
}

void InitProcessingOptions(ProcessingOptions& options) {
    options = DefaultProcessingOptions;
}

// Must match what WriteChannelSetup writes: one unit block, the name's bytes without padding, and
// a second unit block when builtInSensor is not 0.
uint32_t ChannelSetupBlockLength(const ChannelSetup& setup) {
    return 42 + GetPhysicalUnitBlockSize() + NameLength(setup.name) +
           (setup.builtInSensor != 0 ? GetPhysicalUnitBlockSize() : 0);
}

// The record starts from the defaults with only the caller's size kept, so sensorApplied returns
// to its default, as the block does not hold it. The chain of reads is the field order on disk and
// stops at the first failure, which leaves the fields read so far in `setup`.
bool ReadChannelSetup(ChannelSetup& setup, Stream& stream) {
    const uint32_t size = setup.size;
    setup = DefaultChannelSetup;
    setup.size = size;
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(setup.channelId) || !reader.ReadFlag(setup.active) ||
        !reader.ReadField(setup.sensitivity) || !reader.ReadField(setup.range) ||
        !ReadUnitField(reader, setup.unit) || !reader.ReadField(setup.selector) ||
        !reader.ReadNarrowText(setup.name, ChannelNameCapacity) || !reader.ReadField(setup.optionA) ||
        !reader.ReadField(setup.builtInSensor) || !reader.ReadField(setup.optionB) ||
        !reader.ReadField(setup.sensorType))
        return false;
    // A built-in sensor's unit follows its type; the first unit block then holds a placeholder.
    if (setup.builtInSensor != 0 && !ReadUnitField(reader, setup.unit))
        return false;
    // The calibration comes last, after the second unit block if there is one, and is read through
    // ReadOptional32 rather than ReadField.
    return ReadOptional32(reader, setup.calibration) && reader.End();
}

// The first unit block holds UnitInvalid while a built-in sensor is selected but not yet applied,
// and the real unit goes into the second block. Once the sensor is applied, both blocks hold the
// same unit. Without a built-in sensor there is only the first.
bool WriteChannelSetup(const ChannelSetup& setup, Stream& stream) {
    const bool placeholder = setup.builtInSensor != 0 && setup.sensorApplied == 0;
    BlockWriter writer;
    if (!writer.Begin(stream, ChannelSetupBlockLength(setup)) || !writer.WriteField(setup.channelId) ||
        !writer.WriteField(setup.active) || !writer.WriteField(setup.sensitivity) ||
        !writer.WriteField(setup.range) ||
        !WritePhysicalUnit(placeholder ? UnitInvalid : setup.unit, stream) ||
        !writer.WriteField(setup.selector) || !writer.WriteNarrowText(setup.name, ChannelNameCapacity) ||
        !writer.WriteField(setup.optionA) || !writer.WriteField(setup.builtInSensor) ||
        !writer.WriteField(setup.optionB) || !writer.WriteField(setup.sensorType))
        return false;
    if (setup.builtInSensor != 0 && !WritePhysicalUnit(setup.unit, stream))
        return false;
    return writer.WriteField(setup.calibration) && writer.End();
}

uint32_t DcChannelSetupBlockLength(const DcChannelSetup& setup) {
    return 24 + GetPhysicalUnitBlockSize() + NameLength(setup.name);
}

// As in ReadChannelSetup, the caller's size survives the reset and a failure leaves a partly
// filled record.
bool ReadDcChannelSetup(DcChannelSetup& setup, Stream& stream) {
    const uint32_t size = setup.size;
    setup = DefaultDcChannelSetup;
    setup.size = size;
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(setup.gain) && reader.ReadField(setup.offset) &&
           reader.ReadField(setup.range) && ReadUnitField(reader, setup.unit) &&
           reader.ReadNarrowText(setup.name, ChannelNameCapacity) && ReadOptional32(reader, setup.option) &&
           reader.End();
}

bool WriteDcChannelSetup(const DcChannelSetup& setup, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, DcChannelSetupBlockLength(setup)) && writer.WriteField(setup.gain) &&
           writer.WriteField(setup.offset) && writer.WriteField(setup.range) &&
           WritePhysicalUnit(setup.unit, stream) && writer.WriteNarrowText(setup.name, ChannelNameCapacity) &&
           writer.WriteField(setup.option) && writer.End();
}

uint32_t ProcessingOptionsBlockLength() {
    return 40;
}

// A count of 1.0 is taken as "not set" and replaced by the legacy count. WriteProcessingOptions
// stores 1 in the legacy field, so a real count of 1.0 still comes back as 1.0.
bool ReadProcessingOptions(ProcessingOptions& options, Stream& stream) {
    const uint32_t size = options.size;
    options = DefaultProcessingOptions;
    options.size = size;
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(options.scale) || !reader.ReadField(options.legacyCount) ||
        !reader.ReadField(options.count) || !reader.ReadField(options.fraction) ||
        !reader.ReadField(options.kind) || !reader.ReadField(options.factor) || !reader.End())
        return false;
    // Older files kept the count in the legacy field and left the double at 1.
    if (options.count == 1.0)
        options.count = static_cast<double>(options.legacyCount);
    return true;
}

bool WriteProcessingOptions(const ProcessingOptions& options, Stream& stream) {
    // Has to stay 1: with another value, a saved count of 1.0 would be replaced by it on reading.
    const int32_t legacyCount = 1;
    BlockWriter writer;
    return writer.Begin(stream, ProcessingOptionsBlockLength()) && writer.WriteField(options.scale) &&
           writer.WriteField(legacyCount) && writer.WriteField(options.count) &&
           writer.WriteField(options.fraction) && writer.WriteField(options.kind) &&
           writer.WriteField(options.factor) && writer.End();
}

// Leaves out channelId, size and sensorApplied, so two channels with the same settings are equal
// whatever their ids. The numbers are compared exactly, without a tolerance.
bool ChannelSetupEquals(const ChannelSetup& a, const ChannelSetup& b) {
    return a.active == b.active && a.sensitivity == b.sensitivity && a.range == b.range &&
           UnitsEqual(a.unit, b.unit) && a.selector == b.selector && NamesEqual(a.name, b.name) &&
           a.optionA == b.optionA && a.builtInSensor == b.builtInSensor && a.optionB == b.optionB &&
           a.sensorType == b.sensorType && a.calibration == b.calibration;
}

bool DcChannelSetupEquals(const DcChannelSetup& a, const DcChannelSetup& b) {
    return a.gain == b.gain && a.offset == b.offset && a.range == b.range && UnitsEqual(a.unit, b.unit) &&
           NamesEqual(a.name, b.name) && a.option == b.option;
}

// The legacy count is not compared, since it matters only while reading.
bool ProcessingOptionsEquals(const ProcessingOptions& a, const ProcessingOptions& b) {
    return a.scale == b.scale && DoublesEqual(a.count, b.count) && DoublesEqual(a.fraction, b.fraction) &&
           a.kind == b.kind && DoublesEqual(a.factor, b.factor);
}

PhysicalUnit BuiltInSensorUnit(uint32_t sensorType) {
    switch (sensorType) {
    case 0:
    case 1:
    case 2:
        return UnitG;
    case 3:
        return UnitPascal;
    case 4:
        return UnitTesla;
    case 5:
        return UnitHz;
    default:
        return UnitNone;
    }
}

// Only the value 1 lifts the limit to FLT_MAX; this holds even before ApplyBuiltInSensor has
// stored that range in the setup.
float GetChannelRange(const ChannelSetup& setup) {
    return setup.builtInSensor == 1 ? FLT_MAX : setup.range;
}

PhysicalUnit GetChannelUnit(const ChannelSetup& setup) {
    return setup.builtInSensor == 1 ? BuiltInSensorUnit(setup.sensorType) : setup.unit;
}

// Overwrites what the user set for the channel with the sensor's values. It depends only on
// builtInSensor, sensorType and calibration and changes none of them, so a second call gives the
// same result. Calibration and type must be set before the call.
void ApplyBuiltInSensor(ChannelSetup& setup) {
    if (setup.builtInSensor != 1)
        return;
    setup.active = 0;
    if (setup.sensorType <= 2) {
        // Full scale 13800 at the 24-bit code 0x7E0000 of 2^23 - 1.
        const double fullScale = 13800.0 * 8257536.0 / 8388607.0;
        // The full scale is about 13584.38, which gives about 27.78 for type 0 and 88.21 for types
        // 1 and 2, before the unit factor and the calibration are applied.
        const double divisor = setup.sensorType == 0 ? 489.0 : 154.0;
        const double toMPerS2 = GetUnitScaleFactor(UnitG, UnitMPerS2);
        setup.sensitivity = static_cast<float>(fullScale / divisor * toMPerS2) * setup.calibration;
    } else {
        // The calibration has no effect on these types.
        setup.sensitivity = 1.0f;
    }
    setup.unit = BuiltInSensorUnit(setup.sensorType);
    setup.range = FLT_MAX;
    setup.selector = 255;
    // From here on WriteChannelSetup puts the real unit into the first block instead of the
    // placeholder.
    setup.sensorApplied = 1;
}

} // namespace k220
