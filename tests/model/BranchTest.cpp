// Branches in memory: a new branch's defaults, the parameter accessors, groups, bands by
// guid, the tacho search and the speeds of points, gearboxes and bearings.
#include "model/tree/Branch.h"

#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <memory>

namespace {

// The constructor records the parent but does not link the child, so the explicit insert is needed
// for searches that walk down the tree. Name and id are set first, so that the sorted insert sees
// their final values. The returned pointer is only for use while the root lives; the tests never
// delete it. Without an id the branch gets -1, the same as a new one.
CBranch* BranchAdd(CBranch* parent, int32_t type, const char* name, int32_t id = -1) {
    auto* b = new CBranch(nullptr, parent, type);
    b->SetName(QString::fromUtf8(name));
    b->SetId(id);
    parent->InsertChildSorted(b);
    return b;
}

// The caller owns the root. It has no parent, so lookups that pass a question upwards end here.
// Its name does not appear in the source texts of speeds, which start at the machine, as in
// "Pump\P1".
std::unique_ptr<CBranch> Root() {
    auto root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    root->SetName(QStringLiteral("Plant"));
    return root;
}

// The ratio of a stage is input teeth over output teeth, so 20 and 80 give 0.25. A stage with no
// teeth at all can carry a user ratio instead.
XmlGearboxStage* Stage(int32_t in, int32_t out, double userRatio = 0.0) {
    auto* s = new XmlGearboxStage;
    s->T_In = in;
    s->T_Out = out;
    s->UserRatio = userRatio;
    return s;
}

// The default sensor of the settings, read from a cfg.ini of the test's own.
class NewBranch : public ::testing::Test {
protected:
    // The settings object is shared by the whole process, so its sensor fields are kept before the
    // test changes them. The folder must exist before Save can write, and an old cfg.ini is
    // removed so that nothing from an earlier run is read back.
    void SetUp() override {
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        m_saved = {g_UserGlobalSettings.SensorUnit, g_UserGlobalSettings.SensorSensitivity,
                   g_UserGlobalSettings.SensorOffset, g_UserGlobalSettings.SensorPowering};
    }
    // Runs even when an ASSERT has ended the test early, so later tests find the shared settings
    // as they were and no file is left behind.
    void TearDown() override {
        g_UserGlobalSettings.SensorUnit = m_saved.unit;
        g_UserGlobalSettings.SensorSensitivity = m_saved.k;
        g_UserGlobalSettings.SensorOffset = m_saved.q;
        g_UserGlobalSettings.SensorPowering = m_saved.powering;
        QFile::remove(GetCfgIniPath());
    }
    // SetUp fills this by position, so the order unit, k, q, powering must match the list there; k
    // and q are both doubles, and a swap would compile.
    struct {
        k220::PhysicalUnit unit;
        double k;
        double q;
        int32_t powering;
    } m_saved;
};

TEST_F(NewBranch, TakesItsSensorsFromTheSettingsAndTheDefaults) {
    g_UserGlobalSettings.SensorUnit = k220::UnitMPerS2;
    g_UserGlobalSettings.SensorSensitivity = 10.2;
    g_UserGlobalSettings.SensorOffset = 12.5;
    g_UserGlobalSettings.SensorPowering = 0;
    ASSERT_TRUE(g_UserGlobalSettings.Save());
    // Memory gets other values between Save and Load. The later checks for 10.2, 12.5 and powering
    // 0 can then only pass if Load really read them from the file.
    g_UserGlobalSettings.SensorUnit = k220::UnitG;
    g_UserGlobalSettings.SensorSensitivity = 1;
    g_UserGlobalSettings.SensorOffset = 1;
    g_UserGlobalSettings.SensorPowering = 1;
    ASSERT_TRUE(g_UserGlobalSettings.Load());

    auto root = Root();
    // Lower bound for the modification time. The checks allow one second on either side, so a
    // stored timestamp coarser than a millisecond still passes.
    const double before = GetLocalTimeMs();
    // On the stack and never inserted, so the root does not take it over. It is declared after the
    // root and therefore destroyed before the parent it points to.
    CBranch point(nullptr, root.get(), BRANCH_POINT_3D);
    EXPECT_EQ(point.GetId(), -1);
    EXPECT_EQ(point.GetParent(), root.get());
    EXPECT_EQ(root->GetChildCount(), 0u); // not yet linked
    EXPECT_EQ(point.GetType(), BRANCH_POINT_3D);
    EXPECT_EQ(point.GetSpeedHz(), DBL_MAX);
    EXPECT_EQ(point.GetSpeedFactor(), 1.0);
    EXPECT_EQ(point.GetTachoFactor(), 1.0);
    EXPECT_TRUE(point.IsRunning());
    EXPECT_EQ(point.GetSortId(), 1000);
    EXPECT_EQ(point.GetIgnoredInheritedBands(), QString());
    EXPECT_GE(SqlTimestampToMs(point.GetModified()), before - 1000);
    EXPECT_LE(SqlTimestampToMs(point.GetModified()), GetLocalTimeMs() + 1000);
    // The copy comes as a raw pointer that the caller has to free.
    std::unique_ptr<BandsXml> bands(point.GetBandsCopy());
    EXPECT_EQ(bands->BandVect.GetCount(), 0);
    EXPECT_EQ(point.GetGroupsCopy()->GroupVect.GetCount(), 0);
    // Comparing the text form checks every parameter that is written out in one go, instead of
    // field by field.
    EXPECT_EQ(point.GetParams()->ToText(), XmlTreeParams().ToText());

    // Loaded without a database: the defaults stand for the stored sensors.
    ChannelSensorRec block[kChannelSensorCount];
    ASSERT_TRUE(point.GetChannelSensors(block, false));
    struct Expected {
        int32_t channel;
        int32_t input;
        const char* axisKey;
        uint32_t axis;
        k220::PhysicalUnit unit;
    };
    // One row for each entry of the block, in block order; the loop below runs to
    // kChannelSensorCount, so the table needs as many rows. The key of the axis depends on the
    // channel: wlaxis for 0, wlax2 for 1, wlax3 for 2. Rows with input 0 are in micrometres
    // although the settings say m/s², while sensitivity, offset and powering come from the
    // settings in all rows.
    const Expected expected[] = {
        {0, 1, "wlaxis", 2, k220::UnitMPerS2},    {0, 0, "wlaxis", 0, k220::UnitMicrometre},
        {1, 0, "wlax2", 1, k220::UnitMicrometre}, {0, 1, "wlaxis", 0, k220::UnitMPerS2},
        {1, 1, "wlax2", 1, k220::UnitMPerS2},     {2, 1, "wlax3", 2, k220::UnitMPerS2}};
    for (int i = 0; i < kChannelSensorCount; ++i) {
        const ChannelSensorRec& r = block[i];
        const Expected& e = expected[i];
        EXPECT_EQ(r.Channel, e.channel) << i;
        EXPECT_EQ(r.Sensor.Input, e.input) << i;
        EXPECT_EQ(r.Sensor.JParams[e.axisKey].asUInt(), e.axis) << i;
        EXPECT_TRUE(k220::UnitsEqual(r.Sensor.Unit, e.unit)) << i;
        EXPECT_EQ(r.Sensor.K, 10.2) << i;
        EXPECT_EQ(r.Sensor.Q, 12.5) << i;
        EXPECT_EQ(r.Sensor.Powering, 0) << i;
        EXPECT_EQ(r.Sensor.Type, 0) << i;
        EXPECT_EQ(r.Angle, DBL_MAX) << i;
        EXPECT_EQ(r.SensorId, 0) << i;
        EXPECT_EQ(r.TreePos, 1) << i; // copies of position 1: only the place counts
    }
    EXPECT_EQ(block[2].Sensor.JParams["wlaxis"].asUInt(), 2u); // kept from position 1

    // Without a parent the sort id starts at 0; the point above, which had one, started at 1000.
    CBranch top(nullptr, nullptr, BRANCH_GENERAL);
    EXPECT_EQ(top.GetSortId(), 0);
}

TEST(Branch, AccessorEdgeCases) {
    auto root = Root();
    CBranch* machine = BranchAdd(root.get(), BRANCH_MACHINE, "Pump");
    CBranch* point = BranchAdd(machine, BRANCH_POINT_2D, "P1");
    XmlTreeParams& mp = *machine->GetParams();
    XmlTreeParams& pp = *point->GetParams();
    struct LocationCase {
        const char* what;
        int32_t stages;
        int32_t location;
        int32_t stage;
        double factor;
        int32_t expected;
    };
    // Each row asks for a location and names the one that must come back once gearbox and speed
    // factor are considered. Location 0 is undecided and becomes 1 with factor 1, but 3 with
    // factor 2. Locations 4 and 5 need a gearbox stage that exists: stages count from 0, so stage
    // 1 of 2 is accepted while stage 2 of 2 falls back to 3.
    const LocationCase locations[] = {
        {"0 on a point with factor 1", 0, 0, 0, 1.0, 1},
        {"0 on a point with factor 2", 0, 0, 0, 2.0, 3},
        {"2 without gearbox", 0, 2, 0, 1.0, 2},
        {"4 without gearbox", 0, 4, 0, 1.0, 3},
        {"1 with gearbox", 2, 1, 0, 1.0, 3},
        {"4 on stage 1 of 2", 2, 4, 1, 1.0, 4},
        {"5 on stage 2 of 2", 2, 5, 2, 1.0, 3},
    };
    // The stages are rebuilt for each row, so no case inherits a gearbox from the one before.
    // Their teeth do not matter here, only their number. GetLocation has to be called before
    // pp.Location is read, because it is the getter that puts the corrected value into the
    // parameters.
    for (const LocationCase& c : locations) {
        mp.Gearbox->Stages.RemoveAll();
        for (int i = 0; i < c.stages; ++i)
            mp.Gearbox->Stages.Add(Stage(20, 40));
        point->SetLocation(c.location, c.stage);
        point->SetSpeedFactor(c.factor);
        EXPECT_EQ(point->GetLocation(), c.expected) << c.what;
        EXPECT_EQ(pp.Location, c.expected) << c.what; // written back
    }
    mp.Gearbox->Stages.RemoveAll();
    EXPECT_EQ(machine->GetLocation(), 3); // no point

    // ISO zone limits on a machine of group 4 on a rigid foundation: stored, mode 2, then the
    // parent is asked and has none, so the machine answers its own, and so does its point. They
    // are the warning and danger boundaries of the group's alarm limits (zones B and D).
    int32_t mode = -1;
    double w = 0, d = 0;
    ASSERT_TRUE(machine->SetIsoGroup(4));
    ASSERT_TRUE(machine->SetIsoFoundation(3));
    EXPECT_TRUE(machine->GetAdvVelLimits(mode, w, d));
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(mp.AdvVel_W, 1.4);
    EXPECT_EQ(mp.AdvVel_D, 4.5);
    EXPECT_EQ(w, 1.4);
    EXPECT_EQ(d, 4.5);
    // The point was given no limits of its own, so it gets the machine's numbers. The mode that
    // comes back is still the point's own 3, not the 2 of the machine that supplied them.
    EXPECT_TRUE(point->GetAdvVelLimits(mode, w, d));
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(w, 1.4);
    EXPECT_EQ(d, 4.5);
    // Explicit limits replace the ones derived from the ISO group, and the point follows at once
    // because it looks them up on each call.
    ASSERT_TRUE(machine->SetAdvVelLimits(1, 3.0, 6.0));
    EXPECT_TRUE(point->GetAdvVelLimits(mode, w, d)); // mode 3: the parent's
    EXPECT_EQ(mode, 3);
    EXPECT_EQ(w, 3.0);
    EXPECT_EQ(d, 6.0);
    // Mode 0 switches the limits off: the call fails even though the parent has some to offer.
    point->SetAdvVelLimsMode(0);
    EXPECT_FALSE(point->GetAdvVelLimits(mode, w, d));
    // In mode 1 the branch's own pair counts, so the machine's 3.0 and 6.0 no longer reach the
    // point.
    point->SetAdvVelLimsMode(1);
    point->SetAdvVel_W(0.5);
    point->SetAdvVel_D(0.7);
    EXPECT_TRUE(point->GetAdvVelLimits(mode, w, d));
    EXPECT_EQ(w, 0.5);
    EXPECT_EQ(d, 0.7);
    EXPECT_FALSE(root->GetAdvVelLimits(mode, w, d)); // mode 3 without a parent branch
    int32_t group = 0;
    EXPECT_TRUE(machine->GetIsoGroup(group));
    EXPECT_EQ(group, 4);

    // The mode numbers are not shared between velocity and acceleration. Here 2 means the parent's
    // limits, whereas for velocity 2 stood for the ISO group and 3 for the parent.
    ASSERT_TRUE(machine->SetAdvAccLimits(1, 4.0, 8.0));
    EXPECT_TRUE(point->GetAdvAccLimits(mode, w, d)); // the default mode 2: the parent's
    EXPECT_EQ(mode, 2);
    EXPECT_EQ(w, 4.0);
    EXPECT_EQ(d, 8.0);
    // Mode 2 sends the question to a parent, and the root has none.
    root->SetAdvAccLimsMode(2);
    EXPECT_FALSE(root->GetAdvAccLimits(mode, w, d));
    point->SetAdvAccLimsMode(1);
    point->SetAdvAcc_W(1.5);
    point->SetAdvAcc_D(2.5);
    EXPECT_TRUE(point->GetAdvAccLimits(mode, w, d));
    EXPECT_EQ(d, 2.5);

    // The clearance rectangle: -DBL_MAX keeps a value in the stored unit, not in another.
    int32_t enable = 0;
    double x, y, wid, hei;
    // The width is left as stored because the call uses the unit already stored. Read back in
    // millimetres, 10, 20 and 50 µm become 0.01, 0.02 and 0.05, and the untouched width shows as
    // 0.2, that is 200 µm.
    ASSERT_TRUE(point->SetBrgRect(1, k220::UnitMicrometre, 10, 20, -DBL_MAX, 50));
    ASSERT_TRUE(point->GetBrgRect(k220::UnitMillimetre, enable, x, y, wid, hei));
    EXPECT_EQ(enable, 1);
    EXPECT_DOUBLE_EQ(x, 0.01);
    EXPECT_DOUBLE_EQ(y, 0.02);
    EXPECT_DOUBLE_EQ(wid, 0.2);
    EXPECT_DOUBLE_EQ(hei, 0.05);
    // Now the unit changes from micrometres to millimetres, so the old width cannot be kept and
    // -DBL_MAX itself is stored. In the other direction x = 1 mm reads as 1000 µm.
    ASSERT_TRUE(point->SetBrgRect(0, k220::UnitMillimetre, 1, DBL_MAX, -DBL_MAX, 2));
    EXPECT_TRUE(k220::UnitsEqual(pp.BrgUnit, k220::UnitMillimetre));
    EXPECT_EQ(pp.BrgWid, -DBL_MAX);
    ASSERT_TRUE(point->GetBrgRect(k220::UnitMicrometre, enable, x, y, wid, hei));
    EXPECT_DOUBLE_EQ(x, 1000.0);
    EXPECT_EQ(y, DBL_MAX); // passes unchanged
    // An acceleration unit cannot be converted to a length, so the call reports failure.
    EXPECT_FALSE(point->GetBrgRect(k220::UnitG, enable, x, y, wid, hei));

    int32_t delay = 0;
    // A negative delay is refused through the return value; callers have to check it.
    EXPECT_FALSE(point->SetDelaySecAfterMin(-1));
    EXPECT_TRUE(point->SetDelaySecAfterMin(30));
    EXPECT_TRUE(point->GetDelaySecAfterMin(delay));
    EXPECT_EQ(delay, 30);

    int32_t hits = 0;
    bool averaged = false;
    EXPECT_FALSE(point->GetBumpTest(hits, averaged));
    EXPECT_TRUE(point->SetBumpTest(1, 6, true));
    EXPECT_TRUE(point->GetBumpTest(hits, averaged));
    EXPECT_EQ(hits, 6);
    EXPECT_TRUE(averaged);
    EXPECT_EQ(point->IsBumpTestPoint(), 1);
    // The result is not checked here. What counts is that a machine does not act as a bump test
    // point afterwards, whatever was set on it.
    machine->SetBumpTest(1, 6, false);
    EXPECT_FALSE(machine->GetBumpTest(hits, averaged)); // not a measuring point
    EXPECT_EQ(machine->IsBumpTestPoint(), 0);

    point->SetOnlineInstrumentGuid(QStringLiteral("unit-1"));
    machine->SetOnlineInstrumentGuid(QStringLiteral("ignored"));
    EXPECT_EQ(point->GetOnlineInstrumentGuid(), QStringLiteral("unit-1"));
    EXPECT_EQ(machine->GetOnlineInstrumentGuid(), QString());
    // The raw parameter is checked as well as the getter: the guid was never stored on the
    // machine, not merely hidden when read.
    EXPECT_EQ(mp.OnlineInstrument_GUID, QString());
    EXPECT_EQ(point->IsEnabledInOnline(), 1);
    EXPECT_TRUE(point->SetEnabledInOnline(0));
    EXPECT_EQ(point->IsEnabledInOnline(), 0);

    std::vector<PlanetStageRec> planets{{3, 72, 24, 24, QStringLiteral("sun"), QStringLiteral("carrier")}};
    ASSERT_TRUE(machine->SetPlanetGearboxStages(planets));
    // Starts with one blank entry. A size of 1 after the call shows that the list was replaced;
    // appending would give 2.
    std::vector<PlanetStageRec> back{{}};
    ASSERT_TRUE(machine->GetPlanetGearboxStages(back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].T_Ring, 72);
    EXPECT_EQ(back[0].Out, QStringLiteral("carrier"));

    QString json;
    EXPECT_FALSE(machine->HasMachineReportJson());
    // An empty JSON object already counts as a report, since the test is for stored text and not
    // for content.
    machine->SetMachineReportJson(QStringLiteral("{}"));
    EXPECT_TRUE(machine->HasMachineReportJson());
    EXPECT_TRUE(machine->GetMachineReportJson(json));
    EXPECT_EQ(json, QStringLiteral("{}"));
    EXPECT_EQ(machine->GetMinSpeedHz(), 0.5);
    double lo = 0, hi = 0;
    // Only the lower end is set, so the upper end of the range stays at DBL_MAX.
    machine->SetMinSpdForMeas(5);
    EXPECT_TRUE(machine->GetMeasSpeedRange(lo, hi));
    EXPECT_EQ(lo, 5.0);
    EXPECT_EQ(hi, DBL_MAX);
}

TEST(Branch, GroupsBandsAndTacho) {
    auto root = Root();
    // The ids matter further down: groups refer to points by them, and band copies carry them as
    // branchId. P2 sits one level deeper, below a plain branch, so that the searches have to
    // descend.
    CBranch* machine = BranchAdd(root.get(), BRANCH_MACHINE, "Pump", 2);
    CBranch* p1 = BranchAdd(machine, BRANCH_POINT_1D, "P1", 7);
    CBranch* sub = BranchAdd(machine, BRANCH_GENERAL, "Gear", 8);
    CBranch* p2 = BranchAdd(sub, BRANCH_POINT_2D, "P2", 9);

    GroupsXml groups;
    // G2 also lists id 8, which is the plain branch and not a point. The later lookup for it must
    // therefore fail because of its type and not because the id is missing.
    for (auto [name, ids] : {std::pair{"G1", std::vector<int>{7}}, std::pair{"G2", std::vector<int>{8, 9}}}) {
        auto* g = new GroupXml;
        g->GroupName = QString::fromLatin1(name);
        for (int id : ids)
            g->MPoints.Add(new SDS_INT(id));
        groups.GroupVect.Add(g);
    }
    machine->SetGroups(groups);
    groups.GroupVect.RemoveAll(); // the branch keeps its own copy
    EXPECT_EQ(machine->GetGroupsCopy()->GroupVect.GetCount(), 2);
    EXPECT_EQ(machine->FindGroupIndex(QStringLiteral("G2")), 1);
    // Group names are compared with case, and -1 means not found.
    EXPECT_EQ(machine->FindGroupIndex(QStringLiteral("g2")), -1);
    EXPECT_EQ(p1->FindGroupIndex(QStringLiteral("G1")), -1); // not a machine
    std::unique_ptr<GroupXml> found = FindGroupOfPoint(machine, p2);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GroupName, QStringLiteral("G2"));
    EXPECT_FALSE(FindGroupOfPoint(machine, sub)); // not a point

