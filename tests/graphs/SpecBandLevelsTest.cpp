// The alarm levels of a spectrum band in the related quantities, and the band values in another
// unit they are made of, on spectra stored in a real file.
#include "OverlayTestSupport.h"
#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "graphs/data/BufferSpec.h"
#include "graphs/data/SpecAmplitude.h"
#include "graphs/overlays/MovableBand.h"
#include "tests/graphs/SpecRecordTestSupport.h"

#include <cfloat>
#include <cmath>

namespace {

using spectest::SpecRecordTest;

constexpr double kSpecBandLevelsTwoPi = 6.283185307179586;

class SpecBandLevelsTest : public SpecRecordTest {
protected:
    // A cell of 24 lines a = 1 + i at i x 1.25 Hz with one band "g1" and the packs.
    CDataCellSpec* Cell(const k220::PhysicalUnit& unit, std::vector<std::unique_ptr<LimitsPack>> packs,
                        double from = 10, double to = 20, int32_t detectTp = 1) {
        std::vector<std::unique_ptr<BandXml>> bands;
        bands.push_back(Band(QStringLiteral("g1"), QStringLiteral("Band"), from, to, 1, detectTp));
        auto* cell = AddSpec(QStringLiteral("S%1").arg(++m_Cells), unit, std::move(bands), std::move(packs));
        // The lines are shown in the cell's own unit.
        View().ViewUnit = unit;
        StoreSeries(cell, 0, 1, 24);
        return cell;
    }
    static std::unique_ptr<LimitsPack> PackIn(const k220::PhysicalUnit& unit, std::vector<double> limits) {
        return celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, limits, {1, 2, 3}, unit, 1,
                                        QStringLiteral("g1"), 0);
    }
    // The RMS of a = 1 + i over lines lo..hi, each times (2 pi f)^power, over the window factor.
    static double Rms(int lo, int hi, int power, double window) {
        double sum = 0;
        for (int i = lo; i <= hi; ++i) {
            const double v = (1.0 + i) * std::pow(kSpecBandLevelsTwoPi * 1.25 * i, power);
            sum += v * v;
        }
        return std::sqrt(sum / window);
    }
    int32_t Colour(int32_t id) {
        int32_t colour = -1;
        m_Db->GetSeverityColor(id, colour);
        return colour;
    }

    int m_Cells = 0;
};

TEST_F(SpecBandLevelsTest, VelocitySpectrumGivesAccelerationThenDisplacementLevels) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(PackIn(k220::UnitMicrometre, {2, 4}));     // level 3: far above
    packs.push_back(PackIn(k220::UnitMPerS2, {1000, 2000}));   // level 1: far below
    packs.push_back(PackIn(k220::UnitMmPerS, {0.001, 0.002})); // its own quantity: left out
    CProviderSpecAmplitude* line = CurrentAmplitudeLine(Cell(k220::UnitMmPerS, std::move(packs)));
    ASSERT_NE(line, nullptr);
    std::vector<CProviderSpecAmplitude::BandLevelItem> items;
    ASSERT_TRUE(line->CollectBandLevelsInOtherUnits(QStringLiteral("g1"), items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].Quantity, QStringLiteral("Acceleration"));
    EXPECT_EQ(items[0].LevelId, 1);
    EXPECT_EQ(items[0].Colour, Colour(1));
    EXPECT_EQ(items[1].Quantity, QStringLiteral("Displacement"));
    EXPECT_EQ(items[1].LevelId, 3);
    EXPECT_EQ(items[1].Colour, Colour(3));

    // The values behind them: lines 8 to 16 integrated or derived line by line.
    const double window = line->GetWindowNoiseBandwidth();
    double value = 0;
    ASSERT_TRUE(line->GetBandRmsInUnit(10, 20, 1, k220::UnitMPerS2, value));
    EXPECT_NEAR(value, Rms(8, 16, 1, window) / 1000.0, 1e-6 * value);
    ASSERT_TRUE(line->GetBandRmsInUnit(10, 20, 1, k220::UnitMicrometre, value));
    EXPECT_NEAR(value, Rms(8, 16, -1, window) * 1000.0, 1e-6 * value);
    ASSERT_TRUE(line->GetBandPeakInUnit(10, 20, 1, k220::UnitMicrometre, value));
    EXPECT_NEAR(value, 9.0 / (kSpecBandLevelsTwoPi * 10.0) * 1000.0, 1e-3); // line 8 is the largest after /ω
    // Peak detection of an RMS spectrum: times √2.
    double peak = 0;
    ASSERT_TRUE(line->GetBandRmsInUnit(10, 20, 2, k220::UnitMmPerS, peak));
    EXPECT_NEAR(peak, Rms(8, 16, 0, window) * std::sqrt(2.0), 1e-6 * peak);
}

