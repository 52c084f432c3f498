// The limit packs, parameters and XML columns of cells: handing packs out and replacing them,
// level factors from cfg.ini, zones and thresholds with severity levels stored in a real file.
#include "CellTestSupport.h"
#include "core/PhysicalUnitUtils.h"
#include "core/ProgramFolders.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "settings/UserGlobalSettings.h"

#include <QDir>
#include <QFile>

#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <thread>

using celltest::SeverityFile;
using celltest::TestCell;

namespace {

// A pack that fits has one level id more than it has limits, since limits 2 and 5 separate three
// zones. Several tests break this on purpose. By default a pack is enabled and has no band, and an
// ignore of 1 disables it.
std::unique_ptr<LimitsPack> Pack(int32_t type, std::vector<double> limits, std::vector<int32_t> ids,
                                 int32_t detectTp = 1, const char* band = "", int32_t ignore = 0) {
    return celltest::MakeLimitsPack(type, limits, ids, k220::UnitMmPerS, detectTp, QString::fromLatin1(band),
                                    ignore);
}

// The vector is taken by value because AdoptLimitPacks wants one it can change. Callers therefore
// move their packs in or pass a temporary.
void Give(CDataCell& cell, std::vector<std::unique_ptr<LimitsPack>> packs) {
    cell.AdoptLimitPacks(packs);
}

// An initializer list can only be copied from, which unique_ptr forbids, so the packs are moved in
// one at a time. Null arguments are dropped, which lets one helper serve one, two or three packs.
std::vector<std::unique_ptr<LimitsPack>>
Packs(std::unique_ptr<LimitsPack> a, std::unique_ptr<LimitsPack> b = {}, std::unique_ptr<LimitsPack> c = {}) {
    std::vector<std::unique_ptr<LimitsPack>> v;
    for (auto* p : {&a, &b, &c})
        if (*p)
            v.push_back(std::move(*p));
    return v;
}

// Passing true includes disabled packs, so the sizes checked through this helper count everything
// the cell holds.
std::vector<LimitsPackPtr> All(const CDataCell& cell) {
    std::vector<LimitsPackPtr> packs;
    cell.GetLimitPacks(packs, true);
    return packs;
}

} // namespace

TEST_F(SeverityFile, ZonesOfTheOneThresholdPack) {
    // The peak-to-peak value of a sine is 2√2 times its r.m.s. value, about 2.828. Limits 2 and 5
    // given as peak-to-peak therefore become zone borders near 0.707 and 1.768.
    const double r8 = 2 * std::sqrt(2.0);
    struct Case {
        const char* what;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        std::vector<std::pair<double, double>> zones;
    };
    // A case owns its packs through unique_ptr and can't be copied, so the table is filled with
    // push_back and each case gives its packs away in the loop.
    std::vector<Case> cases;
    cases.push_back({"rms", Packs(Pack(4, {2, 5}, {1, 2, 3})), {{-DBL_MAX, 2}, {2, 5}, {5, DBL_MAX}}});
    cases.push_back({"peak-to-peak",
                     Packs(Pack(4, {2, 5}, {1, 2, 3}, 3)),
                     {{-DBL_MAX, 2 / r8}, {2 / r8, 5 / r8}, {5 / r8, DBL_MAX}}});
    // Two threshold packs give no zones even though they are identical: neither is picked and they
    // are not merged.
    cases.push_back({"two packs", Packs(Pack(4, {2, 5}, {1, 2, 3}), Pack(4, {2, 5}, {1, 2, 3})), {}});
    cases.push_back({"plain pack", Packs(Pack(0, {2, 5}, {1, 2, 3})), {}});
    // Two limits need three ids. With only two the whole pack is refused instead of yielding the
    // zones that could still be named.
    cases.push_back({"ids unfit", Packs(Pack(4, {2, 5}, {1, 2})), {}});
    // Id 66 is not among the stored levels, so only its zone from 2 to 5 drops out. The neighbours
    // keep their borders, which leaves a gap in the list.
    cases.push_back(
        {"unknown level skipped", Packs(Pack(4, {2, 5}, {1, 66, 3})), {{-DBL_MAX, 2}, {5, DBL_MAX}}});
    for (Case& c : cases) {
        TestCell cell(&m_Db, 7);
        Give(cell, std::move(c.packs));
        std::vector<LimitZone> zones;
        // The answer is true only when at least one zone came out, so an empty list and a refusal
        // are the same to the caller.
        EXPECT_EQ(cell.GetLimitZones(zones), !c.zones.empty()) << c.what;
        ASSERT_EQ(zones.size(), c.zones.size()) << c.what;
        for (size_t i = 0; i < zones.size(); ++i) {
            EXPECT_DOUBLE_EQ(zones[i].low, c.zones[i].first) << c.what << i;
            EXPECT_DOUBLE_EQ(zones[i].high, c.zones[i].second) << c.what << i;
        }
    }
    TestCell cell(&m_Db, 7);
    Give(cell, Packs(Pack(4, {2, 5}, {1, 2, 3})));
    std::vector<LimitZone> zones;
    ASSERT_TRUE(cell.GetLimitZones(zones));
    // Each zone carries the severity level its id refers to: the middle zone has id 2, named
    // "warn", and the last has id 3 with colour 30.
    EXPECT_EQ(zones[1].level.Name, QStringLiteral("warn"));
    EXPECT_EQ(zones[2].level.Color, 30);
}

