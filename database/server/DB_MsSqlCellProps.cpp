// The server back-end's single columns of cell rows and of dynamic records: severities,
// references, the graph view, labels, families and speeds.
#include "core/XmlNode.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/cells/Labels.h"

#include <algorithm>
#include <cfloat>
#include <cstdlib>

// Reads and updates single columns of a cell's row in Tbl_Cell and of its records in the dynamic
// table, by SQL text with bound values. The label and family columns go through ReadDynColumn and
// WriteDynColumn, which leave the checks of cell and record id to their callers. With shared
// tables, the statements over a cell's whole set of records add a CellId condition; with a table
// per cell, the table itself is the limit. Severity changes to records also drop cached records,
// which would otherwise keep the old values.
bool DB_MsSql_2008::ReadTreeItemModified(I_DB_TreeItem* item, SQL_TIMESTAMP_STRUCT& modified) {
    if (!item)
        return false;
    return Row(QStringLiteral("SELECT Modified FROM %1 WHERE ID = %2;").arg(Tbl_Tree.name).arg(item->GetId()),
               {{&modified, sizeof modified, COLTYPE_DATETIME}});
}

bool DB_MsSql_2008::WriteCellSeverity(CDataCell* cell, int severityId) {
    if (!cell)
        return false;
    SQL_TIMESTAMP_STRUCT now = GetLocalSqlTimestamp();
    int32_t severity = severityId;
    int32_t id = cell->GetId();
    // The bindings follow the order of the question marks: severity, time, id. Severity and
    // Modified change in one statement, so a reader does not find the new severity with the old
    // time.
    return ExecBound(
        QStringLiteral("UPDATE %1 SET MaxSeverityId = ?, Modified = ? WHERE ID = ?;").arg(Tbl_Cell.name),
        {{&severity, 4, COLTYPE_INT}, {&now, sizeof now, COLTYPE_DATETIME}, {&id, 4, COLTYPE_INT}});
}

// One integer column of the cell's row.
static bool ReadCellInt(DB_MsSql_2008& db, CDataCell* cell, const QString& column, int& value) {
    // Reads into a local first, so a failed read leaves the caller's value as it was. The cell
    // must not be null here; both callers test it before the call.
    int32_t read = 0;
    if (!db.Row(
            QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(column, Tbl_Cell.name).arg(cell->GetId()),
            {{&read, 4, COLTYPE_INT}}))
        return false;
    value = read;
    return true;
}

bool DB_MsSql_2008::ReadCellMaxSeverity(CDataCell* cell, int& severityId) {
    // Set before the read, so a null cell or a failed read leaves -1 and not an old value of the
    // caller's. ReadCellLastValueSeverity does not do this: there the caller's value stays.
    severityId = -1;
    return cell && ReadCellInt(*this, cell, QStringLiteral("MaxSeverityId"), severityId);
}

// Unlike WriteCellSeverity, this leaves the Modified column of the row alone.
bool DB_MsSql_2008::WriteCellLastValueSeverity(CDataCell* cell, int severityId) {
    if (!cell)
        return false;
    int32_t severity = severityId;
    int32_t id = cell->GetId();
    return ExecBound(QStringLiteral("UPDATE %1 SET LastValSeverityId = ? WHERE ID = ?;").arg(Tbl_Cell.name),
                     {{&severity, 4, COLTYPE_INT}, {&id, 4, COLTYPE_INT}});
}

bool DB_MsSql_2008::ReadCellLastValueSeverity(CDataCell* cell, int& severityId) {
    return cell && ReadCellInt(*this, cell, QStringLiteral("LastValSeverityId"), severityId);
}

// Takes two reads: the length first, to size the buffer, then the bytes. The outputs are set only
// after both succeed, so on failure the caller has a null buffer and length 0 and nothing to free.
bool DB_MsSql_2008::ReadCellReference(CDataCell* cell, uint8_t*& buffer, int& length) {
    buffer = nullptr;
    length = 0;
    if (!cell)
        return false;
    int32_t size = 0;
    const QString ref = Col(QStringLiteral("Ref"));
    if (!Row(QStringLiteral("SELECT %1(%2) FROM %3 WHERE ID = %4;")
                 .arg(BlobLengthFunction(), ref, Tbl_Cell.name)
                 .arg(cell->GetId()),
             {{&size, 4, COLTYPE_INT}}))
        return false;
    if (size < 0)
        return false;
    // An empty reference counts as success with a null buffer, so callers must look at the length
    // as well as the result.
    if (size == 0)
        return true;
    // The caller frees the buffer with free().
    auto* data = static_cast<uint8_t*>(malloc(size_t(size)));
    if (!data)
        return false;
    if (!Row(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;").arg(ref, Tbl_Cell.name).arg(cell->GetId()),
             {{data, uint64_t(size), COLTYPE_BLOB}})) {
        free(data);
        return false;
    }
    buffer = data;
    length = size;
    return true;
}

