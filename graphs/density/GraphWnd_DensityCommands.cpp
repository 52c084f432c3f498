// The density window's commands: its context menu, command handler, keys, user labels, zoom
// dialog and the export of its trend into a new cell.
#include "controls/GraphHost.h"
#include "controls/OneParamDlg.h"
#include "controls/SimpleMenu.h"
#include "core/NumberText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "core/texts/StrPageItems.h"
#include "core/texts/StrUnits.h"
#include "graphs/data/DynRec.h"
#include "graphs/data/NTrendProviders.h"
#include "graphs/density/BufferDensity.h"
#include "graphs/density/GraphDensity.h"
#include "graphs/density/GraphDensityWaterfall.h"
#include "graphs/density/GraphNDensityStatic.h"
#include "graphs/density/GraphWnd_Density.h"
#include "graphs/density/ProviderDensity.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <cfloat>

using namespace platform::ui;

namespace {

// MakeLabelText runs both numbers of a label through this, so x and y follow the same user setting
// for precision.
QString FV(double value) {
    return FormatValueText(value, g_UserGlobalSettings.ValPrec);
}

} // namespace

// ======== Context menu ========

void GraphWnd_Density::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // The painter, the clicked point and the overlay must be stored before the menu is tracked,
    // because the chosen command carries only its id. ContextProvider, ContextLabel and
    // AddLabelAtContext read these members later to find out what was clicked.
    WaitUntilIdle();
    contextMovable.Set(painter, movable);
    contextPoint = point;
    activePainter = painter;
    BuildContextMenu();
}

// The check mark goes to the item whose view equals GetView, so the menu and OnCommand have to
// agree on the view numbers 1, 2 and 3.
void GraphWnd_Density::FillGraphTypeMenu(CSubMenu& menu) {
    std::vector<GraphViewTypeItem> items;
    GetViewTypeItems(items);
    const int view = GetView();
    for (const GraphViewTypeItem& item : items)
        menu.AppendItem(item.text, item.command, 1, 1, item.view == view);
}

void GraphWnd_Density::FillCursorMenu(CSubMenu& menu) {
    std::vector<GraphCursorMode> modes;
    GetCursorModes(modes);
    for (const GraphCursorMode& m : modes) {
        // Only modes 0, 1 and 10 have a command here. Mode 10, for example, becomes
        // ID_CURSOR_DELTA, which OnCommand turns back into SetCursorMode(10). A mode that maps to
        // 0 is left out of the menu.
        const uint32_t id = m.mode == 0    ? ID_CURSOR_NONE
                            : m.mode == 1  ? ID_CURSOR_SINGLE
                            : m.mode == 10 ? ID_CURSOR_DELTA
                                           : 0;
        if (id)
            menu.AppendItem(m.text, id, 1, 1, m.mode == cursor.GetMode());
    }
}

