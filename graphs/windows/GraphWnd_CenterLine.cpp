/*
 * Draws the two channels of a trend buffer either as one path on a polar painter (view 1) or as
 * two stacked trends (view 2). LoadGraphData takes the series pointers from the buffer,
 * AssignPainterData fits the scales and hands them to the painters with the series and the cursor,
 * and DrawPainters and DrawPainterOverlays then draw. The window's commands change the scales, the
 * unit or the view and ask for a new pass with TryRequestUpdate. The series pointers are shared
 * between the GUI thread and the worker, so seriesLock guards their replacement, and the painters
 * must exist before data can be assigned.
 */
#include "graphs/windows/GraphWnd_CenterLine.h"

#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrChannelSensors.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using k220::PhysicalUnit;
using platform::ui::Dc;

namespace {

// WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN.
constexpr uint32_t kPaneStyle = 0x52000000;
// The width of the cursor bar's values, in "0" characters.
constexpr int kValueDigits = 9;

// Both pointers come in by reference, so the caller's members end up null and a second call does
// nothing.
template <class Painter> void DestroyPainter(Painter*& painter, IGraph*& command) {
    if (!painter)
        return;
    // The command target may be this same painter; it is cleared first, or it would point to a
    // deleted object.
    if (command == painter)
        command = nullptr;
    painter->DestroyWindow();
    delete painter;
    painter = nullptr;
}

// The union of the two series' y ranges; false when neither has one.
bool UnitedYRange(INTrendProvider* a, INTrendProvider* b, CScale& out) {
    // On false, out is left untouched, so a caller keeps whatever range it had. With A at 2..5 and
    // B at 4..9 the result is 2..9; with B alone it is 4..9.
    CScale ra, rb;
    const bool hasA = a && a->GetYRange(ra);
    const bool hasB = b && b->GetYRange(rb);
    if (!hasA && !hasB)
        return false;
    out = hasA ? ra : rb;
    if (hasA && hasB)
        out.Union(rb);
    return true;
}

} // namespace

GraphWnd_CenterLine::GraphWnd_CenterLine(GraphParams* graphParams, I_Db* database)
    : NTrendWnd(graphParams, database, {2, &GraphWnd_CenterLine::GetDefaultViewType}) {
    // The range 0..1 is a placeholder. With the auto-fit flag set, AssignPainterData replaces it
    // by the range of the data once there is some.
    for (CScale* scale : {&timeScale, &xScale, &yScale}) {
        scale->SetRange(0, 1);
        scale->SetAutoFit(1);
    }
}

GraphWnd_CenterLine::~GraphWnd_CenterLine() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go, and frees its painters and its data as OnDestroy does.
    EndWorker();
    // The painters were given pointers to the buffer's series and to the window's scales, so they
    // go before either of these does.
    DestroyPainters();
    DeleteDataBuffer();
    for (CSimpleLabel* label : speedLabels)
        delete label;
    speedLabels.clear();
    unitScales.RemoveAll();
}

// ======== Buffer and simple answers ========

void GraphWnd_CenterLine::ClearSeriesLists() {
    // Nothing is deleted here. Once the buffer drops its series these pointers would dangle, so
    // they have to be cleared together with it.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    providerA = providerB = nullptr;
    polarProvider = nullptr;
}

// The answer is fixed: no severity, with -1 written when the caller passes a place for it. A null
// out is accepted.
bool GraphWnd_CenterLine::GetMaxSeverity(int* out) {
    if (out)
        *out = -1;
    return false;
}

bool GraphWnd_CenterLine::CanUseRecordCommands() const {
    return buffer && GetViewType() == 2;
}

// The list order differs from the view numbers: the trends (2) come first, the path (1) second.
// OnCommand turns the same two command ids back into these numbers.
void GraphWnd_CenterLine::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    const QString ab =
        g_strChannelSensors.Channel_2D_A + QStringLiteral(" ") + g_strChannelSensors.Channel_2D_B;
    items = {{ab, 2, ID_VIEW_AB, 29}, {g_strDataType.Centerline, 1, ID_VIEW_CENTER_LINE, 29}};
}

