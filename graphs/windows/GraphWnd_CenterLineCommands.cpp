// The centre-line window's labels, speed labels, context menu, commands, data selection and
// keys.
#include "graphs/windows/GraphWnd_CenterLine.h"

#include "controls/SimpleMenu.h"
#include "core/texts/StrCommon.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendCommandOps.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"

#include <cfloat>

using namespace platform::ui;

namespace {

// The active series of a trend painter; a polar painter's labels are not edited by a double
// click.
INTrendProvider* TrendSeriesOf(IGraph* painter) {
    // The cast also yields null for a null painter, so callers need no test of their own.
    auto* trend = dynamic_cast<CGraphNStatic*>(painter);
    return trend ? trend->GetActiveProvider() : nullptr;
}

} // namespace

INTrendProvider* GraphWnd_CenterLine::LabelProviderOf(IGraph* painter) {
    return NTrendCommandOps::LabelSeriesOf(painter);
}

bool GraphWnd_CenterLine::RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text,
                                         int& link) {
    return NTrendCommandOps::RunLabelDialog(this, label, proposed, text, link);
}

// The click's point, painter and overlay belong to one action. They are cleared together, so that
// the next command does not work on an old click; (-1, -1) stands for no point.
void GraphWnd_CenterLine::ClearMenuState() {
    menuPoint = POINT{-1, -1};
    activePainter = nullptr;
    menuOverlay.Reset();
}

// ======== Labels ========

int GraphWnd_CenterLine::AddLabel() {
    if (!buffer)
        return 0;
    // The pending update is finished first, so the label is placed on the series as they are now
    // and not on ones about to be replaced.
    FinishPendingUpdate();
    IGraph* painter = activePainter;
    // A command that did not come from a click has no painter. With the cursor on, the painter of
    // the active series takes its place; with the cursor off there is no position to use, and the
    // result is 0.
    if (HasCursor() && !painter)
        painter = GetActivePainter();
    if (!painter || !LabelProviderOf(painter))
        return 0;
    return NTrendCommandOps::AddLabel(*this, painter, menuPoint, true);
}

void GraphWnd_CenterLine::AddCursorMarks() {
    AddLabel();
    // Only the painter is forgotten here; the menu point and the overlay stay as they were.
    activePainter = nullptr;
}

void GraphWnd_CenterLine::EditMenuLabel() {
    FinishPendingUpdate();
    // Tested after the wait, so the test sees the buffer as the finished update left it.
    if (!buffer)
        return;
    NTrendCommandOps::EditLabel(*this, menuOverlay, true);
}

void GraphWnd_CenterLine::DeleteMenuLabel() {
    NTrendCommandOps::DeleteLabel(*this, menuOverlay, [this] { setFocus(); });
}

NTrendWindowOps::LabelEditFn GraphWnd_CenterLine::EditDialog() {
    return NTrendCommandOps::EditDialogOf(*this);
}

void GraphWnd_CenterLine::DeleteAllUserLabels() {
    // Without a buffer the shared function receives a null generator.
    NTrendCommandOps::DeleteAllLabels(*this, buffer ? buffer->GetGeneratorAt(0) : nullptr, menuOverlay,
                                      [this] { setFocus(); });
}

void GraphWnd_CenterLine::ToggleSpeedLabel(POINT point, IGraph* painter) {
    double x = 0, y = 0;
    NTrendPoint record{};
    // The order of the tests matters: the pixel is first turned into values, and these are then
    // used to find the nearest record of the path. A click that cannot be converted changes
    // nothing.
    if (!painter || !polarProvider || !painter->PixelToValue(&point, &x, &y) ||
        !polarProvider->NearestPoint(x, y, record))
        return;
    // The nearest label; of equal distances the later one.
    auto nearest = speedLabels.end();
    double best = DBL_MAX;
    for (auto it = speedLabels.begin(); it != speedLabels.end(); ++it) {
        // Distances are measured from the record found and not from the clicked pixel. Two clicks
        // near the same record therefore give the same coordinates, and its label is found again
        // at distance 0.
        const double distance = (*it)->DistanceTo(record.z, record.y);
        if (distance <= best) {
            best = distance;
            nearest = it;
        }
    }
    // Only an exact hit removes a label. With labels at distances 3 and 0 the second is deleted;
    // with 3 and 1 a new one is added. An empty list leaves nearest at the end, so the first click
    // adds a label too.
    if (nearest != speedLabels.end() && best == 0) {
        // The list owns its labels, so the object is deleted before its entry is erased; erasing
        // alone would leak it.
        delete *nearest;
        speedLabels.erase(nearest);
        TryRequestUpdate(5);
        return;
    }
    speedLabels.push_back(
        new CSimpleLabel(record.z, record.y, NTrendCommandOps::SpeedLabelText(record.speed)));
    TryRequestUpdate(5);
}

