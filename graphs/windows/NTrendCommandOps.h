#pragma once

#include "controls/Scale.h"
#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "graphs/windows/OverlayRef.h"
#include "platform/ui/MessageBox.h"

#include <QString>

#include <functional>
#include <vector>

class CGraphPolar;
class CMovableLabel;
class CNUnitScales;
class ICCursor;
class IGraph;
class IMovable;
class INTrendProvider;
class IProviderPolar;

// The command bodies the N-trend windows (amplitude-phase, Smax, phase-shift, centre-line)
// share: their context menus, the commands they answer alike, the label commands, the keys,
// the unit dialogs and the zoom dialog's pages. The templates read the window's command ids
// and members by their names; the other bodies take what they change explicitly.
namespace NTrendCommandOps {

// ======== Labels ========

// The series whose labels a label command changes: a trend painter's active series, a polar
// painter's series; null for another painter.
INTrendProvider* LabelSeriesOf(IGraph* painter);
// The label dialog over the window, opened on the label or with the proposed text; false on
// Cancel.
bool RunLabelDialog(QWidget* window, const CMovableLabel* label, const QString& proposed, QString& text,
                    int& link);

// The window's dialog for a label being edited.
template <class W> NTrendWindowOps::LabelEditFn EditDialogOf(W& w) {
    return [&w](const CMovableLabel* label, QString& text, int& link) {
        return w.RunLabelDialog(label, QString(), text, link);
    };
}

// A user label added at the click point (or at the cursor while it is on) through the
// window's dialog; the painters get the focus.
template <class W> int AddLabel(W& w, IGraph* painter, platform::ui::POINT click, bool activeSeries) {
    NTrendWindowOps::LabelRequest request;
    request.window = &w;
    request.buffer = w.buffer;
    request.painter = painter;
    request.activeSeries = activeSeries;
    request.cursorOn = w.HasCursor();
    request.cursorTime = w.cursor.GetPosition();
    request.click = click;
    request.runDialog = [&w](const QString& proposed, QString& text, int& link) {
        return w.RunLabelDialog(nullptr, proposed, text, link);
    };
    request.focusFirstPainter = [&w] { w.FocusFirstPainter(); };
    return NTrendWindowOps::AddUserLabel(request);
}

// The clicked overlay once the worker is idle: null when an update took its place away.
template <class W> IMovable* HitOverlayOf(W& w, const COverlayRef& hit) {
    w.WaitUntilIdle();
    return hit.Get();
}

// The clicked user label of the clicked painter's series, looked up between the worker's
// updates each time it is asked for; seriesOf gives the series of the painter (by default
// LabelSeriesOf). Nothing once the painter has been made again.
template <class W>
NTrendWindowOps::HitLabelFn HitLabelOf(W& w, const COverlayRef& hit,
                                       INTrendProvider* (*seriesOf)(IGraph*) = &LabelSeriesOf) {
    return [&w, &hit, seriesOf]() {
        IMovable* overlay = HitOverlayOf(w, hit);
        IGraph* painter = hit.Painter();
        INTrendProvider* series = painter ? seriesOf(painter) : nullptr;
        return NTrendWindowOps::HitLabel{NTrendWindowOps::UserLabelOf(overlay, series), series};
    };
}

// The hit user label of the clicked painter's series edited; with moveFocus the painters get the
// focus on OK.
template <class W> void EditLabel(W& w, const COverlayRef& hit, bool moveFocus) {
    std::function<void()> focus;
    if (moveFocus)
        focus = [&w] { w.FocusFirstPainter(); };
    NTrendWindowOps::EditUserLabel(&w, HitLabelOf(w, hit), EditDialogOf(w), focus);
}

// The hit user label of the clicked painter's series deleted after the question; the hit overlay is
// then forgotten.
template <class W> void DeleteLabel(W& w, COverlayRef& hit, const std::function<void()>& focus) {
    if (NTrendWindowOps::DeleteUserLabel(&w, HitLabelOf(w, hit), focus))
        hit.Reset();
}

// All user labels of the generator deleted after the question, with a painter active; the
// hit overlay is forgotten.
template <class W>
void DeleteAllLabels(W& w, CINTrendGen_StaticDC* generator, COverlayRef& hit,
                     const std::function<void()>& focus) {
    if (!w.activePainter || !generator)
        return;
    if (w.ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, W::kAskStyle) !=
        platform::ui::IDOK)
        return;
    focus();
    hit.Reset();
    generator->DeleteAllLabels();
    w.TryRequestUpdate(5);
}

