/*
 * Shows the stored trends of cells in child painters: all series in one graph, one graph per
 * series, or one cell's values against another's. LoadGraphData collects the series from the
 * buffer, AssignPainterData fits the scales and hands series, scales and cursor to the painters,
 * and DrawPainters draws them. Commands change the view, the lists or the auto-fit flags and then
 * request an update, so the painters must already suit the view when the data are assigned. The
 * series lists hold pointers that the buffer supplies; worker and GUI share these lists under
 * seriesLock.
 */
#include "graphs/windows/GraphWnd_Static2.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "controls/OneParamComboDlg.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/windows/FixedValueRange.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>

using k220::PhysicalUnit;
using platform::ui::Dc;

// Both handlers ignore the message parameters: what they work on is the painter, click value and
// overlay kept by the last context menu.
BEGIN_MESSAGE_MAP(GraphWnd_Static2, IGraphWnd)
ON_MESSAGE(GraphWnd_Static2::WM_ADD_LIMIT_AT_CLICK, OnAddLimitAtClickMsg)
ON_MESSAGE(GraphWnd_Static2::WM_EDIT_LIMIT_AT_ITEM, OnEditLimitAtItemMsg)
END_MESSAGE_MAP()

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The painter kinds: trends and the relation of two cells.
constexpr int kTrendPainter = 1;
constexpr int kRelationPainter = 10;

// The margin rule of the value axes: the lower bound stays 0 for a range from 0 up, else
// both bounds move outward.
void ApplyMargin(CScale& range) {
    // For 5 to 20 the lower limit passed is 0; for -3 to 20 it is -DBL_MAX, which leaves the lower
    // end free to move.
    range.SetRangeWithMargin(range.from >= 0 ? 0.0 : -DBL_MAX, DBL_MAX);
}

// The span of "DefScaleTyp" and "DefScaleSize" in milliseconds: 1 days, 2 weeks, 3 months
// (of 30 days), 4 years (of 365 days), 6 hours; 0 (the whole range) for all data, for a
// count without unit (5) and for a size below 1.
double DefaultTimeSpan() {
    const int size = g_UserGlobalSettings.DefScaleSize;
    if (size <= 0)
        return 0;
    constexpr double hour = 3600.0 * 1000.0;
    constexpr double day = 24 * hour;
    // Type 2 with size 3 gives 3 * 7 * 86,400,000 = 1,814,400,000 ms, which is three weeks.
    switch (g_UserGlobalSettings.DefScaleTyp) {
    case 1:
        return size * day;
    case 2:
        return size * 7 * day;
    case 3:
        return size * 30 * day;
    case 4:
        return size * 365 * day;
    case 6:
        return size * hour;
    default:
        return 0;
    }
}

} // namespace

// The range 0 to 1 is only a valid start value. The auto-fit flags are what make the first
// assignment replace it with the range of the data.
GraphWnd_Static2::GraphWnd_Static2(GraphParams* params, I_Db* db, int32_t option)
    : IGraphWnd(params, db), painterOption(option) {
    cursor.SetOwner(this);
    timeScale.SetRange(0, 1);
    timeScale.SetAutoFit(1);
    xScale.SetRange(0, 1);
    xScale.SetAutoFit(1);
}

GraphWnd_Static2::~GraphWnd_Static2() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters go before the buffer, because they were given plain pointers to the series
    // collected from it.
    DestroyPainters();
    DeleteDataBuffer();
    delete trendLegend;
    trendLegend = nullptr;
    delete combinedLegend;
    combinedLegend = nullptr;
    series.clear();
    relationProviders.clear();
    unitScales.RemoveAll();
    relationScales.RemoveAll();
}

int GraphWnd_Static2::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

// No curve is drawn here. The painters are child windows that lie over this background and paint
// themselves.
void GraphWnd_Static2::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

intptr_t GraphWnd_Static2::OnAddLimitAtClickMsg(uintptr_t, intptr_t) {
    return AddLimitValueAtClick();
}

intptr_t GraphWnd_Static2::OnEditLimitAtItemMsg(uintptr_t, intptr_t) {
    return EditLimitAtMenuItem();
}

// The painter and the x value come from OnPainterContextMenu. The wait comes first so that the
// limit is not added while an update is still working on the series.
intptr_t GraphWnd_Static2::AddLimitValueAtClick() {
    WaitUntilIdle();
    AddLimitValue(activePainter, clickValue);
    return 0;
}

intptr_t GraphWnd_Static2::EditLimitAtMenuItem() {
    WaitUntilIdle();
    // The overlay is resolved after the wait, not before, since an update that was still running
    // may have rebuilt the overlays since the click.
    EditLimitValue(menuItem.Get());
    return 0;
}

// ======== Buffer and simple answers ========

void* GraphWnd_Static2::CreateDataBuffer() {
    // An existing buffer is returned as it is, so repeated calls are harmless to loaded data. The
    // edit right is read only when the buffer is made. The buffer also gets the address of the
    // abort flag, so this window has to outlive it.
    if (!buffer)
        buffer = new CBufferNTrendCells(db, params, &abortRequested, graph_rights::CanEditData() ? 1 : 0);
    return buffer;
}

