/*
 * Runs a graph window that shows values by order in nine views: amplitude, amplitude with phase,
 * two trend views, waterfall, stacked graphs, filtered orbit, polar, and amplitude beside polar.
 * The view number decides which painters CreatePainters makes and which providers LoadGraphData
 * takes from the data buffer. PrepareGraphData then loads lines and labels, AssignPainterData
 * hands providers, scales and cursors to the painters, and DrawPainters draws them; each step
 * relies on the pointers left by the one before. Provider pointers are borrowed from the buffer
 * and guarded by providerLock. A scale's auto-fit flag asks the next assignment to compute its
 * range, and a cleared flag keeps the range as it is.
 */
#include "graphs/windows/GraphWnd_OrdA.h"

#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/OrdALine.h"
#include "graphs/data/OrdAPolar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/GraphOrdAWaterfall.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/windows/FixedValueRange.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QThread>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// The orders the filtered orbit starts with.
constexpr double kDefaultOrders[] = {0.5, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};

} // namespace

// ======== Construction ========

GraphWnd_OrdA::GraphWnd_OrdA(GraphParams* graphParams, I_Db* database)
    : CTimeFamilyWnd(graphParams, database) {
    // Each scale starts with a usable 0 to 1 range and its auto-fit flag set, so the first
    // AssignPainterData that has data replaces the range. The per-provider trendScales are not
    // here because ComputeTrendScales creates them once the number of providers is known.
    for (CScale* scale : {&orbitXScale, &orbitYScale, &polarXScale, &polarYScale, &polarRadiusScale, &xScale,
                          &amplitudeScale, &phaseScale, &waterfallZScale, &trendTimeScale}) {
        scale->SetRange(0.0, 1.0);
        scale->SetAutoFit(1);
    }
    SetOrderListDefaults();
    xCursor.SetPosition(-1, false);
    cursorBar = std::make_unique<CCursorbar>();
}

GraphWnd_OrdA::~GraphWnd_OrdA() {
    // The worker reads the buffer and the painters: it ends before they go.
    EndWorker();
    // Painters hold pointers to providers, scales and cursors, so they go before the buffer and
    // before the scales are deleted.
    DestroyPainters();
    DeleteDataBuffer();
    // The window owns these scales and the speed labels through raw pointers, so both lists are
    // deleted by hand.
    for (CScale* scale : trendScales)
        delete scale;
    trendScales.clear();
    for (CSimpleLabel* label : speedLabels)
        delete label;
    speedLabels.clear();
    // The cursors are members and outlive this body, so they drop their pointer to the window
    // before it is gone.
    xCursor.SetOwner(nullptr);
    polarCursor.SetOwner(nullptr);
    trendCursor.SetOwner(nullptr);
    nTrendCursor.SetOwner(nullptr);
}

// Replaces the whole list, so earlier choices are lost. Both flags of every entry start as 1,
// which means LoadGraphData passes all eleven orders, 0.5 and 1 to 10, to the filtered orbit until
// an entry is switched off.
void GraphWnd_OrdA::SetOrderListDefaults() {
    orderList.clear();
    for (double order : kDefaultOrders)
        orderList.push_back({order, 1, 1});
}

int GraphWnd_OrdA::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    xCursor.SetOwner(this);
    polarCursor.SetOwner(this);
    trendCursor.SetOwner(this);
    nTrendCursor.SetOwner(this);
    // Only the filtered orbit needs the bar at creation. A bar that already exists is emptied and
    // reused instead of being created twice.
    if (buffer && GetView() == 7) {
        // The orbit's order boxes live in the bar; without it the view still shows the orbit.
        if (cursorBar->Exists())
            cursorBar->RemoveAllItems();
        else
            GetCursorbar()->Create(this, nullptr);
    }
    return result;
}

// ======== Buffer ========

void* GraphWnd_OrdA::CreateDataBuffer() {
    // Repeated calls return the same buffer, so the provider pointers taken from it stay valid.
    if (buffer)
        return buffer;
    // The non-throwing new gives null when memory runs out, which is why the other methods test
    // buffer before using it. The buffer receives the addresses of the abort flag and the cursor,
    // so both must outlive it.
    buffer = new (std::nothrow) CBuffer_OrdA(db, params, &abortRequested, &xCursor, this);
    if (buffer && buffer->GetViewType() == 7)
        buffer->SetDetectType(2);
    return buffer;
}