TEST_F(SeverityFile, KindAndBandQueries) {
    struct Case {
        const char* what;
        std::vector<std::unique_ptr<LimitsPack>> packs;
        bool active;
    };
    std::vector<Case> cases;
    // Packs of type 1 don't make limits active, even when one has a limit and fitting ids. The
    // plain pack of type 0 further down does so without a single limit.
    cases.push_back({"only order packs", Packs(Pack(1, {}, {}), Pack(1, {1}, {1, 2})), false});
    cases.push_back({"threshold pack disabled", Packs(Pack(4, {1}, {1, 2}, 1, "", 1)), false});
    cases.push_back({"plain pack", Packs(Pack(1, {}, {}), Pack(0, {}, {})), true});
    cases.push_back({"none", {}, false});
    for (Case& c : cases) {
        TestCell cell(&m_Db, 7);
        Give(cell, std::move(c.packs));
        EXPECT_EQ(cell.HasActiveLimits(), c.active) << c.what;
    }

    TestCell cell(&m_Db, 7);
    // Two enabled packs without a band stand beside one disabled pack of band g1. The queries
    // below differ in whether they count the disabled one.
    Give(cell, Packs(Pack(3, {}, {}), Pack(4, {}, {}, 1, "g1", 1), Pack(0, {}, {}, 1, "")));
    EXPECT_FALSE(cell.HasLimitPackForBand(QString())); // packs with an empty band guid exist
    EXPECT_TRUE(cell.HasLimitPackForBand(QStringLiteral("g1")));
    // Band guids are compared with regard to case.
    EXPECT_FALSE(cell.HasLimitPackForBand(QStringLiteral("G1")));
    // Type 0 is answered with false although a pack of that type is present, so this query can't
    // be used to look for plain packs. The other three types are simply absent.
    for (int32_t type : {0, 5, 1, 2})
        EXPECT_FALSE(cell.HasLimitPackOfType(type)) << type;
    EXPECT_TRUE(cell.HasLimitPackOfType(3));
    EXPECT_TRUE(cell.HasLimitPackOfType(4)); // disabled counts
    std::vector<LimitsPackPtr> enabled;
    cell.GetLimitPacks(enabled, false);
    EXPECT_EQ(enabled.size(), 2u);
    std::vector<LimitsPackPtr> band;
    // The band's only pack is disabled, so it is listed only when disabled packs are asked for,
    // while HasLimitPackForBand above has already answered true.
    cell.GetLimitPacksForBand(QStringLiteral("g1"), band, false);
    EXPECT_TRUE(band.empty());
    cell.GetLimitPacksForBand(QStringLiteral("g1"), band, true);
    EXPECT_EQ(band.size(), 1u);
}

TEST_F(SeverityFile, ReplacingTheBandsPacks) {
    for (bool all : {false, true}) {
        TestCell cell(&m_Db, 7);
        // Band g1 has an enabled and a disabled pack, and g2 has one. Replacing only the enabled
        // pack leaves the disabled one, g2 and the new pack, which makes 3; replacing all leaves
        // g2 and the new pack, which makes 2.
        Give(cell, Packs(Pack(4, {}, {}, 1, "g1", 0), Pack(4, {}, {}, 1, "g1", 1), Pack(0, {}, {}, 1, "g2")));
        auto added = Pack(3, {}, {}, 1, "g1");
        added->name = QStringLiteral("new");
        // The null entry must be skipped, not stored. The cell takes its own copy, so the test
        // goes on owning the pack it passed.
        cell.ReplaceBandLimitPacks(QStringLiteral("g1"), {added.get(), nullptr}, all);
        const std::vector<LimitsPackPtr> packs = All(cell);
        ASSERT_EQ(packs.size(), all ? 2u : 3u) << all;
        if (!all) {
            EXPECT_EQ(packs[0]->ignore, 1); // the band's disabled pack stays
        }
        EXPECT_EQ(packs.back()->name, QStringLiteral("new"));
        EXPECT_NE(packs.back().get(), added.get()); // a copy
    }

    TestCell cell(&m_Db, 7);
    auto a = Pack(0, {1}, {1, 2});
    // The same pointer given twice yields two packs, as duplicates are not merged, and the null
    // between them adds nothing.
    cell.SetLimitPacksFromList({a.get(), nullptr, a.get()});
    EXPECT_EQ(All(cell).size(), 2u);
    // The clone has to be taken before the cell is emptied, because it is later the source from
    // which the packs are put back.
    std::unique_ptr<LimPackVect> clone = cell.CloneLimitPacks();
    EXPECT_EQ(clone->limVect.GetCount(), 2);
    cell.SetLimitPacks(LimPackVect());
    EXPECT_TRUE(All(cell).empty());
    EXPECT_EQ(clone->limVect.GetCount(), 2); // the clone is the caller's
    cell.SetLimitPacks(*clone);
    std::vector<std::unique_ptr<LimitsPack>> copies;
    // Here packs without a band are matched by an empty guid, whereas HasLimitPackForBand answers
    // false for one.
    cell.CloneLimitPacksForBand(QString(), copies, true);
    EXPECT_EQ(copies.size(), 2u);
}

