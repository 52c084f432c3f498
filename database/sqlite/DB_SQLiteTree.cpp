// The rows of the machine tree and its cells in the SQLite back-end: reading them all on
// opening, re-reading one, inserting or updating from the objects, deleting an item with
// what it owns and a cell with its data, and the move of per-cell data into the shared tables.
#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/TreeRowBindings.h"
#include "database/TreeRowDeletes.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"

#include <QFile>
#include <QStringList>

#include <sqlite3.h>

#include <array>
#include <cfloat>
#include <cstdio>
#include <memory>
#include <new>

namespace {

const QString kTreeColumns = QStringLiteral(
    "SELECT \t\t\t\t  \t\tID, Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, Stopped, "
    "IcoId, \t\t\t\t\t\tLabels, Bands, IgnrInhBands, Groups, XmlParams, Modified  \t\t\t\t   FROM %s");

// Count, allocate, read: the whole-table read of the tree and the cells.
template <typename Rec>
bool ReadAllRows(DB_SQLite& db, const QString& table, const QString& selectSql, const QString& countFailure,
                 bool reportAllocFailure, SqlBindingList (*bind)(Rec&), Rec*& rows, uint64_t& count,
                 I_InfoWnd* progress, double from, double to) {
    rows = nullptr;
    count = 0;
    int32_t stored = 0;
    if (!db.QueryRow(FormatString("SELECT COUNT(*) FROM %s;", table), {{&stored, 4, COLTYPE_INT}})) {
        db.ReportError(countFailure, -1);
        return false;
    }
    if (stored <= 0)
        return true;
    Rec* list = new (std::nothrow) Rec[size_t(stored)];
    if (!list) {
        if (reportAllocFailure)
            db.ReportError(
                FormatString("Error read cells - memory allocation error - too much datacells(%d)?", stored),
                -1);
        return false;
    }
    uint64_t read = uint64_t(stored);
    if (!db.QueryRows(selectSql, &read, int(sizeof(Rec)), progress, QString(), from, to, bind(list[0]))) {
        delete[] list;
        return false;
    }
    rows = list;
    count = read;
    return true;
}

} // namespace

bool DB_SQLite::ReadTree(TreeItemRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) {
    return ReadAllRows<TreeItemRec>(
        *this, Tbl_Tree.name,
        FormatString(kTreeColumns + QStringLiteral(" ORDER BY ID, SortId, Parent ASC"), Tbl_Tree.name),
        QStringLiteral("Failed to read tree"), false, &TreeRowBindings, rows, count, progress, from, to);
}

bool DB_SQLite::ReadCells(CellRec*& rows, uint64_t& count, I_InfoWnd* progress, double from, double to) {
    const QString sql = FormatString(
        "SELECT \t\t\t\t\tID, Name, Parent, DataType, SortId, SubType, MeasConditions, Modified, DbFlags, "
        "LastMeasured, IntervalType, \t\t\t\t  \tInterval, ToRoute, RouteEntry, MaxSeverityId, GraphView, "
        "Labels, "
        "Bands, Limits, IgnrInhBands, XmlParams \t\t\t\t   FROM %s ORDER BY Parent, SortId, ID ASC",
        Tbl_Cell.name);
    return ReadAllRows<CellRec>(*this, Tbl_Cell.name, sql, QStringLiteral("Cant read cell count?"), true,
                                &CellRowBindings, rows, count, progress, from, to);
}

bool DB_SQLite::ReadTreeItem(CBranch* branch) {
    if (!branch)
        return false;
    TreeItemRec row;
    if (!QueryRow(
            FormatString(kTreeColumns + QStringLiteral(" WHERE ID = %d"), Tbl_Tree.name, branch->GetId()),
            TreeRowBindings(row)))
        return false;
    branch->SetFromTreeRow(row);
    return true;
}

