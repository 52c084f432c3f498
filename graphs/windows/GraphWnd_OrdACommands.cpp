// The order-analysis window's context menu and commands: view types, cursor, detection, record
// order, scales and zoom, the display unit, user, machine and speed labels, the data selection
// and the exports of one order to a CSV file and to a new amplitude-phase cell.
#include "controls/GraphHost.h"
#include "controls/OneParamDlg.h"
#include "controls/OpenWrittenFile.h"
#include "controls/SimpleMenu.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/StringUtils.h"
#include "core/ValueText.h"
#include "core/gui/FileDialogs.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "database/I_Db.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrdA.h"
#include "graphs/data/OrdALine.h"
#include "graphs/data/OrdAPolar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/GraphOrdAWaterfall.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/windows/GraphWnd_OrdA.h"
#include "graphs/windows/LabelUserCopy.h"
#include "model/cells/CellDisplay.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <cfloat>
#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// The question box's type: OK and Cancel with a question mark.
constexpr uint32_t kAskOkCancel = 33;

// The type tag is read before the static_cast, so the cast is reached only by an overlay that
// reports itself as a movable label; a null pointer or another kind of overlay gives null, which
// the callers test for.
CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

// One menu command and the view number it stands for, in the numbering that GetView and
// SetDisplayMode use and that the switches over the view below rely on.
struct ViewCommand {
    uint32_t command;
    int view;
};
// A new view needs a row here to be reachable by a command, and its number must also be handled in
// the switches of AutoScale, ShowZoomDialog and the cursor code.
constexpr ViewCommand kViewCommands[] = {
    {GraphWnd_OrdA::ID_VIEW_AMPLITUDE, 1},
    {GraphWnd_OrdA::ID_VIEW_AMPLITUDE_PHASE, 2},
    {GraphWnd_OrdA::ID_VIEW_AMPLITUDE_TREND, 3},
    {GraphWnd_OrdA::ID_VIEW_STACKED, 6},
    {GraphWnd_OrdA::ID_VIEW_WATERFALL, 4},
    {GraphWnd_OrdA::ID_VIEW_POLAR, 8},
    {GraphWnd_OrdA::ID_VIEW_FILTERED_ORBIT, 7},
    {GraphWnd_OrdA::ID_VIEW_AMPLITUDE_POLAR, 9},
    {GraphWnd_OrdA::ID_VIEW_AMPLITUDE_PHASE_TREND, 10},
};

} // namespace

// ======== Commands ========

bool GraphWnd_OrdA::OnCommand(int id, int code) {
    const auto command = uint32_t(id);
    // Choosing the view that is already shown is skipped, so it causes no rebuild. A matched
    // command is not consumed here: it runs on through the code below to the base class.
    for (const ViewCommand& entry : kViewCommands) {
        if (command != entry.command || !buffer || entry.view == GetView())
            continue;
        // The filtered orbit works with detection 2, the zero-to-peak entry of the menu. It is set
        // before the view changes, so the switch already finds it, and ShowContextMenu greys the
        // detection items in that view to keep it.
        if (entry.view == 7)
            buffer->SetDetectType(2);
        SetDisplayMode(entry.view);
    }
    // A command the family handler has taken skips the switch below, but the base class still sees
    // it.
    if (OnFamilyCommand(command))
        return IGraphWnd::OnCommand(id, code);
    switch (command) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_LABEL_ADD:
        AddLabelAtClick();
        break;
    case ID_LABEL_EDIT:
        FinishPendingUpdate();
        EditLabel(activePainter);
        break;
    case ID_DETECT_RMS:
    case ID_DETECT_0P:
    case ID_DETECT_PP:
        // Relies on the three detection ids being consecutive: ID_DETECT_RMS gives 0 + 1 = 1,
        // ID_DETECT_0P gives 2 and ID_DETECT_PP gives 3, the same codes that the menu compares
        // with ViewDetectTp.
        SetDetectType(int(command - ID_DETECT_RMS) + 1);
        break;
    case ID_LABEL_GENERAL:
        ToggleMachineLabels(3);
        break;
    case ID_LABEL_GEAR:
        ToggleMachineLabels(4);
        break;
    case ID_LABEL_VANES:
        ToggleMachineLabels(5);
        break;
    case ID_LABEL_SAVE_AS_USER:
        SaveLabelAsUser();
        break;
    case ID_PHASE_180:
    case ID_PHASE_360:
        // The 180 degree type is stored as 2 and the 360 degree type as 1; the check marks in
        // ShowContextMenu use the same codes.
        SetPhaseType(command == ID_PHASE_180 ? 2 : 1);
        break;
    case ID_EXPORT_CSV:
        ExportOrderCsv();
        break;
    case ID_EXPORT_APS:
        // A result of 0, from a cancelled name dialog or a failed store, ends the command here
        // with false, and the base class is not called.
        if (!ExportOrderToApsCell())
            return false;
        break;
    default:
        break;
    }
    return IGraphWnd::OnCommand(id, code);
}

