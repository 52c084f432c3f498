// The server back-end's dynamic records: one row a record in the cell's dynamic table (or the
// shared one), the data as the stored block, three header fields in XmlParams.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/DynRecordParams.h"
#include "database/DynRecordRows.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "model/cells/DataCell.h"

#include <algorithm>
#include <memory>
#include <new>

namespace {

// The header columns after Id and Time, as the dynamic tables name them.
const QStringList& RecordColumns() {
    static const QStringList columns{
        QStringLiteral("Time"),          QStringLiteral("Data"),     QStringLiteral("Size"),
        QStringLiteral("DataLength"),    QStringLiteral("DataStep"), QStringLiteral("Min1"),
        QStringLiteral("Min2"),          QStringLiteral("Max1"),     QStringLiteral("Max2"),
        QStringLiteral("DC_A"),          QStringLiteral("DC_B"),     QStringLiteral("Avg"),
        QStringLiteral("FFTWindow"),     QStringLiteral("Speed_Hz"), QStringLiteral("Flags"),
        QStringLiteral("MaxSeverityId"), QStringLiteral("Type"),     QStringLiteral("Instrument"),
        QStringLiteral("XmlParams")};
    return columns;
}

} // namespace

bool DB_MsSql_2008::ReadDynRecord(CDataCell* cell, int recordId, DynRecordHeader& hdr, uint8_t*& data,
                                  uint64_t& len, int& packFlags) {
    hdr = DynRecordHeader{};
    data = nullptr;
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    QString xml;
    int32_t stored = 0;
    DynRecordReadRow r;
    SqlBindingList columns = r.Bindings({&xml, 0, COLTYPE_TEXT});
    columns[DynRecordReadRow::kColumns] = {&stored, 4, COLTYPE_INT};
    if (!Row(QStringLiteral(
                 "SELECT %1, %2, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, "
                 "Speed_Hz, Flags, MaxSeverityId, %3, Instrument, XmlParams, %4(%5) FROM %6 WHERE ID = %7;")
                 .arg(Col(QStringLiteral("Time")), Col(QStringLiteral("Size")), Col(QStringLiteral("Type")),
                      BlobLengthFunction(), Col(QStringLiteral("Data")), table)
                 .arg(recordId),
             columns))
        return false;
    // Only the stored bytes are handed on, at most Size of them.
    const int32_t n = std::max(0, std::min(r.size, stored));
    std::unique_ptr<uint8_t[]> buffer(new (std::nothrow) uint8_t[n ? size_t(n) : 1]);
    if (!buffer)
        return false;
    if (n > 0 && !Row(QStringLiteral("SELECT %1 FROM %2 WHERE ID = %3;")
                          .arg(Col(QStringLiteral("Data")), table)
                          .arg(recordId),
                      {{buffer.get(), uint64_t(n), COLTYPE_BLOB}}))
        return false;
    r.h.Time = SqlTimestampToFileTime(r.time);
    DynParamTextToHeader(xml, r.h);
    hdr = r.h;
    data = buffer.release();
    len = uint64_t(n);
    packFlags = r.flags;
    return true;
}

bool DB_MsSql_2008::InsertDynRecord(CDataCell* cell, int& recordId, const DynRecordHeader& hdr,
                                    const uint8_t* data, uint64_t len, int packFlags) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    DynRecordWriteRow row(hdr, data, len, packFlags);
    int32_t cellId = cell->GetId();
    int32_t id = recordId;
    SqlBindingList bindings = row.Bindings();
    QStringList columns = RecordColumns();
    const int n = int(columns.size());
    if (recordId > 0) {
        QStringList sets;
        for (const QString& c : columns)
            sets << Col(c) + QStringLiteral(" = ?");
        bindings[n] = {&id, 4, COLTYPE_INT};
        // A record another program removed must not count as stored.
        return ExecChanging(
            QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?;").arg(table, sets.join(QStringLiteral(", "))),
            bindings);
    }
    if (UsesSharedTables()) {
        columns << QStringLiteral("CellId");
        bindings[n] = {&cellId, 4, COLTYPE_INT};
    }
    int32_t newId = 0;
    if (!InsertWithId(table, columns, bindings, newId))
        return false;
    recordId = newId;
    return true;
}

