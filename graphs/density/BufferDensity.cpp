/*
 * Turns stored density records into class tables of value range, count and share, and serves them
 * to the graph and the trend. A record's LoadDistribution builds its table and hands it to its own
 * provider. The buffer picks the records to show from the view type: the active one (1), the whole
 * first vector for the trend (2) or a waterfall thinned to a limit (3). The display list is
 * rebuilt under the buffer's recursive lock before providers are handed out, while the trend read
 * takes the list as it stands and needs it built beforehand.
 */
#include "graphs/density/BufferDensity.h"

#include "core/k220/DensityHistogram.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/ShownRecords.h"
#include "graphs/data/SpecRecords.h"
#include "model/tree/MeasValue.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

bool IsTrendMode(int mode) {
    return mode == 0 || mode == 1 || mode == 10;
}

// A count above the 32-bit maximum is capped rather than wrapped: 3,000,000,000 becomes
// 2,147,483,647.
int32_t SaturatedCount(uint64_t count) {
    return int32_t(std::min<uint64_t>(count, uint64_t(std::numeric_limits<int32_t>::max())));
}

// The class edges 10^(k x step) of the classes first to last and the upper edge of the last,
// at [k - first]; null when the classes span too many. Every record of a cell has the same
// classes, and the power cost more than the rest of turning a record into its table: each
// thread keeps the edges of the last step it was asked for. The array holds until the
// thread's next call.
const double* ClassEdges(double step, int64_t first, int64_t last) {
    constexpr int64_t kMaxEdges = 4096;
    struct Cache {
        double step = 0;
        int64_t lowest = 0;
        std::vector<double> edges;
    };
    thread_local Cache cache;
    // A range of classes needs one edge more than it has classes, hence the 2: classes 3 to 5 use
    // the edges 3, 4, 5 and 6. Callers get null for an empty or too wide range and must go through
    // EdgeAt.
    if (last < first || last - first + 2 > kMaxEdges)
        return nullptr;
    // The cache starts over when the step changes, or when covering both the old and the new range
    // would exceed the limit. Otherwise it only grows, so its size stays bounded.
    if (step != cache.step || cache.edges.empty() ||
        std::max(last + 2, cache.lowest + int64_t(cache.edges.size())) - std::min(first, cache.lowest) >
            kMaxEdges) {
        cache.step = step;
        cache.edges.clear();
        cache.lowest = first;
    }
    if (first < cache.lowest) {
        // NaN marks an edge not yet computed. With lowest at 5 and first at 3, two NaN entries go
        // in front and the old edges keep their values at shifted places.
        cache.edges.insert(cache.edges.begin(), size_t(cache.lowest - first), std::nan(""));
        cache.lowest = first;
    }
    if (last + 2 - cache.lowest > int64_t(cache.edges.size()))
        cache.edges.resize(size_t(last + 2 - cache.lowest), std::nan(""));
    // Taken only after the insert and the resize, since either may move the array.
    double* edges = cache.edges.data() + (first - cache.lowest);
    // Computes only the edges still missing. Ranges asked for earlier may lie apart, so the cache
    // can hold NaN between them; the loop fills just the part this caller reads. With step 0.5,
    // class 2 gets the edges 10 and about 31.6.
    for (int64_t k = first; k <= last + 1; ++k)
        if (std::isnan(edges[k - first]))
            edges[k - first] = std::pow(10.0, double(k) * step);
    return edges;
}

// Falls back to computing the power directly when ClassEdges returned null, so a very wide table
// is slower but has the same edges.
double EdgeAt(const double* edges, double step, int64_t k, int64_t first) {
    return edges ? edges[k - first] : std::pow(10.0, double(k) * step);
}

} // namespace

// --- vector ---

void CDensityRecVector::Sort() {
    // Outside 1 to 3 the density view orders by time, not by the program's sort setting.
    SortByRecordOrder(false);
}

// Takes the coordinate from the index entry, with the axis kind read once from the buffer. The
// kinds must match those of CRecDensity::GetZValue, because ThinWaterfall spaces records by this
// value and then finds the nearest one by the other.
bool CDensityRecVector::GetZValueAt(int64_t index, double& z) {
    const int kind = m_pBuffer ? m_pBuffer->GetWaterfallAxeZ() : 1;
    return ReadEntryAt(index, [&](const RecordIndexEntry& e) { z = EntryOrderCoordinate(e, kind); });
}

// --- record ---

