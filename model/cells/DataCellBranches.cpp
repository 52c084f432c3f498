// What the static and dynamic branches answer for their stored data.
#include "model/cells/DataCellBranches.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
#include "database/schema/SchemaTables.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int64_t kSameTimeTicks = 10 * int64_t(kFileTimeTicksPerMs);

void ReportPath(I_InfoWnd* progress, const CDataCell* cell) {
    if (progress)
        progress->SetInfoText(GetTreeItemPath(cell, true));
}

// The estimate of one record of d stored bytes, less the share the storage saves, plus a row
// of the dynamic data table.
bool EstimateStoredRecord(I_Db* db, int64_t d, bool packed, int64_t& bytes) {
    bytes = d - int64_t(double(d) * (packed ? 0.54 : 0.22));
    const int row = db->EstimateRowSize(Tbl_Cell_Dyns);
    if (row > 0)
        bytes += row;
    return true;
}

} // namespace

std::atomic<bool> g_bPackedLinesThreeBytes{false};

bool CDataCellStatic::LoadDataIndex(I_InfoWnd* progress, double from, double to) {
    (void)from;
    (void)to;
    ReportPath(progress, this);
    return true;
}

bool CDataCellStatic::GetReportValues(std::vector<MeasValue>& values) {
    I_Db* db = GetDb();
    if (!db || !IsStored())
        return false;
    return db->ReadAllStatValues(this, values);
}

bool CDataCellDynamic::IsDataIndexCurrent() const {
    // The check re-reads this cell's row when another program changed it.
    auto* self = const_cast<CDataCellDynamic*>(this);
    std::lock_guard<std::recursive_mutex> lock(self->m_RecordLock);
    if (!m_bIndexLoaded)
        return false;
    int changed = 0;
    if (!self->RefreshIfModifiedInDb(changed, 1))
        return false;
    if (changed) {
        self->ResetDataCache(-1);
        return false;
    }
    return true;
}

bool CDataCellDynamic::LoadDataIndex(I_InfoWnd* progress, double from, double to) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    ReportPath(progress, this);
    // Loaded is enough here: the callers that need the row check ask IsDataIndexCurrent first.
    if (m_bIndexLoaded)
        return true;
    I_Db* db = GetDb();
    if (!db)
        return false;
    DynRecordIndexEntry* raw = nullptr;
    uint64_t count = 0;
    const bool ok = db->ReadDynRecordHeaders(this, raw, count, progress, from, to);
    std::unique_ptr<DynRecordIndexEntry[]> entries(raw);
    if (!ok)
        return false;
    m_RecordIndex.clear();
    try {
        for (uint64_t i = 0; entries && i < count; ++i)
            m_RecordIndex[entries[i].Id] = entries[i];
    } catch (const std::bad_alloc&) {
        m_RecordIndex.clear();
        return false;
    }
    m_bIndexLoaded = true;
    return true;
}

void CDataCellDynamic::ResetDataCache(int mask) {
    (void)mask;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    m_RecordIndex.clear();
    m_bIndexLoaded = false;
}

bool CDataCellDynamic::AddIndexEntry(int32_t recordId, const DynRecordHeader& hdr) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (!m_bIndexLoaded)
        return false;
    try {
        DynRecordIndexEntry& e = m_RecordIndex[recordId];
        e = DynRecordIndexEntry{};
        e.Id = recordId;
        e.Header = hdr;
    } catch (const std::bad_alloc&) {
        m_RecordIndex.clear();
        m_bIndexLoaded = false;
        return false;
    }
    return true;
}

bool CDataCellDynamic::HasRecordAtTime(uint64_t fileTime) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    // 10 ms whether the index was current or had to be fetched, so that the duplicate test
    // does not depend on the cache.
    if (!IsDataIndexCurrent() && !LoadDataIndex(nullptr, 0, 0))
        return false;
    for (const auto& [id, e] : m_RecordIndex) {
        (void)id;
        if (std::llabs(int64_t(e.Header.Time - fileTime)) <= kSameTimeTicks)
            return true;
    }
    return false;
}

bool CDataCellSpecType::EstimateRecordSize(int64_t& bytes, bool packed) {
    bytes = 0;
    I_Db* db = GetDb();
    if (!db)
        return false;
    const int64_t n = GetLines();
    const int64_t d = packed ? (g_bPackedLinesThreeBytes ? 3 * n + 4 : 2 * n + 4) : 5 * n;
    return EstimateStoredRecord(db, d, packed, bytes);
}

bool CDataCellTimeType::EstimateRecordSize(int64_t& bytes, bool packed) {
    bytes = 0;
    I_Db* db = GetDb();
    if (!db)
        return false;
    const int64_t n = EstimateSampleCount();
    if (n <= 0)
        return false;
    return EstimateStoredRecord(db, packed ? 2 * n + 4 : 5 * n, packed, bytes);
}

int64_t CDataCellTimeType::EstimateSampleCount() {
    double f = 0;
    if (HasFreqMax())
        f = GetFreqMax();
    else if (HasEnvFreqMax())
        f = GetEnvFreqMax();
    else
        return -1;
    const double d = GetDuration();
    if (d <= 0)
        return -1;
    // A rate too high for any block is refused here: rounding its -1 again would give 8.
    const int32_t wanted = NextPowerOfTwoSize(2.56 * f);
    const int32_t rate = wanted <= 0 ? -1 : NextPowerOfTwoSize(wanted);
    if (rate <= 0)
        return -1;
    const int32_t n = NextPowerOfTwoSize(double(rate) * d);
    return n <= 0 ? -1 : n;
}
