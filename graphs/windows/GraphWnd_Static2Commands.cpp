// The multi-cell trend window's context menu, its commands and their dialogs, and the
// regression line of the relation view.
#include "graphs/windows/GraphWnd_Static2.h"

#include "controls/EditInput.h"
#include "controls/GraphHost.h"
#include "controls/OneParamComboDlg.h"
#include "controls/ReferenceDlgs.h"
#include "controls/SimpleMenu.h"
#include "core/FormatString.h"
#include "core/NumberText.h"
#include "core/PhysicalUnitUtils.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGlobalSettings.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrSmallDlgs.h"
#include "core/texts/StrUnits.h"
#include "database/I_Db.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendLimit.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "model/cells/DataCell.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/GraphParams.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QMutexLocker>

#include <algorithm>
#include <cfloat>

using k220::PhysicalUnit;
using namespace platform::ui;

namespace {

// The unit quantity of angles (degree, radian, gradian): their scale is not changed.
constexpr int32_t kAngleQuantity = 14;

// Yields null both for a missing series and for one whose generator is of another class, so
// callers need a single test before using the result.
CINTrendGen_StaticDC* StaticGeneratorOf(INTrendProvider* series) {
    return series ? dynamic_cast<CINTrendGen_StaticDC*>(series->GetGenerator()) : nullptr;
}

// A null series gives a zero-initialised unit, which lets callers pass the active series on
// without checking it first.
PhysicalUnit UnitOf(INTrendProvider* series) {
    PhysicalUnit unit{};
    if (series)
        series->GetUnit(unit);
    return unit;
}

// The type tag is tested before the static_cast, so a null item and every other kind of overlay
// come back as null.
CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

// The series of the painter whose labels a label command changes.
INTrendProvider* LabelSeriesOf(IGraph* painter) {
    // The cast fails for a null painter and for one that is not a CGraphNStatic; both end as a
    // null series, which SeriesHoldsLabel accepts.
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    return trend ? trend->GetActiveProvider() : nullptr;
}

// The label still belongs to the series (a reload may have replaced its labels).
bool SeriesHoldsLabel(INTrendProvider* series, const CMovableLabel* label) {
    const std::vector<CMovableLabel*>* list = series ? series->GetLabelList(0, 0) : nullptr;
    // Only addresses are compared here, and the label itself is not read. A null series or a
    // missing list counts as not holding the label.
    return list && std::find(list->begin(), list->end(), label) != list->end();
}

// The ids of the cells the graph parameters list, read under the list's lock.
std::vector<int32_t> ListedCellIds(const GraphParams* params) {
    std::vector<int32_t> ids;
    if (!params)
        return ids;
    // The lock is held just while the ids are copied out, so callers can look up cells or open a
    // dialog without keeping the list locked. Null entries are skipped, which means the result can
    // be shorter than GetCount().
    QMutexLocker lock(&params->Cells.GetLock());
    for (int i = 0; i < params->Cells.GetCount(); ++i)
        if (const SDSDCRec* entry = params->Cells.GetAt(i))
            ids.push_back(entry->DataCellId);
    return ids;
}

// The least-squares line through the points, with its ends at the smallest and largest x.
bool FitRegressionLine(const std::vector<NTrendPoint>& points, NTrendRegression& line) {
    // On a false return, line is left untouched, because its fields are written only after both
    // checks have passed.
    if (points.empty())
        return false;
    const double n = double(points.size());
    double sx = 0, sy = 0, sxx = 0, sxy = 0;
    // The limits start inverted so that the first point replaces both of them.
    double minX = DBL_MAX, maxX = -DBL_MAX;
    for (const NTrendPoint& p : points) {
        // The combined series carries the x value in z and the y value in y.
        const double x = p.z;
        const double y = p.y;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
    }
    // This is the common denominator of slope and intercept. It is zero for a single point and for
    // points sharing one x, for example x = 2 twice gives 2 * 8 - 4 * 4 = 0, where no slope exists
    // and the division must not happen.
    const double d = n * sxx - sx * sx;
    if (d == 0)
        return false;
    // Worked example: the points (1,3), (2,5), (3,7) give n = 3, sx = 6, sy = 15, sxx = 14, sxy =
    // 34 and d = 6. The slope is (102 - 90) / 6 = 2 and the intercept (210 - 204) / 6 = 1, so the
    // line runs from (1,3) to (3,7).
    line.slope = (n * sxy - sy * sx) / d;
    line.intercept = (sxx * sy - sxy * sx) / d;
    line.startX = minX;
    line.startY = line.slope * minX + line.intercept;
    line.endX = maxX;
    line.endY = line.slope * maxX + line.intercept;
    return true;
}

} // namespace

