// The dynamic records of the SQLite back-end: one row per record in the cell's dynamic
// table, the data as the stored compressed block, three header fields in XmlParams.
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/DynRecordParams.h"
#include "database/DynRecordRows.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

namespace {

using DynHeaderRow = DynRecordHeaderRow;
// The columns that both header queries below select, in the order HeaderRowBindings binds them. A
// column added to one but not the other would shift the values into the wrong fields.
constexpr const char* kHeaderColumns = kDynHeaderColumns;
SqlBindingList HeaderRowBindings(DynHeaderRow& r, bool withSizeAndFlags) {
    return DynHeaderRowBindings(r, withSizeAndFlags);
}

// The update of the maximum severity ids of count records, as DynSeverityStatements makes it,
// but bound: ?1, ?3, ... the record ids, ?2, ?4, ... their severities, then the cell's id of a
// shared table. The text depends only on the table and the count, so that it stays prepared.
QString DynSeverityBoundStatement(const QString& table, size_t count, bool shared) {
    // For two records in a shared table T the text becomes: UPDATE T SET MaxSeverityId = CASE Id
    // WHEN ?1 THEN ?2 WHEN ?3 THEN ?4 ELSE MaxSeverityId END WHERE CellId = ?5 AND Id IN (?1, ?3);
    // The numbered parameters let the IN list reuse the ids, so each id is bound once.
    QString sql = QLatin1String("UPDATE ") + table + QLatin1String(" SET MaxSeverityId = CASE Id ");
    QString ids;
    for (size_t i = 0; i < count; ++i) {
        const QString id = QString::number(2 * i + 1);
        sql += QLatin1String("WHEN ?") + id + QLatin1String(" THEN ?") + QString::number(2 * i + 2) + u' ';
        ids += (i == 0 ? QLatin1String("?") : QLatin1String(", ?")) + id;
    }
    // A CASE without ELSE gives NULL for an id it does not list; this keeps the stored value
    // instead.
    sql += QLatin1String("ELSE MaxSeverityId END WHERE ");
    if (shared)
        sql += QLatin1String("CellId = ?") + QString::number(2 * count + 1) + QLatin1String(" AND ");
    return sql + QLatin1String("Id IN (") + ids + QLatin1String(");");
}

} // namespace

// --- Cell row times ---

bool DB_SQLite::WriteCellModified(CDataCell* cell, const SYSTEMTIME& t) {
    // False for a null cell, a failed statement or a cell without a row. SQLite counts a matched
    // row as changed even when the new value equals the old one, so zero changed rows means that
    // no row has this id.
    if (!cell)
        return false;
    SQL_TIMESTAMP_STRUCT ts = SystemTimeToSqlTimestamp(t);
    int32_t id = cell->GetId();
    int64_t changed = 0;
    return ExecuteUpdate(FormatString("UPDATE %s SET Modified = ? WHERE Id = ?;", Tbl_Cell.name),
                         {{&ts, sizeof ts, COLTYPE_DATETIME}, {&id, 4, COLTYPE_INT}}, changed) == 1 &&
           changed > 0;
}

// Reports like WriteCellModified: true only when the cell's row was there to be updated.
bool DB_SQLite::WriteCellLastMeasured(CDataCell* cell, const SYSTEMTIME& t) {
    if (!cell)
        return false;
    SQL_TIMESTAMP_STRUCT ts = SystemTimeToSqlTimestamp(t);
    int32_t id = cell->GetId();
    int64_t changed = 0;
    return ExecuteUpdate(FormatString("UPDATE %s SET LastMeasured = ? WHERE Id = ?;", Tbl_Cell.name),
                         {{&ts, sizeof ts, COLTYPE_DATETIME}, {&id, 4, COLTYPE_INT}}, changed) == 1 &&
           changed > 0;
}

// --- Dynamic records ---

