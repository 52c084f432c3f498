#pragma once

// The catalogue list read that the statement files of the SQLite back-end share.
#include "core/FormatString.h"
#include "database/sqlite/DB_SQLite.h"

#include <iterator>
#include <new>

// Count, then read up to that many records into the list's end; both queries take the "?"
// parameters of params, so a read per item keeps one prepared statement for all items.
template <typename Rec>
bool ReadRecordListWithParams(CSqliteDb& db, const QString& countSql, const QString& selectSql,
                              const SqlBindingList& params,
                              const std::function<SqlBindingList(Rec&)>& bindFirst, std::vector<Rec>& list,
                              int32_t* pCounted = nullptr,
                              const std::function<void(int32_t)>& onAllocFailure = nullptr) {
    int32_t count = 0;
    if (!db.QueryRowWithParams(countSql, params, {{&count, 4, COLTYPE_INT}}))
        return false;
    if (pCounted)
        *pCounted = count;
    if (count < 1)
        return true;
    std::vector<Rec> rows;
    try {
        rows.resize(size_t(count));
    } catch (const std::bad_alloc&) {
        if (onAllocFailure)
            onAllocFailure(count);
        return false;
    }
    uint64_t read = uint64_t(count);
    if (!db.QueryRowsWithParams(selectSql, params, &read, int(sizeof(Rec)), bindFirst(rows.front())))
        return false;
    list.insert(list.end(), std::make_move_iterator(rows.begin()),
                std::make_move_iterator(rows.begin() + int64_t(read)));
    return true;
}

template <typename Rec>
bool DB_SQLite::ReadRecordList(const QString& countSql, const QString& selectSql,
                               const std::function<SqlBindingList(Rec&)>& bindFirst, std::vector<Rec>& list,
                               int32_t* pCounted, const std::function<void(int32_t)>& onAllocFailure) {
    return ReadRecordListWithParams<Rec>(*this, countSql, selectSql, SqlBindingList(), bindFirst, list,
                                         pCounted, onAllocFailure);
}
