/*
 * Shows phase difference, amplitude ratio and coherence as three stacked trends in view 1, and a
 * single painter over the whole area in view 2. LoadGraphData collects the buffer's series into
 * three lists, AssignPainterData fits the axes and binds lists, scales, view and cursor to the
 * painters, and DrawPainters draws them. CreatePainters has to run for the current view first,
 * because AssignPainterData returns 0 when the number of painters does not match it. The lists are
 * shared between the worker and the GUI thread under seriesLock. They hold plain pointers to
 * series of the buffer, so neither lists nor painters may be used once the buffer is gone.
 */
#include "graphs/windows/GraphWnd_PShift.h"

#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>

using k220::PhysicalUnit;
using platform::ui::Dc;

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The width of the cursor bar's values, in "0" characters.
constexpr int kValueDigits = 9;
// The coherence axis always ends above 1 so that lines at 1 stay clear of the frame.
constexpr double kCoherenceTop = 1.75;

// The union of the answered ranges, starting from 0 .. 1 and replaced by the first answer;
// false when no series answers.
template <class Get> bool UniteRanges(const std::vector<INTrendProvider*>& list, CScale& out, Get get) {
    out.SetRange(0, 1);
    bool any = false;
    for (INTrendProvider* one : list) {
        CScale range;
        if (!one || !get(one, range))
            continue;
        // The first answer is assigned, not united, so that the initial 0 .. 1 never widens the
        // result: answers 5 .. 8 and 7 .. 12 give 5 .. 12, not 0 .. 12.
        if (any) {
            out.Union(range);
        } else {
            out.SetRange(range.from, range.to);
            any = true;
        }
    }
    return any;
}

bool UniteYRanges(const std::vector<INTrendProvider*>& list, CScale& out) {
    return UniteRanges(list, out, [](INTrendProvider* one, CScale& r) { return one->GetYRange(r); });
}

// A null series gives the value-initialized unit, so the result is never indeterminate.
PhysicalUnit UnitOf(INTrendProvider* series) {
    PhysicalUnit unit{};
    if (series)
        series->GetUnit(unit);
    return unit;
}

// Stores the range for the unit of the list's first series while that unit's flag is set.
void FitUnitScale(const std::vector<INTrendProvider*>& list, CNUnitScales& scales,
                  bool (*range)(const std::vector<INTrendProvider*>&, CScale&)) {
    // The first series stands for the whole list: its unit is the key for the flag and the stored
    // scale, while the range function unites all series of the list.
    if (list.empty() || !list.front())
        return;
    const PhysicalUnit unit = UnitOf(list.front());
    if (!scales.GetAutoFitForUnit(unit))
        return;
    CScale fitted;
    // When no series answers, the unit's flag stays set and the next FitScales tries again.
    if (!range(list, fitted))
        return;
    fitted.SetAutoFit(0);
    scales.SetScaleForUnit(unit, fitted, false);
    // Clearing the flag makes the fit happen once. Later updates keep the stored range until
    // ResetScaleFits or AutoScale sets the flags again.
    scales.SetAutoFitForUnit(unit, 0);
}

bool PhaseRange(const std::vector<INTrendProvider*>& list, CScale& out) {
    return UniteYRanges(list, out);
}

// The lower end handed on is never above 0: data of 0.4 .. 2 pass 0, data of -0.3 .. 2 pass -0.3.
bool RatioRange(const std::vector<INTrendProvider*>& list, CScale& out) {
    if (!UniteYRanges(list, out))
        return false;
    out.SetRangeWithMargin(std::min(0.0, out.from), DBL_MAX);
    return true;
}

// The united range only tells whether any series answered. Its values are then replaced, so data
// of 0.2 .. 0.9 still give an axis of 0 .. 1.75.
bool CoherenceRange(const std::vector<INTrendProvider*>& list, CScale& out) {
    if (!UniteYRanges(list, out))
        return false;
    out.SetRange(0, kCoherenceTop);
    return true;
}

} // namespace