// ======== Commands ========

bool GraphWnd_Static2::OnCommand(int id, int code) {
    // Several handlers below use buffer without testing it, so this check is their precondition.
    // Without a buffer only the base class gets to see the command.
    if (!buffer)
        return IGraphWnd::OnCommand(id, code);
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_CURSOR_DELTA:
        SetCursorMode(4);
        break;
    case ID_ADD_LABEL:
    case ID_ADD_LABEL_TO_CURSOR:
        AddLabelAtPoint();
        break;
    case ID_DELETE_LABEL:
        DeleteMenuLabel();
        break;
    case ID_EDIT_LABEL:
        EditMenuLabel();
        break;
    case ID_Y_AXIS_UNIT:
        ChangeDisplayUnit();
        break;
    case ID_AXIS_ORDER:
    case ID_AXIS_DATE_TIME:
    case ID_AXIS_SPEED:
        // The numbers are the x-axis kinds that ShowContextMenu compares for its check marks: 1
        // for date and time, 3 for order, 4 for speed. A new kind has to be added in both places.
        buffer->SetXAxisKind(id == int(ID_AXIS_ORDER) ? 3 : id == int(ID_AXIS_DATE_TIME) ? 1 : 4);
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
    case ID_DATA_SELECT:
        SelectData();
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_VIEW_AMPLITUDE:
        SetDisplayMode(1);
        break;
    case ID_VIEW_STACKED:
        SetDisplayMode(3);
        break;
    case ID_VIEW_RELATION:
        SetDisplayMode(4);
        break;
    case ID_VIEW_SPEED:
        SetDisplayMode(5);
        break;
    case ID_VIEW_DEFAULT_AB:
    case ID_VIEW_DEFAULT_BA:
        SetDisplayMode(0);
        break;
    case ID_LEGEND_CENTER_TOP:
    case ID_LEGEND_RIGHT_TOP:
    case ID_LEGEND_RIGHT_MIDDLE:
    case ID_LEGEND_OFF:
    case ID_LEGEND_LEFT_TOP: {
        buffer->SetLegendPosition(LegendPositionOfCommand(uint32_t(id)));
        // Either legend can be null, for instance combinedLegend after SelectXCell has deleted it.
        for (CMovableLegend* legend : {trendLegend, combinedLegend})
            if (legend)
                legend->ResetPlacement();
        TryRequestUpdate(5);
        break;
    }
    case ID_EXPORT:
        ShowExportDialog();
        break;
    case ID_LIMIT_ADD:
        AddLimitValue(activePainter, clickValue);
        break;
    case ID_LIMIT_EDIT:
        // The worker may still be rebuilding overlays, so menuItem is read only once it is idle.
        WaitUntilIdle();
        EditLimitValue(menuItem.Get());
        break;
    case ID_LIMIT_DELETE:
        DeleteMenuLimit();
        break;
    case ID_NEXT_CELL:
    case ID_PREVIOUS_CELL:
        StepActiveCell(id == int(ID_NEXT_CELL));
        break;
    case ID_LIMITS_OFF:
        SetLimitViewType(2);
        break;
    case ID_LIMITS_LINES:
        SetLimitViewType(3);
        break;
    case ID_LIMITS_BARS:
        SetLimitViewType(1);
        break;
    case ID_X_CELL_PREVIOUS:
    case ID_X_CELL_NEXT:
        // The pending update is finished before the pair changes, so that it does not go on
        // working with the old selection halfway through the switch.
        FinishPendingUpdate();
        if (id == int(ID_X_CELL_NEXT))
            buffer->SelectNextPair();
        else
            buffer->SelectPreviousPair();
        cursorBarRebuild = 1;
        TryRequestUpdate(4);
        NotifyOwnerTab();
        break;
    case ID_LIMIT_BY_MOUSE:
        ToggleLimitEditByMouse();
        break;
    case ID_DELETE_LESS:
        DeleteValuesBelow();
        break;
    case ID_DELETE_GREATER:
        DeleteValuesAbove();
        break;
    case ID_SET_ROWS:
        SetRows();
        break;
    case ID_REGRESSION:
        ToggleRegression();
        break;
    case ID_DISPLAY_NOTES:
        ToggleBranchNotes();
        break;
    default:
        break;
    }
    // The painter and the overlay item belong to one menu call. They are cleared after the switch
    // because the handlers above still read them, and clearing them keeps a later command from
    // acting on an item picked earlier.
    activePainter = nullptr;
    menuItem.Reset();
    // The base class receives the handled ids as well as those that fall to default, such as the
    // close, print and copy entries of the context menu.
    return IGraphWnd::OnCommand(id, code);
}