// Changes how amplitudes are detected (1 RMS, 2 zero-to-peak, 3 peak-to-peak). The pending update
// is finished first because the buffer is about to change, and the new choice is saved with the
// graph's parameters at the end.
void GraphWnd_OrdA::SetDetectType(int type) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SetDetectType(type);
    // The polar provider holds record data of its own, which is released along with the change.
    // The cast gives null when there is no provider or it is of another kind, and then there is
    // nothing to release.
    if (auto* polar = dynamic_cast<CProviderPolarByOrd*>(polarProvider))
        polar->ReleaseRecordData();
    // Ranges fitted under the old detection no longer suit the values: a sine of 1 RMS has a peak
    // of about 1.41 and a peak-to-peak value of about 2.83. The x axis shows orders and keeps its
    // range.
    for (CScale* scale :
         {&amplitudeScale, &phaseScale, &orbitXScale, &orbitYScale, &polarXScale, &polarYScale})
        scale->SetAutoFit(1);
    // The items are taken out at once, and the flag asks for the bar to be filled again, so it
    // does not go on showing values of the former detection.
    if (cursorBar->Exists()) {
        cursorBar->RemoveAllItems();
        cursorBarRebuild = 1;
    }
    TryRequestUpdate(2);
    SaveGraphParams();
}

// The waterfall's depth axis is refitted in any case, since it follows the order of the records;
// amplitude and phase are refitted only when the user has not fixed the scales.
void GraphWnd_OrdA::SetOrderDirection(int direction) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    waterfallZScale.SetAutoFit(1);
    buffer->SetRecordOrderDirection(direction);
    if (!IsFixedScaleType()) {
        amplitudeScale.SetAutoFit(1);
        phaseScale.SetAutoFit(1);
    }
    TryRequestUpdate(2);
    NotifyOwnerTab();
}

// Unlike SetOrderDirection, this refits amplitude and phase even when the scales are fixed, and it
// refreshes this window by PostRefresh instead of notifying the owner tab.
void GraphWnd_OrdA::SetSortKey(int key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    amplitudeScale.SetAutoFit(1);
    phaseScale.SetAutoFit(1);
    waterfallZScale.SetAutoFit(1);
    buffer->SetRecordOrderKind(key);
    TryRequestUpdate(2);
    PostRefresh();
}

// The buffer keeps a single code, so one group of machine labels at most is shown. With 3 shown,
// code 4 switches to 4, and code 4 once more gives 0, which hides them.
void GraphWnd_OrdA::ToggleMachineLabels(int code) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SetDisplayLabel(buffer->GetDisplayLabel() == code ? 0 : code);
    TryRequestUpdate(2);
}

// The scales are marked for refitting even without a buffer, so data that arrives later is fitted
// to the new phase range. In view 10 the trend axes are refitted too, because that view also shows
// the phase.
void GraphWnd_OrdA::SetPhaseType(int type) {
    phaseScale.SetAutoFit(1);
    if (GetView() == 10)
        trendUnitScales.SetAutoFitAll(1);
    if (buffer) {
        FinishPendingUpdate();
        buffer->SetPhaseType(type);
        TryRequestUpdate(2);
    }
    if (cursorBar->Exists()) {
        cursorBar->RemoveAllItems();
        cursorBarRebuild = 1;
    }
}

// ======== Scales, zoom and unit ========

void GraphWnd_OrdA::AutoScale() {
    // Type 1 lets the scales follow the data again; type 2 is the fixed one. It is set before the
    // switch, so it also takes effect in the views that return below without asking for an update.
    if (GraphView* view = GetViewParams())
        view->ScaleType = 1;
    switch (GetView()) {
    case 1:
    case 4:
        for (CScale* scale : {&xScale, &amplitudeScale, &waterfallZScale})
            scale->SetAutoFit(1);
        break;
    case 2:
        for (CScale* scale : {&xScale, &amplitudeScale, &phaseScale, &waterfallZScale})
            scale->SetAutoFit(1);
        break;
    case 3:
    case 10:
        for (CScale* scale : {&xScale, &amplitudeScale, &waterfallZScale})
            scale->SetAutoFit(1);
        ResetTrendScales();
        break;
    default:
        return;
    }
    TryRequestUpdate(3);
}

