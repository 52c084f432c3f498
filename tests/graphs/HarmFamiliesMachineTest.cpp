// The families a spectrum gets from its machine, on a plant file written through the data layer
// and opened again: a machine, a gear part of speed factor 2, a point below it with an envelope
// and a velocity spectrum cell, a bearing and frequency marks; and the gear-mesh sidebands.
#include "tests/graphs/FamilyTestSupport.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include "core/texts/StrGearDefDlg.h"
#include "graphs/families/FamilySetup.h"
#include "graphs/data/HarmFamilies.h"
#include "model/tree/TreeXml.h"

#include <algorithm>
#include <cmath>
#include <tuple>


namespace {

constexpr double kDf = 0.5;

// Peaks of height 1 on the frequencies over the tests' noise floor, 0.5 Hz a line.
familytest::TestSpectrum PeakSpectrum(int lines, const std::vector<double>& peaksHz) {
    familytest::TestSpectrum s(lines, kDf);
    for (double f : peaksHz)
        s.AddPeakAtHz(f, 1.0);
    return s;
}

// Hz in the families' unit, the spectrum's own amplitude unit.
Family::CHarmFamilies SetOn(const familytest::TestSpectrum& spectrum,
                            const k220::PhysicalUnit& unit = k220::UnitG) {
    Family::CHarmFamilies set;
    familytest::LoadSpectrum(set, spectrum, unit);
    return set;
}

// The peaks are estimated from lines with noise: frequencies to 0.01 Hz.
double Rounded(double f) {
    return std::round(f * 100.0) / 100.0;
}

using Summary = std::tuple<QString, int32_t, double>; // name, kind, frequency

std::vector<Summary> Summarise(const Family::CHarmFamilies& set) {
    std::vector<Summary> out;
    for (const FamilyRecord& f : set.GetFamilies())
        out.emplace_back(f.name, f.kind, Rounded(f.frequency));
    return out;
}

int CountKind(const Family::CHarmFamilies& set, int32_t kind) {
    const auto& f = set.GetFamilies();
    return int(std::count_if(f.begin(), f.end(), [kind](const FamilyRecord& r) { return r.kind == kind; }));
}

// The gear-mesh text, put back afterwards.
struct KeptGearMeshText {
    QString gmf = g_strGearDefDlg.Label_GMF;
    ~KeptGearMeshText() { g_strGearDefDlg.Label_GMF = gmf; }
};

class MachineFamiliesTest : public spectest::SpecRecordTest {
protected:
    // The fixture's machine runs at 25 Hz with the bearing 6205 (FTF 0.4, BSF 2.3, BPFO 3.6,
    // BPFI 5.4); a gear part of factor 2 with one stage and a point below it are added.
    void SetUp() override {
        SpecRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        CBranch* gear = AddBranch(m_Machine, BRANCH_GENERAL, QStringLiteral("Gear"));
        gear->SetSpeedFactor(2.0);
        XmlGearbox* box = gear->GetParams()->Gearbox;
        box->Stages.RemoveAll();
        auto* stage = new XmlGearboxStage;
        stage->T_In = 20;
        stage->T_Out = 40;
        box->Stages.Add(stage);
        ASSERT_TRUE(m_Db->StoreBranch(gear));
        CBranch* point = AddBranch(gear, BRANCH_POINT_1D, QStringLiteral("P2"));
        AddMark(point, "Blade", 300.0, k220::UnitHz, 2);
        AddMark(point, "Ord2", 2.0, k220::UnitNone, 0);
        AddMark(point, "GMF 1", 500.0, k220::UnitHz, 1);
        AddMark(point, "Len", 3.0, k220::UnitMillimetre, 0);
        m_EnvelopeId = AddCellUnder<CDataCellEnvSpec>(point, "Env", k220::UnitG);
        m_VelocityId = AddCellUnder<CDataCellSpec>(point, "Vel", k220::UnitMmPerS);

        // Everything below is read from the file.
        m_Db->StopCloudWorker();
        m_Db->CloseDatabase();
        Open();
    }
    template <class Cell>
    int32_t AddCellUnder(CBranch* point, const char* name, const k220::PhysicalUnit& unit) {
        CDataCell* cell = CreateNewDataCell(Cell::kDataType, m_Db.get(), point);
        cell->SetName(QString::fromUtf8(name));
        point->InsertChildSorted(cell);
        EXPECT_TRUE(m_Db->AddCell(cell));
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell->GetId();
    }
    void AddMark(CBranch* branch, const char* name, double value, const k220::PhysicalUnit& unit, int group) {
        TreeMarkRec mark;
        mark.Name = QString::fromUtf8(name);
        mark.Value = value;
        mark.Unit = unit;
        mark.IdGroup = group;
        ASSERT_TRUE(m_Db->SaveTreeMark(branch, mark));
    }

