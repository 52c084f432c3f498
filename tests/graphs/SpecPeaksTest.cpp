// The peaks of the amplitude line and the labels of the label display modes built from the
// speed, the top peaks, the induction motor and the machine rows of the tree; the stored-peak
// rewrites read back from the file after reopening.
#include "SpecRecordTestSupport.h"

#include "core/ValueText.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/data/SpecLineMath.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "settings/UserGlobalSettings.h"

#include <random>

namespace spectest {
namespace {

std::vector<double> Xs(const std::vector<PeakPoint>& peaks) {
    std::vector<double> xs;
    for (const PeakPoint& p : peaks)
        xs.push_back(p.first);
    return xs;
}

TEST(SpecLineMath, PeakSearchOrdersAndTheFirstLine) {
    struct Case {
        std::vector<float> v;
        int n;
        bool byAmplitude;
        std::vector<double> xs;
    };
    const Case cases[] = {
        // Flat: every line is offered; by amplitude the first three stay (later ones are not higher).
        {{2, 2, 2, 2, 2}, 3, true, {0, 1, 2}},
        // In frequency order an equal later candidate replaces the smallest.
        {{2, 2, 2, 2, 2}, 3, false, {2, 3, 4}},
        // A first line rising to the second is no peak; a first line above the second is.
        {{1, 2, 1, 3, 1}, 5, true, {3, 1}},
        {{4, 2, 1, 3, 1}, 5, true, {0, 3}},
        {{4, 2, 1, 3, 1}, 5, false, {0, 3}},
        // Frequency order keeps the highest in ascending x.
        {{1, 9, 1, 5, 1, 7, 1}, 2, false, {1, 5}},
        {{1, 9, 1, 5, 1, 7, 1}, 2, true, {1, 5}},
        // The last line counts when its neighbour does not exceed it.
        {{1, 2, 3}, 1, true, {2}},
    };
    for (const Case& c : cases) {
        std::vector<PeakPoint> peaks;
        ASSERT_TRUE(FindLinePeaks(c.v.data(), int32_t(c.v.size()), 0.0, 1.0, c.n, c.byAmplitude, peaks));
        EXPECT_EQ(Xs(peaks), c.xs) << c.n << c.byAmplitude;
    }
    std::vector<PeakPoint> peaks;
    const float v[] = {1, 2};
    EXPECT_FALSE(FindLinePeaks(v, 2, 0.0, 1.0, 0, true, peaks));
    EXPECT_FALSE(FindLinePeaks(v, 2, 0.0, 0.0, 2, true, peaks));
}

TEST(SpecLineMath, StrictPeakNeedsTwoFallingLinesEachSide) {
    const float strict[] = {1, 2, 3, 5, 3, 2, 1};
    const float plateau[] = {1, 2, 3, 5, 5, 3, 2, 1};
    EXPECT_TRUE(IsStrictPeakAt(strict, 7, 3.0, 0.0, 1.0));
    EXPECT_TRUE(IsStrictPeakAt(strict, 7, 3.4, 0.0, 1.0));
    EXPECT_FALSE(IsStrictPeakAt(strict, 7, 2.0, 0.0, 1.0));
    EXPECT_FALSE(IsStrictPeakAt(plateau, 8, 3.0, 0.0, 1.0));
    EXPECT_FALSE(IsStrictPeakAt(plateau, 8, 4.0, 0.0, 1.0));
    const float edge[] = {5, 3, 2, 1, 0};
    EXPECT_FALSE(IsStrictPeakAt(edge, 5, 0.0, 0.0, 1.0));
    EXPECT_FALSE(IsStrictPeakAt(strict, 7, DBL_MAX, 0.0, 1.0));
}

TEST(SpecLineMath, InductionMotorPoles) {
    struct Case {
        double line, speed;
        int32_t setting, poles;
        double slip;
    };
    const Case cases[] = {
        {50, 24.5, 0, 4, 0.5},  {50, 24.5, 4, 4, 0.5}, {50, 24.5, 3, 4, 0.5}, {50, 25, 4, 4, 0.0},
        {50, 12.0, 2, 2, 38.0}, {50, 60.0, 0, 0, 0.0}, // a speed above the line frequency: no poles
    };
    for (const Case& c : cases) {
        const InductionMotorLines m = ComputeInductionMotorLines(c.line, c.speed, c.setting);
        EXPECT_EQ(m.poles, c.poles) << c.speed << " " << c.setting;
        EXPECT_NEAR(m.slip, c.slip, 1e-12) << c.speed << " " << c.setting;
        EXPECT_NEAR(m.polePass, m.poles * m.slip, 1e-12);
    }
}

class SpecPeaksTest : public SpecRecordTest {
protected:
    KeptAmplitudeSettings m_KeptSettings;
    struct Shown {
        QString key, text;
        double x;
        int kind;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& s, std::ostream* os) {
            *os << s.key.toStdString() << " \"" << s.text.toStdString() << "\" " << s.x << " " << s.kind;
        }
    };
    // The labels of a mode built on the record of the cell.
    std::vector<Shown> ModeLabels(CDataCell* cell, int mode, ICCursor* cursor = nullptr) {
        auto buffer = MakeSpecBuffer({cell});
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        EXPECT_NE(line, nullptr);
        std::vector<Shown> shown;
        if (!line)
            return shown;
        line->ClearLabels();
        EXPECT_TRUE(line->BuildModeLabels(mode, cursor));
        for (CMovableLabel* l : *line->GetLabelList()) {
            if (l->m_LabelType == mode)
                shown.push_back({l->m_Identity, l->m_Text, l->m_LinkX, l->m_LabelType});
        }
        return shown;
    }
    static std::vector<double> LabelXs(const std::vector<Shown>& labels) {
        std::vector<double> xs;
        for (const Shown& s : labels)
            xs.push_back(s.x);
        return xs;
    }
    CDataCellSpec* FlatCell(double speed, int lines = 80, double step = 1.25,
                            const std::vector<std::pair<int, float>>& peaks = {}) {
        CDataCellSpec* cell = AddSpec(QStringLiteral("Flat%1").arg(m_Cells++));
        SpecShape shape;
        shape.speedHz = speed;
        shape.stepHz = step;
        m_RecordId = StoreSpectrum(cell, 0, At(0), PeakLines(lines, peaks), shape);
        return cell;
    }
    int m_Cells = 0;
    int32_t m_RecordId = 0;
};

TEST_F(SpecPeaksTest, InductionMotorLabelsFromTheMachine) {
    PlainView();
    g_UserGlobalSettings.PowerLineFreqHz = 60.0;
    const QString key = QStringLiteral("elm_guid");
    struct Case {
        double lineSetting;
        int32_t poles;
        double speed;
        std::vector<double> xs;
    };
    const Case cases[] = {
        // The synchronous speed: no slip, only the line frequency.
        {50.0, 4, 25.0, {50.0}},
        {50.0, 4, 24.5, {48.0, 50.0, 52.0}},
        // Poles detected from the line frequency and the speed.
        {50.0, 0, 24.5, {48.0, 50.0, 52.0}},
        // The program's line frequency.
        {0.0, 4, 29.0, {56.0, 60.0, 64.0}},
        // The speed is above the line frequency.
        {50.0, 0, 70.0, {50.0}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(m_Machine->SetElMFlHz(c.lineSetting));
        ASSERT_TRUE(m_Machine->SetElMPoles(c.poles));
        const std::vector<Shown> labels = ModeLabels(FlatCell(c.speed), 8);
        EXPECT_EQ(LabelXs(labels), c.xs) << c.lineSetting << " " << c.speed;
        for (const Shown& s : labels)
            EXPECT_EQ(s.key, key);
        if (labels.size() == 3) {
            EXPECT_EQ(labels[0].text, QStringLiteral("fL-fP"));
            EXPECT_EQ(labels[1].text, QStringLiteral("fL"));
            EXPECT_EQ(labels[2].text, QStringLiteral("fL+fP"));
        }
    }
    // From the cursor.
    ASSERT_TRUE(m_Machine->SetElMFlHz(-1));
    ASSERT_TRUE(m_Machine->SetElMPoles(4));
    CCursorDynamic cursor;
    cursor.SetMode(1);
    cursor.SetPosition(49.0, false);
    EXPECT_EQ(LabelXs(ModeLabels(FlatCell(24.0), 8, &cursor)), (std::vector<double>{47.0, 49.0, 51.0}));
    // The highest peak within 1 Hz of the machine's line frequency takes its place.
    ASSERT_TRUE(m_Machine->SetElMFlHz(50.0));
    EXPECT_EQ(LabelXs(ModeLabels(FlatCell(25.0, 128, 0.5, {{101, 9.f}}), 8)),
              (std::vector<double>{49.5, 50.5, 51.5}));
    // Without a usable speed there are no labels.
    EXPECT_TRUE(ModeLabels(FlatCell(DBL_MAX), 8).empty());
    EXPECT_TRUE(ModeLabels(FlatCell(0.0), 8).empty());
}

TEST_F(SpecPeaksTest, SpeedLabelInHertzAndInOrders) {
    CDataCellSpec* cell = FlatCell(25.0);
    const QString hz = FormatValueText(25.0, 3) + QStringLiteral("Hz)");
    const QString rpm = FormatValueText(1500.0, 3) + UnitToText(k220::UnitRpm) + QStringLiteral(")");
    const QString inHz = QStringLiteral("Speed ") + FormatValueText(25.0, 3) + QStringLiteral("Hz (");
    struct Case {
        int xUnit;
        k220::PhysicalUnit speedUnit;
        QString text;
        double x;
    };
    const Case cases[] = {
        {5, k220::UnitHz, QStringLiteral("Speed 1x Speed (") + hz, 1.0},
        {1, k220::UnitHz, inHz + hz, 25.0},
        {1, k220::UnitRpm, inHz + rpm, 25.0},
        // No speed unit set reads as Hz: a bracket without a unit tells nothing.
        {5, k220::PhysicalUnit{}, QStringLiteral("Speed 1x Speed (") + hz, 1.0},
        {1, k220::PhysicalUnit{}, inHz + hz, 25.0},
    };
    for (const Case& c : cases) {
        PlainView(c.xUnit);
        g_UserGlobalSettings.Speed = c.speedUnit;
        EXPECT_EQ(ModeLabels(cell, 6), (std::vector<Shown>{{QStringLiteral("spdguid"), c.text, c.x, 6}}))
            << c.xUnit << " " << UnitToText(c.speedUnit).toStdString();
    }
}

TEST_F(SpecPeaksTest, TopPeakLabelsFollowTheirSetting) {
    PlainView();
    CDataCellSpec* cell = FlatCell(25.0, 40, 1.25, {{8, 9.f}, {16, 5.f}, {24, 7.f}});
    g_UserGlobalSettings.TopPeakCnt = 2;
    g_UserGlobalSettings.TopPeakLbl = 1;
    const std::vector<Shown> labels = ModeLabels(cell, 7);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0], (Shown{QStringLiteral("peaklabel"),
                                FormatValueText(10.0, 3) + QStringLiteral("Hz\r\n") + FormatValueText(9.0, 3),
                                10.0, 7}));
    EXPECT_EQ(labels[1].x, 30.0);
    g_UserGlobalSettings.TopPeakLbl = 0;
    EXPECT_TRUE(ModeLabels(cell, 7).empty());
}

