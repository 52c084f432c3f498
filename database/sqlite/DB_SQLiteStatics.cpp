// The static value blocks of the SQLite back-end (a cell's statistic table) and the
// readable-values export table.
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramTime.h"
#include "database/DbHelpers.h"
#include "database/StatHeaderRows.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/MeasValue.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

namespace {

// Beyond this many blocks the headers are looked up cell by cell.
constexpr size_t kKeptRowLimit = 200000;

} // namespace

// The stamp tells whether rows read earlier are still current. data_version changes when another
// connection commits, and the total change count grows with this connection's own writes, so both
// numbers are needed to notice every writer.
bool DB_SQLite::ReadCommittedStamp(int32_t& version, int64_t& changes) {
    std::lock_guard<ReportingMutex> guard(CSqliteDb::m_Lock);
    // Inside a transaction of this connection (one begun to write, as a transfer's, has not
    // written yet at its first lookups) a pass over the table would be undone by its first write.
    // A read scope writes nothing: what it reads stays committed.
    const auto writing = [this] {
        // A closed database counts as writing too, so the code past these tests has a valid
        // handle.
        return !m_pDb || sqlite3_txn_state(m_pDb, "main") == SQLITE_TXN_WRITE || CSqliteDb::IsInTransaction();
    };
    // A read scope sees one state of the file and writes nothing: its stamp is read once.
    const bool scoped = IsInReadScope();
    // The serial ties the remembered stamp to one read scope. A later scope has another serial and
    // reads its own stamp.
    if (scoped && m_ScopeStamp.serial == GetReadScopeSerial()) {
        version = m_ScopeStamp.version;
        changes = m_ScopeStamp.changes;
        return true;
    }
    if (writing() || !QueryRow(QStringLiteral("PRAGMA data_version;"), {{&version, 4, COLTYPE_INT}}))
        return false;
    if (writing())
        return false;
    changes = int64_t(sqlite3_total_changes(m_pDb));
    // Remembered only while the scope still lasts, as the stamp would otherwise be filed under a
    // serial it does not belong to.
    if (scoped && IsInReadScope())
        m_ScopeStamp = {GetReadScopeSerial(), version, changes};
    return true;
}

// Answers from headers kept in memory for all cells of the shared table, filled by one pass over
// it. False means only that the kept rows cannot serve, and ReadStatBlockHeaders then runs its own
// query.
bool DB_SQLite::FindKeptStatHeaders(int32_t cellId, std::vector<StatBlockHeader>& rows) {
    int32_t version = 0;
    int64_t changes = 0;
    if (!ReadCommittedStamp(version, changes))
        return false;
    return FindKeptRows(
        m_pKeptStatHeaders, m_KeptRowsLock, version, changes, cellId, rows, [this](auto& byCell) {
            size_t total = 0;
            StatBlockHeader h;
            // The bindings point into h, so each row is read into this one record and then copied
            // to the list of its cell.
            const SqlBindingList columns = StatHeaderColumns(h);
            // In row order, each cell's blocks then ordered by their end as the lookup orders them.
            const bool ok = QueryEachRowWithParams(
                FormatString("SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags, CellId FROM %s;",
                             GetSharedStatTableName()),
                {}, [&](const SqlRow& row) {
                    // Returning false ends the pass early. With the limit of 200000, exactly that
                    // many rows are still kept, and the next one stops the pass.
                    if (++total > kKeptRowLimit)
                        return false;
                    // Reset for each row, so that nothing of the previous row can remain in a
                    // field.
                    h = StatBlockHeader();
                    row.ReadColumns(columns);
                    // Columns count from 0: the seven header fields are 0 to 6 and CellId is 7. A
                    // change to the SELECT list must keep this index in step.
                    byCell[row.Int(7)].push_back(h);
                    return true;
                });
            // Stopping early does not make the query fail, so the total has to be tested as well.
            // Otherwise a partial pass would be taken for the whole table.
            if (!ok || total > kKeptRowLimit)
                return false;
            // The sort gives the same order by TimeTo as the query for a single cell. Being
            // stable, it leaves blocks with equal ends in the order the pass met them.
            for (auto& [id, list] : byCell)
                std::stable_sort(list.begin(), list.end(),
                                 [](const StatBlockHeader& a, const StatBlockHeader& b) {
                                     return SqlTimestampToMs(a.TimeTo) < SqlTimestampToMs(b.TimeTo);
                                 });
            return true;
        });
}