// The lists are emptied and the buffer deleted under one hold of the lock. A reader that takes the
// lock therefore finds either usable series or empty lists, not pointers into a deleted buffer.
void GraphWnd_Static2::DeleteDataBuffer() {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    series.clear();
    relationProviders.clear();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Static2::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ContainsCell(cell);
}

// The result tells whether there is a buffer, not whether a severity was found. Without a buffer
// the output is -1; a null output pointer is accepted.
bool GraphWnd_Static2::GetMaxSeverity(int* out) {
    int severity = -1;
    if (buffer)
        buffer->GetMaxSeverity(severity);
    if (out)
        *out = severity;
    return buffer != nullptr;
}

// This is the cell of the first generator, which need not belong to the active series. View 4
// relates cells to each other, so it names none.
CDataCell* GraphWnd_Static2::GetActiveDataCell() const {
    if (!buffer || GetViewType() == 4)
        return nullptr;
    CINTrendGen_StaticDC* first = buffer->GetGeneratorAt(0);
    return first ? first->GetCell() : nullptr;
}

bool GraphWnd_Static2::HasData() const {
    return buffer && buffer->HasViewData();
}

GraphView* GraphWnd_Static2::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

// Gives 0 only without a buffer or a stored view, and the switches over the view type treat 0 as
// nothing to show. A stored type outside 1 to 5 falls back to the program setting, and a setting
// outside that range to 1: stored 0 with setting 3 gives 3, with setting 9 it gives 1.
int GraphWnd_Static2::GetViewType() const {
    const GraphView* view = buffer ? buffer->GetView() : nullptr;
    if (!view)
        return 0;
    if (view->ViewType >= 1 && view->ViewType <= 5)
        return view->ViewType;
    const int program = g_UserGlobalSettings.TrendViewType;
    return program >= 1 && program <= 5 ? program : 1;
}

int GraphWnd_Static2::GetStackedRowCount() {
    return GetStackedGraphWidth();
}

// Only the first cell decides, also when several cells are shown.
bool GraphWnd_Static2::CanShowLimits() const {
    CINTrendGen_StaticDC* first = buffer ? buffer->GetGeneratorAt(0) : nullptr;
    CDataCell* cell = first ? first->GetCell() : nullptr;
    return cell && cell->IsStatic() && !cell->HasLimitPackOfType(3);
}

bool GraphWnd_Static2::CanUseRecordCommands() const {
    const int view = GetViewType();
    return view == 1 || view == 3;
}

bool GraphWnd_Static2::CanZoom() const {
    return GetViewType() != 4 && CanAutoScale() && HasData();
}

bool GraphWnd_Static2::CanSelectData() const {
    return buffer && buffer->GetCount() == 1 && GetActiveSeries();
}

bool GraphWnd_Static2::GetShowMarks() const {
    return buffer && buffer->GetDisplayMode() == 1;
}

int GraphWnd_Static2::GetLegendPosition() {
    return buffer ? buffer->GetLegendPosition() : 0;
}

void GraphWnd_Static2::SetGridLines(int mode) {
    if (buffer)
        buffer->SetGridMode(mode);
    TryRequestUpdate(4);
}

void GraphWnd_Static2::GetCaptionTexts(QString* title, QString* subtitle) {
    QString first, second;
    if (buffer)
        buffer->GetCaption(first, second);
    if (title)
        *title = first;
    if (subtitle)
        *subtitle = second;
}

// A window without view data reports success, because there is nothing to save; 0 means a missing
// buffer or a failed save.
int GraphWnd_Static2::WriteGraphParams() {
    if (!buffer)
        return 0;
    if (!buffer->HasViewData())
        return 1;
    return buffer->SaveViewToCell() ? 1 : 0;
}

// OnCopyToClipboard clears screenOutput for a while, which turns this to 0 and with it the marking
// of the active painter.
int GraphWnd_Static2::IsInteractiveView() {
    return buffer && screenOutput && GetViewType() == 3 ? 1 : 0;
}

int GraphWnd_Static2::GetLayerTexts(std::vector<StrIntPair>& texts) {
    texts.clear();
    texts.push_back({g_strCommon.DateTime, int(ID_AXIS_DATE_TIME)});
    texts.push_back({g_strUnits.Order, int(ID_AXIS_ORDER)});
    texts.push_back({g_strUnits.Speed, int(ID_AXIS_SPEED)});
    return 1;
}

// View 4 has no active series, so its unit comes from the first relation series with points. The
// other views ask the buffer, but only when a series is active; otherwise the unit stays empty.
PhysicalUnit GraphWnd_Static2::GetDisplayUnit() const {
    PhysicalUnit unit{};
    if (!buffer)
        return PhysicalUnit{};
    if (GetViewType() == 4) {
        if (INTrendProvider* first = GetFirstVisibleSeries(relationProviders))
            first->GetUnit(unit);
        return unit;
    }
    if (!GetActiveSeries())
        return PhysicalUnit{};
    buffer->GetAmplitudeUnit(unit, false);
    return unit;
}

