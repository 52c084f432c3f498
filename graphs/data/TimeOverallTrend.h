#pragma once

#include "controls/Scale.h"
#include "controls/TrendPoint.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/ProviderPolar.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class INTrendGen;

// The trend of the overall value of a time buffer's records: one point per record at its
// measurement time, valued with the RMS of its samples as the time line shows them. The
// values are read once through the generator; the buffer deletes the series to read again.
class CTimeTOTTrendProvider : public INTrendProvider {
public:
    // correlationMode answers the buffer's autocorrelation mode (0 none); without it 0.
    CTimeTOTTrendProvider(INTrendGen* generator, std::function<int32_t()> correlationMode);
    ~CTimeTOTTrendProvider() override = default;

    bool GetPointData(std::vector<NTrendPoint>& points, bool borrow, const CScale* timeRange) override;
    int GetPointCount() override;
    const NTrendPoint* LendPoints(int& count) override;
    std::recursive_mutex* GetPointLock() override { return &PointLock; }
    bool Validate() override { return Loaded == 1; }
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    int GetXAxisKind() override { return 1; }
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    QString GetUnitText(QString& text) override;

    // Reads the values of line 0 and builds the points in time order; false, nothing loaded,
    // when the read fails.
    bool LoadTrend();

private:
    bool EnsureLoaded() { return Loaded == 1 || LoadTrend(); }

    std::function<int32_t()> CorrelationMode;
    k220::PhysicalUnit ValueUnit{};
    uint8_t Loaded = 0;
    std::vector<NTrendPoint> Points;
    double MinValue = DBL_MAX;
    double MaxValue = -DBL_MAX;
    CScale TimeRange{DBL_MAX, -DBL_MAX};
    std::recursive_mutex PointLock;
};
