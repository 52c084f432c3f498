// The orbit window's context menu, its commands, the double click and the keys.
#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrLabel.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferOrbit.h"
#include "graphs/data/OrbitProviders.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/painters/GraphTime.h"
#include "graphs/windows/GraphWnd_Orbit.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <mutex>

using namespace platform::ui;

namespace {

CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

struct ViewCommand {
    uint32_t command;
    int view;
};
constexpr ViewCommand kViewCommands[] = {
    {GraphWnd_Orbit::ID_VIEW_ORBIT, 4},
    {GraphWnd_Orbit::ID_VIEW_TIME_A, 1},
    {GraphWnd_Orbit::ID_VIEW_TIME_B, 2},
    {GraphWnd_Orbit::ID_VIEW_ORBIT_AB, 5},
};

} // namespace

// ======== Commands ========

bool GraphWnd_Orbit::OnCommand(int id, int code) {
    const auto command = uint32_t(id);
    GraphView* view = GetViewParams();
    for (const ViewCommand& entry : kViewCommands)
        if (command == entry.command)
            SetDisplayMode(entry.view);
    switch (command) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_LABEL_ADD:
        if (COrbitTimeLine* line = GetPainterLine(commandPainter))
            AddTimeLabelAtPoint(line, commandPainter, menuPoint);
        else if (IsOrbitPainter(commandPainter))
            AddOrbitLabelAtPoint(orbitProvider, commandPainter, menuPoint);
        break;
    case ID_LABEL_ADD_AT_CURSOR:
        if (COrbitTimeLine* line = GetPainterLine(commandPainter))
            AddTimeLabelAtCursor(line, true);
        else if (IsOrbitPainter(commandPainter))
            AddOrbitLabelAtCursor(orbitProvider, true);
        break;
    case ID_LABEL_DELETE:
        DeleteMenuLabel();
        break;
    case ID_LABEL_EDIT:
        FinishPendingUpdate();
        EditLabel(AsLabel(menuOverlay), commandPainter);
        break;
    case ID_LABEL_TOGGLE_DISPLAY:
        SetShowMarks(!GetShowMarks());
        break;
    case ID_LABEL_DELETE_ALL:
        DeleteAllUserLabels();
        break;
    case ID_DISPLAY_UNIT:
        ChangeDisplayUnit();
        break;
    case ID_ORDER_ASCENDING:
    case ID_ORDER_DESCENDING:
        SetSortDirection(command == ID_ORDER_ASCENDING ? 1 : 2);
        break;
    case ID_SORT_TIME:
        SetSortKey(1);
        break;
    case ID_SORT_SPEED:
        SetSortKey(3);
        break;
    case ID_SORT_ORDER:
        SetSortKey(2);
        break;
    case ID_AUTO_SCALE:
        AutoScale();
        break;
    case ID_DATA_SELECTION:
        SelectData();
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_SCALE_AUTO:
        if (view)
            view->ScaleType = 1;
        AutoScale();
        break;
    case ID_SCALE_FIXED:
        if (view)
            view->ScaleType = 2;
        break;
    case ID_OFFSET_ON:
    case ID_OFFSET_OFF:
        SetDisplayOption(&GraphView::ViewOffset, command == ID_OFFSET_ON ? 2 : 1);
        break;
    case ID_BEARING_ON:
    case ID_BEARING_OFF:
        SetDisplayOption(&GraphView::ViewBS, command == ID_BEARING_ON ? 2 : 1);
        break;
    default:
        break;
    }
    commandPainter = nullptr;
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_Orbit::SetDisplayOption(int32_t GraphView::*item, int value) {
    GraphView* view = GetViewParams();
    if (!buffer || !view)
        return;
    FinishPendingUpdate();
    view->*item = value;
    ResetAllScales();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    TryRequestUpdate(2);
}

void GraphWnd_Orbit::SetSortDirection(int direction) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    for (CScale* scale : {&amplitudeScaleA, &amplitudeScaleB, &orbitXScale, &orbitYScale})
        scale->SetAutoFit(1);
    buffer->SetRecordOrderDirection(direction);
    TryRequestUpdate(2);
    NotifyOwnerTab();
}

