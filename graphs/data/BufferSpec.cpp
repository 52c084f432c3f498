/*
 * Chooses the spectrum records a graph window shows for its view type and turns them into provider
 * lists, captions and trend points. BuildDisplayList fills m_Shown from the record vectors and the
 * active vector. The provider getters and trend readers first run CollectShownRecords and give up
 * when it fails, then read m_Shown or the active record. Stepping changes a vector's current
 * record, may change the active vector with it, and finally lines the other vectors up. m_Lock
 * guards the vectors, the active one and m_Shown; it is recursive because methods holding it call
 * others that take it again.
 */
#include "graphs/data/BufferSpec.h"
#include "graphs/data/ShownRecords.h"

#include "core/NumberText.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableBand.h"
#include "model/cells/BandQueries.h"
#include "model/cells/BandUnitCodes.h"
#include "model/cells/UnitConversion.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreeBands.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <map>

namespace {

constexpr int32_t kCepstrumType = 47;

// Gives 0 for a null vector or one without a cell, so callers can compare the result with
// kCepstrumType without testing the pointer first.
int32_t DataTypeOf(const CSpecRecVector* vector) {
    return vector && vector->GetCell() ? vector->GetCell()->GetDataType() : 0;
}

// The sort is stable, so points with equal times keep the order of the shown records. Points whose
// time was set to 0, as for a record without the wanted band, come before those with positive
// times.
void SortPointsByTime(std::vector<MeasValue>& points) {
    std::stable_sort(points.begin(), points.end(), [](const MeasValue& a, const MeasValue& b) {
        return GetRecordTimeMs(a) < GetRecordTimeMs(b);
    });
}

} // namespace

CBuffer_Spec::CBuffer_Spec(I_Db* db, GraphParams* params, std::atomic<int>* stop, ICCursor* cursor,
                           ISpectrumBufferOwner* owner, int editRights, QWidget* window)
    : CBuffer_Dyn(db, params, stop, window), m_pCursor(cursor), m_pSpecOwner(owner),
      m_EditRights(editRights) {
    BuildRecordVectors();
    // The trend data keeps working through this buffer as its generator; the cast passes the
    // INTrendGenerator part of the object.
    m_pNTrend = std::make_unique<CBufferNTrendGenData>(static_cast<INTrendGenerator*>(this));
}

CBuffer_Spec::~CBuffer_Spec() {
    // Released here, while the buffer it was given as generator is still whole, and before the
    // remaining members and the base class are destroyed.
    m_pNTrend.reset();
}

// --- Vectors ----------------------------------------------------------------------------

void CBuffer_Spec::CreateSpecRecordVectors() {
    // With cells in the parameters the vectors are built again. Otherwise the existing vectors
    // stay and the first becomes active, or none when there are no vectors.
    if (m_pParams && m_pParams->Cells.GetCount() > 0)
        return RebuildRecordVectors();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    m_pActive = nullptr;
    if (!m_Vectors.empty()) {
        m_pActive = m_Vectors.front();
        // ActiveCell follows m_pActive; StepToNeighbourRecord keeps the same pair in step when it
        // changes the active vector.
        if (m_pParams)
            m_pParams->ActiveCell = m_pActive->GetCell()->GetId();
    }
}

void CBuffer_Spec::ResortSpecRecordVectors() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    for (CSpecRecVector* vector : m_Vectors) {
        if (vector->IsLoaded())
            vector->Sort();
    }
    // m_Shown holds record pointers in the order they were collected, so it has to be collected
    // again once the entries of the vectors have moved.
    CollectShownRecords();
}

void CBuffer_Spec::RefreshAllAmplitudeProviders() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Walks the entries of the vectors rather than m_Shown, so that providers of records outside
    // the current display are marked too.
    for (CSpecRecVector* vector : m_Vectors) {
        int64_t count = 0;
        if (!vector->GetEntryCount(count))
            return;
        for (int64_t i = 0; i < count; ++i) {
            CRecSpec* record = nullptr;
            CProviderSpecAmplitude* provider = nullptr;
            if (vector->GetRecord(i, record) && record->GetAmplitudeProvider(provider) && provider)
                provider->MarkRecordChanged();
        }
    }
}

// --- Display mode and view setters ------------------------------------------------------

int CBuffer_Spec::GetViewType() {
    // The order is the kept view type, then the graph view, then the user setting, then 1. A kept
    // type is returned as stored, without the test for 1 to 9 that the other two get, so
    // BuildDisplayList tests the range itself.
    if (g_UserGlobalSettings.KeepViewType) {
        const auto& kept = GetKeptSpecViews().ViewTypes;
        const auto it = kept.find(kSpecGraphKind);
        if (it != kept.end())
            return it->second;
    }
    const GraphView* view = GetGraphView();
    if (view && view->ViewType >= 1 && view->ViewType <= 9)
        return view->ViewType;
    const int setting = g_UserGlobalSettings.SpecViewType;
    return setting >= 1 && setting <= 9 ? setting : 1;
}

