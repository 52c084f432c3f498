// The copy of a branch into a second file: its sensors mapped by name and settings, its
// bearings, group names, parameters and machine image.
#include "TracedSqliteDb.h"
#include "core/XmlItemVect.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeCopy.h"
#include "model/tree/TreeXml.h"
#include "support/TestSupport.h"

#include <QMutexLocker>

#include <memory>

using namespace dbtest;

namespace {

// Copies branches from one open database file into another and checks both the copy in memory and
// the rows that reach the second file. The fixture builds a root, machine and point on m_Db and a
// bare root on m_Target; CopyBranchInto then makes a new branch for a parent in the target and
// returns it without inserting it, so the tests hold the copy in a unique_ptr. Values that refer
// to rows of the first file, such as sensors and images, have to come out with ids of the second
// one.
SensorRec Sensor(const char* name, double k) {
    SensorRec s;
    s.Id = -1;
    s.Name = QString::fromUtf8(name);
    s.Type = 2;
    s.K = k;
    return s;
}

class TreeCopyDb : public SchemaFileTest {
protected:
    void SetUp() override {
        SchemaFileTest::SetUp();
        m_TargetPath = m_Dir.file(QStringLiteral("target.vxb"));
        ASSERT_TRUE(m_Target.Create(m_TargetPath));
        ASSERT_TRUE(m_Target.CreateOrUpgradeSchema(nullptr, 0, 100));

        m_Root = std::make_unique<CBranch>(&m_Db, nullptr, BRANCH_GENERAL);
        m_Root->SetId(1);
        m_Machine = new CBranch(&m_Db, m_Root.get(), BRANCH_MACHINE);
        m_Machine->SetId(7);
        m_Machine->SetName(QStringLiteral("Pump"));
        m_Root->InsertChildSorted(m_Machine);
        m_Point = new CBranch(&m_Db, m_Machine, BRANCH_POINT_1D);
        m_Point->SetId(12);
        m_Point->SetName(QStringLiteral("DE"));
        m_Machine->InsertChildSorted(m_Point);

        m_TargetRoot = std::make_unique<CBranch>(&m_Target, nullptr, BRANCH_GENERAL);
        m_TargetRoot->SetId(1);
    }
    // The stages are added to the parameters in memory; the branch must already have its Gearbox,
    // which is used without a check.
    static void AddGearboxStages(CBranch* machine, int count) {
        for (int i = 0; i < count; ++i)
            machine->GetParams()->Gearbox->Stages.Add(new XmlGearboxStage());
    }

    QString m_TargetPath;
    // Declared before the trees so that it is destroyed after m_TargetRoot, whose items point to
    // it.
    TracedSqliteDb m_Target{&m_Sink};
    std::unique_ptr<CBranch> m_Root;
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    std::unique_ptr<CBranch> m_TargetRoot;
};

} // namespace

