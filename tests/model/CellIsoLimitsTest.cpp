// Machine-group limits of cells below a machine, the default alarm states, the machine-group
// pack of overall velocity cells, the pack builder and the value conversion they use.
#include "model/cells/CellIsoLimits.h"
#include "model/cells/DataCellTypes.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// For a sine the peak is √2 times the r.m.s. value and peak to peak is twice the peak, so 1 r.m.s.
// is about 1.414 peak or 2.828 peak to peak.
const double kSqrt2 = std::sqrt(2.0);

// A real file whose severity table a test fills before the first look-up; a tree of
// plant → machine → point with a wideband cell below the point.
class IsoTree : public ::testing::Test {
protected:
    void SetUp() override {
        // Must be set before the schema is created, so that a pause asked for on the way costs no
        // time. The function is global, which is why TearDown sets it back to null; googletest
        // calls TearDown even when an ASSERT in here fails, and then skips the test body.
        SetSchemaPauseFunction([](int) {});
        ASSERT_TRUE(m_Db.Create(m_Dir.file(QStringLiteral("plant.vxb"))));
        ASSERT_TRUE(m_Db.CreateOrUpgradeSchema(nullptr, 0, 100));
        m_Machine = new CBranch(nullptr, m_Root.get(), BRANCH_MACHINE);
        m_Root->InsertChildSorted(m_Machine);
        m_Point = new CBranch(nullptr, m_Machine, BRANCH_POINT_1D);
        m_Machine->InsertChildSorted(m_Point);
        // The cell gets the point as its parent, which is enough to find the machine above it, but
        // it is not inserted as a child; the fixture alone owns it.
        m_Cell = std::make_unique<CDataCellWideband>(&m_Db, m_Point);
    }
    void TearDown() override { SetSchemaPauseFunction(nullptr); }

    // Levels of severity 0 to count - 1, stored with ids out of their severity order.
    void StoreLevels(int count) {
        // Severity i gets ids[i], so severities 0 to 4 have the ids 5, 3, 1, 4 and 2. Results
        // ordered by severity therefore start 5, 3, 1, 4, while an order by id would give 1, 2, 3,
        // 4 and fail. The array limits count to five.
        const int ids[] = {5, 3, 1, 4, 2};
        for (int i = 0; i < count; ++i)
            ASSERT_EQ(m_Db.Execute(QStringLiteral("INSERT INTO Tbl_Severity(ID, Name, Color, Severity) "
                                                  "VALUES(%1, 'L%2', 0, %2);")
                                       .arg(ids[i])
                                       .arg(i)),
                      1);
    }
    // Group and foundation are written to the machine, not to the cell or its point, so each
    // look-up has to climb the tree to find them.
    void SetIso(int32_t group, int32_t foundation) {
        m_Machine->GetParams()->IsoGroup = group;
        m_Machine->GetParams()->IsoFoundation = foundation;
    }

    // The order of the members matters because they are destroyed from the bottom up: the cell
    // goes before the tree and the database it points to, the database before the sink it was
    // given, and the folder with the file last.
    testsupport::TempFolder m_Dir;
    celltest::SinkLines m_Sink;
    DB_SQLite m_Db{QStringLiteral("Test"), &m_Sink};
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    std::unique_ptr<CDataCellWideband> m_Cell;
};

void ExpectNear(const std::vector<double>& got, const std::vector<double>& want) {
    // Must stop here on a difference, as the loop indexes got by the size of want. The tolerance
    // below is an absolute part plus a relative one: about 1e-9 for 0.0014 and 1.41e-7 for 140, so
    // small limits in m/s and large ones in µm are both checked sensibly.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i)
        EXPECT_NEAR(got[i], want[i], 1e-9 + std::fabs(want[i]) * 1e-9) << i;
}

} // namespace