// GetDefaultViewType is static because its address goes to the base constructor, which runs before
// any member of this class exists.
GraphWnd_PShift::GraphWnd_PShift(GraphParams* graphParams, I_Db* database)
    : NTrendWnd(graphParams, database, {2, &GraphWnd_PShift::GetDefaultViewType}) {
    if (!graphParams || !database)
        return;
    clickPoint = POINT{0, 0};
    hitOverlay.Reset();
    activePainter = nullptr;
    timeScale.SetRange(0, 1);
    // With the flag set, the first FitScales that gets an answer replaces the provisional 0 .. 1
    // by the data's range.
    timeScale.SetAutoFit(1);
}

GraphWnd_PShift::~GraphWnd_PShift() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters go before the buffer because they were given pointers to its series. Emptying
    // the lists afterwards frees nothing, since they do not own what they point to.
    DestroyPainters();
    DeleteDataBuffer();
    ClearSeriesLists();
    painters.clear();
    phaseScales.RemoveAll();
    ratioScales.RemoveAll();
    coherenceScales.RemoveAll();
}

// ======== Buffer and simple answers ========

bool GraphWnd_PShift::GetMaxSeverity(int*) {
    return false;
}

int GraphWnd_PShift::GetDefaultViewType() {
    const int program = g_UserGlobalSettings.PShiftViewType;
    return program == 1 || program == 2 ? program : 1;
}

bool GraphWnd_PShift::CanUseRecordCommands() const {
    return GetViewType() == 1;
}

// Without data there is nothing to save and the result is 1. With data, the view is saved only
// when the buffer's count is exactly 1; for two or more, SaveViewToCell is not called and the
// result is 0.
int GraphWnd_PShift::WriteGraphParams() {
    if (!buffer)
        return 0;
    if (!HasData())
        return 1;
    return buffer->GetCount() == 1 && buffer->SaveViewToCell() ? 1 : 0;
}

// Without a buffer the list comes back empty. View 2 is not offered here; ValidateViewMode selects
// it when there is no data.
void GraphWnd_PShift::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    if (buffer)
        items.push_back({g_strGraphViewType.PhsDiffAmplFracCoher, 1, ID_VIEW_PHASE_SHIFT, 29});
}

INTrendProvider* GraphWnd_PShift::GetActiveSeries() const {
    INTrendProvider* active = buffer ? buffer->GetGeneratorData() : nullptr;
    return active && active->IsActiveSeries() ? active : nullptr;
}

// The values are appended, so entries already in the vector stay in front of them; on 0 the vector
// is unchanged.
int GraphWnd_PShift::GetTrendValues(std::vector<double>& values) {
    INTrendProvider* active = GetActiveSeries();
    std::vector<NTrendPoint> points;
    if (!active || !active->GetPointData(points, false, nullptr))
        return 0;
    for (const NTrendPoint& point : points)
        values.push_back(point.z);
    return 1;
}

int GraphWnd_PShift::PainterShowsActiveSeries(IGraph* painter) {
    return TrendShowsSeries(painter, GetActiveSeries());
}

int GraphWnd_PShift::ActivatePainterSeries(IGraph* painter) {
    return ActivateTrendSeries(painter, GetActiveSeries());
}

// ======== Overlays ========

bool GraphWnd_PShift::GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    if (!buffer)
        return false;
    // A null series or a view other than 1 adds nothing but still gives true, so true does not
    // mean that labels were found.
    if (GetViewType() == 1 && series)
        if (std::vector<CMovableLabel*>* labels = series->GetLabelList(0, 0))
            for (CMovableLabel* label : *labels)
                list.push_back(label);
    return true;
}

int GraphWnd_PShift::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    return GetPainterMovables(series, list) ? 1 : 0;
}

// ======== Painters ========

void GraphWnd_PShift::CreatePainters() {
    // The old painters are destroyed first, so a repeated call neither leaks them nor adds to
    // them; without a buffer the window is left with none.
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    std::vector<RECT> areas;
    if (GetViewType() == 1) {
        SplitRectIntoAreas(3, area, areas, 1);
        // A split that does not give three areas leaves no painters, and AssignPainterData then
        // returns 0.
        if (areas.size() != 3)
            return;
    } else {
        areas.push_back(area);
    }
    for (const RECT& rect : areas) {
        // The painters vector owns the new object until DestroyPainters. The abort flag is a
        // member of this window, so a painter must not outlive it.
        auto* painter = new CGraphNStatic(this, kTrendPainter);
        painter->SetAbortFlag(&abortRequested);
        painter->Create(this, RECT::FromQRect(ClientToWidget(rect.ToQRect())), kPaneStyle, 0);
        painters.push_back(painter);
    }
}

