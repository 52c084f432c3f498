// The CTC tree build on a real file: the axis cells of each frequency mode and sample count,
// the unit branch and the points of WS200 and WS300 sensors with their sensor bindings, a
// second build, a branch the file refuses, and the unit binding every cell the build made, all
// read back with the sqlite3 tool and after reopening.
#include "database/EvaluationFileSupport.h"

#include "database/OnlineStruct.h"
#include "model/cells/CellXml.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/Branch.h"
#include "model/tree/SensorSettings.h"
#include "model/tree/ITreeWindowSink.h"
#include "online/wireless/CtcUnit.h"
#include "online/wireless/WirelessTree.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// Keeps the pointers in call order without owning them. The tree build test compares only how many
// there are.
class CtcTreeRecordingWindow : public ITreeWindowSink {
public:
    void AddItemAndRedraw(I_DB_TreeItem* item) override { added.push_back(item); }
    void ExpandItem(I_DB_TreeItem* item) override { expanded.push_back(item); }
    std::vector<I_DB_TreeItem*> added, expanded;
};

// The defaults suit a test that cares just about the part number. They give the 0.5 s time signal
// and the 10000 Hz range that the table of the axis cell test expects.
CTCSensorEntry CtcEntry(uint32_t serial, const char* part, int freq = 25600, int samples = 12800) {
    CTCSensorEntry e(serial);
    e.PartNum = QString::fromLatin1(part);
    e.FreqMode = freq;
    e.Samples = samples;
    return e;
}

class CtcTreeTest : public dbtest::EvaluationFileTest {
protected:
    // The unit takes its settings as text, the way a descriptor is stored, and keeps a raw pointer
    // to the open database. After a Reopen that pointer has to be replaced with SetDatabase before
    // the unit is used on the file again. The descriptor carries no sensors.
    std::unique_ptr<CCTC_Unit> MakeUnit(const QString& name = QStringLiteral("CTC A")) {
        OnlineStruct d;
        // The points built for the unit must carry this guid; the tree build test reads it back
        // from them after reopening.
        d.GUID = QStringLiteral("ctc-tree");
        d.Name = name;
        d.Type = OnlineUnitType::Ctc;
        return std::make_unique<CCTC_Unit>(d.ToText(), m_Db.get());
    }
    // Reads "name:type" pairs from the file, not from the objects in memory. The inner select
    // sorts by ID, so the expected strings fix the order in which the cells were created as well.
    // The parent goes into the SQL unquoted and must be a numeric id.
    QString CellsOf(const QString& parent) const {
        return Tool(
            QStringLiteral("SELECT group_concat(Name || ':' || DataType, ',') FROM (SELECT Name, DataType "
                           "FROM Tbl_Cell WHERE Parent = %1 ORDER BY ID);")
                .arg(parent));
    }
    // Finds the first cell of that name below a point, or null when the name is missing or the id
    // is not a branch. Looking up by id lets a test name the point again after Reopen; the
    // returned pointer belongs to the database open now.
    CDataCell* CellNamed(int32_t pointId, const QString& name) const {
        auto* point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(pointId));
        std::vector<CDataCell*> cells;
        if (point)
            point->CollectCells(cells);
        for (CDataCell* c : cells)
            if (c->GetName() == name)
                return c;
        return nullptr;
    }
};

