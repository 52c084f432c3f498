#pragma once

#include "TracedSqliteDb.h"
#include "core/ProgramTime.h"
#include "model/cells/DataCellBranches.h"

#include <memory>

namespace dbtest {

// A data cell of the tests: kind and type as set, and a record of its row saves.
class TestDataCell : public CDataCellDynamic {
public:
    TestDataCell(I_Db* db, int32_t id, int32_t dataType = 8)
        : CDataCellDynamic(db, nullptr), m_Type(dataType) {
        SetId(id);
    }

    bool IsDynamic() const override { return dynamic; }
    bool IsVornic() const override { return vornic; }
    int32_t GetDataType() const override { return m_Type; }
    double GetLimitLevel() override { return limitLevel; }
    double GetLimitLevelAcc() override { return limitLevelAcc; }
    bool InsertIntoDb() override {
        ++insertCalls;
        return insertAnswer;
    }

    bool dynamic = true;
    bool vornic = false;
    double limitLevel = 1.0;
    double limitLevelAcc = 1.0;
    int insertCalls = 0;
    bool insertAnswer = true;

private:
    int32_t m_Type;
};

// A schema file with a small tree "Plant\Pump\<cell>" whose cells have Tbl_Cell rows that the
// sqlite3 tool put in.
class DynRecordFileTest : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Root = std::make_unique<I_DB_TreeItem>(&m_Db);
        m_Root->SetName(QStringLiteral("Plant"));
        auto* branch = new I_DB_TreeItem(&m_Db);
        branch->SetName(QStringLiteral("Pump"));
        m_Root->InsertChildSorted(branch);
        m_Branch = branch;
    }
    // A new cell under the branch, with its Tbl_Cell row.
    TestDataCell* AddCell(int32_t id, int32_t dataType = 8, I_Db* db = nullptr) {
        auto* cell = new TestDataCell(db ? db : &m_Db, id, dataType);
        cell->SetName(QStringLiteral("Cell%1").arg(id));
        m_Branch->InsertChildSorted(cell);
        Tool(QStringLiteral("INSERT OR IGNORE INTO Tbl_Cell(ID, Name, DataType) VALUES(%1, 'Cell%1', %2);")
                 .arg(id)
                 .arg(dataType));
        return cell;
    }
    // A fresh object on the same file, in the same layout.
    std::unique_ptr<TracedSqliteDb> Reopen() {
        auto db = std::make_unique<TracedSqliteDb>(&m_Sink);
        EXPECT_TRUE(db->CSqliteDb::Open(m_Path, 30000));
        db->SetRouteFormat(m_Db.GetRouteFormat());
        return db;
    }
    // A header at the program time with extra sub-millisecond ticks.
    static DynRecordHeader Header(double ms, int32_t items, uint64_t extraTicks = 0) {
        DynRecordHeader h;
        h.Time = MsToFileTime(ms) + extraTicks;
        h.ItemCount = items;
        return h;
    }

    std::unique_ptr<I_DB_TreeItem> m_Root;
    I_DB_TreeItem* m_Branch = nullptr;
};

} // namespace dbtest
