#pragma once

// A fresh database file with the default content, made and then opened again by a new object
// as a program opens it; null when either step fails.
#include "database/sqlite/DB_SQLite.h"

#include <QString>

#include <memory>

namespace benchdb {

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

} // namespace benchdb