bool DB_MsSql_2008::WriteCellReference(CDataCell* cell, const uint8_t* data, int length) {
    // A negative length would become a huge unsigned size in the binding below.
    if (!cell || length < 0)
        return false;
    int32_t id = cell->GetId();
    return ExecBound(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?;").arg(Tbl_Cell.name, Col(QStringLiteral("Ref"))),
        {{const_cast<uint8_t*>(data), uint64_t(length), COLTYPE_BLOB}, {&id, 4, COLTYPE_INT}});
}

bool DB_MsSql_2008::WriteCellGraphView(CDataCell* cell) {
    // A cell without a graph view returns false silently; only a failed update reports a message.
    if (!cell || !cell->GetGraphView())
        return false;
    int32_t id = cell->GetId();
    if (!ExecBound(QStringLiteral("UPDATE %1 SET GraphView = ? WHERE ID = ?;").arg(Tbl_Cell.name),
                   {{cell->GetGraphView(), 0, COLTYPE_XML}, {&id, 4, COLTYPE_INT}})) {
        ReportMessage(QStringLiteral("Error while saving CellViewParam!"));
        return false;
    }
    return true;
}

// --- Single columns of dynamic records ---

bool DB_MsSql_2008::ReadDynColumn(CDataCell* cell, int recordId, const QString& column,
                                  const SqlBinding& into) {
    // No row leaves the binding untouched and still reads as true.
    SqlBindingList bindings;
    // The binding points at the caller's variable, which must stay alive until SqlGetData returns.
    bindings[0] = into;
    uint32_t rows = 1;
    return SqlGetData(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;")
                          .arg(column, GetDynTableName(cell))
                          .arg(recordId),
                      &rows, 0, nullptr, QString(), 0, 0, bindings) == 1;
}

bool DB_MsSql_2008::WriteDynColumn(CDataCell* cell, int recordId, const QString& column,
                                   const SqlBinding& from) {
    // A record that has no row changes nothing and writes as false.
    int32_t id = recordId;
    return ExecChanging(
        QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?;").arg(GetDynTableName(cell), column),
        {from, {&id, 4, COLTYPE_INT}});
}

bool DB_MsSql_2008::ReadLabels(CDataCell* cell, int recordId, Labels* labels) {
    if (!cell || recordId < 1 || !labels)
        return false;
    return ReadDynColumn(cell, recordId, QStringLiteral("Labels"), {labels, 0, COLTYPE_XML});
}

bool DB_MsSql_2008::WriteLabels(CDataCell* cell, int recordId, const Labels* labels) {
    if (!cell || recordId < 1 || !labels)
        return false;
    return WriteDynColumn(cell, recordId, QStringLiteral("Labels"),
                          {const_cast<Labels*>(labels), 0, COLTYPE_XML});
}

bool DB_MsSql_2008::ReadDynFamilies(CDataCell* cell, int recordId, QString& families) {
    if (!cell || recordId < 1)
        return false;
    return ReadDynColumn(cell, recordId, QStringLiteral("Families"), {&families, 0, COLTYPE_TEXT});
}

bool DB_MsSql_2008::WriteDynFamilies(CDataCell* cell, int recordId, const QString& families) {
    if (!cell || recordId < 1)
        return false;
    return WriteDynColumn(cell, recordId, QStringLiteral("Families"),
                          {const_cast<QString*>(&families), 0, COLTYPE_TEXT});
}

// A failed count also gives false, so false does not prove that the record is missing.
bool DB_MsSql_2008::RowExists(CDataCell* cell, int recordId) {
    if (!cell || recordId < 1)
        return false;
    int32_t count = 0;
    return CountOf(QStringLiteral("%1 WHERE ID = %2").arg(GetDynTableName(cell)).arg(recordId), count) &&
           count > 0;
}

// Cuts the list down to the records that have labels and keeps its order. Example: for 7, 3, 9 the
// query covers ids 3 to 9; if it finds 3 and 5, the 5 is ignored as not in the list, and 3
// remains. On failure the list is unchanged.
bool DB_MsSql_2008::KeepLabelledRecords(CDataCell* cell, std::vector<int>& recordIds) {
    if (recordIds.empty())
        return true;
    if (!cell)
        return false;
    // One read over the id range of the list; an empty or NULL column has no labels.
    const auto [low, high] = std::minmax_element(recordIds.begin(), recordIds.end());
    // In shared tables the id range can also take in records of other cells.
    const QString own =
        UsesSharedTables() ? QStringLiteral("CellId = %1 AND ").arg(cell->GetId()) : QString();
    const QString fromWhere = QStringLiteral("%1 WHERE %2Id BETWEEN %3 AND %4 AND Labels IS NOT NULL AND "
                                             "Labels <> ''")
                                  .arg(GetDynTableName(cell), own)
                                  .arg(*low)
                                  .arg(*high);
    int32_t count = 0;
    if (!CountOf(fromWhere, count))
        return false;
    std::vector<int32_t> labelled(size_t(std::max(count, 0)));
    if (count > 0) {
        uint32_t rows = uint32_t(count);
        if (SqlGetData(QStringLiteral("SELECT Id FROM %1;").arg(fromWhere), &rows, 0, nullptr, QString(), 0,
                       0, {{labelled.data(), 4, COLTYPE_INT}}) != 1)
            return false;
        // Fewer rows may arrive than were counted; without the cut, the leftover zeros would stay
        // in the list as ids.
        labelled.resize(rows);
    }
    // The query gives no order, and binary_search needs a sorted list.
    std::sort(labelled.begin(), labelled.end());
    std::erase_if(recordIds,
                  [&](int id) { return !std::binary_search(labelled.begin(), labelled.end(), id); });
    return true;
}

