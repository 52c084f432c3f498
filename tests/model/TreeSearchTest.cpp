// Collectors, steps in document order and the cached cell list, on trees built in memory.
#include "model/tree/TreeSearch.h"

#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"
#include "platform/WinTime.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Answers the range question from plain fields instead of stored measurements, so a test chooses
// which cell has data and can tell whether it was asked.
class DataCell : public CDataCell {
public:
    DataCell(I_Db* db, int32_t id, int32_t type = 1) : CDataCell(db, nullptr), m_Type(type) { SetId(id); }
    int32_t GetDataType() const override { return m_Type; }
    // Acts as if the cell held one record at tick 100, with both ends of the range included: 50 to
    // 150 hits, 200 to 200 misses. The call is counted before the flag is looked at, so cells
    // without data count too.
    bool HasDataInRange(const FILETIME& from, const FILETIME& to) override {
        ++asked;
        return hasData && platform::FileTimeToTicks(from) <= 100 && platform::FileTimeToTicks(to) >= 100;
    }
    int32_t m_Type;
    bool hasData = false;
    int asked = 0;
};

// root
//   site A: machine A1 (points A1.1, A1.2, each with two cells), machine A2 (point A2.1)
//   site B: folder B0 (no machines), machine B1 (point B1.1)
class TreeSearch : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture owns the clock. Time stands still until a test raises tick, which makes the
        // age of a cached list exact.
        db.SetTickSource([this] { return tick; });
        root = new CBranch(&db, nullptr, 1);
        root->SetId(1);
        db_root.reset(root);
        siteA = Add(root, 1, "A");
        a1 = Add(siteA, 2, "A1");
        a11 = Add(a1, 3, "A1.1");
        a12 = Add(a1, 4, "A1.2");
        a2 = Add(siteA, 2, "A2");
        a21 = Add(a2, 5, "A2.1");
        siteB = Add(root, 1, "B");
        b0 = Add(siteB, 1, "B0");
        b1 = Add(siteB, 2, "B1");
        b11 = Add(b1, 3, "B1.1");
        // Fills cells in document order, two for each point: indices 0 and 1 lie in A1.1, 2 and 3
        // in A1.2, 4 and 5 in A2.1, 6 and 7 in B1.1. The tests address cells by these indices, so
        // a change of this order shifts their expectations.
        for (CBranch* point : {a11, a12, a21, b11})
            for (int k = 0; k < 2; ++k) {
                auto* cell = new DataCell(&db, nextId++, k + 1);
                point->InsertChildSorted(cell);
                cells.push_back(cell);
            }
    }
    // No sort id is set here, and the expected lists count on siblings staying in the order in
    // which they were added.
    CBranch* Add(CBranch* parent, int32_t type, const char* name) {
        auto* b = new CBranch(&db, parent, type);
        b->SetId(nextId++);
        b->SetName(QString::fromUtf8(name));
        parent->InsertChildSorted(b);
        return b;
    }

    // Declared before db_root because members are destroyed in reverse order: the tree has to go
    // while the database object given to its items still exists.
    I_Db db{QStringLiteral("Search"), nullptr};
    uint64_t tick = 1000;
    int32_t nextId = 10;
    std::unique_ptr<CBranch> db_root;
    CBranch *root, *siteA, *a1, *a11, *a12, *a2, *a21, *siteB, *b0, *b1, *b11;
    // Plain pointers for look-up only; an entry dangles once a test deletes its cell.
    std::vector<DataCell*> cells;
};

} // namespace

