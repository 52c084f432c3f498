// The static trend window's context menu, commands, keys, user labels, legend and dialogs.
#include "graphs/windows/GraphWnd_Static.h"

#include "controls/SimpleMenu.h"
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/data/TrendBuffers.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphStatic.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

using k220::PhysicalUnit;

namespace {

// The function-local static is built on the first call, so a setter that runs while other global
// objects are still being initialised already finds a constructed runner. ShowExportDialog returns
// without doing anything while this runner tests false.
ExportDataDialogRunner& ExportRunner() {
    static ExportDataDialogRunner runner;
    return runner;
}

ExportSeriesDialogRunner& ExportSeriesRunner() {
    static ExportSeriesDialogRunner runner;
    return runner;
}

// A null overlay gives null, so menuItem.Get() can be passed in directly. The type tag is tested
// before the static_cast, which does no check of its own.
CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

// The label still belongs to the series (a reload may have replaced the series' labels).
bool SeriesHoldsLabel(IProviderTrend* series, const CMovableLabel* label) {
    // Only addresses are compared; nothing is read through label here.
    const std::vector<CMovableLabel*>& list = *series->GetLabelList();
    return std::find(list.begin(), list.end(), label) != list.end();
}

} // namespace

void SetExportDataDialogRunner(ExportDataDialogRunner runner) {
    ExportRunner() = std::move(runner);
}

const ExportDataDialogRunner& GetExportDataDialogRunner() {
    return ExportRunner();
}

void SetExportSeriesDialogRunner(ExportSeriesDialogRunner runner) {
    ExportSeriesRunner() = std::move(runner);
}

const ExportSeriesDialogRunner& GetExportSeriesDialogRunner() {
    return ExportSeriesRunner();
}

// ======== Commands ========

bool GraphWnd_Static::OnCommand(int id, int code) {
    // The ids are compared unsigned, and cast back to int where a case tells two of them apart.
    // Every command, handled above or not, then goes on to IGraphWnd::OnCommand, which is how ids
    // the menu offers but this switch lacks, such as ID_CLOSE or ID_PRINT, leave this method. The
    // result is true in all cases.
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_ADD_LABEL:
    case ID_ADD_LABEL_TO_CURSOR:
        AddLabelAtPoint();
        break;
    case ID_DELETE_LABEL:
        DeleteLabel();
        break;
    case ID_EDIT_LABEL:
        EditLabel();
        break;
    case ID_Y_AXIS_UNIT:
        ChangeDisplayUnit();
        break;
    case ID_AUTO_SCALE:
        AutoScale();
        break;
    case ID_DISPLAY_USER_LABELS:
        SetShowMarks(!GetShowMarks());
        break;
    case ID_DELETE_ALL_LABELS:
        DeleteAllLabels();
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_VIEW_AMPLITUDE:
    case ID_VIEW_STACKED: {
        // View 1 is amplitude and view 3 is stacked; the same numbers are tested throughout this
        // class. Choosing the current view again does nothing.
        const int view = id == int(ID_VIEW_AMPLITUDE) ? 1 : 3;
        if (buffer && view != GetViewType())
            ApplyDisplayMode(view);
        break;
    }
    case ID_LEGEND_CENTER_TOP:
    case ID_LEGEND_RIGHT_TOP:
    case ID_LEGEND_RIGHT_MIDDLE:
    case ID_LEGEND_OFF:
    case ID_LEGEND_LEFT_TOP:
        if (buffer) {
            // The position is stored in the buffer, where the context menu reads it back for its
            // check mark. It is kept even when no legend exists at the moment.
            buffer->SetLegendPosition(LegendPositionOfCommand(uint32_t(id)));
            if (legend)
                legend->ResetPlacement();
            TryRequestUpdate(5);
        }
        break;
    case ID_EXPORT:
        ShowExportDialog();
        break;
    case ID_LIMITS_OFF:
    case ID_LIMITS_ON:
        SetLimitViewMode(id == int(ID_LIMITS_ON) ? GetLimitsOnMode() : 2);
        break;
    default:
        break;
    }
    IGraphWnd::OnCommand(id, code);
    return true;
}

