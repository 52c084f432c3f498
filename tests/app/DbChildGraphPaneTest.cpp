// The database window makes its graph pane: the pane is its child with the window as host, and
// the database's window is found as the host of its graph pages.
#include "app/DbChild.h"
#include "app/MainFrame.h"
#include "database/DbHelpers.h"
#include "database/sqlite/DB_SQLite.h"
#include "graphs/tabs/GraphPane.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>

#include <memory>

TEST(DbChildGraphPaneTest, WindowMakesItsPaneAndIsFoundAsItsHost) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    std::unique_ptr<DB_SQLite> db(
        DB_SQLite::CreateDatabaseAt(QStringLiteral("Plant"), dir.filePath(QStringLiteral("Plant.vxb"))));
    ASSERT_NE(db, nullptr);
    int code = 0;
    ASSERT_TRUE(db->Connect(&code, nullptr));

    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(WS_OVERLAPPEDWINDOW));
    frame.resize(1000, 800);
    frame.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&frame));
    RegisterDbWindowFinder();
    EXPECT_EQ(FindGraphHost(db.get()), nullptr);

    auto* child = new CDBChild(db.get());
    EXPECT_EQ(child->GetGraphPane(), nullptr);
    ASSERT_TRUE(frame.AddDatabaseWindow(child));
    CGraphPane* pane = child->GetGraphPane();
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(child->isAncestorOf(pane));
    EXPECT_EQ(pane->GetHost(), static_cast<IGraphHost*>(child));
    EXPECT_EQ(pane->GetDatabase(), db.get());
    EXPECT_EQ(FindGraphHost(db.get()), static_cast<IGraphHost*>(child));
    EXPECT_EQ(FindGraphPane(FindGraphHost(db.get())), pane);
    // The pane made its control with the "+" page, and a page it makes reaches the window.
    ASSERT_NE(pane->GetTabCtrl(), nullptr);
    EXPECT_EQ(pane->GetTabCtrl()->GetPlusTabIndex(), pane->GetTabCtrl()->GetTabCount() - 1);
    CTab* page = pane->GetTabCtrl()->CreateNewPage(false, 1);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetOwnerWindow(), static_cast<IGraphHost*>(child));

    child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FindGraphHost(db.get()), nullptr);
    SetDbWindowFinder(nullptr);
}
