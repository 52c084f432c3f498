// The amplitude-phase window's views, its legend, cursor and cursor bar.
#include "graphs/windows/GraphWnd_APS.h"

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

namespace {

// The width of the cursor bar's values, in "0" characters.
constexpr int kValueDigits = 9;

} // namespace

// The base receives the function itself, not a view number already read from the settings.
GraphWnd_APS::GraphWnd_APS(GraphParams* params, I_Db* db)
    : NTrendAmpPhaseWnd(params, db, &GraphWnd_APS::GetDefaultViewType, false) {}

GraphWnd_APS::~GraphWnd_APS() {
    // A window deleted with its parent, without DestroyWindow, ends its worker before its
    // members go.
    EndWorker();
    for (CSimpleLabel* label : pointLabels)
        delete label;
    pointLabels.clear();
}

// ======== Views and simple answers ========

int GraphWnd_APS::GetDefaultViewType() {
    const int program = g_UserGlobalSettings.APSViewType;
    // A stored 0 or 7 gives view 1.
    return program >= 1 && program <= 6 ? program : 1;
}

// The Nyquist view is left out, which is how OnPainterDoubleClick tells its point labels from the
// user labels of views 1 to 4.
bool GraphWnd_APS::CanUseRecordCommands() const {
    const int view = GetViewType();
    return view >= 1 && view <= 4;
}

void GraphWnd_APS::GetViewTypeItems(std::vector<GraphViewTypeItem>& items) {
    items = {{g_strGraphViewType.AmpPhsSpd_Time, 1, ID_VIEW_AMP_PHASE_SPEED_TIME, 0},
             {g_strGraphViewType.AmpPhs_Time, 2, ID_VIEW_AMP_PHASE_TIME, 0},
             {g_strGraphViewType.AmpPhs_Speed, 3, ID_VIEW_AMP_PHASE_SPEED, 0},
             {g_strGraphViewType.Amp_Speed, 4, ID_VIEW_AMP_SPEED, 0},
             {g_strGraphViewType.Nyquist, 6, ID_VIEW_NYQUIST, 0}};
}

int GraphWnd_APS::GetTrendValues(std::vector<double>& values) {
    INTrendProvider* active = GetActiveSeries();
    std::vector<NTrendPoint> points;
    if (!active || !active->GetPointData(points, false, nullptr))
        return 0;
    // The values are appended, so entries already in the list stay; without an active series or
    // its points the list is untouched and the result is 0.
    for (const NTrendPoint& point : points)
        values.push_back(point.z);
    return 1;
}

// ======== Legend and overlays ========

CMovableLegend* GraphWnd_APS::GetTrendLegend() {
    if (!buffer || buffer->GetCount() < 2)
        return nullptr;
    BuildTrendLegend();
    return trendLegend;
}

int GraphWnd_APS::GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) {
    // The source carries pointers to the window's own lists, so the lock is held until
    // CollectOverlays has returned.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    NTrendWindowOps::OverlaySource source;
    source.buffer = buffer;
    source.view = GetViewType();
    source.amplitude = &amplitudeSeries;
    source.amplitudeBySpeed = &amplitudeBySpeed;
    // Passed as a function because GetTrendLegend rebuilds the legend whenever it is called with
    // two or more cells.
    source.legend = [this] { return GetTrendLegend(); };
    source.pointLabels = &pointLabels;
    return NTrendWindowOps::CollectOverlays(source, series, list);
}

// ======== Cursor ========

void GraphWnd_APS::SetCursorValue(double x) {
    if (!buffer)
        return;
    // View 5 has its overlays redrawn from stage 5 and the cursor stays where it is.
    if (GetViewType() == 5) {
        TryRequestUpdate(5);
        return;
    }
    MoveCursorTo(x, buffer->GetGenerator(), false);
}

// The time axis' end is no cursor value here.
bool GraphWnd_APS::GetCursorValue(double* out) const {
    // The base is asked first, so out may have been written even when cursor mode 0 turns the
    // answer to false.
    return NTrendWnd::GetCursorValue(out) && cursor.GetMode() != 0;
}