TEST_F(SpecPeaksTest, MachineRowLabelsWithAndWithoutUnits) {
    // A multiple of the speed on the point, a gear mesh in Hz on the machine, blades in CPM.
    auto mark = [this](CBranch* branch, int32_t group, double value, const k220::PhysicalUnit& unit,
                       const QString& name) {
        TreeMarkRec m;
        m.Name = name;
        m.Value = value;
        m.Unit = unit;
        m.IdGroup = group;
        EXPECT_TRUE(m_Db->SaveTreeMark(branch, m));
    };
    mark(m_Point, 0, 2.0, k220::UnitNone, QStringLiteral("2x"));
    mark(m_Machine, 1, 40.0, k220::UnitHz, QStringLiteral("Mesh"));
    mark(m_Point, 2, 3000.0, k220::UnitCpm, QStringLiteral("Blades"));
    mark(m_Point, 7, 1.0, k220::UnitNone, QStringLiteral("Other group"));
    CDataCellSpec* cell = FlatCell(25.0);
    struct Case {
        int xUnit, mode;
        std::vector<Shown> labels;
    };
    const Case cases[] = {
        {1, 3, {{QStringLiteral("3"), QStringLiteral("2x"), 50.0, 3}}},
        {1, 4, {{QStringLiteral("4"), QStringLiteral("Mesh"), 40.0, 4}}},
        {1, 5, {{QStringLiteral("5"), QStringLiteral("Blades"), 50.0, 5}}},
        {2, 4, {{QStringLiteral("4"), QStringLiteral("Mesh"), 2400.0, 4}}},
        {5, 3, {{QStringLiteral("3"), QStringLiteral("2x"), 2.0, 3}}},
        {5, 4, {{QStringLiteral("4"), QStringLiteral("Mesh"), 1.6, 4}}},
        {5, 5, {{QStringLiteral("5"), QStringLiteral("Blades"), 2.0, 5}}},
    };
    for (const Case& c : cases) {
        PlainView(c.xUnit);
        std::vector<Shown> labels = ModeLabels(cell, c.mode);
        ASSERT_EQ(labels.size(), c.labels.size()) << c.xUnit << " " << c.mode;
        EXPECT_EQ(labels[0].key, c.labels[0].key);
        EXPECT_EQ(labels[0].text, c.labels[0].text);
        EXPECT_NEAR(labels[0].x, c.labels[0].x, 1e-9) << c.xUnit << " " << c.mode;
    }
    // The multiple of the speed needs a speed.
    PlainView(1);
    EXPECT_TRUE(ModeLabels(FlatCell(DBL_MAX), 3).empty());
    EXPECT_EQ(ModeLabels(FlatCell(DBL_MAX), 4).size(), 1u);
}