bool DB_SQLite::ReadCell(CDataCell* cell) {
    if (!cell)
        return false;
    CellRec row;
    const QString sql = FormatString("SELECT ID, Name, Parent, DataType, SortId, SubType, MeasConditions, "
                                     "Modified, DbFlags, LastMeasured, "
                                     "IntervalType, Interval, ToRoute, \t\t\t\t  RouteEntry, MaxSeverityId, "
                                     "GraphView, Labels, Bands, Limits, "
                                     "IgnrInhBands, XmlParams FROM %s WHERE ID = %d",
                                     Tbl_Cell.name, cell->GetId());
    if (!QueryRow(sql, CellRowBindings(row)))
        return false;
    cell->LoadFromDbRow(row);
    return true;
}

bool DB_SQLite::CountTreeItems() {
    // As a count that fails: a table list not read is taken for a tree.
    bool exists = false;
    if (!ReadTableExists(Tbl_Tree.name, exists))
        return true;
    if (!exists)
        return false;
    int32_t count = 0;
    if (!QueryRow(FormatString("SELECT COUNT(*) FROM %s;", Tbl_Tree.name), {{&count, 4, COLTYPE_INT}}))
        return true;
    return count > 0;
}

bool DB_SQLite::InsertTreeItem(CBranch* item) {
    if (!item)
        return false;
    const int32_t parentId = ParentIdOf(item);
    double speed = StoredSpeed(item->GetSpeedHz());
    double speedFactor = item->GetPointSpeedFactor();
    double tachoFactor = item->GetTachoFactor();
    SQL_TIMESTAMP_STRUCT modified = GetLocalSqlTimestamp();
    QString name = item->GetName();
    const int32_t sortId = item->GetSortId();
    const int32_t type = item->GetType();
    const int32_t icon = item->GetIconId();
    const int32_t stopped = item->IsRunning() ? 0 : 1;
    std::unique_ptr<BandsXml> bands(item->GetBandsCopy());
    if (!bands)
        bands = std::make_unique<BandsXml>();
    QString ignored = item->GetIgnoredInheritedBands();
    std::unique_ptr<GroupsXml> groups = item->GetGroupsCopy();
    XmlTreeParams emptyParams;
    XmlTreeParams* params = item->GetParams() ? item->GetParams() : &emptyParams;
    const SqlBindingList bindings{{&name, 0, COLTYPE_TEXT},
                                  {&speed, 8, COLTYPE_DOUBLE},
                                  {&speedFactor, 8, COLTYPE_DOUBLE},
                                  {&tachoFactor, 8, COLTYPE_DOUBLE},
                                  {bands.get(), 0, COLTYPE_XML},
                                  {&ignored, 0, COLTYPE_TEXT},
                                  {groups.get(), 0, COLTYPE_XML},
                                  {params, 0, COLTYPE_XML},
                                  {&modified, sizeof(SQL_TIMESTAMP_STRUCT), COLTYPE_DATETIME}};

    // The ids and codes are bound as well: one kept statement serves every branch.
    int32_t parent = parentId;
    int32_t sort = sortId;
    int32_t kind = type;
    int32_t iconId = icon;
    int32_t stoppedFlag = stopped;
    int32_t id = item->GetId();
    const SqlBinding parentB{&parent, 4, COLTYPE_INT};
    const SqlBinding sortB{&sort, 4, COLTYPE_INT};
    const SqlBinding kindB{&kind, 4, COLTYPE_INT};
    const SqlBinding iconB{&iconId, 4, COLTYPE_INT};
    const SqlBinding stoppedB{&stoppedFlag, 4, COLTYPE_INT};

    if (item->GetId() != -1) {
        int64_t changed = 0;
        const QString sql = FormatString(
            "UPDATE %s SET Name=?, Parent=?, SortId=?, Type=?, IcoId=?, Speed_Hz=?, Speed_Factor=?, "
            "Tacho_Factor=?, Stopped=?, Bands=?, IgnrInhBands=?, Groups=?, XmlParams=?, Modified = ? "
            "WHERE ID = ?;",
            Tbl_Tree.name);
        const SqlBindingList update{
            bindings[0], parentB,     sortB,       kindB,       iconB,
            bindings[1], bindings[2], bindings[3], stoppedB,    bindings[4],
            bindings[5], bindings[6], bindings[7], bindings[8], {&id, 4, COLTYPE_INT}};
        // A row that is gone is no save.
        if (ExecuteUpdate(sql, update, changed) != 1 || changed < 1) {
            ReportError(QStringLiteral("Error while saving tree item!"), -1);
            return false;
        }
        item->SetModified(modified);
        return true;
    }

    QString sql;
    SqlBindingList insert = bindings;
    const bool isRoot = item->GetParent() == nullptr;
    if (!isRoot) {
        sql = FormatString("INSERT INTO %s(Name, Parent, SortId, Type, Speed_Hz, Speed_Factor, Tacho_Factor, "
                           "Stopped, IcoId, Bands, IgnrInhBands, Groups, XmlParams, Modified) "
                           "VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
                           Tbl_Tree.name);
        insert = {bindings[0], parentB, sortB,       kindB,       bindings[1], bindings[2], bindings[3],
                  stoppedB,    iconB,   bindings[4], bindings[5], bindings[6], bindings[7], bindings[8]};
    } else {
        if (m_pTreeRoot) {
            // The caller keeps the object: it may be linked somewhere already.
            ReportMessage(QStringLiteral("Tree already has a root"));
            return false;
        }
        sql = FormatString(
            "INSERT INTO %s(Name, Parent, SortId, Type,  Speed_Hz, Speed_Factor, Tacho_Factor, "
            "Stopped, IcoId, Bands, IgnrInhBands, Groups, XmlParams, Modified) VALUES(?, 0, 0, %d, "
            "?, ?, ?, %d, %d, ?, ?, ?, ?, ?);",
            Tbl_Tree.name, type, stopped, icon);
    }
    // The id comes from the connection: the collector may insert rows of its own meanwhile.
    int32_t newId = -1;
    if (ExecuteInsert(sql, insert, newId) != 1) {
        ReportError(QStringLiteral("Failed to insert tree item!"), -1);
        return false;
    }
    item->SetId(newId);
    if (isRoot)
        m_pTreeRoot.reset(item);
    std::array<ChannelSensorRec, kChannelSensorCount> sensors;
    ResetChannelSensors6(sensors.data());
    if (item->GetChannelSensors(sensors.data(), false))
        SaveTreeSensor(item, sensors.data());
    StoreInsertedBranchBearings(item);
    item->SetModified(modified);
    return true;
}

