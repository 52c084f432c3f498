// The record navigation of the order-analysis buffer: the window's keys and the linked
// windows' times move the current record of the current cell, and the other cells follow it
// along the record axis.
#include "graphs/data/BufferOrdA.h"

#include <algorithm>

namespace {

// The shown record of the list step places away from the current one; null outside the list.
CRecOrdA* Neighbour(std::vector<CRecOrdA*>& shown, CRecOrdA* current, int step) {
    auto it = std::find(shown.begin(), shown.end(), current);
    if (!current || it == shown.end())
        return nullptr;
    const auto place = (it - shown.begin()) + step;
    return place < 0 || place >= std::ssize(shown) ? nullptr : shown[size_t(place)];
}

} // namespace

bool CBuffer_OrdA::NextRecord() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!IsMultiRecordDisplay())
        return StepRecords(+1);
    CRecOrdA* next = Neighbour(m_Shown, GetActiveRecord(), +1);
    return next && next->GetVector() && next->GetVector()->SetActiveRecord(next);
}

bool CBuffer_OrdA::PreviousRecord() {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    if (!IsMultiRecordDisplay())
        return StepRecords(-1);
    CRecOrdA* previous = Neighbour(m_Shown, GetActiveRecord(), -1);
    return previous && previous->GetVector() && previous->GetVector()->SetActiveRecord(previous);
}

bool CBuffer_OrdA::StepRecords(int n) {
    std::lock_guard<std::recursive_mutex> lock(m_Lock);
    // The thinned waterfall has no pages: its records lie far apart.
    if (IsMultiRecordDisplay())
        return true;
    if (!StepRecord(n))
        return false;
    AlignOtherSources();
    return true;
}

bool CBuffer_OrdA::AlignOtherSources() {
    const int kind = GetRecordOrderKind();
    return AlignLinesByKey([kind](const DynRecordIndexEntry& header, int64_t sequence) {
        return RecordOrderKey(kind, header, sequence);
    });
}
