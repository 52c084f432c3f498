#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/data/RecordLabels.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CBuffer_FResp;
class CMovableLabel;
class CRecFResp;
class CRecFRespVector;
class ICCursor;

// --- The arithmetic of a response line on plain arrays (x in the x-axis unit) ---

// The value at x for lines step apart: within 0.05 of a line that line, else interpolated
// between its neighbours; 0 outside the lines, for a zero step and for a position that is
// not a number. The position is reduced in double before it becomes an index, so an unset
// position (DBL_MAX) lands outside instead of overflowing.
double FRespValueAt(const float* values, int64_t count, double step, double x);
// The index of the line nearest to x (halves away from zero); -1 outside the lines, for a
// zero step and for a position that is not a number.
int64_t FRespNearestLine(int64_t count, double step, double x);
// The phases folded by the type: 1 into 0..360, 2 into -180..180, 3 unwrapped (a step of
// more than 100 degrees restarts the line at its folded value), the unwrapped range widened
// from DBL_MAX .. the smallest positive double.
void FRespFoldPhases(float* values, int64_t count, int type, double& from, double& to);
// The amplitude unit text: the response unit alone without an excitation unit, else
// "response/excitation".
QString FRespAmplitudeUnitText(const k220::PhysicalUnit& excitation, const k220::PhysicalUnit& response);

// One record's values at a frequency, for the export at the cursor.
struct FRespValuesAtX {
    double Time; // program time
    double Amplitude;
    double Phase;
    double Coherence;
};

// A line of a frequency-response record: one float a spectral line in a block the memory
// limiter may free; the first request for a freed block reads the whole record again.
class IProviderCellFResp : public IProviderSpecLine, public IFreeAbleMemory {
public:
    explicit IProviderCellFResp(CRecFResp* record) : m_pRecord(record) {}
    ~IProviderCellFResp() override;

    int GetKind() override { return 2; }
    bool GetXRange(CScale& scale) override;
    bool SnapX(const CScale& scale, double& x) override;
    bool GetXSpacing(double& step) override;
    bool GetValues(std::vector<float>& values) override;
    QString GetXUnitText() override;
    bool GetZValue(double& z) override;
    // The record's name: the cell (when several are shown) and time, number or speed.
    QString GetLegendText(bool noMilliseconds) override;
    // Cell path and time when several cells are shown; else empty.
    QString GetTimeText() override;
    double GetValueAt(double x) override;
    double GetMarkerValue(ICCursor* marker) override;
    CDataCell* GetDataCell() override;
    bool AddLabel(const QString& text, double dx, double dy, int flag, double x, double y) override;
    bool DeleteLabel(CMovableLabel* label) override;
    bool DeleteUserLabels() override;
    int SaveLabels() override;
    QString GetValueUnitText() override { return GetYAxisText(); }
    void MarkLabelsDirty() override { m_LabelsToLoad = 1; }
    bool RebuildLabels(int code) override;
    std::vector<CMovableLabel*>* GetLabelList() override;
    bool IsMultiCell() override;
    // Deletes every label of the line; nothing is stored.
    void ClearLabels();

    // Asks the record to read its data, which fills all three lines.
    bool LoadData() override;

    CRecFResp* GetRecord() const { return m_pRecord; }
    CBuffer_FResp* GetBuffer() const;

protected:
    RecordLabelLine DescribeLabelLine();

    CRecFResp* m_pRecord;                 // not owned
    std::vector<CMovableLabel*> m_Labels; // owned
    int m_LabelsToLoad = 0;
    // The stored labels were read onto the line; without that a save removes none of them.
    bool m_LabelsLoaded = false;
};

class CProviderAmplFResp : public IProviderCellFResp {
public:
    using IProviderCellFResp::IProviderCellFResp;
    bool GetYRange(CScale& scale) override;
    QString GetYAxisText() override {
        std::lock_guard<std::mutex> lock(m_LoadedLock);
        return m_UnitText;
    }
    // The record's speed in the speed unit, and in the x-axis unit when that differs.
    QString GetInfoText() override;
    int GetValueKind() override { return 1; }

    void SetLoaded(double largest, const QString& unitText) {
        std::lock_guard<std::mutex> lock(m_LoadedLock);
        m_Largest = largest;
        m_UnitText = unitText;
    }
    double GetLargest() {
        std::lock_guard<std::mutex> lock(m_LoadedLock);
        return m_Largest;
    }

private:
    // What the last read set; a painter may ask while another thread reads the record.
    std::mutex m_LoadedLock;
    double m_Largest = 0.0;
    QString m_UnitText;
};

