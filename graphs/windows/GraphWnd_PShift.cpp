#include "graphs/windows/GraphWnd_PShift.h"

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
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>

using k220::PhysicalUnit;
using platform::ui::Dc;

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The widths of the cursor bar's read-outs, in "0" characters.
constexpr int kDateTimeDigits = 21;
constexpr int kValueDigits = 9;
// The coherence axis always ends above 1 so that lines at 1 stay clear of the frame.
constexpr double kCoherenceTop = 1.75;

bool IsCursorOn(int mode) {
    return mode >= 1 && mode <= 10;
}

// The union of the answered ranges, starting from 0 .. 1 and replaced by the first answer;
// false when no series answers.
template <class Get> bool UniteRanges(const std::vector<INTrendProvider*>& list, CScale& out, Get get) {
    out.SetRange(0, 1);
    bool any = false;
    for (INTrendProvider* one : list) {
        CScale range;
        if (!one || !get(one, range))
            continue;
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

PhysicalUnit UnitOf(INTrendProvider* series) {
    PhysicalUnit unit{};
    if (series)
        series->GetUnit(unit);
    return unit;
}

// Stores the range for the unit of the list's first series while that unit's flag is set.
void FitUnitScale(const std::vector<INTrendProvider*>& list, CNUnitScales& scales,
                  bool (*range)(const std::vector<INTrendProvider*>&, CScale&)) {
    if (list.empty() || !list.front())
        return;
    const PhysicalUnit unit = UnitOf(list.front());
    if (!scales.GetAutoFitForUnit(unit))
        return;
    CScale fitted;
    if (!range(list, fitted))
        return;
    fitted.SetAutoFit(0);
    scales.SetScaleForUnit(unit, fitted, false);
    scales.SetAutoFitForUnit(unit, 0);
}

bool PhaseRange(const std::vector<INTrendProvider*>& list, CScale& out) {
    return UniteYRanges(list, out);
}

bool RatioRange(const std::vector<INTrendProvider*>& list, CScale& out) {
    if (!UniteYRanges(list, out))
        return false;
    out.SetRangeWithMargin(std::min(0.0, out.from), DBL_MAX);
    return true;
}

bool CoherenceRange(const std::vector<INTrendProvider*>& list, CScale& out) {
    if (!UniteYRanges(list, out))
        return false;
    out.SetRange(0, kCoherenceTop);
    return true;
}

template <class T> T* At(const std::vector<T*>& list, size_t i) {
    return i < list.size() ? list[i] : nullptr;
}

} // namespace

GraphWnd_PShift::GraphWnd_PShift(GraphParams* graphParams, I_Db* database)
    : IGraphWnd(graphParams, database) {
    if (!graphParams || !database)
        return;
    cursor.SetOwner(this);
    clickPoint = POINT{0, 0};
    hitOverlay = nullptr;
    activePainter = nullptr;
    timeScale.SetRange(0, 1);
    timeScale.SetAutoFit(1);
}

GraphWnd_PShift::~GraphWnd_PShift() {
    ClearSeriesLists();
    painters.clear();
    phaseScales.RemoveAll();
    ratioScales.RemoveAll();
    coherenceScales.RemoveAll();
}

void GraphWnd_PShift::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

// ======== Buffer and simple answers ========

void* GraphWnd_PShift::CreateDataBuffer() {
    if (!buffer)
        buffer = new CBufferNTrendCells(db, params, &abortRequested, 1);
    return buffer;
}

void GraphWnd_PShift::DeleteDataBuffer() {
    ClearSeriesLists();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_PShift::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ContainsCell(cell);
}

bool GraphWnd_PShift::GetMaxSeverity(int*) {
    return false;
}

CDataCell* GraphWnd_PShift::GetActiveDataCell() const {
    CINTrendGen_StaticDC* generator = buffer ? buffer->GetGenerator() : nullptr;
    return generator ? generator->GetCell() : nullptr;
}

bool GraphWnd_PShift::HasData() const {
    return buffer && buffer->HasViewData();
}

GraphView* GraphWnd_PShift::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

int GraphWnd_PShift::GetDefaultViewType() {
    const int program = g_UserGlobalSettings.PShiftViewType;
    return program == 1 || program == 2 ? program : 1;
}

int GraphWnd_PShift::GetViewType() const {
    const GraphView* view = params ? params->ViewParams : nullptr;
    if (view && (view->ViewType == 1 || view->ViewType == 2))
        return view->ViewType;
    return GetDefaultViewType();
}

bool GraphWnd_PShift::CanUseRecordCommands() const {
    return GetViewType() == 1;
}

bool GraphWnd_PShift::GetShowMarks() const {
    return buffer && buffer->GetDisplayMode() == 1;
}

void GraphWnd_PShift::SetGridLines(int mode) {
    if (buffer)
        buffer->SetGridMode(mode);
    TryRequestUpdate(4);
}

void GraphWnd_PShift::GetCaptionTexts(QString* title, QString* subtitle) {
    QString first, second;
    if (buffer)
        buffer->GetCaption(first, second);
    if (title)
        *title = first;
    if (subtitle)
        *subtitle = second;
}

int GraphWnd_PShift::WriteGraphParams() {
    if (!buffer)
        return 0;
    if (!HasData())
        return 1;
    return buffer->GetCount() == 1 && buffer->SaveViewToCell() ? 1 : 0;
}

int GraphWnd_PShift::CheckForNewData(int flag) {
    if (!buffer || !buffer->HasCellsChanged())
        return 0;
    ReloadData(flag, 1);
    return 1;
}

int GraphWnd_PShift::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

void GraphWnd_PShift::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items.clear();
    if (buffer)
        items.push_back({g_strGraphViewType.PhsDiffAmplFracCoher, 1, ID_VIEW_PHASE_SHIFT, 29});
}

