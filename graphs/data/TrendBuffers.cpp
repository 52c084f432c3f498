/*
 * Makes trends on demand, keeps them, and tracks which is current and which page of them is shown.
 * GetTrend calls the virtual CreateTrend for an index not yet in m_Trends: the cell buffer makes a
 * trend from a database cell, the generator buffer from a series number. Each trend owns its
 * amplitude and phase providers, and gives out values and unit through LoadValues and GetUnit.
 * m_Lock is recursive because the methods that collect or compare trends hold it while they call
 * GetTrend. On a reload, trends pass from m_Trends to m_Retiring to m_Released before they are
 * destroyed.
 */
#include "graphs/data/TrendBuffers.h"

#include "database/I_Db.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/KeptBandsAndLimits.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendGenerators.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "model/alarms/LimitThresholds.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>

using k220::PhysicalUnit;

namespace {

bool InRange(int value, int low, int high) {
    return value >= low && value <= high;
}

// Stores the value when it lies in the range, else 0; false without a view or out of range.
bool StoreChecked(GraphView* view, int32_t GraphView::*member, int value, int low, int high) {
    if (!view)
        return false;
    const bool valid = InRange(value, low, high);
    // A value out of range is stored as 0, which the getters take as not set:
    // SetLegendPosition(12) writes 0, and GetLegendPosition then answers with the program setting.
    view->*member = valid ? value : 0;
    return valid;
}

CAPTrendCell* AsCellTrend(CAPTrend* trend) {
    return dynamic_cast<CAPTrendCell*>(trend);
}

} // namespace

// --- CBufferTrend ------------------------------------------------------------------------

CBufferTrend::CBufferTrend() = default;

CBufferTrend::~CBufferTrend() {
    // By now a derived buffer's overrides no longer answer, so each derived destructor calls Clear
    // itself first; here it finds whatever is left.
    Clear();
}

bool CBufferTrend::CreateTrend(int index, CAPTrend*& trend) {
    (void)index;
    trend = nullptr;
    return false;
}

int CBufferTrend::GetViewType() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    // The window's own type wins, then the program setting, then 1: a window with 0 and a setting
    // of 3 gives 3, and 0 in both gives 1.
    if (InRange(view->ViewType, 1, 5))
        return view->ViewType;
    // A setting that names no view (a settings file holding 0, or none read yet) reads as its
    // default, the single graph: else the window would make no painter and draw nothing.
    const int program = g_UserGlobalSettings.TrendViewType;
    return InRange(program, 1, 5) ? program : 1;
}

bool CBufferTrend::GetDisplayUnit(PhysicalUnit& unit, IProviderTrend* provider) {
    (void)provider;
    unit = PhysicalUnit{};
    return false;
}

bool CBufferTrend::SetDisplayUnit(const PhysicalUnit& unit, IProviderTrend* provider) {
    (void)unit;
    (void)provider;
    return false;
}

QString CBufferTrend::GetCaption(QString& text) {
    text.clear();
    return text;
}

bool CBufferTrend::GetLegendText(IProviderTrend* provider, QString& text) {
    (void)provider;
    text.clear();
    return false;
}

bool CBufferTrend::ExceedsStackedCount() {
    return GetCount() > g_UserGlobalSettings.StackedGraphCnt;
}

int CBufferTrend::GetLegendPosition() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 1;
    return InRange(view->LegendPos, 1, 10) ? view->LegendPos : g_UserGlobalSettings.LegendAlign;
}

bool CBufferTrend::SetLegendPosition(int position) {
    return StoreChecked(GetGraphView(), &GraphView::LegendPos, position, 1, 10);
}

bool CBufferTrend::GetTrend(int index, CAPTrend*& trend) {
    std::lock_guard lock(m_Lock);
    trend = nullptr;
    // The unsigned compare refuses negative and too large indexes in one test: -1 becomes the
    // largest unsigned number. With a count of 0 every index is refused.
    if (unsigned(index) >= unsigned(std::max(GetCount(), 0)))
        return false;
    auto found = m_Trends.find(index);
    if (found != m_Trends.end()) {
        trend = found->second.get();
        return true;
    }
    CAPTrend* made = nullptr;
    // A failed creation is not remembered, so the next call for this index tries again.
    if (!CreateTrend(index, made) || !made)
        return false;
    // The buffer owns the trend from here on; callers get a borrowed pointer that lasts until the
    // trend is cleared or freed after a reload.
    m_Trends[index].reset(made);
    trend = made;
    return true;
}

