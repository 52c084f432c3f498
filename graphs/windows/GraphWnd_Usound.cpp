/*
 * Draws the level and shock trends of ultrasound cells in two graphs one above the other, with a
 * common time scale, cursor and cursor bar. An update runs in stages: LoadGraphData collects the
 * series from the buffer on the worker, AssignPainterData fits the scales and hands the series to
 * the painters, and DrawPainters draws them. The buffer supplies the series, so both lists are
 * emptied before its records go, and seriesLock guards them between the threads. Position i in
 * either list stands for the same cell, and the two lists must have equal length. Actions such as
 * cursor steps and menu commands change state first and then request an update.
 */
#include "graphs/windows/GraphWnd_Usound.h"

#include "controls/GraphStyleSet.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/trend/BufferUsound.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "model/tree/TreePaths.h"
#include "platform/ui/Dc.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>

using platform::ui::Dc;
using platform::ui::RECT;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The widths of the cursor bar's read-outs, in "0" characters.
constexpr int kDateDigits = 21;
constexpr int kValueDigits = 9;

} // namespace

// The range 0 to 1 is only a placeholder. Auto-fit is set so that the first AssignPainterData with
// data replaces it, and GetCursorValue refuses to report it.
GraphWnd_Usound::GraphWnd_Usound(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {
    cursor.SetOwner(this);
    timeScale.SetRange(0, 1);
    timeScale.SetAutoFit(1);
}

GraphWnd_Usound::~GraphWnd_Usound() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The order matters: the painters hold pointers to series that come from the buffer, so they
    // go before the buffer does.
    legend.reset();
    DestroyPainters();
    DeleteDataBuffer();
    unitScales.RemoveAll();
}

int GraphWnd_Usound::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

void GraphWnd_Usound::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

// ======== Buffer ========

void* GraphWnd_Usound::CreateDataBuffer() {
    // A buffer that exists is kept, so repeated calls are harmless. The buffer gets the address of
    // the window's abort flag and is freed by DeleteDataBuffer.
    if (!buffer)
        buffer = new CBuffer_Usound(db, params, &abortRequested, this);
    return buffer;
}

void GraphWnd_Usound::DeleteDataBuffer() {
    // The lists hold plain pointers to the buffer's series. They are emptied under the lock before
    // the buffer goes, so that no reader finds a dangling one.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    levelSeries.clear();
    shockSeries.clear();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Usound::UsesDataCell(CDataCell* cell) const {
    if (!buffer || !cell)
        return false;
    const auto& vectors = buffer->GetVectors();
    return std::any_of(vectors.begin(), vectors.end(),
                       [cell](CRecUsoundVec* v) { return static_cast<CDataCell*>(v->GetCell()) == cell; });
}

bool GraphWnd_Usound::GetMaxSeverity(int*) {
    return false;
}

CDataCell* GraphWnd_Usound::GetActiveDataCell() const {
    return buffer && buffer->GetActiveVector() ? buffer->GetActiveVector()->GetCell() : nullptr;
}

// Counts only vectors that have a cell, so the result can be below the buffer's vector count. The
// legend and the cell stepping need at least 2.
int GraphWnd_Usound::GetCellCount() const {
    if (!buffer)
        return 0;
    const auto& vectors = buffer->GetVectors();
    return int(std::count_if(vectors.begin(), vectors.end(), [](CRecUsoundVec* v) { return v->GetCell(); }));
}

// A loaded vector must hold at least one record. One not yet loaded is judged by its cell's flag,
// so the question does not force a load. One such vector is enough.
bool GraphWnd_Usound::HasData() const {
    if (!buffer)
        return false;
    for (CRecUsoundVec* vector : buffer->GetVectors()) {
        if (vector->IsLoaded()) {
            int64_t count = 0;
            if (vector->GetCount(count) && count > 0)
                return true;
        } else if (vector->GetCell() && vector->GetCell()->TestFlagRecursive()) {
            return true;
        }
    }
    return false;
}

GraphView* GraphWnd_Usound::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

// Anything outside 1 to 4, as well as missing view parameters, counts as 4; SetGridLines limits
// its input in the same way.
int GraphWnd_Usound::GetGrid() const {
    const GraphView* view = params ? params->ViewParams : nullptr;
    return view && view->Grid >= 1 && view->Grid <= 4 ? view->Grid : 4;
}

// 2 stands for no limits and 3 for limit lines, as in the menu; without a buffer the limits are
// off.
int GraphWnd_Usound::GetLimitView() const {
    return buffer ? buffer->GetLimitViewType() : 2;
}

// ======== Painters ========

std::vector<QRect> GraphWnd_Usound::GetPainterRects() const {
    const RECT client = GetClientRect();
    const int top = cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    std::vector<RECT> areas;
    // The graphs share the area below the cursor bar. The maximum keeps the height from going
    // negative: with a bar of 30 in a client height of 20, the area runs from 30 to 30 and is
    // empty.
    SplitRectIntoAreas(2, RECT{0, top, client.Width(), std::max(top, int(client.Height()))}, areas, 1);
    std::vector<QRect> rects;
    for (const RECT& r : areas)
        rects.push_back(ClientToWidget(r.ToQRect()));
    return rects;
}

// Always starts from an empty list, and leaves it empty for a view type other than 1 or when the
// area did not split in two.
void GraphWnd_Usound::CreatePainters() {
    DestroyPainters();
    if (!buffer || buffer->GetViewType() != 1)
        return;
    const std::vector<QRect> rects = GetPainterRects();
    if (rects.size() != 2)
        return;
    // The order is relied on later: painter 0 shows the levels and painter 1 the shock values,
    // matching the lists in AssignPainterData.
    const int kinds[2] = {kLevelPainter, kShockPainter};
    for (int i = 0; i < 2; ++i) {
        auto* painter = new CGraphNStatic(this, kinds[i]);
        painter->SetAbortFlag(&abortRequested);
        painter->Create(this, RECT::FromQRect(rects[size_t(i)]), kPaneStyle, i);
        painters.push_back(painter);
    }
}

void GraphWnd_Usound::DestroyPainters() {
    // It may point at one of the painters about to be destroyed.
    if (!painters.empty())
        activePainter = nullptr;
    painter_list::DestroyAll(painters, activePainter);
}

void GraphWnd_Usound::PlacePainters() {
    const std::vector<QRect> rects = GetPainterRects();
    for (size_t i = 0; i < painters.size() && i < rects.size(); ++i)
        if (painters[i])
            painters[i]->setGeometry(rects[i]);
}

// Returns the first painter that holds an active series, or null. The level graph comes first in
// the list, so it wins when StepActiveCell has made a series active in both.
IGraph* GraphWnd_Usound::GetActivePainter() {
    for (CGraphNStatic* painter : painters)
        for (int i = 0; painter && i < painter->GetProviderCount(); ++i)
            if (INTrendProvider* series = painter->GetProviderAt(i); series && series->IsActiveSeries())
                return painter;
    return nullptr;
}

void GraphWnd_Usound::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    // The painters must not be moved while an update is still at work on them. The bar is fitted
    // before they are placed because its height decides where they begin.
    WaitForPendingUpdate();
    if (cursorBar)
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_Usound::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
}