// Hidden user labels are shown when the user agrees to; false when declined.
template <class W> bool AskToShowUserLabels(W& w) {
    if (w.GetShowMarks())
        return true;
    if (w.ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, W::kAskStyle) !=
        platform::ui::IDOK)
        return false;
    w.SetShowMarks(true);
    return true;
}

// The text of a speed label: the speed in the program's speed unit, or "no speed".
QString SpeedLabelText(double speed);

// ======== Cells, phase, legend ========

// The next or previous cell of the buffer made current (at two cells or more): the cursor
// snapped to the new active series, the owner page told, the cursor bar rebuilt.
void StepCell(IGraphWnd& w, CBufferNTrendCells* buffer, bool next, const std::function<bool()>& snapCursor);
// A new phase type refits the phase scales and rebuilds the cursor bar; the same type does
// nothing.
void SetPhaseType(IGraphWnd& w, CBufferNTrendCells* buffer, CNUnitScales& phaseScales, int type);
// The legend position of the command stored; a drawn legend is placed anew.
void SetLegendPosition(IGraphWnd& w, CBufferNTrendCells* buffer, uint32_t id, CMovableLegend* legend);

// ======== Commands ========

// The commands every N-trend window answers alike; false for another id.
template <class W> bool RunTrendCommand(W& w, uint32_t id) {
    switch (id) {
    case W::ID_CURSOR_NONE:
    case W::ID_CURSOR_SINGLE:
        w.SetCursorMode(id == W::ID_CURSOR_SINGLE ? 1 : 0);
        return true;
    case W::ID_AXIS_ORDER:
    case W::ID_AXIS_DATE_TIME:
        // Reloads even when the axis stays.
        w.buffer->SetXAxisKind(id == W::ID_AXIS_ORDER ? 3 : 1);
        w.ReloadData(1, 1);
        return true;
    case W::ID_AUTO_SCALE:
        w.AutoScale();
        return true;
    case W::ID_DISPLAY_USER_LABELS:
        w.SetShowMarks(!w.GetShowMarks());
        return true;
    case W::ID_DELETE_ALL_LABELS:
        w.DeleteAllUserLabels();
        return true;
    case W::ID_ZOOM:
        w.ShowZoomDialog();
        return true;
    default:
        return false;
    }
}

// The commands the amplitude-phase and Smax windows share beyond those; false for another id.
template <class W> bool RunPolarTrendCommand(W& w, uint32_t id) {
    if (RunTrendCommand(w, id))
        return true;
    switch (id) {
    case W::ID_ADD_LABEL:
    case W::ID_ADD_LABEL_TO_CURSOR:
        w.AddLabelAtPoint();
        return true;
    case W::ID_DELETE_LABEL:
        w.DeleteHitLabel();
        return true;
    case W::ID_EDIT_LABEL:
        w.EditHitLabel();
        return true;
    case W::ID_AMPLITUDE_UNIT:
        w.ChangeDisplayUnit();
        return true;
    case W::ID_PHASE_180:
        w.SetPhaseType(2);
        return true;
    case W::ID_PHASE_360:
        w.SetPhaseType(1);
        return true;
    case W::ID_PHASE_AUTO:
        w.SetPhaseType(3);
        return true;
    case W::ID_LEGEND_CENTER_TOP:
    case W::ID_LEGEND_RIGHT_TOP:
    case W::ID_LEGEND_RIGHT_MIDDLE:
    case W::ID_LEGEND_OFF:
    case W::ID_LEGEND_LEFT_TOP:
        SetLegendPosition(w, w.buffer, id, w.trendLegend);
        return true;
    case W::ID_VIEW_AMP_PHASE_SPEED_TIME:
        w.SetDisplayMode(1);
        return true;
    case W::ID_VIEW_AMP_PHASE_TIME:
        w.SetDisplayMode(2);
        return true;
    case W::ID_VIEW_AMP_PHASE_SPEED:
        w.SetDisplayMode(3);
        return true;
    case W::ID_VIEW_AMP_SPEED:
        w.SetDisplayMode(4);
        return true;
    case W::ID_SPEED_UNIT:
        w.ChangeSpeedUnit();
        return true;
    case W::ID_NEXT_CELL:
    case W::ID_PREVIOUS_CELL:
        w.StepCell(id == W::ID_NEXT_CELL);
        return true;
    default:
        return false;
    }
}

// ======== Context menus ========

// The overlay, point and painter of a right click remembered, then the window's menu shown.
template <class W>
void OpenContextMenu(W& w, COverlayRef& overlay, platform::ui::POINT& at, platform::ui::POINT point,
                     IGraph* painter, IMovable* movable) {
    // Held by its place: the menu lets updates rebuild the overlays before its command runs.
    w.WaitUntilIdle();
    overlay.Set(painter, movable);
    at = point;
    w.activePainter = painter;
    w.ShowContextMenu();
}