void CBufferTrend::Clear() {
    std::lock_guard lock(m_Lock);
    m_Trends.clear();
    m_Retiring.clear();
    m_Released.clear();
}

void CBufferTrend::RetireTrends() {
    std::lock_guard lock(m_Lock);
    // Only the ownership moves, the trend objects stay where they are, so pointers a reader
    // already holds remain valid until FreeReleasedTrends.
    for (auto& [index, trend] : m_Trends)
        m_Retiring.push_back(std::move(trend));
    m_Trends.clear();
}

void CBufferTrend::ReleaseRetiredTrends() {
    std::lock_guard lock(m_Lock);
    // Appended, not assigned: trends of an earlier reload may still wait here to be freed.
    for (std::unique_ptr<CAPTrend>& trend : m_Retiring)
        m_Released.push_back(std::move(trend));
    m_Retiring.clear();
}

void CBufferTrend::FreeReleasedTrends() {
    // Declared outside the locked block so that the trends are destroyed at the end of the
    // function, after m_Lock is released; their destructors then hold up no other thread.
    std::vector<std::unique_ptr<CAPTrend>> freed;
    {
        std::lock_guard lock(m_Lock);
        freed.swap(m_Released);
    }
}

bool CBufferTrend::CollectAmplitudeProviders(std::vector<IProviderTrend*>& providers) {
    std::lock_guard lock(m_Lock);
    providers.clear();
    const int count = GetCount();
    // An empty buffer is a success with an empty list; false means there are trends to show but
    // none could be made.
    if (count <= 0)
        return true;
    // An index below 0 means none chosen yet: the first trend becomes current and the page starts
    // at it.
    if (m_Current < 0)
        m_Current = 0;
    if (m_FirstShown < 0)
        m_FirstShown = m_Current;
    const int shown = GetShownCount();
    const bool stacked = GetViewType() == 3;
    // Moves the page when the current trend lies outside it, without running past the end. With 10
    // trends and 4 shown, current 5 gives the page 5 to 8, while current 8 gives 6 to 9, since 8 +
    // 4 exceeds 10.
    if (stacked && (m_Current < m_FirstShown || m_Current > m_FirstShown + shown - 1))
        m_FirstShown = count < m_Current + shown ? count - shown : m_Current;
    // Shown limits draw the limit overlay.
    const int limitView = GetGraphView() ? GetLimitViewType() : 0;
    const bool loadNow = LimitViewShowsLimits(limitView);
    for (int i = 0; i < count; ++i) {
        // Only the stacked view is paged; the other view types get the providers of all trends.
        if (stacked && (i < m_FirstShown || i > m_FirstShown + shown - 1))
            continue;
        CAPTrend* trend = nullptr;
        if (!GetTrend(i, trend))
            continue;
        IProviderTrendAmpl* amplitude = trend->GetAmplitudeProvider();
        providers.push_back(amplitude);
        // The limit overlay is made by the load.
        if (loadNow)
            amplitude->LoadData();
    }
    return !providers.empty();
}

bool CBufferTrend::CollectPhaseProviders(std::vector<IProviderTrend*>& providers) {
    std::lock_guard lock(m_Lock);
    providers.clear();
    const int count = GetCount();
    // Unlike the amplitudes, the phases are collected from all trends, whatever page is shown.
    for (int i = 0; i < count; ++i) {
        CAPTrend* trend = nullptr;
        if (GetTrend(i, trend) && trend->HasPhase())
            if (IProviderTrendPhase* phase = trend->GetPhaseProvider())
                providers.push_back(phase);
    }
    return !providers.empty();
}

int CBufferTrend::GetShownCount() {
    const int count = GetCount();
    // View type 3 is the stacked view; in the others a page is the whole list.
    if (GetViewType() == 3)
        return std::min(count, GetStackedGraphWidth());
    return count;
}

bool CBufferTrend::SetCurrent(int index) {
    // Cleared first, so an index out of range leaves no current trend instead of the previous one.
    m_Current = -1;
    if (index < 0 || index >= GetCount())
        return false;
    m_Current = index;
    return true;
}

