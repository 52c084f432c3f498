// The time window's context menu and commands: views, cursors, record order, scales and zoom,
// the display unit, user and machine labels, offset, autocorrelation, copying, playing the
// signal and the hidden multiply of a stored record.
#include "controls/GraphHost.h"
#include "controls/OneParamDlg.h"
#include "controls/SimpleMenu.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "core/gui/KeyState.h"
#include "core/gui/SoundMgr.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrGraphViewType.h"
#include "core/texts/StrLabel.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/PeakSearch.h"
#include "graphs/dialogs/ChangeUnitDlg.h"
#include "graphs/dialogs/LabelAddOrEditDlg.h"
#include "graphs/labels/MachLblDlg_Time.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/ZoomDlg.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "graphs/windows/LabelUserCopy.h"
#include "model/cells/DataCellBranches.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/GraphParams.h"
#include "platform/ui/MessageBox.h"
#include "settings/UserGlobalSettings.h"

#include <QApplication>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <mutex>

using namespace platform::ui;

namespace {

// The question box's type: OK and Cancel with a question mark.
constexpr uint32_t kAskOkCancel = 33;

// Gives null both for no item and for an item of another kind, so callers need one null test. The
// type tag checked here is what makes the static_cast valid.
CMovableLabel* AsLabel(IMovable* movable) {
    return movable && movable->GetType() == kMovableLabel ? static_cast<CMovableLabel*>(movable) : nullptr;
}

// Holds one player for the whole process, shared by all time windows. It is empty until
// SetSamplePlayer fills it, and PlaySignal tests for that before calling it.
GraphWnd_Time::SamplePlayer& Player() {
    static GraphWnd_Time::SamplePlayer player;
    return player;
}

// The autocorrelation commands and their "Cor" values.
constexpr std::pair<uint32_t, int> kCorrelations[] = {{GraphWnd_Time::ID_CORRELATION_OFF, 0},
                                                      {GraphWnd_Time::ID_CORRELATION_NORMAL, 1},
                                                      {GraphWnd_Time::ID_CORRELATION_BIASED, 2},
                                                      {GraphWnd_Time::ID_CORRELATION_UNBIASED, 3},
                                                      {GraphWnd_Time::ID_CORRELATION_PEARSON, 5}};
// Pairs each cursor command with the mode number handed to SetCursorMode. PlaySignal reads modes
// 4, 7, 8 and 9 as cursors that span an interval, so a change of numbers here must be made there
// too.
constexpr std::pair<uint32_t, int> kCursorModes[] = {
    {GraphWnd_Time::ID_CURSOR_NONE, 0},      {GraphWnd_Time::ID_CURSOR_SINGLE, 1},
    {GraphWnd_Time::ID_CURSOR_DELTA_RMS, 4}, {GraphWnd_Time::ID_CURSOR_PERIODIC, 7},
    {GraphWnd_Time::ID_CURSOR_DELTA_0P, 8},  {GraphWnd_Time::ID_CURSOR_DELTA_PP, 9}};

} // namespace

// Replaces the player for every time window at once. Passing an empty function sends PlaySignal
// back to the sound manager.
void GraphWnd_Time::SetSamplePlayer(SamplePlayer player) {
    Player() = std::move(player);
}

// ======== Commands ========

