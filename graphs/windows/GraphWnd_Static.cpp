/*
 * Shows the trends of data cells either as one graph holding all series (view 1) or as stacked
 * graphs with one painter per series (view 3). The buffer owns the trends, and providers, value
 * scales and stacked painters are matched by index. A reload swaps in new providers on a worker;
 * AssignPainterData then fits the scales, groups them by unit and hands the painters pointers to
 * this window's members, after which they draw. providerLock guards the swap of the provider list.
 * Whatever replaces the painters finishes the pending update first.
 */
#include "graphs/windows/GraphWnd_Static.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/windows/FixedValueRange.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <mutex>

using k220::PhysicalUnit;
using platform::ui::Dc;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The widths of the cursor bar's read-outs, in "0" characters.
constexpr int kDateTimeDigits = 21;
constexpr int kValueDigits = 9;

// The range is wider than what this window offers: GetCursorModes lists only 0 and 1.
bool IsCursorOn(int mode) {
    return mode >= 1 && mode <= 10;
}

// The margin rule of the value axes: the lower bound stays 0 for a range from 0 up, else
// both missing bounds move outward.
void ApplyMargin(CScale& range) {
    range.SetRangeWithMargin(range.from >= 0 ? 0.0 : -DBL_MAX, DBL_MAX);
}

} // namespace

GraphWnd_Static::GraphWnd_Static(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {
    // Set before the early return, so the axis has a valid range even without params or a
    // database.
    timeScale.SetRange(0, 1);
    if (!params || !db)
        return;
    timeScale.SetAutoFit(1);
    cursor.SetOwner(this);
}

GraphWnd_Static::~GraphWnd_Static() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    DestroyPainters();
    DeleteDataBuffer();
    // GetPainterMovables has the legend built on first need; the window owns it and frees it here.
    delete legend;
    legend = nullptr;
    unitGroups.clear();
}

int GraphWnd_Static::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

void GraphWnd_Static::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

// ======== Buffer ========

void* GraphWnd_Static::CreateDataBuffer() {
    // Built once and handed out again on later calls. The window owns it until DeleteDataBuffer.
    if (!buffer)
        buffer = new CBufferTrendCells(db, params);
    return buffer;
}

void GraphWnd_Static::DeleteDataBuffer() {
    // The providers belong to the buffer's trends and the unit groups point at the same providers.
    // Both lists are emptied under the lock before the buffer goes, so a reader that takes the
    // lock finds an empty list and no dangling pointers.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    providers.clear();
    unitGroups.clear();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Static::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ContainsCell(cell);
}

bool GraphWnd_Static::GetMaxSeverity(int* out) {
    // Without a buffer the caller receives -1, and the result is still true.
    int severity = -1;
    if (buffer)
        buffer->GetMaxSeverity(severity);
    if (out)
        *out = severity;
    return true;
}

CDataCell* GraphWnd_Static::GetActiveDataCell() const {
    return buffer ? buffer->GetCurrentCell() : nullptr;
}

bool GraphWnd_Static::HasData() const {
    return buffer && buffer->HasAnyPoints();
}

GraphView* GraphWnd_Static::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

// Returns 0 without a buffer. Code that has seen view 1 or 3 may therefore use the buffer without
// testing it again.
int GraphWnd_Static::GetViewType() const {
    if (!buffer)
        return 0;
    // The other trend window's views (relation, speed) are single graphs too: a view saved
    // there shows here as the single graph, never as an empty window.
    const int view = buffer->GetViewType();
    // A stored 2 becomes 1, while 0 and 3 pass through unchanged.
    return view == 0 || view == 3 ? view : 1;
}

int GraphWnd_Static::GetStackedCount() {
    return GetStackedGraphWidth();
}

IProviderTrend* GraphWnd_Static::GetActiveProvider() const {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    for (IProviderTrend* provider : providers)
        if (provider && provider->IsActive())
            return provider;
    return nullptr;
}

int GraphWnd_Static::IndexOfProvider(IProviderTrend* provider) const {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const auto it = std::find(providers.begin(), providers.end(), provider);
    // A null provider gives -1 even if the list holds a null entry, so callers can pass an
    // unchecked pointer and test only the index.
    return provider && it != providers.end() ? int(it - providers.begin()) : -1;
}

// ======== Painters ========

GraphWnd_Static::RECT GraphWnd_Static::GetPainterArea() const {
    RECT area = GetClientRect();
    // The painters start below the cursor bar, so this area changes whenever the bar appears,
    // disappears or changes height. PlacePainters has to follow such a change.
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    // A bar taller than the client leaves an empty area instead of an inverted one: with a client
    // from 0 to 20 and a bar of 26, top becomes 20 and the height 0.
    area.top = std::min(area.top, area.bottom);
    return area;
}

