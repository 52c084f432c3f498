/*
 * Runs a graph window that shows a dashboard, a dashboard with a trend, or trends alone, as
 * GetViewType decides. LoadGraphData takes providers from the buffer into a shared list, and
 * AssignPainterData binds them, with the window's scales and cursor, to the painters made by
 * CreatePainters. Both the list and the painters must therefore be in place before binding, and
 * binding must come before DrawPainters. The list is guarded by providerLock because loading
 * happens on a worker, and abortRequested is the stop flag shared with the buffer and the
 * painters. Legend, cursor bar and image output draw on the same painters and providers.
 */
#include "graphs/windows/GraphWnd_Delvan.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferDelvan.h"
#include "graphs/data/ProviderDelvan.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphDelvan.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/WinTime.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>

using platform::ui::Dc;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The widths of the cursor bar's read-outs, in "0" characters.
constexpr int kDateTimeDigits = 21;
constexpr int kValueDigits = 9;

// Mode 0 is the "none" entry of GetCursorModes, so it counts as off, as does anything above 10.
bool IsCursorOn(int mode) {
    return mode >= 1 && mode <= 10;
}

// The gate for every view number, stored or global: 0, 4 or a negative value is not a view, and
// callers then fall back or do nothing.
bool IsShownView(int view) {
    return view >= 1 && view <= 3;
}

// The measurement times a trend line spans: its x axis is the time. The line is loaded first:
// a first load can answer false once its points are built (the generator's other series of
// the line have none), and the range is there all the same.
bool TimeRangeOf(INTrendProvider* line, CScale& range) {
    if (!line)
        return false;
    line->GetPointCount();
    return line->GetXRange(range);
}

// Keeps the order of the list and drops null entries too, since dynamic_cast of a null pointer
// gives null. The result holds plain pointers and owns nothing.
template <class T> std::vector<T*> OfKind(const std::vector<IDataProvider*>& list) {
    std::vector<T*> out;
    for (IDataProvider* one : list)
        if (auto* cast = dynamic_cast<T*>(one))
            out.push_back(cast);
    return out;
}

template <class T> std::vector<T*> PaintersOfKind(const std::vector<IGraph*>& list) {
    std::vector<T*> out;
    for (IGraph* one : list)
        if (auto* cast = dynamic_cast<T*>(one))
            out.push_back(cast);
    return out;
}

} // namespace

GraphWnd_Delvan::GraphWnd_Delvan(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {
    if (!params || !db)
        return;
    // Auto-fit starts switched on for both scales so that the first SetUpTrendPainter computes
    // real ranges. Until then the time scale is just 0 to 1.
    unitScales.SetAutoFitAll(1);
    timeScale.SetRange(0, 1);
    timeScale.SetAutoFit(1);
    cursor.SetOwner(this);
}

GraphWnd_Delvan::~GraphWnd_Delvan() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters go before the buffer because they were handed providers that belong to it.
    // Reversing the two calls would leave painters pointing at freed data.
    DestroyPainters();
    DeleteDataBuffer();
    delete legend;
    legend = nullptr;
    providers.clear();
}

int GraphWnd_Delvan::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    setWindowTitle(QString());
    ValidateViewMode();
    // Set again here because the constructor returns before its own SetOwner call when the
    // parameters or the database are null.
    cursor.SetOwner(this);
    return result;
}

void GraphWnd_Delvan::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

// ======== Buffer and simple answers ========

void* GraphWnd_Delvan::CreateDataBuffer() {
    // A second call returns the existing buffer, so data already loaded is kept. The buffer
    // receives the address of the window's stop flag, which means it must not outlive the window.
    if (!buffer)
        buffer = new CBuffer_Delvan(db, params, &abortRequested, this);
    return buffer;
}

