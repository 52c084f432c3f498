// The Nimbet tree build on a real file: the axis cells of each sampling rate, the unit branch
// and points with their sensor bindings, a second build, a gateway without sensors and a
// branch the file refuses, all read back with the sqlite3 tool and after reopening.
#include "online/QueueUnitSupport.h"
#include "online/wireless/TestGateway.h"

#include "database/OnlineStruct.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/ITreeWindowSink.h"
#include "online/wireless/NimbetUnit.h"
#include "online/wireless/WirelessTree.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

using namespace wirelesstest;

namespace {

// Keeps the pointers of the items handed to it, in call order, so a test can count what a build
// announces. It doesn't own the items.
class WirelessTreeRecordingWindow : public ITreeWindowSink {
public:
    void AddItemAndRedraw(I_DB_TreeItem* item) override { added.push_back(item); }
    void ExpandItem(I_DB_TreeItem* item) override { expanded.push_back(item); }
    std::vector<I_DB_TreeItem*> added, expanded;
};

// Adds a loopback gateway to the database file of the base class. As a member of the derived class
// the gateway is destroyed before the base's members, so the file's objects outlive it.
class WirelessTreeTest : public dbtest::EvaluationFileTest {
protected:
    // The unit reads its setup from the text form of an OnlineStruct: the gateway's base URL goes
    // in as NetId and the sensor list as JSON in TypeParams. It is handed the raw pointer of the
    // present m_Db, so a test that replaces the database passes the new one on with SetDatabase.
    std::unique_ptr<Nimbet_Unit> MakeUnit(const QString& sensors) {
        OnlineStruct d;
        d.GUID = QStringLiteral("nimbet-tree");
        d.Name = QStringLiteral("Gateway A");
        d.Type = OnlineUnitType::Nimbet;
        d.NetId = m_Gateway.BaseUrlText();
        d.TypeParams = sensors;
        return std::make_unique<Nimbet_Unit>(d.ToText(), m_Db.get());
    }
    // Gives the cells below a branch as "name:type" pairs, for example "X_Overall g:1,X_Overall
    // Spec:7". The inner SELECT sorts by ID, so the text also fixes the order in which the rows
    // were numbered.
    QString CellsOf(int32_t parent) const {
        return Tool(
            QStringLiteral("SELECT group_concat(Name || ':' || DataType, ',') FROM (SELECT Name, DataType "
                           "FROM Tbl_Cell WHERE Parent = %1 ORDER BY ID);")
                .arg(parent));
    }
    TestGateway m_Gateway;
};

TEST_F(WirelessTreeTest, AxisCellsFollowTheSamplingRate) {
    struct Case {
        uint32_t rate;
        const char* cells;
    };
    // The rates stand on both sides of each limit: 2559 gives the three overall cells, 2560 adds
    // the ISO pair, 12799 changes nothing more, and 12800 adds the bearing cell. 25600 has the
    // same six cells as 12800.
    const Case cases[] = {
        {2559, "X_Overall g:1,X_Overall Spec:7,X_Overall Time:9"},
        {2560, "X_ISO RMS:1,X_ISO Spec:7,X_Overall g:1,X_Overall Spec:7,X_Overall Time:9"},
        {12799, "X_ISO RMS:1,X_ISO Spec:7,X_Overall g:1,X_Overall Spec:7,X_Overall Time:9"},
        {12800, "X_ISO RMS:1,X_ISO Spec:7,X_Bearing RMS:1,X_Overall g:1,X_Overall Spec:7,X_Overall Time:9"},
        {25600, "X_ISO RMS:1,X_ISO Spec:7,X_Bearing RMS:1,X_Overall g:1,X_Overall Spec:7,X_Overall Time:9"},
        {1000, "X_Overall g:1,X_Overall Spec:7,X_Overall Time:9"},
    };
    // Ids are kept instead of branch pointers, because the points are looked up again in the
    // reopened database.
    std::map<uint32_t, int32_t> points;
    for (const Case& c : cases) {
        CBranch* point = AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("P%1").arg(c.rate));
        // The 4 is the X axis's sensor position; it is read back below through
        // GetSensorPosition(0).
        ASSERT_TRUE(CreateNimbetAxisCells(point, 4, QStringLiteral("X"), c.rate));
        EXPECT_EQ(CellsOf(point->GetId()), QString::fromLatin1(c.cells)) << c.rate;
        points[c.rate] = point->GetId();
    }
    Reopen();
    // Returns null both for a point that isn't found and for a point without a cell of that name,
    // so one ASSERT_NE covers both.
    auto cellNamed = [this](int32_t pointId, const QString& name) -> CDataCell* {
        auto* point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(pointId));
        std::vector<CDataCell*> cells;
        if (point)
            point->CollectCells(cells);
        for (CDataCell* c : cells)
            if (c->GetName() == name)
                return c;
        return nullptr;
    };
    CDataCell* bearing = cellNamed(points[25600], QStringLiteral("X_Bearing RMS"));
    ASSERT_NE(bearing, nullptr);
    EXPECT_FLOAT_EQ(bearing->GetFreqMin(), 500);
    EXPECT_FLOAT_EQ(bearing->GetFreqMax(), 10000);
    EXPECT_EQ(bearing->GetSensorPosition(0), 4);
    EXPECT_EQ(bearing->GetParams()->Regulator->saveIntervalSec, 60);
    CDataCell* overall = cellNamed(points[25600], QStringLiteral("X_Overall Spec"));
    ASSERT_NE(overall, nullptr);
    // 10000 matches 25600 / 2.56, and with 10000 lines over that range each line is 1 wide.
    EXPECT_FLOAT_EQ(overall->GetBandRange(), 10000);
    EXPECT_EQ(overall->GetLines(), 10000);
    CDataCell* slow = cellNamed(points[1000], QStringLiteral("X_Overall Time"));
    ASSERT_NE(slow, nullptr);
    // 1000 / 2.56 is 390.625, while the expected limit is the whole number 390. The fraction is
    // far outside the tolerance of EXPECT_FLOAT_EQ, so an unrounded value would fail.
    EXPECT_FLOAT_EQ(slow->GetFreqMax(), 390);
    EXPECT_EQ(slow->GetUnit().unit, k220::UnitG.unit);
}

