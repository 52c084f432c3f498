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
#include "graphs/windows/OverlayRef.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/GuiThread.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/VirtualKeys.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <mutex>
#include <span>

using namespace platform::ui;

namespace {

// Null and overlays of another type both come back as null, so callers need a single test before
// they use the label. The type is checked first because the static_cast itself checks nothing.
CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

// Pairs each menu command with the number GetView uses for the same view. View 3 has no entry,
// although the label code handles it.
constexpr OrbitViewCommand kViewCommands[] = {
    {GraphWnd_Orbit::ID_VIEW_ORBIT, 4},
    {GraphWnd_Orbit::ID_VIEW_TIME_A, 1},
    {GraphWnd_Orbit::ID_VIEW_TIME_B, 2},
    {GraphWnd_Orbit::ID_VIEW_ORBIT_AB, 5},
};

} // namespace

// ======== Commands ========

std::span<const OrbitViewCommand> GraphWnd_Orbit::GetViewCommands() const {
    return kViewCommands;
}

// Returns true for each command listed here, even when its action found nothing to do or the user
// cancelled it. False means only that the id is not one of these.
bool GraphWnd_Orbit::OnWindowCommand(uint32_t command) {
    GraphView* view = GetViewParams();
    switch (command) {
    case ID_LABEL_ADD:
        // The painter under the menu decides the kind of label: a time line is looked for first,
        // then the orbit. With any other painter nothing is added, yet the command counts as
        // handled.
        if (COrbitTimeLine* line = GetPainterLine(commandPainter))
            AddTimeLabelAtPoint(line, commandPainter, menuPoint);
        else if (IsOrbitPainter(commandPainter))
            AddOrbitLabelAtPoint(orbitProvider, commandPainter, menuPoint);
        return true;
    case ID_LABEL_ADD_AT_CURSOR:
        if (COrbitTimeLine* line = GetPainterLine(commandPainter))
            AddTimeLabelAtCursor(line, true);
        else if (IsOrbitPainter(commandPainter))
            AddOrbitLabelAtCursor(orbitProvider, true);
        return true;
    case ID_LABEL_DELETE:
        DeleteMenuLabel();
        return true;
    case ID_LABEL_EDIT:
        // The pending update is finished before MenuOverlay is asked for the label, since an
        // update can rebuild the overlays and leave an earlier pointer stale.
        FinishPendingUpdate();
        EditLabel(AsLabel(MenuOverlay()), commandPainter);
        return true;
    case ID_LABEL_TOGGLE_DISPLAY:
        SetShowMarks(!GetShowMarks());
        return true;
    case ID_LABEL_DELETE_ALL:
        DeleteAllUserLabels();
        return true;
    case ID_SCALE_AUTO:
        // Unlike the filtered orbit, the choice fits the scales at once.
        if (view)
            view->ScaleType = 1;
        AutoScale();
        return true;
    case ID_OFFSET_ON:
    case ID_OFFSET_OFF:
        // The stored values are 2 for on and 1 for off, the same numbers AppendDisplayMenuItems
        // compares to set the check marks.
        SetDisplayOption(&GraphView::ViewOffset, command == ID_OFFSET_ON ? 2 : 1);
        return true;
    case ID_BEARING_ON:
    case ID_BEARING_OFF:
        SetDisplayOption(&GraphView::ViewBS, command == ID_BEARING_ON ? 2 : 1);
        return true;
    default:
        return false;
    }
}

// The member pointer lets the offset and the bearing option share one path. Without a buffer or
// view parameters nothing changes.
void GraphWnd_Orbit::SetDisplayOption(int32_t GraphView::*item, int value) {
    GraphView* view = GetViewParams();
    if (!buffer || !view)
        return;
    // The option is written only after the pending update has ended, so that update does not see
    // it change halfway. The scales and the bar are reset next, as both were built for the old
    // setting, and the new update is requested last.
    FinishPendingUpdate();
    view->*item = value;
    ResetAllScales();
    EmptyCursorBar();
    TryRequestUpdate(2);
}

void GraphWnd_Orbit::SelectData() {
    OrbitWindowOps::SelectData(this, buffer, false);
}

// ======== Labels ========