// The cell rows are written first. If a later statement fails, that first update is not undone
// here, so a caller that needs both or neither must hold a transaction.
bool DB_MsSql_2008::SetMaxSeverityForIds(std::vector<CDataCell*> cells, int severityId) {
    if (cells.empty())
        return true;
    const QString list = CellIdList(cells);
    if (!Exec(QStringLiteral("UPDATE %1 SET MaxSeverityId = %2 WHERE ID IN(%3);")
                  .arg(Tbl_Cell.name)
                  .arg(severityId)
                  .arg(list)))
        return false;
    if (UsesSharedTables()) {
        const bool ok = Exec(QStringLiteral("UPDATE %1 SET MaxSeverityId = %2 WHERE CellId IN(%3);")
                                 .arg(GetSharedDynTableName())
                                 .arg(severityId)
                                 .arg(list));
        // The update went past the cache, whose records could still hold the old severity.
        if (ok)
            ClearDynRecordCache();
        return ok;
    }
    // The per-cell tables are marked as not yet evaluated.
    size_t updated = 0;
    for (CDataCell* cell : cells) {
        if (!cell)
            continue;
        if (Exec(QStringLiteral("UPDATE %1 SET MaxSeverityId = -1;").arg(GetDynTableName(cell)))) {
            ++updated;
            ClearDynRecordCache();
        }
    }
    // A null cell or a failed table does not stop the loop, but makes the result false: with 9 of
    // 10 tables updated, the nine stay changed and the caller gets false.
    return updated == cells.size();
}

bool DB_MsSql_2008::ResetDynSeverities(CDataCell* cell) {
    if (!cell)
        return false;
    const bool reset = Exec(
        UsesSharedTables() ? QStringLiteral("UPDATE %1 SET MaxSeverityId = 0 WHERE CellId = %2;")
                                 .arg(GetDynTableName(cell))
                                 .arg(cell->GetId())
                           : QStringLiteral("UPDATE %1 SET MaxSeverityId = 0;").arg(GetDynTableName(cell)));
    // Cached records would still carry their old states.
    if (reset) {
        // The id -1 stands for all records of the cell, so one entry is enough.
        const int wholeCell = -1;
        DropCachedDynRecords(cell, &wholeCell, 1);
    }
    return reset;
}

// The speed columns of a cell's records; shared tables keep to the cell's rows.
static QString DynSpeedWhere(DB_MsSql_2008& db, CDataCell* cell, const QString& condition) {
    QStringList terms;
    if (db.UsesSharedTables())
        terms << QStringLiteral("CellId = %1").arg(cell->GetId());
    if (!condition.isEmpty())
        terms << condition;
    return terms.isEmpty() ? QString() : QStringLiteral(" WHERE ") + terms.join(QStringLiteral(" AND "));
}

// Speeds above 10000000 mark records whose speed is unset, so scaling passes them by. With factor
// 0.5 and newSpeed 30, a record at 50 becomes 25 and one at 20000000 becomes 30. A repeated call
// scales the set speeds again.
bool DB_MsSql_2008::ScaleDynSpeeds(CDataCell* cell, double factor, double newSpeed) {
    if (!cell)
        return false;
    const QString table = UsesSharedTables() ? GetSharedDynTableName() : GetCellDynTableName(cell);
    // A cell may have no dynamic table of its own; the call then fails before an UPDATE is sent.
    if (!UsesSharedTables() && !ODBC_Server::TableExists(table, true))
        return false;
    double f = factor;
    if (!ExecBound(QStringLiteral("UPDATE %1 SET Speed_Hz = Speed_Hz * ?%2;")
                       .arg(table, DynSpeedWhere(*this, cell, QStringLiteral("Speed_Hz < 10000000"))),
                   {{&f, 8, COLTYPE_DOUBLE}}))
        return false;
    // DBL_MAX means that no new speed is given, and the unset records stay unset.
    if (newSpeed == DBL_MAX)
        return true;
    return SetDynSpeeds(cell, newSpeed, true);
}

// With onlyUnset false, this overwrites the speed of every record of the cell, measured ones
// included.
bool DB_MsSql_2008::SetDynSpeeds(CDataCell* cell, double speedHz, bool onlyUnset) {
    if (!cell)
        return false;
    const QString table = UsesSharedTables() ? GetSharedDynTableName() : GetCellDynTableName(cell);
    double speed = speedHz;
    return ExecBound(
        QStringLiteral("UPDATE %1 SET Speed_Hz = ?%2;")
            .arg(table,
                 DynSpeedWhere(*this, cell, onlyUnset ? QStringLiteral("Speed_Hz > 10000000") : QString())),
        {{&speed, 8, COLTYPE_DOUBLE}});
}
