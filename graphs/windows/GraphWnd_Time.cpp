/*
 * Shows time signals in seven views: a single or stacked time pane, a waterfall, a circular plot,
 * or a time pane paired with a spectrum, a trend or a circular plot. The buffer supplies the
 * providers; an update lists them, rebuilds their labels, binds them to the painters with the
 * window's scales and draws. Painters and providers are paired by index, so the pane order set at
 * creation must match the buffer's order. providerLock guards the provider list between the worker
 * and the GUI thread. A scale is recomputed while its auto-fit flag is set, so resetting one means
 * setting that flag.
 */
#include "graphs/windows/GraphWnd_Time.h"

#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/SpecCalc.h"
#include "graphs/data/TimeCircular.h"
#include "graphs/data/TimeLine.h"
#include "graphs/data/TimeOverallTrend.h"
#include "graphs/labels/MachLblDlg_Time.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/painters/GraphTimeWaterfall.h"
#include "graphs/windows/FixedValueRange.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// The pane the worker is drawing: the time painters ask for their line's overlays without
// naming their line.
thread_local IGraph* t_DrawingPainter = nullptr;

// Marks a pane as the one being drawn for the length of a scope. The destructor sets null instead
// of the earlier value, so two scopes must not be nested. The variable exists per thread: while
// the worker draws, the GUI thread still sees null.
class DrawingPainter {
public:
    explicit DrawingPainter(IGraph* painter) { t_DrawingPainter = painter; }
    ~DrawingPainter() { t_DrawingPainter = nullptr; }
};

// A provider of the list as a time line; null for the other kinds.
IProviderTimeLine* AsTimeLine(IDataProvider* provider) {
    return dynamic_cast<IProviderTimeLine*>(provider);
}

} // namespace

// ======== The trend pane's cursor ========

double CCursorDynStatic::GetPosition() const {
    // The cursor keeps no position of its own and asks the window. A missing window and a missing
    // value both give 0.0, so the caller cannot tell them from a true zero.
    double time = 0.0;
    if (!m_pWindow || !m_pWindow->GetCursorValue(&time))
        return 0.0;
    return time;
}

// Hands the position to the window, which decides what it selects. The result tells only whether
// there was a window, not whether the position changed.
bool CCursorDynStatic::SetPosition(double x, bool notify) {
    (void)notify;
    if (!m_pWindow)
        return false;
    m_pWindow->SetCursorValue(x);
    return true;
}

// ======== Construction ========

GraphWnd_Time::GraphWnd_Time(GraphParams* graphParams, I_Db* database)
    : CTimeFamilyWnd(graphParams, database) {
    // The 0 to 1 ranges are placeholders that keep the axes from being empty. Auto-fit is on, so
    // AssignPainterData replaces them once the data gives a range.
    for (CScale* scale :
         {&amplitudeScale, &timeScale, &recordScale, &spectrumAmplitudeScale, &frequencyScale, &trendScale}) {
        scale->SetRange(0.0, 1.0);
        scale->SetAutoFit(1);
    }
    // Circular plots run to both sides of the centre, so their placeholder range is symmetric.
    for (CScale* scale : {&circularScaleX, &circularScaleY}) {
        scale->SetRange(-1.0, 1.0);
        scale->SetAutoFit(1);
    }
    trendUnitScales.SetAutoFitAll(1);
    trendCursor.SetWindow(this);
    cursorBar = std::make_unique<CCursorbar>();
}

GraphWnd_Time::~GraphWnd_Time() {
    // The worker reads the buffer and the painters: it ends before they go.
    EndWorker();
    DestroyPainters();
    // The painters are bound to providers that come from the buffer, so they are destroyed before
    // it.
    DeleteDataBuffer();
    // The cursors are members and live on until after this body. Their links to the window are cut
    // while the window's own members still exist.
    timeCursor.SetOwner(nullptr);
    spectrumCursor.SetOwner(nullptr);
    trendCursor.SetOwner(nullptr);
    circularCursor.SetOwner(nullptr);
    trendCursor.SetWindow(nullptr);
}

int GraphWnd_Time::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    SetWindowText(QString());
    timeCursor.SetOwner(this);
    spectrumCursor.SetOwner(this);
    trendCursor.SetOwner(this);
    trendCursor.SetMode(1);
    circularCursor.SetOwner(this);
    // This comes before the label window is considered, so a graph without data already stands in
    // view 1 by then.
    ValidateViewMode();
    if (buffer && buffer->GetDisplayLabelMode() == kMachineLabels)
        OpenMachineLabels();
    return result;
}

void GraphWnd_Time::OnDestroy() {
    // The stored "DisplayLabel" stays, so that the window opens again with the graph.
    if (machineLabelDlg) {
        machineLabelDlg->DestroyWindow();
        delete machineLabelDlg;
        machineLabelDlg = nullptr;
        // The cursor mode is reset only when the label window was open; otherwise the window
        // closes with its mode unchanged.
        ApplyCursorMode(0);
    }
    IGraphWnd::OnDestroy();
}

// ======== Buffer ========