TEST_F(TreeCopyDb, SensorsAreReusedWhenEqualAndAddedWhenTheyDiffer) {
    SensorRec equal = Sensor("Acc A", 100), differs = Sensor("Acc B", 50), only = Sensor("Acc C", 10);
    ASSERT_TRUE(m_Db.StoreSensor(equal));
    ASSERT_TRUE(m_Db.StoreSensor(differs));
    ASSERT_TRUE(m_Db.StoreSensor(only));
    SensorRec targetEqual = Sensor("Acc A", 100), targetDiffers = Sensor("Acc B", 60);
    targetEqual.JParams["direction"] = "x"; // not compared
    ASSERT_TRUE(m_Target.StoreSensor(targetEqual));
    ASSERT_TRUE(m_Target.StoreSensor(targetDiffers));

    // No sensor, the inherited mark 0 and an id without a row all map to -1.
    EXPECT_EQ(MapSensorToDb(&m_Db, &m_Target, -1), -1);
    EXPECT_EQ(MapSensorToDb(&m_Db, &m_Target, 0), -1);
    EXPECT_EQ(MapSensorToDb(&m_Db, &m_Target, 999), -1);
    EXPECT_EQ(MapSensorToDb(&m_Db, &m_Target, equal.Id), targetEqual.Id);

    ChannelSensorRec block[kChannelSensorCount];
    // The block is read first so that the channels not set here keep their contents when it is
    // stored.
    ASSERT_TRUE(m_Machine->GetChannelSensors(block, false));
    block[0].SensorId = equal.Id;
    block[1].SensorId = differs.Id;
    block[2].SensorId = only.Id;
    block[3].SensorId = 0; // inherited
    ASSERT_TRUE(m_Machine->SetChannelSensors(block, false));
    // The source rows have real ids now, which makes the -1 in the copied records below a proof
    // that they were not taken over.
    ASSERT_GT(block[0].ID, 0);

    std::unique_ptr<CBranch> copy(CopyBranchInto(m_Machine, m_TargetRoot.get()));
    ASSERT_NE(copy, nullptr);
    ChannelSensorRec copied[kChannelSensorCount];
    ASSERT_TRUE(copy->GetChannelSensors(copied, false));
    EXPECT_EQ(copied[0].SensorId, targetEqual.Id);
    // An inherited channel stays 0, although MapSensorToDb answers -1 for 0.
    EXPECT_EQ(copied[3].SensorId, 0);
    for (const ChannelSensorRec& rec : copied)
        EXPECT_EQ(rec.ID, -1);
    // Acc A appears once because it was reused. Acc B appears twice, the target's own with K 60
    // and the added one with 50, since an equal name alone is not enough; Acc C is new.
    EXPECT_EQ(
        SqliteTool(m_TargetPath, QStringLiteral("SELECT group_concat(ID || ':' || Name || ':' || K, ' ') "
                                                "FROM (SELECT * FROM Tbl_Sensors ORDER BY ID);")),
        QStringLiteral("%1:Acc A:100.0 %2:Acc B:60.0 %3:Acc B:50.0 %4:Acc C:10.0")
            .arg(targetEqual.Id)
            .arg(targetDiffers.Id)
            .arg(copied[1].SensorId)
            .arg(copied[2].SensorId));
}

TEST_F(TreeCopyDb, RowBearingsGroupsAndTheMachineImage) {
    m_Machine->SetSpeedHz(25.0);
    m_Machine->SetTachoFactor(3.0);
    m_Machine->SetIconId(4);
    BearingRec a, b;
    a.Name = QStringLiteral("6205");
    a.NB = 9;
    b.Name = QStringLiteral("6206");
    ASSERT_TRUE(m_Machine->SetBearings({a, b}));
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree_Bearings WHERE TreeId = 7;")),
              QStringLiteral("2"));

    GroupsXml groups;
    for (const char* name : {"Motor", "Pump side"}) {
        auto* group = new GroupXml();
        group->GroupName = QString::fromUtf8(name);
        // 12 is the id of the point in the source tree; the copy keeps the group names but not
        // these members.
        group->MPoints.Add(new SDS_INT(12));
        groups.GroupVect.Add(group);
    }
    m_Machine->SetGroups(groups);

    tImage image;
    image.Name = QStringLiteral("Pump drawing");
    image.Type = 2;
    image.Bytes = testsupport::ReadBytes(QStringLiteral(ORVEX_TEST_DATA "/images/stripes.png"));
    ASSERT_FALSE(image.Bytes.isEmpty());
    ASSERT_TRUE(m_Db.SaveImage(&image));
    ASSERT_TRUE(m_Machine->SetMachTypeImageId(image.Id));

    auto* sibling = new CBranch(&m_Target, m_TargetRoot.get(), BRANCH_MACHINE);
    // The copy is sorted behind this child: 2500 here leads to 3500 below.
    sibling->SetSortId(2500);
    m_TargetRoot->InsertChildSorted(sibling);

    std::unique_ptr<CBranch> copy(CopyBranchInto(m_Machine, m_TargetRoot.get()));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetDb(), &m_Target);
    EXPECT_EQ(copy->GetParent(), m_TargetRoot.get());
    EXPECT_EQ(m_TargetRoot->GetChildCount(), 1u); // not inserted
    EXPECT_EQ(copy->GetName(), QStringLiteral("Pump"));
    EXPECT_EQ(copy->GetType(), BRANCH_MACHINE);
    EXPECT_EQ(copy->GetSortId(), 3500);
    EXPECT_EQ(copy->GetSpeedHz(), 25.0);
    // The speed is carried over but the tacho factor is not: 3.0 in the source comes back as 1.0.
    EXPECT_EQ(copy->GetTachoFactor(), 1.0);
    EXPECT_EQ(copy->GetIconId(), 4);
    EXPECT_EQ(copy->GetLocation(), 3);

    std::vector<BearingRec> bearings;
    ASSERT_TRUE(copy->GetBearings(bearings));
    ASSERT_EQ(bearings.size(), 2u);
    EXPECT_EQ(bearings[0].Id, 0);
    EXPECT_EQ(bearings[1].Id, -1);
    EXPECT_EQ(bearings[0].TreeId, -1);
    EXPECT_EQ(bearings[0].Name, QStringLiteral("6205"));
    EXPECT_EQ(bearings[0].NB, 9);

    std::unique_ptr<GroupsXml> copiedGroups = copy->GetGroupsCopy();
    ASSERT_NE(copiedGroups, nullptr);
    ASSERT_EQ(copiedGroups->GroupVect.GetCount(), 2);
    EXPECT_EQ(copiedGroups->GroupVect[0]->GroupName, QStringLiteral("Motor"));
    EXPECT_EQ(copiedGroups->GroupVect[1]->GroupName, QStringLiteral("Pump side"));
    EXPECT_EQ(copiedGroups->GroupVect[0]->MPoints.GetCount(), 0);

    int32_t imageId = 0;
    ASSERT_TRUE(copy->GetMachTypeImageId(imageId));
    ASSERT_GT(imageId, 0);
    // The target's image row has the id the copy refers to and an underscore added to its name.
    // SQLite's hex() writes capitals, hence toUpper.
    EXPECT_EQ(
        SqliteTool(m_TargetPath, QStringLiteral("SELECT ID, Name, Type, hex(ImgData) FROM Tbl_Images;")),
        QStringLiteral("%1|Pump drawing_|2|%2")
            .arg(imageId)
            .arg(QString::fromLatin1(image.Bytes.toHex().toUpper())));
    EXPECT_EQ(Tool(QStringLiteral("SELECT Name FROM Tbl_Images;")), QStringLiteral("Pump drawing"));
}

