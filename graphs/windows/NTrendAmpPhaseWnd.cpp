// The views, painters, update levels and scale rules the amplitude-phase and Smax windows share.
#include "graphs/windows/NTrendAmpPhaseWnd.h"

#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLegend.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>

using platform::ui::Dc;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The kind of the polar painter of view 6.
constexpr int kPolarKind = 4;

} // namespace

NTrendAmpPhaseWnd::NTrendAmpPhaseWnd(GraphParams* params, I_Db* db, int (*defaultView)(), bool amplitudeView)
    : NTrendWnd(params, db, {6, defaultView}), amplitudeView(amplitudeView) {
    if (!params || !db)
        return;
    // The range 0 to 1 is a placeholder: with the auto-fit flag set, the next AssignPainterData
    // that has data for the view replaces it with a fitted range.
    for (CScale* scale : {&timeScale, &speedAxisScale, &polarXScale, &polarYScale}) {
        scale->SetRange(0, 1);
        scale->SetAutoFit(1);
    }
}

NTrendAmpPhaseWnd::~NTrendAmpPhaseWnd() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    DestroyPainters();
    DeleteDataBuffer();
    delete trendLegend;
    trendLegend = nullptr;
    // Clearing drops only the pointers and reads no series, so it can follow DeleteDataBuffer,
    // which has already taken the series with it.
    ClearSeriesLists();
}

int NTrendAmpPhaseWnd::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

int NTrendAmpPhaseWnd::GetLegendPosition() {
    return buffer ? buffer->GetLegendPosition() : 0;
}

// ======== Series ========

void NTrendAmpPhaseWnd::ClearSeriesLists() {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    for (auto* list : {&amplitudeSeries, &phaseSeries, &speedSeries, &amplitudeBySpeed, &phaseBySpeed})
        list->clear();
    polarSeries.clear();
}

// Cells are matched by generator pointer. Without a buffer or a current generator nothing matches,
// and null entries are passed over.
INTrendProvider* NTrendAmpPhaseWnd::FirstOfCurrentCell(const std::vector<INTrendProvider*>& list) const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    for (INTrendProvider* one : list)
        if (one && current && one->GetGenerator() == current)
            return one;
    return nullptr;
}

size_t NTrendAmpPhaseWnd::CurrentCellIndex() const {
    // The lock is held over both the lookup and the search so that the index belongs to one state
    // of the list. FirstOfCurrentCell takes the same lock again, which needs the mutex to be
    // recursive.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    INTrendProvider* first = FirstOfCurrentCell(amplitudeSeries);
    return size_t(std::find(amplitudeSeries.begin(), amplitudeSeries.end(), first) - amplitudeSeries.begin());
}

INTrendProvider* NTrendAmpPhaseWnd::GetActiveSeries() const {
    if (!buffer)
        return nullptr;
    // A current cell whose main series exists but is not the active one gives null, so callers
    // can't use this to ask merely whether the cell has data.
    INTrendProvider* active = buffer->GetGeneratorData();
    return active && active->IsActiveSeries() ? active : nullptr;
}

IProviderPolar* NTrendAmpPhaseWnd::GetActivePolarSeries() const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    for (IProviderPolar* one : polarSeries) {
        // The polar interface is cast to the combined provider to reach its generator; an entry of
        // another type can never match the cell.
        auto* combined = dynamic_cast<CNTrendProvider_Combined*>(one);
        if (combined && current && combined->GetGenerator() == current)
            return one;
    }
    return nullptr;
}

int NTrendAmpPhaseWnd::PainterShowsActiveSeries(IGraph* painter) {
    return TrendShowsSeries(painter, GetActiveSeries());
}

int NTrendAmpPhaseWnd::ActivatePainterSeries(IGraph* painter) {
    return ActivateTrendSeries(painter, GetActiveSeries());
}

// ======== Painters ========

CGraphNStatic* NTrendAmpPhaseWnd::MakeTrendPainter(const RECT& area, int kind) {
    // The new painter goes to the end of the list, so the order of calls is the order from top to
    // bottom. AssignPainterData addresses the painters by that index.
    auto* painter = new CGraphNStatic(this, kind);
    // The painter gets the address of the window's flag, not its present value, so a stop
    // requested later is visible to it as well.
    painter->SetAbortFlag(&abortRequested);
    painter->Create(this, RECT::FromQRect(ClientToWidget(area.ToQRect())), kPaneStyle, 0);
    painters.push_back(painter);
    return painter;
}

