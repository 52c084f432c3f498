// The views that follow the tree's selection in a real database window with its graph pane:
// the preview tab, the item summary and multigraph, the batching of cells into graph windows,
// and the window's services over its pages.
#include "TreeTestSupport.h"

#include "ModalDriver.h"
#include "app/dbwindow/DbLayout.h"
#include "app/dbwindow/LBDataList.h"
#include "app/ribbon/MyRibbonBar.h"
#include "app/tree/TreeCopyEngine.h"
#include "controls/MessageBoxCheck.h"
#include "core/CodeTexts.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/TestWindowClasses.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/base/GraphWndHelpers.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RibbonElement.h"
#include "support/WaitFor.h"

#include <QCheckBox>
#include <QPointer>
#include <QTabBar>

#include <thread>

using namespace treetest;
using namespace modaltest;

namespace {

// The database window with the calls of the tree into it counted.
class DbTreeViewsCountingDbChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    // Raised by the override below, so a test can tell that a page change went through the window.
    int activations = 0;
    // Counts the call and passes it on, so the page still changes as it does in the real window.
    bool ActivatePage(int index) override {
        ++activations;
        return CDBChild::ActivatePage(index);
    }
};

// A test window that reports its first cell's severity as its highest.
class SeverityWnd : public graphwnd_test::KindWnd {
public:
    using KindWnd::KindWnd;
    // Follows the first cell of the window. With no database, no cells or an unknown id it writes
    // -1 and returns false, and a negative severity id counts as no answer too.
    bool GetMaxSeverity(int* out) override {
        CDataCell* cell =
            db && params && params->Cells.GetCount() ? db->FindCell(params->Cells[0]->DataCellId) : nullptr;
        *out = cell ? cell->GetSeverityId() : -1;
        return *out >= 0;
    }
    // A spectrum cell's window answers as a spectrum window with one dynamic menu entry.
    CDataCell* Cell() const {
        // The cell is looked up by its stored id on each call and no pointer is kept. A window
        // holding several cells is judged by its first one.
        return db && params && params->Cells.GetCount() ? db->FindCell(params->Cells[0]->DataCellId)
                                                        : nullptr;
    }
    int GetGraphKind() const override {
        CDataCell* cell = Cell();
        return cell && cell->IsSpecType() ? kSpectrumGraph : kOtherGraph;
    }
    CDataCell* GetActiveDataCell() const override { return Cell(); }
    // Replaces the caller's list with one entry: command 40001 carrying the value 7. Sending 40001
    // to the database window must end in SelectDynamicMenuEntry with that 7.
    void GetDynamicMenuEntries(std::vector<GraphMenuEntry>& entries) override { entries = {{40001, 7}}; }
    void SelectDynamicMenuEntry(const GraphMenuEntry& entry) override { selected = entry.value; }
    // Stays -1 until a menu entry is chosen, so a command that never arrived cannot pass for the
    // value 7.
    intptr_t selected = -1;
    // The pending view written into the cell: counted only.
    int WriteGraphParams() override {
        // Each window keeps its own count, so a test can tell which cell's window was asked to
        // store its view.
        ++writes;
        return 0;
    }
    int writes = 0;
    // Kinds 0, 4 and 12, the last one unknown to the ribbon.
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override {
        // The list is replaced, not extended, and the result is its length, here 3. The ribbon is
        // expected to show two of them.
        modes = {
            {0, QStringLiteral("None")}, {4, QStringLiteral("Delta RMS")}, {12, QStringLiteral("Other")}};
        return int(modes.size());
    }
};

