// The spectrum window's operations on its axes, units, grid and legend position, and the copy
// of its picture.
#include "graphs/windows/GraphWnd_Spec.h"

#include "controls/GraphStyleSet.h"
#include "controls/OneParamComboDlg.h"
#include "core/PhysicalUnitUtils.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/Graph.h"
#include "graphs/base/GraphClipboard.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecRecords.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/ZoomDlg.h"
#include "model/cells/GraphParams.h"
#include "model/cells/UnitConversion.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <memory>
#include <mutex>

using namespace platform::ui;

namespace {

// The frequency-unit commands: CPS, Hz, CPM, RPM, then orders of the speed.
constexpr uint32_t ID_UNIT_CPS = GraphWnd_Spec::ID_X_UNIT_CPS;
constexpr uint32_t ID_UNIT_HZ = GraphWnd_Spec::ID_X_UNIT_HZ;
constexpr uint32_t ID_UNIT_CPM = GraphWnd_Spec::ID_X_UNIT_CPM;
constexpr uint32_t ID_UNIT_RPM = GraphWnd_Spec::ID_X_UNIT_RPM;
constexpr uint32_t ID_UNIT_ORDER = GraphWnd_Spec::ID_X_UNIT_ORDER;

// Turns the buffer's x unit code into the menu command that stands for it, so that ShowXUnitMenu
// can mark the present unit in its list. A code without a case of its own falls back to the Hz
// command; code 4, for example, gives the CPM command.
uint32_t CommandOfUnitKind(int kind) {
    switch (kind) {
    case 2:
        return ID_UNIT_RPM;
    case 3:
        return ID_UNIT_CPS;
    case 4:
        return ID_UNIT_CPM;
    case 5:
        return ID_UNIT_ORDER;
    default:
        return ID_UNIT_HZ;
    }
}

// b widens a by its range; any tells whether a holds one yet.
void Widen(CScale& a, bool& any, const CScale& b) {
    // A scale may run downwards, so its ends are put in order first: a scale from 10 to 2 counts
    // as 2 to 10.
    const double lo = std::min(b.GetFrom(), b.GetMax());
    const double hi = std::max(b.GetFrom(), b.GetMax());
    // The first range replaces what a held. The callers pass a scale that starts as 0 to 1; merged
    // with data from 50 to 80 it would give 0 to 80 instead of 50 to 80.
    if (!any) {
        a.SetRange(lo, hi);
        any = true;
        return;
    }
    a.SetRange(std::min(a.GetFrom(), lo), std::max(a.GetMax(), hi));
}

// Does nothing without a buffer or without trend data. It asks for no redraw, so the caller
// follows it with an update request.
void RebuildBufferTrends(CBuffer_Spec* buffer) {
    if (buffer && buffer->GetNTrendData())
        buffer->GetNTrendData()->Rebuild();
}

} // namespace

// ======== Copy ========

int GraphWnd_Spec::OnCopyToClipboard() {
    if (!dataBuffer)
        return 0;
    const int view = GetViewMode();
    const bool withLegend = (view >= kViewAmplitude && view <= kViewWaterfall) ||
                            (view >= kViewSpectrograph && view <= kViewOverlay) ||
                            (view == kViewAmplitudeStacked && GetShownCellCount() == 1);
    // Read once and kept, because the same answer decides after the copy whether the screen state
    // has to be put back.
    const bool redraw = NeedsRedrawForCopy();
    if (redraw) {
        // The picture is copied without the decorations (the focus frame).
        screenOutput = 0;
        // The order matters: the update is requested with the flag already cleared, it has to
        // finish on the worker, and the painters are refreshed from its result before anything is
        // copied. Without the wait the copy could still take the old picture.
        RequestUpdate(4);
        WaitUntilIdle();
        RefreshPainters(true);
    }
    int result = 0;
    if (withLegend)
        result = CopyGraphWithLegendToClipboard(this, &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrAxis,
                                                g_GraphStyleSet.clrBackground)
                     ? 1
                     : 0;
    else {
        CopyToClipboard(0);
        result = 1;
    }
    // The window goes back to its screen state. If the flag stayed 0, IsInteractiveView would go
    // on returning 0 for the stacked view after the first copy.
    if (redraw) {
        screenOutput = 1;
        RequestUpdate(4);
    }
    return result;
}

