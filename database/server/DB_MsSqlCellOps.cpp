// The server back-end's record updates, time ranges, batch reads and the deletes of tree items
// and cells.
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/DynRecordParams.h"
#include "database/DynRecordRows.h"
#include "database/TreeRowDeletes.h"
#include "database/schema/SchemaTables.h"
#include "database/server/DB_MsSql_2008.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"

#include <algorithm>
#include <memory>
#include <new>
#include <set>

namespace {

// The cells' own tables that a committed delete left to drop, where a drop commits what came
// before it; the server's own bookkeeping, in no copy of the database.
const t_TblDef Tbl_Cell_Drops{"Tbl_Cell_Drops",
                              {
                                  {"ID", COLTYPE_IDENTITY},
                                  {"CellId", COLTYPE_INT, 1},
                                  {"TableName", COLTYPE_TEXT},
                              }};

struct ModifiedRow {
    int32_t id;
    SQL_TIMESTAMP_STRUCT modified;
};

} // namespace

bool DB_MsSql_2008::UpdateDynRecord(CDataCell* cell, int recordId, const DynRecordHeader& hdr) {
    if (recordId < 1)
        return true;
    if (!cell)
        return false;
    DynRecordHeader h = hdr;
    SQL_TIMESTAMP_STRUCT ts = FileTimeToSqlTimestamp(hdr.Time);
    QString xml = DynParamXmlText(hdr);
    int32_t id = recordId;
    SqlBindingList bindings = DynHeaderUpdateBindings(h, ts, {&xml, 0, COLTYPE_TEXT});
    bindings[10] = {&id, 4, COLTYPE_INT};
    // A record another program removed must not count as updated.
    return ExecChanging(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?;")
                            .arg(GetDynTableName(cell), DynHeaderUpdateSets(Col(QStringLiteral("Time")))),
                        bindings);
}

bool DB_MsSql_2008::UpdateDynXmlParams(CDataCell* cell, int recordId, double redval) {
    if (!cell)
        return false;
    const QString table = GetDynTableName(cell);
    int32_t id = recordId;
    QString xml;
    if (!Row(QStringLiteral("SELECT XmlParams FROM %1 WHERE Id = %2;").arg(table).arg(recordId),
             {{&xml, 0, COLTYPE_TEXT}}))
        return false;
    DynRecordHeader h;
    DynParamTextToHeader(xml, h);
    h.RedVal = redval;
    xml = DynParamXmlText(h);
    return ExecChanging(QStringLiteral("UPDATE %1 SET XmlParams = ? WHERE Id = ?;").arg(table),
                        {{&xml, 0, COLTYPE_TEXT}, {&id, 4, COLTYPE_INT}});
}

bool DB_MsSql_2008::WriteDynSeverities(CDataCell* cell, const std::vector<DynSeverityPair>& pairs) {
    if (pairs.empty())
        return true;
    if (!cell)
        return false;
    for (const QString& sql :
         DynSeverityStatements(GetDynTableName(cell), pairs, UsesSharedTables() ? cell->GetId() : 0)) {
        if (!Exec(sql))
            return false;
    }
    return true;
}

// The first and last time of a cell's rows: MIN and MAX of the columns; an empty cell gives
// zero times.
static bool TimeRange(DB_MsSql_2008& db, const QString& table, const QString& firstColumn,
                      const QString& lastColumn, int32_t sharedCellId, double& firstMs, double& lastMs) {
    SQL_TIMESTAMP_STRUCT first{};
    SQL_TIMESTAMP_STRUCT last{};
    const QString where =
        sharedCellId > 0 ? QStringLiteral(" WHERE CellId = %1").arg(sharedCellId) : QString();
    if (!db.Row(QStringLiteral("SELECT MIN(%1) FROM %2%3;").arg(firstColumn, table, where),
                {{&first, sizeof first, COLTYPE_DATETIME}}) ||
        !db.Row(QStringLiteral("SELECT MAX(%1) FROM %2%3;").arg(lastColumn, table, where),
                {{&last, sizeof last, COLTYPE_DATETIME}}))
        return false;
    firstMs = SqlTimestampToMs(first);
    lastMs = SqlTimestampToMs(last);
    return true;
}