TEST_F(SeverityFile, AHandedOutPackOutlivesItsReplacement) {
    TestCell cell(&m_Db, 7);
    Give(cell, Packs(Pack(4, {2, 5}, {1, 2, 3})));
    // The held pointer keeps the pack alive by itself, so code that reads limits may go on using
    // it after the cell's list has been replaced.
    LimitsPackPtr held = All(cell)[0];
    cell.SetLimitPacks(LimPackVect());
    // The list is empty at this point, so setting the factor has to create a pack to hold it. That
    // new pack shows 3 below, while the held one stays at 1.
    cell.SetLimitLevel(3.0);
    EXPECT_EQ(GetPackLimits(*held), (std::vector<double>{2, 5}));
    EXPECT_EQ(held->quelmlim_lvl, 1.0); // unchanged by the later change
    EXPECT_EQ(All(cell)[0]->quelmlim_lvl, 3.0);
}

TEST_F(SeverityFile, ThresholdsOverTwoPacksAndEvaluators) {
    TestCell cell(&m_Db, 7, k220::UnitMmPerS);
    // The plain pack reaches level 2 at 3 and level 3 at 5, later than the threshold pack does at
    // 2 and 4. The result therefore equals the first pack's limits, and neither 3 nor 5 shows up
    // as an extra threshold.
    Give(cell, Packs(Pack(4, {2, 4}, {1, 2, 3}), Pack(0, {3, 5}, {1, 2, 3}), Pack(4, {9}, {1, 3}, 1, "", 1)));
    LimitThresholdSet set;
    ASSERT_TRUE(cell.BuildOwnLimitThresholds(set)); // the disabled pack is left out
    EXPECT_EQ(set.thresholds, (std::vector<double>{2, 4}));
    EXPECT_EQ(set.levelIds, (std::vector<int32_t>{1, 2, 3}));

    TestCell none(&m_Db, 8);
    EXPECT_FALSE(none.BuildOwnLimitThresholds(set));
    TestCell unfit(&m_Db, 9);
    // Two limits with two ids don't fit, and with no other pack in the cell nothing can be built.
    Give(unfit, Packs(Pack(0, {2, 4}, {1, 2})));
    EXPECT_FALSE(unfit.BuildOwnLimitThresholds(set));

    // Evaluators: every threshold pack, enabled or not, whose ids fit; in r.m.s.
    TestCell orders(&m_Db, 10);
    // Detector type 2 marks a peak value, so the limit 2 becomes 2/√2, about 1.414, in the
    // evaluator.
    auto first = Pack(4, {2}, {1, 3}, 2);
    first->ord_o = 1;
    first->ord_a = 1;
    // This pack has two limits and only two ids. It is passed over without making the whole call
    // fail, so the third pack moves up to index 1.
    auto skipped = Pack(4, {2, 3}, {1, 3});
    auto third = Pack(4, {1}, {1, 2}, 1, "", 1);
    third->ord_o = 2;
    Give(orders, Packs(std::move(first), std::move(skipped), std::move(third)));
    // The vector starts with three entries so that a final size of 2 shows its old content was
    // replaced, not added to.
    std::vector<PackEvaluator> evaluators(3);
    ASSERT_TRUE(orders.BuildPackEvaluators(evaluators));
    ASSERT_EQ(evaluators.size(), 2u);
    EXPECT_EQ(evaluators[0].ord_o, 1);
    EXPECT_EQ(evaluators[0].ord_a, 1);
    EXPECT_EQ(evaluators[1].ord_o, 2);
    ASSERT_TRUE(evaluators[0].evaluator);
    // The value lies 0.01 above the converted limit, near 1.424, so the check doesn't depend on
    // which band the limit itself belongs to. Had the limit stayed at 2, this value would still
    // fall into level 1.
    EXPECT_EQ(evaluators[0].evaluator->FindBand(2 / std::sqrt(2.0) + 0.01)->levelId, 3);
    EXPECT_EQ(evaluators[0].evaluator->FindBand(1.0)->levelId, 1);
}

