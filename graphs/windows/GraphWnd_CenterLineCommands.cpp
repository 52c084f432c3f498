// The centre-line window's labels, speed labels, context menu, commands, data selection and
// keys.
#include "graphs/windows/GraphWnd_CenterLine.h"

#include "controls/SimpleMenu.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <cfloat>
#include <memory>

using namespace platform::ui;

INTrendProvider* GraphWnd_CenterLine::LabelProviderOf(IGraph* painter) {
    if (auto* trend = dynamic_cast<CGraphNStatic*>(painter))
        return trend->GetActiveProvider();
    if (auto* polar = dynamic_cast<CGraphPolar*>(painter))
        return dynamic_cast<INTrendProvider*>(polar->GetPolarProvider());
    return nullptr;
}

bool GraphWnd_CenterLine::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                         int& link) {
    std::unique_ptr<CLabelAddOrEditDlg> dialog = label ? std::make_unique<CLabelAddOrEditDlg>(label, this)
                                                       : std::make_unique<CLabelAddOrEditDlg>(proposed, this);
    if (dialog->DoModal() != IDOK)
        return false;
    text = dialog->GetText();
    link = dialog->GetLink();
    return true;
}

void GraphWnd_CenterLine::ClearMenuState() {
    menuPoint = POINT{-1, -1};
    activePainter = nullptr;
    menuOverlay = nullptr;
}

// ======== Labels ========

int GraphWnd_CenterLine::AddLabel() {
    if (!buffer)
        return 0;
    FinishPendingUpdate();
    IGraph* painter = activePainter;
    if (HasCursor() && !painter)
        painter = GetActivePainter();
    if (!painter || !LabelProviderOf(painter))
        return 0;
    NTrendWindowOps::LabelRequest request;
    request.window = this;
    request.buffer = buffer;
    request.painter = painter;
    request.activeSeries = true;
    request.cursorOn = HasCursor();
    request.cursorTime = cursor.GetPosition();
    request.click = menuPoint;
    request.runDialog = [this](const QString& proposed, QString& text, int& link) {
        return RunLabelDialog(nullptr, proposed, text, link);
    };
    request.focusFirstPainter = [this] { FocusFirstPainter(); };
    return NTrendWindowOps::AddUserLabel(request);
}

void GraphWnd_CenterLine::AddCursorMarks() {
    AddLabel();
    activePainter = nullptr;
}

void GraphWnd_CenterLine::EditMenuLabel() {
    FinishPendingUpdate();
    if (!buffer)
        return;
    NTrendWindowOps::EditUserLabel(this, menuOverlay, LabelProviderOf(activePainter), EditDialog(),
                                   [this] { FocusFirstPainter(); });
}

void GraphWnd_CenterLine::DeleteMenuLabel() {
    if (NTrendWindowOps::DeleteUserLabel(this, menuOverlay, LabelProviderOf(activePainter),
                                         [this] { setFocus(); }))
        menuOverlay = nullptr;
}

NTrendWindowOps::LabelEditFn GraphWnd_CenterLine::EditDialog() {
    return [this](const CMovableLabel* label, QString& text, int& link) {
        return RunLabelDialog(label, QString(), text, link);
    };
}

void GraphWnd_CenterLine::DeleteAllUserLabels() {
    CINTrendGen_StaticDC* generator = buffer ? buffer->GetGeneratorAt(0) : nullptr;
    if (!activePainter || !generator)
        return;
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskStyle) != IDOK)
        return;
    setFocus();
    menuOverlay = nullptr;
    generator->DeleteAllLabels();
    TryRequestUpdate(5);
}

void GraphWnd_CenterLine::ToggleSpeedLabel(POINT point, IGraph* painter) {
    double x = 0, y = 0;
    NTrendPoint record{};
    if (!painter || !polarProvider || !painter->PixelToValue(&point, &x, &y) ||
        !polarProvider->NearestPoint(x, y, record))
        return;
    // The nearest label; of equal distances the later one.
    auto nearest = speedLabels.end();
    double best = DBL_MAX;
    for (auto it = speedLabels.begin(); it != speedLabels.end(); ++it) {
        const double distance = (*it)->DistanceTo(record.z, record.y);
        if (distance <= best) {
            best = distance;
            nearest = it;
        }
    }
    if (nearest != speedLabels.end() && best == 0) {
        delete *nearest;
        speedLabels.erase(nearest);
        TryRequestUpdate(5);
        return;
    }
    const QString text = record.speed == DBL_MAX
                             ? g_strCommon.NoSpeed
                             : FormatValueText(record.speed, g_UserGlobalSettings.ValPrec) +
                                   QStringLiteral(" ") + UnitToText(g_UserGlobalSettings.Speed);
    speedLabels.push_back(new CSimpleLabel(record.z, record.y, text));
    TryRequestUpdate(5);
}

void GraphWnd_CenterLine::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    if (CanUseRecordCommands()) {
        menuPoint = point;
        activePainter = painter;
        menuOverlay = movable;
        if (buffer && !GetShowMarks()) {
            if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle) !=
                IDOK) {
                ClearMenuState();
                return;
            }
            SetShowMarks(true);
        }
        if (painter) {
            auto* label = dynamic_cast<CMovableLabel*>(movable);
            auto* trend = dynamic_cast<CGraphNStatic*>(painter);
            if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
                // Edited where it is: the focus stays.
                NTrendWindowOps::EditUserLabel(this, label, trend ? trend->GetActiveProvider() : nullptr,
                                               EditDialog(), {});
            } else {
                AddLabel();
            }
        }
        ClearMenuState();
        return;
    }
    if (GetViewType() == 1)
        ToggleSpeedLabel(point, painter);
}

