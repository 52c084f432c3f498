// The Smax window's context menu and commands, its user labels and marks at the cursor, the
// unit and zoom dialogs, the cell stepping and the keys.
#include "graphs/windows/GraphWnd_SMAX.h"

#include "controls/GraphHost.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/NTrendCommandOps.h"
#include "model/cells/GraphParams.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>

using k220::PhysicalUnit;
using namespace platform::ui;

namespace {

// The unit scales a painter of the list draws with: one per unit of its series, at least those
// the set already holds.
size_t UnitCount(const std::vector<INTrendProvider*>& list, const CNUnitScales& scales) {
    // The larger count wins, so units not yet entered in the set are noticed: no entries but two
    // units among the series give 2. An empty list with an empty set gives 0, which ShowZoomDialog
    // turns down just like 2.
    std::vector<PhysicalUnit> units;
    CollectSeriesUnits(&list, &units);
    return std::max(scales.m_entries.size(), units.size());
}

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

// ======== Commands ========

bool GraphWnd_SMAX::OnCommand(int id, int code) {
    if (!buffer)
        return IGraphWnd::OnCommand(id, code);
    switch (uint32_t(id)) {
    case ID_VIEW_AMPLITUDE:
        SetDisplayMode(5);
        break;
    case ID_VIEW_POLAR:
        SetDisplayMode(6);
        break;
    default:
        NTrendCommandOps::RunPolarTrendCommand(*this, uint32_t(id));
        break;
    }
    // The base gets the command after the window has handled it, and its answer is the one
    // returned, so it says nothing about whether a case above matched.
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_SMAX::SetPhaseType(int type) {
    NTrendCommandOps::SetPhaseType(*this, buffer, phaseScales, type);
}

void GraphWnd_SMAX::StepCell(bool next) {
    // The snap is passed as a call, which leaves it to the shared stepping code when the cursor
    // moves to the new cell's series.
    NTrendCommandOps::StepCell(*this, buffer, next, [this] { return SnapCursorToActiveSeries(); });
}

// ======== Context menu ========

void GraphWnd_SMAX::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    NTrendCommandOps::OpenContextMenu(*this, hitOverlay, clickPoint, point, painter, movable);
}

void GraphWnd_SMAX::ShowContextMenu() {
    NTrendCommandOps::PolarTrendMenuItems items;
    INTrendProvider* active = GetActiveSeries();
    // The unit entry needs an active series whose values are not angles, so it is not offered
    // while a phase series is active.
    items.amplitudeUnit = active && !NTrendCommandOps::IsAngleSeries(active);
    NTrendCommandOps::ShowPolarTrendMenu(*this, items);
}

// ======== Labels ========

bool GraphWnd_SMAX::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                   int& link) {
    return NTrendCommandOps::RunLabelDialog(this, label, proposed, text, link);
}

int GraphWnd_SMAX::AddLabelAtPoint() {
    // The label commands take no arguments: they work from activePainter, clickPoint and
    // hitOverlay, which must describe the click before one of them runs.
    return NTrendCommandOps::AddLabel(*this, activePainter, clickPoint, false);
}

void GraphWnd_SMAX::AddCursorMarks() {
    if (!buffer || !HasCursor())
        return;
    // A pending update is finished first, so the loop below walks the painters and series that it
    // leaves behind.
    FinishPendingUpdate();
    // The display is switched on before any mark is added, as new marks would otherwise stay
    // hidden. Only views 1 and 2 add marks, but this switch and the final update request run in
    // the others too.
    if (!GetShowMarks())
        buffer->SetDisplayMode(1);
    const double x = cursor.GetPosition();
    const int view = GetViewType();
    if (view == 1 || view == 2) {
        for (CGraphNStatic* painter : painters) {
            INTrendProvider* series = painter ? painter->GetActiveProvider() : nullptr;
            double z = 0, y = 0;
            // A painter without an active series, or whose series has no value at the cursor, is
            // skipped and the remaining painters still get their marks.
            if (!series || !series->GetValuesAtCursor(&cursor, z, y))
                continue;
            // A series not over time ends the marks; those added stay and nothing is redrawn.
            if (series->GetXAxisKind() != 1)
                return;
            QString unit;
            series->GetUnitText(unit);
            const QString text = FormatFileTimeMs(MsToFileTime(x)) + QStringLiteral("; \r\n") + ValueText(y) +
                                 QStringLiteral(" ") + unit;
            CScale ys;
            painter->GetYScale(&ys);
            // The first position puts the label at the cursor's time, halfway up the painter's y
            // axis. The second pair is the point on the curve that the value was read from.
            series->AddLabel(text, x, ys.GetCenter(), 1, x, y);
        }
    }
    TryRequestUpdate(5);
}

void GraphWnd_SMAX::EditHitLabel() {
    FinishPendingUpdate();
    NTrendCommandOps::EditLabel(*this, hitOverlay, true);
}

void GraphWnd_SMAX::DeleteHitLabel() {
    NTrendCommandOps::DeleteLabel(*this, hitOverlay, [this] { FocusFirstPainter(); });
}

