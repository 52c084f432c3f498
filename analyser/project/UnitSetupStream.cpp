/*
 * Converts a unit setup to and from its stream form: a version number, one header chunk with the
 * counts, settings, block record, three lists and title, then a chunk per channel and per
 * measurement. Chunks nest, and a writer has to state a chunk's length before its content, so each
 * size function must count exactly what its write function puts out. The chunk readers set their
 * target to defaults, fill it in stored order and turn a short read into a broken-block error.
 * ReadT516Setup, WriteUnitSetup and LoadT516Setup return an error number or 0; the chunk routines
 * beneath them return a bool.
 */
#include "analyser/project/UnitSetupStream.h"

#include "platform/CodePage.h"

#include <cstring>

namespace k220 {

namespace {

// The 4-byte length, 19 bytes for the seven fields ahead of the byte array, and its 200 bytes: 4 +
// 19 + 200 = 223.
constexpr uint32_t BlockRecordLength = 223;
// Everything in a loop chunk but the text, whose size WideTextSize adds; a field added to
// WriteT516Loop has to be counted here too.
constexpr uint32_t LoopFixedLength = 61;
// bytesA, bytesB, byteC and bytesD: 4 + 4 + 1 + 32 = 41.
constexpr uint32_t ChannelTrailingBytes = 41;
// Length, the three numbers, the four flags, the 32 bytes and the two single flags.
constexpr uint32_t HeaderFixedLength = 54;
// Length, the name's count is counted by WideTextSize, the three values.
constexpr uint32_t ConditionTailFixedLength = 24;
// The outer length and the inner chunk's fixed part.
constexpr uint32_t ConditionFixedLength = 4 + ConditionTailFixedLength;
// A chunk takes at least its 4-byte length.
constexpr uint32_t MinChunkSize = 4;

// A short read inside a chunk is a broken chunk, not the end of the data.
bool Fail(Stream& stream) {
    // Other error numbers pass unchanged, so a more specific cause still reaches the caller. The
    // result is false in every case, which lets readers return it directly.
    if (stream.error == StreamErrorEndOfData)
        stream.error = StreamErrorBlockBroken;
    return false;
}

bool Finish(bool ok, Stream& stream) {
    return ok || Fail(stream);
}

// The error number of a failed read; a failure that left none is a broken chunk.
int32_t ErrorOf(Stream& stream) {
    return stream.error != 0 ? stream.error : StreamErrorBlockBroken;
}

T516Condition MakeDefaultCondition() {
    T516Condition item;
    InitMeasurementNode(item.setup); // a static measurement (data type 1) kept without data
    item.setup.codePage = platform::GetAnsiCodePage();
    return item;
}

uint32_t ChannelChunkLength(const T516Channel& channel) {
    // The 4 is the chunk's own length field: a section of 100 bytes gives 100 + 4 + 41 = 145.
    return MeasSetupSection1Size(channel.section) + 4 + ChannelTrailingBytes;
}

uint32_t MeasurementChunkLength(const T516Measurement& measurement) {
    // The setup is wrapped in a further chunk that adds only its 4-byte length.
    return static_cast<uint32_t>(MeasSetupSize(measurement.setup)) + 4;
}

// The 41 trailing bytes of a channel group in stream order.
void TrailingBytes(const T516Channel& channel, uint8_t (&out)[ChannelTrailingBytes]) {
    // The pieces start at offsets 0, 4, 8 and 9 and end at 41; SetTrailingBytes must use the same
    // offsets.
    std::memcpy(out, channel.bytesA, 4);
    std::memcpy(out + 4, channel.bytesB, 4);
    out[8] = channel.byteC;
    std::memcpy(out + 9, channel.bytesD, 32);
}

void SetTrailingBytes(T516Channel& channel, const uint8_t (&in)[ChannelTrailingBytes]) {
    std::memcpy(channel.bytesA, in, 4);
    std::memcpy(channel.bytesB, in + 4, 4);
    channel.byteC = in[8];
    std::memcpy(channel.bytesD, in + 9, 32);
}

// A list: the count under the field rule, then each element from its default, read while the
// chunk lasts.
template <typename T, typename Init, typename Read>
bool ReadList(BlockReader& reader, std::vector<T>& list, Init init, Read read) {
    list.clear();
    // Stays 0 if ReadCount succeeds without setting it, which then gives an empty list.
    uint32_t count = 0;
    if (!reader.ReadCount(count, MinChunkSize))
        return false;
    list.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        T element;
        init(element);
        if (!reader.ReadNestedRecord([&](Stream& s) { return read(element, s); }))
            return false;
        // Added only once fully read, so after a failure the list holds the elements before the
        // bad one.
        list.push_back(std::move(element));
    }
    return true;
}

template <typename T, typename Write>
bool WriteList(Stream& stream, const std::vector<T>& list, Write write) {
    // The count is written even for an empty list; these are the 4 bytes per list in
    // GetUnitSetupHeaderSize.
    const uint32_t count = static_cast<uint32_t>(list.size());
    if (!stream.Write(&count, 4))
        return false;
    for (const T& element : list) {
        if (!write(element, stream))
            return false;
    }
    return true;
}

} // namespace

