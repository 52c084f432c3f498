// The record stepping of the time buffer: the window's keys move the active record along the
// active vector, or along the waterfall's thinned list, and the other vectors follow it.
#include "graphs/data/BufferTime.h"

#include <algorithm>

bool CBuffer_Time::IsRecordListThinned() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return m_Decimated != 0;
}

bool CBuffer_Time::StepRecords(int n) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The thinned list has no pages: its entries are far apart.
    if (IsRecordListThinned())
        return true;
    return MoveActiveRecord(n);
}

bool CBuffer_Time::MoveActiveRecord(int n) {
    return StepRecord(n);
}

bool CBuffer_Time::SelectInThinnedList(int step) {
    CRecTime* active = GetActiveRecord();
    auto it = std::find(m_Shown.begin(), m_Shown.end(), active);
    // A record the list does not hold has no neighbour there; nothing to do.
    if (!active || it == m_Shown.end())
        return true;
    const auto place = it - m_Shown.begin() + step;
    if (place < 0 || place >= std::ssize(m_Shown) || m_Vectors.empty())
        return false;
    return m_Vectors.front()->SetActiveRecord(m_Shown[size_t(place)]);
}

bool CBuffer_Time::SelectNextRecord() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return IsRecordListThinned() ? SelectInThinnedList(+1) : MoveActiveRecord(+1);
}

bool CBuffer_Time::SelectPreviousRecord() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    return IsRecordListThinned() ? SelectInThinnedList(-1) : MoveActiveRecord(-1);
}

bool CBuffer_Time::SelectRecordNearestTime(double time) {
    return SelectNearestTime(time);
}

bool CBuffer_Time::AlignOtherVectors() {
    const GraphView* view = GetGraphView();
    // The sort key of the waterfall's depth axis; anything but order or speed is time.
    const int kind = view && (view->WaterfallAxeZ == 2 || view->WaterfallAxeZ == 3) ? view->WaterfallAxeZ : 1;
    return AlignLinesByKey([kind](const DynRecordIndexEntry& header, int64_t sequence) {
        return RecordOrderKey(kind, header, sequence);
    });
}