bool CBuffer_Spec::IsAllRecordsView() {
    const int mode = GetViewType();
    return mode == 6 || mode == 9;
}

void CBuffer_Spec::SetViewType(int type) {
    if (GraphView* view = GetGraphView())
        view->ViewType = type >= 1 && type <= 9 ? type : 1;
}

void CBuffer_Spec::SetAxisXUnit(int unit) {
    if (GraphView* view = GetGraphView())
        view->AxeXUnit = unit >= 1 && unit <= 6 ? unit : 1;
}

// An out-of-range type becomes 2 here, whereas SetViewType and SetAxisXUnit fall back to 1.
void CBuffer_Spec::SetBandViewType(int type) {
    if (GraphView* view = GetGraphView())
        view->BandViewType = type >= 1 && type <= 3 ? type : 2;
}

void CBuffer_Spec::SetAxisYType(int type) {
    GraphView* view = GetGraphView();
    // Unlike the setters above, a type outside 1 to 4 is ignored and the axis keeps its present
    // type.
    if (view && type >= 1 && type <= 4)
        view->SpecAxeTypeY = type;
}

void CBuffer_Spec::SetRecordOrderDirection(int direction) {
    if (GraphView* view = GetGraphView())
        view->OrderType = direction;
    ResortSpecRecordVectors();
}

void CBuffer_Spec::SetRecordOrderKind(int kind) {
    if (GraphView* view = GetGraphView())
        view->WaterfallAxeZ = kind;
    ResortSpecRecordVectors();
}

int CBuffer_Spec::GetRecordOrderKind() {
    return ::GetRecordOrderKind(GetGraphView(), true);
}

// --- Predicates -------------------------------------------------------------------------

bool CBuffer_Spec::HasSeveralRecords() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A cepstrum buffer answers false however many records it holds. Otherwise two vectors are
    // enough, even if one of them is empty; only a single vector has its entries counted.
    if (DataTypeOf(m_pActive) == kCepstrumType || m_Vectors.empty())
        return false;
    if (m_Vectors.size() >= 2)
        return true;
    int64_t count = 0;
    return m_Vectors.front()->GetEntryCount(count) && count > 1;
}

bool CBuffer_Spec::HasActiveRecordSpeed() {
    CRecSpec* record = GetActiveRecord();
    return record && IsValidNonNegative(record->GetSpeed());
}

bool CBuffer_Spec::HasActiveRecordBands() {
    CRecSpec* record = GetActiveRecord();
    if (!record || !record->GetDataCell())
        return false;
    std::vector<std::unique_ptr<BandXml>> bands;
    CollectInheritedBands(record->GetDataCell(), bands, 0, 0);
    return !bands.empty();
}

bool CBuffer_Spec::IsCepstrumBuffer() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return DataTypeOf(m_pActive) == kCepstrumType;
}

bool CBuffer_Spec::HasActivePhase() {
    CRecSpec* record = GetActiveRecord();
    if (!record)
        return false;
    const int32_t kind = record->GetHeader().Header.DataKind;
    return kind == 1 || kind == 2;
}

// --- Collecting the shown records -------------------------------------------------------

bool CBuffer_Spec::GetShownPage(int& first, int& last) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return ShownRecordPage(m_Vectors, m_pActive, m_pParams, m_FirstShown, first, last);
}