TEST_F(CtcTreeTest, AxisCellsFollowTheFrequencyModeAndSamples) {
    // One row of input and expectation. The fmax applies twice, to the time cell's upper frequency
    // and to the spectrum's band range.
    struct Case {
        int freq, samples;
        const char* cells;
        float fmax, duration;
        int lines;
    };
    // The expected fmax is the frequency mode divided by 2.56: 2000 gives 781.25 and 25600 gives
    // 10000, with the whole part as the line count. The duration is samples by frequency mode, but
    // no more than 1 s: 12800 / 25600 is 0.5, while 51200 / 25600 would be 2 and is expected as 1.
    // Modes 2000 and 2001 sit on both sides of the limit above which the ISO cells appear.
    const Case cases[] = {
        {2000, 12800, "X_OVERALL TIME:9,X_OVERALL SPEC:7", 781.25f, 1.0f, 781},
        {2001, 12800, "X_ISO RMS:1,X_ISO SPEC:7,X_OVERALL TIME:9,X_OVERALL SPEC:7", 2001 / 2.56f, 1.0f, 781},
        {25600, 12800, "X_ISO RMS:1,X_ISO SPEC:7,X_OVERALL TIME:9,X_OVERALL SPEC:7", 10000, 0.5f, 10000},
        {25600, 51200, "X_ISO RMS:1,X_ISO SPEC:7,X_OVERALL TIME:9,X_OVERALL SPEC:7", 10000, 1.0f, 10000},
    };
    // Ids, not branch pointers, are kept because the checks below run on the reopened file.
    std::vector<int32_t> points;
    for (const Case& c : cases) {
        // Both numbers go into the name, since the mode 25600 occurs twice and the points share a
        // parent.
        CBranch* point =
            AddBranch(m_Machine, BRANCH_POINT_3D, QStringLiteral("P%1-%2").arg(c.freq).arg(c.samples));
        // The 4 is the sensor position that the cells must return after reopening, and "X" becomes
        // their name prefix.
        ASSERT_TRUE(CreateCtcAxisCells(point, 4, CtcEntry(1, "WS300", c.freq, c.samples), QStringLiteral("X")));
        EXPECT_EQ(CellsOf(QString::number(point->GetId())), QString::fromLatin1(c.cells)) << c.freq;
        points.push_back(point->GetId());
    }
    Reopen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        CDataCell* time = CellNamed(points[i], QStringLiteral("X_OVERALL TIME"));
        CDataCell* spec = CellNamed(points[i], QStringLiteral("X_OVERALL SPEC"));
        // Stops the test before the null pointers are used below.
        ASSERT_TRUE(time && spec) << c.freq;
        EXPECT_FLOAT_EQ(time->GetFreqMin(), 0) << c.freq;
        EXPECT_FLOAT_EQ(time->GetFreqMax(), c.fmax) << c.freq;
        EXPECT_FLOAT_EQ(time->GetDuration(), c.duration) << c.freq << " " << c.samples;
        EXPECT_EQ(time->GetUnit().unit, k220::UnitG.unit);
        EXPECT_FLOAT_EQ(spec->GetBandRange(), c.fmax) << c.freq;
        EXPECT_EQ(spec->GetLines(), c.lines) << c.freq;
        EXPECT_EQ(spec->GetUnit().unit, k220::UnitG.unit);
        for (CDataCell* cell : {time, spec}) {
            EXPECT_EQ(cell->GetSensorPosition(0), 4);
            ASSERT_TRUE(cell->GetParams() && cell->GetParams()->Regulator);
            // 21600 s is a save interval of six hours.
            EXPECT_EQ(cell->GetParams()->Regulator->saveIntervalSec, 21600);
        }
    }
    // Index 2 is the case of 25600 with 12800 samples. The ISO cells keep their own band of 10 to
    // 1000 there, although the overall cells of the same point reach 10000.
    CDataCell* iso = CellNamed(points[2], QStringLiteral("X_ISO SPEC"));
    ASSERT_NE(iso, nullptr);
    EXPECT_FLOAT_EQ(iso->GetFreqMin(), 10);
    EXPECT_FLOAT_EQ(iso->GetBandRange(), 1000);
    EXPECT_EQ(iso->GetLines(), 1000);
    EXPECT_EQ(iso->GetUnit().unit, k220::UnitMmPerS.unit);
    EXPECT_EQ(iso->GetUnit().prefix, k220::UnitMmPerS.prefix);
    CDataCell* rms = CellNamed(points[2], QStringLiteral("X_ISO RMS"));
    ASSERT_NE(rms, nullptr);
    EXPECT_EQ(rms->GetDetectType(), 1);
    EXPECT_FLOAT_EQ(rms->GetFreqMin(), 10);
    EXPECT_FLOAT_EQ(rms->GetFreqMax(), 1000);
    // The ISO value is taken over 1 s even where the time signal of the same point lasts 0.5 s.
    EXPECT_FLOAT_EQ(rms->GetDuration(), 1.0f);
}

