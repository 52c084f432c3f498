#pragma once

#include "DbTestSupport.h"
#include "database/schema/SchemaTables.h"
#include "database/sqlite/DB_SQLite.h"
#include "model/cells/DataCell.h"
#include "support/TestSupport.h"

#include <QFile>

#include <memory>

namespace dbtest {

// The back-end with a way to load cells.
class InfoSqliteDb : public DB_SQLite {
public:
    using DB_SQLite::DB_SQLite;
    void LoadCell(CDataCell* cell) { m_Cells[cell->GetId()] = cell; }
};

// A database file with the information table and the collection state table, looked at with
// the sqlite3 tool.
class InfoDbFile : public ::testing::Test {
protected:
    void SetUp() override {
        m_Path = m_Dir.file(QStringLiteral("info.vxb"));
        MakeSqliteFile(m_Path);
        Open();
        ASSERT_EQ(m_Db->CreateOrAlterTable(Tbl_Info, 0), 1);
        ASSERT_EQ(m_Db->CreateOrAlterTable(Tbl_Vigilo, 0), 1);
    }
    // A new database object on the file, as the next opening of the program makes it.
    void Open() {
        m_Db.reset();
        m_Db = std::make_unique<InfoSqliteDb>(QStringLiteral("Plant"), &m_Sink);
        ASSERT_TRUE(m_Db->SetDatabaseFile(m_Path));
        ASSERT_TRUE(m_Db->Connect(nullptr, nullptr));
    }
    QString Tool(const QString& sql) const { return SqliteTool(m_Path, sql); }

    testsupport::TempFolder m_Dir;
    QString m_Path;
    RecordingSink m_Sink;
    std::unique_ptr<InfoSqliteDb> m_Db;
};

} // namespace dbtest