// ---- the block record ----

T516SetupBlock& InitBlockRecord(T516SetupBlock& record) {
    record = T516SetupBlock{};
    return record;
}

uint32_t GetBlockRecordSize() {
    return BlockRecordLength;
}

bool ReadBlockRecord(T516SetupBlock& record, Stream& stream) {
    InitBlockRecord(record);
    BlockReader reader;
    bool ok = reader.Begin(stream) && reader.ReadField(record.value1) && reader.ReadField(record.value2) &&
              reader.ReadField(record.byte1) && reader.ReadField(record.value3) &&
              reader.ReadField(record.byte2) && reader.ReadField(record.byte3) &&
              reader.ReadField(record.byteCount);
    // Always the 200 bytes, whatever the count field says.
    for (uint32_t i = 0; ok && i < BlockRecordByteCount; ++i)
        ok = reader.ReadField(record.bytes[i]);
    return Finish(ok && reader.End(), stream);
}

bool WriteBlockRecord(T516SetupBlock& record, Stream& stream) {
    // The reader takes the full byte array regardless of this field, so the writer sets it to the
    // array's fixed length; this changes the caller's record.
    record.byteCount = static_cast<int32_t>(BlockRecordByteCount);
    BlockWriter writer;
    return writer.Begin(stream, BlockRecordLength) && writer.WriteField(record.value1) &&
           writer.WriteField(record.value2) && writer.WriteField(record.byte1) &&
           writer.WriteField(record.value3) && writer.WriteField(record.byte2) &&
           writer.WriteField(record.byte3) && writer.WriteField(record.byteCount) &&
           writer.WriteField(record.bytes) && writer.End();
}

// ---- loops ----

T516Loop& InitT516Loop(T516Loop& loop) {
    loop = T516Loop{};
    return loop;
}

void DestroyT516Loop(T516Loop& loop) {
    loop.text = QString();
}

uint32_t T516LoopStreamSize(const T516Loop& loop) {
    return LoopFixedLength + WideTextSize(loop.text);
}

bool ReadT516Loop(T516Loop& loop, Stream& stream) {
    InitT516Loop(loop);
    BlockReader reader;
    bool ok = reader.Begin(stream) && reader.ReadFlag(loop.flag) && reader.ReadField(loop.number) &&
              reader.ReadField(loop.value);
    // Once ok is false the remaining reads are skipped, so the values after the failure keep their
    // defaults.
    for (double& value : loop.values)
        ok = ok && reader.ReadField(value);
    return Finish(ok && reader.ReadWideText(loop.text) && reader.End(), stream);
}

bool WriteT516Loop(const T516Loop& loop, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, T516LoopStreamSize(loop)) && writer.WriteField(loop.flag) &&
           writer.WriteField(loop.number) && writer.WriteField(loop.value) &&
           writer.WriteField(loop.values) && writer.WriteWideText(loop.text) && writer.End();
}

// ---- the named measurement item ----

const T516Condition& DefaultNamedMeasurementItem() {
    // Built on the first call and kept, so the code page is the one the system reported then, and
    // items initialised later take the same one.
    static const T516Condition item = MakeDefaultCondition();
    return item;
}

T516Condition& InitNamedMeasurementItem(T516Condition& item) {
    return CopyT516Condition(item, DefaultNamedMeasurementItem());
}

T516Condition& CopyT516Condition(T516Condition& target, const T516Condition& source) {
    if (&target == &source)
        return target;
    // value1 and value2 travel with a copy but are not in the stream form; an item that was just
    // read has the default ones.
    target.value1 = source.value1;
    CopyMeasSetup(target.setup, source.setup);
    target.value2 = source.value2;
    target.name = source.name;
    target.value3 = source.value3;
    target.value4 = source.value4;
    target.value5 = source.value5;
    return target;
}

void DestroyT516Condition(T516Condition& item) {
    // Releases the setup and the name; the plain values stay, so initialise the item before using
    // it again.
    FreeMeasSetup(item.setup);
    item.name = QString();
}