TEST_F(IsoTree, MachineGroupLimitsFollowTheUnitGroupAndFoundation) {
    StoreLevels(5);
    struct Case {
        const char* what;
        k220::PhysicalUnit unit;
        int32_t group;
        int32_t foundation;
        bool ok;
        std::vector<double> limits;
    };
    // The stored group is the machine group plus 2, so 3 stands for group 1 and 6 for group 4;
    // foundation 3 is rigid and 4 flexible. The limits in m/s are those in mm/s divided by 1000,
    // but the ones in in/s are rounded values of their own: 1.4 mm/s would be 0.055 in/s, and 0.06
    // is expected. Mil gives no limits although it is a displacement unit.
    const Case cases[] = {
        {"mm/s", k220::UnitMmPerS, 4, 3, true, {1.4, 2.8, 4.5}},
        {"in/s", k220::UnitIps, 4, 3, true, {0.06, 0.11, 0.18}},
        {"m/s", k220::UnitMPerS, 4, 3, true, {0.0014, 0.0028, 0.0045}},
        {"pump group 4 as group 2", k220::UnitMmPerS, 6, 4, true, {2.3, 4.5, 7.1}},
        {"mm group 1 rigid", k220::UnitMillimetre, 3, 3, true, {0.029, 0.057, 0.090}},
        {"um group 3 flexible", k220::UnitMicrometre, 5, 4, true, {45, 90, 140}},
        {"mil", k220::UnitMil, 3, 3, false, {}},
        {"acceleration", k220::UnitG, 4, 3, false, {}},
        {"IsoGroup not set", k220::UnitMmPerS, 2, 3, false, {}},
        {"IsoGroup 1", k220::UnitMmPerS, 1, 3, false, {}},
        {"IsoFoundation 2", k220::UnitMmPerS, 4, 2, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Cell->SetUnit(c.unit);
        SetIso(c.group, c.foundation);
        LimitThresholdSet set;
        ASSERT_EQ(m_Cell->GetMachineGroupLimits(set), c.ok);
        if (!c.ok)
            continue;
        ExpectNear(set.thresholds, c.limits);
        // Three thresholds separate four levels, so there is one id more than there are limits.
        // The fifth stored level, id 2, is not used.
        EXPECT_EQ(set.levelIds, std::vector<int32_t>({5, 3, 1, 4}));
    }
}

TEST_F(IsoTree, MachineGroupLimitsNeedAMachineAndFourLevels) {
    // Group, foundation and unit are all valid here; only the fourth level is lacking, and that
    // alone must make the call fail.
    StoreLevels(3);
    SetIso(4, 3);
    LimitThresholdSet set;
    EXPECT_FALSE(m_Cell->GetMachineGroupLimits(set));

    CDataCellWideband loose(&m_Db, m_Root.get()); // under no machine
    LimitThresholdSet none;
    EXPECT_FALSE(loose.GetMachineGroupLimits(none));
    EXPECT_TRUE(none.thresholds.empty());
    CDataCellWideband noDb(nullptr, m_Point);
    EXPECT_FALSE(noDb.GetMachineGroupLimits(none));
}

TEST_F(IsoTree, TheViewVariantConvertsIntoTheDisplayDetection) {
    StoreLevels(5);
    SetIso(4, 3);
    m_Cell->SetViewUnit(k220::UnitMmPerS);
    m_Cell->GetGraphView()->ViewDetectTp = 3;
    LimitThresholdSet set;
    ASSERT_TRUE(m_Cell->GetMachineGroupLimitsForView(set));
    // The limits are r.m.s. values and detection 3 is peak to peak, so 1.4 mm/s becomes 1.4 × 2 ×
    // √2, about 3.96. The level ids are not affected by the conversion.
    ExpectNear(set.thresholds, {1.4 * 2 * kSqrt2, 2.8 * 2 * kSqrt2, 4.5 * 2 * kSqrt2});
    EXPECT_EQ(set.levelIds, std::vector<int32_t>({5, 3, 1, 4}));

    // 0 is shown as r.m.s.; the display unit counts, not the measured one.
    m_Cell->GetGraphView()->ViewDetectTp = 0;
    m_Cell->SetViewUnit(k220::UnitMPerS);
    LimitThresholdSet rms;
    ASSERT_TRUE(m_Cell->GetMachineGroupLimitsForView(rms));
    ExpectNear(rms.thresholds, {0.0014, 0.0028, 0.0045});
}

TEST_F(IsoTree, DefaultAlarmStatesTakeTheLeastTheMiddleAndTheMostSevere) {
    // Of the severities 0 to 3 the states take 0, 1 and 3; with four levels the middle one is 1
    // and not 2. The most severe has id 4, the fourth entry of the id list.
    StoreLevels(4);
    std::vector<SeverityRec> states;
    ASSERT_TRUE(m_Cell->GetDefaultAlarmStates(states));
    ASSERT_EQ(states.size(), 3u);
    EXPECT_EQ(states[0].Severity, 0);
    EXPECT_EQ(states[1].Severity, 1);
    EXPECT_EQ(states[2].Severity, 3);
    EXPECT_EQ(states[2].Id, 4);
    EXPECT_EQ(states[1].Name, QStringLiteral("L1"));

    EXPECT_FALSE(CDataCell::GetDefaultAlarmStatesOfDb(nullptr, states));
    CDataCellWideband noDb(nullptr, nullptr);
    EXPECT_FALSE(noDb.GetDefaultAlarmStates(states));
    // Still the three states from the successful call: a call that fails leaves the vector as it
    // was, so callers must look at the result and not at the size.
    EXPECT_EQ(states.size(), 3u);
}

TEST_F(IsoTree, TwoLevelsGiveNoDefaultStates) {
    // Three different states are needed, and two levels cannot supply them.
    StoreLevels(2);
    std::vector<SeverityRec> states;
    EXPECT_FALSE(CDataCell::GetDefaultAlarmStatesOfDb(&m_Db, states));
    EXPECT_TRUE(states.empty());
}

TEST_F(IsoTree, AnOverallVelocityCellGetsTheMachineGroupPackAsItsOnlyPack) {
    StoreLevels(5);
    LimPackVect old;
    // Two packs of other types are put in first, so the single pack found afterwards shows that
    // applying the limits replaces the whole list and does not add to it.
    old.limVect.Add(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1.0}, {1, 2}).release());
    old.limVect.Add(celltest::MakeLimitsPack(LIMIT_PACK_LEVEL_FACTOR, {}, {1}).release());
    m_Cell->SetLimitPacks(old);

    ASSERT_TRUE(m_Cell->ApplyIso20816Limits());
    std::vector<LimitsPackPtr> packs;
    m_Cell->GetLimitPacks(packs, true);
    ASSERT_EQ(packs.size(), 1u);
    const LimitsPack& pack = *packs[0];
    EXPECT_EQ(pack.type, LIMIT_PACK_MACHINE_GROUP);
    EXPECT_EQ(pack.ignore, 0);
    EXPECT_EQ(pack.name, QStringLiteral("Default"));
    EXPECT_FALSE(pack.guid.isEmpty());
    EXPECT_TRUE(pack.bandGuid.isEmpty());
    EXPECT_TRUE(pack.stateGuid.isEmpty());
    EXPECT_TRUE(k220::UnitsEqual(pack.unit, m_Cell->GetUnit()));
    EXPECT_EQ(pack.detectTp, 1);
    // The pack holds no numbers of its own, only the id of the least severe level. That fits the
    // rule of one id more than limits: none and one.
    EXPECT_TRUE(GetPackLimits(pack).empty());
    EXPECT_EQ(GetPackAlarmIds(pack), std::vector<int32_t>({5}));
}