// A point with the pair flag adds its second value right after its first, except in view 4: three
// points, one of them a pair, give four values in view 1 and three in view 4. The list is
// therefore not a list with one entry per point.
int GraphWnd_Static2::GetTrendValues(std::vector<double>& values) {
    values.clear();
    if (!buffer)
        return 0;
    INTrendProvider* source =
        GetViewType() == 4 ? GetFirstVisibleSeries(relationProviders) : GetActiveSeries();
    std::vector<NTrendPoint> points;
    if (!source || !source->GetPointData(points, false, nullptr) || points.empty())
        return 0;
    for (const NTrendPoint& point : points) {
        values.push_back(point.GetYPart(NTrendPoint::kFirstPart));
        if (GetViewType() != 4 && (point.flags & NTrendPoint::kPairFlag))
            values.push_back(point.GetYSecond());
    }
    return values.empty() ? 0 : 1;
}

// ======== Series ========

INTrendProvider* GraphWnd_Static2::GetFirstVisibleSeries(const std::vector<INTrendProvider*>& list) const {
    // Callers pass the member list itself, not a copy, so the lock has to be held while it is
    // walked.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    for (INTrendProvider* one : list)
        if (one && one->GetPointCount() > 0)
            return one;
    return nullptr;
}

// Null is a normal answer: before the first load, and in view 4, where LoadGraphData leaves this
// list empty. The lock covers the search only, and the caller does not own the result.
INTrendProvider* GraphWnd_Static2::GetActiveSeries() const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    for (INTrendProvider* one : series)
        if (one && one->IsActiveSeries())
            return one;
    return nullptr;
}

// With a single cell there is nothing to tell apart, so the answer is 0 even though that cell's
// series is active.
int GraphWnd_Static2::PainterShowsActiveSeries(IGraph* painter) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    if (!trend || !IsInteractiveView() || !buffer || buffer->GetCount() <= 1)
        return 0;
    for (int i = 0; i < trend->GetProviderCount(); ++i)
        if (INTrendProvider* one = trend->GetProviderAt(i); one && one->IsActiveSeries())
            return 1;
    return 0;
}

int GraphWnd_Static2::ActivatePainterSeries(IGraph* painter) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    // The buffer needs no test of its own here, because IsInteractiveView already gives 0 without
    // one.
    if (!trend || !IsInteractiveView() || !GetActiveSeries() || buffer->GetCount() <= 1)
        return 0;
    if (INTrendProvider* first = trend->GetProviderAt(0))
        first->MakeActiveSeries();
    return 1;
}

// ======== Painters ========

GraphWnd_Static2::RECT GraphWnd_Static2::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    // A bar of 40 in a client area of 300 leaves 40 to 300. In an area only 30 high the top stops
    // at 30, so the rectangle becomes empty instead of turning upside down.
    area.top = std::min(area.top, area.bottom);
    return area;
}

// Success means exactly one tile per graph, which lets the callers use one index for painters,
// tiles and the shared-axis flags. After false the tiles must not be used, as their number may
// differ. The column setting counts as at least 1.
bool GraphWnd_Static2::GetTiles(const RECT& area, size_t count, std::vector<RECT>& tiles,
                                std::vector<uint8_t>& shared) const {
    tiles.clear();
    if (count == 0 || GetStackedRowCount() <= 0)
        return false;
    SplitStackedStripsForAxisFont(std::max(1, int(g_UserGlobalSettings.StackedGraphColumnCnt)), int(count),
                                  area, tiles, shared);
    return tiles.size() == count;
}

CGraphNStatic* GraphWnd_Static2::MakePainter(const RECT& area, int kind) {
    auto* painter = new CGraphNStatic(this, kind);
    painter->SetAbortFlag(&abortRequested);
    // The areas are computed in client coordinates while the child is placed in widget
    // coordinates, hence the conversion; PlacePainters does the same when it moves a painter.
    painter->Create(this, RECT::FromQRect(ClientToWidget(area.ToQRect())), kPaneStyle, 0);
    painters.push_back(painter);
    return painter;
}

void GraphWnd_Static2::CreatePainters() {
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    switch (GetViewType()) {
    case 1:
    case 5:
        MakePainter(area, kTrendPainter);
        break;
    case 3: {
        // The number of painters depends on the number of series, and this can run before the
        // worker has loaded anything, so the list is collected here too. CollectSeries passes the
        // same row count; a different one would make the two numbers disagree and
        // AssignPainterData would refuse the view.
        std::unique_lock<QRecursiveMutex> guard(seriesLock);
        series.clear();
        buffer->CollectAmplitudeProviders(series, GetStackedRowCount());
        const size_t count = series.size();
        // From here only the count is needed, so the windows are made without holding up a thread
        // that waits for the lists.
        guard.unlock();
        std::vector<RECT> tiles;
        std::vector<uint8_t> shared;
        // When the grid does not fit, no painter is made and AssignPainterData returns 0 for this
        // view.
        if (GetTiles(area, count, tiles, shared))
            for (size_t i = 0; i < tiles.size(); ++i) {
                CGraphNStatic* painter = MakePainter(tiles[i], kTrendPainter);
                // A single tile is an ordinary graph, not a strip.
                painter->SetStackedStrip(tiles.size() > 1);
                painter->SetSharedTimeAxis(shared[i] != 0);
            }
        break;
    }
    case 4: {
        CGraphNStatic* painter = MakePainter(area, kRelationPainter);
        painter->SetColourMode(g_UserGlobalSettings.CmbiDrawType == 2 ? 1 : 0);
        break;
    }
    default:
        break;
    }
}

