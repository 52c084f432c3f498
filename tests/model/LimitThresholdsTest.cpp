// The threshold sets, band lists and speed-curve limits that the alarm evaluation of cells
// builds from limit packs, with severity levels stored in a real file.
#include "model/alarms/LimitThresholds.h"
#include "CellTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "model/cells/LimitPacks.h"

#include <cfloat>
#include <cmath>
#include <limits>

using celltest::SeverityFile;
using celltest::TestCell;

namespace {

// Pairs n limits with the ids of the n + 1 levels around them: {2, 4} with {1, 2, 3} means level 2
// between 2 and 4. Counts that don't fit are passed on, which gives the tests their invalid packs.
std::unique_ptr<LimitsPack> LimitThresholdsMakePack(std::vector<double> limits, std::vector<int32_t> ids,
                                     k220::PhysicalUnit unit = k220::UnitMmPerS, int32_t detectTp = 1) {
    return celltest::MakeLimitsPack(0, limits, ids, unit, detectTp);
}

} // namespace

TEST(LimitThresholds, LookupThresholdLevel) {
    // A value on a threshold belongs to the level above it, so 1 gives 20 and 3 gives 40. A set
    // needs one id more than thresholds, or the lookup fails with -1. A lone id answers without a
    // comparison, so even NaN gets level 7.
    const LimitThresholdSet three{{1, 2, 3}, {10, 20, 30, 40}};
    const LimitThresholdSet one{{}, {7}};
    const LimitThresholdSet unfit{{1, 2}, {10, 20}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const LimitThresholdSet* set;
        double x;
        bool ok;
        int32_t id;
    };
    const Case cases[] = {
        {nullptr, 1, false, -1}, {&unfit, 1, false, -1},  {&one, -1e300, true, 7}, {&one, 5, true, 7},
        {&one, nan, true, 7},    {&three, 0.5, true, 10}, {&three, 1, true, 20},   {&three, 2, true, 30},
        {&three, 2.5, true, 30}, {&three, 3, true, 40},   {&three, 1e9, true, 40}, {&three, nan, false, -1},
    };
    for (const Case& c : cases) {
        int32_t id = 99;
        EXPECT_EQ(LookupThresholdLevel(c.set, c.x, id), c.ok) << c.x;
        EXPECT_EQ(id, c.id) << c.x;
    }
}

TEST(LimitThresholds, AmplitudeScaleFactors) {
    const double r2 = std::sqrt(2.0);
    struct Case {
        int32_t from, to;
        bool ok;
        double factor;
    };
    const Case cases[] = {
        {1, 2, true, r2},           {1, 3, true, 2 * r2}, {2, 1, true, 1 / r2}, {2, 3, true, r2},
        {3, 1, true, 1 / (2 * r2)}, {3, 2, true, 1 / r2}, {2, 2, true, 1},      {0, 1, false, 1},
        {1, 0, false, 1},           {1, 4, false, 1},     {5, 2, false, 1}};
    for (const Case& c : cases) {
        // Starts at 7 to show that refused pairs write the factor too: a code outside 1 to 3 on
        // either side returns false and sets 1, which leaves an amplitude multiplied by it
        // unchanged.
        double f = 7;
        EXPECT_EQ(GetAmplitudeScaleFactor(c.from, c.to, f), c.ok) << c.from << "->" << c.to;
        EXPECT_DOUBLE_EQ(f, c.factor) << c.from << "->" << c.to;
    }
}

TEST(LimitThresholds, SpeedCurveLimitWorkedByHand) {
    struct Case {
        double rpm;
        int32_t curve;
        double limit;
    };
    // The sloped part of curve 0 is 0.001227 * rpm - 0.34, and that of curve 1 is 0.000204 * rpm +
    // 0.068. Both are held at 0.15 from below, and at 2.5 and 1.5 from above: at 3000 rpm curve 0
    // would reach 3.341 and is cut to 2.5.
    const Case cases[] = {{300, 0, 0.15},  {400, 0, 0.15},  {1000, 0, 1.227 - 0.34}, {2300, 0, 2.8221 - 0.34},
                          {3000, 0, 2.5},  {20000, 0, 2.5}, {300, 1, 0.15},          {1000, 1, 0.204 + 0.068},
                          {3000, 1, 0.68}, {8000, 1, 1.5},  {20000, 1, 1.5}};
    for (const Case& c : cases)
        EXPECT_NEAR(SpeedCurveLimit(c.rpm, c.curve), c.limit, 1e-12) << c.rpm << " " << c.curve;
}

