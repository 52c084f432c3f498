// The frequency-response window's commands, context menu, user labels and zoom dialog.
#include "controls/SimpleMenu.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrCursors.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "graphs/data/BufferFResp.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphSpec.h"
#include "graphs/windows/GraphWnd_FResp.h"
#include "platform/ui/Dialog.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <mutex>

using namespace platform::ui;

namespace {

// The question box's type: OK and Cancel with a question mark.
constexpr uint32_t kAskOkCancel = 33;

// The type test makes the static_cast valid. Null and overlays of another kind both come back as
// null, so callers have one pointer to test.
CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

} // namespace

bool GraphWnd_FResp::OnCommand(int id, int code) {
    // OnPainterContextMenu stores the clicked painter, point and overlay before the menu opens,
    // and the label commands below read them back here.
    auto* clicked = activePainter;
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_LABEL_ADD_AT_POINT:
        if (clicked) {
            // The low 32 bits hold x and the high 32 bits y, and the int32_t casts restore the
            // sign. The point (-5, 12) is stored as 0x0000000CFFFFFFFB and comes back as -5 and
            // 12.
            const int64_t packed = int64_t(clickPoint);
            AddLabelAtPoint(clicked, POINT{int(int32_t(packed & 0xffffffff)), int(int32_t(packed >> 32))});
        }
        break;
    case ID_LABEL_ADD_AT_CURSOR:
        AddLabelsAtCursor();
        break;
    case ID_LABEL_DELETE:
        if (CMovableLabel* label = clicked ? ClickedLabel() : nullptr) {
            FinishPendingUpdate();
            if (IProviderSpecLine* line = ClickedLine(clicked); line && line->DeleteLabel(label)) {
                // The deleted label must not be reachable through the stored click, so the
                // reference is emptied before the redraw is requested.
                hitOverlay.Reset();
                RequestUpdate(5);
            }
        }
        break;
    case ID_LABEL_EDIT:
        if (clicked)
            EditLabel(clicked);
        break;
    case ID_LABEL_TOGGLE_DISPLAY:
        SetShowMarks(!GetShowMarks());
        break;
    case ID_LABEL_DELETE_ALL:
        // User labels may be removed only between updates of the worker, which rebuilds them. A
        // pane without a line is skipped.
        FinishPendingUpdate();
        for (IProviderSpecLine* line : lines)
            if (line)
                line->DeleteUserLabels();
        RequestUpdate(5);
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_PHASE_180:
        SetPhaseType(2);
        break;
    case ID_PHASE_360:
        SetPhaseType(1);
        break;
    case ID_PHASE_AUTO:
        SetPhaseType(3);
        break;
    case ID_VIEW_AMPL_PHASE_COH:
    case ID_VIEW_AMPL_PHASE:
    case ID_VIEW_AMPL: {
        // The command is mapped to the view code: 1 shows three panes, 2 shows two and 3 only the
        // amplitude. Choosing the view that is already ticked does nothing.
        const int view = id == int(ID_VIEW_AMPL_PHASE_COH) ? 1 : id == int(ID_VIEW_AMPL_PHASE) ? 2 : 3;
        if (buffer && view != GetView())
            SwitchGraphType(view);
        break;
    }
    case ID_EXPORT_TREND:
        ExportTrendCsv();
        break;
    case ID_EXPORT_APS:
        ExportToApsCell();
        break;
    default:
        break;
    }
    // Handled commands go on to the base as well, and its answer is the result for every id.
    // Commands such as ID_CLOSE, ID_PRINT and ID_COPY_TO_CLIPBOARD from the context menu have no
    // case above and get there through the default branch.
    return IGraphWnd::OnCommand(id, code);
}