void GraphWnd_Static2::DestroyPainters() {
    painter_list::DestroyAll(painters, activePainter);
}

// Moves the existing painters and makes none. When their number does not suit the view, or the
// grid does not fit, they stay where they are.
void GraphWnd_Static2::PlacePainters() {
    const RECT area = GetPainterArea();
    const int view = GetViewType();
    if ((view == 1 || view == 4 || view == 5) && painters.size() == 1 && painters.front()) {
        painters.front()->setGeometry(ClientToWidget(area.ToQRect()));
    } else if (view == 3 && painters.size() == SeriesSnapshot().size()) {
        std::vector<RECT> tiles;
        std::vector<uint8_t> shared;
        if (!GetTiles(area, painters.size(), tiles, shared))
            return;
        for (size_t i = 0; i < painters.size(); ++i)
            if (painters[i]) {
                // A new size can arrange the strips differently, so which of them borrows the time
                // axis of the strip below is set again with each placement.
                painters[i]->SetSharedTimeAxis(shared[i] != 0);
                painters[i]->setGeometry(ClientToWidget(tiles[i].ToQRect()));
            }
    }
}

void GraphWnd_Static2::FocusFirstPainter() {
    painter_list::FocusFirst(painters);
}

IGraph* GraphWnd_Static2::GetActivePainter() {
    if (!GetActiveSeries())
        return nullptr;
    for (CGraphNStatic* painter : painters) {
        if (!painter)
            continue;
        for (int i = 0; i < painter->GetProviderCount(); ++i)
            if (INTrendProvider* one = painter->GetProviderAt(i); one && one->GetPointCount() > 0)
                return painter;
    }
    return nullptr;
}

bool GraphWnd_Static2::IsPainterPerSeries() {
    return buffer && GetViewType() == 3;
}

void GraphWnd_Static2::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    // The bar is fitted before the painters are placed, because PlacePainters takes the bar's
    // height off their area.
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_Static2::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
}

// Keeps the painter, the overlay and the x value for the commands that follow, since those run
// after the menu has returned. When the point has no value on the axis, clickValue keeps what it
// held.
void GraphWnd_Static2::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    activePainter = painter;
    menuItem.Set(painter, movable);
    double x = 0;
    if (painter && painter->PixelToValue(&point, &x, nullptr))
        clickValue = x;
    ShowContextMenu(point, clickValue, painter);
}

// Passes the wheel on to a painter under the mouse that is not the one that received the event,
// and gives it the focus, so the next turn reaches it directly. The point is in screen coordinates
// and is mapped into each candidate.
int GraphWnd_Static2::OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) {
    for (CGraphNStatic* other : painters) {
        if (!other || other == painter)
            continue;
        const QPoint local = other->mapFromGlobal(QPoint(point.x, point.y));
        if (!other->rect().contains(local))
            continue;
        other->ZoomByWheel(flags, delta, point);
        other->setFocus();
    }
    return 0;
}

// ======== Update levels ========

int GraphWnd_Static2::ValidateViewMode() {
    if (buffer && !buffer->HasViewData())
        if (GraphView* view = buffer->GetView())
            view->ViewType = 1;
    return 1;
}

int GraphWnd_Static2::LoadGraphData() {
    if (!buffer)
        return 0;
    // The clearing is posted rather than done here, because this runs on the worker and the bar is
    // a widget of the GUI thread.
    PostClearCursorBar();
    // Missing data is no failure: the lists stay as they are and AssignPainterData tells the
    // painter that there is nothing to show.
    if (!buffer->HasViewData())
        return 1;
    // The GUI thread reads the lists while this runs on the worker: they are filled aside and
    // swapped in whole.
    std::vector<INTrendProvider*> fresh, pairs;
    const int loaded = CollectSeries(fresh, pairs);
    // The lock is held for the swap only, not for the slower collection. View 4 fills just the
    // pairs, so series ends up empty there; in the other views relationProviders does. An unknown
    // view type swaps in two empty lists.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    series.swap(fresh);
    relationProviders.swap(pairs);
    return loaded;
}

int GraphWnd_Static2::CollectSeries(std::vector<INTrendProvider*>& fresh,
                                    std::vector<INTrendProvider*>& pairs) {
    switch (GetViewType()) {
    case 1:
        buffer->CollectAmplitudeProviders(fresh, -1);
        break;
    case 3:
        buffer->CollectAmplitudeProviders(fresh, GetStackedRowCount());
        break;
    case 4:
        buffer->CollectPairProviders(pairs);
        return 1;
    case 5:
        buffer->CollectSpeedAmplitudeProviders(fresh);
        break;
    default:
        return 0;
    }
    // GetDisplayUnit, GetTrendValues and ActivatePainterSeries depend on an active series among
    // those shown. If the collected ones contain none, the first becomes active. View 4 has
    // returned before this point and keeps none.
    const bool anyActive = std::any_of(fresh.begin(), fresh.end(),
                                       [](INTrendProvider* one) { return one && one->IsActiveSeries(); });
    if (!fresh.empty() && !anyActive && fresh.front())
        fresh.front()->MakeActiveSeries();
    return 1;
}

