// The shared bodies of the dynamic records: the record cache, the single and batch reads, the
// saves with their summary values, the typed reads, and the cell data operations beside them.
#include "core/CompressedBlock.h"
#include "core/NumericUtils.h"
#include "core/ProgramTime.h"
#include "core/k220/DensityHistogram.h"
#include "database/DbTransaction.h"
#include "database/DynRecordParams.h"
#include "database/I_Db.h"
#include "model/cells/DataCellBranches.h"
#include "model/tree/WindowBandwidth.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

namespace {

// Consulted only when a record is saved. Reading doesn't depend on it, because each record's own
// packing flags tell DecodeItems how its items are stored, so plain and packed records can lie
// side by side.
std::atomic<bool> g_bPackDynRecords{false};

// The stored block's bytes uncompressed into a new buffer.
bool UncompressToBuffer(const uint8_t* blob, uint64_t blobSize, std::unique_ptr<uint8_t[]>& data,
                        uint64_t& length) {
    // Both results are emptied first, so a failed call leaves a null buffer and length 0. A block
    // that holds no bytes succeeds with length 0 and a buffer that isn't null.
    data.reset();
    length = 0;
    uint32_t n = 0;
    if (!GetBlockUncompressedSize(blob, blobSize, n))
        return false;
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[n]);
    if (!out)
        return false;
    // Goes in as the room available and comes back as the bytes written; the length reported is
    // the second number.
    uint32_t produced = n;
    if (!UncompressBlock(blob, blobSize, out.get(), produced))
        return false;
    data = std::move(out);
    length = produced;
    return true;
}

// Does the same for a vector, which a caller can index and measure directly. An empty vector with
// a true result means a record without content, which ReadDelvanRecordData and ReadDensityRecord
// treat as valid; a false result also leaves the vector empty.
bool UncompressToVector(const uint8_t* blob, uint64_t blobSize, std::vector<uint8_t>& data) {
    data.clear();
    uint32_t n = 0;
    if (!GetBlockUncompressedSize(blob, blobSize, n))
        return false;
    try {
        data.resize(n);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint32_t produced = n;
    if (!UncompressBlock(blob, blobSize, data.data(), produced)) {
        data.clear();
        return false;
    }
    // Cut to the bytes really written, because the readers take the vector's size as the record's
    // length when they check item counts.
    data.resize(produced);
    return true;
}

// Writes the items exactly as they lie in memory, so the layout of T is the stored layout and
// changing a struct changes what older records decode to. The count is in items, not bytes: two
// doubles append 16 bytes.
template <class T> void AppendBytes(std::vector<uint8_t>& out, const T* items, size_t count) {
    const auto* p = reinterpret_cast<const uint8_t*>(items);
    out.insert(out.end(), p, p + count * sizeof(T));
}

// The items of a record: unpacked when the packing flags say so, otherwise exactly the
// header's item count of plain items, which the data must hold.
template <class T, class Unpacker>
bool DecodeItems(const std::vector<uint8_t>& data, size_t offset, int packFlags, int32_t itemCount,
                 Unpacker unpack, std::vector<T>& items) {
    items.clear();
    // An offset equal to the size is allowed and leaves zero bytes to decode, which fits a record
    // with a prefix and no items. A larger one would make the subtraction below wrap round.
    if (offset > data.size())
        return false;
    const uint8_t* p = data.data() + offset;
    const size_t n = data.size() - offset;
    // Bit 0 alone chooses the packed path; the whole flag value goes on to the unpacker. The
    // header's item count isn't compared with what the unpacker yields.
    if (packFlags & 1)
        return unpack(p, n, packFlags, items) == Zds0Result::Ok;
    // The product is taken in 64 bits so that a huge count can't wrap and pass the check. With
    // 8-byte items and a count of 3, at least 24 bytes must remain; extra bytes behind them are
    // ignored.
    if (itemCount < 0 || uint64_t(itemCount) * sizeof(T) > n)
        return false;
    items.resize(size_t(itemCount));
    if (itemCount > 0)
        std::memcpy(items.data(), p, size_t(itemCount) * sizeof(T));
    return true;
}

// The stride is in bytes and the first pointer aims at the amplitude inside the first item, so one
// loop serves all the spectrum layouts. Floats are copied out with memcpy because they may lie
// unaligned. Amplitudes 3 and 4 give a sum of 25 and a maximum of 4; the maximum starts at 0, so
// it can't be negative.
float SumOfSquaredAmplitudes(const float* first, size_t stride, int32_t count, float& maxAmp) {
    float sum = 0;
    maxAmp = 0;
    const auto* p = reinterpret_cast<const uint8_t*>(first);
    for (int32_t i = 0; i < count; ++i) {
        float a;
        std::memcpy(&a, p + size_t(i) * stride, sizeof a);
        sum += a * a;
        maxAmp = std::max(maxAmp, a);
    }
    return sum;
}

// Has to run before a save fills in its own summary values, since it would wipe them. RedVal isn't
// touched here; the callers set it themselves.
void ClearSummary(DynRecordHeader& hdr) {
    hdr.Min1 = hdr.Min2 = hdr.Max1 = hdr.Max2 = 0;
    hdr.DC_A = hdr.DC_B = 0;
}

} // namespace

bool IsDynRecordPackingOn() {
    return g_bPackDynRecords.load();
}

// --- collector hooks ---
namespace {
// A second switch beside the packing one: ItemBytes tries to pack when either is on. It has no
// scope object, so a value set here stays until the next SetDynCompression.
std::atomic<bool> g_bDynCompression{false};
}

void SetDynCompression(bool on) {
    g_bDynCompression.store(on);
}

bool IsDynCompressionOn() {
    return g_bDynCompression.load();
}
// --- end collector hooks ---

DynRecordPackingScope::DynRecordPackingScope(bool on) : m_bPrevious(g_bPackDynRecords.exchange(on)) {}

