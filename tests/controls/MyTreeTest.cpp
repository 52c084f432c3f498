// The tree control's rows: adding, placing, expanding and collapsing items, removing their
// rows, the sibling and selection queries, revealing a deep item and the scroll step after
// an expansion, with the row invariants checked after every operation.
#include "TreeTestSupport.h"

#include "controls/GraphStyleSet.h"

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTest>

#include <chrono>
#include <functional>

using namespace treetest;
using platform::ui::POINT;

namespace {

class MyTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_FixedGdiSet.Init();
        m_tree.resize(200, 400);
        m_tree.show();
    }
    // R0 > A > a1, a2 > x; R0 > B > b1; R0 > H > h (hidden); R1 > D > d1
    void BuildThreeLevels() {
        auto* r0 = f.Root("R0", 1);
        auto* a = f.Child(r0, "A", 1);
        f.Child(a, "a1", 1);
        auto* a2 = f.Child(a, "a2", 2);
        f.Child(a2, "x", 1);
        auto* b = f.Child(r0, "B", 2);
        f.Child(b, "b1", 1);
        auto* h = f.Child(r0, "H", 3);
        f.Child(h, "h", 1)->SetAuxIntC(0);
        auto* r1 = f.Root("R1", 2);
        auto* d = f.Child(r1, "D", 1);
        f.Child(d, "d1", 1);
    }

    Forest f;
    RecordingTree m_tree;
};

