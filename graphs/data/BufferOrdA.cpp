/*
 * Supplies an order-spectrum window with its records and with the lines, polar figures and trends
 * made from them. The view type steers everything: BuildDisplayList chooses the records for
 * m_Shown by it, and the provider getters collect that list first and then hand out objects
 * belonging to its records or to the buffer. Two trend generators work back through this buffer,
 * and ReadOrderTrends gives them one value slot per shown record, reading stored points ahead in
 * blocks. m_Shown, the vectors and the active vector are shared state under the recursive m_Lock.
 * Long loops poll the stop flag and return false when the window wants to end.
 */
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/OrdALine.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ShownRecords.h"
#include "graphs/data/TrendBuffers.h"
#include "model/cells/DefaultDetectType.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

// The table is built at the first call and shared by reference, so a change made through the
// result is seen by later callers.
OrdAProviderFactories& OrdAProviderFactoriesDefault() {
    static OrdAProviderFactories factories = MakeOrdAProviderFactories();
    return factories;
}

// The factory may be set empty; the constructor tests for that and then leaves the buffer without
// older trends, which the users of m_pOlderTrends check for.
OrdAOlderTrendFactory& OrdAOlderTrendFactoryDefault() {
    static OrdAOlderTrendFactory factory = MakeOrdAOlderTrendData;
    return factory;
}

namespace {

// Both the read-ahead in PrefetchShown and the clean-up after a stop in ReadOrderTrends use this
// size; they must agree, or prefetched points would stay behind in records.
constexpr size_t kPrefetchBlock = 50;

} // namespace

CBuffer_OrdA::CBuffer_OrdA(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                           QWidget* window)
    : CBuffer_Dyn(db, params, stop, window), m_Factories(OrdAProviderFactoriesDefault()), m_pCursor(cursor) {
    BuildRecordVectors();
    if (const OrdAOlderTrendFactory& older = OrdAOlderTrendFactoryDefault())
        m_pOlderTrends = older(static_cast<ITrendGenerator*>(this));
    // Both trend objects are given this buffer as their generator, so they must not outlive it.
    m_pNTrend = std::make_unique<CBufferNTrendGenData>(static_cast<INTrendGenerator*>(this));
}

CBuffer_OrdA::~CBuffer_OrdA() {
    // The trend objects and polar figures go first, while the buffer and the records they were
    // built on still exist.
    m_pOlderTrends.reset();
    m_pNTrend.reset();
    m_pFilteredOrbit.reset();
    m_pPolarByOrder.reset();
    // The records go before the factories they were made with.
    QueueVectors();
}

// --- Settings of the graph view ---------------------------------------------------------

int CBuffer_OrdA::GetViewType() {
    const GraphView* view = GetGraphView();
    if (view && view->ViewType >= 1 && view->ViewType <= 10)
        return view->ViewType;
    const int setting = g_UserGlobalSettings.OrdaViewType;
    // The program setting is checked too, so the result is in 1..10 whatever is stored.
    return setting >= 1 && setting <= 10 ? setting : 1;
}

void CBuffer_OrdA::SetViewType(int type) {
    GraphView* view = GetGraphView();
    // A type out of range leaves the view as it was, unlike the detection and phase setters, which
    // store 1 instead.
    if (view && type >= 1 && type <= 10)
        view->ViewType = type;
}

int CBuffer_OrdA::GetDetectType() {
    const GraphView* view = GetGraphView();
    if (view && view->ViewDetectTp >= 1 && view->ViewDetectTp <= 9)
        return view->ViewDetectTp;
    // Without a valid choice in the view the detection follows the unit of the records, so it can
    // change with the active cell's quantity.
    return GetDefaultDetectTypeForUnit(GetRecordValueUnit());
}

void CBuffer_OrdA::SetDetectType(int type) {
    if (GraphView* view = GetGraphView())
        view->ViewDetectTp = type >= 1 && type <= 9 ? type : 1;
}

int CBuffer_OrdA::GetPhaseType() {
    const GraphView* view = GetGraphView();
    if (view && view->PhaseType >= 1 && view->PhaseType <= 3)
        return view->PhaseType;
    // Type 3 is accepted from the view alone; the program setting can give 1 or 2, and anything
    // else there counts as 1.
    const int setting = g_UserGlobalSettings.PhaseType;
    return setting == 1 || setting == 2 ? setting : 1;
}

