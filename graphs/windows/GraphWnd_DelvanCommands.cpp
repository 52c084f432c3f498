// The fault-source window's context menu and commands, its keys, the record navigation, the
// view change, the unit dialog, the data selection and the rebuilding of its painters.
#include "graphs/windows/GraphWnd_Delvan.h"

#include "controls/GraphHost.h"
#include "controls/SimpleMenu.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrPageItems.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferDelvan.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphNStatic.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCell.h"
#include "model/cells/GraphParams.h"
#include "platform/WinTime.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

using namespace platform::ui;

namespace {

// The three drawable views carry the numbers that the ID_VIEW_ commands pass to SetDisplayMode.
// For another number, such as 0, callers still store their change but request no update.
bool IsShownView(int view) {
    return view >= 1 && view <= 3;
}

} // namespace

// ======== Commands ========

bool GraphWnd_Delvan::OnCommand(int id, int code) {
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_Y_AXIS_UNIT:
        ChangeDisplayUnit();
        break;
    case ID_LEGEND_OFF:
    case ID_LEGEND_LEFT_TOP:
    case ID_LEGEND_CENTER_TOP:
    case ID_LEGEND_RIGHT_TOP:
    case ID_LEGEND_RIGHT_MIDDLE:
        if (GraphView* view = GetViewParams())
            view->LegendPos = LegendPositionOfCommand(uint32_t(id));
        // There may be no legend at this moment: ReloadData deletes it and leaves null. The
        // position stored in the view parameters does not depend on it.
        if (legend)
            legend->ResetPlacement();
        TryRequestUpdate(5);
        break;
    case ID_NEXT_LINE:
        StepTrendLine(1);
        break;
    case ID_PREVIOUS_LINE:
        StepTrendLine(-1);
        break;
    case ID_VIEW_DELVAN:
        SetDisplayMode(1);
        break;
    case ID_VIEW_DELVAN_TREND:
        SetDisplayMode(2);
        break;
    case ID_VIEW_TREND:
        SetDisplayMode(3);
        break;
    default:
        break;
    }
    // Ids handled above go on to the base class too, and its answer is the result.
    return IGraphWnd::OnCommand(id, code);
}

// Changes the selected series as Shift+Up and Shift+Down do, but posts no refresh and leaves the
// cursor bar's rebuild flag alone. Only the sign of step counts: 1 selects the next series, -1 and
// also 0 the previous one.
void GraphWnd_Delvan::StepTrendLine(int step) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    if (step > 0)
        buffer->SelectNextSeries();
    else
        buffer->SelectPreviousSeries();
    TryRequestUpdate(2);
}

// ======== Context menu ========

void GraphWnd_Delvan::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    WaitUntilIdle();
    // The pair is stored while the worker is idle; ShowContextMenu asks menuOverlay for the
    // overlay again instead of keeping the raw pointer across the building of the menus.
    menuOverlay.Set(painter, movable);
    menuPoint = int64_t(point.x);
    activePainter = painter;
    ShowContextMenu();
}

// Shows one of three menus: only Close and Position without data, the overlay's own menu when the
// click hit one, otherwise the full menu, whose entries depend on the view.
void GraphWnd_Delvan::ShowContextMenu() {
    CPopupMenu menu(this);
    // Submenus are handed to the menu by address, so they are locals of this function and outlive
    // TrackAtCursor.
    CSubMenu position(this);
    AddZOrderMenu(&position);
    if (!HasData()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return;
    }
    const int view = GetViewType();
    CSubMenu views(this);
    AddViewTypeMenu(&views, view);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    CSubMenu legendPosition(this);
    AddLegendPositionMenu(&legendPosition);

    // The overlays are rebuilt by the worker: the clicked one is looked up once it is idle.
    WaitUntilIdle();
    // A hit ends in this branch, so the general entries are not offered on an overlay. On the
    // legend the positions stand directly in the menu; in view 3 they are otherwise a submenu.
    if (IMovable* hit = menuOverlay.Get()) {
        if (hit->GetType() == kMovableLegend)
            AddLegendPositionMenu(&menu);
        menu.TrackAtCursor();
        return;
    }
    if (view == 3) {
        // At either end of the series the entry stays in the menu but gets 0 instead of 1 as its
        // state.
        menu.AppendItem(g_strCommon.Next, ID_NEXT_LINE, buffer->HasNextSeries() ? 1 : 0, 1, 0);
        menu.AppendItem(g_strCommon.Previous, ID_PREVIOUS_LINE, buffer->HasPreviousSeries() ? 1 : 0, 1, 0);
        menu.AppendSeparator();
        menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    }
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);
    menu.AppendItem(g_strCommon.YAxisUnit, ID_Y_AXIS_UNIT);
    menu.AppendSeparator();
    if (view == 3) {
        menu.AppendItem(g_strCommon.LegendPos, 0, 1, 0, 0, &legendPosition);
        menu.AppendSeparator();
    }
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Keys ========