TEST_F(TreeSearch, CollectorsKeepDocumentOrderAndCellsAreNotRepeated) {
    std::vector<CDataCell*> list;
    root->CollectCells(list);
    ASSERT_EQ(list.size(), cells.size());
    for (size_t i = 0; i < cells.size(); ++i)
        EXPECT_EQ(list[i], cells[i]);
    // A second collection of a subtree into the same list adds nothing.
    a1->CollectCells(list);
    // Cells already in the list are skipped, wherever they stand in it.
    EXPECT_EQ(list.size(), cells.size());
    // A list that holds one cell of the subtree gets the others after it.
    std::vector<CDataCell*> partial{cells[1]};
    a11->CollectCells(partial);
    // cells[1] was there first and cells[0] is appended, so a list that was not empty at the start
    // can end up out of document order.
    ASSERT_EQ(partial.size(), 2u);
    EXPECT_EQ(partial[1], cells[0]);

    // CollectSubtree lists branches again on a second call.
    std::vector<I_DB_TreeItem*> subtree;
    a11->CollectSubtree(subtree);
    a11->CollectSubtree(subtree);
    EXPECT_EQ(subtree.size(), 4u); // the point twice, its cells once each

    std::vector<I_DB_TreeItem*> points;
    root->CollectMeasuringPoints(points);
    EXPECT_EQ(points, (std::vector<I_DB_TreeItem*>{a11, a12, a21, b11}));
    points.clear();
    // The start item counts when it is a measuring point itself; the variant ending in Below
    // leaves it out.
    a11->CollectMeasuringPoints(points);
    EXPECT_EQ(points, (std::vector<I_DB_TreeItem*>{a11}));
    points.clear();
    a11->CollectMeasuringPointsBelow(points);
    EXPECT_TRUE(points.empty());

    std::vector<CBranch*> machines;
    root->CollectMachines(machines);
    EXPECT_EQ(machines, (std::vector<CBranch*>{a1, a2, b1}));
    std::vector<I_DB_TreeItem*> machineItems;
    CollectMachines(siteB, machineItems);
    EXPECT_EQ(machineItems, (std::vector<I_DB_TreeItem*>{b1}));

    std::vector<I_DB_TreeItem*> branches;
    siteB->CollectDbDescendants(branches, TREE_ITEM_BRANCH);
    // The start branch is left out, a parent comes before its children, and the cells of B1.1 are
    // filtered away by the kind.
    EXPECT_EQ(branches, (std::vector<I_DB_TreeItem*>{b0, b1, b11}));

    EXPECT_EQ(root->FindItem(cells[5]->GetId(), TREE_ITEM_DATA_CELL), cells[5]);
    // Id and kind must both match: the id exists, but it belongs to a cell.
    EXPECT_EQ(root->FindItem(cells[5]->GetId(), TREE_ITEM_BRANCH), nullptr);
    EXPECT_EQ(root->FindChildBranchByName(QStringLiteral("B")), siteB);
    EXPECT_EQ(root->FindChildBranchByName(QStringLiteral("b")), nullptr);
    EXPECT_EQ(siteB->IndexOfChild(b1), 1);
    EXPECT_EQ(siteB->IndexOfChild(a1), -1);
    EXPECT_EQ(GetRootItem(cells[7]), root);
    // Counts the steps up to the root: B1.1, B1, B, root.
    EXPECT_EQ(GetItemDepth(cells[7]), 4);
    EXPECT_TRUE(IsSameOrAncestor(cells[7], siteB));
    EXPECT_FALSE(IsSameOrAncestor(cells[7], siteA));
}

TEST_F(TreeSearch, StepsGoAcrossSitesAndSkipUnmarkedOnlyInTheSearch) {
    EXPECT_EQ(NextMachine(root, false), a1);
    EXPECT_EQ(NextMachine(a1, false), a2);
    EXPECT_EQ(NextMachine(a2, false), b1); // into the next site, past a folder without machines
    EXPECT_EQ(NextMachine(b1, false), nullptr);
    // The step looks onward from the cell, so A1, the machine that contains it, is not returned.
    EXPECT_EQ(NextMachine(cells[1], false), a2); // from a cell of A1.1
    EXPECT_EQ(NextMeasuringPoint(a11, false), a12);
    EXPECT_EQ(NextMeasuringPoint(a12, false), a21);
    EXPECT_EQ(PreviousMachine(a1, false), nullptr);
    EXPECT_EQ(PreviousMachine(b1, false), a2);
    EXPECT_EQ(PreviousMeasuringPoint(a21, false), a12);

    // A first child machine is taken without the mark; the search needs it.
    a1->SetAuxIntC(0);
    a2->SetAuxIntC(0);
    EXPECT_EQ(NextMachine(siteA, true), a1);
    // A2 lost its mark above and is passed over; B1 was not touched and still qualifies.
    EXPECT_EQ(NextMachine(a1, true), b1);
    // From the same start NextMachine gave A1. The plain search makes no exception for a first
    // child, so it passes both machines of site A.
    EXPECT_EQ(FindNextItem(siteA, 0, TREE_ITEM_BRANCH, 2, -1, true), b1);
}

