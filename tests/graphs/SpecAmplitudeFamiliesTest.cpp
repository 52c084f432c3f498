// The harmonic families of the amplitude line over a record stored in a real file: the lazy
// search, its colours and numbers, the family editing the window hands back, the threshold line
// and the line marks, read back from the file after reopening.
#include "SpecRecordTestSupport.h"
#include "tests/graphs/FamilyTestSupport.h"

#include "graphs/base/DistinctColorList.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/HarmFamilies.h"
#include "graphs/families/FamilyOverlays.h"
#include "graphs/families/FamilySetup.h"
#include "graphs/overlays/MovableThold.h"

#include <algorithm>

namespace spectest {
namespace {

class SpecAmplitudeFamiliesTest : public SpecRecordTest {
protected:
    void SetUp() override {
        SpecRecordTest::SetUp();
        if (HasFatalFailure())
            return;
        PlainView();
        TreeMarkRec mark;
        mark.Name = QStringLiteral("M1");
        mark.Value = 142;
        mark.Unit = k220::UnitHz;
        ASSERT_TRUE(m_Db->SaveTreeMark(m_Point, mark));
        mark = TreeMarkRec{};
        mark.Name = QStringLiteral("M50");
        mark.Value = 50;
        mark.Unit = k220::UnitHz;
        ASSERT_TRUE(m_Db->SaveTreeMark(m_Point, mark));
        CDataCellSpec* cell = AddSpec(QStringLiteral("S"));
        ASSERT_NE(cell, nullptr);
        m_CellId = cell->GetId();
        // 400 lines of 1 Hz in mm/s at 25 Hz: the speed with two harmonics, the marks (142
        // with a harmonic at 284) and a free peak at 210, all away from the speed's higher
        // orders, and a small one at 330. Marks in the file: bit 0 on line 10, bit 1 on line 142.
        familytest::TestSpectrum spectrum(400, 1.0);
        for (int f : {25, 50, 75, 142, 210, 284})
            spectrum.AddPeakAtHz(f, 1.0);
        // One under the noise threshold.
        spectrum.AddPeakAtHz(330, 0.05);
        SpecLines lines = RampLines(400);
        lines.a = spectrum.lines;
        std::fill(lines.flags.begin(), lines.flags.end(), uint8_t(0));
        lines.flags[10] = 1;
        lines.flags[142] = 2;
        SpecShape shape;
        shape.stepHz = 1.0;
        shape.speedHz = 25.0;
        m_RecordId = StoreSpectrum(cell, 0, At(0), lines, shape);
        Reopen();
        m_Buffer = MakeSpecBuffer({FindDynCell(m_CellId)});
        m_Line = Amplitude(*m_Buffer);
        ASSERT_NE(m_Line, nullptr);
    }
    void TearDown() override {
        m_Buffer.reset();
        SpecRecordTest::TearDown();
    }
    static const FamilyRecord* Named(const Family::CHarmFamilies& set, const char* name) {
        for (const FamilyRecord& f : set.GetFamilies())
            if (f.name == QString::fromUtf8(name))
                return &f;
        return nullptr;
    }
    static std::vector<QString> Names(const Family::CHarmFamilies& set) {
        std::vector<QString> names;
        for (const FamilyRecord& f : set.GetFamilies())
            names.push_back(f.name);
        return names;
    }
    CCursorDynamic* CursorAt(double x) {
        m_Cursor.SetPosition(x, false);
        return &m_Cursor;
    }