// Puts back the value that the constructor's exchange found, so scopes must end in the reverse
// order of their creation, as locals do. A scope that turns packing on inside one that turned it
// off leaves it off again. The switch is shared by the process, so saves on other threads see the
// change too.
DynRecordPackingScope::~DynRecordPackingScope() {
    g_bPackDynRecords.store(m_bPrevious);
}

// --- The record cache ---

void I_Db::DropCachedDynRecords(CDataCell* cell, const int* ids, int count) {
    if (!cell || !ids || count < 1)
        return;
    const int32_t cellId = cell->GetId();
    std::lock_guard<std::mutex> guard(m_DynCacheLock);
    // Every removal here goes through this helper so that the byte total keeps matching the
    // entries. The size has to be read before the erase destroys the entry, and the lock must
    // already be held.
    auto drop = [&](std::map<uint64_t, DynRecordCacheEntry>::iterator it) {
        m_DynCacheBytes -= it->second.blobSize;
        return m_DynCache.erase(it);
    };
    // A single id of -1 stands for every record of the cell. In a longer list, -1 is looked up
    // like any other id.
    if (count == 1 && ids[0] == -1) {
        // The keys are ordered with the cell id in the upper 32 bits, so a cell's entries lie next
        // to each other. The search starts at the lowest key the cell can have, and the walk ends
        // when the upper half changes. For cell 5 it starts at 0x500000000 and stops before
        // 0x600000000.
        auto it = m_DynCache.lower_bound(DynCacheKey(cellId, 0) & ~uint64_t(0xFFFFFFFF));
        while (it != m_DynCache.end() && (it->first >> 32) == uint32_t(cellId))
            it = drop(it);
        return;
    }
    for (int i = 0; i < count; ++i) {
        const auto it = m_DynCache.find(DynCacheKey(cellId, ids[i]));
        if (it != m_DynCache.end())
            drop(it);
    }
}

void I_Db::CacheDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr, const uint8_t* blob,
                          uint64_t blobSize, int packFlags) {
    if (!cell || blobSize > kDynCacheMaxRecord)
        return;
    // The copy is made outside the lock; without it the old entry still goes.
    std::unique_ptr<uint8_t[]> copy(new (std::nothrow) uint8_t[blobSize]);
    if (copy && blobSize > 0)
        std::memcpy(copy.get(), blob, size_t(blobSize));
    CacheOwnedDynRecord(cell, recordId, hdr, std::move(copy), blobSize, packFlags);
}

// Takes over the buffer and replaces what the cache held under the same key. A null buffer only
// removes the old entry, which is what CacheDynRecord relies on when its copy can't be allocated.
void I_Db::CacheOwnedDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr,
                               std::unique_ptr<uint8_t[]> blob, uint64_t blobSize, int packFlags) {
    if (!cell || blobSize > kDynCacheMaxRecord)
        return;
    const uint64_t key = DynCacheKey(cell->GetId(), recordId);
    std::lock_guard<std::mutex> guard(m_DynCacheLock);
    const auto old = m_DynCache.find(key);
    // The old entry goes before room is made, so its bytes don't count against the limit and cause
    // other records to be thrown out needlessly.
    if (old != m_DynCache.end()) {
        m_DynCacheBytes -= old->second.blobSize;
        m_DynCache.erase(old);
    }
    if (!blob)
        return;
    // Runs until the new blob fits or nothing is left to remove. The test for an empty cache is
    // what ends the loop when the budget can't be met by removing entries.
    while (blobSize + m_DynCacheBytes > kDynCacheMaxBytes && m_DynCacheBytes != 0 && !m_DynCache.empty()) {
        int64_t oldest = INT64_MAX;
        int64_t newest = INT64_MIN;
        for (const auto& [k, e] : m_DynCache) {
            (void)k;
            oldest = std::min(oldest, e.stamp);
            newest = std::max(newest, e.stamp);
        }
        // Entries are dropped by the middle of the stamp range, not by half their number. Stamps
        // 4, 10, 11 and 12 give 8, so only the first goes; if that isn't enough, the next pass has
        // 10 to 12, takes 11, and drops two. The oldest entry is at or below the middle, so each
        // pass removes something.
        const int64_t mid = (oldest + newest) / 2;
        for (auto it = m_DynCache.begin(); it != m_DynCache.end();) {
            if (it->second.stamp <= mid) {
                m_DynCacheBytes -= it->second.blobSize;
                it = m_DynCache.erase(it);
            } else {
                ++it;
            }
        }
    }
    DynRecordCacheEntry& e = m_DynCache[key];
    e.header = hdr;
    e.packFlags = packFlags;
    e.blob = std::move(blob);
    e.blobSize = blobSize;
    // The counter serves as a clock of use: it is taken here and again on each cache hit, so a
    // record that is read often moves away from the old end that eviction cuts off. It must only
    // be touched under the lock.
    e.stamp = m_DynCacheCounter++;
    m_DynCacheBytes += blobSize;
}

// Gives the record's uncompressed bytes, from the cache when it can and from the file otherwise.
// The bytes may still be packed items; packFlags says so and DecodeItems undoes it. The outputs
// are reset first, so a null cell yields an empty header and no data.
bool I_Db::ReadDynRecordData(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& data,
                             int& packFlags) {
    data.clear();
    hdr = DynRecordHeader{};
    packFlags = 0;
    if (!cell)
        return false;
    std::unique_ptr<uint8_t[]> blob;
    uint64_t blobSize = 0;
    bool hit = false;
    {
        std::lock_guard<std::mutex> guard(m_DynCacheLock);
        const auto it = m_DynCache.find(DynCacheKey(cell->GetId(), recordId));
        if (it != m_DynCache.end()) {
            // The blob is copied under the lock because another thread may evict the entry as soon
            // as the lock is released. Uncompressing, the slow part, then happens outside it. If
            // the copy can't be allocated, hit stays false and the record is read from the file.
            blob.reset(new (std::nothrow) uint8_t[it->second.blobSize]);
            if (blob) {
                std::memcpy(blob.get(), it->second.blob.get(), size_t(it->second.blobSize));
                blobSize = it->second.blobSize;
                hdr = it->second.header;
                packFlags = it->second.packFlags;
                it->second.stamp = m_DynCacheCounter++;
                hit = true;
            }
        }
    }
    if (!hit) {
        uint8_t* raw = nullptr;
        uint64_t len = 0;
        const bool ok = ReadDynRecord(cell, recordId, hdr, raw, len, packFlags);
        // The buffer is taken over before the result is looked at, so whatever a failed read left
        // in it is freed as well.
        blob.reset(raw);
        if (!ok)
            return false;
        blobSize = len;
    }
    // A record read from the file goes into the cache whether or not it decodes.
    const bool ok = UncompressToVector(blob.get(), blobSize, data);
    // Done after the uncompressing because the move gives the blob away. On a hit the entry is
    // already there with a fresh stamp.
    if (!hit)
        CacheOwnedDynRecord(cell, recordId, hdr, std::move(blob), blobSize, packFlags);
    return ok;
}