bool DB_SQLite::InsertCell(CDataCell* cell) {
    if (!cell)
        return false;
    // Only the columns written here: the display record has a column of its own.
    CellWriteRow row(cell);
    // A cell outside the tree is not written.
    if (!cell->GetParent() || row.parentId == 0)
        return false;
    int32_t id = cell->GetId();
    // Every value is bound: the texts stay the same from cell to cell, so their statements are
    // prepared once per connection.
    if (id != -1) {
        // Made once: the text is the same for every cell.
        static const QString sql = FormatString(
            "UPDATE %s SET Name=?, Parent=?, DataType=?, SortId=?, SubType=?, MeasConditions=?, DbFlags=?, "
            "LastMeasured=?, IntervalType=?, Interval=?, ToRoute=?, RouteEntry=?, MaxSeverityId=?, Labels=?, "
            "Bands=?, Limits=?, IgnrInhBands=?, XmlParams=?, Modified=? WHERE ID=?;",
            Tbl_Cell.name);
        SqlBindingList bindings = row.Bindings();
        bindings[CellWriteRow::kColumns] = {&id, 4, COLTYPE_INT};
        int64_t changed = 0;
        if (ExecuteUpdate(sql, bindings, changed) != 1 || changed < 1) {
            ReportError(QStringLiteral("Error while saving data cell!"), -1);
            return false;
        }
        cell->SetModified(SqlTimestampToSystemTime(row.modified));
        return true;
    }

    // A new cell starts without flags.
    row.dbFlags = 0;
    static const QString sql = FormatString(
        "INSERT INTO %s(Name, Parent, DataType, SortId, SubType, MeasConditions, DbFlags, LastMeasured, "
        "IntervalType, Interval, ToRoute, RouteEntry, MaxSeverityId, Labels, Bands, Limits, IgnrInhBands, "
        "XmlParams, Modified) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?);",
        Tbl_Cell.name);
    int32_t newId = -1;
    if (ExecuteInsert(sql, row.Bindings(), newId) != 1) {
        // The cell stays the caller's, unchanged: it may already be among its parent's children.
        ReportError(QStringLiteral("Failed to insert cell!"), -1);
        return false;
    }
    cell->SetId(newId);
    CreateCellDataTable(*this, cell);
    cell->SetModified(SqlTimestampToSystemTime(row.modified));
    return true;
}

