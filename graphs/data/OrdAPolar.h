#pragma once

#include "controls/Scale.h"
#include "core/MemoryLimiter.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/ProviderPolar.h"

#include <QString>

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

// The polar data of one order-analysis record: each stored order as a point in the plane
// (OrdAPolarPoint), the third block that CRecOrdA::LoadData fills.
class CProviderOrdAPolar : public IDataProvider, public IFreeAbleMemory {
public:
    explicit CProviderOrdAPolar(CRecOrdA* record) : m_pRecord(record) {}
    bool LoadData() override { return m_pRecord && m_pRecord->LoadData(); }
    CRecOrdA* GetRecord() const { return m_pRecord; }

private:
    CRecOrdA* m_pRecord; // not owned
};

// The polar plot of one order over the shown records of the active cell, one point a record,
// with the thresholds of the cell's order limit.
class CProviderPolarByOrd : public IProviderPolar {
public:
    CProviderPolarByOrd(CBuffer_OrdA* buffer, const std::vector<CRecOrdA*>& records);

    int GetKind() override { return 11; }
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    bool GetPointAtTime(double time, std::pair<double, double>& zy) override;
    bool FindNearestOnScreen(const CScale* range, ITransform* xTransform, ITransform* yTransform, int x,
                             int y, double& time) override;
    bool FindNearestByValue(const CScale* range, double z, double y, double& time) override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    QString GetUnitText() override;
    QString GetInfoText() override;
    bool GetSensorAngles(double& a, double& b) override;
    using IProviderPolar::GetOrderLimit;
    bool GetOrderLimit(double& x, double& y, std::vector<OrderLimitLevel>& levels) override;
    int GetRotationDirection() override { return 1; }
    bool GetRecordTimeRange(CScale& scale);

    // False, the order kept, when no record has the order.
    bool SetOrder(double order);
    double GetOrder() const { return m_Order; }
    // Frees every record's polar block so that the next read converts anew.
    void ReleaseRecordData();
    void Rescale();
    // A new copy of the shown records; the ranges are computed again on the next query.
    void SetRecords(const std::vector<CRecOrdA*>& records);
    bool NeedsRescale() const { return m_Rescale; }

private:
    // A copy of the record's polar block; false when it cannot be read or is empty.
    static bool ReadPolarBlock(CRecOrdA* record, std::vector<OrdAPolarPoint>& points);

    std::vector<CRecOrdA*> m_Records; // not owned
    double m_Order = 1.0;
    CBuffer_OrdA* m_pBuffer; // not owned
    CScale m_X{0, 1};
    CScale m_Y{0, 1};
    CScale m_Time{0, 1};
    bool m_Rescale = true;
};

// The filtered orbit of two cells at one speed: the chosen orders of the active records of
// channel A and channel B synthesised over two revolutions of the base speed.
class CProviderOrdFOrbit : public IProviderPolar {
public:
    struct Component {
        int32_t enabled;
        double order;
        double amplitudeA;
        double phaseA; // radians
        double amplitudeB;
        double phaseB; // radians
    };

    CProviderOrdFOrbit(CRecOrdA* a, CRecOrdA* b);

    int GetKind() override { return 9; }
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    QString GetUnitText() override;
    QString GetInfoText() override;
    QString GetConfirmText() override;
    QString GetLegendText() override { return QStringLiteral("legend"); }
    bool GetSensorAngles(double& a, double& b) override;
    bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) override;
    QString GetCaptionText() override;
    int GetRotationDirection() override { return 1; }
    // The angles of the two cells' channel sensors (degrees, single precision); 0 and 90 when
    // they are equal or unknown.
    virtual bool ReadSensorAngles(double& a, double& b);

    // The orders both records carry, each with both amplitudes and phases; false when a line
    // cannot be read or the two speeds differ by more than 0.5 Hz.
    bool BuildComponents();
    void ComputeOrbit();
    bool GetComponents(std::vector<Component>& components);
    // Only the listed orders stay enabled; the orbit is computed again on the next query.
    void SetEnabledOrders(std::vector<double> orders);
    double GetBaseFrequency() const { return m_Frequency; }

private:
    void EnsureComputed();

    CRecOrdA* m_pA; // not owned
    CRecOrdA* m_pB; // not owned
    std::vector<Component> m_Components;
    double m_Frequency = DBL_MAX;
    std::vector<std::pair<double, double>> m_Points;
    double m_XMin = -1, m_YMin = -1, m_XMax = 1, m_YMax = 1;
    bool m_Computed = false;
    double m_AngleA = DBL_MAX;
    double m_AngleB = DBL_MAX;
};