// Fills every entry of the batch in two rounds: cached records are uncompressed at once, the
// others are gathered and read with one call. A batch over the limit is refused whole. A failure
// part way returns false with some entries already filled, so the caller must not use the batch
// then.
bool I_Db::ReadDynDataBatch(CDataCell* cell, std::map<int, DynRecordInfo>& batch) {
    if (!cell || batch.size() > size_t(GetDynBatchLimit()))
        return false;
    std::map<int, DynRecordInfo> fetch;
    for (auto& [id, entry] : batch) {
        std::unique_ptr<uint8_t[]> blob;
        uint64_t blobSize = 0;
        {
            std::lock_guard<std::mutex> guard(m_DynCacheLock);
            const auto it = m_DynCache.find(DynCacheKey(cell->GetId(), id));
            if (it != m_DynCache.end()) {
                blob.reset(new (std::nothrow) uint8_t[it->second.blobSize]);
                if (blob) {
                    std::memcpy(blob.get(), it->second.blob.get(), size_t(it->second.blobSize));
                    blobSize = it->second.blobSize;
                    entry.Header = it->second.header;
                    entry.PackFlags = it->second.packFlags;
                    it->second.stamp = m_DynCacheCounter++;
                }
            }
        }
        if (blob) {
            if (!UncompressToBuffer(blob.get(), blobSize, entry.Data, entry.DataLength))
                return false;
            continue;
        }
        // Reached both for records that aren't cached and for those whose cached blob couldn't be
        // copied. The caller's header and flags are carried over as the starting values for the
        // read.
        DynRecordInfo& f = fetch[id];
        f.Header = entry.Header;
        f.PackFlags = entry.PackFlags;
    }
    if (fetch.empty())
        return true;
    if (!ReadDynDataByIds(cell, fetch))
        return false;
    for (auto& [id, f] : fetch) {
        // The fetched data is still the compressed block, which is the form the cache holds, so it
        // is stored before it is uncompressed into the caller's entry.
        CacheDynRecord(cell, id, f.Header, f.Data.get(), f.DataLength, f.PackFlags);
        DynRecordInfo& entry = batch[id];
        entry.PackFlags = f.PackFlags;
        entry.Header = f.Header;
        if (!UncompressToBuffer(f.Data.get(), f.DataLength, entry.Data, entry.DataLength))
            return false;
        // Frees the compressed block as soon as it has been used, so that a large batch doesn't
        // hold both forms of all its records until the end.
        f.Data.reset();
    }
    return true;
}

// Changes the header in the cache as well as in the file, and leaves the cached data alone.
// Without the cache step a later hit would return the old header. StoredDynHeader gives it the
// form that a read from the file would.
bool I_Db::UpdateDynRecordHeaderCached(CDataCell* cell, int recordId, const DynRecordHeader& hdr) {
    if (!cell)
        return false;
    {
        std::lock_guard<std::mutex> guard(m_DynCacheLock);
        const auto it = m_DynCache.find(DynCacheKey(cell->GetId(), recordId));
        if (it != m_DynCache.end())
            it->second.header = StoredDynHeader(hdr);
    }
    return UpdateDynRecord(cell, recordId, hdr);
}

bool I_Db::UpdateDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs) {
    // The file is written first, so a failed write leaves the cached headers as they were.
    if (!WriteDynSeverities(cell, pairs))
        return false;
    if (!cell)
        return true;
    std::lock_guard<std::mutex> guard(m_DynCacheLock);
    for (const DynSeverityPair& p : pairs) {
        const auto it = m_DynCache.find(DynCacheKey(cell->GetId(), p.RecordId));
        // Records that aren't cached need nothing here; their next read brings the new severity
        // from the file.
        if (it != m_DynCache.end())
            it->second.header.MaxSeverityId = p.SeverityId;
    }
    return true;
}

// A cell that isn't dynamic, or a null one, answers false, so SaveDynRecord doesn't skip anything
// for it as a duplicate.
bool I_Db::HasDynRecordAtTime(CDataCell* cell, const DynRecordHeader& hdr) {
    CDataCellDynamic* dynamic = cell && cell->IsDynamic() ? cell->AsDynamic() : nullptr;
    return dynamic && dynamic->HasRecordAtTime(hdr.Time);
}

// --- Saving ---