TEST_F(CtcTreeTest, TheTreeBuildMakesAPointPerKnownSensorOnce) {
    auto unit = MakeUnit();
    // WS100 stands for a part number the build does not know: it must yield no point and, as the
    // second build shows, must not count as skipped either.
    const std::map<uint32_t, CTCSensorEntry> sensors = {
        {101, CtcEntry(101, "WS200")}, {202, CtcEntry(202, "WS300")}, {303, CtcEntry(303, "WS100")}};
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    CtcTreeRecordingWindow window;
    // The unit's own name is not in the tree yet: the dialog's name is the new branch's.
    const WirelessTreeResult made =
        BuildCtcTree(unit.get(), sensors, QStringLiteral("CTC new"), root, &window);
    EXPECT_TRUE(made.ok);
    // The unit branch and the two points; the window is told of the same three.
    EXPECT_EQ(made.branchesMade, 3);
    EXPECT_EQ(window.added.size(), 3u);
    EXPECT_EQ(window.expanded.size(), 2u);
    const QString unitBranch =
        Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = 'CTC new' AND Type = 1;"));
    // An empty id would leave the queries below without a parent to compare with.
    ASSERT_FALSE(unitBranch.isEmpty());
    // A point is named by serial and part number, and its type depends on the part: 3 for the
    // single-axis WS200, 5 for the three-axis WS300.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT group_concat(Name || ':' || Type, ',') FROM (SELECT Name, Type FROM "
                            "Tbl_Tree WHERE Parent = %1 ORDER BY Name);")
                 .arg(unitBranch)),
        QStringLiteral("101 WS200:3,202 WS300:5"));
    const QString single = Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = '101 WS200';"));
    const QString triple = Tool(QStringLiteral("SELECT ID FROM Tbl_Tree WHERE Name = '202 WS300';"));
    // A single axis gets no name prefix: four axis cells and two for the sensor make 6. The WS300
    // has three times four and the same two, 14.
    EXPECT_EQ(CellsOf(single), QStringLiteral("ISO RMS:1,ISO SPEC:7,OVERALL TIME:9,OVERALL SPEC:7,Battery:4,"
                                              "Temperature:4"));
    EXPECT_EQ(CellsOf(triple),
              QStringLiteral("X_ISO RMS:1,X_ISO SPEC:7,X_OVERALL TIME:9,X_OVERALL SPEC:7,Y_ISO RMS:1,Y_ISO "
                             "SPEC:7,Y_OVERALL TIME:9,Y_OVERALL SPEC:7,Z_ISO RMS:1,Z_ISO SPEC:7,Z_OVERALL "
                             "TIME:9,Z_OVERALL SPEC:7,Battery:4,Temperature:4"));
    // The channel records: no sensor, type 1 and the serial as the wireless id.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT group_concat(TreePos || ':' || SensorId || ':' || Type || ':' || "
                            "json_extract(JParams, '$.wlid'), ',') FROM (SELECT * FROM Tbl_Tree_Sensors "
                            "WHERE TreeId = %1 AND TreePos IN (4, 5, 6) ORDER BY TreePos);")
                 .arg(triple)),
        QStringLiteral("4:-1:1:202,5:-1:1:202,6:-1:1:202"));

    // A second build, now finding the branch by the unit's name, makes nothing.
    unit->SetName(QStringLiteral("CTC new"));
    // Both table sizes in one string, so a stray branch or a stray cell changes it.
    const QString before = Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;")) +
                           Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell;"));
    // The name "Other" must have no effect once the unit's own name finds a branch. The build also
    // has to work without a window.
    const WirelessTreeResult again =
        BuildCtcTree(unit.get(), sensors, QStringLiteral("Other"), root, nullptr);
    EXPECT_TRUE(again.ok);
    EXPECT_EQ(again.branchesMade, 0);
    // The two points that exist already are counted, not made again.
    EXPECT_EQ(again.pointsSkipped, 2);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;")) +
                  Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell;")),
              before);

    // After reopening: the unit and the serial on the points, positions, units and regulators of the cells.
    const int32_t singleId = single.toInt(), tripleId = triple.toInt();
    Reopen();
    for (int32_t id : {singleId, tripleId}) {
        auto* point = dynamic_cast<CBranch*>(m_Db->FindTreeItem(id));
        ASSERT_NE(point, nullptr);
        EXPECT_EQ(point->GetOnlineInstrumentGuid(), QStringLiteral("ctc-tree"));
        EXPECT_EQ(point->GetFirstSensorWirelessId(), id == singleId ? 101u : 202u);
    }
    // Position 0 belongs to the cells of the sensor as a whole, 1 to the single axis, and 4, 5 and
    // 6 to X, Y and Z.
    struct Expected {
        int32_t point;
        const char* name;
        int position;
        k220::PhysicalUnit unit;
    };
    for (const Expected& e : {Expected{singleId, "OVERALL SPEC", 1, k220::UnitG},
                              Expected{singleId, "Battery", 0, k220::UnitPercent},
                              Expected{singleId, "Temperature", 0, k220::UnitCelsius},
                              Expected{tripleId, "Y_ISO RMS", 5, k220::UnitMmPerS},
                              Expected{tripleId, "Z_OVERALL TIME", 6, k220::UnitG}}) {
        CDataCell* cell = CellNamed(e.point, QString::fromLatin1(e.name));
        ASSERT_NE(cell, nullptr) << e.name;
        EXPECT_EQ(cell->GetSensorPosition(0), e.position) << e.name;
        EXPECT_EQ(cell->GetUnit().unit, e.unit.unit) << e.name;
        // The prefix is a field of its own, so an equal unit alone would not prove an equal scale.
        EXPECT_EQ(cell->GetUnit().prefix, e.unit.prefix) << e.name;
        ASSERT_TRUE(cell->GetParams() && cell->GetParams()->Regulator) << e.name;
        EXPECT_EQ(cell->GetParams()->Regulator->saveIntervalSec, 21600) << e.name;
    }
}