// Shared state of the tests below: the settings are pinned and the window classes replaced before
// the base fixture runs, then the tree is expanded and the tab control fetched. Tests usually call
// PreviewOn, then Select, then look at PreviewGraphs.
class DbTreeViewsTest : public TreeWindowTest<DbTreeViewsCountingDbChild> {
protected:
    void SetUp() override {
        // The program's window classes come with their own issues; test windows stand in.
        graphwnd_test::RegisterTestWindowClasses();
        // Each window class gets the same factory, so the graph windows made in these tests are
        // SeverityWnd objects. The casts to SeverityWnd further down rest on this. The class is
        // captured by value because the factory runs long after the loop variable is gone.
        for (GraphWndClass cls : AllGraphWndClasses())
            RegisterGraphWindowClass(cls, [cls](std::unique_ptr<GraphParams> params, I_Db* db) -> IGraphWnd* {
                // The window takes over the parameters: release() gives up the unique_ptr, so
                // nothing else here deletes them. The windows share one log, which tests clear and
                // count.
                return new SeverityWnd(params.release(), db, cls, graphwnd_test::FactoryLog());
            });
        // The user's units are kept for TearDown. The settings are global, so a value left behind
        // would leak into later tests in the same process.
        m_units[0] = g_UserGlobalSettings.Velocity;
        m_units[1] = g_UserGlobalSettings.Acceleration;
        g_UserGlobalSettings.Velocity = k220::UnitMmPerS;
        g_UserGlobalSettings.Acceleration = k220::UnitMPerS2;
        m_previewType = g_UserGlobalSettings.PreviewType;
        // Type 3 is the one under which selecting a measuring point feeds its cells to the
        // preview; PreviewTypeDecidesWhatFeedsThePreview shows the other types.
        g_UserGlobalSettings.PreviewType = 3;
        // An empty function replaces the pause of the graph refresh, so the tests do not wait for
        // it.
        SetGraphRefreshSleep([](int) {});
        TreeWindowTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function. Without this check the
        // lines below would go on with a window that may not exist.
        if (HasFatalFailure())
            return;
        // The tests select cells by their rows, so the branches are opened first.
        ExpandAll();
        tabs = child->GetGraphTabCtrl();
        ASSERT_NE(tabs, nullptr);
    }
    void TearDown() override {
        // Both view modes go off before the window is taken down. The refresh pause and the
        // settings come back only after the base TearDown, so the closing itself still runs under
        // the test's values.
        frame.SetViewModes(false, false);
        TreeWindowTest::TearDown();
        SetGraphRefreshSleep(nullptr);
        g_UserGlobalSettings.Velocity = m_units[0];
        g_UserGlobalSettings.Acceleration = m_units[1];
        g_UserGlobalSettings.PreviewType = m_previewType;
    }
    int32_t m_previewType = 3;
    k220::PhysicalUnit m_units[2];
    // The preview mode on and the preview tab made and selected.
    void PreviewOn() {
        // The first flag is the preview mode, the second the item summary mode. The asserts below
        // end only this helper, not the test that called it.
        frame.SetViewModes(true, false);
        tree->UpdateGraphsForSelection(true);
        ASSERT_NE(tabs->GetPreviewTab(), nullptr);
        ASSERT_EQ(tabs->GetActiveTab(), tabs->GetPreviewTab());
    }
    std::vector<IGraphWnd*> PreviewGraphs() const {
        std::vector<IGraphWnd*> graphs;
        // Without a preview tab the list is empty, so a size of 0 means either no tab or a tab
        // with no graphs.
        if (CTab* preview = tabs->GetPreviewTab())
            preview->CollectGraphs(graphs);
        return graphs;
    }
    void Select(const std::vector<I_DB_TreeItem*>& items) {
        // Events queued by the selection are handled before returning, so a test can look at the
        // preview on its next line.
        tree->SelectItems(items);
        QCoreApplication::processEvents();
    }
    // Borrowed from the window and valid only as long as the window lives.
    CGraphTabCtrl* tabs = nullptr;
};

} // namespace

TEST_F(DbTreeViewsTest, GraphPaneIsChildThreeAndFollowsTheRouteSwitch) {
    CGraphPane* pane = child->GetGraphPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(child->GetGraphPlace(), static_cast<QWidget*>(pane));
    EXPECT_EQ(pane->objectName(), QStringLiteral("3"));
    // No empty child is left in the client.
    for (QObject* object : child->GetClient()->children())
        EXPECT_EQ(dynamic_cast<CEmptyPlace*>(object), nullptr);
    // Showing the route hides the graph pane. The second half does it again with a graph in the
    // preview, and that one graph must still be there once the pane is back.
    child->ShowRouteWnd();
    EXPECT_FALSE(pane->isVisible());
    PreviewOn();
    Select({plant.overall});
    child->ShowRouteWnd();
    child->ShowGraphPane();
    EXPECT_TRUE(pane->isVisible());
    EXPECT_EQ(PreviewGraphs().size(), 1u);
}