// Hands over a cell's block headers ordered by their end, without the data. With shared tables the
// rows are picked by CellId; otherwise the cell has a table of its own and no condition is needed.
bool DB_SQLite::ReadStatBlockHeaders(CDataCell* cell, StatBlockHeader*& headers, int& count) {
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    const bool shared = UsesSharedTables();
    // The cell's id is bound, so the text stays the same from cell to cell and is kept prepared.
    // One pass: a count first would read the cell's rows twice.
    int32_t cellId = cell->GetId();
    const SqlBindingList params = shared ? SqlBindingList{{&cellId, 4, COLTYPE_INT}} : SqlBindingList();
    const QString sql =
        shared
            ? FormatString("SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags FROM %s WHERE CellId = ? "
                           "ORDER BY TimeTo ASC;",
                           table)
            : FormatString(
                  "SELECT Id, TimeFrom, TimeTo, Size, Count, CRC, Flags FROM %s ORDER BY TimeTo ASC;", table);
    std::vector<StatBlockHeader> rows;
    StatBlockHeader h;
    const SqlBindingList columns = StatHeaderColumns(h);
    // A callback that returns false merely stops the query, which can still report success. This
    // flag carries the failed allocation out, so a shortened list is not returned as complete.
    bool allocated = true;
    const bool kept = shared && FindKeptStatHeaders(cellId, rows);
    // The query runs only if the kept headers gave no answer, and for tables of single cells it
    // always runs.
    const bool ok = kept || QueryEachRowWithParams(sql, params, [&](const SqlRow& row) {
                        h = StatBlockHeader();
                        row.ReadColumns(columns);
                        try {
                            rows.push_back(h);
                        } catch (const std::bad_alloc&) {
                            allocated = false;
                            return false;
                        }
                        return true;
                    });
    // On failure headers is null, but count is not touched, so it must not be read then.
    if (!ok || !allocated) {
        headers = nullptr;
        return false;
    }
    return StatHeadersToArray(rows, headers, count);
}

// Looks the block up by hdr.Id and refills the other header fields from the row, so an outdated
// header comes back current. The cell only selects the table. On success the caller owns data and
// frees it with delete[].
bool DB_SQLite::ReadStatBlock(CDataCell* cell, StatBlockHeader& hdr, uint8_t*& data) {
    data = nullptr;
    if (!cell) {
        hdr.Size = 0;
        return false;
    }
    std::unique_ptr<uint8_t[]> buffer;
    bool found = false;
    int32_t id = hdr.Id;
    const QString sql =
        FormatString("SELECT TimeFrom, TimeTo, Size, Count, CRC, Flags, Data FROM %s WHERE Id = ?;",
                     GetStatTableName(cell));
    const bool ok = QueryEachRowWithParams(sql, {{&id, 4, COLTYPE_INT}}, [&](const SqlRow& row) {
        // Times are stored as milliseconds in a number that may have a fraction. It is cut off
        // before the conversion: 1500.7 becomes 1500.
        hdr.TimeFrom = MsToSqlTimestamp(std::trunc(row.Double(0)));
        hdr.TimeTo = MsToSqlTimestamp(std::trunc(row.Double(1)));
        hdr.Size = row.Int(2);
        hdr.Count = row.Int(3);
        hdr.CRC = row.Int(4);
        hdr.Flags = row.Int(5);
        // Size may claim more than the row holds (a damaged row, another writer's): only the
        // stored bytes are handed on, and a longer blob is cut to Size.
        uint64_t stored = 0;
        const uint8_t* bytes = row.Blob(6, stored);
        // With Size 100 and 60 stored bytes, 60 are handed on; with 150 stored bytes, 100 are. A
        // negative Size gives 0.
        const uint64_t n = hdr.Size < 0 ? 0 : std::min<uint64_t>(uint64_t(hdr.Size), stored);
        // At least one byte is allocated, so an empty block still returns a non-null pointer and
        // differs from a failure.
        buffer.reset(new (std::nothrow) uint8_t[n ? n : 1]);
        if (!buffer)
            return false;
        // The bytes belong to SQLite and are valid only while this row is current, so they must be
        // copied inside the callback. For an empty blob the pointer may be null, so nothing is
        // copied then.
        if (n)
            std::memcpy(buffer.get(), bytes, size_t(n));
        // From here on Size is the true length of the buffer and may be smaller than the value in
        // the row.
        hdr.Size = int32_t(n);
        found = true;
        // Ends the query after its one row. This is not a failure; found records that the row was
        // read.
        return false;
    });
    // Size is zeroed because the header may already hold values from the row although no data is
    // returned.
    if (!ok || !found) {
        hdr.Size = 0;
        return false;
    }
    data = buffer.release();
    return true;
}

