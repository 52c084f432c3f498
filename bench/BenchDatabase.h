#pragma once

// The database set-up the benchmarks share.
#include "database/sqlite/DB_SQLite.h"
#include "model/tree/Branch.h"

#include <QCoreApplication>
#include <QString>

#include <memory>

namespace benchdb {

// The units and the data layer want an application object; one for the whole run.
inline void EnsureCoreApp() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
}

// A fresh database file with the default content, made and then opened again by a new object
// as a program opens it; null when either step fails.
inline std::unique_ptr<DB_SQLite> CreateAndReopen(const QString& path) {
    std::unique_ptr<DB_SQLite> db(DB_SQLite::CreateDatabaseAt(QStringLiteral("bench"), path));
    if (!db)
        return nullptr;
    db.reset();
    db = std::make_unique<DB_SQLite>(QStringLiteral("bench"), nullptr);
    int code = 1;
    if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr) || !db->GetTreeRoot())
        return nullptr;
    return db;
}

// A named branch of the given type stored under parent and hung into the tree.
inline CBranch* AddBranch(I_Db* db, CBranch* parent, int type, const QString& name) {
    auto* branch = new CBranch(db, parent, type);
    branch->SetName(name);
    db->StoreBranch(branch);
    parent->InsertChildSorted(branch);
    return branch;
}

} // namespace benchdb