bool CBuffer_Spec::BuildDisplayList() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The list is emptied before any early return, so a return of true may leave it empty: that
    // means there is nothing to show, not a failure.
    m_Shown.clear();
    m_Decimated = 0;
    const int mode = GetViewType();
    if (mode < 1 || mode > 9 || m_Vectors.empty())
        return true;
    const bool single = m_Vectors.size() == 1;
    // The collector appends to m_Shown itself, so the branches below only choose which vector and
    // which index range to pass on.
    ShownRecordCollector<CRecSpec, CSpecRecVector, CBuffer_Spec> shown(m_Shown, *this);
    const auto addCurrentOfEach = [&]() {
        return shown.AddCurrentOf(m_Vectors, 0, int(m_Vectors.size()) - 1);
    };

    switch (mode) {
    case 1:
    case 2:
        if (m_pActive)
            shown.Add(m_pActive->GetActiveRecord());
        return true;
    case 3:
    case 8: {
        if (!m_pActive)
            return true;
        // These two views take the entries of the first vector, from 0 to count - 1; the active
        // vector only has to exist.
        CSpecRecVector* vector = m_Vectors.front();
        int64_t count = 0;
        if (!vector->GetEntryCount(count))
            return true;
        return shown.AddEntries(vector, 0, count - 1);
    }
    case 6: {
        int first = 0;
        int last = -1;
        // The page counts vectors when there are several, giving the current record of each one on
        // the page. With a single vector the same page counts its entries.
        if (!single) {
            if (!GetShownPage(first, last))
                return true;
            return shown.AddCurrentOf(m_Vectors, first, last);
        }
        int64_t count = 0;
        if (!m_Vectors.front()->GetEntryCount(count) || !GetShownPage(first, last))
            return true;
        // The page can reach past the entries, so it is cut to them: a page of 8 to 11 over 10
        // entries passes on 8 to 9.
        return shown.AddEntries(m_Vectors.front(), std::max(first, 0), std::min<int64_t>(last, count - 1));
    }
    case 9: {
        if (!single)
            return addCurrentOfEach();
        CSpecRecVector* vector = m_Vectors.front();
        int64_t count = 0;
        // An empty vector has to leave here, because std::clamp below is undefined when its upper
        // bound, count - 1, is less than 0.
        if (!vector->GetEntryCount(count) || !vector->IsLoaded() || count <= 0)
            return true;
        // The window starts at the current record and is cut at the end. With 10 entries, current
        // index 8 and width 4, first is 8 and last is min(11, 9) = 9, so two records are shown.
        const int64_t first = std::clamp<int64_t>(vector->GetCurrentIndex(), 0, count - 1);
        const int64_t width = std::max(GetStackedGraphWidth(), 1);
        const int64_t last = std::min(first + width - 1, count - 1);
        // GetShownPage works from m_FirstShown, so the start chosen here is stored for it.
        m_FirstShown = int(first);
        return shown.AddEntries(vector, first, last);
    }
    default: { // 4, 5, 7: waterfalls
        if (!single)
            return addCurrentOfEach();
        CSpecRecVector* vector = m_Vectors.front();
        int64_t count = 0;
        if (!vector->GetEntryCount(count))
            return true;
        // The settings dialog keeps the limit at 2 or more; a hand-edited smaller one would
        // give a negative or infinite bucket width.
        const int limit = std::max<int>(g_UserGlobalSettings.WaterfallMaxGraphCnt, 2);
        // Thinning needs an active record, since it may have to move the current position. It runs
        // only above the limit, which also makes the bucket width greater than 1.
        if (count > limit && vector->GetActiveRecord())
            return ThinWaterfall(vector, count, limit);
        return shown.AddEntries(vector, 0, count - 1);
    }
    }
}

bool CBuffer_Spec::ThinWaterfall(CSpecRecVector* vector, int64_t count, int limit) {
    // BuildDisplayList sets this back to 0 on each run, so it is 1 only while the shown list comes
    // from thinning.
    m_Decimated = 1;
    std::map<int32_t, int32_t> levels;
    if (m_pDb) {
        for (const SeverityRec& s : m_pDb->GetSeverityLevels())
            levels[s.Id] = s.Severity;
    }
    // A severity id that the database does not list counts as level 0, and so does every id when
    // there is no database.
    const auto levelOf = [&levels](const CRecSpec* record) {
        const auto it = levels.find(record->GetMaxSeverityId());
        return it == levels.end() ? 0 : it->second;
    };
    CRecSpec* const current = vector->GetActiveRecord();
    const int64_t currentIndex = vector->GetCurrentIndex();
    // The shown records with their entry indexes, for the nearest-coordinate search.
    std::vector<int64_t> shownIndexes;
    struct Held {
        CRecSpec* record;
        int64_t index;
    };
    std::vector<Held> bucket;
    // Width of a bucket in entry indexes. For 10 entries and a limit of 4 it is 9 / 3 = 3, so the
    // buckets hold the indexes 0-2, 3-5 and 6-8, and index 9 is left for the step that adds the
    // last record.
    const double step = double(count - 1) / double(limit - 1);
    double boundary = step;
    int64_t g = 0;
    while (g < count) {
        // A stop request is the one case that returns false; the records gathered up to then stay
        // in m_Shown.
        if (IsStopRequested())
            return false;
        // While the index lies below the boundary its record joins the bucket. At the boundary the
        // bucket is reduced to one record and g does not advance, so the same index is tested
        // again and opens the next bucket.
        if (boundary > double(g)) {
            CRecSpec* record = nullptr;
            if (vector->GetRecord(g, record) && record)
                bucket.push_back({record, g});
            ++g;
            continue;
        }
        // Sorted downwards and read backwards, the bucket is visited from the smallest GetRedVal
        // to the largest. As an equal level replaces the kept record, the highest severity wins
        // and, within it, the largest value. With value/level pairs 5/1, 3/2 and 2/2, the record
        // 3/2 is kept.
        std::sort(bucket.begin(), bucket.end(),
                  [](const Held& a, const Held& b) { return a.record->GetRedVal() > b.record->GetRedVal(); });
        const Held* kept = nullptr;
        int keptLevel = 0;
        for (auto it = bucket.rbegin(); it != bucket.rend(); ++it) {
            const int level = levelOf(it->record);
            if (!kept || level >= keptLevel) {
                kept = &*it;
                keptLevel = level;
            }
        }
        // kept points into the bucket, so it has to be used before the bucket is cleared.
        if (kept) {
            m_Shown.push_back(kept->record);
            shownIndexes.push_back(kept->index);
        }
        bucket.clear();
        boundary += step;
    }
    // The first and last records are added when their buckets did not keep them, so that the
    // waterfall spans the whole range. The last bucket is never reduced, because the loop ends at
    // count.
    CRecSpec* firstRecord = nullptr;
    if (vector->GetRecord(0, firstRecord) && firstRecord &&
        (m_Shown.empty() || m_Shown.front() != firstRecord)) {
        m_Shown.insert(m_Shown.begin(), firstRecord);
        shownIndexes.insert(shownIndexes.begin(), 0);
    }
    CRecSpec* lastRecord = nullptr;
    if (vector->GetRecord(count - 1, lastRecord) && lastRecord &&
        (m_Shown.empty() || m_Shown.back() != lastRecord)) {
        m_Shown.push_back(lastRecord);
        shownIndexes.push_back(count - 1);
    }
    // When the current record was thinned away, the current position moves to a shown one;
    // otherwise the active record would have no line in the waterfall.
    if (!current || std::find(m_Shown.begin(), m_Shown.end(), current) != m_Shown.end())
        return true;
    double target = 0;
    // Without a coordinate for the current record there is nothing to measure from. The list is
    // still valid, so the result is true and the position stays.
    if (!vector->GetEntryCoordinate(currentIndex, target))
        return true;
    CRecSpec* nearest = nullptr;
    double best = DBL_MAX;
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        double coordinate = 0;
        if (!vector->GetEntryCoordinate(shownIndexes[i], coordinate))
            continue;
        const double distance = std::fabs(coordinate - target);
        // The strict comparison keeps the earlier of two equally near records.
        if (!nearest || distance < best) {
            nearest = m_Shown[i];
            best = distance;
        }
    }
    if (nearest)
        vector->SetCurrentByRecord(nearest);
    return true;
}