INTrendProvider* GraphWnd_PShift::GetActiveSeries() const {
    INTrendProvider* active = buffer ? buffer->GetGeneratorData() : nullptr;
    return active && active->IsActiveSeries() ? active : nullptr;
}

int GraphWnd_PShift::GetTrendValues(std::vector<double>& values) {
    INTrendProvider* active = GetActiveSeries();
    std::vector<NTrendPoint> points;
    if (!active || !active->GetPointData(points, false, nullptr))
        return 0;
    for (const NTrendPoint& point : points)
        values.push_back(point.z);
    return 1;
}

void GraphWnd_PShift::SetShowMarks(bool show) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    const bool was = GetShowMarks();
    buffer->SetDisplayMode(show ? 1 : 0);
    if (was == show)
        return;
    for (int i = 0; i < buffer->GetCount(); ++i)
        if (CINTrendGen_StaticDC* generator = buffer->GetGeneratorAt(i))
            generator->BuildLabels();
    TryRequestUpdate(2);
}

int GraphWnd_PShift::PainterShowsActiveSeries(IGraph* painter) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    INTrendProvider* active = GetActiveSeries();
    if (!trend || !IsInteractiveView() || !active || buffer->GetCount() > 1)
        return 0;
    return painter_list::Holds(trend, active) ? 1 : 0;
}

int GraphWnd_PShift::ActivatePainterSeries(IGraph* painter) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    if (!trend || !IsInteractiveView() || !GetActiveSeries() || buffer->GetCount() > 1)
        return 0;
    if (INTrendProvider* first = trend->GetProviderAt(0))
        first->MakeActiveSeries();
    return 0;
}

// ======== Overlays ========

bool GraphWnd_PShift::GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    if (!buffer)
        return false;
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

GraphWnd_PShift::RECT GraphWnd_PShift::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    area.top = std::min(area.top, area.bottom);
    return area;
}

void GraphWnd_PShift::CreatePainters() {
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    std::vector<RECT> areas;
    if (GetViewType() == 1) {
        SplitRectIntoAreas(3, area, areas, 1);
        if (areas.size() != 3)
            return;
    } else {
        areas.push_back(area);
    }
    for (const RECT& rect : areas) {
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
    for (CGraphNStatic* painter : painters) {
        if (!painter)
            continue;
        for (int i = 0; i < painter->GetProviderCount(); ++i)
            if (INTrendProvider* one = painter->GetProviderAt(i); one && one->IsActiveSeries())
                return painter;
    }
    return nullptr;
}

void GraphWnd_PShift::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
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
    for (CGraphNStatic* other : painters) {
        if (!other || other == painter)
            continue;
        if (!other->rect().contains(other->mapFromGlobal(QPoint(point.x, point.y))))
            continue;
        other->ZoomByWheel(flags, delta, point);
        other->setFocus();
    }
    return 0;
}

// ======== Views and reloading ========

