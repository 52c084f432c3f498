// The record index, header updates, stores and loads of a dynamic cell.
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/RecordIndexSort.h"

#include <cfloat>
#include <cstring>
#include <new>

namespace {

// Values forms: every field not given is 0.
DynRecordHeader ValuesHeader(uint64_t time, int32_t count, double step, double speed) {
    DynRecordHeader h{};
    h.Time = time;
    h.ItemCount = count;
    h.DataStep = step;
    h.Speed = speed;
    return h;
}

} // namespace

// Takes the size of the index when that is current and otherwise lets the database count, so
// asking for the number does not load the index. The count starts from 0, so that a cell with no
// database leaves no old value behind.
bool CDataCellDynamic::GetDataCount(uint64_t& count) {
    count = 0;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (IsDataIndexCurrent()) {
        count = m_RecordIndex.size();
        return true;
    }
    I_Db* db = GetDb();
    return db && db->CountCellData(this, count);
}

// Hands out a copy of the index, so that the caller can walk it after the lock is released while
// other calls change or reload the cell's own one. A cell with no records returns true with a null
// array and a count of 0, so callers must go by the count and not by the pointer.
bool CDataCellDynamic::GetRecordIndex(std::unique_ptr<DynRecordIndexEntry[]>& entries, uint64_t& count,
                                      I_InfoWnd* progress, double from, double to) {
    entries.reset();
    count = 0;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    // The range and the progress window reach only this load. An index that is already current is
    // copied whole, whatever from and to say; the callers here that want all records pass 0 and 0.
    if (!IsDataIndexCurrent() && !LoadDataIndex(progress, from, to))
        return false;
    if (m_RecordIndex.empty())
        return true;
    // The nothrow form turns a lack of memory into a plain false, with the outputs still empty
    // from the reset above.
    std::unique_ptr<DynRecordIndexEntry[]> copy(new (std::nothrow) DynRecordIndexEntry[m_RecordIndex.size()]);
    if (!copy)
        return false;
    uint64_t n = 0;
    for (const auto& [id, e] : m_RecordIndex) {
        (void)id;
        copy[n++] = e;
    }
    // Both outputs are set only when the copy is complete, so that a failure cannot leave a count
    // without its array.
    entries = std::move(copy);
    count = n;
    return true;
}

// Sorts the caller's copy in place; the cell's own index keeps its order. With no records the sort
// gets a null array and a count of 0.
bool CDataCellDynamic::GetRecordIndexByTime(std::unique_ptr<DynRecordIndexEntry[]>& entries,
                                            uint64_t& count) {
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    SortRecordIndexHeaders(entries.get(), count);
    return true;
}

// Takes the first record whose time lies in the range, in the order of the index and not by time,
// so with several hits it need not be the earliest. The id is written only on a hit; false leaves
// the caller's value as it was.
bool CDataCellDynamic::FindRecordInTimeRange(double from, double to, int32_t& id) {
    if (!GetDb())
        return false;
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    for (uint64_t i = 0; i < count; ++i) {
        const double t = FileTimeToMs(entries[i].Header.Time);
        // Both ends belong to the range: with from 1000 and to 2000, records at 1000 and at 2000
        // both match. The limits must be in the same milliseconds that FileTimeToMs gives.
        if (t >= from && t <= to) {
            id = entries[i].Id;
            return true;
        }
    }
    return false;
}

// Answers from the index in memory and loads that first if needed. The setters of a single record
// build on this: they read the header, change their fields and write the whole header back. An id
// that is not in the index gives false and leaves hdr alone.
bool CDataCellDynamic::ReadDynRecordHeader(int32_t id, DynRecordHeader& hdr) {
    // The mutex has to be recursive, because SetDynRecordMaxSeverity and SetDynRecordTime already
    // hold it when they call this.
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (!m_bIndexLoaded && !LoadDataIndex(nullptr, 0, 0))
        return false;
    const auto it = m_RecordIndex.find(id);
    if (it == m_RecordIndex.end())
        return false;
    hdr = it->second.Header;
    return true;
}

