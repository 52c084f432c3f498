// Branches and cells built from rows that another program put into the file: the cells made and
// counted, the progress steps, the parameter bytes taken, the order among siblings, and the
// tree rows no root reaches.
#include "TreeFileSupport.h"

#include "core/ProgramVersion.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <tuple>

namespace {

// Progress values from the building threads.
class ValueWindow : public I_InfoWnd {
public:
    // Called by several building threads at once, so the list is changed under the lock.
    int SetInfoValue(double percent) override {
        std::lock_guard<std::mutex> lock(m_Mutex);
        values << percent;
        return 0;
    }
    // Sorts a copy taken under the lock. The threads report in no fixed order, so a test can
    // compare the set of values but not their sequence.
    QList<double> Sorted() {
        std::lock_guard<std::mutex> lock(m_Mutex);
        QList<double> v = values;
        std::sort(v.begin(), v.end());
        return v;
    }

private:
    std::mutex m_Mutex;
    QList<double> values;
};

// A block of 2052 bytes: the type code, then bytes that differ from position to position.
QString JunkBlockHex(int32_t type) {
    QByteArray bytes(2052, '\0');
    // Lowest byte first: type 28 gives 1C 00 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[i] = char((uint32_t(type) >> (8 * i)) & 0xFF);
    // The fill runs from 1 to 251 and is never 0: position 4 holds 5, position 250 holds 251,
    // position 251 holds 1. A byte copied from beyond a record therefore shows up against the
    // zeros a test expects there.
    for (int i = 4; i < 2052; ++i)
        bytes[i] = char(i % 251 + 1);
    // The SQL form of a blob, ready to be put into an INSERT without quoting.
    return QStringLiteral("X'") + QString::fromLatin1(bytes.toHex()) + QLatin1Char('\'');
}

class CellCreation : public dbtest::TreeFileTest {
protected:
    void SetUp() override {
        TreeFileTest::SetUp();
        // Item 1 has parent 0 and is the root; item 2 hangs under it and is the parent that most
        // cell rows here name. The rows go in as plain SQL, so nothing of them is in the object's
        // maps until a test loads them.
        Sql(QStringLiteral("INSERT INTO Tbl_Info(Version, Orvex_Version, Route_Format) VALUES(25, %1, 1);"
                           "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(1, 'Plant', 0, 0, 1);"
                           "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(2, 'Fan', 1, 1, 2);")
                .arg(GetProgramVersionNumber()));
    }
    // Loads the tree through the back-end, then builds the cells of the file's rows.
    void LoadTreeThenCells(I_InfoWnd* window, double from, double to) {
        int code = 1;
        // The same value as Route_Format in the row that SetUp writes.
        m_Db.SetRouteFormat(1);
        TreeItemRec* tree = nullptr;
        uint64_t treeCount = 0;
        // The tree has to be built before the cells, because each cell row is attached to a loaded
        // item found by its Parent. Both reads hand over an array that is released here with
        // delete[] once the objects are built from it.
        ASSERT_TRUE(m_Db.ReadTree(tree, treeCount, nullptr, 0, 0));
        ASSERT_TRUE(m_Db.BuildTreeFromRows(tree, treeCount, nullptr, 20, 40));
        delete[] tree;
        CellRec* cells = nullptr;
        uint64_t cellCount = 0;
        ASSERT_TRUE(m_Db.ReadCells(cells, cellCount, nullptr, 0, 0));
        // The window gets values between from and to, in proportion to the rows done.
        EXPECT_TRUE(m_Db.BuildCellsFromRows(cells, cellCount, window, from, to));
        delete[] cells;
        (void)code;
    }
};

TEST_F(CellCreation, RowsWithoutALoadedParentOrAKnownTypeMakeNoCellButCount) {
    // The type is 1 + x % 50, so x = 1 gives 2, x = 50 gives 1 and x = 97 gives 48; all codes from
    // 1 to 50 occur. With the three rows of codes 0, 51 and -3, just outside that range, the table
    // holds 100 rows.
    Sql(QStringLiteral(
        "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 97) "
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId, MeasConditions) "
        "SELECT 100 + x, 'c' || x, 2, 1 + x % 50, x, zeroblob(2052) FROM n;"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(300, 'zero', 2, 0, 1);"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(301, 'high', 2, 51, 1);"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(302, 'neg', 2, -3, 1);"));
    ValueWindow window;
    LoadTreeThenCells(&window, 60, 80);
    EXPECT_EQ(m_Db.GetCellMap().size(), 97u);
    for (int id : {300, 301, 302})
        EXPECT_EQ(m_Db.FindCell(id), nullptr);
    // The refused rows must leave no empty place among the children either.
    EXPECT_EQ(m_Db.FindTreeItem(2)->GetChildCount(), 97u);
    // The unknown codes count and report like made cells: the hundredth row reports the end.
    EXPECT_EQ(window.Sorted(), (QList<double>{80}));

    // A row under no loaded item is not made either, and reports nothing of its own.
    Sql(QStringLiteral(
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(400, 'lost', 77, 1, 1);"));
    CellRec* cells = nullptr;
    uint64_t count = 0;
    ASSERT_TRUE(m_Db.ReadCells(cells, count, nullptr, 0, 0));
    // One slot for each row, at the row's own index; a slot that stays null means that no cell was
    // made.
    std::vector<CDataCell*> out(size_t(count), nullptr);
    std::atomic<uint64_t> done{0};
    std::mutex lock;
    ValueWindow single;
    // 101 rows are in the table now, so this is index 100.
    const uint64_t lost = count - 1; // ordered by Parent: 77 comes last
    ASSERT_EQ(cells[lost].ID, 400);
    // The single row is built directly, without the threads. The counter goes from 0 to 1, which
    // is neither a hundredth row nor the last one, so silence here proves little yet.
    m_Db.CreateCellFromRow(cells, out, done, &single, count, 0, 100, lock, lost);
    EXPECT_EQ(done.load(), 1u);
    EXPECT_EQ(out[size_t(lost)], nullptr);
    // Now the same row brings the counter from 100 to 101, the full count. A row that had been
    // made would report the end value here, so the empty window below shows that a row without a
    // parent stays silent even as the last.
    done = count - 1;
    m_Db.CreateCellFromRow(cells, out, done, &single, count, 0, 100, lock, lost);
    EXPECT_EQ(done.load(), count);
    EXPECT_TRUE(single.Sorted().isEmpty());
    delete[] cells;
}

TEST_F(CellCreation, ProgressIsReportedEveryHundredRowsAndAtTheLast) {
    Sql(QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < 250) "
                       "INSERT INTO Tbl_Cell(Name, Parent, DataType, SortId, MeasConditions) "
                       "SELECT 'c' || x, 2, 7, x, zeroblob(2052) FROM n;"));
    ValueWindow window;
    LoadTreeThenCells(&window, 60, 80);
    // 100 of 250 rows give 60 + 20 * 100 / 250 = 68, 200 rows give 76, and the 250th reports 80
    // because it is the last, though not a full hundred.
    EXPECT_EQ(window.Sorted(), (QList<double>{68, 76, 80}));
    EXPECT_EQ(m_Db.GetCellMap().size(), 250u);
    // Linked in sort order whatever order the threads finished in.
    CBranch* fan = m_Db.FindTreeItem(2);
    // The sort ids run from 1 to 250 without duplicates, so the comparison can be strict. Starting
    // at 1 keeps i - 1 from wrapping below zero.
    for (uint64_t i = 1; i < fan->GetChildCount(); ++i)
        EXPECT_LT(fan->GetChild(i - 1)->GetSortId(), fan->GetChild(i)->GetSortId());
}

TEST_F(CellCreation, ALeafTakesExactlyItsRecordBytesAndNothingBehindThem) {
    // Each block carries the type code of the other cell. If the code in the block were used
    // instead of DataType, the two lengths would be swapped and both comparisons would fail.
    Sql(QStringLiteral("INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId, MeasConditions) "
                       "VALUES(10, 'ecc', 2, 28, 1, %1);"
                       "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId, MeasConditions) "
                       "VALUES(11, 'wide', 2, 1, 2, %2);")
            .arg(JunkBlockHex(1), JunkBlockHex(28))); // the block's own type code is not looked at
    LoadTreeThenCells(nullptr, 60, 80);
    // Id, type and the number of parameter bytes that follow the four bytes of type code: 8 for
    // type 28, 76 for type 1.
    for (auto [id, type, n] : {std::tuple{10, 28, 8}, std::tuple{11, 1, 76}}) {
        CDataCell* cell = m_Db.FindCell(id);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->GetDataType(), type);
        MeasParamBlock block{};
        cell->GetMeasParamBlock(block);
        MeasParamBlock expected{};
        // Both codes fit into one byte, so the other three bytes of the code stay 0.
        expected[0] = uint8_t(type);
        // For type 28 positions 4 to 11 hold 5 to 12, and everything from position 12 on must be 0
        // although the stored block goes on with other bytes.
        for (int i = 4; i < 4 + n; ++i)
            expected[size_t(i)] = uint8_t(i % 251 + 1);
        EXPECT_EQ(block, expected) << type;
    }
}

TEST_F(CellCreation, CellsOfOneSortIdComeAfterAnEarlierChildWithIt) {
    // P shares sort id 5 with both cells and is already linked when they are built, so it keeps
    // the first place; Q with 9 stays behind them.
    Sql(QStringLiteral("INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(3, 'P', 2, 5, 3);"
                       "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(4, 'Q', 2, 9, 3);"
                       "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(20, 'a', 2, 1, 5);"
                       "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(21, 'b', 2, 1, 5);"));
    LoadTreeThenCells(nullptr, 60, 80);
    CBranch* fan = m_Db.FindTreeItem(2);
    ASSERT_EQ(fan->GetChildCount(), 4u);
    EXPECT_EQ(fan->GetChild(0), m_Db.FindTreeItem(3));
    // Which of the two cells comes first is left open, so their names are sorted before they are
    // compared.
    QStringList middle{fan->GetChild(1)->GetName(), fan->GetChild(2)->GetName()};
    middle.sort();
    EXPECT_EQ(middle, (QStringList{"a", "b"}));
    EXPECT_EQ(fan->GetChild(3), m_Db.FindTreeItem(4));
}

TEST_F(CellCreation, TreeRowsTheRootDoesNotReachAreDroppedWithTheirCells) {
    // Four ways to miss the root: a parent that does not exist, an item that is its own parent,
    // two items that name each other, and a child of an unreachable item. Item 9 does have an
    // existing parent, so checking the direct parent alone would not be enough. A walk up from 6,
    // 7 or 8 would never end.
    Sql(QStringLiteral(
        "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(5, 'orphan', 99, 1, 2);"
        "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(6, 'self', 6, 1, 2);"
        "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(7, 'ring a', 8, 1, 2);"
        "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(8, 'ring b', 7, 1, 2);"
        "INSERT INTO Tbl_Tree(ID, Name, Parent, SortId, Type) VALUES(9, 'under orphan', 5, 1, 3);"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(30, 'c5', 5, 1, 1);"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(31, 'c6', 6, 1, 1);"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(32, 'c7', 7, 1, 1);"
        "INSERT INTO Tbl_Cell(ID, Name, Parent, DataType, SortId) VALUES(33, 'c2', 2, 1, 1);"));
    // The fixture's object lets go of the file first; a fresh one then runs the complete opening,
    // not the single steps of LoadTreeThenCells.
    m_Db.Disconnect();
    auto db = std::make_unique<dbtest::TracedSqliteDb>(&m_Sink);
    ASSERT_TRUE(db->SetDatabaseFile(m_Path));
    int code = 1;
    ASSERT_TRUE(db->OpenAndCheck(&code, nullptr, nullptr));
    // Dropped rows are no reason to refuse the file: the code keeps the value it was given.
    EXPECT_EQ(code, 1);
    QList<int> loaded;
    for (const auto& [id, branch] : db->GetTreeItemMap())
        loaded << id;
    EXPECT_EQ(loaded, (QList<int>{1, 2}));
    QList<int> cells;
    for (const auto& [id, cell] : db->GetCellMap())
        cells << id;
    EXPECT_EQ(cells, (QList<int>{33}));
    // Fan is the root's one child; no dropped item was moved up to the root instead.
    EXPECT_EQ(db->GetTreeRoot()->GetChildCount(), 1u);
    // The rows stay in the file.
    EXPECT_EQ(Count(QStringLiteral("Tbl_Tree")), 7);
    // Skipping the rows is a matter of loading: all four cell rows, including the three without a
    // loaded parent, are still there.
    EXPECT_EQ(Count(QStringLiteral("Tbl_Cell")), 4);
    EXPECT_TRUE(db->CloseDatabase());
    EXPECT_TRUE(db->GetTreeItemMap().empty());
}

} // namespace
