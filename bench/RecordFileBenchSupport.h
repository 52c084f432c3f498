#pragma once

// The record files the buffer benchmarks read: a new database file, reopened, with a machine
// "Pump" and its point "P1", and the cells of the records on that point.
#include "BenchDatabase.h"
#include "database/SchemaUpgrade.h"
#include "model/cells/DataCellTypes.h"

#include <QString>

#include <memory>

namespace recordbench {

// The point, null when the file could not be made.
inline CBranch* CreatePumpPoint(const QString& path, std::unique_ptr<DB_SQLite>& db) {
    benchdb::EnsureCoreApp();
    SetSchemaPauseFunction([](int) {});
    db = benchdb::CreateAndReopen(path);
    if (!db)
        return nullptr;
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    CBranch* machine = benchdb::AddBranch(db.get(), root, BRANCH_MACHINE, QStringLiteral("Pump"));
    return benchdb::AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
}

// A new cell of the type on the point, in the tree and in the file; null when either refuses it.
template <class Cell> Cell* AddCell(DB_SQLite* db, CBranch* point, int32_t type, const QString& name) {
    auto* cell = dynamic_cast<Cell*>(CreateNewDataCell(type, db, point));
    if (!cell)
        return nullptr;
    cell->SetName(name);
    point->InsertChildSorted(cell);
    return db->AddCell(cell) ? cell : nullptr;
}

} // namespace recordbench
