// The span of the readings of cells: the per-cell reads every back-end offers.
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/ReadingTimeBounds.h"
#include "model/cells/DataCell.h"

#include <algorithm>
#include <memory>

// The order of the tests decides: a cell that answers yes to both IsDynamic and IsRecord counts as
// Dynamic, and Static is what remains when none of the three holds.
ReadingKind ReadingKindOf(const CDataCell& cell) {
    if (cell.IsDynamic())
        return ReadingKind::Dynamic;
    if (cell.IsRecord())
        return ReadingKind::Record;
    if (cell.IsBinType())
        return ReadingKind::Binary;
    return ReadingKind::Static;
}

void ReadingTimeBounds::Add(ReadingKind kind, double first, double lastMs) {
    // Static and dynamic ranges come from range queries, where 0 to 0 stands for no readings;
    // taking it in would pull the start down to 0. Record and binary times come from items that
    // exist, so they are taken as they are.
    const bool aggregated = kind == ReadingKind::Static || kind == ReadingKind::Dynamic;
    if (aggregated && first == 0 && lastMs == 0)
        return;
    // Statics have a start of their own, while the end is shared: static 100..500 and then a
    // record 50..700 lower firstStatic to 100 and firstOther to 50, and raise last to 700.
    double& start = kind == ReadingKind::Static ? firstStatic : firstOther;
    start = std::min(start, first);
    last = std::max(last, lastMs);
}

// A cell that cannot be read turns the answer to false, but the loop goes on, so the bounds still
// cover the others. They are only widened here, never reset.
bool I_Db::ReadReadingTimeBounds(const std::vector<CDataCell*>& cells, bool, ReadingTimeBounds& bounds) {
    CDbReadScope scope(this);
    bool ok = true;
    for (CDataCell* cell : cells) {
        if (!cell || !cell->HasData())
            continue;
        const ReadingKind kind = ReadingKindOf(*cell);
        double first = 0, last = 0;
        switch (kind) {
        case ReadingKind::Dynamic:
            if (GetDynTimeRange(cell, first, last))
                bounds.Add(kind, first, last);
            else
                ok = false;
            break;
        case ReadingKind::Record: {
            // The first and last entries are used as the span, which relies on the list being in
            // time order. An empty list adds nothing and is no failure.
            std::vector<RecordingRec> list;
            if (!GetRecordList(cell, list))
                ok = false;
            else if (!list.empty())
                bounds.Add(kind, SqlTimestampToMs(list.front().Time), SqlTimestampToMs(list.back().Time));
            break;
        }
        case ReadingKind::Binary: {
            CellBinaryRec* raw = nullptr;
            int count = 0;
            const bool read = ReadCellBinaryItems(cell->GetId(), raw, count);
            // Takes ownership before the result is looked at, so that the array is freed after a
            // failed read too.
            const std::unique_ptr<CellBinaryRec[]> items(raw);
            if (!read)
                ok = false;
            else if (items && count > 0)
                bounds.Add(kind, SqlTimestampToMs(items[0].DateTime),
                           SqlTimestampToMs(items[size_t(count) - 1].DateTime));
            break;
        }
        case ReadingKind::Static:
            if (GetStatTimeRange(cell, first, last))
                bounds.Add(kind, first, last);
            else
                ok = false;
            break;
        }
    }
    return ok;
}
