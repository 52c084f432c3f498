// What the static and dynamic branches answer for their stored data.
#include "model/cells/DataCellBranches.h"

#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/I_Db.h"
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

} // namespace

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
    return m_bIndexLoaded;
}

bool CDataCellDynamic::LoadDataIndex(I_InfoWnd* progress, double from, double to) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    ReportPath(progress, this);
    if (IsDataIndexCurrent())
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
    if (!LoadDataIndex(nullptr, 0, 0))
        return false;
    for (const auto& [id, e] : m_RecordIndex) {
        (void)id;
        if (std::llabs(int64_t(e.Header.Time - fileTime)) <= kSameTimeTicks)
            return true;
    }
    return false;
}
