// The spectrum window's painters: which painters each view has, where they lie, the update
// levels the worker runs and the fitting of every scale.
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/TrendPoint.h"
#include "core/NiceNumbers.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphSpecLayer.h"
#include "graphs/painters/GraphSpecWaterfall.h"
#include "graphs/painters/GraphSpectrgrph.h"
#include "graphs/windows/FixedValueRange.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "graphs/overlays/MovableLabel.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <mutex>

using namespace platform::ui;

namespace {

// Painters are children that clip their own children.
constexpr uint32_t kPainterStyle = WS_CHILD | WS_VISIBLE | 0x02000000u; // WS_CLIPCHILDREN

// The widened range of two; an empty (not ascending) one takes the other.
void Unite(CScale& into, bool& any, const CScale& range) {
    // NaN bounds fail both comparisons and are dropped along with reversed ranges. A single point
    // such as 5 to 5 passes and can still widen the result.
    if (!(range.from < range.to) && !(range.from == range.to))
        return;
    // The first usable range replaces the bounds already in the target, which would otherwise be
    // mixed into the union. After that 2 to 8 and 5 to 12 give 2 to 12.
    if (!any) {
        into.SetRange(range.from, range.to);
        any = true;
        return;
    }
    into.SetRange(std::min(into.from, range.from), std::max(into.to, range.to));
}

// Null painters are skipped, so callers can name each painter the window might have without asking
// which view is shown.
template <class Painter> void MovePainter(GraphWnd_Spec* window, Painter* painter, const RECT& r) {
    if (painter)
        painter->setGeometry(window->ClientToWidget(QRect(r.left, r.top, r.Width(), r.Height())));
}

} // namespace

// ======== Layout ========

RECT GraphWnd_Spec::ComputeGraphArea(const RECT& client, int barHeight, bool familyListShown) {
    // The family list takes the lower third of what the bar leaves. For a client from 0 to 630 and
    // a bar of 30, the top becomes 30, the remaining height is 600, and the bottom moves up by 200
    // to 430.
    RECT area = client;
    area.top += barHeight;
    if (familyListShown)
        area.bottom = area.bottom - (area.bottom - area.top) / 3;
    return area;
}

RECT GraphWnd_Spec::GetGraphArea() const {
    const int bar = cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    return ComputeGraphArea(GetClientRect(), bar, familyList != nullptr);
}

// An override above 0 wins over the stored setting; 0 or a negative value means there is no
// override.
int GraphWnd_Spec::GetStackedGraphCountInForce() {
    const int runTime = g_UserGlobalSettings.StackedGraphCntOverride;
    return runTime > 0 ? runTime : g_UserGlobalSettings.StackedGraphCnt;
}

// The configured stack count only has to be positive here; the number of tiles comes from the
// count argument. Callers must check the result, because on false the tiles may be empty or fewer
// than the painters they are meant for.
bool GraphWnd_Spec::SplitStackTiles(const RECT& area, int count, std::vector<RECT>& tiles) {
    tiles.clear();
    if (count <= 0 || GetStackedGraphCountInForce() <= 0)
        return false;
    SplitRectIntoGrid(std::max(1, g_UserGlobalSettings.StackedGraphColumnCnt), count, area, tiles);
    return int(tiles.size()) == count;
}

// The painter is created with an empty rectangle and moved afterwards, so the conversion from
// client to widget coordinates stays in MovePainter. The window owns the result and gives it up in
// DestroyPainters.
template <class Painter> Painter* GraphWnd_Spec::MakePainter(int kind, const RECT& r) {
    auto* painter = new Painter(this, kind);
    painter->Create(this, RECT{}, kPainterStyle, 0);
    MovePainter(this, painter, r);
    return painter;
}

// Only the painters of the current view are made and the other pointers stay null, which is how
// later steps tell what exists. If an area cannot be split, no painter is made and
// AssignPainterData returns 0 for that view.
void GraphWnd_Spec::CreatePainters() {
    DestroyPainters();
    if (!dataBuffer)
        return;
    const RECT area = GetGraphArea();
    const int mode = GetViewMode();
    std::vector<RECT> areas;
    switch (mode) {
    case kViewAmplitude:
        ampPainter = MakePainter<CGraphSpec>(1, area);
        break;
    case kViewAmplitudePhase:
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd:
        SplitRectIntoAreas(2, area, areas, 0);
        if (areas.size() != 2)
            break;
        ampPainter = MakePainter<CGraphSpec>(1, areas[0]);
        if (mode == kViewAmplitudePhase)
            phasePainter = MakePainter<CGraphSpec>(2, areas[1]);
        else
            trendPainter = MakePainter<CGraphNStatic>(4, areas[1]);
        break;
    case kViewWaterfall:
        waterfallPainter = MakePainter<CGraphSpecWaterfall>(3, area);
        break;
    case kViewAmplitudeStacked: {
        // The stack needs one painter for each record, so the record providers are listed here
        // already, ahead of LoadGraphData. The lock covers both the listing and the use of its
        // size.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (!CollectRecordAmplitudes())
            break;
        std::vector<RECT> tiles;
        if (!SplitStackTiles(area, int(recordAmpProviders.size()), tiles))
            break;
        for (const RECT& tile : tiles)
            stackPainters.push_back(MakePainter<CGraphSpec>(1, tile));
        break;
    }
    case kViewSpectrograph:
        spectrogramPainter = MakePainter<CGraphSpectrgrph>(5, area);
        break;
    case kViewOverlay:
        overlayPainter = MakePainter<CGraphSpecLayer>(1, area);
        break;
    default:
        break;
    }
}