// Inserts a block whose Id is below 1 and replaces the row of any other. The header is const, so a
// caller does not learn the id of a new block here and has to read the headers again.
bool DB_SQLite::WriteStatBlock(CDataCell* cell, const StatBlockHeader& hdr, const uint8_t* data) {
    if (!cell)
        return false;
    const QString table = GetStatTableName(cell);
    SQL_TIMESTAMP_STRUCT from = hdr.TimeFrom;
    SQL_TIMESTAMP_STRUCT to = hdr.TimeTo;
    const SqlBindingList bindings{
        {&from, sizeof from, COLTYPE_DATETIME},
        {&to, sizeof to, COLTYPE_DATETIME},
        {const_cast<uint8_t*>(data), uint64_t(hdr.Size < 0 ? 0 : hdr.Size), COLTYPE_BLOB}};
    bool stored = false;
    if (hdr.Id < 1) {
        // All bound: one kept statement for the blocks of every cell.
        int32_t cellId = cell->GetId();
        int32_t size = hdr.Size;
        int32_t count = hdr.Count;
        int32_t crc = hdr.CRC;
        int32_t flags = hdr.Flags;
        // These seven values are common to both table layouts. Their order must match the column
        // lists of the two INSERT statements below.
        const SqlBinding tail[] = {bindings[0],
                                   bindings[1],
                                   bindings[2],
                                   {&size, 4, COLTYPE_INT},
                                   {&count, 4, COLTYPE_INT},
                                   {&crc, 4, COLTYPE_INT},
                                   {&flags, 4, COLTYPE_INT}};
        const bool shared = UsesSharedTables();
        // Shared tables put CellId at index 0 and the seven values at 1 to 7, for eight question
        // marks. A cell's own table starts with TimeFrom at 0 and has seven.
        SqlBindingList insert;
        int k = 0;
        if (shared)
            insert[k++] = {&cellId, 4, COLTYPE_INT};
        for (const SqlBinding& b : tail)
            insert[k++] = b;
        const QString sql = shared
                                ? FormatString("INSERT INTO %s(CellId, TimeFrom, TimeTo, Data, Size, Count, "
                                               "CRC, Flags) VALUES(?,?,?,?,?,?,?,?);",
                                               table)
                                : FormatString("INSERT INTO %s(TimeFrom, TimeTo, Data, Size, Count, CRC, "
                                               "Flags) VALUES(?,?,?,?,?,?,?);",
                                               table);
        stored = ExecuteBound(sql, insert) == 1;
    } else {
        // A block that another writer removed must not count as stored. All bound: one kept
        // statement for the replaced blocks of every save.
        int32_t size = hdr.Size;
        int32_t count = hdr.Count;
        int32_t crc = hdr.CRC;
        int32_t flags = hdr.Flags;
        int32_t id = hdr.Id;
        // Seven new values, then the id for the WHERE clause as the eighth parameter. Binding goes
        // by position, so the id must stay last.
        const SqlBindingList update{bindings[0],
                                    bindings[1],
                                    bindings[2],
                                    {&size, 4, COLTYPE_INT},
                                    {&count, 4, COLTYPE_INT},
                                    {&crc, 4, COLTYPE_INT},
                                    {&flags, 4, COLTYPE_INT},
                                    {&id, 4, COLTYPE_INT}};
        int64_t changed = 0;
        stored = ExecuteUpdate(
                     FormatString("UPDATE %s SET TimeFrom = ?, TimeTo = ?, Data = ?, Size = ?, Count = ?, "
                                  "CRC = ?, Flags = ? WHERE Id = ?;",
                                  table),
                     update, changed) == 1 &&
                 changed > 0;
    }
    if (!stored)
        ReportError(FormatString("Error stat: storing data (%d/%d)", hdr.Id, hdr.Size), -1);
    return stored;
}

// The Id alone picks the row within the cell's table. Deleting a block that is already gone counts
// as success.
bool DB_SQLite::DeleteStatBlock(CDataCell* cell, const StatBlockHeader& hdr) {
    if (!cell)
        return false;
    if (Execute(FormatString("DELETE FROM %s WHERE Id = %d;", GetStatTableName(cell), hdr.Id)) != 1) {
        ReportError(FormatString("Error stat: inserting data(delete) (%d)", hdr.Id), -1);
        return false;
    }
    return true;
}

