// Single columns of the tree and cell rows and of a cell's dynamic records: times,
// severities, the reference blob, the graph view, labels, families and record speeds.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

// Works on one column at a time, so no whole cell or record has to be loaded. Cell columns are
// found by the cell id; record columns go through ReadDynColumn and WriteDynColumn, which put in
// the table name and bind the record id. If UsesSharedTables is true, statements over a whole cell
// need a CellId filter, otherwise the cell has a table of its own. Changing the severities of
// records also requires dropping cached ones. CellIdList forms the list for the IN clause in
// SetMaxSeverityForIds and skips null cells.
QString CellIdList(const std::vector<CDataCell*>& cells) {
    QString list;
    for (CDataCell* cell : cells)
        if (cell)
            list += FormatString("%d, ", cell->GetId());
    // Cells 3 and 8 give "3, 8, ", which is cut back to "3, 8". Without any cell the text stays
    // empty.
    while (list.endsWith(QLatin1Char(',')) || list.endsWith(QLatin1Char(' ')))
        list.chop(1);
    return list;
}

bool DB_SQLite::ReadTreeItemModified(I_DB_TreeItem* item, SQL_TIMESTAMP_STRUCT& modified) {
    if (!item)
        return false;
    return QueryRow(FormatString("SELECT Modified FROM %s WHERE ID = %d", Tbl_Tree.name, item->GetId()),
                    {{&modified, sizeof modified, COLTYPE_DATETIME}});
}

bool DB_SQLite::ReadCellModified(CDataCell* cell, SYSTEMTIME& modified) {
    if (!cell)
        return false;
    // The time is read into a local first, so the caller's value stays as it was when the query
    // fails.
    SQL_TIMESTAMP_STRUCT ts{};
    // The static text serves all cells, so the id has to be bound and cannot be part of it.
    int32_t id = cell->GetId();
    // Formed once: a dashboard asks it for every cell at every refresh.
    static const QString sql = FormatString("SELECT Modified FROM %s WHERE Id = ?;", Tbl_Cell.name);
    if (!QueryRowWithParams(sql, {{&id, 4, COLTYPE_INT}}, {{&ts, sizeof ts, COLTYPE_DATETIME}}))
        return false;
    modified = SqlTimestampToSystemTime(ts);
    return true;
}

bool DB_SQLite::ReadCommitsElsewhere(uint64_t& count) {
    return ReadDataVersion(count);
}

// Modified is set to the local time together with the severity, so ReadCellModified shows the
// change. WriteCellLastValueSeverity leaves that time alone.
bool DB_SQLite::WriteCellSeverity(CDataCell* cell, int severityId) {
    if (!cell)
        return false;
    SQL_TIMESTAMP_STRUCT now = GetLocalSqlTimestamp();
    return ExecuteBound(FormatString("UPDATE %s SET MaxSeverityId = ?, Modified = ? WHERE ID = %d",
                                     Tbl_Cell.name, cell->GetId()),
                        {{&severityId, 4, COLTYPE_INT}, {&now, sizeof now, COLTYPE_DATETIME}}) != 0;
}

// severityId is set to -1 before anything can fail, so an older value of the caller is not taken
// for the result.
bool DB_SQLite::ReadCellMaxSeverity(CDataCell* cell, int& severityId) {
    severityId = -1;
    if (!cell)
        return false;
    return QueryRow(FormatString("SELECT MaxSeverityId FROM %s WHERE ID = %d", Tbl_Cell.name, cell->GetId()),
                    {{&severityId, 4, COLTYPE_INT}});
}

bool DB_SQLite::WriteCellLastValueSeverity(CDataCell* cell, int severityId) {
    if (!cell)
        return false;
    return ExecuteBound(FormatString("UPDATE %s SET LastValSeverityId=?  WHERE ID = %d;", Tbl_Cell.name,
                                     cell->GetId()),
                        {{&severityId, 4, COLTYPE_INT}}) == 1;
}

bool DB_SQLite::ReadCellLastValueSeverity(CDataCell* cell, int& severityId) {
    if (!cell)
        return false;
    // Unlike in ReadCellMaxSeverity, the caller's value stays unchanged on failure, because the
    // column is read into a local first.
    int32_t value = 0;
    if (!QueryRow(
            FormatString("SELECT LastValSeverityId FROM %s WHERE ID = %d;", Tbl_Cell.name, cell->GetId()),
            {{&value, 4, COLTYPE_INT}}))
        return false;
    severityId = value;
    return true;
}