void* GraphWnd_Time::CreateDataBuffer() {
    // A second call returns the existing buffer, so callers may ask for it without checking first.
    if (buffer)
        return buffer;
    // The buffer receives the addresses of the abort flag and the time cursor, both members of
    // this window, so it must not outlive the window. A failed allocation gives null instead of an
    // exception.
    buffer = new (std::nothrow) CBuffer_Time(db, params, &abortRequested, &timeCursor, this);
    if (!buffer)
        return nullptr;
    // The buffer makes, fills and resets its record providers through these callbacks, so the
    // concrete provider types are chosen here.
    TimeRecordProviderFactories factories;
    factories.NewTimeLine = [](CRecTime* record) -> IProviderTimeLine* { return new CTimeRecLine(record); };
    factories.NewCircular = NewTimeRecCircular;
    factories.SetCircularSamples = SetTimeCircularSamples;
    factories.ResetSpectrum = ResetTimeLineSpectrum;
    buffer->SetProviderFactories(std::move(factories));
    CBuffer_Time* const owner = buffer;
    // Both lambdas hold the plain buffer pointer, which is valid only as long as the buffer lives.
    // The inner one asks for the correlation mode on each call, so the trend provider sees a later
    // change of mode.
    buffer->SetOverallTrendFactory([owner](CBuffer_Time*) -> INTrendProvider* {
        return new CTimeTOTTrendProvider(owner, [owner] { return int32_t(owner->GetCorrelationMode()); });
    });
    return buffer;
}

void GraphWnd_Time::DeleteDataBuffer() {
    // The trend provider was obtained from the buffer, so the pointer is dropped before the buffer
    // is deleted.
    trendProvider = nullptr;
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Time::HasData() const {
    return buffer && buffer->TestCellFlag();
}

bool GraphWnd_Time::CanUseRecordCommands() const {
    return GetView() != 4;
}

// Mode 0 means no cursor. Values above 10 do not count as a cursor either.
bool GraphWnd_Time::HasCursor() const {
    return timeCursor.GetMode() >= 1 && timeCursor.GetMode() <= 10;
}

int GraphWnd_Time::IsInteractiveView() {
    return buffer && screenOutput && GetView() == 3 ? 1 : 0;
}

int GraphWnd_Time::UpdateCursorBar() {
    if (cursorBar && cursorBar->Exists())
        cursorBar->UpdateItems();
    return 1;
}

int GraphWnd_Time::WriteGraphParams() {
    // Returns 1 when there is no data and so nothing to store. The view is written only for a
    // graph with exactly one vector; with two or more the result is 0 and no cell is touched.
    if (!HasData())
        return 1;
    if (buffer->GetVectorCount() != 1)
        return 0;
    CDataCellDynamic* cell = buffer->GetVectors().front()->GetCell();
    GraphView* view = GetViewParams();
    GraphView* stored = cell ? cell->GetGraphView() : nullptr;
    if (!view || !stored)
        return 0;
    view->CopyTo(stored);
    return cell->SaveGraphView() ? 1 : 0;
}

// ======== Views ========

void GraphWnd_Time::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    // The second value is the view number that the switches in this class use. It does not follow
    // the menu order (stacked is 3 but stands second), so the entries can be moved but not
    // renumbered.
    items.clear();
    items.push_back({g_strGraphViewType.Amplitude, 1, ID_VIEW_AMPLITUDE, 29});
    items.push_back({g_strGraphViewType.AmplitudeStacked, 3, ID_VIEW_STACKED, 29});
    items.push_back({g_strGraphViewType.AmplitudeSpectrum, 2, ID_VIEW_AMPLITUDE_SPECTRUM, 29});
    items.push_back({g_strGraphViewType.AmplitudeTrend, 6, ID_VIEW_AMPLITUDE_TREND, 29});
    items.push_back({g_strGraphViewType.Waterfall, 4, ID_VIEW_WATERFALL, 29});
    items.push_back({g_strGraphViewType.Circular, 5, ID_VIEW_CIRCULAR, 29});
    items.push_back({g_strGraphViewType.AmplitudeCircular, 7, ID_VIEW_AMPLITUDE_CIRCULAR, 29});
}

int GraphWnd_Time::ValidateViewMode() {
    // A graph without data falls back to view 1, which needs just one pane and treats an empty
    // provider list as a successful load.
    if (buffer && !HasData())
        buffer->SetViewType(1);
    return 1;
}

void GraphWnd_Time::ResetAllScales() {
    // Only the flags are set. The ranges stay as they are until the next AssignPainterData
    // computes new ones.
    for (CScale* scale :
         {&amplitudeScale, &timeScale, &spectrumAmplitudeScale, &frequencyScale, &recordScale, &trendScale})
        scale->SetAutoFit(1);
    trendUnitScales.SetAutoFitAll(1);
}

void GraphWnd_Time::ResetValueScales() {
    // The time and frequency axes are left out, so a zoom along them survives a change of the
    // value axes.
    amplitudeScale.SetAutoFit(1);
    spectrumAmplitudeScale.SetAutoFit(1);
}

void GraphWnd_Time::SetDisplayMode(int mode) {
    if (!buffer || mode == GetView())
        return;
    // The worker reads the view number while it binds and draws, so its update ends before the
    // number changes.
    FinishPendingUpdate();
    buffer->SetViewType(mode);
    if (!ShowCursorBar(timeCursor.GetMode() != 0))
        return;
    CreatePainters();
    RefreshPainters(true);
    // With a fixed scale type the value axes keep their ranges across views. Otherwise they are
    // fitted again, and the spectrum view also fits its frequency axis.
    if (!IsFixedScaleType()) {
        ResetValueScales();
        if (GetView() == 2)
            frequencyScale.SetAutoFit(1);
    }
    TryRequestUpdate(2);
    // The focus goes to the first pane of the new view so that keys keep working. The waterfall is
    // not in the painter list and needs its own branch.
    if (!painters.empty())
        painters.front()->setFocus();
    else if (waterfallPainter)
        waterfallPainter->setFocus();
    else if (trendPainter)
        trendPainter->setFocus();
}