// Succeeds only with exactly one tile per provider, because the callers use the same index for
// tiles, painters and providers.
bool GraphWnd_Static::GetTiles(const RECT& area, std::vector<RECT>& tiles,
                               std::vector<uint8_t>& shared) const {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    tiles.clear();
    if (providers.empty() || GetStackedCount() <= 0)
        return false;
    SplitStackedStripsForAxisFont(g_UserGlobalSettings.StackedGraphColumnCnt, int(providers.size()), area,
                                  tiles, shared);
    return tiles.size() == providers.size();
}

// Appends to the painter list, so the order of calls fixes the index by which a stacked painter
// finds its series. The painter keeps the address of abortRequested, through which a running
// drawing can be told to stop.
CGraphStatic* GraphWnd_Static::MakePainter(const RECT& area) {
    auto* painter = new CGraphStatic(this, 1);
    painter->SetAbortFlag(&abortRequested);
    const QRect rect = ClientToWidget(area.ToQRect());
    painter->Create(this, RECT::FromQRect(rect), kPaneStyle, 0);
    painters.push_back(painter);
    return painter;
}

void GraphWnd_Static::CreatePainters() {
    // The old painters go first, even without a buffer, so a repeated call never adds to an
    // existing list.
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    const int view = GetViewType();
    if (view == 1) {
        MakePainter(area);
    } else if (view == 3 && buffer->CollectAmplitudeProviders(providers)) {
        // The stacked view has collected its providers in the condition above, ahead of
        // LoadGraphData, because GetTiles needs their number to lay out the tiles. If the tiling
        // fails, no painter is made and AssignPainterData returns 0.
        std::vector<RECT> tiles;
        std::vector<uint8_t> shared;
        if (GetTiles(area, tiles, shared))
            for (size_t i = 0; i < tiles.size(); ++i)
                MakePainter(tiles[i])->SetSharedTimeAxis(shared[i] != 0);
    }
}

void GraphWnd_Static::DestroyPainters() {
    painter_list::DestroyAll(painters, activePainter);
    activePainter = nullptr;
}

// Moves the existing painters and never creates or deletes one. If their number does not fit the
// view, they stay where they are until CreatePainters runs.
void GraphWnd_Static::PlacePainters() {
    const RECT area = GetPainterArea();
    const int view = GetViewType();
    if (view == 1 && painters.size() == 1 && painters.front()) {
        painters.front()->setGeometry(ClientToWidget(area.ToQRect()));
    } else if (view == 3 && painters.size() == providers.size()) {
        std::vector<RECT> tiles;
        std::vector<uint8_t> shared;
        if (!GetTiles(area, tiles, shared))
            return;
        for (size_t i = 0; i < painters.size(); ++i)
            if (painters[i]) {
                // How many tiles fit side by side or below each other can change with the size, so
                // the shared-axis flag is set again along with the geometry.
                painters[i]->SetSharedTimeAxis(shared[i] != 0);
                painters[i]->setGeometry(ClientToWidget(tiles[i].ToQRect()));
            }
    }
}

IGraph* GraphWnd_Static::GetActivePainter() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const int view = GetViewType();
    // The index that finds the provider also selects the painter, hence the demand for equal
    // counts. In the single graph this holds for one series only; three series over one painter
    // give null.
    if ((view != 1 && view != 3) || providers.empty() || providers.size() != painters.size())
        return nullptr;
    for (size_t i = 0; i < providers.size(); ++i)
        if (providers[i] && providers[i]->IsActive())
            return painters[i];
    return nullptr;
}

bool GraphWnd_Static::IsPainterPerSeries() {
    return buffer && GetViewType() == 3;
}

void GraphWnd_Static::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    // The painters must not be moved while an update is still working with them.
    WaitForPendingUpdate();
    // The bar is fitted before the painters are placed, because GetPainterArea subtracts its
    // height.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_Static::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
}

// ======== Update levels ========

int GraphWnd_Static::LoadGraphData() {
    if (!buffer)
        return 0;
    PostClearCursorBar();
    // The GUI thread may read the series while this runs on the worker: it keeps the old set
    // until the new one is swapped in, and frees the old trends itself afterwards.
    buffer->RetireTrends();
    std::vector<IProviderTrend*> fresh;
    const int view = GetViewType();
    if (view == 1 || view == 3)
        buffer->CollectAmplitudeProviders(fresh);
    {
        // Only the swap happens under the lock. The collecting before it can take its time without
        // blocking the GUI thread.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        providers.swap(fresh);
    }
    buffer->ReleaseRetiredTrends();
    // The deletion is queued to the GUI thread, so a provider pointer which a GUI handler fetched
    // before the swap stays valid until that handler returns. Qt drops the queued call if the
    // window is destroyed first, and the buffer is tested because it may be gone by then.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (buffer)
                buffer->FreeReleasedTrends();
        },
        Qt::QueuedConnection);
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    return providers.empty() ? 0 : 1;
}

