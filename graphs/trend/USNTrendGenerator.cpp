/*
 * Turns the records of an ultrasound buffer into trend series, one for each record vector, with
 * the values, unit and axis text chosen by the generator's kind. A generator owns its trend data,
 * which in turn holds one trend object per vector and points back to the generator. Values are
 * read under the buffer and vector locks and are fetched in batches, while the unit, the database
 * and the limit come from the buffer's active record.
 */
#include "graphs/trend/USNTrendGenerator.h"

#include "core/texts/StrCommon.h"
#include "graphs/overlays/USTrendLimit.h"
#include "graphs/trend/BufferUsound.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <map>

// --- One trend ----------------------------------------------------------------------------

CUSNTrendGen_GenData::CUSNTrendGen_GenData(CUSBufferNTrendGenData* buffer, CUSNTrendGenerator* generator,
                                           int series)
    : CNTrendGen_GenData(buffer, generator, series), m_pGenerator(generator) {}

CUSNTrendGen_GenData::~CUSNTrendGen_GenData() {
    m_pLimit.reset();
}

// The limit is made at the first request that finds a level generator with exactly one trend;
// otherwise the result is null and a later call tries again. Once made, the same object is
// returned, bound to the cell that was active at that moment.
CUSTrendLimit* CUSNTrendGen_GenData::GetTrendLimit() {
    if (!m_pLimit && m_pGenerator && m_pGenerator->GetKind() == 1 && m_pGenerator->GetTrendCount() == 1)
        m_pLimit = std::make_unique<CUSTrendLimit>(m_pGenerator->GetActiveCell());
    return m_pLimit.get();
}

// --- The trends of a generator ------------------------------------------------------------

CUSBufferNTrendGenData::CUSBufferNTrendGenData(CUSNTrendGenerator* generator) : m_pGenerator(generator) {
    m_pSource = generator;
    Rebuild();
}

// Also runs while the owning generator is still being constructed. GetTrendCount reads the
// generator's m_pBuffer, so that member must be initialised before m_pData, and nothing here may
// use m_pData.
bool CUSBufferNTrendGenData::Rebuild() {
    if (!m_pGenerator)
        return false;
    Clear();
    const int count = m_pGenerator->GetTrendCount();
    for (int i = 0; i < count; ++i)
        m_Generators.push_back(new CUSNTrendGen_GenData(this, m_pGenerator, i));
    // A selection beyond the new count falls back to the first trend: index 4 with three trends
    // becomes 0. With no trends it is 0 as well, so the index alone does not prove that a trend
    // exists.
    if (m_Current < 0 || m_Current >= count)
        m_Current = 0;
    return true;
}

// The static cast relies on the list holding only the type that Rebuild puts there.
CUSNTrendGen_GenData* CUSBufferNTrendGenData::GetTrendAt(int index) const {
    return static_cast<CUSNTrendGen_GenData*>(GetGeneratorAt(index));
}

// --- Generator ----------------------------------------------------------------------------

CUSNTrendGenerator::CUSNTrendGenerator(CBuffer_Usound* buffer, int kind)
    : m_pBuffer(buffer), m_Kind(kind), m_pData(std::make_unique<CUSBufferNTrendGenData>(this)) {}

CUSNTrendGenerator::~CUSNTrendGenerator() {
    m_pData.reset();
}

// The old trend data is destroyed before its successor is built, so the two never exist together.
// Pointers obtained earlier from GetTrendData are invalid afterwards.
void CUSNTrendGenerator::ResetTrendData() {
    m_pData.reset();
    m_pData = std::make_unique<CUSBufferNTrendGenData>(this);
}

int CUSNTrendGenerator::GetTrendCount() {
    return m_pBuffer ? int(m_pBuffer->GetVectorCount()) : 0;
}

namespace {

// The stored data of the records first..end-1 whose values are still to be read, fetched in
// one statement into the database's record cache, where each record's own read finds it.
void PrefetchValues(CRecUsoundVec* vector, int64_t first, int64_t end) {
    // Keyed by record id and limited to records not read yet. Three records of which one is loaded
    // give a batch of two; a batch of one is left to the record's own read.
    std::map<int, DynRecordInfo> batch;
    for (int64_t i = first; i < end; ++i) {
        CRecUsound* record = nullptr;
        if (vector->GetRecordAt(i, record) && record && !record->AreValuesLoaded())
            batch[record->GetId()].Header = record->GetHeader().Header;
    }
    // A failed fetch leaves each record to read its own row.
    if (batch.size() > 1 && vector->GetCell())
        vector->GetCell()->ReadDynDataBatch(batch);
}

} // namespace

