// The tree filter's search on the fixture plant in a tree window of its own: splitting and
// folding of the criteria, the matching rules of texts, types, severities, routes and dates,
// the filter and select modes with their rows, the progress shown and the reset.
#include "TreeTestSupport.h"
#include "app/tree/DBTree.h"
#include "app/tree/TreeFilter.h"
#include "core/I_InfoWnd.h"
#include "database/Route.h"
#include "model/cells/DataCell.h"
#include "platform/ui/RibbonElement.h"

#include <QTest>

#include <algorithm>
#include <cfloat>
#include <set>

namespace {

using treetest::TreePlant;

// A filter whose progress window records what it is shown.
class RecordingFilter : public TreeFilter {
public:
    using TreeFilter::TreeFilter;
    // The opening text and the later updates land here in the order they are shown. The list grows
    // until a test clears it.
    QStringList progress;

protected:
    // Replaces the real progress window, so a search can run without one. The recorder writes into
    // this filter's own list by reference and must therefore not outlive the filter.
    std::unique_ptr<I_InfoWnd> OpenProgressWindow(const QString&, const QString& text) override {
        class Recorder : public I_InfoWnd {
        public:
            explicit Recorder(QStringList& texts) : m_texts(texts) {}
            int SetInfoTextAndValue(const QString& text, double) override {
                m_texts << text;
                return 0;
            }

        private:
            QStringList& m_texts;
        };
        progress << text;
        return std::make_unique<Recorder>(progress);
    }
};

using Items = std::set<I_DB_TreeItem*>;

// Runs the search directly on a tree widget, with no frame and no filter window. The criteria are
// written into the filter's members and the result is read from the marks, the shown flags and the
// rows.
class TreeFilterSearchTest : public ::testing::Test {
protected:
    TreeFilterSearchTest() : tree(plant.root, nullptr), filter(&tree) {
        g_bFilterCaseSensitive = 0;
        // Two branches are added to tell the rules apart. "pumps" differs from "Pump" in case and
        // length and is of the general type, while "pump end" is a point. Both lie below the south
        // branch, away from the pump itself.
        pumps = plant.AddBranch(plant.south, BRANCH_GENERAL, QStringLiteral("pumps"));
        pumpEnd = plant.AddBranch(plant.press, BRANCH_POINT_1D, QStringLiteral("pump end"));
        tree.resize(400, 700);
        tree.show();
        // The rows are loaded after the two branches were added, so that the tree knows them from
        // the start.
        tree.ReloadRows();
        filter.m_SearchRoot.Set(&tree, plant.root);
    }
    ~TreeFilterSearchTest() override { g_bFilterCaseSensitive = 0; }

    void ExpandAll() {
        tree.ExpandItemFully(plant.root);
        QCoreApplication::processEvents();
    }
    // The criteria put in as the window reads them, then one search from a clean state.
    bool Search(const QString& treeText, const QString& cellText = {}, const QString& typeText = {},
                bool selectMode = false, I_DB_TreeItem* root = nullptr) {
        filter.m_strTreeItemText = treeText;
        filter.m_strDataCellText = cellText;
        filter.m_strTypeText = typeText;
        // A cell text, a type text or a severity moves the search to the data cells. Dates and a
        // route do not, so a search with only those runs at the scope of tree items.
        filter.m_nItemScope = !cellText.isEmpty() || !typeText.isEmpty() || filter.m_nSeverityId >= 0
                                  ? TreeFilter::kScopeDataCells
                                  : TreeFilter::kScopeTreeItems;
        root = root ? root : plant.root;
        filter.m_SearchRoot.Set(&tree, root);
        // The whole plant is reset, even when the search starts further down. Otherwise marks and
        // hidden items left outside the new root by an earlier search would be counted in the next
        // result.
        filter.SetShownRecursive(plant.root, 1);
        filter.ClearMarks(0);
        return filter.RunSearch(root, selectMode);
    }
    // Gathers branches and cells alike, so a search that marks an item of the wrong kind fails the
    // comparison too.
    Items Marked(I_DB_TreeItem* root = nullptr) const {
        std::vector<I_DB_TreeItem*> all;
        (root ? root : plant.root)->CollectDbChildren(all, 0);
        Items out;
        for (I_DB_TreeItem* item : all)
            if (item->nFilterMark == 1)
                out.insert(item);
        return out;
    }
    Items AllBranches() const {
        std::vector<I_DB_TreeItem*> all;
        plant.root->CollectDbChildren(all, TREE_ITEM_BRANCH);
        return Items(all.begin(), all.end());
    }
    Items AllCells() const {
        std::vector<I_DB_TreeItem*> all;
        plant.root->CollectDbChildren(all, TREE_ITEM_DATA_CELL);
        return Items(all.begin(), all.end());
    }
    Items Selected() const {
        std::vector<I_DB_TreeItem*> items;
        tree.GetSelectedDbItems(items);
        return Items(items.begin(), items.end());
    }