void CBufferTrend::Step(int step) {
    const int count = GetCount();
    if (count <= 0) {
        m_Current = -1;
        return;
    }
    // Stops at both ends of the list, without wrapping round.
    m_Current = std::clamp(m_Current + step, 0, count - 1);
    const int shown = GetShownCount();
    // The page follows by as little as needed: with 4 shown from 2, a step from 5 to 6 moves the
    // start to 3, and the page becomes 3 to 6.
    if (m_Current < m_FirstShown)
        m_FirstShown = m_Current;
    else if (m_Current >= m_FirstShown + shown)
        m_FirstShown = m_Current + 1 - shown;
}

void CBufferTrend::SelectNext() {
    Step(1);
}

void CBufferTrend::SelectPrevious() {
    Step(-1);
}

void CBufferTrend::PageForward() {
    const int count = GetCount();
    if (count <= 0)
        return;
    const int s = GetShownCount();
    int& c = m_Current;
    int& f = m_FirstShown;
    // Inside the page the first press goes to its last trend, and only the next one turns the
    // page. With 10 trends, 4 shown, page start 0 and current 1, the current index goes to 3, then
    // to 7 with the page starting at 4.
    if (f <= c && c < f + s - 1) {
        c = f + s - 1;
    } else {
        f = c + 1;
        c = c + s;
    }
    // Keeps the last page full: from page start 4 and current 7 of 10, the step gives 8 and 11,
    // which become 6 and 9. The outer max keeps the start from going below 0.
    c = std::min(c, count - 1);
    f = std::max(std::min(f, count - s), 0);
}

void CBufferTrend::PageBack() {
    if (GetCount() <= 0)
        return;
    const int s = GetShownCount();
    int& c = m_Current;
    int& f = m_FirstShown;
    // The mirror of PageForward: first to the top of the page, then back by a page. With 4 shown,
    // page start 6 and current 9, the current index goes to 6, then start and current both go to
    // 2, then both to 0.
    if (f < c && c <= f + s - 1) {
        c = f;
        return;
    }
    f = c - s;
    c = f;
    if (f < 0)
        f = c = 0;
}

CDataCell* CBufferTrend::CellAt(int index) {
    // Looking up a cell makes its trend if there is none yet. The result is null for a trend that
    // is not a cell trend, so the generator buffer has no cells.
    CAPTrend* trend = nullptr;
    if (!GetTrend(index, trend))
        return nullptr;
    CAPTrendCell* cellTrend = AsCellTrend(trend);
    return cellTrend ? cellTrend->GetCell() : nullptr;
}

CDataCell* CBufferTrend::GetCurrentCell() {
    std::lock_guard lock(m_Lock);
    // With no current trend the index is -1, which GetTrend refuses, so the result is null.
    return CellAt(m_Current);
}

bool CBufferTrend::ContainsCell(const CDataCell* cell) {
    if (!cell)
        return false;
    std::lock_guard lock(m_Lock);
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CellAt(i) == cell)
            return true;
    return false;
}

bool CBufferTrend::HasAnyPoints() {
    std::lock_guard lock(m_Lock);
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        CAPTrend* trend = nullptr;
        if (!GetTrend(i, trend))
            continue;
        std::vector<NTrendPoint> points;
        if (trend->GetAmplitudeProvider()->GetPoints(points) && !points.empty())
            return true;
    }
    return false;
}

bool CBufferTrend::GetMaxSeverity(int& severity) {
    std::lock_guard lock(m_Lock);
    // Stays -1 when no trend has a cell; the result is true even then, so callers must look at the
    // value.
    severity = -1;
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CDataCell* cell = CellAt(i))
            severity = std::max(severity, int(cell->GetSeverityId()));
    return true;
}

bool CBufferTrend::AllOnOneMachine() {
    std::lock_guard lock(m_Lock);
    const int count = GetCount();
    if (count <= 0)
        return false;
    const CBranch* machine = nullptr;
    for (int i = 0; i < count; ++i) {
        const CDataCell* cell = CellAt(i);
        if (!cell)
            return false;
        const CBranch* own = cell->GetMachine();
        if (!machine)
            machine = own;
        else if (own != machine)
            return false;
    }
    return true;
}