bool GraphWnd_Orbit::EditLabel(CMovableLabel* label, IGraph* painter) {
    COrbitTimeLine* line = GetPainterLine(painter);
    // The holder serves only as a test that the painter has labels to edit. It is not used after
    // the dialog, because the provider may have been replaced by then.
    IDataProvider* holder = line                      ? static_cast<IDataProvider*>(line)
                            : IsOrbitPainter(painter) ? static_cast<IDataProvider*>(orbitProvider)
                                                      : nullptr;
    if (!label || !holder)
        return false;
    // The dialog lets an update rebuild the labels: the label is found again by its place.
    WaitUntilIdle();
    COverlayRef edited;
    edited.Set(painter, label);
    QString text;
    int link = 0;
    if (!RunLabelDialog(label, QString(), text, link))
        return false;
    // Everything looked up before the dialog is looked up again here: the label through its stored
    // place, the line through the painter. If either is gone, the typed text is dropped and the
    // result is false.
    FinishPendingUpdate();
    label = AsLabel(edited.Get());
    line = GetPainterLine(painter);
    if (!label || (!line && !IsOrbitPainter(painter)))
        return false;
    // The dialog's link flag is 0 or nonzero, while the label takes 1 for linked and 2 for not
    // linked.
    label->SetText(text, link ? 1 : 2);
    label->SetHitState(0);
    // The labels are saved by whichever provider holds them. A result of 0 skips the redraw, but
    // the edit still reports true because the label's text has changed.
    const int saved = line ? line->SaveLabels() : orbitProvider ? orbitProvider->SaveLabels() : 0;
    if (saved)
        TryRequestUpdate(5);
    return true;
}

bool GraphWnd_Orbit::DeleteMenuLabel() {
    // The question comes before any lookup, so cancelling leaves the label and the menu's
    // reference to it untouched.
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskStyle) != IDOK)
        return false;
    FinishPendingUpdate();
    // The box let updates run: the label is the one now at the clicked place.
    CMovableLabel* label = AsLabel(MenuOverlay());
    if (!label || !buffer)
        return false;
    COrbitTimeLine* line = GetPainterLine(commandPainter);
    bool deleted = false;
    if (line)
        deleted = line->DeleteLabel(label);
    else if (IsOrbitPainter(commandPainter) && orbitProvider)
        deleted = orbitProvider->DeleteLabel(static_cast<IMovable*>(label));
    if (!deleted)
        return false;
    // The reference points at the place of a label that no longer exists, so it is cleared before
    // the redraw is requested.
    menuOverlay.Reset();
    TryRequestUpdate(5);
    return true;
}

// Deletes the user labels of the painter the menu was opened on, not those of the whole window. In
// the view with three painters the other two keep theirs.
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
    // When the provider reports that nothing was deleted, the menu reference stays and no redraw
    // is requested.
    if (!deleted)
        return false;
    menuOverlay.Reset();
    TryRequestUpdate(5);
    return true;
}

// ======== Context menu ========

void GraphWnd_Orbit::ShowLabelMenu(CSimpleMenu& menu) {
    menu.AppendItem(g_strCommon.Edit, ID_LABEL_EDIT);
    menu.AppendItem(g_strCommon.Delete, ID_LABEL_DELETE);
    menu.TrackAtCursor();
}

// Reads the buffer without a test, so it may be called only while the window has one.
void GraphWnd_Orbit::AppendDisplayMenuItems(CSimpleMenu& menu, const SubMenuMaker& subMenu) {
    CSimpleMenu& offset = subMenu();
    const int offsetMode = buffer->GetViewOffset();
    // The check mark follows the mode the buffer reports. A mode other than 1 or 2 leaves both
    // items unchecked.
    offset.AppendItem(g_strCommon.DisplayOffset_ON, ID_OFFSET_ON, 1, 1, offsetMode == 2);
    offset.AppendItem(g_strCommon.DisplayOffset_OFF, ID_OFFSET_OFF, 1, 1, offsetMode == 1);
    menu.AppendItem(g_strCommon.DisplayWithOffset, 0, 1, 0, 0, &offset);
    CSimpleMenu& bearing = subMenu();
    const int bearingMode = buffer->GetBearingShapeMode();
    bearing.AppendItem(g_strCommon.DisplayOffset_ON, ID_BEARING_ON, 1, 1, bearingMode == 2);
    bearing.AppendItem(g_strCommon.DisplayOffset_OFF, ID_BEARING_OFF, 1, 1, bearingMode == 1);
    menu.AppendItem(g_strCommon.DisplayBearingShape, 0, 1, 0, 0, &bearing);
    menu.AppendSeparator();
    if (SupportsUserLabels()) {
        CSimpleMenu& labels = subMenu();
        // With a cursor the new label goes to the marked sample, without one to the point where
        // the menu was opened. Both commands share the same menu text.
        labels.AppendItem(g_strLabel.AddLabel, HasCursor() ? ID_LABEL_ADD_AT_CURSOR : ID_LABEL_ADD);
        labels.AppendItem(g_strLabel.DeleteAllLbl, ID_LABEL_DELETE_ALL);
        labels.AppendSeparator();
        labels.AppendItem(g_strLabel.DisplayUser, ID_LABEL_TOGGLE_DISPLAY, 1, 1, GetShowMarks());
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }
}

