// Paths, route texts, drop rules, structure comparison and saving on a small tree of real
// branches and cells: Root \ Machine (7) \ Point (12) \ Cell, beside a speed cell.
#include "TracedSqliteDb.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreePaths.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <memory>

using namespace dbtest;

namespace {

// A branch that records the order of its stores.
class RecordingBranch : public CBranch {
public:
    // The base gets no parent, so a recorded branch joins a tree only when InsertChildSorted links
    // it.
    RecordingBranch(I_Db* db, int32_t type, QStringList* log) : CBranch(db, nullptr, type), m_pLog(log) {}
    // Appends the name to the log and reports success without writing a row, so a save run over
    // these branches shows its order in the list while the file stays as it was. Cells are
    // ordinary objects and never appear in the log.
    bool InsertIntoDb() override {
        *m_pLog << GetName();
        return true;
    }

private:
    // Borrowed from the test or the fixture, which has to keep the list alive as long as the
    // branch may be stored.
    QStringList* m_pLog;
};

// Builds the tree in memory with fixed ids and no rows in Tbl_Tree; the ids 7 and 12 come back in
// the folder names and the note rows of the tests.
class TreePathsDb : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_Root = std::make_unique<RecordingBranch>(&m_Db, 1, &m_Stored);
        m_Root->SetName(QStringLiteral("Root"));
        m_Root->SetId(1);
        m_Machine = AddBranch(m_Root.get(), QStringLiteral("Machine"), 7, 2);
        m_Point = AddBranch(m_Machine, QStringLiteral("Point"), 12, 3);
        m_Cell = AddCell(m_Point, 1, QStringLiteral("Cell"), 20);
        m_Speed = AddCell(m_Machine, 6, QStringLiteral("Speed"), 21);
    }
    // Id and sort id are set before the link, so the branch is complete when InsertChildSorted
    // places it. The fixture keeps plain pointers to the result and deletes none of them itself.
    CBranch* AddBranch(CBranch* parent, const QString& name, int32_t id, int32_t type) {
        auto* branch = new RecordingBranch(&m_Db, type, &m_Stored);
        branch->SetName(name);
        branch->SetId(id);
        branch->SetSortId(id);
        parent->InsertChildSorted(branch);
        return branch;
    }
    CDataCell* AddCell(CBranch* parent, int32_t type, const QString& name, int32_t id) {
        CDataCell* cell = CreateNewDataCell(type, &m_Db, nullptr);
        EXPECT_NE(cell, nullptr);
        cell->SetName(name);
        cell->SetId(id);
        cell->SetSortId(id);
        parent->InsertChildSorted(cell);
        return cell;
    }

    // Declared before m_Root on purpose: members are destroyed in reverse order, so the log
    // outlives the branches that point at it.
    QStringList m_Stored;
    std::unique_ptr<RecordingBranch> m_Root;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    CDataCell* m_Cell = nullptr;
    CDataCell* m_Speed = nullptr;
};

TEST_F(TreePathsDb, PathTexts) {
    QString path;
    // With the last argument false the ancestor is left out, and the text starts with the first
    // item below it.
    EXPECT_TRUE(BuildItemPathText(m_Cell, m_Machine, path, false));
    EXPECT_EQ(path, QStringLiteral("Point\\Cell"));
    path.clear();
    // With true the ancestor's own name comes in, with a backslash before it.
    EXPECT_TRUE(BuildItemPathText(m_Cell, m_Machine, path, true));
    EXPECT_EQ(path, QStringLiteral("\\Machine\\Point\\Cell"));
    path.clear();
    // A branch as the item ends the text with a backslash, while the cell above ended it without
    // one.
    EXPECT_TRUE(BuildItemPathText(m_Point, m_Root.get(), path, false));
    EXPECT_EQ(path, QStringLiteral("Machine\\Point\\"));
    path = QStringLiteral("kept");
    // Item and ancestor are the same, so there is nothing to write: the call succeeds and leaves
    // the old text. The failures below clear the text instead, so a caller can't take a stale path
    // for a result.
    EXPECT_TRUE(BuildItemPathText(m_Point, m_Point, path, false));
    EXPECT_EQ(path, QStringLiteral("kept"));
    // An ancestor that is not above the item.
    EXPECT_FALSE(BuildItemPathText(m_Machine, m_Point, path, false));
    EXPECT_TRUE(path.isEmpty());
    path = QStringLiteral("x");
    EXPECT_FALSE(BuildItemPathText(m_Cell, nullptr, path, false));
    EXPECT_TRUE(path.isEmpty());
}

