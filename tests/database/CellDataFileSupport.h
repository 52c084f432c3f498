#pragma once

// Real .vxb files with their default content, a machine, a point and cells whose data is stored
// through the cells' own operations; each file can be closed and opened again by a fresh object.
#include "TracedSqliteDb.h"

#include "core/ProgramTime.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace dbtest {

// One file: its path, its open database object and the machine and point of its tree.
struct PlantFile {
    QString path;
    std::unique_ptr<TracedSqliteDb> db;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
    // Their ids, which stay known when a test closes the object itself before a reopen.
    int32_t machineId = -1;
    int32_t pointId = -1;

    QString Tool(const QString& sql) const { return SqliteTool(path, sql); }
    int Count(const QString& table, const QString& where) const {
        return Tool(QStringLiteral("SELECT count(*) FROM %1 WHERE %2;").arg(table, where)).toInt();
    }
};

class CellDataFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // A new file with the default content and the tree root - machine - point.
    void MakeFile(PlantFile& file, const QString& name) {
        file.path = m_Dir.file(name + QStringLiteral(".vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(name, file.path));
        ASSERT_NE(made, nullptr);
        made.reset();
        Open(file);
        ASSERT_NE(file.db->GetTreeRoot(), nullptr);
        auto* root = dynamic_cast<CBranch*>(file.db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        file.machine = AddBranch(*file.db, root, BRANCH_MACHINE, QStringLiteral("Pump"));
        file.point = AddBranch(*file.db, file.machine, BRANCH_POINT_1D, QStringLiteral("P1"));
        file.machineId = file.machine->GetId();
        file.pointId = file.point->GetId();
    }
    // Closes the file and opens it with a fresh object; machine and point are found again.
    void Reopen(PlantFile& file) {
        const int32_t machine = file.db && file.machine ? file.machine->GetId() : file.machineId;
        const int32_t point = file.db && file.point ? file.point->GetId() : file.pointId;
        if (file.db) {
            EXPECT_TRUE(file.db->CloseDatabase());
        }
        file.db.reset();
        Open(file);
        file.machine = file.db->FindTreeItem(machine);
        file.point = file.db->FindTreeItem(point);
        file.machineId = machine;
        file.pointId = point;
    }
    void Open(PlantFile& file) {
        file.db = std::make_unique<TracedSqliteDb>(&m_Sink);
        ASSERT_TRUE(file.db->SetDatabaseFile(file.path));
        int code = 1;
        ASSERT_TRUE(file.db->OpenAndCheck(&code, nullptr, nullptr));
    }
    static CBranch* AddBranch(I_Db& db, CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(&db, parent, type);
        b->SetName(name);
        EXPECT_TRUE(db.StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    template <class Cell = CDataCell>
    static Cell* AddCell(PlantFile& file, int32_t type, const QString& name, CBranch* parent = nullptr) {
        parent = parent ? parent : file.point;
        CDataCell* cell = CreateNewDataCell(type, file.db.get(), parent);
        cell->SetName(name);
        parent->InsertChildSorted(cell);
        EXPECT_TRUE(file.db->AddCell(cell));
        return dynamic_cast<Cell*>(cell);
    }
    template <class Cell = CDataCell> static Cell* Find(PlantFile& file, int32_t id) {
        return dynamic_cast<Cell*>(file.db->FindCell(id));
    }
    // A value of type 1 at the program time.
    static MeasValue Value(double ms, double v) {
        MeasValue m{};
        InitMeasValue(m);
        SetMeasValueType(m, 1);
        SetRecordTimeMs(m, ms);
        SetMeasValueMain(m, v);
        return m;
    }
    // 2024-03-01 00:00 plus seconds.
    static double At(double seconds) {
        SYSTEMTIME st{};
        st.wYear = 2024;
        st.wMonth = 3;
        st.wDay = 1;
        return SystemTimeToMs(st) + seconds * 1000.0;
    }
    static void StoreValues(CDataCellStatic* cell,
                            const std::vector<std::pair<double, double>>& secondsAndValues) {
        std::vector<MeasValue> values;
        for (auto [s, v] : secondsAndValues)
            values.push_back(Value(At(s), v));
        ASSERT_TRUE(cell->StoreStaticValues(values, nullptr, 0, 100));
    }
    // A two-line spectrum of sample type 0 at the second, with its line step.
    static int32_t StoreSpectrum(CDataCellDynamic* cell, double seconds, double step = 1.0, float a = 1.f,
                                 float b = 2.f) {
        int32_t id = 0;
        DynSample s[2] = {{a, 0}, {b, 1}};
        EXPECT_TRUE(
            cell->StoreDynRecordValues(id, MsToFileTime(At(seconds)), 2, step, 25.0, 0, 0, s, 1.f, 3, 0));
        return id;
    }
    // The main values as the file holds them, read by a fresh object.
    static std::vector<double> MainValues(PlantFile& file, int32_t cellId) {
        std::vector<double> out;
        std::vector<MeasValue> values;
        CDataCell* cell = file.db->FindCell(cellId);
        EXPECT_NE(cell, nullptr);
        if (cell && file.db->ReadAllStatValues(cell, values))
            for (const MeasValue& v : values)
                out.push_back(v.value1);
        return out;
    }

    testsupport::TempFolder m_Dir;
    RecordingSink m_Sink;
};

} // namespace dbtest