// Refits only the axes of the plot that was last active and leaves ScaleType as it is. The null
// test comes first so that a painter member that is null in the current view can never match in
// the comparisons below.
void GraphWnd_OrdA::AutoScaleActivePainter() {
    IGraph* painter = activePainter;
    if (!painter)
        return;
    if (painter == amplitudePainter || painter == waterfallPainter) {
        for (CScale* scale : {&xScale, &amplitudeScale, &waterfallZScale})
            scale->SetAutoFit(1);
    } else if (painter == phasePainter) {
        for (CScale* scale : {&xScale, &phaseScale, &waterfallZScale})
            scale->SetAutoFit(1);
    } else if (painter == staticTrendPainter || painter == nTrendPainter) {
        ResetTrendScales();
    } else if (painter == polarPainter) {
        for (CScale* scale : {&polarXScale, &polarYScale, &polarRadiusScale})
            scale->SetAutoFit(1);
    } else if (painter != orbitPainter && !stackedPainters.empty()) {
        for (CScale* scale : {&xScale, &amplitudeScale, &waterfallZScale})
            scale->SetAutoFit(1);
    } else {
        return;
    }
    TryRequestUpdate(3);
}

// Collects one page per axis of the current view while holding the provider lock, then shows the
// dialog without it. The dialog is given the addresses of the window's scales next to locally
// fitted ranges, so those locals have to stay alive until DoModal has returned.
void GraphWnd_OrdA::ShowZoomDialog() {
    if (!buffer) {
        setFocus();
        return;
    }
    GraphView* params = GetViewParams();
    // Goes into the dialog by address and comes back as the scale type chosen there. It starts at
    // 1 when there are no parameters or they hold anything but 2.
    unsigned choice = params && params->ScaleType == 2 ? 2 : 1;
    CZoomDlg dialog(this);
    bool pages = false;
    const int view = GetView();
    // Amplitude and X of a line: fitted ranges for reference.
    CScale amplitudeRange, xRange, phaseRange, trendRange, timeRange, unitRange, polarX, polarY, radius;
    // A copy for the dialog to work on. The real trend scales get its range only after OK, so
    // cancelling leaves them as they were.
    CScale trendScale;
    // Fills xRange as well as the amplitude page; addXPage shows that range, so it has to be
    // called after this one. They are separate so that view 2 can put its phase page between the
    // two.
    const auto addLinePages = [&](IProviderOrdALine* line) {
        FitAmplitudeRange(line, amplitudeRange);
        line->GetXRange(xRange);
        dialog.AddScalePair(g_strGraphViewType.Amplitude, &amplitudeScale, &amplitudeRange,
                            line->GetYAxisText(), &choice, 0);
    };
    const auto addXPage = [&](IProviderOrdALine* line) {
        dialog.AddScalePair(g_strCommon.XShort, &xScale, &xRange, line->GetXUnitText(), nullptr, 0);
    };
    const auto addPolarPage = [&] {
        FitPolarRanges(polarProvider, polarX, polarY);
        // Both axes keep one range, as the polar painter needs.
        dialog.AddXYScalePage(
            g_strCommon.XYShort, polarProvider->GetUnitText(), &polarXScale, &polarYScale, &polarX, &polarY,
            [](const CScale& master, CScale* other) {
                // Runs with the edited axis as master: an x range of -50 to 50 is copied to y, and
                // the second function does the same from y to x. A null partner is left alone.
                if (other)
                    other->CopyRange(master);
            },
            [](const CScale& master, CScale* other) {
                if (other)
                    other->CopyRange(master);
            },
            nullptr, 0);
    };
    // The lines and the polar provider can be replaced by the worker, so they are read under the
    // lock.
    std::unique_lock<QRecursiveMutex> guard(providerLock);
    switch (view) {
    case 1:
        if (amplitudeLine) {
            addLinePages(amplitudeLine);
            addXPage(amplitudeLine);
            pages = true;
        }
        break;
    case 2:
        if (amplitudeLine || phaseLine) {
            if (amplitudeLine)
                addLinePages(amplitudeLine);
            if (phaseLine) {
                phaseLine->GetYRange(phaseRange);
                dialog.AddScalePair(g_strCommon.Phase, &phaseScale, &phaseRange, phaseLine->GetYAxisText(),
                                    nullptr, 0);
            }
            // The x range and its unit come from the amplitude line, so a view with only a phase
            // line gets no x page.
            if (amplitudeLine)
                addXPage(amplitudeLine);
            pages = true;
        }
        break;
    case 3:
    case 10:
        if (amplitudeLine) {
            addLinePages(amplitudeLine);
            addXPage(amplitudeLine);
            pages = true;
        }
        // A trend page is offered only if it stands for one axis: a single trend scale, or else a
        // single entry among the scales kept per unit. With several there would be no telling
        // which one the page edits.
        if (trendScales.size() == 1) {
            GetTrendValueRange(trendRange);
            trendScale.CopyRange(*trendScales.front());
            dialog.AddScalePair(g_strCommon.TrendAmplitude, &trendScale, &trendRange, QString(), nullptr, 0);
            GetTrendTimeRange(timeRange);
            dialog.AddScale(g_strCommon.TrendTimeInt, &trendTimeScale, &timeRange, 0);
            pages = true;
        } else if (trendUnitScales.m_entries.size() == 1) {
            const k220::PhysicalUnit unit = GetTrendUnit();
            // The one entry may belong to another unit than the current trend's. Then no scale is
            // found and no trend page is added.
            if (CScale* scale = trendUnitScales.FindScale(unit)) {
                GetTrendValueRange(unitRange);
                dialog.AddScalePair(g_strCommon.TrendAmplitude, scale, &unitRange, UnitToText(unit), nullptr,
                                    0);
                GetTrendTimeRange(timeRange);
                dialog.AddScale(g_strCommon.TrendTimeInt, &trendTimeScale, &timeRange, 0);
                pages = true;
            }
        }
        break;
    case 4:
    case 6:
        // The ranges cover the lines of the whole list, while the unit texts are taken from the
        // active line alone. Without an active line there are no pages.
        if (IProviderOrdALine* line = GetActiveListLine()) {
            GetLinesYRange(amplitudeRange);
            GetLinesXRange(xRange);
            dialog.AddScalePair(g_strGraphViewType.Amplitude, &amplitudeScale, &amplitudeRange,
                                line->GetYAxisText(), &choice, 0);
            dialog.AddScalePair(g_strCommon.XShort, &xScale, &xRange, line->GetXUnitText(), nullptr, 0);
            pages = true;
        }
        break;
    case 8:
        if (polarProvider) {
            addPolarPage();
            pages = true;
        }
        break;
    case 9:
        if (amplitudeLine && polarProvider) {
            addLinePages(amplitudeLine);
            addXPage(amplitudeLine);
            addPolarPage();
            // The radius of the polar plot is time. The range of the records is known only to the
            // provider by order; for another kind the reference range stays as it was constructed.
            if (auto* byOrder = dynamic_cast<CProviderPolarByOrd*>(polarProvider))
                byOrder->GetRecordTimeRange(radius);
            dialog.AddScale(g_strCommon.TimeInt, &polarRadiusScale, &radius, 0);
            pages = true;
        }
        break;
    default:
        break;
    }
    // Released before the modal dialog, which can stay open as long as the user likes; holding it
    // would block whoever else needs the providers for all that time.
    guard.unlock();
    if (pages && dialog.DoModal() == IDOK) {
        // Only the two known types are written back, so any other value of the choice leaves the
        // stored type alone.
        if (params && (choice == 1 || choice == 2))
            params->ScaleType = int32_t(choice);
        // The one trend page stands for every trend axis.
        if (trendScales.size() == 1 && trendScale.GetSpan() > 0)
            for (CScale* scale : trendScales)
                scale->CopyRange(trendScale);
        TryRequestUpdate(4);
    }
    setFocus();
}