void CBuffer_OrdA::SetPhaseType(int type) {
    if (GraphView* view = GetGraphView())
        view->PhaseType = type >= 1 && type <= 3 ? type : 1;
}

int CBuffer_OrdA::GetDisplayLabel() {
    const GraphView* view = GetGraphView();
    return view && view->DisplayLabel >= 2 && view->DisplayLabel <= 10 ? view->DisplayLabel : 0;
}

void CBuffer_OrdA::SetDisplayLabel(int code) {
    if (GraphView* view = GetGraphView())
        view->DisplayLabel = code >= 2 && code <= 10 ? code : 0;
}

int CBuffer_OrdA::GetDisplayUserLabel() {
    const GraphView* view = GetGraphView();
    // A negative value in the view means no choice of its own. Zero is a valid choice and does not
    // fall back to the program setting.
    if (view && view->DisplayUserLabel >= 0)
        return view->DisplayUserLabel;
    return g_UserGlobalSettings.DisplayUserLabel;
}

void CBuffer_OrdA::SetDisplayUserLabel(int value) {
    if (GraphView* view = GetGraphView())
        view->DisplayUserLabel = value;
}

int CBuffer_OrdA::GetRecordOrderKind() {
    return ::GetRecordOrderKind(GetGraphView(), false);
}

void CBuffer_OrdA::SetRecordOrderKind(int kind) {
    if (GraphView* view = GetGraphView())
        view->WaterfallAxeZ = kind;
    // The sort runs even without a graph view. It also replaces the shown list, so record
    // positions a caller took from it before are no longer valid.
    ResortRecordVectors();
}

int CBuffer_OrdA::GetRecordOrderDirection() {
    return ::GetRecordOrderDirection(GetGraphView());
}

void CBuffer_OrdA::SetRecordOrderDirection(int direction) {
    if (GraphView* view = GetGraphView())
        view->OrderType = direction;
    ResortRecordVectors();
}

k220::PhysicalUnit CBuffer_OrdA::GetCellUnit(k220::PhysicalUnit& unit) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Without an active vector or cell the unit is a default-constructed one. The same value goes
    // out through the parameter and the return.
    unit = m_pActive && m_pActive->GetCell() ? m_pActive->GetCell()->GetUnit() : k220::PhysicalUnit{};
    return unit;
}

void CBuffer_OrdA::ResortRecordVectors() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (COrdARecVector* vector : m_Vectors) {
        // Vectors not yet loaded are passed over, so a change of order does not force them to
        // load.
        if (vector->IsLoaded())
            vector->Sort();
    }
    CollectShownRecords();
}

// --- Predicates -------------------------------------------------------------------------

namespace {

int64_t RecordCountOf(COrdARecVector* vector) {
    int64_t count = 0;
    // A null vector and a failed count both give 0, so callers need no separate error path.
    return vector && vector->GetRecordCount(count) ? count : 0;
}

} // namespace

bool CBuffer_OrdA::CanShowRecordSeries() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Two vectors are enough whatever they hold, since a series can run across cells; a single
    // vector needs at least two records of its own.
    if (m_Vectors.size() >= 2)
        return true;
    return m_Vectors.size() == 1 && RecordCountOf(m_Vectors.front()) > 1;
}

bool CBuffer_OrdA::HasSeveralRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Vectors.size() == 1 && RecordCountOf(m_Vectors.front()) > 1;
}

bool CBuffer_OrdA::CanShowFilteredOrbit() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Vectors.size() != 2)
        return false;
    // The filtered orbit pairs one record from each of two cells, so both vectors need records and
    // an active one. View type 7 in BuildDisplayList asks for the same pair.
    for (COrdARecVector* vector : m_Vectors) {
        if (RecordCountOf(vector) == 0 || !vector->GetActiveRecord())
            return false;
    }
    return true;
}

// --- Collecting the shown records -------------------------------------------------------