void GraphWnd_Delvan::StepRecord(int step) {
    FinishPendingUpdate();
    buffer->StepActiveRecord(step);
    PostRefresh();
    if (IsShownView(GetViewType())) {
        // The flag is set before the request, so that the update started by it already finds it.
        cursorBarRebuild = 1;
        TryRequestUpdate(2);
    }
}

void GraphWnd_Delvan::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // The painter is remembered only while the key is handled. The cases therefore leave with
    // break and not with return, so that the reset at the end is reached.
    activePainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        // Left steps by 1 and Right by -1. In view 1 Up also steps by -1, so Up moves like Right
        // and Down like Left.
        if (buffer)
            StepRecord(key == VK_LEFT ? 1 : -1);
        break;
    case VK_UP:
    case VK_DOWN: {
        if (!buffer)
            break;
        // With Shift the keys change the series in whatever view is set. Without it they step the
        // record in view 1, change the kind in view 2 and do nothing in view 3.
        if (IsShiftKeyDown()) {
            FinishPendingUpdate();
            if (key == VK_UP)
                buffer->SelectNextSeries();
            else
                buffer->SelectPreviousSeries();
            PostRefresh();
            if (IsShownView(GetViewType())) {
                cursorBarRebuild = 1;
                TryRequestUpdate(2);
            }
            break;
        }
        const int view = GetViewType();
        if (view == 1) {
            StepRecord(key == VK_UP ? -1 : 1);
        } else if (view == 2) {
            if (key == VK_DOWN)
                buffer->NextKind();
            else
                buffer->PreviousKind();
            PostMessage(WM_PAINTER_REQUEST, 1, 0);
        }
        break;
    }
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    activePainter = nullptr;
}

// ======== Navigation ========

void GraphWnd_Delvan::SetCursorValue(double x) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    // The value is a time, which need not match a record: the nearest one is selected.
    buffer->SelectRecordNearestTime(x);
    PostRefresh();
    // The bar's items show values of the record selected before.
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (!IsShownView(GetViewType()))
        return;
    // The host's list follows only if the window sits in a tab and the data list is switched on. A
    // view outside 1 to 3 has already returned, so it does not move the list.
    if (GetParentTab() && g_UserGlobalSettings.DisplayDataList)
        if (IGraphHost* host = GetOwnerTab())
            host->SelectRecordAtTime(x);
    TryRequestUpdate(2);
}

// ======== Views, scales and units ========

void GraphWnd_Delvan::SetDisplayMode(int view) {
    // Choosing the current view again changes nothing, so scales and focus stay as they are.
    if (!buffer || view == GetViewType())
        return;
    FinishPendingUpdate();
    INTrendProvider* active = nullptr;
    // The first active series is looked up now because the list is cleared further down; the
    // pointer must not be used after that.
    for (INTrendProvider* one : GetTrendProviders())
        if (one->IsActive()) {
            active = one;
            break;
        }
    const bool barShown = cursorBar && cursorBar->Exists();
    // Going from the trend to view 2 keeps the subject: the kind is taken from the active series
    // before the view type changes. Going from view 1 to 2 takes the other branch and keeps the
    // buffer's kind.
    if (GetViewType() == 3 && view == 2 && active) {
        buffer->SetKindFromSeries(active);
        buffer->SetViewType(2);
        if (barShown)
            PrepareCursorBarForMode(this, cursorBar, 0);
    } else {
        buffer->SetViewType(view);
        // Only view 3 uses the window's cursor mode for the bar. A bar already shown is just
        // emptied there; on entering view 1 or 2 it is prepared for mode 0.
        if (view == 3) {
            if (barShown)
                cursorBar->RemoveAllItems();
            else
                PrepareCursorBarForMode(this, cursorBar, cursor.GetMode());
        } else if (barShown) {
            PrepareCursorBarForMode(this, cursorBar, 0);
        }
    }
    // The trend series are made anew for the view: the old ones are gone.
    {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        providers.clear();
    }
    CreatePainters();
    Refresh(true);
    const GraphView* shown = GetViewParams();
    // Scale type 2 keeps the unit ranges across the view change. Any other type, or missing view
    // parameters, fits them again.
    if (!shown || shown->ScaleType != 2)
        unitScales.SetAutoFitAll(1);
    TryRequestUpdate(2);
    FocusFirstPainter();
}