CRecDensity::CRecDensity(const DynRecordIndexEntry& header, CDataCellDynamic* cell, CBuffer_Density* buffer,
                         CDensityRecVector* vector, int64_t position)
    : CDynRec(header, cell), m_pBuffer(buffer), m_pVector(vector), m_Position(position) {
    // A starting unit from the active vector's cell, used until LoadDistribution sets the buffer's
    // record value unit.
    if (buffer && buffer->GetParams() && buffer->GetActiveVector() && buffer->GetActiveVector()->GetCell())
        m_DisplayUnit = buffer->GetActiveVector()->GetCell()->GetUnit();
    m_pProvider = new CProviderDensityAmplitude(this);
}

CRecDensity::~CRecDensity() {
    // The record owns its provider, so pointers handed out by the buffer are valid only as long as
    // the record lives.
    delete m_pProvider;
    m_pProvider = nullptr;
}

// Returns a copy made under the lock, because LoadDistribution may replace the unit on another
// thread.
k220::PhysicalUnit CRecDensity::GetDisplayUnit() {
    std::lock_guard<std::mutex> lock(m_UnitLock);
    return m_DisplayUnit;
}

bool CRecDensity::GetZValue(double& z) {
    switch (m_pBuffer ? m_pBuffer->GetWaterfallAxeZ() : 1) {
    case 2:
        z = double(m_Position);
        break;
    case 3:
        z = ConvertRecordSpeed(GetSpeed());
        break;
    default:
        z = GetTime();
        break;
    }
    return true;
}

// Reads the histogram and lays it out as one table: negative classes, the zero class if it has
// counts, then positive classes. The failure returns all come before the provider or the members
// are touched, so a failed load leaves the earlier table in place.
bool CRecDensity::LoadDistribution() {
    auto* cell = dynamic_cast<CDataCellDensity*>(m_pDataCell);
    if (!cell || !m_pProvider)
        return false;
    DynRecordHeader header{};
    // Kept per thread: the next record's read reuses the last one's map nodes; freed between
    // the records, the allocator merged and split them again for each record.
    thread_local k220::DensityHistogram h;
    if (!cell->ReadDensityRecord(GetId(), header, h))
        return false;
    // A stored interval of 0 is read as base 2.
    const DensityClassScheme scheme{h.interval == 0 ? 2 : h.interval, h.bandsPerInterval};
    const double s = scheme.Step();
    // Built straight into the block the line keeps.
    const size_t n = h.negativeBands.size() + h.positiveBands.size() + (h.zeroCount != 0 ? 1 : 0);
    // At least one byte is requested, because malloc(0) may return null and an empty record would
    // then look like a failed allocation.
    auto* table = static_cast<DensityClass*>(std::malloc(n ? n * sizeof(DensityClass) : 1));
    if (!table)
        return false;
    size_t i = 0;
    // The sum in 64 bits: the stored counts are 32-bit and their total may not fit.
    uint64_t total = 0;
    // begin and rbegin need a non-empty map. The edge pointer stays inside this block, as the
    // ClassEdges call for the positive classes may move the array.
    if (!h.negativeBands.empty()) {
        const int64_t first = h.negativeBands.begin()->first;
        const double* edge = ClassEdges(s, first, h.negativeBands.rbegin()->first);
        for (const auto& [k, count] : h.negativeBands) {
            // Negative classes mirror the positive ones, so the edges are negated and swapped to
            // keep the lower bound first: with step 1, class 0 covers -10 to -1. The 0 after the
            // count is the percentage, filled in once the total is known.
            table[i++] = {k, SaturatedCount(count), 0, -EdgeAt(edge, s, k + int64_t(1), first),
                          -EdgeAt(edge, s, k, first)};
            total += count;
        }
    }
    if (h.zeroCount != 0) {
        // Shares the number 0 with the first class above 10^0; its two zero edges tell it apart.
        table[i++] = {0, SaturatedCount(h.zeroCount), 0, 0, 0};
        total += h.zeroCount;
    }
    if (!h.positiveBands.empty()) {
        const int64_t first = h.positiveBands.begin()->first;
        const double* edge = ClassEdges(s, first, h.positiveBands.rbegin()->first);
        for (const auto& [k, count] : h.positiveBands) {
            table[i++] = {k, SaturatedCount(count), 0, EdgeAt(edge, s, k, first),
                          EdgeAt(edge, s, k + int64_t(1), first)};
            total += count;
        }
    }
    // In double: count x 100 as an int32 product wraps for counts above 21,474,836; a table
    // of zero counts reads 0 % everywhere.
    for (size_t c = 0; c < n; ++c)
        table[c].Percent = total == 0 ? 0.0 : double(table[c].Count) * 100.0 / double(total);
    m_Base = scheme.Base;
    m_PerBase = scheme.PerBase;
    // Only the stored total is capped; the percentages above were divided by the full 64-bit sum.
    m_Total = SaturatedCount(total);
    m_pProvider->SetScheme(scheme.Base, scheme.PerBase);
    // The provider takes over the block here, so it must not be freed or used afterwards.
    m_pProvider->AdoptClasses(table, int(n));
    // The unit is fetched before the lock is taken, so the buffer is not called with m_UnitLock
    // held.
    const k220::PhysicalUnit unit = m_pBuffer ? m_pBuffer->GetRecordValueUnit() : k220::PhysicalUnit{};
    std::lock_guard<std::mutex> lock(m_UnitLock);
    m_DisplayUnit = unit;
    return true;
}