bool DB_SQLite::DeleteTreeItem(CBranch* item, I_InfoWnd* progress, double from, double to) {
    return DeleteBranchRows(*this, item, progress, from, to,
                            [this](const QString& sql) { return Execute(sql) == 1; });
}

bool DB_SQLite::DeleteCellRows(CDataCell* cell) {
    // The per-cell table may never have been made: its absence must not keep the cell.
    return DeleteCellDataRows(
        *this, cell, [this](const QString& sql) { return Execute(sql) == 1; },
        [this](const QString& table) {
            return Execute(FormatString("DROP TABLE IF EXISTS %s;", table)) == 1;
        });
}

void DB_SQLite::ConvertToSharedTables(I_InfoWnd* progress) {
    if (!m_pTreeRoot) {
        m_RouteFormat = 1;
        Execute(QStringLiteral("UPDATE Tbl_Info SET Route_Format=1"));
        return;
    }
    const int32_t storedFormat = m_RouteFormat;
    const bool began = !IsInTransaction() && BeginTransaction();
    MoveCellsToSharedTables(
        *this, progress,
        {[this](const QString& sql) { return Execute(sql) == 1; },
         [this](const QString& table) { return Execute(FormatString("DROP TABLE %s;", table)) == 1; },
         [this](const QString& table) { return CSqliteDb::TableExists(table); },
         [](const QString& c) { return c; }});
    m_RouteFormat = 1;
    Execute(QStringLiteral("UPDATE Tbl_Info SET Route_Format=1;"));
    // A commit that fails (no room) takes the format's row back: the cells keep reading and
    // writing where the file says, and a later run moves what is left.
    if (began && !CommitOrRollBack(this))
        m_RouteFormat = storedFormat;
}

bool DB_SQLite::BackupToFile(const QString& target) {
    std::lock_guard<ReportingMutex> lock(CSqliteDb::m_Lock);
    if (!m_pDb)
        return false;
    // Written beside the target first, so an older copy is only replaced by a whole new one.
    const QString temporary = target + QStringLiteral(".tmp");
    QFile::remove(temporary);
    sqlite3* copy = nullptr;
    bool ok = sqlite3_open16(temporary.utf16(), &copy) == SQLITE_OK;
    if (ok) {
        sqlite3_backup* backup = sqlite3_backup_init(copy, "main", m_pDb, "main");
        ok = backup != nullptr;
        if (backup) {
            int rc = SQLITE_OK;
            // Busy while the collector commits: the copy waits, at most about 30 s.
            for (int wait = 0; wait < 600; ++wait) {
                rc = sqlite3_backup_step(backup, -1);
                if (rc != SQLITE_OK && rc != SQLITE_BUSY && rc != SQLITE_LOCKED)
                    break;
                if (rc != SQLITE_OK)
                    sqlite3_sleep(50);
            }
            ok = rc == SQLITE_DONE;
            if (sqlite3_backup_finish(backup) != SQLITE_OK)
                ok = false;
        }
    }
    if (!ok)
        ReportError(FormatString("Backup to %s failed: %s", target,
                                 QString::fromUtf8(copy ? sqlite3_errmsg(copy) : "out of memory")),
                    -1);
    sqlite3_close(copy);
    if (ok) {
        RemoveJournalFiles(target);
        ok = ::rename(QFile::encodeName(temporary).constData(), QFile::encodeName(target).constData()) == 0;
    }
    if (!ok)
        QFile::remove(temporary);
    return ok;
}