void GraphWnd_OrdA::DeleteDataBuffer() {
    {
        // The providers come from the buffer and the window never deletes them. Each pointer to
        // them is dropped under the lock before the buffer goes, so code that takes the lock
        // afterwards finds null or empty lists, not dangling pointers.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        amplitudeLine = phaseLine = nullptr;
        lineList.clear();
        staticTrendProviders.clear();
        nTrendProviders.clear();
        orbitProvider = polarProvider = nullptr;
    }
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_OrdA::HasData() const {
    return buffer && buffer->HasAnyData();
}

int GraphWnd_OrdA::GetRecordAxis() const {
    return buffer ? buffer->GetRecordOrderKind() : 0;
}

int GraphWnd_OrdA::GetStackedCount() {
    return GetStackedGraphWidth();
}

// Record commands are refused in the filtered orbit and in both polar views, and also while there
// is no buffer.
bool GraphWnd_OrdA::CanUseRecordCommands() const {
    const int view = GetView();
    return buffer && view != 7 && view != 8 && view != 9;
}

bool GraphWnd_OrdA::IsMultiRecordView() {
    const int view = GetView();
    return view == 4 || view == 6;
}

// PaintTo sets screenOutput to 0 while it renders, so the stacked view counts as interactive on
// screen but not in a copied image.
int GraphWnd_OrdA::IsInteractiveView() {
    return screenOutput && GetView() == 6 ? 1 : 0;
}

// Saves the current view settings into the cell they belong to. This works only with exactly one
// vector, since with several there would be no single cell to write to. Returns 0 when the buffer,
// the cell or either view is missing, or when saving fails.
int GraphWnd_OrdA::WriteGraphParams() {
    if (!buffer || buffer->GetVectorCount() != 1)
        return 0;
    CDataCellDynamic* cell = buffer->GetVectors().front()->GetCell();
    GraphView* view = GetViewParams();
    GraphView* stored = cell ? cell->GetGraphView() : nullptr;
    if (!view || !stored)
        return 0;
    // SaveGraphView takes no view argument, so the settings have to be copied into the cell's own
    // view first.
    view->CopyTo(stored);
    return cell->SaveGraphView() ? 1 : 0;
}

// Rebuilds the painters, and with reload set also reads the records again. The pending update is
// finished and the painters destroyed before the records are reloaded, because both work with
// providers of the old data.
int GraphWnd_OrdA::ReloadData(int reload, int resetView) {
    FinishPendingUpdate();
    DestroyPainters();
    if (reload && buffer) {
        {
            // Provider pointers are cleared before the records are reloaded, and the next
            // LoadGraphData fetches new ones. The inner block releases the lock before the reload
            // itself.
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            amplitudeLine = phaseLine = nullptr;
            lineList.clear();
            staticTrendProviders.clear();
            nTrendProviders.clear();
            orbitProvider = polarProvider = nullptr;
        }
        buffer->ReloadRecords();
    }
    if (cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    // Setting the flags does not compute anything here. The ranges are fitted in
    // AssignPainterData, once the update requested below has the new data.
    if (resetView) {
        for (CScale* scale : {&xScale, &amplitudeScale, &phaseScale, &waterfallZScale, &trendTimeScale})
            scale->SetAutoFit(1);
        for (CScale* scale : trendScales)
            scale->SetAutoFit(1);
    }
    if (HasFocus()) {
        // The old painters were destroyed above, so the focus goes to the first new one. The trend
        // painters need no entry, because CreatePainters always puts an amplitude painter beside
        // them.
        IGraph* first = amplitudePainter           ? static_cast<IGraph*>(amplitudePainter)
                        : phasePainter             ? static_cast<IGraph*>(phasePainter)
                        : waterfallPainter         ? static_cast<IGraph*>(waterfallPainter)
                        : orbitPainter             ? static_cast<IGraph*>(orbitPainter)
                        : polarPainter             ? static_cast<IGraph*>(polarPainter)
                        : !stackedPainters.empty() ? static_cast<IGraph*>(stackedPainters.front())
                                                   : nullptr;
        if (first)
            first->setFocus();
    }
    TryRequestUpdate(2);
    return 1;
}

// ======== View types ========

void GraphWnd_OrdA::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    // The second value of each entry is the view number that the switches in this class test.
    // Without a buffer only views 1 and 2 are offered, since the others depend on what the records
    // allow.
    items.clear();
    items.push_back({g_strGraphViewType.Amplitude, 1, ID_VIEW_AMPLITUDE, 29});
    items.push_back({g_strGraphViewType.AmplitudePhase, 2, ID_VIEW_AMPLITUDE_PHASE, 29});
    if (!buffer)
        return;
    const bool oneCellSeveral = buffer->HasSeveralRecords();
    // A trend and a polar plot follow one cell over several records, so with a single record
    // neither is offered.
    if (oneCellSeveral) {
        items.push_back({g_strGraphViewType.AmplitudeTrend, 3, ID_VIEW_AMPLITUDE_TREND, 29});
        items.push_back({g_strGraphViewType.AmplitudePhaseTrend, 10, ID_VIEW_AMPLITUDE_PHASE_TREND, 29});
    }
    if (buffer->CanShowRecordSeries()) {
        items.push_back({g_strGraphViewType.AmplitudeStacked, 6, ID_VIEW_STACKED, 29});
        items.push_back({g_strGraphViewType.Waterfall, 4, ID_VIEW_WATERFALL, 29});
    }
    if (buffer->CanShowFilteredOrbit())
        items.push_back({g_strGraphViewType.FilteredOrbit, 7, ID_VIEW_FILTERED_ORBIT, 29});
    if (oneCellSeveral) {
        items.push_back({g_strGraphViewType.Polar, 8, ID_VIEW_POLAR, 29});
        items.push_back({g_strGraphViewType.Ampl_Polar, 9, ID_VIEW_AMPLITUDE_POLAR, 29});
    }
}

// Falls back to the plain amplitude view when the waterfall or the stacked view is set but the
// records cannot form a series. The result is 1 in either case.
int GraphWnd_OrdA::ValidateViewMode() {
    const int view = GetView();
    if (buffer && (view == 4 || view == 6) && !buffer->CanShowRecordSeries())
        buffer->SetViewType(1);
    return 1;
}

// Chooses between the two kinds of trend painter, and writes the settings while doing so.
// SwitchStaticV2 is a one-time request: with SwitchStaticV2 at 1 and StaticV2 at 0, the first call
// clears the request, sets StaticV2 and returns true, and later calls return true from StaticV2
// alone. CreatePainters and LoadGraphData both ask here, so that painter and providers are of the
// same kind.
bool GraphWnd_OrdA::UsesNTrendPainter() {
    cUserGlobalSettings& s = g_UserGlobalSettings;
    if (s.SwitchStaticV2) {
        s.SwitchStaticV2 = 0;
        s.StaticV2 = 1;
    }
    return s.StaticV2 != 0;
}

void GraphWnd_OrdA::ResetTrendScales() {
    trendTimeScale.SetAutoFit(1);
    for (CScale* scale : trendScales)
        scale->SetAutoFit(1);
    trendUnitScales.SetAutoFitAll(1);
}

// Switches to another view and rebuilds its painters. Nothing happens without a buffer, for the
// current view, or for a number outside 1 to 10.
void GraphWnd_OrdA::SetDisplayMode(int mode) {
    if (!buffer || mode == GetView() || mode < 1 || mode > 10)
        return;
    if (!IsFixedScaleType()) {
        amplitudeScale.SetAutoFit(1);
        phaseScale.SetAutoFit(1);
    }
    // The update in progress still works with the old view's painters and providers, so it is
    // finished before the view number changes.
    FinishPendingUpdate();
    // The polar view shows one order. On leaving it that order becomes the cursor position, so the
    // next view marks the same order. This has to be read while the old view is still set.
    if (GetView() == 8 && mode != 8) {
        if (auto* polar = dynamic_cast<CProviderPolarByOrd*>(polarProvider))
            xCursor.SetPosition(polar->GetOrder(), true);
    }
    // CreatePainters takes no mode and reads the view number through GetView, so the number is set
    // first.
    buffer->SetViewType(mode);
    // The cursor bar is kept while the cursor is switched on, and the filtered orbit needs it in
    // any case for its order boxes. Otherwise a bar left from the previous view is removed. This
    // comes before CreatePainters, which asks for the painters' rectangle anew.
    if (xCursor.GetMode() != 0 || mode == 7) {
        if (!ShowCursorBar(true))
            return;
    } else if (cursorBar->Exists()) {
        cursorBar->Destroy();
    }
    CreatePainters();
    RefreshPainters(true);
    // With a fixed scale type the value ranges carry over to the new view. The trend scales and
    // the waterfall depth are refitted regardless, because they follow the records, not the
    // values.
    const bool fit = !IsFixedScaleType();
    switch (mode) {
    case 1:
    case 6:
        if (fit)
            amplitudeScale.SetAutoFit(1);
        break;
    case 2:
        if (fit) {
            amplitudeScale.SetAutoFit(1);
            phaseScale.SetAutoFit(1);
        }
        break;
    case 3:
    case 10:
        if (fit)
            amplitudeScale.SetAutoFit(1);
        ResetTrendScales();
        buffer->RefreshTrendProviders();
        buffer->ReleaseOlderTrendData();
        break;
    case 4:
        if (fit)
            amplitudeScale.SetAutoFit(1);
        waterfallZScale.SetAutoFit(1);
        break;
    case 7:
        if (fit) {
            orbitXScale.SetAutoFit(1);
            orbitYScale.SetAutoFit(1);
        }
        break;
    case 8:
        if (fit) {
            polarXScale.SetAutoFit(1);
            polarYScale.SetAutoFit(1);
        }
        break;
    case 9:
        if (fit) {
            amplitudeScale.SetAutoFit(1);
            polarXScale.SetAutoFit(1);
            polarYScale.SetAutoFit(1);
        }
        break;
    default:
        break;
    }
    // At most a few of these pointers are set in a view, and the first one found takes the focus.
    // The casts give the chained conditions a common type.
    IGraph* first = amplitudePainter           ? static_cast<IGraph*>(amplitudePainter)
                    : phasePainter             ? static_cast<IGraph*>(phasePainter)
                    : staticTrendPainter       ? static_cast<IGraph*>(staticTrendPainter)
                    : nTrendPainter            ? static_cast<IGraph*>(nTrendPainter)
                    : waterfallPainter         ? static_cast<IGraph*>(waterfallPainter)
                    : orbitPainter             ? static_cast<IGraph*>(orbitPainter)
                    : polarPainter             ? static_cast<IGraph*>(polarPainter)
                    : !stackedPainters.empty() ? static_cast<IGraph*>(stackedPainters.front())
                                               : nullptr;
    if (first)
        first->setFocus();
    TryRequestUpdate(2);
}

// ======== Painters and their places ========

void GraphWnd_OrdA::CreatePainters() {
    DestroyPainters();
    const RECT rect = GetPaintersRect();
    if (!buffer)
        return;
    // Amplitude painters all get the same id, including each of the stacked ones, so they are told
    // apart by pointer, as GetPainterLine does.
    const auto newAmplitude = [this](const RECT& r) {
        auto* painter = new CGraphOrdA(this, kAmplitudePainter);
        CreatePane(painter, r);
        return painter;
    };
    const auto newPolar = [this](int id, const RECT& r) {
        auto* painter = new CGraphPolar(this, id);
        CreatePane(painter, r);
        painter->SetGraphView(GetViewParams());
        return painter;
    };
    std::vector<RECT> areas;
    const int view = GetView();
    switch (view) {
    case 1:
        amplitudePainter = newAmplitude(rect);
        break;
    case 2:
    case 3:
    case 10:
        SplitRectIntoAreas(2, rect, areas, 1);
        if (areas.size() != 2)
            break;
        amplitudePainter = newAmplitude(areas[0]);
        if (view == 2) {
            phasePainter = new CGraphOrdA(this, kPhasePainter);
            CreatePane(phasePainter, areas[1]);
        } else if (UsesNTrendPainter()) {
            nTrendPainter = new CGraphNStatic(this, kTrendPainter);
            CreatePane(nTrendPainter, areas[1]);
        } else {
            staticTrendPainter = new CGraphStatic(this, kTrendPainter);
            CreatePane(staticTrendPainter, areas[1]);
        }
        break;
    case 4:
        waterfallPainter = new CGraphOrdAWaterfall(this, kWaterfallPainter);
        CreatePane(waterfallPainter, rect);
        waterfallPainter->SetGraphView(GetViewParams());
        break;
    case 6: {
        // One painter is made for each line, and painter i belongs to line i from here on. The
        // list is stored together with the painters so that other methods can rely on equal sizes
        // and the same order. With five lines, the grid must return five areas, or no stacked
        // painter is made.
        std::vector<IProviderOrdALine*> lines;
        if (!buffer->GetAmplitudeProviders(lines) || GetStackedCount() <= 0)
            break;
        {
            std::lock_guard<QRecursiveMutex> guard(providerLock);
            lineList = lines;
        }
        SplitRectIntoGrid(g_UserGlobalSettings.StackedGraphColumnCnt, int(lines.size()), rect, areas);
        if (areas.size() != lines.size())
            break;
        for (const RECT& area : areas)
            stackedPainters.push_back(newAmplitude(area));
        break;
    }
    case 7:
        orbitPainter = newPolar(kOrbitPainter, rect);
        break;
    case 8:
        polarPainter = newPolar(kPolarPainter, rect);
        polarPainter->SetCursor(&polarCursor);
        break;
    case 9:
        // The first argument is the number of columns and the second the number of cells, so the
        // amplitude and the polar graph share a single row of two.
        SplitRectIntoGrid(2, 2, rect, areas);
        if (areas.size() != 2)
            break;
        amplitudePainter = newAmplitude(areas[0]);
        polarPainter = newPolar(kPolarPainter, areas[1]);
        polarPainter->SetCursor(&polarCursor);
        break;
    default:
        break;
    }
}

void GraphWnd_OrdA::PlacePainters() {
    LayOutPainters(GetPaintersRect(), false,
                   [this](IGraph* painter, const RECT& r) { MovePane(painter, r); });
}

// Works out the area of each painter and leaves the action to put: PlacePainters moves the panes,
// PaintTo renders them into an image. The splits have to match those in CreatePainters, or panes
// would jump on the first resize. Painters that the view does not have are passed as null, so put
// must accept null.
void GraphWnd_OrdA::LayOutPainters(const RECT& rect, bool image,
                                   const std::function<void(IGraph*, const RECT&)>& put) {
    std::vector<RECT> areas;
    const int view = GetView();
    switch (view) {
    case 2:
    case 3:
    case 10:
        // The image splits a static trend pane as the screen does, an N-trend pane its own way.
        SplitRectIntoAreas(2, rect, areas, !image || view == 2 || staticTrendPainter ? 1 : 0);
        // A view has only one of the phase, static trend and N-trend painters, so all three can be
        // given the second area.
        if (areas.size() == 2) {
            put(amplitudePainter, areas[0]);
            put(phasePainter, areas[1]);
            put(staticTrendPainter, areas[1]);
            put(nTrendPainter, areas[1]);
        }
        break;
    case 6: {
        // The lock is created open and taken only in the screen branch, which compares against
        // lineList. The image branch reads nothing but the painters. Once taken, it is held until
        // the panes are placed.
        std::unique_lock<QRecursiveMutex> guard(providerLock, std::defer_lock);
        if (image) {
            // One column, two above four painters.
            SplitRectIntoAreas(int(stackedPainters.size()), rect, areas, 1);
        } else {
            guard.lock();
            if (stackedPainters.size() != lineList.size() || stackedPainters.empty())
                break;
            SplitRectIntoGrid(g_UserGlobalSettings.StackedGraphColumnCnt, int(stackedPainters.size()), rect,
                              areas);
        }
        // The loop stops at the shorter of the two lists, so a split that returns fewer areas
        // leaves the remaining painters unplaced.
        for (size_t i = 0; i < areas.size() && i < stackedPainters.size(); ++i)
            put(stackedPainters[i], areas[i]);
        break;
    }
    case 9:
        SplitRectIntoGrid(2, 2, rect, areas);
        if (areas.size() == 2) {
            put(amplitudePainter, areas[0]);
            put(polarPainter, areas[1]);
        }
        break;
    // The remaining views have a single painter that fills the whole rectangle; the other pointers
    // are null.
    default:
        put(amplitudePainter, rect);
        put(waterfallPainter, rect);
        put(orbitPainter, rect);
        put(polarPainter, rect);
        break;
    }
}

void GraphWnd_OrdA::DestroyPainters() {
    DestroyPane(amplitudePainter);
    DestroyPane(phasePainter);
    DestroyPane(waterfallPainter);
    DestroyPane(staticTrendPainter);
    DestroyPane(nTrendPainter);
    DestroyPane(orbitPainter);
    DestroyPane(polarPainter);
    for (CGraphOrdA*& painter : stackedPainters)
        DestroyPane(painter);
    stackedPainters.clear();
}

// The list contains null for each painter the view does not use, so callers test every entry.
std::vector<IGraph*> GraphWnd_OrdA::AllPainters() const {
    std::vector<IGraph*> all = {amplitudePainter, phasePainter, waterfallPainter, staticTrendPainter,
                                nTrendPainter,    orbitPainter, polarPainter};
    all.insert(all.end(), stackedPainters.begin(), stackedPainters.end());
    return all;
}

// Finds the painter that shows the active record. In the trend views this is the amplitude
// painter, not the trend. The orbit only needs its provider, the polar view has no test at all,
// and view 9 falls back to the polar painter when the amplitude line is not the active record.
IGraph* GraphWnd_OrdA::GetActivePainter() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    switch (GetView()) {
    case 1:
    case 3:
    case 10:
        return amplitudeLine && amplitudeLine->IsActiveRecord() ? amplitudePainter : nullptr;
    case 2:
        return phaseLine && phaseLine->IsActiveRecord() ? phasePainter : nullptr;
    case 4:
        for (IProviderOrdALine* line : lineList)
            if (line && line->IsActiveRecord())
                return waterfallPainter;
        return nullptr;
    case 6:
        // Painter and line are matched by index, which means nothing while the two counts differ.
        if (stackedPainters.size() != lineList.size())
            return nullptr;
        for (size_t i = 0; i < lineList.size(); ++i)
            if (lineList[i] && lineList[i]->IsActiveRecord())
                return stackedPainters[i];
        return nullptr;
    case 7:
        return orbitProvider ? orbitPainter : nullptr;
    case 8:
        return polarPainter;
    case 9:
        return amplitudeLine && amplitudeLine->IsActiveRecord() ? static_cast<IGraph*>(amplitudePainter)
                                                                : static_cast<IGraph*>(polarPainter);
    default:
        return nullptr;
    }
}

