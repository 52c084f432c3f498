// Branches against a database double: sensors and bearings read and written through, the
// inheritance of channel sensors, deletion with the machine's groups, and the tree index.
#include "TreeDbDouble.h"

#include "core/I_InfoWnd.h"
#include "model/cells/DataCell.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>

namespace {

// Keeps the percentages in the order in which they are reported, from both calls that carry one.
// Texts are ignored.
class Progress : public I_InfoWnd {
public:
    int SetInfoText(const QString&) override { return 0; }
    int SetInfoValue(double percent) override {
        values << percent;
        return 0;
    }
    int SetInfoTextAndValue(const QString&, double percent) override {
        values << percent;
        return 0;
    }
    QList<double> values;
};

class BranchDb : public ::testing::Test {
protected:
    void SetUp() override {
        auto* root = new CBranch(&db, nullptr, BRANCH_GENERAL);
        root->SetName(QStringLiteral("Plant"));
        ASSERT_TRUE(root->InsertIntoDb());
        this->root = root;
        machine = Add(root, BRANCH_MACHINE, "Pump");
        point = Add(machine, BRANCH_POINT_2D, "P1");
        // The setup has made calls of its own. Clearing the log here lets each test count from
        // zero.
        db.calls.clear();
    }
    // The row is inserted before the branch is linked to its parent, so the branch has its id by
    // then. A failed insert is only reported by EXPECT and doesn't stop the helper.
    CBranch* Add(CBranch* parent, int32_t type, const char* name) {
        auto* b = new CBranch(&db, parent, type);
        b->SetName(QString::fromUtf8(name));
        EXPECT_TRUE(b->InsertIntoDb());
        parent->InsertChildSorted(b);
        return b;
    }
    // The branch of the same row as read again from the database, not linked anywhere.
    std::unique_ptr<CBranch> Reread(const CBranch* branch) {
        // Only the id, name and type are carried over. Sensors and bearings aren't, so the new
        // object has to fetch them from the database double at their first use.
        TreeItemRec row;
        row.ID = branch->GetId();
        row.Name = branch->GetName();
        row.Type = branch->GetType();
        return std::make_unique<CBranch>(&db, row);
    }