bool DB_SQLite::ReadDynRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, uint8_t*& data,
                              uint64_t& len, int& packFlags) {
    // Cleared before anything can fail, so a caller never keeps the header of an earlier record.
    // The other outputs are not touched when the cell is null.
    hdr = DynRecordHeader{};
    if (!cell)
        return false;
    DynParamXml xml;
    DynRecordReadRow r;
    std::unique_ptr<uint8_t[]> buffer;
    uint64_t length = 0;
    bool found = false;
    bool allocated = true;
    // One statement: the row's Size and its blob together, the smaller of the two taken, so
    // that a Size above the stored blob never hands uninitialised bytes on as data.
    const bool ok = QueryEachRow(
        FormatString(
            "SELECT Time, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, "
            "Speed_Hz, Flags, MaxSeverityId, Type, Instrument, XmlParams, Data FROM %s WHERE ID = %d;",
            GetDynTableName(cell), recordId),
        [&](const SqlRow& row) {
            // Binds the columns before Data, with XmlParams as the last of them. Data is left to
            // row.Blob below, because its length is known only once the row is there.
            row.ReadColumns(r.Bindings({&xml, 0, COLTYPE_XML}));
            uint64_t stored = 0;
            const uint8_t* blob = row.Blob(DynRecordReadRow::kColumns, stored);
            // With Size 500 and a stored blob of 300 bytes, 300 are taken; with Size 200, only
            // 200. A negative Size counts as 0 and gives an empty record, not a failure.
            length = std::min(stored, uint64_t(std::max(0, r.size)));
            buffer.reset(new (std::nothrow) uint8_t[length]);
            if (!buffer) {
                // Stopping the query from the callback does not make it fail, so the missing
                // memory needs a flag of its own, tested after the query.
                allocated = false;
                return false;
            }
            if (length > 0)
                std::memcpy(buffer.get(), blob, size_t(length));
            found = true;
            // Ends the query after the first row; found tells this apart from a query without
            // rows.
            return false;
        });
    if (!ok || !found || !allocated) {
        data = nullptr;
        return false;
    }
    r.h.Time = SqlTimestampToFileTime(r.time);
    DynParamXmlToHeader(xml, r.h);
    hdr = r.h;
    // From here the caller owns the block and must free it with delete[]. It is still in its
    // stored, packed form; packFlags carries the row's Flags for unpacking it.
    data = buffer.release();
    len = length;
    packFlags = r.flags;
    return true;
}

// A recordId above 0 overwrites that record, any other value inserts a new one. Only a successful
// insert changes recordId, so after a failure the caller still holds the value it passed in.
bool DB_SQLite::InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr,
                                const uint8_t* data, uint64_t len, int packFlags) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    DynRecordWriteRow row(hdr, data, len, packFlags);
    const SqlBindingList bindings = row.Bindings();
    if (recordId > 0) {
        // A record another program removed must not count as stored.
        int64_t changed = 0;
        // The SET list names the columns in the same order as kColumns, since one binding list
        // serves both statements. The record id is part of the text and takes no parameter.
        return ExecuteUpdate(
                   FormatString("UPDATE %s SET Time = ?, Data = ?, Size = ?, DataLength = ?, DataStep = ?, "
                                "Min1 = ?, Min2 = ?, Max1 = ?, Max2 = ?, DC_A = ?, DC_B = ?, Avg = ?, "
                                "FFTWindow = ?, Speed_Hz = ?, Flags = ?, MaxSeverityId = ?, Type = ?, "
                                "Instrument = ?, XmlParams = ? WHERE ID = %d;",
                                table, recordId),
                   bindings, changed) == 1 &&
               changed > 0;
    }
    // Joined, not formatted: this runs for every record stored. The cell's id is bound, so one
    // kept statement serves the records of every cell of a table.
    static const QLatin1String kColumns("Time, Data, Size, DataLength, DataStep, Min1, Min2, Max1, Max2, "
                                        "DC_A, DC_B, Avg, FFTWindow, Speed_Hz, "
                                        "Flags, MaxSeverityId, Type, Instrument, XmlParams)\t\t VALUES(");
    // One marker per name in kColumns. The shared form puts CellId and its own marker in front of
    // both, which keeps the two lists in step.
    static const QLatin1String kParams("?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?);");
    // The text of the last table is kept: records mostly go into one table in a row.
    struct InsertText {
        QString table;
        bool shared = false;
        QString sql;
    };
    // Each thread has its own copy, so the text is reused without a lock even when several threads
    // store records.
    thread_local InsertText last;
    const bool shared = UsesSharedTables();
    // The table name alone is not enough: the shared form has one column and one parameter more,
    // so a text kept from the other mode would not fit the bindings.
    if (last.sql.isEmpty() || last.table != table || last.shared != shared) {
        last.sql = shared ? QLatin1String("INSERT INTO ") + table + QLatin1String("(CellId, ") + kColumns +
                                QLatin1String("?,") + kParams
                          : QLatin1String("INSERT INTO ") + table + u'(' + kColumns + kParams;
        last.table = table;
        last.shared = shared;
    }
    const QString sql = last.sql;
    int32_t cellId = cell->GetId();
    SqlBindingList withCell;
    if (shared) {
        // CellId is the first column, so every record binding moves up one place: Time goes from 0
        // to 1, Data from 1 to 2. The loop ends at the first unused binding or when the list is
        // full.
        withCell[0] = {&cellId, 4, COLTYPE_INT};
        for (int k = 0; k + 1 < SqlBindingList::Count() && bindings[k].type != COLTYPE_NONE; ++k)
            withCell[k + 1] = bindings[k];
    }
    // The id comes from the connection: the collector may insert into the same table.
    int32_t newId = 0;
    if (ExecuteInsert(sql, shared ? withCell : bindings, newId) != 1)
        return false;
    recordId = newId;
    return true;
}