// Tracks one of three menus: position and close when there are no records, label commands when an
// overlay was clicked, and the full graph menu otherwise. Each path returns 0; the choice itself
// arrives in OnCommand. The submenus are locals that the menu refers to by address, so they must
// live until TrackAtCursor has returned.
uint32_t GraphWnd_Density::BuildContextMenu() {
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    if (!buffer || !buffer->HasRecords()) {
        menu.AppendItem(g_strCommon.Close, ID_CLOSE);
        menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
        menu.TrackAtCursor();
        return 0;
    }
    // A clicked overlay takes over the whole menu, and none of the graph-wide entries below are
    // built for it.
    if (contextMovable.IsSet()) {
        if (CMovableLabel* label = ContextLabel()) {
            // Only user labels can be edited or deleted. Any other label can just be copied into a
            // user label, which leaves the original as it is.
            if (label->m_LabelType == CMovableLabel::kUserLabel) {
                menu.AppendItem(g_strCommon.Edit, ID_EDIT_LABEL);
                menu.AppendItem(g_strCommon.Delete, ID_DELETE_LABEL);
            } else {
                menu.AppendItem(g_strLabel.SaveAsUser, ID_SAVE_AS_USER);
            }
        }
        menu.TrackAtCursor();
        return 0;
    }
    GraphView* view = GetViewParams();
    CSubMenu types(this);
    FillGraphTypeMenu(types);
    CSubMenu cursors(this);
    FillCursorMenu(cursors);
    CSubMenu grid(this);
    // Without view parameters, or with a stored value outside 1 to 4, grid mode 4 is marked: a
    // stored 0 gives 4, a stored 3 stays 3.
    const int gridMode = view && view->Grid >= 1 && view->Grid <= 4 ? view->Grid : 4;
    AddGridLinesMenu(&grid, gridMode);
    CSubMenu output(this);
    output.AppendItem(g_strCommon.CopyToClipbrd, ID_COPY_TO_CLIPBOARD);
    output.AppendItem(g_strCommon.SaveAsImage, ID_SAVE_AS_IMAGE);
    output.AppendItem(g_strCommon.Print, ID_PRINT);
    const int order = buffer->GetOrderType();
    CSubMenu orders(this);
    orders.AppendItem(g_strCommon.Asc, ID_ORDER_ASCENDING, 1, 1, order == 1);
    orders.AppendItem(g_strCommon.Desc, ID_ORDER_DESCENDING, 1, 1, order == 2);
    // The sort codes do not follow the order of the menu: time is 1, speed is 3 and order is 2.
    // OnCommand writes the same codes, so both places must change together.
    const int sort = buffer->GetWaterfallAxeZ();
    CSubMenu sorts(this);
    sorts.AppendItem(g_strUnits.Time, ID_SORT_TIME, 1, 1, sort == 1);
    sorts.AppendItem(g_strUnits.Speed, ID_SORT_SPEED, 1, 1, sort == 3);
    sorts.AppendItem(g_strUnits.Order, ID_SORT_ORDER, 1, 1, sort == 2);
    const bool fixed = KeepsYScale();
    CSubMenu scaleY(this);
    scaleY.AppendItem(g_strCommon.AutoScale, ID_SCALE_Y_AUTO, 1, 1, !fixed);
    scaleY.AppendItem(g_strCommon.Fixed, ID_SCALE_Y_FIXED, 1, 1, fixed);
    const int xType = buffer->GetAxisTypeX();
    CSubMenu axisX(this);
    axisX.AppendItem(g_strCommon.Linear, ID_AXIS_X_LINEAR, 1, 1, xType == 1);
    // The logarithmic entry is disabled when the active record has classes at or below zero, since
    // these have no logarithm. The linear entry stays available.
    axisX.AppendItem(g_strCommon.Logarithmic, ID_AXIS_X_LOGARITHMIC,
                     buffer->ActiveHasNonPositiveClasses() ? 0 : 1, 1, xType == 4);
    // Logarithmic is 2 on this axis but 4 on the x axis, so the two type codes cannot be
    // exchanged.
    const int yType = buffer->GetAxisTypeY();
    CSubMenu axisY(this);
    axisY.AppendItem(g_strCommon.Linear, ID_AXIS_Y_LINEAR, 1, 1, yType == 1);
    axisY.AppendItem(g_strCommon.Logarithmic, ID_AXIS_Y_LOGARITHMIC, 1, 1, yType == 2);

    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &types);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.SortBy, 0, 1, 0, 0, &sorts);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.AutoScale, ID_AUTO_SCALE);
    menu.AppendItem(g_strCommon.ScaleY, 0, 1, 0, 0, &scaleY);
    menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axisX);
    // The y axis submenu is offered only if this key is held down while the menu is being built.
    if (IsOem3KeyDown())
        menu.AppendItem(g_strCommon.AxisYType, 0, 1, 0, 0, &axisY);
    menu.AppendItem(g_strCommon.OrderType, 0, 1, 0, 0, &orders);
    menu.AppendItem(g_strCommon.Zoom, ID_ZOOM);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECT);
    menu.AppendSeparator();
    menu.AppendItem(g_strPageItems.Position, 0, 1, 0, 0, &position);
    menu.AppendItem(g_strCommon.Close, ID_CLOSE);
    menu.TrackAtCursor();
    return 0;
}