// ======== Update levels ========

int GraphWnd_Usound::LoadGraphData() {
    // The GUI thread reads the lists while this runs on the worker: they are filled aside and
    // swapped in whole.
    std::vector<INTrendProvider*> level, shock;
    if (buffer && buffer->GetViewType() == 1) {
        buffer->GetLevelTrendProviders(level);
        buffer->GetShockTrendProviders(shock);
        // The points are loaded here, on the worker: a series' first range query on unloaded
        // points answers false although it loads them.
        for (const std::vector<INTrendProvider*>* list : {&level, &shock})
            for (INTrendProvider* series : *list)
                if (series)
                    series->GetPointCount();
    }
    // The lock covers only the swap, so the loading above does not hold up the GUI thread. The old
    // lists are freed after the lock is released.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    levelSeries.swap(level);
    shockSeries.swap(shock);
    return buffer ? 1 : 0;
}

// Joins the ranges of the series that have one. Each may run backwards, so both ends are compared:
// 5 to 9 and 7 to 3 give 3 to 9.
bool GraphWnd_Usound::GetSeriesTimeRange(const std::vector<INTrendProvider*>& series, CScale& range) {
    double from = DBL_MAX, to = -DBL_MAX;
    for (INTrendProvider* s : series) {
        CScale r;
        if (!s || !s->GetXRange(r))
            continue;
        from = std::min(from, std::min(r.from, r.to));
        to = std::max(to, std::max(r.from, r.to));
    }
    // The start values are still in place when no series had a range; the output is then left
    // untouched.
    if (from > to)
        return false;
    range.SetRange(from, to);
    return true;
}

// Works like GetSeriesTimeRange for the values, and also reports the first defined unit. The unit
// is set even if the answer is false, so it may be undefined or come from a series without a
// range.
bool GraphWnd_Usound::GetSeriesValueRange(const std::vector<INTrendProvider*>& series, CScale& range,
                                          k220::PhysicalUnit& unit) {
    double from = DBL_MAX, to = -DBL_MAX;
    unit = k220::PhysicalUnit{};
    bool unitFound = false;
    for (INTrendProvider* s : series) {
        if (!s)
            continue;
        k220::PhysicalUnit u;
        s->GetUnit(u);
        if (!unitFound && !k220::IsUnitUndefined(u)) {
            unit = u;
            unitFound = true;
        }
        CScale r;
        if (!s->GetYRange(r))
            continue;
        from = std::min(from, std::min(r.from, r.to));
        to = std::max(to, std::max(r.from, r.to));
    }
    if (from > to)
        return false;
    range.SetRange(from, to);
    // Data that never goes below zero gets 0 as the lower limit, so the margin cannot open a
    // negative part of the axis. With negative data the margin is free on both sides.
    range.SetRangeWithMargin(from >= 0 ? 0.0 : -DBL_MAX, DBL_MAX);
    return true;
}

