// The spectrum view settings, the tool checks of a spectrum line, the captions without a
// record and the band values of the amplitude line, on a real file.
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableBand.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <array>
#include <cfloat>

namespace {

using spectest::SpecRecordTest;

// Checks how a spectrum buffer picks its label mode, view type and axis types, which tools a line
// accepts, the captions without a record and the recomputing of band values. Three sources compete
// in the settings tests: the view, the global user settings and the kept views. The last two
// outlive a test, so SetUp() saves or clears them and TearDown() puts them back. The tests write
// to these sources directly and ask the same buffer again, which has to follow the change without
// being rebuilt.
class SpecViewSettingsTest : public SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        // The order of these five values must match the indexes TearDown() uses to restore them.
        m_Saved = {g_UserGlobalSettings.KeepLabelType, g_UserGlobalSettings.KeepViewType,
                   g_UserGlobalSettings.DispGenLabelTp, g_UserGlobalSettings.SpecTpAxeTypeX,
                   g_UserGlobalSettings.SpecTpAxeTypeY};
        GetKeptSpecViews() = KeptSpecViews{};
    }
    void TearDown() override {
        GetKeptSpecViews() = KeptSpecViews{};
        g_UserGlobalSettings.KeepLabelType = m_Saved[0];
        g_UserGlobalSettings.KeepViewType = m_Saved[1];
        g_UserGlobalSettings.DispGenLabelTp = m_Saved[2];
        g_UserGlobalSettings.SpecTpAxeTypeX = m_Saved[3];
        g_UserGlobalSettings.SpecTpAxeTypeY = m_Saved[4];
        SpecRecordTest::TearDown();
    }
    // A spectrum cell under the branch, stored; one record at the speed (Hz).
    CDataCellSpec* SpecUnder(CBranch* parent, const QString& name, const k220::PhysicalUnit& unit,
                             double speed) {
        CDataCell* made = CreateNewDataCell(CDataCellSpec::kDataType, m_Db.get(), parent);
        made->SetName(name);
        parent->InsertChildSorted(made);
        // EXPECT is used because a GoogleTest ASSERT cannot stand in a function that returns a
        // value.
        EXPECT_TRUE(m_Db->AddCell(made));
        auto* cell = dynamic_cast<CDataCellSpec*>(made);
        // The unit is set before the cell is inserted, and the record is stored after that, for a
        // cell already in the file.
        cell->SetUnit(unit);
        EXPECT_TRUE(cell->InsertIntoDb());
        spectest::SpecShape shape;
        shape.speedHz = speed;
        StoreSpectrum(cell, 0, At(0), spectest::RampLines(16), shape);
        return cell;
    }
    // The amplitude line of the cell's current record, through a buffer kept by the test.

    std::array<int32_t, 5> m_Saved{};
};

TEST_F(SpecViewSettingsTest, LabelDisplayModeFromTheKeptModeTheViewOrTheSetting) {
    auto* cell = AddSpec(QStringLiteral("S"));
    auto buffer = MakeSpecBuffer({cell});
    g_UserGlobalSettings.DispGenLabelTp = 5;
    struct Case {
        int keep;
        int keptKind; // 0: nothing kept
        int kept;
        int view;
        int expected;
    };
    // View modes 2, 3 and 10 are taken as they are, while 0, 1, 11 and -1 fall back to the
    // setting, 5. A kept mode wins just when keeping is on and it is filed under kind 7: with 4
    // kept and 3 in the view, kind 9 gives 3 and kind 7 gives 4.
    const Case cases[] = {
        {0, 0, 0, 0, 5}, {0, 0, 0, 1, 5},   {0, 0, 0, 11, 5}, {0, 0, 0, -1, 5},
        {0, 0, 0, 2, 2}, {0, 0, 0, 10, 10}, {0, 7, 4, 3, 3}, // kept but not asked for
        {1, 0, 0, 3, 3}, {1, 9, 4, 3, 3},   {1, 7, 4, 3, 4}, // the kept spectrum mode
        {1, 7, 8, 1, 8},
    };
    for (const Case& c : cases) {
        // Cleared for each case, since a mode kept by an earlier row would decide the later ones.
        GetKeptSpecViews().LabelModes.clear();
        if (c.keptKind)
            GetKeptSpecViews().LabelModes[c.keptKind] = c.kept;
        g_UserGlobalSettings.KeepLabelType = c.keep;
        View().DisplayLabel = c.view;
        EXPECT_EQ(buffer->GetLabelDisplayMode(), c.expected) << c.keep << " " << c.keptKind << " " << c.view;
    }
    // Asking inserts nothing.
    GetKeptSpecViews().LabelModes.clear();
    g_UserGlobalSettings.KeepLabelType = 1;
    buffer->GetLabelDisplayMode();
    // Reading a map with its index operator would add an entry of 0, which would then pass for a
    // kept mode.
    EXPECT_TRUE(GetKeptSpecViews().LabelModes.empty());
}