// Fits only what is flagged for auto-fit, as far as axis kinds 1, 3 and 4 go, and clears the flag
// afterwards, so later updates keep the range until AutoScale or a reset sets the flag again. The
// result is 0 when the buffer is missing or gives no range.
int GraphWnd_Static2::FitTimeScale() {
    if (!buffer)
        return 0;
    const int axis = buffer->GetXAxisKind();
    if (axis == 3 || axis == 4) {
        // The measurement numbers or the speeds of the records, held as the value axes hold
        // the values; the time range still serves the cursor and the relation view.
        CScale range;
        // Five records, numbered 1 to 5, get an axis from 0.5 to 5.5, so the outer points do not
        // sit on the frame.
        if (xScale.IsAutoFit()) {
            if (!buffer->GetXRange(range))
                return 0;
            // The numbers 1..N keep their axis, with half a number beside the first and the last
            // point; speeds get the value axes' margin.
            if (axis == 3)
                range.SetRange(range.from - 0.5, range.to + 0.5);
            else
                ApplyMargin(range);
            xScale.SetRange(range.from, range.to);
            xScale.SetAutoFit(0);
        }
        // The time range has its own flag and is fitted separately; a failure here leaves the flag
        // set for the next update and does not fail the call.
        if (timeScale.IsAutoFit() && buffer->GetTimeRange(range)) {
            timeScale.SetRange(range.from, range.to);
            timeScale.SetAutoFit(0);
        }
        return 1;
    }
    if (axis == 1 && !timeScale.IsAutoFit())
        return 1;
    CScale range;
    if (!buffer->GetXRange(range))
        return 0;
    if (axis == 1) {
        const double span = DefaultTimeSpan();
        // The default span cuts the range from the old end: 90 days of data with a span of 30 days
        // show the last 30. If the data are shorter than the span, the maximum keeps their own
        // start, so no empty time is shown before the first point.
        if (span > 0)
            range.from = std::max(range.from, range.to - span);
    }
    timeScale.SetRange(range.from, range.to);
    timeScale.SetAutoFit(0);
    return 1;
}

// Gives the range from 0 to the fixed top only when the setting is on and the first cell's unit
// can be converted to the displayed one. Each refusal leaves the range untouched, and the caller
// then fits to the data.
bool GraphWnd_Static2::GetFixedValueRange(CScale& range) const {
    if (!g_UserGlobalSettings.FixScaleYEnable || !buffer || !buffer->HasViewData())
        return false;
    CINTrendGen_StaticDC* first = buffer->GetGeneratorAt(0);
    CDataCell* cell = first ? first->GetCell() : nullptr;
    if (!cell)
        return false;
    PhysicalUnit shown{};
    buffer->GetAmplitudeUnit(shown, true);
    // An undefined view unit stands for "as stored", so the cell's own unit takes its place before
    // the display unit is resolved.
    if (k220::IsUnitUndefined(shown))
        shown = cell->GetUnit();
    const PhysicalUnit unit = ResolveDisplayUnit(&shown, cell);
    const PhysicalUnit own = cell->GetUnit();
    if (k220::IsUnitUndefined(unit) || !k220::AreUnitsCompatible(&unit, &own, false, false))
        return false;
    double top = 0;
    if (!GetFixedValueTop(*cell, unit, top))
        return false;
    range.SetRange(0, top);
    return true;
}

// Each unit among the series has one scale, shared by the series that use it. A unit whose
// auto-fit flag is 0 keeps its range, which is how a range once fitted survives later updates.
void GraphWnd_Static2::FitUnitScales() {
    std::vector<PhysicalUnit> units;
    if (!buffer || !CollectSeriesUnits(&series, &units))
        return;
    for (const PhysicalUnit& unit : units) {
        if (unitScales.GetAutoFitForUnit(unit) == 0)
            continue;
        CScale range;
        // The fixed top is worked out from the first cell and its unit, so it applies only when
        // there is no second unit. Leaving the loop here skips nothing, as this was the only unit.
        if (units.size() == 1 && GetFixedValueRange(range)) {
            range.SetAutoFit(0);
            unitScales.SetScaleForUnit(unit, range, false);
            return;
        }
        // A unit without values gets no scale and keeps its flag, so a later update tries again.
        if (!buffer->GetValueRangeForUnit(range, unit))
            continue;
        ApplyMargin(range);
        range.SetAutoFit(0);
        unitScales.SetScaleForUnit(unit, range, false);
    }
}