// Lets the user pick the unit for display, starting from the cell's measured unit and the present
// choice. Axes that carry the measured quantity are refitted; the x axis is not, as orders do not
// depend on the unit.
void GraphWnd_OrdA::ChangeDisplayUnit() {
    GraphView* view = GetViewParams();
    if (buffer && view) {
        k220::PhysicalUnit measured{};
        buffer->GetCellUnit(measured);
        CChangeUnitDlg dialog(measured, view->ViewUnit, false, false, nullptr, 0);
        if (dialog.DoModal() == IDOK) {
            // The unit is written straight into the view's parameters, so a running update is
            // finished before they change under it.
            FinishPendingUpdate();
            dialog.GetUnit(view->ViewUnit);
            for (CScale* scale : {&amplitudeScale, &phaseScale, &orbitXScale, &orbitYScale})
                scale->SetAutoFit(1);
            for (CScale* scale : trendScales)
                scale->SetAutoFit(1);
            trendUnitScales.SetAutoFitAll(1);
            if (cursorBar->Exists())
                cursorBar->RemoveAllItems();
            const int type = GetView();
            // The trend views hold data of their own. Fresh providers are made first and the older
            // data is released after that, in the same order as when the cursor changes the trend.
            if (type == 3 || type == 10) {
                buffer->RefreshTrendProviders();
                buffer->ReleaseOlderTrendData();
            }
            TryRequestUpdate(2);
            SaveGraphParams();
        }
    }
    setFocus();
}