// ======== Context menu ========

void GraphWnd_Static::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // The three fields set here outlive the menu call and are what the label commands work on:
    // menuItem for edit and delete, menuPoint for a new label, activePainter for choosing the
    // series. They must be set before the menu opens, since a command may follow from it.
    WaitUntilIdle();
    menuItem.Set(painter, movable);
    menuPoint = point;
    activePainter = painter;
    ShowContextMenu();
}

void GraphWnd_Static::ShowContextMenu() {
    if (!buffer)
        return;
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    // A graph without points offers only Close and the position submenu; the other entries are
    // left out.
    if (!buffer->HasAnyPoints()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return;
    }
    // The overlays are rebuilt by the worker: the clicked one is looked up once it is idle.
    WaitUntilIdle();
    // A click on an overlay ends in this branch, so the graph's own menu is not built for it. Only
    // labels add entries here.
    if (IMovable* hit = menuItem.Get()) {
        if (hit->GetType() == kMovableLabel) {
            menu.AppendItem(g_strCommon.Edit, ID_EDIT_LABEL);
            menu.AppendItem(g_strCommon.Delete, ID_DELETE_LABEL);
        }
        menu.TrackAtCursor();
        return;
    }
    const int view = GetViewType();

    // Submenus are passed by address, so they have to be alive when TrackAtCursor runs. Labels and
    // legendMenu are therefore declared outside the conditions that fill them.
    CSubMenu views(this);
    AddViewTypeMenu(&views, view);
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);

    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);

    // ChangeDisplayUnit makes the same test again and returns if the series no longer agree.
    if (buffer->AllShareDisplayUnit())
        menu.AppendItem(g_strCommon.YAxisUnit, ID_Y_AXIS_UNIT);

    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);

    CSubMenu limits(this);
    const bool limitsShown = LimitViewShowsLimits(buffer->GetLimitViewType());
    limits.AppendItem(g_strCommon.On, ID_LIMITS_ON, 1, 1, limitsShown);
    limits.AppendItem(g_strCommon.Off, ID_LIMITS_OFF, 1, 1, !limitsShown);
    menu.AppendItem(g_strCommon.Limits, 0, 1, 0, 0, &limits);

    CSubMenu labels(this);
    // With several series in one amplitude graph there is no label submenu. SetShowMarks applies a
    // matching rule, so the two conditions should be changed together.
    if (buffer->GetCount() == 1 || view == 3) {
        labels.AppendItem(g_strLabel.AddLabel, ID_ADD_LABEL);
        labels.AppendItem(g_strLabel.DeleteAllLbl, ID_DELETE_ALL_LABELS);
        labels.AppendSeparator();
        labels.AppendItem(g_strLabel.DisplayUser, ID_DISPLAY_USER_LABELS, 1, 1, GetShowMarks());
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    output.AppendItem(g_strCommon.Export, ID_EXPORT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);

    CSubMenu legendMenu(this);
    // The legend position is offered only in the amplitude view and once BuildLegend has created a
    // legend, which takes at least two series.
    if (legend && view == 1) {
        const int p = buffer->GetLegendPosition();
        legendMenu.AppendItem(g_strCommon.LeftTop, ID_LEGEND_LEFT_TOP, 1, 1, p == 2);
        legendMenu.AppendItem(g_strCommon.CenterTop, ID_LEGEND_CENTER_TOP, 1, 1, p == 3);
        legendMenu.AppendItem(g_strCommon.RightTop, ID_LEGEND_RIGHT_TOP, 1, 1, p == 4);
        legendMenu.AppendItem(g_strCommon.RightMiddle, ID_LEGEND_RIGHT_MIDDLE, 1, 1, p == 5);
        legendMenu.AppendItem(g_strCommon.Off, ID_LEGEND_OFF, 1, 1, p == 1);
        menu.AppendItem(g_strCommon.LegendPos, 0, 1, 0, 0, &legendMenu);
    }
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Labels ========

IProviderTrend* GraphWnd_Static::GetPainterSeries(IGraph* painter) const {
    // In the stacked view a painter can name its own series, which counts only while it is still
    // among this window's providers. In every other case with a painter the active series is used.
    // A null painter gives null, and callers treat that as nothing to do.
    if (!painter)
        return nullptr;
    if (GetViewType() == 3)
        if (auto* trend = dynamic_cast<CGraphStatic*>(painter))
            if (IProviderTrend* own = trend->GetActiveProvider(); own && IndexOfProvider(own) >= 0)
                return own;
    return GetActiveProvider();
}

QString GraphWnd_Static::MakeLabelText(IProviderTrend* series, double time, double value) const {
    // An empty text tells the callers that no label can be proposed, and they stop before opening
    // the dialog. That happens for any x axis kind other than 1.
    if (!buffer || !series || buffer->GetXAxisKind() != 1)
        return QString();
    // The proposal shows whole seconds.
    const double seconds = std::floor(time / 1000.0) * 1000.0;
    // The unit with the detection, as the value axis and the cursor bar name the values.
    QString unit;
    series->GetAxisUnitText(unit);
    return FormatFileTime(MsToFileTime(seconds)) + QStringLiteral("; \r\n") +
           FormatValueText(value, g_UserGlobalSettings.ValPrec) + QStringLiteral(" ") + unit;
}

// A given label opens the dialog for editing and proposed is ignored; a null label opens it for a
// new one with the proposed text. On cancel text and link stay untouched, so callers need no
// cleanup.
bool GraphWnd_Static::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                     int& link) {
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label ? std::make_unique<CLabelAddOrEditDlg>(label, this)
                                                       : std::make_unique<CLabelAddOrEditDlg>(proposed, this);
    if (dialog->DoModal() != platform::ui::IDOK)
        return false;
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

// The callers run this only after the dialog was accepted, so cancelling a new label does not
// switch the labels on. If they are shown already, nothing is reloaded.
void GraphWnd_Static::EnsureLabelsShown() {
    if (!buffer || GetShowMarks())
        return;
    buffer->SetDisplayMode(1);
    // The stored labels come in before a new one is added beside them.
    for (IProviderTrend* provider : providers)
        if (provider)
            provider->ReloadLabels();
}

void GraphWnd_Static::AddLabelAtPoint() {
    if (!buffer || !activePainter)
        return;
    FinishPendingUpdate();
    IProviderTrend* series = GetPainterSeries(activePainter);
    if (!series)
        return;
    double time = 0;
    double value = 0;
    // With a cursor the label belongs to the cursor's time and the series' value there, whatever
    // place was clicked. Without one the clicked pixel is turned into time and value and then
    // moved to the nearest data point; if no point is found, the clicked values stand.
    if (HasCursor()) {
        time = cursor.GetPosition();
        if (!series->GetValueAtCursor(&cursor, value))
            return;
    } else {
        if (!activePainter->PixelToValue(&menuPoint, &time, &value))
            return;
        double nearest = 0;
        double nearestValue = 0;
        if (series->FindNearest(time, &nearest, &nearestValue, nullptr)) {
            time = nearest;
            value = nearestValue;
        }
    }
    const QString proposed = MakeLabelText(series, time, value);
    if (proposed.isEmpty())
        return;
    QString text;
    int link = 1;
    if (!RunLabelDialog(nullptr, proposed, text, link))
        return;
    EnsureLabelsShown();
    CScale x, y;
    activePainter->GetXScale(&x);
    activePainter->GetYScale(&y);
    const double span = x.to - x.from;
    // The box is kept away from the side edges. On a time scale from 0 to 1000, a point at 10 is
    // closer than 20 to the left, so the box goes to 30; a point at 990 is too close to the right,
    // so it goes to 890. On a value scale from 0 to 50 the box sits at 45. The point itself is
    // passed separately as time and value and does not move.
    double placeX = time;
    if (placeX - x.from < 0.02 * span)
        placeX += 0.02 * span;
    if (x.to - placeX < 0.02 * span)
        placeX -= 0.1 * span;
    const double placeY = y.to - 0.1 * (y.to - y.from);
    series->AddLabel(text, placeX, placeY, link ? 1 : 0, time, value);
    TryRequestUpdate(5);
}

void GraphWnd_Static::AddCursorMarks() {
    // This path has no clicked painter to work from, so it demands a case without ambiguity: one
    // series, the amplitude view, a cursor and a single painter. The box is placed at the cursor's
    // time and halfway up the value scale, with no edge correction.
    if (!buffer || buffer->GetCount() != 1 || !HasCursor() || GetViewType() != 1 || painters.size() != 1 ||
        !painters.front())
        return;
    IProviderTrend* series = GetActiveProvider();
    double value = 0;
    if (!series || !series->GetValueAtCursor(&cursor, value))
        return;
    FinishPendingUpdate();
    const double time = cursor.GetPosition();
    const QString proposed = MakeLabelText(series, time, value);
    if (proposed.isEmpty())
        return;
    QString text;
    int link = 1;
    if (!RunLabelDialog(nullptr, proposed, text, link))
        return;
    EnsureLabelsShown();
    CScale y;
    painters.front()->GetYScale(&y);
    series->AddLabel(text, time, y.GetCenter(), link ? 1 : 0, time, value);
    TryRequestUpdate(5);
}

// Test the returned label and not series, which may be set even when the result is null. The
// pointer holds only until updates run again, so callers ask anew after each dialog or message box
// instead of keeping it.
CMovableLabel* GraphWnd_Static::MenuLabel(IProviderTrend*& series) {
    // Between the worker's updates, and only a label the painter's series still holds.
    WaitUntilIdle();
    series = buffer ? GetPainterSeries(activePainter) : nullptr;
    CMovableLabel* label = AsLabel(menuItem.Get());
    return activePainter && label && series && SeriesHoldsLabel(series, label) ? label : nullptr;
}

void GraphWnd_Static::EditLabel() {
    FinishPendingUpdate();
    IProviderTrend* series = nullptr;
    CMovableLabel* label = MenuLabel(series);
    if (!label)
        return;
    QString text;
    int link = 1;
    if (!RunLabelDialog(label, QString(), text, link))
        return;
    // The dialog let updates run: the label is the one now at the clicked place.
    FinishPendingUpdate();
    label = MenuLabel(series);
    if (!label)
        return;
    // The link choice from the dialog is stored as the label's display type: kShowAll with it,
    // kShowBox without. A redraw is requested only if saving succeeds.
    label->SetText(text, link ? CMovableLabel::kShowAll : CMovableLabel::kShowBox);
    label->SetHitState(0);
    if (series->SaveLabels())
        TryRequestUpdate(5);
}

void GraphWnd_Static::DeleteLabel() {
    IProviderTrend* series = nullptr;
    // This first lookup only decides whether asking makes sense. Both label and series are fetched
    // again after the answer.
    if (!MenuLabel(series))
        return;
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskStyle) != platform::ui::IDOK)
        return;
    // The box let updates run: the label is the one now at the clicked place.
    CMovableLabel* label = MenuLabel(series);
    // The clicked item is forgotten before the label goes, so that menuItem does not refer to a
    // deleted label. The deletion itself uses the label's identity, read while the pointer is
    // still good.
    menuItem.Reset();
    if (!label)
        return;
    series->DeleteLabel(label->m_Identity);
    TryRequestUpdate(5);
}

