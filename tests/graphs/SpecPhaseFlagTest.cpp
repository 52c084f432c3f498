// The phase and flag lines of spectrum records on a real file: the phase range of the view,
// its switch between reads, the value lookup with its 1 % snapping, the phase shift of an
// integration and of the rotation flag, and the labels of the phase line.
#include "graphs/data/SpecPhaseFlag.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableLabel.h"
#include "model/cells/Labels.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <cmath>
#include <limits>

namespace {

using spectest::SpecLines;
using spectest::SpecRecordTest;
using spectest::SpecShape;

class SpecPhaseFlagTest : public SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        View().AxeXUnit = 1;
        View().PhaseType = 1;
        g_UserGlobalSettings.PhaseType = 1;
    }
    void TearDown() override {
        m_Buffer.reset();
        SpecRecordTest::TearDown();
    }
    // One record of the layout with the phases; its phase line.
    CProviderSpecPhase* PhaseLine(const std::vector<float>& phases, int type = 1, const SpecShape& shape = {},
                                  const k220::PhysicalUnit& cellUnit = k220::UnitMmPerS) {
        SpecLines lines = spectest::RampLines(int(phases.size()));
        lines.phase = phases;
        m_CellObj = AddSpec(QStringLiteral("Phase %1").arg(++m_Cells), cellUnit);
        StoreSpectrum(m_CellObj, type, At(0), lines, shape);
        m_Buffer = MakeSpecBuffer({m_CellObj});
        if (!m_Buffer->GetVectors().front()->GetRecord(0, m_Record))
            return nullptr;
        CProviderSpecPhase* phase = nullptr;
        m_Record->GetPhaseProvider(phase);
        return phase;
    }
    static std::vector<float> Values(IProviderLine* line) {
        std::vector<float> v;
        EXPECT_TRUE(line->GetValues(v));
        return v;
    }

    std::unique_ptr<CBuffer_Spec> m_Buffer;
    CDataCellSpec* m_CellObj = nullptr;
    CRecSpec* m_Record = nullptr;
    int m_Cells = 0;
};

TEST_F(SpecPhaseFlagTest, RangeOfTheViewFoldsThePhase) {
    struct Case {
        int view, setting;
        float shown;
        double from, to;
    };
    const Case cases[] = {
        {1, 1, 350.f, 0, 360}, {2, 1, -10.f, -180, 180},
        {3, 2, 350.f, 0, 360}, {0, 2, -10.f, -180, 180}, // the view's value outside 1..3: the setting
        {0, 3, 350.f, 0, 360},                           // a setting other than 1 or 2 counts as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.view << "/" << c.setting);
        View().PhaseType = c.view;
        g_UserGlobalSettings.PhaseType = c.setting;
        CProviderSpecPhase* phase = PhaseLine({350.f, 90.f});
        ASSERT_NE(phase, nullptr);
        const std::vector<float> v = Values(phase);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FLOAT_EQ(v[0], c.shown);
        EXPECT_FLOAT_EQ(v[1], 90.f);
        CScale scale;
        ASSERT_TRUE(phase->GetYRange(scale));
        EXPECT_EQ(scale.GetFrom(), c.from);
        EXPECT_EQ(scale.GetMax(), c.to);
    }
}

TEST_F(SpecPhaseFlagTest, RangeSwitchBetweenReadsRebuildsTheBlock) {
    CProviderSpecPhase* phase = PhaseLine({350.f, 200.f});
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(Values(phase), (std::vector<float>{350.f, 200.f}));
    EXPECT_EQ(phase->LoadedPhaseType, 1);
    View().PhaseType = 2;
    EXPECT_EQ(Values(phase), (std::vector<float>{-10.f, -160.f}));
    EXPECT_EQ(phase->LoadedPhaseType, 2);
    View().PhaseType = 1;
    EXPECT_EQ(Values(phase), (std::vector<float>{350.f, 200.f}));
}

TEST_F(SpecPhaseFlagTest, ValueAtInterpolatesAndSnapsWithinOnePercent) {
    SpecShape shape;
    shape.stepHz = 2.0;
    CProviderSpecPhase* phase = PhaseLine({40.f, 50.f, 60.f, 70.f}, 1, shape);
    ASSERT_NE(phase, nullptr);
    struct Case {
        double line; // x in lines
        double expected;
    };
    const Case cases[] = {
        {1.5, 55.0},   // halfway
        {1.25, 52.5},  // a quarter
        {2.005, 60.0}, // within 1 % past line 2
        {2.995, 70.0}, // within 1 % before line 3
        {-0.5, 40.0},  // before line 0 by less than a spacing
        {3.0, 70.0},   // the last line
        {3.5, 0.0},    // between the last line and beyond
        {-1.5, 0.0},   // more than a spacing before
        {1e300, 0.0},  // far out: clamped before the integer part
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_NEAR(phase->GetValueAt(c.line * 2.0), c.expected, 1e-4);
    }
    EXPECT_EQ(phase->GetValueAt(std::numeric_limits<double>::quiet_NaN()), 0.0);
    EXPECT_EQ(phase->GetValueAt(DBL_MAX), 0.0);
    EXPECT_EQ(phase->GetValueAt(-DBL_MAX), 0.0);

    CCursorStatic marker;
    marker.SetPosition(3.0, false);
    for (int mode : {1, 6}) {
        marker.SetMode(mode);
        EXPECT_NEAR(phase->GetMarkerValue(&marker), 55.0, 1e-4) << mode;
    }
    marker.SetMode(7);
    EXPECT_EQ(phase->GetMarkerValue(&marker), 0.0);
    EXPECT_EQ(phase->GetMarkerValue(nullptr), 0.0);
}