void GraphWnd_OrdA::SelectData() {
    if (!buffer)
        return;
    {
        // The block limits the wait cursor to the waiting itself, so the ordinary cursor is back
        // when the dialog opens.
        WaitCursor wait;
        FinishPendingUpdate();
    }
    COrdARecVector* vector = buffer->GetActiveVector();
    // The conditions run in this order: the shown records are collected only after the dialog was
    // accepted. If it was cancelled or the collecting fails, the window is merely redrawn.
    if (vector && vector->SelectRecordsByDialog() && buffer->CollectShownRecords()) {
        ReloadData(0, 1);
        // The reload has to be finished before the record list is refreshed, or the list could be
        // filled from the state before it.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        TryRequestUpdate(4);
    }
    setFocus();
}

// ======== Context menu ========

void GraphWnd_OrdA::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // The overlays must not be rebuilt while the clicked one is noted. What is stored here
    // (overlay, point, painter and x value) is what the menu's commands work on later.
    WaitUntilIdle();
    contextOverlay.Set(painter, movable);
    contextPoint = point;
    activePainter = painter;
    double y = 0;
    // Stays 0 when the click hit no painter or the conversion gives no value.
    contextX = 0;
    if (painter)
        painter->PixelToValue(&point, &contextX, &y);
    ShowContextMenu();
}

void GraphWnd_OrdA::ShowContextMenu() {
    // The window without data and a click on a label have menus of their own. The code below uses
    // the buffer without testing it, so it relies on the first call having taken over when there
    // is none.
    if (TrackMenuWithoutData() || TrackLabelMenu(ContextLabel()))
        return;
    CPopupMenu menu(this);
    // The submenus are declared in this scope, even those filled only under a condition, because
    // the main menu is handed their addresses and they must live until TrackMenuEnd has run.
    CSubMenu position(this);
    const GraphView* params = GetViewParams();
    const int view = GetView();
    CSubMenu types(this);
    AppendViewTypeMenu(menu, types);
    CSubMenu cursors(this);
    AppendCursorMenu(menu, cursors, xCursor.GetMode());
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.YAxisUnit, ID_DISPLAY_UNIT);

    CSubMenu phase(this);
    // Only the views 2 and 10 draw a phase axis that the type applies to.
    if (view == 2 || view == 10) {
        const int type = buffer->GetPhaseType();
        phase.AppendItem(g_strCommon.Phase_180, ID_PHASE_180, 1, 1, type == 2);
        phase.AppendItem(g_strCommon.Phase_360, ID_PHASE_360, 1, 1, type == 1);
        menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
    }
    CSubMenu detect(this);
    // Without parameters this is 0, which matches none of the three codes, so no item is checked.
    const int detection = params ? params->ViewDetectTp : 0;
    const int detectEnabled = view != 7 ? 1 : 0;
    detect.AppendItem(g_strCommon.RMS, ID_DETECT_RMS, detectEnabled, 1, detection == 1);
    detect.AppendItem(g_strCommon.ZeroPeak, ID_DETECT_0P, detectEnabled, 1, detection == 2);
    detect.AppendItem(g_strCommon.PeakPeak, ID_DETECT_PP, detectEnabled, 1, detection == 3);
    menu.AppendItem(g_strCommon.YAxisDetect, 0, 1, 0, 0, &detect);

    CSubMenu order(this);
    CSubMenu sort(this);
    AppendRecordOrderMenus(menu, order, sort);
    menu.AppendSeparator();
    CSubMenu scaleY(this);
    AppendScaleMenus(menu, scaleY);
    menu.AppendSeparator();

    CSubMenu labels(this);
    // When there is a waterfall, a click on it gets no label menu but a click beside it does.
    // Without a waterfall it is enough that a painter was clicked.
    const bool labelsMenu = waterfallPainter ? activePainter != waterfallPainter : activePainter != nullptr;
    if (labelsMenu) {
        labels.AppendItem(g_strLabel.AddLabel, ID_LABEL_ADD, HasCursor() ? 1 : 0, 1, 0);
        if (xCursor.GetMode() != 0)
            labels.AppendItem(g_strLabel.AddLabelToCur, ID_LABEL_ADD_AT_CURSOR, HasCursor() ? 1 : 0, 1, 0);
        labels.AppendItem(g_strLabel.DeleteAllLbl, ID_LABEL_DELETE_ALL);
        labels.AppendSeparator();
        labels.AppendItem(g_strLabel.DisplayUser, ID_LABEL_TOGGLE_DISPLAY, 1, 1, GetShowMarks());
        labels.AppendSeparator();
        const int code = buffer->GetDisplayLabel();
        labels.AppendItem(g_strLabel.DisplayGeneral, ID_LABEL_GENERAL, 1, 1, code == 3);
        labels.AppendItem(g_strLabel.DisplayGear, ID_LABEL_GEAR, 1, 1, code == 4);
        labels.AppendItem(g_strLabel.DisplayBlade, ID_LABEL_VANES, 1, 1, code == 5);
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }
    CSubMenu grid(this);
    AppendGridMenu(menu, grid);
    menu.AppendSeparator();

    CSubMenu output(this);
    AppendOutputItems(output);
    // One order is exported as its trend over the records, so the two items belong to the trend
    // views.
    if (view == 3 || view == 10) {
        output.AppendItem(g_strCommon.Export, ID_EXPORT_CSV);
        output.AppendItem(g_strCommon.ExportToAP, ID_EXPORT_APS);
    }
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    TrackMenuEnd(menu, position);
}