// Moves the existing painters without creating or deleting any, so their providers and scales stay
// bound.
void GraphWnd_Spec::PlacePainters() {
    const RECT area = GetGraphArea();
    const int mode = GetViewMode();
    switch (mode) {
    case kViewAmplitudePhase:
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd: {
        std::vector<RECT> areas;
        SplitRectIntoAreas(2, area, areas, 0);
        if (areas.size() != 2)
            break;
        MovePainter(this, ampPainter, areas[0]);
        // Phase and trend painter share the lower area because CreatePainters makes only one of
        // them for a given view; the null one is skipped.
        MovePainter(this, phasePainter, areas[1]);
        MovePainter(this, trendPainter, areas[1]);
        break;
    }
    case kViewAmplitudeStacked: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        std::vector<RECT> tiles;
        // The provider list may have changed since the painters were made. If the counts differ,
        // the painters stay where they are until they are created anew.
        if (stackPainters.size() != recordAmpProviders.size() ||
            !SplitStackTiles(area, int(stackPainters.size()), tiles))
            break;
        for (size_t i = 0; i < tiles.size(); ++i)
            MovePainter(this, stackPainters[i], tiles[i]);
        break;
    }
    // The remaining views have a single painter that fills the area, so at most one of these four
    // calls moves anything.
    default:
        MovePainter(this, ampPainter, area);
        MovePainter(this, waterfallPainter, area);
        MovePainter(this, spectrogramPainter, area);
        MovePainter(this, overlayPainter, area);
        break;
    }
    PlaceFamilyList();
}

// Returns a copy, so callers draw without holding providerLock for the stack. The pointers are
// borrowed and become invalid with the next DestroyPainters.
std::vector<IGraph*> GraphWnd_Spec::GetPainters() const {
    std::vector<IGraph*> list;
    for (IGraph* p : std::initializer_list<IGraph*>{ampPainter, phasePainter, waterfallPainter, spectrogramPainter,
                                                    trendPainter, overlayPainter})
        if (p)
            list.push_back(p);
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    for (CGraphSpec* p : stackPainters)
        if (p)
            list.push_back(p);
    return list;
}

void GraphWnd_Spec::DestroyPainters() {
    // Takes the pointer by reference so that the member itself, or the entry in the stack vector,
    // is null after the delete.
    const auto destroy = [this](auto*& painter) {
        if (!painter)
            return;
        painter->DestroyWindow();
        delete painter;
        painter = nullptr;
    };
    destroy(ampPainter);
    destroy(phasePainter);
    destroy(waterfallPainter);
    destroy(overlayPainter);
    destroy(spectrogramPainter);
    destroy(trendPainter);
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        for (CGraphSpec*& painter : stackPainters)
            destroy(painter);
        stackPainters.clear();
    }
    // Both may still refer to something that has just been deleted, so they are reset along with
    // the painters.
    activePainter = nullptr;
    clickedOverlay.Reset();
}

void GraphWnd_Spec::FocusFirstPainter() {
    // The lower painters come after the amplitude painter, so a split view puts the focus in its
    // upper half. The stack is asked only when none of the single painters exists.
    QWidget* first = ampPainter           ? static_cast<QWidget*>(ampPainter)
                     : phasePainter       ? static_cast<QWidget*>(phasePainter)
                     : trendPainter       ? static_cast<QWidget*>(trendPainter)
                     : waterfallPainter   ? static_cast<QWidget*>(waterfallPainter)
                     : overlayPainter     ? static_cast<QWidget*>(overlayPainter)
                     : spectrogramPainter ? static_cast<QWidget*>(spectrogramPainter)
                                          : nullptr;
    if (!first) {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (!stackPainters.empty())
            first = stackPainters.front();
    }
    if (first)
        first->setFocus();
}

void GraphWnd_Spec::OnSize(int, int, int) {
    if (!dataBuffer)
        return;
    // The worker may be drawing into the painters, so a running update has to end before they are
    // moved.
    WaitForPendingUpdate();
    // The bar is fitted before the painters are placed, because GetGraphArea subtracts the bar's
    // height from the room they get.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    // A new size changes neither providers nor scales, so the request is for the drawing level and
    // not for level 2 or 3.
    RequestUpdate(4);
}