    familytest::ScopedFamilySetup m_Setup;
    int32_t m_CellId = 0;
    int32_t m_RecordId = 0;
    std::unique_ptr<CBuffer_Spec> m_Buffer;
    CProviderSpecAmplitude* m_Line = nullptr;
    CCursorDynamic m_Cursor;
};

TEST_F(SpecAmplitudeFamiliesTest, FamiliesAreFoundOnFirstUseColouredNumberedAndInvalidated) {
    // Nothing searched yet: no threshold, no threshold line.
    double threshold = 0;
    EXPECT_FALSE(m_Line->GetFamilyThreshold(threshold));
    EXPECT_EQ(m_Line->GetFamilyThresholdOverlay(), nullptr);

    Family::CHarmFamilies* set = m_Line->GetHarmonicFamilies();
    ASSERT_NE(set, nullptr);
    // The machine's families only: the marks, then the speed; sorted by amplitude, descending.
    ASSERT_EQ(set->GetCount(), 3u);
    const FamilyRecord* m1 = Named(*set, "M1");
    const FamilyRecord* m50 = Named(*set, "M50");
    const FamilyRecord* speed = Named(*set, "Speed");
    ASSERT_TRUE(m1 && m50 && speed);
    EXPECT_NEAR(speed->frequency, 25.0, 0.01);
    EXPECT_EQ(speed->kind, 7);
    EXPECT_EQ(set->GetXUnitCode(), 1);
    for (uint64_t i = 1; i < set->GetCount(); ++i)
        EXPECT_GE(set->At(int32_t(i - 1)).amplitude, set->At(int32_t(i)).amplitude);
    EXPECT_GT(speed->amplitude, m1->amplitude);
    // Coloured from the palette in the order found and numbered so, then sorted.
    DistinctColorList palette;
    std::vector<int32_t> numbers;
    for (const FamilyRecord& f : set->GetFamilies()) {
        numbers.push_back(f.number);
        EXPECT_EQ(f.colour, int32_t(palette.GetColor(f.number - 1))) << f.name.toStdString();
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(speed->number, 3);

    // The threshold line now has the families' level; a drag hands its level back.
    ASSERT_TRUE(m_Line->GetFamilyThreshold(threshold));
    EXPECT_GT(threshold, 0.0);
    CMovableThold* line = m_Line->GetFamilyThresholdOverlay();
    ASSERT_NE(line, nullptr);
    ASSERT_EQ(line->m_Items.size(), 1u);
    EXPECT_DOUBLE_EQ(line->m_Items.front().value, threshold);
    line->m_Items.front().value = 0.3;
    line->Release(nullptr);
    ASSERT_TRUE(m_Line->GetFamilyThreshold(threshold));
    EXPECT_DOUBLE_EQ(threshold, 0.3);

    // Kept between uses: a later call searches nothing again.
    set->At(0).name = QStringLiteral("Kept");
    EXPECT_EQ(m_Line->GetHarmonicFamilies()->At(0).name, QStringLiteral("Kept"));

    // The automatic search adds the free peak, coloured next.
    m_Line->SetFamilyThreshold(0.1);
    ASSERT_TRUE(m_Line->DetectFamilies());
    ASSERT_EQ(set->GetCount(), 4u);
    const FamilyRecord* peak = Named(*set, "Peak 1");
    ASSERT_NE(peak, nullptr);
    EXPECT_NEAR(peak->frequency, 210.0, 0.01);
    EXPECT_EQ(peak->colour, int32_t(palette.GetColor(3)));
    EXPECT_EQ(peak->number, 4);

    m_Line->InvalidateFamilies();
    EXPECT_EQ(set->GetCount(), 0u);
    // Found again on the next use, the renamed family gone.
    ASSERT_EQ(m_Line->GetHarmonicFamilies()->GetCount(), 3u);
    EXPECT_EQ(Named(*set, "Kept"), nullptr);
}

TEST_F(SpecAmplitudeFamiliesTest, AddingAtARejectedFundamentalLeavesTheCallersSet) {
    Family::CHarmFamilies mine = *m_Line->GetHarmonicFamilies();
    const std::vector<QString> before = Names(mine);
    struct Case {
        double x;
        int expected;
    };
    // On an existing fundamental, on the slope of a peak, on a peak under the threshold.
    for (const Case& c : {Case{25.0, Family::FamErr_AlrdExs}, Case{212.0, Family::FamErr_NoPeak},
                          Case{330.0, Family::FamErr_UNoisTh}}) {
        EXPECT_EQ(m_Line->TestHarmonicFamilyAt(CursorAt(c.x)), c.expected) << c.x;
        EXPECT_FALSE(m_Line->AddHarmonicFamily(QStringLiteral("New"), 0x123456, CursorAt(c.x), &mine)) << c.x;
        EXPECT_EQ(Names(mine), before) << c.x;
    }
    EXPECT_FALSE(m_Line->AddHarmonicFamily(QStringLiteral("New"), 1, nullptr, &mine));
    EXPECT_FALSE(m_Line->AddHarmonicFamily(QStringLiteral("New"), 1, CursorAt(210), nullptr));

    // At the free peak: named, coloured and the one highlighted.
    EXPECT_EQ(m_Line->TestHarmonicFamilyAt(CursorAt(210.0)), Family::FamErr_OK);
    mine.At(0).highlighted = 1;
    ASSERT_TRUE(m_Line->AddHarmonicFamily(QStringLiteral("New"), 0x123456, CursorAt(210.0), &mine));
    ASSERT_EQ(mine.GetCount(), before.size() + 1);
    const FamilyRecord* added = Named(mine, "New");
    ASSERT_NE(added, nullptr);
    EXPECT_NEAR(added->frequency, 210.0, 0.01);
    EXPECT_EQ(added->colour, 0x123456);
    EXPECT_EQ(added->kind, 6);
    for (const FamilyRecord& f : mine.GetFamilies())
        EXPECT_EQ(f.highlighted, &f == added ? 1 : 0) << f.name.toStdString();
    EXPECT_EQ(Names(*m_Line->GetHarmonicFamilies()), Names(mine));
}

TEST_F(SpecAmplitudeFamiliesTest, FamiliesInTheDisplayUnitMarkTheirLinesInTheStoredRecord) {
    struct Case {
        int xUnit;
        double perHz; // display units of one Hz
    };
    for (const Case& c : {Case{1, 1.0}, Case{2, 60.0}, Case{5, 1.0 / 25.0}}) {
        PlainView(c.xUnit);
        m_Buffer = MakeSpecBuffer({FindDynCell(m_CellId)});
        m_Line = Amplitude(*m_Buffer);
        ASSERT_NE(m_Line, nullptr);
        Family::CHarmFamilies mine = *m_Line->GetHarmonicFamilies();
        EXPECT_EQ(mine.GetXUnitCode(), c.xUnit);
        const FamilyRecord* speed = Named(mine, "Speed");
        ASSERT_NE(speed, nullptr);
        EXPECT_NEAR(speed->frequency, 25.0 * c.perHz, 0.01 * c.perHz) << c.xUnit;
        std::vector<long> speedLines;
        for (const FamilyLine& l : speed->lines)
            speedLines.push_back(std::lround(l.frequency / c.perHz));
        EXPECT_EQ(speedLines, (std::vector<long>{50, 75})) << c.xUnit;
        ASSERT_EQ(Named(mine, "M1")->lines.size(), 1u);
        // The cursor's test compares in Hz, whatever the axis shows.
        EXPECT_EQ(m_Line->TestHarmonicFamilyAt(CursorAt(142.0 * c.perHz)), Family::FamErr_AlrdExs) << c.xUnit;
        EXPECT_EQ(m_Line->TestHarmonicFamilyAt(CursorAt(210.0 * c.perHz)), Family::FamErr_OK) << c.xUnit;
        EXPECT_EQ(m_Line->GetHarmonicFamilies()->GetXUnitCode(), c.xUnit);
        // The overlays stand where the axis has the families.
        std::vector<std::unique_ptr<IMovable>>* overlays = m_Line->GetFamilyOverlays();
        ASSERT_TRUE(overlays && overlays->size() == 3u) << c.xUnit;
        for (const auto& overlay : *overlays) {
            auto* family = dynamic_cast<CFreqFamily*>(overlay.get());
            ASSERT_NE(family, nullptr);
            const FamilyRecord* record = Named(mine, family->m_Name.toUtf8().constData());
            ASSERT_NE(record, nullptr);
            EXPECT_DOUBLE_EQ(family->m_Frequency, record->frequency) << c.xUnit;
        }

        // The speed (25 with 50 and 75) stays shown; M50 and M1 (142 with 284) are hidden, so
        // line 50 of both a shown and a hidden family ends unmarked.
        for (uint64_t i = 0; i < mine.GetCount(); ++i) {
            mine.At(int32_t(i)).visible = mine.At(int32_t(i)).name == QStringLiteral("Speed") ? 1 : 0;
            // Amplitudes come back evaluated against the lines.
            mine.At(int32_t(i)).amplitude = -1;
        }
        ASSERT_TRUE(m_Line->SetHarmonicFamilies(&mine));
        for (const FamilyRecord& f : mine.GetFamilies())
            EXPECT_GT(f.amplitude, 0.0) << f.name.toStdString();
        EXPECT_EQ(overlays->size(), 1u);
        EXPECT_FALSE(m_Line->SetHarmonicFamilies(nullptr));

        m_Buffer.reset();
        Reopen();
        const std::vector<DynSample> items = StoredItems(m_CellId, m_RecordId);
        ASSERT_EQ(items.size(), 400u);
        std::vector<std::pair<int, int>> flagged;
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].flag != 0)
                flagged.emplace_back(int(i), int(items[i].flag));
        // Bit 0 on the hidden lines only (line 10 lost its mark); the other bits stay.
        EXPECT_EQ(flagged, (std::vector<std::pair<int, int>>{{142, 3}, {284, 1}})) << c.xUnit;
    }
}

} // namespace
} // namespace spectest