TEST_F(TreeCopyDb, APointOnAGearboxStageKeepsItOnlyWhereTheNewMachineHasIt) {
    auto* source = new CBranch(&m_Db, m_Root.get(), BRANCH_MACHINE);
    source->SetId(30);
    m_Root->InsertChildSorted(source);
    AddGearboxStages(source, 3);
    auto* point = new CBranch(&m_Db, source, BRANCH_POINT_1D);
    point->SetId(31);
    source->InsertChildSorted(point);

    // Two stages, so only the indexes 0 and 1 exist here; the source has three.
    auto* twoStages = new CBranch(&m_Target, m_TargetRoot.get(), BRANCH_MACHINE);
    m_TargetRoot->InsertChildSorted(twoStages);
    AddGearboxStages(twoStages, 2);

    struct Case {
        int32_t location;
        int32_t stage;
        int32_t copiedLocation;
        int32_t copiedStage;
    };
    // Location 5 with stage 2 falls back to location 3 and stage 0, since the new machine ends at
    // index 1; stage 1 is kept. Location 4 with stage 0 passes unchanged, and location 3 loses its
    // stage 2.
    const Case cases[] = {{5, 2, 3, 0}, {5, 1, 5, 1}, {4, 0, 4, 0}, {3, 2, 3, 0}};
    for (const Case& c : cases) {
        ASSERT_TRUE(point->SetLocation(c.location, c.stage));
        // The copy is freed in each round and is not made a child, so twoStages is the same for
        // every case.
        std::unique_ptr<CBranch> copy(CopyBranchInto(point, twoStages));
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->GetParams()->Location, c.copiedLocation) << c.location << "/" << c.stage;
        EXPECT_EQ(copy->GetParams()->Location_Stage, c.copiedStage) << c.location << "/" << c.stage;
    }
    // A missing source or parent gives no copy instead of a crash.
    EXPECT_EQ(CopyBranchInto(nullptr, twoStages), nullptr);
    EXPECT_EQ(CopyBranchInto(point, nullptr), nullptr);
}
