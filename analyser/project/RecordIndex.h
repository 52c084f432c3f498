#pragma once

#include "analyser/ChannelSetup.h"
#include "analyser/DataHeader.h"
#include "analyser/MeasDefinition.h"
#include "core/k220/Stream.h"

#include <cstdint>
#include <vector>

// The index of a data file that grows by one record per run: each record is the 131-byte data
// header, the parameters and channel setups when they changed since the record before, and its
// data. Each buffer keeps its own index and uses it from one thread at a time.
namespace k220 {

struct RecordIndexEntry {
    RecordIndexEntry() { InitDataHeader(header); }

    int64_t recordOffset = 0; // the record's header
    DataHeader header;
    MeasDefinition parameters; // in force for the record
    std::vector<ChannelSetup> channelSetups;
    std::vector<DcChannelSetup> dcChannelSetups;
    int64_t dataOffset = 0;     // the data, for the kinds whose data stays in the file
    std::vector<double> values; // the data of the value-list kinds
    uint8_t dataByte = 0;       // the data of the single-byte kind
};

struct RecordIndex {
    std::vector<RecordIndexEntry> entries;
};

using RecordEntry = RecordIndexEntry;
using RecordList = RecordIndex;

void ClearRecordIndex(RecordIndex& index);
void CopyRecordEntry(RecordIndexEntry& target, const RecordIndexEntry& source);
void FreeRecordEntry(RecordIndexEntry& entry);

// The channel setups a record of these parameters carries: the definition's channel count, 0
// above 2, and none for the types 6, 18 and 26.
int32_t RecordChannelCount(const MeasParams& parameters);

// Rebuilds the index from the stream's position to its end, starting from copies of the caller's
// parameters and channel setups. False at the first inconsistent or unreadable record (the
// entries before it stay); a truncated last record, its data included, ends the scan with true.
bool ScanRecordFile(RecordIndex& index, Stream& stream, const MeasParams& parameters,
                    const std::vector<ChannelSetup>& channelSetups,
                    const std::vector<DcChannelSetup>& dcChannelSetups, int32_t fileNumber);
inline bool ReadRecordIndex(RecordIndex& index, Stream& stream, const MeasParams& parameters,
                            const std::vector<ChannelSetup>& channelSetups,
                            const std::vector<DcChannelSetup>& dcChannelSetups, int32_t fileNumber) {
    return ScanRecordFile(index, stream, parameters, channelSetups, dcChannelSetups, fileNumber);
}

// Writes a record's header (its value count byte and present flags set here) and the parameters
// and channel setups that differ from the previous entry's (all of them without one). The bytes
// written, 0 on failure.
int64_t WriteRecordHead(Stream& stream, DataHeader& header, const MeasParams& parameters,
                        const std::vector<ChannelSetup>& channelSetups,
                        const std::vector<DcChannelSetup>& dcChannelSetups, const RecordIndexEntry* previous);

} // namespace k220