// ======== Commands ========

bool GraphWnd_Density::OnCommand(int id, int code) {
    switch (uint32_t(id)) {
    case ID_CURSOR_NONE:
        SetCursorMode(0);
        break;
    case ID_CURSOR_SINGLE:
        SetCursorMode(1);
        break;
    case ID_CURSOR_DELTA:
        SetCursorMode(10);
        break;
    case ID_ADD_LABEL:
        AddLabelAtContext();
        break;
    case ID_ADD_TO_CURSOR:
        AddLabelAtCursor();
        break;
    case ID_DELETE_LABEL:
        DeleteContextLabel();
        break;
    case ID_EDIT_LABEL:
        EditContextLabel();
        break;
    case ID_DISPLAY_USER:
        SetShowMarks(!GetShowMarks());
        break;
    case ID_DELETE_ALL_USER:
        DeleteAllUserLabels();
        break;
    case ID_SAVE_AS_USER:
        SaveLabelAsUser();
        break;
    case ID_ORDER_ASCENDING:
    case ID_ORDER_DESCENDING:
        if (buffer) {
            // 1 is ascending and 2 descending, as in the menu's check marks. The y scale goes
            // through the call that respects a kept scale, while the depth scale is flagged for a
            // new fit in either case.
            buffer->SetOrderType(id == int(ID_ORDER_ASCENDING) ? 1 : 2);
            FitYScaleUnlessKept();
            depthScale.autoFit = 1;
            RequestUpdate(2);
            NotifyOwnerTab();
        }
        break;
    case ID_SORT_TIME:
    case ID_SORT_SPEED:
    case ID_SORT_ORDER:
        if (buffer) {
            yScale.autoFit = 1;
            // Time gives 1 and speed 3; the remaining id of this case group, ID_SORT_ORDER, gives
            // 2.
            buffer->SetWaterfallAxeZ(id == int(ID_SORT_TIME) ? 1 : id == int(ID_SORT_SPEED) ? 3 : 2);
            RequestUpdate(2);
            PostRefresh();
        }
        break;
    case ID_DATA_SELECT:
        SelectData();
        break;
    case ID_ZOOM:
        ShowZoomDialog();
        break;
    case ID_SCALE_Y_AUTO:
    case ID_AUTO_SCALE:
        // Both auto-scale ids trigger a fit, but only the one from the y scale submenu also stores
        // the automatic mode. After the plain auto scale a view set to fixed therefore remains
        // fixed.
        if (id == int(ID_SCALE_Y_AUTO) && GetViewParams())
            GetViewParams()->ScaleType = 1;
        // Only the scales of the active painter are flagged: x and y for the density painter, or
        // the time scale, the y scales and the per-unit scales for the trend painter.
        if (activePainter && activePainter == densityPainter) {
            xScale.autoFit = 1;
            yScale.autoFit = 1;
            RequestUpdate(3);
        } else if (activePainter && activePainter == trendPainter) {
            trendXScale.autoFit = 1;
            for (CScale& s : trendYScales)
                s.autoFit = 1;
            unitScales.SetAutoFitAll(1);
            RequestUpdate(3);
        }
        break;
    case ID_SCALE_Y_FIXED:
        // Only the mode is stored. The scale keeps its present range, so no update is requested.
        if (GetViewParams())
            GetViewParams()->ScaleType = 2;
        break;
    case ID_VIEW_AMPLITUDE:
        // Choosing the view that is already shown does nothing, which spares a needless switch.
        // The other two view commands do the same.
        if (GetView() != 1)
            SetViewType(1);
        break;
    case ID_VIEW_AMPLITUDE_TREND:
        if (GetView() != 2)
            SetViewType(2);
        break;
    case ID_VIEW_WATERFALL:
        if (GetView() != 3)
            SetViewType(3);
        break;
    case ID_AXIS_X_LINEAR:
        SetAxisTypeX(1);
        break;
    case ID_AXIS_X_LOGARITHMIC:
        SetAxisTypeX(4);
        break;
    case ID_AXIS_Y_LINEAR:
        SetAxisTypeY(1);
        break;
    case ID_AXIS_Y_LOGARITHMIC:
        SetAxisTypeY(2);
        break;
    case ID_EXPORT_TREND:
        ExportTrendToCell();
        break;
    default:
        break;
    }
    // The base handler runs for every id, including those handled above, because each case leaves
    // the switch with a break. Copy, save as image, print and close have no case here and depend
    // on this call.
    return IGraphWnd::OnCommand(id, code);
}

