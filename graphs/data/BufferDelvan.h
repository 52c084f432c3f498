#pragma once

#include "core/MemoryLimiter.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/ProviderDelvan.h"
#include "graphs/data/SparseRecVector.h"
#include "graphs/data/TrendGenerators.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

class CBufferNTrendGenData;
class CBuffer_Delvan;
class CDelvanRecVector;
class CNUnitScales;
class CProviderDelvan;
class CRecDelvan;

// The records of one fault-source cell of the window, latest first.
class CDelvanRecVector : public CSparseRecVector<CRecDelvan, CBuffer_Delvan, CDelvanRecVector> {
public:
    using CSparseRecVector::CSparseRecVector;
    ~CDelvanRecVector() override { Clear(); }
    CRecDelvan* NewRecord(const RecordIndexEntry& entry) override;
};

// One stored fault-source result. Its units are undefined until the data are loaded.
class CRecDelvan : public CDynRec, public IReleaseObj {
public:
    CRecDelvan(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Delvan* buffer,
               CDelvanRecVector* vector, int64_t position);
    ~CRecDelvan() override;

    // Reads the record and hands its block, in display units, to the provider.
    bool LoadData();

    CProviderDelvan* GetProvider() const { return m_pProvider; }
    CBuffer_Delvan* GetBuffer() const { return m_pBuffer; }
    CDelvanRecVector* GetVector() const { return m_pVector; }
    int64_t GetPosition() const { return m_Position; }
    int GetDetectionType() const { return m_Detection; }
    k220::PhysicalUnit GetVelocityUnit() const;
    k220::PhysicalUnit GetAccelerationUnit() const;
    k220::PhysicalUnit GetTemperatureUnit() const;
    k220::PhysicalUnit GetShareUnit() const;
    void SetVelocityUnit(const k220::PhysicalUnit& unit);
    CDataCellDelvan* GetDelvanCell() const { return dynamic_cast<CDataCellDelvan*>(m_pDataCell); }

private:
    CProviderDelvan* m_pProvider = nullptr; // owned
    CBuffer_Delvan* m_pBuffer;
    CDelvanRecVector* m_pVector;
    int64_t m_Position;
    int m_Detection = 0;
    k220::PhysicalUnit m_Velocity{};
    k220::PhysicalUnit m_Acceleration{};
    k220::PhysicalUnit m_Temperature{};
    k220::PhysicalUnit m_Share{};
    mutable std::mutex m_UnitLock;
};

// The provider of one record; its memory block is the record's result block in display units.
class CProviderDelvan : public IProviderDelvan, public IFreeAbleMemory, public IRecUser {
public:
    explicit CProviderDelvan(CRecDelvan* record);
    ~CProviderDelvan() override;

    std::optional<DelvanResults> GetValues() override;
    double GetLimitLevel() override;
    double GetLimitLevelAcc() override;
    double GetTime() override;
    bool GetSpeedIn(const k220::PhysicalUnit& unit, double& speed) override;
    QString GetVelocityUnitText() override;
    QString GetAccelerationUnitText() override;
    QString GetTemperatureUnitText() override;
    QString GetStandardText() override { return QStringLiteral("20816"); }
    bool GetLimitColours(std::vector<COLORREF>& colours) override;
    int GetShownKind() override;
    void SetShownKind(int kind) override;
    virtual CDataCellDelvan* GetCell();
    virtual CBuffer_Delvan* GetBuffer();
    virtual CDataCellDelvan* GetRecordCell() { return GetCell(); }
    virtual bool IsActiveRecord();
    virtual bool MakeActive();
    virtual bool IsBarView();
    virtual bool GetCellConfirmTime(double& value);

    // IFreeAbleMemory: the block comes from the record.
    bool LoadData() override;
    CRecDelvan* GetRecord() const { return m_pRecord; }

private:
    CRecDelvan* m_pRecord; // not owned
};

