// What the database object needs of every cell: its times, its has-data flag and its record
// index.
#include "model/cells/DataCell.h"

#include "core/ProgramTime.h"
#include "database/I_Db.h"

#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr int64_t kSameTimeTicks = 10 * int64_t(kFileTimeTicksPerMs);

bool IsUnsetTime(const SYSTEMTIME& t) {
    return t.wYear == 0;
}

} // namespace

SYSTEMTIME CDataCell::GetLastMeasured() {
    if (IsUnsetTime(m_LastMeasured))
        m_LastMeasured = MsToSystemTime(0);
    return m_LastMeasured;
}

int CDataCell::SetLastMeasuredIfNewer(const SYSTEMTIME& t) {
    const int order = CompareSystemTimes(GetLastMeasured(), t);
    if (order < 0) {
        m_LastMeasured = t;
        return -1;
    }
    return order > 0 ? 1 : 0;
}

bool CDataCell::SetHasData(bool hasData) {
    const int32_t flags = hasData ? (m_DbFlags | 1) : (m_DbFlags & ~1);
    if (flags == m_DbFlags)
        return true;
    m_DbFlags = flags;
    return InsertIntoDb();
}

bool CDataCell::LoadDataIndex(I_InfoWnd* progress, double from, double to) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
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

void CDataCell::ResetDataCache(int mask) {
    (void)mask;
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    m_RecordIndex.clear();
    m_bIndexLoaded = false;
}

bool CDataCell::AddIndexEntry(int32_t recordId, const DynRecordHeader& hdr) {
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

bool CDataCell::HasRecordAtTime(uint64_t fileTime) {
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