// --- Providers of the shown records -----------------------------------------------------

namespace {

// These are the view types that reach the default branch of BuildDisplayList; a new waterfall type
// has to be added in both places.
bool IsWaterfallMode(int mode) {
    return mode == 4 || mode == 5 || mode == 7;
}

} // namespace

namespace {

// The provider of shown record [index] in the waterfall modes, else of the active record (none
// without one); false when the collection was cancelled or the index is past the list.
template <class Provider>
bool GetShownProvider(CBuffer_Spec& buffer, int index, Provider*& provider,
                      bool (CRecSpec::*get)(Provider*&)) {
    provider = nullptr;
    // Held from the collection to the lookup, so that another thread cannot rebuild the list
    // between them.
    std::lock_guard<std::recursive_mutex> lock(buffer.GetLock());
    if (!buffer.CollectShownRecords())
        return false;
    if (IsWaterfallMode(buffer.GetViewType())) {
        const std::vector<CRecSpec*>& shown = buffer.GetDisplayList();
        if (index < 0 || size_t(index) >= shown.size())
            return false;
        return (shown[size_t(index)]->*get)(provider);
    }
    CRecSpec* record = buffer.GetActiveRecord();
    // Without an active record the result is true and the provider null, so callers have to test
    // the pointer as well as the result.
    return record ? (record->*get)(provider) : true;
}

// The provider of every shown record; false as soon as one cannot be had.
template <class Provider>
bool ListShownProviders(CBuffer_Spec& buffer, std::vector<Provider*>& providers,
                        bool (CRecSpec::*get)(Provider*&)) {
    providers.clear();
    std::lock_guard<std::recursive_mutex> lock(buffer.GetLock());
    if (!buffer.CollectShownRecords())
        return false;
    for (CRecSpec* record : buffer.GetDisplayList()) {
        Provider* provider = nullptr;
        // On failure the providers of the records before this one are still in the list; a caller
        // should use the list only after a result of true.
        if (!(record->*get)(provider) || !provider)
            return false;
        providers.push_back(provider);
    }
    return true;
}

} // namespace

bool CBuffer_Spec::GetShownAmplitudeProvider(int index, CProviderSpecAmplitude*& provider) {
    return GetShownProvider(*this, index, provider, &CRecSpec::GetAmplitudeProvider);
}

bool CBuffer_Spec::GetShownAmplitudeBProvider(int index, CProviderSpecAmplitude*& provider) {
    return GetShownProvider(*this, index, provider, &CRecSpec::GetAmplitudeBProvider);
}

bool CBuffer_Spec::GetShownAmplitudeCProvider(int index, CProviderSpecAmplitude*& provider) {
    return GetShownProvider(*this, index, provider, &CRecSpec::GetAmplitudeCProvider);
}

bool CBuffer_Spec::GetActiveFlagProvider(CProvideSpecLineFlag*& provider) {
    provider = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!CollectShownRecords())
        return false;
    CRecSpec* record = GetActiveRecord();
    return record && record->GetFlagProvider(provider);
}