// The buffer of the fault-source window: the active record as bars (view type 1), or one
// (view type 2) or seven (view type 3) trends of the shown records. The series index i is
// kind i + 1: machine, bearing, unbalance, misalignment, looseness, other, speed.
class CBuffer_Delvan : public INTrendGenerator,
                       public CBuffer_Dyn<CRecDelvan, CDelvanRecVector, CDataCellDelvan, CBuffer_Delvan> {
public:
    static constexpr int kKinds = 7;

    CBuffer_Delvan(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* window = nullptr);
    ~CBuffer_Delvan() override;

    // The N-trend generator.
    int GetTrendCount() override;
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int flag) override;
    bool ReadTrendColours(int series, std::vector<COLORREF>& colours, int reserved) override;
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) override;
    int GetTrendXAxisKind() override { return 1; }
    int GetTrendPhaseType() override;
    QString GetTrendAxisText(QString& text, INTrendProvider* asking, QWidget* window) override;
    bool GetTrendColor(int series, COLORREF& colour) override;
    QString GetTrendLegendText(QString& text, INTrendProvider* asking, QWidget* window) override;
    int GetTrendAux() override;

    // The same operations by series index (-1: none).
    k220::PhysicalUnit GetSeriesUnitOf(int series);
    QString GetSeriesNameOf(int series);
    QString GetAxisTitleOf(int series);
    using INTrendGenerator::GetCellConfirmTime;
    bool GetCellConfirmTime(double& value);
    // Lowest, middle and highest alarm state colours of the database, or green, yellow, red.
    bool GetLimitColours(std::vector<COLORREF>& colours);
    // The trend view's axis ranges; false, the scales untouched, without values.
    bool SetupUnitScales(CNUnitScales* scales);

    bool BuildDisplayList() override;

    int GetViewType();
    void SetViewType(int type);
    k220::PhysicalUnit GetValueUnit();
    // Converts every loaded record's machine value into the unit.
    void SetValueUnit(const k220::PhysicalUnit& unit);
    int GetShownKind() const { return m_ShownKind; }
    void SetShownKind(int kind) { m_ShownKind = kind; }
    void SetKindFromSeries(INTrendProvider* series);
    void NextKind();
    void PreviousKind();
    bool GetProviders(std::vector<IDataProvider*>& providers);
    void SelectNextSeries();
    void SelectPreviousSeries();
    bool HasNextSeries();
    bool HasPreviousSeries();
    bool InvalidateSeries();
    // The record's vector and entry become the active ones.
    bool MakeActive(CProviderDelvan* provider);

    // Record stepping: a vector not loaded counts by its cell's data flag.
    bool HasRecords() { return AnyVectorHasRecords(); }
    // The record nearest in time (the first of equals) becomes active; false without one.
    bool SelectRecordNearestTime(double time) { return SelectNearestTime(time); }
    // Fault-source records share one sort key (0), so every other line goes to its first record.
    bool AlignOtherLines() {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (m_Vectors.size() < 2 || !m_pActive || !m_pActive->GetCurrentRecord())
            return false;
        for (CDelvanRecVector* vector : m_Vectors) {
            std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
            int64_t count = 0;
            if (vector != m_pActive && vector->GetCount(count))
                vector->SetActiveIndex(0);
        }
        return true;
    }
    bool StepActiveRecord(int step) { return StepRecord(step); }

    CBufferNTrendGenData* GetNTrendData() const { return m_pNTrend.get(); }
    // The kind series stands for in the current view type; 0 for none.
    int KindOfSeries(int series);

private:
    void StepSeries(int step);
    // The first displayed record with its data loaded; null without one.
    CRecDelvan* FirstShownLoaded();
    // The unit of a kind's values: that of the first displayed record, the speed unit for 7.
    k220::PhysicalUnit UnitOfKind(int kind);

    std::unique_ptr<CBufferNTrendGenData> m_pNTrend;
    int m_ShownKind = 1;
    k220::PhysicalUnit m_ValueUnit{};
};
