// The Smax window's views, painters, update levels, scale rules, cursor and cursor bar.
#include "graphs/windows/GraphWnd_SMAX.h"

#include "controls/GraphHost.h"
#include "controls/GraphStyleSet.h"
#include "core/DateTimeText.h"
#include "core/NiceNumbers.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/base/PainterList.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>

using k220::PhysicalUnit;
using platform::ui::Dc;

namespace {

// The painters' creation style: WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The widths of the cursor bar's read-outs, in "0" characters.
constexpr int kDateTimeDigits = 21;
constexpr int kValueDigits = 9;

bool IsCursorOn(int mode) {
    return mode >= 1 && mode <= 10;
}

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

QString Labelled(const QString& text) {
    return text + QStringLiteral(":");
}

template <class T> T* At(const std::vector<T*>& list, size_t i) {
    return i < list.size() ? list[i] : nullptr;
}

// The largest nice value not above x; a nice value is kept (the landed floor is strict).
double FloorToNiceStep(double x) {
    double below = 0, next = 0;
    FloorToStandardNiceStep(x, below);
    CeilToStandardNiceStep(below, next);
    return next <= x * (1 + 1e-12) ? next : below;
}

// Spans below this count as none: both polar axes are then built from their lower bounds.
constexpr double kEmptySpan = 100 * DBL_MIN;

} // namespace

GraphWnd_SMAX::GraphWnd_SMAX(GraphParams* params, I_Db* db) : IGraphWnd(params, db) {
    if (!params || !db)
        return;
    for (CScale* scale : {&timeScale, &speedAxisScale, &polarXScale, &polarYScale}) {
        scale->SetRange(0, 1);
        scale->SetAutoFit(1);
    }
    cursor.SetOwner(this);
}

GraphWnd_SMAX::~GraphWnd_SMAX() {
    delete trendLegend;
    trendLegend = nullptr;
    ClearSeriesLists();
}

int GraphWnd_SMAX::OnCreate() {
    const int result = IGraphWnd::OnCreate();
    cursor.SetOwner(this);
    return result;
}

void GraphWnd_SMAX::paintEvent(QPaintEvent*) {
    PaintBackgroundAndFrame();
}

// ======== Buffer and simple answers ========

void* GraphWnd_SMAX::CreateDataBuffer() {
    if (!buffer)
        buffer = new CBufferNTrendCells(db, params, &abortRequested, 1);
    return buffer;
}

void GraphWnd_SMAX::DeleteDataBuffer() {
    ClearSeriesLists();
    delete buffer;
    buffer = nullptr;
}

bool GraphWnd_SMAX::UsesDataCell(CDataCell* cell) const {
    return buffer && buffer->ContainsCell(cell);
}

CDataCell* GraphWnd_SMAX::GetActiveDataCell() const {
    return buffer ? buffer->GetCurrentCell() : nullptr;
}

bool GraphWnd_SMAX::HasData() const {
    return buffer && buffer->HasViewData();
}

GraphView* GraphWnd_SMAX::GetViewParams() {
    return params ? params->ViewParams : nullptr;
}

int GraphWnd_SMAX::GetDefaultViewType() {
    const int program = g_UserGlobalSettings.SMAXViewType;
    return program >= 1 && program <= 6 ? program : 5;
}

int GraphWnd_SMAX::GetViewType() const {
    const GraphView* view = buffer ? buffer->GetView() : (params ? params->ViewParams : nullptr);
    if (view && view->ViewType >= 1 && view->ViewType <= 6)
        return view->ViewType;
    return GetDefaultViewType();
}

bool GraphWnd_SMAX::CanUseRecordCommands() const {
    const int view = GetViewType();
    return buffer && view >= 1 && view <= 6;
}

bool GraphWnd_SMAX::GetShowMarks() const {
    return buffer && buffer->GetDisplayMode() == 1;
}

int GraphWnd_SMAX::GetLegendPosition() {
    return buffer ? buffer->GetLegendPosition() : 0;
}

