/*
 * Lists the tables of a database's schema and creates or alters them one after another.
 * CollectSchemaTables gathers the definitions, and CreateOrUpgradeSchema then applies each with
 * its indexes and reports progress between two given bounds. CreateNewSchema takes the same path
 * with a flag set, which spares a new database the message and the pause for its missing version
 * row. The first failed read or failed table ends the run.
 */
#include "database/SchemaUpgrade.h"

#include "core/FormatString.h"
#include "core/I_InfoWnd.h"
#include "database/DbTransaction.h"
#include "database/I_Db.h"
#include "database/schema/SchemaTables.h"

#include <chrono>
#include <mutex>
#include <thread>

namespace {

std::mutex g_PauseLock;
std::function<void(int)> g_Pause;

void Pause(int ms) {
    // The function is copied under the lock and called after its release, so a long pause holds up
    // no one who sets another, and the function may itself call SetSchemaPauseFunction.
    std::function<void(int)> pause;
    {
        std::lock_guard<std::mutex> lock(g_PauseLock);
        pause = g_Pause;
    }
    if (pause)
        pause(ms);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// A copy of a per-cell template named for the cell.
t_TblDef CellTable(const t_TblDef& templ, int32_t cellId) {
    t_TblDef table = templ;
    // The template's name is a format pattern that takes the cell's id.
    table.name = FormatString(templ.name, cellId);
    return table;
}

} // namespace

void SetSchemaPauseFunction(std::function<void(int ms)> pause) {
    std::lock_guard<std::mutex> lock(g_PauseLock);
    g_Pause = std::move(pause);
}

bool HasIndexedColumn(const t_TblDef& table) {
    for (const t_ColDef& c : table.cols) {
        if (c.indexed != 0)
            return true;
    }
    return false;
}

bool CollectSchemaTables(I_Db& db, std::vector<t_TblDef>& tables) {
    // Appends without clearing, and a false return leaves the entries added so far in the list.
    for (const t_TblDef* table : GetFixedSchemaTables())
        tables.push_back(*table);
    int version = 0;
    int programVersion = 0;
    int routeFormat = 0;
    switch (db.ReadStoredVersion(version, programVersion, routeFormat)) {
    case I_Db::VersionRead::Failed:
        return false;
    case I_Db::VersionRead::None:
        // An existing file may get its version from the writer that is making it.
        if (!db.IsCreatingNewSchema()) {
            db.SetInfoText(QStringLiteral("Err q route format?"));
            Pause(2000);
        }
        return true;
    case I_Db::VersionRead::Read:
        break;
    }
    if (routeFormat != 0)
        return true;
    // A file older than the cell table has no cell of its own table either.
    bool exists = false;
    if (!db.ReadTableExists(Tbl_Cell.name, exists))
        return false;
    // Stays empty when there is no cell table, so the loop below adds nothing and the fixed tables
    // are the result.
    std::vector<int32_t> cellIds;
    if (exists && !db.ReadIdentityValues(Tbl_Cell, cellIds))
        return false;
    for (int32_t id : cellIds) {
        t_TblDef stat = CellTable(Tbl_Cell_Stat_Template, id);
        if (!db.ReadTableExists(stat.name, exists))
            return false;
        if (exists) {
            tables.push_back(std::move(stat));
            continue;
        }
        t_TblDef dyn = CellTable(Tbl_Cell_Dyn_Template, id);
        if (!db.ReadTableExists(dyn.name, exists))
            return false;
        if (exists)
            tables.push_back(std::move(dyn));
    }
    return true;
}

bool I_Db::CreateNewSchema(I_InfoWnd* progress) {
    m_bCreatingNewSchema = true;
    const bool ok = CreateOrUpgradeSchema(progress, 0, 100);
    m_bCreatingNewSchema = false;
    return ok;
}

bool I_Db::CreateOrUpgradeSchema(I_InfoWnd* progress, double from, double to) {
    // Each return below is preceded by EndSchemaUpdate.
    BeginSchemaUpdate(progress, from, to);
    // Committed whatever happens: the tables done before a failure keep their changes.
    CDbTransaction transaction(this);
    std::vector<t_TblDef> tables;
    if (!CollectSchemaTables(*this, tables)) {
        EndSchemaUpdate();
        return false;
    }
    const int n = int(tables.size());
    for (int i = 0; i < n; ++i) {
        if (progress) {
            // From 0 to 100 with 40 tables a step is 2.5: index 10 reports 25 and the last, index
            // 39, reports 97.5.
            const double step = (to - from) / n;
            progress->SetInfoValue(from + i * step);
            progress->SetInfoText(FormatString("[%d/%d]", i, n));
        }
        // Only a result of 1 is success. Indexes come after their table, whose columns they need.
        if (CreateOrAlterTable(tables[size_t(i)], 1) != 1 ||
            (HasIndexedColumn(tables[size_t(i)]) && CreateTableIndexes(tables[size_t(i)]) != 1)) {
            EndSchemaUpdate();
            return false;
        }
    }
    if (progress)
        progress->SetInfoText(QString());
    CreateCellIdIndexes();
    EndSchemaUpdate();
    return true;
}