int GraphWnd_Time::ReloadData(int reloadBuffer, int resetView) {
    FinishPendingUpdate();
    // The panes hold pointers to providers that the buffer is about to release, so they go first
    // and are created again after the records.
    DestroyPainters();
    if (reloadBuffer && buffer) {
        // Cleared before DeleteOverallTrendProvider, since the pointer would refer to a deleted
        // object until the next load.
        trendProvider = nullptr;
        buffer->ReleaseRecordVectors();
        buffer->CreateTimeRecordVectors();
        buffer->DeleteOverallTrendProvider();
    }
    if (cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (resetView)
        ResetAllScales();
    if (HasFocus() && !painters.empty())
        painters.front()->setFocus();
    TryRequestUpdate(2);
    return 1;
}

// ======== Painters and layout ========

void GraphWnd_Time::CreatePainters() {
    // Builds the panes for the current view from nothing. The order in which they enter the list
    // matters, because painters[i] is later bound to providers[i]. The lock is held throughout, so
    // no other thread sees a half-filled list through it.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    DestroyPainters();
    if (!buffer)
        return;
    const RECT rect = GetPaintersRect();
    const int view = GetView();
    std::vector<RECT> areas;
    switch (view) {
    case 1: {
        auto* painter = new CGraphTime(this, kTimePainter);
        CreatePane(painter, rect);
        painters.push_back(painter);
        break;
    }
    case 2:
    case 6:
    case 7: {
        // Views 2, 6 and 7 share a time pane in the first area and differ in the second. If the
        // split does not give two areas, no pane is created.
        SplitRectIntoAreas(2, rect, areas, 1);
        if (areas.size() != 2)
            break;
        auto* upper = new CGraphTime(this, kTimePainter);
        CreatePane(upper, areas[0]);
        painters.push_back(upper);
        if (view == 2) {
            auto* spectrum = new CGraphSpec(this, kSpectrumPainter);
            CreatePane(spectrum, areas[1]);
            painters.push_back(spectrum);
        } else if (view == 6) {
            // The trend pane is kept out of the painter list because its provider is not in the
            // provider list either. Adding it would break the pairing by index.
            trendPainter = new CGraphNStatic(this, kTrendPainter);
            CreatePane(trendPainter, areas[1]);
            trendPainter->SetCursor(&trendCursor);
        } else {
            auto* polar = new CGraphPolar(this, kCircularPainter);
            CreatePane(polar, areas[1]);
            polar->SetGraphView(GetViewParams());
            polar->SetCursor(&circularCursor);
            painters.push_back(polar);
        }
        break;
    }
    case 3: {
        // The stacked view needs one pane per provider, so the list is fetched here instead of
        // waiting for the next load. With five providers the grid has to return five areas,
        // otherwise the view stays empty.
        if (!buffer->ListShownProviders(providers) || GetStackedGraphWidth() <= 0)
            break;
        SplitRectIntoGrid(g_UserGlobalSettings.StackedGraphColumnCnt, int(providers.size()), rect, areas);
        if (areas.size() != providers.size())
            break;
        for (const RECT& area : areas) {
            auto* painter = new CGraphTime(this, kTimePainter);
            CreatePane(painter, area);
            painters.push_back(painter);
        }
        break;
    }
    case 4:
        // One pane draws all lines, so it has its own member and the painter list stays empty in
        // this view.
        waterfallPainter = new CGraphTimeWaterfall(this, kWaterfallPainter);
        CreatePane(waterfallPainter, rect);
        waterfallPainter->SetGraphView(GetViewParams());
        break;
    case 5: {
        auto* polar = new CGraphPolar(this, kCircularPainter);
        CreatePane(polar, rect);
        polar->SetGraphView(GetViewParams());
        polar->SetCursor(&circularCursor);
        painters.push_back(polar);
        break;
    }
    default:
        break;
    }
}

void GraphWnd_Time::PlacePainters() {
    // Moves the existing panes to where CreatePainters would put them. When the counts do not
    // match the view, for example before the first load, the panes of a split view keep their
    // places.
    const RECT rect = GetPaintersRect();
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    std::vector<RECT> areas;
    switch (GetView()) {
    case 2:
    case 7:
        if (providers.size() == 2 && painters.size() == 2) {
            SplitRectIntoAreas(2, rect, areas, 1);
            if (areas.size() == 2) {
                MovePane(painters[0], areas[0]);
                MovePane(painters[1], areas[1]);
            }
        }
        break;
    case 3:
        if (painters.size() == providers.size() && !painters.empty()) {
            SplitRectIntoGrid(g_UserGlobalSettings.StackedGraphColumnCnt, int(painters.size()), rect, areas);
            for (size_t i = 0; i < areas.size() && i < painters.size(); ++i)
                MovePane(painters[i], areas[i]);
        }
        break;
    case 4:
        MovePane(waterfallPainter, rect);
        break;
    case 6:
        if (providers.size() == 1 && painters.size() == 1 && trendProvider) {
            SplitRectIntoAreas(2, rect, areas, 1);
            if (areas.size() == 2) {
                MovePane(painters[0], areas[0]);
                MovePane(trendPainter, areas[1]);
            }
        }
        break;
    default:
        if (!painters.empty())
            MovePane(painters.front(), rect);
        break;
    }
}

void GraphWnd_Time::DestroyPainters() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // The loop takes each pointer by reference, so DestroyPane works on the list entry itself and
    // not on a copy.
    for (IGraph*& painter : painters)
        DestroyPane(painter);
    painters.clear();
    DestroyPane(waterfallPainter);
    DestroyPane(trendPainter);
}