TEST_F(MyTreeTest, OperationsKeepTheRowsOneBlockPerShownSubtree) {
    BuildThreeLevels();
    auto* hidden = f.Root("hidden", 0);
    hidden->SetAuxIntC(0);
    struct Step {
        const char* name;
        std::function<void()> act;
        QString rows;
    };
    const std::vector<Step> steps = {
        {"a hidden item gives -1", [&] { EXPECT_EQ(m_tree.AddItem(hidden), -1); }, ""},
        {"roots by sort id",
         [&] {
             EXPECT_EQ(m_tree.AddItem(f["R1"]), 1);
             EXPECT_EQ(m_tree.AddItem(f["R0"]), 1);
         },
         "R0 R1"},
        {"a child under a collapsed parent is counted, not shown",
         [&] { EXPECT_EQ(m_tree.AddItem(f["D"]), 1); }, "R0 R1"},
        {"expanding shows the shown children", [&] { EXPECT_TRUE(m_tree.ExpandItem(f["R0"], false, false)); },
         "R0 A B H R1"},
        {"expanding again fails", [&] { EXPECT_FALSE(m_tree.ExpandItem(f["R0"], false, false)); },
         "R0 A B H R1"},
        {"children all hidden: flagged, no rows",
         [&] {
             EXPECT_TRUE(m_tree.ExpandItem(f["H"], false, false));
             EXPECT_EQ(f["H"]->GetAuxIntB(), 1);
         },
         "R0 A B H R1"},
        {"a leaf does not expand",
         [&] { EXPECT_FALSE(m_tree.ExpandItem(f["R1"]->GetChild(0)->GetChild(0), false, false)); },
         "R0 A B H R1"},
        {"expanding a branch of the second level", [&] { m_tree.ExpandItem(f["A"], false, false); },
         "R0 A a1 a2 B H R1"},
        {"collapsing the top item leaves the caret index",
         [&] {
             m_tree.ExpandItem(f["a2"], false, false);
             m_tree.SetCaretRow(5);
             EXPECT_TRUE(m_tree.CollapseItem(f["R0"], false));
             EXPECT_EQ(m_tree.GetCaretRow(), 5);
             EXPECT_EQ(m_tree.GetCaretItem(), nullptr);
             EXPECT_EQ(m_tree.GetListCaretIndex(), m_tree.GetTopIndex());
             EXPECT_FALSE(m_tree.CollapseItem(f["R0"], false));
         },
         "R0 R1"},
        {"re-expanding shows the children collapsed",
         [&] {
             m_tree.ExpandItem(f["R0"], false, false);
             EXPECT_EQ(f["A"]->GetAuxIntB(), 0);
         },
         "R0 A B H R1"},
        {"the caret now names another item",
         [&] {
             m_tree.SetCaretRow(2);
             m_tree.CollapseItem(f["R0"], false);
             EXPECT_EQ(m_tree.GetCaretItem(), nullptr);
             m_tree.ExpandItem(f["R0"], false, false);
             EXPECT_EQ(m_tree.GetCaretItem(), f["B"]);
         },
         "R0 A B H R1"},
        {"fully expanded", [&] { m_tree.ExpandItemFully(f["R0"]); }, "R0 A a1 a2 x B b1 H R1"},
        {"fully expanded marks the hidden branch too", [&] { EXPECT_EQ(f["H"]->GetAuxIntB(), 1); },
         "R0 A a1 a2 x B b1 H R1"},
        {"removing the descendants keeps the item's row",
         [&] { EXPECT_TRUE(m_tree.RemoveRows(f["A"], true)); }, "R0 A B b1 H R1"},
        {"removing with the item's row", [&] { EXPECT_TRUE(m_tree.RemoveRows(f["B"], false)); }, "R0 A H R1"},
        {"removing an item without row fails", [&] { EXPECT_FALSE(m_tree.RemoveRows(f["b1"], false)); },
         "R0 A H R1"},
        {"item rows of a root", [&] { m_tree.RemoveItemRows(f["R0"]); }, "R1"},
        {"fully collapsed: one row, every flag cleared",
         [&] {
             m_tree.AddItem(f["R0"], true);
             m_tree.ExpandItemFully(f["R0"]);
             m_tree.CollapseItemFully(f["R0"]);
             for (const char* name : {"R0", "A", "a2", "B", "H"})
                 EXPECT_EQ(f[name]->GetAuxIntB(), 0) << name;
         },
         "R0 R1"},
        {"toggling outside the rows does nothing",
         [&] {
             m_tree.ToggleRow(-1);
             m_tree.ToggleRow(2);
         },
         "R0 R1"},
        {"toggling a row expands and collapses", [&] { m_tree.ToggleRow(1); }, "R0 R1 D"},
        {"AddItemTree shows the item collapsed and marks its subtree collapsed",
         [&] {
             f["a2"]->SetAuxIntB(1);
             m_tree.RemoveItemRows(f["R0"]);
             EXPECT_TRUE(m_tree.AddItemTree(f["R0"]));
             EXPECT_EQ(f["a2"]->GetAuxIntB(), 0);
         },
         "R0 R1 D"},
        {"a fully expanded item without row gets flags and no rows",
         [&] {
             m_tree.RemoveItemRows(f["R0"]);
             m_tree.ExpandItemFully(f["R0"]);
             EXPECT_EQ(f["A"]->GetAuxIntB(), 1);
         },
         "R1 D"},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(BrokenInvariant(m_tree), QString()) << step.name;
        if (!step.rows.isEmpty()) {
            EXPECT_EQ(RowNames(m_tree), step.rows) << step.name;
        }
    }
}

// Links give the items positions that CompareTreePositions answers for.
TEST_F(MyTreeTest, SiblingsArePlacedByComparedPositionOrElseBySortId) {
    Forest targets;
    auto* t1 = targets.Root("t1", 5);
    auto* t2 = targets.Root("t2", 5);
    auto* t3 = targets.Root("t3", 9);
    auto* p = f.Root("P", 1);
    auto* linked = f.Child(p, "linked", 1);
    linked->SetLink(t1);
    f.Child(p, "plain", 3);
    m_tree.AddItem(p);
    m_tree.ExpandItem(p, false, false);
    ASSERT_EQ(RowNames(m_tree), "P linked plain");

    // An equal comparison puts the existing sibling after the new item.
    auto* equalPosition = f.Child(p, "equalPosition", 0);
    equalPosition->SetLink(t2);
    EXPECT_EQ(m_tree.AddItem(equalPosition), 1);
    EXPECT_EQ(RowNames(m_tree), "P equalPosition linked plain");
    // Later by position than everything linked; the unlinked sibling's sort id decides.
    auto* late = f.Child(p, "late", 1);
    late->SetLink(t3);
    m_tree.InsertItemRow(late, false);
    EXPECT_EQ(RowNames(m_tree), "P equalPosition linked late plain");
    // An equal sort id puts the new item after the existing sibling.
    auto* equalSort = f.Child(p, "equalSort", 3);
    EXPECT_EQ(m_tree.InsertItemRow(equalSort, false), 5);
    EXPECT_EQ(RowNames(m_tree), "P equalPosition linked late plain equalSort");
    EXPECT_EQ(m_tree.InsertItemRow(equalSort, false), -1) << "already shown";

    // Roots among roots: before the first with a greater sort id, after an equal one.
    auto* q = f.Root("Q", 1);
    m_tree.AddItem(q);
    auto* first = f.Root("first", 0);
    m_tree.AddItem(first);
    EXPECT_EQ(RowNames(m_tree), "first P equalPosition linked late plain equalSort Q");
    EXPECT_EQ(BrokenInvariant(m_tree), QString());
}

