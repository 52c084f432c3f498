#pragma once

#include "controls/Scale.h"
#include "controls/TrendPoint.h"
#include "graphs/data/ProviderPolar.h"

#include <mutex>
#include <span>
#include <vector>

// A series' points: its own array under its lock when it lends the same points as a copy
// would give (no time filter, or one that every point passes), else a copy. The lock is held
// for the object's life.
class SeriesPoints {
public:
    SeriesPoints(INTrendProvider* series, const CScale* filter) {
        std::vector<NTrendPoint> copy;
        // Reading (and loading) runs before the lock, as the series' own lookups do.
        const bool borrowable = series->GetPointLock() && (!filter || filter->from <= filter->to);
        m_Ok = series->GetPointData(copy, borrowable, borrowable ? nullptr : filter);
        if (!m_Ok)
            return;
        if (borrowable) {
            m_Lock = std::unique_lock(*series->GetPointLock());
            m_pPoints = series->LendPoints(m_Count);
            if (m_pPoints && AllWithin(filter))
                return;
            m_pPoints = nullptr;
            m_Count = 0;
            m_Lock.unlock();
            if (copy.empty())
                m_Ok = series->GetPointData(copy, false, filter);
        }
        m_Copy = std::move(copy);
        m_pPoints = m_Copy.data();
        m_Count = int(m_Copy.size());
    }
    bool Ok() const { return m_Ok; }
    const NTrendPoint* Data() const { return m_Count > 0 ? m_pPoints : nullptr; }
    int Count() const { return m_Count; }
    std::span<const NTrendPoint> Span() const {
        return m_Count > 0 ? std::span<const NTrendPoint>(m_pPoints, size_t(m_Count))
                           : std::span<const NTrendPoint>();
    }

private:
    bool AllWithin(const CScale* filter) const {
        if (!filter)
            return true;
        for (int i = 0; i < m_Count; ++i)
            if (!filter->Contains(m_pPoints[i].x))
                return false;
        return true;
    }

    std::unique_lock<std::recursive_mutex> m_Lock;
    std::vector<NTrendPoint> m_Copy;
    const NTrendPoint* m_pPoints = nullptr;
    int m_Count = 0;
    bool m_Ok = false;
};