void GraphWnd_Delvan::DeleteDataBuffer() {
    // The borrowed providers are cleared before their owner is deleted, both under the lock, so a
    // reader holding the lock never finds a pointer into a freed buffer.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    providers.clear();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_Delvan::UsesDataCell(CDataCell* cell) const {
    if (!buffer || !cell)
        return false;
    for (CDelvanRecVector* vector : buffer->GetVectors())
        if (vector && vector->GetCell() == cell)
            return true;
    return false;
}

// Gives the highest severity among the cells of all vectors, with -1 meaning that no cell was
// found. The return value only tells whether a buffer exists: true together with -1 is a normal
// result. A null out is accepted.
bool GraphWnd_Delvan::GetMaxSeverity(int* out) {
    if (out)
        *out = -1;
    if (!buffer)
        return false;
    for (CDelvanRecVector* vector : buffer->GetVectors())
        if (CDataCell* cell = vector ? vector->GetCell() : nullptr; cell && out)
            *out = std::max(*out, int(cell->GetSeverityId()));
    return true;
}

CDataCell* GraphWnd_Delvan::GetActiveDataCell() const {
    return buffer && buffer->GetActiveVector() ? buffer->GetActiveVector()->GetCell() : nullptr;
}

bool GraphWnd_Delvan::HasData() const {
    return buffer && buffer->HasRecords();
}

GraphView* GraphWnd_Delvan::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

// The window's own setting wins, then the program's, then 1. With 7 stored and a program value of
// 2 the answer is 2; if the program value is 0 as well, the answer is 1. The stored value is not
// corrected here, so code that needs a valid view must ask this method and not read ViewType
// directly.
int GraphWnd_Delvan::GetViewType() const {
    const GraphView* view = params ? params->ViewParams : nullptr;
    if (view && IsShownView(view->ViewType))
        return view->ViewType;
    const int program = g_UserGlobalSettings.DelvanViewType;
    return IsShownView(program) ? program : 1;
}

int GraphWnd_Delvan::GetLegendPosition() {
    const GraphView* view = GetViewParams();
    if (!view)
        return 1;
    // Positions 1 to 10 are taken from the window's parameters; any other number, such as 0, means
    // the global alignment applies.
    return view->LegendPos >= 1 && view->LegendPos <= 10 ? view->LegendPos : g_UserGlobalSettings.LegendAlign;
}

void GraphWnd_Delvan::SetGridLines(int mode) {
    if (GraphView* view = GetViewParams())
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
    TryRequestUpdate(2);
}

void GraphWnd_Delvan::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path, time;
    if (buffer)
        buffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

int GraphWnd_Delvan::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes.clear();
    // Only view 3 lets the user pick a cursor mode. In the other views the list comes back empty
    // with 0.
    if (GetViewType() != 3)
        return 0;
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

void GraphWnd_Delvan::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items = {{g_strGraphViewType.Delvan, 1, ID_VIEW_DELVAN, kViewImage},
             {g_strGraphViewType.Delvan_Trend, 2, ID_VIEW_DELVAN_TREND, kViewImage},
             {g_strGraphViewType.Trend, 3, ID_VIEW_TREND, kViewImage}};
}

int GraphWnd_Delvan::GetCurrentRecords(std::vector<int>& records) {
    records.clear();
    if (!buffer || !buffer->GetActiveVector())
        return 0;
    for (const RecordIndexEntry& e : buffer->GetActiveVector()->CopyEntries())
        records.push_back(e.Header.Id);
    return 1;
}

// The value is the time of the active record, not the position of the trend cursor. Without a
// record, out becomes 0, which is also a possible number, so callers have to look at the return
// value.
bool GraphWnd_Delvan::GetCursorValue(double* out) const {
    CRecDelvan* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (out)
        *out = record ? record->GetTime() : 0;
    return record != nullptr;
}

bool GraphWnd_Delvan::GetCursorRecordInfo(int* record, double* speed, double* time) {
    CRecDelvan* active = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!active)
        return false;
    if (record)
        *record = active->GetId();
    if (speed)
        *speed = active->GetSpeed();
    if (time)
        *time = active->GetTime();
    return true;
}