IProviderOrdALine* GraphWnd_OrdA::GetPainterLine(IGraph* painter) {
    // Null has to be turned away first: unused painters are null too, so a null argument would
    // match one of them below.
    if (!painter)
        return nullptr;
    // The lock is recursive, so GetActiveListLine can take it again for the waterfall.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (painter == amplitudePainter)
        return amplitudeLine;
    if (painter == phasePainter)
        return phaseLine;
    // The waterfall draws many lines in one painter, so the active one stands for it. Null is
    // returned when no line is active.
    if (painter == waterfallPainter)
        return GetActiveListLine();
    for (size_t i = 0; i < stackedPainters.size() && i < lineList.size(); ++i)
        if (stackedPainters[i] == painter)
            return lineList[i];
    return nullptr;
}

IProviderOrdALine* GraphWnd_OrdA::GetActiveListLine() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    for (IProviderOrdALine* line : lineList)
        if (line && line->IsActiveRecord())
            return line;
    return nullptr;
}

// ======== The painters' overlays ========

bool GraphWnd_OrdA::GetLineLabels(IProviderLine* line, std::vector<IMovable*>& labels) {
    labels.clear();
    if (!buffer || !line)
        return false;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const int view = GetView();
    // Only lines of the window's own class carry labels; others add nothing. Labels placed by the
    // user are left out when marks are hidden, while the other label types stay.
    const auto append = [this, &labels](IProviderLine* shown) {
        auto* own = dynamic_cast<CProvideOrdALine*>(shown);
        if (!own)
            return;
        const bool users = GetShowMarks();
        for (CMovableLabel* label : *own->GetLabels()) {
            if (abortRequested.load())
                return;
            if (label && (users || label->m_LabelType != CMovableLabel::kUserLabel))
                labels.push_back(label);
        }
    };
    bool shown = false;
    if ((view == 1 || view == 3 || view == 10 || view == 9) && line == amplitudeLine) {
        append(line);
        shown = true;
    } else if (view == 2 && (line == amplitudeLine || line == phaseLine)) {
        append(line);
        shown = true;
    } else if (view == 6 && std::find(lineList.begin(), lineList.end(), line) != lineList.end()) {
        append(line);
        shown = true;
    } else if (view == 4 && std::find(lineList.begin(), lineList.end(), line) != lineList.end()) {
        shown = true;
    } else if (view == 8 && line == amplitudeLine) {
        append(line);
        labels.insert(labels.end(), speedLabels.begin(), speedLabels.end());
        shown = true;
    }
    return shown && !abortRequested.load();
}