    TreeDbDouble db;
    CBranch* root = nullptr;
    CBranch* machine = nullptr;
    CBranch* point = nullptr;
};

TEST_F(BranchDb, ChannelSensorsAreReadOnceWrittenOnlyForStoredBranches) {
    // The insert wrote the new branch's six records.
    ASSERT_EQ(db.sensorRows[point->GetId()].size(), 6u);
    EXPECT_GT(db.sensorRows[point->GetId()][0].ID, 0);

    auto again = Reread(point);
    ChannelSensorRec r;
    // Sensor numbers run from 1 to 6. The first call reads the rows, the second is answered from
    // memory, and 7 is refused without a read, which leaves the count at 1.
    ASSERT_TRUE(again->GetChannelSensor(3, r));
    EXPECT_EQ(r.Channel, 1);
    ASSERT_TRUE(again->GetChannelSensor(1, r));
    EXPECT_FALSE(again->GetChannelSensor(7, r));
    EXPECT_EQ(db.Count("ReadTreeSensors"), 1);
    ChannelSensorRec block[kChannelSensorCount];
    // The second argument set to true forces a new read although the block is loaded.
    ASSERT_TRUE(again->GetChannelSensors(block, true));
    EXPECT_EQ(db.Count("ReadTreeSensors"), 2);
    // A failed reload leaves the block not loaded: the next use reads again.
    db.failSensorRead = true;
    EXPECT_FALSE(again->GetChannelSensors(block, true));
    db.failSensorRead = false;
    ASSERT_TRUE(again->GetChannelSensor(3, r));
    EXPECT_EQ(r.Channel, 1);
    // One read for the first use, one for the forced reload, one for the reload that failed and
    // one for the use after it make four.
    EXPECT_EQ(db.Count("ReadTreeSensors"), 4);

    // A failed read leaves the caller's block alone and is tried again next time.
    auto failing = Reread(point);
    db.failSensorRead = true;
    block[0].Pos = QStringLiteral("untouched");
    EXPECT_FALSE(failing->GetChannelSensors(block, false));
    EXPECT_EQ(block[0].Pos, QStringLiteral("untouched"));
    EXPECT_FALSE(failing->EnsureChannelSensorsLoaded());
    db.failSensorRead = false;
    EXPECT_TRUE(failing->GetChannelSensors(block, false));
    // The second object adds three reads to the four: two that failed and the one that succeeded.
    EXPECT_EQ(db.Count("ReadTreeSensors"), 7);

    // Writes: through the database for a stored branch, refused on failure, never for a new
    // one; the back-end's new ids come back while the sensor lock is held.
    block[1].Pos = QStringLiteral("DE");
    db.failSensorWrite = true;
    // The database is written before the memory is changed. After the failure sensor 2, which is
    // block[1], still has no position.
    EXPECT_FALSE(failing->SetChannelSensors(block, false));
    ASSERT_TRUE(failing->GetChannelSensor(2, r));
    EXPECT_EQ(r.Pos, QString());
    db.failSensorWrite = false;
    // With the rows gone, the write has to bring them back, and the record in memory must carry a
    // valid id afterwards.
    db.sensorRows.erase(point->GetId());
    ASSERT_TRUE(failing->SetChannelSensors(block, false));
    ASSERT_TRUE(failing->GetChannelSensor(2, r));
    EXPECT_EQ(r.Pos, QStringLiteral("DE"));
    EXPECT_GT(r.ID, 0);
    EXPECT_EQ(db.sensorRows[point->GetId()][1].Pos, QStringLiteral("DE"));
    const int writes = db.Count("SaveTreeSensor");
    // With true as the second argument the block is taken into memory only. The same holds for a
    // branch that isn't stored yet; both calls succeed without adding a write.
    EXPECT_TRUE(failing->SetChannelSensors(block, true));
    CBranch fresh(&db, machine, BRANCH_POINT_1D);
    EXPECT_TRUE(fresh.SetChannelSensors(block, false));
    EXPECT_EQ(db.Count("SaveTreeSensor"), writes);
    EXPECT_TRUE(failing->SaveChannelSensors());
    // All six records go out in a single call, so the count rises by one and not by six.
    EXPECT_EQ(db.Count("SaveTreeSensor"), writes + 1);
}

TEST_F(BranchDb, ChannelSensorsAreInheritedFromAncestors) {
    ChannelSensorRec block[kChannelSensorCount];
    // The block is read first and then changed in one place, because SetChannelSensors takes all
    // six records and would otherwise overwrite the other five with defaults.
    ASSERT_TRUE(machine->GetChannelSensors(block, false));
    block[1].SensorId = 7;
    block[1].Sensor.Settling = 12;
    ASSERT_TRUE(machine->SetChannelSensors(block, false));

    I_TreeItem* found = nullptr;
    ChannelSensorRec r;
    // The point has nothing of its own for sensor 2, so the search climbs to the machine and
    // reports it in found as the owner of the record.
    ASSERT_TRUE(FindInheritedChannelSensor(point, 2, found, r));
    EXPECT_EQ(found, machine);
    EXPECT_EQ(r.SensorId, 7);
    EXPECT_TRUE(point->HasSensorAssigned());
    // The settling time comes from the same inherited record: the machine's 12 is what the point
    // reports.
    EXPECT_EQ(point->GetPointSettling(), 12);
    EXPECT_EQ(machine->GetPointSettling(), -1); // not a point

    ASSERT_TRUE(point->GetChannelSensors(block, false));
    block[1].SensorId = -1;
    block[1].Pos = QStringLiteral("DE");
    block[2].Pos = QStringLiteral("NDE");
    ASSERT_TRUE(point->SetChannelSensors(block, false));
    // A position text alone makes the record the point's own. The search now stops at the point
    // with SensorId -1, and the machine's sensor 7 is no longer reached.
    ASSERT_TRUE(FindInheritedChannelSensor(point, 2, found, r));
    EXPECT_EQ(found, point);
    EXPECT_EQ(r.SensorId, -1);
    EXPECT_FALSE(FindInheritedChannelSensor(point, 4, found, r)); // none up to the root
    EXPECT_EQ(found, nullptr);
    // Set to a real branch on purpose, so that the check after the refused number 7 proves that
    // found is reset to null on failure.
    found = point;
    EXPECT_FALSE(FindInheritedChannelSensor(point, 7, found, r));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GetChannelIndexOfPosition(point, 3), 1);
    EXPECT_EQ(GetChannelIndexOfPosition(point, 7), -1);

