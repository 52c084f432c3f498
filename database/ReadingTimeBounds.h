#pragma once

// The span of the stored readings of a set of cells, as the export of a time interval
// proposes it. Each cell counts the table of its kind only.
#include <cfloat>
#include <cstdint>

class CDataCell;

enum class ReadingKind { Static, Dynamic, Record, Binary };

// The table a cell's readings lie in: spectra and waves, recordings, binary items, else static
// value blocks.
ReadingKind ReadingKindOf(const CDataCell& cell);

// Program milliseconds. Static blocks' starts are kept apart: a static value counts after an
// interval's start only.
struct ReadingTimeBounds {
    double firstStatic = DBL_MAX;
    double firstOther = DBL_MAX;
    double last = -DBL_MAX;

    // One cell's first and last reading. A static or dynamic cell answering both as the program
    // time's origin has no rows (the aggregates of no rows read as that origin).
    void Add(ReadingKind kind, double first, double lastMs);
};
