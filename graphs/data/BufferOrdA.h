#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SparseRecVector.h"
#include "graphs/data/TrendGenerators.h"
#include "model/cells/DataCellBranches.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

class CBufferNTrendGenData;
class CBuffer_OrdA;
class COrdARecVector;
class CRecOrdA;
class ICCursor;
class IFreeAbleMemory;
class INTrendProvider;
class IProviderTrend;
struct MeasValue;

// One element of an order line's block: amplitude line (order, amplitude, lower, upper; -1
// for a point without limits) or phase line (order, phase in degrees, -1, 0).
struct OrdALinePoint {
    float Order;
    float Value;
    float Lower;
    float Upper;
};
// One element of the polar data block: the point of the order in the plane.
struct OrdAPolarPoint {
    double X;
    double Y;
    double Order;
};
static_assert(sizeof(OrdALinePoint) == 16 && sizeof(OrdAPolarPoint) == 24);

// How an order-analysis record gets its three providers and the buffer its polar plot of one
// order and its filtered orbit. Each buffer takes a copy of OrdAProviderFactoriesDefault() at
// construction; a window or a test may replace it. The three record
// providers also derive from IFreeAbleMemory: their blocks are what CRecOrdA::LoadData fills
// (the amplitude and phase blocks OrdALinePoint arrays, the polar block OrdAPolarPoint).
struct OrdAProviderFactories {
    std::function<IProviderOrdALine*(CRecOrdA*)> NewAmplitude;
    std::function<IProviderOrdALine*(CRecOrdA*)> NewPhase;
    std::function<IDataProvider*(CRecOrdA*)> NewPolarData;
    // The polar plot of one order over records: order 1.0, its ranges 0..1, rescale raised.
    std::function<IProviderPolar*(CBuffer_OrdA*, const std::vector<CRecOrdA*>&)> NewPolarByOrder;
    // Replaces the plot's records with a copy of the list and raises its rescale flag.
    std::function<void(IProviderPolar*, const std::vector<CRecOrdA*>&)> SetPolarByOrderRecords;
    // The filtered orbit of channel A and channel B; it builds its order components at once.
    std::function<IProviderPolar*(CRecOrdA*, CRecOrdA*)> NewFilteredOrbit;
};
OrdAProviderFactories& OrdAProviderFactoriesDefault();

// The older static-trend data that the order-analysis buffer owns, seen from the buffer.
class IOrdAOlderTrendData {
public:
    virtual ~IOrdAOlderTrendData() = default;
    // The amplitude trend providers, and the phase (second) ones.
    virtual bool CollectAmplitudeProviders(std::vector<IProviderTrend*>& providers) = 0;
    virtual bool CollectPhaseProviders(std::vector<IProviderTrend*>& providers) = 0;
    // Selects the series.
    virtual bool SetCurrent(int series) = 0;
    // Frees the data block of every provider so that the next use builds it again.
    virtual bool ReleaseData() = 0;
};
// Makes the older static-trend data of a buffer (its trend generator); none when unset.
using OrdAOlderTrendFactory = std::function<std::unique_ptr<IOrdAOlderTrendData>(ITrendGenerator*)>;
OrdAOlderTrendFactory& OrdAOlderTrendFactoryDefault();

// One stored order-analysis measurement. It owns its amplitude line, phase line and polar
// data; one LoadData fills all three blocks from the stored points, converted into the
// buffer's display unit and detection, the phases by the phase type.
class CRecOrdA : public CDynRec, public IReleaseObj {
public:
    CRecOrdA(COrdARecVector* vector, int64_t position, const DynRecordIndexEntry& header);
    // The record template's form; the cell and buffer are those of the vector.
    CRecOrdA(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_OrdA* buffer,
             COrdARecVector* vector, int64_t position)
        : CRecOrdA(vector, position, header) {
        (void)cell;
        (void)buffer;
    }
    ~CRecOrdA() override;

    // Reads the points and sets the three blocks; false, blocks unchanged, when the read fails
    // or holds fewer points than the header's DataLength. Takes the buffer's lock, then the
    // record's; a provider calls it from its own LoadData without holding its block lock.
    bool LoadData();
    // The blocks as LoadData makes them, without handing them on.
    bool ReadBlocks(std::vector<OrdALinePoint>& amplitude, std::vector<OrdALinePoint>& phase,
                    std::vector<OrdAPolarPoint>& polar, float& largest, bool& hasMinMax);
    // The record's stored points read by a batch prefetch, used by the next read instead of a
    // second load and decompression; dropped once the trend pass is past the record.
    void SetPrefetchedData(std::unique_ptr<uint8_t[]> data, uint64_t length);
    void DropPrefetchedData();

