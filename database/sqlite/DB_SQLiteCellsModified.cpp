// The Modified column of every loaded cell that is due for a check, in one statement.
#include "core/FormatString.h"
#include "core/ProgramTime.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"

#include <memory>
#include <new>

namespace {

// Fetches the Modified time of the loaded cells due for a check with one SELECT and adds each to
// the caller's map. The cells are filtered first, their ids fill the IN list, and every row is
// matched back to its cell by id.
struct ModifiedRow {
    int32_t id;
    SQL_TIMESTAMP_STRUCT modified;
};

} // namespace

bool DB_SQLite::ReadCellsModified(std::map<CDataCell*, SYSTEMTIME>& modified) {
    std::vector<CDataCell*> cells;
    CollectLoadedCells(cells);
    std::erase_if(cells, [](CDataCell* cell) { return !cell->IsModifiedCheckDue(); });
    const uint64_t kept = cells.size();
    if (kept == 0)
        return true;
    const QString list = CellIdList(cells);
    std::unique_ptr<ModifiedRow[]> rows(new (std::nothrow) ModifiedRow[kept]());
    if (!rows)
        return false;
    // Goes in as the room in rows and comes back as the number read, which is smaller than kept
    // when a cell's row is gone.
    uint64_t read = kept;
    if (!QueryRows(FormatString("SELECT ID, Modified FROM %s WHERE ID IN(%s);", Tbl_Cell.name, list), &read,
                   int(sizeof(ModifiedRow)), nullptr, QString(), 0, 0,
                   {{&rows[0].id, 4, COLTYPE_INT}, {&rows[0].modified, 16, COLTYPE_DATETIME}}))
        return false;
    for (uint64_t i = 0; i < read; ++i)
        if (CDataCell* cell = FindCell(rows[i].id))
            modified[cell] = SqlTimestampToSystemTime(rows[i].modified);
    return true;
}