// ======== User labels ========

bool GraphWnd_OrdA::GetShowMarks() const {
    return buffer && buffer->GetDisplayUserLabel() > 0;
}

void GraphWnd_OrdA::SetShowMarks(bool show) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SetDisplayUserLabel(show ? 1 : 0);
    TryRequestUpdate(2);
}

// Puts a user label on the line under the opened menu. Its height is the line's value at that x
// and not the height of the click, so the label sits on the curve.
bool GraphWnd_OrdA::AddLabelAtClick() {
    IGraph* painter = activePainter;
    IProviderOrdALine* line = GetPainterLine(painter);
    if (!line)
        return false;
    double x = 0;
    double y = 0;
    POINT point = contextPoint;
    if (!painter->PixelToValue(&point, &x, &y))
        return false;
    // The conversion above serves as a check that the point still maps to a value. The x noted
    // when the menu opened is what counts, as the axis may have been rescaled since then.
    x = contextX;
    return AddUserLabel(painter, line, x, line->GetValueAt(x));
}

// Marks the amplitude line only; the phase line gets no label from here.
void GraphWnd_OrdA::AddCursorMarks() {
    if (!buffer || !amplitudeLine || !amplitudePainter)
        return;
    AddCursorLabel(amplitudePainter, amplitudeLine, xCursor.GetPosition());
}

CMovableLabel* GraphWnd_OrdA::ContextLabel() {
    // The overlays are rebuilt by the worker: they are looked up once it is idle.
    WaitUntilIdle();
    return AsLabel(contextOverlay.Get());
}

// Opens the dialog only if the painter has a line and the menu point still has a label. Afterwards
// true means that the dialog was accepted, even if the line did not take the new text; only a
// taken text asks for an update.
bool GraphWnd_OrdA::EditLabel(IGraph* painter) {
    CMovableLabel* label = ContextLabel();
    if (!GetPainterLine(painter) || !label)
        return false;
    CLabelAddOrEditDlg dialog(label, this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The dialog let updates run: the label and its line are looked up again, between updates.
    FinishPendingUpdate();
    IProviderOrdALine* line = GetPainterLine(painter);
    label = ContextLabel();
    if (!line || !label)
        return false;
    if (line->SetLabelText(label, dialog.GetText(), dialog.GetLink()))
        TryRequestUpdate(5);
    label->SetHitState(0);
    return true;
}

bool GraphWnd_OrdA::DeleteLabelUnderMenu() {
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskOkCancel) != IDOK)
        return false;
    // The box let updates run: the label is the one now at the clicked place.
    FinishPendingUpdate();
    IProviderOrdALine* line = GetPainterLine(activePainter);
    CMovableLabel* label = ContextLabel();
    if (!label || !line)
        return false;
    if (!line->DeleteLabel(label))
        return false;
    // The remembered overlay has just been deleted, so it is forgotten before another command can
    // look it up.
    contextOverlay.Reset();
    TryRequestUpdate(5);
    return true;
}