void NTrendAmpPhaseWnd::CreatePainters() {
    // Both lists are emptied first, because the painters of the previous view would otherwise stay
    // beside the new ones and fail the count check in AssignPainterData.
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    const int view = GetViewType();
    switch (view) {
    case 1:
    case 2:
    case 3: {
        const int n = view == 1 ? 3 : 2;
        std::vector<RECT> areas;
        SplitRectIntoAreas(n, area, areas, 1);
        if (int(areas.size()) != n)
            return;
        // Rows are picked by view - 1 and columns by position from the top. View 3 with i = 1
        // reads kKinds[2][1], the phase-by-speed painter. The zeros fill out the two-painter rows
        // and are not read, as n is 2 there.
        static constexpr int kKinds[3][3] = {{kAmplitudePainter, kPhasePainter, kSpeedPainter},
                                             {kAmplitudePainter, kPhasePainter, 0},
                                             {kAmplitudeBySpeedPainter, kPhaseBySpeedPainter, 0}};
        for (int i = 0; i < n; ++i)
            MakeTrendPainter(areas[size_t(i)], kKinds[view - 1][i]);
        break;
    }
    case 4:
        MakeTrendPainter(area, kAmplitudeBySpeedPainter);
        break;
    case 5:
        // A window without the amplitude view gets no painter here; CollectSeries and
        // AssignPainterData likewise answer 0 for view 5 in that case.
        if (amplitudeView)
            MakeTrendPainter(area, kAmplitudePainter);
        break;
    case 6: {
        auto* painter = new CGraphPolar(this, kPolarKind);
        painter->SetAbortFlag(&abortRequested);
        painter->Create(this, RECT::FromQRect(ClientToWidget(area.ToQRect())), kPaneStyle, 0);
        polarPainters.push_back(painter);
        break;
    }
    default:
        break;
    }
}

void NTrendAmpPhaseWnd::DestroyPainters() {
    painter_list::DestroyAll(painters, activePainter);
    painter_list::DestroyAll(polarPainters, activePainter);
}

void NTrendAmpPhaseWnd::PlacePainters() {
    const RECT area = GetPainterArea();
    const bool polar = GetViewType() == 6;
    // The area is split by the number of painters that exist, not by the number the view calls
    // for. When the split does not give one area for each painter, they all keep their present
    // geometry.
    const size_t n = polar ? polarPainters.size() : painters.size();
    std::vector<RECT> areas;
    if (!SplitRectIntoAreas(int(n), area, areas, 1) || areas.size() != n)
        return;
    for (size_t i = 0; i < n; ++i) {
        IGraph* painter = polar ? static_cast<IGraph*>(polarPainters[i]) : painters[i];
        if (painter)
            painter->setGeometry(ClientToWidget(areas[i].ToQRect()));
    }
}

void NTrendAmpPhaseWnd::FocusFirstPainter() {
    painter_list::FocusFirst(painters);
}

IGraph* NTrendAmpPhaseWnd::GetActivePainter() {
    // Only the trend painters are searched; the polar painter of view 6 is never a candidate.
    return painter_list::FindHolder(painters, GetActiveSeries());
}

void NTrendAmpPhaseWnd::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
    painter_list::RefreshAll(polarPainters, now);
}

int NTrendAmpPhaseWnd::DrawPainters() {
    // An empty list counts as drawn, so the kind that exists decides the result: in view 6 trends
    // is 1 and polars carries the outcome. Both kinds are drawn before the results are joined, so
    // a failure in one does not skip the other. With no painters at all the result is 0.
    const int trends = painters.empty() ? 1 : painter_list::DrawAll(painters);
    const int polars = polarPainters.empty() ? 1 : painter_list::DrawAll(polarPainters);
    return !painters.empty() || !polarPainters.empty() ? trends && polars : 0;
}

void NTrendAmpPhaseWnd::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
    painter_list::RedrawAllOverlays(polarPainters);
}

int NTrendAmpPhaseWnd::OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) {
    return ZoomOthersByWheel(painters, flags, delta, point, painter);
}

// ======== Update levels ========

int NTrendAmpPhaseWnd::ValidateViewMode() {
    // Without view data the stored view type itself is changed to 4, the amplitude over speed on a
    // single painter, so every later GetViewType-based step has to run after this one. The result
    // is 1 either way.
    if (buffer && !buffer->HasViewData())
        if (GraphView* view = buffer->GetView())
            view->ViewType = 4;
    return 1;
}

