#pragma once

#include "analyser/ChannelSetup.h"
#include "core/k220/Stream.h"
#include "platform/WinTime.h"

#include <QString>

#include <cstdint>

// The header of a recorder project (a raw multi-channel recording): the acquisition summary,
// the complete channel setup and two speed records, stored behind the version word 5 in the
// project's "header" file and in the database's "Header" column. Also the tail flags and the
// layout values of the data file and the preview blob.
namespace k220 {

inline constexpr uint32_t RecordHeaderVersion = 5;
inline constexpr int RecordGroupChannels = 4;
inline constexpr int RecordTailFlagCount = 24;

struct RecordAcquisition {
    uint32_t sampleRate = 65536;
    uint8_t acquisitionFlag = 1;
    uint32_t dynamicChannelCount = 4;
    uint32_t dcChannelCount = 4;
    uint32_t speedChannelCount = 1;
    uint8_t dynamicEnabled[RecordGroupChannels] = {1, 0, 0, 0};
    uint8_t dcEnabled[RecordGroupChannels] = {0, 0, 0, 0};
    uint8_t speedGroupEnabled = 0;
    uint32_t acquisitionValue = 0;
};

struct RecordChannelSetup {
    RecordAcquisition acquisition; // lays out the data file and the preview
    uint32_t setupCode = 2;
    uint32_t groupsPerBlock = 1024; // 8-sample groups in one data block
    uint32_t blockHeaderSize = 16;
    uint32_t setupValue = 0;
    FILETIME startTime{}; // local time
    uint32_t channelNumbers[RecordGroupChannels] = {0, 1, 2, 3};
    ChannelSetup dynamicChannels[RecordGroupChannels];
    DcChannelSetup dcChannels[RecordGroupChannels];
    ProcessingOptions processing;
    float channelFactors[RecordGroupChannels] = {1.0f, 1.0f, 1.0f, 1.0f};
    float factorA = 1.0f;
    float factorB = 1.0f;
    int32_t timeZoneBias = 0;
};

struct RecordSpeedInfo {
    float speedHz = 0.0f;
    uint32_t code1 = 0;
    float factor = 1.0f;
    uint8_t flag = 0;
    float value2 = 0.0f;
    uint32_t code2 = 0;
    uint32_t code3 = 0;
};

struct RecordHeader {
    RecordAcquisition acquisition;
    RecordChannelSetup channelSetup;
    RecordSpeedInfo speedInfo1;
    RecordSpeedInfo speedInfo2;
};

struct RecordTail {
    uint8_t tailFlag = 0;
    uint8_t tailFlags[RecordTailFlagCount] = {};
};

// The static defaults, built before any reader runs; the channel setup's start time is the
// program's start time.
const RecordChannelSetup& DefaultRecordChannelSetup();
const RecordHeader& DefaultRecordHeader();

RecordAcquisition& InitRecordAcquisition(RecordAcquisition& acquisition);
// A new setup starts at the current local time.
RecordChannelSetup& InitRecordChannelSetup(RecordChannelSetup& setup);
RecordSpeedInfo& InitRecordSpeedInfo(RecordSpeedInfo& info);
// The acquisition defaults with the speed group enabled, the static default channel setup.
RecordHeader& InitRecordHeader(RecordHeader& header);

bool ReadRecordAcquisition(RecordAcquisition& acquisition, Stream& stream);
// Stores the counts 4, 4 and 1, in the record too.
bool WriteRecordAcquisition(RecordAcquisition& acquisition, Stream& stream);
uint32_t RecordAcquisitionSize();
bool ReadRecordChannelSetup(RecordChannelSetup& setup, Stream& stream);
// Applies the built-in sensors of the dynamic channels first.
bool WriteRecordChannelSetup(RecordChannelSetup& setup, Stream& stream);
uint32_t RecordChannelSetupSize(const RecordChannelSetup& setup);
bool ReadRecordSpeedInfo(RecordSpeedInfo& info, Stream& stream);
bool WriteRecordSpeedInfo(const RecordSpeedInfo& info, Stream& stream);
uint32_t RecordSpeedInfoSize();
bool ReadRecordHeader(RecordHeader& header, Stream& stream);
bool WriteRecordHeader(RecordHeader& header, Stream& stream);
uint32_t RecordHeaderSize(const RecordHeader& header);
bool ReadRecordTail(RecordTail& tail, Stream& stream);

inline bool ReadRecorderHeader(RecordHeader& header, Stream& stream) {
    return ReadRecordHeader(header, stream);
}

bool RecordAcquisitionEqual(const RecordAcquisition& a, const RecordAcquisition& b);
// The floats compare as floats: a NaN never equals.
bool RecordSpeedInfoEqual(const RecordSpeedInfo& a, const RecordSpeedInfo& b);

// The project's "header" file below JoinPath (folder, name): version 5 and the header block.
int32_t ReadRecordHeaderFile(const QString& folder, const QString& name, RecordHeader& header);
int32_t WriteRecordHeaderFile(const QString& folder, const QString& name, RecordHeader& header);

// ---- values derived from a channel setup (from its own acquisition) ----
uint32_t DynamicChannelCount(const RecordChannelSetup& setup);
uint32_t DcChannelCount(const RecordChannelSetup& setup);
uint32_t HasSpeedChannel(const RecordChannelSetup& setup);
bool IsDynamicChannelEnabled(const RecordChannelSetup& setup, uint32_t i);
// Bytes of one data block, in 64 bits so that damaged counts cannot wrap.
uint64_t DataBlockSize(const RecordChannelSetup& setup);
// 100-ns units; 0 at sample rate 0. groupsPerBlock x 8 is a 32-bit product.
uint64_t DataBlockDuration(const RecordChannelSetup& setup);
// Bytes of one preview point: 4 x (DC count + 2 x dynamic count + speed flag).
uint32_t PreviewPointSize(const RecordChannelSetup& setup);
// A preview blob is whole points; with no channel enabled only the empty blob.
bool IsPreviewLengthValid(const RecordChannelSetup& setup, uint64_t length);

} // namespace k220