uint32_t GetNamedMeasurementItemSize(const T516Condition& item) {
    // The setup, the name and 28 fixed bytes: 4 for the outer length and 24 for the inner chunk's
    // own length and three values.
    return static_cast<uint32_t>(MeasSetupSize(item.setup)) + WideTextSize(item.name) + ConditionFixedLength;
}

bool ReadNamedMeasurementTail(T516Condition& item, Stream& stream) {
    const T516Condition& defaults = DefaultNamedMeasurementItem();
    // The tail can be read on its own, so it sets its four fields to the defaults itself instead
    // of relying on ReadNamedMeasurementItem.
    item.name = defaults.name;
    item.value3 = defaults.value3;
    item.value4 = defaults.value4;
    item.value5 = defaults.value5;
    BlockReader reader;
    return Finish(reader.Begin(stream) && reader.ReadWideText(item.name) && reader.ReadField(item.value3) &&
                      reader.ReadField(item.value4) && reader.ReadField(item.value5) && reader.End(),
                  stream);
}

bool ReadNamedMeasurementItem(T516Condition& item, Stream& stream) {
    InitNamedMeasurementItem(item);
    BlockReader reader;
    // The outer chunk holds two nested ones in this order: the measurement setup, then the tail
    // with the name and values.
    return Finish(reader.Begin(stream) &&
                      reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSetup(item.setup, s); }) &&
                      reader.ReadNestedRecord([&](Stream& s) { return ReadNamedMeasurementTail(item, s); }) &&
                      reader.End(),
                  stream);
}

bool WriteNamedMeasurementItem(const T516Condition& item, Stream& stream) {
    BlockWriter writer;
    BlockWriter inner;
    // Both writers share the stream: the inner chunk opens after the setup and has to end before
    // the outer one does, since its bytes count towards the outer length.
    return writer.Begin(stream, GetNamedMeasurementItemSize(item)) && WriteMeasSetup(item.setup, stream) &&
           inner.Begin(stream, WideTextSize(item.name) + ConditionTailFixedLength) &&
           inner.WriteWideText(item.name) && inner.WriteField(item.value3) && inner.WriteField(item.value4) &&
           inner.WriteField(item.value5) && inner.End() && writer.End();
}

// ---- channel groups and measurements ----

T516Channel& InitT516Channel(T516Channel& channel) {
    // slot is held in memory only; ReadT516Channel leaves it at this 0.
    channel.slot = 0;
    InitMeasSetupSection1(channel.section);
    std::memset(channel.bytesA, 0, sizeof channel.bytesA);
    std::memset(channel.bytesB, 0, sizeof channel.bytesB);
    channel.byteC = 0;
    std::memset(channel.bytesD, 0, sizeof channel.bytesD);
    return channel;
}

T516Channel& CopyT516Channel(T516Channel& target, const T516Channel& source) {
    if (&target == &source)
        return target;
    target.slot = source.slot;
    CopyMeasSetupSection1(target.section, source.section);
    std::memcpy(target.bytesA, source.bytesA, sizeof target.bytesA);
    std::memcpy(target.bytesB, source.bytesB, sizeof target.bytesB);
    target.byteC = source.byteC;
    std::memcpy(target.bytesD, source.bytesD, sizeof target.bytesD);
    return target;
}

void DestroyT516Channel(T516Channel& channel) {
    FreeMeasSetupSection1(channel.section);
}

bool ReadT516Channel(T516Channel& channel, Stream& stream) {
    InitT516Channel(channel);
    BlockReader reader;
    if (!reader.Begin(stream) ||
        !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSetupSection1(channel.section, s); }))
        return Fail(stream);
    uint8_t trailing[ChannelTrailingBytes];
    // Preloaded from the initialised channel, so a byte that ReadField leaves alone keeps its
    // default.
    TrailingBytes(channel, trailing);
    for (uint8_t& byte : trailing) {
        if (!reader.ReadField(byte))
            return Fail(stream);
    }
    SetTrailingBytes(channel, trailing);
    return Finish(reader.End(), stream);
}

bool WriteT516Channel(const T516Channel& channel, Stream& stream) {
    uint8_t trailing[ChannelTrailingBytes];
    TrailingBytes(channel, trailing);
    BlockWriter writer;
    // The section writes itself between the length and the trailing bytes, the order
    // ReadT516Channel expects.
    if (!writer.Begin(stream, ChannelChunkLength(channel)) ||
        !WriteMeasSetupSection1(channel.section, stream))
        return false;
    for (const uint8_t byte : trailing) {
        if (!writer.WriteField(byte))
            return false;
    }
    return writer.End();
}

// ---- the setup ----

const T516Setup& DefaultT516Setup() {
    static const T516Setup setup;
    return setup;
}