TEST_F(SpecPeaksTest, SyntheticPeaksReadBackFromTheRow) {
    const int32_t cellId = FlatCell(25.0, 32)->GetId();
    struct Case {
        int detection;
        std::vector<int32_t> lines;
        PeakEditParams shape;
        std::vector<std::pair<int, float>> expected; // line, stored value
    };
    auto shape = [](uint32_t width, double amplitude, int32_t profile = 0, double value = -1) {
        PeakEditParams p;
        p.width = width;
        p.amplitude = amplitude;
        p.sidebandProfile = profile;
        p.profileValue = value;
        return p;
    };
    const Case cases[] = {
        // Width 4: the centre and one line on each side at half; the lines at distance 2 stay.
        {1, {10}, shape(4, 8.0), {{8, 1.f}, {9, 4.f}, {10, 8.f}, {11, 4.f}, {12, 1.f}}},
        // Width 6: distances 1 and 2 at 2/3 and 1/3.
        {1, {10}, shape(6, 9.0), {{7, 1.f}, {8, 3.f}, {9, 6.f}, {10, 9.f}, {11, 6.f}, {12, 3.f}, {13, 1.f}}},
        // A P-P amplitude is stored as RMS; lines outside the record are skipped.
        {3, {0, 40}, shape(1, 5.656854249492381), {{0, 2.f}, {1, 1.f}}},
        // Sidebands falling by 0.7 a step from the centre.
        {1, {4, 6, 8}, shape(1, 10.0, 1, 0.0), {{4, 7.f}, {6, 10.f}, {8, 7.f}}},
        // Sidebands rising linearly from a quarter to the centre.
        {1, {2, 4, 6, 8, 10}, shape(1, 8.0, 1, -1.0), {{2, 2.f}, {4, 5.f}, {6, 8.f}, {8, 5.f}, {10, 2.f}}},
    };
    for (const Case& c : cases) {
        PlainView(1, 1, c.detection);
        {
            auto buffer = MakeSpecBuffer({FindDynCell(cellId)});
            CProviderSpecAmplitude* line = Amplitude(*buffer);
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(line->ReplaceLines(std::vector<float>(32, 1.f), 1.25));
            ASSERT_TRUE(line->AddSyntheticPeaks(c.lines, c.shape));
        }
        Reopen();
        const std::vector<DynSample> items = StoredItems(cellId, m_RecordId);
        ASSERT_EQ(items.size(), 32u);
        for (const auto& [index, value] : c.expected)
            EXPECT_NEAR(items[size_t(index)].value, value, 1e-5) << c.shape.width << " line " << index;
    }
}

