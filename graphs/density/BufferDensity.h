#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/SparseRecVector.h"
#include "graphs/data/TrendGenerators.h"
#include "graphs/density/ProviderDensity.h"
#include "model/cells/DataCellBranches.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CBuffer_Density;
class CBufferNTrendGenData;
class CRecDensity;
class ICCursor;
class INTrendProvider;

// The records of one density cell inside the display window, in the view's record order.
class CDensityRecVector : public CSparseRecVector<CRecDensity, CBuffer_Density, CDensityRecVector> {
public:
    CDensityRecVector(CBuffer_Density* buffer, CDataCellDensity* cell, int cellPosition)
        : CSparseRecVector(buffer, cell, cellPosition) {}
    ~CDensityRecVector() override { Clear(); }

    // "WaterfallAxeZ" 2 by record id, 3 by speed, else by time; reversed for "OrderType" 2.
    void Sort() override;

    // The depth value of an entry (index clamped): the position number, the speed or the time.
    bool GetZValueAt(int64_t index, double& z);

    // Names the density window uses.
    void LoadRecordIndex() { Load(); }
    bool LoadRecordsAtTimes(const std::vector<double>& times) { return KeepTimes(times); }
    bool GetRecordAt(int64_t index, CRecDensity*& record) { return GetRecord(index, record); }
    bool CreateRecordAt(int64_t index) { return CreateRecord(index); }
    void SortRecords() { Sort(); }
};

// One density record: its header and its amplitude line, which holds the class table.
class CRecDensity : public CDynRec, public IReleaseObj {
public:
    CRecDensity(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Density* buffer,
                CDensityRecVector* vector, int64_t position);
    ~CRecDensity() override;

    // Reads the distribution and hands its class table to the line; false, nothing changed,
    // when it cannot be read.
    bool LoadDistribution();
    // "WaterfallAxeZ" 2 the position number, 3 the speed, else the time.
    bool GetZValue(double& z);
    double GetZValue() {
        double z = 0;
        GetZValue(z);
        return z;
    }
    CProviderDensityAmplitude* GetProvider() const { return m_pProvider; }
    CBuffer_Density* GetBuffer() const { return m_pBuffer; }
    CDensityRecVector* GetVector() const { return m_pVector; }
    int64_t GetPosition() const { return m_Position; }
    int64_t GetSequence() const { return m_Position; }
    k220::PhysicalUnit GetDisplayUnit();
    int32_t GetTotalCount() const { return m_Total.load(); }
    int32_t GetClassBase() const { return m_Base.load(); }
    int32_t GetClassesPerBase() const { return m_PerBase.load(); }

private:
    CBuffer_Density* m_pBuffer;
    CDensityRecVector* m_pVector;
    int64_t m_Position;
    std::mutex m_UnitLock;
    k220::PhysicalUnit m_DisplayUnit{};
    std::atomic<int32_t> m_Total{0};
    std::atomic<int32_t> m_Base{2};
    std::atomic<int32_t> m_PerBase{5};
    CProviderDensityAmplitude* m_pProvider = nullptr; // owned
};

// The record buffer of the density window: one vector per density cell, the displayed
// records by view type, and the trend of one value per displayed record.
class CBuffer_Density
    : public INTrendGenerator,
      public CBuffer_Dyn<CRecDensity, CDensityRecVector, CDataCellDensity, CBuffer_Density> {
public:
    // stop: the window's flag (may be null); cursor: the window's cursor (may be null).
    CBuffer_Density(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                    QWidget* owner = nullptr);
    ~CBuffer_Density() override;

    // The record buffer template.
    bool BuildDisplayList() override;
    bool IsMultiRecordDisplay() override { return m_Thinned != 0; }

    // The trend.
    int GetTrendCount() override;
    // flag set: no points and success at once.
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int flag) override;
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) override;
    int GetTrendXAxisKind() override { return 1; }
    // The trend has no phase; its phase series is built empty (a type of 0 would make the
    // series refuse to build, and with it the first load of the whole trend).
    int GetTrendPhaseType() override { return 1; }
    QString GetTrendText(QString& text) override;
    QString GetTrendName() {
        QString text;
        return GetTrendText(text);
    }
    // The smallest "Min1" and largest "Max1" of the first vector's records.
    bool GetValueRange(CScale& scale);

    void CreateRecordVectors() { RebuildRecordVectors(); }
    void Clear() { ReleaseRecords(); }
    bool RebuildDisplayedRecords() { return BuildDisplayList(); }
    bool HasSeveralRecords();
    bool GetActiveProvider(CProviderDensityAmplitude*& provider);
    bool GetDisplayedProviders(std::vector<CProviderDensityAmplitude*>& providers);
    bool GetTrendProviders(std::vector<INTrendProvider*>& providers);
    bool RebuildTrendData();
    bool ActiveHasNonPositiveClasses();
    void ResortRecords();

    int GetViewType();
    void SetViewType(int type);
    int GetWaterfallAxeZ();
    void SetWaterfallAxeZ(int kind);
    int GetOrderType();
    void SetOrderType(int type);
    int GetAxisTypeX();
    void SetAxisTypeX(int type);
    int GetAxisTypeY();
    void SetAxisTypeY(int type);

    // Record selection: a vector not loaded counts by its cell's data flag.
    bool HasRecords() { return AnyVectorHasRecords(); }
    // The record nearest in time (the first of equals) becomes current; false without one.
    bool SelectRecordNearest(double time) { return SelectNearestTime(time); }
    // Every other vector to the record of the nearest depth value ("WaterfallAxeZ").
    bool AlignOtherLines() {
        const int kind = GetWaterfallAxeZ();
        return AlignLinesByKey([kind](const DynRecordIndexEntry& header, int64_t sequence) {
            return RecordOrderKey(kind, header, sequence);
        });
    }
    bool AlignOtherVectors() { return AlignOtherLines(); }
    bool MoveRecordCursor(int step) { return StepRecord(step); }
    bool SelectNextRecord() { return MoveRecordCursor(1); }
    bool SelectPreviousRecord() { return MoveRecordCursor(-1); }
    using CBuffer_Dyn::StepRecord;

    void GetCaptionParts(QString& path, QString& time) { GetTitleTexts(path, time); }
    QString GetCaption() { return GetWindowCaption(); }
    int GetThinned() const { return m_Thinned; }
    ICCursor* GetCursor() const { return m_pCursor; }
    CBufferNTrendGenData* GetNTrendData() const { return m_pNTrend.get(); }

private:
    bool ThinWaterfall(CDensityRecVector* vector, int64_t count, int limit);

    ICCursor* m_pCursor;
    std::unique_ptr<CBufferNTrendGenData> m_pNTrend;
    int m_Thinned = 0;
};