bool I_Db::SaveDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr, const uint8_t* data,
                         uint64_t length, int packFlags) {
    if (!cell)
        return false;
    // Only a record without an id yet can count as a duplicate; one with a positive id is saved
    // regardless. A skipped save reports true and leaves recordId as it was, so success alone
    // doesn't mean that a new id was given.
    if (m_bSkipDuplicates && recordId <= 0 && HasDynRecordAtTime(cell, hdr))
        return true;
    // The store never rolls back: inside the caller's transaction it joins it.
    CDbTransaction scope(this, CDbTransaction::Nested::Join);
    // Kept so that a failed commit can take back the id that the insert may have assigned.
    // Otherwise the caller would hold the id of a record that doesn't exist.
    const int givenId = recordId;
    const uint32_t bound = CompressBlockBound(length);
    if (bound == 0)
        return false;
    std::unique_ptr<uint8_t[]> blob(new (std::nothrow) uint8_t[bound]);
    uint32_t blobSize = bound;
    // Gives the compressor a valid address when the caller passes null for a record without data.
    // With length 0 the byte itself isn't part of the record.
    static const uint8_t kNoData = 0;
    if (!blob || !CompressBlock(data ? data : &kNoData, length, blob.get(), blobSize))
        return false;
    if (!InsertDynRecord(cell, recordId, hdr, blob.get(), blobSize, packFlags))
        return false;
    // Cache and index hold the header as the file gives it back.
    const DynRecordHeader stored = StoredDynHeader(hdr);
    const SYSTEMTIME recordTime = GetRecordSystemTime(stored);
    // The cell row is written from the cell: a commit that fails takes it back to these.
    const SYSTEMTIME lastMeasured = cell->GetLastMeasured();
    const SYSTEMTIME modified = cell->GetModified();
    const int32_t flags = cell->GetDbFlags();
    // Records may be saved out of time order. An older one leaves the cell's last measured time
    // alone, both in memory and in the file.
    if (CompareSystemTimes(recordTime, lastMeasured) > 0) {
        cell->SetLastMeasuredIfNewer(recordTime);
        WriteCellLastMeasured(cell, recordTime);
    }
    cell->SetHasData(true);
    SYSTEMTIME now{};
    GetLocalSystemTime(now);
    WriteCellModified(cell, now);
    cell->SetModified(now);
    // The record exists only once its own commit took (a full disk fails the COMMIT, not the
    // INSERT): the cache and the index learn of it after that.
    if (!scope.Commit()) {
        // The cell object was changed before the commit, so it is set back by hand to match the
        // file. The flags were read before SetHasData and are restored with the times.
        cell->SetLastMeasured(lastMeasured);
        cell->SetModified(modified);
        cell->SetDbFlags(flags);
        recordId = givenId;
        return false;
    }
    // The buffer has the size of the uncompressed bound; the cache counts and keeps what was
    // stored, so it takes a copy of that.
    CacheDynRecord(cell, recordId, stored, blob.get(), blobSize, packFlags);
    if (CDataCellDynamic* dynamic = cell->AsDynamic())
        dynamic->AddIndexEntry(recordId, stored);
    return true;
}

namespace {

// The record's bytes: packed when the switch is on and the packer takes the items, else plain.
template <class T, class Packer>
bool ItemBytes(const T* items, int32_t count, Packer pack, std::vector<uint8_t>& bytes, int32_t& packFlags) {
    // The flags and the bytes are set together, since a reader trusts the flags to tell how to
    // decode. They stay 0 unless the packer succeeds.
    packFlags = 0;
    bytes.clear();
    if (count < 0 || (count > 0 && !items))
        return false;
    try {
        if (IsDynRecordPackingOn() || IsDynCompressionOn()) {
            int32_t flags = 0;
            // Packing goes into a separate vector, so a packer that refuses the items half way
            // leaves nothing behind and the plain copy below starts from empty bytes.
            std::vector<uint8_t> packed;
            if (pack(items, size_t(count), flags, packed) == Zds0Result::Ok) {
                bytes = std::move(packed);
                packFlags = flags;
                return true;
            }
        }
        AppendBytes(bytes, items, size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// For record types that are stored without packing; they pass 0 as their flags. Null items are
// accepted only with a count of 0.
template <class T> bool PlainBytes(const T* items, int32_t count, std::vector<uint8_t>& bytes) {
    bytes.clear();
    if (count < 0 || (count > 0 && !items))
        return false;
    try {
        AppendBytes(bytes, items, size_t(count));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

} // namespace

// The caller sets ItemCount and FFTWindow beforehand; the kind and the summary values are written
// into the caller's header here, so it can use them after the save. With amplitudes 3 and 4, Max1
// becomes 4 and RedVal becomes 25 divided by the window's energy factor.
bool I_Db::SaveSpectrumRecordKind0(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                   const DynSample* items) {
    std::vector<uint8_t> bytes;
    int32_t flags = 0;
    if (!ItemBytes(items, hdr.ItemCount, PackDynSamples, bytes, flags))
        return false;
    hdr.DataKind = 0;
    ClearSummary(hdr);
    float maxAmp = 0;
    const float sum =
        items ? SumOfSquaredAmplitudes(&items->value, sizeof(DynSample), hdr.ItemCount, maxAmp) : 0.f;
    hdr.Max1 = maxAmp;
    hdr.RedVal = double(sum / GetWindowEnergyFactor(hdr.FFTWindow));
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), flags);
}

// Only the amplitudes enter the summary. The stride of a whole PhaseSample steps over the item's
// other fields.
bool I_Db::SaveSpectrumRecordKind1(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                   const PhaseSample* items) {
    std::vector<uint8_t> bytes;
    int32_t flags = 0;
    if (!ItemBytes(items, hdr.ItemCount, PackSpecPhaseSamples, bytes, flags))
        return false;
    hdr.DataKind = 1;
    ClearSummary(hdr);
    float maxAmp = 0;
    const float sum =
        items ? SumOfSquaredAmplitudes(&items->amplitude, sizeof(PhaseSample), hdr.ItemCount, maxAmp) : 0.f;
    hdr.Max1 = maxAmp;
    hdr.RedVal = double(std::sqrt(sum / GetWindowEnergyFactor(hdr.FFTWindow)));
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), flags);
}

bool I_Db::SaveSpectrumRecordKind2(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                   const SpecTripleSample* items) {
    std::vector<uint8_t> bytes;
    int32_t flags = 0;
    if (!ItemBytes(items, hdr.ItemCount, PackSpecTripleSamples, bytes, flags))
        return false;
    hdr.DataKind = 2;
    // Max2 is the caller's own value for this kind and has to survive the clearing, so it is held
    // aside and put back.
    const float max2 = hdr.Max2;
    ClearSummary(hdr);
    hdr.Max2 = max2;
    float maxAmp = 0;
    const float sum =
        items ? SumOfSquaredAmplitudes(&items->amplitude, sizeof(SpecTripleSample), hdr.ItemCount, maxAmp)
              : 0.f;
    hdr.Max1 = maxAmp;
    hdr.RedVal = double(sum / GetWindowEnergyFactor(hdr.FFTWindow));
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), flags);
}