    familytest::ScopedFamilySetup m_Setup;
    int32_t m_EnvelopeId = 0;
    int32_t m_VelocityId = 0;
    // Speeds 25 and 50, the bearing's defects at 25 Hz, the order mark at 2 x 50, the blade and
    // the gear mark with its first sidebands at 25 Hz.
    const familytest::TestSpectrum m_Spectrum =
        PeakSpectrum(2400, {10, 25, 50, 57.5, 90, 100, 135, 300, 475, 500, 525});
};

TEST_F(MachineFamiliesTest, SpeedsBearingsAndMarksOfTheStoredMachine) {
    CDataCell* envelope = m_Db->FindCell(m_EnvelopeId);
    CDataCell* velocity = m_Db->FindCell(m_VelocityId);
    ASSERT_TRUE(envelope && velocity);

    // The record's speed: the shaft speed behind the gear, the bearing at the machine's shaft,
    // the marks (the order one at 2 x S, the one in mm left out), then the running speed.
    Family::CHarmFamilies set = SetOn(m_Spectrum);
    ASSERT_TRUE(set.AddMachineFamilies(50.0, envelope));
    const std::vector<Summary> expected = {
        {"Speed-Pump", 7, 25.0}, {"BPFI[6205]", 1, 135.0}, {"BPFO[6205]", 1, 90.0},
        {"BSF[6205]", 1, 57.5},  {"FTF[6205]", 1, 10.0},   {"Blade", 3, 300.0},
        {"Ord2", 4, 100.0},      {"GMF 1", 2, 500.0},      {"Speed", 7, 50.0},
    };
    std::vector<Summary> got = Summarise(set);
    // The marks come in the order the file gives them.
    std::sort(got.begin() + 5, got.begin() + std::min<ptrdiff_t>(8, ptrdiff_t(got.size())));
    std::vector<Summary> sortedExpected = expected;
    std::sort(sortedExpected.begin() + 5, sortedExpected.begin() + 8);
    EXPECT_EQ(got, sortedExpected);
    // Harmonics for every family; the gear mark's sidebands at the 25 Hz shaft speed.
    const auto& speed = set.GetFamilies().front();
    ASSERT_FALSE(speed.lines.empty());
    EXPECT_EQ(speed.lines.front().label, QStringLiteral("x2"));
    EXPECT_NEAR(speed.lines.front().frequency, 50.0, 0.01);
    const auto gmf = std::find_if(set.GetFamilies().begin(), set.GetFamilies().end(),
                                  [](const FamilyRecord& f) { return f.name == QStringLiteral("GMF 1"); });
    ASSERT_NE(gmf, set.GetFamilies().end());
    std::vector<std::pair<QString, double>> sidebands;
    for (const FamilyLine& line : gmf->lines)
        sidebands.emplace_back(line.label, Rounded(line.frequency));
    EXPECT_EQ(sidebands, (std::vector<std::pair<QString, double>>{{"-1", 475.0}, {"+1", 525.0}}));

    // A second run: no second speed family of either name, the bearings and marks again.
    ASSERT_TRUE(set.AddMachineFamilies(50.0, envelope));
    EXPECT_EQ(CountKind(set, 7), 2);
    EXPECT_EQ(CountKind(set, 1), 8);
    EXPECT_EQ(set.GetCount(), expected.size() * 2 - 2);

    // No speed: only the marks given in Hz.
    Family::CHarmFamilies none = SetOn(m_Spectrum);
    ASSERT_TRUE(none.AddMachineFamilies(DBL_MAX, envelope));
    std::vector<QString> names;
    for (const FamilyRecord& f : none.GetFamilies())
        names.push_back(f.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<QString>{"Blade", "GMF 1"}));

    // Speed 0: the speeds set on the tree, each family named after its branch; no "Speed".
    Family::CHarmFamilies tree = SetOn(m_Spectrum);
    ASSERT_TRUE(tree.AddMachineFamilies(0.0, envelope));
    std::vector<Summary> speeds;
    for (const Summary& s : Summarise(tree))
        if (std::get<1>(s) == 7)
            speeds.push_back(s);
    EXPECT_EQ(speeds, (std::vector<Summary>{{"Speed-Gear", 7, 50.0}, {"Speed-Pump", 7, 25.0}}));
    EXPECT_EQ(CountKind(tree, 1), 0);

    // A velocity spectrum gets no bearing families.
    Family::CHarmFamilies vel = SetOn(m_Spectrum, k220::UnitMmPerS);
    ASSERT_TRUE(vel.AddMachineFamilies(50.0, velocity));
    EXPECT_EQ(CountKind(vel, 1), 0);
    EXPECT_EQ(CountKind(vel, 7), 2);

