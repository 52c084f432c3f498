// Ancestor and descendant look-ups, instrument searches and cell questions on a tree in memory.
#include "model/tree/TreeWalk.h"

#include "database/I_Db.h"
#include "model/cells/DataCell.h"
#include "model/tree/Branch.h"

#include <gtest/gtest.h>

namespace {

// Replaces the type, due and cloud answers with public fields that a test can change after the
// tree is built.
class WalkCell : public CDataCell {
public:
    WalkCell(I_Db* db, int32_t id, int32_t type) : CDataCell(db, nullptr), m_Type(type) { SetId(id); }
    int32_t GetDataType() const override { return m_Type; }
    bool IsMeasurementDue() override { return due; }
    bool IsCloudMeasurement() const override { return cloud; }
    // Writes straight into the cell's parameters, where the collectors look. -1 means that the
    // cell has no loop or no relay.
    void SetLoopAndRelay(int32_t loop, int32_t relay) {
        m_pParams->Loop->LoopNumber = loop;
        m_pParams->Relay->RelayNumber = relay;
    }
    int32_t m_Type;
    bool due = false;
    bool cloud = false;
};

// root (folder)
//   F1 (folder): F2 (folder): M1 (machine): P1 (point, guid G1): c1, c2
//                                           P2 (point, guid G2): P3 (point, guid G1): c3
//   M2 (machine): P4 (point, no guid): c4
class TreeWalk : public ::testing::Test {
protected:
    void SetUp() override {
        root = new CBranch(&db, nullptr, BRANCH_GENERAL);
        root->SetId(1);
        owner.reset(root);
        f1 = Add(root, BRANCH_GENERAL, "F1");
        f2 = Add(f1, BRANCH_GENERAL, "F2");
        m1 = Add(f2, BRANCH_MACHINE, "M1");
        p1 = Add(m1, BRANCH_POINT_1D, "P1");
        p2 = Add(m1, BRANCH_POINT_2D, "P2");
        // P3 hangs below another point on purpose: it separates searches that go on below a point
        // from those that stop there.
        p3 = Add(p2, BRANCH_POINT_3D, "P3");
        m2 = Add(root, BRANCH_MACHINE, "M2");
        p4 = Add(m2, BRANCH_POINT_1D, "P4");
        // P1 and P3 share one instrument with P2 and its other instrument in between, and P4 is
        // left without any.
        p1->SetOnlineInstrumentGuid(QStringLiteral("G1"));
        p2->SetOnlineInstrumentGuid(QStringLiteral("G2"));
        p3->SetOnlineInstrumentGuid(QStringLiteral("G1"));
        c1 = AddCell(p1, 1, "c1");
        c2 = AddCell(p1, 301, "c2");
        c3 = AddCell(p3, 1, "c3");
        c4 = AddCell(p4, 1, "c4");
    }
    CBranch* Add(CBranch* parent, int32_t type, const char* name) {
        auto* b = new CBranch(&db, parent, type);
        b->SetId(nextId);
        b->SetSortId(nextId++);
        b->SetName(QString::fromUtf8(name));
        parent->InsertChildSorted(b);
        return b;
    }
    // Cells draw from the same counter as branches, so an id is unique across both kinds and
    // siblings sort as created.
    WalkCell* AddCell(CBranch* parent, int32_t type, const char* name) {
        auto* c = new WalkCell(&db, nextId, type);
        c->SetSortId(nextId++);
        c->SetName(QString::fromUtf8(name));
        parent->InsertChildSorted(c);
        return c;
    }

    // Must be declared before owner, so that the tree is destroyed first.
    I_Db db{QStringLiteral("Walk"), nullptr};
    int32_t nextId = 10;
    std::unique_ptr<CBranch> owner;
    CBranch *root, *f1, *f2, *m1, *p1, *p2, *p3, *m2, *p4;
    WalkCell *c1, *c2, *c3, *c4;
};

} // namespace