// Hands over series and scales but draws nothing. The result is 0 when the painters do not suit
// the view or the update was aborted, and 1 with missing data, which is a state the painters can
// show.
int GraphWnd_Static2::AssignPainterData() {
    if (!buffer)
        return 0;
    buffer->AdjustLimitView();
    const bool noData = !buffer->HasViewData();
    GraphView* view = GetViewParams();
    // View 5 draws over the series' second axis, whose range is fitted into xScale.
    CScale* horizontal = buffer->GetXAxisKind() == 1 && GetViewType() != 5 ? &timeScale : &xScale;
    const auto prepare = [&](CGraphNStatic* painter) {
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
        painter->m_HideMarkers = g_UserGlobalSettings.HideMeasSign;
    };
    const auto finish = [&](CGraphNStatic* painter) {
        painter->SetScales(horizontal, &unitScales, nullptr);
        painter->SetGraphView(view);
        painter->SetCursor(&cursor);
    };
    switch (GetViewType()) {
    case 1:
    case 5: {
        if (painters.size() != 1 || !painters.front())
            return 0;
        CGraphNStatic* painter = painters.front();
        prepare(painter);
        if (abortRequested.load())
            return 0;
        if (noData)
            return 1;
        // A failed fit alone does not end the step: the painter then gets the ranges as they
        // stand, at first 0 to 1. Only together with an abort does it return.
        if (!FitTimeScale() && abortRequested.load())
            return 0;
        if (GetViewType() == 5) {
            // The range starts inverted so that the first union replaces it: 300 to 1200 and 500
            // to 1500 give 300 to 1500. If no series has a range it stays inverted, and the test
            // below leaves xScale as it was.
            CScale all(DBL_MAX, -DBL_MAX);
            for (INTrendProvider* one : series) {
                CScale r;
                if (!one)
                    break;
                if (one->GetXRange(r))
                    all.Union(r);
            }
            if (all.from <= all.to) {
                xScale.SetRange(all.from, all.to);
                xScale.SetAutoFit(0);
            }
        }
        FitUnitScales();
        // The old pointers must go first, since a load may have replaced the series. Adding them
        // in list order keeps the painter's indexes equal to those used for the legend's entries
        // and colours.
        painter->ClearProviders();
        for (INTrendProvider* one : series)
            painter->AddProvider(one);
        painter->m_LastValueMode = painterOption;
        finish(painter);
        return 1;
    }
    case 3: {
        // Painter i shows series i, so the counts have to agree. They can differ when a load
        // collected another number of series than CreatePainters found.
        if (painters.empty() || painters.size() != series.size() || abortRequested.load())
            return 0;
        if (noData)
            return 1;
        FitTimeScale();
        FitUnitScales();
        for (size_t i = 0; i < painters.size(); ++i) {
            CGraphNStatic* painter = painters[i];
            if (!painter)
                return 0;
            prepare(painter);
            painter->ClearProviders();
            painter->AddProvider(series[i]);
            finish(painter);
        }
        return 1;
    }
    case 4: {
        if (painters.size() != 1 || !painters.front())
            return 0;
        CGraphNStatic* painter = painters.front();
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
        if (abortRequested.load())
            return 0;
        if (noData)
            return 1;
        if (relationProviders.empty() || !relationProviders.front())
            return 0;
        INTrendProvider* first = relationProviders.front();
        // A series whose unit has no range (its cells changed under the window, the horizontal
        // cell with them) has the ranges made anew, the horizontal one too: without them it would
        // have no axis, or the old cell's.
        const bool unitMissing =
            std::any_of(relationProviders.begin(), relationProviders.end(), [this](INTrendProvider* one) {
                PhysicalUnit unit{};
                return one && !relationScales.FindScale(one->GetUnit(unit));
            });
        if (unitMissing)
            xScale.SetAutoFit(1);
        // FitTimeScale is not used in this view: the first relation series supplies both the time
        // range and the horizontal range. Each flag is cleared only when its range was obtained.
        if (timeScale.IsAutoFit() && first->GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        if (xScale.IsAutoFit() && first->GetXRange(xScale))
            xScale.SetAutoFit(0);
        // One missing or flagged unit rebuilds the whole set, which also drops scales of units
        // that are no longer shown. A series without a range is passed over.
        if (unitMissing || relationScales.HasAutoFitValue(1) || relationScales.m_entries.empty()) {
            relationScales.RemoveAll();
            for (INTrendProvider* one : relationProviders) {
                CScale range;
                if (!one || !one->GetYRange(range))
                    continue;
                range.SetRangeWithMargin(range.from > 0 ? 0.0 : -DBL_MAX, DBL_MAX);
                range.SetAutoFit(0);
                PhysicalUnit unit{};
                one->GetUnit(unit);
                relationScales.SetScaleForUnit(unit, range, false);
            }
        }
        painter->ClearProviders();
        for (INTrendProvider* one : relationProviders)
            painter->AddProvider(one);
        // The horizontal axis carries a cell's values here, not time, so the time scale goes in
        // separately as the third scale; the other views pass null there.
        painter->SetScales(&xScale, &relationScales, &timeScale);
        painter->SetGraphView(view);
        painter->SetCursor(&cursor);
        painter->m_Regression = regressionLine;
        return 1;
    }
    default:
        return 0;
    }
}

int GraphWnd_Static2::DrawPainters() {
    return painter_list::DrawAll(painters);
}

void GraphWnd_Static2::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
}

void GraphWnd_Static2::AutoScale() {
    const int view = GetViewType();
    if (view != 1 && view != 3 && view != 4 && view != 5)
        return;
    // Only flags are set. The new ranges are computed in AssignPainterData when the requested
    // update runs.
    unitScales.SetAutoFitAll(1);
    if (view == 4)
        relationScales.SetAutoFitAll(1);
    xScale.SetAutoFit(1);
    timeScale.SetAutoFit(1);
    TryRequestUpdate(3);
}

