// The bands and labels of a cell: its own bands as copies, the bands in force on a machine
// tree with their enabled packs, and its labels.
#include "model/cells/CellBands.h"
#include "model/cells/DataCellTypes.h"
#include "model/cells/Labels.h"
#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"
#include "tests/model/CellTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using BandList = std::vector<std::unique_ptr<BandXml>>;

// The name stays empty, which a later check relies on to show that renaming a copy did not reach
// the cell.
std::unique_ptr<BandXml> Band(const char* guid, int32_t ignore = 0) {
    auto band = std::make_unique<BandXml>();
    band->guid = QString::fromLatin1(guid);
    band->ignore = ignore;
    return band;
}

// Takes plain pairs because an initializer list hands out its elements as const, and a unique_ptr
// could not be moved out of it.
BandList Bands(std::initializer_list<std::pair<const char*, int32_t>> list) {
    BandList bands;
    for (auto [guid, ignore] : list)
        bands.push_back(Band(guid, ignore));
    return bands;
}

// Keeps the order, so one comparison of the result checks both which bands are there and their
// sequence.
QStringList Guids(const BandList& bands) {
    QStringList out;
    for (const auto& band : bands)
        out << band->guid;
    return out;
}

CBranch* AddBranch(CBranch* parent, int32_t type, int32_t id) {
    auto* branch = new CBranch(nullptr, parent, type);
    branch->SetId(id);
    parent->InsertChildSorted(branch);
    return branch;
}

// Plant → machine (id 2) → point (id 3) → cell, with bands on every level.
class BandTree : public ::testing::Test {
protected:
    // The cell knows the point as its parent but is held by the fixture, not by the tree.
    void SetUp() override {
        m_Machine = AddBranch(m_Root.get(), BRANCH_MACHINE, 2);
        m_Point = AddBranch(m_Machine, BRANCH_POINT_1D, 3);
        m_Cell = std::make_unique<CDataCellSpec>(nullptr, m_Point);
        m_Cell->SetId(40);
    }
    // Each pack passes from its unique_ptr to the list. The list ends with this function, so the
    // cell must not depend on it afterwards.
    void SetPacks(std::vector<std::unique_ptr<LimitsPack>> packs) {
        LimPackVect list;
        for (auto& pack : packs)
            list.limVect.Add(pack.release());
        m_Cell->SetLimitPacks(list);
    }
    // A pack is tied to its band only by the guid, and a non-zero ignore disables it. Everything
    // else is the same for all packs, so the tests tell them apart by name.
    static std::unique_ptr<LimitsPack> Pack(const char* band, const char* name, int32_t ignore = 0) {
        auto pack = celltest::MakeLimitsPack(LIMIT_PACK_THRESHOLD, {1.0}, {1, 2}, k220::UnitMmPerS, 1,
                                             QString::fromLatin1(band), ignore);
        pack->name = QString::fromLatin1(name);
        return pack;
    }

    // The order of the members matters: they are destroyed in reverse, so the cell goes before the
    // tree that contains its parent. The machine and point pointers own nothing.
    std::unique_ptr<CBranch> m_Root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* m_Machine = nullptr;
    CBranch* m_Point = nullptr;
    std::unique_ptr<CDataCellSpec> m_Cell;
};

} // namespace

TEST(CellBands, OwnBandsAreHandedOutAsCopiesInListOrder) {
    CDataCellSpec cell(nullptr, nullptr);
    cell.SetBands(Bands({{"{B1}", 0}, {"{B2}", 1}, {"{B3}", 0}}));

    // The vector is emptied first: what it held does not stay in front.
    BandList out = Bands({{"{stale}", 0}});
    cell.GetBands(out, false);
    EXPECT_EQ(Guids(out), QStringList({"{B1}", "{B3}"}));
    cell.GetBands(out, true);
    EXPECT_EQ(Guids(out), QStringList({"{B1}", "{B2}", "{B3}"}));
    out[0]->guid = QStringLiteral("changed");
    cell.GetBands(out, true);
    EXPECT_EQ(out[0]->guid, QStringLiteral("{B1}"));

    // The lookup also finds an ignored band, unlike GetBands with false. It hands out a copy, so
    // the name set on it is not seen by the next lookup.
    std::unique_ptr<BandXml> found = cell.FindBand(QStringLiteral("{B2}"));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->ignore, 1);
    found->name = QStringLiteral("mine");
    EXPECT_EQ(cell.FindBand(QStringLiteral("{B2}"))->name, QString());
    // Guids are compared with case, and an empty one finds nothing.
    EXPECT_FALSE(cell.FindBand(QStringLiteral("{b2}")));
    EXPECT_FALSE(cell.FindBand(QString()));
}

TEST(CellBands, LabelsAreCopiedAndNullLeavesAnEmptyList) {
    CDataCellWideband cell(nullptr, nullptr);
    Labels labels;
    for (const char* text : {"first", "second"}) {
        auto* label = new Label;
        label->text = QString::fromLatin1(text);
        labels.vLabels.Add(label);
    }
    cell.SetLabels(&labels);
    // Emptying the source must not touch the cell, and emptying the clone further down must not
    // either: the cell still has two labels.
    labels.vLabels.RemoveAll();
    std::unique_ptr<Labels> copy = cell.CloneLabels();
    ASSERT_EQ(copy->vLabels.GetCount(), 2);
    EXPECT_EQ(copy->vLabels.GetAt(1)->text, QStringLiteral("second"));
    copy->vLabels.RemoveAll();
    EXPECT_EQ(cell.GetLabels()->vLabels.GetCount(), 2);

    // Null clears the labels, but the getter still returns a list, so callers can use it without a
    // null check.
    cell.SetLabels(nullptr);
    ASSERT_NE(cell.GetLabels(), nullptr);
    EXPECT_EQ(cell.GetLabels()->vLabels.GetCount(), 0);
    EXPECT_EQ(cell.CloneLabels()->vLabels.GetCount(), 0);
}

