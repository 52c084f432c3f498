#pragma once

#include "analyser/MeasSetup.h"
#include "analyser/MeasSetupSection1.h"
#include "analyser/SmallRecords.h"
#include "core/k220/BlockFrame.h"
#include "core/k220/Stream.h"

#include <QString>

#include <cstdint>
#include <vector>

// The setup stream of a T516 online unit: the version word 1, a header chunk (settings, the
// unit-parameter block, relays, current loops, conditions, a title), one chunk per channel
// group and one per measurement. One set of records serves the writer and the reader.
namespace k220 {

inline constexpr uint32_t UnitSetupVersion = 1;
inline constexpr uint32_t BlockRecordByteCount = 200;

// The 223-byte unit-parameter block.
struct T516SetupBlock {
    uint32_t slot = 0; // not stored
    int32_t value1 = -1;
    int32_t value2 = 0;
    uint8_t byte1 = 0;
    int32_t value3 = 0;
    uint8_t byte2 = 0;
    uint8_t byte3 = 0;
    int32_t byteCount = static_cast<int32_t>(BlockRecordByteCount); // written as 200 whatever it holds
    uint8_t bytes[BlockRecordByteCount] = {};
};
using BlockRecord = T516SetupBlock;

// The 93-byte current loop item.
struct T516Loop {
    uint32_t slot = 0; // not stored
    uint8_t flag = 0;
    int32_t number = 0; // the loop's index
    int32_t value = 0;
    double values[6] = {0.0, 32.0, 4.0, 20.0, 3.5, 24.0};
    QString text;
};
using ChannelItem = T516Loop;

// The 64-byte relay item.
using T516Relay = NamedEntry;
inline bool ReadT516Relay(T516Relay& relay, Stream& stream) {
    return ReadNamedEntry(relay, stream);
}

// The named measurement item: a measurement setup with a name and three values.
struct T516Condition {
    uint32_t value1 = 0; // not stored
    MeasSetup setup;
    uint32_t value2 = 0; // not stored
    QString name;
    double value3 = 0.0;
    int32_t value4 = 0;
    double value5 = 1.7976931348623157e308; // no value
};
using NamedMeasurementItem = T516Condition;

// A channel group: a measuring point section and 41 trailing bytes.
struct T516Channel {
    uint32_t slot = 0; // not stored
    MeasSetupSection1 section;
    uint8_t bytesA[4] = {};
    uint8_t bytesB[4] = {};
    uint8_t byteC = 0;
    uint8_t bytesD[32] = {};
};
using ChannelGroupRecord = T516Channel;

struct T516Measurement {
    uint32_t slot = 0; // not stored
    MeasSetup setup;
};
using MeasurementRecord = T516Measurement;

struct T516Setup {
    uint32_t slot = 0; // not stored
    uint32_t channelCount = 0;
    uint32_t measurementCount = 0;
    uint32_t setting = 0;
    uint8_t flags[4] = {1, 0, 0, 0};
    uint8_t settings[32] = {};
    T516SetupBlock block;
    std::vector<T516Relay> relays;
    std::vector<T516Loop> loops;
    std::vector<T516Condition> conditions;
    uint8_t flag = 0;
    QString title; // the database title
    uint8_t lastFlag = 0;
    std::vector<T516Channel> channels;
    std::vector<T516Measurement> measurements;
};
using UnitSetup = T516Setup;

// ---- the block record ----
T516SetupBlock& InitBlockRecord(T516SetupBlock& record);
bool ReadBlockRecord(T516SetupBlock& record, Stream& stream);
// Sets the byte count to 200 first.
bool WriteBlockRecord(T516SetupBlock& record, Stream& stream);
uint32_t GetBlockRecordSize();
inline bool ReadT516SetupBlock(T516SetupBlock& record, Stream& stream) {
    return ReadBlockRecord(record, stream);
}

// ---- loops ----
T516Loop& InitT516Loop(T516Loop& loop);
void DestroyT516Loop(T516Loop& loop);
bool ReadT516Loop(T516Loop& loop, Stream& stream);
bool WriteT516Loop(const T516Loop& loop, Stream& stream);
// 61 + the text's stored size.
uint32_t T516LoopStreamSize(const T516Loop& loop);

// ---- the named measurement item (conditions) ----
// The library's default: a static measurement node in the ANSI code page, with an empty name.
const T516Condition& DefaultNamedMeasurementItem();
T516Condition& InitNamedMeasurementItem(T516Condition& item);
bool ReadNamedMeasurementItem(T516Condition& item, Stream& stream);
// The inner chunk: name and the three values.
bool ReadNamedMeasurementTail(T516Condition& item, Stream& stream);
bool WriteNamedMeasurementItem(const T516Condition& item, Stream& stream);
uint32_t GetNamedMeasurementItemSize(const T516Condition& item);
inline bool ReadT516Condition(T516Condition& item, Stream& stream) {
    return ReadNamedMeasurementItem(item, stream);
}
T516Condition& CopyT516Condition(T516Condition& target, const T516Condition& source);
void DestroyT516Condition(T516Condition& item);

// ---- channel groups and measurements ----
T516Channel& InitT516Channel(T516Channel& channel);
bool ReadT516Channel(T516Channel& channel, Stream& stream);
bool WriteT516Channel(const T516Channel& channel, Stream& stream);
T516Channel& CopyT516Channel(T516Channel& target, const T516Channel& source);
inline T516Channel& AssignT516Channel(T516Channel& target, const T516Channel& source) {
    return CopyT516Channel(target, source);
}
void DestroyT516Channel(T516Channel& channel);

// ---- the setup ----
// The default setup built at start-up.
const T516Setup& DefaultT516Setup();
T516Setup& InitT516Setup(T516Setup& setup);
inline T516Setup& InitT516SetupDefaults(T516Setup& setup) {
    return InitT516Setup(setup);
}
// Counts 0 and no channel or measurement records.
void ClearT516Setup(T516Setup& setup);
// Clears, then sets both counts and that many default records.
void ResizeT516Setup(T516Setup& setup, uint32_t channels, uint32_t measurements);
void DestroyT516Setup(T516Setup& setup);
// Deep copies of record i; nothing happens for an i out of range.
void GetChannelGroup(const T516Setup& setup, size_t i, T516Channel& out);
void GetMeasurementRecord(const T516Setup& setup, size_t i, T516Measurement& out);

// The header chunk's length.
uint32_t GetUnitSetupHeaderSize(const T516Setup& setup);
bool WriteUnitSetupHeader(const T516Setup& setup, Stream& stream);
// The whole stream; sets both counts from the lists first. 0 or the stream's error number.
int32_t WriteUnitSetup(T516Setup& setup, Stream& stream);
inline int32_t WriteT516Setup(T516Setup& setup, Stream& stream) {
    return WriteUnitSetup(setup, stream);
}

// The header fields from the defaults, then the header chunk.
bool ReadT516SetupHeader(T516Setup& setup, Stream& stream);
bool ReadT516RelayList(BlockReader& reader, std::vector<T516Relay>& relays);
bool ReadT516LoopList(BlockReader& reader, std::vector<T516Loop>& loops);
bool ReadT516ConditionList(BlockReader& reader, std::vector<T516Condition>& conditions);
// 0, 3 for a version other than 1, or the stream's error number (2 inside a chunk is 20).
int32_t ReadT516Setup(T516Setup& setup, Stream& stream);
// As ReadT516Setup from a file (26 when it cannot be opened); a failure leaves no channel or
// measurement records.
int32_t LoadT516Setup(T516Setup& setup, const QString& path);

} // namespace k220