// Prepares the scales, then passes each painter the addresses of the window's own lists and
// scales, not copies. Returns 0 if the painters do not suit the view or one of them is missing.
int GraphWnd_Static::AssignPainterData() {
    if (!buffer)
        return 0;
    const int view = GetViewType();
    const bool single = view == 1 && painters.size() == 1;
    const bool stacked = view == 3 && !painters.empty();
    if (!single && !stacked)
        return 0;
    if (single && painters.front())
        painters.front()->SetNoData(!buffer->HasAnyPoints());
    // The order of these four steps matters. Fitting may rebuild valueScales, which moves its
    // elements; grouping stores pointers to those elements; and unifying works on the finished
    // groups.
    FitTimeScale();
    FitValueScales(true, 0);
    GroupProvidersByUnit();
    UnifyGroupRanges();
    const int count = int(providers.size());
    for (size_t i = 0; i < painters.size(); ++i) {
        CGraphStatic* painter = painters[i];
        if (!painter)
            return 0;
        painter->SetAbortFlag(&abortRequested);
        painter->SetUnitGroups(this);
        painter->SetProviders(&providers);
        painter->SetScales(&timeScale, &valueScalePointers);
        painter->SetGraphView(GetViewParams());
        painter->SetCursor(&cursor);
        painter->SetHidePointMarks(g_UserGlobalSettings.HideMeasSign);
        // Stacked painter i shows series i. The clamp covers a list that has become shorter since
        // the painters were made: with four painters and three series, painter 3 gets series 2.
        if (stacked && count > 0)
            painter->SetActiveProvider(std::clamp(int(i), 0, count - 1));
    }
    return 1;
}

int GraphWnd_Static::DrawPainters() {
    return painter_list::DrawAll(painters);
}

void GraphWnd_Static::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
}

// ======== Scales ========

void GraphWnd_Static::FitTimeScale() {
    // The flag is a request for one fit. It is cleared below, so a range set afterwards survives
    // later updates until something like AutoScale raises the flag again.
    if (!timeScale.IsAutoFit())
        return;
    UnionOfProviderTimes(timeScale);
    timeScale.SetAutoFit(0);
}

void GraphWnd_Static::RebuildValueScales() {
    // Gives each series a scale from 0 to 1 with a fit requested. Pointers into the old vector,
    // including those in unitGroups, are invalid from here on.
    valueScales.assign(providers.size(), CScale(0, 1));
    for (CScale& scale : valueScales)
        scale.SetAutoFit(1);
    // Collected only after the vector has its final size, because an allocation would move the
    // scales away from under the pointers.
    valueScalePointers.clear();
    for (CScale& scale : valueScales)
        valueScalePointers.push_back(&scale);
}

bool GraphWnd_Static::GetMarginRange(IProviderTrend* provider, CScale& range, bool margin) const {
    // False means there is no range to use, and the caller then keeps the scale it has.
    if (!provider || !provider->GetValueRange(range))
        return false;
    if (margin)
        ApplyMargin(range);
    return true;
}

CScale GraphWnd_Static::GetCommonValueRange(bool margin) const {
    // An upper end starting below zero lets a range of negative values end just below it.
    CScale common(DBL_MAX, -DBL_MIN);
    // Series without a range are skipped. Ranges 2 to 8 and 5 to 20 give 2 to 20, while -9 to -4
    // and -5 to -2 start at -9 and end at the initial -DBL_MIN, just below zero.
    for (IProviderTrend* provider : providers) {
        CScale range;
        if (!provider || !provider->GetValueRange(range))
            continue;
        common.from = std::min(common.from, range.from);
        common.to = std::max(common.to, range.to);
    }
    // If no series had a range, the start values are still there with from above to, and 0 to 1
    // replaces them.
    if (common.from > common.to)
        common.SetRange(0, 1);
    if (margin)
        ApplyMargin(common);
    return common;
}