TEST_F(TreePathsDb, FolderPathsWithBothBracketSettings) {
    // The setting is a global shared with other tests in the process, so it is put back after the
    // loop.
    const int32_t saved = g_UserGlobalSettings.CsvExpIdBrckt;
    struct Case {
        int32_t brackets;
        QString expected;
    };
    // Setting 0 writes the ids in round brackets, 1 in square ones. The cell gives no folder of
    // its own: the path ends at Point, its parent, and includes the ancestor Machine.
    const Case cases[] = {{0, QStringLiteral("/tmp/exp/Machine (7)/Point (12)/")},
                          {1, QStringLiteral("/tmp/exp/Machine [7]/Point [12]/")}};
    for (const Case& c : cases) {
        g_UserGlobalSettings.CsvExpIdBrckt = c.brackets;
        // The two trailing slashes are there to be reduced to one, so "/tmp/exp//" goes on as
        // "/tmp/exp/Machine (7)/".
        QString base = QStringLiteral("/tmp/exp//");
        EXPECT_TRUE(MakeItemFolderPath(m_Cell, m_Machine, base));
        EXPECT_EQ(base, c.expected);
        // Trailing backslashes are dropped as well, and the parts added after them use forward
        // slashes, while the backslash inside "C:\Exp" stays. The point is the item here, so the
        // path stops at Machine.
        base = QStringLiteral("C:\\Exp\\\\");
        EXPECT_TRUE(MakeItemFolderPath(m_Point, m_Machine, base));
        EXPECT_EQ(base, c.brackets ? QStringLiteral("C:\\Exp/Machine [7]/")
                                   : QStringLiteral("C:\\Exp/Machine (7)/"));
    }
    g_UserGlobalSettings.CsvExpIdBrckt = saved;
    QString base = QStringLiteral("/b");
    // Equal item and ancestor add no folder and not even a closing slash.
    EXPECT_TRUE(MakeItemFolderPath(m_Point, m_Point, base));
    EXPECT_EQ(base, QStringLiteral("/b"));
    // A failure leaves the base text alone, unlike BuildItemPathText, which empties its output.
    EXPECT_FALSE(MakeItemFolderPath(m_Machine, m_Point, base));
    EXPECT_EQ(base, QStringLiteral("/b"));
    EXPECT_FALSE(MakeItemFolderPath(nullptr, m_Point, base));
}

TEST_F(TreePathsDb, RouteTextsFollowUseInRoutePathAndShortNames) {
    ASSERT_TRUE(m_Point->SetShortName(QStringLiteral("P1")));
    ASSERT_TRUE(m_Machine->SetUseInRoutePath(0));

    QStringList texts;
    // A cell gives just its own name here; the branch calls below go on to the ancestors.
    m_Cell->CollectRoutePathTexts(texts, nullptr, false);
    EXPECT_EQ(texts, QStringList{QStringLiteral("Cell")});

    texts.clear();
    // The list runs from the item upward. Point gives its short name, Machine is passed over
    // because its UseInRoutePath is 0, and Root, without a short name, gives its full name.
    m_Point->CollectRoutePathTexts(texts, nullptr, false);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("P1"), QStringLiteral("Root")}));
    texts.clear();
    // With true as the last argument the machine is listed although its UseInRoutePath is 0.
    m_Machine->CollectRoutePathTexts(texts, nullptr, true);
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Machine"), QStringLiteral("Root")}));
    texts.clear();
    // The walk stops before the given ancestor, so Root is missing this time.
    m_Point->CollectRoutePathTexts(texts, m_Root.get(), false);
    EXPECT_EQ(texts, QStringList{QStringLiteral("P1")});
}