// The answer 1 also covers the cases with nothing to assign, a different view type or no data. 0
// means that it could not be done or was aborted.
int GraphWnd_Usound::AssignPainterData() {
    if (!buffer)
        return 0;
    if (buffer->GetViewType() != 1)
        return 1;
    if (painters.size() != 2 || !painters[0] || !painters[1])
        return 0;
    const bool noData = !HasData();
    for (CGraphNStatic* painter : painters) {
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
        painter->m_HideMarkers = g_UserGlobalSettings.HideMeasSign;
    }
    if (abortRequested)
        return 0;
    if (noData)
        return 1;
    // Lists of different length would break the pairing of level and shock by index.
    if (levelSeries.size() != shockSeries.size())
        return 0;
    // Values are fitted at the first use or on request. The auto-fit flags are cleared only when
    // both ranges were found, so a fit that failed is tried again at the next update.
    bool fit = unitScales.m_entries.empty() || unitScales.HasAutoFitValue(1);
    if (fit) {
        CScale level, shock;
        k220::PhysicalUnit levelUnit, shockUnit;
        if (GetSeriesValueRange(levelSeries, level, levelUnit)) {
            unitScales.SetScaleForUnit(levelUnit, level, false);
            if (GetSeriesValueRange(shockSeries, shock, shockUnit)) {
                unitScales.SetScaleForUnit(shockUnit, shock, false);
                unitScales.SetAutoFitAll(0);
            }
        }
    }
    // The time range comes from the level series alone. Once fitted, the flag is cleared and a
    // range zoomed by the user survives later updates.
    if (timeScale.IsAutoFit()) {
        CScale range;
        if (GetSeriesTimeRange(levelSeries, range)) {
            timeScale.SetRange(range.from, range.to);
            timeScale.SetAutoFit(0);
        }
    }
    const std::vector<INTrendProvider*>* lists[2] = {&levelSeries, &shockSeries};
    for (int i = 0; i < 2; ++i) {
        CGraphNStatic* painter = painters[size_t(i)];
        // Without this, each update would add the same series again.
        painter->ClearProviders();
        for (INTrendProvider* series : *lists[i])
            painter->AddProvider(series);
        // Both painters get the same scale objects and the same cursor, not copies, which keeps
        // the two graphs aligned in time.
        painter->SetScales(&timeScale, &unitScales, nullptr);
        painter->SetGraphView(GetViewParams());
        painter->SetCursor(&cursor);
    }
    return 1;
}

int GraphWnd_Usound::DrawPainters() {
    return buffer ? painter_list::DrawAll(painters) : 0;
}

void GraphWnd_Usound::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
}

// ======== Legend ========

void GraphWnd_Usound::BuildLegend() {
    legend = std::make_unique<CMovableLegend>(GetViewParams());
    LegendData data;
    data.title = QStringLiteral("Ultrasound Legend");
    if (buffer && buffer->GetViewType() == 1) {
        int index = 0;
        for (CRecUsoundVec* vector : buffer->GetVectors()) {
            if (vector->GetCell())
                data.entries.push_back(
                    {GetTreeItemPath(vector->GetCell(), false), colors.GetColor(index), index});
            // Counted up even for a vector without a cell, because FillCursorBar picks its colours
            // by series index. If vector 1 of three has no cell, the entries get colours 0 and 2.
            ++index;
        }
        ShortenLegendPaths(data.entries);
    }
    legend->SetItems(data, this);
}

// The legend is built at the first request, once there are two cells to tell apart. It is offered
// only to series from the level list, so the shock graph never gets it.
int GraphWnd_Usound::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    if (!legend && GetCellCount() >= 2)
        BuildLegend();
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    if (legend && series && std::find(levelSeries.begin(), levelSeries.end(), series) != levelSeries.end())
        list.push_back(legend.get());
    return 1;
}

int GraphWnd_Usound::GetLegendPosition() {
    if (!buffer)
        return 0;
    const GraphView* view = GetViewParams();
    if (!view)
        return 1;
    // A position outside 1 to 10 means that the view has none of its own, and the global setting
    // applies. 1 is the code for no legend.
    return view->LegendPos >= 1 && view->LegendPos <= 10 ? view->LegendPos : g_UserGlobalSettings.LegendAlign;
}

void GraphWnd_Usound::SetLegendPosition(int code) {
    if (GraphView* view = GetViewParams())
        view->LegendPos = code;
    // The old placement is dropped so that the new position code takes effect.
    if (legend)
        legend->ResetPlacement();
    TryRequestUpdate(5);
}

