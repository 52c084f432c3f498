#pragma once

#include "core/MemoryLimiter.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/SparseRecVector.h"
#include "model/cells/DataCellBranches.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CBuffer_Spec;
class CProviderSpecAmplitude;
class CProviderSpecPhase;
class CProvideSpecLineFlag;
class CSpecRecVector;
class RefSpec;

// The speed of a record as the program shows it; stored speeds are shown as they are.
inline double ConvertRecordSpeed(double speedHz) {
    return speedHz;
}

// An entry's place along the record order: 2 its position, 3 its speed, else its time in ms.
double EntryOrderCoordinate(const RecordIndexEntry& entry, int orderKind);

// Bit 5 of the record's flags (each bit has a byte of its own in the header): the phase was
// measured against the rotation.
inline bool IsPhaseAgainstRotation(const DynRecordHeader& header) {
    return header.Flags[5] != 0;
}

// One stored spectrum of a record vector. It owns its providers: the amplitude line, for
// records of type 2 two more amplitude lines, for types 1 and 2 the phase line, and the flag
// provider. The providers read the samples themselves; the record lock (re-entrant) guards
// the provider pointers and is held for a whole load of the record's lines.
class CRecSpec : public CDynRec, public IReleaseObj {
public:
    CRecSpec(CSpecRecVector* vector, int64_t position, const DynRecordIndexEntry& header);
    // The record template's form; the cell and buffer are those of the vector.
    CRecSpec(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Spec* buffer,
             CSpecRecVector* vector, int64_t position)
        : CRecSpec(vector, position, header) {
        (void)cell;
        (void)buffer;
    }
    ~CRecSpec() override;

    // Each makes the provider when it is missing; false when the record's type has none or it
    // cannot be made.
    bool GetAmplitudeProvider(CProviderSpecAmplitude*& provider);
    // Records of type 2 only.
    bool GetAmplitudeBProvider(CProviderSpecAmplitude*& provider);
    bool GetAmplitudeCProvider(CProviderSpecAmplitude*& provider);
    // Records of type 1 and 2 only; the buffer hands it out as the active phase line.
    bool GetPhaseProvider(CProviderSpecPhase*& provider);
    bool GetFlagProvider(CProvideSpecLineFlag*& provider);

    // The layout of the stored lines: 1 amplitude and phase, 2 three values and phase, any
    // other value amplitude only.
    int32_t GetType() const { return m_Header.Header.DataKind; }
    bool HasPhase() const { return GetType() == 1 || GetType() == 2; }
    CDataCellSpecType* GetSpecCell() const;
    CBuffer_Spec* GetBuffer() const { return m_pBuffer; }
    CSpecRecVector* GetVector() const { return m_pVector; }
    IReleaseObj* GetOwner() const;
    int64_t GetPosition() const { return m_Position; }
    std::recursive_mutex& GetRecordLock() { return m_RecordLock; }

    // The value unit and detection type of the last load of the lines.
    const k220::PhysicalUnit& GetValueUnit() const { return m_ValueUnit; }
    void SetValueUnit(const k220::PhysicalUnit& unit) { m_ValueUnit = unit; }
    int32_t GetDetectionType() const { return m_DetectionType; }
    void SetDetectionType(int32_t type) { m_DetectionType = type; }

private:
    void DeleteProviders();

    std::recursive_mutex m_RecordLock;
    CProviderSpecAmplitude* m_pAmplitude = nullptr;
    CProviderSpecAmplitude* m_pAmplitudeB = nullptr;
    CProviderSpecAmplitude* m_pAmplitudeC = nullptr;
    CProviderSpecPhase* m_pPhase = nullptr;
    CProvideSpecLineFlag* m_pFlags = nullptr;
    CBuffer_Spec* m_pBuffer = nullptr;
    CSpecRecVector* m_pVector = nullptr;
    int64_t m_Position = 0;
    k220::PhysicalUnit m_ValueUnit{};
    int32_t m_DetectionType = 0;
};

// The records of one spectrum cell of a spectrum graph, with the cell's reference spectrum
// cached for every record of the buffer.
class CSpecRecVector : public CSparseRecVector<CRecSpec, CBuffer_Spec, CSpecRecVector> {
public:
    CSpecRecVector(CBuffer_Spec* buffer, CDataCellSpecType* cell, int cellPosition);
    ~CSpecRecVector() override;

    CRecSpec* NewRecord(const RecordIndexEntry& entry) override;
    // The record order of the record families (the view's "WaterfallAxeZ" and "OrderType").
    void Sort() override;

    // The coordinate of entry [index] (clamped to the last) along the record order: kind 2
    // its position, kind 3 its speed, otherwise its time (program time).
    bool GetEntryCoordinate(int64_t index, double& value);
    // 1 time, 2 record number, 3 speed.
    int RecordOrderKind() const;

    CDataCellSpecType* GetSpecCell() const;

    // The identifier of the active machine label; empty when none was chosen.
    QString GetActiveLabelId();
    void SetActiveLabelId(const QString& id);

    // The cell's stored reference spectrum, looked up once until dropped; unit: the cell's
    // value unit. False when the cell has no reference.
    bool GetCachedReference(RefSpec*& reference, k220::PhysicalUnit& unit);
    void DropCachedReference();

private:
    QString m_ActiveLabelId;
    std::unique_ptr<RefSpec> m_pReference;
    bool m_bReferenceLookedUp = false;
};