TEST_F(MyTreeTest, SiblingAndSelectionQueries) {
    BuildThreeLevels();
    m_tree.AddItem(f["R0"]);
    m_tree.AddItem(f["R1"]);
    m_tree.ExpandItem(f["R0"], false, false);
    m_tree.ExpandItem(f["A"], false, false);
    ASSERT_EQ(RowNames(m_tree), "R0 A a1 a2 B H R1");

    EXPECT_EQ(m_tree.NextSiblingRowItem(f["A"]), f["B"]) << "past its own block";
    EXPECT_EQ(m_tree.NextSiblingRowItem(f["a2"]), nullptr) << "B ends A's block first";
    EXPECT_EQ(m_tree.NextSiblingRowItem(f["H"]), nullptr);
    EXPECT_EQ(m_tree.NextSiblingRowItem(f["R0"]), f["R1"]);
    EXPECT_EQ(m_tree.NextSiblingRowItem(f["b1"]), nullptr) << "no row";
    EXPECT_TRUE(m_tree.IsBelowItem(f["a1"], f["R0"]));
    EXPECT_TRUE(m_tree.IsBelowItem(f["a1"], f["A"]));
    EXPECT_FALSE(m_tree.IsBelowItem(f["A"], f["a1"]));
    EXPECT_FALSE(m_tree.IsBelowItem(f["R0"], f["R0"]));

    std::vector<int> rows{99};
    EXPECT_TRUE(m_tree.SelectItemRow(f["a2"]));
    EXPECT_FALSE(m_tree.SelectItemRows({f["A"], f["b1"], f["R1"]})) << "b1 has no row";
    m_tree.GetSelectedRows(rows);
    EXPECT_EQ(rows, (std::vector<int>{99, 1, 3, 6})) << "appended in ascending order";
    std::vector<I_TreeItem*> items{f["x"]};
    m_tree.GetSelectedItems(items);
    EXPECT_EQ(items, (std::vector<I_TreeItem*>{f["A"], f["a2"], f["R1"]}));
    EXPECT_TRUE(m_tree.IsItemSelected(f["a2"]));
    EXPECT_FALSE(m_tree.IsItemSelected(f["b1"]));

    EXPECT_TRUE(m_tree.SelectOnlyItem(f["B"]));
    EXPECT_EQ(SelectedRows(m_tree), std::vector<int>{4});
    EXPECT_EQ(m_tree.GetCaretItem(), f["B"]);
    EXPECT_FALSE(m_tree.SelectOnlyItem(f["x"]));
    for (int caret : {-1, 7, 100}) {
        m_tree.SetCaretRow(caret);
        EXPECT_EQ(m_tree.GetCaretItem(), nullptr) << caret;
    }

    int row = -2;
    EXPECT_EQ(m_tree.HitTestRow(POINT{50, 3 * kRowHeight + 9}, &row), f["a2"]);
    EXPECT_EQ(row, 3);
    EXPECT_EQ(m_tree.HitTestRow(POINT{5, 6 * kRowHeight}, &row), f["R1"]) << "a row's top line is its own";
    EXPECT_EQ(m_tree.HitTestRow(POINT{50, 7 * kRowHeight + 1}, &row), nullptr);
    EXPECT_EQ(row, -1);
}