std::vector<IGraph*> GraphWnd_Time::AllPainters() const {
    // The two extra panes are appended even when they are null, so callers have to test each
    // entry.
    std::vector<IGraph*> all = painters;
    all.push_back(waterfallPainter);
    all.push_back(trendPainter);
    return all;
}

IGraph* GraphWnd_Time::GetActivePainter() {
    if (GetView() == 4)
        return waterfallPainter;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // The index is only meaningful when both lists have the same length. Between a change of view
    // and the next load they may differ, and then there is no active painter.
    if (painters.size() != providers.size())
        return nullptr;
    for (size_t i = 0; i < providers.size(); ++i) {
        IDataProvider* provider = providers[i];
        if (!provider)
            continue;
        // Time and spectrum lines have to belong to the active record. A circular provider counts
        // as soon as it is found, since it is not asked for a record.
        if (IProviderTimeLine* line = AsTimeLine(provider)) {
            if (line->IsActiveRecord())
                return painters[i];
        } else if (dynamic_cast<IProviderPolar*>(provider)) {
            return painters[i];
        } else if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(provider)) {
            if (spectrum->IsActiveRecord())
                return painters[i];
        }
    }
    return nullptr;
}

IProviderTimeLine* GraphWnd_Time::GetActiveTimeLine() {
    // Prefers the line of the active record and otherwise takes the first time line, so the result
    // is null only when the list has no time line at all.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    IProviderTimeLine* first = nullptr;
    for (IDataProvider* provider : providers)
        if (IProviderTimeLine* line = AsTimeLine(provider)) {
            if (line->IsActiveRecord())
                return line;
            if (!first)
                first = line;
        }
    return first;
}

IProviderTimeLine* GraphWnd_Time::GetPainterTimeLine(IGraph* painter) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // A pane that shows a spectrum or a circular plot gives null, because its provider is not a
    // time line. The waterfall has many lines and answers with the active one.
    for (size_t i = 0; i < painters.size() && i < providers.size(); ++i)
        if (painters[i] == painter)
            return AsTimeLine(providers[i]);
    if (painter && painter == waterfallPainter)
        return GetActiveTimeLine();
    return nullptr;
}

IProviderSpecLine* GraphWnd_Time::GetSpectrumLine() {
    // The view is tested first, so a provider left in the list from another view is not returned
    // after a switch.
    if (GetView() != 2)
        return nullptr;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    for (IDataProvider* provider : providers)
        if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(provider))
            return spectrum;
    return nullptr;
}

IProviderPolar* GraphWnd_Time::GetCircularProvider() {
    const int view = GetView();
    if (view != 5 && view != 7)
        return nullptr;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    for (IDataProvider* provider : providers)
        if (auto* circular = dynamic_cast<IProviderPolar*>(provider))
            return circular;
    return nullptr;
}

int GraphWnd_Time::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    // The result is 1 only when the provider has a label list. The trend pane returns 0 although
    // its cursor was added, so callers must look at the list and not only at the result.
    list.clear();
    if (!provider)
        return 0;
    const int view = GetView();
    // The trend provider is known by another interface, so it is cast before the addresses are
    // compared. If it is null the cast gives null, which cannot match because a null provider has
    // already returned.
    if (view == 6 && provider == dynamic_cast<IDataProvider*>(trendProvider)) {
        list.push_back(&trendCursor);
        return 0;
    }
    if (view != 1 && view != 2 && view != 3 && view != 6 && view != 7)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // Compares addresses only. A provider that has left the list is turned away before anything is
    // called on it.
    if (std::find(providers.begin(), providers.end(), provider) == providers.end())
        return 0;
    std::vector<CMovableLabel*>* labels = nullptr;
    if (IProviderTimeLine* line = AsTimeLine(provider))
        labels = line->GetLabelList();
    else if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(provider))
        labels = spectrum->GetLabelList();
    if (!labels)
        return 0;
    for (CMovableLabel* label : *labels)
        list.push_back(label);
    return 1;
}

// Finds the pane in three steps: the one this thread is drawing, then the first one under the
// mouse or with the focus, then the active time line. The movables of that provider are then
// listed.
int GraphWnd_Time::CollectLineMovables(std::vector<IMovable*>& list) {
    list.clear();
    // The pane being drawn, else the one under the mouse or with the focus.
    IGraph* painter = t_DrawingPainter;
    for (size_t i = 0; !painter && i < painters.size(); ++i)
        if (painters[i] && (painters[i]->underMouse() || painters[i]->hasFocus()))
            painter = painters[i];
    IDataProvider* provider = nullptr;
    {
        // The lock is needed only for the lookup by index. The calls that follow take it again
        // themselves, which would also work while it is held because the mutex is recursive.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        for (size_t i = 0; i < painters.size() && i < providers.size(); ++i)
            if (painters[i] == painter)
                provider = providers[i];
    }
    if (!provider)
        provider = GetActiveTimeLine();
    return GetMovablesForPainter(provider, list);
}