bool GraphWnd_Time::OnCommand(int id, int code) {
    // The view, cursor and correlation tables are searched first, then the family commands, then
    // the switch. A match in a table does not end the method, so the base class still sees the
    // command at the end.
    const auto command = uint32_t(id);
    std::vector<GraphViewTypeItem> views;
    GetViewTypeItems(views);
    for (const GraphViewTypeItem& item : views)
        if (command == item.command)
            SetDisplayMode(item.view);
    for (const auto& [cursorCommand, mode] : kCursorModes)
        if (command == cursorCommand)
            SetCursorMode(mode);
    for (const auto& [correlationCommand, mode] : kCorrelations)
        if (command == correlationCommand)
            SetAutocorrelation(mode);
    // When the family handler takes the command, the switch is skipped but the base class is still
    // called, as on the other ways out.
    if (OnFamilyCommand(command))
        return IGraphWnd::OnCommand(id, code);
    switch (command) {
    case ID_LABEL_ADD:
        // The painter and the point are those stored by OnPainterContextMenu when the menu was
        // opened, so the label goes where the user clicked and not where the mouse is now.
        if (activePainter)
            AddLabelAtPoint(activePainter, menuPoint);
        break;
    case ID_LABEL_EDIT:
        FinishPendingUpdate();
        EditLabel(activePainter);
        break;
    case ID_LABEL_SAVE_AS_USER:
        SaveLabelAsUser();
        break;
    case ID_LOCATE_PEAK:
        LocatePeak();
        break;
    case ID_OFFSET_ON:
    case ID_OFFSET_OFF:
        // Offset mode 2 is on and 1 is off, the same values that ShowContextMenu compares for its
        // check marks.
        SetOffsetMode(command == ID_OFFSET_ON ? 2 : 1);
        break;
    case ID_MULTIPLY:
        MultiplyRecord();
        break;
    case ID_MACHINE_LABELS:
        ToggleMachineLabels();
        break;
    case ID_PLAY_SOUND:
        // The database window's player plays the active record.
        if (IGraphHost* host = GetOwnerTab())
            host->PlayActiveGraphSound();
        break;
    default:
        break;
    }
    return IGraphWnd::OnCommand(id, code);
}

void GraphWnd_Time::SetOrderDirection(int direction) {
    if (!buffer)
        return;
    recordScale.SetAutoFit(1);
    // With automatic scales the value axis follows in the views whose axis spans the records;
    // the order itself changes in every view, as its check mark says.
    const int view = GetView();
    if (!IsFixedScaleType() && (view == 1 || view == 3 || view == 4 || view == 6))
        amplitudeScale.SetAutoFit(1);
    buffer->SetOrderType(direction);
    TryRequestUpdate(2);
    NotifyOwnerTab();
}

// Unlike SetOrderDirection, which frees only the amplitude scale and only in some views, a new
// sort key resets the value scales in every view unless the scale type is fixed.
void GraphWnd_Time::SetSortKey(int key) {
    if (!buffer)
        return;
    if (!IsFixedScaleType())
        ResetValueScales();
    recordScale.SetAutoFit(1);
    buffer->SetSortKey(key);
    TryRequestUpdate(2);
    RefreshCaption();
}

// Stores the mode in the view parameters and then drops what was worked out under the former mode:
// the value scales and the entries of the cursor bar. Nothing happens without a buffer or view
// parameters.
void GraphWnd_Time::SetOffsetMode(int mode) {
    GraphView* view = GetViewParams();
    if (!buffer || !view)
        return;
    view->ViewOffset = mode;
    ResetValueScales();
    if (cursorBar->Exists())
        cursorBar->RemoveAllItems();
    TryRequestUpdate(2);
}

// Changes the mode and throws away the results that depend on it, namely spectra, trend and
// circular data, before asking for an update. The order matters: the running update ends first,
// and the trend series is freed only after its users have dropped it.
void GraphWnd_Time::SetAutocorrelation(int mode) {
    if (!buffer)
        return;
    // The worker must be finished before the mode changes and the spectra are reset, or it could
    // still be reading them.
    FinishPendingUpdate();
    buffer->SetCorrelationMode(mode);
    buffer->ResetSpectra();
    {
        // The trend pane lets go of the series before it is freed; the next update makes it anew.
        std::lock_guard<QRecursiveMutex> guard(providerLock);
        if (trendPainter)
            trendPainter->ClearProviders();
        // Cleared before the buffer deletes the series and under the same lock, so that another
        // holder of the lock never finds a pointer to freed memory.
        trendProvider = nullptr;
        buffer->DeleteOverallTrendProvider();
    }
    buffer->ReleaseCircularData();
    ResetAllScales();
    if (cursorBar->Exists())
        cursorBar->RemoveAllItems();
    TryRequestUpdate(2);
}

// Switches between Pearson (5) and off (0) only. From another mode, such as 2, the first call goes
// to 5 and the next to 0; the earlier mode is not remembered.
void GraphWnd_Time::ToggleAutocorrelation() {
    if (buffer)
        SetAutocorrelation(buffer->GetCorrelationMode() == 5 ? 0 : 5);
}

bool GraphWnd_Time::IsPearsonAutocorrelation() const {
    return buffer && buffer->GetCorrelationMode() == 5;
}