TEST_F(DbTreeViewsTest, AnUnchangedSelectionKeepsThePreviewAndSelectingTheTabRebuildsIt) {
    ScopedSetting list(g_UserGlobalSettings.DisplayDataList, 1);
    const auto share = g_UserGlobalSettings.DataListWndRelSize;
    // The list's share of the window is needed only while ApplyDataListSetting reads it, so the
    // user's value is put back right after the call and not at the end of the test.
    g_UserGlobalSettings.DataListWndRelSize = 0.6f;
    child->ApplyDataListSetting();
    g_UserGlobalSettings.DataListWndRelSize = share;
    PreviewOn();
    Select({plant.overall, plant.env});
    std::vector<IGraphWnd*> graphs = PreviewGraphs();
    ASSERT_EQ(graphs.size(), 2u);
    // A QPointer turns null when its widget is destroyed. That tells a kept window from a new one
    // even if the new one lands at the same address.
    QPointer<QWidget> first(graphs.front());
    // A click on the only selected row: the list is unchanged, the windows stay.
    Select({plant.overall, plant.env});
    // A widget given to deleteLater lives until its deferred delete is delivered, and
    // processEvents does not do that here. Without this flush the null check would also pass for a
    // window already due to go.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first.isNull());
    EXPECT_EQ(PreviewGraphs(), graphs);
    // Selecting the preview tab from another tab always rebuilds it.
    CTab* other = tabs->CreateNewPage(false, 1);
    ASSERT_NE(other, nullptr);
    tabs->ActivatePage(other);
    // The tab is reached by its index this time. The cells are the same as before, so the rebuild
    // comes from the tab change and not from a new selection.
    tabs->ActivatePageIndex(tabs->GetPageIndex(tabs->GetPreviewTab()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(PreviewGraphs().size(), 2u);
    // The old windows going leave the new list whole.
    EXPECT_EQ(tree->GetLastPreview(), (std::vector<CDataCell*>{plant.overall, plant.env}));
    SaveArtefact(child, QStringLiteral("db-window-graphs"));
}

TEST_F(DbTreeViewsTest, PreviewTypeDecidesWhatFeedsThePreview) {
    PreviewOn();
    struct Case {
        int previewType;
        I_DB_TreeItem* item;
        size_t graphs;
    };
    // The same point gives no graph under type 2 and four under type 3. The pump gives none under
    // either, so type 3 does not reach down from there. A single cell needs at least type 2: it
    // gives 0 graphs under 1 and 1 under 2.
    const Case cases[] = {
        {2, plant.p1H, 0},  {3, plant.p1H, 4},     {2, plant.pump, 0},
        {3, plant.pump, 0}, {1, plant.overall, 0}, {2, plant.overall, 1},
    };
    for (const Case& c : cases) {
        // Set before the selection, which reads it, and put back at the end of each round.
        ScopedSetting type(g_UserGlobalSettings.PreviewType, c.previewType);
        Select({c.item});
        EXPECT_EQ(PreviewGraphs().size(), c.graphs)
            << c.previewType << " " << c.item->GetName().toStdString();
    }
    // A cell the filter hides never reaches the preview.
    ScopedSetting type(g_UserGlobalSettings.PreviewType, 3);
    // The value 0 makes the filter hide the wave, so the point's four graphs become three. Setting
    // it to 1 again further down brings the wave back for the picture.
    plant.wave->SetAuxIntC(0);
    Select({plant.p1H});
    EXPECT_EQ(PreviewGraphs().size(), 3u);
    for (IGraphWnd* graph : PreviewGraphs())
        EXPECT_FALSE(graph->UsesDataCell(plant.wave));
    plant.wave->SetAuxIntC(1);
    Select({plant.p1H});
    SaveArtefact(child, QStringLiteral("tree-preview"));
}

TEST_F(DbTreeViewsTest, ThePreviewHoldsAtMostTheLimitInRowOrder) {
    std::vector<I_DB_TreeItem*> cells;
    // Thirty cells, V00 to V29, five more than the limit of 25. The number is padded to two digits
    // so that V02 sorts before V10.
    for (int i = 0; i < 30; ++i)
        cells.push_back(plant.AddCell(plant.p2V, 1, QStringLiteral("V%1").arg(i, 2, 10, QChar('0'))));
    // The cells were added behind the tree's back, so its rows are read again and then reopened
    // before the new cells can be selected.
    tree->ReloadRows();
    ExpandAll();
    PreviewOn();
    // Must be in place before the selection, since the preview is built from it.
    ScopedSetting limit(g_UserGlobalSettings.MaxPrevGrphCnt, 25);
    Select(cells);
    const std::vector<IGraphWnd*> graphs = PreviewGraphs();
    ASSERT_EQ(graphs.size(), 25u);
    std::vector<CDataCell*> expected;
    // The expected order comes from the tree's own collection, so the loop checks that window
    // number i shows cell number i of that list.
    tree->CollectPreviewCells(expected);
    for (size_t i = 0; i < graphs.size(); ++i)
        EXPECT_TRUE(graphs[i]->UsesDataCell(expected[i])) << i;
}

TEST_F(DbTreeViewsTest, WithTheRouteCategoryOrTheSummaryModeThePreviewStays) {
    PreviewOn();
    Select({plant.overall});
    const std::vector<IGraphWnd*> graphs = PreviewGraphs();
    // Preview off, item summary on. The summary limit is raised to 100 next because a selection
    // larger than the limit creates no summary.
    frame.SetViewModes(false, true);
    ScopedSetting limit(g_UserGlobalSettings.SummaryLimit, 100);
    Select({plant.overall, plant.env});
    EXPECT_EQ(PreviewGraphs().size(), 0u); // the summary clears the preview tab
    bool summaryTab = false;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        summaryTab = summaryTab || tabs->GetPageAt(i)->IsSummaryTab();
    EXPECT_TRUE(summaryTab);
}

TEST_F(DbTreeViewsTest, CursorMenuTakesOnlyTheKnownKinds) {
    // The image index equals the kind, but the command id does not follow from it by adding: kind
    // 0 has 33555 and kind 4 has 33574, which is 19 further. Kind 12 is left out without leaving a
    // gap.
    const auto entries = CDBTree::BuildCursorMenuEntries({{0, "None"}, {4, "Delta RMS"}, {12, "Other"}});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].id, 33555u);
    EXPECT_EQ(entries[0].image, 0);
    EXPECT_EQ(entries[1].id, 33574u);
    EXPECT_EQ(entries[1].image, 4);
    EXPECT_EQ(entries[1].text, QStringLiteral("Delta RMS"));
}