TEST_F(SpecViewSettingsTest, KeptViewTypeRulesWhileKeepingIsOn) {
    auto* cell = AddSpec(QStringLiteral("S"));
    auto buffer = MakeSpecBuffer({cell});
    View().ViewType = 3;
    GetKeptSpecViews().ViewTypes[kSpecGraphKind] = 6;
    g_UserGlobalSettings.KeepViewType = 0;
    EXPECT_EQ(buffer->GetViewType(), 3);
    g_UserGlobalSettings.KeepViewType = 1;
    EXPECT_EQ(buffer->GetViewType(), 6);
    GetKeptSpecViews().ViewTypes.clear();
    // Keeping is still on, but with nothing kept the view's own type counts again.
    EXPECT_EQ(buffer->GetViewType(), 3);
}

TEST_F(SpecViewSettingsTest, AxisTypesFromTheViewOrTheSettings) {
    auto* cell = AddSpec(QStringLiteral("S"));
    auto buffer = MakeSpecBuffer({cell});
    g_UserGlobalSettings.SpecTpAxeTypeX = 2;
    g_UserGlobalSettings.SpecTpAxeTypeY = 3;
    // 0 in the view means that no type is chosen there, so the settings 2 and 3 come through.
    View().SpecAxeTypeX = 0;
    View().SpecAxeTypeY = 0;
    EXPECT_EQ(buffer->GetSpecAxisXType(), 2);
    EXPECT_EQ(buffer->GetSpecAxisYType(), 3);
    // A refused type leaves the view as it was instead of being clamped to the nearest valid one.
    for (int refused : {5, 0, -1}) {
        buffer->SetSpecAxisXType(refused);
        EXPECT_EQ(View().SpecAxeTypeX, 0) << refused;
    }
    buffer->SetSpecAxisXType(4);
    EXPECT_EQ(View().SpecAxeTypeX, 4);
    EXPECT_EQ(buffer->GetSpecAxisXType(), 4);
    // The setting is still 3, so reading 1 shows that the view goes first.
    View().SpecAxeTypeY = 1;
    EXPECT_EQ(buffer->GetSpecAxisYType(), 1);
}