// Refuses with 0 while the family list is shown. Otherwise the order matters: the worker is waited
// for, then the painters go, since they hold provider pointers, and only then are the records
// released. Only reload 1 releases records; other values rebuild the painters on the data at hand.
int GraphWnd_Spec::ReloadData(int reload, int fit) {
    if (IsFamilyListShown())
        return 0;
    WaitForPendingUpdate();
    DestroyPainters();
    if (reload == 1 && dataBuffer) {
        // The released records are freed later on another thread: nothing may point into them.
        ForgetProviders();
        dataBuffer->ReleaseRecords();
        dataBuffer->RebuildRecordVectors();
        if (dataBuffer->GetNTrendData())
            dataBuffer->GetNTrendData()->Rebuild();
    }
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    // The legend is not rebuilt here; it is made again during the overlay view's preparation or
    // when a painter asks for its overlays and finds none.
    delete legend;
    legend = nullptr;
    colors.Reset();
    CreatePainters();
    // The reload value doubles as the auto-fit flag. With fit 1 and reload 1 all scales are fitted
    // anew; with fit 1 and reload 0 the frequency, level, phase and unit scales keep their ranges,
    // and only the depth and trend scales are fitted again.
    if (fit == 1) {
        xScale.SetAutoFit(reload);
        yScale.SetAutoFit(reload);
        phaseScale.SetAutoFit(reload);
        zScale.SetAutoFit(1);
        trendScale.SetAutoFit(1);
        trendUnitScales.SetAutoFitAll(reload);
    }
    if (HasFocus())
        FocusFirstPainter();
    // Starts at the provider level, because the new painters have nothing bound yet and the
    // provider pointers may have been cleared.
    RequestUpdate(2);
    return 1;
}

void GraphWnd_Spec::RefreshPainters(bool now) {
    for (IGraph* painter : GetPainters())
        painter->RefreshNowOrLater(now);
}

// True for kViewOverlay only; kViewSpectrograph answers false.
bool GraphWnd_Spec::IsSpectrogramMode() {
    return GetViewMode() == kViewOverlay;
}

int GraphWnd_Spec::GetDepthKind() {
    const GraphView* view = GetViewParams();
    if (!view)
        return 0;
    // The view's own choice counts only from 1 to 3. A view with 2 gives 2, while one with 0 or 7
    // falls back to the global sort setting.
    return view->WaterfallAxeZ >= 1 && view->WaterfallAxeZ <= 3 ? view->WaterfallAxeZ
                                                                  : g_UserGlobalSettings.SortMeasBy;
}

void GraphWnd_Spec::OnCursorRecordKey(uint32_t) {
    if (!dataBuffer)
        return;
    {
        // The buffer is locked before each of its vectors; other code that needs both must keep
        // this order or risk a deadlock.
        std::lock_guard<std::recursive_mutex> lock(dataBuffer->GetLock());
        for (CSpecRecVector* vector : dataBuffer->GetVectors()) {
            std::lock_guard<std::recursive_mutex> vectorLock(vector->GetLock());
            if (!vector->IsLoaded())
                continue;
            // Walks a copy of the entries and marks the labels of each loaded record, not just the
            // active one, since the stacked and overlaid views show several records at once.
            for (const RecordIndexEntry& e : vector->CopyEntries()) {
                auto* record = static_cast<CRecSpec*>(e.Record);
                CProviderSpecAmplitude* provider = nullptr;
                if (record && record->GetAmplitudeProvider(provider) && provider)
                    provider->MarkLabelsDirty();
            }
        }
    }
    // Placed after the block so that the buffer and vector locks are released before the update is
    // requested.
    RequestUpdate(5);
}

// ======== Level 2: the providers ========

bool GraphWnd_Spec::CollectRecordAmplitudes() {
    // The caller must hold providerLock and have a data buffer, as the shared lists are refilled
    // in place. They are cleared first, so a failure leaves them empty and not filled with
    // pointers from the previous load.
    std::vector<CProviderSpecAmplitude*> list;
    recordAmpProviders.clear();
    companionProvidersA.clear();
    companionProvidersB.clear();
    if (!dataBuffer->ListShownAmplitudeProviders(list))
        return false;
    recordAmpProviders.assign(list.begin(), list.end());
    // Records without companion curves leave both lists empty.
    if (dataBuffer->ListShownAmplitudeBProviders(list))
        companionProvidersA.assign(list.begin(), list.end());
    if (dataBuffer->ListShownAmplitudeCProviders(list))
        companionProvidersB.assign(list.begin(), list.end());
    return true;
}

bool GraphWnd_Spec::LoadActiveAmplitude() {
    CProviderSpecAmplitude* provider = nullptr;
    // The buffer is asked before providerLock is taken, so the lock covers only the assignment. On
    // failure the previous ampProvider stays.
    if (!dataBuffer->GetShownAmplitudeProvider(0, provider))
        return false;
    // A click on the GUI thread reads it under the lock.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    ampProvider = provider;
    return true;
}

// A companion that is not found leaves its member unchanged. LoadGraphData relies on having called
// ForgetProviders first, so that an absent companion ends up null and not as that of the previous
// spectrum.
void GraphWnd_Spec::LoadActiveCompanions() {
    CProviderSpecAmplitude* b = nullptr;
    CProviderSpecAmplitude* c = nullptr;
    const bool hasB = dataBuffer->GetShownAmplitudeBProvider(0, b);
    const bool hasC = dataBuffer->GetShownAmplitudeCProvider(0, c);
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (hasB)
        companionProviderA = b;
    if (hasC)
        companionProviderB = c;
}

// Drops the pointers without deleting anything, as the window does not own the providers. All
// members are cleared under one lock, so the GUI thread never finds a half-cleared set.
void GraphWnd_Spec::ForgetProviders() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    ampProvider = nullptr;
    phaseProvider = nullptr;
    lineFlagProvider = nullptr;
    companionProviderA = nullptr;
    companionProviderB = nullptr;
    recordAmpProviders.clear();
    recordFlagProviders.clear();
    companionProvidersA.clear();
    companionProvidersB.clear();
    trendProviders.clear();
}