// Adds to the list without clearing it, unlike GetLineLabels. The painter argument is not used,
// and the result is true even when the view has no speed labels.
bool GraphWnd_OrdA::GetPolarLabels(IGraph*, std::vector<IMovable*>& labels) {
    if (!buffer)
        return false;
    const int view = GetView();
    if (view == 8 || view == 9)
        labels.insert(labels.end(), speedLabels.begin(), speedLabels.end());
    return true;
}

int GraphWnd_OrdA::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    return GetLineLabels(dynamic_cast<IProviderLine*>(provider), list) ? 1 : 0;
}

// A series of the trend painter gets nothing; anything else, null included, is treated as the
// polar plot. The lock covers only the search in nTrendProviders.
int GraphWnd_OrdA::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // The trend painter's series have no overlays of the window.
        if (series &&
            std::find(nTrendProviders.begin(), nTrendProviders.end(), series) != nTrendProviders.end())
            return 0;
    }
    return GetPolarLabels(polarPainter, list) ? 1 : 0;
}

// ======== Update levels ========

int GraphWnd_OrdA::LoadGraphData() {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    amplitudeLine = phaseLine = nullptr;
    const int view = GetView();
    // The stacked view keeps the lines its painters were made for.
    if (view != 6)
        lineList.clear();
    staticTrendProviders.clear();
    nTrendProviders.clear();
    orbitProvider = nullptr;
    if (!buffer)
        return 0;
    switch (view) {
    case 1:
        buffer->GetAmplitudeProvider(0, amplitudeLine);
        return 1;
    case 2:
        buffer->GetAmplitudeProvider(0, amplitudeLine);
        buffer->GetPhaseProvider(phaseLine);
        return 1;
    case 3:
    case 10: {
        if (!buffer->GetAmplitudeProvider(0, amplitudeLine) || !amplitudeLine)
            return 0;
        // View 10 needs the phase line as well, because PlaceTrendCursor checks there whether the
        // phase record is active.
        if (view == 10)
            buffer->GetPhaseProvider(phaseLine);
        // Only one of the two trend lists is filled, the one that fits the painter made by
        // CreatePainters. The other stays empty, which the range methods rely on when they walk
        // through both.
        if (UsesNTrendPainter()) {
            buffer->GetTrendProviders(nTrendProviders);
            return nTrendProviders.empty() ? 0 : 1;
        }
        buffer->GetOlderTrendProviders(staticTrendProviders);
        return staticTrendProviders.empty() ? 0 : 1;
    }
    case 4:
    case 6: {
        std::vector<IProviderOrdALine*> lines;
        buffer->GetAmplitudeProviders(lines);
        // The waterfall takes any number of lines. The stacked view takes the new list only if it
        // fits the existing painters: with four painters and five lines, the old list of four
        // stays, so that painter i still has line i.
        if (view == 4 || lines.size() == stackedPainters.size())
            lineList = lines;
        return lineList.empty() ? 0 : 1;
    }
    case 7: {
        IProviderPolar* orbit = nullptr;
        if (!buffer->GetFilteredOrbitProvider(orbit) || !orbit)
            return 0;
        orbitProvider = orbit;
        // An order must be both present and enabled to take part in the orbit. If none qualifies,
        // an empty list is passed on.
        std::vector<double> orders;
        for (const OrderEntry& entry : orderList)
            if (entry.present && entry.enabled)
                orders.push_back(entry.order);
        if (auto* filtered = dynamic_cast<CProviderOrdFOrbit*>(orbit))
            filtered->SetEnabledOrders(orders);
        return 1;
    }
    case 8:
    case 9: {
        buffer->GetAmplitudeProvider(0, amplitudeLine);
        buffer->GetPhaseProvider(phaseLine);
        IProviderPolar* polar = nullptr;
        buffer->GetPolarByOrderProvider(polar);
        polarProvider = polar;
        // The polar views need both lines as well as the polar provider, so one missing piece
        // makes the step fail.
        return amplitudeLine && phaseLine && polarProvider ? 1 : 0;
    }
    default:
        return 1;
    }
}