// The scale type is set back to 1 even for a view that is not drawn, which also ends the exemption
// that SetDisplayMode makes for type 2.
void GraphWnd_Delvan::AutoScale() {
    if (GraphView* view = GetViewParams())
        view->ScaleType = 1;
    if (!IsShownView(GetViewType()))
        return;
    timeScale.SetAutoFit(1);
    unitScales.SetAutoFitAll(1);
    TryRequestUpdate(3);
}

void GraphWnd_Delvan::ChangeDisplayUnit() {
    if (buffer) {
        const GraphView* view = GetViewParams();
        const k220::PhysicalUnit stored = view ? view->ViewUnit : k220::PhysicalUnit{};
        CChangeUnitDlg dialog(buffer->GetValueUnit(), stored, true, true, GetActiveDataCell(), 0);
        if (dialog.DoModal() == IDOK) {
            k220::PhysicalUnit chosen;
            dialog.GetUnit(chosen);
            // Finished only after the dialog has closed, since an update can be requested while it
            // is open.
            FinishPendingUpdate();
            buffer->SetValueUnit(chosen);
            // The old ranges are numbers in the old unit. The time axis does not depend on it and
            // keeps its range.
            unitScales.SetAutoFitAll(1);
            if (cursorBar && cursorBar->Exists())
                cursorBar->RemoveAllItems();
            TryRequestUpdate(2);
        }
    }
    setFocus();
}

void GraphWnd_Delvan::SelectData() {
    if (!buffer)
        return;
    bool chosen = false;
    {
        // The block ends the wait cursor before the reload starts.
        WaitCursor wait;
        FinishPendingUpdate();
        CDelvanRecVector* vector = buffer->GetActiveVector();
        // The order matters: the record list is rebuilt only after the dialog was accepted. A
        // missing vector, a cancelled dialog or a failed rebuild all count as not chosen.
        chosen = vector && vector->SelectWithDialog() && buffer->RebuildRecordList();
    }
    if (chosen) {
        // The record list has just been rebuilt, so the reload passes 0 and does not read the
        // records again.
        ReloadData(0, 1);
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        TryRequestUpdate(4);
    }
    setFocus();
}

// ======== Rebuilding ========

int GraphWnd_Delvan::ReloadData(int reload, int fit) {
    FinishPendingUpdate();
    DestroyPainters();
    if (buffer && reload) {
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        providers.clear();
        buffer->ReloadRecords();
    }
    if (buffer)
        buffer->InvalidateSeries();
    if (cursorBar && cursorBar->Exists())
        cursorBar->RemoveAllItems();
    delete legend;
    legend = nullptr;
    colors.Reset();
    CreatePainters();
    if (fit) {
        timeScale.SetAutoFit(1);
        unitScales.SetAutoFitAll(1);
    }
    // Focus moves to the new painter only if the window holds it, so a reload in the background
    // does not take it from another window.
    if (HasFocus())
        FocusFirstPainter();
    return TryRequestUpdate(2);
}

// Returns 1 after a reload and 0 when nothing changed. The first changed vector ends the search,
// as one reload covers the whole buffer; a second changed vector is found by the next call.
int GraphWnd_Delvan::CheckForNewData(int flag) {
    if (!buffer)
        return 0;
    for (CDelvanRecVector* vector : buffer->GetVectors()) {
        CDataCell* cell = vector ? vector->GetCell() : nullptr;
        if (!cell)
            continue;
        // A record this program stored changes the cell's time without a change in the row.
        int changed = 0;
        if (!cell->RefreshIfModifiedInDb(changed, 1))
            continue;
        if (CompareSystemTimes(cell->GetModified(), vector->GetCellModified()) == 0)
            continue;
        // The new time is stored before the reload. Otherwise the next check would see the same
        // difference and reload again.
        vector->SetCellModified(cell->GetModified());
        ReloadData(flag, 1);
        return 1;
    }
    return 0;
}