bool CBuffer_Spec::GetActivePhaseProvider(CProviderSpecPhase*& provider) {
    provider = nullptr;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The phase is given in view type 2 only, and then for the active record, whatever else is
    // shown.
    if (!CollectShownRecords() || GetViewType() != 2)
        return false;
    CRecSpec* record = GetActiveRecord();
    return record && record->GetPhaseProvider(provider);
}

bool CBuffer_Spec::ListShownAmplitudeProviders(std::vector<CProviderSpecAmplitude*>& providers) {
    return ListShownProviders(*this, providers, &CRecSpec::GetAmplitudeProvider);
}

bool CBuffer_Spec::ListShownAmplitudeBProviders(std::vector<CProviderSpecAmplitude*>& providers) {
    return ListShownProviders(*this, providers, &CRecSpec::GetAmplitudeBProvider);
}

bool CBuffer_Spec::ListShownAmplitudeCProviders(std::vector<CProviderSpecAmplitude*>& providers) {
    return ListShownProviders(*this, providers, &CRecSpec::GetAmplitudeCProvider);
}

bool CBuffer_Spec::ListShownFlagProviders(std::vector<CProvideSpecLineFlag*>& providers) {
    return ListShownProviders(*this, providers, &CRecSpec::GetFlagProvider);
}

bool CBuffer_Spec::ListNTrendSeries(std::vector<INTrendProvider*>& series) {
    series.clear();
    if (!m_pNTrend)
        return false;
    // Only these two views have trend series; for any other the list stays empty and the result is
    // false.
    switch (GetViewType()) {
    case 3:
        return m_pNTrend->CollectAmplitudeProviders(series);
    case 8:
        return m_pNTrend->CollectSpeedAmplitudeProviders(series);
    default:
        return false;
    }
}

// --- Captions ---------------------------------------------------------------------------

void CBuffer_Spec::GetTitleTexts(QString& path, QString& time) {
    // View type 7 names just the active cell's path and leaves the time empty; the other views use
    // the texts of the base class.
    if (GetViewType() != 7)
        return CBuffer_Dyn::GetTitleTexts(path, time);
    path.clear();
    time.clear();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pActive && m_pActive->GetCell())
        path = GetTreeItemPath(m_pActive->GetCell(), true);
}

QString CBuffer_Spec::GetWindowCaption() {
    if (GetViewType() != 7)
        return CBuffer_Dyn::GetWindowCaption();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (m_pActive && m_pActive->GetCell())
        return GetTreeItemPath(m_pActive->GetCell(), true);
    return QString();
}

// --- Trends -----------------------------------------------------------------------------

int CBuffer_Spec::GetTrendCount() {
    if (!m_pCursor)
        return 0;
    const int mode = m_pCursor->GetMode();
    // Cursor modes 0 to 5 give one series. Mode 6 gives one for each band overlay of the active
    // record, and ReadTrendValues uses the series number as an index into that same overlay list.
    if (mode >= 0 && mode <= 5)
        return 1;
    if (mode != 6)
        return 0;
    CRecSpec* record = GetActiveRecord();
    CProviderSpecAmplitude* provider = nullptr;
    if (!record || !record->GetAmplitudeProvider(provider) || !provider)
        return 0;
    std::vector<CMovableBand*>* overlays = provider->GetBandOverlays();
    return overlays ? int(overlays->size()) : 0;
}

k220::PhysicalUnit CBuffer_Spec::GetTrendUnit(k220::PhysicalUnit& unit, INTrendProvider* asking) {
    (void)asking;
    unit = GetRecordValueUnit();
    return unit;
}

int CBuffer_Spec::GetTrendPhaseType() {
    const GraphView* view = GetGraphView();
    // A phase type of 0 counts as not set: the view is asked first, then the user setting, and 1
    // is the last resort.
    if (view && view->PhaseType != 0)
        return view->PhaseType;
    if (g_UserGlobalSettings.PhaseType != 0)
        return g_UserGlobalSettings.PhaseType;
    return 1;
}

int CBuffer_Spec::GetTrendMainKind() {
    return GetViewType() == 8 ? 3 : 0;
}

QString CBuffer_Spec::GetTrendText(QString& text) {
    text.clear();
    // Axis type 3 alone has a text here, made of dB, a slash and the reference value of the
    // record's unit; the others get an empty one.
    if (GetAxisYType(GetGraphView()) != 3)
        return text;
    const double reference = k220::GetUnitReferenceValue(GetRecordValueUnit());
    // References lie far below the fixed form's decimals (1e-06 for m/s²), which would show 0.0.
    text = QStringLiteral("dB") + QStringLiteral("/") +
           FormatNumberLocale(reference, g_UserGlobalSettings.ValPrec, true, true);
    return text;
}