int NTrendAmpPhaseWnd::LoadGraphData() {
    if (!buffer)
        return 0;
    PostClearCursorBar();
    // The GUI thread reads the lists while this runs on the worker: they are filled aside and
    // swapped in whole.
    SeriesLists fresh;
    // Collecting runs without the lock, so readers keep using the previous lists meanwhile. The
    // lists are swapped in even when the result is 0, which for an unsupported view leaves the
    // window with empty ones.
    const int loaded = CollectSeries(fresh);
    // The lock covers all six swaps, so a reader holding it never sees amplitude from one load
    // beside phase from another. It is released before `fresh`, declared earlier, frees the old
    // vectors.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    amplitudeSeries.swap(fresh.amplitude);
    phaseSeries.swap(fresh.phase);
    speedSeries.swap(fresh.speed);
    amplitudeBySpeed.swap(fresh.amplitudeBySpeed);
    phaseBySpeed.swap(fresh.phaseBySpeed);
    polarSeries.swap(fresh.polar);
    return loaded;
}

// The caller must have checked the buffer. Missing view data is not a failure: the lists stay
// empty and the result is 1.
int NTrendAmpPhaseWnd::CollectSeries(SeriesLists& lists) {
    if (!buffer->HasViewData())
        return 1;
    // The first entry of the first list that has one becomes active when no list has an
    // active series.
    const auto activateFirst = [](std::initializer_list<std::vector<INTrendProvider*>*> all) {
        // All lists are searched for an active series before any is activated. If the phase list
        // holds the active one, the first amplitude series must not take its place.
        for (auto* list : all)
            if (NTrendWindowOps::AnySeriesActive(*list))
                return;
        // An empty list, or one whose first entry is null, is passed over in favour of the next,
        // so the order in the braces is the order of preference.
        for (auto* list : all)
            if (!list->empty() && list->front()) {
                list->front()->MakeActiveSeries();
                return;
            }
    };
    switch (GetViewType()) {
    case 1:
    case 2:
        buffer->CollectAmplitudeProviders(lists.amplitude, -1);
        buffer->CollectPhaseProviders(lists.phase);
        // Speed is collected for view 2 too, although only view 1 binds it to a painter.
        buffer->CollectSpeedProviders(lists.speed);
        activateFirst({&lists.amplitude, &lists.phase, &lists.speed});
        return 1;
    case 3:
        buffer->CollectSpeedAmplitudeProviders(lists.amplitudeBySpeed);
        buffer->CollectSpeedPhaseProviders(lists.phaseBySpeed);
        activateFirst({&lists.amplitudeBySpeed, &lists.phaseBySpeed});
        return 1;
    case 4:
        buffer->CollectSpeedAmplitudeProviders(lists.amplitudeBySpeed);
        activateFirst({&lists.amplitudeBySpeed});
        return 1;
    case 5:
        if (!amplitudeView)
            return 0;
        buffer->CollectAmplitudeProviders(lists.amplitude, -1);
        activateFirst({&lists.amplitude});
        return 1;
    case 6: {
        buffer->CollectPolarProviders(lists.polar);
        buffer->CollectSpeedProviders(lists.speed);
        bool any = false;
        // Activity belongs to the trend interface, so each polar entry is cast across to it;
        // entries that lack it count as not active.
        for (IProviderPolar* one : lists.polar)
            if (auto* series = dynamic_cast<INTrendProvider*>(one); series && series->IsActiveSeries())
                any = true;
        if (!any && !lists.polar.empty())
            if (auto* first = dynamic_cast<INTrendProvider*>(lists.polar.front()))
                first->MakeActiveSeries();
        return 1;
    }
    default:
        return 0;
    }
}

NTrendWindowOps::ScaleContext NTrendAmpPhaseWnd::GetScaleContext() {
    // The context carries the addresses of the window's lists and scales, not copies. A fit made
    // through it changes the window's own scales, and it must not outlive the window.
    NTrendWindowOps::ScaleContext context;
    context.buffer = buffer;
    // Amplitude alone over time takes the rules of the trend views over time.
    const int view = GetViewType();
    context.view = amplitudeView && view == 5 ? 1 : view;
    context.amplitude = &amplitudeSeries;
    context.phase = &phaseSeries;
    context.speed = &speedSeries;
    context.amplitudeBySpeed = &amplitudeBySpeed;
    context.phaseBySpeed = &phaseBySpeed;
    context.timeScale = &timeScale;
    context.speedAxisScale = &speedAxisScale;
    context.amplitudeScales = &amplitudeScales;
    context.phaseScales = &phaseScales;
    context.speedScales = &speedScales;
    return context;
}

