/*
 * Helpers that search a record index, scan a locked list, translate unit codes, and copy or decode
 * sample blocks and records. The functions keep no state between calls, so results travel only
 * through return values and reference parameters. The searching, converting and copying functions
 * that can return false write their output parameter only on success, so a caller's old value
 * survives a failure. Decoding hands the packed bytes to the form matching the sample type, then
 * reduces what comes back to plain amplitude and flag entries.
 */
#include "model/cells/ModelUtils.h"

#include "core/ProgramTime.h"
#include "core/XmlItemVect.h"
#include "model/tree/SdsInt.h"

#include <QMutexLocker>

#include <cmath>
#include <cstring>
#include <new>

// Takes the first match in index order, not the closest. With a tolerance of 1000 ms, an entry 900
// ms away wins over a later entry 10 ms away. The bound is inclusive and works in both directions.
bool FindRecordNearTime(const DynRecordIndexEntry* headers, uint64_t count, uint64_t time, int32_t& id,
                        uint32_t toleranceMs) {
    if (!headers)
        return false;
    const double target = FileTimeToMs(time);
    for (uint64_t i = 0; i < count; ++i) {
        if (std::fabs(FileTimeToMs(headers[i].Header.Time) - target) <= double(toleranceMs)) {
            id = headers[i].Id;
            return true;
        }
    }
    return false;
}

bool PlaceTimeAmongRecords(const DynRecordIndexEntry* headers, uint64_t count, uint64_t time,
                           int32_t& order) {
    uint64_t later = 0;
    uint64_t earlier = 0;
    const double target = FileTimeToMs(time);
    // A null index skips the loop, leaving both counters at 0 and the order at 1. Records at
    // exactly the target time count on neither side, so one equal and one later record give -1.
    for (uint64_t i = 0; headers && i < count; ++i) {
        const double t = FileTimeToMs(headers[i].Header.Time);
        if (t > target)
            ++later;
        else if (t < target)
            ++earlier;
    }
    if (later == 0)
        order = 1;
    else if (earlier == 0)
        order = -1;
    else
        order = 0;
    return true;
}

bool XmlIntListContains(const XML_ItemVect<SDS_INT>& list, int32_t value) {
    for (int i = 0;; ++i) {
        // The lock is taken anew for each element, so other threads can use the list between
        // steps. The count check and the read share one lock, which keeps the index valid even if
        // the list has shrunk since the last step.
        QMutexLocker guard(&list.GetLock());
        if (i >= list.GetCount())
            return false;
        if (list.GetAt(i)->iVal == value)
            return true;
    }
}

bool DurationToMs(int32_t unitCode, int64_t count, int64_t& ms) {
    // The constant is 64-bit so that the products are too: 30 days is 2592000000 ms, beyond a
    // 32-bit integer. Two weeks come out as 2 * 7 * 86400000 = 1209600000 ms.
    constexpr int64_t kDay = 86400000;
    int64_t factor = 0;
    switch (unitCode) {
    case 1:
        factor = kDay;
        break;
    case 2:
        factor = 7 * kDay;
        break;
    case 3:
        factor = 30 * kDay;
        break;
    case 4:
        factor = 365 * kDay;
        break;
    case 6:
        factor = 3600000;
        break;
    case 7:
        factor = 60000;
        break;
    case 8:
        factor = 1000;
        break;
    // Code 5 has no case either and is refused here.
    default:
        return false;
    }
    ms = count * factor;
    return true;
}

int32_t GetFrequencyAxisUnitCode(const k220::PhysicalUnit& unit) {
    if (k220::UnitsEqual(unit, k220::UnitHz))
        return 1;
    if (k220::UnitsEqual(unit, k220::UnitRpm))
        return 2;
    if (k220::UnitsEqual(unit, k220::UnitCps))
        return 3;
    if (k220::UnitsEqual(unit, k220::UnitCpm))
        return 4;
    if (k220::UnitsEqual(unit, k220::UnitMillisecond))
        return 6;
    // The fallback is an ordinary code, not an error, unlike the 0 of the time axis.
    return 5;
}

int32_t GetTimeAxisUnitCode(const k220::PhysicalUnit& unit) {
    if (k220::UnitsEqual(unit, k220::UnitMillisecond))
        return 1;
    if (k220::UnitsEqual(unit, k220::UnitSecond))
        return 2;
    return 0;
}

QString JoinTextsWithSpace(const TextPairRec& pair) {
    // The space is added even when one text is empty, so "a" and "" give "a" with a trailing
    // space.
    return pair.first + QLatin1Char(' ') + pair.second;
}

bool CopyRecordBlock21(const uint8_t* bytes, uint64_t size, std::unique_ptr<uint8_t[]>& copy) {
    if (size % sizeof(OrderLineSample) != 0 || (size > 0 && !bytes))
        return false;
    // An empty block still allocates one byte, so success yields a non-null pointer. The nothrow
    // form turns an allocation failure into false instead of an exception.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size ? size : 1]);
    if (!block)
        return false;
    if (size)
        std::memcpy(block.get(), bytes, size);
    copy = std::move(block);
    return true;
}

namespace {

template <class Sample>
bool TakeAmplitudes(Zds0Result result, const std::vector<Sample>& samples, std::vector<DynSample>& out) {
    if (result != Zds0Result::Ok)
        return false;
    // The shorter side limits the copy: 3 samples for 5 entries leave the last two as preset, and
    // 3 samples for 2 entries drop the third.
    const size_t n = std::min(samples.size(), out.size());
    for (size_t i = 0; i < n; ++i) {
        if constexpr (std::is_same_v<Sample, DynSample>)
            out[i] = samples[i];
        else
            out[i] = DynSample{samples[i].amplitude, samples[i].flag};
    }
    return true;
}

} // namespace

bool DecodeValueBlock(int32_t sampleType, int32_t count, const uint8_t* bytes, uint64_t size, int32_t extra,
                      std::vector<DynSample>& out) {
    (void)extra; // the packed forms need nothing beyond the block
    if (count < 0 || sampleType < 0 || sampleType > 2)
        return false;
    std::vector<DynSample> entries;
    try {
        entries.assign(size_t(count), DynSample{0.0f, 0});
    } catch (const std::bad_alloc&) {
        return false;
    }
    bool ok = false;
    if (sampleType == 0) {
        std::vector<DynSample> samples;
        // The samples are bound by reference and read only inside the call, after unpacking has
        // filled them, so the evaluation order of the arguments does not matter.
        ok = TakeAmplitudes(UnpackValueBlockForm0(bytes, size_t(size), samples), samples, entries);
    } else if (sampleType == 1) {
        std::vector<PhaseSample> samples;
        ok = TakeAmplitudes(UnpackValueBlockForm1(bytes, size_t(size), samples), samples, entries);
    } else {
        std::vector<SpecTripleSample> samples;
        ok = TakeAmplitudes(UnpackValueBlockForm2(bytes, size_t(size), samples), samples, entries);
    }
    if (!ok)
        return false;
    out = std::move(entries);
    return true;
}

void CopyTreeMarkRecord(TreeMarkRec& target, const TreeMarkRec& source) {
    // Copies field by field, so a field added to the record must be added here as well to be
    // carried over.
    target.Id = source.Id;
    target.Name = source.Name;
    target.Value = source.Value;
    target.Unit = source.Unit;
    target.IdGroup = source.IdGroup;
    target.Source = source.Source;
    target.SourceInfo = source.SourceInfo;
}