// Type 1 shows bars, 2 switches the limits off and 3 shows lines, matching the check marks in the
// limits submenu. Choosing the current type again requests no update.
void GraphWnd_Static2::SetLimitViewType(int type) {
    if (!buffer || type == buffer->GetLimitViewType())
        return;
    buffer->SetLimitViewType(type);
    TryRequestUpdate(4);
}

// Needs a valid buffer, which OnCommand guarantees. With fewer than two cells there is nothing to
// step to, and the call returns before touching the cursor or the owner tab.
void GraphWnd_Static2::StepActiveCell(bool next) {
    if (buffer->GetCount() < 2)
        return;
    FinishPendingUpdate();
    if (next)
        buffer->SelectNext();
    else
        buffer->SelectPrevious();
    // The newly selected series can have its points at other x positions, so the cursor is snapped
    // first and the bar refreshed only if that succeeded. The listeners are notified after this so
    // that they see the moved cursor.
    if (SnapCursorToPoint() && cursorBar)
        UpdateCursorBar();
    NotifyCursorChanged();
    NotifyOwnerTab();
    cursorBarRebuild = 1;
    TryRequestUpdate(GetViewType() == 3 ? 2 : 4);
}

// The switch is a global user setting, but only the generator of the active series is told about
// it here. Without a static generator or a defined unit the setting stays as it was.
void GraphWnd_Static2::ToggleLimitEditByMouse() {
    INTrendProvider* active = GetActiveSeries();
    CINTrendGen_StaticDC* generator = StaticGeneratorOf(active);
    if (!generator || k220::IsUnitUndefined(UnitOf(active)))
        return;
    g_UserGlobalSettings.EditLimByMouse = g_UserGlobalSettings.EditLimByMouse ? 0 : 1;
    generator->SetLimitEditByMouse(g_UserGlobalSettings.EditLimByMouse != 0);
    TryRequestUpdate(4);
}

void GraphWnd_Static2::ToggleBranchNotes() {
    FinishPendingUpdate();
    const int before = buffer->GetBranchNotesMode();
    // Any mode other than 0 turns the notes off, so the command toggles between 0 and 1 only.
    buffer->SetBranchNotesMode(before == 0 ? 1 : 0);
    // The mode is read back rather than assumed: if the buffer kept its old value, rebuilding the
    // labels would be wasted work.
    if (buffer->GetBranchNotesMode() == before)
        return;
    for (int i = 0; i < buffer->GetCount(); ++i)
        if (CINTrendGen_StaticDC* generator = buffer->GetGeneratorAt(i))
            generator->RebuildLabels();
    TryRequestUpdate(2);
}

// ======== Labels and limits of the menu ========

CMovableLabel* GraphWnd_Static2::MenuLabel(INTrendProvider*& owner) {
    // The overlays are rebuilt by the worker: they are looked up once it is idle.
    WaitUntilIdle();
    // The owner is written even when the result is null, so callers must test the returned label
    // and not the owner. A non-null label implies a non-null owner, since SeriesHoldsLabel rejects
    // a null series.
    CMovableLabel* label = AsLabel(menuItem.Get());
    owner = LabelSeriesOf(activePainter);
    return label && SeriesHoldsLabel(owner, label) ? label : nullptr;
}

