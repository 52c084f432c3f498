/*
 * Loads ultrasound records and offers their level and shock factor as trends. The buffer owns the
 * record vectors and two generators, and each generator reads its values back through the buffer's
 * vectors. Records fetch their stored values on demand and keep them after a successful read. A
 * request for trend providers first rebuilds the displayed list and then collects the series from
 * the generator's trend data.
 */
#include "graphs/trend/BufferUsound.h"

#include "core/PhysicalUnitUtils.h"
#include "graphs/data/ShownRecords.h"
#include "graphs/trend/USNTrendGenerator.h"

#include <algorithm>

// --- Record -------------------------------------------------------------------------------

namespace {

// The free-text units of the two values, made once: a trend makes a record per stored one.
const k220::PhysicalUnit& LevelUnit() {
    static const k220::PhysicalUnit unit = MakeCustomUnit(QStringLiteral("dB"));
    return unit;
}
const k220::PhysicalUnit& ShockUnit() {
    static const k220::PhysicalUnit unit = MakeCustomUnit(QString());
    return unit;
}

} // namespace

CRecUsound::CRecUsound(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Usound* buffer,
                       CRecUsoundVec* vector, int64_t position)
    : CDynRec(header, cell), m_LevelUnit(LevelUnit()), m_ShockUnit(ShockUnit()), m_pBuffer(buffer),
      m_pVector(vector), m_Sequence(position) {}

// The record is read into locals and only the level and the shock factor are kept, so both members
// hold their initial -1 until a read succeeds. A cell of another type counts as a failed read.
bool CRecUsound::LoadValues() {
    auto* cell = dynamic_cast<CDataCellUltrasound*>(GetDataCell());
    if (!cell)
        return false;
    uint64_t time = 0;
    int32_t severity = 0, samples = 0, instrument = 0;
    double level = 0, shock = 0, speed = 0;
    if (!cell->ReadUltrasoundRecord(GetId(), time, severity, level, shock, samples, speed, instrument))
        return false;
    m_Level = level;
    m_ShockFactor = shock;
    return true;
}

bool CRecUsound::EnsureValues() {
    if (!m_ValuesLoaded)
        m_ValuesLoaded = LoadValues();
    return m_ValuesLoaded;
}

// --- Vector -------------------------------------------------------------------------------

void CRecUsoundVec::Sort() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_bLoaded)
        return;
    if (m_pBuffer && m_pBuffer->GetGraphView()) {
        SortByRecordOrder(false);
        return;
    }
    // Entries of equal time end up in no particular order, because std::sort is not stable.
    std::sort(m_Entries.begin(), m_Entries.end(), [](const RecordIndexEntry& a, const RecordIndexEntry& b) {
        return CompareEntriesByTime(a, b) < 0;
    });
}

// --- Buffer -------------------------------------------------------------------------------

CBuffer_Usound::CBuffer_Usound(I_Db* db, GraphParams* params, std::atomic<int>* stop, QWidget* owner)
    : CBuffer_Dyn(db, params, stop, owner) {
    // The generators take their trends from the vectors.
    BuildRecordVectors();
    // Each generator counts the buffer's vectors while it is being constructed: with three vectors
    // both start with three trends. The second argument selects the value, 1 for the level and 2
    // for the shock factor.
    m_pLevel = std::make_unique<CUSNTrendGenerator>(this, 1);
    m_pShock = std::make_unique<CUSNTrendGenerator>(this, 2);
}

// The generators hold a plain pointer to this buffer and read its vectors, so they go before the
// vectors are queued.
CBuffer_Usound::~CBuffer_Usound() {
    m_pLevel.reset();
    m_pShock.reset();
    QueueVectors();
}

// The reset follows QueueVectors because the new trend data counts the vectors at the moment it is
// built.
void CBuffer_Usound::ReleaseRecords() {
    QueueVectors();
    for (CUSNTrendGenerator* generator : {m_pLevel.get(), m_pShock.get()}) {
        if (generator)
            generator->ResetTrendData();
    }
}

// True does not mean that there is something to show: a missing view or active vector, or a vector
// without records, also gives true with an empty list.
bool CBuffer_Usound::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    if (!m_pParams || !m_pParams->ViewParams || !m_pActive || m_pParams->ViewParams->ViewType >= 3)
        return true;
    int64_t count = 0;
    if (!m_pActive->GetCount(count) || count == 0)
        return true;
    ShownRecordCollector<CRecUsound, CRecUsoundVec, CBuffer_Usound> shown(m_Shown, *this);
    // The last index is inclusive: five records are added as 0 to 4.
    return shown.AddEntries(m_pActive, 0, count - 1);
}

// The output is cleared first, so a false result leaves it empty. An empty displayed list does not
// stop the collection, since BuildDisplayList succeeds in that case too.
bool CBuffer_Usound::GetTrendProviders(CUSNTrendGenerator* generator,
                                       std::vector<INTrendProvider*>& providers) {
    providers.clear();
    if (!generator || !generator->GetTrendData() || !BuildDisplayList())
        return false;
    generator->GetTrendData()->CollectAmplitudeProviders(providers);
    return true;
}

bool CBuffer_Usound::GetLevelTrendProviders(std::vector<INTrendProvider*>& providers) {
    return GetTrendProviders(m_pLevel.get(), providers);
}

bool CBuffer_Usound::GetShockTrendProviders(std::vector<INTrendProvider*>& providers) {
    return GetTrendProviders(m_pShock.get(), providers);
}

// Everything below 3 is reported as 1, so a stored 0 or 2 gives 1 while a stored 3 or 4 is
// returned unchanged.
int CBuffer_Usound::GetViewType() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    return view->ViewType < 3 ? 1 : view->ViewType;
}

// A stored kind outside 1 to 4 is read as 1, for example 7, and the setting itself is left alone.
int CBuffer_Usound::GetXAxisUnitKind() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    return view->AxeXUnit >= 1 && view->AxeXUnit <= 4 ? view->AxeXUnit : 1;
}

void CBuffer_Usound::SetXAxisUnitKind(int kind) {
    if (GraphView* view = GetGraphView())
        view->AxeXUnit = kind >= 1 && kind <= 4 ? kind : 1;
}

// Only 2 and 3 are passed through; a stored 0 or 1 is reported as 2.
int CBuffer_Usound::GetLimitViewType() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    return view->LimitViewType == 2 || view->LimitViewType == 3 ? view->LimitViewType : 2;
}

// A type outside 1 to 3 still changes the view: 5 stores 0 and returns false, after which the
// getter reports 2.
bool CBuffer_Usound::SetLimitViewType(int type) {
    GraphView* view = GetGraphView();
    if (!view)
        return false;
    const bool valid = type >= 1 && type <= 3;
    view->LimitViewType = valid ? type : 0;
    return valid;
}
