/*
 * Checks the way from a graph's data type code to a window on a page. The first tests cover the
 * table from code to window class and the registry of creators; the page tests then let a tab page
 * make windows from cells or parameter records and look at class, place, parameters and stacking.
 * GraphWndClassOfType links the two halves, since the page tests take their expected class from
 * it. The creator registry and g_UserGlobalSettings are shared by the whole process, so the
 * registry tests put back what they change.
 */
#include "TestWindowClasses.h"

#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace graphwnd_test;
using GraphWindowFactoryC = GraphWndClass;

// The window class of every type code the factory is asked about, and one past each end.
TEST(GraphWindowFactory, EachTypeCodeGivesItsWindowClass) {
    struct Row {
        std::vector<int> codes;
        GraphWindowFactoryC cls;
    };
    // Codes 21 and 32 lie inside the range but have no window, just like the codes past the ends.
    // A new type code needs an entry here, and the bounds of the loop below must grow if it lies
    // beyond 50.
    const std::vector<Row> rows = {
        {{-1, 21, 32, 51}, GraphWindowFactoryC::None},
        {{0}, GraphWindowFactoryC::GraphWnd_Empty},
        {{1, 2, 3, 4, 5, 6, 11, 20, 24, 33, 46, 48}, GraphWindowFactoryC::GraphWnd_Static},
        {{7, 8, 29, 36, 37, 38, 45, 47, 49, 50}, GraphWindowFactoryC::GraphWnd_Spec},
        {{9, 10, 15, 44}, GraphWindowFactoryC::GraphWnd_Time},
        {{12}, GraphWindowFactoryC::GraphWnd_Orbit},
        {{13, 39}, GraphWindowFactoryC::GraphWnd_OrdA},
        {{14}, GraphWindowFactoryC::GraphWnd_APS},
        {{16}, GraphWindowFactoryC::GraphWnd_Record},
        {{17, 28}, GraphWindowFactoryC::GraphWnd_CenterLine},
        {{18}, GraphWindowFactoryC::GraphWnd_PShift},
        {{19}, GraphWindowFactoryC::GraphWnd_Img},
        {{22}, GraphWindowFactoryC::GraphWnd_FResp},
        {{23}, GraphWindowFactoryC::GraphWnd_Delvan},
        {{25}, GraphWindowFactoryC::GraphWnd_Txt},
        {{26}, GraphWindowFactoryC::GraphWnd_Usound},
        {{27}, GraphWindowFactoryC::GraphWnd_FOrbit},
        {{30}, GraphWindowFactoryC::GraphWnd_OctSpec},
        {{31}, GraphWindowFactoryC::GraphWnd_Thermo},
        {{34}, GraphWindowFactoryC::GraphWnd_SMAX},
        {{35, 40, 41, 42, 43}, GraphWindowFactoryC::GraphWnd_Density},
    };
    // The rows are turned into a map from code to class, so that a code listed twice is noticed
    // here and a forgotten one in the loop below.
    std::map<int, GraphWindowFactoryC> expected;
    for (const Row& row : rows)
        for (int code : row.codes) {
            EXPECT_FALSE(expected.count(code)) << "code " << code << " twice in the table";
            expected[code] = row.cls;
        }
    for (int code = -1; code <= 51; ++code) {
        // Must stop the test: expected[code] on a missing key would insert a default class and
        // compare against that.
        ASSERT_TRUE(expected.count(code)) << "code " << code << " missing from the table";
        const GraphWindowFactoryC want = expected[code];
        // The names are compared as std::string, which compares the text and prints both class
        // names on a failure.
        EXPECT_EQ(GraphWndClassName(GraphWndClassOfType(code, false)), std::string(GraphWndClassName(want)))
            << "code " << code;
        // Only the static row changes with the newer static window.
        const GraphWindowFactoryC withV2 = want == GraphWindowFactoryC::GraphWnd_Static ? GraphWindowFactoryC::GraphWnd_Static2 : want;
        EXPECT_EQ(GraphWndClassName(GraphWndClassOfType(code, true)), std::string(GraphWndClassName(withV2)))
            << "code " << code;
    }
}

