/*
 * Orders record index entries in place by the millisecond of their header time, using a stable
 * sort so that ties keep their order.
 */
#include "model/cells/RecordIndexSort.h"

#include "core/ProgramTime.h"

#include <algorithm>

void SortRecordIndexHeaders(DynRecordIndexEntry* entries, uint64_t count) {
    if (!entries || count < 2)
        return;
    std::stable_sort(entries, entries + count,
                     [](const DynRecordIndexEntry& a, const DynRecordIndexEntry& b) {
                         // At 10,000 ticks per millisecond, times 10,000 and 19,999 both give 1
                         // and count as equal.
                         return a.Header.Time / kFileTimeTicksPerMs < b.Header.Time / kFileTimeTicksPerMs;
                     });
}
