/*
 * Builds a database file and keeps its tree and its stored content in step. Added branches and
 * cells go both into the parent's children and into the database, and lookups walk the tree in
 * memory. What reached the file is checked separately, through a second connection or the sqlite3
 * program. Every method works through m_raw, so after GiveTo the plant is usable only while the
 * list keeps the database.
 */
#include "tests/instruments/support/RoutePlant.h"

#include "database/I_Db.h"
#include "model/cells/DataCellTypes.h"

#include <QProcess>

namespace routetest {

RoutePlant::RoutePlant(const QString& folder, const QString& name) : m_path(folder + QStringLiteral("/plant.vxb")) {
    DB_SQLite prototype(QString(), nullptr);
    m_db.reset(prototype.CreateAndOpenDatabase(m_path, name));
    m_raw = m_db.get();
}

// Ownership is released only once the list reports success; otherwise m_db still deletes the
// database.
void RoutePlant::GiveTo(CDbList& list) {
    if (m_db && list.AddOpened(m_db.get()))
        (void)m_db.release();
}

RoutePlant::~RoutePlant() = default;

CBranch* RoutePlant::Root() const {
    return dynamic_cast<CBranch*>(m_raw->GetTreeRoot());
}

CBranch* RoutePlant::AddBranch(CBranch* parent, int32_t type, const QString& name) {
    auto* branch = new CBranch(m_raw, parent, type);
    branch->SetName(name);
    m_raw->StoreBranch(branch);
    parent->InsertChildSorted(branch);
    return branch;
}

CDataCell* RoutePlant::AddCell(CBranch* parent, int32_t type, const QString& name,
                               const std::function<void(CDataCell*)>& set) {
    CDataCell* cell = CreateNewDataCell(type, m_raw, parent);
    if (!cell)
        return nullptr;
    // Name and caller's settings are applied before the cell is stored, so the database receives
    // them.
    cell->SetName(name);
    if (set)
        set(cell);
    parent->InsertChildSorted(cell);
    m_raw->AddCell(cell);
    return cell;
}

I_DB_TreeItem* FindByName(I_TreeItem* item, const QString& name) {
    if (!item)
        return nullptr;
    // The item is tested before its children, so a machine hides a point of the same name below
    // it.
    if (I_DB_TreeItem* db = item->AsDbItem(); db && db->GetName() == name)
        return db;
    for (uint64_t i = 0; i < item->GetChildCount(); ++i)
        if (I_DB_TreeItem* found = FindByName(item->GetChild(i), name))
            return found;
    return nullptr;
}

I_DB_TreeItem* RoutePlant::Find(const QString& name) const {
    return FindByName(Root(), name);
}

CDataCell* RoutePlant::Cell(const QString& name) const {
    return dynamic_cast<CDataCell*>(Find(name));
}

std::unique_ptr<DB_SQLite> RoutePlant::OpenAgain() const {
    auto db = std::make_unique<DB_SQLite>(m_raw->GetName(), nullptr);
    db->SetDatabaseFile(m_path);
    int code = 1;
    if (!db->Connect(&code, nullptr) || !db->CheckAndLoad(&code, nullptr))
        return nullptr;
    return db;
}

QString RoutePlant::Sql(const QString& query) const {
    // Needs sqlite3 on the search path; a failed start or query shows only as missing output.
    QProcess p;
    p.start(QStringLiteral("sqlite3"), {m_path, query});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace routetest
