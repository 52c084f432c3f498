// The phase-shift window's context menu and commands, its user labels, the zoom dialog, the
// cell stepping and the keys.
#include "graphs/windows/GraphWnd_PShift.h"

#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "platform/ui/VirtualKeys.h"

#include <memory>

using namespace platform::ui;

namespace {

INTrendProvider* LabelSeriesOf(IGraph* painter) {
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    return trend ? trend->GetActiveProvider() : nullptr;
}

} // namespace

// ======== Commands ========

bool GraphWnd_PShift::OnCommand(int id, int code) {
    if (!buffer)
        return IGraphWnd::OnCommand(id, code);
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
    case ID_CURSOR_SINGLE:
        SetCursorMode(id == int(ID_CURSOR_SINGLE) ? 1 : 0);
        break;
    case ID_ADD_LABEL:
    case ID_ADD_LABEL_TO_CURSOR:
        AddLabel();
        break;
    case ID_DELETE_LABEL:
        DeleteHitLabel();
        break;
    case ID_EDIT_LABEL:
        EditHitLabel(true);
        break;
    case ID_AXIS_DATE_TIME:
    case ID_AXIS_ORDER:
        buffer->SetXAxisKind(id == int(ID_AXIS_ORDER) ? 3 : 1);
        ReloadData(1, 1);
        break;
    case ID_AUTO_SCALE:
        AutoScale();
        break;
    case ID_DISPLAY_USER_LABELS:
        SetShowMarks(!GetShowMarks());
        break;
    case ID_DELETE_ALL_LABELS:
        DeleteAllUserLabels();
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_PHASE_180:
    case ID_PHASE_360:
        SetPhaseType(id == int(ID_PHASE_180) ? 2 : 1);
        break;
    // The window draws no legend: the position is only kept with the view.
    case ID_LEGEND_LEFT_TOP:
    case ID_LEGEND_CENTER_TOP:
    case ID_LEGEND_RIGHT_TOP:
    case ID_LEGEND_RIGHT_MIDDLE:
    case ID_LEGEND_OFF:
        buffer->SetLegendPosition(LegendPositionOfCommand(uint32_t(id)));
        TryRequestUpdate(5);
        break;
    case ID_NEXT_CELL:
    case ID_PREVIOUS_CELL:
        StepCell(id == int(ID_NEXT_CELL));
        break;
    default:
        break;
    }
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_PShift::SetPhaseType(int type) {
    if (type == buffer->GetPhaseType())
        return;
    phaseScales.SetAutoFitAll(1);
    FinishPendingUpdate();
    buffer->SetPhaseType(type);
    cursorBarRebuild = 1;
    TryRequestUpdate(2);
}

void GraphWnd_PShift::StepCell(bool next) {
    if (buffer->GetCount() < 2)
        return;
    FinishPendingUpdate();
    if (next)
        buffer->SelectNext();
    else
        buffer->SelectPrevious();
    if (SnapCursor() && cursorBar && cursorBar->Exists())
        cursorBar->UpdateItems();
    NotifyCursorChanged();
    NotifyOwnerTab();
    cursorBarRebuild = 1;
    TryRequestUpdate(4);
}

// ======== Context menu ========

void GraphWnd_PShift::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    hitOverlay = movable;
    clickPoint = point;
    activePainter = painter;
    ShowContextMenu();
}

void GraphWnd_PShift::ShowContextMenu() {
    if (!buffer)
        return;
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    if (!HasData()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return;
    }
    if (hitOverlay) {
        // Only a label has a menu of its own; no other overlay raises one.
        if (hitOverlay->GetType() != kMovableLabel)
            return;
        menu.AppendItem(g_strCommon.Edit, ID_EDIT_LABEL);
        menu.AppendItem(g_strCommon.Delete, ID_DELETE_LABEL);
        menu.TrackAtCursor();
        return;
    }
    if (buffer->GetCount() >= 2) {
        menu.AppendItem(g_strCommon.NextDC, ID_NEXT_CELL, buffer->HasNext(), 1, 0);
        menu.AppendItem(g_strCommon.PrevDC, ID_PREVIOUS_CELL, buffer->HasPrevious(), 1, 0);
        menu.AppendSeparator();
    }
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();

    CSubMenu axis(this);
    const int xKind = buffer->GetXAxisKind();
    axis.AppendItem(g_strCommon.DateTime, ID_AXIS_DATE_TIME, 1, 1, xKind == 1);
    axis.AppendItem(g_strUnits.Order, ID_AXIS_ORDER, 1, 1, xKind == 3);
    menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    CSubMenu phase(this);
    const int phaseType = buffer->GetPhaseType();
    phase.AppendItem(g_strCommon.Phase_180, ID_PHASE_180, 1, 1, phaseType == 2);
    phase.AppendItem(g_strCommon.Phase_360, ID_PHASE_360, 1, 1, phaseType == 1);
    menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
    menu.AppendSeparator();

    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
    menu.AppendSeparator();

    CSubMenu labels(this);
    labels.AppendItem(g_strLabel.AddLabel, ID_ADD_LABEL);
    labels.AppendItem(g_strLabel.DeleteAllLbl, ID_DELETE_ALL_LABELS);
    labels.AppendSeparator();
    labels.AppendItem(g_strLabel.DisplayUser, ID_DISPLAY_USER_LABELS, 1, 1, GetShowMarks());
    menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Labels ========

bool GraphWnd_PShift::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                     int& link) {
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label ? std::make_unique<CLabelAddOrEditDlg>(label, this)
                                                       : std::make_unique<CLabelAddOrEditDlg>(proposed, this);
    if (dialog->DoModal() != IDOK)
        return false;
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

int GraphWnd_PShift::AddLabel() {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    INTrendProvider* series = LabelSeriesOf(activePainter);
    // Only series over date and time (1) or over another series (2) propose a label.
    const int xKind = series ? series->GetXAxisKind() : 0;
    if (!series || (xKind != 1 && xKind != 2))
        return 0;
    NTrendWindowOps::LabelRequest request;
    request.window = this;
    request.buffer = buffer;
    request.painter = activePainter;
    request.activeSeries = true;
    request.cursorOn = HasCursor();
    request.cursorTime = cursor.GetPosition();
    request.click = clickPoint;
    request.runDialog = [this](const QString& proposed, QString& text, int& link) {
        return RunLabelDialog(nullptr, proposed, text, link);
    };
    request.focusFirstPainter = [this] { FocusFirstPainter(); };
    return NTrendWindowOps::AddUserLabel(request);
}

void GraphWnd_PShift::EditHitLabel(bool moveFocus) {
    FinishPendingUpdate();
    if (!activePainter || !buffer)
        return;
    std::function<void()> focus;
    if (moveFocus)
        focus = [this] { FocusFirstPainter(); };
    NTrendWindowOps::EditUserLabel(
        this, hitOverlay, LabelSeriesOf(activePainter),
        [this](const CMovableLabel* label, QString& text, int& link) {
            return RunLabelDialog(label, QString(), text, link);
        },
        focus);
}

void GraphWnd_PShift::DeleteHitLabel() {
    if (!activePainter)
        return;
    if (NTrendWindowOps::DeleteUserLabel(this, hitOverlay, LabelSeriesOf(activePainter),
                                         [this] { FocusFirstPainter(); }))
        hitOverlay = nullptr;
}

void GraphWnd_PShift::DeleteAllUserLabels() {
    CINTrendGen_StaticDC* generator = buffer->GetGenerator();
    if (!activePainter || !generator)
        return;
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskStyle) != IDOK)
        return;
    FocusFirstPainter();
    hitOverlay = nullptr;
    generator->DeleteAllLabels();
    TryRequestUpdate(5);
}