void GraphWnd_Static2::DeleteMenuLabel() {
    INTrendProvider* owner = nullptr;
    // This first lookup only decides whether the question is worth asking. Its pointer is dropped
    // on purpose, because it may be stale by the time the box closes.
    if (!MenuLabel(owner))
        return;
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskStyle) != IDOK)
        return;
    // The box let an update run: the label is looked up again.
    CMovableLabel* label = MenuLabel(owner);
    if (!label)
        return;
    FocusFirstPainter();
    // The name is copied and the menu reference released before the deletion, as neither may
    // depend on a label that is about to go.
    const QString name = label->m_Identity;
    menuItem.Reset();
    owner->DeleteLabel(name);
    TryRequestUpdate(5);
}

void GraphWnd_Static2::EditMenuLabel() {
    FinishPendingUpdate();
    INTrendProvider* owner = nullptr;
    CMovableLabel* label = MenuLabel(owner);
    if (!label)
        return;
    QString text;
    // The dialog fills text and link. A link of 1, the starting value, later selects kShowAll, and
    // 0 selects kShowBox.
    int link = 1;
    if (!RunLabelDialog(label, QString(), text, link))
        return;
    // The dialog can stay open while the labels are reloaded, so the pointer from before is
    // replaced by a fresh lookup. If the label has gone meanwhile, the typed text is discarded.
    label = MenuLabel(owner);
    if (!label)
        return;
    FocusFirstPainter();
    label->SetText(text, link ? CMovableLabel::kShowAll : CMovableLabel::kShowBox);
    label->SetHitState(0);
    // A repaint is requested only if the labels were saved.
    if (owner->SaveLabels(0, 0))
        TryRequestUpdate(5);
}

void GraphWnd_Static2::DeleteAllUserLabels() {
    CINTrendGen_StaticDC* generator = buffer->GetGeneratorAt(0);
    if (!activePainter || !generator)
        return;
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskStyle) != IDOK)
        return;
    FocusFirstPainter();
    // The menu item may be one of the labels about to be deleted, so the reference is given up
    // first.
    menuItem.Reset();
    generator->DeleteAllLabels();
    TryRequestUpdate(5);
}

void GraphWnd_Static2::DeleteMenuLimit() {
    WaitUntilIdle();
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, MB_YESNO | MB_ICONINFORMATION) !=
        IDYES)
        return;
    // Updates can run while the question is open, hence the second wait. The item is fetched only
    // now, and its type is checked before the cast because the reference may be empty or name
    // another kind of overlay.
    WaitUntilIdle();
    IMovable* item = menuItem.Get();
    if (!item || item->GetType() != kMovableTrendLimit)
        return;
    auto* limit = static_cast<CMovableTrendLimit*>(item);
    // The reference is released first, while the local pointer still carries the limit through its
    // own deletion.
    menuItem.Reset();
    limit->DeleteLimitValue(this);
    TryRequestUpdate(2);
}

// ======== Context menu ========