class CProviderPhaseFResp : public IProviderCellFResp {
public:
    using IProviderCellFResp::IProviderCellFResp;
    bool GetYRange(CScale& scale) override;
    bool GetValues(std::vector<float>& values) override;
    QString GetYAxisText() override;
    int GetValueKind() override { return 2; }
    // Folds or unwraps the phases by the buffer's phase type, in place, and keeps them.
    virtual bool SetPhaseData(float* values, int64_t count);

    int GetBuiltPhaseType() const { return m_PhaseType.load(); }

private:
    std::atomic<int> m_PhaseType{0};
    std::mutex m_RangeLock;
    CScale m_Unwrapped;
};

class CProviderCohFResp : public IProviderCellFResp {
public:
    using IProviderCellFResp::IProviderCellFResp;
    bool GetYRange(CScale& scale) override;
    QString GetYAxisText() override;
    int GetValueKind() override { return 3; }
};

// One stored frequency-response measurement with its amplitude, phase and coherence lines.
class CRecFResp : public CDynRec, public IReleaseObj {
public:
    CRecFResp(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_FResp* buffer,
              CRecFRespVector* vector, int64_t position);
    ~CRecFResp() override;

    // Reads the record and fills the three lines; false, lines untouched, when it cannot.
    bool LoadData();
    // The position along the record order: 2 the sequence number, 3 the speed, else the time.
    bool GetOrderValue(double& value);

    CProviderAmplFResp* GetAmplitude() const { return m_pAmplitude.get(); }
    CProviderPhaseFResp* GetPhase() const { return m_pPhase.get(); }
    CProviderCohFResp* GetCoherence() const { return m_pCoherence.get(); }
    CBuffer_FResp* GetBuffer() const { return m_pBuffer; }
    CRecFRespVector* GetVector() const { return m_pVector; }
    int64_t GetSequence() const { return m_Sequence; }

private:
    CBuffer_FResp* m_pBuffer;
    CRecFRespVector* m_pVector;
    int64_t m_Sequence;
    std::unique_ptr<CProviderAmplFResp> m_pAmplitude;
    std::unique_ptr<CProviderPhaseFResp> m_pPhase;
    std::unique_ptr<CProviderCohFResp> m_pCoherence;
    std::mutex m_ReadLock;
};

// The records of one frequency-response cell of the graph.
class CRecFRespVector : public CSparseRecVector<CRecFResp, CBuffer_FResp, CRecFRespVector> {
public:
    using CSparseRecVector::CSparseRecVector;
    ~CRecFRespVector() override { Clear(); }
    // By "WaterfallAxeZ" (time, record id, speed), reversed when "OrderType" is 2.
    void Sort() override;
};

// The data buffer of the frequency-response graph: one vector per shown frequency-response
// cell; the active vector's current record is the one drawn.
class CBuffer_FResp : public CBuffer_Dyn<CRecFResp, CRecFRespVector, CDataCellFResp, CBuffer_FResp> {
public:
    CBuffer_FResp(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* window = nullptr)
        : CBuffer_Dyn(db, params, stop, window) {
        BuildRecordVectors();
    }
    ~CBuffer_FResp() override { QueueVectors(); }

    // The active vector's current record becomes the only displayed one.
    bool BuildDisplayList() override;

    bool GetActiveAmplitude(std::vector<IProviderSpecLine*>& list);
    bool GetActivePhase(std::vector<IProviderSpecLine*>& list);
    bool GetActiveCoherence(std::vector<IProviderSpecLine*>& list);
    // Amplitude, phase and coherence at x of every record of the active vector that has a
    // line there; returns 0.
    int GetValuesAtX(double x, std::vector<FRespValuesAtX>* list);

    int GetXAxisUnit();
    int GetViewType();
    void SetViewType(int type);
    int GetPhaseType();
    void SetPhaseType(int type);
    int GetDisplayUserLabel();
    void SetDisplayUserLabel(int value);
    // "WaterfallAxeZ": 1 time, 2 record number, 3 speed (the setting outside 1..3).
    int GetRecordOrderKind();

    // Record stepping: a vector not loaded counts by its cell's data flag.
    bool HasRecords() { return AnyVectorHasRecords(); }
    // The record nearest in time (the first of equals) becomes active; false without one.
    bool SelectRecordNearestTime(double time) { return SelectNearestTime(time); }
    // The other lines take the record nearest to the active one by the record order key
    // (time, sequence number or speed).
    bool AlignOtherLines();
    bool StepActiveRecord(int step) { return StepRecord(step); }

private:
    bool GetActiveLine(std::vector<IProviderSpecLine*>& list, int kind);
};
