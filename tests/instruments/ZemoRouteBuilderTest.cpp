// Analyser routes built from data cells of a real database file: the items made on the way
// from the root to each cell, point groups, process points, the machines' speed bytes, the
// bump-test refusal of the Zemo3, settling and the limits sent with the measurements.
#include "instruments/analysers/project/ZemoProjects.h"
#include "instruments/analysers/route/RouteScript.h"
#include "instruments/analysers/zemo/ZemoModels.h"

#include "core/CodeTexts.h"
#include "model/cells/LimitPacks.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"
#include "support/ScopedMountedVolumes.h"
#include "support/TestSupport.h"
#include "tests/instruments/support/RoutePlant.h"

#include <gtest/gtest.h>

#include <QDir>

#include <cfloat>
#include <memory>
#include <tuple>

namespace {

// The file's database object, counting its reads of the severity levels.
class CountingSeveritiesDb : public DB_SQLite {
public:
    CountingSeveritiesDb() : DB_SQLite(QStringLiteral("Plant"), nullptr) {}
    // Stopped here and not left to the base class, so that the worker has ended while the object
    // is still whole and the override below is still in force.
    ~CountingSeveritiesDb() override { StopCloudWorker(); }
    // Counts the call and then does the real reading, so the levels behave as in the plain
    // database class.
    bool ReadSeverities() override {
        ++reads;
        return DB_SQLite::ReadSeverities();
    }
    // The levels read at the opening forgotten, as before their first use.
    void ForgetSeverities() {
        // An empty list makes the next use of the levels read them again, which is what the
        // counter is to show. The counter is reset with it, so the reads made while opening do not
        // count.
        m_Severities.clear();
        reads = 0;
    }
    int reads = 0;
};

class ZemoRouteBuilder : public ::testing::Test {
protected:
    // The sensor is kept by its id, which Point() puts into each point it makes. The limits
    // setting is global to the process and is restored in TearDown().
    void SetUp() override {
        ASSERT_TRUE(m_plant.IsOpen());
        SensorRec sensor;
        sensor.Name = QStringLiteral("Accelerometer");
        m_plant.Db().StoreSensor(sensor);
        m_sensorId = sensor.Id;
        m_limitsBefore = g_UserGlobalSettings.RouteLimits;
    }
    void TearDown() override { g_UserGlobalSettings.RouteLimits = m_limitsBefore; }

    // A 1D point on channel 0 whose sensor settles for the given time.
    CBranch* Point(CBranch* machine, const QString& name, int32_t settling = 0) {
        CBranch* point = m_plant.AddPoint(machine, name);
        ChannelSensorRec block[kChannelSensorCount];
        // Filled from the point first, so that writing the block back changes channel 0 and leaves
        // the other entries as they were.
        point->GetChannelSensors(block, false);
        block[0].Channel = 0;
        block[0].SensorId = m_sensorId;
        // The time is set in the block's own copy of the sensor data, so points that share one
        // sensor id can still settle for different times.
        block[0].Sensor.Settling = settling;
        point->SetChannelSensors(block, false);
        return point;
    }
    CDataCell* Cell(CBranch* parent, const QString& name) { return m_plant.AddCell(parent, 1, name); }

    // The caller owns the project that CreateRouteProject() returns, so it goes straight into a
    // smart pointer. The cast relies on the instruments used here, the Zemo3 included, making
    // routes of this class.
    std::unique_ptr<CZemo4InstrumentRoute> NewRoute(CZemo4ProInstrument& instrument) {
        return std::unique_ptr<CZemo4InstrumentRoute>(
            static_cast<CZemo4InstrumentRoute*>(instrument.CreateRouteProject(QStringLiteral("Weekly"))));
    }
    // Adds one cell and checks whether the route took it, as the caller expects. The check does
    // not stop the test and the result can be null, so callers test the pointer before using it.
    static CZemo4RouteItem* Add(CZemo4InstrumentRoute& route, CDataCell* cell, bool accepted = true) {
        I_TreeItem* made = nullptr;
        EXPECT_EQ(route.AddCell(cell, made, nullptr), accepted) << cell->GetName().toStdString();
        return static_cast<CZemo4RouteItem*>(made);
    }