// ======== Rebuilding ========

int GraphWnd_Usound::ReloadData(int reload, int reset) {
    // The running update is finished first because it works on the records and painters replaced
    // below. With reload the records are read anew; with reset the scales are fitted again.
    FinishPendingUpdate();
    if (buffer && reload) {
        {
            std::lock_guard<QRecursiveMutex> guard(seriesLock);
            // Emptied before ReleaseRecords, since the series pointers do not outlive the records
            // they come from.
            levelSeries.clear();
            shockSeries.clear();
        }
        buffer->ReleaseRecords();
        buffer->CreateRecordVectors();
    }
    if (cursorBar)
        cursorBar->RemoveAllItems();
    CreatePainters();
    if (reset) {
        unitScales.SetAutoFitAll(1);
        timeScale.SetAutoFit(1);
    }
    // Creating the painters anew destroyed the one that may have had the focus, so the first new
    // one gets it.
    if (HasFocus() && !painters.empty() && painters.front())
        painters.front()->setFocus();
    TryRequestUpdate(2);
    return 1;
}

// Answers 1 when a cell had changed and the window was reloaded.
int GraphWnd_Usound::CheckForNewData(int reload) {
    if (!buffer)
        return 0;
    for (CRecUsoundVec* vector : buffer->GetVectors()) {
        CDataCell* cell = vector->GetCell();
        if (!cell)
            continue;
        int changed = 0;
        cell->RefreshIfModifiedInDb(changed, 1);
        if (CompareSystemTimes(cell->GetModified(), vector->GetCellModified()) > 0) {
            // The search must end here: ReloadData may replace the vectors this loop is walking
            // through.
            ReloadData(reload, 1);
            return 1;
        }
    }
    return 0;
}

int GraphWnd_Usound::WriteGraphParams() {
    if (!HasData())
        return 1;
    // The view parameters are stored in a cell only when it is the window's single one; with
    // several cells there is no one owner for them. HasData above also ensures that the buffer
    // exists.
    if (GetCellCount() != 1 || !params || !params->ViewParams)
        return 0;
    for (CRecUsoundVec* vector : buffer->GetVectors()) {
        CDataCell* cell = vector->GetCell();
        if (!cell || !cell->GetGraphView())
            continue;
        params->ViewParams->CopyTo(cell->GetGraphView());
        return cell->SaveGraphView() ? 1 : 0;
    }
    return 0;
}

void GraphWnd_Usound::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    if (buffer) {
        CRecUsound* record = buffer->GetActiveRecord();
        // The record's own cell comes first; the active vector's cell is used when no record is
        // active. Either output pointer may be null.
        CDataCell* cell = record ? record->GetDataCell() : GetActiveDataCell();
        if (cell)
            path = GetTreeItemPath(cell, true);
        if (record)
            time = FormatFileTimeMs(MsToFileTime(record->GetTime()));
    }
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

int GraphWnd_Usound::GetCurrentRecords(std::vector<int>& records) {
    records.clear();
    if (!buffer || !buffer->GetActiveVector())
        return 0;
    for (const RecordIndexEntry& e : buffer->GetActiveVector()->CopyEntries())
        records.push_back(e.Header.Id);
    return 1;
}

// Returns the X values of the first active level series, not its levels. The answer is 1 once that
// series is found, even if it has no points.
int GraphWnd_Usound::GetTrendValues(std::vector<double>& values) {
    values.clear();
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    for (INTrendProvider* series : levelSeries) {
        if (!series || !series->IsActiveSeries())
            continue;
        std::vector<NTrendPoint> points;
        if (series->GetPointData(points, false, nullptr))
            for (const NTrendPoint& p : points)
                values.push_back(p.GetX());
        return 1;
    }
    return 0;
}

bool GraphWnd_Usound::GetCursorRecordInfo(int* record, double* speed, double* time) {
    CRecUsound* current = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!current)
        return false;
    if (record)
        *record = current->GetId();
    if (speed)
        *speed = current->GetSpeed();
    if (time)
        *time = current->GetTime();
    return true;
}

// ======== Cursor ========

int GraphWnd_Usound::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

// Sends the cursor position to the page's other windows; with the cursor off there is nothing to
// send.
int GraphWnd_Usound::AlignTime() {
    const int mode = cursor.GetMode();
    IGraphTabPage* page = GetParentTab();
    if (mode < 1 || mode > 10 || !page)
        return 0;
    return page->SetCursorValueInOthers(this, cursor.GetPosition());
}

int GraphWnd_Usound::OnCursorBarEdited(double) {
    const int mode = cursor.GetMode();
    if (mode >= 1 && mode <= 10)
        NotifyCursorChanged();
    return 1;
}

