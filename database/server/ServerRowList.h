/*
 * Appends a query's rows to a vector: it grows the vector by the count, has the query fill the new
 * records in place, trims to the rows read, and on failure restores the old length.
 */
#pragma once

#include "database/server/DB_MsSql_2008.h"

#include <functional>
#include <new>
#include <vector>

// The rows of a query into a vector of records, after a count of the same rows.
template <typename Rec>
bool ReadList(DB_MsSql_2008& db, const QString& fromWhere, const QString& selectSql,
              const std::function<SqlBindingList(Rec&)>& bind, std::vector<Rec>& list) {
    int32_t count = 0;
    if (!db.CountOf(fromWhere, count))
        return false;
    if (count <= 0)
        return true;
    const size_t start = list.size();
    try {
        list.resize(start + size_t(count));
    } catch (const std::bad_alloc&) {
        list.resize(start);
        return false;
    }
    // The bindings point into the vector's own memory, so it must not be resized until the query
    // returns.
    uint64_t read = uint64_t(count);
    if (db.QueryRecords(selectSql, &read, int(sizeof(Rec)), nullptr, QString(), 0, 0, bind(list[start])) !=
        1) {
        list.resize(start);
        return false;
    }
    list.resize(start + size_t(read));
    return true;
}
