#pragma once

#include "controls/Scale.h"
#include "controls/TrendPoint.h"
#include "graphs/data/ProviderPolar.h"

#include <mutex>
#include <span>
#include <vector>

class CDataCell;

// The direction of the interpolating pairing, for the whole program: 1 interpolates both
// series at the other's times, 2 only the longer series, 3 only the shorter one. Starts at 1.
int GetNTrendInterpolationDirection();
void SetNTrendInterpolationDirection(int direction);

// One series plotted against another: each pair of points of A and B that belong to the same
// measurement gives one point with A's value on the X axis and B's as the value.
class CNTrendProvider_Combined : public INTrendProvider {
public:
    static constexpr int kPairing = 0;
    static constexpr int kInterpolating = 1;

    StoredValueForm GetStoredValueForm() override { return StoredValueForm::First; }

    // Registers itself as a dependent of A and B.
    CNTrendProvider_Combined(INTrendGen* generator, INTrendProvider* a, INTrendProvider* b, int mode);
    CNTrendProvider_Combined(const CNTrendProvider_Combined&) = delete;
    CNTrendProvider_Combined& operator=(const CNTrendProvider_Combined&) = delete;

    // With a time range: only the points whose time lies inside it; false for a reversed range.
    bool GetPointData(std::vector<NTrendPoint>& points, bool borrow, const CScale* timeRange) override;
    int GetPointCount() override;
    void ClearPoints() override;
    bool Validate() override;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    int GetXAxisKind() override { return 2; }
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit) override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    QString GetXUnitText(QString& text) override;
    std::recursive_mutex* GetPointLock() override { return &m_Lock; }
    const NTrendPoint* LendPoints(int& count) override;

    virtual bool Build();
    // The cell of the one static-cell generator of A and B; null otherwise.
    virtual CDataCell* GetDataCell();
    k220::PhysicalUnit GetFirstUnit(k220::PhysicalUnit& unit);

    INTrendProvider* GetFirst() const { return m_pA; }
    INTrendProvider* GetSecond() const { return m_pB; }
    int GetMode() const { return m_Mode; }

protected:
    // Builds when there are no points; false when that fails. Called without the lock.
    bool EnsurePoints();
    // Validates, builds and copies the range (from, to and flag).
    bool CopyRange(const CScale& range, CScale& out);
    // Build over copies of A's and B's points, taken one after the other.
    bool BuildFromCopies();
    bool BuildPairs(std::span<const NTrendPoint> a, std::span<const NTrendPoint> b);
    bool BuildInterpolated(std::span<const NTrendPoint> a, std::span<const NTrendPoint> b);
    // The points whose time lies in the range (all without one); false for a reversed range.
    bool CopyPoints(std::vector<NTrendPoint>& out, const CScale* timeRange);

    INTrendProvider* m_pA; // borrowed
    INTrendProvider* m_pB; // borrowed
    int m_Mode;
    std::vector<NTrendPoint> m_Points;
    CScale m_XRange;
    CScale m_YRange;
    CScale m_TimeRange;
    std::recursive_mutex m_Lock;
    // Held for a whole build, outside m_Lock, so that two builds never interleave.
    std::recursive_mutex m_BuildLock;
};

// An empty point: no value pairs, no speed, no severity, white.
NTrendPoint MakeEmptyNTrendPoint();