TEST_F(TreeWalk, AncestorsAndFirstBranchesBelow) {
    CBranch* out = nullptr;
    // The way up from c3 passes P3 and P2 before it reaches the machine, so the search does not
    // stop at the parent.
    EXPECT_TRUE(FindMachineAncestor(c3, out));
    EXPECT_EQ(out, m1);
    // Preset to an unrelated branch, to show that a failed search leaves the output as it was.
    out = p4;
    // A machine is not its own ancestor; the search starts at the parent.
    EXPECT_FALSE(FindMachineAncestor(m1, out));
    EXPECT_EQ(out, p4);
    EXPECT_FALSE(FindMachineAncestor(nullptr, out));

    EXPECT_EQ(FindPointBranch(c3), p3);
    EXPECT_EQ(FindPointBranch(p3), p3);
    EXPECT_EQ(FindPointBranch(m1), nullptr);
    // Starts above the item, unlike FindPointBranch, which returns P3 for P3 itself.
    EXPECT_TRUE(FindPointAncestor(p3, out));
    EXPECT_EQ(out, p2);
    EXPECT_TRUE(IsInsidePoint(c1));
    EXPECT_TRUE(IsInsidePoint(p1));
    EXPECT_FALSE(IsInsidePoint(m1));
    EXPECT_FALSE(IsInsidePoint(nullptr));

    // The first child branch of the root is a folder holding the machine; M2 comes later.
    out = nullptr;
    EXPECT_TRUE(FindFirstMachineBelow(root, out));
    EXPECT_EQ(out, m1);
    out = p4;
    // True does not prove that the output was written. A caller who may pass a machine has to
    // handle that case before reading it.
    EXPECT_TRUE(FindFirstMachineBelow(m2, out));
    EXPECT_EQ(out, p4); // a machine itself: left untouched
    EXPECT_FALSE(FindFirstMachineBelow(p3, out));
    EXPECT_TRUE(FindFirstPointBelow(root, out));
    EXPECT_EQ(out, p1);
    // A point as start is not accepted as the answer, unlike a machine in the search above, so P2
    // leads to P3.
    EXPECT_TRUE(FindFirstPointBelow(p2, out));
    EXPECT_EQ(out, p3);
    EXPECT_FALSE(FindFirstPointBelow(p3, out));

    EXPECT_TRUE(IsInSubtree(m1, c3));
    EXPECT_TRUE(IsInSubtree(m1, m1));
    EXPECT_FALSE(IsInSubtree(m1, c4));
    EXPECT_FALSE(IsInSubtree(m1, nullptr));
    // An empty list passes, so a caller that needs at least one machine must check for that
    // separately. A null entry makes the answer false.
    EXPECT_TRUE(AllMachines({}));
    EXPECT_TRUE(AllMachines({m1, m2}));
    EXPECT_FALSE(AllMachines({m1, nullptr}));
    EXPECT_FALSE(AllMachines({m1, p1}));
}

TEST_F(TreeWalk, CollectionsAndInstrumentSearches) {
    std::vector<CBranch*> points;
    CollectPointsBelow(root, points);
    // Points nested in points are included: P3 follows its parent P2.
    EXPECT_EQ(points, (std::vector<CBranch*>{p1, p2, p3, p4}));
    points.clear();
    EXPECT_FALSE(CollectPointsBelowItem(nullptr, points));
    EXPECT_FALSE(CollectPointsBelowItem(c1, points));
    // The start item is part of the result when it is a point. Null and cells are refused with
    // false.
    EXPECT_TRUE(CollectPointsBelowItem(p2, points));
    EXPECT_EQ(points, (std::vector<CBranch*>{p2, p3}));

    EXPECT_EQ(FindCellByName(root, QStringLiteral("c3")), c3);
    EXPECT_EQ(FindCellByName(root, QStringLiteral("C3")), nullptr);
    EXPECT_EQ(FindCellByName(nullptr, QStringLiteral("c3")), nullptr);

    // The search continues below a matching point; the collection of points stops at points.
    std::vector<CBranch*> found;
    root->FindByInstrumentGuid(QStringLiteral("G1"), found);
    EXPECT_EQ(found, (std::vector<CBranch*>{p1, p3}));
    found.clear();
    root->FindByInstrumentGuids({QStringLiteral("G2"), QStringLiteral("G1")}, found);
    // The result follows the tree, not the list of GUIDs: G2 is named first, yet P1 with G1 leads.
    EXPECT_EQ(found, (std::vector<CBranch*>{p1, p2, p3}));
    found.clear();
    root->FindByInstrumentGuid(QString(), found);
    // Here an empty GUID is a value like any other. It matches each branch that has none, folders
    // and machines and the start branch included.
    EXPECT_EQ(found, (std::vector<CBranch*>{root, f1, f2, m1, m2, p4}));
    found.clear();
    CollectPointsOfInstrument(root, QStringLiteral("G1"), found);
    // P3 has the GUID too, but it lies below P2, a point of another instrument, where this
    // collection ends.
    EXPECT_EQ(found, (std::vector<CBranch*>{p1}));

    std::vector<CDataCell*> cells;
    CollectCellsOfInstrument(root, QStringLiteral("G1"), &cells);
    // The cells are found below nested points as well, so c3 is here although its point is missing
    // from the list above.
    EXPECT_EQ(cells, (std::vector<CDataCell*>{c1, c2, c3}));
    CollectCellsOfInstrument(root, QStringLiteral("G1"), nullptr);

    EXPECT_EQ(FindNextPointWithGuid(root, QStringLiteral("G1")), p1);
    // The search begins behind the start item, so feeding each result back in walks through all
    // matches until null.
    EXPECT_EQ(FindNextPointWithGuid(p1, QStringLiteral("G1")), p3);
    EXPECT_EQ(FindNextPointWithGuid(p3, QStringLiteral("G1")), nullptr);
    // An empty GUID finds nothing here, in contrast to FindByInstrumentGuid.
    EXPECT_EQ(FindNextPointWithGuid(root, QString()), nullptr);
}