void GraphWnd_PShift::DestroyPainters() {
    painter_list::DestroyAll(painters, activePainter);
}

void GraphWnd_PShift::PlacePainters() {
    std::vector<RECT> areas;
    // The split follows the painters that exist, one or three. Without one area for each of them
    // they keep their old places, which also keeps areas[i] within bounds below.
    if (!SplitRectIntoAreas(int(painters.size()), GetPainterArea(), areas, 1) ||
        areas.size() != painters.size())
        return;
    for (size_t i = 0; i < painters.size(); ++i)
        if (painters[i])
            painters[i]->setGeometry(ClientToWidget(areas[i].ToQRect()));
}

void GraphWnd_PShift::FocusFirstPainter() {
    painter_list::FocusFirst(painters);
}

IGraph* GraphWnd_PShift::GetActivePainter() {
    if (!GetActiveSeries())
        return nullptr;
    // The painters run from top to bottom, so if several hold an active series the uppermost is
    // returned.
    for (CGraphNStatic* painter : painters) {
        if (!painter)
            continue;
        for (int i = 0; i < painter->GetProviderCount(); ++i)
            if (INTrendProvider* one = painter->GetProviderAt(i); one && one->IsActiveSeries())
                return painter;
    }
    return nullptr;
}

void GraphWnd_PShift::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
}

int GraphWnd_PShift::DrawPainters() {
    return painter_list::DrawAll(painters);
}

void GraphWnd_PShift::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
}

int GraphWnd_PShift::OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) {
    return ZoomOthersByWheel(painters, flags, delta, point, painter);
}

// ======== Views and reloading ========

int GraphWnd_PShift::ValidateViewMode() {
    // With data, view 2 turns into 1 and other values stay; without data the view becomes 2. This
    // has to be settled before CreatePainters, which makes three painters for view 1 and one for
    // any other.
    GraphView* view = GetViewParams();
    if (!view)
        return 0;
    if (HasData()) {
        if (view->ViewType == 2)
            view->ViewType = 1;
    } else {
        view->ViewType = 2;
    }
    return 0;
}

void GraphWnd_PShift::ResetScaleFits() {
    // Only flags are set here; the new ranges are worked out when AssignPainterData next calls
    // FitScales.
    for (CNUnitScales* scales : {&phaseScales, &ratioScales, &coherenceScales})
        scales->SetAutoFitAll(1);
    timeScale.SetAutoFit(1);
}

void GraphWnd_PShift::AutoScale() {
    if (GetViewType() != 1)
        return;
    for (CNUnitScales* scales : {&phaseScales, &ratioScales, &coherenceScales})
        scales->SetAutoFitAll(1);
    timeScale.SetAutoFit(1);
    // Unlike ResetScaleFits, this also asks for an update, so that the new fit is carried out.
    TryRequestUpdate(3);
}

// ======== Update levels ========

void GraphWnd_PShift::ClearSeriesLists() {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    phaseSeries.clear();
    ratioSeries.clear();
    coherenceSeries.clear();
}