// An id below 1 stands for a record that has no row yet; there is nothing to update, and that
// counts as success. The Data column is not written here.
bool DB_SQLite::UpdateDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr) {
    if (recordId < 1)
        return true;
    if (!cell)
        return false;
    // The bindings hold the addresses of h, ts and xml, so all three have to live until
    // ExecuteUpdate returns.
    DynRecordHeader h = hdr;
    SQL_TIMESTAMP_STRUCT ts = FileTimeToSqlTimestamp(hdr.Time);
    DynParamXml xml;
    HeaderToDynParamXml(hdr, xml);
    int64_t changed = 0;
    return ExecuteUpdate(FormatString("UPDATE %s SET %s WHERE ID = %d;", GetDynTableName(cell),
                                      DynHeaderUpdateSets(QStringLiteral("Time")), recordId),
                         DynHeaderUpdateBindings(h, ts, {&xml, 0, COLTYPE_XML}), changed) == 1 &&
           changed > 0;
}

// The three header fields share one XML column, so the stored XML is read first and written back
// with only redval replaced. Writing a fresh DynParamXml would lose the other two.
bool DB_SQLite::UpdateDynXmlParams(CDataCell* cell, int recordId, double redval) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    DynParamXml xml;
    if (!QueryRow(FormatString("SELECT XmlParams FROM %s WHERE Id = %d;", table, recordId),
                  {{&xml, 0, COLTYPE_XML}}))
        return false;
    xml.redval = redval;
    int64_t changed = 0;
    return ExecuteUpdate(FormatString("UPDATE %s SET XmlParams = ? WHERE Id = %d;", table, recordId),
                         {{&xml, 0, COLTYPE_XML}}, changed) == 1 &&
           changed > 0;
}