// ======== Update levels ========

int GraphWnd_Time::LoadGraphData() {
    // Fills the provider list for the current view. Without data the list stays empty and the
    // result is still 1, so that the binding step can mark the panes as having no data.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    providers.clear();
    if (!buffer || !HasData())
        return 1;
    // What counts as success depends on the view. View 1 accepts an empty list, views 4 and 5 need
    // the buffer's consent, view 6 needs a line or a trend, and the others need at least one
    // provider.
    const bool filled = buffer->ListShownProviders(providers);
    switch (GetView()) {
    case 1:
        return 1;
    case 4:
    case 5:
        return filled ? 1 : 0;
    case 6: {
        INTrendProvider* trend = nullptr;
        const bool gotTrend = buffer->GetOverallTrendProvider(trend) && trend;
        // Replaced on each load of this view, so that a provider from an earlier load is not kept.
        trendProvider = trend;
        return filled || gotTrend ? 1 : 0;
    }
    default:
        return !providers.empty() ? 1 : 0;
    }
}

int GraphWnd_Time::PrepareGraphData() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const int view = GetView();
    for (IDataProvider* provider : providers) {
        if (IProviderTimeLine* line = AsTimeLine(provider)) {
            line->RebuildLabels();
            // These views draw one time line, the first in the list, so labels for further lines
            // would be built in vain.
            if (view == 1 || view == 6)
                break;
        } else if (auto* spectrum = dynamic_cast<IProviderSpecLine*>(provider)) {
            if (view == 2 || view == 3 || view == 7)
                spectrum->RebuildLabels(0);
        }
    }
    return 1;
}

bool GraphWnd_Time::ApplyFixedValueRange(CScale& scale) {
    // Returns false without touching the scale when no fixed axis applies, so callers can go on to
    // fit the range to the data.
    if (!buffer || !g_UserGlobalSettings.FixScaleYEnable)
        return false;
    CDataCell* cell = GetActiveDataCell();
    CRecTime* record = buffer->GetActiveRecord();
    if (!cell || !record)
        return false;
    // The axis is fixed only for values shown in their own unit.
    const k220::PhysicalUnit shown = GetDisplayUnit();
    if (k220::IsUnitUndefined(shown) || !k220::UnitsEqual(shown, record->GetSampleUnit()))
        return false;
    double top = 0;
    if (!GetFixedValueTop(*cell, shown, top))
        return false;
    // The limit is used on both sides of zero: a top of 5 gives an axis from -5 to 5.
    scale.SetRange(-top, top);
    return true;
}

bool GraphWnd_Time::GetAmplitudeRange(CScale& scale) {
    // Unites the value ranges of all time lines in the list. A null entry ends the search with
    // false, while a provider of another kind is skipped.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    RangeUnion all;
    for (IDataProvider* provider : providers) {
        if (!provider)
            return false;
        IProviderTimeLine* line = AsTimeLine(provider);
        CScale range;
        if (line && line->GetYRange(range))
            all.Take(range);
    }
    if (!all.any)
        return false;
    const double low = all.low;
    double high = all.high;
    const int cor = buffer ? buffer->GetCorrelationMode() : 0;
    // In these two correlation modes the axis is fixed at -1 to 1 whatever the data range is. At
    // least one line must still have delivered a range.
    if (cor == 4 || cor == 5) {
        scale.SetRange(-1.0, 1.0);
        return true;
    }
    // A constant signal would give an axis without height, so it is widened upwards: 3 to 3
    // becomes 3 to 4. This comes before the zero test below, so a constant -0.5 becomes -0.5 to
    // 0.5 and is then centred on zero.
    if (low == high)
        high += 1.0;
    scale.SetRange(low, high);
    // A range that crosses zero, such as -2 to 5, is centred on zero. A range such as 2 to 5 lies
    // on one side and just gets a margin, with limits too wide to cut it.
    if (low < 0.0 && high > 0.0)
        scale.CenterOnWithMargin(0.0, 0.1);
    else
        scale.SetRangeWithMargin(-DBL_MAX, DBL_MAX);
    return true;
}

bool GraphWnd_Time::GetSpectrumAmplitudeRange(CScale& scale) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    double top = 0.0;
    bool any = false;
    for (IDataProvider* provider : providers) {
        if (!provider)
            return false;
        auto* spectrum = dynamic_cast<IProviderSpecLine*>(provider);
        CScale range;
        if (!spectrum || !spectrum->GetYRange(range))
            continue;
        // Takes the larger magnitude of both ends, so a range of -3 to 2 gives a top of 3. The
        // axis then runs from 0, and the margin is not allowed to push it below 0.
        top = std::max({top, std::fabs(range.GetFrom()), std::fabs(range.GetMax())});
        any = true;
    }
    if (!any)
        return false;
    scale.SetRange(0.0, top);
    scale.SetRangeWithMargin(0.0, DBL_MAX);
    return true;
}

