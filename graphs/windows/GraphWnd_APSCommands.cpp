// The amplitude-phase window's context menu and commands, its user labels and Nyquist point
// labels, the unit and zoom dialogs, the cell stepping and the keys.
#include "graphs/windows/GraphWnd_APS.h"

#include "controls/GraphHost.h"
#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/windows/NTrendCommandOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>

using namespace platform::ui;

namespace {

QString ValueText(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

// ======== Commands ========

bool GraphWnd_APS::OnCommand(int id, int code) {
    // The handlers below use the buffer without testing it, so without one the command goes
    // straight to the base.
    if (!buffer)
        return IGraphWnd::OnCommand(id, code);
    switch (uint32_t(id)) {
    case ID_AXIS_SPEED:
        buffer->SetXAxisKind(4);
        ReloadData(1, 1);
        break;
    case ID_DETECT_RMS:
    case ID_DETECT_ZERO_PEAK:
    case ID_DETECT_PEAK_PEAK:
        // Turns the command into the detection type: 33600 gives 1, 33601 gives 2 and 33602 gives
        // 3. The three IDs must stay consecutive and in the order of the types that
        // ShowContextMenu ticks.
        SetDetectionType(int(uint32_t(id) - ID_DETECT_RMS) + 1);
        break;
    case ID_DATA_SELECT:
        SelectData();
        break;
    case ID_VIEW_NYQUIST:
        SetDisplayMode(6);
        break;
    default:
        NTrendCommandOps::RunPolarTrendCommand(*this, uint32_t(id));
        break;
    }
    // Commands handled above reach the base as well, and the result is the base's answer.
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_APS::SetDetectionType(int type) {
    // The running pass is stopped before the type changes, so that it does not mix values of two
    // detection types.
    FinishPendingUpdate();
    buffer->SetDetectionType(type);
    // A new detection changes the size of the amplitudes: a sine of RMS 1 has a zero-peak value of
    // about 1.41 and a peak-peak value of about 2.83. Old zoom ranges would no longer fit. The
    // phase scales keep theirs.
    amplitudeScales.SetAutoFitAll(1);
    speedAxisScale.SetAutoFit(1);
    polarXScale.SetAutoFit(1);
    polarYScale.SetAutoFit(1);
    cursorBarRebuild = 1;
    // Level 2 starts at LoadGraphData, so the values are read again under the new type.
    TryRequestUpdate(2);
    SaveGraphParams();
}

void GraphWnd_APS::SetPhaseType(int type) {
    NTrendCommandOps::SetPhaseType(*this, buffer, phaseScales, type);
}

void GraphWnd_APS::StepCell(bool next) {
    NTrendCommandOps::StepCell(*this, buffer, next, [this] { return SnapCursorToActiveSeries(); });
}

// ======== Context menu ========

void GraphWnd_APS::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    NTrendCommandOps::OpenContextMenu(*this, hitOverlay, clickPoint, point, painter, movable);
}

void GraphWnd_APS::ShowContextMenu() {
    NTrendCommandOps::PolarTrendMenuItems items;
    // Without a series the unit item stays enabled.
    items.amplitudeUnit = !NTrendCommandOps::IsAngleSeries(GetActiveSeries());
    // Captured by reference below, so it has to live in this function until ShowPolarTrendMenu
    // returns.
    CSubMenu detect(this);
    items.afterUnit = [this, &detect](CPopupMenu& menu) {
        // Read when the menu is put together, so the tick shows the type in force at that moment.
        const int detection = buffer->GetDetectionType();
        detect.AppendItem(g_strCommon.RMS, ID_DETECT_RMS, 1, 1, detection == 1);
        detect.AppendItem(g_strCommon.ZeroPeak, ID_DETECT_ZERO_PEAK, 1, 1, detection == 2);
        detect.AppendItem(g_strCommon.PeakPeak, ID_DETECT_PEAK_PEAK, 1, 1, detection == 3);
        menu.AppendItem(g_strCommon.YAxisDetect, 0, 1, 0, 0, &detect);
    };
    items.beforeEnd = [this](CPopupMenu& menu) {
        if (CanSelectData())
            menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECT);
    };
    NTrendCommandOps::ShowPolarTrendMenu(*this, items);
}

// ======== Labels ========

bool GraphWnd_APS::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                  int& link) {
    return NTrendCommandOps::RunLabelDialog(this, label, proposed, text, link);
}

int GraphWnd_APS::AddLabelAtPoint() {
    return NTrendCommandOps::AddLabel(*this, activePainter, clickPoint, false);
}