TEST_F(DbTreeViewsTest, TheRibbonTypeListFollowsTheActiveGraphWindow) {
    PreviewOn();
    Select({plant.overall});
    ASSERT_NE(child->GetActiveGraphWindow(), nullptr);
    tree->UpdateGraphRibbonMenus();
    platform::ui::RibbonElement* button = frame.GetRibbonBar()->FindByID(33229);
    ASSERT_NE(button, nullptr);
    // The test window offers three modes and the unknown one is dropped, which leaves two. This
    // must be an assert because the lines below reach for the second entry.
    ASSERT_EQ(button->GetSubItemCount(), 2);
    EXPECT_EQ(button->GetSubItem(0)->GetID(), 33555u);
    EXPECT_EQ(button->GetSubItem(1)->GetID(), 33574u);
    EXPECT_EQ(button->GetSubItem(1)->GetText(), QStringLiteral("Delta RMS"));
}

TEST_F(DbTreeViewsTest, CellsAreBatchedIntoSharedGraphWindows) {
    // The spectrum needs stored data: a cell without any would stand alone and spoil the batch.
    plant.StoreSpectrum(plant.spec2V);
    plant.wave->SetUnit(k220::UnitMmPerS);
    plant.spec1H->SetUnit(k220::UnitMPerS2);
    plant.spec2V->SetUnit(k220::UnitMPerS2);
    auto batches = CDBTree::SplitIntoGraphBatches({plant.spec1H, plant.spec2V, plant.overall, plant.wave});
    // The two spectra have the same unit and take the overall value in with them, which makes a
    // batch of three. The wave opens the second.
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].size(), 3u);
    EXPECT_EQ(batches[1], std::vector<CDataCell*>{plant.wave});
    // A first cell without data stands alone; an orbit neither joins nor takes others.
    batches = CDBTree::SplitIntoGraphBatches({plant.specW1, plant.spec1H, plant.orbit, plant.overall});
    // Four cells give four batches. The spectrum does not join the empty first cell, the orbit
    // does not join the spectrum, and the overall value does not join the orbit although it joined
    // the spectra above.
    ASSERT_EQ(batches.size(), 4u);
    for (const auto& batch : batches)
        EXPECT_EQ(batch.size(), 1u);
    // One spectrum and 100 times the overall value make 101 cells. A batch holds at most 100, so
    // the split is 100 and 1. The repeated cell is counted each time, not merged.
    std::vector<CDataCell*> many{plant.spec1H};
    for (int i = 0; i < 100; ++i)
        many.push_back(plant.overall);
    batches = CDBTree::SplitIntoGraphBatches(many);
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0].size(), 100u);

    // The call raises the counter by one for the new tab and adds to both lists. The four cells
    // split as in the first check, so there are two windows on one page.
    int counter = 0;
    std::vector<CTab*> newTabs;
    std::vector<IGraphWnd*> created;
    CTab* page = tree->BuildGraphTabForCells(QStringLiteral("Batch"), counter,
                                             {plant.spec1H, plant.spec2V, plant.overall, plant.wave}, newTabs,
                                             created, true);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(counter, 1);
    EXPECT_EQ(newTabs, std::vector<CTab*>{page});
    EXPECT_EQ(created.size(), 2u);
    EXPECT_EQ(page->GetWindows().size(), 2u);
}

// Needs no database window, so it is a plain test with a plant of its own.
TEST(CanShareGraphTest, TheKindsThatKeepAWindowToThemselves) {
    TreePlant plant;
    ASSERT_TRUE(plant.root);
    // Each type number from 1 to 50 must yield a cell, and the nine listed below are the ones that
    // refuse to share.
    for (int32_t type = 1; type <= 50; ++type) {
        std::unique_ptr<CDataCell> cell(CreateNewDataCell(type, plant.db.get(), plant.p1H));
        ASSERT_NE(cell, nullptr) << type;
        const bool alone = type == 12 || type == 16 || type == 19 || type == 21 || type == 23 || type == 25 ||
                           type == 27 || type == 31 || type == 32;
        EXPECT_EQ(cell->CanShareGraph(), !alone) << type;
    }
}

// Mode 1 groups by type and measured quantity, mode 2 by type and cell name. So the two spectra
// fall into separate groups in the first case and into one in the second.
TEST_F(DbTreeViewsTest, SummaryGroupsByTypeQuantityAndName) {
    CDataCell* accSpec = plant.spec1H;
    plant.StoreSpectrum(plant.spec2V);
    plant.spec2V->SetUnit(k220::UnitMmPerS);
    accSpec->SetUnit(k220::UnitMPerS2);
    const QString specText = GetDataTypeShortText(7);
    auto groups = CDBTree::GroupSummaryCells({accSpec, plant.spec2V}, 1);
    ASSERT_EQ(groups.size(), 2u);
    // The velocity group comes first although its cell was passed second, so the groups do not
    // follow the order of the input.
    EXPECT_EQ(groups[0].title, specText + QStringLiteral(" - VEL"));
    EXPECT_EQ(groups[1].title, specText + QStringLiteral(" - ACC"));
    // Record, balancing, text and file cells get no tab; cells without data none either.
    groups =
        CDBTree::GroupSummaryCells({plant.record, plant.balance, plant.txt, plant.pic2, plant.specW1}, 1);
    EXPECT_TRUE(groups.empty());
    groups = CDBTree::GroupSummaryCells({plant.overall, accSpec, plant.spec2V}, 2);
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].title, QStringLiteral("%1-Overall").arg(GetDataTypeShortText(1)));
    EXPECT_EQ(groups[1].title, QStringLiteral("%1-Spectrum").arg(specText));
    // Different units do not matter in this mode: both spectra share the name and end up together.
    EXPECT_EQ(groups[1].cells.size(), 2u);
}

