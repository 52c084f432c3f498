/*
 * Resets, stores, loads and compares small setup records, and builds the marker lists for display.
 * A stored record is one block: a 4-byte length that counts itself, then the fields in a fixed
 * order. Readers put the record back to its defaults before they open the block, and writers
 * announce the full length before the first field, so a change to a stored field has to reach
 * reader, writer and length together. The marker functions work in memory only.
 */
#include "analyser/SmallRecords.h"

#include "analyser/ValueFunctions.h"
#include "core/k220/BlockFrame.h"

namespace k220 {

namespace {

// 4 bytes of length, 4 of code and five one-byte flags. The struct's own size member is not
// written.
constexpr uint32_t ListItemBlockLength = 13;
// The length and four doubles: 4 + 4 * 8 = 36.
constexpr uint32_t ListTailBlockLength = 36;

bool WriteListItem(const MeasSetupListItem& item, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, ListItemBlockLength) && writer.WriteField(item.code) &&
           writer.WriteField(item.flag1) && writer.WriteField(item.flag2) && writer.WriteField(item.flag3) &&
           writer.WriteField(item.flag4) && writer.WriteField(item.flag5) && writer.End();
}

bool WriteListTail(const MeasSetupListTail& tail, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, ListTailBlockLength) && writer.WriteField(tail.tailA) &&
           writer.WriteField(tail.tailB) && writer.WriteField(tail.tailC) && writer.WriteField(tail.tailD) &&
           writer.End();
}

bool ItemsEqual(const MeasSetupListItem& a, const MeasSetupListItem& b) {
    return a.code == b.code && a.flag1 == b.flag1 && a.flag2 == b.flag2 && a.flag3 == b.flag3 &&
           a.flag4 == b.flag4 && a.flag5 == b.flag5;
}

} // namespace

// ---- MeasSetupList ----

void InitMeasSetupList(MeasSetupList& list) {
    list = MeasSetupList{};
}

// Unlike InitMeasSetupList, this also keeps head as it is.
void FreeMeasSetupList(MeasSetupList& list) {
    list.items = {};
}

// 44 is the list's own length (4), the item count (4) and the tail block (36). Two items give 44 +
// 13 * 2 = 70.
uint32_t MeasSetupListBlockLength(const MeasSetupList& list) {
    return 44 + ListItemBlockLength * static_cast<uint32_t>(list.items.size());
}

bool ReadMeasSetupListItem(MeasSetupListItem& item, Stream& stream) {
    item = MeasSetupListItem{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(item.code) && reader.ReadFlag(item.flag1) &&
           reader.ReadFlag(item.flag2) && reader.ReadFlag(item.flag3) && reader.ReadFlag(item.flag4) &&
           reader.ReadFlag(item.flag5) && reader.End();
}

bool ReadMeasSetupListTail(MeasSetupListTail& tail, Stream& stream) {
    tail = MeasSetupListTail{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(tail.tailA) && reader.ReadField(tail.tailB) &&
           reader.ReadField(tail.tailC) && reader.ReadField(tail.tailD) && reader.End();
}

// Takes the parts in the order WriteMeasSetupList puts them out. A failure does not roll back: the
// list keeps the items read so far, so the result has to be checked before the list is used.
bool ReadMeasSetupList(MeasSetupList& list, Stream& stream) {
    InitMeasSetupList(list);
    BlockReader reader;
    uint32_t count = 0;
    // Each item takes at least its 4-byte block length.
    if (!reader.Begin(stream) || !reader.ReadCount(count, 4))
        return false;
    list.items.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        // Declared inside the loop so that no value of the previous item carries over.
        MeasSetupListItem item;
        if (!reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSetupListItem(item, s); }))
            return false;
        list.items.push_back(item); // items beyond the block's end keep the item defaults
    }
    return reader.ReadNestedRecord([&](Stream& s) { return ReadMeasSetupListTail(list.tail, s); }) &&
           reader.End();
}