void GraphWnd_Static::DeleteAllLabels() {
    IProviderTrend* series = buffer ? GetPainterSeries(activePainter) : nullptr;
    if (!activePainter || !series)
        return;
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskStyle) != platform::ui::IDOK)
        return;
    // The clicked overlay may be one of the labels about to be deleted, so it is dropped first.
    menuItem.Reset();
    if (series->DeleteAllLabels())
        TryRequestUpdate(5);
}

void GraphWnd_Static::SetShowMarks(bool show) {
    if (!buffer)
        return;
    const int view = GetViewType();
    // Labels can be switched only in the stacked view, or in the amplitude view with exactly one
    // series; otherwise the call changes nothing.
    if (!((view == 1 && buffer->GetCount() == 1) || view == 3))
        return;
    FinishPendingUpdate();
    // Read once before the loop, so the mode set for the first provider cannot stop the later ones
    // from reloading. Labels are reloaded only on the change from hidden to shown.
    const bool wasShown = GetShowMarks();
    for (IProviderTrend* provider : providers) {
        if (!provider)
            return;
        buffer->SetDisplayMode(show ? 1 : 0);
        if (!wasShown && show)
            provider->ReloadLabels();
    }
    TryRequestUpdate(2);
}

// Fills the same three fields as the context menu does, because EditLabel and AddLabelAtPoint read
// their target from them and take no arguments.
void GraphWnd_Static::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    menuPoint = point;
    activePainter = painter;
    // Held by its place: the box and the reload below rebuild the labels.
    WaitUntilIdle();
    menuItem.Set(painter, movable);
    if (!buffer)
        return;
    // Hidden labels must be switched on before one can be edited or added. Refusing leaves the
    // display as it was and ends the double click.
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle) !=
            platform::ui::IDOK)
            return;
        buffer->SetDisplayMode(1);
        TryRequestUpdate(2);
    }
    if (!painter)
        return;
    WaitUntilIdle();
    CMovableLabel* label = AsLabel(menuItem.Get());
    // Only a user label is edited. Any other overlay, a label of another type or an empty place
    // leads to adding a label instead.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel)
        EditLabel();
    else
        AddLabelAtPoint();
}