TEST_F(TreeSearch, NextMachineWithDataAsksTheCellsInTheRange) {
    const FILETIME from = platform::TicksToFileTime(50), to = platform::TicksToFileTime(150);
    cells[7]->hasData = true; // below B1
    EXPECT_EQ(FindNextMachineWithData(a1, from, to, false), b1);
    // Only a lower bound is checked, so the search may ask a cell more than once.
    EXPECT_GT(cells[4]->asked, 0); // A2's cells were asked on the way
    const FILETIME late = platform::TicksToFileTime(200);
    // B1 still has its flag set, but the range begins after tick 100, and no machine follows B1.
    EXPECT_EQ(FindNextMachineWithData(a1, late, late, false), nullptr);
    EXPECT_TRUE(b1->AnyCellHasDataInRange(from, to));
    EXPECT_FALSE(a1->AnyCellHasDataInRange(from, to));
}

TEST_F(TreeSearch, CachedCellsAreServedForLessThanAHundredMilliseconds) {
    std::vector<CDataCell*> first;
    a11->GetCellsCached(first);
    ASSERT_EQ(first.size(), 2u);
    auto* added = new DataCell(&db, 999);
    a11->InsertChildSorted(added);
    // The list was built at tick 1000 and is 50 old here. The later step makes it 150, past the
    // limit, and only then does the inserted cell appear.
    tick += 50;
    std::vector<CDataCell*> second;
    a11->GetCellsCached(second);
    EXPECT_EQ(second, first);
    tick += 100;
    std::vector<CDataCell*> third;
    a11->GetCellsCached(third);
    EXPECT_EQ(third.size(), 3u);
}

// A removed cell is about to be deleted: neither its point nor the items above serve it again.
TEST_F(TreeSearch, ACellRemovedWithinAHundredMillisecondsIsNotServedAgain) {
    std::vector<CDataCell*> site, point;
    // Both lists are filled before the removal, so each holds the pointer that is about to become
    // invalid.
    siteA->GetCellsCached(site);
    a11->GetCellsCached(point);
    ASSERT_EQ(point, (std::vector<CDataCell*>{cells[0], cells[1]}));
    // The cell must leave the tree before it is deleted. The assertion stops the test if the
    // removal fails, as the tree would otherwise keep a deleted child.
    ASSERT_TRUE(a11->RemoveChild(cells[0]));
    delete cells[0];
    // Well inside the hundred milliseconds, so a correct result can only come from the removal
    // dropping the lists, not from their age.
    tick += 50;
    std::vector<CDataCell*> siteAgain, pointAgain, rootNow;
    siteA->GetCellsCached(siteAgain);
    a11->GetCellsCached(pointAgain);
    root->GetCellsCached(rootNow);
    EXPECT_EQ(pointAgain, std::vector<CDataCell*>{cells[1]});
    // The first entry of site now points to a deleted cell, so the comparison starts one behind
    // it.
    EXPECT_EQ(siteAgain, std::vector<CDataCell*>(site.begin() + 1, site.end()));
    EXPECT_EQ(rootNow.size(), cells.size() - 1);
    // Served from the cache again until the next removal.
    a11->InsertChildSorted(new DataCell(&db, 999));
    tick += 10;
    std::vector<CDataCell*> pointLater;
    a11->GetCellsCached(pointLater);
    EXPECT_EQ(pointLater, pointAgain);
}

TEST_F(TreeSearch, ListsOfLooseItems) {
    std::vector<I_TreeItem*> items{siteA, nullptr, cells[0]};
    std::vector<I_DB_TreeItem*> dbItems;
    AppendDbItems(&items, dbItems);
    EXPECT_EQ(dbItems, (std::vector<I_DB_TreeItem*>{siteA, cells[0]}));
    AppendDbItems(nullptr, dbItems);
    EXPECT_EQ(dbItems.size(), 2u);
    EXPECT_FALSE(AnyItemFlagged(nullptr));
    std::vector<CDataCell*> list;
    CollectCellsOfItems({a11, nullptr, a11, b11}, list);
    // A1.1 is given twice but its two cells are taken once: 2 from A1.1 and 2 from B1.1.
    EXPECT_EQ(list.size(), 4u);
    int counter = 3;
    CountAncestors(cells[0], &counter);
    // The count is added to what the variable holds: 3 plus the four ancestors A1.1, A1, A and
    // root.
    EXPECT_EQ(counter, 7);
    CountAncestors(cells[0], nullptr);
    // The root has two children, so index 5 is out of range and gives null instead of failing.
    EXPECT_EQ(root->GetDbChild(5), nullptr);
    EXPECT_EQ(root->GetDbChild(1), siteB);
}
