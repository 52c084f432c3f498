// Tree and cell rows of the SQLite back-end on a real file: what an insert writes, the ids it
// takes, what a failure leaves, and what deleting an item or a cell takes with it.
#include "TreeFileSupport.h"

#include "database/schema/SchemaTables.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

using dbtest::TreeFileTest;

class TreeRowsDb : public TreeFileTest {
protected:
    // The root has to exist before a test adds branches. The message sink is cleared last, so the
    // tests see only messages of their own calls.
    void SetUp() override {
        TreeFileTest::SetUp();
        m_Root = AddBranch(nullptr, BRANCH_GENERAL, QStringLiteral("Plant"));
        ASSERT_NE(m_Root, nullptr);
        m_Sink.Clear();
    }
    CBranch* m_Root = nullptr;
};

TEST_F(TreeRowsDb, SpeedsAndTheRunningFlagAreStoredAsTheirMarkers) {
    // The speed and flag as set on the branch, then the texts expected for the two columns.
    // Stopped is the reverse of running.
    struct Case {
        double speed;
        bool running;
        const char* stored;
        const char* stopped;
    } cases[] = {{-5.0, true, "1.7976931348623156e+308", "0"}, // DBL_MAX as sqlite3 prints it
                 {-1000000.0, false, "-1000000.0", "1"},
                 {0.0, true, "0.0", "0"},
                 {12.5, false, "12.5", "1"}};
    // Among the negative speeds, -5 is stored as DBL_MAX while -1000000 goes in unchanged, so not
    // all negative values end as the same marker. Zero is an ordinary speed.
    for (const Case& c : cases) {
        CBranch* branch = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("m"));
        ASSERT_NE(branch, nullptr);
        branch->SetSpeedHz(c.speed);
        branch->SetRunning(c.running);
        // AddBranch has stored the branch once already, so this second call updates that row with
        // the new speed and flag.
        ASSERT_TRUE(m_Db.StoreBranch(branch));
        // The format prints 17 significant digits, enough to tell any two doubles apart, and its
        // "!" keeps a digit after the point, hence "12.5" but also "0.0".
        EXPECT_EQ(
            Tool(QStringLiteral("SELECT printf('%!.17g', Speed_Hz), Stopped FROM Tbl_Tree WHERE ID = %1;")
                     .arg(branch->GetId())),
            QStringLiteral("%1|%2").arg(QLatin1String(c.stored), QLatin1String(c.stopped)))
            << c.speed;
    }
}

TEST_F(TreeRowsDb, NewIdsAreTheirOwnRowsWhileAnotherProgramInsertsBehindThem) {
    // The other program's rows land after each insert, so the greatest id is never ours.
    Sql(QStringLiteral("CREATE TRIGGER other_tree AFTER INSERT ON Tbl_Tree WHEN NEW.Name <> 'x' BEGIN "
                       "INSERT INTO Tbl_Tree(Name, Parent) VALUES('x', 0); END;"
                       "CREATE TRIGGER other_cell AFTER INSERT ON Tbl_Cell WHEN NEW.Name <> 'x' BEGIN "
                       "INSERT INTO Tbl_Cell(Name, Parent, DataType) VALUES('x', 0, 1); END;"));
    // The triggers skip rows named 'x', so their own inserts don't set them off again. Fan's row
    // is followed at once by an 'x' row with a greater id.
    CBranch* machine = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("Fan"));
    ASSERT_NE(machine, nullptr);
    CDataCell* cell = AddCell(machine, 1, QStringLiteral("Velocity"));
    // Reading the name back by the object's id shows whose row it is: an id taken as the greatest
    // in the table would give 'x' here.
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_Tree WHERE ID = %1;").arg(machine->GetId())),
              QStringLiteral("Fan"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name, Parent FROM Tbl_Cell WHERE ID = %1;").arg(cell->GetId())),
              QStringLiteral("Velocity|%1").arg(machine->GetId()));
    // The lookup maps must be filled under the same ids, or later finds would miss the objects.
    EXPECT_EQ(m_Db.FindCell(cell->GetId()), cell);
    EXPECT_EQ(m_Db.FindTreeItem(machine->GetId()), machine);
}