// Loads the data of the lines fetched by LoadGraphData and rebuilds their labels. Views not named
// in the switch need nothing here and still return 1.
int GraphWnd_OrdA::PrepareGraphData() {
    if (!buffer)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    // A line's data and its labels: the stored ones, the machine labels of the view.
    const auto prepare = [](IProviderOrdALine* line) {
        // Data that is already loaded is kept, so repeated updates do not read it again. Labels
        // are rebuilt on every pass, and only after loading, since they belong to the line's data.
        auto* block = dynamic_cast<IFreeAbleMemory*>(line);
        if (block && !block->IsLoaded())
            block->LoadData();
        if (auto* own = dynamic_cast<CProvideOrdALine*>(line))
            own->RebuildLabels();
    };
    switch (GetView()) {
    case 1:
    case 3:
    case 10:
    case 9:
        if (amplitudeLine)
            prepare(amplitudeLine);
        break;
    case 2:
        buffer->GetAmplitudeProvider(0, amplitudeLine);
        if (amplitudeLine)
            prepare(amplitudeLine);
        if (phaseLine)
            prepare(phaseLine);
        break;
    case 6:
        for (IProviderOrdALine* line : lineList)
            if (line)
                prepare(line);
        break;
    default:
        break;
    }
    return 1;
}

// Sets the scale to 0 up to the user's fixed top value. Returns false with the scale untouched if
// the setting is off, there is no active cell, the units differ or no top value is found; the
// caller then fits to the data. The auto-fit flag is left to the caller.
bool GraphWnd_OrdA::ApplyFixedAmplitudeScale(CScale& scale) {
    if (!buffer || !g_UserGlobalSettings.FixScaleYEnable)
        return false;
    CDataCell* cell = GetActiveDataCell();
    if (!cell)
        return false;
    const k220::PhysicalUnit measured = cell->GetUnit();
    const k220::PhysicalUnit shown = GetRecordValueUnit();
    // The fixed range is meant for values shown in their own unit.
    if (k220::IsUnitUndefined(measured) || !k220::UnitsEqual(measured, shown))
        return false;
    double top = 0;
    if (!GetFixedValueTop(*cell, shown, top))
        return false;
    scale.SetRange(0.0, top);
    return true;
}

bool GraphWnd_OrdA::FitAmplitudeRange(IProviderOrdALine* line, CScale& scale) {
    if (ApplyFixedAmplitudeScale(scale))
        return true;
    // The line's range is read into a local scale first, so the caller's scale keeps its values
    // when the line has none.
    CScale range;
    if (!line || !line->GetYRange(range))
        return false;
    scale.CopyRange(range);
    scale.SetRangeWithMargin(0.0, DBL_MAX);
    return true;
}

// Joins the ranges of all lines into one, of the values or of the X axis depending on the flag.
// Lines without a range are skipped. The scale is written only at the end, so an abort or a list
// without ranges leaves it as it was. The caller must hold providerLock, because lineList is read
// here.
bool GraphWnd_OrdA::GetLinesRange(CScale& scale, bool values) {
    RangeUnion all;
    for (IProviderOrdALine* line : lineList) {
        if (abortRequested.load())
            return false;
        CScale range;
        if (line && (values ? line->GetYRange(range) : line->GetXRange(range)))
            all.Take(range);
    }
    if (!all.any)
        return false;
    scale.SetRange(all.low, all.high);
    return true;
}

