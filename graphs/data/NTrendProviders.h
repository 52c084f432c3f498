#pragma once

#include "controls/Scale.h"
#include "controls/TrendPoint.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/ProviderPolar.h"

#include <mutex>
#include <vector>

struct MeasValue;

// An N-trend series filled from the measured values of one line of its generator. The points
// are built on the first request and kept until a unit or mode they were built with changes.
// The points and ranges are guarded by the series' own recursive lock.
class CNTrendProvider : public INTrendProvider {
public:
    CNTrendProvider(INTrendGen* generator, int line);
    ~CNTrendProvider() override;
    CNTrendProvider(const CNTrendProvider&) = delete;
    CNTrendProvider& operator=(const CNTrendProvider&) = delete;

    // A copy of the points (the borrow flag is served by LendPoints); loads the line first
    // when there are none.
    bool GetPointData(std::vector<NTrendPoint>& points, bool borrow, const CScale* timeRange) override;
    // -1 when loading the line fails.
    int GetPointCount() override;
    void ClearPoints() override;
    int GetXAxisKind() override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    std::recursive_mutex* GetPointLock() override { return &m_Lock; }
    const NTrendPoint* LendPoints(int& count) override;

    // Turns the line's records into points; each variant builds its own kind.
    virtual bool Build(const std::vector<MeasValue>& records);

protected:
    // Loads the line when there are no points; false when that fails or gives none. Called
    // without the lock: loading builds every series of the line.
    bool EnsurePoints();
    // Validates, loads and copies the range (from, to and flag).
    bool CopyRange(const CScale& range, CScale& out);
    // The X-axis kind of the build: 1..4, 1 when out of range.
    int BuildAxisKind();
    // Clears and makes n all-zero points. Caller holds the lock.
    void StartBuild(size_t n);
    // Clears the points of every series built on this one.
    void ClearDependents();

    std::vector<NTrendPoint> m_Points;
    CScale m_XRange;
    CScale m_YRange;
    CScale m_TimeRange;
    std::recursive_mutex m_Lock;
};

// The amplitude series of a line.
class CNTrendProvider_Ampl : public CNTrendProvider {
public:
    CNTrendProvider_Ampl(INTrendGen* generator, int line);
    // The stored-value selection shows the cell's value itself.
    StoredValueForm GetStoredValueForm() override { return StoredValueForm::First; }
    // Gives every point its colour when the count matches; false in every case.
    bool SetPointColours(const std::vector<COLORREF>& colours) override;
    bool GetReferenceValues(std::vector<double>& values) override;
    bool Validate() override;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    QString GetUnitText(QString& text) override;
    QString GetAxisUnitText(QString& text) override;
    QString GetInfoText(QString& text) override;
    bool Build(const std::vector<MeasValue>& records) override;
    virtual k220::PhysicalUnit GetRecordedUnit(k220::PhysicalUnit& unit);

protected:
    k220::PhysicalUnit m_RecordedUnit;
    int m_RecordedDetection = 0;
};

// The phase series of a line, in degrees folded by the generator's phase type.
class CNTrendProvider_Phase : public CNTrendProvider {
public:
    using CNTrendProvider::CNTrendProvider;
    bool Validate() override;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    bool GetYRange(CScale& scale) override;
    QString GetInfoText(QString& text) override;
    bool Build(const std::vector<MeasValue>& records) override;

protected:
    int m_RecordedPhaseType = 0;
};

// The speed series of a line.
class CNTrendProvider_Speed : public CNTrendProvider {
public:
    CNTrendProvider_Speed(INTrendGen* generator, int line);
    bool Validate() override;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    bool Build(const std::vector<MeasValue>& records) override;

protected:
    k220::PhysicalUnit m_RecordedSpeedUnit;
};

// The gap series A of a centre-line cell, and the base of gap B and coherence (which differ in
// the value component they read).
class CNTrendProvider_DC_A : public CNTrendProvider {
public:
    CNTrendProvider_DC_A(INTrendGen* generator, int line);
    bool Validate() override;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    k220::PhysicalUnit GetSpeedUnit(k220::PhysicalUnit& unit) override;
    bool Build(const std::vector<MeasValue>& records) override;

protected:
    // The value component the series reads: 0 gap A, 1 gap B, 2 coherence.
    virtual int Component() const { return 0; }

    k220::PhysicalUnit m_RecordedValueUnit;
    k220::PhysicalUnit m_RecordedSpeedUnit;
};

class CNTrendProvider_DC_B : public CNTrendProvider_DC_A {
public:
    using CNTrendProvider_DC_A::CNTrendProvider_DC_A;

protected:
    int Component() const override { return 1; }
};

class CNTrendProvider_Coherence : public CNTrendProvider_DC_A {
public:
    using CNTrendProvider_DC_A::CNTrendProvider_DC_A;
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override;
    QString GetInfoText(QString& text) override;

protected:
    int Component() const override { return 2; }
};
