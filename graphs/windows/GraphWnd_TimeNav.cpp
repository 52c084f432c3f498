// The time window's keys: stepping through the records and cells; following the record cursor
// of the other windows.
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/BufferTime.h"
#include "graphs/data/DynRec.h"
#include "graphs/windows/GraphWnd_Time.h"
#include "platform/ui/VirtualKeys.h"

using namespace platform::ui;

// The page of both the record steps and the cell steps is as many entries as the stacked graph is
// wide.
int GraphWnd_Time::GetPageSize() {
    return GetStackedGraphWidth();
}

// Selects another record in the buffer, then tells the other windows, and only then redraws.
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
        // Any other key leaves before the notification and the redraw.
        return;
    }
    NotifyCursorChanged();
    RefreshCaption();
    // The bar's items belong to the old record, so they are marked to be built again.
    cursorBarRebuild = 1;
    if (view == 5) {
        ResetAllScales();
        TryRequestUpdate(2);
    } else if (view == 4 && buffer->GetVectorCount() <= 1) {
        TryRequestUpdate(5);
    } else {
        // A fixed scale type keeps its value range from record to record; other types fit it anew.
        if (!IsFixedScaleType())
            ResetValueScales();
        TryRequestUpdate(2);
    }
    // Last, since the new record's speed decides the label frequencies.
    if (machineLabelDlg)
        OnCursorRecordKey(key);
}

void GraphWnd_Time::StepCellsByKey(uint32_t key) {
    if (!buffer || buffer->GetVectorCount() <= 1)
        return;
    const int view = GetView();
    int step = 0;
    // The helper fills the step and answers false for keys that move no cell.
    if (!CellStepForKey(key, view == 4, GetPageSize(), step))
        return;
    buffer->MoveActiveCell(step);
    NotifyOwnerTab();
    RefreshCaption();
    // View 7 keeps its value scales and its bar items.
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

void GraphWnd_Time::SetCursorValue(double time) {
    // Follows a time sent by another window. It sends no NotifyCursorChanged of its own, so the
    // change is not returned to the sender.
    FinishPendingUpdate();
    if (!buffer)
        return;
    buffer->SelectRecordNearestTime(time);
    RefreshCaption();
    // Removing the items is enough: an empty bar gets new ones.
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