// ======== Context menu ========

void GraphWnd_CenterLine::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    menuOverlay = movable;
    menuPoint = point;
    activePainter = painter;
    ShowContextMenu();
}

void GraphWnd_CenterLine::ShowContextMenu() {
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
    const int view = GetViewType();
    GraphView* shown = GetViewParams();

    CSubMenu views(this);
    AddViewTypeMenu(&views, view);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());
    CSubMenu labels(this);
    labels.AppendItem(g_strLabel.AddLabel, ID_ADD_LABEL);
    labels.AppendItem(g_strLabel.DeleteAllLbl, ID_DELETE_ALL_LABELS);
    labels.AppendSeparator();
    labels.AppendItem(g_strLabel.DisplayUser, ID_DISPLAY_USER_LABELS, 1, 1,
                      shown && shown->DisplayUserLabel == 1);
    CSubMenu bearing(this);
    const int shape = buffer->GetBearingShape();
    bearing.AppendItem(g_strCommon.DisplayOffset_ON, ID_BEARING_ON, 1, 1, shape == 2);
    bearing.AppendItem(g_strCommon.DisplayOffset_OFF, ID_BEARING_OFF, 1, 1, shape == 1);
    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    CSubMenu axis(this);
    const int xKind = buffer->GetXAxisKind();
    axis.AppendItem(g_strCommon.DateTime, ID_AXIS_DATE_TIME, 1, 1, xKind == 1);
    axis.AppendItem(g_strUnits.Order, ID_AXIS_ORDER, 1, 1, xKind == 3);

    if (menuOverlay) {
        if (menuOverlay->GetType() == kMovableLabel) {
            menu.AppendItem(g_strCommon.Edit, ID_EDIT_LABEL);
            menu.AppendItem(g_strCommon.Delete, ID_DELETE_LABEL);
        } else if (menuOverlay->GetType() == kMovableLegend) {
            AddLegendPositionMenu(&menu);
        }
        menu.TrackAtCursor();
        return;
    }
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();
    if (view == 2)
        menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    menu.AppendItem(g_strCommon.Unit, ID_UNIT);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
    menu.AppendItem(g_strCommon.DisplayBearingShape, 0, 1, 0, 0, &bearing);
    menu.AppendSeparator();
    if (SupportsUserLabels())
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    if (CanSelectData())
        menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECT);
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Commands ========

bool GraphWnd_CenterLine::OnCommand(int id, int code) {
    if (buffer) {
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
            DeleteMenuLabel();
            break;
        case ID_EDIT_LABEL:
            EditMenuLabel();
            break;
        case ID_UNIT:
            ChangeYUnit();
            break;
        case ID_AXIS_ORDER:
        case ID_AXIS_DATE_TIME:
            buffer->SetXAxisKind(id == int(ID_AXIS_ORDER) ? 3 : 1);
            ReloadData(1, 1);
            break;
        case ID_AUTO_SCALE:
            AutoScale();
            break;
        case ID_DISPLAY_USER_LABELS:
            ShowUserLabels(!AreUserLabelsShown());
            break;
        case ID_DELETE_ALL_LABELS:
            DeleteAllUserLabels();
            break;
        case ID_DATA_SELECT:
            SelectData();
            break;
        case ID_ZOOM:
            ShowZoomDialog();
            break;
        case ID_VIEW_AB:
        case ID_VIEW_CENTER_LINE:
            SetDisplayMode(id == int(ID_VIEW_AB) ? 2 : 1);
            break;
        case ID_BEARING_ON:
        case ID_BEARING_OFF:
            buffer->SetBearingShape(id == int(ID_BEARING_ON) ? 2 : 1);
            if (cursorBar && cursorBar->Exists())
                cursorBar->RemoveAllItems();
            ReloadData(0, 1);
            break;
        default:
            break;
        }
        ClearMenuState();
    }
    return IGraphWnd::OnCommand(id, code);
}

// ======== Data selection ========

void GraphWnd_CenterLine::SelectData() {
    if (!buffer || !GetActiveLine())
        return;
    {
        WaitCursor wait;
        FinishPendingUpdate();
    }
    if (buffer->SelectValues(this)) {
        ReloadData(0, 1);
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        TryRequestUpdate(4);
    }
    setFocus();
}

// ======== Keys ========

void GraphWnd_CenterLine::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    activePainter = painter;
    if (!buffer)
        return;
    switch (key) {
    case VK_TAB:
        FocusNextTabWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_LEFT:
    case VK_RIGHT: {
        if (cursor.GetMode() != 1)
            break;
        INTrendProvider* line = GetPolarLine();
        if (GetViewType() == 2)
            line = IsLineActive(providerA) || !IsLineActive(providerB) ? providerA : providerB;
        if (!line)
            break;
        if (key == VK_RIGHT)
            line->MoveCursorToNext(&cursor);
        else
            line->MoveCursorToPrevious(&cursor);
        NotifyCursorChanged();
        TryRequestUpdate(5);
        break;
    }
    case VK_UP:
    case VK_DOWN:
        if (IsShiftKeyDown() && buffer->GetCount() > 1) {
            if (key == VK_UP)
                buffer->SelectPrevious();
            else
                buffer->SelectNext();
            cursorBarRebuild = 1;
            TryRequestUpdate(4);
        }
        break;
    case 'C':
        if (IsCtrlKeyDown())
            CopyImageToClipboard();
        break;
    default:
        break;
    }
    ClearMenuState();
}