bool CDataCellDynamic::CopyRecordIndex(std::vector<DynRecordIndexEntry>& out) {
    out.clear();
    std::unique_ptr<DynRecordIndexEntry[]> entries;
    uint64_t count = 0;
    if (!GetRecordIndex(entries, count, nullptr, 0, 0))
        return false;
    // The vector reports a lack of memory by throwing, which becomes false here as in
    // GetRecordIndex. With no records the pointer is null and the count 0, which assigns an empty
    // list and counts as success.
    try {
        out.assign(entries.get(), entries.get() + count);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Writes the database first and touches the index only after that has worked, so that memory does
// not show a header the database refused.
bool CDataCellDynamic::WriteRecordHeader(int32_t id, const DynRecordHeader& hdr) {
    I_Db* db = GetDb();
    if (!db || id <= 0 || !db->UpdateDynRecordHeader(this, id, hdr))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (m_bIndexLoaded) {
        const auto it = m_RecordIndex.find(id);
        if (it != m_RecordIndex.end())
            it->second.Header = hdr;
    }
    return true;
}

// Changes five fields of a stored header. The database call takes a full header, so the present
// one is read first; otherwise time, count, step and severity would be overwritten with empty
// values.
bool CDataCellDynamic::UpdateDynRecordInfo(int32_t id, double speed, float dcA, float dcB, int32_t instrument,
                                           const uint8_t flags[6]) {
    if (id <= 0 || !flags)
        return false;
    DynRecordHeader hdr{};
    if (!ReadDynRecordHeader(id, hdr))
        return false;
    hdr.Speed = speed;
    hdr.DC_A = dcA;
    hdr.DC_B = dcB;
    hdr.Instrument = instrument;
    // The size must come from the header's array: flags is a pointer here in spite of its [6], and
    // its sizeof would be that of a pointer. The caller has to supply as many bytes as Flags
    // holds.
    std::memcpy(hdr.Flags, flags, sizeof hdr.Flags);
    return WriteRecordHeader(id, hdr);
}

bool CDataCellDynamic::SetDynRecordSpeed(int32_t id, double speed) {
    DynRecordHeader hdr{};
    if (id <= 0 || !ReadDynRecordHeader(id, hdr))
        return false;
    hdr.Speed = speed;
    return WriteRecordHeader(id, hdr);
}

bool CDataCellDynamic::SetDynRecordRedval(int32_t id, double value) {
    DynRecordHeader hdr{};
    if (id <= 0 || !ReadDynRecordHeader(id, hdr))
        return false;
    hdr.RedVal = value;
    return WriteRecordHeader(id, hdr);
}

// Holds the lock from the read to the write, so that no other thread using the lock can change the
// index entry in between. Both methods called here lock it again, which only a recursive mutex
// allows.
bool CDataCellDynamic::SetDynRecordMaxSeverity(int32_t id, int32_t severity) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    DynRecordHeader hdr{};
    if (id <= 0 || !ReadDynRecordHeader(id, hdr))
        return false;
    // An unchanged severity costs no database write: with 3 in the index, a call with 3 ends here
    // and reports success.
    if (hdr.MaxSeverityId == severity)
        return true;
    hdr.MaxSeverityId = severity;
    return WriteRecordHeader(id, hdr);
}

bool CDataCellDynamic::SetDynRecordTimeMs(int32_t id, double ms) {
    return SetDynRecordTime(id, MsToFileTime(ms));
}

bool CDataCellDynamic::SetDynRecordTime(int32_t id, uint64_t fileTime) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    DynRecordHeader hdr{};
    I_Db* db = GetDb();
    if (!db || id <= 0 || !ReadDynRecordHeader(id, hdr))
        return false;
    hdr.Time = fileTime;
    if (!db->UpdateDynRecordHeader(this, id, hdr))
        return false;
    // Only the time is patched, and the entry stays where it is: the index is looked up by id, so
    // a new time needs no sorting here. GetRecordIndexByTime sorts its own copy on each call.
    if (IsDataIndexCurrent()) {
        const auto it = m_RecordIndex.find(id);
        if (it != m_RecordIndex.end())
            it->second.Header.Time = fileTime;
    }
    return true;
}

