/*
 * Stores and loads the header of a recording as nested blocks that start with their length, and
 * derives block and preview sizes from the channel setup. Readers reset their target to defaults
 * before filling it, so a failed read can leave a mix of stored and default values. Writers
 * declare a block's length before its content, so the size functions must agree with the fields
 * written. A header holds two acquisition records, its own and one inside the channel setup; the
 * derived values use the latter.
 */
#include "analyser/project/RecordHeader.h"

#include "analyser/AnalyserConstants.h"
#include "analyser/AnalyserPaths.h"
#include "analyser/AnalyserTime.h"
#include "core/k220/BlockFrame.h"

namespace k220 {

namespace {

// Includes the 4-byte length itself: 4 + 4 for the rate + 1 flag + 12 for three counts + 8 enable
// flags + 1 + 4 = 34. A field added to the writer must be added here too.
constexpr uint32_t AcquisitionBlockLength = 34;
// The length, six 4-byte fields and one flag byte: 4 + 24 + 1 = 29.
constexpr uint32_t SpeedInfoBlockLength = 29;
// Length, nested acquisition, the four scalars, the start time, the channel numbers, the
// channel factors and the last three fields.
constexpr uint32_t ChannelSetupFixedLength = 106;
// Length, acquisition and the two speed records around the channel setup.
constexpr uint32_t HeaderFixedLength = 4 + AcquisitionBlockLength + 2 * SpeedInfoBlockLength;

RecordChannelSetup MakeDefaultChannelSetup() {
    RecordChannelSetup setup;
    for (ChannelSetup& channel : setup.dynamicChannels)
        InitChannelSetup(channel);
    for (DcChannelSetup& channel : setup.dcChannels)
        InitDcChannelSetup(channel);
    InitProcessingOptions(setup.processing);
    setup.startTime = ProgramStartTime();
    return setup;
}

RecordHeader MakeDefaultHeader() {
    RecordHeader header;
    // Only the header's own acquisition gets the speed group. The one inside channelSetup keeps it
    // at 0, so HasSpeedChannel gives 0 for a default header.
    header.acquisition.speedGroupEnabled = 1;
    header.channelSetup = DefaultRecordChannelSetup();
    return header;
}

uint32_t CountFlags(const uint8_t (&flags)[RecordGroupChannels]) {
    uint32_t n = 0;
    // Any non-zero byte counts as one, so {1, 0, 2, 0} gives 2.
    for (uint8_t flag : flags)
        n += flag != 0 ? 1 : 0;
    return n;
}

// Nested blocks are read through the outer reader, whereas the writers call the nested writer
// directly on the shared stream.
template <typename Reader> bool ReadNested(BlockReader& reader, Reader&& read) {
    return reader.ReadNestedRecord(std::forward<Reader>(read));
}

} // namespace

const RecordChannelSetup& DefaultRecordChannelSetup() {
    // Built on the first call and shared afterwards; C++ initialises a function-local static once
    // even when threads race for it.
    static const RecordChannelSetup setup = MakeDefaultChannelSetup();
    return setup;
}

const RecordHeader& DefaultRecordHeader() {
    static const RecordHeader header = MakeDefaultHeader();
    return header;
}

RecordAcquisition& InitRecordAcquisition(RecordAcquisition& acquisition) {
    acquisition = RecordAcquisition{};
    return acquisition;
}

RecordChannelSetup& InitRecordChannelSetup(RecordChannelSetup& setup) {
    setup = MakeDefaultChannelSetup();
    int32_t bias = 0;
    GetLocalNowWithBias(setup.startTime, bias);
    return setup;
}

RecordSpeedInfo& InitRecordSpeedInfo(RecordSpeedInfo& info) {
    info = RecordSpeedInfo{};
    return info;
}

RecordHeader& InitRecordHeader(RecordHeader& header) {
    InitRecordAcquisition(header.acquisition);
    // Has to follow the reset above, which sets the flag back to 0.
    header.acquisition.speedGroupEnabled = 1;
    header.channelSetup = DefaultRecordChannelSetup();
    InitRecordSpeedInfo(header.speedInfo1);
    InitRecordSpeedInfo(header.speedInfo2);
    return header;
}

// ---- acquisition ----

uint32_t RecordAcquisitionSize() {
    return AcquisitionBlockLength;
}

bool ReadRecordAcquisition(RecordAcquisition& acquisition, Stream& stream) {
    InitRecordAcquisition(acquisition);
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadField(acquisition.sampleRate) ||
        !reader.ReadFlag(acquisition.acquisitionFlag) || !reader.ReadField(acquisition.dynamicChannelCount) ||
        !reader.ReadField(acquisition.dcChannelCount) || !reader.ReadField(acquisition.speedChannelCount))
        return false;
    // The loops run over the four array slots, not over the counts just read, so a damaged count
    // cannot push them past the arrays. The writer puts out the same four bytes as one array
    // field.
    for (uint8_t& flag : acquisition.dynamicEnabled) {
        if (!reader.ReadFlag(flag))
            return false;
    }
    for (uint8_t& flag : acquisition.dcEnabled) {
        if (!reader.ReadFlag(flag))
            return false;
    }
    return reader.ReadFlag(acquisition.speedGroupEnabled) && reader.ReadField(acquisition.acquisitionValue) &&
           reader.End();
}