void GraphWnd_SMAX::SetGridLines(int mode) {
    if (buffer)
        buffer->SetGridMode(mode);
    TryRequestUpdate(4);
}

void GraphWnd_SMAX::GetCaptionTexts(QString* title, QString* subtitle) {
    QString first, second;
    if (buffer)
        buffer->GetCaption(first, second);
    if (title)
        *title = first;
    if (subtitle)
        *subtitle = second;
}

int GraphWnd_SMAX::WriteGraphParams() {
    if (!buffer)
        return 0;
    if (!buffer->HasViewData())
        return 1;
    return buffer->SaveViewToCell() ? 1 : 0;
}

int GraphWnd_SMAX::GetCursorModes(std::vector<GraphCursorMode>& modes) {
    modes = {{0, g_strCursors.None}, {1, g_strCursors.Simple}};
    return 1;
}

void GraphWnd_SMAX::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    if (!buffer)
        return;
    items = {{g_strGraphViewType.AmpPhsSpd_Time, 1, ID_VIEW_AMP_PHASE_SPEED_TIME, 0},
             {g_strGraphViewType.AmpPhs_Time, 2, ID_VIEW_AMP_PHASE_TIME, 0},
             {g_strGraphViewType.AmpPhs_Speed, 3, ID_VIEW_AMP_PHASE_SPEED, 0},
             {g_strGraphViewType.Amp_Speed, 4, ID_VIEW_AMP_SPEED, 0},
             {g_strGraphViewType.Amplitude, 5, ID_VIEW_AMPLITUDE, 0},
             {g_strGraphViewType.Polar, 6, ID_VIEW_POLAR, 0}};
}

int GraphWnd_SMAX::GetTrendValues(std::vector<double>& values) {
    INTrendProvider* active = buffer ? buffer->GetGeneratorData() : nullptr;
    std::vector<NTrendPoint> points;
    if (!active || !active->GetPointData(points, false, nullptr))
        return 0;
    for (const NTrendPoint& point : points)
        values.push_back(point.GetX());
    return 1;
}

void GraphWnd_SMAX::SetShowMarks(bool show) {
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

// ======== Series ========

void GraphWnd_SMAX::ClearSeriesLists() {
    for (auto* list : {&amplitudeSeries, &phaseSeries, &speedSeries, &amplitudeBySpeed, &phaseBySpeed})
        list->clear();
    polarSeries.clear();
}

INTrendProvider* GraphWnd_SMAX::FirstOfCurrentCell(const std::vector<INTrendProvider*>& list) const {
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    for (INTrendProvider* one : list)
        if (one && current && one->GetGenerator() == current)
            return one;
    return nullptr;
}

INTrendProvider* GraphWnd_SMAX::LastOfCurrentCell(const std::vector<INTrendProvider*>& list) const {
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    INTrendProvider* last = nullptr;
    for (INTrendProvider* one : list)
        if (one && current && one->GetGenerator() == current)
            last = one;
    return last;
}

INTrendProvider* GraphWnd_SMAX::GetActiveSeries() const {
    if (!buffer)
        return nullptr;
    INTrendProvider* active = buffer->GetGeneratorData();
    return active && active->IsActiveSeries() ? active : nullptr;
}

IProviderPolar* GraphWnd_SMAX::LastPolarOfCurrentCell() const {
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    IProviderPolar* last = nullptr;
    for (IProviderPolar* one : polarSeries) {
        auto* combined = dynamic_cast<CNTrendProvider_Combined*>(one);
        if (combined && current && combined->GetGenerator() == current)
            last = one;
    }
    return last;
}

IProviderPolar* GraphWnd_SMAX::GetActivePolarSeries() const {
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    for (IProviderPolar* one : polarSeries) {
        auto* combined = dynamic_cast<CNTrendProvider_Combined*>(one);
        if (combined && current && combined->GetGenerator() == current)
            return one;
    }
    return nullptr;
}

// Both need an interactive view, which this window is not.
int GraphWnd_SMAX::PainterShowsActiveSeries(IGraph*) {
    return 0;
}

int GraphWnd_SMAX::ActivatePainterSeries(IGraph*) {
    return 0;
}

// ======== Painters ========

GraphWnd_SMAX::RECT GraphWnd_SMAX::GetPainterArea() const {
    RECT area = GetClientRect();
    area.top += cursorBar && cursorBar->Exists() ? cursorBar->GetHeight() : 0;
    area.top = std::min(area.top, area.bottom);
    return area;
}

CGraphNStatic* GraphWnd_SMAX::MakeTrendPainter(const RECT& area, int kind) {
    auto* painter = new CGraphNStatic(this, kind);
    painter->SetAbortFlag(&abortRequested);
    painter->Create(this, RECT::FromQRect(ClientToWidget(area.ToQRect())), kPaneStyle, 0);
    painters.push_back(painter);
    return painter;
}

void GraphWnd_SMAX::CreatePainters() {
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
        MakeTrendPainter(area, kAmplitudePainter);
        break;
    case 6: {
        auto* painter = new CGraphPolar(this, kPolarPainter);
        painter->SetAbortFlag(&abortRequested);
        painter->Create(this, RECT::FromQRect(ClientToWidget(area.ToQRect())), kPaneStyle, 0);
        polarPainters.push_back(painter);
        break;
    }
    default:
        break;
    }
}