bool GraphWnd_Time::IsSoundPlaying() const {
    return GetSoundMgr().IsPlaying();
}

// ======== Scales, zoom and unit ========

void GraphWnd_Time::AutoScale() {
    // Scale type 1 is the automatic one; ShowZoomDialog offers it against type 2.
    if (GraphView* view = GetViewParams())
        view->ScaleType = 1;
    // All scales are freed, including those the current view does not draw, so a later change of
    // view does not bring back an old zoom.
    for (CScale* scale : {&timeScale, &amplitudeScale, &frequencyScale, &spectrumAmplitudeScale,
                          &circularScaleX, &circularScaleY, &trendScale})
        scale->SetAutoFit(1);
    trendUnitScales.SetAutoFitAll(1);
    TryRequestUpdate(3);
}

// Offers the value and time ranges of the active line for zooming. Views 5 and 6, or a window
// without a line, show no dialog and only get the focus back.
void GraphWnd_Time::ShowZoomDialog() {
    const int view = GetView();
    IProviderTimeLine* line = buffer ? GetActiveTimeLine() : nullptr;
    if (line && view != 5 && view != 6) {
        CScale valueRange;
        // A fixed value range is offered as it stands. Only without one is the range worked out
        // from the line's own values.
        if (!ApplyFixedValueRange(valueRange)) {
            line->GetYRange(valueRange);
            double offset = 0.0;
            line->GetOffsetValue(offset);
            // Takes the larger distance from the offset so that the range lies evenly around it.
            // With values from 2 to 10 and an offset of 4 the distances are 6 and 2, so half is 6
            // and the range becomes -2 to 10, before the margin is added.
            const double half =
                std::max(std::fabs(valueRange.GetMax() - offset), std::fabs(valueRange.GetFrom() - offset));
            valueRange.SetRange(offset - half, offset + half);
            valueRange.SetRangeWithMargin(-DBL_MAX, DBL_MAX);
        }
        CScale timeRange;
        line->GetXRange(timeRange);
        GraphView* params = GetViewParams();
        // Anything but scale type 2, including missing parameters, is shown as choice 1.
        unsigned choice = params && params->ScaleType == 2 ? 2 : 1;
        CZoomDlg dialog(this);
        // The dialog receives pointers to the window's own amplitude and time scales as well as to
        // the choice, so after OK only the choice is left to store here.
        dialog.AddScalePair(g_strGraphViewType.Amplitude, &amplitudeScale, &valueRange, line->GetYAxisText(),
                            &choice, 0);
        dialog.AddScalePair(g_strCommon.XShort, &timeScale, &timeRange, line->GetXUnitText(), nullptr, 0);
        if (dialog.DoModal() == IDOK) {
            if (params && (choice == 1 || choice == 2))
                params->ScaleType = int32_t(choice);
            TryRequestUpdate(4);
        }
    }
    setFocus();
}

// Lets the user pick the unit for display; the unit of the stored cell only serves as the dialog's
// starting point and is not changed.
void GraphWnd_Time::ChangeDisplayUnit() {
    GraphView* view = GetViewParams();
    if (buffer && view) {
        CDataCell* cell = GetActiveDataCell();
        const k220::PhysicalUnit measured = cell ? cell->GetUnit() : k220::PhysicalUnit{36, 0, 4};
        CChangeUnitDlg dialog(measured, view->ViewUnit, false, false, nullptr, 0);
        if (dialog.DoModal() == IDOK) {
            dialog.GetUnit(view->ViewUnit);
            // Limits set in the old unit would be wrong numbers in the new one, so both amplitude
            // scales fit themselves again. The cursor bar's entries go for the same reason.
            spectrumAmplitudeScale.SetAutoFit(1);
            amplitudeScale.SetAutoFit(1);
            if (cursorBar->Exists())
                cursorBar->RemoveAllItems();
            TryRequestUpdate(2);
            SaveGraphParams();
        }
    }
    setFocus();
}

// Needs view 2 and a time cursor that is switched on. LocatePeak asks this only after the worker
// is idle, so the answer fits the spectrum it then reads.
bool GraphWnd_Time::CanLocatePeak() const {
    return GetView() == 2 && timeCursor.GetMode() != 0;
}