void GraphWnd_Static2::ShowContextMenu(POINT, double, IGraph*) {
    // The menu has three forms: a short one without data, one for the overlay item that was hit,
    // and the full one. The submenus are locals passed by address, so they must stay in scope
    // until TrackAtCursor returns. The position arguments are unused, as the menu opens at the
    // cursor.
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    if (!buffer || !HasData()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.AppendItem(g_strCommon.WindowCaption, ID_SET_CAPTION);
        menu.TrackAtCursor();
        return;
    }
    const int view = GetViewType();

    CSubMenu views(this);
    AddViewTypeMenu(&views, view);

    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());

    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());

    CSubMenu limits(this);
    const int limitView = buffer->GetLimitViewType();
    limits.AppendItem(g_strCommon.Off, ID_LIMITS_OFF, 1, 1, limitView == 2);
    limits.AppendItem(g_strCommon.LimTpLines, ID_LIMITS_LINES, 1, 1, limitView == 3);
    limits.AppendItem(g_strCommon.LimTpBars, ID_LIMITS_BARS, 1, 1, limitView == 1);
    if (graph_rights::CanEditDatabase()) {
        CDataCell* first = buffer->GetGeneratorAt(0) ? buffer->GetGeneratorAt(0)->GetCell() : nullptr;
        // The limit packs are examined on a copy owned by this block, and pack points into that
        // copy, so it must not be kept beyond it.
        std::unique_ptr<LimPackVect> packs = first ? first->CloneLimitPacks() : nullptr;
        const LimitsPack* pack = packs && packs->limVect.GetCount() == 1 ? packs->limVect.GetAt(0) : nullptr;
        // Adding limits and changing them by mouse are offered only when the first cell has
        // exactly one pack and it is a threshold or order pack. With two packs, or none, the
        // submenu keeps just the three display types.
        if (pack && (pack->type == LIMIT_PACK_THRESHOLD || pack->type == LIMIT_PACK_ORDER)) {
            limits.AppendSeparator();
            limits.AppendItem(g_strCommon.ChangeByMouse, ID_LIMIT_BY_MOUSE, 1, 1,
                              g_UserGlobalSettings.EditLimByMouse != 0);
            limits.AppendSeparator();
            limits.AppendItem(g_strCommon.Add, ID_LIMIT_ADD);
        }
    } else {
        ShowMessageBox(g_strCommon.msgNoPremision, g_strCommon.Warning, MB_OK | MB_ICONWARNING);
    }

    CSubMenu labels(this);
    GraphView* viewParams = GetViewParams();
    labels.AppendItem(g_strLabel.AddLabel, ID_ADD_LABEL);
    labels.AppendItem(g_strLabel.DeleteAllLbl, ID_DELETE_ALL_LABELS);
    labels.AppendSeparator();
    labels.AppendItem(g_strLabel.DisplayUser, ID_DISPLAY_USER_LABELS, 1, 1,
                      viewParams && viewParams->DisplayUserLabel == 1);
    labels.AppendItem(g_strLabel.DisplayTreeNotes, ID_DISPLAY_NOTES, 1, 1, buffer->GetBranchNotesMode() == 1);

    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    output.AppendItem(g_strCommon.WindowCaption, ID_SET_CAPTION);
    // Export handles one cell, so the entry appears only if the parameters list exactly one.
    if (ListedCellIds(params).size() == 1)
        output.AppendItem(g_strCommon.Export, ID_EXPORT);

    CSubMenu legendPosition(this);
    AddLegendPositionMenu(&legendPosition);

    CSubMenu axis(this);
    const int xKind = buffer->GetXAxisKind();
    axis.AppendItem(g_strCommon.DateTime, ID_AXIS_DATE_TIME, 1, 1, xKind == 1);
    axis.AppendItem(g_strUnits.Order, ID_AXIS_ORDER, 1, 1, xKind == 3);
    axis.AppendItem(g_strUnits.Speed, ID_AXIS_SPEED, 1, 1, xKind == 4);

    IMovable* item = menuItem.Get();
    // An overlay item replaces the whole menu with its own commands, but only for users who may
    // edit data. Others get the general menu, as if no item had been hit.
    if (item && graph_rights::CanEditData()) {
        switch (item->GetType()) {
        case kMovableLabel:
            menu.AppendItem(g_strCommon.Edit, ID_EDIT_LABEL);
            menu.AppendItem(g_strCommon.Delete, ID_DELETE_LABEL);
            break;
        case kMovableTrendLimit:
            menu.AppendItem(g_strCommon.Edit, ID_LIMIT_EDIT);
            menu.AppendItem(g_strCommon.Delete, ID_LIMIT_DELETE);
            break;
        case kMovableLegend:
            AddLegendPositionMenu(&menu);
            break;
        default:
            break;
        }
        menu.TrackAtCursor();
        return;
    }

    if (buffer->GetCount() > 1 && view == 1) {
        const int current = buffer->GetCurrentIndex();
        // The entries are greyed at the ends of the list: with three cells and index 0, 0 < 2
        // enables the next cell and 0 > 0 disables the previous one.
        menu.AppendItem(g_strCommon.NextDC, ID_NEXT_CELL, current < buffer->GetCount() - 1, 1, 0);
        menu.AppendItem(g_strCommon.PrevDC, ID_PREVIOUS_CELL, current > 0, 1, 0);
        menu.AppendSeparator();
    }
    // Stepping through pairs makes sense only with at least two of them; with a single pair both
    // entries are left out.
    if (view == 4 && RelationSnapshot().size() >= 2) {
        menu.AppendItem(g_strCommon.Next, ID_X_CELL_NEXT, buffer->HasNextPair(), 1, 0);
        menu.AppendItem(g_strCommon.Previous, ID_X_CELL_PREVIOUS, buffer->HasPreviousPair(), 1, 0);
        menu.AppendSeparator();
    }
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendItem(g_strGlobalSettings.StackedMaxGrphCnt, ID_SET_ROWS);
    menu.AppendSeparator();
    if (view == 4) {
        // In the relation view this entry sends the command of the view itself, so OnCommand calls
        // SetDisplayMode(4) again although that view is already shown.
        menu.AppendItem(g_strCommon.XAxisUnit, ID_VIEW_RELATION);
    } else {
        menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
        // Angles keep their fixed scale, so the entry stays visible but disabled for them. UnitOf
        // copes with there being no active series.
        const bool angle = k220::GetUnitQuantity(UnitOf(GetActiveSeries())) == kAngleQuantity;
        menu.AppendItem(g_strCommon.YAxisUnit, ID_Y_AXIS_UNIT, !angle, 1, 0);
    }
    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    if (view == 4) {
        menu.AppendSeparator();
    } else {
        menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
        menu.AppendSeparator();
        if (CanShowLimits())
            menu.AppendItem(g_strCommon.Limits, 0, 1, 0, 0, &limits);
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    if (CanSelectData())
        menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECT);
    if (trendLegend && buffer->GetCount() > 1)
        menu.AppendItem(g_strCommon.LegendPos, 0, 1, 0, 0, &legendPosition);
    // The commands that delete values by size stay hidden unless the user setting shows them or
    // the key is held down while the menu is being built.
    if (g_UserGlobalSettings.DispHidnFnc || IsOem3KeyDown()) {
        menu.AppendItem(g_strCommon.DltLrgThn, ID_DELETE_GREATER);
        menu.AppendItem(g_strCommon.DltLssThn, ID_DELETE_LESS);
    }
    menu.AppendSeparator();
    if (view == 4) {
        // One command both draws and removes the line; the caption tells which of the two
        // ToggleRegression will do.
        menu.AppendItem(regressionLine.IsSet() ? g_strSmallDlgs.HideLinRegres
                                               : g_strSmallDlgs.LinearRegression,
                        ID_REGRESSION);
        menu.AppendSeparator();
    }
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
}

