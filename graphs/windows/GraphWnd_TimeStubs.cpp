// Temporary bodies of the time window's menu, commands and navigation until their own files
// come; the view and cursor commands and the cursor keys already work.
#include "graphs/windows/GraphWnd_Time.h"

#include "graphs/data/BufferTime.h"
#include "platform/ui/VirtualKeys.h"

// Tries the view commands, then the cursor commands, and hands only an unmatched id to the base
// class. The view list comes from GetViewTypeItems, so a view added there is handled here without
// a change.
bool GraphWnd_Time::OnCommand(int id, int code) {
    std::vector<GraphViewTypeItem> views;
    GetViewTypeItems(views);
    for (const GraphViewTypeItem& item : views)
        if (uint32_t(id) == item.command) {
            SetDisplayMode(item.view);
            return true;
        }
    // Pairs each cursor command with the mode number used by GetCursorModes; the numbers do not
    // follow the order of the commands.
    static constexpr std::pair<uint32_t, int> kModes[] = {{ID_CURSOR_NONE, 0},     {ID_CURSOR_SINGLE, 1},
                                                          {ID_CURSOR_PERIODIC, 7}, {ID_CURSOR_DELTA_RMS, 4},
                                                          {ID_CURSOR_DELTA_0P, 8}, {ID_CURSOR_DELTA_PP, 9}};
    for (const auto& [command, mode] : kModes)
        if (uint32_t(id) == command) {
            // SetCursorMode toggles, so choosing the command of the active mode turns the cursor
            // off.
            SetCursorMode(mode);
            return true;
        }
    return IGraphWnd::OnCommand(id, code);
}

int GraphWnd_Time::OnCopyToClipboard() {
    return 0;
}

// Remembers what was under the mouse. SetCursorMode takes its line from activePainter when one is
// set. All three are plain notes, and the window owns neither the painter nor the movable.
void GraphWnd_Time::OnPainterContextMenu(uint32_t, POINT point, IGraph* painter, IMovable* movable) {
    menuItem = movable;
    menuPoint = point;
    activePainter = painter;
}

void GraphWnd_Time::OnPainterDoubleClick(uint32_t, POINT, IGraph*, IMovable*) {}

// The painter counts as active only while the key is handled. Clearing it at the end makes later
// commands ask GetActivePainter() again instead of using a stale pointer.
void GraphWnd_Time::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    activePainter = painter ? painter : GetActivePainter();
    if (key == platform::ui::VK_LEFT || key == platform::ui::VK_RIGHT)
        StepCursorByKey(key, activePainter);
    activePainter = nullptr;
}

int GraphWnd_Time::AlignTime() {
    return 0;
}

void GraphWnd_Time::SetCursorValue(double) {}

// Without an active record the output is 0.0 and the answer false, so only the return value tells
// a missing record from one at time 0. The output pointer may be null.
bool GraphWnd_Time::GetCursorValue(double* out) const {
    CRecTime* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (out)
        *out = record ? record->GetTime() : 0.0;
    return record != nullptr;
}

bool GraphWnd_Time::GetCursorRecordInfo(int*, double*, double*) {
    return false;
}

// These have empty bodies: a call returns normally and changes nothing.
void GraphWnd_Time::ShowZoomDialog() {}
void GraphWnd_Time::AutoScale() {}
void GraphWnd_Time::SetShowMarks(bool) {}

bool GraphWnd_Time::GetShowMarks() const {
    return false;
}

void GraphWnd_Time::ChangeDisplayUnit() {}

// The display unit is simply the unit of the record's values, in line with ChangeDisplayUnit,
// which changes nothing.
k220::PhysicalUnit GraphWnd_Time::GetDisplayUnit() const {
    return GetRecordValueUnit();
}

void GraphWnd_Time::AddCursorMarks() {}
void GraphWnd_Time::SelectData() {}

void* GraphWnd_Time::GetMarks() {
    return nullptr;
}

void GraphWnd_Time::DeleteAllMarks() {}
void GraphWnd_Time::PlaySignal(int, double) {}
void GraphWnd_Time::LocatePeak() {}
void GraphWnd_Time::ToggleAutocorrelation() {}

bool GraphWnd_Time::IsPearsonAutocorrelation() const {
    return false;
}

// The false answers of the Can... queries fit the empty actions here: LocatePeak does nothing, and
// this query says so.
bool GraphWnd_Time::CanLocatePeak() const {
    return false;
}

bool GraphWnd_Time::ToggleMachineLabels() {
    return false;
}

bool GraphWnd_Time::CanShowLabelKind(int) const {
    return false;
}

bool GraphWnd_Time::CanShowMachineLabels() const {
    return false;
}

void GraphWnd_Time::ShowContextMenu() {}
void GraphWnd_Time::SetOrderDirection(int) {}
void GraphWnd_Time::SetSortKey(int) {}
void GraphWnd_Time::SetOffsetMode(int) {}
void GraphWnd_Time::SetAutocorrelation(int) {}

bool GraphWnd_Time::AddLabelAtPoint(IGraph*, POINT) {
    return false;
}

bool GraphWnd_Time::EditLabel(IGraph*, CMovableLabel*) {
    return false;
}

bool GraphWnd_Time::DeleteLabelUnderMenu() {
    return false;
}

bool GraphWnd_Time::DeleteAllUserLabels() {
    return false;
}

void GraphWnd_Time::MultiplyRecord() {}
void GraphWnd_Time::OpenMachineLabels() {}
void GraphWnd_Time::CloseMachineLabels() {}

// Returns an empty text whatever the arguments are.
QString GraphWnd_Time::LabelText(IProviderTimeLine*, double, double) {
    return QString();
}

void GraphWnd_Time::StepRecordsByKey(uint32_t) {}
void GraphWnd_Time::StepCellsByKey(uint32_t) {}

int GraphWnd_Time::GetPageSize() {
    return 1;
}

void GraphWnd_Time::UpdateMachineLabels() {}

// The window itself stands in as the label window, so callers get a valid widget and, below, a
// handle that belongs to the same window.
QWidget* GraphWnd_Time::GetMachineLabelWindow() {
    return this;
}

platform::ui::HWnd GraphWnd_Time::GetMachineLabelHandle() {
    return GetSafeHwnd();
}

// The static value is created at the first call and lives until the program ends, so the reference
// stays valid. It is one object for all time windows: a setting changed through one is seen by the
// others.
Json::Value& GraphWnd_Time::GetMachineLabelSettings() {
    static Json::Value settings;
    return settings;
}