void GraphWnd_Time::LocatePeak() {
    // A pending update replaces the spectrum line on the worker: read the one it leaves.
    WaitUntilIdle();
    if (!CanLocatePeak())
        return;
    IProviderSpecLine* spectrum = GetSpectrumLine();
    std::vector<float> values;
    if (!spectrum || !spectrum->GetValues(values))
        return;
    double step = 1.0;
    double start = 0.0;
    // The default is set again after a failed call, whatever that call may have left in the
    // variable. The start value below is handled in the same way.
    if (!spectrum->GetXSpacing(step))
        step = 1.0;
    if (!spectrum->GetXStart(start))
        start = 0.0;
    // Works on a copy of the spectrum's values and gets the spectrum cursor by pointer, so the
    // result ends up in the cursor itself and the update that follows shows it. The count is
    // capped because the search takes a 32-bit number.
    LocatePeakNearCursor(values.data(), int32_t(std::min<size_t>(values.size(), INT32_MAX)), step, start,
                         &spectrumCursor, spectrum->GetWindowNoiseBandwidth(), spectrum);
    TryRequestUpdate(5);
}

// ======== Record selection and copying ========

void GraphWnd_Time::SelectData() {
    if (!buffer)
        return;
    // The wait cursor covers only the wait for the running update. Override cursors are stacked by
    // Qt, so this one must be restored before SelectRecords is called.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FinishPendingUpdate();
    QApplication::restoreOverrideCursor();
    // A changed selection needs the data loaded again, and the record list is refreshed only once
    // the worker is idle, so that it shows the new records. Otherwise a plain update is enough.
    if (buffer->SelectRecords()) {
        ReloadData(false, true);
        WaitUntilIdle();
        RefreshRecordList();
    } else {
        TryRequestUpdate(4);
    }
    setFocus();
}

// The legend is left out in view 6, and in view 3 from two vectors on. A buffer must exist when
// this is asked in view 3, since its vector count is read.
bool GraphWnd_Time::CopiesWithLegend() const {
    const int view = GetView();
    return !(view == 6 || (view == 3 && buffer->GetVectorCount() >= 2));
}

// ======== Playing the signal ========

void GraphWnd_Time::PlaySignal(int loop, double speedFactor) {
    // Plays a copy of the active line's values, either whole or cut to the cursor's interval.
    // Without a line or samples it returns silently.
    IProviderTimeLine* line = GetActiveTimeLine();
    std::vector<float> samples;
    if (!line || !line->GetValues(samples) || samples.empty())
        return;
    double interval = 1.0;
    // Written as a negated comparison so that NaN is caught along with zero and negative spacings;
    // the interval is a divisor further down.
    if (!line->GetXSpacing(interval) || !(interval > 0.0))
        interval = 1.0;
    const k220::PhysicalUnit unit = GetLineTimeUnit(line);
    // Time per sample in seconds, shortened by the speed factor; a factor of zero or less counts
    // as 1. A spacing of 1/8192 s at factor 2 gives 1/16384 s, and so a rate of 16384.
    const double seconds = interval * (k220::UnitsEqual(unit, k220::UnitMillisecond) ? 0.001 : 1.0) /
                           (speedFactor > 0.0 ? speedFactor : 1.0);
    const int count = int(std::min<size_t>(samples.size(), INT32_MAX));
    int first = 0;
    int n = count;
    const int mode = timeCursor.GetMode();
    if (mode == 4 || mode == 7 || mode == 8 || mode == 9) {
        // Turns the cursor's place and spacing into sample counts, using the interval in the
        // line's own unit and not in seconds. With an interval of 0.5, position 10.2 and spacing
        // 50, play starts at sample 20 and covers 100 samples, or 70 if the record holds only 90.
        const double from = std::trunc(timeCursor.GetPosition() / interval);
        const double span = std::trunc(timeCursor.GetSpacing() / interval);
        // An interval that starts before the record or holds no two samples plays it all.
        if (from >= 0.0 && from < double(count) && span > 1.0) {
            first = int(from);
            n = int(std::min(span, double(count - first)));
            // The cut at the record's end can leave a single sample: with 100 samples and a start
            // at 99, n is 1. The whole record is played then.
            if (n <= 1) {
                first = 0;
                n = count;
            }
        }
    }
    // The fraction is cut off, so more than one second per sample gives a rate of 0 and nothing is
    // played.
    const int rate = int(1.0 / seconds);
    if (rate <= 0)
        return;
    // The samples belong to the local vector and are freed on return, so the pointer given to the
    // player is valid only during this call.
    if (Player())
        Player()(samples.data() + first, n, rate, loop != 0);
    else
        GetSoundMgr().Play(samples.data() + first, n, rate, loop != 0);
}

