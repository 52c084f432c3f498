/*
 * Builds spectrum records and the vector that holds them, and gives out the line and flag
 * providers a record owns. A record makes its providers on construction and a getter tries again
 * for a missing one, so a memory shortage there does not cost the whole record. The locks have an
 * order: buffer settings are read before the record lock is taken, and providers are deleted after
 * it is released. The vector keeps one reference spectrum for its records, loaded on first demand
 * under the vector's own lock and kept until dropped.
 */
#include "graphs/data/SpecRecords.h"

#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/overlays/MovableBand.h"
#include "model/cells/RefSpec.h"

#include <new>
#include <utility>

namespace {

// A provider of the record, or null when it cannot be made; the getters try again next time.
template <class Provider> Provider* MakeProvider(CRecSpec* record) {
    try {
        return new Provider(record);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

} // namespace

CRecSpec::CRecSpec(CSpecRecVector* vector, int64_t position, const DynRecordIndexEntry& header)
    : CDynRec(header, vector ? vector->GetCell() : nullptr), m_pVector(vector), m_Position(position) {
    // The buffer's settings are read before the record lock: the buffer lock goes first.
    m_pBuffer = vector ? vector->GetBuffer() : nullptr;
    if (m_pBuffer) {
        m_ValueUnit = m_pBuffer->GetActiveCellUnit();
        m_DetectionType = m_pBuffer->GetDetectionType();
    }
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    m_pAmplitude = MakeProvider<CProviderSpecAmplitude>(this);
    if (GetType() == 2) {
        m_pAmplitudeB = MakeProvider<CProviderSpecAmplitude>(this);
        m_pAmplitudeC = MakeProvider<CProviderSpecAmplitude>(this);
    }
    if (HasPhase())
        m_pPhase = MakeProvider<CProviderSpecPhase>(this);
    m_pFlags = MakeProvider<CProvideSpecLineFlag>(this);
}

CRecSpec::~CRecSpec() {
    DeleteProviders();
}

void CRecSpec::DeleteProviders() {
    // The providers go after the record lock is let go: their labels take the label lock,
    // under which the label code loads the record's lines.
    CProviderSpecAmplitude* amplitude = nullptr;
    CProviderSpecPhase* phase = nullptr;
    CProvideSpecLineFlag* flags = nullptr;
    CProviderSpecAmplitude* amplitudeB = nullptr;
    CProviderSpecAmplitude* amplitudeC = nullptr;
    {
        // Each member is emptied while the lock is held, so a getter on another thread can't pick
        // up a pointer that is about to be deleted. From here on the locals are the only owners.
        std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
        amplitude = std::exchange(m_pAmplitude, nullptr);
        phase = std::exchange(m_pPhase, nullptr);
        flags = std::exchange(m_pFlags, nullptr);
        amplitudeB = std::exchange(m_pAmplitudeB, nullptr);
        amplitudeC = std::exchange(m_pAmplitudeC, nullptr);
    }
    delete amplitude;
    delete phase;
    delete flags;
    delete amplitudeB;
    delete amplitudeC;
}

// The record keeps ownership of the provider it hands out. The pointer ends with DeleteProviders,
// so a caller must neither delete it nor keep it longer than the record.
bool CRecSpec::GetAmplitudeProvider(CProviderSpecAmplitude*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (!m_pAmplitude)
        m_pAmplitude = MakeProvider<CProviderSpecAmplitude>(this);
    provider = m_pAmplitude;
    return provider != nullptr;
}

bool CRecSpec::GetAmplitudeBProvider(CProviderSpecAmplitude*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    // Cleared first, so that a record of another type leaves null here and not the caller's old
    // pointer.
    provider = nullptr;
    if (GetType() != 2)
        return false;
    if (!m_pAmplitudeB)
        m_pAmplitudeB = MakeProvider<CProviderSpecAmplitude>(this);
    provider = m_pAmplitudeB;
    return provider != nullptr;
}

bool CRecSpec::GetAmplitudeCProvider(CProviderSpecAmplitude*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    provider = nullptr;
    if (GetType() != 2)
        return false;
    if (!m_pAmplitudeC)
        m_pAmplitudeC = MakeProvider<CProviderSpecAmplitude>(this);
    provider = m_pAmplitudeC;
    return provider != nullptr;
}

bool CRecSpec::GetPhaseProvider(CProviderSpecPhase*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    provider = nullptr;
    if (!HasPhase())
        return false;
    if (!m_pPhase)
        m_pPhase = MakeProvider<CProviderSpecPhase>(this);
    provider = m_pPhase;
    return provider != nullptr;
}

bool CRecSpec::GetFlagProvider(CProvideSpecLineFlag*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_RecordLock);
    if (!m_pFlags)
        m_pFlags = MakeProvider<CProvideSpecLineFlag>(this);
    provider = m_pFlags;
    return provider != nullptr;
}

// Null when the record has no cell or one of another kind, so callers have to test the result.
CDataCellSpecType* CRecSpec::GetSpecCell() const {
    return dynamic_cast<CDataCellSpecType*>(m_pDataCell);
}

IReleaseObj* CRecSpec::GetOwner() const {
    return m_pVector;
}

void CProviderAmplitude::SetBandOverlaysEditable(int flag) {
    // Both the list and its entries may be null; either is passed over without a report.
    if (std::vector<CMovableBand*>* overlays = GetBandOverlays()) {
        for (CMovableBand* overlay : *overlays) {
            if (overlay)
                overlay->m_LimitEdit = flag;
        }
    }
}

// Coordinates compare only when taken with the same kind, since the kinds differ in unit. An entry
// at position 7 gives 7.0 for kind 2, and an unknown kind falls to the time.
double EntryOrderCoordinate(const RecordIndexEntry& entry, int orderKind) {
    switch (orderKind) {
    case 2:
        return double(entry.Position);
    case 3:
        return ConvertRecordSpeed(entry.Header.Header.Speed);
    default:
        return GetRecordTimeMs(entry.Header.Header);
    }
}

CSpecRecVector::CSpecRecVector(CBuffer_Spec* buffer, CDataCellSpecType* cell, int cellPosition)
    : CSparseRecVector(buffer, cell, cellPosition) {}

CSpecRecVector::~CSpecRecVector() {
    // The records go to the release queue before the cached reference goes.
    Clear();
}

// Null when memory runs out for the record itself; a shortage while its providers are allocated is
// caught in MakeProvider and still yields a record.
CRecSpec* CSpecRecVector::NewRecord(const RecordIndexEntry& entry) {
    try {
        return new CRecSpec(this, entry.Position, entry.Header);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void CSpecRecVector::Sort() {
    SortByRecordOrder();
}

int CSpecRecVector::RecordOrderKind() const {
    return GetRecordOrderKind(m_pBuffer ? m_pBuffer->GetGraphView() : nullptr, true);
}

bool CSpecRecVector::GetEntryCoordinate(int64_t index, double& value) {
    // The value is written only inside the callback, so it keeps its old content when no entry is
    // read.
    return ReadEntryAt(
        index, [&](const RecordIndexEntry& e) { value = EntryOrderCoordinate(e, RecordOrderKind()); });
}

CDataCellSpecType* CSpecRecVector::GetSpecCell() const {
    return dynamic_cast<CDataCellSpecType*>(m_pCell);
}

QString CSpecRecVector::GetActiveLabelId() {
    // Held until the returned string is copied, so SetActiveLabelId can't change it halfway.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_ActiveLabelId;
}

void CSpecRecVector::SetActiveLabelId(const QString& id) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_ActiveLabelId = id;
}

// The vector goes on owning the reference it gives out, and DropCachedReference ends its life, so
// take the pointer anew after a drop. The unit is filled in even when the answer is false.
bool CSpecRecVector::GetCachedReference(RefSpec*& reference, k220::PhysicalUnit& unit) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    reference = nullptr;
    unit = m_pCell ? m_pCell->GetUnit() : k220::PhysicalUnit{};
    if (!m_bReferenceLookedUp) {
        // Marked before the load, so a cell without a reference is asked once and not again for
        // each record.
        m_bReferenceLookedUp = true;
        if (CDataCellSpecType* cell = GetSpecCell())
            cell->LoadRefSpec(m_pReference);
    }
    reference = m_pReference.get();
    return reference != nullptr;
}

void CSpecRecVector::DropCachedReference() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Both are reset together: with the mark left set, the next lookup would report no reference
    // without asking the cell.
    m_pReference.reset();
    m_bReferenceLookedUp = false;
}