// Three cases in order of precedence: a fixed scale for all, one common range if all series share
// a display unit, or else a range for each series. The last two respect the auto-fit flags; the
// fixed scale overrides them.
void GraphWnd_Static::FitValueScales(bool margin, double lowerBound) {
    (void)lowerBound; // the lower bound is 0 exactly when the range starts at 0 or above
    // Without points the scales are left alone, and their number may then differ from the number
    // of providers. GroupProvidersByUnit checks for that.
    if (!buffer || !buffer->HasAnyPoints() || ApplyFixedScales())
        return;
    bool rebuilt = false;
    if (valueScales.size() != providers.size()) {
        RebuildValueScales();
        rebuilt = true;
    }
    if (buffer->AllShareDisplayUnit()) {
        // One scale waiting for a fit is enough to refit them all, as the series share their range
        // here. If none is waiting, the present ranges stay.
        const bool anyAuto = std::any_of(valueScales.begin(), valueScales.end(),
                                         [](const CScale& s) { return s.IsAutoFit(); });
        if (!rebuilt && !anyAuto)
            return;
        const CScale common = GetCommonValueRange(margin);
        for (CScale& scale : valueScales) {
            scale.SetRange(common.from, common.to);
            scale.SetAutoFit(0);
        }
        return;
    }
    for (size_t i = 0; i < providers.size(); ++i) {
        CScale& scale = valueScales[i];
        if (!scale.IsAutoFit())
            continue;
        CScale range;
        if (GetMarginRange(providers[i], range, margin))
            scale.SetRange(range.from, range.to);
        // Cleared even if the series had no range; such a scale keeps its values, 0 to 1 after a
        // rebuild.
        scale.SetAutoFit(0);
    }
}

// Returns true if it has set the scales, which ends the fitting in FitValueScales. Any missing
// condition, such as differing units, no active series or no fixed top for the cell, gives false
// and leaves the scales to the normal fit.
bool GraphWnd_Static::ApplyFixedScales() {
    if (!buffer || !g_UserGlobalSettings.FixScaleYEnable || !buffer->AllShareDisplayUnit())
        return false;
    const int view = GetViewType();
    IProviderTrend* active = GetActiveProvider();
    CDataCell* cell = GetActiveDataCell();
    if ((view != 1 && view != 3) || !active || !cell)
        return false;
    PhysicalUnit shown;
    if (!buffer->GetDisplayUnit(shown, active) || k220::IsUnitUndefined(shown))
        return false;
    const PhysicalUnit unit = ResolveDisplayUnit(&shown, cell);
    double top = 0;
    if (!GetFixedValueTop(*cell, unit, top))
        return false;
    // The rebuild must come before the loop, so that a newly added series gets the fixed range as
    // well.
    if (valueScales.size() != providers.size())
        RebuildValueScales();
    for (CScale& scale : valueScales) {
        scale.SetRange(0, top);
        scale.SetAutoFit(0);
    }
    return true;
}

// Sorts the series into groups of equal display unit. Each group is opened by the first series
// still left, so groups follow the series order and the front member has the lowest index of its
// group.
void GraphWnd_Static::GroupProvidersByUnit() {
    unitGroups.clear();
    // Scales are taken by provider index, so with differing counts there are no groups at all.
    if (providers.size() != valueScales.size())
        return;
    struct Pair {
        IProviderTrend* provider;
        CScale* scale;
        PhysicalUnit unit;
    };
    std::vector<Pair> left;
    for (size_t i = 0; i < providers.size(); ++i) {
        if (!providers[i])
            continue;
        const PhysicalUnit unit = providers[i]->GetUnit();
        left.push_back({providers[i], &valueScales[i], ResolveDisplayUnit(&unit, nullptr)});
    }
    while (!left.empty()) {
        UnitGroup group;
        const Pair opener = left.front();
        group.providers.push_back(opener.provider);
        group.scales.push_back(opener.scale);
        // Runs from the back, so an erase moves only entries already visited. Entry 0 is the
        // opener and is removed after the loop. With units A, B, A, A the first group takes series
        // 0, 3, 2 and the second takes series 1.
        for (size_t j = left.size() - 1; j >= 1; --j) {
            if (!k220::UnitsEqual(opener.unit, left[j].unit))
                continue;
            group.providers.push_back(left[j].provider);
            group.scales.push_back(left[j].scale);
            left.erase(left.begin() + ptrdiff_t(j));
        }
        left.erase(left.begin());
        unitGroups.push_back(std::move(group));
    }
}

// Series of the same unit share one axis range, the union of their own: 0 to 10 and 0 to 25 both
// become 0 to 25. A group has at least its opener, so the start values never reach a scale.
void GraphWnd_Static::UnifyGroupRanges() {
    for (UnitGroup& group : unitGroups) {
        CScale range(DBL_MAX, -DBL_MAX);
        for (const CScale* scale : group.scales) {
            range.from = std::min(range.from, scale->from);
            range.to = std::max(range.to, scale->to);
        }
        for (CScale* scale : group.scales)
            scale->SetRange(range.from, range.to);
    }
}

