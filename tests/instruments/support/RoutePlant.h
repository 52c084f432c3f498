#pragma once

// A small real database file for the route tests: branches and cells made by the program's
// own operations, found by name, and reopened by a fresh database object to check what was
// stored.
#include "database/DbList.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <QString>

#include <functional>
#include <memory>

namespace routetest {

class RoutePlant {
public:
    // A new file below the folder.
    explicit RoutePlant(const QString& folder, const QString& name = QStringLiteral("Plant"));
    ~RoutePlant();

    bool IsOpen() const { return m_raw != nullptr; }
    DB_SQLite& Db() const { return *m_raw; }
    // The list takes the plant's database object; the plant still reaches it.
    void GiveTo(CDbList& list);
    CBranch* Root() const;
    const QString& Path() const { return m_path; }

    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name);
    CBranch* AddMachine(const QString& name) { return AddBranch(Root(), BRANCH_MACHINE, name); }
    CBranch* AddPoint(CBranch* machine, const QString& name) { return AddBranch(machine, BRANCH_POINT_1D, name); }
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name,
                       const std::function<void(CDataCell*)>& set = {});
    // The first item of that name, depth-first.
    I_DB_TreeItem* Find(const QString& name) const;
    CDataCell* Cell(const QString& name) const;

    // A fresh object on the same file (the plant's own stays open).
    std::unique_ptr<DB_SQLite> OpenAgain() const;
    // A sqlite3 query's output on the file.
    QString Sql(const QString& query) const;

private:
    QString m_path;
    std::unique_ptr<DB_SQLite> m_db;
    DB_SQLite* m_raw = nullptr;
};

// The first item of that name at or below the item, depth-first.
I_DB_TreeItem* FindByName(I_TreeItem* item, const QString& name);

} // namespace routetest