// The cell decides the kind, which is why a null one is refused before anything else.
// ReadTimeRecord accepts both kinds and decodes them alike.
bool I_Db::SaveTimeRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const DynSample* items) {
    if (!cell)
        return false;
    std::vector<uint8_t> bytes;
    int32_t flags = 0;
    if (!ItemBytes(items, hdr.ItemCount, PackTimeSamples, bytes, flags))
        return false;
    hdr.DataKind = cell->IsVornic() ? 1 : 0;
    float lo = FLT_MAX;
    float hi = -FLT_MAX;
    std::vector<float> values;
    try {
        // RmsOfRange needs the values as one plain row of floats, so they are gathered here.
        // ItemBytes has already refused a negative count, which makes the cast sound.
        values.resize(size_t(hdr.ItemCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int32_t i = 0; i < hdr.ItemCount; ++i) {
        // A copy: the packed item's float may lie unaligned, and std::min takes references.
        const float value = items[i].value;
        values[size_t(i)] = value;
        lo = std::min(lo, value);
        hi = std::max(hi, value);
    }
    hdr.Min1 = lo;
    hdr.Max1 = hi;
    hdr.Min2 = hdr.Max2 = 0;
    float rms = 0;
    // The range is given by its first and last index, both included, hence the count less one.
    RmsOfRange(values.data(), hdr.ItemCount, 0, hdr.ItemCount - 1, rms);
    hdr.RedVal = double(rms);
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), flags);
}

// The first pair of limits is for x and the second for y. RedVal is the sum of the squared
// distances from the origin, added up in double. The points (3, 4) and (0, 1) give x from 0 to 3,
// y from 1 to 4, and 25 + 1 = 26.
bool I_Db::SaveOrbitRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const OrbitSample* items) {
    std::vector<uint8_t> bytes;
    int32_t flags = 0;
    if (!ItemBytes(items, hdr.ItemCount, PackOrbitSamples, bytes, flags))
        return false;
    hdr.DataKind = 0;
    float minX = FLT_MAX, maxX = -FLT_MAX, minY = FLT_MAX, maxY = -FLT_MAX;
    double sum = 0;
    for (int32_t i = 0; i < hdr.ItemCount; ++i) {
        // Copied first: the packed items' floats are not aligned for std::min's references.
        const float x = items[i].x, y = items[i].y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        sum += double(x) * x + double(y) * y;
    }
    hdr.Min1 = minX;
    hdr.Max1 = maxX;
    hdr.Min2 = minY;
    hdr.Max2 = maxY;
    hdr.RedVal = sum;
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), flags);
}

// The items come as raw bytes, 37 to an item, each beginning with two floats. Only those two are
// looked at; the rest is stored unchanged. The maxima start at 0: points (-1, 2) and (3, -4) give
// Max1 3, Max2 2 and a RedVal of 1 + 4 + 9 + 16 = 30.
bool I_Db::SaveFilteredOrbitRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                   const uint8_t* items) {
    constexpr size_t kItem = 37;
    if (hdr.ItemCount < 0 || (hdr.ItemCount > 0 && !items))
        return false;
    hdr.DataKind = 0;
    ClearSummary(hdr);
    double sum = 0;
    for (int32_t i = 0; i < hdr.ItemCount; ++i) {
        float xy[2];
        std::memcpy(xy, items + size_t(i) * kItem, sizeof xy);
        // The header is packed: its fields are copied out before std::max binds a reference.
        hdr.Max1 = std::max(float(hdr.Max1), xy[0]);
        hdr.Max2 = std::max(float(hdr.Max2), xy[1]);
        sum += double(xy[0]) * xy[0] + double(xy[1]) * xy[1];
    }
    hdr.RedVal = sum;
    return SaveDynRecord(cell, recordId, hdr, items, uint64_t(hdr.ItemCount) * kItem, 0);
}

// RedVal takes the amplitude of the first line whose order is exactly 1, or 0 when there is none,
// while Max1 runs over all the lines. Orders 0.5, 1 and 1 with amplitudes 7, 2 and 9 give RedVal 2
// and Max1 9.
bool I_Db::SaveOrderRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                           const OrderLineSample* items) {
    std::vector<uint8_t> bytes;
    if (!PlainBytes(items, hdr.ItemCount, bytes))
        return false;
    hdr.DataKind = 0;
    ClearSummary(hdr);
    hdr.RedVal = 0;
    bool orderOneFound = false;
    for (int32_t i = 0; i < hdr.ItemCount; ++i) {
        const float amplitude = items[i].amplitude; // packed: unaligned, and std::max takes references
        hdr.Max1 = std::max(float(hdr.Max1), amplitude);
        if (!orderOneFound && items[i].order == 1.0f) {
            hdr.RedVal = double(items[i].amplitude);
            orderOneFound = true;
        }
    }
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), 0);
}

// Stores the summary struct followed by the bands, 17 bytes each, the layout that ReadOctaveRecord
// takes apart. Each band begins with a double, and the largest of them becomes Max1, or 0 when
// there are no bands or none is positive.
bool I_Db::SaveOctaveRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                            const OctaveSummary& summary, const uint8_t* bands) {
    constexpr size_t kBand = 17;
    if (hdr.ItemCount < 0 || (hdr.ItemCount > 0 && !bands))
        return false;
    std::vector<uint8_t> bytes;
    try {
        AppendBytes(bytes, &summary, 1);
        bytes.insert(bytes.end(), bands, bands + size_t(hdr.ItemCount) * kBand);
    } catch (const std::bad_alloc&) {
        return false;
    }
    hdr.DataKind = 0;
    ClearSummary(hdr);
    double largest = 0;
    for (int32_t i = 0; i < hdr.ItemCount; ++i) {
        double v;
        std::memcpy(&v, bands + size_t(i) * kBand, sizeof v);
        largest = std::max(largest, v);
    }
    // Max1 holds less than a double does, so the value goes through the checked conversion and not
    // a bare cast.
    hdr.Max1 = DoubleToFloatSafe(largest);
    hdr.RedVal = summary.A;
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), 0);
}