// Appends to values without clearing it, and appends nothing when it returns 0. In view 2 the
// values come from channel A alone, because that is the active line there.
int GraphWnd_CenterLine::GetTrendValues(std::vector<double>& values) {
    INTrendProvider* line = GetActiveLine();
    std::vector<NTrendPoint> points;
    if (!buffer || !line || !line->GetPointData(points, false, nullptr) || points.empty())
        return 0;
    for (const NTrendPoint& point : points)
        values.push_back(point.GetX());
    return 1;
}

int GraphWnd_CenterLine::GetSeriesMovables(INTrendProvider* provider, std::vector<IMovable*>& list) {
    if (!buffer)
        return 0;
    // The shared body appends the provider's labels, and the point labels in the amplitude-phase
    // window's polar view (6): the centre path's speed labels take that place.
    NTrendWindowOps::OverlaySource source;
    source.buffer = buffer;
    // The view number is translated for the shared code: view 1 is passed as 6 and any other as 2,
    // so the speed labels are offered with the path and not with the trends.
    source.view = GetViewType() == 1 ? 6 : 2;
    source.pointLabels = &speedLabels;
    return NTrendWindowOps::CollectOverlays(source, provider, list);
}

// ======== Views and lines ========

int GraphWnd_CenterLine::GetDefaultViewType() {
    const int program = g_UserGlobalSettings.CentlnViewType;
    return program == 1 || program == 2 ? program : 1;
}

INTrendProvider* GraphWnd_CenterLine::GetPolarLine() const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    // A cast across from the polar interface to the trend interface of the same object. The result
    // is null when there is no path, and also when the path's object does not implement the trend
    // interface.
    return dynamic_cast<INTrendProvider*>(polarProvider);
}

INTrendProvider* GraphWnd_CenterLine::GetActiveLine() const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    // GetPolarLine takes seriesLock again while it is held here; this works because the mutex is
    // recursive.
    return GetViewType() == 1 ? GetPolarLine() : providerA;
}

bool GraphWnd_CenterLine::IsLineActive(INTrendProvider* line) {
    return line && line->GetGenerator() && line->GetGenerator()->IsActive(line);
}

// In view 2 both channels must be present. When both are active A wins, and B is returned only if
// A is not active.
INTrendProvider* GraphWnd_CenterLine::GetUnitLine() const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    if (GetViewType() == 1)
        return GetPolarLine();
    if (!providerA || !providerB)
        return nullptr;
    if (IsLineActive(providerA))
        return providerA;
    return IsLineActive(providerB) ? providerB : nullptr;
}

// Chooses by the active series rather than by keyboard focus, with A before B. The result can
// still be null for an active series if its painter has not been made.
IGraph* GraphWnd_CenterLine::GetActivePainter() {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    if (GetViewType() == 1)
        return IsLineActive(GetPolarLine()) ? polarPainter : nullptr;
    if (IsLineActive(providerA))
        return painterA;
    return IsLineActive(providerB) ? painterB : nullptr;
}

// Selection needs exactly one generator in the buffer; with two or more the menu entry is left
// out.
bool GraphWnd_CenterLine::CanSelectData() const {
    return buffer && buffer->GetCount() == 1 && GetActiveLine();
}

// ======== Painters ========

void GraphWnd_CenterLine::CreatePainters() {
    // Makes the call repeatable: painters of the previous view are removed first, so the members
    // of the view not shown stay null. The loops over all three painters rely on those nulls.
    DestroyPainters();
    if (!buffer)
        return;
    const RECT area = GetPainterArea();
    // Generic, so that one body serves both painter classes and returns the concrete pointer type.
    // All painters get the address of the same abort flag, so setting it once reaches each of
    // them.
    const auto make = [this](auto* painter, const RECT& rect, int id) {
        painter->SetAbortFlag(&abortRequested);
        painter->Create(this, RECT::FromQRect(ClientToWidget(rect.ToQRect())), kPaneStyle, id);
        return painter;
    };
    if (GetViewType() == 1) {
        polarPainter = make(new CGraphPolar(this, kPainterPolar), area, kPainterPolar);
        return;
    }
    std::vector<RECT> rects;
    SplitRectIntoAreas(2, area, rects, 1);
    // Without two areas no trend painter is made, and AssignPainterData then returns 0 for view 2.
    if (rects.size() != 2)
        return;
    painterA = make(new CGraphNStatic(this, kPainterA), rects[0], kPainterA);
    painterB = make(new CGraphNStatic(this, kPainterB), rects[1], kPainterB);
}