// The band overlay asks for the levels and draws them as a box (view type 2) with its legend
// above the title: the displacement level in the colour of its severity, nowhere else.
TEST_F(SpecBandLevelsTest, TheBandOverlayShowsTheLevelInItsSeverityColour) {
    g_GraphStyleSet.SetBackground(overlay_test::kWhite);
    g_GraphStyleSet.SetAxis(overlay_test::kBlack, overlay_test::PinnedFont());
    g_GraphStyleSet.SetBand(MakeColorRef(102, 204, 0));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {2, 4}, {1, 2, 4}, k220::UnitMicrometre, 1,
                                             QStringLiteral("g1"), 0));
    View().BandViewType = 2;
    CProviderSpecAmplitude* line = CurrentAmplitudeLine(Cell(k220::UnitMmPerS, std::move(packs)));
    ASSERT_NE(line, nullptr);
    std::vector<CMovableBand*>* overlays = line->GetBandOverlays();
    ASSERT_TRUE(overlays && overlays->size() == 1);
    CMovableBand* band = overlays->front();

    // 0 .. 30 Hz on 50 .. 650 (20 pixels a hertz), 0 .. 50 mm/s on 420 .. 20 (8 pixels a unit).
    CLinearTransform x(0, 30, 50, 650);
    CLinearTransform y(0, 50, 420, 20);
    const platform::ui::RECT plot{50, 20, 650, 420};
    overlay_test::Canvas canvas(700, 440);
    EXPECT_EQ(band->Draw(canvas.dc.get(), &x, &y, &plot, true, false), 1);
    const QImage& image = canvas.Done();
    overlay_test::SaveArtefact(image, "spec-band-levels.png");

    SeverityRec danger;
    ASSERT_TRUE(m_Db->FindSeverityLevel(4, danger));
    const QColor colour(danger.Color & 0xFF, (danger.Color >> 8) & 0xFF, (danger.Color >> 16) & 0xFF);
    // The band runs from 10 Hz (pixel 250) to 20 Hz (450); its box top is the band's value.
    ASSERT_EQ(band->m_Items.size(), 1u);
    EXPECT_EQ(band->m_Items[0].text, QStringLiteral("Displacement"));
    EXPECT_EQ(band->m_Items[0].colour, COLORREF(danger.Color));
    EXPECT_EQ(band->m_Items[0].tag, 4);
    const int top = int(std::lround(420 - 8 * band->GetValue()));
    ASSERT_GT(top, 60);
    EXPECT_TRUE(overlay_test::AnyOfColor(image, 240, top - 60, 300, top, colour, 10)) << "the legend entry";
    EXPECT_FALSE(overlay_test::AnyOfColor(image, 240, top + 2, 460, 419, colour, 10)) << "not in the box";
}

TEST_F(SpecBandLevelsTest, VoltageAndCurrentSpectraHaveNoOtherQuantity) {
    for (const k220::PhysicalUnit& unit : {k220::UnitVolt, k220::UnitAmpere}) {
        std::vector<std::unique_ptr<LimitsPack>> packs;
        packs.push_back(PackIn(unit, {2, 4}));
        CProviderSpecAmplitude* line = CurrentAmplitudeLine(Cell(unit, std::move(packs)));
        ASSERT_NE(line, nullptr);
        std::vector<CProviderSpecAmplitude::BandLevelItem> items(1);
        EXPECT_TRUE(line->CollectBandLevelsInOtherUnits(QStringLiteral("g1"), items));
        EXPECT_TRUE(items.empty());
        EXPECT_FALSE(line->CollectBandLevelsInOtherUnits(QStringLiteral("nope"), items));
    }
}