void GraphWnd_SMAX::DeleteAllUserLabels() {
    NTrendCommandOps::DeleteAllLabels(*this, buffer->GetGenerator(), hitOverlay,
                                      [this] { FocusFirstPainter(); });
}

// ======== Mouse and keys ========

void GraphWnd_SMAX::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // Stored before any test, because AddLabelAtPoint takes both from the members and not from
    // arguments.
    clickPoint = point;
    activePainter = painter;
    // Held by its place: the question below lets updates rebuild the labels.
    WaitUntilIdle();
    hitOverlay.Set(painter, movable);
    // The order matters: the user is asked about showing labels only once there is a buffer and a
    // usable view. The null painter is tested last, after the question.
    if (!buffer || !CanUseRecordCommands() || !NTrendCommandOps::AskToShowUserLabels(*this) || !painter)
        return;
    // The overlay is looked up from its stored place only now. The movable passed in may have been
    // replaced while the question was open and must not be used from here on.
    auto* label = dynamic_cast<CMovableLabel*>(NTrendCommandOps::HitOverlayOf(*this, hitOverlay));
    // Only a user label on a trend painter that has a series is edited. A hit on anything else,
    // the legend included, falls through to adding a new label at the point.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel && dynamic_cast<CGraphNStatic*>(painter) &&
        NTrendCommandOps::LabelSeriesOf(painter)) {
        EditHitLabel();
        return;
    }
    AddLabelAtPoint();
}

void GraphWnd_SMAX::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    if (!buffer)
        return;
    activePainter = painter;
    NTrendCommandOps::HandleKey(*this, key, {buffer, &cursor, [this] { return GetActiveSeries(); }});
}

// ======== Units ========

void GraphWnd_SMAX::ChangeDisplayUnit() {
    NTrendCommandOps::ChangeValueUnit(*this, buffer, GetActiveSeries(), amplitudeScales, speedScales);
}

void GraphWnd_SMAX::ChangeSpeedUnit() {
    NTrendCommandOps::ChangeSpeedUnit(*this, buffer, speedAxisScale, speedScales);
}

// ======== Zoom ========

void GraphWnd_SMAX::ShowZoomDialog() {
    using namespace NTrendWindowOps;
    if (!buffer)
        return;
    const int view = GetViewType();
    const ScaleContext context = GetScaleContext();
    NTrendCommandOps::TrendZoom zoom(this, timeScale, speedAxisScale);
    // A missing scale, series or range leaves the dialog unshown.
    bool ready = true;
    // The dialog runs with the lists read and the lock given back.
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    switch (view) {
    case 1:
    case 2:
    case 5: {
        // Each page works on a single unit scale, so every list the view draws must come to
        // exactly one. Two units in one list, or none, keep the dialog closed.
        if (UnitCount(amplitudeSeries, amplitudeScales) != 1 ||
            (view != 5 && UnitCount(phaseSeries, phaseScales) != 1) ||
            (view == 1 && UnitCount(speedSeries, speedScales) != 1))
            ready = false;
        else if (!GetTimeRange(zoom.timeReference))
            ready = false;
        if (!ready)
            break;
        FitAmplitudeScale(context, zoom.amplitudeReference);
        zoom.AddAmplitudePage(amplitudeScales);
        if (view != 5) {
            // Skipped in view 5, which has no phase; the unit count of the phase list was not
            // checked for that view either.
            FitPhaseScale(buffer->GetPhaseType(), phaseSeries, zoom.phaseReference);
            zoom.phaseUnit = NTrendCommandOps::TrendZoom::UnitText(phaseScales);
            zoom.AddPhasePage(phaseScales);
        }
        if (view == 1) {
            FitSpeedScale(context, zoom.speedReference);
            zoom.AddSpeedPage(speedScales);
        }
        zoom.AddTimePage();
        break;
    }
    case 3:
    case 4:
        ready = zoom.AddSpeedViewPages(view, context, FirstOfCurrentCell(amplitudeBySpeed));
        break;
    case 6: {
        IProviderPolar* active = LastPolarOfCurrentCell();
        if (!active) {
            ready = false;
            break;
        }
        active->GetTimeRange(zoom.timeReference);
        zoom.AddTimePage();
        // With at most one cell the polar page needs exactly one series and one painter, otherwise
        // nothing is shown. With two or more cells the dialog opens with the time page alone.
        const bool single = polarSeries.size() == 1 && polarPainters.size() == 1 && polarPainters.front();
        if (buffer->GetCount() <= 1 && !single)
            ready = false;
        else if (buffer->GetCount() <= 1)
            zoom.AddPolarPage(active, polarPainters.front(), &polarXScale, &polarYScale, FitPolarScales);
        break;
    }
    default:
        ready = false;
        break;
    }
    // Given back before the modal dialog runs; otherwise any thread waiting for seriesLock would
    // be blocked for as long as the dialog stays open.
    guard.unlock();
    if (ready)
        zoom.Run(*this, timeScale, speedAxisScale);
    setFocus();
}