void GraphWnd_CenterLine::DestroyPainters() {
    DestroyPainter(painterA, activePainter);
    DestroyPainter(painterB, activePainter);
    DestroyPainter(polarPainter, activePainter);
}

// Moves the existing painters without making new ones. The split arguments must match those in
// CreatePainters, or the trends would jump on the first resize.
void GraphWnd_CenterLine::PlacePainters() {
    const RECT area = GetPainterArea();
    if (GetViewType() == 1) {
        if (polarPainter)
            polarPainter->setGeometry(ClientToWidget(area.ToQRect()));
        return;
    }
    std::vector<RECT> rects;
    SplitRectIntoAreas(2, area, rects, 1);
    if (rects.size() != 2)
        return;
    if (painterA)
        painterA->setGeometry(ClientToWidget(rects[0].ToQRect()));
    if (painterB)
        painterB->setGeometry(ClientToWidget(rects[1].ToQRect()));
}

// The first painter that exists gets the focus: trend A in view 2, the polar painter in view 1.
void GraphWnd_CenterLine::FocusFirstPainter() {
    for (IGraph* painter :
         {static_cast<IGraph*>(painterA), static_cast<IGraph*>(painterB), static_cast<IGraph*>(polarPainter)})
        if (painter) {
            painter->setFocus();
            return;
        }
}

void GraphWnd_CenterLine::RefreshPainters(bool now) {
    for (IGraph* painter :
         {static_cast<IGraph*>(painterA), static_cast<IGraph*>(painterB), static_cast<IGraph*>(polarPainter)})
        if (painter)
            painter->RefreshNowOrLater(now);
}

// Sets flags only; the ranges stay as they are until the next AssignPainterData computes them
// again.
void GraphWnd_CenterLine::ResetScaleFits() {
    unitScales.SetAutoFitAll(1);
    for (CScale* scale : {&timeScale, &xScale, &yScale})
        scale->SetAutoFit(1);
}

// ======== Update levels ========

int GraphWnd_CenterLine::LoadGraphData() {
    if (!buffer)
        return 0;
    PostClearCursorBar();
    const int view = GetViewType();
    // A buffer without view data is no failure in views 1 and 2: the result is 1 and the series
    // pointers are not touched. An unknown view gives 0.
    if (!buffer->HasViewData())
        return view == 1 || view == 2 ? 1 : 0;
    if (view == 1) {
        std::vector<IProviderPolar*> paths;
        buffer->CollectCentreLineProviders(paths);
        // The GUI thread reads the series while this runs on the worker.
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        // Only the first path is shown, whatever the number collected. The collecting is done
        // before the lock is taken, so the GUI thread waits just for this assignment.
        polarProvider = paths.empty() ? nullptr : paths.front();
        return 1;
    }
    if (view == 2) {
        std::vector<INTrendProvider*> a, b;
        buffer->CollectGapAProviders(a);
        buffer->CollectGapBProviders(b);
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        // An empty list gives null for its channel. LoadGraphData still returns 1 then, and it is
        // AssignPainterData that refuses to go on with one channel missing.
        providerA = a.empty() ? nullptr : a.front();
        providerB = b.empty() ? nullptr : b.front();
        return 1;
    }
    return 0;
}

void GraphWnd_CenterLine::WidenPolarScale(CScale& scale) {
    if (scale.GetSpan() != 0) {
        scale.ExpandByFactor(0.1);
        return;
    }
    // The logarithm below has no finite value at 0, so a range of 0..0 is left as it is.
    if (scale.from == 0)
        return;
    // The step is the power of ten at or below the value's size. For 250 the logarithm is about
    // 2.4, the step 100 and the range 150..350; for -0.04 the step is 0.01 and the range
    // -0.05..-0.03.
    const double step = std::pow(10.0, std::floor(std::log10(std::fabs(scale.from))));
    scale.SetRange(scale.from - step, scale.to + step);
}