TEST_F(MyTreeTest, RevealingADeepItemExpandsItsAncestorsOnly) {
    BuildThreeLevels();
    m_tree.AddItem(f["R0"]);
    m_tree.AddItem(f["R1"]);
    EXPECT_TRUE(m_tree.RevealAndSelectItem(f["a2"]));
    EXPECT_EQ(RowNames(m_tree), "R0 A a1 a2 B H R1");
    EXPECT_EQ(f["a2"]->GetAuxIntB(), 0) << "the item itself stays collapsed";
    EXPECT_EQ(SelectedRows(m_tree), std::vector<int>{3});
    EXPECT_TRUE(m_tree.RevealAndSelectItem(f["R1"]));
    EXPECT_FALSE(m_tree.RevealAndSelectItem(f["h"])) << "not to be shown";
    EXPECT_FALSE(m_tree.RevealAndSelectItem(nullptr));
    EXPECT_EQ(BrokenInvariant(m_tree), QString());
}

// Ten rows fit the client area (180 pixels of 18).
TEST_F(MyTreeTest, ExpandingScrollsTheChildrenIntoView) {
    m_tree.resize(200, 10 * kRowHeight);
    std::vector<TestItem*> roots;
    for (int i = 0; i < 12; ++i)
        roots.push_back(f.Root(QStringLiteral("R%1").arg(i), i));
    for (int i = 0; i < 20; ++i)
        f.Child(roots[5], QStringLiteral("many%1").arg(i), i);
    for (int i = 0; i < 3; ++i)
        f.Child(roots[8], QStringLiteral("few%1").arg(i), i);
    for (TestItem* root : roots)
        m_tree.AddItem(root);
    ASSERT_EQ(m_tree.GetClientRect().Height(), 10 * kRowHeight);

    // The children do not fit: the item's row becomes the top row.
    m_tree.ExpandItem(roots[5], true, true);
    EXPECT_EQ(m_tree.GetTopIndex(), 5);
    m_tree.CollapseItem(roots[5], true);
    m_tree.SetTopIndex(0);

    // They fit: the top rises until the last child (row 11) is in view.
    m_tree.ExpandItem(roots[8], true, true);
    EXPECT_EQ(m_tree.GetTopIndex(), 2);
    EXPECT_EQ(m_tree.GetItemRect(11).bottom, m_tree.GetClientRect().bottom);

    // Already in view: no scrolling.
    m_tree.CollapseItem(roots[8], true);
    m_tree.SetTopIndex(0);
    m_tree.ExpandItem(roots[1], true, true);
    EXPECT_EQ(m_tree.GetTopIndex(), 0);
}

// A tree of machines below one root, each with 4 points of 4 cells; its row count. The
// points 0 to 2 of each machine are appended to the list.
int BuildPlant(Forest& f, int machines, std::vector<TestItem*>* points = nullptr) {
    auto* root = f.Root("plant", 0);
    for (int m = 0; m < machines; ++m) {
        auto* machine = f.Child(root, QStringLiteral("M%1").arg(m), m);
        for (int p = 0; p < 4; ++p) {
            auto* point = f.Child(machine, QStringLiteral("M%1P%2").arg(m).arg(p), p);
            if (points && p < 3)
                points->push_back(point);
            for (int c = 0; c < 4; ++c)
                f.Child(point, QStringLiteral("M%1P%2C%3").arg(m).arg(p).arg(c), c);
        }
    }
    return 1 + machines * 21;
}