// A result of 0 means this level failed. Having no data counts as success with all providers
// cleared; AssignPainterData then finds no provider and marks the painters as empty.
int GraphWnd_Spec::LoadGraphData() {
    if (!dataBuffer)
        return 0;
    ForgetProviders();
    if (!HasData())
        return 1;
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudePhase: {
        if (!LoadActiveAmplitude())
            return 0;
        CProvideSpecLineFlag* flags = nullptr;
        // The flag provider is required in these views, while the phase provider below is
        // optional: a failed phase lookup just leaves the pointer null and the amplitude is still
        // shown.
        if (!dataBuffer->GetActiveFlagProvider(flags))
            return 0;
        {
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            lineFlagProvider = flags;
        }
        if (GetViewMode() == kViewAmplitudePhase) {
            CProviderSpecPhase* phase = nullptr;
            dataBuffer->GetActivePhaseProvider(phase);
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            phaseProvider = phase;
        }
        LoadActiveCompanions();
        return 1;
    }
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd: {
        if (!LoadActiveAmplitude())
            return 0;
        LoadActiveCompanions();
        // Listed aside and handed over under the lock the GUI thread reads them under.
        std::vector<INTrendProvider*> series;
        if (!dataBuffer->ListNTrendSeries(series))
            return 0;
        {
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            trendProviders = std::move(series);
        }
        CProvideSpecLineFlag* flags = nullptr;
        const bool ok = dataBuffer->GetActiveFlagProvider(flags);
        {
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            lineFlagProvider = flags;
        }
        // The series are already stored when the flag lookup fails, but the level still reports 0.
        return ok ? 1 : 0;
    }
    case kViewWaterfall:
    case kViewAmplitudeStacked:
    case kViewSpectrograph:
    case kViewOverlay: {
        // Held for the whole listing, because CollectRecordAmplitudes fills the shared lists
        // directly and a click must not see them half filled.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (!CollectRecordAmplitudes())
            return 0;
        std::vector<CProvideSpecLineFlag*> flags;
        if (!dataBuffer->ListShownFlagProviders(flags))
            return 0;
        recordFlagProviders = flags;
        return recordAmpProviders.empty() ? 0 : 1;
    }
    default:
        return 1;
    }
}

bool GraphWnd_Spec::PrepareLine(IProviderSpecLine* line) {
    // The converted lines are read once here, on the worker, and again only when the view's
    // unit, detection or axis changed or the record was rewritten.
    auto* amplitude = dynamic_cast<CProviderAmplitude*>(line);
    if (amplitude && amplitude->IsDisplayDataCurrent())
        return true;
    auto* specLine = dynamic_cast<CProvideSpecLine*>(line);
    // A null line fails both casts and gives false. A line that is not a CProvideSpecLine has
    // nothing to load and counts as ready.
    return specLine ? specLine->LoadData() : line != nullptr;
}

int GraphWnd_Spec::PrepareGraphData() {
    if (!dataBuffer)
        return 0;
    switch (GetViewMode()) {
    case kViewAmplitude:
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd: {
        // The active provider is fetched again, so the lines and labels prepared here belong to
        // the spectrum that is active now, even if it changed after the providers were loaded.
        if (!LoadActiveAmplitude())
            return 0;
        if (!ampProvider)
            return 1;
        if (!PrepareLine(ampProvider))
            return 0;
        // The labels of the label type are built with the window's cursor.
        return ampProvider->RebuildLabels(0) ? 1 : 0;
    }
    case kViewAmplitudePhase:
        if (!ampProvider)
            return 1;
        if (!PrepareLine(ampProvider))
            return 0;
        // The result is not looked at: a phase line that fails to load does not keep the amplitude
        // from being shown.
        if (phaseProvider)
            PrepareLine(phaseProvider);
        return 1;
    case kViewWaterfall:
    case kViewAmplitudeStacked:
    case kViewOverlay: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // The abort flag is tested before each record, so a newer request waits for at most one
        // line to load. A null entry makes PrepareLine return false and ends the level as well.
        for (IProviderSpecLine* line : recordAmpProviders)
            if (abortRequested.load() || !PrepareLine(line))
                return 0;
        // With one shown cell the legend is built anew on each pass. Otherwise an existing legend
        // is kept, and a missing one is built when the painter asks for its overlays.
        if (GetViewMode() == kViewOverlay && GetShownCellCount() == 1)
            RebuildLegend();
        return 1;
    }
    case kViewSpectrograph: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        for (IProviderSpecLine* line : recordAmpProviders)
            if (abortRequested.load() || !PrepareLine(line))
                return 0;
        return 1;
    }
    default:
        return 1;
    }
}

// ======== Level 3: the scales and the painters' data ========