// ======== Context menu ========

void GraphWnd_Time::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    WaitUntilIdle();
    // The painter, item and point are kept because the menu's commands arrive later through
    // OnCommand. MenuLabel finds the item again from this place instead of holding a label
    // pointer, which a rebuild would leave dangling.
    menuItem.Set(painter, movable);
    menuPoint = point;
    activePainter = painter;
    ShowContextMenu();
}

void GraphWnd_Time::ShowContextMenu() {
    // Each of these two may show a menu of its own and end the matter: one for a window without
    // data, one for a clicked label. MenuLabel is null when the click hit no label.
    if (TrackMenuWithoutData() || TrackLabelMenu(MenuLabel()))
        return;
    // The submenus are locals handed over by address, so each has to stay in scope until
    // TrackMenuEnd has run. Moving one into an inner block would break that.
    CPopupMenu menu(this);
    CSubMenu position(this);
    const GraphView* params = GetViewParams();
    const int view = GetView();
    // Multiply overwrites stored samples; its entry appears only with the key held down or the
    // user setting switched on.
    if (IsOem3KeyDown() || g_UserGlobalSettings.DispHidnFnc) {
        menu.AppendItem(QStringLiteral("Multiply"), ID_MULTIPLY);
        menu.AppendSeparator();
    }
    CSubMenu types(this);
    AppendViewTypeMenu(menu, types);
    CSubMenu cursors(this);
    AppendCursorMenu(menu, cursors, timeCursor.GetMode());
    if (view == 2)
        menu.AppendItem(g_strCommon.LocatePeak, ID_LOCATE_PEAK, spectrumCursor.GetMode() != 0, 1, 0);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.YAxisUnit, ID_DISPLAY_UNIT);

    CSubMenu order(this);
    CSubMenu sort(this);
    AppendRecordOrderMenus(menu, order, sort);
    menu.AppendSeparator();
    CSubMenu scaleY(this);
    AppendScaleMenus(menu, scaleY);
    CSubMenu offset(this);
    // Without view parameters the mode is 0, and neither of the two entries is checked.
    const int offsetMode = params ? params->ViewOffset : 0;
    offset.AppendItem(g_strCommon.DisplayOffset_ON, ID_OFFSET_ON, 1, 1, offsetMode == 2);
    offset.AppendItem(g_strCommon.DisplayOffset_OFF, ID_OFFSET_OFF, 1, 1, offsetMode == 1);
    menu.AppendItem(g_strCommon.DisplayWithOffset, 0, 1, 0, 0, &offset);
    CSubMenu correlation(this);
    // The menu offers only off (0) and Pearson (5). Modes 1 to 3 leave both entries unchecked,
    // although OnCommand accepts their commands as well.
    const int cor = params ? params->Cor : 0;
    correlation.AppendItem(g_strCommon.Off, ID_CORRELATION_OFF, 1, 1, cor == 0);
    correlation.AppendItem(g_strCommon.On, ID_CORRELATION_PEARSON, 1, 1, cor == 5);
    menu.AppendItem(g_strCommon.Display_Autocorrelation, 0, 1, 0, 0, &correlation);
    menu.AppendSeparator();

    CSubMenu labels(this);
    if (CanUseRecordCommands()) {
        // With a cursor on, the new label goes to the cursor; otherwise it goes to the clicked
        // point.
        labels.AppendItem(g_strLabel.AddLabel, HasCursor() ? ID_LABEL_ADD_AT_CURSOR : ID_LABEL_ADD);
        labels.AppendItem(g_strLabel.DeleteAllLbl, ID_LABEL_DELETE_ALL);
        labels.AppendSeparator();
        labels.AppendItem(g_strLabel.DisplayUser, ID_LABEL_TOGGLE_DISPLAY, 1, 1, GetShowMarks());
        labels.AppendItem(g_strLabel.DisplayMachine, ID_MACHINE_LABELS, CanShowMachineLabels(), 1,
                          params && params->DisplayLabel == kMachineLabels);
        menu.AppendItem(g_strCommon.Labels, 0, 1, 0, 0, &labels);
    }
    CSubMenu grid(this);
    AppendGridMenu(menu, grid);
    menu.AppendSeparator();
    menu.AppendItem(g_strCommon.PlaySound, ID_PLAY_SOUND);
    menu.AppendSeparator();

    CSubMenu output(this);
    AppendOutputItems(output);
    menu.AppendItem(g_strCommon.ExportPrint, 0, 1, 0, 0, &output);
    TrackMenuEnd(menu, position);
}