void GraphWnd_SMAX::DestroyPainters() {
    painter_list::DestroyAll(painters, activePainter);
    painter_list::DestroyAll(polarPainters, activePainter);
}

void GraphWnd_SMAX::PlacePainters() {
    const RECT area = GetPainterArea();
    const bool polar = GetViewType() == 6;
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

void GraphWnd_SMAX::FocusFirstPainter() {
    painter_list::FocusFirst(painters);
}

IGraph* GraphWnd_SMAX::GetActivePainter() {
    return painter_list::FindHolder(painters, GetActiveSeries());
}

void GraphWnd_SMAX::OnSize(int type, int cx, int cy) {
    IGraphWnd::OnSize(type, cx, cy);
    if (!buffer)
        return;
    WaitForPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->FitToParentWidth();
    PlacePainters();
    TryRequestUpdate(4);
}

void GraphWnd_SMAX::RefreshPainters(bool now) {
    painter_list::RefreshAll(painters, now);
    painter_list::RefreshAll(polarPainters, now);
}

int GraphWnd_SMAX::DrawPainters() {
    const int trends = painters.empty() ? 1 : painter_list::DrawAll(painters);
    const int polars = polarPainters.empty() ? 1 : painter_list::DrawAll(polarPainters);
    return !painters.empty() || !polarPainters.empty() ? trends && polars : 0;
}

void GraphWnd_SMAX::DrawPainterOverlays() {
    painter_list::RedrawAllOverlays(painters);
    painter_list::RedrawAllOverlays(polarPainters);
}

int GraphWnd_SMAX::OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) {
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

int GraphWnd_SMAX::ValidateViewMode() {
    if (buffer && !buffer->HasViewData())
        if (GraphView* view = buffer->GetView())
            view->ViewType = 4;
    return 1;
}

int GraphWnd_SMAX::LoadGraphData() {
    if (!buffer)
        return 0;
    PostClearCursorBar();
    if (!buffer->HasViewData())
        return 1;
    ClearSeriesLists();
    // The first entry of the first list that has one becomes active when no list has an
    // active series.
    const auto activateFirst = [](std::initializer_list<std::vector<INTrendProvider*>*> lists) {
        for (auto* list : lists)
            if (NTrendWindowOps::AnySeriesActive(*list))
                return;
        for (auto* list : lists)
            if (!list->empty() && list->front()) {
                list->front()->MakeActiveSeries();
                return;
            }
    };
    switch (GetViewType()) {
    case 1:
    case 2:
        buffer->CollectAmplitudeProviders(amplitudeSeries, -1);
        buffer->CollectPhaseProviders(phaseSeries);
        buffer->CollectSpeedProviders(speedSeries);
        activateFirst({&amplitudeSeries, &phaseSeries, &speedSeries});
        return 1;
    case 3:
        buffer->CollectSpeedAmplitudeProviders(amplitudeBySpeed);
        buffer->CollectSpeedPhaseProviders(phaseBySpeed);
        activateFirst({&amplitudeBySpeed, &phaseBySpeed});
        return 1;
    case 4:
        buffer->CollectSpeedAmplitudeProviders(amplitudeBySpeed);
        activateFirst({&amplitudeBySpeed});
        return 1;
    case 5:
        buffer->CollectAmplitudeProviders(amplitudeSeries, -1);
        activateFirst({&amplitudeSeries});
        return 1;
    case 6: {
        buffer->CollectPolarProviders(polarSeries);
        buffer->CollectSpeedProviders(speedSeries);
        bool any = false;
        for (IProviderPolar* one : polarSeries)
            if (auto* series = dynamic_cast<INTrendProvider*>(one); series && series->IsActiveSeries())
                any = true;
        if (!any && !polarSeries.empty())
            if (auto* first = dynamic_cast<INTrendProvider*>(polarSeries.front()))
                first->MakeActiveSeries();
        return 1;
    }
    default:
        return 0;
    }
}

NTrendWindowOps::ScaleContext GraphWnd_SMAX::GetScaleContext() {
    NTrendWindowOps::ScaleContext context;
    context.buffer = buffer;
    // Amplitude alone over time takes the rules of the trend views over time.
    context.view = GetViewType() == 5 ? 1 : GetViewType();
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

// Each axis is widened so that 0 is its centre; both then take the larger span. With no span
// on either axis each is made symmetric from its lower bound and widened to a nice span.
int GraphWnd_SMAX::FitPolarScales(IProviderPolar* series, CScale& x, CScale& y) {
    if (!series)
        return 0;
    series->GetXRange(x);
    series->GetYRange(y);
    x.ExtendToCenterOn(0);
    y.ExtendToCenterOn(0);
    if (std::fabs(x.GetSpan()) < kEmptySpan && std::fabs(y.GetSpan()) < kEmptySpan) {
        for (CScale* axis : {&x, &y}) {
            const double l = std::fabs(axis->from);
            if (l == 0)
                axis->SetRange(-1, 1);
            else
                axis->SetRange(-l, l);
            axis->SetSpanKeepCenter(FloorToNiceStep(1.21 * axis->GetSpan()));
        }
    }
    const double sx = std::fabs(x.GetSpan());
    const double sy = std::fabs(y.GetSpan());
    if (sx < sy)
        x.SetSpanKeepCenter(sy);
    else if (sy < sx)
        y.SetSpanKeepCenter(sx);
    return 1;
}

int GraphWnd_SMAX::AssignPainterData() {
    using namespace NTrendWindowOps;
    if (!buffer)
        return 0;
    const int view = GetViewType();
    static constexpr size_t kTrendCounts[7] = {0, 3, 2, 2, 1, 1, 0};
    if (view < 1 || view > 6)
        return 0;
    if (view == 6 ? (polarPainters.size() != 1 || !polarPainters.front() || !painters.empty())
                  : (painters.size() != kTrendCounts[view] || !polarPainters.empty()))
        return 0;
    for (CGraphNStatic* painter : painters)
        if (!painter)
            return 0;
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
    if (noData)
        return 1;
    GraphView* graphView = GetViewParams();
    const ScaleContext context = GetScaleContext();
    const auto bind = [&](CGraphNStatic* painter, const std::vector<INTrendProvider*>& list, CScale* x,
                          CNUnitScales* scales, CScale* z) {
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
        if (timeScale.IsAutoFit())
            GetTimeRange(timeScale);
        FitAmplitudeUnitScale(context);
        if (view != 5)
            FitPhaseUnitScale(context);
        if (view == 1)
            FitSpeedUnitScale();
        bind(painters[0], amplitudeSeries, &timeScale, &amplitudeScales, nullptr);
        if (view != 5)
            bind(painters[1], phaseSeries, &timeScale, &phaseScales, nullptr);
        if (view == 1)
            bind(painters[2], speedSeries, &timeScale, &speedScales, nullptr);
        return 1;
    case 3:
    case 4: {
        CScale amplitude = CScale(DBL_MAX, -DBL_MAX);
        if (FitSeriesValueRange(amplitudeBySpeed, amplitude) && amplitude.from <= amplitude.to)
            // Over speed and phase the lower bound is kept; over speed alone it is widened too.
            amplitude.SetRangeWithMargin(amplitude.from > 0 ? 0.0
                                         : view == 3        ? amplitude.from
                                                            : -DBL_MAX,
                                         DBL_MAX);
        else
            amplitude.SetRange(0, 1);
        StoreUnitScale(buffer, &amplitudeBySpeed, &amplitudeScales, amplitude);
        if (view == 3) {
            CScale phase(0, 1);
            if (FitPhaseScale(buffer->GetPhaseType(), phaseBySpeed, phase))
                StoreUnitScale(buffer, &phaseBySpeed, &phaseScales, phase);
        }
        FitSpeedAxisIfAuto(context);
        auto* active = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(amplitudeBySpeed));
        if (!active)
            return 0;
        if (timeScale.IsAutoFit() && active->GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        if (view == 4) {
            bind(painters[0], amplitudeBySpeed, &speedAxisScale, &amplitudeScales, &timeScale);
            return 1;
        }
        if (amplitudeBySpeed.size() != phaseBySpeed.size())
            return 0;
        bind(painters[0], amplitudeBySpeed, &speedAxisScale, &amplitudeScales, &timeScale);
        bind(painters[1], phaseBySpeed, &speedAxisScale, &phaseScales, &timeScale);
        return 1;
    }
    case 6: {
        IProviderPolar* active = GetActivePolarSeries();
        if (!active)
            return 1;
        if (polarXScale.IsAutoFit() || polarYScale.IsAutoFit() || timeScale.IsAutoFit()) {
            FitPolarScales(active, polarXScale, polarYScale);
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
        return abortRequested.load() ? 0 : 1;
    }
    default:
        return 0;
    }
}

int GraphWnd_SMAX::GetTimeRange(CScale& scale) {
    const int view = GetViewType();
    if (view == 6)
        return 0;
    const std::vector<INTrendProvider*>& list = view == 3 || view == 4 ? amplitudeBySpeed : amplitudeSeries;
    CScale range(DBL_MAX, -DBL_MAX);
    bool any = false;
    for (INTrendProvider* one : list) {
        if (!one)
            return 0;
        CScale part;
        if (one->GetXRange(part)) {
            range.Union(part);
            any = true;
        }
    }
    if (!any)
        range.SetRange(0, 1);
    scale.SetRange(range.from, range.to);
    scale.SetAutoFit(0);
    return 1;
}

int GraphWnd_SMAX::FitSpeedUnitScale() {
    CScale range(0, 1);
    NTrendWindowOps::FitSpeedScale(GetScaleContext(), range);
    // All speeds equal: one above the lower bound.
    if (range.GetSpan() == 0)
        range.to = range.from + 1;
    return NTrendWindowOps::StoreUnitScale(buffer, &speedSeries, &speedScales, range);
}

void GraphWnd_SMAX::AutoScale() {
    switch (GetViewType()) {
    case 1:
    case 2:
        amplitudeScales.SetAutoFitAll(1);
        phaseScales.SetAutoFitAll(1);
        speedScales.SetAutoFitAll(1);
        break;
    case 3:
    case 5:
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
    TryRequestUpdate(3);
}

// ======== Views and rebuilding ========

bool GraphWnd_SMAX::PrepareCursorBar(int mode) {
    return PrepareCursorBarForMode(this, cursorBar, mode);
}

int GraphWnd_SMAX::ChangeViewType(int view) {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    if (GraphView* shown = buffer->GetView())
        shown->ViewType = view >= 1 && view <= 6 ? view : GetDefaultViewType();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (!PrepareCursorBar(cursor.GetMode()))
        return 0;
    CreatePainters();
    TryRequestUpdate(2);
    FocusFirstPainter();
    return 1;
}

void GraphWnd_SMAX::SetDisplayMode(int view) {
    if (buffer && view != GetViewType())
        ChangeViewType(view);
}

int GraphWnd_SMAX::ReloadData(int reload, int fit) {
    FinishPendingUpdate();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (buffer && reload) {
        ClearSeriesLists();
        buffer->Reload();
    }
    CreatePainters();
    if (fit) {
        amplitudeScales.SetAutoFitAll(1);
        phaseScales.SetAutoFitAll(1);
        speedScales.SetAutoFitAll(1);
        timeScale.SetAutoFit(1);
    }
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

int GraphWnd_SMAX::CheckForNewData(int flag) {
    if (!buffer || !buffer->HasCellsChanged())
        return 0;
    ReloadData(flag, 1);
    return 1;
}

// ======== Legend and overlays ========

void GraphWnd_SMAX::BuildTrendLegend() {
    if (!trendLegend)
        trendLegend = new CMovableLegend(GetViewParams());
    NTrendWindowOps::LegendContent content;
    content.title = QStringLiteral("#Trend Legend");
    const int view = GetViewType();
    if (view == 1 || view == 2)
        for (size_t i = 0; i < amplitudeSeries.size(); ++i) {
            if (!amplitudeSeries[i])
                continue;
            QString text;
            amplitudeSeries[i]->GetLegendText(text, this);
            content.entries.push_back({text, colors.GetColor(int(i)), int32_t(i)});
        }
    ShortenLegendPaths(content.entries);
    trendLegend->SetItems(content, this);
}

// Made on first need; its entries are those of the view it was made in.
CMovableLegend* GraphWnd_SMAX::GetTrendLegend() {
    if (!buffer || buffer->GetCount() < 2)
        return nullptr;
    if (!trendLegend)
        BuildTrendLegend();
    return trendLegend;
}

int GraphWnd_SMAX::GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) {
    return GetSeriesMovables(dynamic_cast<INTrendProvider*>(provider), list);
}

int GraphWnd_SMAX::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    NTrendWindowOps::OverlaySource source;
    source.buffer = buffer;
    // Amplitude alone over time has the overlays of the views over time.
    source.view = GetViewType() == 5 ? 1 : GetViewType();
    source.amplitude = &amplitudeSeries;
    source.amplitudeBySpeed = &amplitudeBySpeed;
    source.legend = [this] { return GetTrendLegend(); };
    return NTrendWindowOps::CollectOverlays(source, series, list);
}

bool GraphWnd_SMAX::GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    return GetSeriesMovables(series, list) != 0;
}

// ======== Cursor ========

bool GraphWnd_SMAX::HasCursor() const {
    return IsCursorOn(cursor.GetMode());
}

int GraphWnd_SMAX::ChangeCursorMode(int mode) {
    if (!HasData())
        return 0;
    FinishPendingUpdate();
    const int old = cursor.GetMode();
    const bool relayout = old == 0 || mode == 0;
    cursor.SetMode(mode);
    if (!PrepareCursorBar(mode))
        return 0;
    if (relayout)
        PlacePainters();
    FillCursorBar();
    TryRequestUpdate(relayout ? 4 : 5);
    return 1;
}

void GraphWnd_SMAX::SetCursorMode(int mode) {
    if (!buffer || !SupportsCursorMode(mode))
        return;
    if (mode == cursor.GetMode())
        mode = 0;
    if (IsCursorOn(mode) && !timeScale.Contains(cursor.GetPosition())) {
        const int view = GetViewType();
        if (view != 3 && view != 4) {
            cursor.SetPosition(timeScale.to, false);
        } else {
            CScale all(DBL_MAX, -DBL_MAX);
            for (INTrendProvider* one : amplitudeBySpeed) {
                CScale range;
                if (one && one->GetTimeRange(range))
                    all.Union(range);
            }
            cursor.SetPosition(all.from <= all.to ? all.to : 0, false);
        }
    }
    ChangeCursorMode(mode);
    NotifyCursorChanged();
}

void GraphWnd_SMAX::SetCursorValue(double x) {
    if (!buffer)
        return;
    const int view = GetViewType();
    if (view < 1 || view > 6) {
        TryRequestUpdate(5);
        return;
    }
    if (!HasCursor()) {
        cursor.SetPosition(x, false);
        ChangeCursorMode(1);
        return;
    }
    INTrendGen* generator = buffer->GetGenerator();
    CScale range;
    if (!generator || !generator->GetTimeRange(range))
        return;
    range.Clamp(&x);
    cursor.SetPosition(x, true);
    TryRequestUpdate(5);
}

bool GraphWnd_SMAX::GetCursorValue(double* out) const {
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

int GraphWnd_SMAX::AlignTime() {
    IGraphTabPage* page = GetParentTab();
    if (cursor.GetMode() == 0 || !page)
        return 0;
    return page->SetCursorValueInOthers(this, cursor.GetPosition());
}

int GraphWnd_SMAX::UpdateCursorBar() {
    if (!cursorBar || !cursorBar->Exists())
        return 0;
    return cursorBar->UpdateItems();
}

int GraphWnd_SMAX::OnCursorBarEdited(double) {
    if (cursor.GetMode() == 0)
        return 0;
    NotifyCursorChanged();
    return 1;
}

bool GraphWnd_SMAX::SnapCursorToActiveSeries() {
    INTrendProvider* active = GetActiveSeries();
    if (!HasCursor() || !active ||
        std::find(amplitudeSeries.begin(), amplitudeSeries.end(), active) == amplitudeSeries.end())
        return false;
    double z = 0, y = -1.0, found = 0;
    if (!active->GetNearestValues(cursor.GetPosition(), z, y, found))
        return false;
    cursor.SetPosition(found, false);
    return true;
}

int GraphWnd_SMAX::FillCursorBar() {
    if (!HasData() || buffer->GetCount() < 1 || !cursorBar || !cursorBar->Exists())
        return 0;
    if (cursorBarRebuild) {
        cursorBarRebuild = 0;
        cursorBar->RemoveAllItems();
    }
    if (cursorBar->HasItems() || cursor.GetMode() != 1)
        return 0;
    auto* bar = static_cast<CCursorbar*>(cursorBar.get());
    const QString noUnit;
    const QString amplitudeLabel = Labelled(g_strCommon.Amplitude);
    const QString phaseLabel = Labelled(g_strCommon.Phase);
    const QString speedLabel = Labelled(g_strDataType.Speed);
    // One value item; false when the series has no value at the cursor (the list ends there).
    // One value item; false when the series has no value at the cursor (the list ends there).
    // A marked item follows its series' active mark.
    const auto value = [&](INTrendProvider* series, const QString& label, const COLORREF* colour,
                           bool followActive = false) {
        double z = 0, y = 0;
        if (!series || !series->GetValuesAtCursor(&cursor, z, y))
            return false;
        const QString text = ValueText(y);
        QString unit;
        series->GetUnitText(unit);
        bar->AddNTrendValYItem(&cursor, series, kValueDigits, &text, &label, &unit, 1, colour,
                               followActive ? 1 : 0);
        return true;
    };
    const auto dateTime = [&] {
        const QString time = FormatFileTimeMs(MsToFileTime(cursor.GetPosition()));
        const QString label = g_strCommon.DateTime;
        bar->AddDateTimeItem(&cursor, kDateTimeDigits, &time, &label, &noUnit, 1);
    };
    const int view = GetViewType();
    switch (view) {
    case 1:
    case 2:
    case 5: {
        INTrendProvider* first = FirstOfCurrentCell(amplitudeSeries);
        if (!first)
            return 0;
        const size_t i = size_t(std::find(amplitudeSeries.begin(), amplitudeSeries.end(), first) -
                                amplitudeSeries.begin());
        INTrendProvider* amplitude = At(amplitudeSeries, i);
        INTrendProvider* phase = At(phaseSeries, i);
        INTrendProvider* speed = At(speedSeries, i);
        if (!amplitude || (view != 5 && !phase) || (view == 1 && !speed) ||
            (view == 2 && i >= speedSeries.size()))
            return 0;
        const COLORREF colour = colors.GetColor(int(i));
        const COLORREF* mark = buffer->GetCount() >= 2 ? &colour : nullptr;
        dateTime();
        if (!value(amplitude, amplitudeLabel, mark, view != 5 && mark) || view == 5)
            return 0;
        if (!value(phase, phaseLabel, mark, mark != nullptr))
            return 0;
        if (view == 1)
            value(speed, speedLabel, mark);
        return 0;
    }
    case 3: {
        if (!(amplitudeBySpeed.size() == phaseBySpeed.size() || amplitudeBySpeed.size() == 1) ||
            !buffer->GetGenerator())
            return 0;
        auto* amplitude = dynamic_cast<CNTrendProvider_Combined*>(LastOfCurrentCell(amplitudeBySpeed));
        auto* phase = dynamic_cast<CNTrendProvider_Combined*>(LastOfCurrentCell(phaseBySpeed));
        if (!amplitude || !phase || !amplitude->GetFirst() || !amplitude->GetSecond() || !phase->GetSecond())
            return 0;
        dateTime();
        if (value(amplitude->GetSecond(), amplitudeLabel, nullptr) &&
            value(phase->GetSecond(), phaseLabel, nullptr))
            value(amplitude->GetFirst(), speedLabel, nullptr);
        return 0;
    }
    case 4: {
        auto* amplitude = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(amplitudeBySpeed));
        if (!amplitude || !amplitude->GetFirst() || !amplitude->GetSecond())
            return 0;
        dateTime();
        if (value(amplitude->GetSecond(), amplitudeLabel, nullptr))
            value(amplitude->GetFirst(), speedLabel, nullptr);
        return 0;
    }
    case 6: {
        auto* polar =
            dynamic_cast<CNTrendProvider_Combined*>(polarSeries.empty() ? nullptr : polarSeries.front());
        INTrendProvider* speed = speedSeries.empty() ? nullptr : speedSeries.front();
        if (!polar || !polar->GetFirst() || !polar->GetSecond() || !speed)
            return 0;
        dateTime();
        if (value(polar->GetFirst(), amplitudeLabel, nullptr) &&
            value(polar->GetSecond(), phaseLabel, nullptr))
            value(speed, speedLabel, nullptr);
        return 0;
    }
    default:
        return 0;
    }
}

// ======== Output ========

int GraphWnd_SMAX::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    return NTrendWindowOps::CopyImage(this, buffer->GetCount() < 2);
}

bool GraphWnd_SMAX::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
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
    {
        QPainter p(&image);
        Dc memory(p);
        int top = 0;
        if (cursorBar && cursorBar->Exists()) {
            top = std::min(cursorBar->GetHeight() * height / std::max(1, client.Height()), height);
            cursorBar->PaintBackground(&memory, RECT{0, 0, width, top}, flags);
        }
        const RECT rest{0, top, width, height};
        std::vector<RECT> areas;
        SplitRectIntoAreas(int(painters.size()), rest, areas, 1);
        for (size_t i = 0; i < painters.size() && i < areas.size(); ++i)
            if (painters[i])
                painters[i]->RenderToDC(&memory, &areas[i]);
        areas.clear();
        SplitRectIntoAreas(int(polarPainters.size()), rest, areas, 1);
        for (size_t i = 0; i < polarPainters.size() && i < areas.size(); ++i)
            if (polarPainters[i])
                polarPainters[i]->RenderToDC(&memory, &areas[i]);
    }
    dc->StretchBlt(target.left, target.top, target.Width(), target.Height(), image, 0, 0, width, height);
    TryRequestUpdate(4);
    return false;
}