TEST_F(TreeRowsDb, RefusedInsertsLeaveTheObjectsWithTheCallerUnchanged) {
    // A second root.
    CBranch second(&m_Db, nullptr, BRANCH_GENERAL);
    second.SetName(QStringLiteral("Second"));
    // Without a parent and with a root present the insert is refused before the object changes:
    // the id stays -1 and the first root stays in place.
    EXPECT_FALSE(m_Db.InsertTreeItem(&second));
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Tree already has a root")));
    EXPECT_EQ(second.GetId(), -1);
    EXPECT_EQ(second.GetName(), QStringLiteral("Second"));
    EXPECT_EQ(m_Db.GetTreeRoot(), m_Root);

    // Inserts the file refuses: the linked children stay whole in the tree.
    CBranch* machine = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("Fan"));
    ASSERT_NE(machine, nullptr);
    // The triggers are created after Fan is stored, so the machine has its row and the inserts
    // below it fail in the file itself.
    Sql(QStringLiteral(
        "CREATE TRIGGER no_tree BEFORE INSERT ON Tbl_Tree BEGIN SELECT RAISE(ABORT, 'full'); END;"
        "CREATE TRIGGER no_cell BEFORE INSERT ON Tbl_Cell BEGIN SELECT RAISE(ABORT, 'full'); END;"));
    auto* point = new CBranch(&m_Db, machine, BRANCH_POINT_1D);
    point->SetName(QStringLiteral("P1"));
    // The branch is linked before it is stored. A failed insert must neither unlink nor delete it,
    // because the test goes on reading the pointer and the tree still holds it.
    machine->InsertChildSorted(point);
    EXPECT_FALSE(point->InsertIntoDb());
    EXPECT_EQ(point->GetId(), -1);
    EXPECT_EQ(point->GetName(), QStringLiteral("P1"));
    CDataCell* cell = CreateNewDataCell(7, &m_Db, machine);
    machine->InsertChildSorted(cell);
    EXPECT_FALSE(cell->InsertIntoDb());
    EXPECT_EQ(cell->GetId(), -1);
    EXPECT_EQ(cell->GetDataType(), 7);
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Failed to insert tree item!")));
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Failed to insert cell!")));
    ASSERT_EQ(machine->GetChildCount(), 2u);
    EXPECT_EQ(machine->GetChild(0), point);
    // A cell without an id must not enter the map, where -1 would stand for any number of unsaved
    // cells.
    EXPECT_EQ(m_Db.GetCellMap().count(-1), 0u);
    // Plant and Fan, the two rows written before the triggers were made.
    EXPECT_EQ(Count(QStringLiteral("Tbl_Tree")), 2);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Cell")), 0);
}

TEST_F(TreeRowsDb, PerCellTablesAreMadeOnlyInThatLayout) {
    CBranch* point = AddBranch(m_Root, BRANCH_POINT_1D, QStringLiteral("P"));
    // Format 0 is the layout with a table for each cell. Type 1 gets a Stat table and type 7 a Dyn
    // table, while type 21 gets none.
    ASSERT_EQ(m_Db.GetRouteFormat(), 0);
    CDataCell* stat = AddCell(point, 1, QStringLiteral("stat"));
    CDataCell* dyn = AddCell(point, 7, QStringLiteral("dyn"));
    CDataCell* bin = AddCell(point, 21, QStringLiteral("bin"));
    const QString tables = Tool(QStringLiteral(".tables"));
    EXPECT_TRUE(tables.contains(QStringLiteral("Tbl_Cell_Stat_%1").arg(stat->GetId())));
    EXPECT_TRUE(tables.contains(QStringLiteral("Tbl_Cell_Dyn_%1").arg(dyn->GetId())));
    // Looks for the id suffix alone, so a table of either kind for this cell would be found.
    EXPECT_FALSE(tables.contains(QStringLiteral("_%1").arg(bin->GetId())));

    m_Db.SetRouteFormat(1);
    // The same type 7 that got its own table above gets none once the format is 1.
    CDataCell* shared = AddCell(point, 7, QStringLiteral("shared"));
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("_%1").arg(shared->GetId())));
}