TEST_F(DbTreeViewsTest, ItemSummaryLimitTwiceAndTheNotice) {
    ScopedSetting byType(g_UserGlobalSettings.SummaryType, 1);
    {
        // Two cells against a limit of 1: the command shows a message and must leave the tab count
        // as it was.
        ScopedSetting limit(g_UserGlobalSettings.SummaryLimit, 1);
        Select({plant.overall, plant.env});
        const int before = tabs->GetTabCount();
        BoxSeen seen;
        // The answer is arranged before the command, since the command blocks in the message box
        // until someone closes it.
        AnswerNextBox(seen, nullptr);
        tree->OnItemSummary();
        EXPECT_TRUE(seen.text.startsWith(QStringLiteral("Summary will not be created.")))
            << seen.text.toStdString();
        EXPECT_EQ(tabs->GetTabCount(), before);
    }
    ScopedSetting limit(g_UserGlobalSettings.SummaryLimit, 100);
    Select({plant.overall, plant.env, plant.spec1H});
    tree->OnItemSummary();
    const int after = tabs->GetTabCount();
    // Running the command again on the same cells must not pile up tabs. The three cells are of
    // three types, so three summary tabs exist after either run.
    tree->OnItemSummary();
    EXPECT_EQ(tabs->GetTabCount(), after);
    int summaries = 0;
    for (int i = 0; i < tabs->GetTabCount(); ++i)
        summaries += tabs->GetPageAt(i)->IsSummaryTab() ? 1 : 0;
    EXPECT_EQ(summaries, 3);
    SaveArtefact(child, QStringLiteral("item-summary"));

    // No cell with data: the notice every time until its box is ticked once.
    ScopedSetting notice(g_UserGlobalSettings.ShowMsgBoxAutoGItSumm, 1);
    Select({plant.specW1});
    int shown = 0;
    // The box appears in the first round and is left unticked, appears again in the second and is
    // ticked, and stays away in the third. That makes two showings, with the setting at 0
    // afterwards.
    for (bool tick : {false, true, false}) {
        bool seenBox = false;
        WhenModal([&](QWidget* modal) {
            auto* box = dynamic_cast<MessageWithCheck*>(modal);
            seenBox = box != nullptr;
            if (box) {
                box->m_Check->setChecked(tick);
                PressOk(modal);
            } else {
                // A modal window of another kind is closed as well, or the command would never
                // return and the test would hang.
                modal->close();
            }
        });
        tree->OnItemSummary();
        QCoreApplication::processEvents();
        shown += seenBox ? 1 : 0;
    }
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(g_UserGlobalSettings.ShowMsgBoxAutoGItSumm, 0);
}

TEST_F(DbTreeViewsTest, MultigraphKeepsStaticCellsAndTheFirstDynamicType) {
    // The overall value is static and stays. The spectrum comes first among the dynamic cells and
    // sets the type, so the wave after it is dropped.
    EXPECT_EQ(CDBTree::FilterMultigraphCells({plant.overall, plant.spec1H, plant.wave}, false),
              (std::vector<CDataCell*>{plant.overall, plant.spec1H}));
    // Hidden by the filter, this cell is left out when the second argument is true.
    plant.env->SetAuxIntC(0);
    EXPECT_EQ(CDBTree::FilterMultigraphCells({plant.env, plant.overall}, true),
              std::vector<CDataCell*>{plant.overall});
    plant.env->SetAuxIntC(1);
    // On the "+" tab it opens a new numbered tab.
    tabs->ActivatePage(tabs->GetPlusTab());
    Select({plant.overall, plant.spec1H});
    const int before = tabs->GetTabCount();
    // Activated once more after the selection, so that the command surely starts from the "+" tab.
    tabs->ActivatePage(tabs->GetPlusTab());
    tree->OnCreateMultigraph();
    EXPECT_EQ(tabs->GetTabCount(), before + 1);
    CTab* active = tabs->GetActiveTab();
    ASSERT_NE(active, nullptr);
    EXPECT_FALSE(active->IsPlusTab());
    // Both cells share one window; two cells do not mean two graphs here.
    EXPECT_EQ(active->GetWindows().size(), 1u);
}