void GraphWnd_APS::AddCursorMarks() {
    if (!buffer || !HasCursor())
        return;
    // Labels and display mode are changed below, so the running pass has to be out of the way.
    FinishPendingUpdate();
    if (!GetShowMarks())
        buffer->SetDisplayMode(1);
    const int view = GetViewType();
    // In the other views no label is added and just the overlays are redrawn.
    if (view == 1 || view == 2) {
        for (CGraphNStatic* painter : painters) {
            INTrendProvider* first = painter ? painter->GetProviderAt(0) : nullptr;
            NTrendPoint point{};
            // A painter without a series, or whose series has no point at the cursor time, is
            // passed over and the next one still gets its label.
            if (!first || !first->FindPointAtTime(cursor.GetPosition(), point))
                continue;
            // A combined series does not run over time, so a label placed by the cursor time has
            // no meaning on it; the loop ends here.
            if (dynamic_cast<CNTrendProvider_Combined*>(first))
                break;
            // The series' value unit, as the label dialog proposes it (its x unit is empty over time).
            QString unit;
            first->GetUnitText(unit);
            // The time and a semicolon stand on the first line, the value and its unit on the
            // second, such as "12.5 mm/s".
            const QString text = FormatFileTimeMs(MsToFileTime(point.GetX())) + QStringLiteral("; \r\n") +
                                 ValueText(point.y) + QStringLiteral(" ") + unit;
            CScale ys;
            painter->GetYScale(&ys);
            // The label sits at the cursor time, halfway up the painter's value axis, and refers
            // to the point at that time and its value.
            first->AddLabel(text, cursor.GetPosition(), ys.GetCenter(), 1, cursor.GetPosition(), point.y);
        }
    }
    TryRequestUpdate(5);
}

void GraphWnd_APS::EditHitLabel() {
    // Stopped before the hit overlay is used, since a pass may rebuild the labels.
    FinishPendingUpdate();
    NTrendCommandOps::EditLabel(*this, hitOverlay, true);
}

void GraphWnd_APS::DeleteHitLabel() {
    NTrendCommandOps::DeleteLabel(*this, hitOverlay, [this] { FocusFirstPainter(); });
}

void GraphWnd_APS::DeleteAllUserLabels() {
    NTrendCommandOps::DeleteAllLabels(*this, buffer->GetGenerator(), hitOverlay,
                                      [this] { FocusFirstPainter(); });
}

void GraphWnd_APS::TogglePointLabel(POINT point, IGraph* painter) {
    auto* polar = dynamic_cast<CGraphPolar*>(painter);
    IProviderPolar* series = GetActivePolarSeries();
    // Other painter kinds and a window without an active polar series ignore the double click.
    if (!polar || !series)
        return;
    double x = 0, y = 0;
    NTrendPoint nearest{};
    // The click is converted to axis values first, because the nearest point is searched in those
    // and not in pixels.
    if (!polar->PixelToValue(&point, &x, &y) || !series->FindNearestPoint(x, y, nearest))
        return;
    // CollectOverlays is given this label list, so the pass must have ended before an entry is
    // deleted or added.
    FinishPendingUpdate();
    for (auto it = pointLabels.begin(); it != pointLabels.end(); ++it) {
        // Exact comparison works because a label is made from the coordinates of its point: a
        // second double click near the same point finds the same numbers and removes the label.
        if ((*it)->DistanceTo(nearest.z, nearest.y) == 0.0) {
            delete *it;
            pointLabels.erase(it);
            TryRequestUpdate(5);
            // The erase has invalidated the iterator, so the loop must not go on.
            return;
        }
    }
    // The window owns the new label until it is toggled off or the destructor deletes it.
    pointLabels.push_back(
        new CSimpleLabel(nearest.z, nearest.y, NTrendCommandOps::SpeedLabelText(nearest.speed)));
    TryRequestUpdate(5);
}

// ======== Mouse and keys ========

void GraphWnd_APS::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // Views without record commands have speed labels on points instead of user labels, so the
    // click ends here for them.
    if (!CanUseRecordCommands()) {
        if (buffer && painter)
            TogglePointLabel(point, painter);
        return;
    }
    clickPoint = point;
    activePainter = painter;
    // Held by its place: the question below lets updates rebuild the labels.
    WaitUntilIdle();
    // The place is kept instead of the pointer, and the overlay is looked up again from it after
    // the question, when movable may no longer exist.
    hitOverlay.Set(painter, movable);
    if (!buffer || !NTrendCommandOps::AskToShowUserLabels(*this) || !painter)
        return;
    auto* label = dynamic_cast<CMovableLabel*>(NTrendCommandOps::HitOverlayOf(*this, hitOverlay));
    // A hit on a user label never adds a second one on top: it is edited when the painter has a
    // label series, else nothing happens. A click on a free spot or on another overlay adds a
    // label.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
        if (dynamic_cast<CGraphNStatic*>(painter) && NTrendCommandOps::LabelSeriesOf(painter))
            EditHitLabel();
        return;
    }
    AddLabelAtPoint();
}