// The trends take their values from the active record's lines as its amplitude axis shows them.
QString CBuffer_Spec::GetTrendUnitText(QString& text, INTrendProvider*) {
    text.clear();
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!CollectShownRecords())
        return text;
    CRecSpec* record = GetActiveRecord();
    CProviderSpecAmplitude* provider = nullptr;
    if (record && record->GetAmplitudeProvider(provider) && provider)
        text = provider->GetYAxisText();
    return text;
}

QString CBuffer_Spec::GetTrendInfoText(QString& text) {
    text.clear();
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    // The cast gives null both for a missing cursor and for one of another class, so this one test
    // covers both.
    if (!cursor)
        return text;
    {
        std::lock_guard<std::recursive_mutex> lock(m_Lock);
        if (!CollectShownRecords() || m_Shown.empty())
            return text;
    }
    const int mode = cursor->GetMode();
    const int digits = g_UserGlobalSettings.ValPrec;
    const QString unit = GetXAxisUnitText(GetXUnitCode());
    const auto interval = [&](double from, double to) {
        return g_strCommon.FreqShort + QStringLiteral(": <") + FormatValueText(from, digits) +
               QStringLiteral(";") + FormatValueText(to, digits) + QStringLiteral("> ") + unit;
    };
    const double position = cursor->GetPosition();
    if (mode == 0) {
        text = g_strCommon.TOT;
    } else if (mode == 1) {
        text = g_strCommon.FreqShort + QStringLiteral(": ") + FormatValueText(position, digits) +
               QStringLiteral(" ") + unit;
    } else if (mode >= 2 && mode <= 5) {
        // The spacing is a width, not an end: position 50 with spacing 10 gives the interval 50 to
        // 60.
        text = interval(position, position + cursor->GetSpacing());
    } else if (mode == 6) {
        CRecSpec* record = GetActiveRecord();
        if (!record || !record->GetDataCell())
            return text;
        std::unique_ptr<BandXml> band = FindBandUpTree(record->GetDataCell(), cursor->GetLabel());
        if (!band)
            return text;
        double from = band->min;
        double to = band->max;
        const int code = GetXUnitCode();
        // The band limits come in the band's own unit and are converted to that of the x axis with
        // the record's speed. If either conversion fails the text stays empty, so no
        // half-converted interval appears.
        if (!ConvertValueBetweenUnits(&from, band->unit, code, record->GetSpeed()) ||
            !ConvertValueBetweenUnits(&to, band->unit, code, record->GetSpeed()))
            return text;
        text = interval(from, to);
    }
    return text;
}

void CBuffer_Spec::PrefetchShown(size_t i) {
    // Batches are read only for a single vector; with several, each provider reads its own data.
    if (m_Vectors.size() != 1 || !m_pDb || m_Shown.empty())
        return;
    // Expects i to run upwards through m_Shown. With 23 records, i = 0, 10 and 20 start batches of
    // 10, 10 and 3, and the last index, 22, asks for its own record once more; other indexes
    // return at once.
    if (i % 10 != 0 && i != m_Shown.size() - 1)
        return;
    // Grouped by cell, because the database reads a batch for one cell at a time. Naming a record
    // id in the inner map is enough to enter it with a default DynRecordInfo.
    std::map<CDataCell*, std::map<int, DynRecordInfo>> batches;
    const size_t end = std::min(i + 10, m_Shown.size());
    for (size_t j = i; j < end; ++j) {
        CRecSpec* record = m_Shown[j];
        if (record && record->GetDataCell())
            batches[record->GetDataCell()][record->GetId()];
    }
    // Only the record data cache is wanted; the providers read from it next.
    for (auto& [cell, batch] : batches)
        m_pDb->ReadDynDataBatch(cell, batch);
}

namespace {

// The band value (RMS) or peak of the provider between two positions; false when it cannot be
// formed.
bool BandValue(CProviderSpecAmplitude* provider, double from, double to, bool peak, double& value) {
    return peak ? provider->GetMaximumBetween(from, to, value) : provider->GetRmsBetween(from, to, value);
}

// The overlay of the band name; null when the provider has none.
CMovableBand* FindOverlayByName(CProviderSpecAmplitude* provider, const QString& name) {
    if (std::vector<CMovableBand*>* overlays = provider->GetBandOverlays()) {
        for (CMovableBand* band : *overlays) {
            if (band && band->m_Title == name)
                return band;
        }
    }
    return nullptr;
}

// The RMS over the provider's whole x range, which is the value for cursor mode 0; false when the
// provider has no range or the RMS cannot be formed.
bool BandOverXRange(CProviderSpecAmplitude* provider, double& value) {
    CScale range;
    return provider->GetXRange(range) && provider->GetRmsBetween(range.GetFrom(), range.GetMax(), value);
}

// A record's value at a point cursor. After a jump onto a peak the cursor's bar reads the
// peak's estimated amplitude: each record then gives the same estimate of its peak there (a
// peak within one line of the position), so the active record's point is the bar's figure.
double PointCursorValue(CProviderSpecAmplitude* provider, const CCursorDynamic* cursor, double position) {
    if (cursor && cursor->IsPeakJumpValid() && !IsDeltaCursorMode(cursor->GetMode()))
        return provider->GetLocatedPeakValue(position, 0.0);
    return provider->GetValueAt(position);
}

} // namespace

