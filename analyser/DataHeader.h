#pragma once

#include "platform/WinTime.h"

#include <cstddef>
#include <cstdint>

namespace k220 {

// The packed header of every record of a data file and of every reference, stored byte for byte.
// Bytes without a field are carried as they stand.
#pragma pack(push, 1)
struct DataHeader {
    int32_t fileNumber;
    FILETIME recordTime;
    FILETIME secondTime;
    int32_t preTriggerCount; // samples of a time record taken before its trigger
    uint8_t averageCount8; // the averages count limited to 255
    uint8_t reserved25[4];
    uint8_t parametersPresent; // the measurement definition follows the header
    uint8_t channel1Present;   // a channel setup follows for the first channel
    uint8_t channel2Present;
    uint8_t reserved32[9];
    double speed; // Hz, the no-value marker when none
    uint8_t reserved49[4];
    uint32_t sampleCount;
    uint32_t dataLength;
    int32_t status;
    float dcLevels[2]; // the channels' DC levels; a time record's channel value is the first
    double recordLevel; // the spectrum's record level
    uint8_t reserved81[5];
    uint8_t layout;
    int32_t averageCount;
    float lineFrequency;
    uint8_t reserved95[4];
    uint32_t elapsedSeconds;
    uint8_t flags; // bit 0: the phase sign of the record
    uint8_t reserved104[23];
    int32_t linear; // 1 linear, 0 dB
};
#pragma pack(pop)

static_assert(sizeof(DataHeader) == 131);
static_assert(offsetof(DataHeader, fileNumber) == 0 && offsetof(DataHeader, recordTime) == 4 &&
              offsetof(DataHeader, secondTime) == 12 && offsetof(DataHeader, preTriggerCount) == 20 &&
              offsetof(DataHeader, averageCount8) == 24 && offsetof(DataHeader, dcLevels) == 65 &&
              offsetof(DataHeader, parametersPresent) == 29 && offsetof(DataHeader, channel1Present) == 30 &&
              offsetof(DataHeader, channel2Present) == 31 && offsetof(DataHeader, speed) == 41 &&
              offsetof(DataHeader, sampleCount) == 53 && offsetof(DataHeader, dataLength) == 57 &&
              offsetof(DataHeader, status) == 61 && offsetof(DataHeader, recordLevel) == 73 &&
              offsetof(DataHeader, layout) == 86 && offsetof(DataHeader, averageCount) == 87 &&
              offsetof(DataHeader, lineFrequency) == 91 && offsetof(DataHeader, elapsedSeconds) == 99 &&
              offsetof(DataHeader, flags) == 103 && offsetof(DataHeader, linear) == 127);

// Every byte 0 but `linear`, which becomes 1.
DataHeader& InitDataHeader(DataHeader& header);
// All 131 bytes.
void CopyDataHeader(DataHeader& target, const DataHeader& source);

// The record header names of the buffers, for this header (the recorder's RecordHeader has
// its own).
inline void InitRecordHeader(DataHeader& header) {
    InitDataHeader(header);
}
inline void CopyRecordHeader(DataHeader& target, const DataHeader& source) {
    CopyDataHeader(target, source);
}

// Bit 0 of the flag byte: the sign convention of the record's phases.
bool GetPhaseSignFlag(const DataHeader& header);

} // namespace k220