// On success with data the caller owns the buffer, which comes from malloc and must go to free. A
// reference of length 0 is a success with a null buffer, so a null pointer alone does not mean
// failure.
bool DB_SQLite::ReadCellReference(CDataCell* cell, uint8_t*& buffer, int& length) {
    buffer = nullptr;
    length = 0;
    if (!cell)
        return false;
    int32_t size = 0;
    int32_t id = cell->GetId();
    const SqlBindingList params{{&id, 4, COLTYPE_INT}};
    // The length is asked for first because the buffer must have its full size before the blob can
    // be read into it.
    if (!QueryRowWithParams(FormatString("SELECT length(Ref) FROM %s WHERE ID = ?;", Tbl_Cell.name), params,
                            {{&size, 4, COLTYPE_INT}}))
        return false;
    if (size < 0)
        return false;
    if (size == 0)
        return true;
    auto* data = static_cast<uint8_t*>(malloc(size_t(size)));
    if (!data)
        return false;
    if (!QueryRowWithParams(FormatString("SELECT Ref FROM %s WHERE ID = ?;", Tbl_Cell.name), params,
                            {{data, uint64_t(size), COLTYPE_BLOB}})) {
        free(data);
        return false;
    }
    // The outputs are set only after the blob was read, so a failure leaves a null buffer and a
    // length of 0.
    buffer = data;
    length = size;
    return true;
}

// A negative length is refused because the cast to uint64_t below would turn it into a huge size.
bool DB_SQLite::WriteCellReference(CDataCell* cell, const uint8_t* data, int length) {
    if (!cell || length < 0)
        return false;
    return ExecuteBound(FormatString("UPDATE %s SET Ref=?  WHERE ID = %d;", Tbl_Cell.name, cell->GetId()),
                        {{const_cast<uint8_t*>(data), uint64_t(length), COLTYPE_BLOB}}) == 1;
}

bool DB_SQLite::WriteCellGraphView(CDataCell* cell) {
    // Without a graph view nothing is written, and the stored one remains.
    if (!cell || !cell->GetGraphView())
        return false;
    if (ExecuteBound(FormatString("UPDATE %s SET GraphView = ? WHERE ID = %d;", Tbl_Cell.name, cell->GetId()),
                     {{cell->GetGraphView(), 0, COLTYPE_XML}}) != 1) {
        ReportError(QStringLiteral("Error while saving CellViewParam!"), -1);
        return false;
    }
    return true;
}

// The record id is bound, not written into the text: one kept statement serves every record.
bool DB_SQLite::CountDynRecordRows(CDataCell* cell, int recordId, int32_t& count) {
    // Set to 0 first, so a failed query leaves no old number. The cell is used unchecked here;
    // RowExists tests it before the call.
    count = 0;
    int32_t id = recordId;
    return QueryRowWithParams(FormatString("SELECT COUNT(*) FROM %s WHERE ID = ?;", GetDynTableName(cell)),
                              {{&id, 4, COLTYPE_INT}}, {{&count, 4, COLTYPE_INT}});
}

bool DB_SQLite::RowExists(CDataCell* cell, int recordId) {
    if (!cell || recordId < 1)
        return false;
    int32_t count = 0;
    return CountDynRecordRows(cell, recordId, count) && count > 0;
}

bool DB_SQLite::ReadDynColumn(CDataCell* cell, int recordId, const char* column, const SqlBinding& into) {
    // One statement: no row leaves the binding untouched and still reads as true.
    int32_t id = recordId;
    SqlBindingList bindings;
    bindings[0] = into;
    // A placeholder can stand for a value but not for a column or table, so the column name is
    // pasted into the text. It has to be a fixed name from the code, such as "Labels".
    return QueryEachRowWithParams(
        FormatString("SELECT %hs FROM %s WHERE ID = ?;", column, GetDynTableName(cell)),
        {{&id, 4, COLTYPE_INT}}, [&](const SqlRow& row) {
            // The wanted column is the only one selected and is bound at index 0. Returning false
            // ends the walk after the first row.
            row.ReadColumns(bindings);
            return false;
        });
}

bool DB_SQLite::WriteDynColumn(CDataCell* cell, int recordId, const char* column, const SqlBinding& from) {
    // A record that has no row changes nothing and writes as false.
    int32_t id = recordId;
    int64_t changed = 0;
    // The placeholders are filled in the order of the text: the value first, the record id second.
    // The changed count is needed because an UPDATE that matches no row can still run without
    // error.
    return ExecuteUpdate(FormatString("UPDATE %s SET %hs=? WHERE ID = ?;", GetDynTableName(cell), column),
                         {from, {&id, 4, COLTYPE_INT}}, changed) == 1 &&
           changed > 0;
}

