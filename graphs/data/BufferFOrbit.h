#pragma once

#include "controls/Scale.h"
#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <mutex>
#include <vector>

class CBuffer_FOrbit;
class CProviderFOOrdAmpl;
class CProviderFOOrdPhase;
class CProviderFOrbit;
class CRecFOrbit;

// One order the window offers for the orbit and whether it is ticked.
struct FOrbitOrderItem {
    double Order = 0;
    int32_t Offered = 1;
    int32_t Selected = 1;
};

// The stored component of one order: amplitudes and phases (degrees) of both channels.
struct FOrbitComponent {
    float AmplitudeA = 0;
    float AmplitudeB = 0;
    float PhaseA = 0;
    float PhaseB = 0;
    float Order = 0;
};

// Reads count components of 37 bytes each; false, the list empty, when the blob is shorter
// than the count says (a damaged record must not be read past its end).
bool ReadFOrbitComponents(const std::vector<uint8_t>& blob, int32_t count, std::vector<FOrbitComponent>& out);

// Two orders are the same when they differ by no more than two units of the last place.
bool FOrbitOrdersEqual(double a, double b);

// The records of one filtered-orbit cell, with the order selection that every record of the
// cell shares: filled by the first record that computes its data, then kept until the
// window replaces it.
class CRecFOrbitVec : public CSparseRecVector<CRecFOrbit, CBuffer_FOrbit, CRecFOrbitVec> {
public:
    CRecFOrbitVec(CBuffer_FOrbit* buffer, CDataCellFO* cell, int cellPosition);
    ~CRecFOrbitVec() override;

    CRecFOrbit* NewRecord(const RecordIndexEntry& entry) override;
    // By the buffer's sort key (2 id, 3 speed, else time) ascending; reversed for order 2.
    void Sort() override;

    std::vector<FOrbitOrderItem> GetOrderSelection();
    void SetOrderSelection(const std::vector<FOrbitOrderItem>& list);
    // Fills an empty selection with the orders, all offered and selected.
    void FillOrderSelection(const std::vector<FOrbitComponent>& components);

private:
    std::vector<FOrbitOrderItem> m_OrderSelection;
};

// One stored filtered-orbit measurement: the orbit over two revolutions and the amplitude
// and phase of each channel by order, all computed in one pass.
class CRecFOrbit : public CDynRec, public IReleaseObj {
public:
    CRecFOrbit(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_FOrbit* buffer,
               CRecFOrbitVec* vector, int64_t position);
    ~CRecFOrbit() override;

    // Computes the orbit and the four order lines for the buffer's current settings; false,
    // every provider and range untouched, when the cell, the units or the stored data fail.
    bool LoadData();
    // The record's place along the record key: 2 the sequence number, 3 the speed, else the
    // measurement time.
    double GetKeyValue();
    // The mounting angles of the two channel sensors, 0 and 90 when they cannot be had.
    bool ComputeSensorAngles();
    void GetSensorAngles(double& a, double& b);

    CProviderFOrbit* GetOrbitProvider() const { return m_pOrbit; }
    CProviderFOOrdAmpl* GetAmplitudeA() const { return m_pAmplA; }
    CProviderFOOrdAmpl* GetAmplitudeB() const { return m_pAmplB; }
    CProviderFOOrdPhase* GetPhaseA() const { return m_pPhaseA; }
    CProviderFOOrdPhase* GetPhaseB() const { return m_pPhaseB; }
    CBuffer_FOrbit* GetBuffer() const { return m_pBuffer; }
    CRecFOrbitVec* GetVector() const { return m_pVector; }
    int64_t GetSequence() const { return m_Sequence; }

    // Copies under the record's lock: another thread may be computing the record.
    CScale GetOrbitXRange() const { return Locked(m_OrbitX); }
    CScale GetOrbitYRange() const { return Locked(m_OrbitY); }
    CScale GetAmplitudeRange() const { return Locked(m_Amplitude); }
    CScale GetPhaseRange() const { return Locked(m_Phase); }
    CScale GetOrderRange() const { return Locked(m_Order); }
    CScale GetThirdRange() const { return Locked(m_Third); }
    k220::PhysicalUnit GetDataUnit() const { return Locked(m_DataUnit); }
    int GetDataDetection() const { return Locked(m_Detection); }
    int GetDataPhaseType() const { return Locked(m_PhaseType); }
    bool IsPhaseFlagSet() const { return Locked(m_PhaseFlag); }

private:
    template <class T> T Locked(const T& value) const {
        std::lock_guard<std::recursive_mutex> lock(m_DataLock);
        return value;
    }