// cfg.ini in the test's data folder holds the program's default level factors.
class LevelFactors : public SeverityFile {
protected:
    // The factors are saved, overwritten with 1 in memory and then loaded, so the 1.5 and 0.8 the
    // tests see must have come from the file. The folder has to exist before the save, and the old
    // values must be kept before they are overwritten.
    void SetUp() override {
        SeverityFile::SetUp();
        QDir().mkpath(GetDataFolder());
        QFile::remove(GetCfgIniPath());
        m_Saved = {g_UserGlobalSettings.QuelmLimitLvl, g_UserGlobalSettings.QuelmLimitLvl_acc};
        g_UserGlobalSettings.QuelmLimitLvl = 1.5;
        g_UserGlobalSettings.QuelmLimitLvl_acc = 0.8;
        ASSERT_TRUE(g_UserGlobalSettings.Save());
        g_UserGlobalSettings.QuelmLimitLvl = 1;
        g_UserGlobalSettings.QuelmLimitLvl_acc = 1;
        ASSERT_TRUE(g_UserGlobalSettings.Load());
    }
    // The settings object is global to the process, so both factors are put back and the file is
    // removed; otherwise later tests would run with 1.5 and 0.8. The base fixture is torn down
    // last, mirroring the setup order.
    void TearDown() override {
        g_UserGlobalSettings.QuelmLimitLvl = m_Saved.first;
        g_UserGlobalSettings.QuelmLimitLvl_acc = m_Saved.second;
        QFile::remove(GetCfgIniPath());
        SeverityFile::TearDown();
    }
    std::pair<double, double> m_Saved;
};

TEST_F(LevelFactors, DefaultsFromCfgIni) {
    TestCell empty(&m_Db, 7);
    // Reading is not free of side effects: a cell without packs gets one pack holding both
    // defaults, as the list fetched next shows.
    EXPECT_EQ(empty.ReadPackLevelFactor(false), 1.5);
    std::vector<LimitsPackPtr> packs = All(empty);
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0]->quelmlim_lvl, 1.5);
    EXPECT_EQ(packs[0]->quelmlim_lvl_acc, 0.8);
    EXPECT_EQ(empty.ReadPackLevelFactor(true), 0.8); // now from the one pack

    TestCell two(&m_Db, 8);
    // With two packs there is no single one to read, so the default from the settings is answered.
    // Comparing the stored text before and after shows that neither pack was written to.
    Give(two, Packs(Pack(3, {}, {}), Pack(3, {}, {})));
    const QString before = two.GetXmlTexts().Limits;
    EXPECT_EQ(two.ReadPackLevelFactor(false), 1.5);
    EXPECT_EQ(two.GetXmlTexts().Limits, before); // both unchanged
    EXPECT_EQ(two.ReadPackLevelFactor(true), 0.8);

    TestCell one(&m_Db, 9);
    // The first setter creates the pack and the second must find and reuse it. A second pack would
    // make the reads below fall back to the defaults.
    one.SetLimitLevelAcc(2.5);
    one.SetLimitLevel(3.5);
    ASSERT_EQ(All(one).size(), 1u);
    EXPECT_EQ(one.ReadPackLevelFactor(false), 3.5);
    EXPECT_EQ(one.ReadPackLevelFactor(true), 2.5);

    // The Delvan copy takes both factors, from Delvan cells only.
    CDataCellDelvan source(&m_Db, nullptr);
    source.SetLimitLevel(4.0);
    source.SetLimitLevelAcc(0.25);
    CDataCellDelvan target(&m_Db, nullptr);
    // The target has no packs yet, so the copy also has to create the one that holds both factors.
    target.CopyLevelFactorsFrom(&source);
    EXPECT_EQ(target.ReadPackLevelFactor(false), 4.0);
    EXPECT_EQ(target.ReadPackLevelFactor(true), 0.25);
    CDataCellDelvan other(&m_Db, nullptr);
    // The source is not a Delvan cell, so nothing is copied. The check looks at the packs
    // directly, because reading a factor here would itself add a pack.
    other.CopyLevelFactorsFrom(&one);
    EXPECT_TRUE(All(other).empty());
}