int GraphWnd_Delvan::AlignTime() {
    CRecDelvan* record = buffer ? buffer->GetActiveRecord() : nullptr;
    IGraphTabPage* page = GetParentTab();
    if (!record || !page)
        return 0;
    // The other windows of the tab page are moved to this record's time; this window is passed
    // along as the one the request comes from.
    return page->SetCursorValueInOthers(this, record->GetTime());
}

int GraphWnd_Delvan::WriteGraphParams() {
    if (!buffer)
        return 0;
    // An empty buffer counts as success with nothing written. With records, exactly one vector is
    // required, since the parameters are stored in that vector's cell and several vectors would
    // leave the target open.
    if (!buffer->HasRecords())
        return 1;
    if (buffer->GetVectorCount() != 1 || !params || !params->ViewParams)
        return 0;
    CDataCell* cell = buffer->GetVectors().front()->GetCell();
    if (!cell || !cell->GetGraphView())
        return 0;
    params->ViewParams->CopyTo(cell->GetGraphView());
    return cell->SaveGraphView() ? 1 : 0;
}

std::vector<INTrendProvider*> GraphWnd_Delvan::GetTrendProviders() const {
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    return OfKind<INTrendProvider>(providers);
}

// ======== Painters ========

GraphWnd_Delvan::RECT GraphWnd_Delvan::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    // Stops the area from turning upside down in a very low window: with a bar height of 40 and a
    // bottom of 25, top becomes 25 and the area has no height.
    area.top = std::min(area.top, area.bottom);
    return area;
}

template <class Painter> Painter* GraphWnd_Delvan::MakePainter(const RECT& area, int code) {
    auto* painter = new Painter(this, code);
    painter->SetAbortFlag(&abortRequested);
    painter->Create(this, RECT::FromQRect(ClientToWidget(area.ToQRect())), kPaneStyle, 0);
    // The position in this list matters: PlacePainters and PaintTo give area i to painter i, so
    // painters must be created in the order in which their areas are laid out.
    painters.push_back(painter);
    return painter;
}

void GraphWnd_Delvan::CreatePainters() {
    // The old painters are removed even when there is no buffer, so a call without data leaves the
    // window with none.
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    switch (GetViewType()) {
    case 1:
        MakePainter<CGraphDelvan>(area, 1);
        break;
    case 2: {
        std::vector<RECT> areas;
        SplitRectIntoAreas(2, area, areas, 1);
        if (areas.size() != 2)
            break;
        MakePainter<CGraphDelvan>(areas[0], 1);
        MakePainter<CGraphNStatic>(areas[1], kTrendPainter);
        break;
    }
    case 3:
        MakePainter<CGraphNStatic>(area, kTrendPainter);
        break;
    default:
        break;
    }
}

void GraphWnd_Delvan::DestroyPainters() {
    painter_list::DestroyAll(painters, activePainter);
}

void GraphWnd_Delvan::PlacePainters() {
    if (painters.empty())
        return;
    const RECT area = GetPainterArea();
    const int view = GetViewType();
    if (view == 1 || view == 3) {
        if (painters.front())
            painters.front()->setGeometry(ClientToWidget(area.ToQRect()));
        return;
    }
    if (view != 2)
        return;
    std::vector<RECT> areas;
    SplitRectIntoAreas(2, area, areas, 1);
    // After a change of view the painters may still be those of the earlier one. If their number
    // does not match the areas, they stay where they are until CreatePainters makes new ones.
    if (areas.size() != painters.size())
        return;
    for (size_t i = 0; i < painters.size(); ++i)
        if (painters[i])
            painters[i]->setGeometry(ClientToWidget(areas[i].ToQRect()));
}

void GraphWnd_Delvan::FocusFirstPainter() {
    painter_list::FocusFirst(painters);
}

