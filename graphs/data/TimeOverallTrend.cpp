#include "graphs/data/TimeOverallTrend.h"

#include "controls/GraphStyleSet.h"
#include "core/PhysicalUnitUtils.h"
#include "graphs/data/TrendGenerators.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

CTimeTOTTrendProvider::CTimeTOTTrendProvider(INTrendGen* generator, std::function<int32_t()> correlationMode)
    : INTrendProvider(generator, 0), CorrelationMode(std::move(correlationMode)) {}

bool CTimeTOTTrendProvider::LoadTrend() {
    std::lock_guard lock(PointLock);
    Loaded = 0;
    if (!m_pGenerator)
        return false;
    std::vector<MeasValue> values;
    if (!m_pGenerator->ReadValues(0, values, 0))
        return false;
    m_pGenerator->GetAmplitudeUnit(ValueUnit, true, nullptr);
    // Set before the check for an empty read: no records is a valid result, so the generator is
    // not asked again at each query.
    Loaded = 1;
    if (values.empty())
        return true;
    Points.assign(values.size(), NTrendPoint{});
    TimeRange = CScale(DBL_MAX, -DBL_MAX);
    for (size_t j = 0; j < values.size(); ++j) {
        const MeasValue& value = values[j];
        NTrendPoint& p = Points[j];
        p.x = p.z = GetRecordTimeMs(value);
        double main = DBL_MAX;
        if (!GetMeasValueComponent(value, 0, main))
            main = DBL_MAX;
        p.SetY(main);
        p.colour = g_GraphStyleSet.clrBackground;
        p.speed = DBL_MAX;
        p.surfaceSpeed = DBL_MAX;
        double speed = value.speed;
        // The speed stays DBL_MAX, meaning none, unless the record has one and it converts from Hz
        // to the user's speed unit.
        if (HasMeasValueSpeed(value) && ConvertUnitValue(speed, k220::UnitHz, g_UserGlobalSettings.Speed))
            p.speed = speed;
        // A missing value must not stretch the value range to DBL_MAX.
        if (main != DBL_MAX) {
            MaxValue = std::max(MaxValue, main);
            MinValue = std::min(MinValue, main);
        }
        TimeRange.ExtendTo(p.x);
    }
    std::sort(Points.begin(), Points.end(),
              [](const NTrendPoint& a, const NTrendPoint& b) { return a.x < b.x; });
    // Numbered after the sort, so severity holds the position in time: records read at 30, 10 and
    // 20 ms get 2, 0 and 1.
    for (size_t j = 0; j < Points.size(); ++j)
        Points[j].severity = static_cast<int32_t>(j);
    return true;
}

bool CTimeTOTTrendProvider::GetPointData(std::vector<NTrendPoint>& points, bool borrow,
                                         const CScale* timeRange) {
    (void)borrow; // a borrowing caller reads the points through LendPoints under the lock
    (void)timeRange;
    points.clear();
    std::lock_guard lock(PointLock);
    if (!EnsureLoaded())
        return false;
    points = Points;
    return true;
}

int CTimeTOTTrendProvider::GetPointCount() {
    std::lock_guard lock(PointLock);
    return EnsureLoaded() ? static_cast<int>(Points.size()) : 0;
}

const NTrendPoint* CTimeTOTTrendProvider::LendPoints(int& count) {
    std::lock_guard lock(PointLock);
    count = 0;
    // The pointer leads into Points itself and the lock taken here ends at return, so the caller
    // must hold GetPointLock for as long as it reads.
    if (!EnsureLoaded() || Points.empty())
        return nullptr;
    count = static_cast<int>(Points.size());
    return Points.data();
}

k220::PhysicalUnit CTimeTOTTrendProvider::GetUnit(k220::PhysicalUnit& unit) {
    unit = k220::PhysicalUnit{};
    if (m_pGenerator)
        m_pGenerator->GetAmplitudeUnit(unit, true, nullptr);
    return unit;
}

bool CTimeTOTTrendProvider::GetXRange(CScale& scale) {
    std::lock_guard lock(PointLock);
    if (!EnsureLoaded() || Points.empty())
        return false;
    // The points are sorted by x, so the first and last are the limits.
    scale.from = Points.front().x;
    scale.to = Points.back().x;
    return true;
}

bool CTimeTOTTrendProvider::GetYRange(CScale& scale) {
    std::lock_guard lock(PointLock);
    if (!EnsureLoaded())
        return false;
    // Without one usable value the range comes back inverted, from DBL_MAX to -DBL_MAX, still with
    // true.
    scale.from = MinValue;
    scale.to = MaxValue;
    return true;
}

bool CTimeTOTTrendProvider::GetTimeRange(CScale& scale) {
    std::lock_guard lock(PointLock);
    if (!EnsureLoaded())
        return false;
    scale = TimeRange;
    return true;
}

QString CTimeTOTTrendProvider::GetUnitText(QString& text) {
    text.clear();
    // With any autocorrelation mode set the text stays empty.
    if (CorrelationMode && CorrelationMode() != 0)
        return text;
    k220::PhysicalUnit unit;
    GetUnit(unit);
    if (unit.unit != 0)
        text = UnitToText(unit);
    return text;
}