TEST_F(SeverityFile, TreeQueriesFindStaticCellsWithThePackKind) {
    CBranch root(&m_Db, nullptr, BRANCH_MACHINE);
    auto* point = new CBranch(&m_Db, &root, BRANCH_POINT_1D);
    root.InsertChildSorted(point);
    auto* a = new TestCell(&m_Db, 1);
    // This cell has packs of both kinds looked for and must still be missing from both results,
    // which leaves its not being static as the only reason.
    auto* b = new TestCell(&m_Db, 2, k220::UnitMmPerS, false); // not static
    auto* c = new TestCell(&m_Db, 3);
    auto* d = new TestCell(&m_Db, 4);
    Give(*a, Packs(Pack(3, {}, {})));
    Give(*b, Packs(Pack(3, {}, {}), Pack(4, {}, {})));
    // The pack is disabled, yet the cell is expected in the threshold search: these queries ask
    // what kind of pack is present, not whether it is in use.
    Give(*c, Packs(Pack(4, {}, {}, 1, "", 1)));
    Give(*d, Packs(Pack(0, {}, {}), Pack(3, {}, {})));
    for (TestCell* cell : {a, b, c}) {
        cell->SetParent(point);
        point->InsertChildSorted(cell);
    }
    // This cell hangs directly on the machine, without a point between them, so the search has to
    // look at the cells of each branch it passes.
    d->SetParent(&root);
    root.InsertChildSorted(d);

    // The list starts with a null entry, which must survive: the search appends to the caller's
    // vector and doesn't clear it.
    std::vector<CDataCell*> found{nullptr};
    ASSERT_TRUE(CollectCellsWithLevelFactorPacks(&root, &found));
    std::vector<CDataCell*> cells;
    // The expected order is taken from CollectCells, so the test asks for the tree's own order
    // without fixing how siblings are sorted.
    root.CollectCells(cells);
    std::vector<CDataCell*> expected{nullptr};
    for (CDataCell* cell : cells)
        if (cell == a || cell == d)
            expected.push_back(cell);
    EXPECT_EQ(found, expected);
    std::vector<CDataCell*> thresholds;
    ASSERT_TRUE(CollectCellsWithThresholdPacks(point, &thresholds));
    EXPECT_EQ(thresholds, (std::vector<CDataCell*>{c}));
    // A missing branch or a missing result list is answered with false instead of being followed.
    EXPECT_FALSE(CollectCellsWithThresholdPacks(nullptr, &thresholds));
    EXPECT_FALSE(CollectCellsWithThresholdPacks(&root, nullptr));
}

TEST_F(SeverityFile, EightReadersWhileThePacksAreReplaced) {
    TestCell cell(&m_Db, 7);
    Give(cell, Packs(Pack(4, {2, 5}, {1, 2, 3})));
    std::atomic<bool> done{false};
    std::atomic<int> failures{0};
    std::vector<std::thread> readers;
    for (int t = 0; t < 8; ++t) {
        // The thread number is captured by value because the loop variable changes and ends before
        // the threads do. Everything else is captured by reference and stays alive until the join.
        readers.emplace_back([&, t] {
            while (!done.load()) {
                // The three queries run one after another, so each may see a different set of
                // packs. Their results are therefore not compared with each other; only the packs
                // already handed out are checked, each by itself.
                std::vector<LimitsPackPtr> packs;
                cell.GetLimitPacks(packs, true);
                std::vector<LimitZone> zones;
                cell.GetLimitZones(zones);
                LimitThresholdSet set;
                cell.BuildOwnLimitThresholds(set);
                for (const LimitsPackPtr& pack : packs) {
                    // Every pack handed out stays whole to the end.
                    const std::vector<double> limits = GetPackLimits(*pack);
                    // Each pack the writer installs has one id more than it has limits, so a
                    // mismatch can only come from a pack that was changed or freed while being
                    // read.
                    if (GetPackAlarmIds(*pack).size() != limits.size() + 1 || pack->ToText().isEmpty())
                        ++failures;
                }
                if (t % 2 == 0)
                    std::this_thread::yield();
            }
        });
    }
    // The rounds alternate between one pack with two limits and two packs with one and no limit.
    // Both the length of the list and the size of its packs keep changing, which a reader without
    // a stable copy would trip over.
    for (int i = 0; i < 10000; ++i) {
        if (i % 2 == 0)
            Give(cell, Packs(Pack(4, {double(i), double(i) + 1}, {1, 2, 3})));
        else
            Give(cell, Packs(Pack(4, {1}, {1, 3}), Pack(0, {}, {2})));
    }
    // The flag has to be set before the join, as the readers loop until they see it.
    done = true;
    for (std::thread& t : readers)
        t.join();
    EXPECT_EQ(failures.load(), 0);
}