int GraphWnd_Usound::UpdateCursorBar() {
    return cursorBar && cursorBar->Exists() ? cursorBar->UpdateItems() : 0;
}

// Follows a position set by another window, and switches the cursor on if it was off. It does not
// notify the others again.
void GraphWnd_Usound::SetCursorValue(double x) {
    if (!buffer || buffer->GetViewType() != 1) {
        TryRequestUpdate(5);
        return;
    }
    if (cursor.GetMode() == 0) {
        // Set before the mode, so that the cursor bar is filled for the right time.
        cursor.SetPosition(x, false);
        ApplyCursorMode(1);
        return;
    }
    cursor.SetPosition(x, true);
    TryRequestUpdate(5);
}

bool GraphWnd_Usound::GetCursorValue(double* out) const {
    if (out)
        *out = 0;
    if (!buffer)
        return false;
    // With the cursor off, the right end of the time scale stands for it, but only once the scale
    // has been fitted: before that it may still be the placeholder.
    if (cursor.GetMode() == 0) {
        if (timeScale.IsAutoFit())
            return false;
        if (out)
            *out = timeScale.to;
        return true;
    }
    if (cursor.GetMode() == 1) {
        if (out)
            *out = cursor.GetPosition();
        return true;
    }
    return false;
}

// Switches the mode together with the cursor bar. When the bar cannot be created or destroyed, it
// leaves before cursor.SetMode, so mode and bar stay in step.
bool GraphWnd_Usound::ApplyCursorMode(int mode) {
    if (!buffer || !HasData())
        return false;
    FinishPendingUpdate();
    const int old = cursor.GetMode();
    // True when the cursor goes on or off, since only then does the bar change the room for the
    // painters: 0 to 1 gives true, 1 to 1 false.
    const bool place = !(old != 0 && mode != 0);
    if (mode != 0) {
        if (cursorBar && cursorBar->Exists()) {
            cursorBar->RemoveAllItems();
        } else {
            // The new bar becomes the window's own only after it was created; on failure the
            // unique_ptr frees it.
            auto bar = std::make_unique<CCursorbar>();
            if (!bar->Create(this, RECT{}))
                return false;
            bar->FitToParentWidth();
            cursorBar = std::move(bar);
        }
    } else if (cursorBar) {
        if (!cursorBar->Destroy())
            return false;
        cursorBar.reset();
    }
    cursor.SetMode(mode);
    if (place)
        PlacePainters();
    FillCursorBar();
    TryRequestUpdate(place ? 4 : 5);
    return true;
}

// The user's choice of mode. Choosing the active mode again turns the cursor off.
void GraphWnd_Usound::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    if (mode == cursor.GetMode())
        mode = 0;
    const double position = cursor.GetPosition();
    // A cursor outside the visible range would not be seen, so it moves to the latest point of the
    // level series. The scale may run backwards, hence the minimum and maximum.
    if (mode == 1 && (position < std::min(timeScale.from, timeScale.to) ||
                      position > std::max(timeScale.from, timeScale.to))) {
        CScale range;
        // Released at the end of this block, before ApplyCursorMode finishes the pending update:
        // the worker needs the same lock to swap in its lists.
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        if (GetSeriesTimeRange(levelSeries, range))
            cursor.SetPosition(range.to, false);
    }
    ApplyCursorMode(mode);
    NotifyCursorChanged();
}

// Fills an empty bar only; existing items stay and the answer is 0. Setting cursorBarRebuild
// forces them out first.
int GraphWnd_Usound::FillCursorBar() {
    auto* bar = dynamic_cast<CCursorbar*>(cursorBar.get());
    if (!buffer || !HasData() || !bar || !bar->Exists())
        return 0;
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        bar->RemoveAllItems();
    }
    if (bar->HasItems())
        return 0;
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    if (cursor.GetMode() != 1 || buffer->GetViewType() != 1 || levelSeries.empty() ||
        levelSeries.size() != shockSeries.size())
        return 0;
    const QString dateLabel = g_strCommon.DateTime;
    const QString dateValue = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
    bar->AddDateTimeItem(&cursor, kDateDigits, &dateValue, &dateLabel, nullptr, 0);
    struct Group {
        const std::vector<INTrendProvider*>* series;
        QString caption;
    };
    const Group groups[2] = {{&levelSeries, g_strCommon.Level + QStringLiteral(":")},
                             {&shockSeries, g_strCommon.ShockFactor + QStringLiteral(":")}};
    for (const Group& group : groups) {
        const int count = int(group.series->size());
        // Only the series with a value at the cursor get an item.
        std::vector<std::pair<int, double>> shown;
        // The index is kept with the value because it selects the series and its colour after the
        // gaps have been dropped.
        for (int i = 0; i < count; ++i) {
            INTrendProvider* series = (*group.series)[size_t(i)];
            double z = 0, y = 0;
            if (series && series->GetValuesAtCursor(&cursor, z, y))
                shown.emplace_back(i, y);
        }
        for (size_t k = 0; k < shown.size(); ++k) {
            const int i = shown[k].first;
            INTrendProvider* series = (*group.series)[size_t(i)];
            const QString value = FormatValueText(shown[k].second, g_UserGlobalSettings.ValPrec);
            QString unitText;
            series->GetUnitText(unitText);
            const COLORREF colour = colors.GetColor(i);
            // The caption goes on the first item shown and the unit on the last. If series 1 of
            // three has no value at the cursor, series 0 carries the caption and series 2 the
            // unit, in colours 0 and 2. A single series gets no colour.
            bar->AddNTrendValYItem(&cursor, series, kValueDigits, &value, k == 0 ? &group.caption : nullptr,
                                   k + 1 == shown.size() ? &unitText : nullptr, 0,
                                   count >= 2 ? &colour : nullptr, count > 1 ? 1 : 0);
        }
    }
    return 1;
}