// Only raises the flags. The ranges themselves are computed by the fit functions when the
// requested update assigns the painter data.
void GraphWnd_Static::AutoScale() {
    const int view = GetViewType();
    if (view != 1 && view != 3)
        return;
    timeScale.SetAutoFit(1);
    for (CScale& scale : valueScales)
        scale.SetAutoFit(1);
    TryRequestUpdate(3);
}

// ======== Unit groups ========

int GraphWnd_Static::GetUnitGroupCount() const {
    return int(unitGroups.size());
}

int GraphWnd_Static::FindUnitGroup(IProviderTrend* provider) const {
    for (size_t g = 0; g < unitGroups.size(); ++g) {
        const auto& members = unitGroups[g].providers;
        if (provider && std::find(members.begin(), members.end(), provider) != members.end())
            return int(g);
    }
    return -1;
}

// The front provider stands for the whole group. An index outside the list gives null.
IProviderTrend* GraphWnd_Static::GetUnitGroupProvider(int index) const {
    if (index < 0 || index >= GetUnitGroupCount() || unitGroups[size_t(index)].providers.empty())
        return nullptr;
    return unitGroups[size_t(index)].providers.front();
}

CScale* GraphWnd_Static::GetUnitGroupScale(int index) const {
    if (index < 0 || index >= GetUnitGroupCount() || unitGroups[size_t(index)].scales.empty())
        return nullptr;
    return unitGroups[size_t(index)].scales.front();
}

void GraphWnd_Static::SetUnitGroupRange(int index, const CScale& scale) {
    if (index < 0 || index >= GetUnitGroupCount())
        return;
    // Writes through the pointers straight into valueScales, so all series of the unit move
    // together and the painters see the new range without being assigned again.
    for (CScale* member : unitGroups[size_t(index)].scales) {
        member->SetRange(scale.from, scale.to);
        member->SetAutoFit(scale.autoFit);
    }
}

int GraphWnd_Static::GetGroupOf(int seriesIndex) const {
    if (seriesIndex < 0 || seriesIndex >= int(providers.size()))
        return -1;
    return FindUnitGroup(providers[size_t(seriesIndex)]);
}

int GraphWnd_Static::GetFirstSeriesOf(int group) const {
    // An invalid group gives a null provider and so -1. Otherwise this is the lowest series index
    // of the group, since grouping puts the opener in front.
    return IndexOfProvider(GetUnitGroupProvider(group));
}

// ======== Limits and units ========

int GraphWnd_Static::GetLimitViewMode() const {
    return buffer ? buffer->GetLimitViewType() : 0;
}

void GraphWnd_Static::SetLimitViewMode(int mode) {
    // An unchanged mode returns early and so causes no redraw.
    if (!buffer || mode == buffer->GetLimitViewType())
        return;
    buffer->SetLimitViewType(mode);
    TryRequestUpdate(4);
}

int GraphWnd_Static::GetLimitsOnMode() {
    const int setting = g_UserGlobalSettings.LimitView;
    // Only 1 and 3 are accepted as they are; any other setting, for example 0, gives 3.
    return setting == 1 || setting == 3 ? setting : 3;
}

// Judged by the first trend alone. It must belong to a static cell that has no limit pack of type
// 3.
bool GraphWnd_Static::CanShowLimitDisplay() const {
    CAPTrend* first = nullptr;
    if (!buffer || !buffer->GetTrend(0, first))
        return false;
    auto* trend = dynamic_cast<CAPTrendCell*>(first);
    CDataCell* cell = trend ? trend->GetCell() : nullptr;
    return cell && cell->IsStatic() && !cell->HasLimitPackOfType(3);
}

PhysicalUnit GraphWnd_Static::GetActiveUnit() const {
    PhysicalUnit unit{};
    const int view = GetViewType();
    IProviderTrend* active = GetActiveProvider();
    // The buffer needs no test of its own, because GetViewType reports 1 or 3 only when there is
    // one.
    if ((view == 1 || view == 3) && active)
        buffer->GetDisplayUnit(unit, active);
    return unit;
}

PhysicalUnit GraphWnd_Static::GetDisplayUnit() const {
    // One unit can speak for the window only if all series share it. Otherwise the result is the
    // default unit.
    if (!buffer || !buffer->AllShareDisplayUnit() || !GetActiveProvider() || !params || !params->ViewParams)
        return PhysicalUnit{};
    return params->ViewParams->ViewUnit;
}

bool GraphWnd_Static::GetShowMarks() const {
    return buffer && buffer->GetDisplayMode() != 0;
}

int GraphWnd_Static::GetLegendPosition() {
    return buffer ? buffer->GetLegendPosition() : 0;
}