bool GraphWnd_OrdA::GetLinesXRange(CScale& scale) {
    return GetLinesRange(scale, false);
}

bool GraphWnd_OrdA::GetLinesYRange(CScale& scale) {
    if (ApplyFixedAmplitudeScale(scale))
        return true;
    if (!GetLinesRange(scale, true))
        return false;
    scale.SetRangeWithMargin(0.0, DBL_MAX);
    return true;
}

// Walks through both provider lists, although LoadGraphData fills only one of them, so the same
// code serves either trend painter.
bool GraphWnd_OrdA::GetTrendTimeRange(CScale& scale) {
    RangeUnion all;
    for (IProviderTrend* provider : staticTrendProviders) {
        CScale range;
        if (provider && provider->GetTimeRange(range))
            all.Take(range);
    }
    for (INTrendProvider* provider : nTrendProviders) {
        CScale range;
        if (provider && provider->GetXRange(range))
            all.Take(range);
    }
    if (!all.any)
        return false;
    scale.SetRange(all.low, all.high);
    return true;
}

bool GraphWnd_OrdA::GetTrendValueRange(CScale& scale) {
    RangeUnion all;
    for (IProviderTrend* provider : staticTrendProviders) {
        if (abortRequested.load())
            return false;
        CScale range;
        if (provider && provider->GetValueRange(range))
            all.Take(range);
    }
    for (INTrendProvider* provider : nTrendProviders) {
        if (abortRequested.load())
            return false;
        CScale range;
        if (provider && provider->GetYRange(range))
            all.Take(range);
    }
    if (!all.any)
        return false;
    // The top is raised by a tenth of the span to leave room above the curve: values from 10 to 20
    // give a range of 10 to 21. When all values are equal the span is 0 and this step adds
    // nothing.
    scale.SetRange(all.low, all.low + 1.1 * (all.high - all.low));
    scale.SetRangeWithMargin(0.0, DBL_MAX);
    return true;
}

// Decides the unit under which the trend's scale is stored. View 10 shows a phase trend and so
// uses degrees. View 3 prefers the unit chosen in the view settings and otherwise derives it from
// the active cell. Outside the trend views, or without a cell, a fixed default is returned.
k220::PhysicalUnit GraphWnd_OrdA::GetTrendUnit() const {
    const int view = GetView();
    if (!buffer || (view != 3 && view != 10))
        return k220::PhysicalUnit{36, 0, 4};
    if (view == 10)
        return k220::UnitDegree;
    const GraphView* shown = params ? params->ViewParams : nullptr;
    if (shown && !k220::IsUnitUndefined(shown->ViewUnit))
        return shown->ViewUnit;
    CDataCell* cell = GetActiveDataCell();
    if (!cell)
        return k220::PhysicalUnit{36, 0, 4};
    const k220::PhysicalUnit measured = cell->GetUnit();
    return ResolveDisplayUnit(&measured, cell);
}

// Keeps one scale for each static provider that is not null, and one per unit for the N-trend
// painter. Returns false when no value range is available; the scales not yet fitted keep their
// flag, so the next pass tries again.
bool GraphWnd_OrdA::ComputeTrendScales() {
    size_t entries = 0;
    for (IProviderTrend* provider : staticTrendProviders)
        if (provider)
            ++entries;
    // A changed number of providers discards all scales and starts again with auto-fit, so ranges
    // set earlier are lost. As long as the number stays the same, the scales and their ranges
    // survive the update.
    if (trendScales.size() != entries) {
        for (CScale* scale : trendScales)
            delete scale;
        trendScales.clear();
        for (size_t i = 0; i < entries; ++i) {
            auto* scale = new CScale(0.0, 1.0);
            scale->SetAutoFit(1);
            trendScales.push_back(scale);
        }
    }
    // The common value range is computed at most once, and only if some scale asks for it. Every
    // scale fitted in this pass therefore gets the same range.
    CScale range;
    bool haveRange = false;
    for (CScale* scale : trendScales) {
        if (!scale->IsAutoFit())
            continue;
        if (!haveRange && !(haveRange = GetTrendValueRange(range)))
            return false;
        scale->CopyRange(range);
        scale->SetAutoFit(0);
    }
    const k220::PhysicalUnit unit = GetTrendUnit();
    // The range is stored per unit, so a scale already set for this unit is kept and another unit
    // gets its own fit.
    if (!nTrendProviders.empty() && trendUnitScales.GetAutoFitForUnit(unit)) {
        if (!haveRange && !(haveRange = GetTrendValueRange(range)))
            return false;
        CScale stored = range;
        stored.SetAutoFit(0);
        trendUnitScales.SetScaleForUnit(unit, stored, false);
    }
    return true;
}

// Moves the trend cursor to the point nearest in time to the active record. View 10 tests the
// phase line for being active but still takes the time from the amplitude line, so both lines must
// exist there.
void GraphWnd_OrdA::PlaceTrendCursor() {
    const int view = GetView();
    IProviderOrdALine* line = view == 10 ? phaseLine : amplitudeLine;
    if (!line || !line->IsActiveRecord() || !amplitudeLine)
        return;
    const double time = amplitudeLine->GetRecordTime();
    for (IProviderTrend* provider : staticTrendProviders) {
        if (!provider || !provider->IsActive())
            continue;
        double nearest = time;
        // The cursor moves only when a nearest point exists. The return below applies either way,
        // since only the first active provider counts.
        if (provider->FindNearest(time, &nearest, nullptr, nullptr)) {
            trendCursor.SetMode(1);
            trendCursor.SetPosition(nearest, false);
        }
        return;
    }
    // The first active series; before any is made active, the first one.
    INTrendProvider* series = nullptr;
    for (INTrendProvider* provider : nTrendProviders)
        if (provider && provider->IsActiveSeries()) {
            series = provider;
            break;
        }
    for (INTrendProvider* provider : nTrendProviders)
        if (provider && !series)
            series = provider;
    if (!series)
        return;
    // All three results start with a defined value, and the cursor is set to whatever the call
    // leaves in found, which is -1 if it stays unchanged.
    double z = 0, y = 0, found = -1;
    series->GetNearestValues(time, z, y, found);
    nTrendCursor.SetMode(1);
    nTrendCursor.SetPosition(found, false);
}