bool CBufferTrend::AllUnderOneBranch() {
    std::lock_guard lock(m_Lock);
    const int count = GetCount();
    if (count <= 0)
        return false;
    const CBranch* parent = nullptr;
    for (int i = 0; i < count; ++i) {
        const CDataCell* cell = CellAt(i);
        if (!cell)
            return false;
        // A cell whose parent is not a CBranch gives false, as does a trend without a cell.
        const auto* branch = dynamic_cast<const CBranch*>(cell->GetParent());
        if (!branch || (parent && branch != parent))
            return false;
        parent = branch;
    }
    return true;
}

bool CBufferTrend::AllShareDisplayUnit() {
    std::lock_guard lock(m_Lock);
    const int count = GetCount();
    // Compares the units after ResolveDisplayUnit, not the stored ones, so trends stored in
    // different units can still share one. A trend that cannot be made or an undefined unit gives
    // false; an empty buffer gives true, so GetDisplayUnit tests the count itself.
    PhysicalUnit first{};
    for (int i = 0; i < count; ++i) {
        CAPTrend* trend = nullptr;
        if (!GetTrend(i, trend))
            return false;
        PhysicalUnit unit;
        trend->GetUnit(unit);
        const PhysicalUnit shown = ResolveDisplayUnit(&unit, nullptr);
        if (k220::IsUnitUndefined(shown))
            return false;
        if (i == 0)
            first = shown;
        else if (!k220::UnitsEqual(first, shown))
            return false;
    }
    return true;
}

bool CBufferTrend::SetViewType(int type) {
    return StoreChecked(GetGraphView(), &GraphView::ViewType, type, 1, 5);
}

int CBufferTrend::GetGridMode() {
    const GraphView* view = GetGraphView();
    // Any stored value outside 1 to 4 reads as 0, which is also what SetGridMode stores for an
    // invalid mode.
    return view && InRange(view->Grid, 1, 4) ? view->Grid : 0;
}

bool CBufferTrend::SetGridMode(int mode) {
    return StoreChecked(GetGraphView(), &GraphView::Grid, mode, 1, 4);
}

int CBufferTrend::GetLimitViewType() {
    const GraphView* view = GetGraphView();
    // The leading :: is needed: without it the name finds this method, which takes no argument,
    // and hides the free function.
    return view ? ::GetLimitViewType(view) : 0;
}

bool CBufferTrend::SetLimitViewType(int type) {
    return StoreChecked(GetGraphView(), &GraphView::LimitViewType, type, 1, 3);
}

// --- CBufferTrendCells -------------------------------------------------------------------

CBufferTrendCells::CBufferTrendCells(I_Db* db, GraphParams* params) : m_pDb(db), m_pParams(params) {}

CBufferTrendCells::~CBufferTrendCells() {
    // The trends go while the buffer's overrides still answer.
    Clear();
}

int CBufferTrendCells::GetCount() {
    return m_pParams ? m_pParams->Cells.GetCount() : 0;
}

GraphView* CBufferTrendCells::GetGraphView() {
    return m_pParams ? m_pParams->ViewParams : nullptr;
}

bool CBufferTrendCells::CreateTrend(int index, CAPTrend*& trend) {
    trend = nullptr;
    if (index < 0 || index >= GetCount() || !m_pDb)
        return false;
    int32_t id = 0;
    {
        // The list's lock is held just long enough to copy the id. The entry pointer must not be
        // used after this block, because the list may change once the lock is gone.
        QMutexLocker lock(&m_pParams->Cells.GetLock());
        const SDSDCRec* entry = m_pParams->Cells.GetAt(index);
        if (!entry)
            return false;
        id = entry->DataCellId;
    }
    CDataCell* cell = m_pDb->FindCell(id);
    // A listed cell that is gone or not static makes no trend though GetCount still counts it, so
    // loops over the count must cope with a failing GetTrend.
    if (!cell || !cell->IsStatic())
        return false;
    trend = new CAPTrendCell(this, cell);
    return true;
}