// Returns 1 when the painters are ready to draw, which includes the "no data" state, and 0 when
// the pass was aborted or a painter or series is absent.
int GraphWnd_CenterLine::AssignPainterData() {
    if (!buffer)
        return 0;
    const bool noData = !HasData();
    GraphView* view = GetViewParams();
    const int shown = GetViewType();
    if (shown == 1 && polarPainter) {
        polarPainter->SetNoData(noData);
        polarPainter->SetAbortFlag(&abortRequested);
        if (abortRequested.load())
            return 0;
        // Leaves before any fitting, so the auto-fit flags stay set and the first real data still
        // get their full range.
        if (noData)
            return 1;
        auto* combined = dynamic_cast<CNTrendProvider_Combined*>(GetPolarLine());
        if (!combined)
            return 0;
        PhysicalUnit first{}, second{};
        combined->GetFirstUnit(first);
        combined->GetUnit(second);
        // The flag is cleared only if a time range was found. Once it is cleared, later passes
        // keep the range, so a zoom chosen by the user is not overwritten.
        if (timeScale.IsAutoFit() && combined->GetTimeRange(timeScale))
            timeScale.SetAutoFit(0);
        // X and Y are fitted together even if just one of them asks for it. polarProvider cannot
        // be null here, because the cast of its line succeeded above.
        if (unitScales.GetAutoFitForUnit(first) || xScale.IsAutoFit() || yScale.IsAutoFit()) {
            polarProvider->GetXRange(xScale);
            polarProvider->GetYRange(yScale);
            WidenPolarScale(xScale);
            WidenPolarScale(yScale);
            xScale.SetAutoFit(0);
            yScale.SetAutoFit(0);
        }
        polarPainter->SetProvider(polarProvider);
        polarPainter->SetScales(&xScale, &yScale, &timeScale);
        polarPainter->SetGraphView(view);
        polarPainter->SetCursor(&cursor);
        return 1;
    }
    // Both channels and both painters are needed; a single channel is not drawn alone.
    if (shown != 2 || !providerA || !providerB || !painterA || !painterB)
        return 0;
    for (CGraphNStatic* painter : {painterA, painterB}) {
        painter->SetNoData(noData);
        painter->SetAbortFlag(&abortRequested);
        painter->m_HideMarkers = g_UserGlobalSettings.HideMeasSign;
    }
    if (abortRequested.load())
        return 0;
    if (noData)
        return 1;
    if (timeScale.IsAutoFit()) {
        // The axis of the trends: their x values, the times or the orders of "AxeXUnit".
        CScale ra, rb;
        const bool hasA = providerA->GetXRange(ra);
        const bool hasB = providerB->GetXRange(rb);
        if (hasA || hasB) {
            // Both trends share one time axis, so it must cover both: A at 0..100 and B at 20..150
            // give 0..150. With one range missing the other is used alone.
            CScale all = hasA ? ra : rb;
            if (hasA && hasB)
                all.Union(rb);
            timeScale.SetRange(all.from, all.to);
            timeScale.SetAutoFit(0);
        }
    }
    PhysicalUnit unit{};
    // The unit of channel A stands for both: the common Y scale is stored under it and fitted to
    // the two series together, so equal heights in the two painters mean equal values.
    providerA->GetUnit(unit);
    CScale range;
    // The ranges are read only if the unit still asks for a fit, and the flag is cleared only if
    // at least one series had a range.
    if (unitScales.GetAutoFitForUnit(unit) && UnitedYRange(providerA, providerB, range)) {
        unitScales.SetScaleForUnit(unit, range, false);
        unitScales.SetAutoFitForUnit(unit, 0);
    }
    for (auto [painter, line] : {std::pair{painterA, providerA}, std::pair{painterB, providerB}}) {
        // The assignment runs on every pass, so the old series is removed first; otherwise the
        // painter would collect one more entry each time.
        painter->ClearProviders();
        painter->AddProvider(line);
        painter->SetScales(&timeScale, &unitScales, nullptr);
        painter->SetGraphView(view);
        painter->SetCursor(&cursor);
    }
    return 1;
}

// A failing painter does not stop the others: each existing one is drawn, and a single failure
// makes the result 0. With no painter at all the result is 1.
int GraphWnd_CenterLine::DrawPainters() {
    int result = 1;
    for (IGraph* painter :
         {static_cast<IGraph*>(painterA), static_cast<IGraph*>(painterB), static_cast<IGraph*>(polarPainter)})
        if (painter && !painter->DrawContent())
            result = 0;
    return result;
}