// Stores many severities with one database call and then brings the index into line. An empty list
// is a success even for a cell with no database, and a failed call leaves the index untouched.
bool CDataCellDynamic::SetDynRecordSeverities(const std::vector<DynSeverityPair>& pairs) {
    if (pairs.empty())
        return true;
    I_Db* db = GetDb();
    if (!db || !db->UpdateDynSeverities(this, pairs))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (IsDataIndexCurrent())
        for (const DynSeverityPair& p : pairs) {
            // A record missing from the index is passed over, since the database call has already
            // dealt with it. When an id occurs twice the last pair wins in memory: (7, 1) followed
            // by (7, 3) leaves 3.
            const auto it = m_RecordIndex.find(p.RecordId);
            if (it != m_RecordIndex.end())
                it->second.Header.MaxSeverityId = p.SeverityId;
        }
    return true;
}

// Changes only the copies in memory. No database call is made, so the stored severities stay as
// they are.
void CDataCellDynamic::ClearCachedSeverities() {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    for (auto& [id, e] : m_RecordIndex) {
        (void)id;
        e.Header.MaxSeverityId = 0;
    }
}

// --- Stores ---

bool CDataCellDynamic::StoreDynRecord(int32_t& id, DynRecordHeader& hdr, const DynSample* samples) {
    I_Db* db = GetDb();
    return db && db->StoreSpecRecord(this, id, hdr, samples);
}

// Builds the header from single arguments and hands it on to StoreDynRecord. That header is local,
// so what the store changes in it is lost; only id can bring something back to the caller.
bool CDataCellDynamic::StoreDynRecordValues(int32_t& id, uint64_t time, int32_t count, double step,
                                            double speed, int32_t window, int32_t averages,
                                            const DynSample* samples, float zoom, int32_t instrument,
                                            uint8_t flag6) {
    DynRecordHeader h = ValuesHeader(time, count, step, speed);
    h.FFTWindow = window;
    // A spectrum counts as at least one average: 0 or -2 is stored as 1, while 8 stays 8.
    h.Avg = averages < 1 ? 1 : averages;
    h.Zoom = zoom;
    h.Instrument = instrument;
    // The flag arguments count from one and the array from zero, so flag6 is Flags[5] and the
    // flag1 of the forms below is Flags[0].
    h.Flags[5] = flag6;
    return StoreDynRecord(id, h, samples);
}

bool CDataCellDynamic::StoreSpecPhaseRecord(int32_t& id, DynRecordHeader& hdr, const PhaseSample* samples) {
    I_Db* db = GetDb();
    return db && db->StoreSpecPhaseRecord(this, id, hdr, samples);
}

bool CDataCellDynamic::StoreSpecPhaseRecordValues(int32_t& id, uint64_t time, int32_t count, double step,
                                                  double speed, int32_t window, int32_t averages,
                                                  const PhaseSample* samples, float zoom, int32_t instrument,
                                                  uint8_t flag6, uint8_t flag1) {
    DynRecordHeader h = ValuesHeader(time, count, step, speed);
    h.FFTWindow = window;
    h.Avg = averages < 1 ? 1 : averages;
    h.Zoom = zoom;
    h.Instrument = instrument;
    h.Flags[5] = flag6;
    h.Flags[0] = flag1;
    return StoreSpecPhaseRecord(id, h, samples);
}

bool CDataCellDynamic::StoreSpecTripleRecord(int32_t& id, DynRecordHeader& hdr,
                                             const SpecTripleSample* samples) {
    I_Db* db = GetDb();
    return db && db->StoreSpecTripleRecord(this, id, hdr, samples);
}

// Fills the same header fields as StoreSpecPhaseRecordValues, including the lower limit of 1 for
// the averages; the two differ only in the sample type and the store they call. A new header field
// usually has to go into both.
bool CDataCellDynamic::StoreSpecTripleRecordValues(int32_t& id, uint64_t time, int32_t count, double step,
                                                   double speed, int32_t window, int32_t averages,
                                                   const SpecTripleSample* samples, float zoom,
                                                   int32_t instrument, uint8_t flag6, uint8_t flag1) {
    DynRecordHeader h = ValuesHeader(time, count, step, speed);
    h.FFTWindow = window;
    h.Avg = averages < 1 ? 1 : averages;
    h.Zoom = zoom;
    h.Instrument = instrument;
    h.Flags[5] = flag6;
    h.Flags[0] = flag1;
    return StoreSpecTripleRecord(id, h, samples);
}