// --- buffer ---

CBuffer_Density::CBuffer_Density(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                                 QWidget* owner)
    : CBuffer_Dyn(db, params, stop, owner), m_pCursor(cursor) {
    BuildRecordVectors();
    m_pNTrend = std::make_unique<CBufferNTrendGenData>(static_cast<INTrendGenerator*>(this));
}

CBuffer_Density::~CBuffer_Density() {
    // The generator was given a pointer to this buffer, so it goes first, while the buffer's other
    // members still exist.
    m_pNTrend.reset();
}

int CBuffer_Density::GetViewType() {
    const GraphView* view = GetGraphView();
    return view && view->ViewType >= 1 && view->ViewType <= 3 ? view->ViewType : 1;
}

void CBuffer_Density::SetViewType(int type) {
    GraphView* view = GetGraphView();
    if (view && type >= 1 && type <= 3)
        view->ViewType = type;
}

// Anything but 1 to 3 reads as 1, the time axis. SetWaterfallAxeZ stores its argument unchecked
// and relies on this.
int CBuffer_Density::GetWaterfallAxeZ() {
    const GraphView* view = GetGraphView();
    return view && view->WaterfallAxeZ >= 1 && view->WaterfallAxeZ <= 3 ? view->WaterfallAxeZ : 1;
}

void CBuffer_Density::SetWaterfallAxeZ(int kind) {
    if (GraphView* view = GetGraphView())
        view->WaterfallAxeZ = kind;
    ResortRecords();
}

int CBuffer_Density::GetOrderType() {
    const GraphView* view = GetGraphView();
    if (view && (view->OrderType == 1 || view->OrderType == 2))
        return view->OrderType;
    return g_UserGlobalSettings.OrderType;
}

void CBuffer_Density::SetOrderType(int type) {
    if (GraphView* view = GetGraphView())
        view->OrderType = type;
    ResortRecords();
}

// The view's own choice wins, then the user setting, then 4; without a view the answer is 1 and
// the setting is not consulted. GetAxisTypeY differs: it uses the setting even without a view and
// ends at 2.
int CBuffer_Density::GetAxisTypeX() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 1;
    if (view->SpecAxeTypeX >= 1 && view->SpecAxeTypeX <= 4)
        return view->SpecAxeTypeX;
    const int setting = g_UserGlobalSettings.DensityAxeTypeX;
    return setting >= 1 && setting <= 4 ? setting : 4;
}

void CBuffer_Density::SetAxisTypeX(int type) {
    GraphView* view = GetGraphView();
    if (view && type >= 1 && type <= 4)
        view->SpecAxeTypeX = type;
}

int CBuffer_Density::GetAxisTypeY() {
    const int setting = g_UserGlobalSettings.DensityAxeTypeY;
    const int fallback = setting >= 1 && setting <= 4 ? setting : 2;
    const GraphView* view = GetGraphView();
    if (!view)
        return fallback;
    return view->SpecAxeTypeY >= 1 && view->SpecAxeTypeY <= 4 ? view->SpecAxeTypeY : fallback;
}

void CBuffer_Density::SetAxisTypeY(int type) {
    GraphView* view = GetGraphView();
    if (view && type >= 1 && type <= 4)
        view->SpecAxeTypeY = type;
}

// Vectors not yet loaded are skipped instead of being loaded just to sort them. The display list
// follows the record order, so it is rebuilt under the same lock, which has to be recursive
// because BuildDisplayList takes it again.
void CBuffer_Density::ResortRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CDensityRecVector* vector : m_Vectors) {
        if (vector->IsLoaded())
            vector->Sort();
    }
    BuildDisplayList();
}

bool CBuffer_Density::HasSeveralRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    int64_t count = 0;
    return !m_Vectors.empty() && m_Vectors.front()->GetCount(count) && count > 1;
}