bool WriteRecordAcquisition(RecordAcquisition& acquisition, Stream& stream) {
    // These counts describe the fixed slots of each group, not how many are enabled;
    // DynamicChannelCount and DcChannelCount give the latter. Setting them here is why the record
    // is not const.
    acquisition.dynamicChannelCount = RecordGroupChannels;
    acquisition.dcChannelCount = RecordGroupChannels;
    acquisition.speedChannelCount = 1;
    BlockWriter writer;
    return writer.Begin(stream, AcquisitionBlockLength) && writer.WriteField(acquisition.sampleRate) &&
           writer.WriteField(acquisition.acquisitionFlag) &&
           writer.WriteField(acquisition.dynamicChannelCount) &&
           writer.WriteField(acquisition.dcChannelCount) &&
           writer.WriteField(acquisition.speedChannelCount) &&
           writer.WriteField(acquisition.dynamicEnabled) && writer.WriteField(acquisition.dcEnabled) &&
           writer.WriteField(acquisition.speedGroupEnabled) &&
           writer.WriteField(acquisition.acquisitionValue) && writer.End();
}

bool RecordAcquisitionEqual(const RecordAcquisition& a, const RecordAcquisition& b) {
    // Flags compare as bytes: 1 and 2 both count as enabled in CountFlags but are unequal here.
    for (int i = 0; i < RecordGroupChannels; ++i) {
        if (a.dynamicEnabled[i] != b.dynamicEnabled[i])
            return false;
    }
    for (int i = 0; i < RecordGroupChannels; ++i) {
        if (a.dcEnabled[i] != b.dcEnabled[i])
            return false;
    }
    return a.speedGroupEnabled == b.speedGroupEnabled && a.sampleRate == b.sampleRate &&
           a.acquisitionFlag == b.acquisitionFlag && a.dynamicChannelCount == b.dynamicChannelCount &&
           a.dcChannelCount == b.dcChannelCount && a.speedChannelCount == b.speedChannelCount &&
           a.acquisitionValue == b.acquisitionValue;
}

// ---- speed records ----

uint32_t RecordSpeedInfoSize() {
    return SpeedInfoBlockLength;
}

bool ReadRecordSpeedInfo(RecordSpeedInfo& info, Stream& stream) {
    InitRecordSpeedInfo(info);
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(info.speedHz) && reader.ReadField(info.code1) &&
           reader.ReadField(info.factor) && reader.ReadFlag(info.flag) && reader.ReadField(info.value2) &&
           reader.ReadField(info.code2) && reader.ReadField(info.code3) && reader.End();
}

bool WriteRecordSpeedInfo(const RecordSpeedInfo& info, Stream& stream) {
    BlockWriter writer;
    // The block stores no field names, so this order and the one in ReadRecordSpeedInfo have to
    // stay the same.
    return writer.Begin(stream, SpeedInfoBlockLength) && writer.WriteField(info.speedHz) &&
           writer.WriteField(info.code1) && writer.WriteField(info.factor) && writer.WriteField(info.flag) &&
           writer.WriteField(info.value2) && writer.WriteField(info.code2) && writer.WriteField(info.code3) &&
           writer.End();
}

bool RecordSpeedInfoEqual(const RecordSpeedInfo& a, const RecordSpeedInfo& b) {
    return a.speedHz == b.speedHz && a.code1 == b.code1 && a.factor == b.factor && a.flag == b.flag &&
           a.value2 == b.value2 && a.code2 == b.code2 && a.code3 == b.code3;
}

// ---- channel setup ----

uint32_t RecordChannelSetupSize(const RecordChannelSetup& setup) {
    // The fixed part already includes the 34 bytes of the nested acquisition. The rest depends on
    // the contents of the channels, so the result is out of date once a channel changes.
    uint32_t length = ChannelSetupFixedLength + ProcessingOptionsBlockLength();
    for (const ChannelSetup& channel : setup.dynamicChannels)
        length += ChannelSetupBlockLength(channel);
    for (const DcChannelSetup& channel : setup.dcChannels)
        length += DcChannelSetupBlockLength(channel);
    return length;
}