bool GraphWnd_Spec::GetFixedAmplitudeRange(CScale& range) {
    // Each false result leaves the range untouched, so callers can go on to fit it from the data.
    // A fixed range needs the setting, a defined unit, an active cell and a top value for that
    // unit, and it starts at 0.
    if (!g_UserGlobalSettings.FixScaleYEnable || !dataBuffer)
        return false;
    const k220::PhysicalUnit unit = dataBuffer->GetRecordValueUnit();
    CDataCell* cell = GetActiveDataCell();
    double top = 0;
    if (k220::IsUnitUndefined(unit) || !cell || !GetFixedValueTop(*cell, unit, top))
        return false;
    range.SetRange(0.0, top);
    return true;
}

void GraphWnd_Spec::ApplyDecibelOrMargin(CScale& scale) {
    const int axis = dataBuffer ? dataBuffer->GetSpecAxisYType() : 1;
    // On axis type 3 the top is raised by one percent of the span and rounded up, and the bottom
    // is measured down from it. For 20 to 118 the helper gets 118.98; if it returns 120 and the
    // decibel range is 80, the scale becomes 40 to 120. The old bottom only affects the margin.
    if (axis == 3) {
        double top = 0;
        CeilToStandardNiceStep(scale.to + 0.01 * (scale.to - scale.from), top);
        scale.SetRange(top - GetAxisYDecibelRange(GetViewParams()), top);
        return;
    }
    // For data without negative values the lower limit is 0, so the margin cannot push the axis
    // below zero; with negative values there is practically no limit.
    scale.SetRangeWithMargin(scale.from >= 0 ? 0.0 : -DBL_MAX, DBL_MAX);
}

// Auto-fit works as a pending request: it is cleared once a range was found and stays set
// otherwise, so the next pass tries again. A range the user zoomed to is left alone while the flag
// is off.
void GraphWnd_Spec::FitX() {
    if (xScale.IsAutoFit() && ampProvider && ampProvider->GetXRange(xScale))
        xScale.SetAutoFit(0);
}

void GraphWnd_Spec::FitY() {
    if (!yScale.IsAutoFit())
        return;
    // A fixed range is taken as it is, without margin or decibel step.
    if (!GetFixedAmplitudeRange(yScale)) {
        // The second companion decides the range when there is one, and the amplitude line only
        // stands in for it. The reference below can raise the top but never lowers it.
        IProviderSpecLine* source = companionProviderB ? companionProviderB : ampProvider;
        if (source)
            source->GetYRange(yScale);
        float reference = 0;
        if (g_UserGlobalSettings.DispRefer && ampProvider && ampProvider->GetReferenceMaximum(reference) &&
            reference > yScale.to)
            yScale.SetRange(yScale.from, reference);
        ApplyDecibelOrMargin(yScale);
    }
    yScale.SetAutoFit(0);
}

// The caller holds providerLock. True means the scale can be used, also when no fit was asked for.
// An abort, or a union without width, gives false and leaves the auto-fit flag set for the next
// pass.
bool GraphWnd_Spec::FitXOverRecords() {
    if (!xScale.IsAutoFit())
        return true;
    CScale united;
    bool any = false;
    for (IProviderSpecLine* line : recordAmpProviders) {
        if (abortRequested.load())
            return false;
        CScale range;
        if (line && line->GetXRange(range))
            Unite(united, any, range);
    }
    if (!any || !(united.from < united.to))
        return false;
    xScale.SetRange(united.from, united.to);
    xScale.SetAutoFit(0);
    return true;
}

bool GraphWnd_Spec::FitYOverRecords(bool fixedScale, bool decibelStep) {
    if (!yScale.IsAutoFit())
        return true;
    // The spectrograph passes false for both arguments, so its level range is the plain union of
    // the records. The other record views accept a fixed range and get the margin or decibel step.
    if (fixedScale && GetFixedAmplitudeRange(yScale)) {
        yScale.SetAutoFit(0);
        return true;
    }
    CScale united;
    bool any = false;
    for (IProviderSpecLine* line : recordAmpProviders) {
        if (abortRequested.load())
            return false;
        CScale range;
        if (!line || !line->GetYRange(range))
            continue;
        float reference = 0;
        // The reference lifts the record's own range before it is united, so one high reference is
        // enough to raise the common top: 0 to 6 with reference 9 enters as 0 to 9.
        if (g_UserGlobalSettings.DispRefer && line->GetReferenceMaximum(reference) && reference > range.to)
            range.SetRange(range.from, reference);
        Unite(united, any, range);
    }
    if (!any || !(united.from < united.to)) {
        yScale.SetAutoFit(1);
        return false;
    }
    yScale.SetRange(united.from, united.to);
    if (decibelStep) {
        ApplyDecibelOrMargin(yScale);
        // The waterfall painter is given this floor separately from its scales, so it has to be
        // taken after the decibel step has set the final bottom.
        if (GetViewMode() == kViewWaterfall && dataBuffer->GetSpecAxisYType() == 3)
            waterfallFloor = yScale.from;
    }
    yScale.SetAutoFit(0);
    return true;
}

void GraphWnd_Spec::FitZ() {
    if (!zScale.IsAutoFit() || recordAmpProviders.empty())
        return;
    double first = 0, last = 0;
    // Runs from the first record's value to the last one's, not from smallest to largest, so the
    // depth axis follows the record order and may descend. If either value is missing, the fit
    // stays pending.
    if (recordAmpProviders.front()->GetZValue(first) && recordAmpProviders.back()->GetZValue(last)) {
        zScale.SetRange(first, last);
        zScale.SetAutoFit(0);
    }
}