// Without data the menu holds only Close and Position, and is shown; false with data.
bool ShowNoDataMenu(IGraphWnd& w, CPopupMenu& menu, CSubMenu& position);
// The menu of a hit user label: Edit and Delete.
template <class W> void AppendLabelItems(CSimpleMenu& menu) {
    menu.AppendItem(g_strCommon.Edit, W::ID_EDIT_LABEL);
    menu.AppendItem(g_strCommon.Delete, W::ID_DELETE_LABEL);
}
// Next and previous cell, with two cells or more.
template <class W> void AppendCellSteps(CSimpleMenu& menu, CBufferNTrendCells* buffer) {
    if (buffer->GetCount() < 2)
        return;
    menu.AppendItem(g_strCommon.NextDC, W::ID_NEXT_CELL, buffer->HasNext(), 1, 0);
    menu.AppendItem(g_strCommon.PrevDC, W::ID_PREVIOUS_CELL, buffer->HasPrevious(), 1, 0);
    menu.AppendSeparator();
}
// The x axis over date and time or over order.
template <class W> void FillXAxisMenu(CSimpleMenu& axis, int xKind) {
    axis.AppendItem(g_strCommon.DateTime, W::ID_AXIS_DATE_TIME, 1, 1, xKind == 1);
    axis.AppendItem(g_strUnits.Order, W::ID_AXIS_ORDER, 1, 1, xKind == 3);
}
// The phase types -180 .. 180 and 0 .. 360.
template <class W> void FillPhaseMenu(CSimpleMenu& phase, int phaseType) {
    phase.AppendItem(g_strCommon.Phase_180, W::ID_PHASE_180, 1, 1, phaseType == 2);
    phase.AppendItem(g_strCommon.Phase_360, W::ID_PHASE_360, 1, 1, phaseType == 1);
}
// Add, delete all, and the user labels shown.
template <class W> void FillLabelsMenu(CSimpleMenu& labels, bool shown) {
    labels.AppendItem(g_strLabel.AddLabel, W::ID_ADD_LABEL);
    labels.AppendItem(g_strLabel.DeleteAllLbl, W::ID_DELETE_ALL_LABELS);
    labels.AppendSeparator();
    labels.AppendItem(g_strLabel.DisplayUser, W::ID_DISPLAY_USER_LABELS, 1, 1, shown);
}
// Auto scale and zoom.
template <class W> void AppendScaleItems(CSimpleMenu& menu) {
    menu.AppendItem(g_strCommon.AutoScale, W::ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.Zoom, W::ID_ZOOM);
}
// Copy, save as image and print.
void FillOutputMenu(CSimpleMenu& output);
// A separator, Position and Close; then the menu is shown.
void EndAndShowMenu(CPopupMenu& menu, CSubMenu& position);

// What the amplitude-phase and Smax menus add of their own.
struct PolarTrendMenuItems {
    bool amplitudeUnit = true; // the amplitude unit item enabled
    // After the amplitude unit item, and before the position at the end.
    std::function<void(CPopupMenu& menu)> afterUnit;
    std::function<void(CPopupMenu& menu)> beforeEnd;
};

