#pragma once

#include "analyser/ChannelSetup.h"
#include "analyser/DataHeader.h"
#include "analyser/MeasDefinition.h"
#include "core/k220/Stream.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The index of a data file that grows by one record per run: each record is the 131-byte data
// header, the parameters and channel setups when they changed since the record before, and its
// data. Each buffer keeps its own index and uses it from one thread at a time.
namespace k220 {

// A value that consecutive entries share while it stays the same, as a long file repeats its
// parameters and channel setups for every record: reads see the value, a change copies it first
// when another entry holds it, so changing one entry never changes another.
template <typename T> class SharedValue {
public:
    SharedValue() = default;
    SharedValue(const T& value) : held(std::make_shared<T>(value)) {}
    SharedValue& operator=(const T& value) {
        held = std::make_shared<T>(value);
        return *this;
    }

    const T& get() const { return held ? *held : Empty(); }
    operator const T&() const { return get(); }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }

    // The value to change, this entry's own.
    T& Edit() {
        if (!held || held.use_count() > 1)
            held = std::make_shared<T>(get());
        return *held;
    }
    // Whether two holders share one value (no comparison of the values).
    bool SharesWith(const SharedValue& other) const { return held == other.held; }

private:
    static const T& Empty() {
        static const T empty{};
        return empty;
    }
    std::shared_ptr<T> held; // changed only through Edit, which makes it this holder's own
};

// A shared list, read like the vector it holds.
template <typename T> class SharedList : public SharedValue<std::vector<T>> {
public:
    using SharedValue<std::vector<T>>::SharedValue;
    using SharedValue<std::vector<T>>::operator=;
    using const_iterator = typename std::vector<T>::const_iterator;

    size_t size() const { return this->get().size(); }
    bool empty() const { return this->get().empty(); }
    const T& operator[](size_t i) const { return this->get()[i]; }
    const T& at(size_t i) const { return this->get().at(i); }
    const_iterator begin() const { return this->get().begin(); }
    const_iterator end() const { return this->get().end(); }
};

struct RecordIndexEntry {
    RecordIndexEntry() { InitDataHeader(header); }

    int64_t recordOffset = 0; // the record's header
    DataHeader header;
    SharedValue<MeasDefinition> parameters; // in force for the record
    SharedList<ChannelSetup> channelSetups;
    SharedList<DcChannelSetup> dcChannelSetups;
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
// With wholeFile, a stream short enough to be read in one piece from its start leaves its bytes
// there (otherwise it is emptied).
bool ScanRecordFile(RecordIndex& index, Stream& stream, const MeasParams& parameters,
                    const std::vector<ChannelSetup>& channelSetups,
                    const std::vector<DcChannelSetup>& dcChannelSetups, int32_t fileNumber,
                    ReadBuffer* wholeFile = nullptr);
inline bool ReadRecordIndex(RecordIndex& index, Stream& stream, const MeasParams& parameters,
                            const std::vector<ChannelSetup>& channelSetups,
                            const std::vector<DcChannelSetup>& dcChannelSetups, int32_t fileNumber,
                            ReadBuffer* wholeFile = nullptr) {
    return ScanRecordFile(index, stream, parameters, channelSetups, dcChannelSetups, fileNumber, wholeFile);
}

// Writes a record's header (its value count byte and present flags set here) and the parameters
// and channel setups that differ from the previous entry's (all of them without one). The bytes
// written, 0 on failure.
int64_t WriteRecordHead(Stream& stream, DataHeader& header, const MeasParams& parameters,
                        const std::vector<ChannelSetup>& channelSetups,
                        const std::vector<DcChannelSetup>& dcChannelSetups, const RecordIndexEntry* previous);

} // namespace k220
