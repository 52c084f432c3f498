// The pages a user made on a copy of the sample plant outlive the two view modes: a report page
// from Report -> New with its boxes, a graph page with a graph and a Data Viewer page stay when
// the Summary is ticked and unticked and when the Preview takes over from the Summary; only the
// summary's own pages go. The report page saved comes back with its boxes after a restart.
#include "DataViewerPlantWindow.h"
#include "NewCellsTestSupport.h"

#include "database/DbXmlBlobs.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"

namespace {

constexpr uint32_t kReportNew = 33381, kTextBox = 33212, kTimeBox = 33213, kSavePage = 33392;
constexpr uint32_t kSummary = 33882, kPreview = 33159;

class ViewModePagesTest : public sampleplant::DataViewerPlantTest {
protected:
    CGraphTabCtrl* Tabs() const { return m_child->GetGraphTabCtrl(); }
    int SummaryPages() const {
        int n = 0;
        for (int i = 0; i < Tabs()->GetTabCount(); ++i)
            n += Tabs()->GetPageAt(i)->IsSummaryTab() ? 1 : 0;
        return n;
    }
    // Report -> New with the name box answered by OK on its proposal.
    CTab* NewReportPage() {
        modaltest::ModalSteps steps({modaltest::PressOk});
        EXPECT_TRUE(m_child->RunCmdHandler(kReportNew, 0));
        return Tabs()->GetActiveTab();
    }
};

TEST_F(ViewModePagesTest, UserPagesOutliveTheSummaryAndThePreviewAndTheSavedOneARestart) {
    treetest::ScopedSetting format(g_UserGlobalSettings.ReportPageFormat, CTab::kFormatA4);
    treetest::ScopedSetting byType(g_UserGlobalSettings.SummaryType, 1);
    treetest::ScopedSetting limit(g_UserGlobalSettings.SummaryLimit, 100);
    m_frame.SetViewModes(false, false);
    CTab* report = NewReportPage();
    ASSERT_NE(report, nullptr);
    ASSERT_EQ(report->GetTitle(), QStringLiteral("Report_1"));
    ASSERT_TRUE(report->IsReportPage());
    EXPECT_TRUE(m_child->RunCmdHandler(kTextBox, 0));
    EXPECT_TRUE(m_child->RunCmdHandler(kTimeBox, 0));
    ASSERT_EQ(report->GetWindows().size(), 2u);

    CTab* graphs = Tabs()->CreateNewPage(false, CTab::kFormatGraph);
    ASSERT_NE(graphs, nullptr);
    auto* p1 =
        dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByName(m_db->GetTreeRoot(), QStringLiteral("Pump P1")));
    ASSERT_NE(p1, nullptr);
    std::vector<CDataCell*> cells;
    CollectTreeCells(p1, &cells);
    ASSERT_FALSE(cells.empty());
    IGraphWnd* graph = nullptr;
    platform::ui::RECT rect{};
    graphs->GetScrolledClientRect(rect);
    ASSERT_TRUE(graphs->CreateCellGraph(rect, cells.front(), graph));

    const QString layout = WriteLayout(sampleplant::kBoardLayout);
    ASSERT_NE(dynamic_cast<DvLayoutTab*>(Tabs()->CreateLayoutPage(layout, -1, true)), nullptr);

    m_tree->ExpandAncestors(p1);
    ASSERT_TRUE(m_tree->SelectItem(p1));
    QCoreApplication::processEvents();
    const auto userPagesThere = [&](const char* step) {
        SCOPED_TRACE(step);
        ASSERT_TRUE(Tabs()->HasPage(report));
        EXPECT_EQ(report->GetWindows().size(), 2u);
        ASSERT_TRUE(Tabs()->HasPage(graphs));
        EXPECT_EQ(graphs->GetWindows().size(), 1u);
        EXPECT_NE(Tabs()->FindPageByTitle(QStringLiteral("Board")), nullptr);
    };
    const struct {
        const char* step;
        uint32_t command;
        bool summary;
    } steps[] = {{"Summary ticked", kSummary, true},
                 {"Summary unticked", kSummary, false},
                 {"Summary ticked again", kSummary, true},
                 {"Preview over the Summary", kPreview, false}};
    for (const auto& s : steps) {
        EXPECT_TRUE(m_child->RunCmdHandler(s.command, 0));
        QCoreApplication::processEvents();
        EXPECT_EQ(m_frame.GetViewModes()[1], s.summary) << s.step;
        if (s.summary)
            EXPECT_GT(SummaryPages(), 0) << s.step;
        else
            EXPECT_EQ(SummaryPages(), 0) << s.step;
        userPagesThere(s.step);
    }
    treetest::SaveArtefact(m_child, QStringLiteral("view-modes-user-pages-kept"));

    // Saved, then the program started again on the file: the page set opens with both boxes.
    Tabs()->ActivatePage(report);
    ASSERT_TRUE(m_child->RunCmdHandler(kSavePage, 0));
    const QString path = m_folder.file(QStringLiteral("Orvex.vxb"));
    m_frame.SetViewModes(false, false);
    m_child->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_child = nullptr;
    m_db.reset();
    EXPECT_EQ(
        newcells::Sqlite(path, QStringLiteral("SELECT COUNT(*) FROM Tbl_TabTempl WHERE Name = 'Report_1';")),
        QStringLiteral("1"));
    m_db = treetest::TreePlant::Open(path);
    ASSERT_TRUE(m_db);
    m_child = new CDBChild(m_db.get());
    ASSERT_TRUE(m_frame.AddDatabaseWindow(m_child));
    ASSERT_TRUE(m_db->ReadTabTemplates());
    std::shared_ptr<Protocol> stored;
    for (const std::shared_ptr<Protocol>& set : m_db->GetTabTemplates())
        if (set->m_Name == QStringLiteral("Report_1"))
            stored = set;
    ASSERT_NE(stored, nullptr);
    ASSERT_TRUE(m_child->OpenPageSet(stored.get()));
    CTab* reopened = Tabs()->FindPageByTitle(QStringLiteral("Report_1"));
    ASSERT_NE(reopened, nullptr);
    EXPECT_TRUE(reopened->IsReportPage());
    EXPECT_EQ(reopened->GetWindows().size(), 2u);
}

} // namespace