// ======== View ========

void GraphWnd_Usound::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items = {{g_strGraphViewType.LevelShock, 1, ID_VIEW_LEVEL_SHOCK, 29}};
}

void GraphWnd_Usound::SetGridLines(int mode) {
    if (GraphView* view = GetViewParams())
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
    TryRequestUpdate(4);
}

// Only sets the flags; the fitting itself happens in AssignPainterData during the update.
void GraphWnd_Usound::AutoScale() {
    if (!buffer || buffer->GetViewType() != 1)
        return;
    unitScales.SetAutoFitAll(1);
    timeScale.SetAutoFit(1);
    TryRequestUpdate(3);
}

void GraphWnd_Usound::ShowZoomDialog() {
    if (!buffer || buffer->GetViewType() != 1)
        return;
    CScale timeRange, levelRange, shockRange;
    k220::PhysicalUnit levelUnit, shockUnit;
    // The lists are copied under the lock, which is released before the modal dialog opens.
    // Holding it until the user answers would block the worker.
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    const std::vector<INTrendProvider*> level = levelSeries, shock = shockSeries;
    guard.unlock();
    if (GetSeriesTimeRange(level, timeRange) && GetSeriesValueRange(level, levelRange, levelUnit) &&
        GetSeriesValueRange(shock, shockRange, shockUnit)) {
        // The dialog edits copies of the scales, and nothing changes in the window unless it ends
        // with OK. These two names hide the series lists of the same names from here on.
        CScale level, shock;
        unitScales.GetScaleForUnit(levelUnit, level);
        unitScales.GetScaleForUnit(shockUnit, shock);
        CScale time = timeScale;
        CZoomDlg dialog(this);
        dialog.AddScalePair(g_strCommon.Level, &level, &levelRange, UnitToText(levelUnit), nullptr, 0);
        dialog.AddScalePair(g_strCommon.ShockFactor, &shock, &shockRange, UnitToText(shockUnit), nullptr, 0);
        if (buffer->GetXAxisUnitKind() == 1)
            dialog.AddScale(g_strCommon.TrendTimeInt, &time, &timeRange, 0);
        else
            dialog.AddScalePair(g_strUnits.Order, &time, &timeRange, QString(), nullptr, 0);
        if (dialog.DoModal() == platform::ui::IDOK) {
            unitScales.SetScaleForUnit(levelUnit, level, false);
            unitScales.SetScaleForUnit(shockUnit, shock, false);
            timeScale.SetRange(time.from, time.to);
            // The dialog can hand back a scale set to auto-fit; the next AssignPainterData then
            // fits it to the data again.
            timeScale.SetAutoFit(time.IsAutoFit());
            TryRequestUpdate(4);
        }
    }
    setFocus();
}

int GraphWnd_Usound::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    if (buffer->GetViewType() == 1 && buffer->GetVectorCount() <= 1)
        CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                       g_GraphStyleSet.clrBackground);
    else
        CopyToClipboard(0);
    return 1;
}

// ======== Commands and menu ========

