#pragma once

#include "database/DbRecords.h"

#include <cstdint>

// Sorts index entries by their record time at millisecond resolution, ascending; entries of one
// millisecond stay in the order given. Nothing happens for a null array.
void SortRecordIndexHeaders(DynRecordIndexEntry* entries, uint64_t count);