// ======== Views ========

void GraphWnd_Static2::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items = {{g_strGraphViewType.Amplitude, 1, ID_VIEW_AMPLITUDE, 29}};
    const int cells = buffer ? buffer->GetCount() : 0;
    if (cells > 1)
        items.push_back({g_strGraphViewType.AmplitudeStacked, 3, ID_VIEW_STACKED, 29});
    // Two cells can always be related. Three or more need differing units: three cells in the same
    // unit get no such item. Without a buffer the count is 0, so the buffer is not touched.
    if ((cells > 1 && buffer->HasDistinctUnits()) || cells == 2)
        items.push_back({g_strGraphViewType.Dependency, 4, ID_VIEW_RELATION, 29});
}

int GraphWnd_Static2::ApplyDisplayMode(int type) {
    if (!buffer)
        return 0;
    // The update must be over before the view type changes, because the worker chooses the series
    // it collects by that type.
    WaitForPendingUpdate();
    if (GraphView* view = buffer->GetView()) {
        const int program = g_UserGlobalSettings.TrendViewType;
        // An argument outside 1 to 5 stands for the program setting, and the resolved type is what
        // gets stored: 0 with setting 3 stores 3.
        view->ViewType = type >= 1 && type <= 5 ? type : (program >= 1 && program <= 5 ? program : 1);
    }
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    // The bar is prepared before the painters are made, because its height determines the area
    // they share.
    if (!PrepareCursorBar(cursor.GetMode()))
        return 0;
    const int view = GetViewType();
    // In view 4 xScale holds the values of the horizontal cell, so a range left by another view or
    // another cell cannot serve and is fitted anew.
    if (view == 4) {
        relationScales.SetAutoFitAll(1);
        xScale.SetAutoFit(1);
    }
    CreatePainters();
    TryRequestUpdate(2);
    FocusFirstPainter();
    if (view == 4)
        RefreshRecordList();
    return 1;
}

void GraphWnd_Static2::SetDisplayMode(int mode) {
    if (!buffer)
        return;
    // The horizontal cell is asked for each time, even if view 4 is already shown, so that another
    // one can be chosen. If none is selected, the view and the regression line stay as they are.
    if (mode == 4) {
        if (SelectXCell())
            ApplyDisplayMode(4);
        return;
    }
    // The regression line belongs to the relation of two cells, so choosing any other view
    // discards it, also when that view is already shown.
    regressionLine = NTrendRegression{};
    if (mode != GetViewType())
        ApplyDisplayMode(mode);
}

bool GraphWnd_Static2::PrepareCursorBar(int mode) {
    return PrepareCursorBarForMode(this, cursorBar, mode);
}

// ======== Legends and overlays ========

void GraphWnd_Static2::BuildTrendLegend() {
    if (!trendLegend)
        trendLegend = new CMovableLegend(GetViewParams());
    LegendData data;
    data.title = QStringLiteral("Trend Legend");
    // GetSeriesMovables calls this while it holds the lock itself, which needs a recursive mutex;
    // the early unlock below then releases only this inner hold.
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    for (size_t i = 0; i < series.size(); ++i) {
        if (!series[i])
            continue;
        QString text;
        series[i]->GetLegendText(text, this);
        // Colour and entry index both come from the position in series, not from the entry count,
        // so a skipped null series does not shift the ones after it.
        data.entries.push_back({text, colors.GetColor(int(i)), int32_t(i)});
    }
    guard.unlock();
    ShortenLegendPaths(data.entries);
    trendLegend->SetItems(data, this);
}

void GraphWnd_Static2::BuildCombinedLegend() {
    if (!combinedLegend)
        combinedLegend = new CMovableLegend(GetViewParams());
    LegendData data;
    data.title = QStringLiteral("Combi. Legend");
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    for (size_t i = 0; i < relationProviders.size(); ++i) {
        if (!relationProviders[i])
            continue;
        PhysicalUnit unit{};
        relationProviders[i]->GetUnit(unit);
        data.entries.push_back({UnitToText(unit), colors.GetColor(int(i)), int32_t(i)});
    }
    guard.unlock();
    combinedLegend->SetItems(data, this);
}

// A provider of another type, or null, becomes null in the cast. The legend is still listed then,
// but no labels or limits.
int GraphWnd_Static2::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    return GetSeriesMovables(dynamic_cast<INTrendProvider*>(provider), list);
}

