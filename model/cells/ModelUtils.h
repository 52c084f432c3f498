#pragma once

#include "core/k220/PhysicalUnit.h"
#include "database/DbRecords.h"
#include "model/cells/PackedSamples.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class SDS_INT;
template <class T> class XML_ItemVect;

// Small stateless operations the tree and cell model share with the windows and instruments.

// The id of the first index entry whose time lies within the tolerance of the time (FILETIME
// ticks); false when none does.
bool FindRecordNearTime(const DynRecordIndexEntry* headers, uint64_t count, uint64_t time, int32_t& id,
                        uint32_t toleranceMs);
// 1 when no stored record is later than the time (also for none), -1 when some are later and
// none earlier, 0 when there are both. Always true.
bool PlaceTimeAmongRecords(const DynRecordIndexEntry* headers, uint64_t count, uint64_t time, int32_t& order);

// The integer list holds an element with the value; each element is read under the list's lock.
bool XmlIntListContains(const XML_ItemVect<SDS_INT>& list, int32_t value);

template <class T> void ClearOwnedObjectVector(std::vector<T*>& list) {
    for (T* object : list)
        delete object;
    list.clear();
}
// One entry of a list of named owned objects.
template <class T> struct NamedObjectRec {
    int32_t id = 0;
    QString text;
    T* object = nullptr; // owned
};
template <class T> void ClearNamedObjectVector(std::vector<NamedObjectRec<T>>& list) {
    for (NamedObjectRec<T>& entry : list) {
        delete entry.object;
        entry.object = nullptr;
    }
    for (NamedObjectRec<T>& entry : list)
        entry.text.clear();
    list.clear();
}

// Unit codes: 1 days, 2 weeks, 3 months (30 days), 4 years (365 days), 6 hours, 7 minutes,
// 8 seconds; any other code is refused and leaves ms untouched.
bool DurationToMs(int32_t unitCode, int64_t count, int64_t& ms);

// 1 Hz, 2 RPM, 3 CPS, 4 CPM, 6 millisecond, 5 any other unit.
int32_t GetFrequencyAxisUnitCode(const k220::PhysicalUnit& unit);
// 1 millisecond, 2 second, 0 otherwise.
int32_t GetTimeAxisUnitCode(const k220::PhysicalUnit& unit);

struct TextPairRec {
    QString first;
    QString second;
};
QString JoinTextsWithSpace(const TextPairRec& pair);

// A copy of a block of order-analysis lines (21 bytes each); false for another size.
bool CopyRecordBlock21(const uint8_t* bytes, uint64_t size, std::unique_ptr<uint8_t[]>& copy);

// Decodes a packed value block of sample type 0, 1 or 2 into `count` entries of amplitude
// and flag (zeros where the block holds fewer); false for another type or a damaged block.
bool DecodeValueBlock(int32_t sampleType, int32_t count, const uint8_t* bytes, uint64_t size, int32_t extra,
                      std::vector<DynSample>& out);

void CopyTreeMarkRecord(TreeMarkRec& target, const TreeMarkRec& source);