    // The positions are appended to the text passed in, joined by a comma. A caller that wants
    // only the list has to clear the text first, as is done before the second call.
    QString text = QStringLiteral("Positions: ");
    ASSERT_TRUE(point->GetSensorPositionsText(text));
    EXPECT_EQ(text, QStringLiteral("Positions: DE, NDE"));
    block[2].Pos.clear();
    ASSERT_TRUE(point->SetChannelSensors(block, false));
    text.clear();
    ASSERT_TRUE(point->GetSensorPositionsText(text));
    EXPECT_EQ(text, QStringLiteral("DE"));
    EXPECT_FALSE(machine->GetSensorPositionsText(text));

    // A branch whose rows cannot be read ends the search.
    auto unread = Reread(point);
    // The machine above does have sensor 7 for this number, but the search doesn't go on to it:
    // passing over rows that couldn't be read might return a sensor that the branch itself
    // overrides.
    db.failSensorRead = true;
    EXPECT_FALSE(FindInheritedChannelSensor(unread.get(), 2, r));
    EXPECT_FALSE(unread->HasSensorAssigned());
    db.failSensorRead = false;

    point->DetachChannelSensors();
    point->SetWirelessIdOfAll(77);
    point->SetSensorTypeOfAll(1);
    point->SetFirstChannelIndex(5);
    ASSERT_TRUE(point->GetChannelSensors(block, false));
    // Each setter named OfAll has to reach all six records, so the whole block is checked and not
    // just the first. SetFirstChannelIndex is checked on the first record only.
    for (const ChannelSensorRec& c : block) {
        EXPECT_EQ(c.SensorId, -1);
        EXPECT_EQ(c.Sensor.Type, 1);
    }
    EXPECT_EQ(block[0].Channel, 5);
    EXPECT_EQ(point->GetFirstSensorWirelessId(), 77u);
    point->SetSensorIdOfAll(3);
    ASSERT_TRUE(point->GetChannelSensor(6, r));
    EXPECT_EQ(r.SensorId, 3);
}

TEST_F(BranchDb, BearingsAreReadAndWrittenThrough) {
    std::vector<BearingRec> list;
    EXPECT_FALSE(point->GetBearings(list)); // no rows: read again next time
    EXPECT_FALSE(point->GetBearings(list));
    EXPECT_EQ(db.Count("ReadTreeBearings"), 2);

    BearingRec b1, b2;
    b1.Name = QStringLiteral("NU 210");
    b2.Name = QStringLiteral("6205");
    // The names are handed over out of order on purpose: "NU 210" comes first here, while the
    // later read from the rows puts "6205" first.
    ASSERT_TRUE(point->SetBearings({b1, b2}));
    ASSERT_EQ(db.bearingRows[point->GetId()].size(), 2u);
    ASSERT_TRUE(point->GetBearings(list));
    // The write fills in the id and the owning branch, neither of which was set in the records
    // handed over.
    EXPECT_GT(list[0].Id, 0);
    EXPECT_EQ(list[0].TreeId, point->GetId());
    EXPECT_EQ(db.Count("ReadTreeBearings"), 2); // loaded by the write

    auto again = Reread(point);
    ASSERT_TRUE(again->GetBearings(list));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Name, QStringLiteral("6205")); // ordered by name
    ASSERT_TRUE(again->GetBearings(list));
    // The two empty reads and the first one of the new object make three. Its second call is
    // answered from memory.
    EXPECT_EQ(db.Count("ReadTreeBearings"), 3);

    db.failBearingWrite = true;
    // Writing an empty list would remove both bearings. As the write fails, the list in memory
    // must keep its two entries.
    EXPECT_FALSE(again->SetBearings({}));
    ASSERT_TRUE(again->GetBearings(list));
    EXPECT_EQ(list.size(), 2u);
    db.failBearingWrite = false;

    // A failed delete keeps the bearing, in memory and in the rows.
    const int32_t id = list[0].Id;
    db.failBearingDelete = true;
    EXPECT_FALSE(again->RemoveBearingById(id));
    ASSERT_TRUE(again->GetBearings(list));
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(db.bearingRows[point->GetId()].size(), 2u);
    db.failBearingDelete = false;
    EXPECT_TRUE(again->RemoveBearingById(id));
    ASSERT_TRUE(again->GetBearings(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Name, QStringLiteral("NU 210"));
    ASSERT_TRUE(Reread(point)->GetBearings(list));
    EXPECT_EQ(list.size(), 1u); // gone after reopening too

    CBranch fresh(&db, machine, BRANCH_POINT_1D);
    const int deletes = db.Count("DeleteTreeBearing");
    EXPECT_TRUE(fresh.RemoveBearingById(5)); // empty list: nothing to delete
    EXPECT_EQ(db.Count("DeleteTreeBearing"), deletes);
    const int writes = db.Count("SaveTreeBearing");
    EXPECT_TRUE(fresh.SetBearings({b1}));
    EXPECT_EQ(db.Count("SaveTreeBearing"), writes); // never for a branch not stored
}