TEST(GraphWindowFactory, TheSettingChoosesTheNewerStaticWindow) {
    // The one-argument form reads StaticV2 from the global settings at each call; code 3 belongs
    // to the static row. The checks are EXPECT, not ASSERT, so the line that restores the setting
    // is reached even when one fails.
    const int32_t saved = g_UserGlobalSettings.StaticV2;
    g_UserGlobalSettings.StaticV2 = 1;
    EXPECT_EQ(GraphWndClassOfType(3), GraphWindowFactoryC::GraphWnd_Static2);
    g_UserGlobalSettings.StaticV2 = 0;
    EXPECT_EQ(GraphWndClassOfType(3), GraphWindowFactoryC::GraphWnd_Static);
    g_UserGlobalSettings.StaticV2 = saved;
}

// Every window class makes a window in the program.
TEST(GraphWindowFactory, ProgramRegistrationGivesEveryClassAWindow) {
    // All missing classes go into one text, so a single failure names every one of them.
    std::string list;
    for (GraphWindowFactoryC cls : ClassesWithoutProgramCreator())
        list += std::string(" ") + GraphWndClassName(cls);
    EXPECT_TRUE(list.empty()) << "window classes without a creator in the program:" << list;
    RegisterTestWindowClasses();
    for (GraphWindowFactoryC cls : AllGraphWndClasses())
        EXPECT_TRUE(HasGraphWindowCreator(cls)) << GraphWndClassName(cls);
}

// A class without a creator leaves the parameters with the caller; one with a creator hands
// them to the window.
TEST(GraphWindowFactory, MakingAWindowTakesTheParametersOnlyWhenItMakesOne) {
    RegisterTestWindowClasses();
    // An empty creator takes away the one just registered for this class, which forces the case
    // where no window can be made.
    RegisterGraphWindowClass(GraphWindowFactoryC::GraphWnd_Orbit, {});
    auto params = std::make_unique<GraphParams>();
    EXPECT_EQ(MakeGraphWindow(GraphWindowFactoryC::GraphWnd_Orbit, params, nullptr), nullptr);
    EXPECT_NE(params, nullptr);
    // Kept only for comparison: the next call empties the unique_ptr, and the window must then
    // hold this very object.
    GraphParams* raw = params.get();
    IGraphWnd* window = MakeGraphWindow(GraphWindowFactoryC::GraphWnd_Spec, params, nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(params, nullptr);
    EXPECT_EQ(window->params, raw);
    EXPECT_EQ(KindOf(window), GraphWindowFactoryC::GraphWnd_Spec);
    // Made without a parent, so nothing else deletes it. Registering again afterwards gives the
    // orbit class its creator back for later tests.
    delete window;
    RegisterTestWindowClasses();
}

} // namespace

#include "TabCellsSupport.h"