    testsupport::TempFolder m_temp;
    routetest::RoutePlant m_plant{m_temp.path()};
    CZemo4ProInstrument m_zemo4;
    int32_t m_sensorId = 0;
    int32_t m_limitsBefore = 0;
};

TEST_F(ZemoRouteBuilder, TheFirstCellMakesRootMachinePointAndMeasurement) {
    CBranch* machine = m_plant.AddMachine(QStringLiteral("Pump 'P1'"));
    CBranch* point = Point(machine, QStringLiteral("DE"));
    CDataCell* velocity = Cell(point, QStringLiteral("Velocity"));
    CDataCell* acceleration = Cell(point, QStringLiteral("Acceleration"));
    auto route = NewRoute(m_zemo4);
    CZemo4RouteItem* first = Add(*route, velocity);
    ASSERT_NE(first, nullptr);
    CZemo4RouteItem* root = route->GetRootItem();
    ASSERT_NE(root, nullptr);
    // Ids are handed out in the order the items are made on the way down: root 0, machine 1, point
    // 2, measurement 3.
    EXPECT_EQ(root->Setup().number, 0u);
    // The root joins the name of the route with that of the database in quotes.
    EXPECT_EQ(root->GetName(), QStringLiteral("Weekly 'Plant'"));
    EXPECT_EQ(root->GetLink(), m_plant.Db().GetTreeRoot());
    ASSERT_EQ(root->GetChildCount(), 1u);
    CZemo4RouteItem* machineItem = root->ChildItem(0);
    EXPECT_EQ(machineItem->Setup().number, 1u);
    EXPECT_EQ(machineItem->Setup().treeItemId, machine->GetId());
    EXPECT_EQ(machineItem->GetName(), QStringLiteral("Pump 'P1'"));
    EXPECT_EQ(machineItem->ScriptData().paths, std::set<QString>({QStringLiteral("Pump 'P1'")}));
    ASSERT_EQ(machineItem->GetChildCount(), 1u);
    CZemo4RouteItem* pointItem = machineItem->ChildItem(0);
    EXPECT_EQ(pointItem->Setup().number, 2u);
    EXPECT_EQ(pointItem->Setup().parentNumber, 1u);
    EXPECT_EQ(pointItem->Setup().body.kind, uint32_t(k220::MeasPoint));
    EXPECT_EQ(first->Setup().number, 3u);
    EXPECT_EQ(first->Setup().parentNumber, 2u);
    EXPECT_EQ(first->Setup().treeItemId, velocity->GetId());
    // The cell's id alone is not unique across databases, so the measurement carries the hash of
    // the database name as well.
    EXPECT_EQ(first->Setup().databaseHash, m_plant.Db().GetNameHash());
    EXPECT_EQ(first->GetLink(), velocity);
    EXPECT_EQ(first->GetName(), QStringLiteral("Velocity"));

    CZemo4RouteItem* second = Add(*route, acceleration);
    ASSERT_NE(second, nullptr);
    // Machine and point exist by now and are reused, so the second cell uses up a single id.
    EXPECT_EQ(second->Setup().number, 4u);
    EXPECT_EQ(pointItem->GetChildCount(), 2u);
    EXPECT_EQ(root->GetChildCount(), 1u);
    // A cell already in the route.
    Add(*route, velocity, false);
    // The refused cell must not leave an item behind.
    EXPECT_EQ(pointItem->GetChildCount(), 2u);

    // Cleared: the builder starts again from the next id.
    route->ClearTree();
    // Being accepted again shows that clearing the tree also forgets which cells were in the
    // route; otherwise this would be refused as a duplicate.
    EXPECT_NE(Add(*route, velocity), nullptr);
}

TEST_F(ZemoRouteBuilder, GroupsProcessPointsSpeedsAndSettling) {
    CBranch* machine = m_plant.AddMachine(QStringLiteral("Fan"));
    CBranch* a = Point(machine, QStringLiteral("A"), 200);
    CBranch* b = Point(machine, QStringLiteral("B"), 700);
    CBranch* fast = Point(machine, QStringLiteral("Fast"), 5000);
    CBranch* negative = Point(machine, QStringLiteral("Negative"), -3);
    GroupsXml groups;
    auto* group = new GroupXml;
    group->GroupName = QStringLiteral("Bearings");
    // A group lists its points by their tree ids, which is how the builder finds that the two
    // belong together.
    group->MPoints.Add(new SDS_INT(a->GetId()));
    group->MPoints.Add(new SDS_INT(b->GetId()));
    groups.GroupVect.Add(group);
    machine->SetGroups(groups);
    groups.GroupVect.RemoveAll();

    auto route = NewRoute(m_zemo4);
    CZemo4RouteItem* inA = Add(*route, Cell(a, QStringLiteral("a1")));
    CZemo4RouteItem* inB = Add(*route, Cell(b, QStringLiteral("b1")));
    ASSERT_TRUE(inA && inB);
    // The cells come from two different points but share a parent, because the group takes the
    // place of both point items.
    ASSERT_EQ(inA->GetParent(), inB->GetParent());
    auto* groupItem = static_cast<CZemo4RouteItem*>(inA->GetParent());
    EXPECT_EQ(groupItem->GetName(), QStringLiteral("Bearings"));
    EXPECT_EQ(groupItem->GetRole(), ZEMO_ITEM_GROUP);
    EXPECT_EQ(groupItem->GetSortId(), -100000);
    // A group stands for several points, so it carries no tree id of its own.
    EXPECT_EQ(groupItem->Setup().treeItemId, 0);
    // The longest settling time in the group wins: of 200 and 700 it is 700, so the slower sensor
    // gets its time.
    EXPECT_EQ(groupItem->Setup().body.point.setting2, 700u);
    // Both point names are kept, since the group's own name no longer tells which points it
    // covers.
    EXPECT_EQ(groupItem->ScriptData().paths, std::set<QString>({QStringLiteral("A"), QStringLiteral("B")}));

    CZemo4RouteItem* inFast = Add(*route, Cell(fast, QStringLiteral("f")));
    CZemo4RouteItem* inNegative = Add(*route, Cell(negative, QStringLiteral("n")));
    ASSERT_TRUE(inFast && inNegative);
    // Times are held between 0 and 1000: the 5000 of this point is cut to 1000, and the -3 of the
    // next one is raised to 0.
    EXPECT_EQ(static_cast<CZemo4RouteItem*>(inFast->GetParent())->Setup().body.point.setting2, 1000u);
    EXPECT_EQ(static_cast<CZemo4RouteItem*>(inNegative->GetParent())->Setup().body.point.setting2, 0u);

    // Cells right below the machine share one process point.
    CZemo4RouteItem* m1 = Add(*route, Cell(machine, QString(60, u'x')));
    CZemo4RouteItem* m2 = Add(*route, Cell(machine, QStringLiteral("Temperature")));
    ASSERT_TRUE(m1 && m2);
    ASSERT_EQ(m1->GetParent(), m2->GetParent());
    auto* process = static_cast<CZemo4RouteItem*>(m1->GetParent());
    EXPECT_EQ(process->GetName(), QStringLiteral("PROC"));
    EXPECT_EQ(process->GetSortId(), -1);
    EXPECT_EQ(process->GetRole(), ZEMO_ITEM_PROCESS);
    // Names are cut to 49 characters, so 11 of the 60 are dropped.
    EXPECT_EQ(m1->GetName(), QString(49, u'x'));

    // The machines' speed bytes.
    const struct {
        double speed;
        // Two special negative speeds have codes of their own; an ordinary speed such as 25 Hz
        // gives 0.
        uint8_t code;
    } speeds[] = {{-1000000.0, 2}, {-DBL_MAX, 1}, {25.0, 0}};
    for (const auto& c : speeds) {
        // A new machine for each speed, because a machine already in the route would be reused
        // with the byte it was given first.
        CBranch* m = m_plant.AddMachine(QStringLiteral("M %1").arg(c.speed));
        m->SetSpeedHz(c.speed);
        CZemo4RouteItem* item = Add(*route, Cell(Point(m, QStringLiteral("P")), QStringLiteral("v")));
        ASSERT_NE(item, nullptr);
        // Two steps up from the measurement: its point, then the machine that holds the byte.
        EXPECT_EQ(static_cast<CZemo4RouteItem*>(item->GetParent()->GetParent())->Setup().body.machine.machineCode,
                  c.code);
    }
}

TEST_F(ZemoRouteBuilder, CellsOfTwoDatabasesWithTheSameIdsKeepTheirOwnItems) {
    testsupport::TempFolder otherFolder;
    routetest::RoutePlant other(otherFolder.path(), QStringLiteral("Other"));
    ASSERT_TRUE(other.IsOpen());
    SensorRec sensor;
    sensor.Name = QStringLiteral("Accelerometer");
    // The other file gets its sensor too, so that both are filled in the same order and their ids
    // come out equal.
    other.Db().StoreSensor(sensor);
    // The same layout in both files: the same ids.
    CBranch* machine = m_plant.AddMachine(QStringLiteral("Pump"));
    CBranch* point = Point(machine, QStringLiteral("DE"));
    CDataCell* cell = Cell(point, QStringLiteral("Velocity"));
    CBranch* otherMachine = other.AddMachine(QStringLiteral("Fan"));
    // Made through the other plant directly, because Point() and Cell() work on the fixture's own
    // database.
    CBranch* otherPoint = other.AddPoint(otherMachine, QStringLiteral("DE"));
    CDataCell* otherCell = other.AddCell(otherPoint, 1, QStringLiteral("Velocity"));
    // These four checks secure the ground for the test: the ids must collide and the name hashes
    // must differ, or the route would have nothing to tell apart.
    ASSERT_EQ(otherMachine->GetId(), machine->GetId());
    ASSERT_EQ(otherPoint->GetId(), point->GetId());
    ASSERT_EQ(otherCell->GetId(), cell->GetId());
    ASSERT_NE(other.Db().GetNameHash(), m_plant.Db().GetNameHash());

    auto route = NewRoute(m_zemo4);
    CZemo4RouteItem* mine = Add(*route, cell);
    CZemo4RouteItem* theirs = Add(*route, otherCell);
    ASSERT_TRUE(mine && theirs);
    CZemo4RouteItem* root = route->GetRootItem();
    // Machines are matched by database as well as by id; by id alone the second cell would land
    // below the first machine.
    ASSERT_EQ(root->GetChildCount(), 2u);
    // Each measurement under its own database's point and machine.
    for (const auto& [item, c, p, m] :
         {std::tuple{mine, cell, point, machine}, std::tuple{theirs, otherCell, otherPoint, otherMachine}}) {
        SCOPED_TRACE(m->GetName().toStdString());
        EXPECT_EQ(item->GetLink(), c);
        EXPECT_EQ(item->Setup().databaseHash, c->GetDb()->GetNameHash());
        ASSERT_NE(item->GetParent(), nullptr);
        EXPECT_EQ(item->GetParent()->GetLink(), p);
        ASSERT_NE(item->GetParent()->GetParent(), nullptr);
        EXPECT_EQ(item->GetParent()->GetParent()->GetLink(), m);
        // The index key must include the database too, or the second cell would have been taken
        // for a duplicate of the first.
        EXPECT_EQ(route->GetMeasurementIndex().at(CZemo4InstrumentRoute::KeyOf(c)), item);
    }
    // Each cell is in the route once.
    Add(*route, otherCell, false);
    EXPECT_EQ(root->GetChildCount(), 2u);
}

TEST_F(ZemoRouteBuilder, CellsAddedToARouteReadFromTheAnalyserJoinTheItemsRead) {
    const QString drive = m_temp.file(QStringLiteral("drive"));
    ASSERT_TRUE(QDir().mkpath(drive));
    testsupport::ScopedMountedVolumes volumes;
    volumes.Add(drive, QStringLiteral("Zemo4_T"), true);
    // The volume has to be registered before this, as the instrument looks for its drive among the
    // mounted ones.
    ASSERT_TRUE(m_zemo4.Connect());
    CBranch* machine = m_plant.AddMachine(QStringLiteral("Pump"));
    CBranch* point = Point(machine, QStringLiteral("DE"));
    CDataCell* velocity = Cell(point, QStringLiteral("Velocity"));
    CDataCell* acceleration = Cell(point, QStringLiteral("Acceleration"));
    CDataCell* temperature = Cell(machine, QStringLiteral("Temperature"));
    CDataCell* load = Cell(machine, QStringLiteral("Load"));
    {
        // The route is built, sent and destroyed within this block, so what follows can rest on
        // nothing but the files on the drive.
        auto route = NewRoute(m_zemo4);
        ASSERT_TRUE(Add(*route, velocity) && Add(*route, temperature));
        ASSERT_TRUE(m_zemo4.TransferRoute(route.get(), nullptr, 0, 100));
    }
    CZemo4InstrumentRoute read(&m_zemo4, QStringLiteral("Weekly"), true);
    // Rebuilds the items from the drive. The checks below need more than the tree: the builder
    // must also know which cells the items stand for.
    ASSERT_TRUE(read.ReadTree());
    CZemo4RouteItem* root = read.GetRootItem();
    ASSERT_EQ(root->GetChildCount(), 1u);
    CZemo4RouteItem* machineItem = root->ChildItem(0);
    ASSERT_EQ(machineItem->GetChildCount(), 2u); // the point and the process point

    // Already in the route: refused.
    Add(read, velocity, false);
    Add(read, temperature, false);
    // The point was read from the drive and is found again by its tree id, so the new measurement
    // joins it and no second point is made.
    CZemo4RouteItem* added = Add(read, acceleration);
    // The same for a cell right below the machine, which must join the process point that was
    // read.
    CZemo4RouteItem* underMachine = Add(read, load);
    ASSERT_TRUE(added && underMachine);
    EXPECT_EQ(root->GetChildCount(), 1u);
    EXPECT_EQ(machineItem->GetChildCount(), 2u);
    EXPECT_EQ(added->GetParent()->GetParent(), machineItem);
    EXPECT_EQ(static_cast<CZemo4RouteItem*>(added->GetParent())->Setup().treeItemId, point->GetId());
    EXPECT_EQ(added->GetParent()->GetChildCount(), 2u);
    EXPECT_EQ(underMachine->GetParent()->GetName(), QStringLiteral("PROC"));
    EXPECT_EQ(underMachine->GetParent()->GetParent(), machineItem);
    // The ids go on after the highest read.
    EXPECT_GT(added->Setup().number, 4u);
}

TEST_F(ZemoRouteBuilder, AZemo3RefusesEveryCellOfABumpTestPoint) {
    CBranch* machine = m_plant.AddMachine(QStringLiteral("Motor"));
    CBranch* bump = Point(machine, QStringLiteral("Bump"));
    bump->SetBumpTest(1, 3, true);
    CZemo3Instrument zemo3;
    auto route = NewRoute(zemo3);
    // The refusal belongs to the point's bump test and not to the cell, so the second cell is
    // refused in the same way and adds a message of its own.
    Add(*route, Cell(bump, QStringLiteral("b1")), false);
    Add(*route, Cell(bump, QStringLiteral("b2")), false);
    const QString line = QStringLiteral("Bump test is not supported on instrument %1").arg(GetInstrumentTypeText(6));
    ASSERT_EQ(route->GetResults().size(), 2u);
    for (const TransferMessage& message : route->GetResults()) {
        EXPECT_EQ(message.text, line);
        // The refusal is told as plain information and not as a warning, so code that looks for
        // warnings will not find it.
        EXPECT_EQ(message.level, ROUTE_RESULT_OK);
    }
    // The machine item is made before the point is refused and stays in the tree, without
    // children.
    ASSERT_EQ(route->GetRootItem()->GetChildCount(), 1u);
    EXPECT_EQ(route->GetRootItem()->ChildItem(0)->GetChildCount(), 0u);

    // The Zemo4 Pro takes it with the bump-test record.
    auto zemo4Route = NewRoute(m_zemo4);
    CZemo4RouteItem* item = Add(*zemo4Route, Cell(bump, QStringLiteral("b3")));
    ASSERT_NE(item, nullptr);
    const auto& pointSetup = static_cast<CZemo4RouteItem*>(item->GetParent())->Setup().body.point;
    // Checked before the record is looked into, since a point without a bump test has none.
    ASSERT_TRUE(pointSetup.bumpTest);
    EXPECT_EQ(pointSetup.bumpTest->enabled, 1);
}

TEST_F(ZemoRouteBuilder, LimitsSentWithTheMeasurements) {
    CBranch* machine = m_plant.AddMachine(QStringLiteral("Compressor"));
    ASSERT_TRUE(machine->SetIsoGroup(2));
    CBranch* point = Point(machine, QStringLiteral("P"));
    // Makes a cell with a single limit pack of the given type. The factor 2.5 is set for all three
    // types, but the test looks for it in the quelm pack.
    auto withPack = [&](const QString& name, int32_t type) {
        CDataCell* cell = Cell(point, name);
        LimPackVect packs;
        auto* pack = new LimitsPack;
        pack->type = type;
        pack->quelmlim_lvl = 2.5;
        packs.limVect.Add(pack);
        cell->SetLimitPacks(packs);
        return cell;
    };
    CDataCell* quelm = withPack(QStringLiteral("quelm"), 3);
    CDataCell* iso = withPack(QStringLiteral("iso"), 2);
    CDataCell* odd = withPack(QStringLiteral("odd"), 9);

    g_UserGlobalSettings.RouteLimits = 0;
    auto off = NewRoute(m_zemo4);
    // The setting is applied when the cell is added, not when the route is written. With it off
    // the kind is 0, which differs from the 1 given when limits were wanted but could not be sent.
    EXPECT_EQ(Add(*off, quelm)->ScriptData().limits.kind, 0);
    {
        // Off, the database is not even asked for its levels; on, it is, once.
        ASSERT_TRUE(quelm->InsertIntoDb());
        CountingSeveritiesDb counting;
        // A second database object on the same file; the cell must come from it, because the route
        // asks a cell's own database for the levels.
        counting.SetDatabaseFile(m_plant.Path());
        int code = 1;
        ASSERT_TRUE(counting.Connect(&code, nullptr) && counting.CheckAndLoad(&code, nullptr));
        // Opening the file reads the levels as well, so they are forgotten after the loading and
        // not before.
        counting.ForgetSeverities();
        CDataCell* again = counting.FindCell(quelm->GetId());
        ASSERT_NE(again, nullptr);
        // The temporary route lives until the end of the whole statement, long enough for the item
        // it owns to be read.
        EXPECT_EQ(Add(*NewRoute(m_zemo4), again)->ScriptData().limits.kind, 0);
        EXPECT_EQ(counting.reads, 0);
        g_UserGlobalSettings.RouteLimits = 1;
        EXPECT_EQ(Add(*NewRoute(m_zemo4), again)->ScriptData().limits.kind, 3);
        // One read fills the list of levels, and further uses within the adding are served from
        // it.
        EXPECT_EQ(counting.reads, 1);
        g_UserGlobalSettings.RouteLimits = 0;
    }

    g_UserGlobalSettings.RouteLimits = 1;
    auto on = NewRoute(m_zemo4);
    const std::vector<SeverityRec> levels = m_plant.Db().GetSeverityLevels();
    // Three different levels are picked below, so at least three must exist.
    ASSERT_GT(levels.size(), 2u);
    const ZemoRouteLimits& q = Add(*on, quelm)->ScriptData().limits;
    EXPECT_EQ(q.kind, 3);
    EXPECT_EQ(q.coefficient, 2.5);
    // The first, the middle and the last level are sent. With four levels the middle index is (4 -
    // 1) / 2 = 1, with five it is 2.
    EXPECT_EQ(q.alarmIds,
              std::vector<int32_t>({levels.front().Id, levels[(levels.size() - 1) / 2].Id, levels.back().Id}));
    // ISO group 2 is none of 10816's: a warning, and no limits sent.
    EXPECT_EQ(Add(*on, iso)->ScriptData().limits.kind, 1);
    // An unknown pack type ends like the ISO failure: the cell stays in the route, its limits are
    // left out and a warning names the type.
    EXPECT_EQ(Add(*on, odd)->ScriptData().limits.kind, 1);
    std::vector<std::string> warnings;
    for (const TransferMessage& message : on->GetResults()) {
        // Other messages may be in the list, so it is filtered before the texts are compared.
        // Their order is that of the two cells.
        if (message.level == ROUTE_RESULT_WARNING)
            warnings.push_back(message.text.toStdString());
    }
    EXPECT_EQ(warnings, std::vector<std::string>({"K220 Zemo4 Pro - err limits - get iso group(2)",
                                                  "K220 Zemo4 Pro - err limit - 9"}));

    // Group 4 passes the check that stopped group 2, so the builder gets as far as the foundation,
    // and the warning names that instead.
    ASSERT_TRUE(machine->SetIsoGroup(4));
    ASSERT_TRUE(machine->SetIsoFoundation(7));
    // A new cell, since the earlier one is already in the route and would be refused as a
    // duplicate.
    CDataCell* iso2 = withPack(QStringLiteral("iso2"), 2);
    on->ClearResults();
    EXPECT_EQ(Add(*on, iso2)->ScriptData().limits.kind, 1);
    ASSERT_EQ(on->GetResults().size(), 1u);
    EXPECT_EQ(on->GetResults()[0].text.toStdString(), "K220 Zemo4 Pro - err limits - get iso foundation(7)");
}

} // namespace