// ======== Keys ========

void GraphWnd_Static::MoveCursorByKey(uint32_t key, IGraph* painter) {
    // Steps from data point to data point rather than by pixels: the point nearest to the cursor
    // gives the index, and the key moves it by one. From index 4, Right goes to 5 and Left to 3.
    // At index 0 Left gives -1 and the cursor stays where it is.
    IProviderTrend* series = GetPainterSeries(painter);
    if (!HasCursor() || !series)
        return;
    int index = -1;
    std::vector<NTrendPoint> points;
    if (!series->FindNearest(cursor.GetPosition(), nullptr, nullptr, &index) || !series->GetPoints(points))
        return;
    index += key == platform::ui::VK_RIGHT ? 1 : -1;
    if (index < 0 || index >= int(points.size()))
        return;
    const double time = points[size_t(index)].z;
    // A point outside the time scale is not entered, so the keys never scroll the graph.
    if (!timeScale.Contains(time))
        return;
    cursor.SetPosition(time, true);
    NotifyCursorChanged();
    TryRequestUpdate(5);
}

void GraphWnd_Static::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    using namespace platform::ui;
    // The key's painter replaces activePainter only while the key is handled. The old one is put
    // back on the last line, so a return added in between would leave the wrong painter for later
    // label commands.
    IGraph* previous = activePainter;
    activePainter = painter;
    bool stepped = false;
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_NEXT:
    case VK_PRIOR:
        // Paging needs the stacked view and more than one series, while stepping the selection
        // with Shift and Up or Down works in any view. Both finish the pending update before they
        // change the buffer, and both set stepped for the shared work below.
        if (buffer && buffer->GetCount() > 1 && GetViewType() == 3) {
            FinishPendingUpdate();
            if (key == VK_NEXT)
                buffer->PageForward();
            else
                buffer->PageBack();
            stepped = true;
        }
        break;
    case VK_DOWN:
    case VK_UP:
        if (buffer && IsShiftKeyDown() && buffer->GetCount() > 1) {
            FinishPendingUpdate();
            if (key == VK_DOWN)
                buffer->SelectNext();
            else
                buffer->SelectPrevious();
            stepped = true;
        }
        break;
    case VK_LEFT:
    case VK_RIGHT:
        MoveCursorByKey(key, painter);
        break;
    case 0x43: // C
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    // After a step other series may be active or visible, so the cursor is snapped again and the
    // listeners are told. In the stacked view the scales also go back to automatic fit, because
    // the old ranges belonged to the previous series.
    if (stepped) {
        if (SnapCursorToPoint())
            UpdateCursorBar();
        NotifyCursorChanged();
        NotifyOwnerTab();
        if (GetViewType() == 3) {
            cursorBarRebuild = 1;
            for (CScale& scale : valueScales)
                scale.SetAutoFit(1);
            timeScale.SetAutoFit(1);
        }
        TryRequestUpdate(2);
    }
    activePainter = previous;
}