// Stores a spectrum with phase as a plain one: the amplitude and flag of each sample are copied
// into a DynSample list, and nothing else of the sample is carried over.
bool CDataCellDynamic::StoreDynRecordFromPhase(int32_t& id, uint64_t time, int32_t count, double step,
                                               double speed, int32_t window, const PhaseSample* samples,
                                               float zoom, int32_t instrument, uint8_t flag6) {
    // A negative count must stop here, since size_t(-1) would ask for the largest possible size
    // below. A count of 0 passes even without samples and gives the store an empty list.
    if (count < 0 || (count > 0 && !samples))
        return false;
    std::vector<DynSample> items;
    try {
        items.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < count; ++i)
        items[size_t(i)] = DynSample{samples[i].amplitude, samples[i].flag};
    DynRecordHeader h = ValuesHeader(time, count, step, speed);
    h.FFTWindow = window;
    h.Zoom = zoom;
    h.Instrument = instrument;
    h.Flags[5] = flag6;
    return StoreDynRecord(id, h, items.data());
}

bool CDataCellDynamic::StoreOrbitRecord(int32_t id, DynRecordHeader& hdr, const OrbitSample* samples) {
    I_Db* db = GetDb();
    return db && db->StoreOrbitRecord(this, id, hdr, samples);
}

bool CDataCellDynamic::StoreOrbitRecordValues(int32_t id, uint64_t time, int32_t count, double step,
                                              double speed, int32_t averages, const OrbitSample* samples,
                                              float channel1, float channel2, float dcA, float dcB,
                                              int32_t instrument, uint8_t flag6, uint8_t flag1) {
    DynRecordHeader h = ValuesHeader(time, count, step, speed);
    // The averages go in as given, without the lower limit of 1 that the spectrum forms apply.
    h.Avg = averages;
    // All four floats are copied, 16 bytes in all, with the last two set to 0 so that no undefined
    // values get into the header. Unstored must hold at least that much.
    float channels[4] = {channel1, channel2, 0, 0};
    std::memcpy(h.Unstored, channels, sizeof channels);
    h.DC_A = dcA;
    h.DC_B = dcB;
    h.Instrument = instrument;
    h.Flags[5] = flag6;
    h.Flags[0] = flag1;
    return StoreOrbitRecord(id, h, samples);
}

bool CDataCellDynamic::StoreFOrbitRecord(int32_t& id, DynRecordHeader& hdr, const uint8_t* items) {
    I_Db* db = GetDb();
    return db && db->StoreFOrbitRecord(this, id, hdr, items);
}

bool CDataCellDynamic::StoreFOrbitRecordValues(int32_t& id, uint64_t time, int32_t count, double speed,
                                               int32_t averages, const uint8_t* items, int32_t instrument,
                                               uint8_t flag6, uint8_t flag1) {
    // These records come without a step, so DataStep is 0; the order records do the same.
    DynRecordHeader h = ValuesHeader(time, count, 0, speed);
    h.Avg = averages;
    h.Instrument = instrument;
    h.Flags[5] = flag6;
    h.Flags[0] = flag1;
    return StoreFOrbitRecord(id, h, items);
}

bool CDataCellDynamic::StoreOrderRecord(int32_t& id, DynRecordHeader& hdr, const OrderLineSample* items) {
    I_Db* db = GetDb();
    return db && db->StoreOrderRecord(this, id, hdr, items);
}

bool CDataCellDynamic::StoreOrderRecordValues(int32_t& id, uint64_t time, int32_t count, double speed,
                                              int32_t averages, const OrderLineSample* items,
                                              int32_t instrument, int32_t maxSeverityId, uint8_t flag6,
                                              uint8_t flag1) {
    DynRecordHeader h = ValuesHeader(time, count, 0, speed);
    h.Avg = averages;
    h.Instrument = instrument;
    h.MaxSeverityId = maxSeverityId;
    h.Flags[5] = flag6;
    h.Flags[0] = flag1;
    return StoreOrderRecord(id, h, items);
}