TEST_F(SpecPhaseFlagTest, SpacingZeroGivesNoValue) {
    // Orders without a speed have no line spacing.
    View().AxeXUnit = 5;
    SpecShape shape;
    shape.speedHz = 0.0;
    CProviderSpecPhase* phase = PhaseLine({40.f, 50.f}, 1, shape);
    ASSERT_NE(phase, nullptr);
    EXPECT_EQ(phase->GetValueAt(0.0), 0.0);
}

TEST_F(SpecPhaseFlagTest, IntegrationAndRotationShiftThePhase) {
    struct Case {
        uint8_t flag1;
        const char* axis;
        float shown;
    };
    // A velocity record shown as displacement: one integration, -90°, or +90° against the
    // rotation.
    for (const Case c : {Case{0, "°", 10.f}, Case{0x20, "°ᴬᴿ", 190.f}}) {
        SCOPED_TRACE(c.flag1);
        View().ViewUnit = k220::UnitMicrometre;
        SpecShape shape;
        shape.flag1 = c.flag1;
        CProviderSpecPhase* phase = PhaseLine({100.f, 100.f}, 1, shape);
        ASSERT_NE(phase, nullptr);
        EXPECT_EQ(phase->GetYAxisText(), QString::fromUtf8(c.axis));
        const std::vector<float> v = Values(phase);
        ASSERT_EQ(v.size(), 2u);
        EXPECT_FLOAT_EQ(v[1], c.shown);
    }
    // Equal units leave the stored phase.
    View().ViewUnit = k220::UnitMmPerS;
    CProviderSpecPhase* same = PhaseLine({100.f, 100.f}, 2);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(Values(same), (std::vector<float>{100.f, 100.f}));
}

TEST_F(SpecPhaseFlagTest, TypeZeroHasFlagsAndNoPhase) {
    SpecLines lines = spectest::RampLines(4);
    lines.flags = {0, 5, 0, 7};
    auto* cell = AddSpec(QStringLiteral("Plain"));
    StoreSpectrum(cell, 0, At(0), lines);
    m_Buffer = MakeSpecBuffer({cell});
    CRecSpec* r = nullptr;
    ASSERT_TRUE(m_Buffer->GetVectors().front()->GetRecord(0, r));
    CProviderSpecPhase* phase = nullptr;
    EXPECT_FALSE(r->GetPhaseProvider(phase));
    CProviderSpecPhase* active = reinterpret_cast<CProviderSpecPhase*>(1);
    EXPECT_FALSE(m_Buffer->GetActivePhaseProvider(active));
    CProvideSpecLineFlag* flags = nullptr;
    ASSERT_TRUE(r->GetFlagProvider(flags));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(flags->GetFlags(bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 5, 0, 7}));
    // Freed by the memory limiter, the block comes back on the next read.
    EXPECT_TRUE(flags->Release());
    ASSERT_TRUE(flags->GetFlags(bytes));
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0, 5, 0, 7}));
}

TEST_F(SpecPhaseFlagTest, DeletedAmplitudeLabelKeepsThePhaseLabels) {
    View().DisplayUserLabel = 1;
    CProviderSpecPhase* phase = PhaseLine({10.f, 20.f, 30.f});
    ASSERT_NE(phase, nullptr);
    CProviderSpecAmplitude* amplitude = nullptr;
    ASSERT_TRUE(m_Record->GetAmplitudeProvider(amplitude));
    ASSERT_TRUE(phase->AddLabel(QStringLiteral("phase"), 1.0, 20.0, 1, 1.25, 20.0));
    ASSERT_TRUE(amplitude->AddLabel(QStringLiteral("amp"), 1.0, 2.0, 1, 1.25, 2.0));
    // The window shows the stored labels: the amplitude line rebuilds its list from the record.
    amplitude->MarkLabelsDirty();
    std::vector<CMovableLabel*>* own = amplitude->GetLabelList();
    ASSERT_NE(own, nullptr);
    CMovableLabel* ampLabel = nullptr;
    for (CMovableLabel* l : *own) {
        if (l->m_Text == QStringLiteral("amp"))
            ampLabel = l;
    }
    ASSERT_NE(ampLabel, nullptr);
    ASSERT_TRUE(amplitude->DeleteLabel(ampLabel));

    const int32_t cellId = m_CellObj->GetId();
    const int32_t recordId = m_Record->GetId();
    m_Buffer.reset();
    Reopen();
    Labels stored;
    ASSERT_TRUE(m_Db->ReadLabels(m_Db->FindCell(cellId), recordId, &stored));
    ASSERT_EQ(stored.vLabels.GetCount(), 1);
    EXPECT_EQ(stored.vLabels[0]->text, QStringLiteral("phase"));
    EXPECT_EQ(stored.vLabels[0]->graphType, 2);
}

} // namespace