// ======== User labels ========

bool GraphWnd_Time::GetShowMarks() const {
    return buffer && buffer->GetDisplayUserLabel() != 0;
}

void GraphWnd_Time::SetShowMarks(bool show) {
    IProviderTimeLine* line = buffer ? GetActiveTimeLine() : nullptr;
    if (!line)
        return;
    FinishPendingUpdate();
    // Read before the setting changes, because the labels are rebuilt only on the step from hidden
    // to shown.
    const bool wasShown = GetShowMarks();
    buffer->SetDisplayUserLabel(show ? 1 : 0);
    if (!wasShown && show)
        line->RebuildLabels();
    TryRequestUpdate(2);
}

void GraphWnd_Time::OnPainterDoubleClick(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    if (!buffer || !CanUseRecordCommands() || !GetPainterTimeLine(painter))
        return;
    // Held by its place: the box and the reload below rebuild the labels.
    WaitUntilIdle();
    menuItem.Set(painter, movable);
    // A new or edited label would be invisible while user labels are hidden, so the user agrees to
    // show them first. Cancel leaves everything as it was.
    if (!GetShowMarks()) {
        if (ShowMessageBox(g_strLabel.Msg_UsrLblNoDisp_DispAndAdd, g_strLabel.AddLabel, kAskOkCancel) != IDOK)
            return;
        buffer->SetDisplayUserLabel(1);
        TryRequestUpdate(2);
    }
    // The update requested above must be through before the label is looked up, as it may replace
    // the label objects.
    FinishPendingUpdate();
    CMovableLabel* label = MenuLabel();
    // Only a user label is edited. A double click on empty space or on a label of another type
    // adds a new one at that point.
    if (label && label->m_LabelType == CMovableLabel::kUserLabel) {
        EditLabel(painter);
    } else {
        AddLabelAtPoint(painter, point);
    }
}

// Only x is taken from the click. The height comes from the line's value at x, so the label sits
// on the curve even if the click was above or below it.
bool GraphWnd_Time::AddLabelAtPoint(IGraph* painter, POINT point) {
    IProviderTimeLine* line = GetPainterTimeLine(painter);
    double x = 0.0;
    double y = 0.0;
    if (!line || !painter->PixelToValue(&point, &x, &y))
        return false;
    return AddUserLabel(painter, line, x, line->GetValueAt(x));
}

// Works in views 1, 2, 3 and 7 and needs a cursor. The label goes at the time cursor's position,
// on the last used painter or, without one, on the active painter.
void GraphWnd_Time::AddCursorMarks() {
    const int view = GetView();
    if (!buffer || !HasCursor() || (view != 1 && view != 2 && view != 3 && view != 7))
        return;
    IGraph* painter = activePainter ? activePainter : GetActivePainter();
    IProviderTimeLine* line = GetPainterTimeLine(painter);
    if (!line)
        return;
    AddCursorLabel(painter, line, timeCursor.GetPosition());
}

CMovableLabel* GraphWnd_Time::MenuLabel() {
    // The overlays are rebuilt by the worker: they are looked up once it is idle.
    WaitUntilIdle();
    return AsLabel(menuItem.Get());
}