TEST_F(TreeRowsDb, DeletingAnItemReportsEachChildsShareAndTakesItsSideRows) {
    CBranch* machine = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("Fan"));
    // Four children split the range 0 to 100 into shares of 25.
    for (int i = 0; i < 4; ++i)
        AddBranch(machine, BRANCH_POINT_1D, QStringLiteral("P%1").arg(i));
    const int id = machine->GetId();
    // The two band rows carry the same number, once as a branch and once as a cell. Branch and
    // cell ids come from different tables and can be equal, so the delete has to look at IsBranch
    // too.
    Sql(QStringLiteral("INSERT INTO Tbl_TreeNotes(TreeId, Text) VALUES(%1, 'n');"
                       "INSERT INTO Tbl_Tree_Bearings(TreeId, Name) VALUES(%1, 'b');"
                       "INSERT INTO Tbl_CellBands(CellId, IsBranch) VALUES(%1, 1);"
                       "INSERT INTO Tbl_CellBands(CellId, IsBranch) VALUES(%1, 0);")
            .arg(id));
    // The test inserts no sensor rows, so storing the machine must have written them; they are
    // checked again after the delete.
    ASSERT_GT(Count(QStringLiteral("Tbl_Tree_Sensors"), QStringLiteral("TreeId = %1").arg(id)), 0);

    // The item's own reports, and each child's range as the child reports it.
    struct Window : I_InfoWnd {
        // Receives the item's own reports, which come with a text, and keeps them apart from those
        // of the children.
        int SetInfoTextAndValue(const QString& text, double percent) override {
            texts << text;
            values << percent;
            return 0;
        }
        // Children report without a text, which lets the test see the range passed down to them.
        int SetInfoValue(double percent) override {
            childValues << percent;
            return 0;
        }
        QStringList texts;
        QList<double> values;
        QList<double> childValues;
    } progress;
    // The root can't be deleted, and the refusal comes before the first progress report.
    EXPECT_FALSE(m_Db.DeleteTreeItem(m_Root, &progress, 0, 100));
    EXPECT_TRUE(progress.values.isEmpty());
    ASSERT_TRUE(m_Db.DeleteTreeItem(machine, &progress, 0, 100));
    EXPECT_EQ(progress.values, (QList<double>{0, 25, 50, 75}));
    EXPECT_EQ(progress.texts, (QStringList{"0.0% - Plant\\Fan", "25.0% - Plant\\Fan", "50.0% - Plant\\Fan",
                                           "75.0% - Plant\\Fan"}));
    // Start and end of the share given to each child: 0 to 25, 25 to 50, 50 to 75 and 75 to 100.
    // Neighbours meet at the same value, so inner limits appear twice.
    EXPECT_EQ(progress.childValues, (QList<double>{0, 25, 25, 50, 50, 75, 75, 100}));
    // The machine object is still read after its row has gone, so DeleteTreeItem must not free it.
    EXPECT_EQ(machine->GetChildCount(), 0u);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Tree")), 1);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Tree_Sensors"), QStringLiteral("TreeId = %1").arg(id)), 0);
    EXPECT_EQ(Count(QStringLiteral("Tbl_TreeNotes")), 0);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Tree_Bearings")), 0);
    EXPECT_EQ(Count(QStringLiteral("Tbl_CellBands")), 1); // the cell band of the same id stays
}