// Makes one point per shown record, in the order of m_Shown. A record without a provider still
// gets its point, with only the type set, so the result has as many points as there are shown
// records. It takes no lock itself: the caller must hold m_Lock, as both readers below do.
bool CBuffer_Spec::CollectTrendPoints(std::vector<MeasValue>& values, int kind, const TrendPointFill& fill) {
    values.clear();
    if (!CollectShownRecords())
        return false;
    const int valueType = kind == 1 ? 2 : 1;
    values.reserve(m_Shown.size());
    for (size_t i = 0; i < m_Shown.size(); ++i) {
        // A stopped run hands back no points at all, so that a partial trend is not mistaken for a
        // full one.
        if (IsStopRequested()) {
            values.clear();
            return false;
        }
        PrefetchShown(i);
        MeasValue point{};
        InitMeasValue(point);
        SetMeasValueType(point, valueType);
        CProviderSpecAmplitude* provider = nullptr;
        if (m_Shown[i]->GetAmplitudeProvider(provider) && provider) {
            // The time is set before fill runs, so that fill can replace it; the band trend does
            // so for records without the band.
            SetRecordTimeMs(point, provider->GetRecordTime());
            fill(m_Shown[i], provider, point);
        }
        values.push_back(point);
    }
    return true;
}

bool CBuffer_Spec::ReadTrendValues(int series, std::vector<MeasValue>& values, int kind) {
    values.clear();
    if (!m_pCursor)
        return false;
    // View type 8 has its own reader, which leaves the points in shown order instead of sorting
    // them by time.
    if (GetViewType() == 8)
        return ReadRecordTrendValues(series, values, kind);
    const int mode = m_pCursor->GetMode();
    auto* dynamicCursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (mode == 6) {
        CRecSpec* active = GetActiveRecord();
        CProviderSpecAmplitude* activeProvider = nullptr;
        if (!active || !active->GetAmplitudeProvider(activeProvider) || !activeProvider)
            return false;
        std::vector<CMovableBand*>* overlays = activeProvider->GetBandOverlays();
        if (!overlays || series < 0 || size_t(series) >= overlays->size() || !(*overlays)[size_t(series)])
            return false;
        // The series number is valid only for the active record's overlays. Other records may hold
        // their bands in another order, so the band is found in each of them by its name.
        const QString name = (*overlays)[size_t(series)]->m_Title;
        // An empty name would match the first untitled overlay of each record, so it is refused.
        if (name.isEmpty())
            return false;
        const bool done = CollectTrendPoints(
            values, kind, [&](CRecSpec* record, CProviderSpecAmplitude* provider, MeasValue& point) {
                CMovableBand* band = FindOverlayByName(provider, name);
                if (!band) {
                    // The point stays in the list without a value, and time 0 marks it as a record
                    // that lacks the band.
                    SetRecordTimeMs(point, 0.0);
                    return;
                }
                SetMeasValueSpeed(point, record->GetSpeed());
                double value = 0;
                // When the RMS cannot be formed the main value stays unset, but speed and severity
                // are still given.
                if (provider->GetRmsBetween(band->m_Low, band->m_High, value))
                    SetMeasValueMain(point, value);
                SetMeasValueSeverity(point, band->GetValueSeverityId());
            });
        if (!done)
            return false;
        // The series becomes the current one only if the cursor is labelled with this band, since
        // the bands are read one after another as separate series.
        if (dynamicCursor && m_pNTrend && dynamicCursor->GetLabel() == name)
            m_pNTrend->SetCurrent(series);
        SortPointsByTime(values);
        return true;
    }
    if (mode < 0 || mode > 5 || !dynamicCursor)
        return false;
    const double position = dynamicCursor->GetPosition();
    const double spacing = dynamicCursor->GetSpacing();
    const bool done = CollectTrendPoints(
        values, kind, [&](CRecSpec* record, CProviderSpecAmplitude* provider, MeasValue& point) {
            SetMeasValueSpeed(point, record->GetSpeed());
            if (record->GetMaxSeverityId() > 0)
                SetMeasValueSeverity(point, record->GetMaxSeverityId());
            // Mode 0 takes the RMS over the whole range, modes 4 and 5 an interval, and modes 1 to
            // 3 the value at the position. At position 100 with spacing 20, mode 4 gives the RMS
            // from 100 to 120 and mode 5 the peak in it.
            double value = 0;
            bool ok = true;
            if (mode == 0)
                ok = BandOverXRange(provider, value);
            else if (mode == 4 || mode == 5)
                ok = BandValue(provider, position, position + spacing, mode == 5, value);
            else
                value = PointCursorValue(provider, dynamicCursor, position);
            if (ok)
                SetMeasValueMain(point, value);
        });
    if (!done)
        return false;
    SortPointsByTime(values);
    return true;
}

