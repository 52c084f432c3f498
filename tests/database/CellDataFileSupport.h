#pragma once

// Real .vxb files with their default content, opened by fresh database objects, with a machine,
// a measuring point and cells stored through the back-end's own operations.
#include "TracedSqliteDb.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace dbtest {

class CellDataFile : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // A new file made with the default content, opened by a fresh object, with a machine
    // "Pump" (branch type 2) and below it the point "P1".
    std::unique_ptr<TracedSqliteDb> NewFile(const QString& name) {
        const QString path = m_Dir.file(name + QStringLiteral(".vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, path));
        EXPECT_NE(made, nullptr);
        made.reset();
        auto db = Open(path);
        if (!db)
            return db;
        CBranch* machine = AddBranch(db.get(), Root(db.get()), BRANCH_MACHINE, QStringLiteral("Pump"));
        AddBranch(db.get(), machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        return db;
    }
    // A fresh object on the file with its tree and cells loaded.
    std::unique_ptr<TracedSqliteDb> Open(const QString& path) {
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        int code = 1;
        if (!db->SetDatabaseFile(path) || !db->OpenAndCheck(&code, nullptr, nullptr)) {
            ADD_FAILURE() << "open " << path.toStdString() << " code " << code;
            return nullptr;
        }
        return db;
    }
    // Closes the object and opens the file again with a fresh one.
    std::unique_ptr<TracedSqliteDb> Reopen(std::unique_ptr<TracedSqliteDb>& db) {
        const QString path = db->GetFilePath();
        EXPECT_TRUE(db->CloseDatabase());
        db.reset();
        return Open(path);
    }
    static CBranch* Root(I_Db* db) { return dynamic_cast<CBranch*>(db->GetTreeRoot()); }
    // The point "P1" of the file's machine.
    static CBranch* Point(I_Db* db) {
        for (const auto& [id, branch] : db->GetTreeItemMap()) {
            (void)id;
            if (branch->GetName() == QStringLiteral("P1"))
                return branch;
        }
        return nullptr;
    }
    CBranch* AddBranch(I_Db* db, CBranch* parent, int32_t type, const QString& name) {
        auto* branch = new CBranch(db, parent, type);
        branch->SetName(name);
        if (!db->StoreBranch(branch)) {
            ADD_FAILURE() << "StoreBranch " << name.toStdString();
            delete branch;
            return nullptr;
        }
        parent->InsertChildSorted(branch);
        return branch;
    }
    // A new cell of the type below the point, stored; with a unit where the type has one.
    template <class Cell = CDataCell>
    Cell* AddCell(I_Db* db, int32_t type, const QString& name, k220::PhysicalUnit unit = k220::UnitMmPerS) {
        CBranch* point = Point(db);
        CDataCell* cell = CreateNewDataCell(type, db, point);
        cell->SetName(name);
        if (cell->HasUnit())
            cell->SetUnit(unit);
        point->InsertChildSorted(cell);
        EXPECT_TRUE(db->AddCell(cell)) << name.toStdString();
        return dynamic_cast<Cell*>(cell);
    }
    template <class Cell = CDataCell> static Cell* FindCell(I_Db* db, int32_t id) {
        return dynamic_cast<Cell*>(db->FindCell(id));
    }
    // What the sqlite3 tool prints for the statements on the object's file.
    static QString Tool(I_Db* db, const QString& sql) {
        return SqliteTool(static_cast<DB_SQLite*>(db)->GetFilePath(), sql);
    }
    static QString Tool(const QString& path, const QString& sql) { return SqliteTool(path, sql); }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
};

// 2024-03-01 12:00:00.000 plus the milliseconds.
inline double NoonMs(double plusMs = 0) {
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 1;
    st.wHour = 12;
    return SystemTimeToMs(st) + plusMs;
}

} // namespace dbtest