// Deletes the listed records, or all records of the cell when the list is the single id -1. An
// empty list is a success and is tested before the pointers, so ids may be null then.
bool DB_SQLite::DeleteDynRecords(CDataCell* cell, const int* ids, int count, I_InfoWnd* progress, double from,
                                 double to) {
    if (count < 1)
        return true;
    if (!cell || !ids)
        return false;
    const QString table = GetDynTableName(cell);
    const bool shared = UsesSharedTables();
    bool allDeleted = true;
    if (count == 1 && ids[0] == -1) {
        // In a shared table the CellId condition is what spares the records of the other cells; a
        // table of the cell's own can be emptied whole.
        const QString sql = shared ? FormatString("DELETE FROM %s WHERE CellId = %d;", table, cell->GetId())
                                   : FormatString("DELETE FROM %s;", table);
        if (Execute(sql) != 1)
            return false;
    } else {
        // One transaction for the whole list: without it SQLite would commit, and sync to disk,
        // after every single DELETE. It also means that a failed commit undoes all of them.
        CDbTransaction scope(this);
        uint64_t lastReport = CurrentTick();
        for (int i = 0; i < count; ++i) {
            if (Execute(FormatString("DELETE FROM %s WHERE Id = %d", table, ids[i])) != 1)
                allDeleted = false; // the others are still tried
            if (progress) {
                const uint64_t now = CurrentTick();
                // At most about one report a second, so that a long list does not spend its time
                // on the display. With from 0, to 100 and 200 ids, i = 50 reports 25.
                if (now - lastReport > 999) {
                    progress->SetInfoValue(from + double(i) * (to - from) / double(count));
                    lastReport = now;
                }
            }
        }
        if (progress)
            progress->SetInfoValue(to);
        // A commit that failed kept every record.
        if (!scope.Commit())
            return false;
    }
    // SQLite gives a freed largest id to the next insert: a cached copy would then stand
    // for another record.
    DropCachedDynRecords(cell, ids, count);
    // Read only after the delete, so that the time comes from the records that are left. If this
    // query fails the result is false although the records are already gone.
    SQL_TIMESTAMP_STRUCT last{};
    const QString maxSql =
        shared ? FormatString("SELECT MAX(Time) FROM %s WHERE CellId = %d;", table, cell->GetId())
               : FormatString("SELECT MAX(Time) FROM %s;", table);
    if (!QueryRow(maxSql, {{&last, sizeof last, COLTYPE_DATETIME}}))
        return false;
    cell->SetLastMeasuredIfNewer(SqlTimestampToSystemTime(last));
    return allDeleted;
}

// Leaves count as it was when it fails. A table of the cell's own is created here if it does not
// exist yet, so a cell that never stored a record counts 0 rather than failing on a missing table.
bool DB_SQLite::CountDynRecords(CDataCell* cell, uint64_t& count) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    int32_t n = 0;
    bool ok = false;
    if (UsesSharedTables()) {
        int32_t cellId = cell->GetId();
        ok = QueryRowWithParams(FormatString("SELECT COUNT(*) FROM %s WHERE CellId = ?;", table),
                                {{&cellId, 4, COLTYPE_INT}}, {{&n, 4, COLTYPE_INT}});
    } else {
        // The template is copied because only the name differs from cell to cell; the shared
        // definition must keep its own.
        t_TblDef own = Tbl_Cell_Dyn_Template;
        own.name = table;
        if (!CSqliteDb::TableExists(own.name))
            CreateOrAlterTable(own, 0);
        ok = QueryRow(FormatString("SELECT COUNT(*) FROM %s;", table), {{&n, 4, COLTYPE_INT}});
    }
    if (ok)
        count = uint64_t(std::max(0, n));
    return ok;
}