TEST_F(SeverityFile, DefaultRegulatorByUnitAnswersTheSave) {
    struct Case {
        const char* what;
        k220::PhysicalUnit unit;
        double abs, min, rel;
    };
    // The defaults are 0.5 mm/s for velocity and 0.3 g for acceleration, restated in the cell's
    // own unit. ConvertUnitValue changes its argument in place: 0.5 mm/s becomes about 0.0197
    // in/s, and 0.3 g about 2.94 m/s2.
    double ips = 0.5;
    ASSERT_TRUE(ConvertUnitValue(ips, k220::UnitMmPerS, k220::UnitIps));
    double ms2 = 0.3;
    ASSERT_TRUE(ConvertUnitValue(ms2, k220::UnitG, k220::UnitMPerS2));
    // A free text unit can't be converted, so it gets an absolute step of 0 and relies on the
    // relative 0.3. An undefined unit gets 1 and 0.01 instead.
    const Case cases[] = {
        {"mm/s", k220::UnitMmPerS, 0.5, 0, 0.3},
        {"in/s", k220::UnitIps, ips, 0, 0.3},
        {"m/s2", k220::UnitMPerS2, ms2, 0, 0.3},
        {"free text", MakeCustomUnit(QStringLiteral("bar-x")), 0, 0, 0.3},
        {"undefined", k220::UnitNone, 1, 0, 0.01},
    };
    for (const Case& c : cases) {
        TestCell cell(&m_Db, 7, c.unit);
        // The reference is taken before the reset and read after it, so the reset has to refill
        // this same object; putting a new regulator in its place would leave the reference
        // dangling.
        XmlRegulator& reg = *cell.GetParams()->Regulator;
        reg.allReadings = 1;
        reg.intervalOnly = 1;
        reg.saveIntervalSec = 5;
        reg.saveMinIntervalSec = 9;
        reg.QuantifierType = 3;
        SetRegulatorAbs(reg, 8);
        // A further entry is added so that the count of 1 below proves the list was replaced and
        // not merely written at its first position.
        reg.abs.Add(new SDS_DOUBLE(9));
        ASSERT_TRUE(cell.ResetRegulatorToDefault()) << c.what;
        // The reset must save exactly once, counted by the test cell.
        EXPECT_EQ(cell.saves, 1);
        EXPECT_EQ(reg.allReadings, 0);
        EXPECT_EQ(reg.intervalOnly, 0);
        // 21600 seconds are six hours.
        EXPECT_EQ(reg.saveIntervalSec, 21600);
        EXPECT_EQ(reg.saveMinIntervalSec, 0);
        EXPECT_EQ(reg.QuantifierType, 0);
        ASSERT_EQ(reg.abs.GetCount(), 1) << c.what;
        EXPECT_NEAR(reg.abs[0]->dVal, c.abs, 1e-12) << c.what;
        ASSERT_EQ(reg.min.GetCount(), 1);
        EXPECT_EQ(reg.min[0]->dVal, c.min);
        ASSERT_EQ(reg.rel.GetCount(), 1);
        EXPECT_EQ(reg.rel[0]->dVal, c.rel) << c.what;
    }
    // A failed save is answered; the regulator stays reset in memory.
    TestCell failing(&m_Db, 7);
    // The failure is reported only through the return value. There is no rollback, so a caller
    // that gets false holds a cell that differs from what is stored.
    failing.saveResult = false;
    failing.GetParams()->Regulator->saveIntervalSec = 5;
    EXPECT_FALSE(failing.SetDefaultRegulator());
    EXPECT_EQ(failing.GetParams()->Regulator->saveIntervalSec, 21600);
}

