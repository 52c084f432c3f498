#pragma once

// The import and export dialogs' tests: a real .vxb file with a machine, a point and cells,
// read back after reopening; files of the tests in a temporary folder; a combo box choice as
// the user makes it.
#include "controls/DialogDriving.h"
#include "core/ProgramFolders.h"
#include "database/IDbError.h"
#include "database/SchemaUpgrade.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "support/TestSupport.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

namespace importexporttest {

class SinkLines : public IDbError {
public:
    void OutputText(const QString& text) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Lines << text;
    }
    QStringList Lines() const {
        std::lock_guard<std::mutex> lock(m_Mutex);
        return m_Lines;
    }

private:
    mutable std::mutex m_Mutex;
    QStringList m_Lines;
};

// Picks the entry as the user does, so that the dialog hears of it.
inline void ChooseEntry(QComboBox* combo, int index) {
    combo->setCurrentIndex(index);
    emit combo->activated(index);
}

class PlantFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        SetSchemaPauseFunction([](int) {});
        QDir().mkpath(QFileInfo(GetDbIniPath()).path());
        QDir().mkpath(GetDataFolder());
        m_Path = m_Dir.file(QStringLiteral("plant.vxb"));
        std::unique_ptr<DB_SQLite> made(DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), m_Path));
        ASSERT_NE(made, nullptr);
        made.reset();
        Open();
        auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
        ASSERT_NE(root, nullptr);
        m_Point = AddBranch(AddBranch(root, BRANCH_MACHINE, QStringLiteral("Pump")), BRANCH_POINT_1D,
                            QStringLiteral("P1"));
    }
    void TearDown() override {
        Close();
        SetSchemaPauseFunction(nullptr);
    }
    void Open() {
        m_Db = std::make_unique<DB_SQLite>(QStringLiteral("Test"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        int code = 1;
        ASSERT_TRUE(m_Db->OpenAndCheck(&code, nullptr, nullptr));
    }
    void Close() {
        if (m_Db) {
            m_Db->StopCloudWorker();
            m_Db->CloseDatabase();
        }
        m_Db.reset();
        m_Point = nullptr;
    }
    // The cell's stored static values as a fresh object reads them from the file.
    std::vector<MeasValue> StoredValues(int32_t cellId) {
        Close();
        Open();
        std::vector<MeasValue> values;
        CDataCell* cell = m_Db->FindCell(cellId);
        EXPECT_NE(cell, nullptr);
        if (cell)
            m_Db->ReadStaticValues(cell, values);
        return values;
    }
    CBranch* AddBranch(CBranch* parent, int32_t type, const QString& name) {
        auto* b = new CBranch(m_Db.get(), parent, type);
        b->SetName(name);
        EXPECT_TRUE(m_Db->StoreBranch(b));
        parent->InsertChildSorted(b);
        return b;
    }
    CDataCell* AddCell(int32_t type, const QString& name, const k220::PhysicalUnit& unit) {
        CDataCell* cell = CreateNewDataCell(type, m_Db.get(), m_Point);
        cell->SetName(name);
        cell->SetUnit(unit);
        m_Point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        return cell;
    }
    // A file of the test, its bytes as given.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = m_Dir.file(name);
        EXPECT_TRUE(testsupport::WriteBytes(path, bytes));
        return path;
    }

    testsupport::TempFolder m_Dir;
    SinkLines m_Sink;
    QString m_Path;
    std::unique_ptr<DB_SQLite> m_Db;
    CBranch* m_Point = nullptr;
};

} // namespace importexporttest