    // The provider, made when missing; false only when it cannot be made.
    bool GetOrCreateAmplitudeProvider(IProviderOrdALine*& provider);
    bool GetOrCreatePhaseProvider(IProviderOrdALine*& provider);
    IProviderOrdALine* GetAmplitudeProvider() const { return m_pAmplitude.get(); }
    IProviderOrdALine* GetPhaseProvider() const { return m_pPhase.get(); }
    IDataProvider* GetPolarProvider() const { return m_pPolar.get(); }

    // Header byte 121: flips the phase shift of integration and derivation.
    bool IsPhaseReversed() const { return m_Header.Header.Flags[5] == 1; }
    // The coordinate along the record order: kind 2 the position, 3 the speed, else the time.
    double GetZValue();

    CBuffer_OrdA* GetBuffer() const { return m_pBuffer; }
    COrdARecVector* GetVector() const { return m_pVector; }
    CDataCellOrderType* GetOrderCell() const;
    uint64_t GetOrdinal() const { return m_Ordinal; }
    int64_t GetPosition() const { return int64_t(m_Ordinal); }
    // The record's place in its cell's index, the key of record-order alignment.
    int64_t GetSequence() const { return GetPosition(); }
    std::recursive_mutex& GetLock() { return m_Lock; }

    // What the last load stored (the providers compare them with the buffer's settings).
    const k220::PhysicalUnit& GetValueUnit() const { return m_ValueUnit; }
    float GetLoadedMax() const { return m_LoadedMax; }
    int32_t GetLoadedDetection() const { return m_LoadedDetection; }
    bool HasMinMax() const { return m_HasMinMax; }
    int32_t GetLoadedPhaseType() const { return m_LoadedPhaseType; }

private:
    std::unique_ptr<IProviderOrdALine> m_pAmplitude;
    std::unique_ptr<IProviderOrdALine> m_pPhase;
    std::unique_ptr<IDataProvider> m_pPolar;
    CBuffer_OrdA* m_pBuffer = nullptr;
    COrdARecVector* m_pVector = nullptr;
    uint64_t m_Ordinal = 0;
    k220::PhysicalUnit m_ValueUnit{};
    std::recursive_mutex m_Lock;
    std::unique_ptr<uint8_t[]> m_Prefetched;
    uint64_t m_PrefetchedLength = 0;
    float m_LoadedMax = -FLT_MAX;
    int32_t m_LoadedDetection = 0;
    bool m_HasMinMax = false;
    int32_t m_LoadedPhaseType = 1;
};

// The records of one order-analysis cell of the graph.
class COrdARecVector : public CSparseRecVector<CRecOrdA, CBuffer_OrdA, COrdARecVector> {
public:
    COrdARecVector(CBuffer_OrdA* buffer, CDataCellOrderType* cell, int cellPosition);
    ~COrdARecVector() override;

    CRecOrdA* NewRecord(const RecordIndexEntry& entry) override;
    // By the view's "WaterfallAxeZ" alone (2 record id, 3 speed, else time), reversed when the
    // order direction is 2.
    void Sort() override;
    void SortOrdARecordIndex() { Sort(); }

    // The order value of entry n (clamped to the last): kind 2 the position, 3 the speed, else
    // the time; false when empty.
    bool GetRecordX(int64_t n, double& value);
    // The current entry n, clamped into the entries (0 when there are none).
    bool SetActiveIndex(int64_t n);
    CDataCellOrderType* GetOrderCell() const;
};