// The machine keeps the ids of its points in its groups, so deleting a point also changes the
// machine's row. Two groups with one point each show both outcomes: the group of the deleted point
// loses its last member and disappears, the other stays as it was.
TEST_F(BranchDb, DeletingThePointOfAGroupWritesTheMachineAfterTheRows) {
    CBranch* other = Add(machine, BRANCH_POINT_1D, "P2");
    GroupsXml groups;
    for (auto [name, id] : {std::pair{"only P1", point->GetId()}, std::pair{"P2", other->GetId()}}) {
        auto* g = new GroupXml;
        g->GroupName = QString::fromLatin1(name);
        g->MPoints.Add(new SDS_INT(id));
        groups.GroupVect.Add(g);
    }
    machine->SetGroups(groups);
    // The machine is stored already; calling this again updates its row, so the groups are in the
    // database before the point is deleted.
    ASSERT_TRUE(machine->InsertIntoDb());
    point->SetMachTypeImageId(5);
    db.imageRows[5].Name = QStringLiteral("pump type");
    db.imageRows[6].Name = QStringLiteral("other");
    tImage image;
    ASSERT_TRUE(point->ReadImage(5, &image));
    EXPECT_EQ(image.Name, QStringLiteral("pump type"));
    // The id is saved because the point can't be asked for it once it has been deleted.
    const int32_t pointId = point->GetId();
    // Marks and images are set up in pairs, one belonging to the point and one not. The checks
    // after the deletion can then show that only the point's own rows went.
    db.markRows[pointId] = QStringList{"mark"};
    db.markRows[machine->GetId()] = QStringList{"kept"};
    db.calls.clear();

    Progress progress;
    ASSERT_TRUE(point->DeleteFromDb(&progress, 10, 20));
    // The machine's row is written last, when the point's own rows are gone. Only the marks are
    // read beforehand.
    EXPECT_EQ(db.calls, (QStringList{"ReadTreeMarks", "DeleteTreeItem", "DeleteTreeMarkById", "DeleteImage",
                                     "InsertTreeItem"}));
    // The progress runs over the range given by the caller: for this single branch it reports the
    // start, 10, and the end, 20.
    EXPECT_EQ(progress.values, (QList<double>{10, 20}));
    EXPECT_EQ(db.FindTreeItem(pointId), nullptr);
    EXPECT_EQ(machine->GetChildCount(), 1u);
    EXPECT_EQ(db.treeRows.count(pointId), 0u);
    EXPECT_EQ(db.sensorRows.count(pointId), 0u);
    EXPECT_EQ(db.markRows.count(pointId), 0u);
    EXPECT_EQ(db.markRows.count(machine->GetId()), 1u);
    EXPECT_EQ(db.imageRows.count(5), 0u);
    EXPECT_EQ(db.imageRows.count(6), 1u);
    std::unique_ptr<GroupsXml> left = machine->GetGroupsCopy();
    ASSERT_EQ(left->GroupVect.GetCount(), 1);
    EXPECT_EQ(left->GroupVect[0]->GroupName, QStringLiteral("P2"));
    // The stored row of the machine no longer lists the id.
    GroupsXml stored;
    // The stored text is parsed again, since the groups in memory could be right while the row
    // still named the deleted point.
    stored.FromText(db.treeRows[machine->GetId()].groups);
    ASSERT_EQ(stored.GroupVect.GetCount(), 1);
    EXPECT_EQ(stored.GroupVect[0]->MPoints[0]->iVal, other->GetId());

    // A subtree goes with its branch; the root never.
    db.calls.clear();
    const int32_t machineId = machine->GetId();
    // A null progress object is allowed. The machine still has P2 below it, and only the root's
    // row is left afterwards, so the child's row went too.
    ASSERT_TRUE(machine->DeleteFromDb(nullptr, 0, 100));
    EXPECT_EQ(root->GetChildCount(), 0u);
    EXPECT_EQ(db.FindTreeItem(machineId), nullptr);
    EXPECT_EQ(db.treeRows.size(), 1u);
    EXPECT_FALSE(root->DeleteFromDb(nullptr, 0, 100));
    EXPECT_EQ(db.GetTreeRoot(), root);
}

