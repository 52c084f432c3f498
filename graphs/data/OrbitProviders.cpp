#include "graphs/data/OrbitProviders.h"

#include "graphs/data/BufferOrbit.h"

#include <cstdlib>
#include <cstring>

namespace {
// A copy of the holder's block as n items of T.
template <class T> bool CopyBlock(IFreeAbleMemory& holder, std::vector<T>& out) {
    out.clear();
    void* block = nullptr;
    uint64_t size = 0;
    if (!holder.GetData(block, size))
        return false;
    out.resize(size_t(size / sizeof(T)));
    if (!out.empty())
        std::memcpy(static_cast<void*>(out.data()), block, out.size() * sizeof(T));
    std::free(block);
    return true;
}
} // namespace

bool COrbitSeriesHolder::LoadData() {
    return m_pRecord && m_pRecord->ComputeSeries();
}

bool COrbitSeriesHolder::EnsureData() {
    if (!m_pRecord)
        return false;
    if (!m_pRecord->IsDataCurrent() && !m_pRecord->ComputeSeries())
        return IsLoaded();
    return IsLoaded() || LoadData();
}

bool COrbitSeriesHolder::GetXRange(double& lo, double& hi) {
    if (!EnsureData())
        return false;
    std::lock_guard<std::mutex> lock(m_RangeLock);
    lo = m_XMin, hi = m_XMax;
    return true;
}

bool COrbitSeriesHolder::GetYRange(double& lo, double& hi) {
    if (!EnsureData())
        return false;
    std::lock_guard<std::mutex> lock(m_RangeLock);
    lo = m_YMin, hi = m_YMax;
    return true;
}

bool COrbitTimeLine::GetOffset(double& offset) {
    if (!EnsureData())
        return false;
    offset = m_Offset;
    return true;
}

bool COrbitTimeLine::GetValues(std::vector<float>& values) {
    return EnsureData() && CopyBlock(*this, values);
}

bool CProviderCellOrbit::GetCentre(double& x, double& y) {
    if (!EnsureData())
        return false;
    x = m_CentreX, y = m_CentreY;
    return true;
}

bool CProviderCellOrbit::GetTimeRange(double& lo, double& hi) {
    if (!EnsureData())
        return false;
    lo = m_TimeLo, hi = m_TimeHi;
    return true;
}

bool CProviderCellOrbit::GetPoints(std::vector<NTrendPoint>& points) {
    return EnsureData() && CopyBlock(*this, points);
}