TEST_F(WirelessTreeTest, TheTreeBuildMakesAPointPerNewSensorOnce) {
    // The two sensors differ in rate on purpose of the counts below: u-1 at 25600 gets six cells
    // per axis and u-2 at 2559 gets three.
    auto unit = MakeUnit(QStringLiteral(
        R"({"sensors": [{"uuid": "u-1", "name": "Pump DE", "fs": 25600, "cnt": 32768, "wks": 60},
        {"uuid": "u-2", "name": "Pump NDE", "fs": 2559, "cnt": 4096, "wks": 60}]})"));
    // A status of 500 makes the build stop before it adds an item to the window, although the unit
    // already holds a sensor list of its own.
    m_Gateway.SetReply("/device/all/header", GatewayReply{500, "", 0, false, {}});
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    WirelessTreeRecordingWindow window;
    const WirelessTreeResult failed = BuildNimbetTree(unit.get(), root, &window);
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.error, QStringLiteral("Err get sensors"));
    EXPECT_TRUE(window.added.empty());

    // The reply lists no headers, so both sensors of this build come from the unit's own list.
    m_Gateway.SetReply("/device/all/header", GatewayReply{200, R"({"headers": []})", 0, false, {}});
    const WirelessTreeResult made = BuildNimbetTree(unit.get(), root, &window);
    EXPECT_TRUE(made.ok);
    // One unit branch and two points make three. The window has had nothing from the failed build,
    // so its three added items belong to this one.
    EXPECT_EQ(made.branchesMade, 3);
    EXPECT_EQ(window.added.size(), 3u);
    EXPECT_EQ(window.expanded.size(), 2u);
    const QString unitBranch =
        Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = 'Gateway A' AND Type = 1;"));
    ASSERT_FALSE(unitBranch.isEmpty());
    EXPECT_EQ(Tool(QStringLiteral(
                       "SELECT group_concat(Name || ':' || Type, ',') FROM (SELECT Name, Type FROM Tbl_Tree "
                       "WHERE Parent = %1 ORDER BY Name);")
                       .arg(unitBranch)),
              QStringLiteral("Pump DE:5,Pump NDE:5"));
    const QString nde = Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = 'Pump NDE';"));
    // The point of u-2 has three cells for each of X, Y and Z, followed by Battery and
    // Temperature: 3 * 3 + 2 = 11.
    EXPECT_EQ(
        CellsOf(nde.toInt()),
        QStringLiteral(
            "X_Overall g:1,X_Overall Spec:7,X_Overall Time:9,Y_Overall g:1,Y_Overall Spec:7,"
            "Y_Overall Time:9,Z_Overall g:1,Z_Overall Spec:7,Z_Overall Time:9,Battery:4,Temperature:4"));

    // The channel records of each axis: no sensor, type 1 and the uuid's key as the wireless id.
    const QString key = QString::number(Crc32OfText("u-2"));
    // Positions 4, 5 and 6 are one row per axis. The expected text holds %1 three times, and a
    // single arg call fills them all, since QString::arg replaces each occurrence of the lowest
    // marker.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT group_concat(TreePos || ':' || SensorId || ':' || Type || ':' || "
                            "json_extract(JParams, '$.wlid'), ',') FROM (SELECT * FROM Tbl_Tree_Sensors "
                            "WHERE TreeId = %1 AND TreePos IN (4, 5, 6) ORDER BY TreePos);")
                 .arg(nde)),
        QStringLiteral("4:-1:1:%1,5:-1:1:%1,6:-1:1:%1").arg(key));

    // A second build with the same sensors makes nothing.
    const QString before = Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;")) +
                           Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell;"));
    // The window is null here, so a build also has to work without one to report to.
    const WirelessTreeResult again = BuildNimbetTree(unit.get(), root, nullptr);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.branchesMade, 0);
    // The two counts are joined as text and not summed, so an extra branch can't be hidden by a
    // missing cell.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;")) +
                  Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell;")),
              before);

    // The unit binds every cell its build made: 6 per axis at 25600 Hz, 3 at 2559 Hz, and the
    // battery and temperature of each point.
    ASSERT_TRUE(unit->StartCollectionThread());
    const auto start = std::chrono::steady_clock::now();
    // Preparation runs on the collection thread, so it is polled for at most ten seconds. A
    // timeout isn't reported here; it would show in the cell count below.
    while (!unit->IsPrepared() && std::chrono::steady_clock::now() - start < std::chrono::seconds(10))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    unit->StopCollectionThread();
    // 18 + 2 for u-1 and 9 + 2 for u-2 make 31.
    EXPECT_EQ(unit->GetCellCount(), 3 * 6 + 2 + 3 * 3 + 2);

    // After reopening the points carry the unit and the sensor's key as their wireless id.
    const int32_t ndeId = nde.toInt();
    // The unit drops its cells while the database they were bound from is still open; Reopen comes
    // after.
    unit->DeleteCells();
    Reopen();
    auto* point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(ndeId));
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(point->GetOnlineInstrumentGuid(), QStringLiteral("nimbet-tree"));
    EXPECT_EQ(point->GetFirstSensorWirelessId(), Crc32OfText("u-2"));
    ChannelSensorRec z;
    ASSERT_TRUE(point->GetChannelSensor(6, z));
    EXPECT_EQ(GetSensorWirelessId(z.Sensor), Crc32OfText("u-2"));
}

