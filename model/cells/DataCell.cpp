#include "model/cells/DataCell.h"

#include "core/ProgramTime.h"

SYSTEMTIME CDataCell::GetLastMeasured() {
    if (m_LastMeasured.wYear == 0)
        m_LastMeasured = MsToSystemTime(0);
    return m_LastMeasured;
}

int CDataCell::SetLastMeasuredIfNewer(const SYSTEMTIME& t) {
    const double own = SystemTimeToMs(GetLastMeasured());
    const double given = SystemTimeToMs(t);
    if (own < given) {
        m_LastMeasured = t;
        return -1;
    }
    return own > given ? 1 : 0;
}

bool CDataCell::SetHasData(bool hasData) {
    const int32_t flags = hasData ? (m_DbFlags | 1) : (m_DbFlags & ~1);
    if (flags == m_DbFlags)
        return true;
    m_DbFlags = flags;
    return InsertIntoDb();
}