bool GraphWnd_Time::GetTimeRange(CScale& scale) {
    // The range is expressed in the unit of the first line that has one. If the first runs from 0
    // to 2 s and the second from 0 to 500 ms, the second counts as 0 to 0.5 s and the result is 0
    // to 2.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    k220::PhysicalUnit firstUnit{};
    bool haveUnit = false;
    double low = DBL_MAX;
    double high = -DBL_MAX;
    for (IDataProvider* provider : providers) {
        IProviderTimeLine* line = AsTimeLine(provider);
        CScale range;
        if (!line || !line->GetXRange(range))
            continue;
        double from = range.GetFrom();
        double to = range.GetMax();
        k220::PhysicalUnit unit{};
        line->GetXUnit(unit);
        if (!haveUnit) {
            firstUnit = unit;
            haveUnit = true;
        } else if (!k220::UnitsEqual(unit, firstUnit)) {
            ConvertUnitValue(from, unit, firstUnit);
            ConvertUnitValue(to, unit, firstUnit);
        }
        // Both ends enter both comparisons, so a range given in reverse is handled as well.
        low = std::min({low, from, to});
        high = std::max({high, from, to});
    }
    // A low still at DBL_MAX means that no line delivered a range. The scale is then left as it
    // was.
    if (!std::isfinite(low) || !std::isfinite(high) || low > high || low == DBL_MAX)
        return false;
    scale.SetRange(low, high);
    return true;
}

bool GraphWnd_Time::GetFrequencyRange(CScale& scale) {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    RangeUnion all;
    for (IDataProvider* provider : providers) {
        auto* spectrum = dynamic_cast<IProviderSpecLine*>(provider);
        CScale range;
        if (spectrum && spectrum->GetXRange(range))
            all.Take(range);
    }
    // A low still at DBL_MAX means that no spectrum was found. The scale is unchanged and its
    // auto-fit flag stays set at the caller, so the next update tries again.
    if (all.low == DBL_MAX || !std::isfinite(all.low) || !std::isfinite(all.high))
        return false;
    scale.SetRange(all.low, all.high);
    return true;
}

bool GraphWnd_Time::FitCircularScales(IProviderPolar* circular) {
    // A fixed range is the same for both axes and needs no provider. Otherwise each axis takes its
    // range from the plot, and without one the method returns false with both auto-fit flags
    // untouched.
    if (ApplyFixedValueRange(circularScaleX)) {
        circularScaleY.CopyRange(circularScaleX);
    } else {
        if (!circular)
            return false;
        circular->GetXRange(circularScaleX);
        circular->GetYRange(circularScaleY);
    }
    circularScaleX.SetAutoFit(0);
    circularScaleY.SetAutoFit(0);
    return true;
}

// Binds a time painter to its line, with the value axis made symmetric about the record's
// offset in view 1.
static void BindTimePainter(GraphWnd_Time& w, IGraph* painter, IProviderTimeLine* line, bool own) {
    auto* time = dynamic_cast<CGraphTime*>(painter);
    if (!time)
        return;
    // Only view 1 asks the binding to fit the scales. The other views fit them over all lines
    // first, and fitting here would let a single line set the shared axis.
    if (own) {
        if (w.timeScale.IsAutoFit()) {
            line->GetXRange(w.timeScale);
            w.timeScale.SetAutoFit(0);
        }
        if (w.amplitudeScale.IsAutoFit()) {
            if (!w.ApplyFixedValueRange(w.amplitudeScale)) {
                double offset = 0.0;
                const bool removed = w.GetBuffer() && w.GetBuffer()->GetOffsetMode() == 1;
                // A signal whose offset has not been removed swings about that offset, not about
                // zero. With an offset of 2 and values from 1.5 to 2.5 the axis is centred on 2.
                // With no offset, or in offset mode 1, the common range is used.
                if (!removed && line->GetOffsetValue(offset) && offset != 0.0) {
                    line->GetYRange(w.amplitudeScale);
                    w.amplitudeScale.CenterOnWithMargin(offset, 0.1);
                } else {
                    w.GetAmplitudeRange(w.amplitudeScale);
                }
            }
            w.amplitudeScale.SetAutoFit(0);
        }
    }
    time->SetNoData(false);
    time->SetProvider(line);
    // The pane gets pointers to the window's scales, not copies. Stacked panes therefore share
    // their axes, and a change to one of these scales applies to all of them.
    time->SetPainterScales(&w.timeScale, &w.amplitudeScale);
    time->SetGraphView(w.GetViewParams());
    time->SetCursor(&w.timeCursor);
}

