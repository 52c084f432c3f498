// The Smax window's views, scale rules, legend, cursor and cursor bar.
#include "graphs/windows/GraphWnd_SMAX.h"

#include "core/NiceNumbers.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "core/texts/StrGraphViewType.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

// The width of the cursor bar's values, in "0" characters.
constexpr int kValueDigits = 9;

// The largest nice value not above x; a nice value is kept (the landed floor is strict).
double FloorToNiceStep(double x) {
    // The strict floor turns a value that is itself a nice step into the step below it. The next
    // step up is therefore tried as well and wins when it does not exceed x; the relative slack of
    // 1e-12 lets a step that rounding left a hair above x still count as x.
    double below = 0, next = 0;
    FloorToStandardNiceStep(x, below);
    CeilToStandardNiceStep(below, next);
    return next <= x * (1 + 1e-12) ? next : below;
}

// Spans below this count as none: both polar axes are then built from their lower bounds.
constexpr double kEmptySpan = 100 * DBL_MIN;

} // namespace

GraphWnd_SMAX::GraphWnd_SMAX(GraphParams* params, I_Db* db)
    : NTrendAmpPhaseWnd(params, db, &GraphWnd_SMAX::GetDefaultViewType, true) {}

// ======== Views and simple answers ========

int GraphWnd_SMAX::GetDefaultViewType() {
    // The switches in FillCursorBar and ShowZoomDialog know views 1 to 6 only. A setting such as 0
    // or 7 would land in their default branches, so it is replaced here by amplitude over time.
    const int program = g_UserGlobalSettings.SMAXViewType;
    return program >= 1 && program <= 6 ? program : 5;
}

bool GraphWnd_SMAX::CanUseRecordCommands() const {
    // The double click handler asks this before it adds or edits a label, so a window without a
    // buffer or with a view number outside 1 to 6 ignores the click.
    const int view = GetViewType();
    return buffer && view >= 1 && view <= 6;
}

void GraphWnd_SMAX::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    if (!buffer)
        return;
    // The caller's list is replaced, not extended. The number next to each command must agree with
    // the one OnCommand sets for it: ID_VIEW_AMPLITUDE goes with 5 and ID_VIEW_POLAR with 6.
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
    // The x values are appended to what the caller's list already holds, so a caller that reuses
    // its list has to empty it first.
    for (const NTrendPoint& point : points)
        values.push_back(point.GetX());
    return 1;
}

// ======== Series ========

INTrendProvider* GraphWnd_SMAX::LastOfCurrentCell(const std::vector<INTrendProvider*>& list) const {
    // The guard ends with this call, so a caller that goes on to use the returned series must hold
    // seriesLock itself, as FillCursorBar does. The mutex is recursive, which is why it can be
    // taken again here.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    INTrendProvider* last = nullptr;
    for (INTrendProvider* one : list)
        if (one && current && one->GetGenerator() == current)
            last = one;
    return last;
}

IProviderPolar* GraphWnd_SMAX::LastPolarOfCurrentCell() const {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    INTrendGen* current = buffer ? buffer->GetGenerator() : nullptr;
    IProviderPolar* last = nullptr;
    for (IProviderPolar* one : polarSeries) {
        // The polar interface is cast to the combined series to reach its generator, which tells
        // the cell it belongs to. An entry of another type cannot be matched and is passed over.
        auto* combined = dynamic_cast<CNTrendProvider_Combined*>(one);
        if (combined && current && combined->GetGenerator() == current)
            last = one;
    }
    return last;
}

// Both need an interactive view, which this window is not.
int GraphWnd_SMAX::PainterShowsActiveSeries(IGraph*) {
    return 0;
}

int GraphWnd_SMAX::ActivatePainterSeries(IGraph*) {
    return 0;
}

// ======== Scale rules ========

void GraphWnd_SMAX::FitTimeAxis(const NTrendWindowOps::ScaleContext&) {
    // GetTimeRange switches auto fit off once it succeeds, so the axis is fitted once and then
    // keeps its range until auto fit is set again. When it returns 0 the flag stays set and the
    // next call tries again.
    if (timeScale.IsAutoFit())
        GetTimeRange(timeScale);
}

