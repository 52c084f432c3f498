#pragma once

#include "core/k220/PhysicalUnit.h"
#include "graphs/data/BufferDyn.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class CBuffer_Usound;
class CRecUsoundVec;
class CUSNTrendGenerator;
class INTrendProvider;
class QWidget;

// One stored ultrasound measurement: its two values (level in dB, shock factor), read once
// when a trend first asks. It has no provider; the trends read the values directly.
class CRecUsound : public CDynRec, public IReleaseObj {
public:
    CRecUsound(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Usound* buffer,
               CRecUsoundVec* vector, int64_t position);

    // Reads the two values of the stored record; false, values untouched, when it cannot.
    bool LoadValues();
    // The values once read; a failed read is tried again at the next request. Called
    // under the vector lock.
    bool EnsureValues();

    double GetLevel() const { return m_Level; }
    double GetShockFactor() const { return m_ShockFactor; }
    const k220::PhysicalUnit& GetLevelUnit() const { return m_LevelUnit; }
    const k220::PhysicalUnit& GetShockUnit() const { return m_ShockUnit; }
    bool AreValuesLoaded() const { return m_ValuesLoaded; }
    CBuffer_Usound* GetBuffer() const { return m_pBuffer; }
    CRecUsoundVec* GetVector() const { return m_pVector; }
    int64_t GetSequence() const { return m_Sequence; }

private:
    double m_Level = -1;
    double m_ShockFactor = -1;
    k220::PhysicalUnit m_LevelUnit;
    k220::PhysicalUnit m_ShockUnit;
    CBuffer_Usound* m_pBuffer;
    CRecUsoundVec* m_pVector;
    int64_t m_Sequence;
    bool m_ValuesLoaded = false;
};

// The records of one ultrasound cell of the window.
class CRecUsoundVec : public CSparseRecVector<CRecUsound, CBuffer_Usound, CRecUsoundVec> {
public:
    using CSparseRecVector::CSparseRecVector;
    ~CRecUsoundVec() override { Clear(); }

    // By the view's "WaterfallAxeZ" (time outside 2 and 3), reversed for "OrderType" 2;
    // without a view by time, not reversed.
    void Sort() override;

    // Names the ultrasound window uses.
    void LoadRecordIndex() { Load(); }
    bool LoadRecordsAtTimes(const std::vector<double>& times) { return KeepTimes(times); }
    bool GetRecordAt(int64_t index, CRecUsound*& record) { return GetRecord(index, record); }
    void SortRecords() { Sort(); }
};

// The record buffer of the ultrasound window: one vector per ultrasound cell and the level
// and shock-factor trend generators, one trend per cell each.
class CBuffer_Usound : public CBuffer_Dyn<CRecUsound, CRecUsoundVec, CDataCellUltrasound, CBuffer_Usound> {
public:
    CBuffer_Usound(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner = nullptr);
    ~CBuffer_Usound() override;

    // The vectors released; the generators get fresh trend data for the next cells.
    void ReleaseRecords() override;
    // Every record of the active vector, in order; an empty list for "ViewType" 3 and above.
    bool BuildDisplayList() override;

    void CreateRecordVectors() { BuildRecordVectors(); }
    void Clear() { ReleaseRecords(); }
    bool RebuildDisplayedRecords() { return BuildDisplayList(); }
    void GetCaptionParts(QString& path, QString& time) { GetTitleTexts(path, time); }
    QString GetCaption() { return GetWindowCaption(); }

    // The trend series of each generator after the displayed list is rebuilt.
    bool GetLevelTrendProviders(std::vector<INTrendProvider*>& providers);
    bool GetShockTrendProviders(std::vector<INTrendProvider*>& providers);

    // View settings; each getter 0 without parameters or view.
    int GetViewType();
    int GetXAxisUnitKind();
    void SetXAxisUnitKind(int kind);
    int GetLimitViewType();
    bool SetLimitViewType(int type);

    CUSNTrendGenerator* GetLevelGenerator() const { return m_pLevel.get(); }
    CUSNTrendGenerator* GetShockGenerator() const { return m_pShock.get(); }

private:
    bool GetTrendProviders(CUSNTrendGenerator* generator, std::vector<INTrendProvider*>& providers);

    std::unique_ptr<CUSNTrendGenerator> m_pLevel;
    std::unique_ptr<CUSNTrendGenerator> m_pShock;
};
