// The filtered-orbit window's context menu, commands and keys.
#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/Movable.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/windows/GraphWnd_FOrbit.h"
#include "graphs/windows/OrbitWindowOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/VirtualKeys.h"

using namespace platform::ui;

namespace {

struct ViewCommand {
    uint32_t command;
    int view;
};
constexpr ViewCommand kViewCommands[] = {
    {GraphWnd_FOrbit::ID_VIEW_AMPLITUDE, 2},
    {GraphWnd_FOrbit::ID_VIEW_AMPLITUDE_PHASE, 3},
    {GraphWnd_FOrbit::ID_VIEW_FILTERED_ORBIT, 1},
};

} // namespace

bool GraphWnd_FOrbit::OnCommand(int id, int code) {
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
    case ID_DISPLAY_UNIT:
        ChangeDisplayUnit();
        break;
    case ID_DETECT_RMS:
    case ID_DETECT_0P:
    case ID_DETECT_PP:
        SetDetectionType(int(command - ID_DETECT_RMS) + 1);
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
        break;
    case ID_SCALE_FIXED:
        if (view)
            view->ScaleType = 2;
        break;
    case ID_PHASE_180:
    case ID_PHASE_360:
        SetPhaseType(command == ID_PHASE_180 ? 2 : 1);
        break;
    default:
        break;
    }
    commandPainter = nullptr;
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_FOrbit::SetDetectionType(int type) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->SetDetectionType(type);
    ResetAllScales();
    RebuildCursorBar();
    TryRequestUpdate(2);
}

void GraphWnd_FOrbit::SetPhaseType(int type) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    phaseScale.SetAutoFit(1);
    buffer->SetPhaseType(type);
    RebuildCursorBar();
    TryRequestUpdate(2);
}

void GraphWnd_FOrbit::SetSortDirection(int direction) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    ResetAllScales();
    buffer->SetRecordOrder(direction);
    TryRequestUpdate(2);
    NotifyOwnerTab();
}

void GraphWnd_FOrbit::SetSortKey(int key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    ResetAllScales();
    buffer->SetSortKey(key);
    TryRequestUpdate(2);
    PostRefresh();
    NotifyOwnerTab();
}

void GraphWnd_FOrbit::SelectData() {
    OrbitWindowOps::SelectData(this, buffer, true);
}

// ======== Context menu ========

void GraphWnd_FOrbit::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    menuPoint = point;
    menuOverlay = movable;
    commandPainter = painter;
    ShowContextMenu();
}

void GraphWnd_FOrbit::ShowContextMenu() {
    CPopupMenu menu(this);
    CSubMenu position(this);
    if (OrbitWindowOps::ShowNoRecordsMenu(this, menu, position))
        return;
    // This window keeps no labels of its own: a label under the mouse offers nothing.
    if (menuOverlay && menuOverlay->GetType() == kMovableLabel)
        return;
    const GraphView* view = GetViewParams();
    const int type = GetView();
    CSubMenu types(this);
    AddViewTypeMenu(&types, type);
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.YAxisUnit, ID_DISPLAY_UNIT);
    CSubMenu phase(this), detect(this);
    if (type == 2 || type == 3) {
        const int phaseType = buffer->GetPhaseType();
        phase.AppendItem(g_strCommon.Phase_180, ID_PHASE_180, 1, 1, phaseType == 2);
        phase.AppendItem(g_strCommon.Phase_360, ID_PHASE_360, 1, 1, phaseType == 1);
        menu.AppendItem(g_strCommon.PhaseType, 0, 1, 0, 0, &phase);
        const int detection = view ? view->ViewDetectTp : 0;
        detect.AppendItem(g_strCommon.RMS, ID_DETECT_RMS, 1, 1, detection == 1);
        detect.AppendItem(g_strCommon.ZeroPeak, ID_DETECT_0P, 1, 1, detection == 2);
        detect.AppendItem(g_strCommon.PeakPeak, ID_DETECT_PP, 1, 1, detection == 3);
        menu.AppendItem(g_strCommon.DetectType, 0, 1, 0, 0, &detect);
    }
    CSubMenu order(this), sort(this);
    OrbitWindowOps::AppendRecordOrderItems(menu, order, sort, view);
    menu.AppendSeparator();
    CSubMenu scale(this);
    OrbitWindowOps::AppendScaleItems(menu, scale, view);
    menu.AppendSeparator();
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, OrbitWindowOps::GetGridType(view));
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    CSubMenu output(this);
    OrbitWindowOps::AppendOutputItems(this, menu, output, position);
    menu.TrackAtCursor();
}

// ======== Keys ========

void GraphWnd_FOrbit::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    commandPainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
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

void GraphWnd_FOrbit::StepRecordByKey(uint32_t key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    buffer->StepActiveRecord(key == VK_UP ? -1 : 1);
    NotifyCursorChanged();
    PostRefresh();
    cursorBarRebuild = 1;
    if (!OrbitWindowOps::IsFixedScaleType(GetViewParams()))
        ResetAllScales();
    TryRequestUpdate(2);
}