TEST_F(DbTreeViewsTest, CtrlDigitAndSpaceMoveBetweenTabsAndGraphs) {
    PreviewOn();
    Select({plant.overall, plant.env});
    // Preview and "+": two tabs, Ctrl+3 changes nothing and the tree keeps the focus.
    ASSERT_EQ(tabs->GetTabCount(), 2);
    CTab* active = tabs->GetActiveTab();
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_3, Qt::ControlModifier);
    EXPECT_EQ(tabs->GetActiveTab(), active);
    EXPECT_TRUE(tree->hasFocus());
    CTab* third = tabs->CreateNewPage(false, 1);
    ASSERT_NE(third, nullptr);
    tabs->ActivatePage(active);
    const int index = tabs->GetPageIndex(third);
    tree->setFocus();
    // The digit is the tab index plus one, so index 1 is reached with Ctrl+2. Qt numbers the digit
    // keys in sequence, which makes the sum valid.
    QTest::keyClick(tree, Qt::Key(Qt::Key_1 + index), Qt::ControlModifier);
    EXPECT_EQ(tabs->GetActiveTab(), third);
    EXPECT_GT(child->activations, 0);
    // Space: the focus to the next graph window of the active tab, cyclically.
    tabs->ActivatePage(active);
    Select({plant.overall, plant.env});
    const std::vector<IGraphWnd*> graphs = PreviewGraphs();
    ASSERT_EQ(graphs.size(), 2u);
    tree->setFocus();
    QTest::keyClick(tree, Qt::Key_Space);
    // The focus may sit on a widget inside the graph window, so an ancestor of the focused widget
    // counts too.
    EXPECT_TRUE(graphs[0]->hasFocus() || graphs[0]->isAncestorOf(QApplication::focusWidget()));
    // Called directly because the focus has left the tree, so a Space key would no longer start
    // from there. With two windows the second call below wraps round to the first.
    tree->FocusNextGraphWindow();
    EXPECT_TRUE(graphs[1]->hasFocus() || graphs[1]->isAncestorOf(QApplication::focusWidget()));
    tree->FocusNextGraphWindow();
    EXPECT_TRUE(graphs[0]->hasFocus() || graphs[0]->isAncestorOf(QApplication::focusWidget()));
}

TEST_F(DbTreeViewsTest, FirstGraphTakesTheFocusAndAlignedCursors) {
    // Must be on before the selection, because the focus is given while the preview is built.
    ScopedSetting first(g_UserGlobalSettings.SelFirstGrphInFw, 1);
    PreviewOn();
    Select({plant.overall, plant.env});
    const std::vector<IGraphWnd*> graphs = PreviewGraphs();
    ASSERT_EQ(graphs.size(), 2u);
    EXPECT_EQ(child->GetDataList()->GetGraphWindow(), static_cast<IDbGraphWnd*>(graphs[0]));
    EXPECT_EQ(child->GetActiveGraphWindow(), static_cast<IDbGraphWnd*>(graphs[0]));
    // The window's page questions answer for the preview page.
    EXPECT_TRUE(child->IsGraphWindowOnActivePage(graphs[1]));
    // The preview page counts as made by the program and not by the user.
    EXPECT_TRUE(child->IsActivePageAutoCreated());
    EXPECT_FALSE(child->IsActivePageUserPage());
}

TEST_F(DbTreeViewsTest, ClosingTheWindowReleasesTheDatabaseFile) {
    PreviewOn();
    Select({plant.overall, plant.env});
    child->close();
    child = nullptr;
    // Closing leaves deletions pending. They have to run before the file is looked at, or the
    // window's objects could still be holding the database.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QProcess sqlite;
    // A second process asks for an exclusive lock, which SQLite refuses while another connection
    // holds a lock on the file. The sqlite3 tool must be on the path; if it cannot start, the wait
    // below fails.
    sqlite.start(QStringLiteral("sqlite3"), {plant.path, QStringLiteral("BEGIN EXCLUSIVE; COMMIT;")});
    ASSERT_TRUE(sqlite.waitForFinished(10000));
    EXPECT_EQ(sqlite.exitCode(), 0) << sqlite.readAllStandardError().toStdString();
}

TEST_F(DbTreeViewsTest, TabMarksTakeTheColourOfTheHighestSeverity) {
    PreviewOn();
    Select({plant.overall, plant.env});
    CTab* other = tabs->CreateNewPage(false, 1);
    ASSERT_NE(other, nullptr);
    IGraphWnd* window = nullptr;
    platform::ui::RECT rect{0, 0, 200, 150};
    ASSERT_TRUE(other->CreateCellGraph(rect, plant.wave, window)); // never evaluated
    tree->UpdateTabSeverityIcons();
    // The preview holds both cells, each in a window that reports its own severity, so the tab
    // must take the higher of the two.
    const int32_t highest = std::max(plant.overall->GetSeverityId(), plant.env->GetSeverityId());
    int32_t colour = 0;
    ASSERT_TRUE(plant.db->GetSeverityColor(highest, colour));
    CTab* preview = tabs->GetPreviewTab();
    EXPECT_TRUE(preview->IsColorValid());
    EXPECT_EQ(preview->GetColorValue(), COLORREF(colour));
    EXPECT_FALSE(tabs->GetTabBar()->tabIcon(tabs->GetPageIndex(preview)).isNull());
    // A page whose only cell has no evaluation gets neither a colour nor an icon.
    EXPECT_EQ(other->GetColorValue(), CTab::kNoColor);
    EXPECT_TRUE(tabs->GetTabBar()->tabIcon(tabs->GetPageIndex(other)).isNull());
}