int GraphWnd_Time::AssignPainterData() {
    // Connects the loaded providers to the panes of the current view and fits the scales that ask
    // for it. A result of 0 means that there is no buffer or that the update was aborted.
    if (!buffer || abortRequested.load())
        return 0;
    // A pane without a provider is marked as empty only if the graph has no data. If data exists
    // but this provider is missing, the pane is not marked.
    const bool noData = !HasData();
    for (IGraph* painter : painters)
        if (painter)
            painter->SetAbortFlag(&abortRequested);
    if (waterfallPainter)
        waterfallPainter->SetAbortFlag(&abortRequested);
    if (trendPainter)
        trendPainter->SetAbortFlag(&abortRequested);
    const auto fitShared = [this] {
        if (amplitudeScale.IsAutoFit()) {
            if (!ApplyFixedValueRange(amplitudeScale))
                GetAmplitudeRange(amplitudeScale);
            amplitudeScale.SetAutoFit(0);
        }
        // The time flag is cleared only after a range was found, so a load without lines leaves
        // the fit to a later update.
        if (timeScale.IsAutoFit() && GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
    };
    // The painters are bound from a copy: their locks are never taken under providerLock.
    std::vector<IDataProvider*> shown;
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        shown = providers;
    }
    // Hides the member of the same name, so that the code below reads the snapshot. The range
    // methods called from here still lock and read the member list.
    const std::vector<IDataProvider*>& providers = shown;
    switch (GetView()) {
    case 1: {
        IProviderTimeLine* line = providers.empty() ? nullptr : AsTimeLine(providers.front());
        // This view has one pane and shows the first provider, which has to be a time line.
        if (painters.size() != 1 || !line) {
            if (!painters.empty() && painters.front())
                painters.front()->SetNoData(noData);
            break;
        }
        BindTimePainter(*this, painters.front(), line, true);
        break;
    }
    case 4: {
        if (!waterfallPainter)
            break;
        if (timeScale.IsAutoFit() && GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        if (amplitudeScale.IsAutoFit()) {
            GetAmplitudeRange(amplitudeScale);
            // The waterfall draws its amplitudes upwards from zero, so the lower half of the
            // fitted range is cut: -4 to 4 becomes 0 to 4.
            amplitudeScale.SetFrom(0.0);
            amplitudeScale.SetAutoFit(0);
        }
        if (recordScale.IsAutoFit()) {
            double first = 0.0;
            double last = 1.0;
            IProviderTimeLine* front = providers.empty() ? nullptr : AsTimeLine(providers.front());
            IProviderTimeLine* back = providers.empty() ? nullptr : AsTimeLine(providers.back());
            // The depth axis runs from the first line's value to the last one's, so it relies on
            // the order of the list. If both are equal, as with a single line, 1 is added to keep
            // the axis from having no length.
            if (front && back && front->GetZValue(first) && back->GetZValue(last)) {
                recordScale.SetRange(first, last == first ? first + 1.0 : last);
                recordScale.SetAutoFit(0);
            }
        }
        // The pane collects lines, so the old ones are removed first. Without this each update
        // would add the same lines again.
        waterfallPainter->ClearLines();
        for (IDataProvider* provider : providers)
            waterfallPainter->AddLine(AsTimeLine(provider));
        waterfallPainter->SetScales(&timeScale, &amplitudeScale, &recordScale);
        waterfallPainter->SetGraphView(GetViewParams());
        waterfallPainter->SetCursor(&timeCursor);
        waterfallPainter->SetNoData(providers.empty() && noData);
        break;
    }
    case 5: {
        auto* polar = painters.empty() ? nullptr : dynamic_cast<CGraphPolar*>(painters.front());
        IProviderPolar* circular =
            providers.empty() ? nullptr : dynamic_cast<IProviderPolar*>(providers.front());
        if (!polar)
            break;
        if (!circular) {
            polar->SetNoData(noData);
            break;
        }
        // Its time range is known once its points are built.
        if (auto* block = dynamic_cast<IFreeAbleMemory*>(circular); block && !block->IsLoaded())
            block->LoadData();
        // Has to follow the loading above, because the provider cannot tell its time range before.
        if (timeScale.IsAutoFit() && circular->GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        if (circularScaleX.IsAutoFit() || circularScaleY.IsAutoFit())
            FitCircularScales(circular);
        polar->SetNoData(false);
        polar->SetProvider(circular);
        polar->SetScales(&circularScaleX, &circularScaleY, &timeScale);
        polar->SetGraphView(GetViewParams());
        break;
    }
    case 6: {
        if (painters.size() != 1 || !trendPainter)
            break;
        fitShared();
        if (trendProvider) {
            k220::PhysicalUnit unit{};
            trendProvider->GetUnit(unit);
            // The trend axis is kept per unit. It is fitted when no entry exists yet or one asks
            // for it, and the margin is not allowed to take the lower end below 0.
            if (trendUnitScales.m_entries.empty() || trendUnitScales.HasAutoFitValue(1)) {
                CScale range;
                if (trendProvider->GetYRange(range)) {
                    range.SetRangeWithMargin(0.0, DBL_MAX);
                    range.SetAutoFit(0);
                    trendUnitScales.SetScaleForUnit(unit, range, false);
                }
                trendUnitScales.SetAutoFitAll(0);
            }
            if (trendScale.IsAutoFit() && trendProvider->GetXRange(trendScale))
                trendScale.SetAutoFit(0);
        }
        IProviderTimeLine* line = providers.empty() ? nullptr : AsTimeLine(providers.front());
        // The shared scales were fitted above, so the binding is told not to fit them itself.
        if (line)
            BindTimePainter(*this, painters.front(), line, false);
        else
            painters.front()->SetNoData(noData);
        // The provider is added anew on each update, so the list is emptied first to keep it from
        // appearing twice.
        trendPainter->ClearProviders();
        trendPainter->AddProvider(trendProvider);
        trendPainter->SetScales(&trendScale, &trendUnitScales, nullptr);
        trendPainter->SetGraphView(GetViewParams());
        trendPainter->SetNoData(!trendProvider && noData);
        break;
    }
    case 7: {
        if (painters.size() != 2)
            break;
        fitShared();
        IProviderPolar* circular = nullptr;
        IProviderTimeLine* line = nullptr;
        // Takes the first provider of each kind, so their order in the list does not matter here.
        // The panes are fixed by CreatePainters: 0 is the time pane and 1 the circular one.
        for (IDataProvider* provider : providers) {
            if (!line)
                line = AsTimeLine(provider);
            if (!circular)
                circular = dynamic_cast<IProviderPolar*>(provider);
        }
        if (circularScaleX.IsAutoFit() || circularScaleY.IsAutoFit())
            FitCircularScales(circular);
        if (line)
            BindTimePainter(*this, painters[0], line, false);
        else
            painters[0]->SetNoData(noData);
        auto* polar = dynamic_cast<CGraphPolar*>(painters[1]);
        if (polar && circular) {
            polar->SetNoData(false);
            polar->SetProvider(circular);
            polar->SetScales(&circularScaleX, &circularScaleY, &timeScale);
        } else if (polar) {
            polar->SetNoData(noData);
        }
        break;
    }
    case 2:
    case 3: {
        fitShared();
        if (spectrumAmplitudeScale.IsAutoFit() && GetSpectrumAmplitudeRange(spectrumAmplitudeScale))
            spectrumAmplitudeScale.SetAutoFit(0);
        if (frequencyScale.IsAutoFit() && GetFrequencyRange(frequencyScale))
            frequencyScale.SetAutoFit(0);
        for (size_t i = 0; i < painters.size(); ++i) {
            IGraph* painter = painters[i];
            // Panes and providers are paired by position. A pane beyond the end of the list gets
            // null and goes through the branches for missing data.
            IDataProvider* provider = i < providers.size() ? providers[i] : nullptr;
            if (auto* spec = dynamic_cast<CGraphSpec*>(painter)) {
                auto* line = dynamic_cast<IProviderSpecLine*>(provider);
                if (!line) {
                    spec->SetNoData(noData);
                    continue;
                }
                spec->SetNoData(false);
                {
                    // The pane may be drawing with its old line, so the line is exchanged under
                    // the pane's own lock. providerLock is not held here, which keeps the two
                    // locks from being nested.
                    std::lock_guard<QRecursiveMutex> lineGuard(spec->GetProviderLock());
                    spec->SetLineProvider(line);
                }
                spec->SetPainterScales(&frequencyScale, &spectrumAmplitudeScale);
                spec->SetGraphView(GetViewParams());
                spec->SetCursor(&spectrumCursor);
            } else if (IProviderTimeLine* line = AsTimeLine(provider)) {
                BindTimePainter(*this, painter, line, false);
            } else if (painter) {
                painter->SetNoData(noData);
            }
        }
        break;
    }
    default:
        break;
    }
    // An abort during the binding may have left some panes unbound, so the caller is told not to
    // count this step as done.
    return abortRequested.load() ? 0 : 1;
}

int GraphWnd_Time::DrawPainters() {
    const int view = GetView();
    if (view < 1 || view > 7)
        return 0;
    // The waterfall is the only pane of its view and its result is passed on directly; a missing
    // pane gives 0.
    if (view == 4)
        return waterfallPainter ? waterfallPainter->DrawContent() : 0;
    int result = 1;
    // A pane that fails ends the drawing at once. A null entry also makes the result 0, but the
    // remaining panes are still drawn.
    for (IGraph* painter : painters) {
        if (!painter) {
            result = 0;
            continue;
        }
        // Lets CollectLineMovables find the labels of this pane while it draws. Without it the
        // labels could come from the pane under the mouse.
        DrawingPainter drawing(painter);
        if (!painter->DrawContent())
            return 0;
    }
    if (view == 6) {
        if (!trendPainter)
            return 0;
        if (!trendPainter->DrawContent())
            return 0;
    }
    return result;
}

void GraphWnd_Time::DrawPainterOverlays() {
    for (IGraph* painter : painters)
        if (painter) {
            // The overlays contain the labels, so the pane has to be marked here just as in
            // DrawPainters.
            DrawingPainter drawing(painter);
            painter->RedrawOverlays();
        }
    if (waterfallPainter)
        waterfallPainter->RedrawOverlays();
    if (trendPainter)
        trendPainter->RedrawOverlays();
}

void GraphWnd_Time::DrawExtras() {
    if (waterfallPainter)
        waterfallPainter->RedrawFinalPass();
}

// ======== Image output ========

bool GraphWnd_Time::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    // The helper supplies the memory context and the area, and the lambda fills them. Views 1, 4
    // and 6 give the whole area to one pane, which in view 6 is the trend pane.
    return PaintWindowInto(dc, target, caption, QStringLiteral("    "), flags,
                           [this](Dc* memory, const RECT& area) {
                               const int view = GetView();
                               IGraph* single = view == 1   ? (painters.empty() ? nullptr : painters.front())
                                                : view == 4 ? static_cast<IGraph*>(waterfallPainter)
                                                : view == 6 ? static_cast<IGraph*>(trendPainter)
                                                            : nullptr;
                               if (view == 1 || view == 4 || view == 6) {
                                   if (single)
                                       single->RenderToDC(memory, &area);
                                   return;
                               }
                               std::vector<RECT> areas;
                               // The other views divide the area by the number of panes in the
                               // list, so the output does not depend on the window's current
                               // layout. Nothing is drawn if the number of areas differs from the
                               // number of panes.
                               SplitRectIntoAreas(int(painters.size()), area, areas, 1);
                               if (areas.size() == painters.size())
                                   for (size_t i = 0; i < painters.size(); ++i)
                                       if (painters[i])
                                           painters[i]->RenderToDC(memory, &areas[i]);
                           });
}