    // Bands: copies carry the branch's id; ignored ones only when asked.
    std::vector<std::unique_ptr<BandXml>> bands;
    // Two bands share the guid "a", one of them ignored, so that removal by guid can be seen to
    // take both.
    for (auto [guid, ignore] : {std::pair{"a", 0}, std::pair{"b", 0}, std::pair{"a", 1}}) {
        auto band = std::make_unique<BandXml>();
        band->guid = QString::fromLatin1(guid);
        band->ignore = ignore;
        bands.push_back(std::move(band));
    }
    // A null entry must be dropped on the way in: the full list has three bands afterwards, not
    // four.
    bands.push_back(nullptr);
    p1->SetBands(bands);
    std::vector<std::unique_ptr<BandXml>> got;
    p1->GetBands(got, false);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1]->branchId, 7);
    // Emptied by hand before each further call, so the counts do not depend on whether GetBands
    // replaces or appends.
    got.clear();
    p1->GetBands(got, true);
    EXPECT_EQ(got.size(), 3u);
    std::unique_ptr<BandXml> b = p1->GetBandCopyByGuid(QStringLiteral("b"));
    ASSERT_TRUE(b);
    EXPECT_EQ(b->branchId, 7);
    EXPECT_FALSE(p1->GetBandCopyByGuid(QStringLiteral("zz")));
    // The band found belongs to the caller, so the new name reaches the branch only through
    // ReplaceBandByGuid.
    b->name = QStringLiteral("1x");
    p1->ReplaceBandByGuid(*b);
    EXPECT_EQ(p1->GetBandCopyByGuid(QStringLiteral("b"))->name, QStringLiteral("1x"));
    // An empty guid matches nothing and returns false. Removing "a" then takes the active and the
    // ignored band, which leaves one of three.
    EXPECT_FALSE(p1->RemoveBandsByGuid(QString()));
    EXPECT_TRUE(p1->RemoveBandsByGuid(QStringLiteral("a")));
    got.clear();
    p1->GetBands(got, true);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->guid, QStringLiteral("b"));

    // Tacho: depth first through the child branches.
    EXPECT_EQ(machine->FindTachoBranch(), nullptr);
    // Without a tacho in the machine the ratio is neutral, and a point of it may still take one.
    EXPECT_EQ(GetTachoSpeedRatio(p1), 1.0);
    EXPECT_TRUE(CanHoldTacho(p1));
    p2->GetParams()->TachoHere = 1;
    EXPECT_EQ(machine->GetTachoBranchOfMachine(), p2);
    EXPECT_EQ(machine->FindTachoItem(), p2);
    // The search goes down from the branch it is called on and does not climb to the machine
    // first, so P1 does not find the tacho of its neighbour branch.
    EXPECT_EQ(p1->GetTachoBranchOfMachine(), nullptr);
    EXPECT_EQ(p1->FindTachoItem(), nullptr);
    // A machine has room for one tacho. P2 may keep the one it holds, P1 is refused because of it,
    // and the root is refused because it lies outside a machine.
    EXPECT_TRUE(CanHoldTacho(p2));
    EXPECT_FALSE(CanHoldTacho(p1));
    EXPECT_FALSE(CanHoldTacho(root.get()));
    // The factors multiply along the path from the tacho up to the machine: 3.0 for P2 times 2.0
    // for its parent gives 6.0. With the tacho on the parent shaft, P2's own factor drops out and
    // 2.0 remains.
    sub->SetSpeedFactor(2.0);
    p2->SetSpeedFactor(3.0);
    EXPECT_EQ(GetTachoSpeedRatio(p1), 6.0);
    p2->GetParams()->TachoHere = 2; // on the parent shaft
    EXPECT_EQ(GetTachoSpeedRatio(p1), 2.0);
    EXPECT_EQ(GetTachoSpeedRatio(root.get()), 1.0);
    EXPECT_TRUE(p2->IsInsideMachine());
    EXPECT_FALSE(root->IsInsideMachine());
    EXPECT_EQ(FindMachineBranch(p2), machine);
}