// ======== Legend ========

void GraphWnd_Static::BuildLegend() {
    // With one series or none the method leaves right away and an existing legend keeps its
    // entries. Otherwise the legend object is created once and refilled on later calls.
    if (!buffer || buffer->GetCount() <= 1)
        return;
    if (!legend)
        legend = new CMovableLegend(GetViewParams());
    LegendData data;
    data.title = QStringLiteral("Trend Legend");
    const bool agree = buffer->AllShareDisplayUnit();
    for (size_t i = 0; i < providers.size(); ++i) {
        IProviderTrend* provider = providers[i];
        if (!provider)
            continue;
        LegendEntry entry;
        buffer->GetLegendText(provider, entry.text);
        // When the series do not share a unit, each entry names its own: "Fan" in mm/s becomes
        // "Fan [mm/s]".
        if (!agree) {
            QString unit;
            provider->GetUnitText(unit);
            entry.text += QStringLiteral(" [") + unit + QStringLiteral("]");
        }
        // Colour and tag come from the place in providers, not from the entry's place in the
        // legend. A skipped null provider therefore does not shift the colours of those after it.
        entry.colour = colors.GetColor(int(i));
        entry.tag = int32_t(i);
        data.entries.push_back(entry);
    }
    legend->SetItems(data, this);
}