TEST_F(SpecViewSettingsTest, ToolsApplyOnlyWhereTheLineHasWhatTheyNeed) {
    // With: the fixture's machine (speed, bearing) and its point with three tree marks, a
    // current spectrum at a known speed. Without: a point straight under the root, no speed.
    CDataCellSpec* with = SpecUnder(m_Point, QStringLiteral("With"), k220::UnitAmpere, 25.0);
    for (int32_t group = 0; group < 3; ++group) {
        TreeMarkRec mark;
        mark.Name = QStringLiteral("M%1").arg(group);
        mark.Value = 10.0 + group;
        mark.IdGroup = group;
        ASSERT_TRUE(m_Db->SaveTreeMark(m_Point, mark));
    }
    auto* root = dynamic_cast<CBranch*>(m_Db->GetTreeRoot());
    CBranch* lonePoint = AddBranch(root, BRANCH_POINT_1D, QStringLiteral("Lone"));
    // DBL_MAX marks the speed as unknown, which the tools that need a speed must recognise.
    CDataCellSpec* without = SpecUnder(lonePoint, QStringLiteral("Without"), k220::UnitAmpere, DBL_MAX);
    CDataCellSpec* velocity = SpecUnder(m_Point, QStringLiteral("Velocity"), k220::UnitMmPerS, 25.0);

    CProviderSpecAmplitude* lineWith = CurrentAmplitudeLine(with);
    CProviderSpecAmplitude* lineWithout = CurrentAmplitudeLine(without);
    ASSERT_TRUE(lineWith && lineWithout);
    struct Case {
        int tool;
        bool with, without;
    };
    // Tools 0, 1 and 7 apply to both lines; 2 to 6, 8 and 9 need something the second line lacks.
    // 10 and -1 lie outside the known tools and are refused for both.
    const Case cases[] = {
        {0, true, true},  {1, true, true},  {2, true, false},   {3, true, false},
        {4, true, false}, {5, true, false}, {6, true, false},   {7, true, true},
        {8, true, false}, {9, true, false}, {10, false, false}, {-1, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(lineWith->CanApplyTool(c.tool), c.with) << c.tool;
        EXPECT_EQ(lineWithout->CanApplyTool(c.tool), c.without) << c.tool;
    }
    // 8 asks for a current or voltage spectrum: a velocity one fails at a known speed.
    CProviderSpecAmplitude* lineVelocity = CurrentAmplitudeLine(velocity);
    ASSERT_NE(lineVelocity, nullptr);
    // Tool 6 needs the speed too, so its success shows that the unit is what tool 8 turns down.
    EXPECT_TRUE(lineVelocity->CanApplyTool(6));
    EXPECT_FALSE(lineVelocity->CanApplyTool(8));
    // 1 asks for the stored row: gone once the record is deleted.
    ASSERT_TRUE(with->DeleteRecordsById({lineWith->GetRecordId()}));
    EXPECT_FALSE(lineWith->CanApplyTool(1));
    EXPECT_TRUE(lineWith->CanApplyTool(0));
    EXPECT_DOUBLE_EQ(lineVelocity->GetRecordTime(), At(0));
}

TEST_F(SpecViewSettingsTest, TitleWithoutARecordIsTheCellPathWithAnEmptyTime) {
    auto* cell = AddSpec(QStringLiteral("Empty"));
    auto buffer = MakeSpecBuffer({cell});
    ASSERT_EQ(buffer->GetActiveRecord(), nullptr);
    // The vector exists without a record, so there is still a cell to take the path from.
    ASSERT_NE(buffer->GetActiveVector(), nullptr);
    const QString path = GetTreeItemPath(cell, true);
    for (int mode : {1, 7}) {
        View().ViewType = mode;
        // Starting from "x" shows that the time is really emptied and not just left alone.
        QString caption, time = QStringLiteral("x");
        buffer->GetCaptionTexts(caption, time);
        EXPECT_EQ(caption, path) << mode;
        EXPECT_TRUE(time.isEmpty()) << mode;
        EXPECT_EQ(buffer->GetTitleText(), path) << mode;
    }
}

TEST_F(SpecViewSettingsTest, InvalidatedBandValuesAreComputedAgainFromTheLine) {
    std::vector<std::unique_ptr<BandXml>> bands;
    bands.push_back(Band(QStringLiteral("g1"), QStringLiteral("Low"), 1, 5));
    bands.push_back(Band(QStringLiteral("g2"), QStringLiteral("High"), 5, 10));
    auto* cell = AddSpec(QStringLiteral("S"), k220::UnitMmPerS, std::move(bands));
    StoreSeries(cell, 0, 1, 16);
    View().BandViewType = 2;
    CProviderSpecAmplitude* line = CurrentAmplitudeLine(cell);
    ASSERT_NE(line, nullptr);
    std::vector<CMovableBand*>* overlays = line->GetBandOverlays();
    ASSERT_TRUE(overlays && overlays->size() == 2);
    std::vector<double> values;
    for (CMovableBand* band : *overlays) {
        // The first request computes the value and sets the cached flag checked next.
        values.push_back(band->GetValue());
        EXPECT_NE(band->m_ValueCached, 0);
        // A stale cached value that only a recomputation replaces.
        band->m_Value = -7;
    }
    line->InvalidateBandValues();
    for (size_t i = 0; i < overlays->size(); ++i) {
        // The flag is read before GetValue(), which would set it again. A result of -7 would mean
        // that the stale value was returned.
        EXPECT_EQ((*overlays)[i]->m_ValueCached, 0);
        EXPECT_DOUBLE_EQ((*overlays)[i]->GetValue(), values[i]);
    }
    // The families give no level yet: no threshold overlay.
    EXPECT_EQ(line->GetFamilyThresholdOverlay(), nullptr);
}

} // namespace