    CProviderFOrbit* m_pOrbit;
    CProviderFOOrdAmpl* m_pAmplA;
    CProviderFOOrdAmpl* m_pAmplB;
    CProviderFOOrdPhase* m_pPhaseA;
    CProviderFOOrdPhase* m_pPhaseB;
    CBuffer_FOrbit* m_pBuffer;
    CRecFOrbitVec* m_pVector;
    int64_t m_Sequence;
    double m_AngleA = DBL_MAX;
    double m_AngleB = DBL_MAX;
    CScale m_OrbitX{-1, 1};
    CScale m_OrbitY{-1, 1};
    CScale m_Amplitude{0, 1};
    CScale m_Phase{0, 1};
    CScale m_Order{0, 1};
    CScale m_Third{0, 1}; // nothing changes it
    k220::PhysicalUnit m_DataUnit{};
    int m_Detection = 0;
    int m_PhaseType = 0;
    // The stored phases were measured against the rotation (read with the data).
    bool m_PhaseFlag;
    mutable std::recursive_mutex m_DataLock;
};

// The orbit of a record: 1025 points over two revolutions of the base speed.
class CProviderFOrbit : public IProviderPolar, public IFreeAbleMemory {
public:
    explicit CProviderFOrbit(CRecFOrbit* record) : m_pRecord(record) {}

    int GetKind() override { return 9; }
    bool GetPolarPoints(std::vector<NTrendPoint>& points, const CScale* timeRange) override;
    // The point whose time is nearest (the later one on equal distance).
    bool GetPointAtTime(double time, std::pair<double, double>& zy) override;
    bool GetCentre(double& x, double& y) override;
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    bool GetTimeRange(CScale& scale) override;
    QString GetUnitText() override;
    QString GetInfoText() override;
    bool GetSensorAngles(double& a, double& b) override;
    bool GetMarkIndexes(std::vector<int32_t>& marks, const CScale* timeRange) override;
    int GetRotationDirection() override;
    virtual void SetRevolutionMarks(const std::vector<int32_t>& marks);

    bool LoadData() override;
    // The vector's selection, the data made current first.
    bool GetOrderSelection(std::vector<FOrbitOrderItem>& list);
    void SetOrderSelection(const std::vector<FOrbitOrderItem>& list);
    void MarkStale() { m_Stale = true; }
    bool IsStale() const { return m_Stale; }

    // Names the window uses.
    QString GetAxisTitle() { return GetUnitText(); }
    QString GetSpeedLegend() { return GetInfoText(); }
    bool GetOrbitXRange(CScale& scale) { return GetXRange(scale); }
    bool GetOrbitYRange(CScale& scale) { return GetYRange(scale); }
    bool GetThirdRange(CScale& scale) { return GetTimeRange(scale); }
    bool GetRevolutionMarks(std::vector<int32_t>& marks) { return GetMarkIndexes(marks, nullptr); }

    CRecFOrbit* GetRecord() const { return m_pRecord; }

private:
    bool EnsureData();
    bool ReadPoints(std::vector<NTrendPoint>& points);

    CRecFOrbit* m_pRecord; // not owned
    std::atomic<bool> m_Stale{false};
    std::vector<int32_t> m_Marks;
    std::mutex m_MarksLock;
};

// A line by order of one channel: one point a component (order, value, -1, 0).
class CProviderFOOrd : public IProviderOrdALine, public IFreeAbleMemory {
public:
    // channel: 0 A, 1 B.
    CProviderFOOrd(CRecFOrbit* record, int channel) : m_pRecord(record), m_Channel(channel) {}