// Gives 1 for the stacked view alone, and not while OnCopyToClipboard has cleared screenOutput to
// take its picture.
int GraphWnd_Spec::IsInteractiveView() {
    return GetViewMode() == kViewAmplitudeStacked && screenOutput != 0 ? 1 : 0;
}

void GraphWnd_Spec::GetCaptionTexts(QString* title, QString* subtitle) {
    QString path;
    QString time;
    if (dataBuffer)
        dataBuffer->GetTitleTexts(path, time);
    if (title)
        *title = path;
    if (subtitle)
        *subtitle = time;
}

int GraphWnd_Spec::GetLegendPosition() {
    if (!dataBuffer)
        return 0;
    const GraphView* view = GetViewParams();
    if (!view)
        return 1;
    // A view's own position counts from 1 to 10; another value, such as 0, means the user's
    // general setting is taken. The two exits above differ: no data gives 0, data without view
    // parameters gives 1.
    return view->LegendPos >= 1 && view->LegendPos <= 10 ? view->LegendPos : g_UserGlobalSettings.LegendAlign;
}

bool GraphWnd_Spec::GetSeriesLabel(int, QString* out) {
    if (!dataBuffer || !dataBuffer->IsMultiRecordDisplay())
        return false;
    if (out)
        *out = g_strCommon.msgSparseRecords;
    return true;
}

QString GraphWnd_Spec::GetFilterCaption() {
    QString note;
    return GetRecordListNote(0, &note) ? note : QString();
}

// ======== Grid and scales ========

void GraphWnd_Spec::SetGridLines(int mode) {
    if (!dataBuffer)
        return;
    // Modes outside 1 to 4 are stored as 4, so 0 and 7 both end up as 4. The update is requested
    // even when there are no view parameters to store the mode in.
    if (GraphView* view = GetViewParams())
        view->Grid = mode >= 1 && mode <= 4 ? mode : 4;
    RequestUpdate(2);
}

bool GraphWnd_Spec::CanZoom() const {
    return HasData() && GetViewMode() != kViewSpectrograph;
}