bool GraphWnd_Usound::OnCommand(int id, int code) {
    if (buffer) {
        switch (uint32_t(id)) {
        case ID_CURSOR_NONE:
            SetCursorMode(0);
            break;
        case ID_CURSOR_SINGLE:
            SetCursorMode(1);
            break;
        case ID_AXIS_ORDER:
        case ID_AXIS_DATE_TIME:
            // The kind is 3 for orders and 1 for date and time. The series' X values change with
            // it, so the records are loaded again and the scales are fitted anew.
            buffer->SetXAxisUnitKind(id == int(ID_AXIS_ORDER) ? 3 : 1);
            ReloadData(1, 1);
            break;
        case ID_AUTO_SCALE:
            AutoScale();
            break;
        case ID_ZOOM:
            ShowZoomDialog();
            break;
        case ID_LEGEND_CENTER_TOP:
            SetLegendPosition(3);
            break;
        case ID_LEGEND_RIGHT_TOP:
            SetLegendPosition(4);
            break;
        case ID_LEGEND_RIGHT_MIDDLE:
            SetLegendPosition(5);
            break;
        case ID_LEGEND_OFF:
            SetLegendPosition(1);
            break;
        case ID_LEGEND_LEFT_TOP:
            SetLegendPosition(2);
            break;
        case ID_LIMITS_OFF:
        case ID_LIMITS_LINES: {
            const int view = id == int(ID_LIMITS_OFF) ? 2 : 3;
            // Choosing the setting already in force causes no redraw.
            if (GetLimitView() != view) {
                buffer->SetLimitViewType(view);
                TryRequestUpdate(4);
            }
            break;
        }
        default:
            break;
        }
        // The menu's context ends with the command. A reload above may have destroyed the painter
        // it points to.
        activePainter = nullptr;
        menuItem.Reset();
    }
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_Usound::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    menuPoint = point;
    activePainter = painter;
    // The window waits until no update is running before it keeps the movable and opens the menu.
    WaitUntilIdle();
    menuItem.Set(painter, movable);
    ShowContextMenu();
}

void GraphWnd_Usound::ShowContextMenu() {
    CSubMenu menu(this);
    CSubMenu position(this);
    // Without data the menu offers only closing and the position. This test also covers a missing
    // buffer, which the rest of the method uses unchecked.
    if (!HasData()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        AddZOrderMenu(&position);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return;
    }
    // With an item under the mouse the popup stays empty.
    if (menuItem.Get()) {
        menu.TrackAtCursor();
        return;
    }
    const int view = buffer->GetViewType();
    CSubMenu types(this);
    types.AppendItem(g_strGraphViewType.LevelShock, ID_VIEW_LEVEL_SHOCK, 1, 1, view == 1);
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);

    CSubMenu cursors(this);
    const int mode = cursor.GetMode();
    cursors.AppendItem(g_strCursors.None, ID_CURSOR_NONE, 1, 1, mode == 0);
    cursors.AppendItem(g_strCursors.Simple, ID_CURSOR_SINGLE, 1, 1, mode == 1);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();

    CSubMenu axis(this);
    const int xKind = buffer->GetXAxisUnitKind();
    axis.AppendItem(g_strCommon.DateTime, ID_AXIS_DATE_TIME, 1, 1, xKind == 1);
    axis.AppendItem(g_strUnits.Order, ID_AXIS_ORDER, 1, 1, xKind == 3);
    menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
    menu.AppendSeparator();

    CSubMenu limits(this);
    const int limitView = GetLimitView();
    limits.AppendItem(g_strCommon.Off, ID_LIMITS_OFF, 1, 1, limitView == 2);
    limits.AppendItem(g_strCommon.Lines, ID_LIMITS_LINES, 1, 1, limitView == 3);
    menu.AppendItem(g_strCommon.Limits, 0, 1, 0, 0, &limits);

    // Declared outside the condition because the submenu has to live until TrackAtCursor at the
    // end.
    CSubMenu legendMenu(this);
    if (GetCellCount() >= 2) {
        menu.AppendSeparator();
        AddLegendPositionMenu(&legendMenu);
        menu.AppendItem(g_strCommon.LegendPos, 0, 1, 0, 0, &legendMenu);
    }
    menu.AppendSeparator();
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, GetGrid());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendSeparator();
    AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Mouse and keys ========

int GraphWnd_Usound::OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* source) {
    // The wheel event arrives at one painter while the mouse may be over the other. The one under
    // the mouse is zoomed and gets the focus; the source is left out of the search.
    if (!buffer || !source)
        return 0;
    for (CGraphNStatic* painter : painters) {
        if (!painter || painter == source)
            continue;
        // The point is in screen coordinates, so the painter's rectangle is brought there as well.
        const QRect screen(painter->mapToGlobal(QPoint(0, 0)), painter->size());
        if (screen.contains(point.x, point.y)) {
            painter->ZoomByWheel(flags, delta, point);
            painter->setFocus();
        }
    }
    return 1;
}

// Makes the next or previous cell's series active in both graphs. Any key other than VK_UP steps
// forward.
void GraphWnd_Usound::StepActiveCell(uint32_t key) {
    if (GetCellCount() < 2)
        return;
    FinishPendingUpdate();
    buffer->StepActiveLine(key == platform::ui::VK_UP ? -1 : 1);
    const auto& vectors = buffer->GetVectors();
    const auto it = std::find(vectors.begin(), vectors.end(), buffer->GetActiveVector());
    // The vector's place is used as the index into both series lists. If the vector is not found,
    // the index equals the vector count, and the size test below guards the access.
    const size_t index = size_t(it - vectors.begin());
    if (index < levelSeries.size() && index < shockSeries.size()) {
        if (levelSeries[index])
            levelSeries[index]->MakeActiveSeries();
        if (shockSeries[index])
            shockSeries[index]->MakeActiveSeries();
        INTrendProvider* active = levelSeries[index];
        const int mode = cursor.GetMode();
        double z = 0, y = 0, time = 0;
        // A cursor that is on moves to a point of the newly active series, so that the bar shows
        // values of that line.
        if (mode >= 1 && mode <= 10 && active && active->IsActiveSeries() &&
            active->GetNearestValues(cursor.GetPosition(), z, y, time)) {
            cursor.SetPosition(z, false);
            UpdateCursorBar();
        }
    }
    NotifyCursorChanged();
    NotifyOwnerTab();
    TryRequestUpdate(2);
}