// Removes the user labels of the active painter's line only. False means cancelled, no line, or
// that the line reported no deletion, and then no update is requested.
bool GraphWnd_OrdA::DeleteAllUserLabels() {
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskOkCancel) != IDOK)
        return false;
    IProviderOrdALine* line = GetPainterLine(activePainter);
    if (!line)
        return false;
    FinishPendingUpdate();
    if (!line->DeleteUserLabels())
        return false;
    TryRequestUpdate(5);
    return true;
}

// The waiting is passed as a function, so the helper decides when the pending update has to be
// finished. A null label or line is handed on for the helper to deal with.
bool GraphWnd_OrdA::SaveLabelAsUser() {
    if (!AddUserCopyOfLabel(ContextLabel(), GetPainterLine(activePainter), [this] { FinishPendingUpdate(); }))
        return false;
    TryRequestUpdate(5);
    return true;
}

// Acts by view: none in the orbit, a speed label in the polar views, and elsewhere the user label
// that was hit is edited or a new one is added at the nearest point of the line.
void GraphWnd_OrdA::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    if (!buffer)
        return;
    const int view = GetView();
    if (view == 7)
        return;
    if (view == 8 || view == 9) {
        // In view 9 the amplitude plot lies beside the polar one; a double click there ends here
        // without any label.
        if (painter && painter == polarPainter && polarProvider)
            ToggleSpeedLabel(painter, point);
        return;
    }
    // Held by its place: the box and the reload below rebuild the labels.
    WaitUntilIdle();
    contextOverlay.Set(painter, movable);
    // A new label would not be seen while user labels are hidden, so the user is asked to show
    // them first. After OK the code goes on to add the label; cancelling leaves both settings and
    // labels alone.
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.Msg_AddUSerLabelQ,
                           kAskOkCancel) != IDOK)
            return;
        buffer->SetDisplayUserLabel(1);
        TryRequestUpdate(2);
    }
    FinishPendingUpdate();
    IProviderOrdALine* line = GetPainterLine(painter);
    if (!painter || !line)
        return;
    CMovableLabel* label = ContextLabel();
    // Only user labels can be edited this way. On a machine label the code goes on and places a
    // new user label.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
        EditLabel(painter);
        return;
    }
    double x = 0;
    double y = 0;
    if (!painter->PixelToValue(&point, &x, &y))
        return;
    // Preset with the clicked place, so the label still has a position if the line finds no
    // nearest value. If it does, both coordinates are taken from the line.
    double nearest = x;
    double value = y;
    int index = 0;
    if (line->FindNearestValue(x, &nearest, &value, &index)) {
        x = nearest;
        y = value;
    }
    AddUserLabel(painter, line, x, y);
}

// Adds a label with the speed at the nearest polar point or removes the one already there. The
// caller must have checked the painter and the polar provider, as both are used here without a
// test.
void GraphWnd_OrdA::ToggleSpeedLabel(IGraph* painter, POINT point) {
    double x = 0;
    double y = 0;
    if (!painter->PixelToValue(&point, &x, &y))
        return;
    NTrendPoint picked{};
    if (!polarProvider->FindNearestPoint(x, y, picked))
        return;
    FinishPendingUpdate();
    CSimpleLabel* onPoint = nullptr;
    // Labels are created from the z and y of a point, so a second double click on the same point
    // gives a distance of exactly 0. Both places must keep using the same pair of coordinates.
    for (CSimpleLabel* label : speedLabels)
        if (label->DistanceTo(picked.z, picked.y) == 0)
            onPoint = label;
    if (onPoint) {
        // The list holds plain pointers that this window created, so the entry is removed from it
        // before the label is deleted.
        std::erase(speedLabels, onPoint);
        delete onPoint;
    } else {
        // DBL_MAX marks a record without a speed; it gets a fixed text instead of a number with
        // the unit from the user's settings.
        const bool hasSpeed = picked.speed != DBL_MAX;
        const QString text = hasSpeed ? FormatValueText(picked.speed, g_UserGlobalSettings.ValPrec) +
                                            QStringLiteral(" ") + UnitToText(g_UserGlobalSettings.Speed)
                                      : g_strCommon.NoSpeed;
        speedLabels.push_back(new CSimpleLabel(picked.z, picked.y, text));
    }
    TryRequestUpdate(5);
}

// ======== Exports of one order ========

bool GraphWnd_OrdA::GetExportOrder(double& order) {
    // An active cursor decides the order. Without one the first value of the amplitude line's data
    // is taken, and false is returned if there is no line or it has no data.
    if (xCursor.GetMode() != 0) {
        order = xCursor.GetPosition();
        return true;
    }
    std::vector<float> points;
    size_t count = 0;
    if (!amplitudeLine || !amplitudeLine->GetData(points, count) || count == 0 || points.empty())
        return false;
    order = points[0];
    return true;
}