namespace {

using namespace tabcells_test;

const platform::ui::RECT kRect{10, 10, 310, 210};

// Every cell type the data layer makes gives a window of its class on a page, or none (and
// the page stays as it was); the newer static window when the setting is on.
TEST_F(PageTest, EachCellTypeMakesItsWindowClassOnAPage) {
    for (const auto& [type, cell] : CellsOfEveryType()) {
        // The expected class is asked for with the newer static window off, so the loop must run
        // before StaticV2 is switched on further down.
        const GraphWindowFactoryC want = GraphWndClassOfType(type, false);
        const size_t before = page->GetWindows().size();
        // Starts as null so that a refused cell can be seen to leave it untouched.
        IGraphWnd* window = nullptr;
        const bool made = page->CreateGraphForCell(kRect, cell, window);
        EXPECT_EQ(made, want != GraphWindowFactoryC::None) << "type " << type;
        if (!made) {
            EXPECT_EQ(window, nullptr);
            EXPECT_EQ(page->GetWindows().size(), before) << "type " << type;
            continue;
        }
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(GraphWndClassName(KindOf(window)), std::string(GraphWndClassName(want))) << "type " << type;
        // As the Qt parent, the page destroys the window together with itself, so the test deletes
        // nothing.
        EXPECT_EQ(window->parentWidget(), page);
        EXPECT_EQ(window->params->dataType, type);
        EXPECT_EQ(window->params->Cells[0]->DataCellId, cell->GetId());
    }
    // These are the two types without a window class. Without such cells the refusing branch of
    // the loop would go untested.
    EXPECT_TRUE(CellOfType(21) && CellOfType(32)) << "balancing and file cells are made";
    g_UserGlobalSettings.StaticV2 = 1;
    IGraphWnd* window = nullptr;
    ASSERT_TRUE(page->CreateGraphForCell(kRect, CellOfType(1), window));
    EXPECT_EQ(KindOf(window), GraphWindowFactoryC::GraphWnd_Static2);
}

// The window sits where it was asked in the page and keeps that place as fractions.
TEST_F(PageTest, WindowIsPlacedOverTheRectangleAndRemembersItsFractions) {
    IGraphWnd* window = nullptr;
    // The rectangle is given as left, top, right and bottom, so it covers 300 by 300 pixels. On a
    // page 1000 pixels wide relLeft would be 0.1 and relWidth 0.3.
    ASSERT_TRUE(page->CreateGraphForCell({100, 50, 400, 350}, CellOfType(7), window));
    EXPECT_EQ(window->geometry(), QRect(100, 50, 300, 300));
    EXPECT_NEAR(window->relLeft, 100.0 / page->width(), 1e-9);
    EXPECT_NEAR(window->relWidth, 300.0 / page->width(), 1e-9);
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(page->GetWindows().back(), static_cast<ITabWnd*>(window));
}

TEST_F(PageTest, FirstRecordOfADeletedCellIsSkippedForTheNext) {
    auto params = std::make_unique<GraphParams>();
    // No cell has this id. Its record type 7 would give a spectrum window, so the time window
    // below shows that the second record decided the class.
    params->AddCell(987654, QStringLiteral("gone"), 7);
    params->AddCell(CellOfType(9)->GetId(), QStringLiteral("Time"), 9);
    IGraphWnd* window = nullptr;
    ASSERT_TRUE(page->CreateGraphWindow(kRect, params, window));
    EXPECT_EQ(KindOf(window), GraphWindowFactoryC::GraphWnd_Time);
    // No cell at all: the empty window.
    auto none = std::make_unique<GraphParams>();
    none->AddCell(987654, QStringLiteral("gone"), 7);
    ASSERT_TRUE(page->CreateGraphWindow(kRect, none, window));
    EXPECT_EQ(KindOf(window), GraphWindowFactoryC::GraphWnd_Empty);
}

// A template page takes the tree's selected cells: none matching gives the empty window with
// every record cleared, a match takes that cell's id and class.
class TemplatePage : public CTab {
public:
    TemplatePage(CGraphPane* pane) : CTab(QStringLiteral("T"), pane, kFormatGraph) { isTemplatePage = true; }
};

TEST_F(PageTest, TemplatePageTakesTheSelectedCells) {
    auto* tpl = new TemplatePage(pane.get());
    auto params = std::make_unique<GraphParams>();
    params->AddCell(CellOfType(7)->GetId(), QStringLiteral("a"), 7);
    params->AddCell(CellOfType(9)->GetId(), QStringLiteral("b"), 9);
    // The window takes over the parameters, so the test keeps a plain pointer to look at the
    // records after the call.
    GraphParams* node = params.get();
    IGraphWnd* window = nullptr;
    ASSERT_TRUE(tpl->CreateGraphWindow(kRect, params, window));
    EXPECT_EQ(KindOf(window), GraphWindowFactoryC::GraphWnd_Empty);
    EXPECT_EQ(node->Cells[0]->DataCellId, 0);
    EXPECT_EQ(node->Cells[1]->DataCellId, 0);
    EXPECT_GE(log->IndexOf("FindSelectedCellForRecord 1"), 0);

    // Only record 1 gets a cell, and of another type than the record's own 9. The window must
    // follow the selected cell: type 13 gives the OrdA class, while record 0 is cleared to id 0.
    host->selectedForRecord[1] = CellOfType(13);
    params = std::make_unique<GraphParams>();
    params->AddCell(CellOfType(7)->GetId(), QStringLiteral("a"), 7);
    params->AddCell(CellOfType(9)->GetId(), QStringLiteral("b"), 9);
    node = params.get();
    ASSERT_TRUE(tpl->CreateGraphWindow(kRect, params, window));
    EXPECT_EQ(KindOf(window), GraphWindowFactoryC::GraphWnd_OrdA);
    EXPECT_EQ(node->Cells[0]->DataCellId, 0);
    EXPECT_EQ(node->Cells[1]->DataCellId, CellOfType(13)->GetId());
    tpl->RemoveAllWindows();
    delete tpl;
}

// The view type of a window of several cells follows the first cell.
TEST_F(PageTest, SeveralCellsTakeTheViewTypeOfTheFirst) {
    g_UserGlobalSettings.ViewTypeMulti = 4;
    // A value to recognise: the window of several cells must take over the display options of its
    // first cell, which the case with first cell 7 checks.
    CellOfType(7)->GetGraphView()->DisplayLabel = 3;
    struct Case {
        int first;
        int view;
    };
    // Only the spectrum cell, type 7, takes ViewTypeMulti, here 4; the other first cells get a
    // view type fixed by their kind.
    for (const Case c : {Case{13, 6}, Case{7, 4}, Case{1, 3}, Case{14, 1}, Case{17, 2}}) {
        IGraphWnd* window = nullptr;
        ASSERT_TRUE(page->CreateGraphForCells(kRect, {CellOfType(c.first), nullptr, CellOfType(9)}, window))
            << c.first;
        EXPECT_EQ(window->params->ViewParams->ViewType, c.view) << "first " << c.first;
        EXPECT_EQ(window->params->Cells.GetCount(), 2) << "the null cell is dropped";
        // A window of several cells carries 300 in place of a cell's type code.
        EXPECT_EQ(window->params->dataType, 300);
        if (c.first == 7) {
            EXPECT_EQ(window->params->ViewParams->DisplayLabel, 3);
        }
    }
    // A cell without data is left out; none left makes nothing.
    CDataCell* empty = Cell(kStaticType);
    // Precondition: the cell really has no data, so the refusal below has that as its cause.
    ASSERT_FALSE(empty->TestFlagRecursive());
    IGraphWnd* window = nullptr;
    EXPECT_FALSE(page->CreateGraphForCells(kRect, {empty}, window));
    EXPECT_EQ(window, nullptr);
}

// The second window comes to the top, the first does not, nor any on the preview page.
TEST_F(PageTest, SecondWindowIsRaisedExceptOnThePreview) {
    // The windows place themselves low when created, so one that ends up on top can only have been
    // raised by the page.
    KindWnd::lowerOnCreate = true;
    // Qt keeps sibling widgets in stacking order in the child list, the topmost last. Children
    // that are not widgets have no place in that order and are skipped.
    auto onTop = [](CTab* p, IGraphWnd* w) {
        QWidget* last = nullptr;
        for (QObject* child : p->children())
            if (auto* widget = qobject_cast<QWidget*>(child))
                last = widget;
        return last == w;
    };
    IGraphWnd* first = nullptr;
    IGraphWnd* second = nullptr;
    ASSERT_TRUE(page->CreateGraphForCell(kRect, CellOfType(7), first));
    EXPECT_FALSE(onTop(page, first));
    ASSERT_TRUE(page->CreateGraphForCell(kRect, CellOfType(9), second));
    EXPECT_TRUE(onTop(page, second));

    Ctrl()->ShowPreviewPage();
    CTab* preview = Ctrl()->GetPreviewTab();
    ASSERT_NE(preview, nullptr);
    ASSERT_TRUE(preview->CreateGraphForCell(kRect, CellOfType(7), first));
    ASSERT_TRUE(preview->CreateGraphForCell(kRect, CellOfType(9), second));
    EXPECT_FALSE(onTop(preview, second));
}

TEST_F(PageTest, ActualValueWindowIsItsOwnClassAndNotRaised) {
    KindWnd::lowerOnCreate = true;
    IGraphWnd* first = nullptr;
    IGraphWnd* second = nullptr;
    ASSERT_TRUE(page->CreateActualValueWindow(kRect, CellOfType(1), first));
    // The second window on the page, which CreateGraphForCell would raise; this way of making one
    // must leave it below.
    ASSERT_TRUE(page->CreateActualValueWindow(kRect, CellOfType(3), second));
    EXPECT_EQ(KindOf(second), GraphWindowFactoryC::GraphWnd_Static_Actual);
    EXPECT_EQ(second->params->Cells[0]->DataCellId, CellOfType(3)->GetId());
    EXPECT_NE(page->children().last(), second);
    EXPECT_FALSE(page->CreateActualValueWindow(kRect, nullptr, first));
}

} // namespace