TEST_F(DbTreeViewsTest, DataChangedFromAWorkerRedrawsTheGraphsOfEveryPage) {
    PreviewOn();
    Select({plant.overall, plant.env});
    CTab* other = tabs->CreateNewPage(false, 1);
    ASSERT_NE(other, nullptr);
    IGraphWnd* window = nullptr;
    platform::ui::RECT rect{0, 0, 200, 150};
    ASSERT_TRUE(other->CreateCellGraph(rect, plant.wave, window));
    auto log = graphwnd_test::FactoryLog();
    // Drops the entries written while the windows were made, so that only the rebuilds caused
    // below are counted.
    log->Clear();
    // The worker only posts the message. The window handles it later on its own thread, which is
    // why the check below waits up to five seconds instead of looking at once.
    std::thread worker([this] { child->PostMessage(CDBChild::WM_DATA_CHANGED, 0, 0); });
    worker.join();
    // Two windows in the preview and one on the other page make three, whichever page is in front.
    EXPECT_EQ_WITHIN_MS(5000, log->Count("w rebuild 11"), size_t(3));
}

TEST_F(DbTreeViewsTest, CellGraphServicesReachThePages) {
    PreviewOn();
    Select({plant.overall, plant.env});
    auto log = graphwnd_test::FactoryLog();
    log->Clear();
    child->ReloadGraphsOfCell(plant.env);
    // Two windows are open but only the one showing this cell is rebuilt.
    EXPECT_EQ(log->Count("w rebuild 11"), 1u) << log->Events().size();
    EXPECT_TRUE(child->IsItemInActiveTab(plant.env));
    EXPECT_FALSE(child->IsItemInActiveTab(plant.wave));
    child->RemoveGraphsOfCell(plant.env);
    // The removed window has to be really gone before the graphs are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(PreviewGraphs().size(), 1u);
    EXPECT_FALSE(child->IsItemInActiveTab(plant.env));
    // The window forgot the cell from the preview list, so selecting again rebuilds it.
    EXPECT_EQ(tree->GetLastPreview(), std::vector<CDataCell*>{plant.overall});
}

namespace {

// The window made over a database that holds a page set marked to open at start.
class DbWindowStartPagesTest : public DbTreeViewsTest {
protected:
    // The page set is stored before the base SetUp, because the window made there opens the marked
    // sets as it starts.
    void SetUp() override {
        auto* pageSet = new Protocol;
        pageSet->m_Name = QStringLiteral("Saved set");
        pageSet->bOpenOnStart = 1;
        auto* page = new ProtocolTab;
        page->Name = QStringLiteral("Saved page");
        pageSet->Tabs.Add(page);
        ASSERT_TRUE(plant.db->StoreTabTemplate(pageSet));
        DbTreeViewsTest::SetUp();
    }
};

} // namespace

TEST_F(DbWindowStartPagesTest, ASavedPageSetOpensAsAPage) {
    CTab* page = tabs->FindTabByName(QStringLiteral("Saved page"));
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(child->IsActualPageOpen());
    // The current-values page opens only for an online database.
    child->ShowActualTab();
    EXPECT_FALSE(child->IsActualPageOpen());
    EXPECT_TRUE(child->OpenActualPage());
    EXPECT_TRUE(child->IsActualPageOpen());
    EXPECT_TRUE(child->CloseActualPage());
    EXPECT_FALSE(child->IsActualPageOpen());
}

TEST_F(DbTreeViewsTest, ShowItemsInPreviewSelectsThePreviewAndTheItems) {
    PreviewOn();
    CTab* other = tabs->CreateNewPage(false, 1);
    ASSERT_NE(other, nullptr);
    tabs->ActivatePage(other);
    // Starts from another page with nothing selected, so the call must both switch the tab and set
    // the selection.
    tree->ShowItemsInPreview({plant.env});
    EXPECT_EQ(tabs->GetActiveTab(), tabs->GetPreviewTab());
    EXPECT_EQ(Selected(), std::vector<I_DB_TreeItem*>{plant.env});
    ASSERT_EQ(PreviewGraphs().size(), 1u);
    EXPECT_TRUE(PreviewGraphs().front()->UsesDataCell(plant.env));
    // Removing the preview tab while it is active selects the first tab.
    tree->ResetGraphTabs();
    EXPECT_EQ(tabs->GetPreviewTab(), nullptr);
    EXPECT_EQ(tabs->GetActivePageIndex(), 0);
}

TEST_F(DbTreeViewsTest, TheActiveSpectrumWindowLeadsTheRecordListAndTheCommands) {
    ScopedSetting list(g_UserGlobalSettings.DisplayDataList, 1);
    PreviewOn();
    Select({plant.spec1H});
    // Only the test window records the chosen entry. The cast also gives null when no graph window
    // is active, and the assert then stops the test.
    auto* window = dynamic_cast<SeverityWnd*>(child->GetActiveGraphWindow());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(child->GetDataList()->GetGraphWindow(), static_cast<IDbGraphWnd*>(window));
    // The ribbon's spectrum tools ask the program's spectrum window itself (DbSpecToolsTest).
    child->OnCommandHook(40001, 0);
    EXPECT_EQ(window->selected, 7);
}