// The 328 parameter bytes go in front and are never packed; the flags describe only the items
// behind them. ReadFrequencyResponseRecord therefore begins decoding at that offset.
bool I_Db::SaveFrequencyResponseRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                                       const uint8_t* params, const FRespSample* items) {
    constexpr size_t kParams = 328;
    if (!params)
        return false;
    std::vector<uint8_t> itemBytes;
    int32_t flags = 0;
    if (!ItemBytes(items, hdr.ItemCount, PackFRespSamples, itemBytes, flags))
        return false;
    std::vector<uint8_t> bytes;
    try {
        bytes.assign(params, params + kParams);
        bytes.insert(bytes.end(), itemBytes.begin(), itemBytes.end());
    } catch (const std::bad_alloc&) {
        return false;
    }
    float hi = -FLT_MAX;
    for (int32_t i = 0; i < hdr.ItemCount; ++i) {
        const float amplitude = items[i].amplitude; // packed: unaligned, and std::max takes references
        hi = std::max(hi, amplitude);
    }
    hdr.Max1 = hi;
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), flags);
}

// The results are stored as the struct's own bytes, and ReadDelvanRecordData accepts only a record
// of exactly that size. Speed must be set in the header before the call, because the reduction
// value is worked out from it. DataKind stays as the caller set it, and the read takes only 0.
bool I_Db::SaveDelvanRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const DelvanResults& res) {
    if (!cell)
        return false;
    hdr.Min1 = hdr.Min2 = hdr.Max1 = hdr.Max2 = 0;
    hdr.RedVal = DelvanReductionValue(cell, res, hdr.Speed);
    return SaveDynRecord(cell, recordId, hdr, reinterpret_cast<const uint8_t*>(&res), sizeof res, 0);
}

bool I_Db::SaveDensityRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr,
                             const k220::DensityHistogram& h) {
    std::vector<uint8_t> bytes;
    try {
        // The stream writes into memory it is attached to, so the vector needs its full size
        // before the chunk is written.
        bytes.resize(h.GetChunkSize());
    } catch (const std::bad_alloc&) {
        return false;
    }
    k220::StreamMem stream;
    if (!stream.Attach(bytes.data(), uint32_t(bytes.size())) || !h.WriteChunk(stream))
        return false;
    stream.Detach();
    // RedVal is the number of all counted values: a zero count of 5 with bands of 2 and 3 gives
    // 10.
    double total = double(h.zeroCount);
    for (const auto& [k, n] : h.positiveBands)
        total += double(n);
    for (const auto& [k, n] : h.negativeBands)
        total += double(n);
    hdr.RedVal = total;
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), 0);
}

// Two doubles come first, then the floats, so 10 values make 16 + 40 = 56 bytes. The header is
// saved as the caller filled it; ReadUltrasoundRecord needs its DataKind to be 0.
bool I_Db::SaveUltrasoundRecord(CDataCell* cell, int& recordId, DynRecordHeader& hdr, const double prefix[2],
                                const float* values) {
    if (!prefix || hdr.ItemCount < 0 || (hdr.ItemCount > 0 && !values))
        return false;
    std::vector<uint8_t> bytes;
    try {
        AppendBytes(bytes, prefix, 2);
        AppendBytes(bytes, values, size_t(hdr.ItemCount));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return SaveDynRecord(cell, recordId, hdr, bytes.data(), bytes.size(), 0);
}

// --- Typed reads ---

bool I_Db::ReadDynRecordRaw(CDataCell* cell, int recordId, DynRecordHeader& hdr, std::vector<uint8_t>& data) {
    int flags = 0;
    if (!ReadDynRecordData(cell, recordId, hdr, data, flags))
        return false;
    return hdr.DataKind == 0 && flags == 0;
}

bool I_Db::ReadDelvanRecordData(CDataCell* cell, int recordId, DynRecordHeader& hdr, DelvanResults& res,
                                bool& hasData) {
    hasData = false;
    std::vector<uint8_t> data;
    if (!ReadDynRecordRaw(cell, recordId, hdr, data))
        return false;
    // A record without content isn't an error: the call succeeds, hasData stays false and the
    // results are left untouched.
    if (data.empty())
        return true;
    if (data.size() != sizeof res)
        return false;
    std::memcpy(&res, data.data(), sizeof res);
    hasData = true;
    return true;
}

bool I_Db::ReadDensityRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, k220::DensityHistogram& h) {
    std::vector<uint8_t> data;
    int flags = 0;
    if (!ReadDynRecordData(cell, recordId, hdr, data, flags) || flags != 0)
        return false;
    // Reset before the empty check, so a record without content gives an empty histogram and not
    // whatever the caller's object held.
    h = k220::DensityHistogram{};
    if (data.empty())
        return true;
    k220::StreamMem stream;
    if (!stream.Attach(data.data(), uint32_t(data.size())))
        return false;
    const bool ok = h.ReadChunk(stream);
    stream.Detach();
    return ok;
}

bool I_Db::ReadOrbitRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                           std::vector<OrbitSample>& points) {
    std::vector<uint8_t> data;
    int flags = 0;
    if (!ReadDynRecordData(cell, recordId, hdr, data, flags))
        return false;
    // A decoder may fail after producing some points, so the list is emptied and the caller
    // doesn't see part of an orbit.
    if (hdr.DataKind != 0 || !DecodeItems(data, 0, flags, hdr.ItemCount, UnpackOrbitSamples, points)) {
        points.clear();
        return false;
    }
    return true;
}

bool I_Db::ReadTimeRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                          std::vector<DynSample>& samples) {
    std::vector<uint8_t> data;
    int flags = 0;
    if (!ReadDynRecordData(cell, recordId, hdr, data, flags))
        return false;
    if ((hdr.DataKind != 0 && hdr.DataKind != 1) ||
        !DecodeItems(data, 0, flags, hdr.ItemCount, UnpackTimeSamples, samples)) {
        samples.clear();
        return false;
    }
    return true;
}