// The unit binds every cell its build made, each to the axis of its position.
TEST_F(CtcTreeTest, TheUnitBindsEveryCellItsBuildMade) {
    auto unit = MakeUnit();
    const std::map<uint32_t, CTCSensorEntry> sensors = {{101, CtcEntry(101, "WS200")},
                                                        {202, CtcEntry(202, "WS300")}};
    // The unit was made without sensors and is given the same map as the build, so that both speak
    // of the same serials.
    unit->SetConfiguredSensors(sensors);
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    ASSERT_TRUE(BuildCtcTree(unit.get(), sensors, unit->GetName(), root, nullptr).ok);
    Reopen();
    // Needed before binding, as the unit still holds the pointer of the database that Reopen
    // replaced.
    unit->SetDatabase(m_Db.get());
    QString message;
    ASSERT_TRUE(unit->BindCells(m_Db->GetTreeRoot(), message));
    ASSERT_EQ(unit->GetCellCount(), 6 + 14);
    // Maps "serial cell name" to "kind axis". A cell that was not bound reads as an empty string
    // and fails its comparison by name.
    std::map<QString, QString> kinds;
    for (ODQ_Cell* cell : unit->Cells) {
        auto* ctc = dynamic_cast<CCTC_DC*>(cell);
        ASSERT_NE(ctc, nullptr);
        // A cell of some other class shows up as "?" instead of passing for one of the five kinds.
        const char* kind = dynamic_cast<CCTC_DC_Wb*>(ctc)        ? "wb"
                           : dynamic_cast<CCTC_DC_Spec*>(ctc)    ? "spec"
                           : dynamic_cast<CCTC_DC_Time*>(ctc)    ? "time"
                           : dynamic_cast<CCTC_DC_Battery*>(ctc) ? "battery"
                           : dynamic_cast<CCTC_DC_Temp*>(ctc)    ? "temp"
                                                                 : "?";
        kinds[QStringLiteral("%1 %2").arg(ctc->Serial).arg(cell->GetDataCell()->GetName())] =
            QStringLiteral("%1 %2").arg(QString::fromLatin1(kind)).arg(ctc->Axis);
    }
    // Position and axis differ: the single axis of a WS200 at position 1 is axis 3, the same as Z
    // at position 6. X and Y at 4 and 5 are axes 1 and 2, and position 0 gives axis 0.
    EXPECT_EQ(kinds[QStringLiteral("101 ISO RMS")], QStringLiteral("wb 3"));
    EXPECT_EQ(kinds[QStringLiteral("101 OVERALL TIME")], QStringLiteral("time 3"));
    EXPECT_EQ(kinds[QStringLiteral("101 Battery")], QStringLiteral("battery 0"));
    EXPECT_EQ(kinds[QStringLiteral("101 Temperature")], QStringLiteral("temp 0"));
    EXPECT_EQ(kinds[QStringLiteral("202 X_ISO SPEC")], QStringLiteral("spec 1"));
    EXPECT_EQ(kinds[QStringLiteral("202 Y_OVERALL SPEC")], QStringLiteral("spec 2"));
    EXPECT_EQ(kinds[QStringLiteral("202 Z_OVERALL TIME")], QStringLiteral("time 3"));
    // Releases the bound cells while the database that holds their data cells is still open.
    unit->DeleteCells();
}