TEST_F(TreePathsDb, Placements) {
    // The loose items have no parent and stay with their unique_ptr, since the checks only ask and
    // link nothing. Type 4 counts as a point just like the type 3 of m_Point.
    auto otherMachine = std::make_unique<CBranch>(&m_Db, nullptr, 2);
    auto otherPoint = std::make_unique<CBranch>(&m_Db, nullptr, 4);
    auto group = std::make_unique<CBranch>(&m_Db, nullptr, 1);
    std::unique_ptr<CDataCell> wideband(CreateNewDataCell(1, &m_Db, nullptr));
    std::unique_ptr<CDataCell> speed(CreateNewDataCell(6, &m_Db, nullptr));
    struct Case {
        const char* what;
        const I_TreeItem* target;
        const I_TreeItem* item;
        bool allowed;
    };
    // A machine takes points and speed cells but no wideband cell, which needs a point, and a
    // general group may go even below a point. A null item passes CheckPlacement, so CanTakeItems
    // has to refuse null entries itself, as the checks after the loop expect.
    const Case cases[] = {
        {"point onto machine", m_Machine, otherPoint.get(), true},
        {"machine onto machine", m_Machine, otherMachine.get(), false},
        {"point onto point", m_Point, otherPoint.get(), false},
        {"machine onto point", m_Point, otherMachine.get(), false},
        {"group onto point", m_Point, group.get(), true},
        {"machine onto group", m_Root.get(), otherMachine.get(), true},
        {"branch onto cell", m_Cell, otherPoint.get(), false},
        {"wideband onto machine", m_Machine, wideband.get(), false},
        {"speed onto machine", m_Machine, speed.get(), true},
        {"wideband onto point", m_Point, wideband.get(), true},
        {"cell onto cell", m_Cell, wideband.get(), true},
        {"nothing", m_Point, nullptr, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckPlacement(c.target, c.item), c.allowed) << c.what;

    // The ancestor test: no item onto itself, its parent's line, or a null entry.
    EXPECT_FALSE(m_Point->CanTakeItems({m_Machine}));
    EXPECT_FALSE(m_Point->CanTakeItems({m_Point}));
    EXPECT_FALSE(m_Point->CanTakeItems({m_Root.get()}));
    EXPECT_FALSE(m_Point->CanTakeItems({wideband.get(), nullptr}));
    EXPECT_TRUE(m_Point->CanTakeItems({wideband.get(), speed.get()}));
    // One refused item refuses the whole list: the point alone could go onto the machine, but the
    // wideband cell can't.
    EXPECT_FALSE(m_Machine->CanTakeItems({otherPoint.get(), wideband.get()}));
    EXPECT_TRUE(m_Root->CanTakeItems({otherMachine.get()}));
}

TEST_F(TreePathsDb, SameStructure) {
    QStringList unused;
    // Has the type of m_Machine but no name, and its point is named differently. The result is
    // still 1, so branch names don't count in the comparison.
    RecordingBranch copy(&m_Db, 2, &unused);
    auto* point = new CBranch(&m_Db, nullptr, 3);
    point->SetName(QStringLiteral("Other point"));
    copy.InsertChildSorted(point);
    CDataCell* cell = CreateNewDataCell(1, &m_Db, nullptr);
    cell->SetName(QStringLiteral("Cell"));
    point->InsertChildSorted(cell);
    CDataCell* speed = CreateNewDataCell(6, &m_Db, nullptr);
    speed->SetName(QStringLiteral("Speed"));
    // The fixture's speed cell has sort id 21. The value may differ as long as the children stand
    // in the same order.
    speed->SetSortId(100);
    copy.InsertChildSorted(speed);

    EXPECT_EQ(m_Machine->HasSameStructure(&copy), 1);
    EXPECT_EQ(m_Machine->HasSameStructure(nullptr), 0);
    EXPECT_EQ(m_Machine->HasSameStructure(m_Cell), 0);
    // Cell names do count, and in their exact case. The name is put back afterwards so that the
    // later checks differ in one thing only.
    cell->SetName(QStringLiteral("cell"));
    EXPECT_EQ(m_Machine->HasSameStructure(&copy), 0);
    cell->SetName(QStringLiteral("Cell"));
    // Same name as m_Cell but data type 7 instead of 1, which is enough to differ.
    std::unique_ptr<CDataCell> other(CreateNewDataCell(7, &m_Db, nullptr));
    other->SetName(QStringLiteral("Cell"));
    EXPECT_EQ(m_Cell->HasSameStructure(other.get()), 0);
    // A third child on one side makes the number of children unequal.
    copy.InsertChildSorted(new CBranch(&m_Db, nullptr, 3));
    EXPECT_EQ(m_Machine->HasSameStructure(&copy), 0);
}

TEST_F(TreePathsDb, SavingWithAncestorsRunsInOneTransaction) {
    ASSERT_TRUE(m_Db.IsConnected());
    m_Db.StartTrace();
    // Ancestors come first, the nearest before the root, and then the subtree of the item. The
    // cell below Point is not a RecordingBranch and so leaves no entry.
    EXPECT_EQ(m_Point->SaveWithAncestorsAndSubtree(), 1);
    m_Db.StopTrace();
    EXPECT_EQ(m_Stored,
              (QStringList{QStringLiteral("Machine"), QStringLiteral("Root"), QStringLiteral("Point")}));
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("BEGIN")).size(), 1);
    EXPECT_EQ(m_Db.StatementsStartingWith(QStringLiteral("COMMIT")).size(), 1);

    // The subtree in document order, the item last.
    m_Stored.clear();
    EXPECT_EQ(m_Root->SaveSubtreeInTransaction(), 1);
    EXPECT_EQ(m_Stored,
              (QStringList{QStringLiteral("Machine"), QStringLiteral("Point"), QStringLiteral("Root")}));

    QStringList unused;
    // Without a database the save returns 0 before it stores a branch, so the log stays empty.
    RecordingBranch loose(nullptr, 2, &unused);
    EXPECT_EQ(loose.SaveWithAncestorsAndSubtree(), 0);
    EXPECT_TRUE(unused.isEmpty());
}