bool CBuffer_OrdA::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    m_Thinned = 0;
    // Appends the record and tells whether the window asked to stop.
    const auto add = [this](CRecOrdA* record) {
        if (record)
            m_Shown.push_back(record);
        return IsStopRequested();
    };
    // Entries [first, last] of the vector; false when stopped.
    const auto addEntries = [&](COrdARecVector* vector, int64_t first, int64_t last) {
        // An empty vector comes in with last = -1, so the loop does not run and the result is
        // true. A record that cannot be had is skipped without ending the loop.
        for (int64_t i = std::max<int64_t>(first, 0); i <= last; ++i) {
            CRecOrdA* record = nullptr;
            vector->GetRecord(i, record);
            if (add(record))
                return false;
        }
        return true;
    };
    const auto addAll = [&](COrdARecVector* vector) {
        return addEntries(vector, 0, RecordCountOf(vector) - 1);
    };

    switch (GetViewType()) {
    case 3:
    case 10:
        return m_pActive && !m_Vectors.empty() ? addAll(m_Vectors.front()) : true;
    case 4:
    case 5: {
        // With several cells each one contributes its active record; with a single cell its whole
        // set of records is shown, thinned when there are too many.
        if (m_Vectors.size() != 1) {
            for (COrdARecVector* vector : m_Vectors) {
                if (add(vector->GetActiveRecord()))
                    return false;
            }
            return true;
        }
        COrdARecVector* vector = m_Vectors.front();
        const int64_t count = RecordCountOf(vector);
        // The settings dialog keeps the limit at 2 or more; a hand-edited smaller one would
        // give a negative or infinite step.
        const int limit = std::max<int>(g_UserGlobalSettings.WaterfallMaxGraphCnt, 2);
        // Thinning needs an active record, because it may have to move that choice to a record it
        // keeps. Without one all records are shown, even above the limit.
        if (count > limit && vector->GetActiveRecord())
            return ThinWaterfall(vector, count, limit);
        return addAll(vector);
    }
    case 6: {
        // View type 6 shows a window of neighbouring slots around the cursor. With one vector the
        // slots are its records; with several they are the vectors, each shown by its active
        // record.
        int cursor = 0;
        int count = 0;
        if (m_Vectors.size() == 1) {
            cursor = int(std::min<int64_t>(m_Vectors.front()->GetCurrentIndex(), INT32_MAX));
            count = int(std::min<int64_t>(RecordCountOf(m_Vectors.front()), INT32_MAX));
        } else if (m_Vectors.size() > 1) {
            // The window needs a cursor slot, so without an active vector the first one is chosen,
            // and its cell id is written to the graph parameters to keep the two in step.
            if (!m_pActive) {
                m_pActive = m_Vectors.front();
                m_pParams->ActiveCell = m_pActive->GetCell()->GetId();
            }
            cursor = m_pActive->GetCellPosition();
            count = int(m_Vectors.size());
        } else {
            return true;
        }
        int last = -1;
        // m_FirstShown is a member, so the window's start carries over from one rebuild to the
        // next. The end is still cut to count - 1 below: with 3 slots the last index used is 2.
        MoveCursorInRecordWindow(cursor, 0, count, m_FirstShown, last);
        if (m_Vectors.size() == 1)
            return addEntries(m_Vectors.front(), m_FirstShown, std::min(last, count - 1));
        for (int i = std::max(m_FirstShown, 0); i <= std::min(last, count - 1); ++i) {
            if (add(m_Vectors[size_t(i)]->GetActiveRecord()))
                return false;
        }
        return true;
    }
    case 7: {
        CRecOrdA* a = m_Vectors.size() == 2 ? m_Vectors[0]->GetActiveRecord() : nullptr;
        CRecOrdA* b = m_Vectors.size() == 2 ? m_Vectors[1]->GetActiveRecord() : nullptr;
        if (!a || !b)
            return false;
        // The orbit is made anew at each rebuild because it is tied to the two records passed in.
        // m_Shown stays empty in this view.
        m_pFilteredOrbit.reset();
        if (m_Factories.NewFilteredOrbit)
            m_pFilteredOrbit.reset(m_Factories.NewFilteredOrbit(a, b));
        return true;
    }
    case 8:
    case 9:
        if (m_pActive && !addAll(m_pActive))
            return false;
        // This figure is kept between rebuilds and just given the new list, so pointers to it stay
        // valid as long as the buffer, unlike those to the filtered orbit.
        if (m_pPolarByOrder) {
            if (m_Factories.SetPolarByOrderRecords)
                m_Factories.SetPolarByOrderRecords(m_pPolarByOrder.get(), m_Shown);
        } else if (m_Factories.NewPolarByOrder) {
            m_pPolarByOrder.reset(m_Factories.NewPolarByOrder(this, m_Shown));
        }
        return true;
    default:
        if (m_pActive)
            add(m_pActive->GetActiveRecord());
        return true;
    }
}

