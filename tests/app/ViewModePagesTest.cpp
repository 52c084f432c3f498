// The pages a user made on a copy of the sample plant outlive the two view modes: a report page
// from Report -> New with its boxes, a graph page with a graph and a Data Viewer page stay when
// the Summary is ticked and unticked and when the Preview takes over from the Summary; only the
// summary's own pages go. The report page saved comes back with its boxes after a restart.
#include "DataViewerPlantWindow.h"
#include "NewCellsTestSupport.h"

#include "database/DbXmlBlobs.h"
#include "graphs/base/TabWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "reports/HTMLTab.h"

#include <QImage>
#include <QTest>
#include <QTimer>

#include <functional>

namespace {

constexpr uint32_t kReportNew = 33381, kTextBox = 33212, kTimeBox = 33213, kSavePage = 33392;
constexpr uint32_t kSummary = 33882, kPreview = 33159, kMachReportView = 34482;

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
    treetest::CloseDiscardingPages(m_child);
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

// Machine report -> View and a right click on the tree in the Summary (the preview not following
// the click) show their pages beside a report page the user made: the page and its box stay.
TEST_F(ViewModePagesTest, AReportPageOutlivesTheMachineReportViewAndARightClickInTheSummary) {
    treetest::ScopedSetting format(g_UserGlobalSettings.ReportPageFormat, CTab::kFormatA4);
    treetest::ScopedSetting byType(g_UserGlobalSettings.SummaryType, 1);
    treetest::ScopedSetting limit(g_UserGlobalSettings.SummaryLimit, 100);
    treetest::ScopedSetting follow(g_UserGlobalSettings.TreeRbtnPrev, 0);
    RegisterHtmlTabFactory();
    m_frame.SetViewModes(false, false);
    const auto item = [&](const char* name) {
        auto* found = dynamic_cast<I_DB_TreeItem*>(
            sampleplant::FindByName(m_db->GetTreeRoot(), QString::fromUtf8(name)));
        EXPECT_NE(found, nullptr) << name;
        return found;
    };
    I_DB_TreeItem* p1 = item("Pump P1");
    I_DB_TreeItem* p2 = item("Pump P2");
    ASSERT_TRUE(p1 && p2);
    m_tree->ExpandAncestors(p1);
    m_tree->ExpandAncestors(p2);
    ASSERT_TRUE(m_tree->SelectItem(p1));
    QCoreApplication::processEvents();

    // A real right click on the row's text; the popup is closed as it opens.
    const auto rightClick = [&](I_DB_TreeItem* on) {
        const platform::ui::RECT r = m_tree->GetItemRect(m_tree->RowOfItem(on));
        bool opened = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (auto* popup = QApplication::activePopupWidget(); popup && popup->isVisible()) {
                opened = true;
                popup->close();
            }
        });
        poll.start(10);
        QTest::mouseClick(m_tree->viewport(), Qt::RightButton, {},
                          QPoint(m_tree->viewport()->width() / 2, (r.top + r.bottom) / 2));
        EXPECT_TRUE(opened);
    };
    const struct {
        const char* step;
        std::function<void()> run;
        const char* picture;
    } steps[] = {{"Machine report -> View",
                  [&] {
                      const int pages = Tabs()->GetTabCount();
                      ASSERT_TRUE(m_child->RunCmdHandler(kMachReportView, 0));
                      // The report's own page came beside the others.
                      EXPECT_EQ(Tabs()->GetTabCount(), pages + 1);
                  },
                  "machine-report-view-user-page-kept"},
                 {"Right click in the Summary",
                  [&] {
                      EXPECT_TRUE(m_child->RunCmdHandler(kSummary, 0));
                      QCoreApplication::processEvents();
                      ASSERT_TRUE(m_frame.GetViewModes()[1]);
                      EXPECT_GT(SummaryPages(), 0);
                      rightClick(p2);
                      QCoreApplication::processEvents();
                  },
                  "summary-right-click-user-page-kept"}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.step);
        CTab* report = NewReportPage();
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(report->IsReportPage());
        EXPECT_TRUE(m_child->RunCmdHandler(kTextBox, 0));
        ASSERT_EQ(report->GetWindows().size(), 1u);
        s.run();
        const bool kept = Tabs()->HasPage(report);
        EXPECT_TRUE(kept);
        if (!kept)
            continue;
        ASSERT_EQ(report->GetWindows().size(), 1u);
        Tabs()->ActivatePage(report);
        QCoreApplication::processEvents();
        treetest::SaveArtefact(m_child, QString::fromUtf8(s.picture));
        // The box shows on its page: its inside is white on the page's grey.
        QWidget* box = report->GetWindows().front()->GetTabWidget();
        ASSERT_NE(box, nullptr);
        const QImage picture = m_child->grab().toImage();
        const QPoint inside = box->mapTo(m_child, box->rect().center());
        const QPoint outside = box->mapTo(m_child, QPoint(box->width() + 20, box->height() / 2));
        EXPECT_EQ(picture.pixelColor(inside), QColor(Qt::white));
        EXPECT_NE(picture.pixelColor(outside), QColor(Qt::white));
    }
}

} // namespace
