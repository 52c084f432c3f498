// Where a cell stands in the machine tree: its machine and point, the speed ratio through the gear
// stages to the tacho, the point's online unit, the machine-run cell and the orbit's sensor angles.
#include "TreeDbDouble.h"

#include "model/cells/CellPosition.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <map>

namespace {

// A database whose online units are addresses of its own: IOnlineUnit has no definition here, so
// nothing may look behind them.
class UnitDb : public TreeDbDouble {
public:
    // The request is logged before the lookup, so a test can see which GUIDs the cell asked for,
    // unknown ones included. A GUID missing from "units" gives null.
    IOnlineUnit* FindOnlineUnit(const QString& guid) override {
        asked << guid;
        auto it = units.find(guid);
        return it == units.end() ? nullptr : Token(it->second);
    }
    // Turns an index into the address of one byte of m_Tokens. The index must stay in 0 to 3, and
    // the pointer serves for comparison only, since no IOnlineUnit object lives there.
    IOnlineUnit* Token(int index) { return reinterpret_cast<IOnlineUnit*>(&m_Tokens[index]); }

    // GUID to token index. A test fills it before it asks for a sensor.
    std::map<QString, int> units;
    QStringList asked;

private:
    alignas(8) char m_Tokens[4] = {};
};

class Position : public ::testing::Test {
protected:
    void SetUp() override {
        root = new CBranch(&db, nullptr, BRANCH_GENERAL);
        db.SetRoot(root);
    }
    // Factor and tacho setting are in place before the branch goes into the parent. In the cases
    // below a tachoHere of 0 means no tacho, 1 a tacho on the branch's own shaft and 2 one on its
    // input side, before the branch's factor applies.
    CBranch* Branch(I_DB_TreeItem* parent, int32_t type, double factor = 1.0, int32_t tachoHere = 0) {
        auto* b = new CBranch(&db, parent, type);
        b->SetSpeedFactor(factor);
        b->GetParams()->TachoHere = tachoHere;
        parent->InsertChildSorted(b);
        return b;
    }
    // Wideband is the default for tests where the kind of cell does not matter. The cell gets its
    // parent in the constructor and must also be inserted there, or searches from above would not
    // reach it.
    template <class Cell = CDataCellWideband> Cell* AddCell(I_DB_TreeItem* parent) {
        auto* c = new Cell(&db, parent);
        parent->InsertChildSorted(c);
        return c;
    }