// ======== Keys ========

int GraphWnd_Density::GetRecordPage() {
    return GetStackedGraphWidth();
}

// Works only with the single cursor and on a painter that has a provider. The cursor jumps to the
// centre of the neighbouring class, not by a fixed distance.
void GraphWnd_Density::MoveCursorToClass(bool right, IGraph* painter) {
    CProviderDensityAmplitude* provider = FindProviderOfPainter(painter);
    if (cursor.GetMode() != 1 || !provider)
        return;
    const double position = cursor.GetPosition();
    const double x =
        right ? provider->GetNextClassCentre(position) : provider->GetPreviousClassCentre(position);
    // A centre outside the shown x range is ignored. With a scale from 0 to 10 and a next centre
    // at 10.5, the cursor stays where it was instead of leaving the picture.
    if (x >= xScale.from && x <= xScale.to)
        cursor.SetPosition(x, true);
    // The trend depends on the class the cursor marks, so in view 2 the step is handled like a
    // cursor that was dragged and released. The update request and the alignment below are then
    // not made from here.
    if (GetView() == 2) {
        OnPainterCursorReleased(&cursor);
        return;
    }
    RequestUpdate(5);
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

// With Shift the keys change the active vector, without it the record. The caller has already
// checked buffer and passes only the up, down and page keys; any other key would be taken for page
// down.
void GraphWnd_Density::StepRecordByKey(uint32_t key) {
    const int page = GetRecordPage();
    const int view = GetView();
    if (IsShiftKeyDown()) {
        // With fewer than two vectors there is nothing to step to, so the method leaves before it
        // touches the cursor bar or the scales.
        if (buffer->GetVectorCount() < 2)
            return;
        // With a page of 20, up gives -1, down 1, page up -20 and page down 20.
        const int step = key == VK_UP ? -1 : key == VK_DOWN ? 1 : key == VK_PRIOR ? -page : page;
        buffer->StepActiveVector(step);
        NotifyOwnerTab();
        PostRefresh();
    } else {
        WaitForPendingUpdate();
        if (view == 3) {
            // The waterfall shows later records further back.
            if (key == VK_UP || key == VK_PRIOR)
                buffer->SelectNextRecord();
            else
                buffer->SelectPreviousRecord();
        } else if (key == VK_UP) {
            buffer->SelectPreviousRecord();
        } else if (key == VK_DOWN) {
            buffer->SelectNextRecord();
        } else {
            // Page keys move by a whole record page here, whereas in the waterfall above they move
            // by one record like the arrow keys.
            buffer->StepRecord(key == VK_PRIOR ? -page : page);
        }
        BroadcastCursorChange();
        PostRefresh();
    }
    // The cursor bar shows values of the active record, so a step to another record or vector
    // makes it out of date in each view.
    cursorBarRebuild = 1;
    // The waterfall returns early and keeps its scales. The other views draw the distribution of
    // the active record, so their scales are adapted to the new one below.
    if (view == 3) {
        RequestUpdate(5);
        return;
    }
    FitYScaleUnlessKept();
    ResetXScale();
    RequestUpdate(2);
}

void GraphWnd_Density::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    if (!painter)
        painter = GetKeyTargetPainter();
    // The target painter is active only while the key is handled.
    activePainter = painter;
    switch (key) {
    case VK_TAB:
        BringTabToFront();
        break;
    case VK_SPACE:
        FocusOwnerTree();
        break;
    // 0x43 is the virtual key code of the letter C, so this is Ctrl+C; C alone does nothing.
    case 0x43:
        if (IsCtrlKeyDown())
            CopyGraphToClipboard();
        break;
    case VK_LEFT:
    case VK_RIGHT:
        MoveCursorToClass(key == VK_RIGHT, painter);
        break;
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
        if (buffer)
            StepRecordByKey(key);
        break;
    default:
        break;
    }
    // Commands that go through activePainter, such as those using ContextProvider, have no painter
    // to work on after a key press until one is set again.
    activePainter = nullptr;
}