void GraphWnd_CenterLine::DrawPainterOverlays() {
    for (IGraph* painter :
         {static_cast<IGraph*>(painterA), static_cast<IGraph*>(painterB), static_cast<IGraph*>(polarPainter)})
        if (painter)
            painter->RedrawOverlays();
}

// ======== Scales, zoom and unit ========

void GraphWnd_CenterLine::AutoScale() {
    if (GetViewType() == 1) {
        for (CScale* scale : {&xScale, &yScale, &timeScale})
            scale->SetAutoFit(1);
    } else {
        unitScales.SetAutoFitAll(1);
        timeScale.SetAutoFit(1);
    }
    TryRequestUpdate(3);
}

void GraphWnd_CenterLine::ShowZoomDialog() {
    if (!buffer)
        return;
    CZoomDlg dialog(this);
    bool offered = false;
    // The trends' time range is edited in a copy, which is written back only on OK. The polar
    // branch passes the window's own scales to the dialog.
    CScale fullX, fullY, fullTime, timeCopy = timeScale;
    QString unitText;
    if (GetViewType() == 1) {
        INTrendProvider* line = GetPolarLine();
        if (line && polarPainter) {
            polarProvider->GetXRange(fullX);
            polarProvider->GetYRange(fullY);
            // The full ranges are widened exactly as in AssignPainterData, so the dialog's full
            // range equals the one that auto-fit gives.
            WidenPolarScale(fullX);
            WidenPolarScale(fullY);
            line->GetTimeRange(fullTime);
            line->GetUnitText(unitText);
            CGraphPolar* polar = polarPainter;
            // The two callbacks let the painter derive the span of one axis from the other, so
            // that a change of X or Y in the dialog can adjust its partner.
            dialog.AddXYScales(
                g_strCommon.XYShort, unitText, &xScale, &yScale, &fullX, &fullY,
                [polar](const CScale& y, CScale* x) { polar->SetSpanFromHeight(y, x); },
                [polar](const CScale& x, CScale* y) { polar->SetSpanFromWidth(x, y); }, nullptr, 0);
            dialog.AddScale(g_strCommon.TrendTimeInt, &timeScale, &fullTime, 0);
            offered = true;
        }
    } else if (providerA && providerA->GetXRange(fullTime) && unitScales.GetAt(0) &&
               unitScales.GetAt(0)->unit && unitScales.GetAt(0)->scale) {
        UnitScaleEntry* first = unitScales.GetAt(0);
        UnitedYRange(providerA, providerB, fullY);
        unitText = UnitToText(*first->unit);
        const QString title = g_strCommon.Amplitude + QStringLiteral(" ") + g_strChannelSensors.Channel_2D_A +
                              QStringLiteral(" ") + g_strChannelSensors.Channel_2D_B;
        dialog.AddScalePair(title, first->scale.get(), &fullY, unitText, nullptr, 0);
        dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &fullTime, 0);
        offered = true;
    }
    if (offered && dialog.DoModal() == platform::ui::IDOK) {
        if (GetViewType() == 2)
            timeScale = timeCopy;
        TryRequestUpdate(4);
    }
    setFocus();
}

void GraphWnd_CenterLine::ChangeDisplayUnit() {
    if (!buffer)
        return;
    INTrendProvider* line = GetUnitLine();
    // With both channels present but neither active there is no line to take a unit from, so the
    // dialog is not offered.
    if (GetViewType() == 2 && providerA && providerB && !line)
        return;
    PhysicalUnit shown{}, stored{};
    if (INTrendGen* generator = line ? line->GetGenerator() : nullptr) {
        generator->GetAmplitudeUnit(shown, false, line);
        generator->GetAmplitudeUnit(stored, true, line);
    }
    CChangeUnitDlg dialog(shown, stored, false, false, nullptr, 0);
    if (dialog.DoModal() == platform::ui::IDOK) {
        PhysicalUnit chosen{};
        dialog.GetUnit(chosen);
        // The pending update is finished before the buffer's unit changes, so a pass does not run
        // with part of its values in the old unit.
        FinishPendingUpdate();
        buffer->SetAmplitudeUnit(chosen);
        // The bar's items were filled with values and unit texts in the old unit, so they are
        // removed and made again by FillCursorBar.
        if (cursorBar && cursorBar->Exists())
            cursorBar->RemoveAllItems();
        TryRequestUpdate(2);
        SaveViewIfAllowed();
    }
    setFocus();
}