// The type codes follow the commands: 1 is the 360 degree display, 2 the 180 degree display and 3
// the automatic one. ShowContextMenu compares the same codes to place its tick.
void GraphWnd_FResp::SetPhaseType(int type) {
    if (!buffer || buffer->GetPhaseType() == type)
        return;
    // A phase range zoomed for the old type need not fit the new values, so the phase scale goes
    // back to automatic fitting before the update runs.
    phaseScale.SetAutoFit(1);
    buffer->SetPhaseType(type);
    // In these methods level 2 follows a change in the buffer, level 4 a change of the scales and
    // level 5 a change of the labels.
    RequestUpdate(2);
    if (cursorBar && cursorBar->Exists()) {
        // The bar is emptied first because its items were filled under the old phase type.
        cursorBar->RemoveAllItems();
        FillCursorBar();
    }
}

IProviderSpecLine* GraphWnd_FResp::ClickedLine(IGraph* painter) const {
    // The cast gives null both for a null painter and for a painter of another class, so callers
    // may pass activePainter unchecked.
    auto* spec = dynamic_cast<CGraphSpec*>(painter);
    if (!spec)
        return nullptr;
    // The painter's lock covers the read of the provider pointer and ends on return. It does not
    // guard later work on the line; code that changes labels calls FinishPendingUpdate for that.
    std::lock_guard<QRecursiveMutex> guard(spec->GetLock());
    return spec->GetLineProvider();
}

// ======== Context menu ========

void GraphWnd_FResp::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // Each coordinate passes through uint32_t before it is widened. Without that step a negative x
    // would be sign-extended and overwrite the y half.
    clickPoint = uint64_t(uint32_t(point.x)) | (uint64_t(uint32_t(point.y)) << 32);
    activePainter = painter;
    // The overlay has to be stored before the menu is built, since both the choice of menu and the
    // commands picked from it depend on it.
    hitOverlay.Set(painter, movable);
    ShowContextMenu();
}

// One of three menus is shown: only position and close without records, the label's own menu when
// a label was hit, or the full menu. The order of the tests matters, as the full menu reads the
// buffer without checking it again.
void GraphWnd_FResp::ShowContextMenu() {
    CSubMenu menu(this);
    CSubMenu position(this);
    if (!buffer || !buffer->HasRecords()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        AddZOrderMenu(&position);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return;
    }
    if (CMovableLabel* label = ClickedLabel()) {
        // Edit and delete are offered for user labels only.
        if (label->m_LabelType == CMovableLabel::kUserLabel) {
            menu.AppendItem(g_strCommon.Edit, ID_LABEL_EDIT);
            menu.AppendItem(g_strCommon.Delete, ID_LABEL_DELETE);
        }
        menu.TrackAtCursor();
        return;
    }
    // Both exports take the values at the cursor position, so they need a cursor as well as the
    // user setting.
    if (g_UserGlobalSettings.DispExpTrnd && cursor.GetMode() > 0) {
        menu.AppendItem(QStringLiteral("Export Trend"), ID_EXPORT_TREND);
        menu.AppendItem(QStringLiteral("Export APS"), ID_EXPORT_APS);
        menu.AppendSeparator();
    }
    const int view = GetView();
    CSubMenu types(this);
    std::vector<GraphViewTypeItem> items;
    GetViewTypeItems(items);
    for (const GraphViewTypeItem& item : items)
        types.AppendItem(item.text, item.command, 1, 1, item.view == view);
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);

    CSubMenu cursors(this);
    const int mode = cursor.GetMode();
    cursors.AppendItem(g_strCursors.None, ID_CURSOR_NONE, 1, 1, mode == 0);
    cursors.AppendItem(g_strCursors.Simple, ID_CURSOR_SINGLE, 1, 1, mode == 1);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();

    CSubMenu phases(this);
    const int phase = buffer->GetPhaseType();
    phases.AppendItem(g_strCommon.Phase_180, ID_PHASE_180, 1, 1, phase == 2);
    phases.AppendItem(g_strCommon.Phase_360, ID_PHASE_360, 1, 1, phase == 1);
    phases.AppendItem(g_strCommon.Phase_AUTO, ID_PHASE_AUTO, 1, 1, phase == 3);
    menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phases);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
    menu.AppendSeparator();

    CSubMenu labels(this);
    // A click on a label has already returned above. A hit still set here did not resolve to a
    // label, and such a click gets no label commands.
    if (CanUseRecordCommands() && !hitOverlay.IsSet()) {
        // With a cursor the new labels go to all three lines at its position. Without one a single
        // label goes to the clicked pane, at the stored point.
        labels.AppendItem(g_strLabel.AddLabel, mode != 0 ? ID_LABEL_ADD_AT_CURSOR : ID_LABEL_ADD_AT_POINT);
        labels.AppendItem(g_strLabel.DeleteAllLbl, ID_LABEL_DELETE_ALL);
        labels.AppendSeparator();
        labels.AppendItem(g_strLabel.DisplayUser, ID_LABEL_TOGGLE_DISPLAY, 1, 1,
                          buffer->GetDisplayUserLabel() == 1);
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, GetGrid());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendSeparator();
    AddZOrderMenu(&position);
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Labels ========