bool I_Db::ReadFrequencyResponseRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                                       std::vector<uint8_t>& params, std::vector<FRespSample>& items) {
    constexpr size_t kParams = 328;
    params.clear();
    std::vector<uint8_t> data;
    int flags = 0;
    if (!ReadDynRecordData(cell, recordId, hdr, data, flags))
        return false;
    // The size must be checked before the parameters are copied, or the range would run past the
    // end of the data.
    if (hdr.DataKind != 0 || data.size() < kParams) {
        items.clear();
        return false;
    }
    // The parameters are handed out before the items are decoded, so they stay filled when only
    // the items fail.
    params.assign(data.begin(), data.begin() + kParams);
    if (!DecodeItems(data, kParams, flags, hdr.ItemCount, UnpackFRespSamples, items)) {
        items.clear();
        return false;
    }
    return true;
}

bool I_Db::ReadOctaveRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, OctaveSummary& summary,
                            std::vector<uint8_t>& bands) {
    constexpr size_t kBand = 17;
    bands.clear();
    std::vector<uint8_t> data;
    if (!ReadDynRecordRaw(cell, recordId, hdr, data))
        return false;
    // The first test protects the subtraction in the last one, which would wrap for data shorter
    // than the summary. Three bands need 51 bytes behind the summary; anything beyond them is
    // ignored.
    if (data.size() < sizeof summary || hdr.ItemCount < 0 ||
        uint64_t(hdr.ItemCount) * kBand > data.size() - sizeof summary)
        return false;
    std::memcpy(&summary, data.data(), sizeof summary);
    bands.assign(data.begin() + sizeof summary,
                 data.begin() + sizeof summary + size_t(hdr.ItemCount) * kBand);
    return true;
}

// Returns just the two leading doubles. The values behind them aren't handed out, but their
// presence is checked, so a record cut short is refused.
bool I_Db::ReadUltrasoundRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, double prefix[2]) {
    std::vector<uint8_t> data;
    int flags = 0;
    if (!prefix || !ReadDynRecordData(cell, recordId, hdr, data, flags))
        return false;
    if (hdr.DataKind != 0 || hdr.ItemCount < 0 || data.size() < uint64_t(hdr.ItemCount) * 4 + 16)
        return false;
    std::memcpy(prefix, data.data(), 2 * sizeof(double));
    return true;
}

namespace {

// The spectrum items of a record in whichever of the three kinds it holds.
struct SpectrumItems {
    std::vector<DynSample> kind0;
    std::vector<PhaseSample> kind1;
    std::vector<SpecTripleSample> kind2;
};

// Fills only the vector of the stored kind and leaves the other two empty, which the readers below
// depend on. An unknown kind fails.
bool DecodeSpectrum(const std::vector<uint8_t>& data, int flags, const DynRecordHeader& hdr,
                    SpectrumItems& out) {
    switch (hdr.DataKind) {
    case 0:
        return DecodeItems(data, 0, flags, hdr.ItemCount, UnpackDynSamples, out.kind0);
    case 1:
        return DecodeItems(data, 0, flags, hdr.ItemCount, UnpackSpecPhaseSamples, out.kind1);
    case 2:
        return DecodeItems(data, 0, flags, hdr.ItemCount, UnpackSpecTripleSamples, out.kind2);
    default:
        return false;
    }
}

// The record's header and its items decoded by their stored kind.
bool ReadSpectrumItems(I_Db& db, CDataCell* cell, int recordId, DynRecordHeader& hdr, SpectrumItems& out) {
    std::vector<uint8_t> data;
    int flags = 0;
    return db.ReadDynRecordData(cell, recordId, hdr, data, flags) && DecodeSpectrum(data, flags, hdr, out);
}

} // namespace

bool I_Db::ReadSpectrumRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                              std::vector<uint8_t>& items) {
    items.clear();
    // Read into a local header, so the caller's header changes only when the whole read succeeds.
    // The item list, however, is emptied at once.
    DynRecordHeader work;
    SpectrumItems s;
    if (!ReadSpectrumItems(*this, cell, recordId, work, s))
        return false;
    // Only one of the three vectors has items, so the appends give the stored items in their own
    // layout. The caller needs hdr.DataKind to know which layout that is.
    AppendBytes(items, s.kind0.data(), s.kind0.size());
    AppendBytes(items, s.kind1.data(), s.kind1.size());
    AppendBytes(items, s.kind2.data(), s.kind2.size());
    hdr = work;
    return true;
}

bool I_Db::ReadSpectrumRecordAsKind1(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                                     std::vector<PhaseSample>& items) {
    items.clear();
    DynRecordHeader work;
    SpectrumItems s;
    if (!ReadSpectrumItems(*this, cell, recordId, work, s))
        return false;
    // Items of the wanted kind are moved over unchanged. For the others both loops run, and the
    // one over the empty vector does nothing. Fields that the stored kind lacks become 0.
    if (work.DataKind == 1) {
        items = std::move(s.kind1);
    } else {
        for (const DynSample& d : s.kind0)
            items.push_back({d.value, 0.f, d.flag});
        for (const SpecTripleSample& t : s.kind2)
            items.push_back({t.amplitude, 0.f, t.flag});
    }
    // The header now names the layout of the returned items, not the kind kept in the file or the
    // cache. Writing this header back without converting the data would make the record
    // undecodable or misread.
    work.DataKind = 1;
    hdr = work;
    return true;
}

bool I_Db::ReadSpectrumRecordAsKind2(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                                     std::vector<SpecTripleSample>& items) {
    items.clear();
    DynRecordHeader work;
    SpectrumItems s;
    if (!ReadSpectrumItems(*this, cell, recordId, work, s))
        return false;
    // Widening from kind 0 or 1 keeps just the amplitude and the flag. A kind 1 item's second
    // float isn't carried over; the three added fields are all 0.
    if (work.DataKind == 2) {
        items = std::move(s.kind2);
    } else {
        for (const DynSample& d : s.kind0)
            items.push_back({d.value, 0.f, 0.f, 0.f, d.flag});
        for (const PhaseSample& p : s.kind1)
            items.push_back({p.amplitude, 0.f, 0.f, 0.f, p.flag});
    }
    work.DataKind = 2;
    hdr = work;
    return true;
}