// Over speed and phase the lower bound is kept; over speed alone it is widened too.
double GraphWnd_SMAX::AmplitudeBySpeedFloor(int view, double from) const {
    // A positive bound such as 2.5 becomes 0 in either view. A bound of -3 comes back as -3 in
    // view 3, while view 4 gets -DBL_MAX.
    return from > 0 ? 0.0 : view == 3 ? from : -DBL_MAX;
}

int GraphWnd_SMAX::FitPolarAxes(IProviderPolar* series, CScale& x, CScale& y) {
    // ShowZoomDialog hands the same static function to AddPolarPage, so a change to the rule
    // reaches the plot and the dialog together.
    return FitPolarScales(series, x, y);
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
    // This is reached when neither axis has an extent to scale by. A lower bound of 0 gives -1 to
    // 1, a span of 2, and the new span is the largest nice step not above 1.21 * 2 = 2.42.
    if (std::fabs(x.GetSpan()) < kEmptySpan && std::fabs(y.GetSpan()) < kEmptySpan) {
        for (CScale* axis : {&x, &y}) {
            const double l = std::fabs(axis->from);
            // Without this case a lower bound of 0 would give the range 0 to 0, and the nice step
            // would be asked for a span of 0.
            if (l == 0)
                axis->SetRange(-1, 1);
            else
                axis->SetRange(-l, l);
            axis->SetSpanKeepCenter(FloorToNiceStep(1.21 * axis->GetSpan()));
        }
    }
    // With x from -6 to 6 and y from -4 to 4 the spans are 12 and 8, so y is widened to -6 to 6
    // and x stays. Both centres remain at 0.
    const double sx = std::fabs(x.GetSpan());
    const double sy = std::fabs(y.GetSpan());
    if (sx < sy)
        x.SetSpanKeepCenter(sy);
    else if (sy < sx)
        y.SetSpanKeepCenter(sx);
    return 1;
}

int GraphWnd_SMAX::GetTimeRange(CScale& scale) {
    const int view = GetViewType();
    // The polar view returns before the scale is touched, so its auto fit flag survives.
    if (view == 6)
        return 0;
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    const std::vector<INTrendProvider*>& list = view == 3 || view == 4 ? amplitudeBySpeed : amplitudeSeries;
    // The start is inverted, with the lower bound at the top and the upper at the bottom of the
    // number range, so that the first Union takes over both bounds.
    CScale range(DBL_MAX, -DBL_MAX);
    bool any = false;
    for (INTrendProvider* one : list) {
        // A null entry gives up with the scale unchanged, whereas a series that merely has no
        // range is skipped and the others still count.
        if (!one)
            return 0;
        CScale part;
        if (one->GetXRange(part)) {
            range.Union(part);
            any = true;
        }
    }
    // An empty list, or one without a single range, still succeeds with 0 to 1; otherwise the
    // inverted start range would reach the axis.
    if (!any)
        range.SetRange(0, 1);
    scale.SetRange(range.from, range.to);
    scale.SetAutoFit(0);
    return 1;
}

int GraphWnd_SMAX::FitSpeedUnitScale() {
    // Worked on as a local range and stored into speedScales at the end. If every speed is 1500,
    // the fitted range 1500 to 1500 becomes 1500 to 1501, so the axis never has a span of 0.
    CScale range(0, 1);
    NTrendWindowOps::FitSpeedScale(GetScaleContext(), range);
    // All speeds equal: one above the lower bound.
    if (range.GetSpan() == 0)
        range.to = range.from + 1;
    return NTrendWindowOps::StoreUnitScale(buffer, &speedSeries, &speedScales, range);
}

// ======== Legend and overlays ========

// Made on first need; its entries are those of the view it was made in.
CMovableLegend* GraphWnd_SMAX::GetTrendLegend() {
    // Fewer than two entries give null even when a legend was built earlier; trendLegend itself is
    // left as it is.
    if (!buffer || buffer->GetCount() < 2)
        return nullptr;
    if (!trendLegend)
        BuildTrendLegend();
    return trendLegend;
}