// The data buffer of the order-analysis graph: one vector per order-analysis cell, the
// records the view type shows (large waterfalls thinned), the polar plot of one order, the
// filtered orbit of two cells and the trend of one order over the records for both trend
// families. Lock order: buffer lock, vector lock, record lock, cell lock.
class CBuffer_OrdA : public ITrendGenerator,
                     public INTrendGenerator,
                     public CBuffer_Dyn<CRecOrdA, COrdARecVector, CDataCellOrderType, CBuffer_OrdA> {
public:
    // stop: the window's cancel flag (may be null); cursor: the window's cursor (may be null).
    CBuffer_OrdA(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                 QWidget* window = nullptr);
    ~CBuffer_OrdA() override;

    // Both trend interfaces.
    int GetTrendCount() override;
    bool ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) override;
    bool ReadTrendValuePair(int series, std::vector<MeasValue>& amplitude, std::vector<MeasValue>& phase) override;
    k220::PhysicalUnit GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) override;
    int GetTrendXAxisKind() override { return 1; }
    I_Db* GetTrendDatabase() override { return nullptr; }
    QString GetTrendInfoText(QString& text) override;
    QString GetTrendText(QString& text) override {
        text.clear();
        return text;
    }
    int GetTrendPhaseType() override { return GetPhaseType(); }
    int GetTrendMainKind() override { return GetViewType() == 10 ? 1 : 0; }

    // The record buffer template.
    bool BuildDisplayList() override;
    bool IsMultiRecordDisplay() override { return m_Thinned != 0; }
    bool IsAllRecordsView() override { return GetViewType() == 6; }

    // Settings of the graph view, with their fallbacks.
    int GetViewType();
    void SetViewType(int type);
    int GetDetectType();
    void SetDetectType(int type);
    int GetPhaseType();
    void SetPhaseType(int type);
    int GetDisplayLabel();
    void SetDisplayLabel(int code);
    int GetDisplayUserLabel();
    void SetDisplayUserLabel(int value);
    int GetRecordOrderKind();
    void SetRecordOrderKind(int kind);
    int GetRecordOrderDirection();
    void SetRecordOrderDirection(int direction);
    k220::PhysicalUnit GetCellUnit(k220::PhysicalUnit& unit);

    bool CanShowRecordSeries();
    bool HasSeveralRecords();
    bool CanShowFilteredOrbit();

    // Each collects the shown records first.
    bool GetAmplitudeProvider(int index, IProviderOrdALine*& provider);
    bool GetPhaseProvider(IProviderOrdALine*& provider);
    bool GetAmplitudeProviders(std::vector<IProviderOrdALine*>& providers);
    bool GetFilteredOrbitProvider(IProviderPolar*& provider);
    bool GetPolarByOrderProvider(IProviderPolar*& provider);
    bool GetTrendProviders(std::vector<INTrendProvider*>& providers);
    bool GetOlderTrendProviders(std::vector<IProviderTrend*>& providers);
    bool RefreshTrendProviders();
    bool ReleaseOlderTrendData();
    void ResortRecordVectors();

    // --- Record navigation of the order-analysis window (BufferOrdARecords.cpp) ---
    // A cell has a record; a vector not loaded counts by its cell's data flag.
    bool HasAnyData() { return AnyVectorHasRecords(); }
    // The record nearest in time becomes current (in list mode among the shown ones), the
    // other cells follow; false when none was found.
    bool SelectNearestRecord(double time) { return SelectNearestTime(time); }
    // In list mode the neighbour in the list (false at its ends), else a step of one record.
    bool NextRecord();
    bool PreviousRecord();
    // n records along the current cell within the stacked page, the other cells following.
    bool StepRecords(int n);
    // Every other cell's record nearest by the record axis (time, number, speed) becomes its
    // current one, the first of equals.
    bool AlignOtherSources();
    bool AlignOtherLines() { return AlignOtherSources(); }
    // The current cell moves by step among the cells.
    bool StepCurrentSource(int step) { return StepActiveLine(step); }

    ICCursor* GetCursor() const { return m_pCursor; }
    CBufferNTrendGenData* GetNTrendData() const { return m_pNTrend.get(); }
    IOrdAOlderTrendData* GetOlderTrendData() const { return m_pOlderTrends.get(); }
    const OrdAProviderFactories& GetProviderFactories() const { return m_Factories; }
    void SetProviderFactories(OrdAProviderFactories factories) { m_Factories = std::move(factories); }

protected:
    // The waterfall of one vector thinned to about limit records.
    bool ThinWaterfall(COrdARecVector* vector, int64_t count, int limit);
    // Reads ahead, in one batch per cell, the data of up to 50 shown records from shown index i.
    void PrefetchShown(size_t i);
    // One pass over the shown records for the amplitude and the phase values at the cursor
    // (either output may be null); slotsOnly gives the records' slots without values.
    bool ReadOrderTrends(int series, std::vector<MeasValue>* amplitude, std::vector<MeasValue>* phase,
                         bool slotsOnly);

    OrdAProviderFactories m_Factories;
    std::unique_ptr<IOrdAOlderTrendData> m_pOlderTrends;
    std::unique_ptr<CBufferNTrendGenData> m_pNTrend;
    ICCursor* m_pCursor;
    std::unique_ptr<IProviderPolar> m_pFilteredOrbit;
    std::unique_ptr<IProviderPolar> m_pPolarByOrder;
    int32_t m_Thinned = 0;
};