// --- displayed records ---

bool CBuffer_Density::BuildDisplayList() {
    // Having nothing to show is a success with an empty list; callers treat false as an abandoned
    // build and hand out no providers.
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_Shown.clear();
    m_Thinned = 0;
    ShownRecordCollector<CRecDensity, CDensityRecVector, CBuffer_Density> shown(m_Shown, *this);
    switch (GetViewType()) {
    case 2: {
        if (!m_pActive || m_Vectors.empty())
            return true;
        int64_t count = 0;
        if (!m_Vectors.front()->GetCount(count))
            return true;
        return shown.AddEntries(m_Vectors.front(), 0, count - 1);
    }
    case 3: {
        if (m_Vectors.empty())
            return true;
        CDensityRecVector* vector = m_Vectors.front();
        int64_t count = 0;
        if (!vector->GetCount(count))
            return true;
        // A hand-edited limit below 2 would give an infinite step.
        const int limit = std::max<int>(g_UserGlobalSettings.WaterfallMaxGraphCnt, 2);
        // Thinning needs an active record; without one the waterfall takes every record even above
        // the limit.
        if (count > limit && GetActiveRecord())
            return ThinWaterfall(vector, count, limit);
        return shown.AddEntries(vector, 0, count - 1);
    }
    default:
        shown.Add(GetActiveRecord());
        return true;
    }
}

// Keeps the first and last records and, between them, those that reach the next of evenly spaced
// thresholds. With limit 5 and values 0, 10, 20 up to 100 the step is 25, and the records at 0,
// 30, 50, 80 and 100 are shown.
bool CBuffer_Density::ThinWaterfall(CDensityRecVector* vector, int64_t count, int limit) {
    m_Thinned = 1;
    CRecDensity* const active = GetActiveRecord();
    double first = 0;
    double last = 0;
    vector->GetZValueAt(0, first);
    vector->GetZValueAt(count - 1, last);
    const double step = std::fabs(last - first) / double(limit - 1);
    const auto addEntry = [&](int64_t index) {
        CRecDensity* record = nullptr;
        if (vector->GetRecord(index, record) && record)
            m_Shown.push_back(record);
    };
    addEntry(0);
    const bool rising = last > first;
    // The threshold moves by whole steps from the first value, not to the shown record's.
    double mark = first;
    for (int64_t i = 1; i <= count - 2; ++i) {
        if (IsStopRequested()) {
            if (!rising)
                m_Shown.clear();
            return false;
        }
        double z = 0;
        vector->GetZValueAt(i, z);
        // After a wide gap the threshold lags and catches up one step per record: with step 25 and
        // values 0, 80, 85, 90, the marks go to 25, 50 and 75, and all are kept.
        if (rising ? z < mark + step : z > mark - step)
            continue;
        mark += rising ? step : -step;
        addEntry(i);
    }
    CRecDensity* lastRecord = nullptr;
    if (vector->GetRecord(count - 1, lastRecord) && lastRecord &&
        (m_Shown.empty() || m_Shown.back() != lastRecord))
        m_Shown.push_back(lastRecord);
    // If thinning dropped the active record, the nearest shown one becomes current, so the active
    // record is on the graph. Building the list can therefore change the selection.
    if (!active || std::find(m_Shown.begin(), m_Shown.end(), active) != m_Shown.end())
        return true;
    if (CRecDensity* nearest = NearestShownByZValue(m_Shown, active->GetZValue()))
        vector->SetCurrentRecord(nearest);
    return true;
}

// --- providers ---

bool CBuffer_Density::GetActiveProvider(CProviderDensityAmplitude*& provider) {
    provider = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!BuildDisplayList())
        return false;
    // Asked for only after the rebuild, which may have moved the active record to another one.
    CRecDensity* record = GetActiveRecord();
    provider = record ? record->GetProvider() : nullptr;
    return provider != nullptr;
}

bool CBuffer_Density::GetDisplayedProviders(std::vector<CProviderDensityAmplitude*>& providers) {
    providers.clear();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!BuildDisplayList())
        return false;
    for (CRecDensity* record : m_Shown) {
        CProviderDensityAmplitude* provider = record ? record->GetProvider() : nullptr;
        // One record without a provider fails the whole call, and the list may then be partly
        // filled.
        if (!provider)
            return false;
        providers.push_back(provider);
    }
    return true;
}

bool CBuffer_Density::GetTrendProviders(std::vector<INTrendProvider*>& providers) {
    providers.clear();
    if (GetViewType() != 2 || !m_pNTrend)
        return false;
    return m_pNTrend->CollectAmplitudeProviders(providers);
}