// Gives the start of the earliest block and the end of the latest one, found with two separate
// queries.
bool DB_SQLite::GetStatTimeRange(CDataCell* cell, double& firstMs, double& lastMs) {
    if (!cell || cell->GetId() < 1)
        return false;
    const QString table = GetStatTableName(cell);
    const bool shared = UsesSharedTables();
    // Cleared in advance, because MIN and MAX return a row even when no block matches, and that
    // row holds NULL.
    SQL_TIMESTAMP_STRUCT first{};
    SQL_TIMESTAMP_STRUCT last{};
    if (!QueryRow(shared ? FormatString("SELECT MIN(TimeFrom) FROM %s WHERE CellId=%d;", table, cell->GetId())
                         : FormatString("SELECT MIN(TimeFrom) FROM %s;", table),
                  {{&first, sizeof first, COLTYPE_DATETIME}}))
        return false;
    if (!QueryRow(shared ? FormatString("SELECT MAX(TimeTo) FROM %s WHERE CellId=%d;", table, cell->GetId())
                         : FormatString("SELECT MAX(TimeTo) FROM %s;", table),
                  {{&last, sizeof last, COLTYPE_DATETIME}}))
        return false;
    // The outputs are written only after both queries succeeded, so a failure leaves the caller's
    // values alone.
    firstMs = SqlTimestampToMs(first);
    lastMs = SqlTimestampToMs(last);
    return true;
}

bool DB_SQLite::AppendReadableValues(CDataCell* cell, const std::vector<MeasValue>& values,
                                     I_InfoWnd* progress, double /*from*/, double /*to*/, int* count) {
    if (!cell)
        return false;
    const QString unitText = UnitToText(cell->GetUnit());
    // Both statement texts are built once, before the loop. They differ only in Time_UTC, which is
    // either a parameter or a fixed NULL, so the second takes six values instead of seven.
    const QString withUtc =
        FormatString("INSERT INTO %s(CellId, Time, Time_UTC, Unit, Value1, Value2, Speed, Severity) "
                     "VALUES(%d, ?, ?, ?, ?, ?, ?, ?);",
                     Tbl_StaticData_Readable.name, cell->GetId());
    const QString withoutUtc =
        FormatString("INSERT INTO %s(CellId, Time, Time_UTC, Unit, Value1, Value2, Speed, Severity) "
                     "VALUES(%d, ?, NULL, ?, ?, ?, ?, ?);",
                     Tbl_StaticData_Readable.name, cell->GetId());
    const QString path = progress ? GetTreeItemPath(cell, false) : QString();
    const int total = int(values.size());
    for (int i = 0; i < total; ++i) {
        const MeasValue& v = values[size_t(i)];
        // The text changes with every tenth value: 25 values give 0/25, 10/25 and 20/25.
        if (progress && i % 10 == 0)
            progress->SetInfoText(FormatString("%s - %d/%d", path, i, total));
        SQL_TIMESTAMP_STRUCT time = FileTimeToSqlTimestamp(v.time);
        SQL_TIMESTAMP_STRUCT utc = FileTimeToSqlTimestamp(GetMeasValueUtcTime(v));
        // Negative, infinite and DBL_MAX speeds are stored as 0. So is NaN, since each comparison
        // with it is false.
        double speed = (v.speed >= 0 && v.speed < DBL_MAX) ? v.speed : 0.0;
        double value1 = 0;
        double value2 = 0;
        if (!ReadableValueNumbers(v, value1, value2))
            continue; // nothing to show: no row, not counted
        int32_t severity = v.severity;
        QString unit = unitText;
        int ok = 0;
        if (MeasValueHasUtcTime(v))
            ok = ExecuteBound(withUtc, {{&time, sizeof time, COLTYPE_DATETIME},
                                        {&utc, sizeof utc, COLTYPE_DATETIME},
                                        {&unit, 0, COLTYPE_TEXT},
                                        {&value1, 8, COLTYPE_DOUBLE},
                                        {&value2, 8, COLTYPE_DOUBLE},
                                        {&speed, 8, COLTYPE_DOUBLE},
                                        {&severity, 4, COLTYPE_INT}});
        else
            ok = ExecuteBound(withoutUtc, {{&time, sizeof time, COLTYPE_DATETIME},
                                           {&unit, 0, COLTYPE_TEXT},
                                           {&value1, 8, COLTYPE_DOUBLE},
                                           {&value2, 8, COLTYPE_DOUBLE},
                                           {&speed, 8, COLTYPE_DOUBLE},
                                           {&severity, 4, COLTYPE_INT}});
        // Rows inserted before the failure are not removed here. Undoing them takes a transaction
        // around the call.
        if (ok != 1)
            return false;
        // Added to and never reset, so one counter can sum up several cells. After a failure it
        // still covers the rows inserted so far.
        if (count)
            ++*count;
    }
    return true;
}

// count is written only on success and keeps its old value otherwise.
bool DB_SQLite::CountReadableValues(int& count) {
    int32_t n = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s;", Tbl_StaticData_Readable.name),
                  {{&n, 4, COLTYPE_INT}}))
        return false;
    count = n;
    return true;
}

bool DB_SQLite::ClearReadableValues() {
    return Execute(FormatString("DELETE FROM %s;", Tbl_StaticData_Readable.name)) == 1;
}