    // The order of these three matters. The tree is built on the plant's root and the filter on
    // the tree, and they are destroyed in reverse, so neither outlives what it points to.
    TreePlant plant;
    CDBTree tree;
    RecordingFilter filter;
    CBranch* pumps = nullptr;
    CBranch* pumpEnd = nullptr;
};

TEST(TreeFilterSplitTest, SplitsAtEverySeparatorAndKeepsEmptyTokensBetweenBlanks) {
    struct Case {
        const char* text;
        QStringList tokens;
    };
    // Two separators side by side give no token between them, but a blank between them gives an
    // empty one: "a++b" has two tokens and "a+ +b" has three. Blanks at the outer ends leave
    // nothing, so "  +a+  " is just "a".
    const Case cases[] = {
        {"a+b + c", {"a", "b", "c"}}, {"a++b", {"a", "b"}}, {"a+ +b", {"a", "", "b"}}, {"", {}},
        {"  +a+  ", {"a"}},           {"one", {"one"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeFilter::SplitCriteria(QString::fromUtf8(c.text), QStringLiteral("+")), c.tokens)
            << c.text;
    EXPECT_EQ(TreeFilter::SplitCriteria(QStringLiteral("plant/pump"), QStringLiteral("/")),
              QStringList({"plant", "pump"}));
}

TEST(TreeFilterSplitTest, FoldsTheListedCapitalsOnly) {
    struct Case {
        const char16_t* in;
        const char16_t* out;
    };
    // The last case is the counterpart to the others: the A with ogonek and the A with diaeresis
    // come back unchanged, so folding is not a general lower-casing.
    const Case cases[] = {
        {u"PUMP Ab", u"pump ab"},
        {u"\u00C9", u"\u00E9"},
        {u"\u00C1\u00C8\u00CC\u00CD\u00D8\u00D9\u00DA\u00DD",
         u"\u00E1\u00E8\u00EC\u00ED\u00F8\u00F9\u00FA\u00FD"},
        {u"\u0160\u017D", u"\u0161\u017E"},
        {u"\u0104\u00C4", u"\u0104\u00C4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TreeFilter::FoldCase(QString::fromUtf16(c.in)), QString::fromUtf16(c.out));
    // A pair of quotes with nothing between them does not count as quoted. Unquote removes
    // repeated quotes as well, here two in front and one behind.
    EXPECT_TRUE(TreeFilter::IsQuoted(QStringLiteral("\"ab\"")));
    EXPECT_FALSE(TreeFilter::IsQuoted(QStringLiteral("\"\"")));
    EXPECT_EQ(TreeFilter::Unquote(QStringLiteral("\"\"ab\"")), QStringLiteral("ab"));
}

TEST_F(TreeFilterSearchTest, TypeTextsMarkTheCellsOfTheirTypes) {
    // This cell gives the "ap" entry something to find, and the search for that entry further down
    // must mark it alone.
    CDataCell* ap = plant.AddCell(plant.p2V, 14, QStringLiteral("AP"));
    ASSERT_NE(ap, nullptr);
    const std::vector<CellTypeEntry>& types = filter.GetTypeList();
    ASSERT_EQ(types.size(), 24u);
    EXPECT_EQ(types[0].display, QStringLiteral("all"));
    EXPECT_EQ(types[12].display, QStringLiteral("Amplitude&Phase (ap)"));
    EXPECT_EQ(types[5].display, QStringLiteral("Spectrum (spec)"));

    const Items overallAndSpectra{plant.overall, plant.spec1H, plant.spec2V, plant.specW1, plant.specP1};
    EXPECT_TRUE(Search({}, {}, QStringLiteral("oa+spec")));
    EXPECT_EQ(Marked(), overallAndSpectra);
    // A display text works as its key.
    EXPECT_TRUE(Search({}, {}, QStringLiteral("Overall (oa)+Spectrum (spec)")));
    EXPECT_EQ(Marked(), overallAndSpectra);
    EXPECT_TRUE(Search({}, {}, QStringLiteral("all")));
    EXPECT_EQ(Marked(), AllCells());
    EXPECT_EQ(filter.m_nFoundCount, int(AllCells().size()));

    // The display text holds "&" and not "+", so it is not split and still names its entry as a
    // whole.
    EXPECT_TRUE(Search({}, {}, types[12].display));
    EXPECT_EQ(Marked(), Items{ap});
    // With "+" the same text is two tokens that name no entry.
    EXPECT_FALSE(Search({}, {}, QStringLiteral("Amplitude+Phase (ap)")));
    EXPECT_TRUE(Marked().empty());
}

TEST_F(TreeFilterSearchTest, TreeTextsMatchNamesQuotesAndPaths) {
    struct Case {
        const char* text;
        int caseSensitive;
        Items marked;
    };
    // The cases build on each other. Unquoted "pump" is found anywhere in a name, and with case
    // respected "Pump" drops out. In quotes it must be the whole name, so "pumps" and "pump end"
    // drop out. A path needs its parts among the parents in the given order, and an empty part at
    // either end finds nothing.
    const Case cases[] = {
        {"pump", 0, {plant.pump, pumps, pumpEnd}},
        {"pump", 1, {pumps, pumpEnd}},
        {"\"Pump\"", 0, {plant.pump}},
        {"\"PUMP\"", 1, {}},
        {"plant/pump", 0, {plant.pump, pumps, pumpEnd}},
        {"north/pump", 0, {plant.pump}},
        {"south/press/pump", 0, {pumpEnd}},
        {"/pump", 0, {}},
        {"pump/", 0, {}},
        {"press+fan", 0, {plant.press, plant.fan}},
        // A quoted and an unquoted component, found left to right.
        {"plant/\"north\"/pump", 0, {plant.pump}},
        {"\"plant\"/\"north\"/pump", 0, {plant.pump}},
        {"\"north\"/plant/pump", 0, {}},
        {"north/\"plant\"/pump", 0, {}},
    };
    for (const Case& c : cases) {
        // The flag is global and read by the search, so it has to be set before each one.
        g_bFilterCaseSensitive = c.caseSensitive;
        EXPECT_EQ(Search(QString::fromUtf8(c.text)), !c.marked.empty()) << c.text;
        EXPECT_EQ(Marked(), c.marked) << c.text << " case " << c.caseSensitive;
    }
    g_bFilterCaseSensitive = 0;
    // The empty token between the blanks matches every branch, and no cell at this scope.
    EXPECT_TRUE(Search(QStringLiteral("a+ +b")));
    EXPECT_EQ(Marked(), AllBranches());
}

TEST_F(TreeFilterSearchTest, FoldingMakesAcuteCapitalsSmallButNotOgonek) {
    CBranch* etage = plant.AddBranch(plant.north, BRANCH_GENERAL, QString::fromUtf16(u"\u00C9tage"));
    CBranch* ogonek = plant.AddBranch(plant.north, BRANCH_GENERAL, QString::fromUtf16(u"\u0104b"));
    EXPECT_TRUE(Search(QString::fromUtf16(u"\u00E9tage")));
    EXPECT_EQ(Marked(), Items{etage});
    // The small letter does not find the capital because the capital is never folded. In the next
    // search the capital stays as it is on both sides and only the "B" becomes small, so the name
    // is found.
    EXPECT_FALSE(Search(QString::fromUtf16(u"\u0105b")));
    EXPECT_TRUE(Search(QString::fromUtf16(u"\u0104B")));
    EXPECT_EQ(Marked(), Items{ogonek});
}

TEST_F(TreeFilterSearchTest, NodeTypesRestrictBranchesAndLocateCells) {
    filter.m_nNodeType = TreeFilter::kNodeMachines;
    EXPECT_TRUE(Search(QStringLiteral("pump")));
    // "pumps" is a general branch and passes for machines as well as for points. "pump end" is a
    // point and appears only in the second search.
    EXPECT_EQ(Marked(), (Items{plant.pump, pumps}));
    filter.m_nNodeType = TreeFilter::kNodePoints;
    EXPECT_TRUE(Search(QStringLiteral("pump")));
    EXPECT_EQ(Marked(), (Items{pumpEnd, pumps}));

    // A cell whose name matches, below a machine that holds every component of a tree token.
    filter.m_nNodeType = TreeFilter::kNodeMachines;
    // Both parts, "pu" and "mp", are contained in the name "Pump", so its two spectra are marked.
    // With "xx" as second part no machine holds every part and nothing is found.
    EXPECT_TRUE(Search(QStringLiteral("pu/mp"), QStringLiteral("spectrum")));
    EXPECT_EQ(Marked(), (Items{plant.spec1H, plant.spec2V}));
    EXPECT_FALSE(Search(QStringLiteral("pu/xx"), QStringLiteral("spectrum")));
    filter.m_nNodeType = TreeFilter::kNodePoints;
    EXPECT_TRUE(Search(QStringLiteral("w"), QStringLiteral("spectrum")));
    EXPECT_EQ(Marked(), Items{plant.specW1});
    // Node type all: the cell's parent path holds the prefix.
    filter.m_nNodeType = TreeFilter::kNodeAll;
    EXPECT_TRUE(Search(QStringLiteral("south"), QStringLiteral("\"Spectrum\"")));
    EXPECT_EQ(Marked(), Items{plant.specP1});
}

TEST_F(TreeFilterSearchTest, DatesSeveritiesAndRoutesNarrowTheCells) {
    // Only a From bound: no branch, the cells with data from then on.
    filter.m_dFromTime = treetest::At(60);
    EXPECT_TRUE(Search({}));
    EXPECT_EQ(Marked(), (Items{plant.overall, plant.env}));
    // Search does not touch the date bounds, so each is opened again by hand before the next
    // criterion is tried. The negative and positive DBL_MAX stand for no bound.
    filter.m_dFromTime = -DBL_MAX;
    filter.m_dToTime = treetest::At(30);
    EXPECT_TRUE(Search({}));
    EXPECT_EQ(Marked(), (Items{plant.overall, plant.env, plant.spec1H}));
    filter.m_dToTime = DBL_MAX;

    // The lowest level chosen: the cells of that rank or above; an id outside the list never.
    ASSERT_GE(plant.severityIds.size(), 4u);
    filter.m_nSeverityId = plant.Level(2);
    EXPECT_TRUE(Search({}));
    EXPECT_EQ(Marked(), (Items{plant.env, plant.spec1H}));
    // The cell was marked a moment ago at a stricter level. With an id that is not among the
    // levels it has no rank, and even the lowest level no longer includes it.
    plant.env->SetSeverityId(9999);
    filter.m_nSeverityId = plant.Level(0);
    EXPECT_TRUE(Search({}));
    EXPECT_FALSE(Marked().count(plant.env));
    EXPECT_TRUE(Marked().count(plant.overall));
    filter.m_nSeverityId = -1;

    // A route: its machines and everything below them.
    std::unique_ptr<CRoute> route = CreateNewRoute(plant.db.get(), QStringLiteral("Tour"));
    ASSERT_TRUE(route->AddItem(plant.overall));
    ASSERT_TRUE(route->Save());
    // The route has to stay alive after this statement, because the search looks it up by the id
    // stored here. The pointer is therefore released and not destroyed.
    filter.m_nRouteId = route.release()->GetDbId();
    ASSERT_GE(filter.m_nRouteId, 1);
    std::vector<I_DB_TreeItem*> pumpSubtree;
    plant.pump->CollectSubtree(pumpSubtree);
    EXPECT_TRUE(Search({}));
    // The route holds a single cell, but the result is the whole subtree of the machine above it,
    // the pump included.
    EXPECT_EQ(Marked(), Items(pumpSubtree.begin(), pumpSubtree.end()));
    EXPECT_TRUE(Search(QStringLiteral("h")));
    EXPECT_EQ(Marked(), (Items{plant.p1H, plant.hit}));
    // A route id that names no route turns the criterion off.
    filter.m_nRouteId = 4242;
    EXPECT_TRUE(Search(QStringLiteral("h")));
    // Without the route "h" is looked for in the whole plant, so the names of the north and south
    // branches match as well.
    EXPECT_EQ(Marked(), (Items{plant.p1H, plant.hit, plant.north, plant.south}));
}

TEST_F(TreeFilterSearchTest, FilterModeKeepsMatchesAncestorsAndSubtreesAndResetShowsAll) {
    ExpandAll();
    const int allRows = tree.GetRowCount();
    // No route has this id, so the search is not narrowed by it. It is set to show further down
    // that the reset leaves the route alone.
    filter.m_nRouteId = 7;
    filter.m_dFromTime = -DBL_MAX;
    // The search starts at the north branch, so the south branch and everything below it keep
    // their rows although nothing there matches.
    EXPECT_TRUE(Search(QStringLiteral("2V"), {}, {}, false, plant.north));
    EXPECT_TRUE(tree.SyncFilterRows(plant.root));
    for (I_DB_TreeItem* shown : std::initializer_list<I_DB_TreeItem*>{
             plant.root, plant.north, plant.pump, plant.p2V, plant.orbit, plant.spec2V, plant.south,
             plant.press, plant.pP1, plant.specP1, pumps})
        EXPECT_GE(tree.RowOfItem(shown), 0) << shown->GetName().toStdString();
    for (I_DB_TreeItem* hidden :
         std::initializer_list<I_DB_TreeItem*>{plant.p1H, plant.overall, plant.hit, plant.fan, plant.w1})
        EXPECT_LT(tree.RowOfItem(hidden), 0) << hidden->GetName().toStdString();
    EXPECT_EQ(plant.fan->GetAuxIntC(), 0);
    EXPECT_EQ(plant.p2V->nFilterMark, 1);
    EXPECT_TRUE(tree.RowIndexMatches());
    // The first sync already brought the rows in line with the shown flags. A second one finds
    // nothing to change and says so with false.
    EXPECT_FALSE(tree.SyncFilterRows(plant.root));
    QCoreApplication::processEvents();
    treetest::SaveArtefact(&tree, QStringLiteral("tree-filter-result"));
    // A sync below one item leaves the rows outside it as they are.
    plant.south->SetAuxIntC(0);
    EXPECT_FALSE(tree.SyncFilterRows(plant.north));
    EXPECT_GE(tree.RowOfItem(plant.press), 0);
    // The flag is put back, so that the reset starts from the state the search had left.
    plant.south->SetAuxIntC(1);

    // The search was called directly, without the window's Filter button, so the filter is marked
    // as on by hand. The reset then has something to turn off.
    filter.m_bFilterOn = 1;
    EXPECT_TRUE(filter.ResetFilter());
    EXPECT_FALSE(filter.IsFilterOn());
    EXPECT_TRUE(filter.m_strTreeItemText.isEmpty());
    EXPECT_TRUE(Marked().empty());
    EXPECT_EQ(plant.fan->GetAuxIntC(), 1);
    EXPECT_GE(tree.RowOfItem(plant.fan), 0);
    EXPECT_EQ(filter.m_nRouteId, 7);
    EXPECT_EQ(filter.GetSearchRoot(), plant.north);
    EXPECT_TRUE(tree.RowIndexMatches());
    // The expanded flags were kept, so every row is back.
    EXPECT_EQ(tree.GetRowCount(), allRows);
}

TEST_F(TreeFilterSearchTest, SelectModeSelectsTheMatchesRevealingThem) {
    tree.CollapseItemFully(plant.root);
    // Only the root is opened, so the spectra have no rows yet. Without this the rows found at the
    // end would not show that selecting reveals its matches.
    tree.ExpandItem(plant.root, false, false);
    ASSERT_LT(tree.RowOfItem(plant.spec1H), 0);
    // The old selection goes first, as the window's Select clears it.
    tree.SetRowSelected(tree.RowOfItem(plant.south), true);
    // A row of -1 with false clears the whole selection instead of addressing one row.
    filter.SelectTreeRow(-1, false);
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(Search({}, QStringLiteral("\"spectrum\""), {}, true));
    const Items spectra{plant.spec1H, plant.spec2V, plant.specW1, plant.specP1};
    EXPECT_EQ(Selected(), spectra);
    EXPECT_EQ(filter.m_nFoundCount, 4);
    for (I_DB_TreeItem* cell : spectra)
        EXPECT_GE(tree.RowOfItem(cell), 0);
    // Nothing was hidden.
    EXPECT_EQ(plant.fan->GetAuxIntC(), 1);
    EXPECT_TRUE(tree.RowIndexMatches());
}

TEST_F(TreeFilterSearchTest, QuickNodeTypeSelectionSelectsMachinesOrPoints) {
    tree.ClearSelection();
    filter.m_nNodeType = TreeFilter::kNodeMachines;
    // With a node type and no other criterion the machines are selected even though select mode is
    // off. Nothing is counted or hidden, as the next checks show.
    EXPECT_TRUE(Search({}, {}, {}, false));
    EXPECT_EQ(Selected(), (Items{plant.pump, plant.fan, plant.press}));
    EXPECT_EQ(filter.m_nFoundCount, 0);
    EXPECT_EQ(plant.w1->GetAuxIntC(), 1);

    tree.ClearSelection();
    // The search root can be a match itself: the pump is the root here and the only item selected.
    EXPECT_TRUE(Search({}, {}, {}, true, plant.pump));
    EXPECT_EQ(Selected(), Items{plant.pump});

    tree.ClearSelection();
    filter.m_nNodeType = TreeFilter::kNodePoints;
    EXPECT_TRUE(Search({}, {}, {}, true, plant.north));
    // The point below the press is missing, because it lies in the south branch and the search
    // started at the north one.
    EXPECT_EQ(Selected(), (Items{plant.p1H, plant.p2V, plant.hit, plant.w1, plant.w3}));
}

TEST_F(TreeFilterSearchTest, ProgressIsShownFromTheHundredAndFirstCandidateOn) {
    struct Case {
        int candidates;
        QStringList texts;
    };
    // With 200 candidates the first update reads 55% and later ones climb by five or six points,
    // cut to whole numbers and never above 99%. With 100 candidates there is nothing between the
    // opening 0% and the closing 99%.
    const Case cases[] = {
        {200, {"0%", "55%", "60%", "66%", "71%", "77%", "82%", "88%", "93%", "99%", "99%"}},
        {100, {"0%", "99%"}},
    };
    for (const Case& c : cases) {
        // Each case gets a branch of its own and uses it as search root, so the number of children
        // added here decides how much progress is reported.
        CBranch* bulk =
            plant.AddBranch(plant.south, BRANCH_GENERAL, QStringLiteral("Bulk%1").arg(c.candidates));
        for (int i = 0; i < c.candidates; ++i) {
            // Kept in memory only: the search walks the loaded tree.
            auto* child = new CBranch(plant.db.get(), bulk, BRANCH_GENERAL);
            child->SetName(QStringLiteral("b%1").arg(i));
            bulk->InsertChildSorted(child);
        }
        // The filter is shared by both cases and its list only grows, so the texts of the first
        // case must go before the second runs.
        filter.progress.clear();
        EXPECT_FALSE(Search(QStringLiteral("nothing"), {}, {}, false, bulk));
        EXPECT_EQ(filter.progress, c.texts) << c.candidates;
    }
}

} // namespace

namespace {

using FrameTreeFilterTest = treetest::TreeWindowTest<CDBChild>;
using platform::ui::RibbonElement;

TEST_F(FrameTreeFilterTest, ResetUpdatesTheFilterMenuOnlyOnceTheWindowWasOpened) {
    RibbonElement* menu = frame.GetRibbonPointers().filter;
    ASSERT_NE(menu, nullptr);
    // Reads the menu afresh on each call, so the same lambda shows its entries before and after a
    // reset.
    auto ids = [&] {
        std::vector<uint32_t> out;
        for (int i = 0; i < menu->GetSubItemCount(); ++i)
            out.push_back(menu->GetSubItem(i)->GetID());
        return out;
    };
    TreeFilter filter(tree);
    // Puts both entries into the menu. The reset that follows must leave them there, because the
    // filter window has not been opened yet.
    frame.RebuildFilterMenu(true, true);
    EXPECT_TRUE(filter.ResetFilter());
    EXPECT_EQ(ids(), (std::vector<uint32_t>{34130, 34142}));

    // Set by hand in place of opening the window. From here on a reset rebuilds the menu: Turn Off
    // goes, and the other entry stays as long as the keep flag is 1.
    filter.m_bModeless = 1;
    g_bKeepItem = 1;
    EXPECT_TRUE(filter.ResetFilter());
    EXPECT_EQ(ids(), std::vector<uint32_t>{34130});
    // Empties the menu with the next reset and also leaves the global flag at 0 for the tests that
    // follow.
    g_bKeepItem = 0;
    EXPECT_TRUE(filter.ResetFilter());
    EXPECT_TRUE(ids().empty());
}

} // namespace