// ======== Dialogs ========

void GraphWnd_Static2::ShowZoomDialog() {
    const int view = GetViewType();
    // Only views 1 and 3 can be zoomed here, and at least one unit scale must exist, since the
    // dialog edits those scales.
    if (!buffer || (view != 1 && view != 3) || unitScales.m_entries.empty())
        return;
    std::vector<PhysicalUnit> units;
    const std::vector<INTrendProvider*> shown = SeriesSnapshot();
    if (!CollectSeriesUnits(&shown, &units))
        return;
    CZoomDlg dialog(this);
    // The reference ranges and unit texts live until the dialog closes.
    std::vector<CScale> references;
    std::vector<QString> unitTexts;
    // The dialog gets pointers to elements of references, so the vector must not reallocate. The
    // extra place is for the time or order axis: with two units, up to three ranges are stored.
    references.reserve(units.size() + 1);
    unitTexts.reserve(units.size());
    for (const PhysicalUnit& unit : units) {
        CScale* target = unitScales.FindScale(unit);
        CScale range;
        // Units without a scale or without a value range get no row in the dialog. The reserved
        // size is therefore an upper limit.
        if (k220::IsUnitUndefined(unit) || !target || !buffer->GetValueRangeForUnit(range, unit))
            continue;
        range.SetRangeWithMargin(range.from >= 0 ? 0 : DBL_MAX, DBL_MAX);
        references.push_back(range);
        unitTexts.push_back(k220::GetUnitDisplayText(unit));
        // The unit is added to the title only if there are several, to tell the rows apart.
        const QString title = units.size() == 1 ? g_strGraphViewType.Amplitude
                                                : g_strGraphViewType.Amplitude + QStringLiteral(" [") +
                                                      unitTexts.back() + QStringLiteral("]");
        dialog.AddScalePair(title, target, &references.back(), unitTexts.back(), nullptr, 0);
    }
    const int xKind = buffer->GetXAxisKind();
    // The horizontal scales are edited as copies, so cancelling leaves the members unchanged. The
    // amplitude rows differ: they receive the pointers that FindScale returned.
    CScale timeCopy = timeScale;
    CScale xCopy = xScale;
    CScale horizontal;
    if (xKind == 1 && buffer->GetTimeRange(horizontal)) {
        references.push_back(horizontal);
        dialog.AddScale(g_strCommon.TrendTimeInt, &timeCopy, &references.back(), 0);
    } else if (xKind == 3 && buffer->GetXRange(horizontal)) {
        references.push_back(horizontal);
        dialog.AddScalePair(g_strCommon.Order, &xCopy, &references.back(), QString(), nullptr, 0);
    }
    if (dialog.DoModal() == IDOK) {
        // Only the scale of the current axis kind is taken back. For kind 4 no horizontal row was
        // offered, so there is nothing to copy.
        if (xKind == 1)
            timeScale = timeCopy;
        else if (xKind == 3)
            xScale = xCopy;
        TryRequestUpdate(4);
    }
    setFocus();
}

