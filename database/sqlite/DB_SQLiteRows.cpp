// Generic table operations of the SQLite back-end: dropping, testing and counting tables, row
// sizes, the row-by-row copy, and the rollback and savepoints of transactions.
#include "core/FormatString.h"
#include "database/RowCopy.h"
#include "database/schema/FieldList.h"
#include "database/sqlite/DB_SQLite.h"

#include <sqltypes.h>

#include <QStringList>

#include <cstdlib>
#include <new>

namespace {

constexpr int kRowRecords = kRowCopyRecords;

} // namespace

int DB_SQLite::GetColumnTypeSize(int colType) {
    switch (colType) {
    case COLTYPE_IDENTITY:
    case COLTYPE_INT:
    case COLTYPE_DATETIME:
        return 4;
    case COLTYPE_DOUBLE:
    case COLTYPE_FLOAT:
        return 8;
    case COLTYPE_NONE:
    case COLTYPE_TEXT:
    case COLTYPE_BLOB:
    case COLTYPE_XML:
    case COLTYPE_JSON:
        return 0;
    default:
        return -1;
    }
}

int DB_SQLite::EstimateRowSize(t_TblDef table) {
    int size = 0;
    for (const t_ColDef& c : table.cols) {
        const int n = GetColumnTypeSize(c.type);
        if (n > 0)
            size += n;
    }
    return size;
}

bool DB_SQLite::SetIdentityInsert(const t_TblDef&, bool) {
    return true;
}

bool DB_SQLite::DropTable(const QString& table) {
    return Execute(FormatString("DROP TABLE IF EXISTS %s;", table)) == 1;
}

bool DB_SQLite::TableExists(const QString& table) {
    return CSqliteDb::TableExists(table);
}

bool DB_SQLite::ReadTableExists(const QString& table, bool& exists) {
    return CSqliteDb::ReadTableExists(table, exists);
}

bool DB_SQLite::CountRows(const t_TblDef& table, int& count) {
    count = 0;
    return QueryRow(FormatString("SELECT COUNT(*) FROM %s;", table.name), {{&count, 4, COLTYPE_INT}});
}

bool DB_SQLite::ReadIdentityValues(const t_TblDef& table, std::vector<int32_t>& ids, void*) {
    ids.clear();
    int count = 0;
    if (!CountRows(table, count))
        return false;
    if (count < 1)
        return true;
    QString key;
    if (!GetKeyFieldName(table, key)) {
        ReportMessage(QStringLiteral("Table %s does not have Identity column"), table.name);
        return false;
    }
    return ReadRowIds(
        ids, count,
        [&](int32_t* first, uint64_t& rows) {
            return QueryRows(FormatString("SELECT %s FROM %s;", key, table.name), &rows, 4, nullptr,
                             QString(), 0, 1, {{first, 4, COLTYPE_INT}});
        },
        [&] { ReportMessage(QStringLiteral("%s - Cant allocate memory %d"), table.name, count * 4); });
}