bool ReadRecordChannelSetup(RecordChannelSetup& setup, Stream& stream) {
    setup = DefaultRecordChannelSetup();
    BlockReader reader;
    if (!reader.Begin(stream) ||
        !ReadNested(reader, [&](Stream& s) { return ReadRecordAcquisition(setup.acquisition, s); }) ||
        !reader.ReadField(setup.setupCode) || !reader.ReadField(setup.groupsPerBlock) ||
        !reader.ReadField(setup.blockHeaderSize) || !reader.ReadField(setup.setupValue) ||
        !reader.ReadField(setup.startTime))
        return false;
    for (uint32_t& number : setup.channelNumbers) {
        if (!reader.ReadField(number))
            return false;
    }
    for (ChannelSetup& channel : setup.dynamicChannels) {
        if (!ReadNested(reader, [&](Stream& s) { return ReadChannelSetup(channel, s); }))
            return false;
    }
    for (DcChannelSetup& channel : setup.dcChannels) {
        if (!ReadNested(reader, [&](Stream& s) { return ReadDcChannelSetup(channel, s); }))
            return false;
    }
    if (!ReadNested(reader, [&](Stream& s) { return ReadProcessingOptions(setup.processing, s); }))
        return false;
    for (float& factor : setup.channelFactors) {
        if (!reader.ReadField(factor))
            return false;
    }
    return reader.ReadField(setup.factorA) && reader.ReadField(setup.factorB) &&
           reader.ReadField(setup.timeZoneBias) && reader.End();
}

bool WriteRecordChannelSetup(RecordChannelSetup& setup, Stream& stream) {
    // Applied before the size is taken, since it can change the lengths of the channel blocks.
    // Under WriteRecordHeader this is the second application, and the outer length computed there
    // holds only if repeating it changes no length.
    for (ChannelSetup& channel : setup.dynamicChannels)
        ApplyBuiltInSensor(channel);
    BlockWriter writer;
    if (!writer.Begin(stream, RecordChannelSetupSize(setup)) ||
        !WriteRecordAcquisition(setup.acquisition, stream) || !writer.WriteField(setup.setupCode) ||
        !writer.WriteField(setup.groupsPerBlock) || !writer.WriteField(setup.blockHeaderSize) ||
        !writer.WriteField(setup.setupValue) || !writer.WriteField(setup.startTime) ||
        !writer.WriteField(setup.channelNumbers))
        return false;
    for (const ChannelSetup& channel : setup.dynamicChannels) {
        if (!WriteChannelSetup(channel, stream))
            return false;
    }
    for (const DcChannelSetup& channel : setup.dcChannels) {
        if (!WriteDcChannelSetup(channel, stream))
            return false;
    }
    return WriteProcessingOptions(setup.processing, stream) && writer.WriteField(setup.channelFactors) &&
           writer.WriteField(setup.factorA) && writer.WriteField(setup.factorB) &&
           writer.WriteField(setup.timeZoneBias) && writer.End();
}

// ---- header and tail ----

uint32_t RecordHeaderSize(const RecordHeader& header) {
    // The fixed part is 4 + 34 + 2 x 29 = 96 bytes; the channel setup supplies all of the
    // variation.
    return HeaderFixedLength + RecordChannelSetupSize(header.channelSetup);
}

bool ReadRecordHeader(RecordHeader& header, Stream& stream) {
    header = DefaultRecordHeader();
    BlockReader reader;
    return reader.Begin(stream) &&
           ReadNested(reader, [&](Stream& s) { return ReadRecordAcquisition(header.acquisition, s); }) &&
           ReadNested(reader, [&](Stream& s) { return ReadRecordChannelSetup(header.channelSetup, s); }) &&
           ReadNested(reader, [&](Stream& s) { return ReadRecordSpeedInfo(header.speedInfo1, s); }) &&
           ReadNested(reader, [&](Stream& s) { return ReadRecordSpeedInfo(header.speedInfo2, s); }) &&
           reader.End();
}

bool WriteRecordHeader(RecordHeader& header, Stream& stream) {
    // The built-in sensors change the channel blocks' lengths: apply them before the sum.
    for (ChannelSetup& channel : header.channelSetup.dynamicChannels)
        ApplyBuiltInSensor(channel);
    BlockWriter writer;
    // The order of acquisition, channel setup and speed records is the one ReadRecordHeader
    // expects.
    return writer.Begin(stream, RecordHeaderSize(header)) &&
           WriteRecordAcquisition(header.acquisition, stream) &&
           WriteRecordChannelSetup(header.channelSetup, stream) &&
           WriteRecordSpeedInfo(header.speedInfo1, stream) &&
           WriteRecordSpeedInfo(header.speedInfo2, stream) && writer.End();
}