void GraphWnd_Orbit::SetSortKey(int key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    for (CScale* scale : {&amplitudeScaleA, &amplitudeScaleB, &orbitXScale, &orbitYScale})
        scale->SetAutoFit(1);
    buffer->SetRecordOrderKind(key);
    TryRequestUpdate(2);
    PostRefresh();
    NotifyOwnerTab();
}

void GraphWnd_Orbit::SelectData() {
    OrbitWindowOps::SelectData(this, buffer, false);
}

// ======== Labels ========

bool GraphWnd_Orbit::EditLabel(CMovableLabel* label, IGraph* painter) {
    COrbitTimeLine* line = GetPainterLine(painter);
    IDataProvider* holder = line                      ? static_cast<IDataProvider*>(line)
                            : IsOrbitPainter(painter) ? static_cast<IDataProvider*>(orbitProvider)
                                                      : nullptr;
    if (!label || !holder)
        return false;
    QString text;
    int link = 0;
    if (!RunLabelDialog(label, QString(), text, link))
        return false;
    label->SetText(text, link ? 1 : 2);
    label->SetHitState(0);
    const int saved = line ? line->SaveLabels() : orbitProvider->SaveLabels();
    if (saved)
        TryRequestUpdate(5);
    return true;
}

bool GraphWnd_Orbit::DeleteMenuLabel() {
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskStyle) != IDOK)
        return false;
    CMovableLabel* label = AsLabel(menuOverlay);
    if (!label || !buffer)
        return false;
    FinishPendingUpdate();
    COrbitTimeLine* line = GetPainterLine(commandPainter);
    bool deleted = false;
    if (line)
        deleted = line->DeleteLabel(label);
    else if (IsOrbitPainter(commandPainter) && orbitProvider)
        deleted = orbitProvider->DeleteLabel(static_cast<IMovable*>(label));
    if (!deleted)
        return false;
    menuOverlay = nullptr;
    TryRequestUpdate(5);
    return true;
}

bool GraphWnd_Orbit::DeleteAllUserLabels() {
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskStyle) != IDOK)
        return false;
    if (!commandPainter || !buffer)
        return false;
    FinishPendingUpdate();
    COrbitTimeLine* line = GetPainterLine(commandPainter);
    bool deleted = false;
    if (line)
        deleted = line->DeleteUserLabels();
    else if (IsOrbitPainter(commandPainter) && orbitProvider)
        deleted = orbitProvider->DeleteUserLabels();
    if (!deleted)
        return false;
    menuOverlay = nullptr;
    TryRequestUpdate(5);
    return true;
}

// ======== Context menu ========

void GraphWnd_Orbit::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    menuPoint = point;
    menuOverlay = movable;
    commandPainter = painter;
    ShowContextMenu();
}