// The values a, b and c are not header fields. They travel beside the header in an OctaveSummary,
// which LoadOctaveRecord takes apart again in the same way.
bool CDataCellDynamic::StoreOctaveRecord(int32_t& id, DynRecordHeader& hdr, const uint8_t* items, double a,
                                         double b, int32_t c) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    OctaveSummary summary;
    summary.A = a;
    summary.B = b;
    summary.C = c;
    return db->StoreOctaveRecord(this, id, hdr, summary, items);
}

bool CDataCellDynamic::StoreUltrasoundRecordValues(int32_t id, uint64_t time, int32_t maxSeverityId,
                                                   double value1, double value2, int32_t count,
                                                   const float* samples, double step, int32_t instrument,
                                                   uint8_t flag6, uint8_t flag1) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    // No speed is passed in, so the field gets DBL_MAX, as in WriteDensityRecord, and not the 0
    // that ValuesHeader leaves in fields that are not given.
    DynRecordHeader h = ValuesHeader(time, count, step, DBL_MAX);
    h.MaxSeverityId = maxSeverityId;
    h.Instrument = instrument;
    h.Flags[5] = flag6;
    h.Flags[0] = flag1;
    // The position in this array is all that tells the two values apart for the database call, so
    // their order must not change.
    const double block[2] = {value1, value2};
    return db->StoreUltrasoundRecord(this, id, h, block, samples);
}

bool CDataCellDynamic::StoreDelvanRecord(int32_t& id, DynRecordHeader& hdr, const DelvanResults& results) {
    I_Db* db = GetDb();
    return db && db->StoreDelvanRecord(this, id, hdr, results);
}

// --- Loads ---

bool CDataCellDynamic::LoadDynRecord(int32_t id, DynRecordHeader& hdr, std::vector<DynSample>& samples) {
    I_Db* db = GetDb();
    return db && db->LoadSpecRecord(this, id, hdr, samples);
}

// Asks the database for the spectrum as kind 1, which fills PhaseSample items;
// LoadSpecTripleRecord asks for kind 2 and gets SpecTripleSample items.
bool CDataCellDynamic::LoadSpecPhaseRecord(int32_t id, DynRecordHeader& hdr,
                                           std::vector<PhaseSample>& samples) {
    I_Db* db = GetDb();
    return db && db->ReadSpectrumRecordAsKind1(this, id, hdr, samples);
}

bool CDataCellDynamic::LoadSpecTripleRecord(int32_t id, DynRecordHeader& hdr,
                                            std::vector<SpecTripleSample>& samples) {
    I_Db* db = GetDb();
    return db && db->ReadSpectrumRecordAsKind2(this, id, hdr, samples);
}

bool CDataCellDynamic::LoadOrbitRecord(int32_t id, DynRecordHeader& hdr, std::vector<OrbitSample>& samples) {
    I_Db* db = GetDb();
    return db && db->ReadOrbitRecord(this, id, hdr, samples);
}

bool CDataCellDynamic::LoadOctaveRecord(int32_t id, DynRecordHeader& hdr, double& a, double& b, int32_t& c,
                                        std::vector<uint8_t>& items) {
    I_Db* db = GetDb();
    OctaveSummary summary;
    if (!db || !db->ReadOctaveRecord(this, id, hdr, summary, items))
        return false;
    // Copied only after a successful read, so a failed one leaves the caller's a, b and c as they
    // were. The header and the items are handed straight to the database call and have no such
    // protection.
    a = summary.A;
    b = summary.B;
    c = summary.C;
    return true;
}

// With no database hasData is not set at all, so the caller may look at it only after true.
bool CDataCellDynamic::LoadDelvanRecord(int32_t id, DynRecordHeader& hdr, DelvanResults& results,
                                        bool& hasData) {
    I_Db* db = GetDb();
    return db && db->ReadDelvanRecordData(this, id, hdr, results, hasData);
}

bool CDataCellDynamic::LoadDynRecordBlob(int32_t id, DynRecordHeader& hdr, std::vector<uint8_t>& blob) {
    I_Db* db = GetDb();
    if (!db)
        return false;
    if (!db->ReadDynRecordRaw(this, id, hdr, blob)) {
        // A failed read may have filled part of the blob; emptying it keeps a caller from taking
        // those bytes for a record. The header is not reset.
        blob.clear();
        return false;
    }
    return true;
}