bool DB_SQLite::ReadColumnValue(const t_TblDef& table, int* rowId, std::vector<t_ColDef>& row) {
    QString key;
    if (!rowId || !GetKeyFieldName(table, key))
        return false;
    std::vector<int> blobColumns;
    if (!PrepareRowRecords(table, row, blobColumns))
        return false;
    const int columns = int(table.cols.size());
    QStringList select;
    for (int i = 0; i < kRowRecords && i < columns; ++i)
        select << (table.cols[size_t(i)].type == COLTYPE_BLOB
                       ? FormatString("length(%s)", table.cols[size_t(i)].name)
                       : table.cols[size_t(i)].name);
    SqlBindingList bindings;
    for (int i = 0; i < kRowRecords; ++i)
        bindings[i] = SqlBinding{row[size_t(i)].value, uint64_t(row[size_t(i)].size), row[size_t(i)].type};
    // The key is bound, so that the statements of a table's rows are prepared once.
    int32_t id = *rowId;
    const SqlBindingList keyParam{{&id, 4, COLTYPE_INT}};
    std::vector<bool> nulls(size_t(kRowRecords), false);
    bool found = false;
    const bool ran = QueryEachRowWithParams(
        FormatString("SELECT %s FROM %s WHERE %s = ?;", select.join(QStringLiteral(", ")), table.name, key),
        keyParam, [&](const SqlRow& result) {
            result.ReadColumns(bindings);
            for (int i = 0; i < kRowRecords && i < columns; ++i)
                nulls[size_t(i)] = result.IsNull(i);
            found = true;
            return false;
        });
    if (!ran || !found) {
        ClearFieldValueList(row);
        return false;
    }
    // A NULL column is a record without storage and with the size -1, written back as NULL.
    for (int i = 0; i < kRowRecords && i < columns; ++i)
        if (nulls[size_t(i)])
            SetRowRecordNull(row[size_t(i)]);
    return ReadRowBlobs(row, blobColumns, [&](t_ColDef& r, int32_t length) {
        return QueryRowWithParams(FormatString("SELECT %s FROM %s WHERE %s = ?;", r.name, table.name, key),
                                  keyParam, {{r.value, uint64_t(length), COLTYPE_BLOB}});
    });
}

bool DB_SQLite::InsertRow(const QString& table, std::vector<t_ColDef>& row, void*) {
    if (int(row.size()) != kRowRecords)
        return false;
    QStringList names;
    SqlBindingList bindings;
    RowInsertBindings(row, names, bindings);
    QStringList marks;
    for (qsizetype i = 0; i < names.size(); ++i)
        marks << QStringLiteral("?");
    return ExecuteBound(FormatString("INSERT INTO %s(%s) VALUES(%s);", table,
                                     names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
                        bindings) == 1;
}

bool DB_SQLite::RollbackTransaction() {
    std::lock_guard<ReportingMutex> lock(CSqliteDb::m_Lock);
    // Whatever ends the transaction, the cached records may hold its writes.
    ClearDynRecordCache();
    if (!CSqliteDb::IsInTransaction())
        return false;
    // Ending the conversion's transaction here would leave the later writes to autocommit.
    if (IsConversionHeld()) {
        MarkConversionFailed();
        return false;
    }
    // Every savepoint ends with the transaction.
    m_SavepointDepth = 0;
    return Execute(QStringLiteral("ROLLBACK;")) == 1;
}

bool DB_SQLite::TransactionEndedBySqlite() {
    // After some errors (SQLITE_FULL, SQLITE_IOERR) SQLite rolls the whole transaction back
    // itself, savepoints and all: they are forgotten here, and nothing is run that would fail
    // on them or begin a transaction of its own.
    if (CSqliteDb::IsInTransaction())
        return false;
    m_SavepointDepth = 0;
    return true;
}

bool DB_SQLite::TakeSavepoint() {
    std::lock_guard<ReportingMutex> lock(CSqliteDb::m_Lock);
    if (ExecuteKept(FormatString("SAVEPOINT orvex_sp_%d;", m_SavepointDepth + 1)) != 1)
        return false;
    ++m_SavepointDepth;
    return true;
}

bool DB_SQLite::RollbackToSavepoint() {
    std::lock_guard<ReportingMutex> lock(CSqliteDb::m_Lock);
    // The cache does not know what was written since the savepoint: all of it goes.
    ClearDynRecordCache();
    if (m_SavepointDepth < 1 || TransactionEndedBySqlite())
        return false;
    return Execute(FormatString("ROLLBACK TO SAVEPOINT orvex_sp_%d;", m_SavepointDepth)) == 1;
}

bool DB_SQLite::ReleaseSavepoint() {
    std::lock_guard<ReportingMutex> lock(CSqliteDb::m_Lock);
    if (m_SavepointDepth < 1 || TransactionEndedBySqlite())
        return false;
    // The level is given up even when the release fails: the savepoint is gone either way.
    return ExecuteKept(FormatString("RELEASE SAVEPOINT orvex_sp_%d;", m_SavepointDepth--)) == 1;
}
