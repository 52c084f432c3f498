// The tree popup's "Create Multigraph" on the sample plant: the new window lies inside the
// page it is made on, whatever the frame's size and whether the page held windows before; over
// a report page it goes to a plot page of its own and the report stays as it was.
#include "SamplePlantWindow.h"

#include "graphs/base/GraphWnd.h"
#include "graphs/base/TabWnd.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "model/cells/DataCell.h"

#include <QWidget>

namespace {

constexpr uint32_t kCreateMultigraphCommand = 33635;

class MultigraphPlacementTest : public sampleplant::SamplePlantWindowTest {
protected:
    CDataCell* OverallOf(const QString& point) {
        auto* cell = dynamic_cast<CDataCell*>(sampleplant::FindByPath(
            m_db->GetTreeRoot(), {QStringLiteral("Pump station"), QStringLiteral("Pump P1"), point,
                                  QStringLiteral("Overall velocity")}));
        EXPECT_NE(cell, nullptr) << point.toStdString();
        return cell;
    }
    // The cells selected in the tree, then the popup's command as its menu sends it.
    IGraphWnd* CreateMultigraph(const std::vector<CDataCell*>& cells) {
        std::vector<I_DB_TreeItem*> items;
        for (CDataCell* cell : cells) {
            m_tree->ExpandAncestors(cell);
            items.push_back(cell);
        }
        m_tree->SelectItems(items);
        QCoreApplication::processEvents();
        CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab();
        const size_t before = page ? page->GetWindows().size() : 0;
        m_tree->RunCmdHandler(kCreateMultigraphCommand, 0);
        QCoreApplication::processEvents();
        page = m_child->GetGraphTabCtrl()->GetActiveTab();
        if (!page || page->GetWindows().size() != before + 1)
            return nullptr;
        std::vector<IGraphWnd*> graphs;
        page->CollectGraphs(graphs);
        return graphs.empty() ? nullptr : graphs.back();
    }
};

TEST_F(MultigraphPlacementTest, TheNewWindowLiesInsideItsPage) {
    const struct {
        QSize frame;
        int cells;
        bool pageHadAWindow;
    } cases[] = {
        {{1024, 768}, 2, false},  {{1024, 768}, 3, false},  {{1024, 768}, 3, true},
        {{1600, 1000}, 2, false}, {{1600, 1000}, 3, false}, {{1600, 1000}, 2, true},
    };
    const QString points[] = {QStringLiteral("Motor DE H"), QStringLiteral("Motor DE V"),
                              QStringLiteral("Motor DE A")};
    for (const auto& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1x%2, %3 cells%4")
                         .arg(c.frame.width())
                         .arg(c.frame.height())
                         .arg(c.cells)
                         .arg(c.pageHadAWindow ? QStringLiteral(", after another") : QString())
                         .toStdString());
        m_frame.resize(c.frame);
        CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
        // A fresh numbered page, as the "+" tab opens it.
        tabs->ActivatePage(tabs->GetPlusTab());
        QCoreApplication::processEvents();
        std::vector<CDataCell*> cells;
        for (int i = 0; i < c.cells; ++i)
            cells.push_back(OverallOf(points[i]));
        if (c.pageHadAWindow) {
            ASSERT_NE(CreateMultigraph({cells[0], cells[1]}), nullptr);
        }
        IGraphWnd* window = CreateMultigraph(cells);
        ASSERT_NE(window, nullptr);
        window->WaitUntilIdle();
        QCoreApplication::processEvents();
        CTab* page = tabs->GetActiveTab();
        ASSERT_NE(page, nullptr);
        ASSERT_FALSE(page->isHidden());
        // Every window of the page, its caption and border included, in the page's client area.
        std::vector<IGraphWnd*> graphs;
        page->CollectGraphs(graphs);
        for (IGraphWnd* graph : graphs) {
            const QRect frame = graph->frameGeometry();
            EXPECT_TRUE(page->rect().contains(frame))
                << "window at " << frame.x() << ',' << frame.y() << ' ' << frame.width() << 'x'
                << frame.height() << " in a page of " << page->width() << 'x' << page->height();
            EXPECT_GT(frame.width() * frame.height(),
                      page->width() * page->height() / (2 * int(graphs.size())));
        }
        treetest::SaveArtefact(&m_frame, QStringLiteral("multigraph-placement-%1x%2-%3%4")
                                             .arg(c.frame.width())
                                             .arg(c.frame.height())
                                             .arg(c.cells)
                                             .arg(c.pageHadAWindow ? QStringLiteral("-second") : QString()));
    }
}

TEST_F(MultigraphPlacementTest, OverAReportPageTheReportKeepsItsBoxes) {
    // Report > New, Text, Time; the Tree tab with Preview off.
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    CTab* report = tabs->AddNumberedTab(false, CTab::kFormatA4);
    ASSERT_NE(report, nullptr);
    m_child->OnPageCmd(33864);
    m_child->OnPageCmd(33213);
    QCoreApplication::processEvents();
    ASSERT_EQ(report->GetWindows().size(), 2u);
    std::vector<QRect> boxes;
    for (ITabWnd* box : report->GetWindows())
        boxes.push_back(dynamic_cast<QWidget*>(box)->geometry());
    const int pagesBefore = tabs->GetTabCount();

    std::vector<I_DB_TreeItem*> items;
    for (const char* point : {"Motor DE H", "Motor DE V", "Motor DE A"}) {
        CDataCell* cell = OverallOf(QString::fromLatin1(point));
        ASSERT_NE(cell, nullptr);
        m_tree->ExpandAncestors(cell);
        items.push_back(cell);
    }
    m_tree->SelectItems(items);
    QCoreApplication::processEvents();
    ASSERT_EQ(tabs->GetActiveTab(), report);
    m_tree->RunCmdHandler(kCreateMultigraphCommand, 0);
    QCoreApplication::processEvents();

    // The report: the same two boxes at the same places and sizes, no graph among them.
    ASSERT_EQ(report->GetWindows().size(), 2u);
    for (size_t i = 0; i < boxes.size(); ++i)
        EXPECT_EQ(dynamic_cast<QWidget*>(report->GetWindows()[i])->geometry(), boxes[i]) << "box " << i;
    std::vector<IGraphWnd*> onReport;
    report->CollectGraphs(onReport);
    EXPECT_TRUE(onReport.empty());
    // The multigraph: alone on a new plot page, which is shown.
    EXPECT_EQ(tabs->GetTabCount(), pagesBefore + 1);
    CTab* plot = tabs->GetActiveTab();
    ASSERT_NE(plot, nullptr);
    EXPECT_NE(plot, report);
    EXPECT_EQ(plot->GetPageFormat(), CTab::kFormatGraph);
    std::vector<IGraphWnd*> graphs;
    plot->CollectGraphs(graphs);
    ASSERT_EQ(graphs.size(), 1u);
    graphs[0]->WaitUntilIdle();
    for (I_DB_TreeItem* item : items)
        EXPECT_TRUE(graphs[0]->UsesDataCell(dynamic_cast<CDataCell*>(item)));
    EXPECT_TRUE(plot->rect().contains(graphs[0]->frameGeometry()));
    QTest::qWait(200);
    graphs[0]->WaitUntilIdle();
    treetest::SaveArtefact(&m_frame, QStringLiteral("multigraph-over-report-plot"));
    tabs->ActivatePage(report);
    QCoreApplication::processEvents();
    treetest::SaveArtefact(&m_frame, QStringLiteral("multigraph-over-report-report"));
}

} // namespace
