#include "graphs/data/OrbitProviders.h"

#include "app/controls/AxisTransform.h"
#include "core/NumericUtils.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecLineMath.h"
#include "model/tree/Branch.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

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

// trunc(v) within [lo, hi], clamped in double first: an unbounded or NaN time cannot overflow.
int64_t TruncClamped(double v, int64_t lo, int64_t hi) {
    if (std::isnan(v))
        return lo;
    return int64_t(std::trunc(std::clamp(v, double(lo), double(hi))));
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

double COrbitTimeLine::GetValueAt(double x) {
    std::vector<float> v;
    if (!m_pRecord || !GetValues(v))
        return 0;
    return LineValueAt(v.data(), int32_t(v.size()), x, 0.0, m_pRecord->GetDataStep());
}

bool CProviderCellOrbit::GetPolarPoints(std::vector<NTrendPoint>& points, const double* from,
                                        const double* to) {
    if (!GetPoints(points))
        return false;
    if (!from || !to)
        return true;
    const double step = m_pRecord->GetDataStep();
    const int64_t n = int64_t(points.size());
    if (step == 0 || n == 0) {
        points.clear();
        return step != 0;
    }
    const int64_t first = TruncClamped(*from / step, 0, n - 1);
    const int64_t last = TruncClamped(*to / step, 0, n - 1);
    if (last < first) {
        points.clear();
        return true;
    }
    points.erase(points.begin() + last + 1, points.end());
    points.erase(points.begin(), points.begin() + first);
    return true;
}

bool CProviderCellOrbit::GetMarkIndexes(std::vector<int32_t>& marks, const double* from, const double* to) {
    marks.clear();
    if (!EnsureData())
        return false;
    marks = m_pRecord->GetMarks();
    if (!from || !to)
        return true;
    const double step = m_pRecord->GetDataStep();
    if (step == 0)
        return false;
    const int64_t k = TruncClamped(*from / step, 0, INT32_MAX);
    for (int32_t& m : marks)
        m = int32_t(m - k);
    return true;
}

bool CProviderCellOrbit::FindNearest(double from, double to, double& t,
                                     const std::function<double(const NTrendPoint&)>& distance) {
    t = 0;
    std::vector<NTrendPoint> points;
    if (!GetPolarPoints(points, nullptr, nullptr) || points.empty())
        return false;
    const double step = m_pRecord->GetDataStep();
    if (step == 0)
        return false;
    const int64_t n = int64_t(points.size());
    const int64_t a = TruncClamped(from / step - 1, -1, n);
    const int64_t b = TruncClamped(to / step + 1, -1, n);
    const int64_t lo = std::max<int64_t>(0, std::min(a, b));
    const int64_t hi = std::min<int64_t>(b, n - 1);
    double best = DBL_MAX;
    int64_t found = -1;
    for (int64_t i = lo; i <= hi; ++i) {
        const double d = distance(points[size_t(i)]);
        if (found < 0 || d < best)
            best = d, found = i;
    }
    if (found < 0)
        return false;
    t = double(found) * step;
    return true;
}

bool CProviderCellOrbit::FindNearestByValue(double from, double to, double x, double y, double& t) {
    return FindNearest(from, to, t, [x, y](const NTrendPoint& p) {
        return std::hypot(x - p.GetZPart(NTrendPoint::kMeanPart), y - p.GetYPart(NTrendPoint::kMeanPart));
    });
}

bool CProviderCellOrbit::FindNearestOnScreen(double from, double to, const ITransform* tx,
                                             const ITransform* ty, int sx, int sy, double& t) {
    if (!tx || !ty)
        return false;
    const double px = double(sx), py = double(sy);
    return FindNearest(from, to, t, [=](const NTrendPoint& p) {
        return std::hypot(px - tx->Transform(p.GetZPart(NTrendPoint::kMeanPart)),
                          py - ty->Transform(p.GetYPart(NTrendPoint::kMeanPart)));
    });
}

QString COrbitTimeLine::GetTimeText() const {
    switch (m_Channel) {
    case 4:
        return g_strGraphViewType.SignalA;
    case 5:
        return g_strGraphViewType.SignalB;
    case 2:
        return g_strGraphViewType.SignalX;
    case 3:
        return g_strGraphViewType.SignalY;
    default:
        return QString();
    }
}

bool COrbitTimeLine::GetRangeRms(double x1, double x2, double& rms) {
    rms = 0;
    if (!m_pRecord || m_pRecord->GetDataStep() == 0)
        return false;
    std::vector<float> v;
    if (!GetValues(v))
        return false;
    int32_t first = 0, last = 0;
    if (!LineRangeBetween(x1, x2, 0.0, m_pRecord->GetDataStep(), int32_t(v.size()), first, last))
        return false;
    float value = 0;
    if (!RmsOfRange(v.data(), int32_t(v.size()), first, last, value))
        return false;
    rms = value;
    return true;
}

bool CProviderCellOrbit::LoadBearingRect() {
    CDataCell* cell = m_pRecord ? m_pRecord->GetDataCell() : nullptr;
    CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
    if (!point)
        return false;
    const k220::PhysicalUnit unit = m_pRecord->GetValueUnit();
    if (k220::IsUnitUndefined(unit))
        return false;
    int32_t enable = 0;
    double x = 0, y = 0, w = 0, h = 0;
    if (!point->GetBrgRect(unit, enable, x, y, w, h))
        return false;
    m_BrgEnable = enable, m_BrgX = x, m_BrgY = y, m_BrgWidth = w, m_BrgHeight = h;
    m_BrgUnit = unit;
    m_HasBearing = true;
    return true;
}

bool CProviderCellOrbit::GetBearingRect(int32_t& enable, double& x, double& y, double& width,
                                        double& height) const {
    if (!m_HasBearing)
        return false;
    enable = m_BrgEnable, x = m_BrgX, y = m_BrgY, width = m_BrgWidth, height = m_BrgHeight;
    return true;
}

bool COrbitTimeLine::GetRangeMinMax(ICCursor* cursor, std::vector<float>& list) {
    list.clear();
    if (!cursor || !m_pRecord)
        return false;
    std::vector<float> v;
    if (!GetValues(v) || cursor->GetMode() != 9)
        return false;
    const auto* dynamic = dynamic_cast<const CCursorDynamic*>(cursor);
    const double p = cursor->GetPosition();
    const double spacing = dynamic ? dynamic->GetSpacing() : 0.0;
    int32_t first = 0, last = 0;
    float lo = 0, hi = 0;
    if (!LineRangeBetween(p, p + spacing, 0.0, m_pRecord->GetDataStep(), int32_t(v.size()), first, last) ||
        !FloatRangeMinMax(v.data(), int32_t(v.size()), first, last, lo, hi))
        lo = hi = 0;
    list.push_back(lo);
    list.push_back(hi);
    return true;
}

double COrbitTimeLine::GetMarkerValue(ICCursor* cursor) {
    if (!cursor || !m_pRecord)
        return 0;
    const int mode = cursor->GetMode();
    const double p = cursor->GetPosition();
    if (mode == 1 || mode == 7)
        return GetValueAt(p);
    if (mode != 4 && mode != 8 && mode != 9)
        return 0;
    std::vector<float> v;
    if (!GetValues(v))
        return 0;
    const auto* dynamic = dynamic_cast<const CCursorDynamic*>(cursor);
    const double spacing = dynamic ? dynamic->GetSpacing() : 0.0;
    int32_t first = 0, last = 0;
    if (!LineRangeBetween(p, p + spacing, 0.0, m_pRecord->GetDataStep(), int32_t(v.size()), first, last))
        return 0;
    float value = 0;
    const int n = int(v.size());
    const bool ok = mode == 4   ? RmsOfRange(v.data(), n, first, last, value)
                    : mode == 8 ? FloatRangePeak(v.data(), n, first, last, value)
                                : FloatRangeSpan(v.data(), n, first, last, value);
    return ok ? double(value) : 0.0;
}
