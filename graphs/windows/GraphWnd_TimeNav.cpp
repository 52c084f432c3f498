// The time window's keys: focus moves, copying, and stepping through the records and cells;
// following the record cursor of the other windows and announcing its own.
#include "core/gui/KeyState.h"
#include "graphs/base/GraphTabPage.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/DynRec.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "platform/ui/VirtualKeys.h"

using namespace platform::ui;

void GraphWnd_Time::OnPainterKeyDown(uint32_t key, uint32_t, uint32_t, IGraph* painter) {
    activePainter = painter ? painter : GetActivePainter();
    switch (key) {
    case VK_TAB:
        FocusNextWindow();
        break;
    case VK_SPACE:
        FocusDatabaseTree();
        break;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_UP:
    case VK_DOWN:
        if (IsShiftKeyDown())
            StepCellsByKey(key);
        else
            StepRecordsByKey(key);
        break;
    case VK_LEFT:
    case VK_RIGHT:
        StepCursorByKey(key, activePainter);
        break;
    case 'C':
        if (IsCtrlKeyDown())
            OnCopyToClipboard();
        break;
    default:
        break;
    }
    activePainter = nullptr;
}

int GraphWnd_Time::GetPageSize() {
    return GetStackedGraphWidth();
}

void GraphWnd_Time::StepRecordsByKey(uint32_t key) {
    if (!buffer)
        return;
    FinishPendingUpdate();
    const int view = GetView();
    // The waterfall's depth runs the other way, and its pages are single records.
    const bool waterfall = view == 4;
    switch (key) {
    case VK_UP:
        waterfall ? buffer->SelectNextRecord() : buffer->SelectPreviousRecord();
        break;
    case VK_DOWN:
        waterfall ? buffer->SelectPreviousRecord() : buffer->SelectNextRecord();
        break;
    case VK_PRIOR:
        waterfall ? buffer->SelectNextRecord() : buffer->StepRecords(-GetPageSize());
        break;
    case VK_NEXT:
        waterfall ? buffer->SelectPreviousRecord() : buffer->StepRecords(GetPageSize());
        break;
    default:
        return;
    }
    NotifyCursorChanged();
    RefreshCaption();
    cursorBarRebuild = 1;
    if (view == 5) {
        ResetAllScales();
        TryRequestUpdate(2);
    } else if (view == 4 && buffer->GetVectorCount() <= 1) {
        TryRequestUpdate(5);
    } else {
        if (!IsFixedScaleType())
            ResetValueScales();
        TryRequestUpdate(2);
    }
    if (machineLabelDlg)
        OnCursorRecordKey(key);
}

void GraphWnd_Time::StepCellsByKey(uint32_t key) {
    if (!buffer || buffer->GetVectorCount() <= 1)
        return;
    const int view = GetView();
    int step = 0;
    switch (key) {
    case VK_UP:
        step = view == 4 ? 1 : -1;
        break;
    case VK_DOWN:
        step = view == 4 ? -1 : 1;
        break;
    case VK_PRIOR:
        step = -GetPageSize();
        break;
    case VK_NEXT:
        step = GetPageSize();
        break;
    default:
        return;
    }
    buffer->MoveActiveCell(step);
    NotifyOwnerTab();
    RefreshCaption();
    if (view == 7) {
        TryRequestUpdate(2);
    } else if (view == 4) {
        cursorBarRebuild = 1;
        TryRequestUpdate(5);
    } else {
        if (!IsFixedScaleType())
            ResetValueScales();
        cursorBarRebuild = 1;
        TryRequestUpdate(2);
    }
    if (machineLabelDlg)
        OnCursorRecordKey(key);
}

// ======== The record cursor shared with the other windows ========

int GraphWnd_Time::AlignTime() {
    double time = 0.0;
    IGraphTabPage* page = GetParentTab();
    if (!page || !GetCursorValue(&time))
        return 0;
    page->SetCursorValueInOthers(this, time);
    return 1;
}

void GraphWnd_Time::SetCursorValue(double time) {
    FinishPendingUpdate();
    if (!buffer)
        return;
    buffer->SelectRecordNearestTime(time);
    RefreshCaption();
    if (cursorBar->Exists())
        cursorBar->RemoveAllItems();
    if (GetView() == 4) {
        TryRequestUpdate(5);
        return;
    }
    if (!IsFixedScaleType())
        ResetValueScales();
    TryRequestUpdate(2);
}

bool GraphWnd_Time::GetCursorValue(double* out) const {
    CRecTime* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (out)
        *out = record ? record->GetTime() : 0.0;
    return record != nullptr;
}

bool GraphWnd_Time::GetCursorRecordInfo(int* recordId, double* speed, double* time) {
    CRecTime* record = buffer ? buffer->GetActiveRecord() : nullptr;
    if (!record)
        return false;
    if (recordId)
        *recordId = record->GetId();
    if (speed)
        *speed = record->GetSpeed();
    if (time)
        *time = record->GetTime();
    return true;
}