TEST_F(BandTree, BandsWithLimitsRunFromTheRootToTheCellWithTheirEnabledPacks) {
    m_Machine->SetBands(Bands({{"{M-on}", 0}, {"{M-off}", 1}}));
    m_Point->SetBands(Bands({{"{P-disabled-pack}", 0}, {"{P-ignored}", 0}}));
    m_Cell->SetBands(Bands({{"{C-two}", 0}, {"{C-none}", 0}, {"{C-off}", 1}}));
    // The cell opts out of one band of its point by guid. That band is active where it is defined
    // and has an enabled pack, so only this entry can keep it out.
    m_Cell->SetIgnoredInheritedBands(QStringLiteral("{P-ignored}"));
    std::vector<std::unique_ptr<LimitsPack>> packs;
    // Each pack covers one case: enabled, disabled, or enabled on a band that is itself out of
    // force. {C-two} gets a disabled pack between two enabled ones, while {C-none} gets none at
    // all.
    packs.push_back(Pack("{C-two}", "c enabled"));
    packs.push_back(Pack("{M-on}", "m"));
    packs.push_back(Pack("{P-disabled-pack}", "p", 1));
    packs.push_back(Pack("{C-two}", "c disabled", 1));
    packs.push_back(Pack("{P-ignored}", "ignored band"));
    packs.push_back(Pack("{M-off}", "switched-off band"));
    packs.push_back(Pack("{C-off}", "switched-off own band"));
    packs.push_back(Pack("{C-two}", "c second"));
    SetPacks(std::move(packs));

    BandList effective;
    // First stage: seven bands are defined, and four are left once {M-off}, {C-off} and
    // {P-ignored} drop out. Packs play no part yet, so {P-disabled-pack} and {C-none} are still
    // in.
    ASSERT_TRUE(m_Cell->CollectEffectiveBands(effective));
    EXPECT_EQ(Guids(effective), QStringList({"{M-on}", "{P-disabled-pack}", "{C-two}", "{C-none}"}));

    BandList bands;
    std::vector<std::vector<LimitsPackPtr>> limits;
    // Second stage: bands without an enabled pack go too, which leaves two. Both lists run in
    // parallel, limits[i] holding the packs of bands[i].
    ASSERT_TRUE(m_Cell->GetBandsWithLimits(bands, limits));
    ASSERT_EQ(Guids(bands), QStringList({"{M-on}", "{C-two}"}));
    EXPECT_EQ(bands[0]->branchId, 2);
    // A band of the cell itself carries -1 and not the cell's id 40; only inherited bands name the
    // branch they come from.
    EXPECT_EQ(bands[1]->branchId, -1);
    ASSERT_EQ(limits.size(), 2u);
    ASSERT_EQ(limits[0].size(), 1u);
    EXPECT_EQ(limits[0][0]->name, QStringLiteral("m"));
    // The disabled pack is skipped, and the two around it keep their order.
    ASSERT_EQ(limits[1].size(), 2u);
    EXPECT_EQ(limits[1][0]->name, QStringLiteral("c enabled"));
    EXPECT_EQ(limits[1][1]->name, QStringLiteral("c second"));

    // Packs handed out outlive a replacement of the cell's packs, unchanged.
    SetPacks({});
    EXPECT_EQ(limits[1][1]->name, QStringLiteral("c second"));
    EXPECT_EQ(GetPackAlarmIds(*limits[0][0]), std::vector<int32_t>({1, 2}));
    // No band has enabled packs any more: true, both empty.
    EXPECT_TRUE(m_Cell->BuildBandLimits(bands, limits));
    // True means that bands are in force, not that there is something to check, so callers have to
    // look at the size as well.
    EXPECT_TRUE(bands.empty());
    EXPECT_TRUE(limits.empty());
}

TEST_F(BandTree, NoBandAnywhereGivesFalse) {
    std::vector<std::unique_ptr<LimitsPack>> packs;
    packs.push_back(Pack("", "unbound"));
    SetPacks(std::move(packs));
    // Both outputs start with content, to show that they are emptied even when the call returns
    // false.
    BandList bands = Bands({{"{stale}", 0}});
    std::vector<std::vector<LimitsPackPtr>> limits(1);
    EXPECT_FALSE(m_Cell->GetBandsWithLimits(bands, limits));
    EXPECT_TRUE(bands.empty());
    EXPECT_TRUE(limits.empty());

    // Only switched-off bands are in force nowhere either.
    m_Machine->SetBands(Bands({{"{M-off}", 1}}));
    // Bands now exist on the machine and on the cell, but each is switched off, so the result is
    // the same as with none defined.
    m_Cell->SetBands(Bands({{"{C-off}", 1}}));
    EXPECT_FALSE(m_Cell->GetBandsWithLimits(bands, limits));
}