bool GraphWnd_Spec::FitTrendUnitScales() {
    const k220::PhysicalUnit unit = dataBuffer->GetRecordValueUnit();
    // The scales are kept by unit, so changing to another unit can ask for a fit while the one for
    // the previous unit stays valid.
    if (!trendUnitScales.GetAutoFitForUnit(unit))
        return true;
    CScale united;
    bool any = false;
    for (INTrendProvider* series : trendProviders) {
        CScale range;
        if (series && series->GetYRange(range))
            Unite(united, any, range);
    }
    // Without any usable series the scale still gets a valid range of 0 to 1, and the painter is
    // told to show that it has no data.
    if (!any)
        united.SetRange(0.0, 1.0);
    united.SetRangeWithMargin(0.0, DBL_MAX);
    united.SetAutoFit(0);
    trendUnitScales.SetScaleForUnit(unit, united, false);
    if (trendPainter)
        trendPainter->SetNoData(!any);
    return any;
}

// Tells two cases of missing providers apart. If the window has no data, the painters are marked
// empty and the level succeeds with 1; if there is data but no provider, the painters stay as they
// are and 0 reports the failure.
int GraphWnd_Spec::NoProviderResult(const std::vector<IGraph*>& painters) {
    const bool none = !HasData();
    for (IGraph* painter : painters)
        if (painter && none)
            painter->SetNoData(true);
    return none ? 1 : 0;
}

void GraphWnd_Spec::BindAmplitudePainter(CGraphSpec* painter, IProviderSpecLine* line, IProviderSpecLine* a,
                                         IProviderSpecLine* b, CProvideSpecLineFlag* flags) {
    painter->SetAbortFlag(&abortRequested);
    painter->SetNoData(false);
    {
        // The painter's own lock covers all four assignments, so a reader under that lock never
        // finds the line of one record with the companions of another.
        std::lock_guard<QRecursiveMutex> guard(painter->GetProviderLock());
        painter->SetLineProvider(line);
        painter->SetEnvelopeProviderA(a);
        painter->SetEnvelopeProviderB(b);
        painter->SetFlagProvider(flags);
    }
    // Scales and cursor are handed over by address. All painters bound this way share the window's
    // ranges, so a zoom applies to the whole stack, and the window's members must outlive the
    // painters.
    painter->SetPainterScales(&xScale, &yScale);
    painter->SetGraphView(GetViewParams());
    painter->SetCursor(&cursor);
}