bool DB_MsSql_2008::GetStatTimeRange(CDataCell* cell, double& firstMs, double& lastMs) {
    if (!cell || cell->GetId() < 1)
        return false;
    return TimeRange(*this, GetStatTableName(cell), QStringLiteral("TimeFrom"), QStringLiteral("TimeTo"),
                     UsesSharedTables() ? cell->GetId() : 0, firstMs, lastMs);
}

bool DB_MsSql_2008::GetDynTimeRange(CDataCell* cell, double& firstMs, double& lastMs) {
    if (!cell || !cell->IsDynamic() || cell->GetId() < 1)
        return false;
    const QString time = Col(QStringLiteral("Time"));
    return TimeRange(*this, GetDynTableName(cell), time, time, UsesSharedTables() ? cell->GetId() : 0,
                     firstMs, lastMs);
}

bool DB_MsSql_2008::ReadDynDataByIds(CDataCell* cell, std::map<int, DynRecordInfo>& batch) {
    if (batch.empty())
        return true;
    if (!cell)
        return false;
    // One statement a chunk of ids, the headers with the data; the ids are the map's integers.
    constexpr size_t kIdsPerRead = 500;
    const QString head =
        QStringLiteral(
            "SELECT Id, %1, DataLength, DataStep, Min1, Min2, Max1, Max2, DC_A, DC_B, Avg, FFTWindow, "
            "Speed_Hz, %2, Instrument, MaxSeverityId, XmlParams, %3, Flags, %4 FROM %5 WHERE ID IN(")
            .arg(Col(QStringLiteral("Time")), Col(QStringLiteral("Type")), Col(QStringLiteral("Size")),
                 Col(QStringLiteral("Data")), GetDynTableName(cell));
    std::set<int> filled;
    bool allocated = true;
    DynRecordHeaderRow r;
    const SqlBindingList columns = DynHeaderRowBindings(r, true);
    const auto onRow = [&](std::vector<uint8_t>& blob) {
        const auto e = batch.find(r.id);
        if (e == batch.end() || filled.count(r.id))
            return true;
        if (!FillDynRecordInfo(e->second, r, blob.data(), blob.size())) {
            allocated = false;
            return false;
        }
        filled.insert(r.id);
        return true;
    };
    for (auto it = batch.begin(); it != batch.end();) {
        QString sql = head;
        for (size_t k = 0; it != batch.end() && k < kIdsPerRead; ++it, ++k) {
            if (k > 0)
                sql += u',';
            sql += QString::number(it->first);
        }
        sql += QStringLiteral(");");
        if (QueryEachRowWithBlob(sql, columns, onRow) != 1 || !allocated)
            return false;
    }
    return EndDynBatch(batch, filled);
}

bool DB_MsSql_2008::DeleteTreeItem(CBranch* item, I_InfoWnd* progress, double from, double to) {
    return DeleteBranchRows(*this, item, progress, from, to,
                            [this](const QString& sql) { return Exec(sql); });
}

bool DB_MsSql_2008::DeleteCellRows(CDataCell* cell) {
    const int32_t cellId = cell ? cell->GetId() : 0;
    return DeleteCellDataRows(
        *this, cell, [this](const QString& sql) { return Exec(sql); },
        [this, cellId](const QString& table) {
            std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
            // Only SQL Server drops a table inside the transaction; elsewhere the drop commits
            // what came before it. There the rows go in the transaction and the table is listed
            // with them, to be dropped after the commit or, when that drop does not happen, at
            // the next open. A table left behind is empty: a new cell given the same id, by a
            // server that gives a freed id again or by a program that knows no list, finds
            // nothing of the deleted one.
            if (Dialect() != ServerDialect::MsSql && IsInOdbcTransaction()) {
                bool exists = false;
                if (!ReadTableExists(table, exists))
                    return false;
                if (!exists)
                    return true;
                bool listed = false;
                if (!ReadTableExists(Tbl_Cell_Drops.name, listed))
                    return false;
                if (!Exec(QStringLiteral("DELETE FROM %1;").arg(table)))
                    return false;
                if (listed) {
                    int32_t id = cellId;
                    QString name = table;
                    if (!ExecBound(QStringLiteral("INSERT INTO %1 (CellId, TableName) VALUES (?, ?);")
                                       .arg(Tbl_Cell_Drops.name),
                                   {{&id, 4, COLTYPE_INT}, {&name, 0, COLTYPE_TEXT}}))
                        return false;
                }
                m_DropsAfterCommit.push_back({table, m_SavepointDepth, cellId});
                return true;
            }
            const bool dropped = DropTable(table);
            if (dropped && Dialect() != ServerDialect::MsSql)
                LongWorkBound::NotePartKept(this);
            return dropped;
        });
}