// Empties the points of the amplitude and phase series so that old ones do not linger. The phase
// series are collected only if the amplitude ones were, and true means both were.
bool CBuffer_Density::RebuildTrendData() {
    if (GetViewType() != 2 || !m_pNTrend)
        return false;
    std::vector<INTrendProvider*> amplitude;
    std::vector<INTrendProvider*> second;
    const bool first = m_pNTrend->CollectAmplitudeProviders(amplitude);
    for (INTrendProvider* series : amplitude)
        if (series)
            series->ClearPoints();
    const bool both = first && m_pNTrend->CollectPhaseProviders(second);
    for (INTrendProvider* series : second)
        if (series)
            series->ClearPoints();
    return both;
}

bool CBuffer_Density::ActiveHasNonPositiveClasses() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    BuildDisplayList();
    CRecDensity* record = GetActiveRecord();
    return record && record->GetProvider() && record->GetProvider()->HasNonPositiveClasses();
}

// --- trend ---

int CBuffer_Density::GetTrendCount() {
    return m_pCursor && IsTrendMode(m_pCursor->GetMode()) ? 1 : 0;
}

bool CBuffer_Density::ReadTrendValues(int series, std::vector<MeasValue>& values, int flag) {
    values.clear();
    // Density has only amplitude values. Phase and speed reads succeed with an empty list, so the
    // inherited ReadTrendValuePair, which needs both reads to succeed, still works.
    if (flag)
        return true;
    if (!m_pCursor)
        return false;
    const int mode = m_pCursor->GetMode();
    if (!IsTrendMode(mode) || !dynamic_cast<CCursorDynamic*>(m_pCursor))
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Gathered in a local list, so a stop request halfway leaves the caller's values empty rather
    // than partial.
    std::vector<MeasValue> points;
    points.reserve(m_Shown.size());
    for (CRecDensity* record : m_Shown) {
        if (IsStopRequested())
            return false;
        CProviderDensityAmplitude* provider = record ? record->GetProvider() : nullptr;
        // Skipped records leave no gap entry, so there can be fewer points than shown records;
        // each point carries its own time.
        if (!provider)
            continue;
        MeasValue v;
        InitMeasValue(v);
        SetMeasValueType(v, 1);
        SetRecordTimeMs(v, record->GetTime());
        // Mode 1 asks for the value at the cursor's position; modes 0 and 10 let the provider
        // evaluate the cursor itself.
        SetMeasValueMain(v, mode == 1 ? provider->GetValueAt(m_pCursor->GetPosition())
                                      : provider->GetValueAtCursor(m_pCursor));
        points.push_back(v);
    }
    values = std::move(points);
    if (m_pNTrend)
        m_pNTrend->SetCurrent(series);
    return true;
}

// The unit matches what ReadTrendValues delivers: percent in mode 1, the record value unit in
// modes 0 and 10. Other modes leave it at its default.
k220::PhysicalUnit CBuffer_Density::GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
    (void)asking;
    unit = k220::PhysicalUnit{};
    if (!m_pCursor) {
        unit = GetRecordValueUnit();
        return unit;
    }
    const int mode = m_pCursor->GetMode();
    if (mode == 1)
        k220::SetFreeTextUnit(unit, QStringLiteral("%"));
    else if (mode == 0 || mode == 10)
        unit = GetRecordValueUnit();
    return unit;
}

QString CBuffer_Density::GetTrendText(QString& text) {
    text.clear();
    if (!m_pCursor)
        return text;
    const int mode = m_pCursor->GetMode();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!m_Shown.empty() && (mode == 0 || mode == 1))
        text = g_strCommon.FreqShort + QStringLiteral(": ") + QStringLiteral("1") + g_strUnits.xOrd;
    return text;
}

// Spans the stored minimum and maximum of every record in the first vector, shown or not, using
// only the index entries, so no distribution has to be loaded. The scale is left alone when false
// is returned.
bool CBuffer_Density::GetValueRange(CScale& scale) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_Vectors.empty() || IsStopRequested())
        return false;
    CDensityRecVector* vector = m_Vectors.front();
    int64_t count = 0;
    if (!vector->GetCount(count) || count == 0)
        return false;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (const RecordIndexEntry& e : vector->CopyEntries()) {
        low = std::min(low, double(e.Header.Header.Min1));
        high = std::max(high, double(e.Header.Header.Max1));
    }
    scale.SetRange(low, high);
    return true;
}