void GraphWnd_Orbit::ShowContextMenu() {
    CPopupMenu menu(this);
    CSubMenu position(this);
    if (OrbitWindowOps::ShowNoRecordsMenu(this, menu, position))
        return;
    if (menuOverlay && menuOverlay->GetType() == kMovableLabel) {
        menu.AppendItem(g_strCommon.Edit, ID_LABEL_EDIT);
        menu.AppendItem(g_strCommon.Delete, ID_LABEL_DELETE);
        menu.TrackAtCursor();
        return;
    }
    const GraphView* view = GetViewParams();
    CSubMenu types(this);
    AddViewTypeMenu(&types, GetView());
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.YAxisUnit, ID_DISPLAY_UNIT);
    CSubMenu order(this), sort(this);
    OrbitWindowOps::AppendRecordOrderItems(menu, order, sort, view);
    menu.AppendSeparator();
    CSubMenu scale(this);
    OrbitWindowOps::AppendScaleItems(menu, scale, view);

    CSubMenu offset(this);
    const int offsetMode = buffer->GetViewOffset();
    offset.AppendItem(g_strCommon.DisplayOffset_ON, ID_OFFSET_ON, 1, 1, offsetMode == 2);
    offset.AppendItem(g_strCommon.DisplayOffset_OFF, ID_OFFSET_OFF, 1, 1, offsetMode == 1);
    menu.AppendItem(g_strCommon.DisplayWithOffset, 0, 1, 0, 0, &offset);
    CSubMenu bearing(this);
    const int bearingMode = buffer->GetBearingShapeMode();
    bearing.AppendItem(g_strCommon.DisplayOffset_ON, ID_BEARING_ON, 1, 1, bearingMode == 2);
    bearing.AppendItem(g_strCommon.DisplayOffset_OFF, ID_BEARING_OFF, 1, 1, bearingMode == 1);
    menu.AppendItem(g_strCommon.DisplayBearingShape, 0, 1, 0, 0, &bearing);
    menu.AppendSeparator();

    CSubMenu labels(this);
    if (SupportsUserLabels()) {
        labels.AppendItem(g_strLabel.AddLabel, HasCursor() ? ID_LABEL_ADD_AT_CURSOR : ID_LABEL_ADD);
        labels.AppendItem(g_strLabel.DeleteAllLbl, ID_LABEL_DELETE_ALL);
        labels.AppendSeparator();
        labels.AppendItem(g_strLabel.DisplayUser, ID_LABEL_TOGGLE_DISPLAY, 1, 1, GetShowMarks());
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, OrbitWindowOps::GetGridType(view));
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    CSubMenu output(this);
    OrbitWindowOps::AppendOutputItems(this, menu, output, position);
    menu.TrackAtCursor();
}

// ======== Double click ========

void GraphWnd_Orbit::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    if (!buffer || !SupportsUserLabels() || !painter)
        return;
    COrbitTimeLine* line = GetPainterLine(painter);
    if (!line && !IsOrbitPainter(painter))
        return;
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle) != IDOK)
            return;
        buffer->SetDisplayUserLabel(1);
        TryRequestUpdate(2);
    }
    CMovableLabel* label = AsLabel(movable);
    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
        FinishPendingUpdate();
        EditLabel(label, painter);
        return;
    }
    if (line)
        AddTimeLabelAtPoint(line, painter, point);
    else
        AddOrbitLabelAtPoint(orbitProvider, painter, point);
}

// ======== Keys ========

void GraphWnd_Orbit::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    commandPainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        StepCursorByKey(key);
        break;
    case VK_UP:
    case VK_DOWN:
        StepRecordByKey(key);
        break;
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    commandPainter = nullptr;
}

void GraphWnd_Orbit::StepCursorByKey(uint32_t key) {
    if (!HasCursor() || !buffer || !commandPainter)
        return;
    double step = 1;
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (orbitProvider)
            orbitProvider->GetSampleInterval(step);
        else if (timeLineA)
            timeLineA->GetXSpacing(step);
        else if (timeLineB)
            timeLineB->GetXSpacing(step);
        else
            return;
    }
    if (IsCtrlKeyDown())
        step /= 10;
    const double position = OrbitWindowOps::StepCursorPosition(cursor.GetPosition(), step, key == VK_RIGHT);
    if (position != cursor.GetPosition() && timeScale.Contains(position))
        cursor.SetPosition(position, true);
    TryRequestUpdate(5);
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

void GraphWnd_Orbit::StepRecordByKey(uint32_t key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    const int step = key == VK_UP ? -1 : 1;
    if (buffer->IsMultiRecordDisplay()) {
        // The loaded list: the neighbour of the current record, nothing at either end.
        std::vector<CRecOrbit*>& shown = buffer->GetDisplayList();
        CRecOrbit* current = buffer->GetActiveRecord();
        auto it = std::find(shown.begin(), shown.end(), current);
        if (it != shown.end()) {
            const auto index = (it - shown.begin()) + step;
            if (index >= 0 && index < std::ptrdiff_t(shown.size()) && shown[size_t(index)]->GetVector())
                shown[size_t(index)]->GetVector()->SetActiveRecord(shown[size_t(index)]);
        }
    } else {
        buffer->StepActiveRecord(step);
    }
    NotifyCursorChanged();
    PostRefresh();
    cursorBarRebuild = 1;
    ResetScalesForRecord();
    TryRequestUpdate(2);
}