// A branch insert refused by the file: nothing is made below a branch without a row.
TEST_F(WirelessTreeTest, ABranchTheFileRefusesGetsNoCells) {
    auto unit = MakeUnit(QStringLiteral(
        R"({"sensors": [{"uuid": "u-1", "name": "Refused", "fs": 25600, "cnt": 32768, "wks": 60},
        {"uuid": "u-2", "name": "Kept", "fs": 25600, "cnt": 32768, "wks": 60}]})"));
    // An empty object is enough of an answer for the build to go on with the unit's own sensors.
    m_Gateway.SetReply("/device/all/header", GatewayReply{200, "{}", 0, false, {}});
    // The database is closed while the sqlite3 tool adds the trigger, and opened again afterwards.
    // The trigger aborts an insert by its name, so "Kept" still goes in.
    m_Db.reset();
    dbtest::SqliteTool(
        m_Path, QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree WHEN NEW.Name = 'Refused' "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    Reopen();
    // The unit was made with the pointer of the database closed above and needs the new one before
    // the build.
    unit->SetDatabase(m_Db.get());
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    const WirelessTreeResult result = BuildNimbetTree(unit.get(), root, nullptr);
    EXPECT_TRUE(result.ok);
    // A refused point is counted as skipped while the build as a whole stays ok and goes on to the
    // next sensor.
    EXPECT_EQ(result.pointsSkipped, 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree WHERE Name = 'Kept';")),
              QStringLiteral("1"));
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Parent NOT IN (SELECT ID FROM Tbl_Tree);")),
        QStringLiteral("0"));
    // Each point at 25600 Hz has one cell of this name, so 1 means that "Kept" alone got its
    // cells; 2 would mean cells were made for the refused one too.
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Name = 'X_Bearing RMS';")),
              QStringLiteral("1"));
}

} // namespace