bool CBufferTrendCells::HasCellsChanged() {
    std::lock_guard lock(m_Lock);
    // Looks at trends already made and makes none: a cell not yet asked for has no recorded time
    // to compare with.
    for (auto& [index, trend] : m_Trends) {
        CAPTrendCell* cellTrend = AsCellTrend(trend.get());
        CDataCell* cell = cellTrend ? cellTrend->GetCell() : nullptr;
        int changed = 0;
        if (!cell || cell->RefreshIfModifiedInDb(changed, 1) != 1)
            continue;
        const SYSTEMTIME now = cell->GetModified();
        if (CompareSystemTimes(now, cellTrend->GetRecordedModified()) != 0) {
            // Recorded before returning, so one change is reported once. The loop stops at the
            // first changed cell; others that changed are found by later calls.
            cellTrend->SetRecordedModified(now);
            return true;
        }
    }
    return false;
}

bool CBufferTrendCells::GetDisplayUnit(PhysicalUnit& unit, IProviderTrend* provider) {
    unit = PhysicalUnit{};
    if (!provider || GetCount() <= 0)
        return false;
    // The window keeps a single unit, which fits only while all trends share a display unit.
    // Otherwise, or when none is stored, the provider's own unit is resolved, with its cell where
    // it has one.
    if (AllShareDisplayUnit() && m_pParams && GetGraphView())
        unit = GetGraphView()->ViewUnit;
    if (k220::IsUnitUndefined(unit)) {
        unit = provider->GetUnit();
        if (CAPTrendCell* cellTrend = AsCellTrend(provider->GetOwner()))
            unit = ResolveDisplayUnit(&unit, cellTrend->GetCell());
    }
    return true;
}

bool CBufferTrendCells::SetDisplayUnit(const PhysicalUnit& unit, IProviderTrend* provider) {
    CAPTrend* trend = provider ? provider->GetOwner() : nullptr;
    if (!trend)
        return false;
    // With mixed units nothing is stored in the view, yet the providers are released and the
    // result is true.
    if (m_pParams && GetGraphView() && AllShareDisplayUnit())
        GetGraphView()->ViewUnit = unit;
    // Only the trend that owns the given provider is released; the buffer's other trends are left
    // as they are.
    trend->GetAmplitudeProvider()->Release();
    if (trend->HasPhase())
        trend->GetPhaseProvider()->Release();
    return true;
}

QString CBufferTrendCells::GetCaption(QString& text) {
    std::lock_guard lock(m_Lock);
    text.clear();
    const int count = GetCount();
    // A single cell gets its full path; several cells are each named by measuring point and
    // relative path, and those without a point are left out.
    if (count == 1) {
        if (const CDataCell* cell = CellAt(0))
            text = GetTreeItemPath(cell, true);
        return text;
    }
    for (int i = 0; i < count; ++i) {
        const CDataCell* cell = CellAt(i);
        const CBranch* point = cell ? cell->GetMeasPoint() : nullptr;
        if (point)
            text += point->GetName() + u'\\' + cell->GetRelativePath(point) + QStringLiteral(", ");
    }
    qsizetype end = text.size();
    // Removes the separator after the last entry, so "A, B, " becomes "A, B"; text made of nothing
    // else shrinks to empty.
    while (end > 0 && (text[end - 1] == u',' || text[end - 1] == u' '))
        --end;
    text.truncate(end);
    return text;
}

bool CBufferTrendCells::GetLegendText(IProviderTrend* provider, QString& text) {
    text.clear();
    CAPTrendCell* cellTrend = provider ? AsCellTrend(provider->GetOwner()) : nullptr;
    const CDataCell* cell = cellTrend ? cellTrend->GetCell() : nullptr;
    if (!cell)
        return false;
    const CBranch* point = cell->GetMeasPoint();
    const CBranch* machine = cell->GetMachine();
    // Picks the shortest name that still tells the trends apart, so the order of the tests
    // matters: the bare cell name under one branch, the path from the measuring point on one
    // machine, and the path from the machine otherwise. A cell without a machine gets its full
    // path.
    if (!point || AllUnderOneBranch())
        text = cell->GetName();
    else if (!machine)
        text = GetTreeItemPath(cell, true);
    else if (AllOnOneMachine())
        text = point->GetName() + u'\\' + cell->GetRelativePath(point);
    else
        text = machine->GetName() + u'\\' + cell->GetRelativePath(machine);
    return true;
}

int CBufferTrendCells::GetXAxisKind() {
    const GraphView* view = GetGraphView();
    return view && InRange(view->AxeXUnit, 1, 4) ? view->AxeXUnit : 1;
}