// An empty list succeeds even for a null cell. Several pairs go out in blocks of
// kDynSeveritiesPerStatement, and the first block that fails ends the call, with the later ones
// not tried.
bool DB_SQLite::WriteDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs) {
    if (pairs.empty())
        return true;
    if (!cell)
        return false;
    const bool shared = UsesSharedTables();
    if (pairs.size() == 1) {
        // The usual case after a new record: one kept statement, not a text prepared per cell.
        int32_t severity = pairs[0].SeverityId;
        int32_t recordId = pairs[0].RecordId;
        int32_t cellId = cell->GetId();
        const QString table = GetDynTableName(cell);
        // Here the severity is bound first and the record id last, the reverse of the order used
        // for several pairs below.
        return shared ? ExecuteBound(FormatString("UPDATE %s SET MaxSeverityId = ? WHERE CellId = ? AND Id = ?;", table),
                                     {{&severity, 4, COLTYPE_INT}, {&cellId, 4, COLTYPE_INT},
                                      {&recordId, 4, COLTYPE_INT}}) == 1
                      : ExecuteBound(FormatString("UPDATE %s SET MaxSeverityId = ? WHERE Id = ?;", table),
                                     {{&severity, 4, COLTYPE_INT}, {&recordId, 4, COLTYPE_INT}}) == 1;
    }
    const QString table = GetDynTableName(cell);
    std::vector<int32_t> params;
    // All full blocks share one statement text; only a shorter last block needs a second one.
    for (size_t start = 0; start < pairs.size(); start += kDynSeveritiesPerStatement) {
        const size_t count = std::min(pairs.size() - start, kDynSeveritiesPerStatement);
        params.clear();
        for (size_t i = start; i < start + count; ++i) {
            // The order has to match DynSeverityBoundStatement: id, then severity, for each pair,
            // and the cell's id once at the end. Two pairs in a shared table give five parameters,
            // with the cell's id as ?5.
            params.push_back(pairs[i].RecordId);
            params.push_back(pairs[i].SeverityId);
        }
        if (shared)
            params.push_back(cell->GetId());
        if (ExecuteWithInts(DynSeverityBoundStatement(table, count, shared), params) != 1)
            return false;
    }
    return true;
}

// Only for a dynamic cell that already has an id. Both times are handed over together: if either
// query fails, firstMs and lastMs keep their old values.
bool DB_SQLite::GetDynTimeRange(CDataCell* cell, double& firstMs, double& lastMs) {
    if (!cell || !cell->IsDynamic() || cell->GetId() < 1)
        return false;
    const QString table = GetDynTableName(cell);
    const bool shared = UsesSharedTables();
    SQL_TIMESTAMP_STRUCT first{};
    SQL_TIMESTAMP_STRUCT last{};
    // MIN and MAX are asked for separately because SQLite can answer either one from an index on
    // the column, but scans the rows when both stand in one SELECT.
    const QString minSql =
        shared ? FormatString("SELECT MIN(Time) FROM %s WHERE CellId=%d;", table, cell->GetId())
               : FormatString("SELECT MIN(Time) FROM %s;", table);
    const QString maxSql =
        shared ? FormatString("SELECT MAX(Time) FROM %s WHERE CellId=%d;", table, cell->GetId())
               : FormatString("SELECT MAX(Time) FROM %s;", table);
    if (!QueryRow(minSql, {{&first, sizeof first, COLTYPE_DATETIME}}) ||
        !QueryRow(maxSql, {{&last, sizeof last, COLTYPE_DATETIME}}))
        return false;
    firstMs = SqlTimestampToMs(first);
    lastMs = SqlTimestampToMs(last);
    return true;
}

// Counts the records first, reads their headers into rows of that number and lets
// DynEntriesFromRows turn them into the entries. A cell without records succeeds with null entries
// and a count of 0, so callers must not take null for a failure.
bool DB_SQLite::ReadDynRecordHeaders(CDataCell* cell, DynRecordIndexEntry*& entries, uint64_t& count,
                                     I_InfoWnd* progress, double from, double to) {
    entries = nullptr;
    if (!cell)
        return false;
    uint64_t total = 0;
    if (!CountDynRecords(cell, total))
        return false;
    count = 0;
    // Also guards rows[0] below, which exists only when there is at least one row.
    if (total == 0)
        return true;
    const QString table = GetDynTableName(cell);
    const bool shared = UsesSharedTables();
    // The cell's id is bound: the statement stays prepared across the cells.
    const QString sql =
        shared ? FormatString("SELECT %hs FROM %s WHERE CellId = ? ORDER BY Id ASC;", kHeaderColumns, table)
               : FormatString("SELECT %hs FROM %s ORDER BY Id ASC;", kHeaderColumns, table);
    std::vector<DynHeaderRow> rows;
    try {
        // The count comes from the database and can be large; running out of memory here is
        // reported as a failure, not thrown at the caller.
        rows.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        return false;
    }
    // Limits the read to the rows allocated, even if records were inserted since the count;
    // afterwards it holds the number of rows really read.
    uint64_t read = total;
    int32_t cellId = cell->GetId();
    const SqlBindingList params = shared ? SqlBindingList{{&cellId, 4, COLTYPE_INT}} : SqlBindingList();
    // Only the first row is bound; the size of DynHeaderRow is the step from one row to the next.
    // The path of the cell is built only when there is a progress window to show it.
    if (!QueryRowsWithParams(sql, params, &read, int(sizeof(DynHeaderRow)), HeaderRowBindings(rows[0], false),
                             progress, progress ? GetTreeItemPath(cell, true) : QString(), from, to))
        return false;
    return DynEntriesFromRows(rows, read, entries, count);
}