T516Setup& InitT516Setup(T516Setup& setup) {
    setup = DefaultT516Setup();
    return setup;
}

void ClearT516Setup(T516Setup& setup) {
    setup.channelCount = 0;
    setup.measurementCount = 0;
    // Swapping with an empty vector gives the memory back, where clear would keep the capacity.
    // The relays, loops, conditions and title are not touched.
    std::vector<T516Channel>().swap(setup.channels);
    std::vector<T516Measurement>().swap(setup.measurements);
}

void ResizeT516Setup(T516Setup& setup, uint32_t channels, uint32_t measurements) {
    // Clearing first means resize builds every element anew, with nothing left from the old
    // contents.
    ClearT516Setup(setup);
    setup.channelCount = channels;
    setup.measurementCount = measurements;
    setup.channels.resize(channels);
    setup.measurements.resize(measurements);
}

void DestroyT516Setup(T516Setup& setup) {
    // Goes beyond ClearT516Setup to the lists and title; the flags, settings and block record
    // still hold their values.
    ClearT516Setup(setup);
    std::vector<T516Relay>().swap(setup.relays);
    std::vector<T516Loop>().swap(setup.loops);
    std::vector<T516Condition>().swap(setup.conditions);
    setup.title = QString();
}

void GetChannelGroup(const T516Setup& setup, size_t i, T516Channel& out) {
    // An index past the end leaves out unchanged, with no report, so the caller has to check the
    // range.
    if (i < setup.channels.size())
        CopyT516Channel(out, setup.channels[i]);
}

void GetMeasurementRecord(const T516Setup& setup, size_t i, T516Measurement& out) {
    if (i >= setup.measurements.size())
        return;
    out.slot = setup.measurements[i].slot;
    CopyMeasSetup(out.setup, setup.measurements[i].setup);
}

uint32_t GetUnitSetupHeaderSize(const T516Setup& setup) {
    // Must match WriteUnitSetupHeader field for field. The 3 * 4 are the list counts, so with
    // empty lists the size is 54 + 223 + 12 = 289 plus the title; the channel and measurement
    // chunks that follow are not included.
    uint32_t length = HeaderFixedLength + BlockRecordLength + 3 * 4 + WideTextSize(setup.title);
    for (const T516Relay& relay : setup.relays)
        length += NamedEntryBlockLength(relay);
    for (const T516Loop& loop : setup.loops)
        length += T516LoopStreamSize(loop);
    for (const T516Condition& condition : setup.conditions)
        length += GetNamedMeasurementItemSize(condition);
    return length;
}

bool WriteUnitSetupHeader(const T516Setup& setup, Stream& stream) {
    // WriteBlockRecord sets the byte count in the record it is given, so it gets a copy of the
    // const setup's block.
    T516SetupBlock block = setup.block;
    BlockWriter writer;
    return writer.Begin(stream, GetUnitSetupHeaderSize(setup)) && writer.WriteField(setup.channelCount) &&
           writer.WriteField(setup.measurementCount) && writer.WriteField(setup.setting) &&
           writer.WriteField(setup.flags) && writer.WriteField(setup.settings) &&
           WriteBlockRecord(block, stream) && WriteList(stream, setup.relays, WriteNamedEntry) &&
           WriteList(stream, setup.loops, WriteT516Loop) &&
           WriteList(stream, setup.conditions, WriteNamedMeasurementItem) && writer.WriteField(setup.flag) &&
           writer.WriteWideText(setup.title) && writer.WriteField(setup.lastFlag) && writer.End();
}

int32_t WriteUnitSetup(T516Setup& setup, Stream& stream) {
    const uint32_t version = UnitSetupVersion;
    if (!stream.Write(&version, 4))
        return stream.error;
    // The reader learns from these counts how many chunks follow the header, so they are taken
    // from the vectors and not from earlier values.
    setup.channelCount = static_cast<uint32_t>(setup.channels.size());
    setup.measurementCount = static_cast<uint32_t>(setup.measurements.size());
    if (!WriteUnitSetupHeader(setup, stream))
        return stream.error;
    for (const T516Channel& channel : setup.channels) {
        if (!WriteT516Channel(channel, stream))
            return stream.error;
    }
    for (const T516Measurement& measurement : setup.measurements) {
        BlockWriter writer;
        if (!writer.Begin(stream, MeasurementChunkLength(measurement)) ||
            !WriteMeasSetup(measurement.setup, stream) || !writer.End())
            return stream.error;
    }
    return 0;
}

bool ReadT516RelayList(BlockReader& reader, std::vector<T516Relay>& relays) {
    return ReadList(reader, relays, InitNamedEntry, ReadT516Relay);
}