void GraphWnd_Spec::ShowZoomDialog() {
    // A reload on the worker forgets the providers before it lists them again: the dialog is
    // filled from a finished one.
    WaitUntilIdle();
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view)
        return;
    const int mode = GetViewMode();
    if (mode == kViewUnused)
        return;
    CZoomDlg dialog(this);
    // The dialog works on this copy of the scale type through the marked pointer. The view takes
    // the value over only after OK, so Cancel leaves view->ScaleType as it was.
    unsigned scaleType = unsigned(view->ScaleType);
    unsigned* marked = &scaleType;
    // The data ranges the pages' reset goes back to; they start as 0 to 1.
    std::vector<std::unique_ptr<CScale>> ranges;
    // Each scale has its own heap allocation, so the pointers handed to the dialog stay valid when
    // the vector grows. The vector has to outlive DoModal, because the dialog's pages refer to
    // these ranges.
    auto range = [&ranges]() -> CScale* {
        ranges.push_back(std::make_unique<CScale>(0.0, 1.0));
        return ranges.back().get();
    };
    const QString amplitude = g_strGraphViewType.Amplitude;
    const QString xTitle = g_strCommon.XShort;
    // Chooses the reset range for an amplitude page: a fixed amplitude range wins, otherwise the
    // line's own range with a margin is used. With neither, the range stays 0 to 1.
    auto amplitudeRange = [&](IProviderSpecLine* line) {
        CScale* r = range();
        if (GetFixedAmplitudeRange(*r))
            return r;
        if (line && line->GetYRange(*r))
            r->SetRangeWithMargin(0.0, DBL_MAX);
        return r;
    };
    bool ok = false;
    switch (mode) {
    case kViewAmplitude:
    case kViewAmplitudePhase: {
        // The plain amplitude view needs its amplitude line. The view with phase opens with either
        // of the two lines, and the page of the missing one gets an empty unit text and the range
        // 0 to 1.
        if (!ampProvider && (mode == kViewAmplitude || !phaseProvider))
            return;
        dialog.AddScalePair(amplitude, &yScale, amplitudeRange(ampProvider),
                            ampProvider ? ampProvider->GetYAxisText() : QString(), marked, 0);
        if (mode == kViewAmplitudePhase) {
            CScale* phase = range();
            if (phaseProvider)
                phaseProvider->GetYRange(*phase);
            dialog.AddScalePair(g_strGraphViewType.Phase, &phaseScale, phase,
                                phaseProvider ? phaseProvider->GetYAxisText() : QString(), nullptr, 0);
        }
        CScale* x = range();
        if (ampProvider)
            ampProvider->GetXRange(*x);
        dialog.AddScalePair(xTitle, &xScale, x, ampProvider ? ampProvider->GetXUnitText() : QString(),
                            nullptr, 0);
        break;
    }
    case kViewAmplitudeTrend:
    case kViewAmplitudeTrendAmplSpd: {
        if (!ampProvider && trendProviders.empty())
            return;
        dialog.AddScalePair(amplitude, &yScale, amplitudeRange(ampProvider),
                            ampProvider ? ampProvider->GetYAxisText() : QString(), marked, 0);
        CScale* x = range();
        if (ampProvider)
            ampProvider->GetXRange(*x);
        dialog.AddScalePair(xTitle, &xScale, x, ampProvider ? ampProvider->GetXUnitText() : QString(),
                            nullptr, 0);
        INTrendProvider* first = nullptr;
        // The list may hold null entries, so the first real series is looked up; it supplies the
        // unit and the texts for the trend pages.
        for (INTrendProvider* series : trendProviders)
            if (series) {
                first = series;
                break;
            }
        // A page for the trend values is added only when all series share one scale. With two
        // units there would be two scales and no single range to edit, so the page is left out.
        if (trendUnitScales.m_entries.size() == 1 && first) {
            k220::PhysicalUnit unit;
            first->GetUnit(unit);
            if (CScale* target = trendUnitScales.FindScale(unit)) {
                CScale* values = range();
                bool any = false;
                for (INTrendProvider* series : trendProviders) {
                    CScale r;
                    if (series && series->GetYRange(r))
                        Widen(*values, any, r);
                }
                if (any)
                    values->SetRangeWithMargin(0.0, DBL_MAX);
                QString unitText;
                first->GetUnitText(unitText);
                dialog.AddScalePair(g_strCommon.TrendAmplitude, target, values, unitText, nullptr, 0);
            }
        }
        CScale* horizontal = range();
        bool any = false;
        for (INTrendProvider* series : trendProviders) {
            CScale r;
            if (series && series->GetXRange(r))
                Widen(*horizontal, any, r);
        }
        if (mode == kViewAmplitudeTrend) {
            dialog.AddScale(g_strCommon.TrendTimeInt, &trendScale, horizontal, 0);
        } else {
            QString unitText;
            if (first)
                first->GetXUnitText(unitText);
            dialog.AddScalePair(g_strCommon.TrendXInt, &trendScale, horizontal, unitText, nullptr, 0);
        }
        break;
    }
    case kViewSpectrograph: {
        // The worker takes this lock when it replaces the record lines. It is released at the end
        // of the case, before the dialog opens, so an open dialog does not hold the worker up.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (recordAmpProviders.empty())
            return;
        CScale* x = range();
        CScale* z = range();
        bool anyX = false;
        for (IProviderSpecLine* line : recordAmpProviders) {
            CScale r;
            if (line && line->GetXRange(r))
                Widen(*x, anyX, r);
        }
        double first = 0.0;
        double last = 0.0;
        // The depth range runs from the first record's value to the last one's, in list order, so
        // it can run downwards. If either end has no value, it stays 0 to 1.
        if (recordAmpProviders.front() && recordAmpProviders.back() &&
            recordAmpProviders.front()->GetZValue(first) && recordAmpProviders.back()->GetZValue(last))
            z->SetRange(first, last);
        const int depth = GetDepthKind();
        const QString xUnit =
            recordAmpProviders.front() ? recordAmpProviders.front()->GetXUnitText() : QString();
        dialog.AddScalePair(xTitle, &xScale, x, xUnit, nullptr, 0);
        if (depth == 2 || depth == 3) {
            // The record axis runs either way (the newest record first or last).
            dialog.AddScalePair(depth == 2 ? g_strUnits.Order : g_strUnits.Speed, &zScale, z, QString(),
                                marked, 1);
        } else {
            dialog.AddScale(g_strCommon.DateTime, &zScale, z, 1);
            // The date page has no choice of scale type. The null pointer tells the code after
            // DoModal that there is no dialog value to store.
            marked = nullptr;
        }
        break;
    }
    // The remaining views draw several records on common axes. Their reset ranges therefore cover
    // all record lines together, so that going back to the data cuts off none of them, while
    // titles and units come from the first line.
    default: {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (recordAmpProviders.empty())
            return;
        CScale* y = range();
        CScale* x = range();
        if (!GetFixedAmplitudeRange(*y)) {
            bool any = false;
            for (IProviderSpecLine* line : recordAmpProviders) {
                CScale r;
                if (line && line->GetYRange(r))
                    Widen(*y, any, r);
            }
            if (any)
                y->SetRangeWithMargin(0.0, DBL_MAX);
        }
        bool any = false;
        for (IProviderSpecLine* line : recordAmpProviders) {
            CScale r;
            if (line && line->GetXRange(r))
                Widen(*x, any, r);
        }
        IProviderSpecLine* first = recordAmpProviders.front();
        dialog.AddScalePair(amplitude, &yScale, y, first ? first->GetYAxisText() : QString(), marked, 0);
        dialog.AddScalePair(xTitle, &xScale, x, first ? first->GetXUnitText() : QString(), nullptr, 0);
        break;
    }
    }
    ok = dialog.DoModal() == IDOK;
    if (ok) {
        // Only 1 and 2 are accepted from the dialog. When the spectrograph ran without the choice,
        // a stored 1 or 2 is kept and anything else, such as 0, becomes 1.
        if (marked && (scaleType == 1 || scaleType == 2))
            view->ScaleType = int(scaleType);
        else if (!marked && mode == kViewSpectrograph && view->ScaleType != 1 && view->ScaleType != 2)
            view->ScaleType = 1;
        RequestUpdate(4);
    }
    setFocus();
}