int GraphWnd_Static2::GetSeriesMovables(INTrendProvider* active, std::vector<IMovable*>& list) {
    if (!buffer)
        return 0;
    const int view = GetViewType();
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    if (buffer->GetCount() > 1) {
        // The legends are made on first need and reused until ReloadData deletes them, so changed
        // texts or colours appear only after a reload.
        if (view == 1 && series.size() >= 2) {
            if (!trendLegend)
                BuildTrendLegend();
            list.push_back(trendLegend);
        } else if (view == 4 && !relationProviders.empty()) {
            if (!combinedLegend && relationProviders.size() >= 2)
                BuildCombinedLegend();
            if (combinedLegend)
                list.push_back(combinedLegend);
        }
    }
    guard.unlock();
    if ((view == 1 || view == 3) && active) {
        // The label lists are chosen by view: view 1 uses index 0 and view 3 index 2.
        if (std::vector<CMovableLabel*>* labels = active->GetLabelList(view - 1, 0))
            for (CMovableLabel* label : *labels)
                list.push_back(label);
    }
    GraphView* shown = GetViewParams();
    if (active && shown && LimitViewShowsLimits(shown->LimitViewType))
        if (auto* generator = dynamic_cast<CINTrendGen_StaticDC*>(active->GetGenerator())) {
            PhysicalUnit unit{};
            active->GetUnit(unit);
            // The generator keeps its overlay, which is built in the series' unit on first need.
            // The window is set each time the overlay is listed.
            CMovableTrendLimit* limit = generator->GetLimitOverlay();
            if (!limit)
                limit = generator->BuildLimitOverlay(unit);
            if (limit) {
                limit->SetGraphWindow(this);
                list.push_back(limit);
            }
        }
    return 1;
}

intptr_t GraphWnd_Static2::OnLegendItemClicked(uintptr_t index, intptr_t) {
    if (GetViewType() != 1 || !trendLegend)
        return 0;
    const std::vector<INTrendProvider*> shown = SeriesSnapshot();
    // The index is checked against the legend and against a copy of the series, as the two can
    // differ in length after a load. The legend's entry index is a position in series, so it
    // selects the series directly.
    if (int(index) < trendLegend->GetEntryCount() && index < shown.size() && shown[index]) {
        shown[index]->MakeActiveSeries();
        TryRequestUpdate(2);
    }
    return 0;
}

// ======== Rebuilding ========

int GraphWnd_Static2::ReloadData(int reloadBuffer, int resetView) {
    // Waiting comes first, because the worker uses the buffer and the painters that are replaced
    // below.
    WaitForPendingUpdate();
    if (buffer && reloadBuffer) {
        buffer->Reload();
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        // A reload can replace the series, so the lists must not keep the old pointers. In view 3
        // CreatePainters below fills series again; otherwise the worker's load does.
        series.clear();
        relationProviders.clear();
    }
    // The legends hold texts and colours of the old series. Deleting them makes GetSeriesMovables
    // build new ones, with the colours counted from the start again.
    delete trendLegend;
    trendLegend = nullptr;
    delete combinedLegend;
    combinedLegend = nullptr;
    colors.Reset();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (resetView) {
        unitScales.SetAutoFitAll(1);
        timeScale.SetAutoFit(1);
        xScale.SetAutoFit(1);
    }
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

int GraphWnd_Static2::CheckForNewData(int flag) {
    if (!buffer || !buffer->HasCellsChanged())
        return 0;
    // The flag decides only whether the buffer is reloaded; the unit, time and horizontal scales
    // are set to auto-fit in either case.
    ReloadData(flag, 1);
    return 1;
}

// ======== Output ========

int GraphWnd_Static2::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    const int view = GetViewType();
    // The descriptive text goes along when no trend legend names the series: a single cell in view
    // 1 or 3, or view 4. View 1 with three cells is copied without it.
    const bool legendText = ((view == 1 || view == 3) && buffer->GetCount() < 2) || view == 4;
    const auto copy = [&] {
        if (legendText)
            CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                           g_GraphStyleSet.clrBackground);
        else
            CopyToClipboard(0);
    };
    if (!IsInteractiveView()) {
        copy();
        return 1;
    }
    // The copy must not show the marking of the active painter. With the flag at 0 the painters
    // are redrawn, and the wait and the repaint make sure the new picture is there before it is
    // copied; afterwards the flag and the screen picture are restored.
    screenOutput = 0;
    TryRequestUpdate(4);
    WaitUntilIdle();
    repaint();
    copy();
    screenOutput = 1;
    TryRequestUpdate(4);
    return 1;
}

// Draws into a bitmap of the client's size and stretches that to the target, so the text scales
// with the graph and a target of other proportions distorts both.
bool GraphWnd_Static2::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    const RECT client = GetClientRect();
    const int width = std::max(1, client.Width());
    const int height = std::max(1, client.Height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    bool matched = false;
    {
        // The inner block ends the painter before the image is read; an image should not be copied
        // while a QPainter is still active on it.
        QPainter p(&image);
        Dc memory(p);
        // The bitmap has the client's size, so the bar keeps its height on screen.
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            top = std::min(cursorBar->GetHeight(), height);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        const RECT rest{0, top, width, height};
        std::vector<RECT> tiles;
        SplitRectIntoGrid(std::max(1, int(g_UserGlobalSettings.StackedGraphColumnCnt)), int(painters.size()),
                          rest, tiles);
        // If the grid does not give one tile per painter, no graph is rendered. The background and
        // the bar are still copied to the target, and the result is false.
        matched = tiles.size() == painters.size();
        for (size_t i = 0; matched && i < painters.size(); ++i)
            if (painters[i])
                painters[i]->RenderToDC(&memory, &tiles[i]);
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    TryRequestUpdate(4);
    return matched;
}