IGraph* GraphWnd_Delvan::GetActivePainter() {
    if (!IsShownView(GetViewType()) || painters.empty() || painters.size() != providers.size())
        return nullptr;
    for (IGraph* painter : painters)
        if (painter)
            return painter;
    return nullptr;
}

void GraphWnd_Delvan::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    // The pending update is waited for before any painter is moved. The bar is then fitted before
    // PlacePainters, because the painters' area starts below the bar's height.
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_Delvan::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
}

int GraphWnd_Delvan::DrawPainters() {
    if (!IsShownView(GetViewType()) || painters.empty())
        return 0;
    int result = 1;
    for (IGraph* painter : painters) {
        if (!painter) {
            // A missing painter makes the result 0 but the remaining ones are still drawn, whereas
            // a painter that fails to draw ends the loop at once.
            result = 0;
            continue;
        }
        if (!painter->DrawContent())
            return 0;
    }
    return result;
}

void GraphWnd_Delvan::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
}

// ======== Update levels ========

int GraphWnd_Delvan::ValidateViewMode() {
    // With no records the stored view itself is overwritten with 1. That is the view in which
    // AssignPainterData can show the no-data text from an empty provider list; views 2 and 3
    // answer 0 there.
    if (buffer && !buffer->HasRecords())
        if (GraphView* view = GetViewParams())
            view->ViewType = 1;
    return 1;
}

int GraphWnd_Delvan::LoadGraphData() {
    // The GUI thread reads the list while this runs on the worker: it is filled aside and
    // swapped in whole.
    std::vector<IDataProvider*> fresh;
    // Without records the list stays empty and still replaces the old one, so no stale providers
    // remain. The method answers 1 even then, because an empty result is not a failure.
    if (buffer && buffer->HasRecords() && IsShownView(GetViewType()))
        buffer->GetProviders(fresh);
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    providers.swap(fresh);
    return buffer ? 1 : 0;
}

int GraphWnd_Delvan::SetUpTrendPainter(CGraphNStatic* painter, const std::vector<INTrendProvider*>& trends,
                                       bool setCursor) {
    // The painter's earlier lines are dropped first, otherwise each update would add the same
    // trends again.
    painter->ClearProviders();
    for (INTrendProvider* one : trends)
        painter->AddProvider(one);
    // The scale becomes the union of the lines' time ranges: 100 to 200 and 150 to 400 give 100 to
    // 400. If a third line has no range yet, 100 to 400 is still set, but auto-fit stays on so
    // that the next call fits again. Once every line has answered, auto-fit goes off and later
    // updates keep the range.
    if (timeScale.IsAutoFit()) {
        bool first = true;
        bool every = true;
        CScale all;
        for (INTrendProvider* one : trends) {
            CScale range;
            if (!TimeRangeOf(one, range)) {
                every = false;
                continue;
            }
            if (first)
                all = range;
            else
                all.Union(range);
            first = false;
        }
        if (!first)
            timeScale.SetRange(all.GetFrom(), all.GetMax());
        if (every)
            timeScale.SetAutoFit(0);
    }
    // The unit scales are rebuilt only while one still asks for fitting or none exists. Switching
    // auto-fit off afterwards keeps them unchanged until something like OnPainterRequest switches
    // it on again.
    if ((unitScales.HasAutoFitValue(1) || !unitScales.GetAt(0)) && !trends.empty()) {
        unitScales.RemoveAll();
        buffer->SetupUnitScales(&unitScales);
        unitScales.SetAutoFitAll(0);
    }
    painter->SetScales(&timeScale, &unitScales, nullptr);
    painter->SetGraphView(GetViewParams());
    painter->SetCursor(&cursor);
    painter->SetAbortFlag(&abortRequested);
    if (abortRequested.load())
        return 0;
    // View 2 offers no cursor modes, so its cursor is switched on here. This must come before
    // PlaceCursorAtRecord, which does nothing while the cursor is off.
    if (setCursor && cursor.GetMode() != 1)
        cursor.SetMode(1);
    PlaceCursorAtRecord();
    return 1;
}