TEST_F(TreeRowsDb, ARefusedRowDeleteIsFalseAndDeletesNothingElse) {
    CBranch* machine = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("Fan"));
    const int id = machine->GetId();
    // The trigger refuses the delete of the tree row, while the side rows could still be deleted.
    // Picture 78 belongs to no branch here and shows that only the linked picture 77 goes later.
    Sql(QStringLiteral(
            "INSERT INTO Tbl_TreeNotes(TreeId, Text) VALUES(%1, 'n');"
            "INSERT INTO Tbl_TreeMarks(TreeId, Name) VALUES(%1, 'mark');"
            "INSERT INTO Tbl_Images(ID, Name, Type) VALUES(77, 'pump type', 0), (78, 'other', 0);"
            "CREATE TRIGGER keep BEFORE DELETE ON Tbl_Tree BEGIN SELECT RAISE(ABORT, 'kept'); END;")
            .arg(id));
    machine->SetMachTypeImageId(77);
    // The row delete decides the outcome. If notes, marks or the picture went first, a refusal
    // would leave a branch in the tree without them.
    EXPECT_FALSE(machine->DeleteFromDb(nullptr, 0, 100));
    // The branch is still in the tree and the map, with all its rows, its marks and its picture.
    EXPECT_EQ(m_Db.FindTreeItem(id), machine);
    ASSERT_EQ(m_Root->GetChildCount(), 1u);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Tree"), QStringLiteral("ID = %1").arg(id)), 1);
    EXPECT_EQ(Count(QStringLiteral("Tbl_TreeNotes")), 1);
    EXPECT_GT(Count(QStringLiteral("Tbl_Tree_Sensors"), QStringLiteral("TreeId = %1").arg(id)), 0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_TreeMarks WHERE TreeId = %1;").arg(id)),
              QStringLiteral("mark"));
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(ID) FROM Tbl_Images;")), QStringLiteral("77,78"));

    // Once the row may go, the marks and the picture go with it.
    Sql(QStringLiteral("DROP TRIGGER keep;"));
    // The same object is deleted again, so the failed call must have left it valid and linked.
    ASSERT_TRUE(machine->DeleteFromDb(nullptr, 0, 100));
    EXPECT_EQ(m_Db.FindTreeItem(id), nullptr);
    EXPECT_EQ(Count(QStringLiteral("Tbl_TreeMarks")), 0);
    EXPECT_EQ(Tool(QStringLiteral("SELECT group_concat(ID) FROM Tbl_Images;")), QStringLiteral("78"));
}

TEST_F(TreeRowsDb, DeletingACellTakesItsDataAndLimitGroupsInBothLayouts) {
    CBranch* point = AddBranch(m_Root, BRANCH_POINT_1D, QStringLiteral("P"));
    // Per-cell layout, one table made by the insert and one never made.
    CDataCell* stat = AddCell(point, 1, QStringLiteral("stat"));
    CDataCell* dyn = AddCell(point, 7, QStringLiteral("dyn"));
    // The ids are copied now because the cells are deleted before the last use of their table
    // names and rows.
    const int statId = stat->GetId();
    const int dynId = dyn->GetId();
    // Dropping the Dyn table puts that cell in the state of one whose table was never made, and
    // its delete still has to succeed. The limit group of cell 9999 must survive.
    Sql(QStringLiteral("DROP TABLE Tbl_Cell_Dyn_%1; INSERT INTO Tbl_Cell_Stat_%2(Size) VALUES(1);"
                       "INSERT INTO Tbl_LimitGroups(DataCellId, Name) VALUES(%2, 'g');"
                       "INSERT INTO Tbl_LimitGroups(DataCellId, Name) VALUES(9999, 'other');")
            .arg(dynId)
            .arg(statId));
    dbtest::RecordingInfoWnd progress;
    // A cell has no children to share the range with, so it reports just the two ends, 10 and 20.
    EXPECT_TRUE(stat->DeleteFromDb(&progress, 10, 20));
    EXPECT_EQ(progress.values, (QList<double>{10, 20}));
    EXPECT_TRUE(dyn->DeleteFromDb(nullptr, 0, 0));
    EXPECT_EQ(point->GetChildCount(), 0u);
    // An entry left in the map would point to a deleted cell.
    EXPECT_TRUE(m_Db.GetCellMap().empty());
    EXPECT_EQ(Count(QStringLiteral("Tbl_Cell")), 0);
    EXPECT_FALSE(Tool(QStringLiteral(".tables")).contains(QStringLiteral("Tbl_Cell_Stat_")));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_LimitGroups;")), QStringLiteral("other"));

    // Shared layout: only the cell's own rows go.
    m_Db.SetRouteFormat(1);
    CDataCell* shared = AddCell(point, 7, QStringLiteral("shared"));
    CDataCell* record = AddCell(point, 16, QStringLiteral("rec"));
    // The Dyns table gets a row for both cells, although the type 16 cell keeps its data in
    // Tbl_Records.
    Sql(QStringLiteral(
            "INSERT INTO Tbl_Cell_Dyns(CellId) VALUES(%1); INSERT INTO Tbl_Cell_Dyns(CellId) VALUES(%2);"
            "INSERT INTO Tbl_Records(CellId) VALUES(%2);")
            .arg(shared->GetId())
            .arg(record->GetId()));
    const int recordId = record->GetId();
    EXPECT_TRUE(m_Db.DeleteCell(shared));
    EXPECT_TRUE(m_Db.DeleteCell(record));
    // The one row left is that of the record cell: deleting the type 7 cell took only rows with
    // its own CellId, and deleting the record cell cleared Tbl_Records but didn't touch this
    // table.
    EXPECT_EQ(Tool(QStringLiteral("SELECT CellId FROM Tbl_Cell_Dyns;")), QString::number(recordId));
    EXPECT_EQ(Count(QStringLiteral("Tbl_Records")), 0);
    EXPECT_EQ(Count(QStringLiteral("Tbl_Cell")), 0);
}