// The views of a single spectrum leave the switch by break and reach the marked-line zoom at the
// end. The views of several records return from inside their case and skip it.
int GraphWnd_Spec::AssignPainterData() {
    if (!dataBuffer)
        return 0;
    const int mode = GetViewMode();
    switch (mode) {
    case kViewAmplitude: {
        if (!ampPainter)
            return 0;
        if (!ampProvider)
            return NoProviderResult({ampPainter});
        FitX();
        // With the family list shown the span is doubled, so the curve fills the lower half: 0 to
        // 10 becomes 0 to 20. The auto-fit flag stays set, so this is worked out again from the
        // data on each pass and does not double an already doubled range.
        if (yScale.IsAutoFit() && IsFamilyListShown()) {
            IProviderSpecLine* source = companionProviderB ? companionProviderB : ampProvider;
            source->GetYRange(yScale);
            yScale.SetRange(yScale.from, yScale.from + 2 * (yScale.to - yScale.from));
        } else {
            FitY();
        }
        BindAmplitudePainter(ampPainter, ampProvider, companionProviderA, companionProviderB, lineFlagProvider);
        break;
    }
    case kViewAmplitudePhase: {
        if (!ampPainter || !phasePainter)
            return 0;
        if (!ampProvider)
            return NoProviderResult({ampPainter, phasePainter});
        phasePainter->SetNoData(!phaseProvider);
        FitX();
        FitY();
        BindAmplitudePainter(ampPainter, ampProvider, companionProviderA, companionProviderB, lineFlagProvider);
        // Fitted once and then kept, like the frequency scale; the flag stays set if the phase has
        // no range yet.
        if (phaseScale.IsAutoFit() && phaseProvider && phaseProvider->GetYRange(phaseScale))
            phaseScale.SetAutoFit(0);
        phasePainter->SetAbortFlag(&abortRequested);
        {
            std::lock_guard<QRecursiveMutex> guard(phasePainter->GetProviderLock());
            phasePainter->SetLineProvider(phaseProvider);
        }
        phasePainter->SetPainterScales(&xScale, &phaseScale);
        phasePainter->SetGraphView(GetViewParams());
        phasePainter->SetCursor(&cursor);
        if (phaseProvider)
            phasePainter->SetNoData(false);
        break;
    }
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd:
        if (!ampPainter || !trendPainter)
            return 0;
        // Both halves need their data: a spectrum without series is handled like a missing
        // spectrum.
        if (!ampProvider || trendProviders.empty())
            return NoProviderResult({ampPainter, trendPainter});
        AssignTrendView(mode);
        break;
    case kViewWaterfall: {
        if (!waterfallPainter)
            return 0;
        // Stays locked to the end of the case, because the fitting helpers walk the record list
        // without locking it themselves.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (recordAmpProviders.empty())
            return NoProviderResult({waterfallPainter});
        if (!FitXOverRecords() || !FitYOverRecords(true, true))
            return 0;
        FitZ();
        waterfallPainter->SetAbortFlag(&abortRequested);
        waterfallPainter->SetNoData(false);
        waterfallPainter->SetLineProviders(recordAmpProviders);
        waterfallPainter->SetFlagProviders(
            std::vector<IProviderFlag*>(recordFlagProviders.begin(), recordFlagProviders.end()));
        waterfallPainter->SetScales(&xScale, &yScale, &zScale);
        waterfallPainter->SetDecibelFloor(waterfallFloor);
        waterfallPainter->SetGraphView(GetViewParams());
        waterfallPainter->SetCursor(&cursor);
        return 1;
    }
    case kViewAmplitudeStacked: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (stackPainters.empty())
            return 0;
        if (recordAmpProviders.empty())
            return NoProviderResult(std::vector<IGraph*>(stackPainters.begin(), stackPainters.end()));
        // The painters were counted when CreatePainters ran. If the record list has changed size
        // since then, painter and record no longer pair by index, so the level stops here.
        if (stackPainters.size() != recordAmpProviders.size())
            return 0;
        if (!FitXOverRecords() || !FitYOverRecords(true, true))
            return 0;
        FitZ();
        // Flags are paired by index only when there is one for each painter; otherwise all
        // painters get none, so no flag lands on the wrong spectrum.
        const bool withFlags = recordFlagProviders.size() == stackPainters.size();
        for (size_t i = 0; i < stackPainters.size(); ++i) {
            // Companion lists may be shorter than the stack. With three painters and two entries
            // in the first list, the third painter gets no companion, and a second companion is
            // used only together with a first.
            const bool companions = i < companionProvidersA.size();
            BindAmplitudePainter(stackPainters[i], recordAmpProviders[i],
                                 companions ? companionProvidersA[i] : nullptr,
                                 companions && i < companionProvidersB.size() ? companionProvidersB[i] : nullptr,
                                 withFlags ? recordFlagProviders[i] : nullptr);
        }
        return 1;
    }
    case kViewSpectrograph: {
        if (!spectrogramPainter)
            return 0;
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (recordAmpProviders.empty())
            return NoProviderResult({spectrogramPainter});
        if (!FitXOverRecords() || !FitYOverRecords(false, false))
            return 0;
        FitZ();
        spectrogramPainter->SetAbortFlag(&abortRequested);
        spectrogramPainter->SetNoData(false);
        spectrogramPainter->SetLineProviders(recordAmpProviders);
        // The order differs from the waterfall's: depth takes the second place and the level scale
        // the third.
        spectrogramPainter->SetScales(&xScale, &zScale, &yScale);
        spectrogramPainter->SetGraphView(GetViewParams());
        spectrogramPainter->SetCursor(&cursor);
        return 1;
    }
    case kViewOverlay: {
        if (!overlayPainter)
            return 0;
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (recordAmpProviders.empty())
            return NoProviderResult({overlayPainter});
        if (!FitXOverRecords() || !FitYOverRecords(true, true))
            return 0;
        overlayPainter->SetAbortFlag(&abortRequested);
        overlayPainter->SetNoData(false);
        overlayPainter->SetLineProviders(recordAmpProviders);
        overlayPainter->SetFlagProviders(
            std::vector<IProviderFlag*>(recordFlagProviders.begin(), recordFlagProviders.end()));
        overlayPainter->SetPainterScales(&xScale, &yScale);
        overlayPainter->SetGraphView(GetViewParams());
        overlayPainter->SetCursor(&cursor);
        return 1;
    }
    default:
        return 1;
    }
    // Runs after the painters are bound and replaces the ranges fitted above. The painters see the
    // change because they hold pointers to these scales.
    if (dataBuffer->GetLabelDisplayMode() == 8)
        ZoomToMarkedLines(1);
    return 1;
}