bool DB_MsSql_2008::UnlistDroppedTable(int32_t cellId, const QString& table) {
    int32_t id = cellId;
    QString name = table;
    // By the indexed id: the rows that other workstations' open deletes list stay unlocked.
    return ExecBound(
        QStringLiteral("DELETE FROM %1 WHERE CellId = ? AND TableName = ?;").arg(Tbl_Cell_Drops.name),
        {{&id, 4, COLTYPE_INT}, {&name, 0, COLTYPE_TEXT}});
}

void DB_MsSql_2008::MakeDropList() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    // Once a connection, on a loaded tree: an open reads the database as it is and makes nothing,
    // and the schema is not made under the tables' feet.
    if (m_bDropListTried || !m_pTreeRoot || Dialect() == ServerDialect::MsSql || IsInOdbcTransaction() ||
        IsViewOnly())
        return;
    m_bDropListTried = true;
    bool listed = false;
    if (ReadTableExists(Tbl_Cell_Drops.name, listed) && !listed && CreateOrAlterTable(Tbl_Cell_Drops, 0) == 1)
        CreateTableIndexes(Tbl_Cell_Drops);
}

void DB_MsSql_2008::FinishListedDrops() {
    std::lock_guard<ReportingMutex> lock(ODBC_Server::m_Lock);
    // A drop would commit an open transaction; SQL Server needs no list.
    if (Dialect() == ServerDialect::MsSql || IsInOdbcTransaction() || IsViewOnly())
        return;
    bool listed = false;
    if (!ReadTableExists(Tbl_Cell_Drops.name, listed) || !listed)
        return;
    constexpr int kMaxListed = 1000;
    std::vector<int32_t> cellIds(kMaxListed);
    std::vector<QString> tables(kMaxListed);
    const int rows = QueryArrays(
        QStringLiteral("SELECT CellId, TableName FROM %1;").arg(Tbl_Cell_Drops.name), kMaxListed, nullptr,
        QString(), 0, 0, {{cellIds.data(), 4, COLTYPE_INT}, {tables.data(), sizeof(QString), COLTYPE_TEXT}});
    if (rows <= 0)
        return;
    // The listed tables were emptied with their cells: the open does not wait for one that
    // another workstation still uses. The first such drop leaves it and the rest, to the log,
    // for a later open.
    constexpr int kListedDropWaitS = 1;
    const bool bounded = m_bLockWaitBounded;
    const int boundS = m_LockWaitBoundS;
    const bool ranOut = m_bLockWaitRanOut;
    BoundLockWait(kListedDropWaitS);
    for (int i = 0; i < rows; ++i) {
        // Only a cell's own table of the listed id is ever dropped, whatever the row names.
        const int32_t id = cellIds[size_t(i)];
        const QString& table = tables[size_t(i)];
        if (table != FormatString(Tbl_Cell_Stat_Template.name, id) &&
            table != FormatString(Tbl_Cell_Dyn_Template.name, id)) {
            UnlistDroppedTable(id, table);
            continue;
        }
        // A cell of that id again (a restore brought it back, or it was given the freed id)
        // keeps its table, now its own.
        int32_t count = -1;
        if (!Row(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE ID = %2;").arg(Tbl_Cell.name).arg(id),
                 {{&count, 4, COLTYPE_INT}}))
            break;
        if (count == 0 && !DropTable(table)) {
            if (I_Db::m_pErr)
                I_Db::m_pErr->LogText(
                    QStringLiteral("The table %1 of a deleted cell was not dropped").arg(table));
            break;
        }
        UnlistDroppedTable(id, table);
    }
    BoundLockWait(bounded ? boundS : 0);
    m_bLockWaitRanOut = ranOut;
}