// Each view first checks that painters and providers suit it, and answers 0 if they do not or if a
// stop was requested. The stop flag is read again after binding, since it can be set while this
// runs.
int GraphWnd_Delvan::AssignPainterData() {
    if (!buffer)
        return 0;
    const bool stopped = abortRequested.load() != 0;
    // The painter draws its no-data text only while the buffer holds no records.
    const auto noData = [&](IGraph* painter) {
        const bool none = !buffer->HasRecords();
        if (painter)
            painter->SetNoData(none);
        // Answers 1 only for a buffer that is truly empty and an update that was not stopped. If
        // records exist but the providers are missing, the result is 0 and no text is shown.
        return none && !abortRequested.load() ? 1 : 0;
    };
    switch (GetViewType()) {
    case 1: {
        if (stopped || painters.size() != 1)
            return 0;
        auto* delvan = dynamic_cast<CGraphDelvan*>(painters.front());
        if (providers.empty() || !delvan)
            return noData(painters.front());
        delvan->SetAbortFlag(&abortRequested);
        delvan->SetBottomLine(0);
        delvan->SetProvider(dynamic_cast<IProviderDelvan*>(providers.front()));
        delvan->SetGraphView(GetViewParams());
        return abortRequested.load() ? 0 : 1;
    }
    case 2: {
        if (stopped || painters.size() != 2 || providers.empty())
            return 0;
        const std::vector<IProviderDelvan*> results = OfKind<IProviderDelvan>(providers);
        if (results.size() != 1)
            return 0;
        const std::vector<CGraphDelvan*> boards = PaintersOfKind<CGraphDelvan>(painters);
        if (boards.size() != 1)
            return noData(boards.empty() ? nullptr : boards.front());
        CGraphDelvan* board = boards.front();
        board->SetAbortFlag(&abortRequested);
        board->SetBottomLine(1);
        board->SetProvider(results.front());
        board->SetGraphView(GetViewParams());
        if (abortRequested.load())
            return 0;
        const std::vector<INTrendProvider*> trends = GetTrendProviders();
        if (trends.empty())
            return 0;
        const std::vector<CGraphNStatic*> trendPainters = PaintersOfKind<CGraphNStatic>(painters);
        if (trendPainters.size() != 1)
            return 1;
        return SetUpTrendPainter(trendPainters.front(), trends, true);
    }
    case 3: {
        if (stopped || painters.size() != 1 || providers.size() < 2)
            return 0;
        const std::vector<INTrendProvider*> trends = GetTrendProviders();
        auto* trend = dynamic_cast<CGraphNStatic*>(painters.front());
        // At least two trend lines are needed. Two providers of which only one is a trend pass the
        // size check above but end in noData, which gives 0 because records exist.
        if (trend && trends.size() >= 2)
            return SetUpTrendPainter(trend, trends, false);
        return noData(painters.front());
    }
    default:
        return 1;
    }
}

void GraphWnd_Delvan::PlaceCursorAtRecord() {
    CRecDelvan* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!IsCursorOn(cursor.GetMode()) || !record)
        return;
    const double t = record->GetTime();
    for (INTrendProvider* one : GetTrendProviders()) {
        NTrendPoint point{};
        // The first active line with a point at the record's time decides, and the cursor takes
        // that point's x. If no line has one, the cursor stays where it was.
        if (one->IsActive() && one->FindPointAtTime(t, point)) {
            cursor.SetPosition(point.x, false);
            return;
        }
    }
}

// ======== Legend and overlays ========