bool GraphWnd_Static2::SelectXCell() {
    if (!buffer || !params || !db)
        return false;
    // Both vectors are filled in step, so the index chosen in the dialog is also the index of the
    // cell. Ids the database does not find are skipped in both.
    std::vector<QString> options;
    std::vector<CDataCell*> cells;
    for (int32_t id : ListedCellIds(params)) {
        CDataCell* cell = db->FindCell(id);
        if (!cell)
            continue;
        const QString unit = k220::GetUnitDisplayText(cell->GetViewUnit(true));
        options.push_back(QStringLiteral("[") + unit + QStringLiteral("] ") + cell->GetName());
        cells.push_back(cell);
    }
    if (options.empty())
        return false;
    CDataCell* first = buffer->GetGeneratorAt(0) ? buffer->GetGeneratorAt(0)->GetCell() : nullptr;
    const QString preselected = first ? k220::GetUnitDisplayText(first->GetUnit()) : QString();
    // Titled by what it asks: an empty title leaves the window manager the program's name.
    OneParamComboDlg dialog(g_strCommon.XAxisUnit, g_strCommon.XAxisUnit + QStringLiteral(":"), &options,
                            this, preselected);
    if (dialog.DoModal() != IDOK)
        return false;
    // By its place: two cells may read alike.
    const int chosen = dialog.m_SelectedIndex;
    // Guards the array access below against a dialog closed with OK but no selection.
    if (chosen < 0 || size_t(chosen) >= cells.size())
        return false;
    // The combined legend describes the previous pair, so it is dropped here. The pointer must be
    // set to null because other code, such as the legend position command, tests it before use.
    delete combinedLegend;
    combinedLegend = nullptr;
    cursorBarRebuild = 1;
    // The result is that of the buffer, so true means it accepted the new x cell. All earlier
    // exits return false and leave the legend alone.
    return buffer->SetXCell(cells[size_t(chosen)]);
}

void GraphWnd_Static2::ToggleRegression() {
    if (!buffer || GetViewType() != 4)
        return;
    // Shared by setting and clearing: the painter holds its own copy of the line, so an emptied
    // regressionLine has to be passed on too, or the old line would stay visible.
    auto apply = [this] {
        if (!painters.empty() && painters.front())
            painters.front()->m_Regression = regressionLine;
        TryRequestUpdate(4);
    };
    if (regressionLine.IsSet()) {
        regressionLine = NTrendRegression{};
        apply();
        return;
    }
    const std::vector<INTrendProvider*> pairs = RelationSnapshot();
    // A line is fitted for exactly one pair. Removing an existing line is handled above this check
    // and works with any number of pairs.
    if (pairs.size() != 1 || !pairs.front())
        return;
    WaitCursor wait;
    std::vector<NTrendPoint> points;
    pairs.front()->GetPointData(points, false, &timeScale);
    // The fit goes into a local, so a failed one, with no points or all at one x, leaves
    // regressionLine unset.
    NTrendRegression line;
    if (!FitRegressionLine(points, line))
        return;
    regressionLine = line;
    apply();
}

void GraphWnd_Static2::SetRows() {
    if (AskRunTimeStackedCount(this, -1))
        ReloadData(0, 0);
}

