/*
 * Indexes a file of records and writes the head that starts a record. A record can leave out
 * parameters and channel setups that have not changed, so the scan carries the last ones read
 * forward and gives each entry the set in force. WriteRecordHead makes the matching choice by
 * comparing with the previous record. The scan runs in file order, accepts a cut-off last record,
 * and at the end sorts the entries if their times do not strictly increase.
 */
#include "analyser/project/RecordIndex.h"

#include <algorithm>
#include <cstring>

namespace k220 {

namespace {

uint64_t Ticks(const FILETIME& t) {
    return (static_cast<uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

FILETIME FromTicks(uint64_t ticks) {
    FILETIME t;
    t.dwLowDateTime = static_cast<uint32_t>(ticks);
    t.dwHighDateTime = static_cast<uint32_t>(ticks >> 32);
    return t;
}

constexpr int32_t SingleByteType = 18;

// The record's data reaches past the end of the file: a truncated last record.
bool DataFits(Stream& stream, uint64_t bytes) {
    const int64_t position = stream.Tell();
    const int64_t length = stream.GetLength();
    // The position is tested first so that the subtraction cannot go negative and turn into a huge
    // unsigned number. At position 900 of 1000, 100 bytes fit and 101 do not.
    return position >= 0 && position <= length && bytes <= static_cast<uint64_t>(length - position);
}

// False has two meanings: with truncated set, the file ends before the data does, which Scan takes
// as a normal end; without it, the stream failed and so does the scan.
bool ReadRecord(RecordIndexEntry& entry, Stream& in, bool& truncated) {
    const uint32_t dataLength = entry.header.dataLength;
    const uint32_t valueCount = MeasParamsValueCount(entry.parameters);
    const bool singleByte = GetEffectiveDataType(entry.parameters) == SingleByteType;
    // The users of an entry take its declared length: all of it lies in the file, also for the
    // single byte's kind, which reads one byte of it.
    if (!DataFits(in, singleByte ? std::max<uint32_t>(dataLength, 1) : dataLength)) {
        truncated = true;
        return false;
    }
    // Every record notes where its data lies: a density record over a value type keeps its
    // histogram there, read by offset, besides the values read here.
    entry.dataOffset = in.Tell();
    if (entry.dataOffset < 0)
        return false;
    if (valueCount > 0) {
        // Only whole 8-byte values within the declared length are read. With 5 values expected and
        // 28 bytes declared, 3 are read, the last two stay 0.0 and the 4 spare bytes are skipped.
        const uint32_t stored = std::min(valueCount, dataLength / 8);
        entry.values.assign(valueCount, 0.0);
        if (stored > 0 && !in.Read(entry.values.data(), stored * 8))
            return false;
        return in.Skip(static_cast<int64_t>(dataLength) - static_cast<int64_t>(stored) * 8);
    }
    if (singleByte)
        return in.Read(&entry.dataByte, 1);
    return in.Skip(dataLength);
}

// Grows the entries for the records the rest of the stream holds, at the size of the last
// record, so that a long file moves its entries a few times only.
void ReserveForRest(std::vector<RecordIndexEntry>& entries, Stream& in) {
    if (entries.size() < entries.capacity() || entries.empty())
        return;
    const int64_t position = in.Tell();
    const int64_t length = in.GetLength();
    const int64_t last = position - entries.back().recordOffset;
    if (last <= 0 || length <= position)
        return;
    // If the last record took 1000 bytes and 100000 remain, this gives 100 + 16 = 116. The cap of
    // 1048576 keeps a tiny last record from causing a huge reservation, while the half of the
    // current size below keeps the growth geometric.
    const int64_t rest = std::min<int64_t>((length - position) / last + 16, 1 << 20);
    entries.reserve(entries.size() + std::max<size_t>(static_cast<size_t>(rest), entries.size() / 2));
}

bool Scan(RecordIndex& index, Stream& in, const MeasParams& callerParameters,
          const std::vector<ChannelSetup>& channelSetups, const std::vector<DcChannelSetup>& dcChannelSetups,
          int32_t fileNumber) {
    // Shared by the entries until a record brings new ones; reading those copies first.
    SharedValue<MeasParams> parameters(callerParameters);
    SharedList<ChannelSetup> channels(channelSetups);
    SharedList<DcChannelSetup> dcChannels(dcChannelSetups);
    bool unsorted = false;
    int64_t recordOffset = 0;
    bool result = true;

    std::vector<RecordIndexEntry>& entries = index.entries;
    for (;;) {
        // A partial header at the end: the scan is complete.
        if (!DataFits(in, sizeof(DataHeader)))
            break;
        ReserveForRest(entries, in);
        // Filled in place; taken back when the record does not read.
        RecordIndexEntry& entry = entries.emplace_back();
        entry.recordOffset = recordOffset;
        if (!in.Read(&entry.header, sizeof(DataHeader))) {
            result = false;
            break;
        }
        DataHeader& header = entry.header;
        // The 8-bit count acts as a lower limit: 0 beside 10 becomes 10, while 300 beside 255, the
        // value WriteRecordHead stores for it, stays 300.
        if (static_cast<uint32_t>(header.averageCount) < header.averageCount8)
            header.averageCount = header.averageCount8;
        if (header.fileNumber != fileNumber) {
            result = false;
            break;
        }
        if (header.parametersPresent && (!ReadMeasParams(parameters.Edit(), in) ||
                                         parameters->DataType() != callerParameters.DataType())) {
            result = false;
            break;
        }
        // Worked out after the parameters are read, since a new set can change the result. The
        // count is at most 2, which keeps i inside present.
        const int32_t count = RecordChannelCount(parameters);
        const bool dc = ReadsDcChannel(parameters);
        const uint8_t present[2] = {header.channel1Present, header.channel2Present};
        bool ok = true;
        for (int32_t i = 0; ok && i < count; ++i) {
            // An absent setup leaves the one carried over from an earlier record or from the
            // caller in force.
            if (!present[i])
                continue;
            if (dc) {
                std::vector<DcChannelSetup>& list = dcChannels.Edit();
                if (list.size() <= static_cast<size_t>(i))
                    list.resize(static_cast<size_t>(i) + 1);
                ok = ReadDcChannelSetup(list[static_cast<size_t>(i)], in);
            } else {
                std::vector<ChannelSetup>& list = channels.Edit();
                if (list.size() <= static_cast<size_t>(i))
                    list.resize(static_cast<size_t>(i) + 1);
                ok = ReadChannelSetup(list[static_cast<size_t>(i)], in);
            }
        }
        if (!ok) {
            result = false;
            break;
        }
        // Has to be set before ReadRecord, which takes the value count and the data type from it.
        entry.parameters = parameters;
        bool truncated = false;
        if (!ReadRecord(entry, in, truncated)) {
            entries.pop_back();
            // A stream error returns at once, because the pop_back after the loop would remove a
            // second, good entry. A truncated record leaves result true, so the entries before it
            // are still sorted.
            if (!truncated)
                return false;
            break;
        }
        const int64_t next = in.Tell();
        if (next < 0) {
            result = false;
            break;
        }
        // Equal times count as unsorted too, so that the pass after the sort can separate them.
        if (entries.size() > 1 &&
            Ticks(header.recordTime) <= Ticks(entries[entries.size() - 2].header.recordTime))
            unsorted = true;
        entry.channelSetups = channels;
        entry.dcChannelSetups = dcChannels;
        recordOffset = next;
    }
    if (!result) {
        // Drops just the record that failed; the ones before it stay in the index, in file order,
        // although the scan reports failure.
        entries.pop_back();
        return false;
    }
    if (unsorted) {
        std::stable_sort(entries.begin(), entries.end(),
                         [](const RecordIndexEntry& a, const RecordIndexEntry& b) {
                             return Ticks(a.header.recordTime) < Ticks(b.header.recordTime);
                         });
        // Equal times keep their file order and are pushed apart by one tick: 100, 100, 101
        // becomes 100, 101, 102. An entry's time can thus differ from the one in the file, while
        // its offsets still point to its place there.
        for (size_t i = 1; i < entries.size(); ++i) {
            const uint64_t before = Ticks(entries[i - 1].header.recordTime);
            if (Ticks(entries[i].header.recordTime) <= before)
                entries[i].header.recordTime = FromTicks(before + 1);
        }
    }
    return true;
}

} // namespace

void ClearRecordIndex(RecordIndex& index) {
    index.entries.clear();
}

void CopyRecordEntry(RecordIndexEntry& target, const RecordIndexEntry& source) {
    target = source;
}

void FreeRecordEntry(RecordIndexEntry& entry) {
    entry = RecordIndexEntry();
}

int32_t RecordChannelCount(const MeasParams& parameters) {
    const int32_t type = GetEffectiveDataType(parameters);
    if (type == 6 || type == SingleByteType || type == 26)
        return 0;
    const int32_t count = GetSetupChannelCount(parameters);
    // The record header has presence flags for two channels, so a larger count is treated as none.
    // Scan and WriteRecordHead both use this function and so agree on which setups can follow.
    return count > 2 ? 0 : count;
}

bool ScanRecordFile(RecordIndex& index, Stream& stream, const MeasParams& parameters,
                    const std::vector<ChannelSetup>& channelSetups,
                    const std::vector<DcChannelSetup>& dcChannelSetups, int32_t fileNumber,
                    ReadBuffer* wholeFile) {
    ClearRecordIndex(index);
    StreamReadAhead in(stream);
    const bool result =
        in.error == 0 && Scan(index, in, parameters, channelSetups, dcChannelSetups, fileNumber);
    in.Finish();
    if (wholeFile)
        in.TakeWhole(*wholeFile);
    return result;
}

// Writes what precedes the data and returns its byte count, or 0 on failure, when part of it may
// already be in the stream. The previous entry must describe the record directly before this one
// in the file, since the scan carries over whatever is left out here; null writes everything. The
// header is changed, and fields not set here, such as dataLength, must be filled in beforehand.
int64_t WriteRecordHead(Stream& stream, DataHeader& header, const MeasParams& parameters,
                        const std::vector<ChannelSetup>& channelSetups,
                        const std::vector<DcChannelSetup>& dcChannelSetups,
                        const RecordIndexEntry* previous) {
    header.averageCount8 =
        static_cast<uint8_t>(std::min<uint32_t>(static_cast<uint32_t>(header.averageCount), 255));
    const int32_t count = RecordChannelCount(parameters);
    const bool dc = ReadsDcChannel(parameters);
    const ChannelSetup defaultChannel;
    const DcChannelSetup defaultDcChannel;
    const auto channel = [&](const std::vector<ChannelSetup>& list, size_t i) -> const ChannelSetup& {
        return i < list.size() ? list[i] : defaultChannel;
    };
    const auto dcChannel = [&](const std::vector<DcChannelSetup>& list, size_t i) -> const DcChannelSetup& {
        return i < list.size() ? list[i] : defaultDcChannel;
    };

    uint8_t present[2] = {0, 0};
    if (previous) {
        header.parametersPresent = MeasParamsEqual(parameters, previous->parameters) ? 0 : 1;
        for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
            // A channel for which the previous entry holds no setup counts as changed and is
            // written.
            const bool same =
                dc ? (i < previous->dcChannelSetups.size() &&
                      DcChannelSetupEquals(dcChannel(dcChannelSetups, i), previous->dcChannelSetups[i]))
                   : (i < previous->channelSetups.size() &&
                      ChannelSetupEquals(channel(channelSetups, i), previous->channelSetups[i]));
            present[i] = same ? 0 : 1;
        }
    } else {
        header.parametersPresent = 1;
        present[0] = count >= 1 ? 1 : 0;
        present[1] = count == 2 ? 1 : 0;
    }
    // Set before the header is written, since the scan relies on these flags to know which blocks
    // follow.
    header.channel1Present = present[0];
    header.channel2Present = present[1];

    int64_t written = sizeof(DataHeader);
    if (!stream.Write(&header, sizeof(DataHeader)))
        return 0;
    if (header.parametersPresent) {
        if (!WriteMeasParams(parameters, stream))
            return 0;
        written += MeasParamsBlockSize();
    }
    for (size_t i = 0; i < 2; ++i) {
        if (!present[i])
            continue;
        if (dc) {
            const DcChannelSetup& setup = dcChannel(dcChannelSetups, i);
            if (!WriteDcChannelSetup(setup, stream))
                return 0;
            written += DcChannelSetupBlockLength(setup);
        } else {
            const ChannelSetup& setup = channel(channelSetups, i);
            if (!WriteChannelSetup(setup, stream))
                return 0;
            written += ChannelSetupBlockLength(setup);
        }
    }
    return written;
}

} // namespace k220