int GraphWnd_PShift::LoadGraphData() {
    if (!buffer)
        return 0;
    PostClearCursorBar();
    // Having no view data counts as success, whereas a view other than 1 empties the lists and
    // ends with 0.
    if (!buffer->HasViewData())
        return 1;
    // The GUI thread reads the lists while this runs on the worker: they are filled aside and
    // swapped in whole.
    std::vector<INTrendProvider*> phase, ratio, coherence;
    const bool shown = GetViewType() == 1;
    if (shown) {
        buffer->CollectPhaseProviders(phase);
        buffer->CollectAmplitudeProviders(ratio, -1);
        buffer->CollectCoherenceProviders(coherence);
        using NTrendWindowOps::AnySeriesActive;
        // One series should be active, since GetActivePainter and SnapCursor find nothing
        // otherwise. An existing choice in any list is kept; failing that, the first phase series
        // is taken, or the first coherence series when there is no phase series. A ratio series is
        // never chosen here.
        if (!AnySeriesActive(phase) && !AnySeriesActive(ratio) && !AnySeriesActive(coherence)) {
            if (!phase.empty() && phase.front())
                phase.front()->MakeActiveSeries();
            else if (!coherence.empty() && coherence.front())
                coherence.front()->MakeActiveSeries();
        }
    }
    // The lock covers just the swaps, so the GUI thread does not wait while series are collected.
    // In a view other than 1 the local lists are still empty, and swapping them in clears the
    // members.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    phaseSeries.swap(phase);
    ratioSeries.swap(ratio);
    coherenceSeries.swap(coherence);
    return shown ? 1 : 0;
}

bool GraphWnd_PShift::GetTimeDataRange(CScale& range) const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    // The lists are joined in a local copy of the pointers, so the one time axis spans all three
    // trends and the members stay as they are.
    std::vector<INTrendProvider*> all = phaseSeries;
    all.insert(all.end(), ratioSeries.begin(), ratioSeries.end());
    all.insert(all.end(), coherenceSeries.begin(), coherenceSeries.end());
    return UniteRanges(all, range, [](INTrendProvider* one, CScale& r) { return one->GetXRange(r); });
}

bool GraphWnd_PShift::GetPhaseDataRange(CScale& range) const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    return PhaseRange(phaseSeries, range);
}

bool GraphWnd_PShift::GetRatioDataRange(CScale& range) const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    return RatioRange(ratioSeries, range);
}

bool GraphWnd_PShift::GetCoherenceDataRange(CScale& range) const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    return CoherenceRange(coherenceSeries, range);
}

void GraphWnd_PShift::FitScales() {
    if (timeScale.IsAutoFit()) {
        CScale range;
        if (GetTimeDataRange(range)) {
            timeScale.SetRange(range.from, range.to);
            timeScale.SetAutoFit(0);
        } else {
            // The flag stays set here, so the axis shows 0 .. 1 only until a later call finds
            // data.
            timeScale.SetRange(0, 1);
        }
    }
    FitUnitScale(phaseSeries, phaseScales, PhaseRange);
    FitUnitScale(ratioSeries, ratioScales, RatioRange);
    FitUnitScale(coherenceSeries, coherenceScales, CoherenceRange);
}

int GraphWnd_PShift::AssignPainterData() {
    if (!buffer)
        return 0;
    const int view = GetViewType();
    // The fixed indexes 0 to 2 used below rely on this count and on the null check after it.
    if (painters.size() != (view == 1 ? 3u : 1u))
        return 0;
    for (CGraphNStatic* painter : painters)
        if (!painter)
            return 0;
    const bool noData = !HasData();
    for (CGraphNStatic* painter : painters) {
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
        if (view == 1)
            painter->m_HideMarkers = g_UserGlobalSettings.HideMeasSign;
    }
    if (abortRequested.load())
        return 0;
    // Without data the painters have been told so and need no series or scales. Returning before
    // FitScales also leaves the auto-fit flags set for the first real data.
    if (noData)
        return 1;
    FitScales();
    GraphView* graphView = GetViewParams();
    // Every painter takes the view (its axes, grid and labels follow it) and the cursor: the
    // bar reads all three trends at the cursor.
    const auto bind = [&](CGraphNStatic* painter, const std::vector<INTrendProvider*>& list,
                          CNUnitScales* scales) {
        // The old providers are removed first, so a repeated update does not add a series twice.
        painter->ClearProviders();
        for (INTrendProvider* one : list)
            if (one)
                painter->AddProvider(one);
        // All painters get the same time scale, while each trend has its own set of unit scales.
        painter->SetScales(&timeScale, scales, nullptr);
        painter->SetGraphView(graphView);
        painter->SetCursor(&cursor);
    };
    bind(painters[0], phaseSeries, &phaseScales);
    if (view == 1) {
        bind(painters[1], ratioSeries, &ratioScales);
        bind(painters[2], coherenceSeries, &coherenceScales);
    }
    return 1;
}