TEST_F(SpecBandLevelsTest, BandLimitsBecomeLinesPastAFractionOfFivePercent) {
    CProviderSpecAmplitude* line = CurrentAmplitudeLine(Cell(k220::UnitMmPerS, {}));
    ASSERT_NE(line, nullptr);
    const double window = line->GetWindowNoiseBandwidth();
    struct Case {
        double from, to;
        int lo, hi;
    };
    const Case cases[] = {
        {10, 20, 8, 16},   {10.1, 20, 9, 16}, {10.05, 20.05, 8, 16}, // q = 8.04 and 16.04
        {10, 20.1, 8, 17}, {10, 1000, 8, 23}, {-5, 3, 0, 3},         {-DBL_MAX, DBL_MAX, 0, 23},
        {NAN, 5, 0, 4},
    };
    for (const Case& c : cases) {
        double value = 0;
        ASSERT_TRUE(line->GetBandRmsInUnit(c.from, c.to, 1, k220::UnitMmPerS, value)) << c.from;
        EXPECT_NEAR(value, Rms(c.lo, c.hi, 0, window), 1e-9 * value) << c.from << " " << c.to;
        ASSERT_TRUE(line->GetBandPeakInUnit(c.from, c.to, 1, k220::UnitMmPerS, value));
        EXPECT_DOUBLE_EQ(value, 1.0 + c.hi) << c.from << " " << c.to;
    }
    // A unit of another kind converts nothing.
    double value = 0;
    EXPECT_FALSE(line->GetBandRmsInUnit(10, 20, 1, k220::UnitVolt, value));
    EXPECT_EQ(value, -1);
    EXPECT_FALSE(line->GetBandPeakInUnit(10, 20, 1, k220::UnitVolt, value));
    EXPECT_EQ(value, -1);
}

TEST_F(SpecBandLevelsTest, IntegrationUsesHertzWhateverTheAxisShows) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(PackIn(k220::UnitMicrometre, {2, 4}));
    CDataCellSpec* cell = Cell(k220::UnitMmPerS, std::move(packs));
    CProviderSpecAmplitude* hz = CurrentAmplitudeLine(cell);
    ASSERT_NE(hz, nullptr);
    double inHz = 0;
    ASSERT_TRUE(hz->GetBandRmsInUnit(10, 20, 1, k220::UnitMicrometre, inHz));
    View().AxeXUnit = 2; // RPM: the band is 600 to 1200
    CProviderSpecAmplitude* rpm = CurrentAmplitudeLine(cell);
    ASSERT_NE(rpm, nullptr);
    double inRpm = 0;
    ASSERT_TRUE(rpm->GetBandRmsInUnit(600, 1200, 1, k220::UnitMicrometre, inRpm));
    EXPECT_NEAR(inRpm, inHz, 1e-9 * inHz);
    std::vector<CProviderSpecAmplitude::BandLevelItem> items;
    ASSERT_TRUE(rpm->CollectBandLevelsInOtherUnits(QStringLiteral("g1"), items));
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].LevelId, 3);
}

TEST_F(SpecBandLevelsTest, OtherBandDetectionIsEvaluatedAsZero) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(PackIn(k220::UnitMicrometre, {2, 4}));
    packs.push_back(PackIn(k220::UnitMPerS2, {-1, 1}));
    CProviderSpecAmplitude* line = CurrentAmplitudeLine(Cell(k220::UnitMmPerS, std::move(packs), 10, 20, 3));
    ASSERT_NE(line, nullptr);
    std::vector<CProviderSpecAmplitude::BandLevelItem> items;
    ASSERT_TRUE(line->CollectBandLevelsInOtherUnits(QStringLiteral("g1"), items));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].LevelId, 2); // 0 reaches -1 of the acceleration pack
    EXPECT_EQ(items[1].LevelId, 1); // and no threshold of the displacement pack
}

} // namespace