// Adds the rows in the order time, amplitude, phase, speed, as far as the view has them. The
// result is 0 on every path, so it does not tell whether the bar was filled.
int GraphWnd_APS::FillCursorBar() {
    CCursorbar* bar = CursorBarToFill();
    if (!bar)
        return 0;
    // The series lists are read from here to the end, so they must not be replaced meanwhile.
    std::lock_guard<QRecursiveMutex> guard(seriesLock);
    const QString noUnit;
    const QString amplitudeLabel = CursorBarLabel(g_strCommon.Amplitude);
    const QString phaseLabel = CursorBarLabel(g_strCommon.Phase);
    const QString speedLabel = CursorBarLabel(g_strDataType.Speed);
    // One value item; false when the series has no value at the cursor (the list ends there).
    const auto value = [&](INTrendProvider* series, const QString& label, bool withUnit,
                           const COLORREF* colour, bool xComponent = false) {
        double z = 0, y = 0;
        if (!series || !series->GetValuesAtCursor(&cursor, z, y))
            return false;
        const QString text = CursorBarValue(xComponent ? z : y);
        QString unit;
        if (withUnit) {
            if (xComponent)
                series->GetXUnitText(unit);
            else
                series->GetAxisUnitText(unit);
        }
        bar->AddNTrendValYItem(&cursor, series, kValueDigits, &text, &label, withUnit ? &unit : &noUnit, 1,
                               colour, 0);
        return true;
    };
    // The unit part of the phase row: "-" without a point at the cursor time, else the degree
    // sign, followed by a raised AR when the point carries kMark11. The phase values are therefore
    // added without a unit of their own.
    const auto phaseState = [&](INTrendProvider* series) {
        NTrendPoint point{};
        const QString text =
            !series || !series->FindPointAtTime(cursor.GetPosition(), point) ? QStringLiteral("-")
            : (point.flags & NTrendPoint::kMark11) ? QString::fromUtf16(u"\u00B0\u1D2C\u1D3F")
                                                   : QString::fromUtf16(u"\u00B0");
        bar->AddNPhaseItem(&cursor, series, 3, &text);
    };
    const auto dateTime = [&] { AddCursorTimeItem(bar, 1); };
    const int view = GetViewType();
    switch (view) {
    case 1:
    case 2: {
        const size_t i = CurrentCellIndex();
        if (i >= amplitudeSeries.size())
            return 0;
        INTrendProvider* amplitude = EntryAt(amplitudeSeries, i);
        INTrendProvider* phase = EntryAt(phaseSeries, i);
        INTrendProvider* speed = EntryAt(speedSeries, i);
        // Tested before the time row is added, so a missing series leaves the bar without a lone
        // time. Speed is required in view 1 and ignored in view 2.
        if (!amplitude || !phase || (view == 1 && !speed))
            return 0;
        const COLORREF colour = colors.GetColor(int(i));
        // With one cell there is nothing to tell apart, so the rows get no colour mark. The
        // pointer refers to the local above, which must stay in scope for the calls below.
        const COLORREF* mark = buffer->GetCount() >= 2 ? &colour : nullptr;
        dateTime();
        if (!value(amplitude, amplitudeLabel, true, mark) || !value(phase, phaseLabel, false, mark))
            return 0;
        phaseState(phase);
        if (view == 1)
            value(speed, speedLabel, true, mark);
        return 0;
    }
    case 3: {
        // Amplitude and phase have to pair up unless there is a single amplitude series: 3 with 3
        // passes, 3 with 2 adds nothing.
        if (!(amplitudeBySpeed.size() == phaseBySpeed.size() || amplitudeBySpeed.size() == 1) ||
            !buffer->GetGenerator())
            return 0;
        auto* amplitude = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(amplitudeBySpeed));
        auto* phase = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(phaseBySpeed));
        // A series over speed combines the speed as its first part with the plotted value as its
        // second. The speed row is taken from the amplitude pair, so the first part of the phase
        // pair is not tested.
        if (!amplitude || !phase || !amplitude->GetFirst() || !amplitude->GetSecond() || !phase->GetSecond())
            return 0;
        dateTime();
        if (!value(amplitude->GetSecond(), amplitudeLabel, true, nullptr) ||
            !value(phase->GetSecond(), phaseLabel, false, nullptr))
            return 0;
        phaseState(phase->GetSecond());
        value(amplitude->GetFirst(), speedLabel, true, nullptr);
        return 0;
    }
    case 4: {
        // This view plots no phase, so neither the phase list nor its size matters here.
        auto* amplitude = dynamic_cast<CNTrendProvider_Combined*>(FirstOfCurrentCell(amplitudeBySpeed));
        if (!amplitude || !amplitude->GetFirst() || !amplitude->GetSecond())
            return 0;
        dateTime();
        // The speed row depends on the amplitude row: without an amplitude at the cursor the bar
        // ends after the time.
        if (value(amplitude->GetSecond(), amplitudeLabel, true, nullptr))
            value(amplitude->GetFirst(), speedLabel, true, nullptr);
        return 0;
    }
    case 6: {
        // Unlike the pairs over speed, the polar pair holds amplitude first and phase second; the
        // speed comes from its own list. The front entries are used, not those of the current
        // cell.
        auto* polar =
            dynamic_cast<CNTrendProvider_Combined*>(polarSeries.empty() ? nullptr : polarSeries.front());
        INTrendProvider* speed = speedSeries.empty() ? nullptr : speedSeries.front();
        if (!polar || !polar->GetFirst() || !polar->GetSecond() || !speed)
            return 0;
        dateTime();
        if (!value(polar->GetFirst(), amplitudeLabel, true, nullptr) ||
            !value(polar->GetSecond(), phaseLabel, false, nullptr))
            return 0;
        phaseState(polar->GetSecond());
        value(speed, speedLabel, true, nullptr);
        return 0;
    }
    default:
        return 0;
    }
}

// ======== Output ========

int GraphWnd_APS::OnCopyToClipboard() {
    if (!buffer)
        return 0;
    const int view = GetViewType();
    // The flag is true for views 1 to 4 and 6 with fewer than two cells: view 3 with one cell
    // passes true, with two cells false.
    return NTrendWindowOps::CopyImage(this, view >= 1 && view <= 6 && view != 5 && buffer->GetCount() < 2);
}