bool ReadRecordTail(RecordTail& tail, Stream& stream) {
    // Clears all 25 flags first. A failure part-way can still leave some set, so
    // ProjectRecorder::Open clears the record again.
    tail = RecordTail{};
    BlockReader reader;
    if (!reader.Begin(stream) || !reader.ReadFlag(tail.tailFlag))
        return false;
    for (uint8_t& flag : tail.tailFlags) {
        if (!reader.ReadFlag(flag))
            return false;
    }
    return reader.End();
}

int32_t ReadRecordHeaderFile(const QString& folder, const QString& name, RecordHeader& header) {
    StreamFile file;
    uint32_t version = 0;
    if (!file.OpenRead(JoinPath(JoinPath(folder, name), QString::fromUtf16(RecorderHeaderFileName))) ||
        !file.Read(&version, 4))
        return file.error;
    // Checked before the block is read: with another version, or a file that does not open, the
    // caller's header keeps its old contents. Once ReadRecordHeader starts, they are gone even if
    // it fails.
    if (version != RecordHeaderVersion)
        return StreamErrorWrongFileKind;
    return ReadRecordHeader(header, file) ? 0 : file.error;
}

int32_t WriteRecordHeaderFile(const QString& folder, const QString& name, RecordHeader& header) {
    StreamFile file;
    const uint32_t version = RecordHeaderVersion;
    // SaveHeader creates the project folder before it comes here. The header is not const because
    // writing it sets the acquisition counts and applies the built-in sensors.
    if (!file.Create(JoinPath(JoinPath(folder, name), QString::fromUtf16(RecorderHeaderFileName))) ||
        !file.Write(&version, 4) || !WriteRecordHeader(header, file))
        return file.error;
    return 0;
}

// ---- derived values ----

uint32_t DynamicChannelCount(const RecordChannelSetup& setup) {
    return CountFlags(setup.acquisition.dynamicEnabled);
}

uint32_t DcChannelCount(const RecordChannelSetup& setup) {
    return CountFlags(setup.acquisition.dcEnabled);
}

uint32_t HasSpeedChannel(const RecordChannelSetup& setup) {
    return setup.acquisition.speedGroupEnabled != 0 ? 1 : 0;
}

bool IsDynamicChannelEnabled(const RecordChannelSetup& setup, uint32_t i) {
    // The range test comes first, so an index of 4 or more gives false without touching the array.
    return i < RecordGroupChannels && setup.acquisition.dynamicEnabled[i] != 0;
}

uint64_t DataBlockSize(const RecordChannelSetup& setup) {
    // A group takes 24 bytes per enabled dynamic channel plus one; DC and speed channels add
    // nothing. With the defaults, one channel and 1024 groups, this is (24 + 1) x 1024 + 16 =
    // 25616 bytes.
    return (uint64_t{DynamicChannelCount(setup)} * 24 + 1) * setup.groupsPerBlock + setup.blockHeaderSize;
}

uint64_t DataBlockDuration(const RecordChannelSetup& setup) {
    if (setup.acquisition.sampleRate == 0)
        return 0;
    const uint32_t samples = setup.groupsPerBlock * 8u;
    // With the defaults, 1024 x 8 = 8192 samples give 8192 x 10000000 / 65536 = 1250000 units, or
    // 0.125 s. Dividing first would give 0 here, and the 64-bit product leaves room for any 32-bit
    // sample count. A fraction of a unit is cut off.
    return uint64_t{samples} * 10000000u / setup.acquisition.sampleRate;
}

uint32_t PreviewPointSize(const RecordChannelSetup& setup) {
    // One dynamic channel, two DC channels and speed give 4 x (2 + 2 + 1) = 20 bytes; with
    // everything off the size is 0, which callers must not divide by.
    return 4 * (DcChannelCount(setup) + 2 * DynamicChannelCount(setup) + HasSpeedChannel(setup));
}

bool IsPreviewLengthValid(const RecordChannelSetup& setup, uint64_t length) {
    const uint32_t point = PreviewPointSize(setup);
    // Zero is tested first because a remainder by 0 is undefined. With 20-byte points a length of
    // 60 is accepted and 50 is not; length 0 passes for every setup.
    return point == 0 ? length == 0 : length % point == 0;
}

} // namespace k220