// Fits both axes around the orbit's centre and gives them the same span, so that a circle is not
// drawn as an ellipse. With spans of 4 across and 10 up, the X range is widened to 10 around its
// own centre. The output scales are written only on success.
bool GraphWnd_OrdA::FitOrbitRanges(IProviderPolar* provider, CScale& x, CScale& y) {
    CScale rx, ry;
    double cx = 0, cy = 0;
    if (!provider || !provider->GetCentre(cx, cy) || !provider->GetXRange(rx) || !provider->GetYRange(ry))
        return false;
    rx.ExtendToCenterOn(cx);
    ry.ExtendToCenterOn(cy);
    // One data unit as long across as up: the narrower range takes the wider span.
    if (std::fabs(rx.GetSpan()) < std::fabs(ry.GetSpan()))
        rx.SetSpanKeepCenter(std::fabs(ry.GetSpan()));
    else
        ry.SetSpanKeepCenter(std::fabs(rx.GetSpan()));
    x.CopyRange(rx);
    y.CopyRange(ry);
    return true;
}

bool GraphWnd_OrdA::FitPolarRanges(IProviderPolar* provider, CScale& x, CScale& y) {
    if (!provider || !provider->GetXRange(x) || !provider->GetYRange(y))
        return false;
    // Both axes are centred on zero, the origin of the polar plot. This is why the narrower one
    // can simply copy the wider range below, while the orbit, with a centre of its own on each
    // axis, may only take over the span.
    for (CScale* scale : {&x, &y}) {
        scale->CenterOn(0.0);
        scale->ExpandByFactor(0.01);
    }
    if (std::fabs(x.GetSpan()) < std::fabs(y.GetSpan()))
        x.CopyRange(y);
    else
        y.CopyRange(x);
    return true;
}

// Gives each painter its provider, scales and cursor, fitting those scales whose flag is set.
// Returns 0 when the pass cannot go on: on abort, without painters, or when a required range is
// missing. The lock is held throughout, so the provider lists cannot change under code that takes
// the same lock.
int GraphWnd_OrdA::AssignPainterData() {
    if (!buffer || abortRequested.load())
        return 0;
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    const bool noData = !HasData();
    const std::vector<IGraph*> all = AllPainters();
    for (IGraph* painter : all)
        if (painter)
            painter->SetAbortFlag(&abortRequested);
    // A missing provider: the painters say "No Data" when there is none at all.
    const auto missing = [&](std::initializer_list<IGraph*> painters) {
        // The result separates two cases. With an empty buffer it is 1, so drawing continues and
        // shows the notice. If the buffer has data but this provider is not there, it is 0 and the
        // notice stays off.
        for (IGraph* painter : painters)
            if (painter)
                painter->SetNoData(noData);
        return noData ? 1 : 0;
    };
    // The flag is cleared only when the line has a range. Otherwise it stays set and a later pass
    // fits the scale.
    const auto fitX = [this](IProviderOrdALine* line) {
        if (xScale.IsAutoFit() && line->GetXRange(xScale))
            xScale.SetAutoFit(0);
    };
    const auto fitAmplitude = [this](IProviderOrdALine* line) {
        if (amplitudeScale.IsAutoFit() && FitAmplitudeRange(line, amplitudeScale))
            amplitudeScale.SetAutoFit(0);
    };
    // Amplitude, phase and stacked painters all receive the same X scale and the same cursor, so
    // zooming or moving the cursor in one applies to the others. Only the Y scale differs by kind.
    const auto bind = [this](CGraphOrdA* painter, IProviderOrdALine* line, CScale* y) {
        painter->SetNoData(false);
        painter->SetLine(line);
        painter->SetPainterScales(&xScale, y);
        painter->SetGraphView(GetViewParams());
        painter->SetCursor(&xCursor);
    };
    // Needs both amplitudePainter and amplitudeLine, so the cases below check them before calling.
    const auto bindAmplitude = [&] {
        fitX(amplitudeLine);
        fitAmplitude(amplitudeLine);
        bind(amplitudePainter, amplitudeLine, &amplitudeScale);
    };
    const auto bindPolar = [&]() -> bool {
        // One set flag is enough to refit all three scales. SetDisplayMode sets only the X and Y
        // flags when entering a polar view, and the radius is still brought up to date this way.
        if (polarXScale.IsAutoFit() || polarYScale.IsAutoFit() || polarRadiusScale.IsAutoFit()) {
            if (FitPolarRanges(polarProvider, polarXScale, polarYScale)) {
                polarXScale.SetAutoFit(0);
                polarYScale.SetAutoFit(0);
            }
            // A provider by order supplies the time range of its records; any other supplies its
            // own time range. The radius scale therefore runs over time.
            auto* byOrder = dynamic_cast<CProviderPolarByOrd*>(polarProvider);
            if (byOrder ? byOrder->GetRecordTimeRange(polarRadiusScale)
                        : polarProvider->GetTimeRange(polarRadiusScale))
                polarRadiusScale.SetAutoFit(0);
        }
        polarPainter->SetNoData(false);
        polarPainter->SetProvider(polarProvider);
        polarPainter->SetScales(&polarXScale, &polarYScale, &polarRadiusScale);
        polarPainter->SetGraphView(GetViewParams());
        polarPainter->SetCursor(&polarCursor);
        // Puts the polar cursor on the record whose amplitude line is shown, so both mark the same
        // time.
        if (amplitudeLine)
            polarCursor.SetPosition(amplitudeLine->GetRecordTime(), true);
        return true;
    };

    switch (GetView()) {
    case 1:
        if (!amplitudePainter)
            return 0;
        if (!amplitudeLine)
            return missing({amplitudePainter});
        bindAmplitude();
        return 1;
    case 2:
        if (!amplitudePainter || !phasePainter)
            return 0;
        if (!amplitudeLine || !phaseLine)
            return missing({amplitudePainter, phasePainter});
        bindAmplitude();
        if (phaseScale.IsAutoFit() && phaseLine->GetYRange(phaseScale))
            phaseScale.SetAutoFit(0);
        bind(phasePainter, phaseLine, &phaseScale);
        return 1;
    case 3:
    case 10: {
        IGraph* trend = nTrendPainter ? static_cast<IGraph*>(nTrendPainter) : staticTrendPainter;
        if (!amplitudePainter || !trend)
            return 0;
        if (!amplitudeLine || (staticTrendProviders.empty() && nTrendProviders.empty()))
            return missing({amplitudePainter, trend});
        bindAmplitude();
        // Without any time range the scale goes back to 0 to 1 and keeps its flag, so the next
        // pass fits it again.
        if (trendTimeScale.IsAutoFit()) {
            if (!GetTrendTimeRange(trendTimeScale)) {
                trendTimeScale.SetRange(0.0, 1.0);
                return 0;
            }
            trendTimeScale.SetAutoFit(0);
        }
        if (!ComputeTrendScales())
            return 0;
        // The static painter gets pointers to the window's own lists, so they must stay in place
        // as long as the painter exists. In the other branch nTrendPainter cannot be null, because
        // one of the two was found above.
        if (staticTrendPainter) {
            staticTrendPainter->SetNoData(false);
            staticTrendPainter->SetProviders(&staticTrendProviders);
            staticTrendPainter->SetScales(&trendTimeScale, &trendScales);
            staticTrendPainter->SetGraphView(GetViewParams());
            staticTrendPainter->SetCursor(&trendCursor);
        } else {
            nTrendPainter->SetNoData(false);
            // The providers are added one by one, so the list is emptied first; otherwise each
            // update would add the same series again.
            nTrendPainter->ClearProviders();
            for (INTrendProvider* provider : nTrendProviders)
                nTrendPainter->AddProvider(provider);
            nTrendPainter->SetScales(&trendTimeScale, &trendUnitScales, nullptr);
            nTrendPainter->SetGraphView(GetViewParams());
            nTrendPainter->SetCursor(&nTrendCursor);
        }
        PlaceTrendCursor();
        return 1;
    }
    case 4:
    case 6: {
        const int view = GetView();
        if (view == 4 && !waterfallPainter)
            return 0;
        // Lines are bound to stacked painters by index, so with unequal counts none is touched.
        if (view == 6 && (stackedPainters.size() != lineList.size() || stackedPainters.empty()))
            return noData ? 1 : 0;
        // Only the waterfall gets here with an empty list: in the stacked view the check above has
        // already ensured at least one line.
        if (lineList.empty())
            return missing({waterfallPainter});
        if (xScale.IsAutoFit()) {
            if (!GetLinesXRange(xScale)) {
                xScale.SetAutoFit(1);
                return 0;
            }
            xScale.SetAutoFit(0);
        }
        // One amplitude range covers all lines, so heights can be compared across the waterfall or
        // between stacked graphs.
        if (amplitudeScale.IsAutoFit()) {
            if (!GetLinesYRange(amplitudeScale)) {
                amplitudeScale.SetAutoFit(1);
                return 0;
            }
            amplitudeScale.SetAutoFit(0);
        }
        if (view == 4) {
            // The depth axis runs from the first line to the last in list order. If either has no
            // Z value the flag stays set and the waterfall is still drawn with the present range.
            if (waterfallZScale.IsAutoFit()) {
                double first = 0, last = 0;
                if (lineList.front()->GetZValue(first) && lineList.back()->GetZValue(last)) {
                    waterfallZScale.SetRange(first, last);
                    waterfallZScale.SetAutoFit(0);
                }
            }
            waterfallPainter->SetNoData(false);
            waterfallPainter->SetLines(lineList);
            waterfallPainter->SetScales(&xScale, &amplitudeScale, &waterfallZScale);
            waterfallPainter->SetGraphView(GetViewParams());
            waterfallPainter->SetCursor(&xCursor);
        } else {
            for (size_t i = 0; i < lineList.size(); ++i)
                bind(stackedPainters[i], lineList[i], &amplitudeScale);
        }
        return 1;
    }
    case 7: {
        if (!orbitPainter)
            return 0;
        if (!orbitProvider)
            return missing({orbitPainter});
        if (orbitXScale.IsAutoFit() || orbitYScale.IsAutoFit()) {
            // With a fixed top of 50 the call sets 0 to 50, and the next steps turn this into -50
            // to 50 on both axes, so the origin lies in the middle.
            if (ApplyFixedAmplitudeScale(orbitXScale)) {
                // A fixed amplitude range is the radius of both axes.
                orbitXScale.SetRange(-orbitXScale.GetMax(), orbitXScale.GetMax());
                orbitYScale.CopyRange(orbitXScale);
            } else {
                FitOrbitRanges(orbitProvider, orbitXScale, orbitYScale);
            }
            orbitXScale.SetAutoFit(0);
            orbitYScale.SetAutoFit(0);
        }
        orbitPainter->SetNoData(false);
        orbitPainter->SetProvider(orbitProvider);
        orbitPainter->SetScales(&orbitXScale, &orbitYScale, &xScale);
        orbitPainter->SetGraphView(GetViewParams());
        return abortRequested.load() ? 0 : 1;
    }
    case 8:
        if (!polarPainter)
            return 0;
        if (!polarProvider)
            return missing({polarPainter});
        bindPolar();
        return 1;
    case 9:
        if (!polarPainter || !amplitudePainter)
            return 0;
        if (!polarProvider || !amplitudeLine)
            return missing({polarPainter, amplitudePainter});
        bindAmplitude();
        bindPolar();
        return 1;
    default:
        return 1;
    }
}

