// A cell's own data table on the server, where a drop commits what came before it: the delete of
// the cell empties it in the transaction, and it is dropped only once that committed.
#include "ServerDbSupport.h"

#include "database/DbTransaction.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/MeasValue.h"

using namespace servertest;

TEST_F(ServerDbTest, ACellsOwnTableGoesOnlyWithTheCommitOfItsDelete) {
    auto db = NewDatabase();
    ASSERT_TRUE(db->InitNewDatabase()) << Reports();
    int code = 1;
    ASSERT_TRUE(db->CheckAndLoad(&code, nullptr)) << Reports();
    auto* root = dynamic_cast<CBranch*>(db->GetTreeRoot());
    auto* point = new CBranch(db.get(), root, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P1"));
    ASSERT_TRUE(db->StoreBranch(point));
    root->InsertChildSorted(point);
    std::vector<CDataCell*> cells;
    for (int c = 0; c < 2; ++c) {
        CDataCell* cell = CreateNewDataCell(3, db.get(), point);
        point->InsertChildSorted(cell);
        ASSERT_TRUE(db->AddCell(cell)) << Reports();
        std::vector<MeasValue> values(1);
        InitMeasValue(values[0]);
        SetMeasValueType(values[0], 1);
        SetRecordTimeMs(values[0], 86400000.0 * 9000);
        SetMeasValueMain(values[0], 5.0);
        ASSERT_TRUE(db->AppendStatValues(cell, values)) << Reports();
        cells.push_back(cell);
    }
    const int32_t keptId = cells[0]->GetId();
    const int32_t goneId = cells[1]->GetId();
    const QString kept = db->GetStatTableName(cells[0]);
    const QString gone = db->GetStatTableName(cells[1]);
    const QString exists =
        QStringLiteral(
            "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '%1' AND TABLE_NAME = '%2'")
            .arg(dbName);
    ASSERT_TRUE(db->BeginTransaction());
    {
        // Undone to its savepoint: the cell and its table stay, whatever the outer transaction does.
        CDbTransaction undone(db.get());
        ASSERT_TRUE(cells[0]->DeleteFromDb(nullptr, 0, 0)) << Reports();
        ASSERT_TRUE(undone.Rollback()) << Reports();
    }
    ASSERT_TRUE(cells[1]->DeleteFromDb(nullptr, 0, 0)) << Reports();
    // Until the commit the emptied table is there: nothing was committed by a drop.
    EXPECT_EQ(Column(exists.arg(gone)), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(gone)), QStringList{QStringLiteral("1")});
    ASSERT_TRUE(db->CommitTransaction()) << Reports();
    EXPECT_EQ(Column(exists.arg(gone)), QStringList{QStringLiteral("0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(goneId)),
              QStringList{QStringLiteral("0")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM %1").arg(kept)), QStringList{QStringLiteral("1")});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(keptId)),
              QStringList{QStringLiteral("1")});
    EXPECT_TRUE(sink.reports.empty()) << Reports();
}