TEST_F(SeverityFile, OnePackIsConvertedIntoTheUnitAndScaling) {
    // Two conversions act on each limit: 2.54 mm/s is 0.1 ips, and going from detection type 2 to
    // 1 divides by the root of 2, giving about 0.0707. The level ids pass through unchanged.
    auto pack = LimitThresholdsMakePack({2.54, 5.08}, {1, 2, 3}, k220::UnitMmPerS, 2);
    std::vector<const LimitsPack*> packs{pack.get()};
    LimitThresholdSet set;
    set.thresholds = {9}; // emptied first
    ASSERT_TRUE(CollectLimitThresholds(&packs, k220::UnitIps, 1, &set, &m_Db));
    ASSERT_EQ(set.thresholds.size(), 2u);
    EXPECT_NEAR(set.thresholds[0], 0.1 / std::sqrt(2.0), 1e-12);
    EXPECT_NEAR(set.thresholds[1], 0.2 / std::sqrt(2.0), 1e-12);
    EXPECT_EQ(set.levelIds, (std::vector<int32_t>{1, 2, 3}));
    LimitThresholdSet same;
    ASSERT_TRUE(CollectPackThresholds(pack.get(), k220::UnitIps, 1, &same, &m_Db));
    EXPECT_EQ(same.thresholds, set.thresholds);

    std::vector<const LimitsPack*> none;
    EXPECT_FALSE(CollectLimitThresholds(&none, k220::UnitIps, 1, &set, &m_Db));
    EXPECT_FALSE(CollectLimitThresholds(&packs, k220::UnitIps, 1, &set, nullptr));
    EXPECT_FALSE(CollectPackThresholds(nullptr, k220::UnitIps, 1, &set, &m_Db));
}

TEST_F(SeverityFile, TwoPacksMergeToTheMoreSevereLevel) {
    // In each range the first pack is at least as severe as the second, so its levels win. The
    // edges of the second at 3 and 5 then lie between pieces of the same level, and joining those
    // removes them.
    auto a = LimitThresholdsMakePack({2, 4}, {1, 2, 3});
    auto b = LimitThresholdsMakePack({3, 5}, {1, 2, 3});
    std::vector<const LimitsPack*> packs{a.get(), b.get()};
    LimitThresholdSet set;
    ASSERT_TRUE(CollectLimitThresholds(&packs, k220::UnitMmPerS, 0, &set, &m_Db));
    EXPECT_EQ(set.thresholds, (std::vector<double>{2, 4}));
    EXPECT_EQ(set.levelIds, (std::vector<int32_t>{1, 2, 3}));

    // A warning band from 3 to 5 raises the middle of (2, 4) and splits at both edges.
    auto c = LimitThresholdsMakePack({1, 6}, {1, 3, 1});
    auto d = LimitThresholdsMakePack({3, 5}, {1, 2, 1});
    // The milder pack comes first, so level 3 from 1 to 6 has to replace level 2 between 3 and 5,
    // not just fill in around it. The pieces then share one level and join, leaving the limits 1
    // and 6.
    std::vector<const LimitsPack*> cd{d.get(), c.get()};
    ASSERT_TRUE(CollectLimitThresholds(&cd, k220::UnitMmPerS, 0, &set, &m_Db));
    EXPECT_EQ(set.thresholds, (std::vector<double>{1, 6}));
    EXPECT_EQ(set.levelIds, (std::vector<int32_t>{1, 3, 1}));

    // A pack short of thresholds for its ids fails the whole collection.
    auto shortPack = LimitThresholdsMakePack({2}, {1, 2, 3});
    std::vector<const LimitsPack*> withShort{a.get(), shortPack.get()};
    // One valid pack doesn't rescue the list: the pack with one threshold for three ids makes the
    // whole result false.
    EXPECT_FALSE(CollectLimitThresholds(&withShort, k220::UnitMmPerS, 0, &set, &m_Db));
    LevelBandList bands;
    EXPECT_FALSE(BuildPackLevelBands(shortPack.get(), k220::UnitMmPerS, 0, &bands, &m_Db));
}