// ======== Dialogs ========

void GraphWnd_Static::ShowZoomDialog() {
    if (!buffer)
        return;
    const int view = GetViewType();
    IProviderTrend* active = GetActiveProvider();
    const int index = IndexOfProvider(active);
    CScale timeDefault;
    UnionOfProviderTimes(timeDefault);
    QString unit;
    if (active)
        active->GetUnitText(unit);
    // In the stacked view with one common unit all series share a value range. The dialog then
    // edits the first scale, with the common range as its default, and the result is copied to the
    // rest. Otherwise it edits the active series' own scale.
    const bool spread = buffer->AllShareDisplayUnit() && view == 3;
    if ((view == 1 || view == 3) && index >= 0 && index < int(valueScales.size())) {
        CScale& target = spread ? valueScales.front() : valueScales[size_t(index)];
        CScale valueDefault;
        if (spread)
            valueDefault = GetCommonValueRange(true);
        else
            GetMarginRange(active, valueDefault, true);
        CZoomDlg dialog(this);
        dialog.AddScalePair(g_strCommon.Amplitude, &target, &valueDefault, unit, nullptr, 0);
        dialog.AddScale(g_strCommon.TrendTimeInt, &timeScale, &timeDefault, 0);
        if (dialog.DoModal() == platform::ui::IDOK) {
            const PhysicalUnit activeUnit = active->GetUnit();
            for (size_t i = 0; i < valueScales.size(); ++i) {
                if (&valueScales[i] == &target || !providers[i])
                    continue;
                const bool sameUnit = k220::UnitsEqual(providers[i]->GetUnit(), activeUnit);
                // In the amplitude view the new range goes only to series with the active unit.
                // With units A, A and B, changing the first scale also changes the second and
                // leaves the third alone. Scales and providers are matched by index here.
                if (spread || (view == 1 && buffer->GetCount() > 1 && sameUnit)) {
                    valueScales[i].SetRange(target.from, target.to);
                    valueScales[i].SetAutoFit(target.autoFit);
                }
            }
            TryRequestUpdate(4);
        }
    }
    setFocus();
}