    // No cell, a cell that is no spectrum, a spectrum cell without parent: nothing.
    Family::CHarmFamilies empty = SetOn(m_Spectrum);
    EXPECT_FALSE(empty.AddMachineFamilies(50.0, nullptr));
    auto* point = dynamic_cast<CBranch*>(envelope->GetParent());
    ASSERT_NE(point, nullptr);
    std::unique_ptr<CDataCell> notSpectrum(CreateNewDataCell(CDataCellDC::kDataType, m_Db.get(), point));
    std::unique_ptr<CDataCell> orphan(CreateNewDataCell(CDataCellEnvSpec::kDataType, m_Db.get(), nullptr));
    ASSERT_TRUE(notSpectrum && orphan);
    EXPECT_FALSE(empty.AddMachineFamilies(50.0, notSpectrum.get()));
    EXPECT_FALSE(empty.AddMachineFamilies(50.0, orphan.get()));
    EXPECT_EQ(empty.GetCount(), 0u);
}

TEST(GearMeshSidebandsTest, OrdersStopAtHalfTheMeshAndAfterThreeMisses) {
    familytest::ScopedFamilySetup setup;
    KeptGearMeshText kept;
    struct Case {
        const char* what;
        double speed;
        std::vector<double> sidebandPeaks;
        std::vector<std::pair<QString, double>> lines;
    };
    const std::vector<double> allAt25 = {975, 1025, 950, 1050, 925, 1075, 900, 1100, 875, 1125, 850, 1150};
    const Case cases[] = {
        {"five orders at 25 Hz, the sixth left",
         25,
         allAt25,
         {{"-1", 975},
          {"+1", 1025},
          {"-2", 950},
          {"+2", 1050},
          {"-3", 925},
          {"+3", 1075},
          {"-4", 900},
          {"+4", 1100},
          {"-5", 875},
          {"+5", 1125}}},
        {"only the first order at 300 Hz", 300, {700, 1300, 400}, {{"-1", 700}, {"+1", 1300}}},
        {"three missed sides end the search",
         25,
         {975, 1025, 925, 900, 1100},
         {{"-1", 975}, {"+1", 1025}, {"-3", 925}}},
    };
    for (const Case& c : cases) {
        std::vector<double> peaks = c.sidebandPeaks;
        peaks.push_back(1000);
        peaks.push_back(c.speed);
        std::sort(peaks.begin(), peaks.end());
        Family::CHarmFamilies set = SetOn(PeakSpectrum(3000, peaks));
        set.AddNamedFamily(1000, QStringLiteral("GMF"), false);
        set.AddNamedFamily(c.speed, QStringLiteral("Speed"), false);
        // A frequency without a peak gives no family.
        set.AddNamedFamily(612, QStringLiteral("Nothing"), false);
        ASSERT_EQ(set.GetCount(), 2u) << c.what;
        set.AddGearMeshSidebands();
        std::vector<std::pair<QString, double>> got;
        for (const FamilyLine& line : set.GetFamilies().front().lines)
            got.emplace_back(line.label, Rounded(line.frequency));
        EXPECT_EQ(got, c.lines) << c.what;
        EXPECT_TRUE(set.GetFamilies().back().lines.empty()) << c.what;
    }

    // An empty gear-mesh text makes every family one: "Mesh" gets its first sidebands.
    g_strGearDefDlg.Label_GMF.clear();
    Family::CHarmFamilies set = SetOn(PeakSpectrum(3000, {25, 975, 1000, 1025}));
    set.AddNamedFamily(1000, QStringLiteral("Mesh"), false);
    set.AddNamedFamily(25, QStringLiteral("Speed"), false);
    set.AddGearMeshSidebands();
    EXPECT_EQ(set.GetFamilies().front().lines.size(), 2u);
}

TEST(GearMeshSidebandsTest, LabelsFollowTheTwoDisplayOptions) {
    familytest::ScopedFamilySetup setup;
    struct Case {
        int32_t spd, gmf, order;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, -1, "-1"}, {0, 0, 1, "+1"},       {0, 0, -2, "-2"},        {0, 0, 2, "+2"},
        {0, 0, 0, ""},    {1, 0, 1, "+1 Speed"}, {0, 1, -3, "GMF x2 -3"}, {1, 1, 1, "GMF x2 +1 Speed"},
    };
    for (const Case& c : cases) {
        g_FamilySetup.DisplaySidebandSpd = c.spd;
        g_FamilySetup.DisplaySidebandGMF = c.gmf;
        EXPECT_EQ(MakeSidebandLabel(c.order, QStringLiteral("Speed"), QStringLiteral("GMF x2")),
                  QString::fromUtf8(c.label))
            << c.spd << c.gmf << c.order;
    }
}

} // namespace