bool GraphWnd_Time::EditLabel(IGraph* painter) {
    CMovableLabel* label = MenuLabel();
    if (!GetPainterTimeLine(painter) || !label)
        return false;
    CLabelAddOrEditDlg dialog(label, this);
    if (dialog.DoModal() != IDOK)
        return false;
    // The dialog let updates run: the label and its line are looked up again, between updates.
    FinishPendingUpdate();
    IProviderTimeLine* line = GetPainterTimeLine(painter);
    label = MenuLabel();
    if (!line || !label)
        return false;
    // A link value of 0 shows the label as a box only; other values show all of it.
    label->SetText(dialog.GetText(),
                   dialog.GetLink() == 0 ? CMovableLabel::kShowBox : CMovableLabel::kShowAll);
    label->SetHitState(0);
    if (line->SaveLabels())
        TryRequestUpdate(5);
    return true;
}

bool GraphWnd_Time::SaveLabelAsUser() {
    // The helper gets a callback for finishing a pending update, so it can do so itself at the
    // point where it needs the labels to be stable.
    if (!AddUserCopyOfLabel(MenuLabel(), GetPainterTimeLine(activePainter),
                            [this] { FinishPendingUpdate(); }))
        return false;
    TryRequestUpdate(5);
    return true;
}

bool GraphWnd_Time::DeleteLabelUnderMenu() {
    // Checked before the question is asked, so the user is not asked about a label that is not
    // there. Both are looked up anew after the box closes.
    if (!MenuLabel() || !GetPainterTimeLine(activePainter))
        return false;
    if (ShowMessageBox(g_strCommon.msgReallyDelete, g_strCommon.Delete, kAskOkCancel) != IDOK)
        return false;
    // The box let updates run: the label is the one now at the clicked place.
    FinishPendingUpdate();
    CMovableLabel* label = MenuLabel();
    IProviderTimeLine* line = GetPainterTimeLine(activePainter);
    if (!label || !line || !line->DeleteLabel(label))
        return false;
    // The stored place is cleared because its label is gone; a later MenuLabel call could
    // otherwise pick another label that has moved into that place.
    menuItem.Reset();
    TryRequestUpdate(5);
    return true;
}

// Asks the user before deleting, whereas DeleteAllMarks deletes at once. The return value is true
// only if labels were really deleted.
bool GraphWnd_Time::DeleteAllUserLabels() {
    IProviderTimeLine* line = GetPainterTimeLine(activePainter ? activePainter : GetActivePainter());
    if (!line)
        return false;
    if (ShowMessageBox(g_strLabel.Msg_ReallyDelUsrLbl, g_strCommon.Delete, kAskOkCancel) != IDOK)
        return false;
    if (!line->DeleteUserLabels())
        return false;
    TryRequestUpdate(5);
    return true;
}

// Tells whether the active line has user labels: null means none. The lock ends on return, so the
// pointer should be taken as a yes or no and not be used to reach the line.
void* GraphWnd_Time::GetMarks() {
    // The ribbon asks while the worker may be changing the providers.
    std::lock_guard<QRecursiveMutex> guard(providerLock);
    IProviderTimeLine* line = GetActiveTimeLine();
    return line && line->HasUserLabels() ? line : nullptr;
}

void GraphWnd_Time::DeleteAllMarks() {
    IProviderTimeLine* line = GetActiveTimeLine();
    if (line && line->DeleteUserLabels())
        TryRequestUpdate(5);
}

// ======== Multiplying a record ========

void GraphWnd_Time::MultiplyRecord() {
    // The cast gives null for no cell and for a cell of another type, and both end the command.
    auto* cell = dynamic_cast<CDataCellTime*>(GetActiveDataCell());
    CRecTime* record = buffer && cell ? buffer->GetActiveRecord() : nullptr;
    if (!record)
        return;
    // The number is copied before the dialog opens. Updates can run while it is open, so the
    // record pointer is not used after it.
    const int32_t id = record->GetId();
    OneParam2Dlg dialog(QStringLiteral("Enter coef."), QStringLiteral("1.5"), this);
    if (dialog.DoModal() != IDOK)
        return;
    // Input that cannot be read as a number counts as 1, which writes the record back with its
    // values unchanged.
    double coefficient = 1.0;
    if (!dialog.GetDouble(coefficient))
        coefficient = 1.0;
    DynRecordHeader header{};
    std::vector<DynSample> samples;
    // The samples are read from the cell and not from the buffer, so the full stored record is
    // scaled and not what the window displays.
    if (!cell->ReadTimeRecord(id, header, samples)) {
        ShowMessageBox(QStringLiteral("ERROR"), g_strCommon.Error, MB_OK | MB_ICONERROR);
        return;
    }
    for (DynSample& sample : samples) {
        // The product is formed in double and rounded to float once. A sample of 2.0 with the
        // coefficient 1.5 becomes 3.0.
        const float value = sample.value;
        sample.value = float(double(value) * coefficient);
    }
    // Starts as the id that was read, so the scaled samples are written to the same record. No
    // copy of the old values is kept here.
    int32_t written = id;
    if (!cell->WriteTimeRecord(written, header, samples.data()))
        return;
    ReloadData(true, true);
    WaitUntilIdle();
    // The rewritten record becomes the active one again.
    SetCursorValue(GetRecordTimeMs(header));
}