int CBufferTrendCells::GetDisplayMode() {
    const GraphView* view = GetGraphView();
    if (!view)
        return 0;
    // Only 0 and 1 count as set in the window; anything else falls back to the program setting.
    return InRange(view->DisplayUserLabel, 0, 1) ? view->DisplayUserLabel
                                                 : g_UserGlobalSettings.DisplayUserLabel;
}

void CBufferTrendCells::SetDisplayMode(int mode) {
    // Stored unchecked: a mode other than 0 or 1 makes GetDisplayMode answer with the program
    // setting again.
    if (GraphView* view = GetGraphView())
        view->DisplayUserLabel = mode;
}

bool CBufferTrendCells::SaveViewToCell() {
    GraphView* view = GetGraphView();
    // One view cannot stand for several cells, so it is saved only when the window lists exactly
    // one.
    if (!view || GetCount() != 1)
        return false;
    CDataCell* cell = CellAt(0);
    if (!cell || !cell->GetGraphView())
        return false;
    view->CopyTo(cell->GetGraphView());
    return cell->SaveGraphView();
}

// --- CBufferTrendGenData -----------------------------------------------------------------

CBufferTrendGenData::CBufferTrendGenData(ITrendGenerator* source) : m_pSource(source) {}

CBufferTrendGenData::~CBufferTrendGenData() {
    // Has to run here: SourceOfBuffer finds the source by a dynamic_cast to this class, which
    // gives null once the base destructor has started.
    Clear();
}

bool CBufferTrendGenData::CreateTrend(int index, CAPTrend*& trend) {
    // The index needs no check because GetTrend has already compared it with GetCount.
    trend = new CAPTrendAnyData(this, index);
    return true;
}

int CBufferTrendGenData::GetCount() {
    return m_pSource ? m_pSource->GetTrendCount() : 0;
}

bool CBufferTrendGenData::GetDisplayUnit(PhysicalUnit& unit, IProviderTrend* provider) {
    (void)provider;
    unit = PhysicalUnit{};
    if (!m_pSource)
        return false;
    // The source gives one unit for all its series, so the provider makes no difference.
    m_pSource->GetTrendUnit(unit, nullptr);
    return !k220::IsUnitUndefined(unit);
}

// --- CAPTrend ----------------------------------------------------------------------------

CAPTrend::CAPTrend(CBufferTrend* buffer) : m_pBuffer(buffer) {}

CAPTrend::~CAPTrend() = default;

IProviderTrendAmpl* CAPTrend::GetAmplitudeProvider() {
    // Made at the first request and then kept, so the pointer stays the same for the life of the
    // trend.
    if (!m_pAmplitude)
        m_pAmplitude = std::make_unique<IProviderTrendAmpl>(this);
    return m_pAmplitude.get();
}

IProviderTrendPhase* CAPTrend::GetPhaseProvider() {
    if (!HasPhase())
        return nullptr;
    if (!m_pPhase)
        m_pPhase = std::make_unique<IProviderTrendPhase>(this);
    m_pPhase->LoadData();
    return m_pPhase.get();
}

PhysicalUnit CAPTrend::GetUnit(PhysicalUnit& unit) {
    unit = PhysicalUnit{};
    return unit;
}

bool CAPTrend::LoadValues(std::vector<MeasValue>& values) {
    values.clear();
    return false;
}

ITrendGenerator* CAPTrend::SourceOfBuffer() const {
    // Null when the trend belongs to another kind of buffer, such as one of cells; callers then
    // return empty results.
    auto* gen = dynamic_cast<CBufferTrendGenData*>(m_pBuffer);
    return gen ? gen->GetSource() : nullptr;
}

QString CAPTrend::GetLegendText(QString& text) {
    text.clear();
    if (ITrendGenerator* source = SourceOfBuffer())
        source->GetTrendInfoText(text);
    return text;
}

QString CAPTrend::GetUnitTextPrefix(QString& text, IProviderTrend* provider) {
    (void)provider;
    text.clear();
    return text;
}

// --- CAPTrendCell ------------------------------------------------------------------------

CAPTrendCell::CAPTrendCell(CBufferTrend* buffer, CDataCell* cell)
    : CAPTrend(buffer), m_pCell(cell), m_Modified(cell ? cell->GetModified() : SYSTEMTIME{}) {}