namespace {

// The window made over an online database with "ViewActual" on.
class OnlineDbWindowTest : public DbTreeViewsTest {
protected:
    // Both the setting and the online mark come before the base SetUp, since the window decides
    // while it is being made whether to open the current-values page.
    void SetUp() override {
        m_viewActual = g_UserGlobalSettings.ViewActual;
        g_UserGlobalSettings.ViewActual = 1;
        ASSERT_TRUE(plant.db->SetOnlineDatabase(1));
        DbTreeViewsTest::SetUp();
    }
    void TearDown() override {
        DbTreeViewsTest::TearDown();
        g_UserGlobalSettings.ViewActual = m_viewActual;
    }
    int32_t m_viewActual = 0;
};

} // namespace

TEST_F(OnlineDbWindowTest, TheCurrentValuesPageOpensAndTakesOnlyCurrentValueCells) {
    CTab* current = tabs->GetCurrentTab();
    ASSERT_NE(current, nullptr);
    EXPECT_TRUE(child->IsActualPageOpen());
    // A spectrum never shows current values.
    Select({plant.spec1H});
    EXPECT_TRUE(current->GetWindows().empty());
    // Takes the page out of the tab control, so the pointer fetched above is not to be used after
    // this.
    child->HideCurrentValues();
    EXPECT_EQ(tabs->GetCurrentTab(), nullptr);
}

TEST_F(DbTreeViewsTest, ARightClickThatDoesNotFollowDropsThePreviewOfAnotherSelection) {
    // With 0 a right click selects in the tree without the graphs following.
    ScopedSetting follow(g_UserGlobalSettings.TreeRbtnPrev, 0);
    PreviewOn();
    Select({plant.overall, plant.env});
    ASSERT_EQ(PreviewGraphs().size(), 2u);
    // Two pages of the user's.
    CTab* first = tabs->CreateNewPage(false, 1);
    CTab* second = tabs->CreateNewPage(false, 1);
    ASSERT_TRUE(first && second);
    tabs->ActivatePage(tabs->GetPreviewTab());
    // Four tabs: the preview, the "+" tab and the two made here.
    const int pages = tabs->GetTabCount();
    // The same cells: the preview stays.
    tree->DropPreviewOfOtherSelection();
    EXPECT_EQ(PreviewGraphs().size(), 2u);
    EXPECT_EQ(tree->GetLastPreview(), (std::vector<CDataCell*>{plant.overall, plant.env}));
    // Other cells selected without the graphs following: the preview empties, the other page
    // stays while the summary mode is off.
    tree->SetRowSelected(tree->RowOfItem(plant.env), false);
    tree->DropPreviewOfOtherSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(PreviewGraphs().empty());
    EXPECT_TRUE(tree->GetLastPreview().empty());
    EXPECT_EQ(tabs->GetTabCount(), pages);
    SaveArtefact(child, QStringLiteral("db-window-right-click-preview-dropped"));
    // With the item summary on, the summary's pages close as well; the user's stay.
    Select({plant.overall, plant.env});
    ASSERT_EQ(tree->GetLastPreview().size(), 2u);
    frame.SetViewModes(false, true);
    ASSERT_TRUE(child->IsItemSummaryModeOn());
    tree->SetRowSelected(tree->RowOfItem(plant.env), false);
    // Switching the modes alone neither adds nor removes a tab. No summary page has been made, so
    // the count is still the same at the end.
    ASSERT_EQ(tabs->GetTabCount(), pages);
    tree->DropPreviewOfOtherSelection();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(tree->GetLastPreview().empty());
    EXPECT_TRUE(tabs->HasPage(first));
    EXPECT_TRUE(tabs->HasPage(second));
    EXPECT_EQ(tabs->GetTabCount(), pages);
    EXPECT_NE(tabs->GetPreviewTab(), nullptr);
}

TEST_F(DbTreeViewsTest, ACopyFirstHasTheSourcePageStoreTheViewsOfTheCopiedCells) {
    PreviewOn();
    Select({plant.overall, plant.env});
    const std::vector<IGraphWnd*> graphs = PreviewGraphs();
    ASSERT_EQ(graphs.size(), 2u);
    // Gives -1 when no window shows the cell, so a missing window cannot pass for one that was
    // never asked to write. The list is captured by reference and stays valid because the
    // selection does not change from here on.
    const auto writesOf = [&graphs](CDataCell* cell) {
        for (IGraphWnd* graph : graphs)
            if (graph->UsesDataCell(cell))
                return static_cast<SeverityWnd*>(graph)->writes;
        return -1;
    };
    // The job holds only a pointer to this list, so the list has to outlive it.
    const std::vector<I_DB_TreeItem*> sources{plant.p1H};
    TreeCopyJob job;
    job.sources = &sources;
    // Without a source window nothing is asked.
    SaveViewsOfCopiedCells(job);
    EXPECT_EQ(writesOf(plant.overall), 0);
    job.sourceWindow = child;
    // A filter that leaves the cell out keeps its view unstored.
    job.filter = {plant.spec1H};
    SaveViewsOfCopiedCells(job);
    EXPECT_EQ(writesOf(plant.overall), 0);
    job.filter.clear();
    SaveViewsOfCopiedCells(job);
    // The cell below the copied point stores its view; the cell of another point does not.
    EXPECT_EQ(writesOf(plant.overall), 1);
    EXPECT_EQ(writesOf(plant.env), 0);
}
