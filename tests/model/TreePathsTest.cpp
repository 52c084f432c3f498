// Paths, position keys and position comparison over a small tree of branches.
#include "model/tree/TreePaths.h"

#include "model/tree/Branch.h"
#include "model/tree/TreeXml.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Root "Plant", site "North", machine "Pump" (not in route paths, short name "@A") and
// the 2D point "P1".
struct SmallTree {
    // The sort ids 1, 3 and 4 are single digits, so they can be read straight from the position
    // keys, such as 134 for the point.
    SmallTree() {
        root->SetName(QStringLiteral("Plant"));
        site = Add(root.get(), BRANCH_GENERAL, "North", 1);
        machine = Add(site, BRANCH_MACHINE, "Pump", 3);
        machine->SetUseInRoutePath(0);
        machine->SetShortName(QStringLiteral("@A"));
        point = Add(machine, BRANCH_POINT_2D, "P1", 4);
    }
    // The sort id must be set before the insertion, which places the child by it. The parent then
    // owns the branch, and the returned pointer is valid only as long as the tree.
    static CBranch* Add(CBranch* parent, int32_t type, const char* name, int32_t sortId) {
        auto* b = new CBranch(nullptr, parent, type);
        b->SetName(QString::fromUtf8(name));
        b->SetSortId(sortId);
        parent->InsertChildSorted(b);
        return b;
    }
    // Owns the whole tree. It is initialised before the constructor body runs, which hangs the
    // other three below it.
    std::unique_ptr<CBranch> root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    CBranch* site;
    CBranch* machine;
    CBranch* point;
};