// False means that the series does not exist. If the vector cannot give its count, the result is
// true with no values.
bool CUSNTrendGenerator::ReadTrendValues(int series, std::vector<MeasValue>& values, int flag) {
    values.clear();
    if (!m_pBuffer || series < 0)
        return false;
    // The buffer lock is taken before the vector lock, and code that needs both must keep this
    // order to avoid a deadlock. The series index is checked under the lock that also covers its
    // use.
    std::lock_guard<std::recursive_mutex> lock(m_pBuffer->GetLock());
    if (size_t(series) >= m_pBuffer->GetVectorCount())
        return false;
    CRecUsoundVec* vector = m_pBuffer->GetVectors()[size_t(series)];
    if (!vector)
        return false;
    std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
    int64_t count = 0;
    if (!vector->GetCount(count))
        return true;
    // One slot per record, so a value's position equals its record's index even where a record
    // cannot be fetched; such a slot keeps its initialised state and type.
    values.resize(size_t(count));
    const int64_t batch = I_Db::GetDynBatchLimit();
    for (int64_t i = 0; i < count; ++i) {
        // With a limit of 100 and 250 records, the fetches cover 0 to 99, 100 to 199 and 200 to
        // 249. The limit is a divisor here and must not be zero.
        if (i % batch == 0)
            PrefetchValues(vector, i, std::min(count, i + batch));
        MeasValue& v = values[size_t(i)];
        InitMeasValue(v);
        SetMeasValueType(v, flag == 1 ? 2 : 1);
        CRecUsound* record = nullptr;
        if (!vector->IsLoaded() || !vector->GetRecordAt(i, record) || !record)
            continue;
        SetRecordTimeMs(v, record->GetTime());
        // A failed read does not end the loop; the slot then receives whatever value the record
        // holds.
        record->EnsureValues();
        SetMeasValueMain(v, m_Kind == 1 ? record->GetLevel() : m_Kind == 2 ? record->GetShockFactor() : 0.0);
        if (m_Kind == 1)
            SetMeasValueSeverity(v, record->GetMaxSeverityId());
    }
    return true;
}

// The unit is that of the active record, whichever trend asks. Without an active record, or for a
// kind other than 1 and 2, it stays default-constructed; the same unit is both stored in the
// argument and returned.
k220::PhysicalUnit CUSNTrendGenerator::GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
    (void)asking;
    unit = k220::PhysicalUnit{};
    CRecUsound* record = m_pBuffer ? m_pBuffer->GetActiveRecord() : nullptr;
    if (record && m_Kind == 1)
        unit = record->GetLevelUnit();
    else if (record && m_Kind == 2)
        unit = record->GetShockUnit();
    return unit;
}

int CUSNTrendGenerator::GetTrendXAxisKind() {
    return m_pBuffer ? m_pBuffer->GetXAxisUnitKind() : 0;
}

int CUSNTrendGenerator::GetTrendPhaseType() {
    return g_UserGlobalSettings.PhaseType;
}

// Null while there is no active record or its cell is not an ultrasound cell.
I_Db* CUSNTrendGenerator::GetTrendDatabase() {
    CDataCellUltrasound* cell = GetActiveCell();
    return cell ? cell->GetDb() : nullptr;
}

QString CUSNTrendGenerator::GetTrendAxisText(QString& text, INTrendProvider* asking, QWidget* window) {
    (void)asking;
    (void)window;
    text.clear();
    if (m_Kind == 1)
        text = QStringLiteral("[") + g_strCommon.Level + QStringLiteral("]");
    else if (m_Kind == 2)
        text = QStringLiteral("[") + g_strCommon.ShockFactor + QStringLiteral("]");
    return text;
}

// The cell follows the active record, not a series index, so GetTrendLimit and GetTrendDatabase
// depend on which record is active when they are called.
CDataCellUltrasound* CUSNTrendGenerator::GetActiveCell() {
    CRecUsound* record = m_pBuffer ? m_pBuffer->GetActiveRecord() : nullptr;
    return record ? dynamic_cast<CDataCellUltrasound*>(record->GetDataCell()) : nullptr;
}