TEST_F(TreeWalk, OnlineCellsRelaysAndCellQuestions) {
    c1->SetLoopAndRelay(2, -1);
    c2->SetLoopAndRelay(-1, -1);
    c3->SetLoopAndRelay(-1, 4);
    c4->SetLoopAndRelay(1, 4);
    std::vector<OnlineCellRec> online;
    CollectOnlineCells(root, online);
    // A loop or a relay is enough to be listed. Only c2 has neither, which leaves three of the
    // four cells.
    ASSERT_EQ(online.size(), 3u);
    EXPECT_EQ(online[0].cell, c1);
    EXPECT_EQ(online[0].instrumentGuid, QStringLiteral("G1"));
    EXPECT_EQ(online[0].loopNumber, 2);
    EXPECT_EQ(online[1].cell, c3);
    EXPECT_EQ(online[1].relayNumber, 4);
    EXPECT_EQ(online[2].cell, c4);
    // A point without an instrument does not exclude its cell; the record just carries an empty
    // GUID.
    EXPECT_TRUE(online[2].instrumentGuid.isEmpty());

    std::vector<CDataCell*> relay;
    CollectCellsOnRelay(root, relay, 4, QStringLiteral("G1"), c1);
    // c1 has no relay and is present only as the own cell. c3 matches relay and instrument. c4 is
    // on relay 4 too, but its point lacks the GUID.
    EXPECT_EQ(relay, (std::vector<CDataCell*>{c1, c3}));
    relay.clear();
    // The own cell is always there, even when nothing matches or it lies elsewhere.
    CollectCellsOnRelay(m1, relay, 9, QStringLiteral("none"), c4);
    EXPECT_EQ(relay, (std::vector<CDataCell*>{c4}));

    EXPECT_FALSE(AnyCellIsCloudMeasurement(root));
    c3->cloud = true;
    EXPECT_TRUE(AnyCellIsCloudMeasurement(root));
    EXPECT_TRUE(m1->HasCloudMeasurement());
    EXPECT_FALSE(m2->HasCloudMeasurement());

    EXPECT_FALSE(IsMeasurementDueBelow(root));
    EXPECT_FALSE(IsMeasurementDueBelow(nullptr));
    c4->due = true;
    EXPECT_TRUE(IsMeasurementDueBelow(root));
    // The start item may be a cell, which is then asked itself.
    EXPECT_TRUE(IsMeasurementDueBelow(c4));
    EXPECT_FALSE(IsMeasurementDueBelow(c3));
    EXPECT_FALSE(IsMeasurementDueBelow(m1));
}

TEST_F(TreeWalk, SameStructureIgnoresBranchNames) {
    // A second machine whose points have other names but matching cells.
    CBranch* copy = Add(root, BRANCH_MACHINE, "Copy");
    CBranch* q1 = Add(copy, BRANCH_POINT_1D, "Q1");
    CBranch* q2 = Add(copy, BRANCH_POINT_2D, "Q2");
    CBranch* q3 = Add(q2, BRANCH_POINT_3D, "Q3");
    AddCell(q1, 1, "c1");
    WalkCell* last = AddCell(q1, 301, "c2");
    AddCell(q3, 1, "c3");
    // The copied points have no instrument GUIDs either, so these do not count as structure any
    // more than the names do.
    EXPECT_TRUE(HasSameStructure(m1, copy));
    // One cell type, changed from 301 to 300, is enough to make the machines differ.
    last->m_Type = 300;
    EXPECT_FALSE(HasSameStructure(m1, copy));
    EXPECT_FALSE(HasSameStructure(m1, nullptr));
    EXPECT_FALSE(HasSameStructure(m1, m2));
}

TEST_F(TreeWalk, CellsWithALimitPackForTheBand) {
    for (WalkCell* cell : {c1, c3}) {
        // Unique pointers cannot be copied, so each cell gets a vector of its own to take over.
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(std::make_unique<LimitsPack>());
        packs.back()->bandGuid = cell == c1 ? QStringLiteral("{band-1}") : QStringLiteral("{band-2}");
        cell->AdoptLimitPacks(packs);
    }
    std::vector<CDataCell*> list;
    EXPECT_TRUE(root->CollectCellsMatching(list, QStringLiteral("{band-2}")));
    EXPECT_EQ(list, (std::vector<CDataCell*>{c3}));
    EXPECT_TRUE(root->CollectCellsMatching(list, QStringLiteral("{band-1}")));
    // Matches are appended to what the list already holds, so c3 from the first call stays in
    // front although c1 comes earlier in the tree.
    EXPECT_EQ(list, (std::vector<CDataCell*>{c3, c1}));
    // True says only that a band was given: nothing below M2 has a limit pack, and the list keeps
    // its two cells.
    EXPECT_TRUE(m2->CollectCellsMatching(list, QStringLiteral("{BAND-1}")));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_FALSE(root->CollectCellsMatching(list, QString()));
}