QString GraphWnd_OrdA::ProposeOrderFileName(const QString& cellName, double order) {
    // Only the cell's name is turned into a valid file name; the order is added afterwards in
    // brackets. A cell named Pump gives a name that starts with Pump_ORD[ and ends with ].
    return MakeValidFileName(cellName, true, true, false) + QStringLiteral("_ORD[") +
           FormatNumberLocale(order, 1, true, false) + QStringLiteral("]");
}

// Finds the cell and the order under the provider lock and releases it before the file dialog
// opens, so the worker is not held up meanwhile. False means no order cell, no order, a cancelled
// dialog or a failed write.
bool GraphWnd_OrdA::ExportOrderCsv() {
    std::unique_lock<QRecursiveMutex> guard(providerLock);
    auto* cell =
        buffer && amplitudeLine ? dynamic_cast<CDataCellOrder*>(amplitudeLine->GetDataCell()) : nullptr;
    double order = 0;
    if (!cell || !GetExportOrder(order))
        return false;
    guard.unlock();
    QString path;
    if (!ShowSaveFileDialog(this, ProposeOrderFileName(cell->GetName(), order), QStringLiteral("csv"),
                            path) ||
        path.isEmpty())
        return false;
    {
        // The wait cursor ends with this block, before the written file is opened.
        WaitCursor wait;
        if (!cell->ExportOrderCsv(path, float(order)))
            return false;
    }
    OpenWrittenFile(this, path);
    return true;
}

// Stores the trend of one order as a new cell beside the source cell. OnCommand treats 0 as the
// command having ended; it is returned for a cancelled name and for values or a row that could not
// be stored, while 1 also covers the exits where there was nothing to export to or from.
int GraphWnd_OrdA::ExportOrderToApsCell() {
    std::unique_lock<QRecursiveMutex> guard(providerLock);
    auto* cell =
        buffer && amplitudeLine ? dynamic_cast<CDataCellOrder*>(amplitudeLine->GetDataCell()) : nullptr;
    double order = 0;
    if (!cell || !GetExportOrder(order))
        return 1;
    guard.unlock();
    std::vector<MeasValue> values;
    // The values are collected in this unit and the new cell is given the same one below, so
    // numbers and unit agree.
    const k220::PhysicalUnit unit = cell->GetUnit();
    if (!cell->CollectOrderTrend(order, values, unit, cell->GetDisplayDetectType()) || values.empty()) {
        ShowMessageBox(g_strCommon.NoData, g_strCommon.Info, MB_OK | MB_ICONINFORMATION);
        return 1;
    }
    IGraphHost* host = GetOwnerTab();
    auto* parent = dynamic_cast<CBranch*>(cell->GetParent());
    I_Db* database = cell->GetDb();
    // Host, parent branch and database are checked before the name is asked for, so the user does
    // not type one in vain.
    if (!host || !parent || !database)
        return 1;
    OneParam2Dlg dialog(g_strCommon.Name, QStringLiteral("aps_ord_") + FormatValueText(order, 1), this);
    if (dialog.DoModal() != IDOK)
        return 0;
    CDataCell* made = CreateNewDataCell(CDataCellAPS::kDataType, database, parent);
    auto* aps = dynamic_cast<CDataCellAPS*>(made);
    // A null result or a cell of another type ends here; deleting null has no effect, so both
    // cases share this path.
    if (!aps) {
        delete made;
        return 1;
    }
    aps->SetName(dialog.m_Text);
    aps->SetToRoute(2);
    // The unit goes in with the cell's row: the store below writes only the values.
    aps->SetUnit(unit);
    parent->InsertChildSorted(aps);
    // The cell is already in the tree at this point. On failure it is taken out of its parent
    // before it is deleted, so the tree keeps no pointer to a dead cell.
    if (!aps->InsertIntoDb()) {
        parent->RemoveChild(aps);
        delete aps;
        return 1;
    }
    host->AttachNewTreeItem(aps);
    // A failed store leaves the new cell empty in the tree, a failed rewrite of its row after
    // the values leaves it with them; the data layer has said why.
    const bool stored = aps->StoreStaticValues(values, nullptr, 0.0, 100.0);
    // The row is written a second time once the values are in, and only then; a failed store skips
    // it and the result is 0.
    const bool rewritten = stored && aps->InsertIntoDb();
    // Runs whether or not the values were stored, because the cell stays in the tree either way.
    host->AddCellsToMatchingRoutes({aps});
    host->InvalidateTree(true);
    return rewritten ? 1 : 0;
}