TEST_F(SeverityFile, SavingControlCellAndMachineRunThreshold) {
    TestCell cell(&m_Db, 7);
    TestCell control(&m_Db, 8);
    // The control cell's first minimum becomes the lower end of the range in which saving is
    // allowed.
    SetRegulatorMin(*control.GetParams()->Regulator, 0.5);
    // These fields start with other values so that the call can be seen to overwrite them: the
    // alarm and the target cell both go to -1, and the save type from 0 to 2.
    cell.GetParams()->CtrlAlarm = 4;
    cell.GetParams()->DstCellId = 12;
    cell.GetParams()->CtrlSaveType = 0;
    ASSERT_TRUE(cell.SetSavingControlCell(&control));
    const XmlCellParams& p = *cell.GetParams();
    EXPECT_EQ(p.CtrlCellId, 8);
    EXPECT_EQ(p.CtrlSaveType, 2);
    EXPECT_EQ(p.CtrlAlarm, -1);
    EXPECT_EQ(p.DstCellId, -1);
    EXPECT_EQ(p.CtrlFrom, 0.5);
    EXPECT_EQ(p.CtrlTo, DBL_MAX);
    EXPECT_EQ(cell.saves, 0); // not saved

    TestCell noMin(&m_Db, 9);
    // Without a minimum the range is open at the bottom, so the earlier 0.5 must not stay behind
    // from the previous control cell.
    ASSERT_TRUE(cell.SetSavingControlCell(&noMin));
    EXPECT_EQ(p.CtrlFrom, -DBL_MAX);
    TestCell same(&m_Db, 7);
    TestCell dynamic(&m_Db, 10, k220::UnitMmPerS, false);
    // The refused candidates are the cell itself, another object with the same id 7, a cell that
    // is not static, and null. The second shows that the ids are compared, not just the addresses.
    // The last accepted control, 9, stays in place.
    EXPECT_FALSE(cell.SetSavingControlCell(&cell));
    EXPECT_FALSE(cell.SetSavingControlCell(&same));
    EXPECT_FALSE(cell.SetSavingControlCell(&dynamic));
    EXPECT_FALSE(cell.SetSavingControlCell(nullptr));
    EXPECT_EQ(p.CtrlCellId, 9);

    struct Case {
        int32_t machRun;
        std::vector<double> min;
        double value;
        bool valid;
        double out;
    };
    // With mode 0 the stored value counts and is valid only above zero, but it is handed out
    // either way, and a minimum of 7 is ignored. With mode 1 the first minimum counts, so {2.5, 9}
    // gives 2.5 despite the stored -1, and an empty list leaves the output at 42.
    const Case cases[] = {
        {0, {}, -1.0, false, -1.0}, {0, {}, 3.0, true, 3.0},      {0, {7}, 0.0, false, 0.0},
        {1, {}, 3.0, false, 42.0},  {1, {2.5, 9}, -1, true, 2.5},
    };
    for (const Case& c : cases) {
        TestCell t(&m_Db, 11);
        t.GetParams()->MachRunThld = c.machRun;
        t.GetParams()->ValMachRunThld = c.value;
        std::vector<double> min = c.min;
        SetDoubleList(t.GetParams()->Regulator->min, min);
        // The flag starts as the opposite of what is expected, so a call that forgot to set it
        // would fail the check.
        bool valid = !c.valid;
        double out = 42.0;
        // The call itself succeeds even when there is no usable threshold; that is told only by
        // the flag.
        ASSERT_TRUE(t.GetMachineRunThreshold(valid, out));
        EXPECT_EQ(valid, c.valid) << c.machRun << " " << c.value;
        EXPECT_EQ(out, c.out) << c.machRun << " " << c.value;
    }

    TestCell loop(&m_Db, 12);
    // A number that was never set reads as -1, which keeps it apart from a real number.
    EXPECT_EQ(loop.GetLoopNumber(), -1);
    EXPECT_EQ(loop.GetRelayNumber(), -1);
    loop.GetParams()->Loop->LoopNumber = 3;
    loop.GetParams()->Relay->RelayNumber = 4;
    EXPECT_EQ(loop.GetLoopNumber(), 3);
    EXPECT_EQ(loop.GetRelayNumber(), 4);
    EXPECT_EQ(loop.GetRegulatorSpecHighPass(), 1);
    loop.GetParams()->Regulator->specHipass = 0;
    // The copy belongs to the caller, and setting 5 in it must not reach the cell, which keeps its
    // 0.
    std::unique_ptr<XmlRegulator> copy(loop.CloneOwnRegulator());
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->specHipass, 0);
    copy->specHipass = 5;
    EXPECT_EQ(loop.GetRegulatorSpecHighPass(), 0);
    EXPECT_EQ(loop.GetViewType(false), 0);
    EXPECT_EQ(loop.GetViewType(true), 1);
}

