#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderOctSpec.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <cstdint>
#include <vector>

class CBuffer_OctSpec;
class COctSpecRecVector;
class CProviderOctSpec;
class CRecOctSpec;

// The records of one octave cell, in the order of the buffer's sort key and direction.
class COctSpecRecVector : public CSparseRecVector<CRecOctSpec, CBuffer_OctSpec, COctSpecRecVector> {
public:
    COctSpecRecVector(CBuffer_OctSpec* buffer, CDataCellOctaveSpec* cell, int cellPosition)
        : CSparseRecVector(buffer, cell, cellPosition) {}
    ~COctSpecRecVector() override { Clear(); }

    CRecOctSpec* NewRecord(const RecordIndexEntry& entry) override;
    // Ascending by the sort key, reversed for order type 2; the current position stays.
    void Sort() override;
};

// One stored octave spectrum. It owns its provider, which is not among its users.
class CRecOctSpec : public CDynRec, public IReleaseObj {
public:
    CRecOctSpec(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_OctSpec* buffer,
                COctSpecRecVector* vector, int64_t sequence);
    ~CRecOctSpec() override;

    CProviderOctSpec* GetProvider() const { return m_pProvider; }
    CBuffer_OctSpec* GetBuffer() const { return m_pBuffer; }
    COctSpecRecVector* GetVector() const { return m_pVector; }
    int64_t GetSequence() const { return m_Sequence; }
    int GetCreationDetection() const { return m_Detection; }
    // The cell's unit at creation; undefined without window parameters or active vector.
    const k220::PhysicalUnit& GetRecordUnit() const { return m_Unit; }
    int32_t GetLineCount() const { return GetDataLength(); }

private:
    CProviderOctSpec* m_pProvider = nullptr; // owned
    CBuffer_OctSpec* m_pBuffer;
    COctSpecRecVector* m_pVector;
    int64_t m_Sequence;
    int m_Detection = 1;
    k220::PhysicalUnit m_Unit{};
};

// The bars of one octave record: the bands converted into the display unit and detection
// (or decibels), with the totals, texts and the buffer's limit lines.
class CProviderOctSpec : public IProviderOctSpec, public IFreeAbleMemory, public IRecUser {
public:
    explicit CProviderOctSpec(CRecOctSpec* record) : m_pRecord(record) {}
    ~CProviderOctSpec() override;

    // The line slots.
    int GetKind() override { return 13; }
    bool GetXRange(CScale& scale) override;
    bool GetYRange(CScale& scale) override;
    // x becomes the nearest band number (the lower on a tie); false without bands.
    bool SnapX(const CScale& scale, double& x) override;
    bool GetXSpacing(double& spacing) override {
        spacing = 0;
        return true;
    }
    QString GetXUnitText() override;
    QString GetYAxisText() override { return GetUnitText(); }
    bool GetZValue(double& z) override {
        z = 0;
        return true;
    }
    QString GetLegendText(bool noMilliseconds) override;
    double GetMarkerValue(ICCursor* cursor) override { return GetValueAtCursor(cursor); }
    CDataCell* GetDataCell() override;
    bool IsActiveRecord() override;
    bool MakeActiveRecord() override { return MakeActive(); }
    bool GetConfirmTime(double& ms) override;

    // The octave slots.
    using IProviderOctSpec::GetBands;
    bool GetDbReference(double& reference) override;
    bool GetBands(std::vector<OctaveBand>& bands, int& count, double& weighted, int& weighting,
                  double& linear) override;
    bool GetLimitLines(std::vector<LimitLine>& lines) override;
    CDataCellOctaveSpec* GetOctaveCell() override;
    double GetRecordTime() override;
    QString GetXTextAtCursor(ICCursor* cursor) override;

    // The Y-axis unit text: "dB/<reference><unit>" on a decibel axis, else the unit with the
    // detection; empty without a buffer.
    QString GetUnitText();
    // The level of the band nearest to the cursor; -DBL_MAX without bands, 0 without data.
    double GetValueAtCursor(ICCursor* cursor);
    CDataCellOctaveSpec* GetCell() { return GetOctaveCell(); }
    bool HasBuffer();
    bool MakeActive();
    CBuffer_OctSpec* GetBuffer();

    // The memory block: the converted bands.
    void SetData(void* block, uint64_t size) override;
    bool LoadData() override;

    int GetBlockDetection() const { return m_Detection; }
    int GetBlockAxisType() const { return m_AxisType; }

private:
    // The block was built for the buffer's present unit, detection and axis type.
    bool IsCurrent();
    // The bands, loaded when needed; false when they cannot be had.
    bool ReadBands(std::vector<OctaveBand>& bands);
    // The number (1..n) of the band nearest to x; 0 without bands.
    static int NearestBand(const std::vector<OctaveBand>& bands, double x);

    CRecOctSpec* m_pRecord;
    int m_Detection = 0;
    int m_AxisType = 0;
    double m_Weighted = DBL_MAX;
    double m_Linear = DBL_MAX;
    int m_Weighting = 0;
};

// The record buffer of the octave window: the shown record as bars, its detection, axis
// type, record order and the alarm-limit lines of the cell.
class CBuffer_OctSpec
    : public CBuffer_Dyn<CRecOctSpec, COctSpecRecVector, CDataCellOctaveSpec, CBuffer_OctSpec> {
public:
    CBuffer_OctSpec(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner);
    ~CBuffer_OctSpec() override;

    bool BuildDisplayList() override;
    virtual QString GetExtraText() { return QString(); }

    bool GetProviders(std::vector<IDataProvider*>& providers);
    // "ViewDetectTp" when 1..9, else the setting of the display unit's quantity, else 1.
    int GetDisplayDetection();
    void SetDetection(int detection);
    int GetYAxisType();
    void SetYAxisType(int type);
    int GetSortKey();
    void SetSortKey(int key);
    int GetOrderType();
    void SetOrderType(int direction);
    void SetViewType(int type);
    int GetViewKind() { return 1; }
    // A copy of the cached lines, built on first use.
    void GetLimitLines(std::vector<LimitLine>& lines);
    void ResortRecords();

    // Record stepping: a vector not loaded counts by its cell's data flag.
    bool HasRecords() { return AnyVectorHasRecords(); }
    // The record nearest in time (the first of equals) becomes active; false without one.
    bool SelectRecordNearestTime(double time) { return SelectNearestTime(time); }
    // Octave records share one key, so every other line goes to its first record.
    bool AlignOtherLines() {
        return AlignLinesByKey([](const DynRecordIndexEntry&, int64_t) { return 0.0; });
    }
    bool StepActiveRecord(int step) { return StepRecord(step); }
    // In loaded-list mode the page stays; else a step of the active record.
    bool StepRecordPage(int step) { return IsMultiRecordDisplay() ? true : StepActiveRecord(step); }

private:
    bool m_bLinesBuilt = false;
    std::vector<LimitLine> m_Lines;
};
