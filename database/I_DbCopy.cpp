// Copying a whole database into another one and restoring a database from another one, table
// by table through the back-ends' generic table operations, so that any two back-ends can meet.
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/SchemaUpgrade.h"
#include "database/schema/FieldList.h"
#include "database/schema/SchemaTables.h"

namespace {

// The record of the row copy with that column name and type (NULL or not); null when there is none.
t_ColDef* FindRowColumn(std::vector<t_ColDef>& row, const QString& name, int32_t type) {
    for (t_ColDef& c : row) {
        if (c.type == type && c.name.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    }
    return nullptr;
}

void SetRowInt(std::vector<t_ColDef>& row, const QString& name, int32_t value) {
    t_ColDef* c = FindRowColumn(row, name, COLTYPE_INT);
    if (!c)
        return;
    if (!c->value) {
        c->value = AllocFieldStorage(4);
        if (!c->value)
            return;
        c->size = 4;
    }
    *static_cast<int32_t*>(c->value) = value;
}

// A copied or restored database is never locked by the collector that locked its source.
void ClearOnlineLock(const t_TblDef& table, std::vector<t_ColDef>& row) {
    if (table.name != Tbl_Info.name)
        return;
    t_ColDef* c = FindRowColumn(row, QStringLiteral("OnlineLock"), COLTYPE_TEXT);
    if (c && c->value)
        static_cast<QString*>(c->value)->clear();
}

// Without the measured data the cells carry no severity of it and no data flags.
void AdjustCopiedRow(const t_TblDef& table, std::vector<t_ColDef>& row, bool withData) {
    if (!withData && table.name == Tbl_Cell.name) {
        SetRowInt(row, QStringLiteral("MaxSeverityId"), -1);
        SetRowInt(row, QStringLiteral("DbFlags"), 0);
    }
    ClearOnlineLock(table, row);
}

// The rows of every listed table the database can count. A count reads the whole table: on a
// large one that is long work, not a user's read. -1 when a lost connection or a lock held
// elsewhere, told already, stopped a count: the work ends there.
int64_t CountAllRows(I_Db& db, const std::vector<t_TblDef>& tables, CProgress& progress) {
    const LongWorkBound longWork(&db);
    int64_t total = 0;
    for (const t_TblDef& table : tables) {
        progress.SetInfoTextF(QStringLiteral("Analyse table : %s"), table.name);
        int count = 0;
        if (db.CountRows(table, count))
            total += count;
        else if (db.ConnectionWasLost() || LongWorkBound::BusyTold(&db))
            return -1;
    }
    return total;
}

// One table of the restore, dropped, created and filled inside the restore's transaction; false
// when a row cannot be read or inserted.
bool RestoreTable(I_Db& db, I_Db& source, const t_TblDef& table, const std::vector<int32_t>& ids, int64_t& k,
                  int64_t total) {
    db.DropTable(table.name);
    if (db.CreateOrAlterTable(table, 0) != 1)
        return false;
    db.SetIdentityInsert(table, true);
    bool ok = true;
    const int n = int(ids.size());
    std::vector<t_ColDef> row;
    for (int i = 0; ok && i < n; ++i) {
        db.SetInfoTextF(QStringLiteral("Table : %s (%d/%d)"), table.name, i, n);
        db.SetProgressStep(++k, total);
        int32_t id = ids[size_t(i)];
        ok = source.ReadColumnValue(table, &id, row);
        if (ok) {
            ClearOnlineLock(table, row);
            ok = db.InsertRow(table.name, row);
        }
        ClearFieldValueList(row);
    }
    db.SetIdentityInsert(table, false);
    return ok;
}

} // namespace

bool I_Db::IsMeasuredDataTable(const QString& table) {
    for (const t_TblDef* t :
         {&Tbl_Cell_Stats, &Tbl_Cell_Dyns, &Tbl_Records, &Tbl_StaticData_Readable, &Tbl_Cell_Bin}) {
        if (t->name == table)
            return true;
    }
    return false;
}

QString I_Db::GetStorageIdentity() {
    return QString();
}

bool I_Db::IsSameDatabase(I_Db* other) {
    if (!other)
        return false;
    if (other == this)
        return true;
    const QString mine = GetStorageIdentity();
    return !mine.isEmpty() && mine == other->GetStorageIdentity();
}

bool I_Db::CopyTablesTo(CopyContext& context) {
    context.done = false;
    I_Db* target = context.target;
    if (!target)
        return false;
    // Dropping the target's tables would drop this database's own before they are read.
    if (IsSameDatabase(target)) {
        if (m_pErr)
            m_pErr->ReportFormat(QStringLiteral("Database %s can't be copied into itself"), m_Name);
        return false;
    }
    // A target made and closed by its creation is opened for the copy and closed again.
    const bool opened = !target->IsConnected();
    if (opened) {
        int code = 1;
        if (!target->Connect(&code, nullptr) || code != 1)
            return false;
    }
    const bool copied = CopyAllTables(context);
    if (opened)
        target->Disconnect();
    return copied;
}

bool I_Db::CopyAllTables(CopyContext& context) {
    I_Db* target = context.target;
    SetInfoText(QStringLiteral("."));
    std::vector<t_TblDef> tables;
    if (!CollectSchemaTables(*this, tables))
        return false;
    SetInfoText(QStringLiteral("..."));
    const int64_t total = CountAllRows(*this, tables, *this);
    if (total < 0)
        return false;
    SetInfoText(QStringLiteral("...."));
    int64_t k = 0;
    for (const t_TblDef& table : tables) {
        SetInfoTextF(QStringLiteral("Table : %s"), table.name);
        std::vector<int32_t> ids;
        if (!ReadIdentityValues(table, ids))
            return false;
        // Whatever was written before a failure is committed: the tables done stay replaced. A
        // commit that fails (no room) leaves the table out, so the copy is not done.
        CDbTransaction scope(target);
        target->DropTable(table.name);
        if (target->CreateOrAlterTable(table, 0) != 1)
            return false;
        if (HasIndexedColumn(table))
            target->CreateTableIndexes(table);
        if (!context.withData && IsMeasuredDataTable(table.name)) {
            if (!scope.Commit())
                return false;
            continue;
        }
        target->SetIdentityInsert(table, true);
        const int n = int(ids.size());
        std::vector<t_ColDef> row;
        for (int i = 0; i < n; ++i) {
            SetInfoTextF(QStringLiteral("Table : %s (%d/%d)"), table.name, i, n);
            SetProgressStep(++k, total);
            bool ok = ReadColumnValue(table, &ids[size_t(i)], row);
            if (ok) {
                AdjustCopiedRow(table, row, context.withData);
                ok = target->InsertRow(table.name, row);
            }
            ClearFieldValueList(row);
            if (!ok) {
                target->SetIdentityInsert(table, false);
                return false;
            }
        }
        target->SetIdentityInsert(table, false);
        if (!scope.Commit())
            return false;
    }
    // The owner lookups' indexes once every table is there, and after its rows: cheaper than
    // keeping them up to date row by row.
    {
        CDbTransaction scope(target);
        target->CreateCellIdIndexes();
        if (!scope.Commit())
            return false;
    }
    context.done = true;
    return true;
}

bool I_Db::RestoreTablesFrom(RestoreContext& context) {
    context.done = false;
    I_Db* source = context.source;
    if (!source)
        return false;
    if (IsSameDatabase(source)) {
        if (m_pErr)
            m_pErr->ReportFormat(QStringLiteral("Database %s can't be restored from itself"), m_Name);
        return false;
    }
    SetInfoText(QStringLiteral("."));
    std::vector<t_TblDef> tables;
    if (!CollectSchemaTables(*source, tables))
        return false;
    SetInfoText(QStringLiteral(".."));
    const int64_t total = CountAllRows(*source, tables, *this);
    if (total < 0)
        return false;
    SetInfoText(QStringLiteral("..."));
    int64_t k = 0;
    {
        // Every table in one transaction: a restore that fails anywhere, at its commit too,
        // leaves the database as it was, never a mix of the backup's tables and its own.
        CDbTransaction whole(this);
        // Without a transaction a failure could not give the dropped tables back.
        if (!IsInTransaction())
            return false;
        for (const t_TblDef& table : tables) {
            SetInfoTextF(QStringLiteral("Table : %s"), table.name);
            std::vector<int32_t> ids;
            if (!source->ReadIdentityValues(table, ids) ||
                !RestoreTable(*this, *source, table, ids, k, total)) {
                whole.Rollback();
                return false;
            }
        }
        if (!whole.Commit())
            return false;
    }
    SetInfoText(QStringLiteral("Check create tables"));
    SetProgressStep(99, 100);
    CreateOrUpgradeSchema(nullptr, 0, 100);
    context.done = true;
    // The next open loads the restored content.
    FreeLoadedData();
    ResetLoadState();
    return true;
}

void I_Db::CopyTablesWorker(ProgressJob* job) {
    if (job && job->arg && job->userData)
        static_cast<I_Db*>(job->arg)->CopyTablesTo(*static_cast<CopyContext*>(job->userData));
}

void I_Db::RestoreTablesWorker(ProgressJob* job) {
    if (job && job->arg && job->userData)
        static_cast<I_Db*>(job->arg)->RestoreTablesFrom(*static_cast<RestoreContext*>(job->userData));
}