TEST_F(TreeRowsDb, RowsComeBackInTheirOrderAndCountOnlyWithATable) {
    EXPECT_TRUE(m_Db.CountTreeItems());
    CBranch* machine = AddBranch(m_Root, BRANCH_MACHINE, QStringLiteral("Fan"));
    CDataCell* cell = AddCell(machine, 28, QStringLiteral("Ecc"));
    TreeItemRec* tree = nullptr;
    CellRec* cells = nullptr;
    uint64_t treeCount = 0;
    uint64_t cellCount = 0;
    // The call allocates the array and sets pointer and count; the caller releases it with
    // delete[] further down.
    ASSERT_TRUE(m_Db.ReadTree(tree, treeCount, nullptr, 0, 0));
    ASSERT_TRUE(m_Db.ReadCells(cells, cellCount, nullptr, 0, 0));
    ASSERT_EQ(treeCount, 2u);
    ASSERT_EQ(cellCount, 1u);
    // The root was stored first and has index 0, so Fan is at index 1.
    EXPECT_EQ(tree[1].Name, QStringLiteral("Fan"));
    EXPECT_EQ(tree[1].Parent, m_Root->GetId());
    EXPECT_EQ(cells[0].Parent, machine->GetId());
    EXPECT_EQ(cells[0].DataType, 28);
    MeasParamBlock block{};
    cell->GetMeasParamBlock(block);
    // The measuring parameters are compared byte by byte with the block the cell builds from its
    // own values, so a field lost on the way to the file and back would show.
    EXPECT_EQ(memcmp(&cells[0].MeasConditions, &block, sizeof(block)), 0);
    delete[] tree;
    delete[] cells;

    // Changes the rows behind the objects, which keep their old names until they are read again.
    Sql(QStringLiteral("UPDATE Tbl_Tree SET Name = 'Blower' WHERE ID = %1;"
                       "UPDATE Tbl_Cell SET Name = 'Ecc2' WHERE ID = %2;")
            .arg(machine->GetId())
            .arg(cell->GetId()));
    ASSERT_TRUE(m_Db.ReadTreeItem(machine));
    ASSERT_TRUE(m_Db.ReadCell(cell));
    EXPECT_EQ(machine->GetName(), QStringLiteral("Blower"));
    EXPECT_EQ(cell->GetName(), QStringLiteral("Ecc2"));

    CBranch gone(&m_Db, nullptr, BRANCH_MACHINE);
    // An id other than -1 makes the insert call take the update path, which here finds no row 999.
    gone.SetId(999);
    m_Sink.Clear();
    EXPECT_FALSE(m_Db.ReadTreeItem(&gone));
    EXPECT_FALSE(m_Db.InsertTreeItem(&gone)); // an update of a missing row stores nothing
    // The update path has a message of its own, different from "Failed to insert tree item!" of a
    // refused new row.
    EXPECT_TRUE(m_Sink.Messages().contains(QStringLiteral("Error while saving tree item!")));

    Sql(QStringLiteral("DROP TABLE Tbl_Tree;"));
    // Even an empty table counts as success, as long as the table exists. This check comes last
    // because the tree can't be used after the drop.
    EXPECT_FALSE(m_Db.CountTreeItems());
}

} // namespace