void GraphWnd_Static2::ChangeDisplayUnit() {
    INTrendProvider* active = GetActiveSeries();
    const PhysicalUnit seriesUnit = UnitOf(active);
    if (!buffer || !active || k220::IsUnitUndefined(seriesUnit))
        return;
    PhysicalUnit current{};
    // The dialog is given both the unit of the series and the one now used for display, and the
    // choice changes only the latter.
    buffer->GetAmplitudeUnit(current, true);
    CChangeUnitDlg dialog(seriesUnit, current, true, true, GetActiveDataCell(), 0);
    if (dialog.DoModal() == IDOK) {
        PhysicalUnit chosen;
        dialog.GetUnit(chosen);
        FinishPendingUpdate();
        // The scale stored for this unit was set up for the previous display, so it is removed
        // before the buffer switches to the chosen unit.
        unitScales.RemoveUnit(seriesUnit);
        buffer->SetAmplitudeUnit(chosen);
        if (cursorBar && cursorBar->Exists())
            cursorBar->RemoveAllItems();
        TryRequestUpdate(2);
        SaveGraphParams();
    }
    setFocus();
}

// Returns 0 if no reference value could be proposed, and then no dialog was shown. It returns 1
// once the dialog has been open, even if it was cancelled or saving failed, so 1 does not mean
// that a reference was stored.
int GraphWnd_Static2::SetAsReference() {
    INTrendProvider* active = GetActiveSeries();
    CINTrendGen_StaticDC* generator = StaticGeneratorOf(active);
    auto* cell = generator ? dynamic_cast<CDataCellStatic*>(generator->GetCell()) : nullptr;
    if (!buffer || !cell)
        return 0;
    double proposed = 0;
    // The value under the cursor is proposed if there is a cursor, otherwise the y value of the
    // last point. An empty series has no last point and ends the call.
    if (HasCursor()) {
        double x = 0;
        if (!active->GetValuesAtCursor(&cursor, x, proposed))
            return 0;
    } else {
        NTrendPoint last{};
        const int count = active->GetPointCount();
        if (count < 1 || !active->GetPointAt(count - 1, last))
            return 0;
        proposed = last.y;
    }
    const PhysicalUnit seriesUnit = UnitOf(active);
    ReferenceStatDlg dialog(this);
    dialog.SetValue(proposed, seriesUnit);
    if (dialog.DoModal() != IDOK)
        return 1;
    double value = dialog.GetValue();
    // The dialog works in the unit of the series, while the cell stores its own: with mm/s shown
    // and m/s stored, 5 becomes 0.005. DBL_MAX is a marker rather than a quantity and is passed on
    // unconverted.
    if (value != DBL_MAX && !ConvertUnitValue(value, seriesUnit, cell->GetUnit()))
        return 1;
    MeasValue reference{};
    InitMeasValue(reference);
    SetMeasValueType(reference, 1);
    SetMeasValueMain(reference, value);
    if (!cell->SaveRefValues({reference}))
        return 1;
    // Reached only after a successful save, so that the scale can adapt to the new reference.
    unitScales.SetAutoFitForUnit(seriesUnit, 1);
    TryRequestUpdate(2);
    FocusFirstPainter();
    return 1;
}

void GraphWnd_Static2::SelectData() {
    if (!buffer)
        return;
    bool changed = false;
    {
        // The block limits the wait cursor to finishing the update; it is gone before
        // SelectSeriesData runs.
        WaitCursor wait;
        FinishPendingUpdate();
    }
    changed = buffer->SelectSeriesData(GetActiveSeries(), this);
    if (changed) {
        ReloadData(1, 1);
        // The record list is refreshed only after the reload has ended, as it would otherwise be
        // filled from the data before the new selection.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        TryRequestUpdate(4);
    }
    setFocus();
}

void GraphWnd_Static2::ShowExportDialog() {
    INTrendProvider* active = GetActiveSeries();
    CINTrendGen_StaticDC* generator = StaticGeneratorOf(active);
    auto* cell = generator ? dynamic_cast<CDataCellStatic*>(generator->GetCell()) : nullptr;
    const PhysicalUnit unit = UnitOf(active);
    // The runner is supplied from elsewhere and can be empty. The command then does nothing, just
    // as it does without a static cell or a defined unit.
    const ExportDataDialogRunner& runner = GetExportDataDialogRunner();
    if (!cell || k220::IsUnitUndefined(unit) || !runner)
        return;
    runner(this, cell, unit);
}