TEST_F(IsoTree, CellsOutsideTheRuleKeepTheirPacks) {
    StoreLevels(5);
    struct Case {
        const char* what;
        void (*change)(CDataCellWideband&);
    };
    // Each entry changes one property of a cell that otherwise qualifies with its defaults, so the
    // refusal can only come from that property.
    const Case cases[] = {
        {"measured from 2 Hz", [](CDataCellWideband& c) { c.SetFreqMin(2); }},
        {"measured up to 2000 Hz", [](CDataCellWideband& c) { c.SetFreqMax(2000); }},
        {"measured as peak", [](CDataCellWideband& c) { c.SetDetectType(2); }},
        {"acceleration", [](CDataCellWideband& c) { c.SetUnit(k220::UnitG); }},
        {"undefined unit", [](CDataCellWideband& c) { c.SetUnit(kUndefinedUnit); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new cell for each case keeps the changes from adding up.
        CDataCellWideband cell(&m_Db, m_Point);
        c.change(cell);
        EXPECT_FALSE(cell.CreateIsoLimitPack());
        EXPECT_FALSE(cell.HasLimitPackOfType(LIMIT_PACK_MACHINE_GROUP));
    }
    CDataCellSpec spectrum(&m_Db, m_Point);
    EXPECT_FALSE(spectrum.CreateIsoLimitPack());
    CDataCellWideband noDb(nullptr, m_Point);
    EXPECT_FALSE(noDb.CreateIsoLimitPack());
}

TEST_F(IsoTree, WithoutLevelsNoMachineGroupPackIsMade) {
    // Machine, unit and frequency range are the same as for a cell that qualifies, but no severity
    // level was stored, so there is no id the pack could refer to.
    EXPECT_FALSE(m_Cell->CreateIsoLimitPack());
    std::vector<LimitsPackPtr> packs;
    m_Cell->GetLimitPacks(packs, true);
    EXPECT_TRUE(packs.empty());
}

TEST(CellIsoLimits, BuildLimitsPackNeedsOneIdMoreThanLevels) {
    std::unique_ptr<LimitsPack> pack;
    // Two limits divide the values into three ranges, so two ids are one too few: the result is 0
    // and the pointer stays empty. With the ids 7, 8 and 9 the same limits are accepted below.
    EXPECT_EQ(BuildLimitsPack(pack, QStringLiteral("n"), {}, {}, k220::UnitMmPerS, 1, {1.0, 2.0}, {1, 2}, 0),
              0);
    EXPECT_FALSE(pack);
    ASSERT_EQ(BuildLimitsPack(pack, QStringLiteral("n"), QStringLiteral("{band}"), QStringLiteral("{state}"),
                              k220::UnitIps, 3, {1.0, 2.0}, {7, 8, 9}, 1),
              1);
    ASSERT_TRUE(pack);
    EXPECT_EQ(GetPackLimits(*pack), std::vector<double>({1.0, 2.0}));
    EXPECT_EQ(GetPackAlarmIds(*pack), std::vector<int32_t>({7, 8, 9}));
    EXPECT_EQ(pack->name, QStringLiteral("n"));
    EXPECT_EQ(pack->bandGuid, QStringLiteral("{band}"));
    EXPECT_EQ(pack->stateGuid, QStringLiteral("{state}"));
    EXPECT_TRUE(k220::UnitsEqual(pack->unit, k220::UnitIps));
    EXPECT_EQ(pack->detectTp, 3);
    EXPECT_EQ(pack->ignore, 1);
    EXPECT_EQ(pack->type, 0);
    // 36 characters are 32 hexadecimal digits and four hyphens, so the pack's own guid is stored
    // without braces, while the band and state texts are kept exactly as passed in.
    EXPECT_EQ(pack->guid.size(), 36);

    // An out pointer that holds a pack is never overwritten.
    LimitsPack* held = pack.get();
    // No limits and one id are valid input, as the call with the empty pointer further down shows.
    // The 0 here is therefore due to the pack already held, and the caller has to reset the
    // pointer before building anew.
    EXPECT_EQ(BuildLimitsPack(pack, {}, {}, {}, k220::UnitIps, 1, {}, {1}, 0), 0);
    EXPECT_EQ(pack.get(), held);

    std::unique_ptr<LimitsPack> other;
    ASSERT_EQ(BuildLimitsPack(other, {}, {}, {}, k220::UnitIps, 1, {}, {1}, 0), 1);
    EXPECT_NE(other->guid, pack->guid);
}

TEST(CellIsoLimits, ValuesConvertTheUnitFirstThenTheDetection) {
    struct Case {
        const char* what;
        double in;
        k220::PhysicalUnit from;
        k220::PhysicalUnit to;
        int32_t fromDet;
        int32_t toDet;
        bool ok;
        double out;
    };
    // Detections are 1 for r.m.s., 2 for peak and 3 for peak to peak. 1000 mm/s first becomes 1
    // m/s and then 2.828 peak to peak. A false result does not mean an untouched value: from 0 to
    // 2 the unit step has already turned 3.0 into 0.003. Units that do not convert leave the
    // number alone and still give true.
    const Case cases[] = {
        {"mm/s to m/s", 2.0, k220::UnitMmPerS, k220::UnitMPerS, 1, 1, true, 0.002},
        {"no detection asked", 2.0, k220::UnitMmPerS, k220::UnitMPerS, 0, 0, true, 0.002},
        {"rms to peak", 1.0, k220::UnitMmPerS, k220::UnitMmPerS, 1, 2, true, kSqrt2},
        {"rms to pp", 1.0, k220::UnitMmPerS, k220::UnitMmPerS, 1, 3, true, 2 * kSqrt2},
        {"peak to rms", 1.0, k220::UnitMmPerS, k220::UnitMmPerS, 2, 1, true, 1 / kSqrt2},
        {"peak to pp", 1.0, k220::UnitMmPerS, k220::UnitMmPerS, 2, 3, true, 2.0},
        {"pp to rms", 1.0, k220::UnitMmPerS, k220::UnitMmPerS, 3, 1, true, 1 / (2 * kSqrt2)},
        {"pp to peak", 1.0, k220::UnitMmPerS, k220::UnitMmPerS, 3, 2, true, 0.5},
        {"unit then rms to pp", 1000.0, k220::UnitMmPerS, k220::UnitMPerS, 1, 3, true, 2 * kSqrt2},
        {"detection 0 to 2: unit converted, false", 3.0, k220::UnitMmPerS, k220::UnitMPerS, 0, 2, false,
         0.003},
        {"detection 4", 3.0, k220::UnitMmPerS, k220::UnitMmPerS, 1, 4, false, 3.0},
        {"units that do not convert", 3.0, k220::UnitMmPerS, k220::UnitCelsius, 1, 1, true, 3.0},
        {"celsius to fahrenheit", 100.0, k220::UnitCelsius, k220::UnitFahrenheit, 1, 1, true, 212.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The function changes its argument in place, so it works on a copy of the constant case.
        double value = c.in;
        EXPECT_EQ(ConvertValueWithDetection(value, c.from, c.to, c.fromDet, c.toDet), c.ok);
        EXPECT_NEAR(value, c.out, 1e-12);
    }
}