// Writes no length of its own, so the output has to sit inside the list's block. An empty vector
// gives just a zero count.
bool WriteMeasSetupListItems(const std::vector<MeasSetupListItem>& items, Stream& stream) {
    const uint32_t count = static_cast<uint32_t>(items.size());
    if (!stream.Write(&count, 4))
        return false;
    for (const MeasSetupListItem& item : items) {
        if (!WriteListItem(item, stream))
            return false;
    }
    return true;
}

bool WriteMeasSetupList(const MeasSetupList& list, Stream& stream) {
    BlockWriter writer;
    // The items and the tail go to the stream directly, past this writer, but their bytes still
    // belong to the length given to Begin.
    return writer.Begin(stream, MeasSetupListBlockLength(list)) &&
           WriteMeasSetupListItems(list.items, stream) && WriteListTail(list.tail, stream) && writer.End();
}

// Items are compared position by position, so their order matters. head and the size members are
// left out.
bool MeasSetupListEquals(const MeasSetupList& a, const MeasSetupList& b) {
    if (a.items.size() != b.items.size())
        return false;
    for (size_t i = 0; i < a.items.size(); ++i) {
        if (!ItemsEqual(a.items[i], b.items[i]))
            return false;
    }
    return DoublesEqual(a.tail.tailA, b.tail.tailA) && DoublesEqual(a.tail.tailB, b.tail.tailB) &&
           DoublesEqual(a.tail.tailC, b.tail.tailC) && DoublesEqual(a.tail.tailD, b.tail.tailD);
}

// ---- AveragingSetup, OptionPair ----

bool ReadAveragingSetup(AveragingSetup& setup, Stream& stream) {
    setup = AveragingSetup{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(setup.averagingType) &&
           reader.ReadField(setup.averagingParam) && reader.ReadField(setup.valueA) &&
           reader.ReadField(setup.valueB) && reader.End();
}

bool WriteAveragingSetup(const AveragingSetup& setup, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, AveragingSetupBlockLength()) && writer.WriteField(setup.averagingType) &&
           writer.WriteField(setup.averagingParam) && writer.WriteField(setup.valueA) &&
           writer.WriteField(setup.valueB) && writer.End();
}

// The length and four 4-byte fields. The unstored size member is not part of this sum.
uint32_t AveragingSetupBlockLength() {
    return 20;
}

// Setups that differ only in averagingParam are equal. The floats are compared exactly, so a NaN
// makes a setup unequal even to itself.
bool AveragingSetupEquals(const AveragingSetup& a, const AveragingSetup& b) {
    return a.averagingType == b.averagingType && a.valueA == b.valueA && a.valueB == b.valueB;
}

bool ReadOptionPair(OptionPair& pair, Stream& stream) {
    pair = OptionPair{};
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadFlag(pair.enabled) && reader.ReadField(pair.amount) &&
           reader.End();
}

bool WriteOptionPair(const OptionPair& pair, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, OptionPairBlockLength()) && writer.WriteField(pair.enabled) &&
           writer.WriteField(pair.amount) && writer.End();
}

// 4 + 1 + 1: the length and two single bytes, less than the 8 bytes of the struct.
uint32_t OptionPairBlockLength() {
    return 6;
}

bool OptionPairEquals(const OptionPair& a, const OptionPair& b) {
    return a.enabled == b.enabled && a.amount == b.amount;
}

// ---- NamedEntry ----

void InitNamedEntry(NamedEntry& entry) {
    entry = NamedEntry{};
}

// Drops only the text; the numbers and the flag keep their values.
void DestroyNamedEntry(NamedEntry& entry) {
    entry.name = QString();
}

bool ReadNamedEntry(NamedEntry& entry, Stream& stream) {
    InitNamedEntry(entry);
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(entry.entryA) && reader.ReadField(entry.entryB) &&
           reader.ReadField(entry.entryC) && reader.ReadFlag(entry.entryFlag) &&
           reader.ReadField(entry.entryD) && reader.ReadField(entry.entryE) &&
           reader.ReadWideText(entry.name) && reader.End();
}