TEST_F(TreePathsDb, SpeedFactorToAncestor) {
    m_Point->SetSpeedFactor(2.0);
    double factor = 0;
    // No step lies between an item and itself, so the factor is set to 1.0, and the point's own
    // 2.0 is not applied.
    EXPECT_TRUE(GetSpeedFactorToAncestor(m_Point, m_Point, factor));
    EXPECT_EQ(factor, 1.0);
    // The walk from the cell to the machine passes the point, whose GetPointSpeedFactor value is
    // the whole product here.
    EXPECT_TRUE(GetSpeedFactorToAncestor(m_Cell, m_Machine, factor));
    EXPECT_EQ(factor, m_Point->GetPointSpeedFactor());
    EXPECT_FALSE(GetSpeedFactorToAncestor(m_Machine, m_Point, factor));
}

TEST_F(TreePathsDb, ConfirmedNoteOnTheMachineRaisesEveryCellBelow) {
    const double confirm = 1.7e12;
    // The second row has the later ConfirmTime, 9000 ms after the first, but it is of type 3. Only
    // the type 2 row may count, so the expected time is that of the first.
    Tool(QStringLiteral("INSERT INTO Tbl_TreeNotes(TreeId, Time, ConfirmTime, Text, Type, Confirm) "
                        "VALUES(7, %1, %2, 'checked', 2, 1), (7, %1, %3, 'later, other kind', 3, 1);")
             .arg(confirm - 5000, 0, 'f', 0)
             .arg(confirm, 0, 'f', 0)
             .arg(confirm + 9000, 0, 'f', 0));
    for (CDataCell* cell : {m_Cell, m_Speed}) {
        // The argument goes in and out: 1000 is raised to the note's time with a true result,
        // while a time that is already later gives false and stays.
        double time = 1000;
        EXPECT_TRUE(cell->GetLatestNoteTime(time)) << cell->GetName().toStdString();
        EXPECT_EQ(time, confirm);
        // A later time stays.
        time = confirm + 1;
        EXPECT_FALSE(cell->GetLatestNoteTime(time));
        EXPECT_EQ(time, confirm + 1);
    }
    // The machine's notes were read once, then taken from the cache.
    m_Db.StartTrace();
    double time = 0;
    EXPECT_TRUE(m_Cell->GetLatestNoteTime(time));
    EXPECT_TRUE(m_Db.StatementsStartingWith(QStringLiteral("SELECT Id, TreeId")).isEmpty());
    m_Db.StopTrace();
}

} // namespace