TEST(Branch, SpeedsOfPointsAndGearboxes) {
    auto root = Root();
    CBranch* machine = BranchAdd(root.get(), BRANCH_MACHINE, "Pump");
    CBranch* p1 = BranchAdd(machine, BRANCH_POINT_1D, "P1");
    CBranch* p2 = BranchAdd(machine, BRANCH_POINT_1D, "P2");
    XmlGearbox& gearbox = *machine->GetParams()->Gearbox;

    double ratio = 0;
    // An empty gearbox is a failure, not a ratio of 1, so callers must look at the return value.
    EXPECT_FALSE(machine->GetGearboxRatio(0, ratio)); // no stage
    gearbox.Stages.Add(Stage(20, 80));
    // No teeth here, so the user ratio counts. The index names the last stage to include: up to 0
    // gives 20/80 = 0.25, up to 1 gives 0.25 × 2.0 = 0.5, and -1 includes none and gives 1.0.
    gearbox.Stages.Add(Stage(0, 0, 2.0));
    ASSERT_TRUE(machine->GetGearboxRatio(0, ratio));
    EXPECT_EQ(ratio, 0.25);
    ASSERT_TRUE(machine->GetGearboxRatio(5, ratio)); // stages beyond the last are ignored
    EXPECT_EQ(ratio, 0.5);
    ASSERT_TRUE(machine->GetGearboxRatio(-1, ratio));
    EXPECT_EQ(ratio, 1.0);

    // Location 4 is the input of a stage and takes only the stages before it; location 5 is the
    // output and includes the stage itself. So 5 on stage 0 gives 0.25, and 4 on stage 2 gives
    // 0.25 × 2.0 = 0.5.
    p1->SetLocation(4, 0); // input of stage 0: nothing multiplied
    EXPECT_EQ(p1->GetPointSpeedFactor(), 1.0);
    p1->SetLocation(5, 0);
    EXPECT_EQ(p1->GetPointSpeedFactor(), 0.25);
    p1->SetLocation(4, 2);
    EXPECT_EQ(p1->GetPointSpeedFactor(), 0.5);
    // A stage without teeth has no ratio: factor 1, never NaN.
    gearbox.Stages.Add(Stage(30, 0));
    p1->SetLocation(5, 2);
    EXPECT_FALSE(machine->GetGearboxRatio(2, ratio));
    EXPECT_EQ(p1->GetPointSpeedFactor(), 1.0);
    // Location 2 undoes the machine's factor, 1 / 4.0 = 0.25, while location 1 stays at 1.0.
    machine->SetSpeedFactor(4.0);
    p1->SetLocation(2, 0);
    EXPECT_EQ(p1->GetPointSpeedFactor(), 0.25); // the inverse of the parent's
    p1->SetLocation(1, 0);
    EXPECT_EQ(p1->GetPointSpeedFactor(), 1.0);
    // Back to neutral, since the speeds below are worked out with a machine factor of 1.
    machine->SetSpeedFactor(1.0);

    // Speeds from below one machine: 25 Hz with factor 1 and 50 Hz with factor 2 agree.
    p1->SetLocation(3, 0);
    p2->SetLocation(3, 0);
    // Each point's speed is divided by its factor to get the machine's: 25 / 1 and 50 / 2 are both
    // 25 Hz. The source names the first point that supplied it.
    p1->SetSpeedHz(25);
    p2->SetSpeedHz(50);
    p2->SetSpeedFactor(2.0);
    QString source;
    EXPECT_EQ(GetTreeItemSpeedHz(machine, source), 25.0);
    EXPECT_EQ(source, QStringLiteral("Pump\\P1"));
    EXPECT_EQ(GetTreeItemSpeedHz(p2, source), 50.0);
    EXPECT_EQ(GetParentShaftSpeedHz(p2, source), 25.0);
    // 51 / 2 = 25.5 Hz no longer matches the 25 Hz of P1. No point is preferred; the answer
    // becomes DBL_MAX, which stands for an unknown speed.
    p2->SetSpeedHz(51);
    EXPECT_EQ(GetTreeItemSpeedHz(machine, source), DBL_MAX); // conflicting speeds
    EXPECT_EQ(GetParentShaftSpeedHz(machine, source), DBL_MAX);
    EXPECT_EQ(GetTreeItemSpeedHz(root.get(), source), DBL_MAX);
    p1->SetSpeedHz(-1);
    p2->SetSpeedHz(DBL_MAX);
    // With no speed of its own, P2 takes the machine's 10 Hz times its factor 2.0, which gives 20
    // Hz, and the source names the machine.
    machine->SetSpeedHz(10);
    EXPECT_EQ(GetTreeItemSpeedHz(p2, source), 20.0);
    EXPECT_EQ(source, QStringLiteral("Pump"));
    // Leaves text in the output, so that the failing lookup below can be seen to clear it instead
    // of leaving an old source beside an unknown speed.
    source = QStringLiteral("old");
    EXPECT_EQ(GetParentShaftSpeedHzStrict(p2, source), 10.0);
    machine->SetSpeedHz(DBL_MAX);
    EXPECT_EQ(GetParentShaftSpeedHzStrict(p2, source), DBL_MAX);
    EXPECT_EQ(source, QString());

    EXPECT_TRUE(HasSpeedFactorOnPath(p2));
    EXPECT_FALSE(HasSpeedFactorOnPath(p1));
    double factor = 0;
    // The factor of the ancestor itself is not included, so the way from a branch to itself gives
    // 1.0. Up to the root it is P2's 2.0 times the machine's 1.0. A sibling is not an ancestor,
    // and the call fails.
    EXPECT_TRUE(GetSpeedFactorToAncestor(p2, p2, factor));
    EXPECT_EQ(factor, 1.0);
    EXPECT_TRUE(GetSpeedFactorToAncestor(p2, root.get(), factor));
    EXPECT_EQ(factor, 2.0);
    EXPECT_FALSE(GetSpeedFactorToAncestor(p2, p1, factor));

    // Bearings of the ancestors first; each at its shaft's speed.
    BearingRec mb, own, scaled;
    mb.Name = QStringLiteral("motor DE");
    own.Name = QStringLiteral("own");
    scaled.Name = QStringLiteral("scaled");
    scaled.Ver = 2;
    ASSERT_TRUE(machine->SetBearings({mb}));
    ASSERT_TRUE(p2->SetBearings({own, scaled}));
    std::vector<CollectedBearing> list;
    // The speed passed in is the one at P2. The machine's shaft turns at 30 / 2.0 = 15 Hz, so its
    // bearing gets 15, P2's own keeps 30, and the one with Ver 2 is brought down to 15 as well.
    p2->CollectBearings(30.0, list);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].BranchName, QStringLiteral("Pump"));
    EXPECT_EQ(list[0].SpeedHz, 15.0);
    EXPECT_EQ(list[1].Bearing.Name, QStringLiteral("own"));
    EXPECT_EQ(list[1].SpeedHz, 30.0);
    EXPECT_EQ(list[2].SpeedHz, 15.0); // Ver bit 2
    p2->SetLocation(1, 0);
    list.clear();
    p2->CollectBearings(30.0, list);
    EXPECT_EQ(list[1].SpeedHz, 30.0); // factor 1 on the parent's shaft
    // One bearing from the machine and two from the point; the count needs no speed.
    EXPECT_EQ(p2->CountCollectedBearings(), 3);

    Json::Value object(Json::objectValue);
    mb.FTF = 0.4;
    mb.BPFI = 5.5;
    BearingToJson(object, mb);
    EXPECT_EQ(object["name"].asString(), "motor DE");
    EXPECT_EQ(object["ftf"].asDouble(), 0.4);
    EXPECT_EQ(object["bpfi"].asDouble(), 5.5);
    // These two frequencies were never set in the test, yet their keys must be present, so a
    // reader of the JSON can count on them.
    EXPECT_TRUE(object.isMember("bsf") && object.isMember("bpfo"));
}

} // namespace
