// The database window as its graph windows reach it, through the host interface only: the
// record list follows a graph and selects its cursor time, the tree takes the focus, and a
// mouse move over a graph restarts the frame's auto-refresh pause; on the real frame and a
// real database file.
#include "controls/GraphHost.h"
#include "DataListTestSupport.h"
#include "FrameTestSupport.h"
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "app/dbwindow/LBDataList.h"
#include "app/tree/DBTree.h"
#include "controls/DbGraphWnd.h"
#include "platform/ui/App.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QTest>

using namespace platform::ui;
using frametest::ScopedSetting;

namespace {

class GraphHostInProcessApp : public App {};

class CellGraph : public IDbGraphWnd {
public:
    CDataCell* GetActiveDataCell() const override { return cell; }
    bool UsesDataCell(CDataCell* c) const override { return c && c == cell; }
    CDataCell* cell = nullptr;
};

// A database window whose graph pane shows the test graph.
class PageChild : public CDBChild {
public:
    using CDBChild::CDBChild;
    bool IsGraphWindowOnActivePage(IDbGraphWnd* graph) const override { return graph && graph == pageGraph; }
    IDbGraphWnd* pageGraph = nullptr;
};

} // namespace

TEST(GraphHostTest, GraphWindowsReachTheRecordListTreeAndFrameThroughTheHost) {
    GraphHostInProcessApp app;
    ScopedSetting dataList(g_UserGlobalSettings.DisplayDataList, 1);
    ScopedSetting autoOn(g_UserGlobalSettings.AutoResfresh, 1);
    ScopedSetting pause(g_UserGlobalSettings.PauseRefresh, 1);
    ScopedSetting pauseInterval(g_UserGlobalSettings.PauseRefreshInt, 30);
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.resize(1000, 700);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    app.SetMainWnd(&frame);

    datalisttest::PlantDb plant;
    auto* cell = plant.AddCell<CDataCellWideband>("overall");
    plant.Store(cell,
                {datalisttest::Value(datalisttest::At(1), 1.5), datalisttest::Value(datalisttest::At(2), 2.5),
                 datalisttest::Value(datalisttest::At(3), 3.5)});
    auto* child = new PageChild(plant.db.get());
    ASSERT_TRUE(frame.AddDatabaseWindow(child, true));
    QCoreApplication::processEvents();
    QPointer<CDBChild> guard(child);
    IGraphHost* host = child;
    CLBDataList* list = child->GetDataList();
    ASSERT_TRUE(list && list->GetSafeHwnd());
    EXPECT_EQ(host->GetDataList(), list);
    EXPECT_EQ(host->GetTree(), child->GetTree());

    CellGraph graph;
    graph.cell = cell;
    child->pageGraph = &graph;
    host->AttachRecordList(&graph);
    EXPECT_EQ(list->GetGraphWindow(), &graph);
    ASSERT_EQ(list->GetRows().size(), 3u);
    host->SelectRecordAtTime(datalisttest::At(2));
    double selected = 0;
    ASSERT_TRUE(list->GetFirstSelectedTime(selected));
    EXPECT_DOUBLE_EQ(selected, datalisttest::At(2));
    host->DetachRecordList(&graph);
    EXPECT_EQ(list->GetGraphWindow(), nullptr);

    // The tree takes the focus.
    CDBTree* tree = child->GetTree();
    ASSERT_NE(tree, nullptr);
    frame.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&frame));
    list->setFocus();
    host->FocusDatabaseTree();
    EXPECT_EQ(QApplication::focusWidget(), tree);

    // A graph's mouse move starts the pause of the running auto-refresh.
    frame.StartAutoRefresh();
    EXPECT_EQ(frame.GetPauseCountdown(), -1);
    host->RestartAutoRefreshCountdown();
    EXPECT_EQ(frame.GetPauseCountdown(), 0);
    frame.StopAutoRefresh();

    // The ribbon shows the graph category when asked; the lists are asked for without a graph
    // pane yet.
    frame.ActivateTreeCategory();
    host->ShowGraphRibbonCategory();
    EXPECT_EQ(frame.GetRibbonBar()->GetActiveCategory(), frame.GetRibbonPointers().graph);
    host->RefreshGraphRibbonLists();
    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
    app.SetMainWnd(nullptr);
}

TEST(GraphHostTest, RightsAnswerTrueUntilTheShellSetsThem) {
    EXPECT_TRUE(graph_rights::CanEditData());
    EXPECT_TRUE(graph_rights::CanEditDatabase());
    graph_rights::SetQueries([] { return false; }, [] { return true; });
    EXPECT_FALSE(graph_rights::CanEditData());
    EXPECT_TRUE(graph_rights::CanEditDatabase());
    graph_rights::SetQueries(nullptr, nullptr);
    EXPECT_TRUE(graph_rights::CanEditData());
}
