#pragma once

// The header columns of a cell's static blocks as rows of a read, shared by the back-ends.
#include "database/DbRecords.h"
#include "database/sqlite/SqliteDb.h"

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

// The columns "Id, TimeFrom, TimeTo, Size, Count, CRC, Flags" of a query, read into h.
inline SqlBindingList StatHeaderColumns(StatBlockHeader& h) {
    return {{&h.Id, 4, COLTYPE_INT},
            {&h.TimeFrom, sizeof h.TimeFrom, COLTYPE_DATETIME},
            {&h.TimeTo, sizeof h.TimeTo, COLTYPE_DATETIME},
            {&h.Size, 4, COLTYPE_INT},
            {&h.Count, 4, COLTYPE_INT},
            {&h.CRC, 4, COLTYPE_INT},
            {&h.Flags, 4, COLTYPE_INT}};
}

// The read headers as the array the caller frees with delete[]: none for no rows; false
// without memory (count 0).
inline bool StatHeadersToArray(const std::vector<StatBlockHeader>& rows, StatBlockHeader*& headers,
                               int& count) {
    count = int(rows.size());
    if (rows.empty())
        return true;
    std::unique_ptr<StatBlockHeader[]> list(new (std::nothrow) StatBlockHeader[rows.size()]());
    if (!list) {
        count = 0;
        return false;
    }
    std::copy(rows.begin(), rows.end(), list.get());
    headers = list.release();
    return true;
}