// ======== Cursor ========

void GraphWnd_PShift::PlaceCursorInView() {
    if (GetViewType() == 1)
        NTrendWnd::PlaceCursorInView();
}

void GraphWnd_PShift::SetCursorValue(double x) {
    if (!buffer)
        return;
    // Outside the trends' view x is not used: an update is requested and the cursor is not moved.
    if (GetViewType() != 1) {
        TryRequestUpdate(5);
        return;
    }
    MoveCursorTo(x, buffer->GetGenerator(), true);
}

bool GraphWnd_PShift::SnapCursor() {
    if (!HasCursor())
        return false;
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    for (const std::vector<INTrendProvider*>* list : {&phaseSeries, &ratioSeries, &coherenceSeries})
        for (INTrendProvider* one : *list) {
            if (!one || !one->IsActiveSeries())
                continue;
            double z = 0, y = -1.0, found = 0;
            // The first active series, searched in the order phase, ratio, coherence, decides
            // alone. If it has no nearest value the search ends with false and later lists are not
            // tried.
            if (!one->GetNearestValues(cursor.GetPosition(), z, y, found))
                return false;
            cursor.SetPosition(found, false);
            return true;
        }
    return false;
}

int GraphWnd_PShift::FillCursorBar() {
    CCursorbar* bar = CursorBarToFill();
    if (!bar || GetViewType() != 1)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    INTrendGen* current = buffer->GetGenerator();
    size_t i = 0;
    // Finds the current generator's place in the ratio list. The same index then picks the colour
    // and the phase and coherence series, so the three lists must keep the same order: for index
    // 1, the second entry of each is read. Without a match the bar gets no items.
    while (i < ratioSeries.size() &&
           !(ratioSeries[i] && current && ratioSeries[i]->GetGenerator() == current))
        ++i;
    if (i >= ratioSeries.size())
        return 0;
    const COLORREF colour = colors.GetColor(int(i));
    // A colour mark is passed only when the buffer's count is at least 2; a single line needs none
    // to be told apart.
    const COLORREF* mark = buffer->GetCount() >= 2 ? &colour : nullptr;
    AddCursorTimeItem(bar, 0);
    // One value item; false when the series has no value at the cursor (the list ends there).
    const auto value = [&](INTrendProvider* series, const QString& name) {
        double z = 0, y = 0;
        if (!series || !series->GetValuesAtCursor(&cursor, z, y))
            return false;
        const QString text = CursorBarValue(y);
        const QString label = CursorBarLabel(name);
        QString unit;
        series->GetUnitText(unit);
        bar->AddNTrendValYItem(&cursor, series, kValueDigits, &text, &label, &unit, 1, mark, 0);
        return true;
    };
    // The chain stops at the first missing value: without a phase value, ratio and coherence are
    // not added either. The result is 1 all the same, as the time item is already in the bar.
    if (value(EntryAt(phaseSeries, i), g_strCommon.PhaseDiff) &&
        value(EntryAt(ratioSeries, i), g_strCommon.AmplFrac))
        value(EntryAt(coherenceSeries, i), g_strCommon.CoherShort);
    return 1;
}

// ======== Output ========

int GraphWnd_PShift::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    return NTrendWindowOps::CopyImage(this, GetViewType() == 1 && buffer->GetCount() == 1);
}

bool GraphWnd_PShift::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    PrintPicture(dc, target, caption, flags, QStringLiteral("    "), true,
                 [this](Dc* memory, const RECT& rest) {
                     // The rectangle left for the picture is split by the number of existing
                     // painters, so the output has the same layout of one or three areas as the
                     // window. If the split gives another number, no painter is rendered, yet
                     // PaintTo still returns true.
                     std::vector<RECT> areas;
                     SplitRectIntoAreas(int(painters.size()), rest, areas, 1);
                     if (areas.size() == painters.size())
                         for (size_t i = 0; i < painters.size(); ++i)
                             if (painters[i])
                                 painters[i]->RenderToDC(memory, &areas[i]);
                 });
    return true;
}