void GraphWnd_CenterLine::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    // True in the trend view only, so the user labels are handled in this block and the speed
    // labels of the path after it.
    if (CanUseRecordCommands()) {
        menuPoint = point;
        activePainter = painter;
        // Held by its place: the question below lets updates rebuild the labels.
        WaitUntilIdle();
        menuOverlay.Set(painter, movable);
        // The buffer is tested again because the wait above lets updates run. When the question is
        // declined the click is forgotten and no label is added.
        if (buffer && !NTrendCommandOps::AskToShowUserLabels(*this)) {
            ClearMenuState();
            return;
        }
        if (painter) {
            // The overlay is looked up again through menuOverlay. The movable passed in may
            // already have been replaced while the question was open.
            auto* label = dynamic_cast<CMovableLabel*>(NTrendCommandOps::HitOverlayOf(*this, menuOverlay));
            if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
                // Edited where it is: the focus stays. Only a trend's labels are edited here.
                NTrendWindowOps::EditUserLabel(
                    this, NTrendCommandOps::HitLabelOf(*this, menuOverlay, &TrendSeriesOf), EditDialog(), {});
            } else {
                // A double click that hits no user label adds a new one at the clicked point,
                // which AddLabel reads from menuPoint and activePainter.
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
    NTrendCommandOps::OpenContextMenu(*this, menuOverlay, menuPoint, point, painter, movable);
}

void GraphWnd_CenterLine::ShowContextMenu() {
    using namespace NTrendCommandOps;
    if (!buffer)
        return;
    CPopupMenu menu(this);
    CSubMenu position(this);
    AddZOrderMenu(&position);
    // Without data the shared function shows its own short menu, and nothing below is built.
    if (ShowNoDataMenu(*this, menu, position))
        return;
    const int view = GetViewType();
    GraphView* shown = GetViewParams();

    CSubMenu views(this);
    AddViewTypeMenu(&views, view);
    CSubMenu cursors(this);
    AddCursorModeMenu(&cursors, cursor.GetMode());
    CSubMenu grid(this);
    AddGridLinesMenu(&grid, buffer->GetGridMode());
    CSubMenu labels(this);
    // The view parameters may be null; the user labels then count as not shown.
    FillLabelsMenu<GraphWnd_CenterLine>(labels, shown && shown->DisplayUserLabel == 1);
    CSubMenu bearing(this);
    const int shape = buffer->GetBearingShape();
    // The tick follows the stored shape: 2 ticks "on" and 1 ticks "off", the same values that
    // OnCommand writes. Any other value ticks neither.
    bearing.AppendItem(g_strCommon.DisplayOffset_ON, ID_BEARING_ON, 1, 1, shape == 2);
    bearing.AppendItem(g_strCommon.DisplayOffset_OFF, ID_BEARING_OFF, 1, 1, shape == 1);
    CSubMenu output(this);
    FillOutputMenu(output);
    CSubMenu axis(this);
    FillXAxisMenu<GraphWnd_CenterLine>(axis, buffer->GetXAxisKind());

    // A click on an overlay gets a menu for that overlay only: the label items or the legend's
    // position. The general entries further down are skipped.
    if (IMovable* hit = HitOverlayOf(*this, menuOverlay)) {
        if (hit->GetType() == kMovableLabel)
            AppendLabelItems<GraphWnd_CenterLine>(menu);
        else if (hit->GetType() == kMovableLegend)
            AddLegendPositionMenu(&menu);
        menu.TrackAtCursor();
        return;
    }
    menu.AppendItem(g_strCommon.GraphType, 0, 1, 0, 0, &views);
    menu.AppendItem(g_strCommon.Cursor, 0, 1, 0, 0, &cursors);
    menu.AppendSeparator();
    // The choice of the X axis applies to the trends; the path has no such axis, so view 1 leaves
    // the entry out.
    if (view == 2)
        menu.AppendItem(g_strCommon.AxisXType, 0, 1, 0, 0, &axis);
    menu.AppendItem(g_strCommon.Unit, ID_UNIT);
    menu.AppendSeparator();
    AppendScaleItems<GraphWnd_CenterLine>(menu);
    menu.AppendItem(g_strCommon.DisplayBearingShape, 0, 1, 0, 0, &bearing);
    menu.AppendSeparator();
    if (SupportsUserLabels())
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    menu.AppendItem(g_strCommon.Grid, 0, 1, 0, 0, &grid);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    if (CanSelectData())
        menu.AppendItem(g_strCommon.DataSelect, ID_DATA_SELECT);
    EndAndShowMenu(menu, position);
}

// ======== Commands ========

bool GraphWnd_CenterLine::OnCommand(int id, int code) {
    // Without a buffer no command of this window is run, and the id goes straight to the base
    // class.
    if (buffer) {
        switch (uint32_t(id)) {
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
        case ID_DATA_SELECT:
            SelectData();
            break;
        case ID_VIEW_AB:
        case ID_VIEW_CENTER_LINE:
            SetDisplayMode(id == int(ID_VIEW_AB) ? 2 : 1);
            break;
        case ID_BEARING_ON:
        case ID_BEARING_OFF:
            buffer->SetBearingShape(id == int(ID_BEARING_ON) ? 2 : 1);
            // The reload makes the generators again, and the bar's items refer to the old series,
            // so they are removed before it starts.
            if (cursorBar && cursorBar->Exists())
                cursorBar->RemoveAllItems();
            // The first argument has no effect: this class's ReloadData replaces it by 1, so the
            // data are always rebuilt.
            ReloadData(0, 1);
            break;
        default:
            NTrendCommandOps::RunTrendCommand(*this, uint32_t(id));
            break;
        }
        // Done after the command has run, since AddLabel, EditMenuLabel and DeleteMenuLabel still
        // read the click's state.
        ClearMenuState();
    }
    // The base class sees the handled ids as well, and its answer is the one returned.
    return IGraphWnd::OnCommand(id, code);
}

// ======== Data selection ========

void GraphWnd_CenterLine::SelectData() {
    if (!buffer || !GetActiveLine())
        return;
    {
        // The braces end the wait cursor before the selection opens.
        WaitCursor wait;
        FinishPendingUpdate();
    }
    if (buffer->SelectValues(this)) {
        ReloadData(0, 1);
        // The reload must be complete before the record list is refreshed, or the list would be
        // filled from the old data.
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        TryRequestUpdate(4);
    }
    setFocus();
}

// ======== Keys ========

void GraphWnd_CenterLine::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    // Set before the key is handled, so that a command started by it works on the painter that had
    // the focus.
    activePainter = painter;
    if (!buffer)
        return;
    // Evaluated when the handler asks for the line, so it follows the state at that moment. In
    // view 2 channel B is taken only if it alone is active; with both or neither active the answer
    // is A.
    NTrendCommandOps::KeyTarget target{buffer, &cursor, [this]() -> INTrendProvider* {
                                           if (GetViewType() == 2)
                                               return IsLineActive(providerA) || !IsLineActive(providerB)
                                                          ? providerA
                                                          : providerB;
                                           return GetPolarLine();
                                       }};
    // The cells are stepped without waiting for the pending update.
    target.finishBeforeStep = false;
    NTrendCommandOps::HandleKey(*this, key, target);
    ClearMenuState();
}