void NTrendAmpPhaseWnd::FitTimeAxis(const NTrendWindowOps::ScaleContext& context) {
    if (timeScale.IsAutoFit())
        NTrendWindowOps::FitXAxisScale(context, timeScale);
    // The flag is dropped after the fit so that later updates keep a range the user has zoomed to.
    // AutoScale and ResetScaleFits set it again.
    timeScale.SetAutoFit(0);
}

int NTrendAmpPhaseWnd::FitSpeedUnitScale() {
    return NTrendWindowOps::FitSpeedUnitScale(GetScaleContext());
}

double NTrendAmpPhaseWnd::AmplitudeBySpeedFloor(int, double from) const {
    // Data starting at 12 gives 0.0, so the axis begins at zero; data starting at 0 or -3 gives
    // -DBL_MAX, below any other finite bound. The view is ignored here and is there for overrides.
    return from > 0 ? 0.0 : -DBL_MAX;
}

int NTrendAmpPhaseWnd::FitPolarAxes(IProviderPolar* series, CScale& x, CScale& y) {
    return NTrendWindowOps::FitSquarePolarScales(series, x, y);
}

int NTrendAmpPhaseWnd::AssignPainterData() {
    using namespace NTrendWindowOps;
    if (!buffer)
        return 0;
    const int view = GetViewType();
    // Trend painters expected for each view, indexed by view number: three for view 1, two for
    // views 2 and 3, one for views 4 and 5, none for view 6. Entry 0 only makes the index match.
    // It must stay in step with CreatePainters.
    static constexpr size_t kTrendCounts[7] = {0, 3, 2, 2, 1, 1, 0};
    // The range test comes before the table is indexed, as a view outside 1 to 6 would read past
    // the useful entries.
    if (view < 1 || view > 6 || (view == 5 && !amplitudeView))
        return 0;
    // The painters may still be those of another view: three left from view 1 while the view is
    // now 2 give 0. The check also guarantees that the fixed indexes painters[0] to painters[2]
    // below exist.
    if (view == 6 ? (polarPainters.size() != 1 || !polarPainters.front() || !painters.empty())
                  : (painters.size() != kTrendCounts[view] || !polarPainters.empty()))
        return 0;
    for (CGraphNStatic* painter : painters)
        if (!painter)
            return 0;
    // The no-data state is passed to the painters before any of the early returns that follow, so
    // they learn of it even when no series is bound.
    const bool noData = !HasData();
    for (CGraphNStatic* painter : painters) {
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
        painter->m_HideMarkers = g_UserGlobalSettings.HideMeasSign;
    }
    for (CGraphPolar* painter : polarPainters) {
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
    }
    if (abortRequested.load())
        return 0;
    // Having no data is a successful outcome: scales and bindings stay as they were and the
    // painters rely on the flag just set.
    if (noData)
        return 1;
    GraphView* graphView = GetViewParams();
    const ScaleContext context = GetScaleContext();
    const auto bind = [&](CGraphNStatic* painter, const std::vector<INTrendProvider*>& list, CScale* x,
                          CNUnitScales* scales, CScale* z) {
        // The old providers go first, otherwise each update would add the same series again and
        // leave those of the previous load in place.
        painter->ClearProviders();
        for (INTrendProvider* one : list)
            painter->AddProvider(one);
        painter->SetScales(x, scales, z);
        painter->SetGraphView(graphView);
        painter->SetCursor(&cursor);
    };
    switch (view) {
    case 1:
    case 2:
    case 5:
        FitTimeAxis(context);
        FitAmplitudeUnitScale(context);
        // View 5 has a single painter, so phase is neither fitted nor bound; painters[1] does not
        // exist there.
        if (view != 5)
            FitPhaseUnitScale(context);
        if (view == 1)
            FitSpeedUnitScale();
        // The painters over time all receive the same timeScale and cursor, which gives them one
        // common time axis and one cursor position.
        bind(painters[0], amplitudeSeries, &timeScale, &amplitudeScales, nullptr);
        if (view != 5)
            bind(painters[1], phaseSeries, &timeScale, &phaseScales, nullptr);
        if (view == 1)
            bind(painters[2], speedSeries, &timeScale, &speedScales, nullptr);
        return 1;
    case 3:
    case 4: {
        // The range starts inverted so that the first value sets both ends. If nothing was added,
        // from stays above to, the test below fails and the axis falls back to 0 to 1.
        CScale amplitude = CScale(DBL_MAX, -DBL_MAX);
        if (FitSeriesValueRange(amplitudeBySpeed, amplitude) && amplitude.from <= amplitude.to)
            amplitude.SetRangeWithMargin(AmplitudeBySpeedFloor(view, amplitude.from), DBL_MAX);
        else
            amplitude.SetRange(0, 1);
        StoreUnitScale(buffer, &amplitudeBySpeed, &amplitudeScales, amplitude);
        if (view == 3) {
            CScale phase(0, 1);
            // When the phase cannot be fitted, the stored phase scales keep their former ranges
            // instead of taking the 0 to 1 start value.
            if (FitPhaseScale(buffer->GetPhaseType(), phaseBySpeed, phase))
                StoreUnitScale(buffer, &phaseBySpeed, &phaseScales, phase);
        }
        FitSpeedAxisIfAuto(context);
        // Over speed, the time range comes from the current cell's combined series, so without one
        // the step fails before anything is bound.
        auto* active = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(amplitudeBySpeed));
        if (!active)
            return 0;
        // Time is the third scale here, not the horizontal one. Its flag is dropped only when the
        // series gives a range, so a failed attempt is repeated at the next update; FitTimeAxis
        // drops it regardless.
        if (timeScale.IsAutoFit() && active->GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        if (view == 4) {
            bind(painters[0], amplitudeBySpeed, &speedAxisScale, &amplitudeScales, &timeScale);
            return 1;
        }
        // Amplitude and phase over speed are treated as pairs, so lists of unequal length are
        // refused. The test precedes both bind calls, which keeps one painter from being renewed
        // without the other.
        if (amplitudeBySpeed.size() != phaseBySpeed.size())
            return 0;
        bind(painters[0], amplitudeBySpeed, &speedAxisScale, &amplitudeScales, &timeScale);
        bind(painters[1], phaseBySpeed, &speedAxisScale, &phaseScales, &timeScale);
        return 1;
    }
    case 6: {
        IProviderPolar* active = GetActivePolarSeries();
        // With no polar series for the current cell the step still succeeds, and the painter keeps
        // the provider it had.
        if (!active)
            return 1;
        // One flag out of the three is enough to refit both polar axes, because they are fitted
        // together as a square. The time flag must be tested before it is cleared below:
        // ResetScaleFits sets only that one of the three.
        if (polarXScale.IsAutoFit() || polarYScale.IsAutoFit() || timeScale.IsAutoFit()) {
            FitPolarAxes(active, polarXScale, polarYScale);
            polarXScale.SetAutoFit(0);
            polarYScale.SetAutoFit(0);
        }
        if (timeScale.IsAutoFit() && active->GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        CGraphPolar* painter = polarPainters.front();
        painter->SetProvider(active);
        painter->SetScales(&polarXScale, &polarYScale, &timeScale);
        painter->SetGraphView(graphView);
        painter->SetCursor(&cursor);
        // A stop requested while the scales were being fitted turns the result to 0 although the
        // painter is already bound.
        return abortRequested.load() ? 0 : 1;
    }
    default:
        return 0;
    }
}

void NTrendAmpPhaseWnd::AutoScale() {
    // Only flags are set here; the ranges change when AssignPainterData next runs. An unsupported
    // view returns before the update request.
    switch (GetViewType()) {
    case 1:
    case 2:
        amplitudeScales.SetAutoFitAll(1);
        phaseScales.SetAutoFitAll(1);
        speedScales.SetAutoFitAll(1);
        break;
    case 5:
        if (!amplitudeView)
            return;
        // View 5 shares the flags of view 3. The phase and speed axis flags it sets as well
        // concern scales that view 5 does not bind.
        [[fallthrough]];
    case 3:
        amplitudeScales.SetAutoFitAll(1);
        phaseScales.SetAutoFitAll(1);
        speedAxisScale.SetAutoFit(1);
        break;
    case 4:
        amplitudeScales.SetAutoFitAll(1);
        speedAxisScale.SetAutoFit(1);
        break;
    case 6:
        polarXScale.SetAutoFit(1);
        polarYScale.SetAutoFit(1);
        break;
    default:
        return;
    }
    timeScale.SetAutoFit(1);
    // The request comes last so that the update it starts finds all the flags set.
    TryRequestUpdate(3);
}

// The speed axis and the polar axes are not flagged here. The polar axes are refitted all the same
// through the time flag, while the speed axis keeps its range. No update is requested, unlike in
// AutoScale.
void NTrendAmpPhaseWnd::ResetScaleFits() {
    amplitudeScales.SetAutoFitAll(1);
    phaseScales.SetAutoFitAll(1);
    speedScales.SetAutoFitAll(1);
    timeScale.SetAutoFit(1);
}

bool NTrendAmpPhaseWnd::PrepareCursorBar(int mode) {
    return PrepareCursorBarForMode(this, cursorBar, mode);
}

// ======== Legend and overlays ========

void NTrendAmpPhaseWnd::BuildTrendLegend() {
    // The legend object is made on first use and then kept; later calls only replace its items,
    // and the destructor deletes it.
    if (!trendLegend)
        trendLegend = new CMovableLegend(GetViewParams());
    NTrendWindowOps::LegendContent content;
    content.title = QStringLiteral("Trend Legend");
    const int view = GetViewType();
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    // In the other views the legend gets its title and no entries.
    if (view == 1 || view == 2)
        for (size_t i = 0; i < amplitudeSeries.size(); ++i) {
            if (!amplitudeSeries[i])
                continue;
            QString text;
            amplitudeSeries[i]->GetLegendText(text, this);
            // Colour and index come from the place in the list, not from the count of entries.
            // With a null at 1, the series at 0 and 2 still get colours 0 and 2.
            content.entries.push_back({text, colors.GetColor(int(i)), int32_t(i)});
        }
    // The lock is needed only while the series are read. From here on the work uses the copied
    // texts, so loading is not held up by laying out the legend.
    guard.unlock();
    ShortenLegendPaths(content.entries);
    trendLegend->SetItems(content, this);
}

int NTrendAmpPhaseWnd::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    return GetSeriesMovables(dynamic_cast<INTrendProvider*>(provider), list);
}