void GraphWnd_Spec::AssignTrendView(int mode) {
    trendPainter->SetAbortFlag(&abortRequested);
    trendPainter->m_HideMarkers = g_UserGlobalSettings.HideMeasSign;
    FitX();
    FitY();
    BindAmplitudePainter(ampPainter, ampProvider, companionProviderA, companionProviderB, lineFlagProvider);
    trendPainter->SetNoData(false);
    if (trendScale.IsAutoFit()) {
        // Stays 0 unless the fit below succeeds, so trendScaleMode names a view only while
        // trendScale holds a range fitted for it.
        trendScaleMode = 0;
        CScale united;
        bool any = false;
        bool failed = false;
        for (INTrendProvider* series : trendProviders) {
            CScale range;
            // One series without a range, or an abort, gives up the whole fit. The scale then
            // becomes 0 to 1 with no data shown, and auto-fit stays on so that the next pass tries
            // again.
            if (abortRequested.load() || !series || !series->GetXRange(range)) {
                failed = true;
                break;
            }
            Unite(united, any, range);
        }
        if (!failed && any) {
            trendScale.SetRange(united.from, united.to);
            trendScale.SetAutoFit(0);
            trendScaleMode = mode;
            FitTrendUnitScales();
        } else {
            trendScale.SetRange(0.0, 1.0);
            trendPainter->SetNoData(true);
        }
    } else {
        // Even with the time range kept, the value scale of the current unit may still be waiting
        // for its fit.
        FitTrendUnitScales();
    }
    // The painter keeps its series between passes, so without clearing them each pass would add
    // the same ones again.
    trendPainter->ClearProviders();
    for (INTrendProvider* series : trendProviders)
        trendPainter->AddProvider(series);
    trendPainter->SetScales(&trendScale, &trendUnitScales, nullptr);
    trendPainter->SetGraphView(GetViewParams());
    trendPainter->SetCursor(&trendCursor);
    // The trend cursor stands at the active spectrum.
    if (ampProvider && ampProvider->IsActiveRecord()) {
        trendCursor.SetMode(1);
        CRecSpec* record = dataBuffer->GetActiveRecord();
        for (INTrendProvider* series : trendProviders) {
            if (!series || !record)
                continue;
            NTrendPoint point{};
            int index = -1;
            // The position is the point's x in the plain trend view and its z in the other one.
            // Only the first non-null series is asked, and if it has no point for the record's
            // time the cursor stays where it was.
            if (series->FindPointByTime(record->GetTime(), point, index))
                trendCursor.SetPosition(mode == kViewAmplitudeTrend ? point.x : point.z, false);
            break;
        }
    }
}

// Turning it off sets axis type 1 and asks for fresh fits. Turning it on sets the decibel axis and
// stops auto-fit first, so the early returns below leave the present ranges in place.
void GraphWnd_Spec::ZoomToMarkedLines(int on) {
    GraphView* view = GetViewParams();
    if (!view)
        return;
    if (!on) {
        view->SpecAxeTypeY = 1;
        xScale.SetAutoFit(1);
        yScale.SetAutoFit(1);
        return;
    }
    view->SpecAxeTypeY = 3;
    xScale.SetAutoFit(0);
    yScale.SetAutoFit(0);
    auto* provider = dynamic_cast<CProviderAmplitude*>(ampProvider);
    // If the active painter shows an amplitude line of its own, its marks are used and not those
    // of ampProvider, so in a split view the zoom follows the painter in use.
    if (auto* painter = dynamic_cast<CGraphSpec*>(activePainter))
        if (auto* used = dynamic_cast<CProviderAmplitude*>(painter->GetLineProvider()))
            provider = used;
    if (!provider || !provider->RebuildLabels(0))
        return;
    std::vector<CMovableLabel*>* labels = provider->GetLabelList();
    if (!labels)
        return;
    std::vector<std::pair<double, double>> marks; // (frequency, level)
    for (CMovableLabel* label : *labels)
        if (label && label->m_LabelType == 8)
            marks.push_back({label->m_LinkX, label->m_LinkY});
    // Only one mark, or a centre with a neighbour on each side, can be zoomed to; any other number
    // leaves the ranges alone.
    if (marks.size() != 3 && marks.size() != 1)
        return;
    const double range = GetAxisYDecibelRange(view);
    if (marks.size() == 3) {
        const double a = marks[0].first;
        const double b = marks[2].first;
        // Leaves one and a half times the distance of the outer marks free on each side. Marks at
        // 45, 50 and 55 give d = 15 and a range of 30 to 70, cut to what the record covers. Outer
        // marks that coincide or descend skip the step.
        const double d = 1.5 * (b - a);
        if (d > 0 && !IsElectricLineSkipped()) {
            CScale full;
            if (provider->GetXRange(full))
                xScale.SetRange(std::max(full.from, a - d), std::min(full.to, b + d));
        }
    }
    // The integer division picks index 1 of three marks and index 0 of a single one. With a middle
    // level of 90 and a decibel range of 60 the axis starts at 30, and it ends 10 above the
    // displayed maximum.
    const double middle = marks[marks.size() / 2].second;
    yScale.SetRange(middle - range, provider->GetDisplayMaximum() + 10.0);
}

bool GraphWnd_Spec::IsElectricLineSkipped() {
    if (!dataBuffer || dataBuffer->GetLabelDisplayMode() != 8)
        return false;
    CDataCell* cell = GetActiveDataCell();
    const CBranch* machine = cell ? cell->GetMachine() : nullptr;
    // A missing cell or machine gives false, so the frequency zoom is left out only when a machine
    // is found and its value is exactly -1.
    return machine && machine->GetElMFlHz() == -1;
}

// ======== Levels 4 to 6 ========

int GraphWnd_Spec::DrawPainters() {
    // Stops at the first painter that does not finish its content, leaving the later ones undrawn,
    // and reports 0 so that the caller can tell a broken-off drawing from a complete one.
    for (IGraph* painter : GetPainters())
        if (!painter->DrawContent())
            return 0;
    return 1;
}

void GraphWnd_Spec::DrawPainterOverlays() {
    // Redraws only the overlays, so a moved cursor or a changed label does not need the curves
    // drawn again.
    for (IGraph* painter : GetPainters())
        painter->RedrawOverlays();
}

void GraphWnd_Spec::DrawExtras() {
    // The waterfall is the only painter here with a final pass; in the other views the pointer is
    // null and nothing happens.
    if (waterfallPainter)
        waterfallPainter->RedrawFinalPass();
}
