#pragma once

#include "core/k220/Stream.h"

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

// The small records of the measurement setups and the online units' lists, the run-time
// attachment of a measurement section, the pair (bump test) record of a measuring point, and the
// marker and level-line lists that the data buffers build for display.
namespace k220 {

// ---- the trailing list of a measurement setup ----
struct MeasSetupListItem {
    uint32_t size = 16;
    uint32_t code = 0;
    uint8_t flag1 = 0, flag2 = 0, flag3 = 0, flag4 = 0, flag5 = 0;
};

struct MeasSetupListTail {
    uint32_t size = 40;
    double tailA = 0.0, tailB = 0.0, tailC = 0.0, tailD = 0.0;
};

struct MeasSetupList {
    uint32_t head = 0; // not stored
    std::vector<MeasSetupListItem> items;
    MeasSetupListTail tail;
};

void InitMeasSetupList(MeasSetupList& list);
// Releases the entries; the tail stays.
void FreeMeasSetupList(MeasSetupList& list);
bool ReadMeasSetupList(MeasSetupList& list, Stream& stream);
bool WriteMeasSetupList(const MeasSetupList& list, Stream& stream);
uint32_t MeasSetupListBlockLength(const MeasSetupList& list);
bool MeasSetupListEquals(const MeasSetupList& a, const MeasSetupList& b);
bool ReadMeasSetupListItem(MeasSetupListItem& item, Stream& stream);
// The count, then the item blocks.
bool WriteMeasSetupListItems(const std::vector<MeasSetupListItem>& items, Stream& stream);
bool ReadMeasSetupListTail(MeasSetupListTail& tail, Stream& stream);

// ---- records of the measurement definition ----
struct AveragingSetup {
    uint32_t size = 20;
    uint32_t averagingType = 0;
    uint32_t averagingParam = 0; // not compared
    float valueA = 0.0f;
    float valueB = 100.0f;
};
static_assert(sizeof(AveragingSetup) == 20);

bool ReadAveragingSetup(AveragingSetup& setup, Stream& stream);
bool WriteAveragingSetup(const AveragingSetup& setup, Stream& stream);
uint32_t AveragingSetupBlockLength();
bool AveragingSetupEquals(const AveragingSetup& a, const AveragingSetup& b);

struct OptionPair {
    uint32_t size = 8;
    uint8_t enabled = 0;
    uint8_t amount = 10;
};

bool ReadOptionPair(OptionPair& pair, Stream& stream);
bool WriteOptionPair(const OptionPair& pair, Stream& stream);
uint32_t OptionPairBlockLength();
bool OptionPairEquals(const OptionPair& a, const OptionPair& b);

// ---- the element of the online units' lists ----
struct NamedEntry {
    uint32_t size = 64;
    uint32_t entryA = 0;
    uint32_t entryB = 0;
    uint32_t entryC = 0;
    uint8_t entryFlag = 0;
    uint32_t entryD = 1;
    uint32_t entryE = 1;
    QString name;
};

void InitNamedEntry(NamedEntry& entry);
void DestroyNamedEntry(NamedEntry& entry);
bool ReadNamedEntry(NamedEntry& entry, Stream& stream);
bool WriteNamedEntry(const NamedEntry& entry, Stream& stream);
uint32_t NamedEntryBlockLength(const NamedEntry& entry);

// ---- the run-time attachment of a measurement section (never stored) ----
struct AttachmentRecord {
    uint8_t attachFlagA = 0;
    uint8_t attachFlagB = 0;
    double attachValue = 50.0;
    uint32_t attachCount = 5;
    double attachFraction = 0.5;
};
static_assert(sizeof(AttachmentRecord) == 32);

void InitAttachmentRecord(AttachmentRecord& record);
bool AttachmentRecordEquals(const AttachmentRecord& a, const AttachmentRecord& b);

// ---- the pair record: the bump test record of a measuring point ----
struct PairRecord {
    uint32_t recordSize = 16;
    uint8_t enabled = 0;
    int32_t first = 25;
    int32_t second = 25;
};
static_assert(sizeof(PairRecord) == 16);

void InitPairRecord(PairRecord& record);
// A block of the two values, then the flag (clamped to 1).
bool ReadPairRecord(PairRecord& record, Stream& stream);
bool WritePairRecord(const PairRecord& record, Stream& stream);
uint32_t GetPairRecordSize();
bool PairRecordsEqual(const PairRecord& a, const PairRecord& b);

using BumpTestRecord = PairRecord;
inline void InitBumpTestRecord(BumpTestRecord& record) {
    InitPairRecord(record);
}
inline bool ReadBumpTestRecord(BumpTestRecord& record, Stream& stream) {
    return ReadPairRecord(record, stream);
}
inline bool WriteBumpTestRecord(const BumpTestRecord& record, Stream& stream) {
    return WritePairRecord(record, stream);
}
inline bool BumpTestRecordEqual(const BumpTestRecord& a, const BumpTestRecord& b) {
    return PairRecordsEqual(a, b);
}

// ---- display lists ----
struct Marker {
    double from = 0.0;
    double to = 0.0;
    double height = 0.0;
    int32_t kind = 0;
    QString label;
    uint8_t shown = 0;
};

struct MarkerList;
void AddMarkerPair(MarkerList& list, const Marker& first, const Marker& second);
void ClearMarkerList(MarkerList& list);

struct MarkerList {
    std::vector<Marker> markers;
    uint8_t visible = 1;
    std::vector<std::pair<int64_t, int64_t>> pairs; // indices into markers

    void AddPair(const Marker& first, const Marker& second) { AddMarkerPair(*this, first, second); }
    void Clear() { ClearMarkerList(*this); }
};

void InitMarkerList(MarkerList& list);
void InitMarkerListWithPairs(MarkerList& list);
Marker MakeMarker(double position, double height, int32_t kind, const QString& label, uint8_t shown);
void AddMarker(MarkerList& list, const Marker& marker);

using FrequencyMarker = Marker;
using FrequencyMarkerList = MarkerList;

struct LevelLine {
    double level = 0.0;
    int32_t kind = 0;
};

struct LevelLineList {
    std::vector<LevelLine> lines;
    uint8_t visible = 1;
};

} // namespace k220