int GraphWnd_Delvan::BuildLegend() {
    delete legend;
    legend = nullptr;
    const int view = GetViewType();
    // Held for the whole build so that the worker cannot swap the list between reading its size
    // and its entries.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    if (view == 3 && !providers.empty()) {
        legend = new CMovableLegend(GetViewParams());
        NTrendWindowOps::LegendContent content;
        content.title = QStringLiteral("Legend");
        for (size_t i = 0; i < providers.size(); ++i) {
            auto* trend = dynamic_cast<INTrendProvider*>(providers[i]);
            if (!trend)
                continue;
            QString text;
            trend->GetLegendText(text, this);
            // The provider's position in the list is used twice: it picks the line's colour and
            // becomes the entry's index, which OnLegendItemClicked uses to find the provider
            // again.
            content.entries.push_back({text, colors.GetColor(int(i)), int32_t(i)});
        }
        legend->SetItems(content, this);
    }
    return IsShownView(view) ? 1 : 0;
}

int GraphWnd_Delvan::GetMovablesForPainter(IDataProvider*, std::vector<IMovable*>& list) {
    if (GetViewType() != 3)
        return 0;
    // The legend is built on first request and kept; BuildLegend replaces it when called again.
    // The list receives a borrowed pointer, so the window remains the owner.
    if (!legend)
        BuildLegend();
    if (legend)
        list.push_back(legend);
    return legend ? 1 : 0;
}

std::vector<IMovable*> GraphWnd_Delvan::GetLineMovables() {
    std::vector<IMovable*> list;
    GetMovablesForPainter(nullptr, list);
    return list;
}

intptr_t GraphWnd_Delvan::OnLegendItemClicked(uintptr_t index, intptr_t) {
    INTrendProvider* trend = nullptr;
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        // The list may have been swapped since the legend was built, so the index is checked
        // against both the legend and the current providers.
        if (!legend || index >= uintptr_t(legend->GetEntryCount()) || index >= providers.size())
            return 0;
        trend = dynamic_cast<INTrendProvider*>(providers[index]);
    }
    if (!trend)
        return 0;
    // The lock has been released by now, because it must not be held when an update is requested
    // that may involve the worker.
    trend->MakeActiveSeries();
    TryRequestUpdate(2);
    return 1;
}

intptr_t GraphWnd_Delvan::OnPainterRequest(uintptr_t code, intptr_t) {
    if (code != 1 || !buffer)
        return 0;
    // The running update is finished before the series are invalidated, so that it does not work
    // on them meanwhile. Auto-fit is then switched on so that SetUpTrendPainter rebuilds the unit
    // scales for the new series.
    FinishPendingUpdate();
    buffer->InvalidateSeries();
    unitScales.SetAutoFitAll(1);
    TryRequestUpdate(2);
    return 1;
}

// ======== Cursor and cursor bar ========

bool GraphWnd_Delvan::HasCursor() const {
    return IsCursorOn(cursor.GetMode());
}

void GraphWnd_Delvan::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    // Choosing the mode that is already on switches the cursor off: 1 while the mode is 1 becomes
    // 0.
    if (mode == cursor.GetMode())
        mode = 0;
    // A cursor switched on outside the visible time would not be seen, so in view 3 it moves to
    // the latest time of all lines. Lines ending at 500 and 800 put it at 800. If any line cannot
    // give its range, the position is left alone.
    if (IsCursorOn(mode) && !timeScale.Contains(cursor.GetPosition()) && GetViewType() == 3) {
        CScale all(DBL_MAX, -DBL_MAX);
        bool every = true;
        for (INTrendProvider* one : GetTrendProviders()) {
            CScale range;
            if (TimeRangeOf(one, range))
                all.Union(range);
            else
                every = false;
        }
        if (every && all.GetFrom() < DBL_MAX && all.GetMax() > -DBL_MIN)
            cursor.SetPosition(all.GetMax(), false);
    }
    // The painters are placed again through the callback because their area depends on whether the
    // cursor bar is shown.
    NTrendWindowOps::ApplyCursorMode(this, cursor, mode, [this] { PlacePainters(); });
    NotifyCursorChanged();
}