// ======== Double click ========

void GraphWnd_Orbit::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    if (!buffer || !SupportsUserLabels() || !painter)
        return;
    if (!GetPainterLine(painter) && !IsOrbitPainter(painter))
        return;
    // The clicked label is held by its place: the box below, and the reload it may ask for,
    // let the worker rebuild the overlays.
    WaitUntilIdle();
    COverlayRef clicked;
    clicked.Set(painter, movable);
    if (!GetShowMarks()) {
        // Declining ends the double click with nothing added. Accepting turns the labels on and
        // carries on to the edit or add below.
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskStyle) != IDOK)
            return;
        buffer->SetDisplayUserLabel(1);
        TryRequestUpdate(2);
    }
    // The providers and labels are read between the worker's updates, once the reload is done.
    WaitUntilIdle();
    FinishPendingUpdate();
    CMovableLabel* label = AsLabel(clicked.Get());
    // Only a user label is edited. A click on empty space, on another kind of label or on one that
    // vanished in the reload adds a new label at the clicked point.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
        EditLabel(label, painter);
        return;
    }
    COrbitTimeLine* line = GetPainterLine(painter);
    decltype(orbitProvider) orbit = nullptr;
    {
        // The lock covers just the copying of the pointer and is released before the label dialog
        // opens.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        orbit = orbitProvider;
    }
    if (line)
        AddTimeLabelAtPoint(line, painter, point);
    else if (IsOrbitPainter(painter))
        AddOrbitLabelAtPoint(orbit, painter, point);
}

// ======== Keys ========

void GraphWnd_Orbit::StepCursorByKey(uint32_t key) {
    if (!HasCursor() || !buffer || !commandPainter)
        return;
    double step = 1;
    {
        // One key press moves by one sample. The orbit gives the interval if it is loaded,
        // otherwise line A, then line B; with none of them there is nothing to step through.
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
    // Ctrl gives a tenth of the step: an interval of 0.5 moves the cursor by 0.05.
    if (IsCtrlKeyDown())
        step /= 10;
    const double position = OrbitWindowOps::StepCursorPosition(cursor.GetPosition(), step, key == VK_RIGHT);
    // A position outside the visible time axis is dropped, so the cursor stays where it was
    // instead of leaving the picture.
    if (position != cursor.GetPosition() && timeScale.Contains(position))
        cursor.SetPosition(position, true);
    TryRequestUpdate(5);
    if (g_UserGlobalSettings.LockCursor)
        AlignCursor();
}

// With a single record the buffer does the stepping. With several, the step moves inside the list
// already on display. The buffer must exist.
void GraphWnd_Orbit::StepRecord(int step) {
    if (!buffer->IsMultiRecordDisplay()) {
        buffer->StepActiveRecord(step);
        return;
    }
    // The loaded list: the neighbour of the current record, nothing at either end.
    std::vector<CRecOrbit*>& shown = buffer->GetDisplayList();
    CRecOrbit* current = buffer->GetActiveRecord();
    auto it = std::find(shown.begin(), shown.end(), current);
    if (it != shown.end()) {
        // The index is signed, so stepping back from the first record gives -1 and fails the range
        // test. In a list of three, a step of 1 from index 2 gives 3 and fails as well. A current
        // record that is not in the list steps nowhere.
        const auto index = (it - shown.begin()) + step;
        if (index >= 0 && index < std::ptrdiff_t(shown.size()) && shown[size_t(index)]->GetVector())
            shown[size_t(index)]->GetVector()->SetActiveRecord(shown[size_t(index)]);
    }
}