// Keeps the first and last records and, between them, those that reach the next mark. With limit 5
// and x from 0 to 100 the step is 25: a record at 30 passes mark 25, and the next one needs 50,
// not 55, so one at 52 is shown too.
bool CBuffer_OrdA::ThinWaterfall(COrdARecVector* vector, int64_t count, int limit) {
    m_Thinned = 1;
    CRecOrdA* const active = vector->GetActiveRecord();
    double first = 0;
    double last = 0;
    vector->GetRecordX(0, first);
    vector->GetRecordX(count - 1, last);
    const double step = std::fabs(last - first) / double(limit - 1);
    const auto addEntry = [&](int64_t index) {
        CRecOrdA* record = nullptr;
        if (vector->GetRecord(index, record) && record)
            m_Shown.push_back(record);
    };
    addEntry(0);
    // The sort may run either way, so the comparison and the step's sign follow the direction from
    // the first to the last value.
    const bool rising = last > first;
    // The threshold moves by whole steps from the first value, not to the shown record's.
    double mark = first;
    for (int64_t i = 1; i <= count - 2; ++i) {
        if (IsStopRequested())
            return false;
        double x = 0;
        vector->GetRecordX(i, x);
        if (rising ? x < mark + step : x > mark - step)
            continue;
        mark += rising ? step : -step;
        addEntry(i);
    }
    // The loop ends at count - 2, so the end of the range is added here whatever its distance from
    // the record before it.
    CRecOrdA* lastRecord = nullptr;
    if (vector->GetRecord(count - 1, lastRecord) && lastRecord &&
        (m_Shown.empty() || m_Shown.back() != lastRecord))
        m_Shown.push_back(lastRecord);
    if (!active || std::find(m_Shown.begin(), m_Shown.end(), active) != m_Shown.end())
        return true;
    // The active record may have been thinned out. The nearest shown one by Z value then takes its
    // place, so that the selection is a record the window draws.
    if (CRecOrdA* nearest = NearestShownByZValue(m_Shown, active->GetZValue()))
        vector->SetActiveRecord(nearest);
    return true;
}

// --- Providers --------------------------------------------------------------------------

bool CBuffer_OrdA::GetAmplitudeProvider(int index, IProviderOrdALine*& provider) {
    provider = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CollectShownRecords();
    const int type = GetViewType();
    CRecOrdA* record = nullptr;
    if (type == 4 || type == 5) {
        // The index counts in m_Shown for view types 4 and 5 and is ignored in the others, which
        // use the active record. An index out of range gives false and a null provider.
        if (index >= 0 && size_t(index) < m_Shown.size())
            record = m_Shown[size_t(index)];
    } else {
        record = GetActiveRecord();
    }
    return record && record->GetOrCreateAmplitudeProvider(provider);
}

bool CBuffer_OrdA::GetPhaseProvider(IProviderOrdALine*& provider) {
    provider = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CollectShownRecords();
    const int type = GetViewType();
    // These are the view types with a phase line; for the rest the provider stays null.
    if (type != 2 && type != 8 && type != 9 && type != 10)
        return false;
    CRecOrdA* record = GetActiveRecord();
    return record && record->GetOrCreatePhaseProvider(provider);
}

bool CBuffer_OrdA::GetAmplitudeProviders(std::vector<IProviderOrdALine*>& providers) {
    providers.clear();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CollectShownRecords();
    for (CRecOrdA* record : m_Shown) {
        IProviderOrdALine* provider = nullptr;
        // Records without a provider are left out, so a position in the result need not match the
        // one in m_Shown.
        if (record->GetOrCreateAmplitudeProvider(provider))
            providers.push_back(provider);
    }
    return true;
}

bool CBuffer_OrdA::GetFilteredOrbitProvider(IProviderPolar*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CollectShownRecords();
    // The buffer keeps ownership. A later rebuild in view type 7 destroys this object, so callers
    // should ask again instead of storing the pointer.
    provider = m_pFilteredOrbit.get();
    return provider != nullptr;
}

bool CBuffer_OrdA::GetPolarByOrderProvider(IProviderPolar*& provider) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    CollectShownRecords();
    provider = m_pPolarByOrder.get();
    return provider != nullptr;
}