// Counts its destruction.
class Counted : public CBranch {
public:
    Counted(I_Db* db, I_TreeItem* parent, int* count) : CBranch(db, parent, BRANCH_GENERAL), m_count(count) {}
    // The counter belongs to the test and not to this object, so it can still be read after the
    // destruction.
    ~Counted() override { ++*m_count; }
    int* m_count;
};

TEST_F(BranchDb, TheTreeIndexFollowsStoresAndDeletes) {
    EXPECT_TRUE(db.IsReady());
    EXPECT_EQ(db.FindTreeItem(point->GetId()), point);
    EXPECT_EQ(db.FindTreeItem(root->GetId()), root);
    const size_t size = db.GetTreeItemMap().size();
    ASSERT_TRUE(db.StoreBranch(point)); // again: the same entry
    EXPECT_EQ(db.GetTreeItemMap().size(), size);
    EXPECT_EQ(db.FindTreeItem(point->GetId()), point);
    EXPECT_EQ(db.FindTreeItem(9999), nullptr);

    // Cells and branches have separate look-ups: an id mapped as a cell isn't found as a branch,
    // nor the other way round.
    CDataCell cell(&db, nullptr);
    cell.SetId(db.nextId++);
    db.MapCell(&cell);
    EXPECT_EQ(db.FindCell(cell.GetId()), &cell);
    EXPECT_EQ(db.FindTreeItem(cell.GetId()), nullptr);
    EXPECT_EQ(db.FindCell(point->GetId()), nullptr);

    // A failed insert of a new branch may destroy it: nothing touches it afterwards.
    int destroyed = 0;
    // The branch gets its parent in the constructor but is never linked as a child. After the
    // failed insert only the counter and the size of the index are checked, not the pointer.
    auto* doomed = new Counted(&db, machine, &destroyed);
    db.failInsert = true;
    EXPECT_FALSE(doomed->InsertIntoDb());
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(db.GetTreeItemMap().size(), size);
    db.failInsert = false;

    const int32_t id = point->GetId();
    ASSERT_TRUE(db.RemoveBranch(point, nullptr, 0, 0));
    EXPECT_EQ(db.FindTreeItem(id), nullptr);
    EXPECT_EQ(machine->GetChildCount(), 0u);
    // Being ready takes both a connection and a tree. Here the connection is lost while the tree
    // is still there; the empty double below has the opposite state.
    db.connected = false;
    EXPECT_FALSE(db.IsReady());
    TreeDbDouble empty;
    EXPECT_FALSE(empty.IsReady()); // connected, no tree yet
}

TEST_F(BranchDb, ADuplicatedPointJoinsTheGroupOfTheSameName) {
    CBranch* machine2 = Add(root, BRANCH_MACHINE, "Fan");
    CBranch* copy = Add(machine2, BRANCH_POINT_2D, "P1 copy");
    // Both machines get a group named Bearings, but only the one of Pump lists a point. The copy
    // can then join Fan's group by its name alone.
    for (CBranch* m : {machine, machine2}) {
        GroupsXml groups;
        auto* g = new GroupXml;
        g->GroupName = QStringLiteral("Bearings");
        if (m == machine)
            g->MPoints.Add(new SDS_INT(point->GetId()));
        groups.GroupVect.Add(g);
        m->SetGroups(groups);
    }
    db.calls.clear();
    EXPECT_FALSE(AddPointToSameGroup(point, nullptr));
    ASSERT_TRUE(AddPointToSameGroup(point, copy));
    // Joining changes one machine's groups, and a single write of a tree row stores that.
    EXPECT_EQ(db.calls, QStringList{"InsertTreeItem"});
    std::unique_ptr<GroupXml> group = FindGroupOfPoint(machine2, copy);
    ASSERT_TRUE(group);
    EXPECT_EQ(group->GroupName, QStringLiteral("Bearings"));

    CBranch* lone = Add(machine, BRANCH_POINT_1D, "lone"); // in no group
    db.calls.clear();
    // A source point that is in no group is no failure: the call returns true and writes nothing.
    // A null target, by contrast, was refused above.
    EXPECT_TRUE(AddPointToSameGroup(lone, copy));
    EXPECT_TRUE(db.calls.isEmpty());
}

} // namespace