// The context menu of the amplitude-phase and Smax windows: without data, on a label or the
// legend, or the full menu of the views.
template <class W> void ShowPolarTrendMenu(W& w, const PolarTrendMenuItems& items) {
    CPopupMenu menu(&w);
    CSubMenu position(&w);
    w.AddZOrderMenu(&position);
    if (ShowNoDataMenu(w, menu, position))
        return;
    if (IMovable* hit = HitOverlayOf(w, w.hitOverlay)) {
        switch (hit->GetType()) {
        case kMovableLabel:
            AppendLabelItems<W>(menu);
            break;
        case kMovableLegend:
            w.AddLegendPositionMenu(&menu);
            break;
        default:
            break;
        }
        menu.TrackAtCursor();
        return;
    }
    CBufferNTrendCells* buffer = w.buffer;
    const int view = w.GetViewType();
    AppendCellSteps<W>(menu, buffer);
    CSubMenu views(&w);
    w.AddViewTypeMenu(&views, view);
    CSubMenu cursors(&w);
    w.AddCursorModeMenu(&cursors, w.cursor.GetMode());
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();

    CSubMenu axis(&w);
    FillXAxisMenu<W>(axis, buffer->GetXAxisKind());
    menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    menu.AppendItem(g_strCommon.AmplitudeUnit, W::ID_AMPLITUDE_UNIT, items.amplitudeUnit, 1, 0);
    if (items.afterUnit)
        items.afterUnit(menu);

    CSubMenu phase(&w);
    const int phaseType = buffer->GetPhaseType();
    FillPhaseMenu<W>(phase, phaseType);
    phase.AppendItem(g_strCommon.Phase_AUTO, W::ID_PHASE_AUTO, 1, 1, phaseType == 3);
    menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
    menu.AppendItem(g_strCommon.SpeedUnit, W::ID_SPEED_UNIT, view == 1 || view == 3 || view == 4, 1, 0);
    menu.AppendSeparator();

    AppendScaleItems<W>(menu);
    menu.AppendSeparator();

    CSubMenu labels(&w);
    FillLabelsMenu<W>(labels, w.GetShowMarks());
    menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);

    CSubMenu grid(&w);
    w.AddGridLinesMenu(&grid, buffer->GetGridMode());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();

    CSubMenu output(&w);
    FillOutputMenu(output);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);

    CSubMenu legendPosition(&w);
    if (w.trendLegend && buffer->GetCount() >= 2) {
        w.AddLegendPositionMenu(&legendPosition);
        menu.AppendItem(g_strCommon.LegendPos, 0, 1, 0, 0, &legendPosition);
    }
    if (items.beforeEnd)
        items.beforeEnd(menu);
    EndAndShowMenu(menu, position);
}

// ======== Keys ========

// How the keys of a window reach its cursor and cells.
struct KeyTarget {
    CBufferNTrendCells* buffer = nullptr;
    ICCursor* cursor = nullptr;
    // The series the cursor steps on with Left and Right; null leaves the cursor.
    std::function<INTrendProvider*()> cursorSeries;
    // Shift+Up and Down finish the pending update before they step.
    bool finishBeforeStep = true;
};
// Tab to the next window, space to the database tree, Left and Right step the single cursor,
// Shift+Up and Down step the cells, Ctrl+C copies the picture.
void HandleKey(IGraphWnd& w, uint32_t key, const KeyTarget& target);

// ======== Units ========

// The series' values are angles, whose unit is not changed.
bool IsAngleSeries(INTrendProvider* series);

// The unit dialog for the active series' values (speeds keep their own unit); angles keep
// theirs. The focus returns to the window.
void ChangeValueUnit(IGraphWnd& w, CBufferNTrendCells* buffer, INTrendProvider* active,
                     CNUnitScales& amplitudeScales, CNUnitScales& speedScales);
// The unit dialog for the speed of the cells that have one; the speed axis fits anew.
void ChangeSpeedUnit(IGraphWnd& w, CBufferNTrendCells* buffer, CScale& speedAxisScale,
                     CNUnitScales& speedScales);

// ======== Zoom ========

// The zoom dialog of the amplitude-phase and Smax windows with the references and unit texts
// its pages point to; they live until it closes.
class TrendZoom {
public:
    TrendZoom(IGraphWnd* window, const CScale& timeScale, const CScale& speedAxisScale);

    // A page for the first unit scale of the set, named by the kind.
    void AddAmplitudePage(const CNUnitScales& scales);
    void AddPhasePage(const CNUnitScales& scales);
    void AddSpeedPage(const CNUnitScales& scales);
    void AddTimePage();
    // Views 3 and 4 (over speed): amplitude, in view 3 phase, the speed axis and the time; false
    // when a scale set holds another count of units or there are no series.
    bool AddSpeedViewPages(int view, const NTrendWindowOps::ScaleContext& context,
                           INTrendProvider* firstOfCell);
    // The common span of both polar axes, fitted by the window's rule.
    void AddPolarPage(IProviderPolar* active, CGraphPolar* painter, CScale* xScale, CScale* yScale,
                      const std::function<int(IProviderPolar*, CScale&, CScale&)>& fit);
    // On OK the edited time and speed axes are taken and level 4 is asked for.
    void Run(IGraphWnd& w, CScale& timeScale, CScale& speedAxisScale);

    // The first unit's text of a set, empty without one.
    static QString UnitText(const CNUnitScales& scales);

    CZoomDlg dialog;
    CScale timeReference, amplitudeReference{0, 1}, phaseReference{0, 1}, speedReference{0, 1}, polarX,
        polarY;
    QString amplitudeUnit, phaseUnit, speedUnit;
    CScale timeCopy;
    CScale speedAxisCopy;
    bool timePage = false;
    bool speedAxisPage = false;
};

} // namespace NTrendCommandOps