bool ReadT516LoopList(BlockReader& reader, std::vector<T516Loop>& loops) {
    return ReadList(reader, loops, InitT516Loop, ReadT516Loop);
}

bool ReadT516ConditionList(BlockReader& reader, std::vector<T516Condition>& conditions) {
    return ReadList(reader, conditions, InitNamedMeasurementItem, ReadNamedMeasurementItem);
}

bool ReadT516SetupHeader(T516Setup& setup, Stream& stream) {
    const T516Setup& defaults = DefaultT516Setup();
    // The reset covers the header's fields but not the channels and measurements, whose sizes may
    // disagree with the counts until ReadT516Setup resizes them.
    setup.slot = 0;
    setup.channelCount = defaults.channelCount;
    setup.measurementCount = defaults.measurementCount;
    setup.setting = defaults.setting;
    std::memcpy(setup.flags, defaults.flags, sizeof setup.flags);
    std::memcpy(setup.settings, defaults.settings, sizeof setup.settings);
    setup.block = defaults.block;
    setup.relays = defaults.relays;
    setup.loops = defaults.loops;
    setup.conditions.clear();
    setup.flag = defaults.flag;
    setup.title = defaults.title;
    setup.lastFlag = defaults.lastFlag;

    BlockReader reader;
    bool ok = reader.Begin(stream) && reader.ReadField(setup.channelCount) &&
              reader.ReadField(setup.measurementCount) && reader.ReadField(setup.setting);
    for (uint8_t& flag : setup.flags)
        ok = ok && reader.ReadFlag(flag);
    for (uint8_t& byte : setup.settings)
        ok = ok && reader.ReadField(byte);
    ok = ok && reader.ReadNestedRecord([&](Stream& s) { return ReadT516SetupBlock(setup.block, s); }) &&
         ReadT516RelayList(reader, setup.relays) && ReadT516LoopList(reader, setup.loops) &&
         ReadT516ConditionList(reader, setup.conditions) && reader.ReadFlag(setup.flag) &&
         reader.ReadWideText(setup.title) && reader.ReadFlag(setup.lastFlag) && reader.End();
    return Finish(ok, stream);
}

int32_t ReadT516Setup(T516Setup& setup, Stream& stream) {
    uint32_t version = 0;
    if (!stream.Read(&version, 4))
        return ErrorOf(stream);
    // Returned without touching the setup or stream.error, so only the return value tells of the
    // wrong version.
    if (version != UnitSetupVersion)
        return StreamErrorWrongFileKind;
    if (!ReadT516SetupHeader(setup, stream))
        return ErrorOf(stream);
    // Every record is a chunk of at least 4 bytes: counts the stream cannot hold are refused
    // before anything is allocated for them.
    const int64_t position = stream.Tell();
    if (position < 0)
        return ErrorOf(stream);
    const int64_t left = stream.GetLength() - position;
    // Added in 64 bits, as two counts of 0x80000000 would wrap to 0 in 32. For 3 channels and 5
    // measurements at least 8 * 4 = 32 bytes must be left.
    if ((int64_t{setup.channelCount} + int64_t{setup.measurementCount}) * MinChunkSize > left) {
        stream.error = StreamErrorBlockBroken;
        return ErrorOf(stream);
    }
    std::vector<T516Channel>().swap(setup.channels);
    setup.channels.resize(setup.channelCount);
    for (T516Channel& channel : setup.channels) {
        if (!ReadT516Channel(channel, stream))
            return ErrorOf(stream);
    }
    // The elements are newly built because InitMeasSetup below resets only the setup and not the
    // slot.
    std::vector<T516Measurement>().swap(setup.measurements);
    setup.measurements.resize(setup.measurementCount);
    for (T516Measurement& measurement : setup.measurements) {
        InitMeasSetup(measurement.setup);
        BlockReader reader;
        if (!reader.Begin(stream) ||
            !reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSetup(measurement.setup, s); }) ||
            !reader.End()) {
            // Fail is called for its effect on stream.error; ErrorOf then returns the number it
            // leaves.
            Fail(stream);
            return ErrorOf(stream);
        }
    }
    return 0;
}

int32_t LoadT516Setup(T516Setup& setup, const QString& path) {
    ClearT516Setup(setup);
    StreamFile file;
    int32_t result = file.OpenRead(path) ? ReadT516Setup(setup, file) : file.error;
    file.Close();
    // A failed load drops the channels and measurements read so far; header fields such as the
    // title keep what was read.
    if (result != 0)
        ClearT516Setup(setup);
    return result;
}

} // namespace k220