// Rows are measured as they come, never again at a layout; the widest sets the range.
TEST_F(MyTreeTest, RowsAreMeasuredOnceAndTheWidestSetsTheHorizontalRange) {
    m_tree.widthPerLetter = 7;
    const int rows = BuildPlant(f, 12);
    auto* longest = f.Child(f["M3P2"], QString(60, u'w'), 9);
    m_tree.AddItem(f["plant"]);
    m_tree.ExpandItemFully(f["plant"]);
    ASSERT_EQ(m_tree.GetRowCount(), rows + 1);
    for (int width : {300, 260, 340}) {
        m_tree.resize(width, 400);
        m_tree.doItemsLayout();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(m_tree.widthCalls, rows + 1) << "each row once";
    // The longest row ends at its indent, the content's gap, its text and the margin.
    const int end = 20 * longest->GetAuxIntA() + 2 + 7 * 60 + 4;
    EXPECT_EQ(m_tree.GetWidestRow(), end);
    EXPECT_EQ(m_tree.horizontalScrollBar()->maximum() + m_tree.viewport()->width(), end);
    EXPECT_EQ(BrokenInvariant(m_tree), QString());
}

// Expanding a tree fully, hiding most of it as the filter does and showing it again take
// about as long a row at four times the rows (the best of three runs of each size); every
// row where it belongs.
TEST_F(MyTreeTest, ExpansionAndFilterTimeGrowsWithTheRows) {
    double perRow[2] = {0, 0};
    for (int pass = 0; pass < 2; ++pass) {
        Forest plant;
        const int machines = pass == 0 ? 400 : 1600;
        std::vector<TestItem*> points;
        const int rows = BuildPlant(plant, machines, &points);
        TestItem* root = plant["plant"];
        const I_TreeItem* last = root->GetChild(uint64_t(machines) - 1)->GetChild(3)->GetChild(3);
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            RecordingTree tree;
            tree.AddItem(root);
            tree.ExpandItem(root, false, false);
            const auto t0 = std::chrono::steady_clock::now();
            tree.ExpandItemFully(root);
            ASSERT_EQ(tree.GetRowCount(), rows);
            // Points 0 to 2 hidden with their cells, then shown again.
            for (TestItem* point : points)
                point->SetAuxIntC(0);
            EXPECT_TRUE(tree.RemoveHiddenRows(root));
            EXPECT_FALSE(tree.ApplyShownFlags(root));
            ASSERT_EQ(tree.GetRowCount(), 1 + machines * 6);
            for (TestItem* point : points)
                point->SetAuxIntC(1);
            EXPECT_TRUE(tree.ApplyShownFlags(root));
            const auto t1 = std::chrono::steady_clock::now();
            best = std::min(best, std::chrono::duration<double>(t1 - t0).count());
            ASSERT_EQ(tree.GetRowCount(), rows);
            ASSERT_TRUE(tree.RowIndexMatches());
            EXPECT_EQ(tree.GetRowItem(rows - 1), last);
            // Every item in the order of the tree, at its depth.
            int row = 0;
            const auto walk = [&](auto& self, const I_TreeItem* item, int depth) -> void {
                EXPECT_EQ(tree.GetRowItem(row++), item);
                EXPECT_EQ(item->GetAuxIntA(), depth);
                for (uint64_t i = 0; i < item->GetChildCount(); ++i)
                    self(self, item->GetChild(i), depth + 1);
            };
            walk(walk, root, 0);
            tree.RemoveItemRows(root);
        }
        perRow[pass] = best / rows;
    }
    // Four times the rows: a cost that grows with their square takes four times as long a row;
    // the margin is for a busy machine.
    EXPECT_LT(perRow[1], 3 * perRow[0]) << perRow[0] * 1e6 << " and " << perRow[1] * 1e6 << " us a row";
}

// Rows changed in many places at once keep the selection, the list's caret and the top row.
TEST_F(MyTreeTest, ManyRunsOfNewRowsKeepSelectionCaretAndTop) {
    BuildPlant(f, 30);
    m_tree.AddItem(f["plant"]);
    m_tree.ExpandItem(f["plant"], false, false);
    m_tree.SelectItemRow(f["M10"]);
    m_tree.SelectItemRow(f["M20"]);
    m_tree.selectionModel()->setCurrentIndex(m_tree.model()->index(m_tree.RowOfItem(f["M15"]), 0),
                                             QItemSelectionModel::NoUpdate);
    m_tree.SetTopIndex(5);
    m_tree.ExpandItemFully(f["plant"]);
    EXPECT_EQ(BrokenInvariant(m_tree), QString());
    std::vector<I_TreeItem*> selected;
    m_tree.GetSelectedItems(selected);
    EXPECT_EQ(selected, (std::vector<I_TreeItem*>{f["M10"], f["M20"]}));
    EXPECT_EQ(m_tree.GetListCaretIndex(), m_tree.RowOfItem(f["M15"]));
    EXPECT_EQ(m_tree.GetTopIndex(), 5);
}

} // namespace