// ======== Labels ========

QString GraphWnd_Density::MakeLabelText(CProvideDensityLine* provider, double x, double y) const {
    // The provider must not be null; the callers check it first. If the precision prints the
    // numbers this way, x = 2.5 in mm/s and y = 12 with the axis text % give "2.5 mm/s; " and, on
    // the next line, "12 %".
    return FV(x) + QStringLiteral(" ") + provider->GetXUnitText() + QStringLiteral("; \r\n") + FV(y) +
           QStringLiteral(" ") + provider->GetYAxisText();
}

// The provider is looked up from the painter at each call and not kept. Commands that open a box
// or dialog ask for it afterwards, since updates may have run meanwhile, and treat null as nothing
// to do.
CProviderDensityAmplitude* GraphWnd_Density::ContextProvider() {
    return FindProviderOfPainter(activePainter);
}

// Do not keep the returned pointer across a dialog or message box: a reload in between rebuilds
// the labels. Call this again afterwards, as the edit command does.
CMovableLabel* GraphWnd_Density::ContextLabel() {
    WaitUntilIdle();
    IMovable* overlay = contextMovable.Get();
    return overlay && overlay->GetType() == kMovableLabel ? dynamic_cast<CMovableLabel*>(overlay) : nullptr;
}

void GraphWnd_Density::AddLabelAtContext() {
    CProviderDensityAmplitude* provider = ContextProvider();
    if (!activePainter || !provider)
        return;
    double x = 0;
    double y = 0;
    // A point that cannot be converted to axis values ends the command before the dialog opens.
    if (!activePainter->PixelToValue(&contextPoint, &x, &y))
        return;
    // Only x is taken from the mouse. Its y is replaced by the provider's value at that x, so the
    // label refers to the data and not to the height of the click.
    y = provider->GetValueAt(x);
    CLabelAddOrEditDlg dialog(MakeLabelText(provider, x, y), this);
    if (dialog.DoModal() != IDOK)
        return;
    // The worker's painters read the labels while they draw.
    WaitForPendingUpdate();
    // With user labels hidden, the new label would not be seen, so adding one switches them on.
    if (!GetShowMarks() && buffer)
        buffer->SetDisplayUserLabel(1);
    CScale ys;
    activePainter->GetYScale(&ys);
    // The label text is placed halfway up the visible y scale, for example at 20 on a scale from 0
    // to 40, while the last two arguments keep the data point it belongs to.
    provider->AddLabel(dialog.GetText(), x, 0.5 * (ys.from + ys.to), dialog.GetLink(), x, y);
    RequestUpdate(5);
}