TEST_F(SpecPeaksTest, NoiseIsTheSameSequenceOnEveryCall) {
    PlainView();
    const int32_t cellId = FlatCell(25.0, 16)->GetId();
    PeakEditParams shape;
    shape.amplitude = 5.0;
    shape.randomSpread = 1.0;
    std::mt19937 generator(5489u);
    const double u1 = std::generate_canonical<double, 53>(generator);
    const double u2 = std::generate_canonical<double, 53>(generator);
    for (int call = 0; call < 2; ++call) {
        {
            auto buffer = MakeSpecBuffer({FindDynCell(cellId)});
            CProviderSpecAmplitude* line = Amplitude(*buffer);
            ASSERT_NE(line, nullptr);
            ASSERT_TRUE(line->AddSyntheticPeaks({3, 7}, shape));
        }
        Reopen();
        const std::vector<DynSample> items = StoredItems(cellId, m_RecordId);
        EXPECT_FLOAT_EQ(items[3].value, float(5.0 + u1 - 0.5)) << call;
        EXPECT_FLOAT_EQ(items[7].value, float(5.0 + u2 - 0.5)) << call;
    }
    EXPECT_NE(u1, u2);
}

TEST_F(SpecPeaksTest, ScaledPeaksMoveToTheLocalPeak) {
    PlainView();
    const int32_t cellId = FlatCell(25.0, 16, 1.25, {{6, 8.f}})->GetId();
    {
        auto buffer = MakeSpecBuffer({FindDynCell(cellId)});
        CProviderSpecAmplitude* line = Amplitude(*buffer);
        ASSERT_NE(line, nullptr);
        // 5 moves up to the peak at 6; 15 (the last line) and 0 stay; 20 stops the list.
        ASSERT_TRUE(line->ScalePeaks({5, 15, 0, 20, 1}, {2.0, 3.0, 0.5, 9.0, 9.0}));
    }
    Reopen();
    const std::vector<DynSample> items = StoredItems(cellId, m_RecordId);
    ASSERT_EQ(items.size(), 16u);
    EXPECT_EQ(float(items[6].value), 16.f);
    EXPECT_EQ(float(items[5].value), 4.f);
    EXPECT_EQ(float(items[15].value), 3.f);
    EXPECT_EQ(items[0].value, 0.5f);
    EXPECT_EQ(float(items[1].value), 1.f);
}