void GraphWnd_Usound::StepCursor(uint32_t key) {
    // Only one series per graph can be stepped along unambiguously: exactly two cells.
    if (cursor.GetMode() != 1 || painters.size() != levelSeries.size() ||
        painters.size() != shockSeries.size() || levelSeries.empty() || !levelSeries.front())
        return;
    // The neighbour in time: the series may hold its points latest first.
    std::vector<NTrendPoint> points;
    if (!levelSeries.front()->GetPointData(points, false, nullptr))
        return;
    const double position = cursor.GetPosition();
    const bool left = key == platform::ui::VK_LEFT;
    // The start value doubles as the mark for no neighbour found.
    double best = left ? -DBL_MAX : DBL_MAX;
    for (const NTrendPoint& p : points) {
        const double x = p.GetXPart(NTrendPoint::kMeanPart);
        // Looks through all points for the closest one on the wanted side, whatever their order.
        // With points 10, 30 and 20 and the cursor at 20, left finds 10 and right finds 30. A
        // point exactly at the cursor is passed over, otherwise the cursor would stay put.
        if (left ? (x < position && x > best) : (x > position && x < best))
            best = x;
    }
    // At the first or last point, or when the neighbour lies outside the visible range, the cursor
    // does not move.
    if (best == DBL_MAX || best == -DBL_MAX || best < std::min(timeScale.from, timeScale.to) ||
        best > std::max(timeScale.from, timeScale.to))
        return;
    cursor.SetPosition(best, true);
    TryRequestUpdate(5);
}

void GraphWnd_Usound::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    using namespace platform::ui;
    // The painter that received the key is active only while the key is handled; the previous one
    // is put back at the end.
    IGraph* previous = activePainter;
    activePainter = painter;
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_UP:
    case VK_DOWN:
        // Up and down change the cell only with Shift; without it they do nothing here.
        if (buffer && IsShiftKeyDown())
            StepActiveCell(key);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        if (buffer)
            StepCursor(key);
        break;
    // The key code of the letter C: Ctrl+C copies the graph.
    case 0x43:
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    activePainter = previous;
}

// ======== Image output ========

bool GraphWnd_Usound::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    // Draws the window into an image of its own size and stretches that into the target, so the
    // proportions inside are those on the screen.
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    // At least one pixel each way, as an image of size zero could not be painted on.
    const int w = std::max(1, width());
    const int h = std::max(1, height());
    FinishPendingUpdate();
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    bool tiled = false;
    {
        // The inner block ends the painter before the image is used as a source below.
        QPainter p(&image);
        Dc memory(p);
        const RECT client = GetClientRect();
        int band = 0;
        // The bar keeps its share of the height: a bar of 30 in a client height of 500 takes 36 of
        // a 600-pixel image. The height test avoids a division by zero.
        if (cursorBar && cursorBar->Exists() && client.Height() > 0)
            band = int(double(h) * cursorBar->GetHeight() / double(client.Height()));
        // The bar's strip is painted even without a bar: an empty one.
        memory.FillSolidRect(RECT{0, 0, w, band}, platform::ui::ColorFromRef(g_GraphStyleSet.clrCursorBarBg));
        if (cursorBar && cursorBar->Exists())
            cursorBar->PaintBackground(&memory, RECT{0, 0, w, band}, flags);
        const int columns =
            g_UserGlobalSettings.StackedGraphColumnCnt > 0 ? g_UserGlobalSettings.StackedGraphColumnCnt : 1;
        std::vector<RECT> tiles;
        SplitRectIntoGrid(columns, int(painters.size()), RECT{0, band, w, h}, tiles);
        // Each painter needs its own tile. If the grid does not match, the method answers false
        // and the target stays untouched, although the caption has been set by then.
        tiled = !painters.empty() && tiles.size() == painters.size();
        if (tiled)
            for (size_t i = 0; i < painters.size(); ++i)
                if (painters[i])
                    painters[i]->RenderToDC(&memory, &tiles[i]);
    }
    if (!tiled)
        return false;
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, w, h);
    // Has the painters draw for the window again after they were rendered to the tile sizes.
    TryRequestUpdate(4);
    return true;
}