void GraphWnd_Static::SetGridLines(int mode) {
    if (buffer)
        buffer->SetGridMode(mode);
    TryRequestUpdate(2);
}

// ======== Overlays ========

int GraphWnd_Static::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    // A provider of another kind becomes null in the cast, and the index test in
    // GetPainterMovables turns it away.
    return GetPainterMovables(dynamic_cast<IProviderTrend*>(provider), list) ? 1 : 0;
}

// Appends to the list without clearing it: first the labels, then the limit, then the legend.
bool GraphWnd_Static::GetPainterMovables(IProviderTrend* provider, std::vector<IMovable*>& list) {
    const int view = GetViewType();
    // The index test comes before any use of the provider, so a null pointer or one that is no
    // longer in the list is never dereferenced.
    if (!buffer || IndexOfProvider(provider) < 0 || (view != 1 && view != 3))
        return false;
    for (CMovableLabel* label : *provider->GetLabelList())
        list.push_back(label);
    if (LimitViewShowsLimits(GetLimitViewMode()))
        if (auto* cellTrend = dynamic_cast<CAPTrendCell*>(provider->GetOwner()))
            if (CMovableTrendLimit* limit = cellTrend->GetLimitOverlay()) {
                // The overlay comes from the trend and not from this window, so it is told which
                // window it appears in each time it is handed out.
                limit->SetGraphWindow(this);
                list.push_back(limit);
            }
    // Only a single graph with several series needs a legend. In the stacked view each series has
    // its own graph.
    if (view == 1 && buffer->GetCount() > 1) {
        if (!legend)
            BuildLegend();
        if (legend)
            list.push_back(legend);
    }
    return true;
}

// ======== Rebuilding ========

int GraphWnd_Static::ReloadData(int, int reset) {
    // The update has to end first, because CreatePainters deletes the painters it may be using.
    FinishPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    // With reset 0 the axes keep their ranges, except that FitValueScales still rebuilds the value
    // scales if the number of series has changed.
    if (reset) {
        timeScale.SetAutoFit(1);
        for (CScale& scale : valueScales)
            scale.SetAutoFit(1);
    }
    if (HasFocus())
        for (CGraphStatic* painter : painters)
            if (painter) {
                painter->setFocus();
                break;
            }
    return TryRequestUpdate(2);
}

int GraphWnd_Static::CheckForNewData(int reload) {
    if (!buffer || !buffer->HasCellsChanged())
        return 0;
    ReloadData(reload, 1);
    return 1;
}

int GraphWnd_Static::WriteGraphParams() {
    // The view is saved to the cell only if the window shows exactly one trend.
    if (!buffer || buffer->GetCount() != 1)
        return 0;
    return buffer->SaveViewToCell() ? 1 : 0;
}

void GraphWnd_Static::GetCaptionTexts(QString* title, QString* subtitle) {
    QString caption;
    if (buffer)
        buffer->GetCaption(caption);
    if (title)
        *title = caption;
    if (subtitle)
        subtitle->clear();
}

int GraphWnd_Static::IsInteractiveView() {
    // Depends on screenOutput, so the stacked view stops being interactive while PaintTo or the
    // clipboard copy has set it to 0.
    return buffer && screenOutput && GetViewType() == 3 ? 1 : 0;
}

// ======== Views ========

void GraphWnd_Static::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items = {{g_strGraphViewType.Amplitude, 1, ID_VIEW_AMPLITUDE, 29}};
    // Stacking is offered only from two series on.
    if (buffer && buffer->GetCount() > 1)
        items.push_back({g_strGraphViewType.AmplitudeStacked, 3, ID_VIEW_STACKED, 29});
}

void GraphWnd_Static::SetDisplayMode(int view) {
    if (buffer && view != GetViewType())
        ApplyDisplayMode(view);
}

void GraphWnd_Static::ApplyDisplayMode(int view) {
    if (!buffer)
        return;
    // Must precede the change of view and painters, so that no update runs with the old painters
    // under the new view.
    FinishPendingUpdate();
    buffer->SetViewType(view);
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    // The bar is prepared before the painters are created, because their area begins below it.
    PrepareCursorBar(cursor.GetMode());
    CreatePainters();
    int level = 3;
    // The ranges survive a change of view only if all series share a unit and their number does
    // not exceed the stacked count. Otherwise all axes are fitted again and the update starts at
    // level 2 instead of 3.
    if (!buffer->AllShareDisplayUnit() || buffer->GetCount() > GetStackedCount()) {
        timeScale.SetAutoFit(1);
        for (CScale& scale : valueScales)
            scale.SetAutoFit(1);
        level = 2;
    }
    TryRequestUpdate(level);
    for (CGraphStatic* painter : painters)
        if (painter) {
            painter->setFocus();
            break;
        }
}

