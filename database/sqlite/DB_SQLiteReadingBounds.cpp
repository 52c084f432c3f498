// The span of the readings of cells in the shared tables of the SQLite back-end. A cell's
// bounds come from statements prepared once for all cells; the whole tree's from one aggregate
// of each table, taken only where it equals the union of the cells' own bounds.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/DbTransaction.h"
#include "database/ReadingTimeBounds.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"

#include <array>
#include <cmath>
#include <unordered_set>

namespace {

// Where a kind's readings lie: the first reading's and the last one's column. Statics and
// spectra take MIN and MAX of a cell's rows, recordings and binary items their first and last
// row in time order, in which a time never set (NULL) comes first.
struct ReadingTable {
    ReadingKind kind;
    const t_TblDef& table;
    const char* first;
    const char* last;
    bool Ordered() const { return kind == ReadingKind::Record || kind == ReadingKind::Binary; }
};

const std::array<ReadingTable, 4>& ReadingTables() {
    static const std::array<ReadingTable, 4> tables{{
        {ReadingKind::Static, Tbl_Cell_Stats, "TimeFrom", "TimeTo"},
        {ReadingKind::Dynamic, Tbl_Cell_Dyns, "Time", "Time"},
        {ReadingKind::Record, Tbl_Records, "Time", "Time"},
        {ReadingKind::Binary, Tbl_Cell_Bin, "DateTime", "DateTime"},
    }};
    return tables;
}

// A NULL time as the row reads read it.
double UnsetTimeMs() {
    return SqlTimestampToMs(MsToSqlTimestamp(0));
}

// Each cell by one statement prepared for all of them: the cell's id is bound.
bool ReadEachCell(CSqliteDb& db, const ReadingTable& t, const std::vector<int32_t>& ids,
                  ReadingTimeBounds& bounds) {
    bool ok = true;
    int32_t id = 0;
    const SqlBindingList params{{&id, 4, COLTYPE_INT}};
    SQL_TIMESTAMP_STRUCT first{}, last{};
    if (!t.Ordered()) {
        const QString sql =
            FormatString("SELECT MIN(%s), MAX(%s) FROM %s WHERE CellId = ?;", t.first, t.last, t.table.name);
        for (int32_t cellId : ids) {
            id = cellId;
            if (db.QueryRowWithParams(
                    sql, params,
                    {{&first, sizeof first, COLTYPE_DATETIME}, {&last, sizeof last, COLTYPE_DATETIME}}))
                bounds.Add(t.kind, SqlTimestampToMs(first), SqlTimestampToMs(last));
            else
                ok = false;
        }
        return ok;
    }
    const QString sql = FormatString("SELECT COUNT(*), COUNT(%s), MIN(%s), MAX(%s) FROM %s WHERE CellId = ?;",
                                     t.first, t.first, t.first, t.table.name);
    const double unset = UnsetTimeMs();
    for (int32_t cellId : ids) {
        id = cellId;
        int32_t rows = 0, timed = 0;
        if (!db.QueryRowWithParams(sql, params,
                                   {{&rows, 4, COLTYPE_INT},
                                    {&timed, 4, COLTYPE_INT},
                                    {&first, sizeof first, COLTYPE_DATETIME},
                                    {&last, sizeof last, COLTYPE_DATETIME}})) {
            ok = false;
            continue;
        }
        if (rows > 0)
            bounds.Add(t.kind, timed < rows ? unset : SqlTimestampToMs(first), SqlTimestampToMs(last));
    }
    return ok;
}

// The table's aggregate, when it is the union of the cells' bounds: every row belongs to one of
// the cells, no time is unset, and (for statics and spectra) no bound lies at the program time's
// origin, which a cell without rows answers. False leaves the table to the cells' reads.
bool ReadWholeTable(CSqliteDb& db, const ReadingTable& t, const std::vector<int32_t>& ids,
                    ReadingTimeBounds& bounds) {
    const std::unordered_set<int32_t> cells(ids.begin(), ids.end());
    bool foreign = false;
    // Over the CellId index: a scan of the ids alone.
    if (!db.QueryEachRow(FormatString("SELECT DISTINCT CellId FROM %s;", t.table.name),
                         [&](const SqlRow& row) {
                             const double owner = row.Double(0);
                             foreign =
                                 row.IsNull(0) || owner != double(row.Int(0)) || !cells.count(row.Int(0));
                             return !foreign;
                         }) ||
        foreign)
        return false;
    double rows = 0, timed = 0;
    SQL_TIMESTAMP_STRUCT first{}, last{};
    const QString timedRows = QString::fromLatin1(t.first) == QLatin1String(t.last)
                                  ? FormatString("COUNT(%s)", t.first)
                                  : FormatString("COUNT(%s + %s)", t.first, t.last);
    if (!db.QueryRow(FormatString("SELECT COUNT(*), %s, MIN(%s), MAX(%s) FROM %s;", timedRows, t.first,
                                  t.last, t.table.name),
                     {{&rows, sizeof rows, COLTYPE_DOUBLE},
                      {&timed, sizeof timed, COLTYPE_DOUBLE},
                      {&first, sizeof first, COLTYPE_DATETIME},
                      {&last, sizeof last, COLTYPE_DATETIME}}))
        return false;
    if (rows == 0)
        return true;
    if (timed != rows)
        return false;
    const double firstMs = SqlTimestampToMs(first);
    const double lastMs = SqlTimestampToMs(last);
    if (!t.Ordered() && (firstMs == 0 || lastMs == 0))
        return false;
    bounds.Add(t.kind, firstMs, lastMs);
    return true;
}

} // namespace

bool DB_SQLite::ReadReadingTimeBounds(const std::vector<CDataCell*>& cells, bool wholeTree,
                                      ReadingTimeBounds& bounds) {
    if (!UsesSharedTables())
        return I_Db::ReadReadingTimeBounds(cells, wholeTree, bounds);
    // The cells with data by kind; statics and spectra of no id are never read.
    std::array<std::vector<int32_t>, 4> ids;
    const auto& tables = ReadingTables();
    for (CDataCell* cell : cells) {
        if (!cell || !cell->HasData())
            continue;
        const ReadingKind kind = ReadingKindOf(*cell);
        for (size_t i = 0; i < tables.size(); ++i)
            if (tables[i].kind == kind && (tables[i].Ordered() || cell->GetId() >= 1))
                ids[i].push_back(cell->GetId());
    }
    CDbReadScope scope(this);
    bool ok = true;
    for (size_t i = 0; i < tables.size(); ++i) {
        if (ids[i].empty())
            continue;
        if (wholeTree && ReadWholeTable(*this, tables[i], ids[i], bounds))
            continue;
        ok = ReadEachCell(*this, tables[i], ids[i], bounds) && ok;
    }
    return ok;
}