QString GraphWnd_FResp::LabelText(IProviderSpecLine* line, double x, double y) {
    const int digits = g_UserGlobalSettings.ValPrec;
    return FormatValueText(x, digits) + QStringLiteral(" ") + line->GetXUnitText() + QStringLiteral("; ") +
           QStringLiteral("\r\n") + FormatValueText(y, digits) + QStringLiteral(" ") + line->GetYAxisText();
}

void GraphWnd_FResp::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    clickPoint = uint64_t(uint32_t(point.x)) | (uint64_t(uint32_t(point.y)) << 32);
    activePainter = painter;
    hitOverlay.Set(painter, movable);
    if (!buffer || !CanUseRecordCommands())
        return;
    // A new label would stay invisible while user labels are hidden, so the user first agrees to
    // show them. Any answer but OK leaves the setting as it was and adds nothing.
    if (buffer->GetDisplayUserLabel() == 0) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskOkCancel) != IDOK)
            return;
        buffer->SetDisplayUserLabel(1);
        RequestUpdate(2);
    }
    if (!painter)
        return;
    // The box above let an update run: the label is looked up again.
    CMovableLabel* label = ClickedLabel();
    // Only a user label is edited. A double click on another kind of label or on free space adds a
    // new one.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel)
        EditLabel(painter);
    else
        AddLabelAtPoint(painter, point);
}

