// Both trend windows over an overall velocity cell whose only limit pack is the machine-group
// pack the sample plant gives its fans: the context menu's limit bands show the machine's
// zones, the good one below 2.3 mm/s and the warning one above it, probed in the picture.
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "database/I_Db.h"
#include "tests/controls/ControlsTestSupport.h"
#include "tests/graphs/GraphWndStatic2Support.h"

#include <cmath>

namespace {

using statwnd_test::Find;
using statwnd_test::MenuEntry;

// What differs between the two windows: the menu entry that shows the bands, the picture.
template <class Fixture> struct TrendWndIsoLimitsKind;
template <> struct TrendWndIsoLimitsKind<statwnd_test::StaticWndTest> {
    static QString BandsEntry() { return g_strCommon.On; }
    static constexpr const char* kPicture = "graphs-static-trend-iso-bands";
};
template <> struct TrendWndIsoLimitsKind<statwnd2_test::Static2WndTest> {
    static QString BandsEntry() { return g_strCommon.LimTpBars; }
    static constexpr const char* kPicture = "graphs-ntrend-iso-bands";
};

template <class Fixture> class TrendWndIsoLimitsTest : public Fixture {
protected:
    // An overall velocity cell as the sample plant makes it for fan F1: 10 to 1000 Hz r.m.s.,
    // its machine in group 2 on a flexible foundation, and the machine-group pack alone.
    int32_t IsoCell(const std::vector<double>& values) {
        EXPECT_TRUE(this->m_Machine->SetIsoGroup(4));
        EXPECT_TRUE(this->m_Machine->SetIsoFoundation(4));
        EXPECT_TRUE(this->m_Db->StoreBranch(this->m_Machine));
        CDataCell* cell = this->AddVelocity(QStringLiteral("Overall velocity"), Fixture::Series(values));
        cell->SetDetectType(1);
        cell->SetFreqMin(10);
        cell->SetFreqMax(1000);
        EXPECT_TRUE(cell->CreateIsoLimitPack());
        EXPECT_TRUE(cell->InsertIntoDb());
        return cell->GetId();
    }
    QColor LevelColour(size_t level) {
        const std::vector<SeverityRec> levels = this->m_Db->GetSeverityLevels();
        int32_t colour = 0;
        EXPECT_LT(level, levels.size());
        EXPECT_TRUE(level < levels.size() && this->m_Db->GetSeverityColor(levels[level].Id, colour));
        return QColor(platform::ui::ColorFromRef(COLORREF(colour)));
    }
};

using Windows = ::testing::Types<statwnd_test::StaticWndTest, statwnd2_test::Static2WndTest>;
TYPED_TEST_SUITE(TrendWndIsoLimitsTest, Windows);

TYPED_TEST(TrendWndIsoLimitsTest, TheBandsShowTheMachineGroupZones) {
    g_GraphStyleSet.limitBandAlpha = 255;
    // "Display Limits" at Bars: the static window's On shows the limits as bands.
    g_UserGlobalSettings.LimitView = 1;
    const std::vector<double> values{1.2, 1.8, 3.2, 4.0, 2.9, 1.5};
    const int32_t cell = this->IsoCell(values);
    this->MakeWindow({cell});

    const std::vector<MenuEntry> menu = this->ContextMenu();
    const MenuEntry* limits = Find(menu, g_strCommon.Limits);
    ASSERT_NE(limits, nullptr);
    const MenuEntry* bands = Find(limits->sub, TrendWndIsoLimitsKind<TypeParam>::BandsEntry());
    ASSERT_NE(bands, nullptr);
    this->Command(bands->id);

    auto* painter = this->Painter();
    ASSERT_NE(painter, nullptr);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    ASSERT_TRUE(painter->GetTransforms(&tx, &ty));
    ASSERT_TRUE(tx && ty);
    const QImage picture = painter->grab().toImage();
    controlstest::SaveArtefact(this->m_Window, QString::fromLatin1(TrendWndIsoLimitsKind<TypeParam>::kPicture));

    // The share of the plot's row at the value in the colour; the curve and the grid cross it.
    const int left = int(std::lround(tx->Transform(TypeParam::At(0))));
    const int right = int(std::lround(tx->Transform(TypeParam::At(60.0 * double(values.size() - 1)))));
    ASSERT_LT(left + 100, right);
    auto share = [&](double value, const QColor& colour) {
        const int row = int(std::lround(ty->Transform(value)));
        int hits = 0;
        for (int x = left; x <= right; ++x)
            hits += picture.pixelColor(x, row) == colour ? 1 : 0;
        return double(hits) / double(right - left + 1);
    };
    struct Probe {
        const char* where;
        double value;
        size_t level;
    };
    // Group 2, flexible foundation: 2.3 mm/s parts the good zone from the warning one.
    const Probe probes[] = {{"below 2.3 mm/s", 1.6, 0}, {"above 2.3 mm/s", 3.4, 1}};
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.where);
        EXPECT_GT(share(p.value, this->LevelColour(p.level)), 0.8);
        EXPECT_LT(share(p.value, this->LevelColour(1 - p.level)), 0.05);
    }
}

} // namespace
