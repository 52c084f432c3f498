// The machine summary of the sample plant switched off and on again and again, with the
// selection moved between the pumps in between: the tree's selection, the "Summary" command as
// the ribbon's check box sends it, and the summary's "Man" tab clicked. Each time the summary's
// pages go and come back while the workers of their graph windows may still draw.
#include "TreeTestSupport.h"

#include "graphs/base/GraphWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/tabs/Tab.h"

#include <QTabBar>

#include <chrono>

namespace {

using treetest::FindByName;
using treetest::TreePlant;

constexpr uint32_t kSummaryCommand = 33882;

class MachineSummaryTest : public ::testing::Test {
protected:
    void SetUp() override {
        static const bool colours = [] {
            g_FixedGdiSet.Init();
            return true;
        }();
        (void)colours;
        RegisterGraphWindowClasses();
        const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), path));
        ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner));
        m_db = TreePlant::Open(path);
        ASSERT_TRUE(m_db && m_db->GetTreeRoot());
        g_UserAccounts = CUserAccounts();
        ASSERT_TRUE(g_UserAccounts.Load(m_folder.path()));
        g_UserAccounts.SetAccountsOn(false);
        ASSERT_TRUE(m_frame.LoadFrame(WS_OVERLAPPEDWINDOW));
        m_frame.resize(1024, 768);
        m_frame.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&m_frame));
        m_child = new CDBChild(m_db.get());
        ASSERT_TRUE(m_frame.AddDatabaseWindow(m_child));
        m_tree = m_child->GetTree();
        ASSERT_NE(m_tree, nullptr);
        m_p1 = FindByName(m_db->GetTreeRoot(), QStringLiteral("Pump P1"));
        m_p2 = FindByName(m_db->GetTreeRoot(), QStringLiteral("Pump P2"));
        ASSERT_TRUE(m_p1 && m_p2);
        m_tree->ExpandAncestors(m_p1);
        m_tree->ExpandAncestors(m_p2);
        QCoreApplication::processEvents();
    }
    void TearDown() override {
        m_frame.SetViewModes(false, false);
        if (m_child)
            m_child->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        g_UserAccounts = CUserAccounts();
    }

    // The machine's row selected as a click on it selects it.
    void ClickRow(I_DB_TreeItem* item) {
        ASSERT_TRUE(m_tree->SelectItem(item));
        QCoreApplication::processEvents();
    }
    // The ribbon's "Summary" check box, as its command reaches the database window.
    void ClickSummary() { m_child->RunCmdHandler(kSummaryCommand, 0); }
    // The tab of the summary page of that title clicked; false when there is none.
    bool ClickPage(const QString& title) {
        CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
        for (int i = 0; tabs && i < tabs->GetTabCount(); ++i)
            if (tabs->GetPageAt(i) && tabs->GetPageAt(i)->GetTitle() == title) {
                QTabBar* bar = tabs->GetTabBar();
                QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
                return true;
            }
        return false;
    }
    std::vector<IGraphWnd*> SummaryGraphs() {
        std::vector<IGraphWnd*> graphs;
        CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
        for (int i = 0; tabs && i < tabs->GetTabCount(); ++i)
            if (CTab* page = tabs->GetPageAt(i); page && page->IsSummaryTab())
                page->CollectGraphs(graphs);
        return graphs;
    }
    void WaitForSummary() {
        for (IGraphWnd* graph : SummaryGraphs())
            graph->WaitUntilIdle();
        QCoreApplication::processEvents();
    }
    bool SummaryOn() const { return m_frame.GetViewModes()[1]; }

    testsupport::TempFolder m_folder;
    std::unique_ptr<DB_SQLite> m_db;
    CMainFrame m_frame;
    CDBChild* m_child = nullptr;
    CDBTree* m_tree = nullptr;
    I_DB_TreeItem* m_p1 = nullptr;
    I_DB_TreeItem* m_p2 = nullptr;
};

} // namespace

TEST_F(MachineSummaryTest, SummaryRebuiltTwoHundredTimesWhileItsWorkersDraw) {
    const struct {
        const char* name;
        bool waitForWorkers;
    } cases[] = {{"waiting for the workers", true}, {"without waiting", false}};
    // The program's defaults: grouped by type, at most 100 cells.
    treetest::ScopedSetting byType(g_UserGlobalSettings.SummaryType, 1);
    treetest::ScopedSetting limit(g_UserGlobalSettings.SummaryLimit, 100);
    const auto started = std::chrono::steady_clock::now();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClickRow(m_p1);
        if (!SummaryOn())
            ClickSummary();
        ASSERT_TRUE(SummaryOn());
        ASSERT_FALSE(SummaryGraphs().empty());
        ASSERT_TRUE(ClickPage(QStringLiteral("Man")));
        for (int round = 0; round < 200; ++round) {
            SCOPED_TRACE(round);
            ClickSummary();
            ASSERT_FALSE(SummaryOn());
            ClickRow(m_p2);
            ClickRow(m_p1);
            ClickSummary();
            ASSERT_TRUE(SummaryOn());
            ASSERT_TRUE(ClickPage(QStringLiteral("Man")));
            if (c.waitForWorkers)
                WaitForSummary();
            else
                QCoreApplication::processEvents();
        }
        WaitForSummary();
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(240));

    // The last summary is up on its "Man" page, and every window of it is idle.
    CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTitle(), QStringLiteral("Man"));
    std::vector<IGraphWnd*> graphs;
    page->CollectGraphs(graphs);
    EXPECT_FALSE(graphs.empty());
    for (IGraphWnd* graph : SummaryGraphs())
        EXPECT_LE(graph->pendingLevel.load(), 1);
    treetest::SaveArtefact(&m_frame, QStringLiteral("machine-summary-rebuilt"));
}