// Stops at the first painter that fails and returns 0, leaving the later ones undrawn in this
// pass.
int GraphWnd_OrdA::DrawPainters() {
    const std::vector<IGraph*> all = AllPainters();
    for (IGraph* painter : all)
        if (painter && !painter->DrawContent())
            return 0;
    return 1;
}

void GraphWnd_OrdA::DrawPainterOverlays() {
    const std::vector<IGraph*> all = AllPainters();
    for (IGraph* painter : all)
        if (painter)
            painter->RedrawOverlays();
}

// Only the waterfall has a final pass, so other views do nothing here.
void GraphWnd_OrdA::DrawExtras() {
    if (waterfallPainter)
        waterfallPainter->RedrawFinalPass();
}

// ======== Copy and image output ========

bool GraphWnd_OrdA::CopiesWithLegend() const {
    const int view = GetView();
    return view == 1 || view == 2 || view == 3 || view == 4 || view == 8 || view == 9 || view == 10 ||
           (view == 6 && buffer->GetVectorCount() <= 1);
}

bool GraphWnd_OrdA::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    PaintWindowInto(dc, target, caption, QStringLiteral(" "), flags, [this](Dc* memory, const RECT& area) {
        // The output mode is changed only while rendering and then restored, so IsInteractiveView
        // returns 0 for the image and its screen answer afterwards.
        const int savedOutput = screenOutput;
        screenOutput = 0;
        // Painters render straight into the given areas and the panes are not moved, so the screen
        // layout stays as it is. The null test is needed because LayOutPainters also passes
        // painters the view does not have.
        LayOutPainters(area, true, [memory](IGraph* painter, const RECT& r) {
            if (painter)
                painter->RenderToDC(memory, &r);
        });
        screenOutput = savedOutput;
    });
    return false;
}