    int GetKind() override { return 3; }
    bool GetXRange(CScale& scale) override;
    bool SnapX(const CScale& scale, double& x) override;
    QString GetXUnitText() override;
    QString GetInfoText() override;
    bool GetZValue(double& z) override;
    QString GetLegendText(bool noMilliseconds) override;
    double GetValueAt(double x) override;
    double GetMarkerValue(ICCursor* marker) override;
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    bool MakeActiveRecord() override;
    bool GetData(std::vector<float>& points, size_t& count) override;
    // Smallest |order - x|, the earlier point on equal distance; any out pointer may be null.
    bool FindNearestValue(double x, double* nearestX, double* value, int* index) override;
    double GetRecordTime() override;

    bool LoadData() override;

    // Names the window uses.
    QString GetUnitText() { return GetYAxisText(); }
    QString GetSpeedText() { return GetInfoText(); }
    double GetValueAtCursor(ICCursor* marker) { return GetMarkerValue(marker); }
    CDataCell* GetCell() { return GetDataCell(); }
    bool GetLine(std::vector<float>& points, size_t& count) { return GetData(points, count); }
    bool GetNearestPoint(double x, double* order, double* value, int* index) {
        return FindNearestValue(x, order, value, index);
    }
    double GetTime() { return GetRecordTime(); }

    CRecFOrbit* GetRecord() const { return m_pRecord; }
    int GetChannel() const { return m_Channel; }

protected:
    // The block was computed for the buffer's unit, detection and phase type, else anew.
    bool EnsureData();
    virtual CScale ValueRange() const = 0;
    virtual QString LegendWord() const = 0;
    virtual bool AppendsSpeed() const { return false; }
    bool GetValueRange(CScale& scale);

    CRecFOrbit* m_pRecord; // not owned
    int m_Channel;
};

class CProviderFOOrdAmpl : public CProviderFOOrd {
public:
    using CProviderFOOrd::CProviderFOOrd;
    bool GetYRange(CScale& scale) override { return GetValueRange(scale); }
    QString GetYAxisText() override;

protected:
    CScale ValueRange() const override { return m_pRecord->GetAmplitudeRange(); }
    QString LegendWord() const override;
    bool AppendsSpeed() const override { return true; }
};

class CProviderFOOrdPhase : public CProviderFOOrd {
public:
    using CProviderFOOrd::CProviderFOOrd;
    bool GetYRange(CScale& scale) override { return GetValueRange(scale); }
    QString GetYAxisText() override;

protected:
    CScale ValueRange() const override { return m_pRecord->GetPhaseRange(); }
    QString LegendWord() const override;
};

// The record buffer of the filtered-orbit window; it shows the active record alone.
class CBuffer_FOrbit : public CBuffer_Dyn<CRecFOrbit, CRecFOrbitVec, CDataCellFO, CBuffer_FOrbit> {
public:
    CBuffer_FOrbit(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* window = nullptr);
    ~CBuffer_FOrbit() override;

    bool BuildDisplayList() override;
    // The reload: the vectors (and their order selections) made anew.
    void ReloadRecords();

    bool GetOrbitProviders(std::vector<CProviderFOrbit*>& list);
    bool GetAmplitudeAProviders(std::vector<CProviderFOOrdAmpl*>& list);
    bool GetAmplitudeBProviders(std::vector<CProviderFOOrdAmpl*>& list);
    bool GetPhaseAProviders(std::vector<CProviderFOOrdPhase*>& list);
    bool GetPhaseBProviders(std::vector<CProviderFOOrdPhase*>& list);
    void Resort();

    int GetViewType();
    int GetDetectionType();
    // Reading stores 1 back into the view for a value other than 1 or 2.
    int GetPhaseType();
    int GetSortKey();
    int GetRecordOrder();
    void SetViewType(int type);
    void SetDetectionType(int type);
    void SetPhaseType(int type);
    void SetSortKey(int key);
    void SetRecordOrder(int order);

    // Record selection as the orbit buffer's.
    bool HasRecords() { return AnyVectorHasRecords(); }
    bool SelectRecordNearestTime(double time) { return SelectNearestTime(time); }
    bool AlignOtherLines() {
        const int kind = GetSortKey();
        return AlignLinesByKey([kind](const DynRecordIndexEntry& header, int64_t sequence) {
            return RecordOrderKey(kind, header, sequence);
        });
    }
    bool StepActiveRecord(int step) { return StepRecord(step); }
};