// ======== Mouse and keys ========

void GraphWnd_PShift::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    clickPoint = point;
    activePainter = painter;
    hitOverlay = movable;
    if (!buffer || GetViewType() != 1)
        return;
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle) != IDOK)
            return;
        SetShowMarks(true);
    }
    if (!painter)
        return;
    auto* label = dynamic_cast<CMovableLabel*>(movable);
    if (label && label->m_LabelType == CMovableLabel::kUserLabel)
        EditHitLabel(false);
    else
        AddLabel();
}

void GraphWnd_PShift::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    activePainter = painter;
    if (!buffer)
        return;
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        return;
    case VK_SPACE:
        FocusDatabaseTree();
        return;
    case VK_LEFT:
    case VK_RIGHT: {
        INTrendProvider* active = GetActiveSeries();
        if (cursor.GetMode() != 1 || !active)
            return;
        if (key == VK_LEFT)
            active->MoveCursorToPrevious(&cursor);
        else
            active->MoveCursorToNext(&cursor);
        NotifyCursorChanged();
        TryRequestUpdate(5);
        return;
    }
    case VK_UP:
    case VK_DOWN:
        if (!IsShiftKeyDown() || buffer->GetCount() < 2)
            return;
        FinishPendingUpdate();
        if (key == VK_UP)
            buffer->SelectPrevious();
        else
            buffer->SelectNext();
        cursorBarRebuild = 1;
        TryRequestUpdate(4);
        return;
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        return;
    default:
        return;
    }
}

// ======== Zoom ========

void GraphWnd_PShift::ShowZoomDialog() {
    const auto done = [this] { setFocus(); };
    if (!buffer || GetViewType() != 1 || phaseScales.m_entries.size() != 1 ||
        ratioScales.m_entries.size() != 1 || coherenceScales.m_entries.size() != 1) {
        done();
        return;
    }
    UnitScaleEntry* phase = phaseScales.GetAt(0);
    UnitScaleEntry* ratio = ratioScales.GetAt(0);
    UnitScaleEntry* coherence = coherenceScales.GetAt(0);
    // References and texts live until the dialog closes.
    CScale timeRange, phaseRange, ratioRange, coherenceRange;
    if (!phase || !ratio || !coherence || !phase->scale || !ratio->scale || !coherence->scale ||
        !GetTimeDataRange(timeRange) || !GetPhaseDataRange(phaseRange) || !GetRatioDataRange(ratioRange) ||
        !GetCoherenceDataRange(coherenceRange)) {
        done();
        return;
    }
    const QString phaseUnit = phase->unit ? k220::GetUnitDisplayText(*phase->unit) : QString();
    const QString noUnit;
    CScale timeCopy = timeScale;
    CZoomDlg dialog(this);
    dialog.AddScalePair(g_strCommon.PhaseDiff, phase->scale.get(), &phaseRange, phaseUnit, nullptr, 0);
    dialog.AddScalePair(g_strCommon.AmplFrac, ratio->scale.get(), &ratioRange, noUnit, nullptr, 0);
    dialog.AddScalePair(g_strCommon.Coherence, coherence->scale.get(), &coherenceRange, noUnit, nullptr, 0);
    dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &timeRange, 0);
    if (dialog.DoModal() == IDOK) {
        timeScale = timeCopy;
        TryRequestUpdate(4);
    }
    done();
}