// Asks with the same flag as the stored unit in ChangeDisplayUnit. Without a line or a generator
// the result is a zero-initialised unit, so callers need not expect a failure.
PhysicalUnit GraphWnd_CenterLine::GetDisplayUnit() const {
    PhysicalUnit unit{};
    INTrendProvider* line = GetUnitLine();
    if (INTrendGen* generator = line ? line->GetGenerator() : nullptr)
        generator->GetAmplitudeUnit(unit, true, line);
    return unit;
}

// ======== Cursor ========

void GraphWnd_CenterLine::SetCursorValue(double x) {
    if (buffer)
        MoveCursorTo(x, buffer->GetGeneratorAt(0), false);
}

int GraphWnd_CenterLine::FillCursorBar() {
    CCursorbar* bar = CursorBarToFill();
    if (!bar)
        return 0;
    // Held for the whole fill: the series are tested first and used further down, and the worker
    // must not exchange them in between.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    const int view = GetViewType();
    INTrendProvider* path = GetPolarLine();
    if ((view == 2 && (!providerA || !providerB)) || (view == 1 && !path) || (view != 1 && view != 2))
        return 0;
    AddCursorTimeItem(bar, 0);
    const COLORREF colour = colors.GetColor(-1);
    // A coloured mark is added only when the buffer holds two or more generators; with one the
    // items get a null mark.
    const COLORREF* mark = buffer->GetCount() >= 2 ? &colour : nullptr;
    const auto addValue = [&](INTrendProvider* line, double value, const QString& name, bool xItem) {
        const QString text = CursorBarValue(value);
        const QString label = CursorBarLabel(name);
        QString unit;
        if (xItem) {
            line->GetXUnitText(unit);
            bar->AddNTrendValXItem(&cursor, line, kValueDigits, &text, &label, &unit, 0, mark);
        } else {
            line->GetUnitText(unit);
            bar->AddNTrendValYItem(&cursor, line, kValueDigits, &text, &label, &unit, 0, mark, 0);
        }
    };
    NTrendPoint point{};
    if (view == 2) {
        // A channel without a point at the cursor time is left out, but the result stays 1: if A
        // has none the bar shows the time alone, and if B has none it shows the time and A.
        if (!providerA->FindPointAtTime(cursor.GetPosition(), point))
            return 1;
        addValue(providerA, point.y, g_strChannelSensors.Channel_2D_A, false);
        if (providerB->FindPointAtTime(cursor.GetPosition(), point))
            addValue(providerB, point.y, g_strChannelSensors.Channel_2D_B, false);
        return 1;
    }
    // The path's point at the cursor time is the polar side's (its own time lookup gives none).
    std::pair<double, double> zy;
    if (polarProvider->GetPointNearTime(cursor.GetPosition(), zy)) {
        addValue(path, zy.first, g_strCommon.XShort, true);
        addValue(path, zy.second, g_strCommon.YShort, false);
    }
    return 1;
}

// ======== Output ========

int GraphWnd_CenterLine::OnCopyToClipboard() {
    const int view = GetViewType();
    // The copy is allowed for views 1 and 2 and for fewer than two generators; the shared function
    // gets this as a single condition.
    return NTrendWindowOps::CopyImage(this, buffer && (view == 1 || view == 2) && buffer->GetCount() < 2);
}

bool GraphWnd_CenterLine::PaintTo(Dc* dc, const RECT& target, const RECT&, QString& caption, int flags) {
    if (!buffer || !dc)
        return false;
    // The bitmap takes the window's size.
    PrintPicture(dc, target, caption, flags, QStringLiteral(" "), true, [this](Dc* memory, const RECT& area) {
        RECT rest = area;
        const int view = GetViewType();
        if (view == 1 && polarPainter) {
            polarPainter->RenderToDC(memory, &rest);
        } else if (view == 2) {
            std::vector<RECT> rects;
            SplitRectIntoAreas(2, rest, rects, 1);
            if (rects.size() == 2) {
                if (painterA)
                    painterA->RenderToDC(memory, &rects[0]);
                if (painterB)
                    painterB->RenderToDC(memory, &rects[1]);
            }
        }
    });
    return true;
}