bool CBuffer_OrdA::GetTrendProviders(std::vector<INTrendProvider*>& providers) {
    providers.clear();
    if (!m_pNTrend)
        return false;
    switch (GetViewType()) {
    case 3:
        return m_pNTrend->CollectAmplitudeProviders(providers);
    case 10:
        return m_pNTrend->CollectPhaseProviders(providers);
    default:
        return false;
    }
}

bool CBuffer_OrdA::GetOlderTrendProviders(std::vector<IProviderTrend*>& providers) {
    providers.clear();
    if (!m_pOlderTrends)
        return false;
    switch (GetViewType()) {
    case 3:
        return m_pOlderTrends->CollectAmplitudeProviders(providers);
    case 10:
        return m_pOlderTrends->CollectPhaseProviders(providers);
    default:
        return false;
    }
}

bool CBuffer_OrdA::RefreshTrendProviders() {
    const int type = GetViewType();
    if ((type != 3 && type != 10) || !m_pNTrend)
        return false;
    std::vector<INTrendProvider*> amplitude;
    std::vector<INTrendProvider*> phase;
    // Phase series are not collected when the amplitude call fails. Whatever was collected is
    // still cleared below, and the result tells whether both calls succeeded.
    const bool both =
        m_pNTrend->CollectAmplitudeProviders(amplitude) && m_pNTrend->CollectPhaseProviders(phase);
    for (INTrendProvider* series : amplitude)
        if (series)
            series->ClearPoints();
    for (INTrendProvider* series : phase)
        if (series)
            series->ClearPoints();
    return both;
}

bool CBuffer_OrdA::ReleaseOlderTrendData() {
    const int type = GetViewType();
    if ((type != 3 && type != 10) || !m_pOlderTrends)
        return false;
    return m_pOlderTrends->ReleaseData();
}

// --- Trends of one order over the records -----------------------------------------------

int CBuffer_OrdA::GetTrendCount() {
    if (!m_pCursor)
        return 0;
    const int mode = m_pCursor->GetMode();
    return mode == 0 || mode == 1 ? 1 : 0;
}

k220::PhysicalUnit CBuffer_OrdA::GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
    (void)asking;
    unit = GetRecordValueUnit();
    return unit;
}

QString CBuffer_OrdA::GetTrendInfoText(QString& text) {
    text.clear();
    if (!m_pCursor)
        return text;
    const int mode = m_pCursor->GetMode();
    if (mode != 0 && mode != 1)
        return text;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        // The lock covers just the look at m_Shown and is released before the text is put
        // together.
        if (m_Shown.empty())
            return text;
    }
    text = g_strCommon.FreqShort + QStringLiteral(": 1") + g_strUnits.xOrd;
    return text;
}

void CBuffer_OrdA::PrefetchShown(size_t i) {
    if (m_Vectors.size() > 1 || m_Shown.empty())
        return;
    // Runs a batch at the start of each block and at the last index. With 120 records, the calls
    // for 0, 50 and 100 cover 50, 50 and 20 records, and the call for 119 covers one. The test for
    // an empty list above keeps size() - 1 from wrapping round.
    if (i % kPrefetchBlock != 0 && i != m_Shown.size() - 1)
        return;
    std::map<CDataCell*, std::map<int, DynRecordInfo>> batches;
    const size_t end = std::min(i + kPrefetchBlock, m_Shown.size());
    for (size_t j = i; j < end; ++j) {
        CRecOrdA* record = m_Shown[j];
        IProviderOrdALine* provider = nullptr;
        if (!record || !record->GetOrCreateAmplitudeProvider(provider))
            continue;
        CDataCell* cell = record->GetDataCell();
        if (!dynamic_cast<CDataCellDynamic*>(cell))
            continue;
        // Batches are grouped by cell because each cell reads its own data; the record id is the
        // key by which the results are found again.
        DynRecordInfo& info = batches[cell][record->GetId()];
        info.Header = record->GetHeader().Header;
    }
    // The points read here go to their records, so the loads that follow need not read and
    // decompress them again. A record the plain load would refuse (packed, or of another data
    // kind) gets nothing and loads as before.
    for (auto& [cell, batch] : batches) {
        // A failed batch is no error here: its records simply get no prefetched points.
        if (!cell->ReadDynDataBatch(batch))
            continue;
        for (size_t j = i; j < end; ++j) {
            CRecOrdA* record = m_Shown[j];
            if (!record || record->GetDataCell() != cell)
                continue;
            const auto it = batch.find(record->GetId());
            if (it == batch.end() || !it->second.Data || it->second.PackFlags != 0 ||
                it->second.Header.DataKind != 0)
                continue;
            record->SetPrefetchedData(std::move(it->second.Data), it->second.DataLength);
        }
    }
}