bool DB_MsSql_2008::DeleteDynRecords(CDataCell* cell, const int* ids, int count, I_InfoWnd*, double, double) {
    if (!cell || !ids || count <= 0)
        return false;
    const QString table = GetDynTableName(cell);
    const QString own =
        UsesSharedTables() ? QStringLiteral(" AND CellId = %1").arg(cell->GetId()) : QString();
    // A server may give a freed id again: a cached copy would then stand for another record.
    DropCachedDynRecords(cell, ids, count);
    if (count == 1 && ids[0] == -1)
        return Exec(UsesSharedTables()
                        ? QStringLiteral("DELETE FROM %1 WHERE CellId = %2;").arg(table).arg(cell->GetId())
                        : QStringLiteral("DELETE FROM %1;").arg(table));
    // A statement a chunk of ids, not one a record: under a lock held elsewhere the first one waits
    // and the rest are not tried, and the cell's records go together or not at all.
    constexpr int kIdsPerDelete = 500;
    CDbTransaction scope(this);
    for (int i = 0; i < count; i += kIdsPerDelete) {
        QStringList chunk;
        for (int k = i; k < std::min(count, i + kIdsPerDelete); ++k)
            chunk << QString::number(ids[k]);
        if (!Exec(QStringLiteral("DELETE FROM %1 WHERE ID IN(%2)%3;").arg(table, chunk.join(u','), own))) {
            scope.Rollback();
            return false;
        }
    }
    return scope.Commit();
}

bool DB_MsSql_2008::CountDynRecords(CDataCell* cell, uint64_t& count) {
    if (!cell)
        return false;
    // A cell not stored yet (a new one in its dialog) has no table and no records.
    if (cell->GetId() < 1) {
        count = 0;
        return true;
    }
    const QString table = GetDynTableName(cell);
    if (!UsesSharedTables() && !ODBC_Server::TableExists(table, m_TablesRead == 0)) {
        t_TblDef own = Tbl_Cell_Dyn_Template;
        own.name = table;
        CreateOrAlterTable(own, 0);
    }
    int32_t n = 0;
    if (!CountOf(UsesSharedTables() ? QStringLiteral("%1 WHERE CellId = %2").arg(table).arg(cell->GetId())
                                    : table,
                 n))
        return false;
    count = uint64_t(std::max(0, n));
    return true;
}

bool DB_MsSql_2008::ReadDynRecordHeaders(CDataCell* cell, DynRecordIndexEntry*& entries, uint64_t& count,
                                         I_InfoWnd* progress, double from, double to) {
    entries = nullptr;
    count = 0;
    uint64_t total = 0;
    if (!CountDynRecords(cell, total))
        return false;
    if (total == 0)
        return true;
    const QString table = GetDynTableName(cell);
    QString columns = QString::fromLatin1(kDynHeaderColumns);
    columns.replace(QStringLiteral("Time,"), Col(QStringLiteral("Time")) + u',');
    columns.replace(QStringLiteral(" Type,"), u' ' + Col(QStringLiteral("Type")) + u',');
    const QString where =
        UsesSharedTables() ? QStringLiteral(" WHERE CellId = %1").arg(cell->GetId()) : QString();
    std::vector<DynRecordHeaderRow> rows;
    try {
        rows.resize(size_t(total));
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint64_t read = total;
    if (QueryRecords(QStringLiteral("SELECT %1 FROM %2%3 ORDER BY Id ASC;").arg(columns, table, where), &read,
                     int(sizeof(DynRecordHeaderRow)), progress, QString(), from, to,
                     DynHeaderRowBindings(rows[0], false)) != 1)
        return false;
    return DynEntriesFromRows(rows, read, entries, count);
}

bool DB_MsSql_2008::GetLastDynRecordId(CDataCell* cell, int& id) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    int32_t last = 0;
    if (!Row(UsesSharedTables()
                 ? QStringLiteral("SELECT MAX(ID) FROM %1 WHERE CellId = %2").arg(table).arg(cell->GetId())
                 : QStringLiteral("SELECT MAX(ID) FROM %1").arg(table),
             {{&last, 4, COLTYPE_INT}}))
        return false;
    id = last;
    return true;
}