// Unlike the label at the clicked point, this one is added without a dialog: its text comes
// straight from MakeLabelText and its link is always set.
void GraphWnd_Density::AddLabelAtCursor() {
    CProviderDensityAmplitude* provider = ContextProvider();
    if (!activePainter || !provider)
        return;
    // The worker's painters read the labels while drawing, so the wait has to come before the list
    // changes.
    WaitForPendingUpdate();
    if (!GetShowMarks() && buffer)
        buffer->SetDisplayUserLabel(1);
    const double x = cursor.GetPosition();
    // The value is read with the whole cursor, not just its position, so the provider can take the
    // cursor's mode into account.
    const double y = provider->GetValueAtCursor(&cursor);
    CScale ys;
    activePainter->GetYScale(&ys);
    provider->AddLabel(MakeLabelText(provider, x, y), x, 0.5 * (ys.from + ys.to), 1, x, y);
    RequestUpdate(5);
}

void GraphWnd_Density::DeleteContextLabel() {
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return;
    // The box let updates run: the label is the one now at the clicked place.
    CMovableLabel* label = ContextLabel();
    CProviderDensityAmplitude* provider = ContextProvider();
    if (!label || !provider)
        return;
    if (!provider->RemoveLabel(label))
        return;
    // The reference holds a place, not a label. Left set after the removal, it could lead to
    // whichever label takes that place next.
    contextMovable.Reset();
    RequestUpdate(5);
}

void GraphWnd_Density::EditContextLabel() {
    CMovableLabel* label = ContextLabel();
    if (!label || !ContextProvider())
        return;
    // This label pointer serves only to open the dialog; the change is applied to the one looked
    // up again afterwards.
    CLabelAddOrEditDlg dialog(label, this);
    if (dialog.DoModal() != IDOK)
        return;
    // The dialog let updates run: the label is the one now at the clicked place.
    label = ContextLabel();
    CProviderDensityAmplitude* provider = ContextProvider();
    if (!label || !provider)
        return;
    if (provider->SetLabelText(label, dialog.GetText(), dialog.GetLink()))
        RequestUpdate(5);
}

void GraphWnd_Density::DeleteAllUserLabels() {
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, MB_OKCANCEL | MB_ICONQUESTION) !=
        IDOK)
        return;
    // The provider is looked up only after the answer, because updates can run while the box is
    // open.
    CProviderDensityAmplitude* provider = ContextProvider();
    if (!provider)
        return;
    WaitForPendingUpdate();
    if (provider->RemoveUserLabels())
        RequestUpdate(5);
}

// Adds a user label with the same data point and leaves the source label untouched. The wait
// inside ContextLabel comes before the reading and the adding.
void GraphWnd_Density::SaveLabelAsUser() {
    CMovableLabel* label = ContextLabel();
    CProviderDensityAmplitude* provider = ContextProvider();
    if (!label || !provider || !activePainter)
        return;
    QString text = label->m_Text;
    const QString title = label->m_Identity;
    // The title goes in front only if the text does not contain it yet: title "Max" and text "12
    // %" give "Max, 12 %", while "Max 12 %" stays unchanged.
    if (!title.isEmpty() && !text.contains(title))
        text = title + QStringLiteral(", ") + text;
    CScale ys;
    activePainter->GetYScale(&ys);
    provider->AddLabel(text, label->m_LinkX, 0.5 * (ys.from + ys.to), 1, label->m_LinkX, label->m_LinkY);
    if (!GetShowMarks() && buffer)
        buffer->SetDisplayUserLabel(1);
    RequestUpdate(5);
}

// ======== Zoom ========

void GraphWnd_Density::ShowZoomDialog() {
    // Zooming by dialog exists only for view 1 with an active provider. In other cases the window
    // just takes the focus back.
    if (!buffer || GetView() != 1 || !activeProvider) {
        setFocus();
        return;
    }
    CZoomDlg dialog(this);
    CScale yRange;
    activeProvider->GetYRange(yRange);
    yRange.SetRangeWithMargin(0.0, DBL_MAX);
    CScale xRange;
    activeProvider->GetXRange(xRange);
    // The flag uses the numbers of ScaleType, 1 for automatic and 2 for fixed, and is passed by
    // address so that the dialog can change it.
    unsigned flag = KeepsYScale() ? 2 : 1;
    dialog.AddScalePair(g_strGraphViewType.Amplitude, &yScale, &yRange, activeProvider->GetYAxisText(), &flag,
                        0);
    // The x axis gets no flag, so the stored mode concerns the y scale alone.
    dialog.AddScalePair(g_strCommon.XShort, &xScale, &xRange, activeProvider->GetXUnitText(), nullptr, 0);
    if (dialog.DoModal() == IDOK) {
        // Any flag other than 1 or 2 leaves the stored mode as it was; the update is requested
        // either way.
        if ((flag == 1 || flag == 2) && GetViewParams())
            GetViewParams()->ScaleType = int(flag);
        RequestUpdate(4);
    }
    setFocus();
}