int GraphWnd_SMAX::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    NTrendWindowOps::OverlaySource source;
    source.buffer = buffer;
    // Amplitude alone over time has the overlays of the views over time.
    source.view = GetViewType() == 5 ? 1 : GetViewType();
    // The source holds pointers to the window's own lists, so the lock taken above has to last
    // until CollectOverlays has returned.
    source.amplitude = &amplitudeSeries;
    source.amplitudeBySpeed = &amplitudeBySpeed;
    // The legend goes in as a call, not as a pointer, so it is built only if CollectOverlays asks
    // for it.
    source.legend = [this] { return GetTrendLegend(); };
    return NTrendWindowOps::CollectOverlays(source, series, list);
}

bool GraphWnd_SMAX::GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    return GetSeriesMovables(series, list) != 0;
}

// ======== Cursor ========

void GraphWnd_SMAX::SetCursorValue(double x) {
    if (buffer)
        MoveCursorTo(x, buffer->GetGenerator(), false);
}

int GraphWnd_SMAX::FillCursorBar() {
    CCursorbar* bar = CursorBarToFill();
    if (!bar)
        return 0;
    // Held to the end of the method, because the series pointers taken from the lists are used
    // until the last item is added.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    const QString amplitudeLabel = CursorBarLabel(g_strCommon.Amplitude);
    const QString phaseLabel = CursorBarLabel(g_strCommon.Phase);
    const QString speedLabel = CursorBarLabel(g_strDataType.Speed);
    // One value item; false when the series has no value at the cursor (the list ends there).
    // A marked item follows its series' active mark.
    const auto value = [&](INTrendProvider* series, const QString& label, const COLORREF* colour,
                           bool followActive = false) {
        double z = 0, y = 0;
        if (!series || !series->GetValuesAtCursor(&cursor, z, y))
            return false;
        const QString text = CursorBarValue(y);
        QString unit;
        series->GetUnitText(unit);
        bar->AddNTrendValYItem(&cursor, series, kValueDigits, &text, &label, &unit, 1, colour,
                               followActive ? 1 : 0);
        return true;
    };
    const auto dateTime = [&] { AddCursorTimeItem(bar, 1); };
    const int view = GetViewType();
    switch (view) {
    case 1:
    case 2:
    case 5: {
        // One index serves the amplitude, phase and speed lists, so all three must keep their
        // cells in the same order.
        const size_t i = CurrentCellIndex();
        if (i >= amplitudeSeries.size())
            return 0;
        INTrendProvider* amplitude = EntryAt(amplitudeSeries, i);
        INTrendProvider* phase = EntryAt(phaseSeries, i);
        INTrendProvider* speed = EntryAt(speedSeries, i);
        // View 5 needs the amplitude alone, view 2 the phase too, and view 1 all three. View 2
        // also asks that the speed list reaches this index, though its entry there may be null.
        if (!amplitude || (view != 5 && !phase) || (view == 1 && !speed) ||
            (view == 2 && i >= speedSeries.size()))
            return 0;
        const COLORREF colour = colors.GetColor(int(i));
        // The colour tells several cells apart, so with a single one no mark is passed.
        const COLORREF* mark = buffer->GetCount() >= 2 ? &colour : nullptr;
        // The time is added only after the checks have passed, so a missing series does not leave
        // a lone time in the bar.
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
        // View 3 takes the last matching series and view 4 the first; the two differ only when a
        // cell has more than one series in the list.
        auto* amplitude = dynamic_cast<CNTrendProvider_Combined*>(LastOfCurrentCell(amplitudeBySpeed));
        auto* phase = dynamic_cast<CNTrendProvider_Combined*>(LastOfCurrentCell(phaseBySpeed));
        if (!amplitude || !phase || !amplitude->GetFirst() || !amplitude->GetSecond() || !phase->GetSecond())
            return 0;
        dateTime();
        // A combined series over speed has the speed as its first part and the amplitude or phase
        // as its second. The speed is therefore read from the amplitude series, and speedSeries is
        // not needed here.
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
        // The polar view reads the front entries of its lists instead of looking for the current
        // cell. Here the first part is the amplitude and the second the phase, so the speed has to
        // come from speedSeries.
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
    // The flag is true for fewer than two entries, the same bound below which GetTrendLegend
    // returns no legend.
    return NTrendWindowOps::CopyImage(this, buffer->GetCount() < 2);
}