// The result is false when the painter has no line, when the point has no value, when the dialog
// is cancelled or when the line refuses the label.
bool GraphWnd_FResp::AddLabelAtPoint(IGraph* painter, POINT point) {
    auto* spec = dynamic_cast<CGraphSpec*>(painter);
    IProviderSpecLine* line = ClickedLine(painter);
    if (!spec || !line)
        return false;
    double x = 0.0;
    double y = 0.0;
    if (!spec->PixelToValue(&point, &x, &y))
        return false;
    // The height of the click is dropped in favour of the line's own value at x. A click at x = 50
    // and y = 3, where the line has 1.2, proposes and marks 1.2.
    y = line->GetValueAt(x);
    CLabelAddOrEditDlg dialog(LabelText(line, x, y), this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The worker rebuilds the labels and sets the painters' scales at each update: both are
    // changed and read here between its updates.
    FinishPendingUpdate();
    CScale* yScale = spec->GetYScalePtr();
    // The label gets two positions: x with the centre of the y scale, and the point (x, y) on the
    // line. Without a y scale both are the same point.
    const double centre = yScale ? yScale->GetCenter() : y;
    if (!line->AddLabel(dialog.GetText(), x, centre, dialog.GetLink(), x, y))
        return false;
    RequestUpdate(5);
    return true;
}

int GraphWnd_FResp::AddLabelsAtCursor() {
    // All three lines are required, whatever number of panes the view shows.
    if (!HasCursor() || !lines[0] || !lines[1] || !lines[2])
        return 0;
    const double x = cursor.GetPosition();
    FinishPendingUpdate();
    for (int i = 0; i < 3; ++i) {
        const double y = lines[i]->GetValueAt(x);
        // No dialog is opened here: the proposed text is taken as it is, and the 1 stands where
        // AddLabelAtPoint passes the dialog's link choice.
        if (!lines[i]->AddLabel(LabelText(lines[i], x, y), x, GetYScale(i).GetCenter(), 1, x, y))
            return 0;
    }
    RequestUpdate(5);
    return 1;
}

CMovableLabel* GraphWnd_FResp::ClickedLabel() {
    // The overlays are rebuilt by the worker: they are looked up once it is idle.
    WaitUntilIdle();
    // The result is null when the overlay is gone or is not a label, so each caller tests it after
    // each lookup.
    return AsLabel(hitOverlay.Get());
}

// The label is looked up twice: once to fill the dialog, and again afterwards, because the first
// pointer may not survive an update that ran while the dialog was open.
bool GraphWnd_FResp::EditLabel(IGraph* painter) {
    IProviderSpecLine* line = ClickedLine(painter);
    CMovableLabel* label = ClickedLabel();
    if (!line || !label)
        return false;
    CLabelAddOrEditDlg dialog(label, this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The dialog let an update run: what it changes is looked up again, between updates.
    FinishPendingUpdate();
    line = ClickedLine(painter);
    label = ClickedLabel();
    if (!line || !label)
        return false;
    // The link choice selects the display: with it the label shows everything, without it only the
    // box.
    label->SetText(dialog.GetText(), dialog.GetLink() ? CMovableLabel::kShowAll : CMovableLabel::kShowBox);
    label->SetHitState(0);
    // The redraw is requested once the line has stored its labels.
    if (line->SaveLabels())
        RequestUpdate(5);
    return true;
}

// ======== Zoom ========

void GraphWnd_FResp::ShowZoomDialog() {
    if (!buffer)
        return;
    const int view = GetView();
    CZoomDlg dialog(this);
    // The data ranges the pages' "Auto" goes back to.
    CScale ranges[4];
    // Fills the slot of pane i and returns its address, or null when the pane has no line. The
    // array is declared outside the lambda so that these addresses stay valid while the dialog is
    // open.
    auto yRange = [&](int i) -> const CScale* {
        if (!lines[i])
            return nullptr;
        lines[i]->GetYRange(ranges[i]);
        if (i == 0)
            ranges[i].SetRangeWithMargin(0.0, DBL_MAX);
        return &ranges[i];
    };
    auto unit = [&](int i) { return lines[i] ? lines[i]->GetYAxisText() : QString(); };
    dialog.AddScalePair(g_strCommon.Ampl, &amplScale, yRange(0), unit(0), nullptr, 0);
    // The pages follow the visible panes: view 1 gets amplitude, phase and coherence, view 2 the
    // first two and view 3 amplitude alone. The frequency page is added for every view.
    if (view <= 2)
        dialog.AddScalePair(g_strCommon.Phase, &phaseScale, yRange(1), unit(1), nullptr, 0);
    if (view == 1)
        dialog.AddScalePair(g_strCommon.Coherence, &cohScale, yRange(2), unit(2), nullptr, 0);
    IProviderSpecLine* first = lines[0];
    // The panes share one frequency axis, so the range of the first line serves them all. It uses
    // slot 3, after the three y ranges.
    if (first)
        first->GetXRange(ranges[3]);
    dialog.AddScalePair(g_strCommon.Freq, &freqScale, first ? &ranges[3] : nullptr,
                        first ? first->GetXUnitText() : QString(), nullptr, 0);
    // The dialog was given pointers to the window's own scales, so an update at level 4 is enough
    // to show the new ranges.
    if (dialog.DoModal() == IDOK)
        RequestUpdate(4);
    setFocus();
}