// A branch insert refused by the file: nothing is made below a branch without a row.
TEST_F(CtcTreeTest, ABranchTheFileRefusesGetsNoCells) {
    auto unit = MakeUnit();
    // Serial 7 comes first in the map, so the build meets the refusal before it reaches 8 and has
    // to carry on.
    const std::map<uint32_t, CTCSensorEntry> sensors = {{7, CtcEntry(7, "WS300")}, {8, CtcEntry(8, "WS200")}};
    m_Db.reset();
    // The file is closed while the tool adds the trigger. RAISE(ABORT) fails just the insert of
    // that one name, so other branches still get their rows.
    dbtest::SqliteTool(m_Path,
                       QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Tbl_Tree WHEN NEW.Name = "
                                      "'7 WS300' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    Reopen();
    unit->SetDatabase(m_Db.get());
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    const WirelessTreeResult result = BuildCtcTree(unit.get(), sensors, unit->GetName(), root, nullptr);
    // One refused point does not fail the build; it is counted as skipped, like a point that
    // exists already.
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.pointsSkipped, 1);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree WHERE Name = '8 WS200';")),
              QStringLiteral("1"));
    // Looks for cells whose parent has no row, which is what remains if cells are written below
    // the refused branch.
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Parent NOT IN (SELECT ID FROM Tbl_Tree);")),
        QStringLiteral("0"));
    EXPECT_EQ(
        Tool(QStringLiteral("SELECT count(*) FROM Tbl_Cell WHERE Parent = (SELECT ID FROM Tbl_Tree WHERE "
                            "Name = '8 WS200');")),
        QStringLiteral("6"));
    // The unit branch itself refused: nothing at all.
    m_Db.reset();
    dbtest::SqliteTool(m_Path,
                       QStringLiteral("CREATE TRIGGER refuseUnit BEFORE INSERT ON Tbl_Tree WHEN NEW.Name = "
                                      "'Other unit' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    Reopen();
    // Made after Reopen, so it holds the current database from the start.
    auto other = MakeUnit(QStringLiteral("Other unit"));
    const QString before = Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;"));
    const WirelessTreeResult none = BuildCtcTree(other.get(), sensors, other->GetName(),
                                                 dynamic_cast<CBranch*>(m_Db->GetTreeRoot()), nullptr);
    // Without the unit branch there is nowhere to put the points, so here the build as a whole
    // reports failure, unlike the refused point above.
    EXPECT_FALSE(none.ok);
    EXPECT_EQ(Tool(QStringLiteral("SELECT count(*) FROM Tbl_Tree;")), before);
}

} // namespace