int GraphWnd_PShift::ValidateViewMode() {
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

void GraphWnd_PShift::SetDisplayMode(int view) {
    if (!buffer || view == GetViewType())
        return;
    WaitForPendingUpdate();
    if (GraphView* shown = GetViewParams())
        shown->ViewType = view == 1 || view == 2 ? view : GetDefaultViewType();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (!PrepareCursorBarForMode(this, cursorBar, cursor.GetMode()))
        return;
    CreatePainters();
    TryRequestUpdate(2);
    FocusFirstPainter();
}

int GraphWnd_PShift::ReloadData(int reload, int fit) {
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    // The series are built for one x-axis kind and from the values read once: a new kind or new
    // values need the generators made again.
    if (buffer && reload) {
        ClearSeriesLists();
        buffer->Reload();
    }
    CreatePainters();
    if (fit) {
        for (CNUnitScales* scales : {&phaseScales, &ratioScales, &coherenceScales})
            scales->SetAutoFitAll(1);
        timeScale.SetAutoFit(1);
    }
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

void GraphWnd_PShift::AutoScale() {
    if (GetViewType() != 1)
        return;
    for (CNUnitScales* scales : {&phaseScales, &ratioScales, &coherenceScales})
        scales->SetAutoFitAll(1);
    timeScale.SetAutoFit(1);
    TryRequestUpdate(3);
}

// ======== Update levels ========

void GraphWnd_PShift::ClearSeriesLists() {
    phaseSeries.clear();
    ratioSeries.clear();
    coherenceSeries.clear();
}

int GraphWnd_PShift::LoadGraphData() {
    if (!buffer)
        return 0;
    PostClearCursorBar();
    if (!buffer->HasViewData())
        return 1;
    ClearSeriesLists();
    if (GetViewType() != 1)
        return 0;
    buffer->CollectPhaseProviders(phaseSeries);
    buffer->CollectAmplitudeProviders(ratioSeries, -1);
    buffer->CollectCoherenceProviders(coherenceSeries);
    using NTrendWindowOps::AnySeriesActive;
    if (!AnySeriesActive(phaseSeries) && !AnySeriesActive(ratioSeries) && !AnySeriesActive(coherenceSeries)) {
        if (!phaseSeries.empty() && phaseSeries.front())
            phaseSeries.front()->MakeActiveSeries();
        else if (!coherenceSeries.empty() && coherenceSeries.front())
            coherenceSeries.front()->MakeActiveSeries();
    }
    return 1;
}

bool GraphWnd_PShift::GetTimeDataRange(CScale& range) const {
    std::vector<INTrendProvider*> all = phaseSeries;
    all.insert(all.end(), ratioSeries.begin(), ratioSeries.end());
    all.insert(all.end(), coherenceSeries.begin(), coherenceSeries.end());
    return UniteRanges(all, range, [](INTrendProvider* one, CScale& r) { return one->GetXRange(r); });
}

bool GraphWnd_PShift::GetPhaseDataRange(CScale& range) const {
    return PhaseRange(phaseSeries, range);
}

bool GraphWnd_PShift::GetRatioDataRange(CScale& range) const {
    return RatioRange(ratioSeries, range);
}

bool GraphWnd_PShift::GetCoherenceDataRange(CScale& range) const {
    return CoherenceRange(coherenceSeries, range);
}

void GraphWnd_PShift::FitScales() {
    if (timeScale.IsAutoFit()) {
        CScale range;
        if (GetTimeDataRange(range)) {
            timeScale.SetRange(range.from, range.to);
            timeScale.SetAutoFit(0);
        } else {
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
    if (noData)
        return 1;
    FitScales();
    GraphView* graphView = GetViewParams();
    // Every painter takes the view (its axes, grid and labels follow it) and the cursor: the
    // bar reads all three trends at the cursor.
    const auto bind = [&](CGraphNStatic* painter, const std::vector<INTrendProvider*>& list,
                          CNUnitScales* scales) {
        painter->ClearProviders();
        for (INTrendProvider* one : list)
            if (one)
                painter->AddProvider(one);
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

bool GraphWnd_PShift::HasCursor() const {
    return IsCursorOn(cursor.GetMode());
}

void GraphWnd_PShift::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    if (mode == cursor.GetMode())
        mode = 0;
    if (IsCursorOn(mode) && !timeScale.Contains(cursor.GetPosition()) && GetViewType() == 1)
        cursor.SetPosition(timeScale.to, false);
    ApplyCursorMode(mode);
    NotifyCursorChanged();
}

bool GraphWnd_PShift::ApplyCursorMode(int mode) {
    if (!HasData())
        return false;
    FinishPendingUpdate();
    const int old = cursor.GetMode();
    const bool relayout = old == 0 || mode == 0;
    cursor.SetMode(mode);
    if (!PrepareCursorBarForMode(this, cursorBar, mode))
        return false;
    if (relayout)
        PlacePainters();
    FillCursorBar();
    TryRequestUpdate(relayout ? 4 : 5);
    return true;
}

void GraphWnd_PShift::SetCursorValue(double x) {
    if (!buffer)
        return;
    if (GetViewType() != 1) {
        TryRequestUpdate(5);
        return;
    }
    if (!HasCursor()) {
        cursor.SetPosition(x, false);
        ApplyCursorMode(1);
        return;
    }
    INTrendGen* generator = buffer->GetGenerator();
    CScale range;
    if (!generator || !generator->GetXRange(range))
        return;
    range.Clamp(&x);
    cursor.SetPosition(x, true);
    TryRequestUpdate(5);
}

bool GraphWnd_PShift::GetCursorValue(double* out) const {
    if (out)
        *out = 0;
    if (!buffer)
        return false;
    switch (cursor.GetMode()) {
    case 0:
        if (out)
            *out = timeScale.to;
        return true;
    case 1:
        if (out)
            *out = cursor.GetPosition();
        return true;
    default:
        return false;
    }
}

int GraphWnd_PShift::AlignTime() {
    IGraphTabPage* page = GetParentTab();
    if (cursor.GetMode() == 0 || !page)
        return 0;
    return page->SetCursorValueInOthers(this, cursor.GetPosition());
}

int GraphWnd_PShift::UpdateCursorBar() {
    if (!cursorBar || !cursorBar->Exists())
        return 0;
    return cursorBar->UpdateItems();
}

int GraphWnd_PShift::OnCursorBarEdited(double) {
    if (cursor.GetMode() == 0)
        return 0;
    NotifyCursorChanged();
    return 1;
}

bool GraphWnd_PShift::SnapCursor() {
    if (!HasCursor())
        return false;
    for (const std::vector<INTrendProvider*>* list : {&phaseSeries, &ratioSeries, &coherenceSeries})
        for (INTrendProvider* one : *list) {
            if (!one || !one->IsActiveSeries())
                continue;
            double z = 0, y = -1.0, found = 0;
            if (!one->GetNearestValues(cursor.GetPosition(), z, y, found))
                return false;
            cursor.SetPosition(found, false);
            return true;
        }
    return false;
}

int GraphWnd_PShift::FillCursorBar() {
    if (!HasData() || buffer->GetCount() < 1 || !cursorBar || !cursorBar->Exists())
        return 0;
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    if (cursorBar->HasItems() || cursor.GetMode() != 1 || GetViewType() != 1)
        return 0;
    INTrendGen* current = buffer->GetGenerator();
    size_t i = 0;
    while (i < ratioSeries.size() &&
           !(ratioSeries[i] && current && ratioSeries[i]->GetGenerator() == current))
        ++i;
    if (i >= ratioSeries.size())
        return 0;
    auto* bar = static_cast<CCursorbar*>(cursorBar.get());
    const COLORREF colour = colors.GetColor(int(i));
    const COLORREF* mark = buffer->GetCount() >= 2 ? &colour : nullptr;
    const QString noUnit;
    const QString time = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
    bar->AddDateTimeItem(&cursor, kDateTimeDigits, &time, &g_strCommon.DateTime, &noUnit, 0);
    // One value item; false when the series has no value at the cursor (the list ends there).
    const auto value = [&](INTrendProvider* series, const QString& name) {
        double z = 0, y = 0;
        if (!series || !series->GetValuesAtCursor(&cursor, z, y))
            return false;
        const QString text = FormatValueText(y, g_UserGlobalSettings.ValPrec);
        const QString label = name + QStringLiteral(":");
        QString unit;
        series->GetUnitText(unit);
        bar->AddNTrendValYItem(&cursor, series, kValueDigits, &text, &label, &unit, 1, mark, 0);
        return true;
    };
    if (value(At(phaseSeries, i), g_strCommon.PhaseDiff) && value(At(ratioSeries, i), g_strCommon.AmplFrac))
        value(At(coherenceSeries, i), g_strCommon.CoherShort);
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
    QString title, subtitle;
    GetCaptionTexts(&title, &subtitle);
    caption = subtitle.isEmpty() ? title : title + QStringLiteral("    ") + subtitle;
    const int width = std::max(1, this->width());
    const int height = std::max(1, this->height());
    const int clientHeight = std::max(1, GetClientRect().Height());
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    {
        QPainter p(&image);
        Dc memory(p);
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            top = std::min(int(double(cursorBar->GetHeight()) * height / clientHeight), height);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        const RECT rest{0, top, width, height};
        std::vector<RECT> areas;
        SplitRectIntoAreas(int(painters.size()), rest, areas, 1);
        if (areas.size() == painters.size())
            for (size_t i = 0; i < painters.size(); ++i)
                if (painters[i])
                    painters[i]->RenderToDC(&memory, &areas[i]);
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    TryRequestUpdate(4);
    return true;
}
