#pragma once

#include "graphs/data/BufferDyn.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <vector>

class CBuffer_Orbit;
class COrbitTimeLine;
class CProviderCellOrbit;
class CRecOrbit;
class CRecOrbitVector;
class ICCursor;

// The records of one orbit cell of an orbit graph.
class CRecOrbitVector : public CSparseRecVector<CRecOrbit, CBuffer_Orbit, CRecOrbitVector> {
public:
    CRecOrbitVector(CBuffer_Orbit* buffer, CDataCellOrbit* cell, int cellPosition);
    ~CRecOrbitVector() override;

    CRecOrbit* NewRecord(const RecordIndexEntry& entry) override;
    // By the view's "WaterfallAxeZ" (1 time, 2 record number, 3 speed; no program-setting
    // fallback), reversed when the order direction is 2.
    void Sort() override;
    void SortOrbitRecordIndex() { Sort(); }

    CDataCellOrbit* GetOrbitCell() const;
};

// One stored orbit measurement: both probe signals turned into the display unit and the
// machine's X-Y plane in one pass, for the orbit provider and the four time lines (probe A,
// probe B, X, Y). The providers do not register as users of the record.
class CRecOrbit : public CDynRec, public IReleaseObj {
public:
    CRecOrbit(CRecOrbitVector* vector, int64_t position, const DynRecordIndexEntry& header);
    // The record template's form; the cell and buffer are those of the vector.
    CRecOrbit(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Orbit* buffer,
              CRecOrbitVector* vector, int64_t position)
        : CRecOrbit(vector, position, header) {
        (void)cell;
        (void)buffer;
    }
    ~CRecOrbit() override;

    // All five series; false, the providers unchanged, when the unit conversion or the read
    // fails (a read with fewer samples than the record's length fails too).
    bool ComputeSeries();
    // The series were computed for the buffer's value unit and view offset.
    bool IsDataCurrent();
    // The probe mounting angles from the tree, 0 and 90 when they cannot be had.
    bool GetSensorAngles(double& a, double& b);
    // The cached pair, filled by the first call; true for a cached pair.
    bool GetCachedSensorAngles(double& a, double& b);
    void ConvertAbToXy(double a, double b, double& x, double& y);
    void ConvertXyToAb(double x, double y, double& a, double& b);
    // The coordinate along the record order: 2 the position, 3 the speed, else the time.
    bool GetZValue(double& value);

    CProviderCellOrbit* GetOrbitProvider() const { return m_pOrbit; }
    COrbitTimeLine* GetLineA() const { return m_pLineA; }
    COrbitTimeLine* GetLineB() const { return m_pLineB; }
    COrbitTimeLine* GetLineX() const { return m_pLineX; }
    COrbitTimeLine* GetLineY() const { return m_pLineY; }
    CBuffer_Orbit* GetBuffer() const { return m_pBuffer; }
    CRecOrbitVector* GetVector() const { return m_pVector; }
    int64_t GetPosition() const { return m_Position; }
    // The record's place in its vector's index, the sort key of the order kind 2.
    int64_t GetSequence() const { return m_Position; }
    const k220::PhysicalUnit& GetValueUnit() const { return m_ValueUnit; }
    int32_t GetViewOffsetState() const { return m_ViewOffset; }
    // Sample indexes of the keyphasor marks of the last computation.
    const std::vector<int32_t>& GetMarks() const { return m_Marks; }
    CDataCellOrbit* GetOrbitCell() const;

private:
    CBuffer_Orbit* m_pBuffer = nullptr;
    CRecOrbitVector* m_pVector = nullptr;
    int64_t m_Position = 0;
    k220::PhysicalUnit m_ValueUnit{};
    int32_t m_ViewOffset = 0;
    CProviderCellOrbit* m_pOrbit = nullptr;
    COrbitTimeLine* m_pLineA = nullptr;
    COrbitTimeLine* m_pLineB = nullptr;
    COrbitTimeLine* m_pLineX = nullptr;
    COrbitTimeLine* m_pLineY = nullptr;
    double m_AngleA;
    double m_AngleB;
    std::vector<int32_t> m_Marks;
};

// The data buffer of the orbit graph window: one record vector per orbit cell of the graph
// and the providers of the active vector's current record.
class CBuffer_Orbit : public CBuffer_Dyn<CRecOrbit, CRecOrbitVector, CDataCellOrbit, CBuffer_Orbit> {
public:
    // stop: the window's cancel flag (kept for the window); cursor: the window's polar cursor
    // (may be null).
    CBuffer_Orbit(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                  QWidget* window = nullptr);
    ~CBuffer_Orbit() override;

    bool BuildDisplayList() override;
    bool IsMultiRecordDisplay() override { return false; }
    bool IsAllRecordsView() override { return false; }

    // The vectors again from the graph's cell list.
    void CreateOrbitRecordVectors();
    void ResortOrbitRecordVectors();

    bool GetShownOrbitProviders(std::vector<CProviderCellOrbit*>& providers);
    bool GetShownLineA(std::vector<COrbitTimeLine*>& lines);
    bool GetShownLineB(std::vector<COrbitTimeLine*>& lines);

    // 1 line A, 2 line B, 3 stored only, 4 orbit, 5 orbit with both lines.
    int GetViewType();
    void SetViewType(int type);
    // 1 off, 2 on.
    int GetViewOffset();
    void SetViewOffset(int offset);
    // 1 no bearing shape, 2 shown.
    int GetBearingShapeMode();
    void SetBearingShapeMode(int mode);
    int GetRecordOrderKind();
    void SetRecordOrderKind(int kind);
    void SetRecordOrderDirection(int direction);

    ICCursor* GetCursor() const { return m_pCursor; }
    std::atomic<int>* GetCancelFlag() const { return m_pStop; }

    // Record selection of the orbit window: a vector not loaded counts by its cell's data flag.
    bool HasRecords() { return AnyVectorHasRecords(); }
    // The record nearest in time (the first of equals) becomes current; false without one.
    bool SelectRecordNearestTime(double time) { return SelectNearestTime(time); }
    // Every other vector to the record nearest by the sort key (2 order, 3 speed, else time).
    bool AlignOtherLines() {
        const int kind = GetRecordOrderKind();
        return AlignLinesByKey([kind](const DynRecordIndexEntry& header, int64_t sequence) {
            return RecordOrderKey(kind, header, sequence);
        });
    }
    bool StepActiveRecord(int step) { return StepRecord(step); }

private:
    ICCursor* m_pCursor;
};