bool GraphWnd_Static::UnionOfTimes(const std::vector<IProviderTrend*>& series, CScale& out) {
    // The range starts inverted, so the first real range replaces both ends. Ranges 10 to 20 and
    // 15 to 40 give 10 to 40. If no series has a range, the result is the placeholder 0 to 1 and
    // the return value is false.
    out.SetRange(DBL_MAX, -DBL_MAX);
    bool any = false;
    for (IProviderTrend* provider : series) {
        CScale range;
        if (!provider || !provider->GetTimeRange(range))
            continue;
        out.from = std::min(out.from, range.from);
        out.to = std::max(out.to, range.to);
        any = true;
    }
    if (!any)
        out.SetRange(0, 1);
    return any;
}

void GraphWnd_Static::UnionOfProviderTimes(CScale& out) const {
    UnionOfTimes(providers, out);
}

// The end is written only when true is returned; the placeholder range of UnionOfTimes is never
// passed on.
bool GraphWnd_Static::GetPendingFitTimeEnd(double& end) const {
    const int view = GetViewType();
    if (!buffer || (view != 1 && view != 3))
        return false;
    // The series the worker's load hands out; the buffer keeps any it retires meanwhile until
    // this thread frees them.
    std::vector<IProviderTrend*> series;
    buffer->CollectAmplitudeProviders(series);
    CScale range;
    if (!UnionOfTimes(series, range))
        return false;
    end = range.to;
    return true;
}

void GraphWnd_Static::ChangeDisplayUnit() {
    IProviderTrend* active = GetActiveProvider();
    if (!buffer || !active || !buffer->AllShareDisplayUnit())
        return;
    const PhysicalUnit viewUnit =
        params && params->ViewParams ? params->ViewParams->ViewUnit : PhysicalUnit{};
    CChangeUnitDlg dialog(active->GetUnit(), viewUnit, true, true, GetActiveDataCell(), 0);
    if (dialog.DoModal() == platform::ui::IDOK) {
        PhysicalUnit chosen;
        dialog.GetUnit(chosen);
        FinishPendingUpdate();
        buffer->SetDisplayUnit(chosen, active);
        const int index = IndexOfProvider(active);
        // The old range was in the former unit and would be wrong for the converted values, so the
        // scale is fitted anew. The cursor bar and the record list are refilled because they show
        // values as well.
        if (index >= 0 && index < int(valueScales.size()))
            valueScales[size_t(index)].SetAutoFit(1);
        if (cursorBar && cursorBar->Exists()) {
            cursorBar->RemoveAllItems();
            FillCursorBarInRows();
        }
        if (GetRecordList())
            RefreshRecordList();
        TryRequestUpdate(2);
    }
    setFocus();
}

// Export needs an active series whose owner is a CAPTrendCell with a cell, and a runner that has
// been set. If one is lacking, the command quietly does nothing. The runner gets the unit in which
// the series is displayed.
void GraphWnd_Static::ShowExportDialog() {
    IProviderTrend* active = GetActiveProvider();
    auto* cellTrend = active ? dynamic_cast<CAPTrendCell*>(active->GetOwner()) : nullptr;
    if (!buffer || !cellTrend || !cellTrend->GetCell() || !ExportRunner())
        return;
    PhysicalUnit unit{};
    buffer->GetDisplayUnit(unit, active);
    ExportRunner()(this, cellTrend->GetCell(), unit);
}
