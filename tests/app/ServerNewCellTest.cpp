// A new data cell made by Add Data Cell on a server database whose cells have tables of their
// own: the properties dialog asks nothing of a table before the cell has one.
#include "NewCellsTestSupport.h"
#include "ServerShellSupport.h"

#include "app/PallixApp.h"
#include "database_server/ServerDbSupport.h"

namespace {

class ServerNewCellTest : public servertest::ServerDbTest {
protected:
    void SetUp() override {
        ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        RegisterCellDlgPages();
        ASSERT_NO_FATAL_FAILURE(servertest::OpenServerShell(m_app, m_frame));
        m_db = NewDatabase();
        ASSERT_TRUE(m_db->InitNewDatabase());
        int code = 1;
        ASSERT_TRUE(m_db->CheckAndLoad(&code, nullptr));
    }
    void TearDown() override {
        servertest::CloseServerShell(m_app, m_frame);
        m_db.reset();
        m_app.reset();
        ServerDbTest::TearDown();
    }

    std::unique_ptr<CPallixApp> m_app;
    CMainFrame* m_frame = nullptr;
    std::unique_ptr<DB_MySql> m_db;
};

} // namespace

// A spectrum (a table of records) and an overall value (a table of values), each under a point
// chosen in the tree: one dialog, no report, and the cell stored with its table.
TEST_F(ServerNewCellTest, AddDataCellShowsNoReportBeforeTheCellHasItsTable) {
    struct Case {
        const char* name;
        uint32_t command;
        int32_t dataType;
    };
    const Case cases[] = {{"spectrum", 32888, 7}, {"overall value", 32886, 1}};
    auto* root = dynamic_cast<CBranch*>(m_db->GetTreeRoot());
    auto* point = new CBranch(m_db.get(), root, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P1"));
    ASSERT_TRUE(m_db->StoreBranch(point));
    root->InsertChildSorted(point);
    QPointer<CDBChild> child = new CDBChild(m_db.get());
    ASSERT_TRUE(m_frame->AddDatabaseWindow(child));
    CDBTree* tree = child->GetTree();
    ASSERT_NE(tree, nullptr);
    tree->ExpandItemFully(root);
    QCoreApplication::processEvents();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sink.reports.clear();
        tree->ClearSelection();
        tree->SetRowSelected(tree->RowOfItem(point), true);
        const uint64_t before = point->GetChildCount();
        newcells::DialogDriver driver;
        child->RunCmdHandler(c.command, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(driver.dialogs.size(), 1u);
        EXPECT_TRUE(driver.boxes.isEmpty()) << driver.boxes.join(u'|').toStdString();
        EXPECT_TRUE(sink.reports.empty()) << Reports();
        ASSERT_EQ(point->GetChildCount(), before + 1);
        auto* cell = dynamic_cast<CDataCell*>(point->GetChild(before));
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetDataType(), c.dataType);
        ASSERT_GT(cell->GetId(), 0);
        const QString table = cell->IsDynamic() ? m_db->GetDynTableName(cell) : m_db->GetStatTableName(cell);
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = "
                                        "'%1' AND TABLE_NAME = '%2'")
                             .arg(dbName, table)),
                  QStringList{QStringLiteral("1")});
        EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Tbl_Cell WHERE ID = %1").arg(cell->GetId())),
                  QStringList{QStringLiteral("1")});
    }
}