// True does not prove that the record exists, since a missing row leaves the labels as they were.
// RowExists can tell the two apart.
bool DB_SQLite::ReadLabels(CDataCell* cell, int recordId, Labels* labels) {
    if (!cell || recordId < 1 || !labels)
        return false;
    return ReadDynColumn(cell, recordId, "Labels", {labels, 0, COLTYPE_XML});
}

// The cast only meets the binding's type; the labels are an input of the UPDATE. A record without
// a row gives false here, whereas ReadLabels gives true.
bool DB_SQLite::WriteLabels(CDataCell* cell, int recordId, const Labels* labels) {
    if (!cell || recordId < 1 || !labels)
        return false;
    return WriteDynColumn(cell, recordId, "Labels", {const_cast<Labels*>(labels), 0, COLTYPE_XML});
}

// Reduces the list in place to the ids whose Labels column is filled. For 4, 9 and 20 the query
// covers 4 to 20; if it finds labels at 5, 9 and 20, the list becomes 9 and 20.
bool DB_SQLite::KeepLabelledRecords(CDataCell* cell, std::vector<int>& recordIds) {
    if (recordIds.empty())
        return true;
    if (!cell)
        return false;
    // One kept statement over the id range of the list; an empty or NULL column has no labels.
    const auto [low, high] = std::minmax_element(recordIds.begin(), recordIds.end());
    int32_t cellId = cell->GetId();
    int32_t first = *low;
    int32_t last = *high;
    const QString table = GetDynTableName(cell);
    // In the shared table other cells can have records in the same id range, so the CellId
    // condition and its extra parameter go together.
    const bool shared = UsesSharedTables();
    const QString sql =
        shared ? FormatString("SELECT Id FROM %s WHERE CellId = ? AND Id BETWEEN ? AND ? AND Labels IS NOT "
                              "NULL AND Labels <> '';",
                              table)
               : FormatString(
                     "SELECT Id FROM %s WHERE Id BETWEEN ? AND ? AND Labels IS NOT NULL AND Labels <> '';",
                     table);
    const SqlBindingList params =
        shared ? SqlBindingList{{&cellId, 4, COLTYPE_INT}, {&first, 4, COLTYPE_INT}, {&last, 4, COLTYPE_INT}}
               : SqlBindingList{{&first, 4, COLTYPE_INT}, {&last, 4, COLTYPE_INT}};
    std::vector<int> labelled;
    // Returning true goes on to the next row. If the query fails, recordIds has not been touched
    // yet.
    if (!QueryEachRowWithParams(sql, params, [&](const SqlRow& row) {
            labelled.push_back(row.Int(0));
            return true;
        }))
        return false;
    // The search below needs sorted ids, and the SELECT promises no order.
    std::sort(labelled.begin(), labelled.end());
    // The ids that stay keep their order from the caller's list.
    recordIds.erase(
        std::remove_if(recordIds.begin(), recordIds.end(),
                       [&](int id) { return !std::binary_search(labelled.begin(), labelled.end(), id); }),
        recordIds.end());
    return true;
}

bool DB_SQLite::ReadDynFamilies(CDataCell* cell, int recordId, QString& families) {
    if (!cell || recordId < 1)
        return false;
    return ReadDynColumn(cell, recordId, "Families", {&families, 0, COLTYPE_TEXT});
}

bool DB_SQLite::WriteDynFamilies(CDataCell* cell, int recordId, const QString& families) {
    if (!cell || recordId < 1)
        return false;
    return WriteDynColumn(cell, recordId, "Families", {const_cast<QString*>(&families), 0, COLTYPE_TEXT});
}