void GraphWnd_APS::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    if (!buffer)
        return;
    activePainter = painter;
    // The active series goes in as a function, so it is looked up when the key needs it.
    NTrendCommandOps::HandleKey(*this, key, {buffer, &cursor, [this] { return GetActiveSeries(); }});
}

// ======== Units and data selection ========

void GraphWnd_APS::ChangeDisplayUnit() {
    NTrendCommandOps::ChangeValueUnit(*this, buffer, GetActiveSeries(), amplitudeScales, speedScales);
}

void GraphWnd_APS::ChangeSpeedUnit() {
    NTrendCommandOps::ChangeSpeedUnit(*this, buffer, speedAxisScale, speedScales);
}

bool GraphWnd_APS::CanSelectData() const {
    // Data is selected for one cell at a time; with two or more the menu item is left out.
    if (!buffer || buffer->GetCount() != 1)
        return false;
    // Looks through the same two lists as SelectData, so the menu item appears when there is a
    // series to work on.
    return FirstOfCurrentCell(amplitudeSeries) || FirstOfCurrentCell(amplitudeBySpeed);
}

void GraphWnd_APS::SelectData() {
    if (!buffer)
        return;
    INTrendProvider* series = FirstOfCurrentCell(amplitudeSeries);
    if (!series)
        series = FirstOfCurrentCell(amplitudeBySpeed);
    if (!series)
        return;
    {
        // The block ends the wait cursor before the selection starts.
        WaitCursor wait;
        FinishPendingUpdate();
    }
    if (buffer->SelectSeriesData(series, this)) {
        ReloadData(1, 1);
        // The reload runs on the worker, so the record list is refreshed after it has finished and
        // not from half-loaded data.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        // Makes up for the pass stopped above. If that one had got no further than stage 3,
        // RequestUpdate lowers the 4 to 3 and the missing stages are run too.
        TryRequestUpdate(4);
    }
    setFocus();
}

// ======== Zoom ========

void GraphWnd_APS::ShowZoomDialog() {
    using namespace NTrendWindowOps;
    if (!buffer)
        return;
    const int view = GetViewType();
    const ScaleContext context = GetScaleContext();
    NTrendCommandOps::TrendZoom zoom(this, timeScale, speedAxisScale);
    // A missing scale or series leaves the dialog unshown and the focus where it is.
    // The dialog runs with the lists read and the lock given back.
    std::unique_lock<QRecursiveMutex> guard(seriesLock);
    switch (view) {
    case 1:
    case 2:
        // The dialog has one page per quantity, so each scale list in use must hold exactly one
        // entry; two amplitude scales, for instance, mean no dialog.
        if (amplitudeScales.m_entries.size() != 1 || phaseScales.m_entries.size() != 1 ||
            (view == 1 && speedScales.m_entries.size() != 1))
            return;
        // The fits go into the dialog's reference scales, and the window's own scales are handed
        // over separately with the pages.
        FitXAxisScale(context, zoom.timeReference);
        FitAmplitudeScale(context, zoom.amplitudeReference);
        FitPhaseScale(buffer->GetPhaseType(), phaseSeries, zoom.phaseReference);
        zoom.AddAmplitudePage(amplitudeScales);
        zoom.AddPhasePage(phaseScales);
        if (view == 1) {
            FitSpeedScale(context, zoom.speedReference);
            zoom.AddSpeedPage(speedScales);
        }
        zoom.AddTimePage();
        break;
    case 3:
    case 4:
        // A false result means that the speed view has nothing to zoom; the guard releases the
        // lock on this and the other early returns.
        if (!zoom.AddSpeedViewPages(view, context, FirstOfCurrentCell(amplitudeBySpeed)))
            return;
        break;
    case 6: {
        IProviderPolar* active = GetActivePolarSeries();
        if (!active)
            return;
        // The time page is offered for any number of cells, with the active curve's time range as
        // its reference.
        active->GetTimeRange(zoom.timeReference);
        zoom.AddTimePage();
        // The polar page works on one curve in one painter; with several cells the dialog has the
        // time page alone.
        if (buffer->GetCount() <= 1 && polarSeries.size() == 1 && polarPainters.size() == 1 &&
            polarPainters.front())
            zoom.AddPolarPage(active, polarPainters.front(), &polarXScale, &polarYScale,
                              FitSquarePolarScales);
        break;
    }
    default:
        return;
    }
    // Kept through the modal dialog, the lock would block every other thread that wants the series
    // lists until the user closes it.
    guard.unlock();
    zoom.Run(*this, timeScale, speedAxisScale);
    setFocus();
}