bool DB_MsSql_2008::ReadCellsModified(std::map<CDataCell*, SYSTEMTIME>& modified) {
    std::vector<CDataCell*> cells;
    CollectLoadedCells(cells);
    std::erase_if(cells, [](CDataCell* cell) { return !cell->IsModifiedCheckDue(); });
    const uint64_t kept = cells.size();
    if (kept == 0)
        return true;
    std::unique_ptr<ModifiedRow[]> rows(new (std::nothrow) ModifiedRow[kept]());
    if (!rows)
        return false;
    uint64_t read = kept;
    // The ids are the loaded cells' own numbers.
    if (QueryRecords(QStringLiteral("SELECT ID, Modified FROM %1 WHERE ID IN(%2);")
                         .arg(Tbl_Cell.name, CellIdList(cells)),
                     &read, int(sizeof(ModifiedRow)), nullptr, QString(), 0, 0,
                     {{&rows[0].id, 4, COLTYPE_INT}, {&rows[0].modified, 16, COLTYPE_DATETIME}}) != 1)
        return false;
    for (uint64_t i = 0; i < read; ++i)
        if (CDataCell* cell = FindCell(rows[i].id))
            modified[cell] = SqlTimestampToSystemTime(rows[i].modified);
    return true;
}

// --- Single columns of the cell row ---

// An UPDATE of one column of the cell's row; false when no row has the cell's id.
static bool WriteCellColumn(DB_MsSql_2008& db, CDataCell* cell, const QString& column,
                            const SqlBinding& value) {
    if (!cell)
        return false;
    int32_t id = cell->GetId();
    return db.ExecChanging(QStringLiteral("UPDATE %1 SET %2 = ? WHERE ID = ?;").arg(Tbl_Cell.name, column),
                           {value, {&id, 4, COLTYPE_INT}});
}

bool DB_MsSql_2008::ReadCellModified(CDataCell* cell, SYSTEMTIME& modified) {
    if (!cell)
        return false;
    SQL_TIMESTAMP_STRUCT ts{};
    if (!Row(QStringLiteral("SELECT Modified FROM %1 WHERE ID = %2;").arg(Tbl_Cell.name).arg(cell->GetId()),
             {{&ts, sizeof ts, COLTYPE_DATETIME}}))
        return false;
    modified = SqlTimestampToSystemTime(ts);
    return true;
}

bool DB_MsSql_2008::WriteCellModified(CDataCell* cell, const SYSTEMTIME& t) {
    SQL_TIMESTAMP_STRUCT ts = SystemTimeToSqlTimestamp(t);
    return WriteCellColumn(*this, cell, QStringLiteral("Modified"), {&ts, sizeof ts, COLTYPE_DATETIME});
}

bool DB_MsSql_2008::WriteCellLastMeasured(CDataCell* cell, const SYSTEMTIME& t) {
    SQL_TIMESTAMP_STRUCT ts = SystemTimeToSqlTimestamp(t);
    return WriteCellColumn(*this, cell, QStringLiteral("LastMeasured"), {&ts, sizeof ts, COLTYPE_DATETIME});
}

// --- Shared tables ---

void DB_MsSql_2008::ConvertToSharedTables(I_InfoWnd* progress) {
    // A server that keeps a table a cell (MySQL) stays as it is, a new database too.
    if (!CanConvertToSharedTables())
        return;
    const bool began = m_pTreeRoot && !IsInTransaction() && BeginTransaction();
    MoveCellsToSharedTables(
        *this, progress,
        {[this](const QString& sql) { return Exec(sql); },
         [this](const QString& table) { return DropTable(table); },
         [this](const QString& table) { return ODBC_Server::TableExists(table, m_TablesRead == 0); },
         [this](const QString& c) { return Col(c); }});
    m_RouteFormat = 1;
    Exec(QStringLiteral("UPDATE %1 SET Route_Format = 1;").arg(Tbl_Info.name));
    if (began)
        CommitTransaction();
}