namespace {

// The first limit pack of the cell as a reopened file holds it: type, factor, ids, values.
struct StoredPack {
    // Stays -1 when no pack could be read, so a test can tell a cell without limits from each real
    // type.
    int32_t type = -1;
    double factor = 0;
    std::vector<int32_t> ids;
    std::vector<double> values;
};

// Opens the file anew, so the result shows what was really saved and not what the cell holds in
// memory. A file that does not open, a missing cell and a cell without packs give the same
// untouched result.
StoredPack ReadBack(const routetest::RoutePlant& plant, int32_t cellId) {
    StoredPack stored;
    std::unique_ptr<DB_SQLite> db = plant.OpenAgain();
    CDataCell* cell = db ? db->FindCell(cellId) : nullptr;
    std::unique_ptr<LimPackVect> packs = cell ? cell->CloneLimitPacks() : nullptr;
    if (!packs || packs->limVect.GetCount() == 0)
        return stored;
    const LimitsPack& pack = *packs->limVect[0];
    stored.type = pack.type;
    stored.factor = pack.quelmlim_lvl;
    // Ids and values are copied out one by one, because the pack belongs to the cloned list and
    // goes with it on return.
    for (int i = 0; i < pack.alarmId.GetCount(); ++i)
        stored.ids.push_back(pack.alarmId[i]->iVal);
    for (int i = 0; i < pack.limits.GetCount(); ++i)
        stored.values.push_back(pack.limits[i]->dVal);
    return stored;
}

TEST_F(ZemoRouteBuilder, ScriptLimitsGoBackIntoCellsWithoutLimitsOfTheirOwn) {
    std::vector<SeverityRec> levels = m_plant.Db().GetSeverityLevels();
    // Brought down to exactly four levels, because the user entry below names four ids with three
    // values between them.
    while (levels.size() > 4) {
        ASSERT_TRUE(m_plant.Db().DeleteSeverity(levels.back().Id));
        levels.pop_back();
    }
    ASSERT_EQ(levels.size(), 4u);
    CBranch* point = Point(m_plant.AddMachine(QStringLiteral("M")), QStringLiteral("P"));
    Json::Value scriptex;
    // The entries are keyed by the measurement's number written as text, so number 7 finds the
    // entry "7".
    scriptex["limits"]["7"]["type"] = "quelm";
    scriptex["limits"]["7"]["coef"] = 1.75;
    scriptex["limits"]["8"]["type"] = "iso10816";
    Json::Value& user = scriptex["limits"]["9"];
    user["type"] = "user";
    for (int32_t id : {levels[0].Id, levels[1].Id, levels[2].Id, levels[3].Id})
        user["alarm_ids"].append(id);
    for (double v : {1.0, 2.0, 3.0})
        user["lim_vals"].append(v);
    scriptex["limits"]["10"]["type"] = "other";
    // The number is what leads to an entry, so the rest of the setup can stay at its initial
    // state.
    auto setupOf = [](uint32_t number) {
        k220::MeasSetup setup;
        k220::InitMeasSetup(setup);
        setup.number = number;
        return setup;
    };
    const struct {
        uint32_t number;
        bool changed;
        int32_t type;
    } cases[] = {{7, true, 3}, {8, true, 2}, {9, true, 4}, {10, false, -1}, {11, false, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        CDataCell* cell = Cell(point, QStringLiteral("c%1").arg(c.number));
        // The test does not store the cell itself, so finding the pack in the reopened file shows
        // that the call saved it.
        EXPECT_EQ(ApplyScriptLimits(scriptex, setupOf(c.number), cell), c.changed);
        const StoredPack stored = ReadBack(m_plant, cell->GetId());
        EXPECT_EQ(stored.type, c.type);
        if (c.number == 7) {
            EXPECT_EQ(stored.factor, 1.75);
        }
        if (c.number == 9) {
            EXPECT_EQ(stored.ids, std::vector<int32_t>({levels[0].Id, levels[1].Id, levels[2].Id, levels[3].Id}));
            EXPECT_EQ(stored.values, std::vector<double>({1.0, 2.0, 3.0}));
        }
        if (c.number == 8) {
            // The script entry for ISO names no levels, yet the pack is stored with the id of the
            // first one.
            EXPECT_EQ(stored.ids, std::vector<int32_t>({levels[0].Id}));
        }
    }
    // A cell with limits of its own keeps them.
    CDataCell* own = Cell(point, QStringLiteral("own"));
    LimPackVect packs;
    auto* pack = new LimitsPack;
    pack->type = 4;
    packs.limVect.Add(pack);
    own->SetLimitPacks(packs);
    ASSERT_TRUE(own->InsertIntoDb());
    // Entry 7 would have made type 3; the stored pack must still be type 4.
    EXPECT_FALSE(ApplyScriptLimits(scriptex, setupOf(7), own));
    EXPECT_EQ(ReadBack(m_plant, own->GetId()).type, 4);

    // Five levels: the user's zones do not fit.
    std::vector<SeverityRec> five = levels;
    SeverityRec extra;
    extra.Name = QStringLiteral("Extra");
    extra.Severity = 9;
    five.push_back(extra);
    ASSERT_TRUE(m_plant.Db().SaveSeverities(five));
    // The cell is made before the file is reopened, so the new database object can find it. Its id
    // is enough, as the cell is fetched again there.
    const int32_t laterId = Cell(point, QStringLiteral("later"))->GetId();
    std::unique_ptr<DB_SQLite> reopened = m_plant.OpenAgain();
    ASSERT_EQ(reopened->GetSeverityLevels().size(), 5u);
    // The entry lists four ids for what are now five levels, so nothing is taken over and the cell
    // stays without a pack.
    EXPECT_FALSE(ApplyScriptLimits(scriptex, setupOf(9), reopened->FindCell(laterId)));
    EXPECT_EQ(ReadBack(m_plant, laterId).type, -1);
}

TEST_F(ZemoRouteBuilder, AQuelmPackWithTwoLevelsSendsNoLimits) {
    CBranch* point = Point(m_plant.AddMachine(QStringLiteral("M")), QStringLiteral("P"));
    CDataCell* cell = Cell(point, QStringLiteral("quelm"));
    LimPackVect packs;
    auto* pack = new LimitsPack;
    pack->type = 3;
    packs.limVect.Add(pack);
    cell->SetLimitPacks(packs);
    ASSERT_TRUE(cell->InsertIntoDb());
    std::vector<SeverityRec> levels = m_plant.Db().GetSeverityLevels();
    ASSERT_GT(levels.size(), 2u);
    // The loop runs over a copy of the list, so deleting levels does not disturb it. The first two
    // are left.
    for (size_t i = 2; i < levels.size(); ++i)
        ASSERT_TRUE(m_plant.Db().DeleteSeverity(levels[i].Id));
    // A fresh object reads the shortened list from the file, and the cell is taken from it so that
    // the route sees those two levels.
    std::unique_ptr<DB_SQLite> reopened = m_plant.OpenAgain();
    ASSERT_EQ(reopened->GetSeverityLevels().size(), 2u);
    g_UserGlobalSettings.RouteLimits = 1;
    auto route = NewRoute(m_zemo4);
    CZemo4RouteItem* item = Add(*route, reopened->FindCell(cell->GetId()));
    ASSERT_NE(item, nullptr);
    // With two levels the first, middle and last would be indexes 0, 0 and 1, naming one level
    // twice. The measurement is still added, but with kind 1 and no ids.
    EXPECT_EQ(item->ScriptData().limits.kind, 1);
    EXPECT_TRUE(item->ScriptData().limits.alarmIds.empty());
}

} // namespace
