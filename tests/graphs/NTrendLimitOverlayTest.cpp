/*
 * Tests how a velocity cell's limit packs become the overlay of a trend graph and how an edited
 * overlay is written back into its pack. MakeCell stores a cell and reopens the database, so the
 * code under test works on data as read and not on the objects the test built. Setup hands that
 * cell to the build or save call, and Stored reopens the database again to see what was kept.
 * Since a reopening looks m_Cell up anew, Setup and Amplitude are called after MakeCell and before
 * Stored.
 */
#include "NTrendSeriesSupport.h"

#include "graphs/data/NTrendLimitOverlay.h"
#include "model/cells/LimitPacks.h"
#include "model/cells/XmlRegulator.h"
#include "model/tree/SdsInt.h"

using namespace ntrendtest;

namespace {

// Serves both as input to MakeCell and as the result of Stored, so a test compares like with like.
// It is filled by position: the order of the fields matters, and a fifth value of 1 makes a
// disabled pack while leaving it out keeps the pack enabled.
struct PackSpec {
    int type;
    k220::PhysicalUnit unit;
    std::vector<double> limits;
    // A pack that can be saved to has one id more than it has limits: {0.005} goes with {0, 2}.
    std::vector<int32_t> ids;
    int ignore = 0;
};

class NTrendLimitOverlayTest : public ntrendtest::NTrendDbTest {
protected:
    void SetUp() override {
        ntrendtest::NTrendDbTest::SetUp();
        // The setting is global to the process and one test changes it. Restoring it in TearDown
        // works even when an ASSERT ends that test early.
        m_Saved = g_UserGlobalSettings.ChangeLimitsByMouse;
    }
    void TearDown() override {
        g_UserGlobalSettings.ChangeLimitsByMouse = m_Saved;
        ntrendtest::NTrendDbTest::TearDown();
    }
    // A velocity cell in m/s with the packs, stored and read back.
    void MakeCell(const std::vector<PackSpec>& specs) {
        auto* cell = AddStatic<CDataCellWideband>(QStringLiteral("Pump DE"), {{10, 0.004}});
        cell->SetUnit(k220::UnitMPerS);
        LimPackVect packs;
        for (const PackSpec& s : specs) {
            auto* pack = new LimitsPack;
            pack->type = s.type;
            pack->unit = s.unit;
            pack->ignore = s.ignore;
            for (double v : s.limits)
                pack->limits.Add(new SDS_DOUBLE(v));
            for (int32_t id : s.ids)
                pack->alarmId.Add(new SDS_INT(id));
            packs.limVect.Add(pack);
        }
        cell->SetLimitPacks(packs);
        ASSERT_TRUE(cell->InsertIntoDb());
        // The id is what survives the reopening; Reopen finds the new cell object by it.
        m_CellId = cell->GetId();
        Reopen();
    }
    void Reopen() {
        m_Db->CloseDatabase();
        Open();
        m_Cell = m_Db->FindCell(m_CellId);
        ASSERT_NE(m_Cell, nullptr);
        // The tree was read again: the next cell goes under the point as read.
        m_Point = dynamic_cast<CBranch*>(m_Cell->GetParent());
        ASSERT_NE(m_Point, nullptr);
    }
    NTrendLimitSetup Setup(bool editable = true) {
        NTrendLimitSetup s;
        s.cell = m_Cell;
        s.db = m_Db.get();
        s.bufferHasGenerator = true;
        s.bufferEditable = editable;
        return s;
    }
    // The cell's packs as stored: limits, ids and the disabled flag of each.
    std::vector<PackSpec> Stored() {
        // Without reopening, the packs could come from the object the save call has just changed,
        // and a save that never reached the database would go unnoticed.
        Reopen();
        std::vector<LimitsPackPtr> packs;
        // Disabled packs must come back too: the test with the empty overlay reads a pack whose
        // ignore is 1.
        m_Cell->GetLimitPacks(packs, true);
        std::vector<PackSpec> out;
        for (const LimitsPackPtr& p : packs) {
            PackSpec s{p->type, p->unit, {}, {}, p->ignore};
            for (int i = 0; i < p->limits.GetCount(); ++i)
                s.limits.push_back(p->limits[i]->dVal);
            for (int i = 0; i < p->alarmId.GetCount(); ++i)
                s.ids.push_back(p->alarmId[i]->iVal);
            out.push_back(s);
        }
        return out;
    }
    // The cell's amplitude series shown in the unit.
    CNTrendProvider_Ampl& Amplitude(const k220::PhysicalUnit& unit) {
        m_Gen = std::make_unique<CellGen>(dynamic_cast<CDataCellStatic*>(m_Cell));
        m_Gen->SetShownUnit(unit);
        m_Ampl = std::make_unique<CNTrendProvider_Ampl>(m_Gen.get(), 0);
        return *m_Ampl;
    }
    // Converting between m/s and mm/s can leave a difference in the last bits. Nine decimals
    // remove it, so that whole vectors can be compared with ==, and still keep limits such as
    // 0.003 exact enough.
    static std::vector<double> Rounded(const std::vector<double>& v) {
        std::vector<double> out;
        for (double x : v)
            out.push_back(std::round(x * 1e9) / 1e9);
        return out;
    }