// ======== Cursor ========

int GraphWnd_Static::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

bool GraphWnd_Static::HasCursor() const {
    return IsCursorOn(cursor.GetMode());
}

bool GraphWnd_Static::GetCursorValue(double* out) const {
    if (!buffer) {
        if (out)
            *out = 0;
        return false;
    }
    if (cursor.GetMode() == 0) {
        // Until the worker has fitted the time axis its end is the 1 ms it was made with (a
        // summary kept that over its reload as the place for the cursor): the end of the fit
        // to come instead.
        double end = timeScale.to;
        if (timeScale.IsAutoFit() && !GetPendingFitTimeEnd(end))
            return false;
        if (out)
            *out = end;
        return true;
    }
    if (cursor.GetMode() == 1) {
        if (out)
            *out = cursor.GetPosition();
        return true;
    }
    return false;
}

int GraphWnd_Static::AlignTime() {
    IGraphTabPage* page = GetParentTab();
    // With the cursor off or without a page there is nothing to align, and the result is 0.
    if (cursor.GetMode() == 0 || !page)
        return 0;
    return page->SetCursorValueInOthers(this, cursor.GetPosition());
}

void GraphWnd_Static::NotifyCursorChanged() {
    if (g_UserGlobalSettings.AlignTime || g_UserGlobalSettings.LockCursor)
        AlignTime();
    if (!g_UserGlobalSettings.DisplayDataList)
        return;
    IGraphHost* host = GetOwnerTab();
    double x = 0;
    // With the cursor off GetCursorValue supplies the end of the time axis, so the list then goes
    // to the record there.
    if (host && GetCursorValue(&x))
        host->SelectRecordAtTime(x);
}

bool GraphWnd_Static::PrepareCursorBar(int mode) {
    return PrepareCursorBarForMode(this, cursorBar, mode);
}

// Returns 0 and leaves the mode as it was if there are no points or the bar cannot be prepared.
int GraphWnd_Static::ApplyCursorMode(int mode) {
    if (!buffer || !buffer->HasAnyPoints())
        return 0;
    FinishPendingUpdate();
    const int old = cursor.GetMode();
    // True unless the cursor was on and stays on. Going from 0 to 1 or back shows or hides the
    // bar, so the painters must be placed again and redrawn with level 4. A change between two
    // active modes leaves the layout alone and needs only level 5.
    const bool place = !(old != 0 && mode != 0);
    if (!PrepareCursorBar(mode))
        return 0;
    cursor.SetMode(mode);
    if (place)
        PlacePainters();
    FillCursorBarInRows();
    TryRequestUpdate(place ? 4 : 5);
    return 1;
}

void GraphWnd_Static::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    // Choosing the mode that is already active switches the cursor off.
    if (mode == cursor.GetMode())
        mode = 0;
    // A cursor whose old position lies outside the visible time would not be seen. It starts at
    // the active series' point nearest to the right end of the axis instead.
    if (mode == 1 && !timeScale.Contains(cursor.GetPosition()))
        if (IProviderTrend* active = GetActiveProvider()) {
            double nearest = 0;
            if (active->FindNearest(timeScale.to, &nearest, nullptr, nullptr))
                cursor.SetPosition(nearest, false);
        }
    ApplyCursorMode(mode);
    // Comes after the mode is applied, since the notification reads the mode to decide what to
    // align and which time to select.
    NotifyCursorChanged();
}

void GraphWnd_Static::SetCursorValue(double x) {
    if (!buffer)
        return;
    if (cursor.GetMode() != 0) {
        IProviderTrend* active = GetActiveProvider();
        CScale range;
        if (!active || !active->GetTimeRange(range))
            return;
        // Keeps the cursor within the active series. The min and max put the bounds in order, as
        // std::clamp requires the lower one first: with a range of 100 to 500, an x of 700 becomes
        // 500.
        cursor.SetPosition(std::clamp(x, std::min(range.from, range.to), std::max(range.from, range.to)),
                           true);
        TryRequestUpdate(5);
        return;
    }
    // With the cursor off, setting a value also switches it on. The position is stored first so
    // that the bar is filled with the right time.
    cursor.SetPosition(x, false);
    ApplyCursorMode(1);
}

bool GraphWnd_Static::SnapCursorToPoint() {
    IProviderTrend* active = GetActiveProvider();
    double nearest = 0;
    // On failure the position stays as it was. On success nothing is redrawn here; that is left to
    // the caller.
    if (!IsCursorOn(cursor.GetMode()) || !active ||
        !active->FindNearest(cursor.GetPosition(), &nearest, nullptr, nullptr))
        return false;
    cursor.SetPosition(nearest, false);
    return true;
}