// ======== Trend export ========

bool GraphWnd_Density::ExportTrendToCell() {
    // The list is copied and the lock released at once, because the worker needs the same lock to
    // swap the lists and a dialog opens further down.
    std::unique_lock<QRecursiveMutex> guard(providerLock);
    const std::vector<INTrendProvider*> trends = trendProviders;
    guard.unlock();
    // The new cell takes a single series and is placed beside a single source cell, so exactly one
    // trend and one vector are required. The front() calls below rely on these counts.
    if (!buffer || trends.size() != 1 || buffer->GetVectorCount() != 1)
        return false;
    auto* cell = dynamic_cast<CDataCellDensity*>(buffer->GetVectors().front()->GetCell());
    auto* trend = dynamic_cast<CNTrendProvider*>(trends.front());
    if (!cell || !trend)
        return false;
    // The points are read before the dialog opens, so what is exported is the trend as it stood
    // when the command was given.
    std::vector<NTrendPoint> points;
    if (!trend->GetPointData(points, false, nullptr))
        return false;
    k220::PhysicalUnit unit{};
    trend->GetUnit(unit);
    std::vector<MeasValue> values;
    values.reserve(points.size());
    for (const NTrendPoint& point : points) {
        MeasValue v;
        InitMeasValue(v);
        v.time = MsToFileTime(point.x);
        v.valueType = 1;
        v.value1 = point.y;
        values.push_back(v);
    }
    // Both are checked before the dialog, so no name is asked for when the cell could not be
    // placed in the tree.
    IGraphHost* host = GetOwnerTab();
    CBranch* parent = cell->GetMeasPoint();
    if (!host || !parent)
        return false;
    OneParam2Dlg dialog(g_strCommon.Name, QStringLiteral("density_trend_") + FormatIntGrouped(cell->GetId()),
                        this);
    if (dialog.DoModal() != IDOK)
        return false;
    CDataCell* made = CreateNewDataCell(1, cell->GetDb(), parent);
    auto* wideband = dynamic_cast<CDataCellWideband*>(made);
    // The cast also fails if a cell of another kind was created. That cell has not been added to
    // the tree yet, so it must be deleted here.
    if (!wideband) {
        delete made;
        return false;
    }
    wideband->SetName(dialog.m_Text);
    wideband->SetToRoute(2);
    // The unit goes in with the row, so the cell needs no second write for it.
    wideband->SetUnit(unit);
    parent->InsertChildSorted(wideband);
    // The cell is already in the tree at this point. On failure it has to be taken out of its
    // parent before it is deleted, or the parent would keep a dangling pointer.
    if (!wideband->InsertIntoDb()) {
        parent->RemoveChild(wideband);
        delete wideband;
        return false;
    }
    // The host learns of the cell only after the database insert has succeeded, so the failure
    // path above has nothing to undo there.
    host->AttachNewTreeItem(wideband);
    // A failed store leaves the new cell empty in the tree; the data layer has said why.
    const bool stored = values.empty() || wideband->StoreStaticValues(values, nullptr, 0, 100);
    host->AddCellsToMatchingRoutes({wideband});
    host->InvalidateTree(true);
    // A trend without points counts as success, since there is nothing to store. Unlike the
    // earlier returns of false, a false here comes with a new cell in the tree.
    return stored;
}