// The points are not sorted by time: they keep the order of m_Shown. Point i of kind 2, a speed,
// and point i of another kind thus belong to the same record as long as the shown list has not
// changed between the two calls.
bool CBuffer_Spec::ReadRecordTrendValues(int series, std::vector<MeasValue>& values, int kind) {
    values.clear();
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    if (!cursor)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    const int mode = cursor->GetMode();
    const double position = cursor->GetPosition();
    const double spacing = cursor->GetSpacing();
    const bool done =
        CollectTrendPoints(values, kind, [&](CRecSpec*, CProviderSpecAmplitude* provider, MeasValue& point) {
            // The kind is tested before the cursor mode: kind 2 gives the speed in the user's
            // unit, and kinds from 3 up give the RMS between position and position + spacing in
            // every mode. Only the lower kinds depend on the mode.
            double value = 0;
            bool ok = true;
            if (kind == 2)
                value = provider->GetSpeedInUnit(g_UserGlobalSettings.Speed);
            else if (kind >= 3)
                ok = BandValue(provider, position, position + spacing, false, value);
            else if (mode == 0)
                ok = BandOverXRange(provider, value);
            else if (mode >= 1 && mode <= 3)
                // The point cursors read the line at their position, as over time.
                value = PointCursorValue(provider, cursor, position);
            else
                ok = BandValue(provider, position, position + spacing, mode == 5, value);
            if (ok)
                SetMeasValueMain(point, value);
        });
    if (!done)
        return false;
    if (m_pNTrend)
        m_pNTrend->SetCurrent(series);
    return true;
}

// --- Record stepping ---------------------------------------------------------------------

bool CBuffer_Spec::StepActiveRecord(int n) {
    // With several records on display nothing moves, yet the result is true; StepToNeighbourRecord
    // is the call that moves within such a display.
    if (IsMultiRecordDisplay())
        return true;
    return StepRecord(n);
}

bool CBuffer_Spec::StepToNeighbourRecord(bool forward) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // A display of one record steps through the entries. Otherwise the neighbour is taken from
    // m_Shown, where the next record may belong to another vector.
    if (!IsMultiRecordDisplay())
        return StepRecord(forward ? 1 : -1);
    CRecSpec* active = m_pActive ? m_pActive->GetCurrentRecord() : nullptr;
    const auto it = std::find(m_Shown.begin(), m_Shown.end(), active);
    if (!active || it == m_Shown.end())
        return false;
    // There is no wrap-around: at either end the call returns false and nothing has changed.
    if (forward ? it + 1 == m_Shown.end() : it == m_Shown.begin())
        return false;
    CRecSpec* next = forward ? *(it + 1) : *(it - 1);
    CSpecRecVector* vector = next ? next->GetVector() : nullptr;
    // The record's vector must be one of this buffer's own before it may become the active one.
    if (!vector || std::find(m_Vectors.begin(), m_Vectors.end(), vector) == m_Vectors.end())
        return false;
    if (vector != m_pActive) {
        m_pActive = vector;
        if (m_pParams && vector->GetCell())
            m_pParams->ActiveCell = vector->GetCell()->GetId();
    }
    if (!vector->SetActiveRecord(next))
        return false;
    // Comes last, because it reads the current index of the active vector, which the lines above
    // have just changed.
    AlignOtherLines();
    return true;
}

bool CBuffer_Spec::AlignOtherLines() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // Needs an active vector and at least one other to line up with it.
    if (m_Vectors.size() < 2 || !m_pActive)
        return false;
    const int kind = GetRecordOrderKind();
    double target = 0;
    {
        // This lock ends with the block, before the other vectors are locked in turn, so this
        // method never holds the locks of two vectors at once.
        std::lock_guard<std::recursive_mutex> vectorLock(m_pActive->GetLock());
        const int64_t index = m_pActive->GetCurrentIndex();
        const std::vector<RecordIndexEntry> entries = m_pActive->CopyEntries();
        if (index < 0 || index >= int64_t(entries.size()))
            return false;
        target = EntryOrderCoordinate(entries[size_t(index)], kind);
    }
    for (CSpecRecVector* vector : m_Vectors) {
        if (vector == m_pActive)
            continue;
        std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
        int64_t count = 0;
        // A vector whose count cannot be had keeps its current record; the others are still lined
        // up and the result stays true.
        if (!vector->GetCount(count))
            continue;
        // The first of equally near records; index 0 when none has a value.
        const std::vector<RecordIndexEntry> entries = vector->CopyEntries();
        // Both sides have to use the same order kind, or the distances would compare unlike
        // quantities. With a target of 12 and entries at 10, 13 and 20, index 1 becomes current.
        vector->SetActiveIndex(NearestEntry(
            entries, target, [kind](const RecordIndexEntry& e) { return EntryOrderCoordinate(e, kind); }));
    }
    return true;
}