// ======== Machine labels ========

bool GraphWnd_Time::CanShowMachineLabels() const {
    // HasData comes first because the buffer is used right after it. Machine labels also need a
    // valid speed on the record and a machine belonging to the cell.
    CRecTime* record = HasData() ? buffer->GetActiveRecord() : nullptr;
    CDataCell* cell = GetActiveDataCell();
    return record && cell && IsValidNonNegative(record->GetSpeed()) && cell->GetMachine();
}

bool GraphWnd_Time::CanShowLabelKind(int kind) const {
    if (kind != kMachineLabels || !buffer)
        return false;
    // GetActiveTimeLine is not const, although it serves only for reading here.
    auto* self = const_cast<GraphWnd_Time*>(this);
    IProviderTimeLine* line = self->GetActiveTimeLine();
    return line && IsValidNonNegative(line->GetSpeedInUnit(k220::UnitHz));
}

// Returns whether the label window is open afterwards. Closing it also switches the cursor off and
// sets the label mode back to 0.
bool GraphWnd_Time::ToggleMachineLabels() {
    if (machineLabelDlg) {
        CloseMachineLabels();
        ApplyCursorMode(0);
        if (buffer)
            buffer->SetDisplayLabelMode(0);
        return false;
    }
    OpenMachineLabels();
    if (buffer)
        buffer->SetDisplayLabelMode(kMachineLabels);
    // Opening can end early without parameters or a database, so the pointer is tested instead of
    // assuming success.
    return machineLabelDlg != nullptr;
}

void GraphWnd_Time::OpenMachineLabels() {
    if (machineLabelDlg || !params || !db)
        return;
    // Remembered because showing the new window can take the keyboard focus, which is given back
    // at the end.
    QWidget* focus = QApplication::focusWidget();
    machineLabelDlg = new CMachLblDlg_Time(this);
    machineLabelDlg->CreateModeless(this);
    std::vector<CDataCell*> cells;
    {
        // The lock covers only the walk through the cell list. The rows are built after it is
        // released, from the pointers gathered here.
        std::lock_guard<QRecursiveMutex> cellsLock(params->Cells.GetLock());
        for (int i = 0; i < params->Cells.GetCount(); ++i) {
            SDSDCRec* rec = params->Cells[i];
            CDataCell* cell = rec ? db->FindCell(rec->DataCellId) : nullptr;
            // The cast drops both cells that were not found and cells that are not of a time type.
            if (dynamic_cast<CDataCellTimeType*>(cell))
                cells.push_back(cell);
        }
    }
    machineLabelDlg->BuildRows(cells, GetMachineLabelSettings());
    OnCursorRecordKey(0);
    machineLabelDlg->show();
    if (focus)
        focus->setFocus();
}

void GraphWnd_Time::CloseMachineLabels() {
    delete machineLabelDlg;
    // Must become null, because OpenMachineLabels and ToggleMachineLabels take a non-null pointer
    // as an open window.
    machineLabelDlg = nullptr;
}

void GraphWnd_Time::UpdateMachineLabels() {
    OnCursorRecordKey(0);
    TryRequestUpdate(5);
}

QWidget* GraphWnd_Time::GetMachineLabelWindow() {
    return this;
}

platform::ui::HWnd GraphWnd_Time::GetMachineLabelHandle() {
    return GetSafeHwnd();
}

// Returned by reference, so changes made through it land in this window's member and outlast the
// label window.
Json::Value& GraphWnd_Time::GetMachineLabelSettings() {
    return machineLabelSettings;
}