CAPTrendCell::~CAPTrendCell() {
    // The overlay was given this trend as its owner, so it goes while the trend is still whole.
    m_pLimit.reset();
}

bool CAPTrendCell::HasPhase() {
    return m_pCell && (m_pCell->IsAPS() || m_pCell->IsPhaseShift());
}

int CAPTrendCell::GetAmplitudeDetection() {
    return m_pCell ? m_pCell->GetOverallDetectType() : 0;
}

PhysicalUnit CAPTrendCell::GetUnit(PhysicalUnit& unit) {
    unit = m_pCell ? m_pCell->GetUnit() : PhysicalUnit{};
    return unit;
}

I_Db* CAPTrendCell::GetDatabase() {
    return m_pCell ? m_pCell->GetDb() : nullptr;
}

bool CAPTrendCell::LoadValues(std::vector<MeasValue>& values) {
    values.clear();
    if (!m_pCell)
        return false;
    const int32_t kind = g_UserGlobalSettings.DispTimeIntType;
    // Kinds 1 to 8 limit the values to the user's time interval. Any other kind takes the cell's
    // report values, and fails when the cell does not offer IReportStaticDataIf.
    if (kind >= 1 && kind <= 8)
        return m_pCell->SelectStaticValues(values, uint32_t(kind), g_UserGlobalSettings.DispTimeIntSize, 0);
    auto* reader = dynamic_cast<IReportStaticDataIf*>(m_pCell);
    return reader && reader->GetReportValues(values);
}

int CAPTrendCell::GetConfirmTime(double& ms) {
    if (!m_pCell)
        return 0;
    return m_Confirm.Get(m_pCell, ms);
}

CMovableTrendLimit* CAPTrendCell::BuildLimitOverlay(const PhysicalUnit& unit) {
    // Destroys the previous overlay even when no new one follows, so a pointer from an earlier
    // call is invalid after this one.
    m_pLimit.reset();
    if (!m_pCell)
        return nullptr;
    std::vector<LimitsPackPtr> packs;
    m_pCell->GetLimitPacks(packs, false);
    if (packs.empty())
        return nullptr;
    LevelList limits;
    // Several packs are drawn together as one set of thresholds that could not be split up again
    // for saving, so only a lone pack can be edited.
    int editable = packs.size() == 1 ? 1 : 0;
    if (packs.size() == 1 && packs[0]->type == LIMIT_PACK_MACHINE_GROUP) {
        // A machine-group pack stores no thresholds: its zones come from the machine, as in the
        // N-trend, and nothing of them could be saved back into the pack.
        if (!m_pCell->GetMachineGroupLimitsForView(limits))
            return nullptr;
        double factor = 1, offset = 0;
        // These thresholds come in the cell's view unit and are converted to the requested one:
        // with factor 1000 and offset 0, 4.5 becomes 4500.
        const PhysicalUnit shown = m_pCell->GetViewUnit(true);
        if (!k220::UnitsEqual(shown, unit) && k220::GetUnitConversion(shown, unit, factor, offset))
            for (double& threshold : limits.thresholds)
                threshold = factor * threshold + offset;
        editable = 0;
    } else {
        // The raw pointers are borrowed from packs, which must stay alive until the thresholds are
        // collected.
        std::vector<const LimitsPack*> list;
        for (const LimitsPackPtr& pack : packs)
            list.push_back(pack.get());
        if (!CollectLimitThresholds(&list, unit, 0, &limits, GetDatabase()))
            return nullptr;
    }
    m_pLimit = std::make_unique<CMovableTrendLimit>(static_cast<ITrendLimitOwner*>(this), m_pCell->GetId(),
                                                    GetDatabase(), limits, editable);
    return m_pLimit.get();
}