    bool m_Saved = false;
    int32_t m_CellId = 0;
    CDataCell* m_Cell = nullptr;
    // Declared before the series, so it is destroyed after it: the series holds a plain pointer to
    // this generator.
    std::unique_ptr<CellGen> m_Gen;
    std::unique_ptr<CNTrendProvider_Ampl> m_Ampl;
};

TEST_F(NTrendLimitOverlayTest, OnlyOnePackWithTheSwitchOnAndAnEditableBufferIsEditable) {
    struct Case {
        int packs;
        bool switchOn;
        bool bufferEditable;
        bool editable;
    };
    // The limits are in m/s and the overlay is asked for in mm/s, so 0.004 and 0.006 come out as 4
    // and 6. The second case is the editable one; the others differ from it in one condition each,
    // which shows that one missing condition is enough.
    const PackSpec a{4, k220::UnitMPerS, {0.004}, {0, 2}};
    const PackSpec b{4, k220::UnitMPerS, {0.006}, {0, 3}};
    for (Case c : {Case{2, true, true, false}, Case{1, true, true, true}, Case{1, false, true, false},
                   Case{1, true, false, false}}) {
        MakeCell(c.packs == 2 ? std::vector<PackSpec>{a, b} : std::vector<PackSpec>{a});
        g_UserGlobalSettings.ChangeLimitsByMouse = c.switchOn;
        auto overlay = BuildNTrendLimitOverlay(Setup(c.bufferEditable), k220::UnitMmPerS);
        ASSERT_NE(overlay, nullptr) << c.packs;
        auto* own = dynamic_cast<CNTrendLimitOverlay*>(overlay.get());
        ASSERT_NE(own, nullptr);
        EXPECT_EQ(own->IsEditable(), c.editable) << c.packs << c.switchOn << c.bufferEditable;
        // In the series' unit; two packs merged.
        EXPECT_EQ(Rounded(own->Limits().thresholds),
                  c.packs == 2 ? (std::vector<double>{4, 6}) : (std::vector<double>{4}));
    }
}

// The two specs differ from a pack that does give an overlay in one value each: type 3 in the
// first, ignore 1 in the second.
TEST_F(NTrendLimitOverlayTest, NoOverlayForOneType3PackOrNoEnabledPack) {
    for (const PackSpec& spec :
         {PackSpec{3, k220::UnitMPerS, {0.004}, {0, 2}}, PackSpec{4, k220::UnitMPerS, {0.004}, {0, 2}, 1}}) {
        MakeCell({spec});
        EXPECT_EQ(BuildNTrendLimitOverlay(Setup(), k220::UnitMmPerS), nullptr) << spec.type;
    }
    // An enabled pack of type 4 again, so that only the missing generator can be the reason for
    // the null result.
    MakeCell({PackSpec{4, k220::UnitMPerS, {0.004}, {0, 2}}});
    NTrendLimitSetup noBuffer = Setup();
    noBuffer.bufferHasGenerator = false;
    EXPECT_EQ(BuildNTrendLimitOverlay(noBuffer, k220::UnitMmPerS), nullptr);
}

// The overlay draws on the axis of the series' unit: it keeps its own values, sorted, while
// the pack gets the converted ones.
TEST_F(NTrendLimitOverlayTest, SavingConvertsIntoThePackAndTheOverlayKeepsItsUnit) {
    MakeCell({PackSpec{4, k220::UnitMPerS, {0.005}, {0, 2}}});
    auto& ampl = Amplitude(k220::UnitMmPerS);
    // The thresholds are in mm/s and out of order on purpose. Saving sorts {7, 3} to {3, 7} and
    // writes 0.003 and 0.007 into the pack, whose single limit and two ids are replaced by two
    // limits and three ids.
    CNTrendLimitOverlay overlay(nullptr, m_CellId, m_Db.get(), LevelList{{7, 3}, {0, 2, 3}}, 1);

    ASSERT_TRUE(SaveNTrendLimitOverlay(Setup(), &overlay, &ampl));
    const std::vector<PackSpec> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(Rounded(stored[0].limits), (std::vector<double>{0.003, 0.007}));
    EXPECT_EQ(stored[0].ids, (std::vector<int32_t>{0, 2, 3}));
    EXPECT_EQ(stored[0].ignore, 0);
    EXPECT_EQ(overlay.Limits().thresholds, (std::vector<double>{3, 7}));
    // The ids are not reordered along with the thresholds: they belong to positions in the sorted
    // list, not to the threshold they were passed with.
    EXPECT_EQ(overlay.Limits().levelIds, (std::vector<int32_t>{0, 2, 3}));
}

TEST_F(NTrendLimitOverlayTest, AnEmptyOverlayDisablesThePack) {
    MakeCell({PackSpec{4, k220::UnitMPerS, {0.005, 0.008}, {0, 2, 3}}});
    auto& ampl = Amplitude(k220::UnitMmPerS);
    // No limits and one id still keep the rule of one id more than limits, so this is saved and
    // not refused. The pack stays in the cell, emptied and with ignore set to 1.
    CNTrendLimitOverlay overlay(nullptr, m_CellId, m_Db.get(), LevelList{{}, {0}}, 1);
    ASSERT_TRUE(SaveNTrendLimitOverlay(Setup(), &overlay, &ampl));
    const std::vector<PackSpec> stored = Stored();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(stored[0].limits.empty());
    EXPECT_EQ(stored[0].ids, (std::vector<int32_t>{0}));
    EXPECT_EQ(stored[0].ignore, 1);
}

TEST_F(NTrendLimitOverlayTest, SavingRefusesWhatDoesNotFitAndLeavesTheCell) {
    struct Case {
        const char* what;
        PackSpec pack;
        LevelList limits;
    };
    // Each case breaks one condition only. In the first the counts fit, but mm/s cannot be
    // converted to micrometres; in the second the overlay has one limit and one id; in the third
    // the overlay fits and the pack has one limit and one id.
    const std::vector<Case> cases = {
        {"displacement pack under a velocity view", {4, k220::UnitMicrometre, {40}, {0, 2}}, {{3}, {0, 2}}},
        {"overlay ids not one more than its limits", {4, k220::UnitMPerS, {0.005}, {0, 2}}, {{3}, {0}}},
        {"pack ids not one more than its limits", {4, k220::UnitMPerS, {0.005}, {0}}, {{3}, {0, 2}}},
    };
    for (const Case& c : cases) {
        MakeCell({c.pack});
        auto& ampl = Amplitude(k220::UnitMmPerS);
        CNTrendLimitOverlay overlay(nullptr, m_CellId, m_Db.get(), c.limits, 1);
        EXPECT_FALSE(SaveNTrendLimitOverlay(Setup(), &overlay, &ampl)) << c.what;
        const std::vector<PackSpec> stored = Stored();
        ASSERT_EQ(stored.size(), 1u);
        // Compared without rounding: a refused save converts nothing, so the stored limits must
        // come back exactly as they went in.
        EXPECT_EQ(stored[0].limits, c.pack.limits) << c.what;
        EXPECT_EQ(stored[0].ids, c.pack.ids) << c.what;
        EXPECT_EQ(overlay.Limits().thresholds, c.limits.thresholds) << c.what;
    }
}

} // namespace