int GraphWnd_Static::UpdateCursorBar() {
    return cursorBar && cursorBar->Exists() ? cursorBar->UpdateItems() : 0;
}

int GraphWnd_Static::OnCursorBarEdited(double) {
    if (cursor.GetMode() != 0)
        NotifyCursorChanged();
    return 1;
}

int GraphWnd_Static::FillCursorBar() {
    if (!buffer || !cursorBar || !cursorBar->Exists() || !buffer->HasAnyPoints())
        return 0;
    // The flag is cleared as it is served, so one request empties the bar once. The emptied bar
    // then passes the HasItems test below and is filled again.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    const int view = GetViewType();
    // Only an empty bar is filled, so repeated calls add no second set of items. Existing items
    // are refreshed through UpdateCursorBar.
    if (cursorBar->HasItems() || cursor.GetMode() != 1 || (view != 1 && view != 3))
        return 0;
    auto* bar = static_cast<CCursorbar*>(cursorBar.get());
    const QString time = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
    const QString timeLabel = g_strCommon.DateTime;
    const QString noUnit;
    bar->AddDateTimeItem(&cursor, kDateTimeDigits, &time, &timeLabel, &noUnit, 0);
    // Colours tell the series apart only where several share one graph. A single series or stacked
    // graphs do without them.
    const bool coloured = providers.size() >= 2 && view == 1;
    for (size_t i = 0; i < providers.size(); ++i) {
        IProviderTrend* provider = providers[i];
        if (!provider)
            continue;
        double value = 0;
        // A series with no value at the cursor shows dashes but keeps its item, so every provider
        // present has its place in the bar.
        const QString text = provider->GetValueAtCursor(&cursor, value)
                                 ? FormatValueText(value, g_UserGlobalSettings.ValPrec)
                                 : QStringLiteral("---");
        // Only the label of series 0 carries the colon.
        const QString label = i == 0 ? g_strCommon.Value + QStringLiteral(":") : g_strCommon.Value;
        QString unit;
        provider->GetAxisUnitText(unit);
        const COLORREF colour = colors.GetColor(int(i));
        bar->AddStatValYItem(&cursor, provider, kValueDigits, &text, &label, &unit, 0,
                             coloured ? &colour : nullptr);
    }
    return 1;
}

// ======== Output ========

int GraphWnd_Static::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    // Taken before screenOutput changes, because IsInteractiveView reads it and would give 0
    // afterwards.
    const bool interactive = IsInteractiveView() != 0;
    if (interactive)
        screenOutput = 0;
    const int view = GetViewType();
    if (view == 1 || (view == 3 && buffer->GetCount() <= 1))
        CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                       g_GraphStyleSet.clrBackground);
    else
        CopyToClipboard(0);
    if (interactive) {
        screenOutput = 1;
        // Redraws the stacked graphs for the screen, now that screenOutput is set again.
        TryRequestUpdate(4);
    }
    return 1;
}

// Renders the window at its own size into an image and stretches that to the target, so the layout
// matches the screen whatever the target's size.
bool GraphWnd_Static::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    // At least one pixel each way, because a QImage with no width or height is null and cannot be
    // painted on.
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    // Kept so that the same value returns after rendering. While it is 0, IsInteractiveView also
    // reports 0.
    const int frame = screenOutput;
    screenOutput = 0;
    {
        // Painter and context live only in this block, so painting on the image has ended before
        // it is copied to the target.
        QPainter p(&image);
        Dc memory(p);
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            const int clientHeight = std::max(1, GetClientRect().Height());
            // Scales the bar from client height to window height, in double to avoid an early cut.
            // With height 600, a client height of 580 and a bar of 29, top is 600 * 29 / 580 = 30.
            top = int(double(height) * cursorBar->GetHeight() / clientHeight);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        const RECT rest{0, top, width, height};
        const int view = GetViewType();
        if (view == 1 && painters.size() == 1 && painters.front()) {
            painters.front()->RenderToDC(&memory, &rest);
        } else if (view == 3 && !painters.empty()) {
            std::vector<RECT> areas;
            SplitRectIntoAreas(int(painters.size()), rest, areas, 1);
            // Stops at the shorter of the two lists, so a split that yields fewer areas than
            // painters is not read past its end.
            for (size_t i = 0; i < painters.size() && i < areas.size(); ++i)
                if (painters[i])
                    painters[i]->RenderToDC(&memory, &areas[i]);
        }
    }
    screenOutput = frame;
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    TryRequestUpdate(4);
    return false;
}