TEST_F(SeverityFile, RowColumnsAreReadOneByOne) {
    // A damaged unit item in GraphView: that record keeps what it read before the fault,
    // every other column is applied and one line goes to the error sink.
    CDataCellWideband source(&m_Db, nullptr);
    // Something is put into every column, so a column that was dropped while reading the row would
    // be noticed below.
    source.GetGraphView()->Grid = 4;
    source.GetGraphView()->ViewDetectTp = 2;
    source.GetParams()->StatExport = 1;
    source.GetParams()->CustomOpcName = QStringLiteral("opc");
    source.GetLabels()->vLabels.Add(new Label);
    source.GetCellBands()->BandVect.Add(new BandXml);
    Give(source, Packs(Pack(4, {2}, {1, 2})));
    CellRec row;
    source.FillDbRow(row);
    // This id has to turn up in the error line, where it tells which record is damaged.
    row.ID = 31;
    EXPECT_EQ(row.XmlParams, source.GetParams()->ToText());

    CellRec damaged = row;
    // Items are read in their declared order: ViewDetectTp before ViewSpeedUnit, Grid after.
    damaged.GraphView = QStringLiteral("<GraphView><Grid>4</Grid>\n<ViewSpeedUnit></ViewSpeedUnit>\n"
                                       "<ViewDetectTp>2</ViewDetectTp>\n</GraphView>\n");
    std::unique_ptr<CDataCell> cell(CreateDataCellFromRow(&m_Db, damaged));
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->GetGraphView()->ViewDetectTp, 2); // read before the fault
    // Grid stands first in the text with the value 4 and is still lost, because the order of
    // reading decides and not the position in the text.
    EXPECT_EQ(cell->GetGraphView()->Grid, 0);         // after it
    EXPECT_EQ(cell->GetParams()->CustomOpcName, QStringLiteral("opc"));
    EXPECT_EQ(cell->GetParams()->StatExport, 1);
    EXPECT_EQ(cell->GetLabels()->vLabels.GetCount(), 1);
    EXPECT_EQ(cell->GetCellBands()->BandVect.GetCount(), 1);
    EXPECT_EQ(All(*cell).size(), 1u);
    const QStringList lines = m_Sink.Lines();
    // One line for the whole column is enough: the items after the fault don't add lines of their
    // own.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("Cell 31, column GraphView: Bin Size ERR")))
        << lines[0].toStdString();

    // The texts go back into a row unchanged; a row without StatExport reports 2.
    std::unique_ptr<CDataCell> again(CreateDataCellFromRow(&m_Db, row));
    CellRec back;
    again->FillDbRow(back);
    EXPECT_EQ(back.GraphView, row.GraphView);
    EXPECT_EQ(back.Labels, row.Labels);
    EXPECT_EQ(back.Bands, row.Bands);
    EXPECT_EQ(back.Limits, row.Limits);
    EXPECT_EQ(back.XmlParams, row.XmlParams);
    row.XmlParams = QStringLiteral("<XmlCellParams><Cloud>0</Cloud>\n</XmlCellParams>\n");
    std::unique_ptr<CDataCell> noStat(CreateDataCellFromRow(&m_Db, row));
    EXPECT_EQ(noStat->GetParams()->StatExport, 2);
    EXPECT_EQ(noStat->GetParams()->Cloud, 0);
    // Still the one line from the damaged row: neither the intact row nor the one with missing
    // items counts as an error.
    EXPECT_EQ(m_Sink.Lines().size(), 1);
}

TEST_F(SeverityFile, BalancingFilesListedInTimeOrderAndReadBack) {
    CDataCellBalancing cell(&m_Db, nullptr);
    cell.SetId(40);
    // The list starts with a leftover entry, which must be gone afterwards. Having no files is a
    // success with an empty list, not a failure.
    std::vector<BalancingFileInfo> files{BalancingFileInfo()};
    ASSERT_TRUE(cell.ListBalancingFiles(files));
    EXPECT_TRUE(files.empty());
    // The length 10 is given because the second content has a zero byte in the middle; without it
    // the array would end after "first".
    const QByteArray bytes[] = {QByteArray("second file"), QByteArray("first\0file", 10)};
    // The later day is saved first, so the order of saving and the order of time disagree and the
    // listing has to sort: day 3, saved second, comes out first.
    const int days[] = {9, 3};
    for (int i = 0; i < 2; ++i) {
        BalInfoXml description;
        description.Instr = 10 + i;
        description.Note = QStringLiteral("note %1").arg(i);
        CellBinaryRec item;
        item.DateTime = {2024, 1, uint16_t(days[i]), 10, 0, 0, 0};
        item.Size = int32_t(bytes[i].size());
        item.Data.reset(new uint8_t[size_t(item.Size)]);
        std::memcpy(item.Data.get(), bytes[i].constData(), size_t(item.Size));
        item.XmlInfo = description.ToText();
        // The record is stored under 40, the id given to the cell above, which is how the listing
        // finds it.
        ASSERT_TRUE(m_Db.SaveCellBinaryItem(40, item));
    }
    ASSERT_TRUE(cell.GetBalancingFiles(files));
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].Time.day, 3);
    EXPECT_EQ(files[0].Note, QStringLiteral("note 1"));
    EXPECT_EQ(files[0].Instrument, 11);
    EXPECT_EQ(files[1].Note, QStringLiteral("note 0"));
    // The listing carries the description without the content, so the size is 0 here. The real
    // size comes from reading the file by its id.
    EXPECT_EQ(files[0].Size, 0);
    uint8_t* data = nullptr;
    int size = 0;
    ASSERT_TRUE(cell.ReadBalancingFileData(files[0].Id, data, size));
    // The buffer is handed over as a raw pointer and has to be freed by the caller with delete[],
    // so it is wrapped before the first check that uses it.
    std::unique_ptr<uint8_t[]> owned(data);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(data), size), bytes[1]);
    uint8_t* none = nullptr;
    // Ids of zero and below are refused, and the caller's pointer stays null, so there is nothing
    // to free.
    EXPECT_FALSE(cell.ReadBalancingFile(0, none, size));
    EXPECT_FALSE(cell.ReadBalancingFile(-3, none, size));
    EXPECT_EQ(none, nullptr);
}