// The narrowing counterpart: whatever the stored kind, the caller gets amplitude and flag alone,
// and the header says kind 0.
bool I_Db::LoadSpecRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr,
                          std::vector<DynSample>& items) {
    items.clear();
    DynRecordHeader work;
    SpectrumItems s;
    if (!ReadSpectrumItems(*this, cell, recordId, work, s))
        return false;
    if (work.DataKind == 0) {
        items = std::move(s.kind0);
    } else {
        for (const PhaseSample& p : s.kind1)
            items.push_back({p.amplitude, p.flag});
        for (const SpecTripleSample& t : s.kind2)
            items.push_back({t.amplitude, t.flag});
    }
    work.DataKind = 0;
    hdr = work;
    return true;
}

// --- Cell data operations ---

bool I_Db::CountCellData(CDataCell* cell, uint64_t& count) {
    count = 0;
    if (!cell)
        return false;
    const int32_t type = cell->GetDataType();
    // The data type decides which store is asked: statistic blocks, the recording list, binaries,
    // or the dynamic records for what is left.
    switch (type) {
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
    case 6:
    case 11:
    case 14:
    case 17:
    case 18:
    case 20:
    case 24:
    case 28:
    case 33:
    case 34:
    case 46:
    case 48: {
        int n = 0;
        if (!GetStatBlockTotal(cell, n))
            return false;
        // A negative total becomes 0, since the cast to unsigned would otherwise turn it into an
        // enormous count.
        count = uint64_t(std::max(0, n));
        return true;
    }
    case 16: {
        std::vector<RecordingRec> list;
        if (!GetRecordList(cell, list))
            return false;
        count = list.size();
        return true;
    }
    case 19:
    case 21:
    case 25:
    case 31:
    case 32:
        return CountCellBinaries(cell->GetId(), count);
    default:
        // The types named above have already returned, so this range covers only the rest: type 12
        // counts dynamic records, while 0 and 51 are refused.
        if (type >= 7 && type <= 50)
            return CountDynRecords(cell, count);
        return false;
    }
}

// The returned value is that of the last step, writing the cell. False can therefore also mean
// that the records are gone but the cell couldn't be written.
bool I_Db::DeleteDynRecordsAndRefresh(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress,
                                      double from, double to) {
    if (!cell || !DeleteDynRecords(cell, ids, count, progress, from, to))
        return false;
    uint64_t n = 0;
    // The flag is changed only when the count succeeds; a failed count says nothing about whether
    // data remains.
    if (CountCellData(cell, n))
        cell->SetHasData(n != 0);
    cell->ResetDataCache(-1);
    return cell->InsertIntoDb();
}

bool I_Db::DeleteRecordAndRefresh(CDataCell* cell, const std::vector<RecordingRec>& recs, I_InfoWnd* progress,
                                  double from, double to) {
    if (!cell || !DeleteRecord(cell, recs, progress, from, to))
        return false;
    std::vector<RecordingRec> list;
    // An unreadable list must not be taken for an empty one, so both conditions are needed before
    // the flag is cleared. The result still tells only whether the deletion worked.
    if (GetRecordList(cell, list) && list.empty())
        cell->SetHasData(false);
    return true;
}

bool I_Db::GetRecordList(CDataCell* cell, std::vector<RecordingRec>& list) {
    list.clear();
    RecordingRec* raw = nullptr;
    int count = 0;
    const bool ok = ReadRecordList(cell, raw, count);
    // Takes ownership of the array before the result is checked, so it is released on the failing
    // path too.
    std::unique_ptr<RecordingRec[]> rows(raw);
    if (!ok)
        return false;
    // A null array gives an empty list whatever the count says.
    for (int i = 0; rows && i < count; ++i)
        list.push_back(rows[size_t(i)]);
    return true;
}

// False means either that the list couldn't be read or that the id isn't in it; entry is left
// unchanged in both cases.
bool I_Db::FindRecordInList(CDataCell* cell, int recordId, RecordingRec& entry) {
    std::vector<RecordingRec> list;
    if (!GetRecordList(cell, list))
        return false;
    for (const RecordingRec& r : list) {
        if (r.Id == recordId) {
            entry = r;
            return true;
        }
    }
    return false;
}

bool I_Db::SaveRecordAndMark(CDataCell* cell, RecordingRec& rec, const QString& folder, I_InfoWnd* progress,
                             double from, double to) {
    if (!cell || !SaveRecord(cell, rec, QString(folder), progress, from, to))
        return false;
    cell->SetHasData(true);
    return true;
}

bool I_Db::FindSeverityValue(int severityId, int& value) {
    // Held through the loading and the search, so the catalogue can't be refilled while the loop
    // walks over it. The value is copied out before the lock ends.
    auto lock = LockCatalogues();
    // The catalogue is loaded on first use. While it stays empty, each call tries to read it
    // again.
    if (m_Severities.empty())
        ReadSeverities();
    for (const SeverityRec& s : m_Severities) {
        if (s.Id == severityId) {
            value = s.Severity;
            return true;
        }
    }
    return false;
}

bool I_Db::ReadLimitLevelsOrClear(int groupId, std::vector<LimitLevelRec>& levels) {
    if (ReadLimitLevels(groupId, levels))
        return true;
    // A failed read may have added some levels already; clearing them keeps a caller from working
    // with part of a group.
    levels.clear();
    return false;
}

// Appends to the caller's list without emptying it first, and skips ids whose cell pointer is
// null.
void I_Db::CollectLoadedCells(std::vector<CDataCell*>& cells) {
    for (const auto& [id, cell] : m_Cells) {
        (void)id;
        if (cell)
            cells.push_back(cell);
    }
}