TEST(TreePaths, EveryPathOperationWithItsFlags) {
    SmallTree t;
    struct Case {
        const char* what;
        QString got;
        const char* expected;
    };
    // Display paths have no separator at the end, route paths do. For GetDisplayPathBetween the
    // three flags mean short names, include the top, include the item. For GetRoutePath they mean
    // short names, start at the root, keep excluded items. A top that is not above the item is
    // ignored, and the path then starts below the root. The stop itself is left out of a route,
    // and starting at the root makes the stop irrelevant.
    const Case cases[] = {
        {"root without root", GetTreeItemPath(t.root.get(), false), ""},
        {"root with root", GetTreeItemPath(t.root.get(), true), "Plant"},
        {"child of root", GetTreeItemPath(t.site, false), "North"},
        {"point without root", GetTreeItemPath(t.point, false), "North\\Pump\\P1"},
        {"point with root", GetTreeItemPath(t.point, true), "Plant\\North\\Pump\\P1"},
        {"display path, short names", GetTreeItemDisplayPath(t.point, false, true), "North\\Pump A\\P1"},
        {"display path, names", GetTreeItemDisplayPath(t.point, true, false), "Plant\\North\\Pump\\P1"},
        {"between site and point", GetDisplayPathBetween(t.point, t.site, false, true, true),
         "North\\Pump\\P1"},
        {"between without top", GetDisplayPathBetween(t.point, t.site, false, false, true), "Pump\\P1"},
        {"between without item", GetDisplayPathBetween(t.point, t.site, true, true, false), "North\\Pump A"},
        {"between, top not above", GetDisplayPathBetween(t.site, t.point, false, true, true), "North"},
        {"between, top not above, no top", GetDisplayPathBetween(t.point, t.point, false, false, true), ""},
        {"between, root not top", GetDisplayPathBetween(t.root.get(), t.site, false, true, true), ""},
        {"between, root is top", GetDisplayPathBetween(t.root.get(), t.root.get(), false, true, true),
         "Plant"},
        {"route from root", GetRoutePath(t.point, nullptr, false, true, false), "Plant\\North\\P1\\"},
        {"route with excluded", GetRoutePath(t.point, nullptr, false, true, true),
         "Plant\\North\\Pump\\P1\\"},
        {"route below stop", GetRoutePath(t.point, t.site, false, false, false), "P1\\"},
        {"route below stop, excluded too", GetRoutePath(t.point, t.site, true, false, true), "Pump A\\P1\\"},
        {"route of the stop", GetRoutePath(t.site, t.site, false, false, false), ""},
        {"route of the root", GetRoutePath(t.root.get(), nullptr, false, true, false), "Plant\\"},
        {"route ignores stop from root", GetRoutePath(t.point, t.machine, false, true, false),
         "Plant\\North\\P1\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected)) << c.what;

    // The texts are appended, so what the list already holds stays in front; the top item is
    // included.
    QStringList texts{QStringLiteral("x")};
    CollectDisplayTexts(t.point, t.machine, true, texts);
    EXPECT_EQ(texts, (QStringList{"x", "Pump A", "P1"}));
    texts.clear();
    CollectDisplayTexts(t.machine, t.point, false, texts); // not an ancestor: from the root's child
    EXPECT_EQ(texts, (QStringList{"North", "Pump"}));

    std::vector<const I_TreeItem*> chain;
    // A null item gives an empty chain; otherwise the chain runs from the root down and ends with
    // the item itself.
    CollectTreeAncestors(nullptr, chain);
    EXPECT_TRUE(chain.empty());
    CollectTreeAncestors(t.point, chain);
    EXPECT_EQ(chain, (std::vector<const I_TreeItem*>{t.root.get(), t.site, t.machine, t.point}));
}

TEST(TreePaths, DisplayTextsWithShortNames) {
    SmallTree t;
    EXPECT_EQ(t.machine->GetDisplayText(true), QStringLiteral("Pump A"));
    EXPECT_EQ(t.machine->GetDisplayText(false), QStringLiteral("Pump"));
    EXPECT_EQ(t.point->GetDisplayText(true), QStringLiteral("P1")); // empty short name
    t.site->SetName(QStringLiteral("M1"));
    // A leading @ stands for the item's name and a space, followed by the rest. With nothing after
    // it the space remains, giving "M1 "; without the @ the short name replaces the name entirely.
    t.site->SetShortName(QStringLiteral("@"));
    QString shortName;
    EXPECT_TRUE(t.site->GetShortName(shortName));
    EXPECT_EQ(shortName, QStringLiteral("M1 "));
    t.site->SetShortName(QStringLiteral("Plain"));
    EXPECT_EQ(t.site->GetDisplayText(true), QStringLiteral("Plain"));
    EXPECT_TRUE(t.machine->IsExcludedFromRoutePath());
    EXPECT_FALSE(t.point->IsExcludedFromRoutePath());
}

TEST(TreePaths, PositionKeysDescendantsAndComparisons) {
    SmallTree t;
    // Each level multiplies the key by ten and adds its sort id, leaving out the given top: 3 * 10
    // + 4 = 34. Up to the root's child it is (1 * 10 + 3) * 10 + 4 = 134.
    EXPECT_EQ(t.point->GetPositionKey(t.site), 34); // machine 3, point 4
    EXPECT_EQ(t.point->GetPositionKey(t.machine), 4);
    EXPECT_EQ(t.point->GetPositionKey(nullptr), 134); // up to the root's child
    // The site is not above the root, so only the root's own sort id is left.
    EXPECT_EQ(t.root->GetPositionKey(t.site), t.root->GetSortId());

    // Sort ids in steps of 1000 leave 32 bits some levels down: the key wraps as the
    // instruments' stored keys do.
    I_TreeItem* level = t.point;
    // Seven steps take 134 to 11339999000. Its lower 32 bits are 2750064408, which reads as
    // -1544902888 when signed. The sum is kept in 64 bits here so that the test itself does not
    // overflow.
    uint64_t exact = 134;
    for (int k = 0; k < 7; ++k) {
        level = SmallTree::Add(static_cast<CBranch*>(level), BRANCH_GENERAL, "deep", 9000);
        exact = exact * 10 + 9000;
    }
    EXPECT_GT(exact, uint64_t(1) << 31);
    EXPECT_EQ(level->GetPositionKey(nullptr), int32_t(uint32_t(exact)));
    EXPECT_EQ(uint32_t(level->GetPositionKey(nullptr)), uint32_t(exact));

    EXPECT_TRUE(t.point->IsDescendantOf(t.root.get()));
    EXPECT_TRUE(t.point->IsDescendantOf(t.machine));
    // An item is not its own descendant, and nothing descends from null.
    EXPECT_FALSE(t.point->IsDescendantOf(t.point));
    EXPECT_FALSE(t.machine->IsDescendantOf(t.point));
    EXPECT_FALSE(t.point->IsDescendantOf(nullptr));

    // Route entries link to tree items.
    auto entry = [](I_TreeItem* item) {
        // The entry only points to the tree item, so the tree must outlive it.
        auto e = std::make_unique<I_TreeItem>();
        e->SetLink(item);
        return e;
    };
    auto onPoint = entry(t.point), onMachine = entry(t.machine), onSite = entry(t.site),
         none = entry(nullptr);
    int out = 9;
    ASSERT_TRUE(CompareTreePositions(onPoint.get(), onMachine.get(), out));
    EXPECT_EQ(out, 1); // an item after its parent
    ASSERT_TRUE(CompareTreePositions(onMachine.get(), onPoint.get(), out));
    EXPECT_EQ(out, -1);
    ASSERT_TRUE(CompareTreePositions(onSite.get(), onSite.get(), out));
    EXPECT_EQ(out, 0);
    // The order is decided where the two ways from the root part: fan 1 against pump 3 below the
    // site. The point's own sort id and its greater depth do not matter.
    auto* other = SmallTree::Add(t.site, BRANCH_MACHINE, "Fan", 1); // before the pump's 3
    auto onOther = entry(other);
    ASSERT_TRUE(CompareTreePositions(onPoint.get(), onOther.get(), out));
    EXPECT_EQ(out, 1);
    ASSERT_TRUE(CompareTreePositions(onOther.get(), onPoint.get(), out));
    EXPECT_EQ(out, -1);
    out = 9;
    // An entry without a link has no position, and a tree flag of 0 on one side also prevents the
    // comparison. In both cases the output is not written, hence the 9 at the end.
    EXPECT_FALSE(CompareTreePositions(onPoint.get(), none.get(), out));
    onPoint->SetTreeFlag(0);
    EXPECT_FALSE(CompareTreePositions(onPoint.get(), onMachine.get(), out));
    EXPECT_EQ(out, 9);
}

TEST(TreePaths, MaxChildSortIdAndNewSortIds) {
    auto root = std::make_unique<CBranch>(nullptr, nullptr, BRANCH_GENERAL);
    EXPECT_EQ(root->GetSortId(), 0);
    EXPECT_EQ(root->GetMaxChildSortId(), 0);
    auto* a = SmallTree::Add(root.get(), BRANCH_GENERAL, "a", -5);
    SmallTree::Add(root.get(), BRANCH_GENERAL, "b", -9);
    EXPECT_EQ(root->GetMaxChildSortId(), -5); // negative ids stay the highest, not 0
    CBranch next(nullptr, root.get(), BRANCH_GENERAL);
    // A new branch takes its parent's highest child id plus 1000: -5 + 1000 = 995 here, and 2000 +
    // 1000 = 3000 below. Starting the search for the maximum at 0 would give 1000 instead.
    EXPECT_EQ(next.GetSortId(), 995);
    a->SetSortId(2000);
    CBranch after(nullptr, root.get(), BRANCH_MACHINE);
    EXPECT_EQ(after.GetSortId(), 3000);
}

} // namespace