void GraphWnd_Spec::AutoScale() {
    GraphView* view = GetViewParams();
    if (!dataBuffer)
        return;
    // Type 1 also lets later record steps fit the scales again, since those leave them alone only
    // for type 2. It is set before the view is examined, so it takes effect even in the views that
    // leave just below.
    if (view)
        view->ScaleType = 1;
    const int mode = GetViewMode();
    if (mode == kViewUnused || mode == kViewAmplitudeTrendAmplSpd || mode == kViewOverlay)
        return;
    xScale.SetAutoFit(1);
    yScale.SetAutoFit(1);
    if (mode == kViewAmplitudePhase)
        phaseScale.SetAutoFit(1);
    if (mode == kViewAmplitudeTrend) {
        trendScale.SetAutoFit(1);
        trendUnitScales.SetAutoFitAll(1);
    }
    zScale.SetAutoFit(1);
    RequestUpdate(3);
}

// ======== Units ========

k220::PhysicalUnit GraphWnd_Spec::GetDisplayUnit() const {
    return dataBuffer ? dataBuffer->GetRecordValueUnit() : k220::PhysicalUnit{};
}

bool GraphWnd_Spec::CanChangeUnit() const {
    return HasData() && GetViewMode() != kViewSpectrograph && !IsCepstrum();
}