int GraphWnd_Delvan::UpdateCursorBar() {
    if (!cursorBar || !cursorBar->Exists())
        return 0;
    return cursorBar->UpdateItems();
}

int GraphWnd_Delvan::OnCursorBarEdited(double) {
    if (!IsCursorOn(cursor.GetMode()))
        return 0;
    const int view = GetViewType();
    // The edited number itself is not used: the bar's items are bound to the cursor, so the new
    // value is read from there and passed on as the record position.
    if (view == 2 || view == 3)
        SetCursorValue(cursor.GetPosition());
    NotifyCursorChanged();
    return 1;
}

int GraphWnd_Delvan::FillCursorBar() {
    if (!HasData() || !cursorBar || !cursorBar->Exists())
        return 0;
    // The rebuild flag is used up once, and the old items must go before the HasItems test below,
    // which would otherwise end the method and leave the old entries in place.
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    if (cursorBar->HasItems() || cursor.GetMode() != 1 || GetViewType() != 3)
        return 0;
    // While an update that was cut short loads the lines again, the bar waits for them: it is
    // filled once that update has drawn.
    const std::vector<INTrendProvider*> trends = GetTrendProviders();
    if (trends.empty())
        return 0;
    auto* bar = static_cast<CCursorbar*>(cursorBar.get());
    const QString noUnit;
    const QString dateLabel = g_strCommon.DateTime;
    const QString time = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
    bar->AddDateTimeItem(&cursor, kDateTimeDigits, &time, &dateLabel, &noUnit, 1);
    const QString valueLabel = g_strCommon.Value + QStringLiteral(":");
    for (size_t i = 0; i < trends.size(); ++i) {
        double z = 0, y = 0;
        // A line without a value at the cursor keeps its place in the bar and shows dashes, so the
        // order of the entries still matches the order of the lines.
        const QString text = trends[i]->GetValuesAtCursor(&cursor, z, y)
                                 ? FormatValueText(y, g_UserGlobalSettings.ValPrec)
                                 : QStringLiteral("---");
        QString unit;
        trends[i]->GetUnitText(unit);
        // Only the first line carries the value label. Colours are passed from two lines upwards,
        // as a single line needs no telling apart.
        const QString label = i == 0 ? valueLabel : QString();
        const COLORREF colour = colors.GetColor(int(i));
        bar->AddNTrendValYItem(&cursor, trends[i], kValueDigits, &text, &label, &unit, 1,
                               trends.size() >= 2 ? &colour : nullptr, 0);
    }
    return 1;
}

// ======== Output ========

int GraphWnd_Delvan::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    return NTrendWindowOps::CopyImage(this, IsShownView(GetViewType()));
}

bool GraphWnd_Delvan::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QLatin1Char(' ') + subtitle;
    const QRect whole = rect();
    const RECT client = GetClientRect();
    // The lower limit of 1 keeps the image valid for a window without width or height.
    const int width = std::max(1, whole.width());
    const int height = std::max(1, whole.height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        // The painter lives in its own block because it has to finish before the image is read by
        // StretchBlt below.
        QPainter p(&image);
        Dc memory(p);
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            // The bar's height is converted from client units to image pixels: 30 of 600 client
            // units in an image 900 high gives 45. The result is capped at the image height, so
            // the painters' area never becomes negative.
            top = std::min(cursorBar->GetHeight() * height / std::max(1, client.Height()), height);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        if (IsShownView(GetViewType()) && !painters.empty()) {
            std::vector<RECT> areas;
            SplitRectIntoAreas(int(painters.size()), RECT{0, top, width, height}, areas, 1);
            // If the number of areas differs from the number of painters, the image keeps only its
            // background and the bar.
            if (areas.size() == painters.size())
                for (size_t i = 0; i < painters.size(); ++i)
                    if (painters[i])
                        painters[i]->RenderToDC(&memory, &areas[i]);
        }
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    TryRequestUpdate(4);
    return true;
}