TEST_F(SeverityFile, BandsOfAPackAndTheirMerge) {
    auto a = LimitThresholdsMakePack({2, 4}, {1, 2, 77});
    LevelBandList bands;
    ASSERT_TRUE(BuildPackLevelBands(a.get(), k220::UnitMmPerS, 0, &bands, &m_Db));
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_EQ(bands[0]->low, -DBL_MAX);
    EXPECT_EQ(bands[0]->high, 2);
    EXPECT_EQ(bands[1]->severity, 5);
    EXPECT_EQ(bands[2]->high, DBL_MAX);
    EXPECT_EQ(bands[2]->levelId, 0); // unknown level: 0 and 0
    EXPECT_EQ(bands[2]->severity, 0);

    // A pack without any threshold is accepted, although it has two ids, and becomes a single band
    // over the whole range.
    auto whole = LimitThresholdsMakePack({}, {3, 1});
    LevelBandList one;
    ASSERT_TRUE(BuildPackLevelBands(whole.get(), k220::UnitMmPerS, 0, &one, &m_Db));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->low, -DBL_MAX);
    EXPECT_EQ(one[0]->high, DBL_MAX);

    // A band of higher severity inside the list: split at both edges, then joined by severity.
    auto band = std::make_unique<LevelBand>(LevelBand{2.5, 3, 9, 3});
    // The new band lies inside the one of level 2 from 2 to 4, whose severity is 5, and cuts it
    // into 2 to 2.5, 2.5 to 3 and 3 to 4, so three bands become five.
    ASSERT_TRUE(MergeLevelBand(std::move(band), &bands));
    ASSERT_EQ(bands.size(), 5u);
    const double lows[] = {-DBL_MAX, 2, 2.5, 3, 4};
    const int32_t ids[] = {1, 2, 3, 2, 0};
    for (size_t i = 0; i < bands.size(); ++i) {
        EXPECT_EQ(bands[i]->low, lows[i]) << i;
        EXPECT_EQ(bands[i]->levelId, ids[i]) << i;
    }
    LevelBandList empty;
    EXPECT_FALSE(MergeLevelBand(std::make_unique<LevelBand>(), &empty));
    EXPECT_FALSE(MergeLevelBand(nullptr, &bands));
}

TEST_F(SeverityFile, SeverityBandListFindsTheMoreSevereBandOnASharedLimit) {
    const LimitThresholdSet set{{1, 2}, {1, 3, 2}};
    std::unique_ptr<SeverityBandList> list = BuildSeverityBandList(&set, &m_Db);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->bands.size(), 3u);
    EXPECT_EQ(list->GetBand(1).name, QStringLiteral("alarm"));
    EXPECT_THROW(list->GetBand(3), std::out_of_range);
    struct Case {
        double x;
        int32_t id;
    };
    // Both ends belong to a band, so 1 and 2 each lie in two bands and the more severe one wins:
    // level 3 both times, from above at 1 and from below at 2. LookupThresholdLevel differs, as it
    // would give level 2 for the value 2.
    const Case cases[] = {{0, 1}, {1, 3}, {1.5, 3}, {2, 3}, {2.5, 2}, {DBL_MAX, 2}};
    for (const Case& c : cases) {
        const SeverityBand* band = list->FindBand(c.x);
        ASSERT_NE(band, nullptr) << c.x;
        EXPECT_EQ(band->levelId, c.id) << c.x;
        EXPECT_EQ(list->found, 1);
    }
    EXPECT_EQ(list->FindBand(std::numeric_limits<double>::quiet_NaN()), nullptr);
    EXPECT_EQ(list->found, 0);

    // Equal severity on both sides: the lower band.
    const LimitThresholdSet flat{{1}, {1, 4}};
    std::unique_ptr<SeverityBandList> equal = BuildSeverityBandList(&flat, &m_Db);
    ASSERT_TRUE(equal);
    EXPECT_EQ(equal->FindBand(1)->levelId, 1);

    // Id 55 is not a known level. BuildPackLevelBands turns such an id into level 0, but here the
    // whole list is refused.
    const LimitThresholdSet unknown{{1}, {1, 55}};
    const LimitThresholdSet unfit{{1}, {1}};
    EXPECT_FALSE(BuildSeverityBandList(&unknown, &m_Db));
    EXPECT_FALSE(BuildSeverityBandList(&unfit, &m_Db));
    EXPECT_FALSE(BuildSeverityBandList(nullptr, &m_Db));
    EXPECT_FALSE(BuildSeverityBandList(&set, nullptr));
}