void GraphWnd_Spec::ChangeDisplayUnit() {
    GraphView* view = GetViewParams();
    if (!dataBuffer || !view)
        return;
    // An envelope is offered the units of its own quantity only: its lines do not integrate into
    // the machine's velocity or displacement.
    CDataCell* cell = GetActiveDataCell();
    const bool envelope = cell && cell->IsEnvelope();
    CChangeUnitDlg dialog(envelope ? cell->GetUnit() : dataBuffer->GetRecordValueUnit(), view->ViewUnit,
                          !envelope, !envelope, cell, 0);
    if (dialog.DoModal() == IDOK) {
        k220::PhysicalUnit chosen;
        dialog.GetUnit(chosen);
        // An update still running finishes first, so that it does not see one unit at its start
        // and another at its end.
        WaitForPendingUpdate();
        view->ViewUnit = chosen;
        // Ranges and cursor bar entries are numbers in the old unit and would mean something else
        // in the new one. The scales therefore fit themselves again, and the bar is emptied before
        // the update.
        yScale.SetAutoFit(1);
        phaseScale.SetAutoFit(1);
        trendUnitScales.SetAutoFitAll(1);
        if (cursorBar && cursorBar->Exists())
            cursorBar->RemoveAllItems();
        if (GetViewMode() == kViewAmplitudeTrend)
            RebuildBufferTrends(dataBuffer);
        RequestUpdate(2);
        RefreshFamilyList();
        SaveViewIfAllowed();
    }
    setFocus();
}

// Fills the list with pairs of unit text and menu command and returns their number: 0 without data
// or for a cepstrum, otherwise 4, or 5 with orders. The list is cleared first, so old entries do
// not survive a result of 0.
int GraphWnd_Spec::GetLayerTexts(std::vector<StrIntPair>& units) {
    units.clear();
    if (!dataBuffer || IsCepstrum())
        return 0;
    const std::pair<k220::PhysicalUnit, uint32_t> rows[] = {{k220::UnitCps, ID_UNIT_CPS},
                                                            {k220::UnitHz, ID_UNIT_HZ},
                                                            {k220::UnitCpm, ID_UNIT_CPM},
                                                            {k220::UnitRpm, ID_UNIT_RPM}};
    for (const auto& row : rows)
        units.push_back({UnitToText(row.first), int32_t(row.second)});
    // Orders are multiples of the running speed, so they are offered only when the active record
    // has one.
    if (dataBuffer->HasActiveRecordSpeed())
        units.push_back({g_strUnits.xOrd, int32_t(ID_UNIT_ORDER)});
    return int(units.size());
}

bool GraphWnd_Spec::CanChangeXUnit() const {
    return dataBuffer && !IsCepstrum();
}

void GraphWnd_Spec::ShowXUnitMenu() {
    if (!dataBuffer)
        return;
    std::vector<StrIntPair> units;
    GetFrequencyUnits(units);
    // The present unit code picks the preselected entry. The dialog answers with a command number
    // as well, which is turned back into a unit before the axis changes.
    const int current = dataBuffer->GetXUnitCode();
    OneParamComboStrIntDlg dialog(g_strCommon.ChangeUnitX, g_strCommon.XAxisUnit + QStringLiteral(":"),
                                  &units, int32_t(CommandOfUnitKind(current)), this);
    if (dialog.DoModal() != IDOK)
        return;
    ChangeFrequencyUnit(FrequencyUnitOfCommand(dialog.m_Chosen));
    setFocus();
}