bool CBuffer_OrdA::ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) {
    // A kind above 2 is refused before the output is cleared, so the caller's values survive that
    // case.
    if (kind > 2)
        return false;
    values.clear();
    // Kind 2 reads the amplitudes too; a negative kind gives the records' slots without values.
    if (kind == 1)
        return ReadOrderTrends(series, nullptr, &values, false);
    return ReadOrderTrends(series, &values, nullptr, kind < 0);
}

bool CBuffer_OrdA::ReadTrendValuePair(int series, std::vector<MeasValue>& amplitude,
                                      std::vector<MeasValue>& phase) {
    amplitude.clear();
    phase.clear();
    return ReadOrderTrends(series, &amplitude, &phase, false);
}

bool CBuffer_OrdA::ReadOrderTrends(int series, std::vector<MeasValue>* amplitude, std::vector<MeasValue>* phase,
                                   bool slotsOnly) {
    // Index 0 is the amplitude and 1 the phase throughout this method; a null entry means that
    // series is not wanted.
    std::vector<MeasValue>* const outputs[2] = {amplitude, phase};
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    if (!cursor)
        return false;
    const int mode = cursor->GetMode();
    if (mode != 0 && mode != 1)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Mode 0 reads at order 1, mode 1 at the cursor's place.
    const double position = mode == 0 ? 1.0 : cursor->GetPosition();
    for (std::vector<MeasValue>* out : outputs) {
        if (!out)
            continue;
        // Slot i belongs to m_Shown[i]. Slots are initialised up front, so a record without a
        // provider keeps an empty value and does not shift the ones after it.
        out->resize(m_Shown.size());
        for (MeasValue& v : *out)
            InitMeasValue(v);
    }
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        if (IsStopRequested()) {
            // The records of the block begun hold their prefetched points no longer.
            for (size_t j = i; j < std::min(i + kPrefetchBlock, m_Shown.size()); ++j) {
                if (m_Shown[j])
                    m_Shown[j]->DropPrefetchedData();
            }
            for (std::vector<MeasValue>* out : outputs)
                if (out)
                    out->clear();
            return false;
        }
        PrefetchShown(i);
        CRecOrdA* record = m_Shown[i];
        // Whatever this record's step does, its prefetched points go with it.
        const struct DropPrefetched {
            CRecOrdA* record;
            // A destructor does this so that the early continue below releases the points as well.
            ~DropPrefetched() {
                if (record)
                    record->DropPrefetchedData();
            }
        } dropPrefetched{record};
        if (slotsOnly || !record)
            continue;
        // Both providers exist before either reads: the record's one load fills them both.
        IProviderOrdALine* providers[2] = {nullptr, nullptr};
        bool ready[2] = {false, false};
        for (int k = 0; k < 2; ++k)
            if (outputs[k])
                ready[k] = k == 1 ? record->GetOrCreatePhaseProvider(providers[k])
                                  : record->GetOrCreateAmplitudeProvider(providers[k]);
        for (int k = 0; k < 2; ++k) {
            if (!outputs[k] || !ready[k])
                continue;
            MeasValue& v = (*outputs[k])[i];
            SetMeasValueType(v, k == 1 ? 2 : 1);
            SetRecordTimeMs(v, record->GetTime());
            const double value = providers[k]->GetValueAt(position);
            // The phase goes into the second value and the amplitude into the main one, matching
            // the types 2 and 1 set above.
            if (k == 1)
                SetMeasValueSecond(v, value);
            else
                SetMeasValueMain(v, value);
        }
    }
    // The generators learn the current series after a complete pass, so a stopped read leaves
    // their selection unchanged.
    if (m_pOlderTrends)
        m_pOlderTrends->SetCurrent(series);
    if (m_pNTrend)
        m_pNTrend->SetCurrent(series);
    return true;
}