// ======== Cursor ========

// Over speed the cursor starts at the end of the combined series' times.
void NTrendAmpPhaseWnd::PlaceCursorInView() {
    const int view = GetViewType();
    // In the views not over speed the cursor goes to the end of the time scale, so that scale has
    // to be fitted beforehand.
    if (view != 3 && view != 4) {
        if (view != 5 || amplitudeView)
            cursor.SetPosition(timeScale.to, false);
        return;
    }
    CScale all(DBL_MAX, -DBL_MAX);
    // The loop runs over a snapshot because a load may swap the member list meanwhile. Times 10 to
    // 50 and 20 to 80 join to 10 to 80 and put the cursor at 80; with no range at all it goes to
    // 0.
    for (INTrendProvider* one : SeriesSnapshot(amplitudeBySpeed)) {
        CScale range;
        if (one && one->GetTimeRange(range))
            all.Union(range);
    }
    cursor.SetPosition(all.from <= all.to ? all.to : 0, false);
}

bool NTrendAmpPhaseWnd::SnapCursorToActiveSeries() {
    INTrendProvider* active = GetActiveSeries();
    // An active phase or speed series is refused: only one that is in the amplitude list over time
    // may move the cursor.
    if (!HasCursor() || !active || !SeriesListHolds(amplitudeSeries, active))
        return false;
    double z = 0, y = -1.0, found = 0;
    if (!active->GetNearestValues(cursor.GetPosition(), z, y, found))
        return false;
    // Only the position of the point found is used. A cursor at 10.4 whose nearest point lies at
    // 10 moves to 10, and the values read with it are dropped.
    cursor.SetPosition(found, false);
    return true;
}

// ======== Output ========

bool NTrendAmpPhaseWnd::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    PrintPicture(dc, target, caption, flags, QStringLiteral("    "), false,
                 [this](Dc* memory, const RECT& rest) {
                     std::vector<RECT> areas;
                     SplitRectIntoAreas(int(painters.size()), rest, areas, 1);
                     for (size_t i = 0; i < painters.size() && i < areas.size(); ++i)
                         if (painters[i])
                             painters[i]->RenderToDC(memory, &areas[i]);
                     // Each kind of painter divides the whole remaining rectangle. They do not
                     // overlap, since CreatePainters fills just one of the two lists for a view.
                     // The areas are emptied so that index 0 belongs to the first polar painter.
                     areas.clear();
                     SplitRectIntoAreas(int(polarPainters.size()), rest, areas, 1);
                     for (size_t i = 0; i < polarPainters.size() && i < areas.size(); ++i)
                         if (polarPainters[i])
                             polarPainters[i]->RenderToDC(memory, &areas[i]);
                 });
    return false;
}