bool WriteNamedEntry(const NamedEntry& entry, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, NamedEntryBlockLength(entry)) && writer.WriteField(entry.entryA) &&
           writer.WriteField(entry.entryB) && writer.WriteField(entry.entryC) &&
           writer.WriteField(entry.entryFlag) && writer.WriteField(entry.entryD) &&
           writer.WriteField(entry.entryE) && writer.WriteWideText(entry.name) && writer.End();
}

// 25 is the length (4), entryA to entryE (5 * 4) and entryFlag (1). WideTextSize has to match what
// WriteWideText puts out for the same name, or the announced length would be off.
uint32_t NamedEntryBlockLength(const NamedEntry& entry) {
    return 25 + WideTextSize(entry.name);
}

// ---- AttachmentRecord ----

void InitAttachmentRecord(AttachmentRecord& record) {
    record = AttachmentRecord{};
}

bool AttachmentRecordEquals(const AttachmentRecord& a, const AttachmentRecord& b) {
    return a.attachFlagA == b.attachFlagA && a.attachFlagB == b.attachFlagB &&
           DoublesEqual(a.attachValue, b.attachValue) && a.attachCount == b.attachCount &&
           DoublesEqual(a.attachFraction, b.attachFraction);
}

// ---- PairRecord ----

void InitPairRecord(PairRecord& record) {
    record = PairRecord{};
}

bool ReadPairRecord(PairRecord& record, Stream& stream) {
    InitPairRecord(record);
    BlockReader reader;
    return reader.Begin(stream) && reader.ReadField(record.first) && reader.ReadField(record.second) &&
           reader.ReadFlag(record.enabled) && reader.End();
}

// The flag goes last in the block although it stands before both values in the struct, so the
// fields are written one by one.
bool WritePairRecord(const PairRecord& record, Stream& stream) {
    BlockWriter writer;
    return writer.Begin(stream, GetPairRecordSize()) && writer.WriteField(record.first) &&
           writer.WriteField(record.second) && writer.WriteField(record.enabled) && writer.End();
}

// 4 + 4 + 4 + 1: the length, the two values and the flag.
uint32_t GetPairRecordSize() {
    return 13;
}

bool PairRecordsEqual(const PairRecord& a, const PairRecord& b) {
    return a.first == b.first && a.second == b.second && a.enabled == b.enabled;
}

// ---- markers ----

void InitMarkerList(MarkerList& list) {
    list = MarkerList{};
}

// Gives the same result as InitMarkerList, since a default MarkerList already has empty pairs.
void InitMarkerListWithPairs(MarkerList& list) {
    list = MarkerList{};
}

// from and to get the same position, so the marker covers a single point.
Marker MakeMarker(double position, double height, int32_t kind, const QString& label, uint8_t shown) {
    Marker m;
    m.from = position;
    m.to = position;
    m.height = height;
    m.kind = kind;
    m.label = label;
    m.shown = shown;
    return m;
}

void AddMarker(MarkerList& list, const Marker& marker) {
    list.markers.push_back(marker);
}

void AddMarkerPair(MarkerList& list, const Marker& first, const Marker& second) {
    list.markers.push_back(first);
    list.markers.push_back(second);
    // Counted after both insertions, so the last two indices belong to this pair. With three
    // markers already present, count is 5 and the pair is (3, 4).
    const int64_t count = static_cast<int64_t>(list.markers.size());
    list.pairs.emplace_back(count - 2, count - 1);
}

// Both vectors are emptied together because pairs holds indices into markers. visible keeps its
// value, while InitMarkerList sets it back to 1.
void ClearMarkerList(MarkerList& list) {
    list.markers.clear();
    list.pairs.clear();
}

} // namespace k220