    UnitDb db;
    CBranch* root = nullptr; // owned by db
};

TEST_F(Position, MachineAndMeasuringPointAreTheNearestOfTheirTypes) {
    CBranch* machine = Branch(root, BRANCH_MACHINE);
    CBranch* outer = Branch(machine, BRANCH_POINT_2D);
    CBranch* inner = Branch(outer, BRANCH_POINT_1D);
    // Two points lie above this cell. The inner one must win, although the outer one is a
    // measuring point too.
    CDataCell* cell = AddCell(inner);
    EXPECT_EQ(cell->GetParentItem(), inner);
    EXPECT_EQ(cell->GetMachine(), machine);
    EXPECT_EQ(cell->GetMeasPoint(), inner);
    EXPECT_EQ(cell->GetDbRootItem(), root);

    CDataCell* loose = AddCell(root);
    EXPECT_EQ(loose->GetMachine(), nullptr);
    EXPECT_EQ(loose->GetMeasPoint(), nullptr);
    // With neither a database nor a parent, the walk upwards has nothing to start from and must
    // end in null.
    CDataCellWideband orphan(nullptr, nullptr);
    EXPECT_EQ(orphan.GetMachine(), nullptr);
    EXPECT_EQ(orphan.GetDbRootItem(), nullptr);
}

TEST_F(Position, SpeedRatioThroughTheGearStagesToTheTacho) {
    // machine (factor 5) > stage1 (2) > stage2 (3) > point, and stage1 > point;
    // the factors of the machine itself never count below it.
    struct Case {
        const char* name;
        int32_t tachoAtMachine;
        int32_t tachoAtStage2;
        double stage2Factor;
        // The ratio is the product of the factors from the machine down to the cell, divided by
        // the product from the machine down to the tacho. With the tacho on stage2 a cell under
        // stage1 gets 2 / (2 * 3) = 1/3.
        double ratioUnderStage1; // cell below a point below stage1
        double ratioUnderStage2; // cell below a point below stage2
        double ratioUnderMachine;
    };
    // For a tacho at stage2's input the divisor stops at stage1's factor 2, so the three ratios
    // are 2/2, 6/2 and 1/2. A factor of 0 on the tacho's path would make the divisor 0, and the
    // ratio falls back to 1 for all three cells.
    const Case cases[] = {
        {"tacho at the machine", 1, 0, 3, 2, 6, 1},
        {"tacho at the second stage", 0, 1, 3, 2.0 / 6, 1, 1.0 / 6},
        {"tacho at the second stage's input", 0, 2, 3, 1, 3, 0.5},
        {"no tacho", 0, 0, 3, 1, 1, 1},
        {"zero factor on the tacho's path", 0, 1, 0, 1, 1, 1},
    };
    for (const Case& c : cases) {
        CBranch* machine = Branch(root, BRANCH_MACHINE, 5, c.tachoAtMachine);
        CBranch* stage1 = Branch(machine, BRANCH_GENERAL, 2);
        CBranch* stage2 = Branch(stage1, BRANCH_GENERAL, c.stage2Factor, c.tachoAtStage2);
        CDataCell* underStage1 = AddCell(Branch(stage1, BRANCH_POINT_1D));
        CDataCell* underStage2 = AddCell(Branch(stage2, BRANCH_POINT_1D));
        CDataCell* underMachine = AddCell(machine);
        EXPECT_DOUBLE_EQ(underStage1->GetSpeedRatioToMachine(), c.ratioUnderStage1) << c.name;
        EXPECT_DOUBLE_EQ(underStage2->GetSpeedRatioToMachine(), c.ratioUnderStage2) << c.name;
        EXPECT_DOUBLE_EQ(underMachine->GetSpeedRatioToMachine(), c.ratioUnderMachine) << c.name;
        // The speed factor ignores the tacho: it is the plain product below the machine, so these
        // three expectations hold in each case. With stage2's factor 0 it really is 0, while the
        // ratio above falls back to 1.
        EXPECT_DOUBLE_EQ(underStage1->GetSpeedFactorToMachine(), 2) << c.name;
        EXPECT_DOUBLE_EQ(underStage2->GetSpeedFactorToMachine(), 2 * c.stage2Factor) << c.name;
        EXPECT_DOUBLE_EQ(underMachine->GetSpeedFactorToMachine(), 1) << c.name;
        // The conversion multiplies by the ratio: 30 becomes 60 with the tacho at the machine and
        // 10 with it on stage2.
        EXPECT_DOUBLE_EQ(underStage1->MachineSpeedToCellSpeed(30), 30 * c.ratioUnderStage1) << c.name;
        // Taken out of the root before it is deleted, so the root keeps no pointer to it and the
        // next case starts without this machine.
        root->RemoveChild(machine);
        delete machine;
    }
}

TEST_F(Position, TheTachoIsFoundBehindTheCellsAndPointsBeforeIt) {
    // machine > cells, a point with cells, then a gear stage (factor 4) > point with the tacho.
    CBranch* machine = Branch(root, BRANCH_MACHINE);
    // These cells and the point after them carry no tacho. They stand in the way on purpose: a
    // search that gave up at the first child without one would miss the tacho further on.
    CDataCell* underMachine = AddCell(machine);
    AddCell<CDataCellSpec>(machine);
    CBranch* plain = Branch(machine, BRANCH_POINT_1D);
    CDataCell* underPlain = AddCell(plain);
    AddCell<CDataCellSpec>(plain);
    CBranch* stage = Branch(machine, BRANCH_GENERAL, 4);
    CBranch* tacho = Branch(stage, BRANCH_POINT_1D, 1, 1);
    AddCell(tacho);
    EXPECT_EQ(machine->FindTachoBranch(), tacho);
    // The divisor is the stage's factor 4 times the tacho point's own 1, and neither cell has a
    // factor above it but 1, so the ratio is 1/4 and a speed of 20 becomes 5.
    EXPECT_DOUBLE_EQ(underMachine->GetSpeedRatioToMachine(), 0.25);
    EXPECT_DOUBLE_EQ(underPlain->MachineSpeedToCellSpeed(20), 5);
    // The setting is changed in the live tree, and the next calls must already see it. A tacho
    // branch remembered from the search above would break both expectations.
    tacho->GetParams()->TachoHere = 0;
    EXPECT_EQ(machine->FindTachoBranch(), nullptr);
    EXPECT_DOUBLE_EQ(underPlain->GetSpeedRatioToMachine(), 1);
}

TEST_F(Position, TachoAtTheMachinesInputMovesTheReferenceToItsParent) {
    // Without a parent branch there is no input side: ratio 1.
    CBranch top(&db, nullptr, BRANCH_MACHINE);
    // A factor other than 1 shows that it is left out here: were it counted, the ratio would be 4.
    top.SetSpeedFactor(4);
    top.GetParams()->TachoHere = 2;
    auto* direct = new CDataCellWideband(&db, &top);
    top.InsertChildSorted(direct);
    EXPECT_DOUBLE_EQ(direct->GetSpeedRatioToMachine(), 1);
    EXPECT_DOUBLE_EQ(direct->MachineSpeedToCellSpeed(12.5), 12.5);

    // Below a plant folder the reference is the folder's shaft: the machine's own factor counts.
    CBranch* machine = Branch(root, BRANCH_MACHINE, 4, 2);
    // The machine's 4 and the point's 0.5 both lie between the folder's shaft and the cell, so the
    // ratio is 4 * 0.5 = 2 and a speed of 10 becomes 20.
    CDataCell* cell = AddCell(Branch(machine, BRANCH_POINT_1D, 0.5));
    EXPECT_DOUBLE_EQ(cell->GetSpeedRatioToMachine(), 2);
    EXPECT_DOUBLE_EQ(cell->MachineSpeedToCellSpeed(10), 20);
}

TEST_F(Position, MachineSpeedToCellSpeedEdges) {
    CBranch* machine = Branch(root, BRANCH_MACHINE, 1, 1);
    CBranch* stage = Branch(machine, BRANCH_GENERAL, 3);
    CBranch* point = Branch(stage, BRANCH_POINT_1D);
    CDataCell* cell = AddCell(point);
    // Speeds of zero and below give exactly 0. They are not scaled, or -5 would come out as -15
    // with the stage's factor 3.
    EXPECT_EQ(cell->MachineSpeedToCellSpeed(-5), 0);
    EXPECT_EQ(cell->MachineSpeedToCellSpeed(0), 0);
    EXPECT_DOUBLE_EQ(cell->MachineSpeedToCellSpeed(10), 30);
    // The no-speed value asks the tree at the parent.
    EXPECT_EQ(cell->MachineSpeedToCellSpeed(DBL_MAX), DBL_MAX);
    // Once the point has a speed of its own, the no-speed argument returns it as it stands: 25,
    // not 75, because the ratio is not applied to a speed read at the parent.
    point->SetSpeedHz(25);
    EXPECT_DOUBLE_EQ(GetItemSpeedHz(point), 25);
    EXPECT_DOUBLE_EQ(cell->MachineSpeedToCellSpeed(DBL_MAX), 25);
    EXPECT_EQ(GetItemSpeedHz(nullptr), DBL_MAX);

    // No machine at all.
    CDataCell* loose = AddCell(Branch(root, BRANCH_POINT_1D, 7));
    // Factors count only below a machine. Without one the point's 7 is ignored and the speed
    // passes through unchanged.
    EXPECT_EQ(loose->GetSpeedRatioToMachine(), 1);
    EXPECT_EQ(loose->GetSpeedFactorToMachine(), 1);
    EXPECT_DOUBLE_EQ(loose->MachineSpeedToCellSpeed(17.5), 17.5);

    // Both factors 0: 0/0 is no ratio either.
    CBranch* zeroMachine = Branch(root, BRANCH_MACHINE);
    CBranch* zero = Branch(zeroMachine, BRANCH_GENERAL, 0, 1);
    // The cell hangs directly under the branch that has both the factor 0 and the tacho, so
    // dividend and divisor are both 0. The result must be 1, not NaN, which would spread into each
    // converted speed.
    CDataCell* underZero = AddCell(zero);
    EXPECT_EQ(underZero->GetSpeedRatioToMachine(), 1);
    EXPECT_DOUBLE_EQ(underZero->MachineSpeedToCellSpeed(40), 40);
}

TEST_F(Position, PointSensorAsksOnlyTheNearestPoint) {
    // Each GUID gets its own token, so a wrong unit shows up as a different address.
    db.units = {{QStringLiteral("U-1"), 0}, {QStringLiteral("U-2"), 1}};
    CBranch* machine = Branch(root, BRANCH_MACHINE);
    CBranch* outer = Branch(machine, BRANCH_POINT_1D);
    outer->SetOnlineInstrumentGuid(QStringLiteral("U-1"));
    CBranch* inner = Branch(outer, BRANCH_POINT_1D);
    CDataCell* atOuter = AddCell(outer);
    CDataCell* atInner = AddCell(inner);
    CDataCell* atMachine = AddCell(machine);

    EXPECT_EQ(atOuter->GetPointSensor(), db.Token(0));
    // One request only, with the outer point's own GUID.
    EXPECT_EQ(db.asked, QStringList{QStringLiteral("U-1")});
    EXPECT_EQ(atInner->GetPointSensor(), nullptr); // empty text, the higher unit not taken
    // A GUID the database does not know gives null as well. The search does not go on to the outer
    // point's U-1.
    inner->SetOnlineInstrumentGuid(QStringLiteral("U-9"));
    EXPECT_EQ(atInner->GetPointSensor(), nullptr);
    inner->SetOnlineInstrumentGuid(QStringLiteral("U-2"));
    EXPECT_EQ(atInner->GetPointSensor(), db.Token(1));
    EXPECT_EQ(atMachine->GetPointSensor(), nullptr);
    // The point above has a GUID that is known, but the cell has no database to look it up in.
    CDataCellWideband noDb(nullptr, outer);
    EXPECT_EQ(noDb.GetPointSensor(), nullptr);
}

TEST_F(Position, MachineRunCellIsTheFirstWithAThresholdInCollectOrder) {
    CBranch* machine = Branch(root, BRANCH_MACHINE);
    CBranch* p1 = Branch(machine, BRANCH_POINT_1D);
    CBranch* p2 = Branch(machine, BRANCH_POINT_1D);
    CDataCell* none = AddCell(p1);
    CDataCell* valued = AddCell<CDataCellSpeed>(p1);
    CDataCell* regulated = AddCell(p2);
    CDataCell* asking = AddCell<CDataCellSpec>(p2);
    CDataCell* outside = AddCell(root);

    // No cell of the machine has a threshold yet.
    EXPECT_EQ(asking->FindMachineRunCell(), nullptr);
    // A regulator threshold takes two settings: a value in the regulator's "min" list and
    // MachRunThld set to 1.
    std::vector<double> min{4.5};
    SetDoubleList(regulated->GetParams()->Regulator->min, min);
    regulated->GetParams()->MachRunThld = 1;
    EXPECT_EQ(asking->FindMachineRunCell(), regulated);
    // This cell keeps its threshold as a plain value. It hangs under p1, which is collected before
    // p2, so it now comes ahead of the regulated cell.
    ASSERT_TRUE(valued->SetMachineRunThreshold(true, 2.0));
    EXPECT_EQ(asking->FindMachineRunCell(), valued);
    // The search covers the whole machine, so a cell without a threshold gets the same answer from
    // another point. The cell outside has no machine to search.
    EXPECT_EQ(none->FindMachineRunCell(), valued);
    EXPECT_EQ(outside->FindMachineRunCell(), nullptr);

    // Switched off: no threshold in either form.
    ASSERT_TRUE(valued->SetMachineRunThreshold(false, 3.0));
    EXPECT_EQ(valued->GetParams()->MachRunThld, 0);
    // Minus infinity marks the missing value. The 3.0 passed along with "false" is not kept.
    EXPECT_EQ(valued->GetParams()->ValMachRunThld, -HUGE_VAL);
    // Starts as true, so the check below proves that the call wrote to it.
    bool valid = true;
    double value = 0;
    // The cell's method succeeds and reports the missing threshold through "valid", whereas the
    // method of the parameters reports it by returning false.
    ASSERT_TRUE(valued->GetMachineRunThreshold(valid, value));
    EXPECT_FALSE(valid);
    EXPECT_FALSE(valued->GetParams()->GetMachineRunThreshold(value));
    EXPECT_EQ(asking->FindMachineRunCell(), regulated);

    // The regulator's threshold needs a value in "min".
    std::vector<double> empty;
    SetDoubleList(regulated->GetParams()->Regulator->min, empty);
    EXPECT_FALSE(regulated->GetParams()->GetMachineRunThreshold(value));
    EXPECT_EQ(asking->FindMachineRunCell(), nullptr);
}

TEST_F(Position, CollectDelvanCellsAppendsInCollectOrder) {
    CBranch* machine = Branch(root, BRANCH_MACHINE);
    CBranch* p1 = Branch(machine, BRANCH_POINT_1D);
    CBranch* p2 = Branch(machine, BRANCH_POINT_1D);
    CDataCell* first = AddCell<CDataCellDelvan>(p1);
    AddCell(p1);
    AddCell<CDataCellSpec>(p2);
    CDataCell* second = AddCell<CDataCellDelvan>(p2);
    CDataCell* outside = AddCell<CDataCellDelvan>(root);

    // The list starts with a cell from outside the machine. It must stay in front, which shows
    // that the function appends and does not clear.
    std::vector<CDataCell*> list{outside};
    ASSERT_TRUE(CollectDelvanCells(machine, &list));
    EXPECT_EQ(list, (std::vector<CDataCell*>{outside, first, second}));
    std::vector<CDataCell*> one;
    // A start item that is itself a cell of this kind is collected too.
    ASSERT_TRUE(CollectDelvanCells(second, &one));
    EXPECT_EQ(one, std::vector<CDataCell*>{second});
    // A null start item or list is refused, and the size check below shows that the earlier result
    // is untouched.
    EXPECT_FALSE(CollectDelvanCells(nullptr, &one));
    EXPECT_FALSE(CollectDelvanCells(machine, nullptr));
    EXPECT_EQ(one.size(), 1u);
}

TEST_F(Position, OrbitSensorAnglesFromThePointAndItsAncestors) {
    CBranch* machine = Branch(root, BRANCH_MACHINE);
    CBranch* point = Branch(machine, BRANCH_POINT_2D);
    // Sensors set only where the case puts them: input 1 on the point, input 2 on the machine.
    auto setSensors = [](CBranch* branch, uint32_t position, double angle) {
        ChannelSensorRec block[kChannelSensorCount];
        ResetChannelSensors6(block);
        // Position 0 leaves the whole block reset, which removes the sensors an earlier case put
        // on the branch. Other positions count from 1, the block from 0.
        if (position != 0) {
            block[position - 1].SensorId = 5;
            block[position - 1].Angle = angle;
        }
        // ASSERT leaves only the lambda, not the test, but the failure is still recorded.
        ASSERT_TRUE(branch->SetChannelSensors(block, true));
    };
    auto* orbit = AddCell<CDataCellOrbit>(point);
    // The first argument is the input, the second the channel counted from 0: channel 0 uses input
    // 1 and channel 1 uses input 2.
    orbit->SetInput(1, 0);
    orbit->SetInput(2, 1);
    ASSERT_EQ(orbit->GetInput(1), 2);

    struct Case {
        const char* name;
        double pointAngle;   // input 1 on the point
        double machineAngle; // input 2 on the machine; 0 puts no sensor there
        bool ok;
        float a1;
        float a2;
    };
    // The angles are valid only if both sensors are found, both are set and they differ. Otherwise
    // the call returns false and gives 0 and 90. DBL_MAX means unset, but -DBL_MAX counts as an
    // angle and is limited to -FLT_MAX when it becomes a float.
    const Case cases[] = {
        {"both set", 45, 135, true, 45, 135},
        {"equal", 45, 45, false, 0, 90},
        {"one unset", DBL_MAX, 135, false, 0, 90},
        {"one missing", 45, 0, false, 0, 90},
        {"the lowest double", -DBL_MAX, 30, true, -FLT_MAX, 30},
    };
    for (const Case& c : cases) {
        // Both branches are written in each pass, so nothing is left over from the case before.
        // Input 2 is found only by going up from the point to the machine.
        setSensors(point, 1, c.pointAngle);
        setSensors(machine, c.machineAngle == 0 ? 0 : 2, c.machineAngle);
        // -1 is no expected result, so the checks also prove that both outputs are written when
        // the call fails.
        float a1 = -1;
        float a2 = -1;
        EXPECT_EQ(orbit->GetSensorAngles(a1, a2), c.ok) << c.name;
        EXPECT_EQ(a1, c.a1) << c.name;
        EXPECT_EQ(a2, c.a2) << c.name;
        EXPECT_EQ(orbit->GetProbeAngles(a1, a2), c.ok) << c.name;
    }

    CDataCellOrbit loose(nullptr, machine);
    float a1 = -1;
    float a2 = -1;
    EXPECT_FALSE(loose.GetSensorAngles(a1, a2)); // no measuring point
    EXPECT_EQ(a1, 0);
    EXPECT_EQ(a2, 90);
}

} // namespace