TEST_F(SeverityFile, SpeedThresholdsFollowTheCurveInTheCellsUnit) {
    const std::vector<SeverityRec> levels = m_Db.GetSeverityLevels();
    ASSERT_EQ(levels.size(), 4u);
    const double hz1000 = 1000.0 / 60.0;
    struct Case {
        double speedHz;
        k220::PhysicalUnit unit;
        bool ok;
        double warning; // in the unit
    };
    const double c1000 = SpeedCurveLimit(1000, 0);
    // Velocity units use curve 0, acceleration units curve 1. At 1000 rpm the factor 2.0 turns
    // 0.887 into 1.774 mm/s, or about 0.0698 ips; the acceleration limit stays at 0.272 g without
    // the factor. Speeds of 0 and DBL_MAX and a displacement unit give no thresholds.
    const Case cases[] = {
        {0, k220::UnitMmPerS, false, 0},
        {DBL_MAX, k220::UnitMmPerS, false, 0},
        {hz1000, k220::UnitMmPerS, true, 2 * c1000},
        {hz1000, k220::UnitIps, true, 2 * c1000 / 25.4},
        {hz1000, k220::UnitG, true, SpeedCurveLimit(1000, 1)},
        {hz1000, k220::UnitMPerS2, true, SpeedCurveLimit(1000, 1) * 9.80665},
        {hz1000, k220::UnitMicrometre, false, 0},
    };
    for (const Case& c : cases) {
        LimitThresholdSet set;
        EXPECT_EQ(BuildSpeedLimitThresholds(&levels, 2.0, c.speedHz, c.unit, set), c.ok) << c.speedHz;
        if (!c.ok)
            continue;
        ASSERT_EQ(set.thresholds.size(), 2u);
        EXPECT_NEAR(set.thresholds[0], c.warning, 1e-9);
        EXPECT_NEAR(set.thresholds[1], 2 * c.warning, 1e-9);
        // Two thresholds need three ids: the first, second and fourth level are taken and the
        // third is passed over. This is why the list of two levels further down is refused.
        EXPECT_EQ(set.levelIds, (std::vector<int32_t>{levels[0].Id, levels[1].Id, levels[3].Id}));
        int32_t id = 0;
        ASSERT_TRUE(LookupThresholdLevel(&set, c.warning, id));
        EXPECT_EQ(id, levels[1].Id);
    }
    const std::vector<SeverityRec> two(levels.begin(), levels.begin() + 2);
    LimitThresholdSet set;
    EXPECT_FALSE(AppendSpeedCurveThresholds(&two, hz1000, set, 0));
    EXPECT_FALSE(AppendDefaultStateIds(&two, set));
    EXPECT_FALSE(AppendDefaultStateIds(nullptr, set));
    ASSERT_TRUE(AppendDefaultStateIds(&levels, set));
    EXPECT_EQ(set.levelIds.size(), 3u);
}

TEST_F(SeverityFile, CheckLimitPacksLeavesTheCellAsItWas) {
    TestCell cell(&m_Db, 5);
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(LimitThresholdsMakePack({2, 5}, {1, 2, 3}));
    packs.push_back(LimitThresholdsMakePack({2, 5}, {1, 2})); // inconsistent
    // The second pack has two ids for two limits. The check must neither repair nor drop it, so
    // the limits text is compared and the packs are counted afterwards.
    cell.AdoptLimitPacks(packs);
    const QString before = cell.GetXmlTexts().Limits;
    CheckLimitPacks(&cell);
    CheckLimitPacks(nullptr);
    EXPECT_EQ(cell.GetXmlTexts().Limits, before);
    std::vector<LimitsPackPtr> all;
    cell.GetLimitPacks(all, true);
    EXPECT_EQ(all.size(), 2u);
}