bool CAPTrendCell::SaveLimitOverlay() {
    if (!m_pLimit || !m_pCell || !m_pAmplitude)
        return false;
    LevelList& limits = m_pLimit->m_Limits;
    // Thresholds separate the levels, so there is one level id more than thresholds: two
    // thresholds need three ids.
    if (limits.thresholds.empty() || limits.levelIds.size() != limits.thresholds.size() + 1)
        return false;
    // The edit is made on a copy, so a return before SetLimitPacks leaves the cell's own packs
    // unchanged.
    std::unique_ptr<LimPackVect> copy = m_pCell->CloneLimitPacks();
    if (!copy)
        return false;
    LimitsPack* pack = nullptr;
    // Looks for the one pack that is not ignored. A second one ends the save, as it would be
    // unclear which of them the thresholds belong to.
    for (int i = 0; i < copy->limVect.GetCount(); ++i) {
        if (copy->limVect[i]->ignore != 0)
            continue;
        if (pack)
            return false;
        pack = copy->limVect[i];
    }
    // Thresholds are written by position, so the pack must have exactly as many limits as the
    // overlay.
    if (!pack || pack->limits.GetCount() != int(limits.thresholds.size()))
        return false;
    PhysicalUnit stored;
    m_pAmplitude->GetStoredUnit(stored);
    double factor = 1, offset = 0;
    if (!k220::GetUnitConversion(stored, pack->unit, factor, offset))
        return false;
    // The overlay keeps the unit it draws in; only the pack gets converted values.
    std::sort(limits.thresholds.begin(), limits.thresholds.end());
    // The sort above puts the lowest threshold into the first limit, even if one was moved past
    // another: 7 and 3 are written as 3 and 7, each converted to the pack's unit.
    for (int i = 0; i < pack->limits.GetCount(); ++i)
        pack->limits[i]->dVal = factor * limits.thresholds[size_t(i)] + offset;
    // From here on the cell itself changes, so all checks that can refuse the save come before
    // this.
    CKeptBandsAndLimits kept(m_pCell);
    m_pCell->SetLimitPacks(*copy);
    return kept.Save();
}

// --- CAPTrendAnyData ---------------------------------------------------------------------

PhysicalUnit CAPTrendAnyData::GetUnit(PhysicalUnit& unit) {
    unit = PhysicalUnit{};
    if (ITrendGenerator* source = SourceOfBuffer())
        source->GetTrendUnit(unit, nullptr);
    return unit;
}

bool CAPTrendAnyData::LoadValues(std::vector<MeasValue>& values) {
    values.clear();
    ITrendGenerator* source = SourceOfBuffer();
    return source && source->ReadTrendValues(m_Series, values, 0);
}

I_Db* CAPTrendAnyData::GetDatabase() {
    ITrendGenerator* source = SourceOfBuffer();
    return source ? source->GetTrendDatabase() : nullptr;
}

QString CAPTrendAnyData::GetUnitTextPrefix(QString& text, IProviderTrend* provider) {
    text.clear();
    ITrendGenerator* source = SourceOfBuffer();
    // The text belongs to the source and is the same for all series; without a provider it stays
    // empty.
    if (provider && source)
        source->GetTrendText(text);
    return text;
}

// --- the order-analysis buffer's older trends --------------------------------------------

namespace {

// Offers a generator buffer through the order-analysis interface. Calls are passed on to m_Buffer,
// which makes the trends on demand and keeps the current series.
class COrdAOlderTrends : public IOrdAOlderTrendData {
public:
    explicit COrdAOlderTrends(ITrendGenerator* source) : m_Buffer(source) {}
    bool CollectAmplitudeProviders(std::vector<IProviderTrend*>& providers) override {
        return m_Buffer.CollectAmplitudeProviders(providers);
    }
    bool CollectPhaseProviders(std::vector<IProviderTrend*>& providers) override {
        return m_Buffer.CollectPhaseProviders(providers);
    }
    bool SetCurrent(int series) override { return m_Buffer.SetCurrent(series); }
    bool ReleaseData() override {
        // Releases the amplitude providers but keeps the trends, so trend pointers and the current
        // series stay valid. GetTrend makes any trend not asked for before.
        const int count = m_Buffer.GetCount();
        for (int i = 0; i < count; ++i) {
            CAPTrend* trend = nullptr;
            if (m_Buffer.GetTrend(i, trend))
                trend->GetAmplitudeProvider()->Release();
        }
        return true;
    }

private:
    // Held by value, so the trends go with this object; the source is only borrowed and has to
    // outlive it.
    CBufferTrendGenData m_Buffer;
};

} // namespace

std::unique_ptr<IOrdAOlderTrendData> MakeOrdAOlderTrendData(ITrendGenerator* source) {
    return std::make_unique<COrdAOlderTrends>(source);
}