// Sets the severity in the cell rows first and then in the dynamic records, which depend on the
// table layout: shared rows get severityId itself, while tables of single cells get -1. No
// transaction is opened here, so the cell rows can already be changed when the second step fails.
bool DB_SQLite::SetMaxSeverityForIds(std::vector<CDataCell*> cells, int severityId) {
    if (cells.empty())
        return true;
    const QString list = CellIdList(cells);
    if (Execute(FormatString("UPDATE %s SET MaxSeverityId = %d WHERE ID IN(%s);", Tbl_Cell.name, severityId,
                             list)) != 1)
        return false;
    if (UsesSharedTables()) {
        // All cells share one dynamic table, so any cell that is not null can supply its name.
        CDataCell* first = nullptr;
        for (CDataCell* cell : cells)
            if (cell && !first)
                first = cell;
        const bool ok = Execute(FormatString("UPDATE %s SET MaxSeverityId = %d WHERE CellId IN(%s);",
                                             GetDynTableName(first), severityId, list)) == 1;
        // The cached records still carry the severity from before the UPDATE, so they are dropped
        // once it has worked.
        if (ok)
            ClearDynRecordCache();
        return ok;
    }
    // The per-cell tables are marked as not yet evaluated.
    size_t updated = 0;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (Execute(FormatString("UPDATE %s SET MaxSeverityId = %d;", GetDynTableName(cell), -1)) == 1) {
            ++updated;
            ClearDynRecordCache();
        }
    }
    // A null cell is skipped but still counts in the size: three entries with one null give at
    // most 2 of 3, and so false.
    return updated == cells.size();
}

bool DB_SQLite::ResetDynSeverities(CDataCell* cell) {
    if (!cell)
        return false;
    // Writes 0 to all records of the cell. The shared table needs the CellId condition, or the
    // states of other cells would be cleared too.
    const bool reset =
        UsesSharedTables()
            ? Execute(FormatString("UPDATE %s SET MaxSeverityId = 0 WHERE CellId = %d;",
                                   GetDynTableName(cell), cell->GetId())) == 1
            : Execute(FormatString("UPDATE %s SET MaxSeverityId = 0;", GetDynTableName(cell))) == 1;
    // Cached records would still carry their old states, and an evaluation that finds the same
    // level again would then leave the cleared state in the file.
    if (reset) {
        const int wholeCell = -1;
        DropCachedDynRecords(cell, &wholeCell, 1);
    }
    return reset;
}

// Multiplies the speeds below 10000000 by the factor and leaves larger ones, which SetDynSpeeds
// treats as unset. With a factor of 2 a speed of 1500 becomes 3000, while 20000000 is not scaled.
bool DB_SQLite::ScaleDynSpeeds(CDataCell* cell, double factor, double newSpeed) {
    if (!cell)
        return false;
    QString sql;
    if (UsesSharedTables()) {
        sql = FormatString("UPDATE %s SET Speed_Hz = Speed_Hz * ? WHERE CellId = %d AND Speed_Hz < 10000000;",
                           GetSharedDynTableName(), cell->GetId());
    } else {
        // A cell's own table may not exist, and that is reported as false before any statement is
        // sent.
        const QString table = GetCellDynTableName(cell);
        if (!TableExists(table))
            return false;
        sql = FormatString("UPDATE %s SET Speed_Hz = Speed_Hz * ? WHERE Speed_Hz < 10000000;", table);
    }
    if (ExecuteBound(sql, {{&factor, 8, COLTYPE_DOUBLE}}) == 0)
        return false;
    // DBL_MAX means that no new speed was given, so the unset records stay as they are. The new
    // speed is set after the scaling; the other way round it would be multiplied as well.
    if (newSpeed == DBL_MAX)
        return true;
    return SetDynSpeeds(cell, newSpeed, true);
}

// With onlyUnset just the records above 10000000 get the speed, otherwise all records of the cell
// do. A speed of exactly 10000000 is neither scaled by ScaleDynSpeeds nor taken as unset here.
bool DB_SQLite::SetDynSpeeds(CDataCell* cell, double speedHz, bool onlyUnset) {
    if (!cell)
        return false;
    QString sql;
    // The shared table always needs the CellId condition, also when all speeds are set, since it
    // holds the records of other cells too.
    if (UsesSharedTables())
        sql = onlyUnset
                  ? FormatString("UPDATE %s SET Speed_Hz = ? WHERE CellId = %d AND Speed_Hz > 10000000;",
                                 GetSharedDynTableName(), cell->GetId())
                  : FormatString("UPDATE %s SET Speed_Hz = ? WHERE CellId = %d;", GetSharedDynTableName(),
                                 cell->GetId());
    else
        sql = onlyUnset ? FormatString("UPDATE %s SET Speed_Hz = ? WHERE Speed_Hz > 10000000;",
                                       GetCellDynTableName(cell))
                        : FormatString("UPDATE %s SET Speed_Hz = ?;", GetCellDynTableName(cell));
    return ExecuteBound(sql, {{&speedHz, 8, COLTYPE_DOUBLE}}) == 1;
}
