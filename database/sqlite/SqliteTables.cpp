#include "database/sqlite/SqliteTables.h"

#include "core/FormatString.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/SqliteDb.h"

#include <QStringList>

#include <algorithm>

namespace {

// "name TYPE, name TYPE, ..." of every column.
QString ColumnDefinitions(CSqliteDb& db, const t_TblDef& table) {
    QStringList defs;
    for (const t_ColDef& c : table.cols)
        defs << c.name + QLatin1Char(' ') + db.GetColumnSqlType(c.type);
    return defs.join(QStringLiteral(", "));
}

// An identity column cannot be added in place: rename, create, copy, drop, all or nothing.
int RebuildTable(CSqliteDb& db, const t_TblDef& table) {
    QStringList copied;
    for (const t_ColDef& c : table.cols) {
        if (c.type != COLTYPE_IDENTITY)
            copied << c.name;
    }
    const QString copyList = copied.join(QStringLiteral(", "));
    const QString steps[] = {
        QStringLiteral("SAVEPOINT altertbl;"),
        FormatString("ALTER TABLE %s RENAME TO %s_bck", table.name, table.name),
        FormatString("CREATE TABLE '%s'(%s)", table.name, ColumnDefinitions(db, table)),
        FormatString("INSERT INTO %s(%s) SELECT %s FROM %s_bck;", table.name, copyList, copyList, table.name),
        FormatString("DROP TABLE %s_bck", table.name),
        QStringLiteral("RELEASE SAVEPOINT altertbl;"),
    };
    for (const QString& sql : steps) {
        if (db.Execute(sql) != 1) {
            db.Execute(QStringLiteral("ROLLBACK TO SAVEPOINT altertbl;"));
            // ROLLBACK TO keeps the savepoint, and with it a transaction that nothing would
            // commit: release it so later writes are not lost when the connection closes.
            db.Execute(QStringLiteral("RELEASE SAVEPOINT altertbl;"));
            return 0;
        }
    }
    return 1;
}

} // namespace

int CreateOrAlterTable(CSqliteDb& db, const t_TblDef& table, int upgradeFlag) {
    (void)upgradeFlag;
    if (!db.TableExists(table.name)) {
        if (db.Execute(FormatString("CREATE TABLE '%s'(%s)", table.name, ColumnDefinitions(db, table))) == 1)
            return 1;
        db.ReportError(QStringLiteral("Failed to create table!"), -1);
        return 0;
    }
    // Without the stored columns every column would look missing and the table be rebuilt.
    std::vector<QString> stored;
    if (!db.ReadColumnNames(table.name, stored))
        return 0;
    for (const t_ColDef& c : table.cols) {
        if (std::find(stored.begin(), stored.end(), c.name) != stored.end())
            continue;
        if (c.type == COLTYPE_IDENTITY) {
            if (RebuildTable(db, table) != 1)
                return 0;
            continue;
        }
        if (db.Execute(FormatString("ALTER TABLE %s ADD COLUMN %s %s", table.name, c.name,
                                    db.GetColumnSqlType(c.type))) != 1) {
            db.ReportError(QStringLiteral("Dbase Err Alter Table"), -1);
            return 0;
        }
    }
    return 1;
}

int CreateTableIndexes(CSqliteDb& db, const t_TblDef& table) {
    QStringList indexed;
    for (const t_ColDef& c : table.cols) {
        if (c.indexed != 0)
            indexed << c.name;
    }
    if (indexed.isEmpty())
        return 1;
    return db.Execute(FormatString("CREATE INDEX IF NOT EXISTS idx_%s ON %s(", table.name, table.name) +
                      indexed.join(QLatin1Char(',')) + QStringLiteral(");"));
}

int CreateCellIdIndexes(CSqliteDb& db) {
    int result = 1;
    for (const t_OwnerIndex& index : GetOwnerIndexes()) {
        // A copy into a new file makes its tables one by one.
        if (!db.TableExists(index.table->name))
            continue;
        if (db.Execute(FormatString("CREATE INDEX IF NOT EXISTS idx_%s_%s ON %s(%s);", index.table->name,
                                    index.Suffix(), index.table->name,
                                    index.columns.join(QLatin1Char(',')))) != 1)
            result = 0;
    }
    return result;
}