TEST_F(SpecPeaksTest, DeletingUserLabelsLeavesTheOthers) {
    PlainView();
    g_UserGlobalSettings.TopPeakLbl = 1;
    g_UserGlobalSettings.TopPeakCnt = 1;
    CDataCellSpec* cell = FlatCell(25.0, 16, 1.25, {{6, 8.f}});
    // The record's labels are shown, so that a save may remove stored ones.
    View().DisplayLabel = 7;
    View().DisplayUserLabel = 1;
    auto buffer = MakeSpecBuffer({cell});
    CProviderSpecAmplitude* line = Amplitude(*buffer);
    ASSERT_NE(line, nullptr);
    ASSERT_TRUE(line->RebuildLabels(0));
    EXPECT_FALSE(line->HasUserLabels());
    ASSERT_TRUE(line->AddLabel(QStringLiteral("mine"), 0, 0, 1, 7.5, 8.0));
    EXPECT_TRUE(line->HasUserLabels());
    EXPECT_TRUE(line->DeleteUserLabels());
    EXPECT_FALSE(line->HasUserLabels());
    ASSERT_EQ(line->GetLabelList()->size(), 1u);
    EXPECT_EQ(line->GetLabelList()->front()->m_Identity, QStringLiteral("peaklabel"));
    Labels stored;
    ASSERT_TRUE(m_Db->ReadLabels(cell, m_RecordId, &stored));
    EXPECT_EQ(stored.vLabels.GetCount(), 0);
}

} // namespace
} // namespace spectest