// In a shared table the highest id of this cell is asked for, not that of the whole table. id
// changes only on success.
bool DB_SQLite::GetLastDynRecordId(CDataCell* cell, int& id) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    int32_t last = 0;
    const QString sql = UsesSharedTables()
                            ? FormatString("SELECT MAX(ID) FROM %s WHERE CellId = %d", table, cell->GetId())
                            : FormatString("SELECT MAX(ID) FROM %s", table);
    if (!QueryRow(sql, {{&last, 4, COLTYPE_INT}}))
        return false;
    id = last;
    return true;
}

// Fills the entries of batch whose ids are the keys of the map. The keys are read in blocks, and
// filled collects over all blocks which ids received their data.
bool DB_SQLite::ReadDynDataByIds(CDataCell* cell, std::map<int, DynRecordInfo>& batch) {
    if (batch.empty())
        return true;
    if (!cell)
        return false;
    // One statement of a fixed number of ids, kept prepared across the batches: a shorter list
    // repeats its last id. The headers come with the data, so that whatever is cached from the
    // batch carries its stored header, not the caller's.
    const size_t idsPerRead = size_t(std::max(1, GetDynBatchLimit()));
    QString sql = FormatString("SELECT %hs, Size, Flags, Data FROM %s WHERE Id IN(", kHeaderColumns,
                               GetDynTableName(cell));
    for (size_t k = 0; k < idsPerRead; ++k)
        sql += k == 0 ? QLatin1String("?") : QLatin1String(",?");
    sql += u')';
    // Counted from 0: the header columns come first, starting with the id, then Size at 17 and
    // Flags at 18. A column added to kHeaderColumns moves this number too.
    constexpr int kDataColumn = 19;
    // Each record's data goes into its own buffer: no buffer sized for the largest of all.
    std::set<int> filled;
    bool allocated = true;
    // One row buffer for all records: columns points into it and each row overwrites the last, so
    // FillDynRecordInfo has to take what it needs before the next row is read.
    DynHeaderRow r;
    const SqlBindingList columns = HeaderRowBindings(r, true);
    const auto onRow = [&](const SqlRow& row) {
        const int id = row.Int(0);
        const auto e = batch.find(id);
        if (e == batch.end() || filled.count(id))
            return true; // the first of an id counts
        row.ReadColumns(columns);
        uint64_t stored = 0;
        const uint8_t* bytes = row.Blob(kDataColumn, stored);
        if (!FillDynRecordInfo(e->second, r, bytes, stored)) {
            allocated = false;
            return false;
        }
        filled.insert(id);
        return true;
    };
    std::vector<int32_t> ids;
    ids.reserve(idsPerRead);
    for (auto it = batch.begin(); it != batch.end();) {
        ids.clear();
        for (; it != batch.end() && ids.size() < idsPerRead; ++it)
            ids.push_back(it->first);
        // With room for 4 ids and 3, 7 and 9 left, the list becomes 3, 7, 9, 9. The repeated id
        // does no harm, as IN returns a matching row once.
        ids.resize(idsPerRead, ids.back());
        // A callback that stops the query does not make it fail, so the allocation flag is tested
        // as well.
        if (!QueryEachRowWithInts(sql, ids, onRow) || !allocated)
            return false;
    }
    return EndDynBatch(batch, filled);
}
