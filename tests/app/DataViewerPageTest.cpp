// A Data Viewer page in the database window of the sample plant, with the page makers the
// program registers at its start: opened from a layout file through the tab control, saved with
// the page commands into the database file and reopened from there by its path.
#include "DataViewerPlantWindow.h"
#include "TreeTestSupport.h"
#include "support/TestSupport.h"
#include <QPushButton>
#include <QTest>

#include "app/MainFrame.h"
#include "database/DbXmlBlobs.h"
#include "dataviewer/layout/DvTab.h"
#include "dataviewer/trends/DvGraphOrdTrend.h"
#include "dataviewer/widgets/DvZoomCtrl.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/PageFactories.h"

#include <QFile>

namespace {

constexpr uint32_t kSavePageCommand = 33392;

using DataViewerPageTest = sampleplant::DataViewerPlantTest;

TEST_F(DataViewerPageTest, ALayoutPageIsSavedAndReopenedByItsPath) {
    const QString path = WriteLayout(sampleplant::kBoardLayout);
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    CTab* page = tabs->CreateLayoutPage(path, -1, true);
    auto* tab = dynamic_cast<DvLayoutTab*>(page);
    ASSERT_NE(tab, nullptr);
    EXPECT_EQ(tab->GetTitle(), QStringLiteral("Board"));
    ASSERT_NE(tab->GetRootElement(), nullptr);
    tabs->ActivatePage(tab);
    // The database window sees its active page as a Data Viewer page.
    EXPECT_TRUE(m_child->IsActivePageDataViewer());

    ASSERT_TRUE(m_child->RunCmdHandler(kSavePageCommand, 0));
    tabs->ClosePage(page);
    EXPECT_EQ(tabs->FindPageByTitle(QStringLiteral("Board")), nullptr);

    // From the file again: the stored set names the layout by its path.
    ASSERT_TRUE(m_db->ReadTabTemplates());
    std::shared_ptr<Protocol> stored;
    for (const std::shared_ptr<Protocol>& set : m_db->GetTabTemplates())
        if (set->m_Name == QStringLiteral("Board"))
            stored = set;
    ASSERT_NE(stored, nullptr);
    ASSERT_EQ(stored->Tabs.GetCount(), 1);
    EXPECT_EQ(stored->Tabs[0]->ProtocolType, 3);
    EXPECT_EQ(stored->Tabs[0]->FilePath, path);
    ASSERT_TRUE(m_child->OpenPageSet(stored.get()));
    auto* reopened = dynamic_cast<DvLayoutTab*>(tabs->FindPageByTitle(QStringLiteral("Board")));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetLayoutPath(), path);
    EXPECT_NE(reopened->GetRootElement(), nullptr);
}

TEST_F(DataViewerPageTest, ABrokenLayoutShowsItsSyntaxError) {
    const QString path = WriteLayout(R"({"type": "layout", "content": [})");
    QString error;
    EXPECT_EQ(MakeLayoutPage(path, m_child->GetGraphTabCtrl()->GetPane(), error), nullptr);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Syntax error in json file board:"))) << error.toStdString();
}

} // namespace

// The sample plant's trends, a run-up among them, on a page of the database window in frames of
// the screens users have: the zoom buttons lie whole inside the page, and the run-up's legend
// leaves its amplitude plot to the curves.
TEST_F(DataViewerPageTest, ThePlantTrendsPageFitsItsFrame) {
    const QString path = WriteLayout(R"JSON({
    "type": "layout",
    "name": "Plant trends",
    "version": "0.2",
    "hot_reload": false,
    "graph_prop": {"number_precision": 3, "border_size": 1, "margin": 2, "scale_mode": "auto", "legend_disp_btn": "Values"},
    "content": [{
        "class": "layout_vertical",
        "spacing": 4,
        "content": [
            {
                "class": "layout_horizontal",
                "spacing": 4,
                "content": [
                    {"class": "graph_trend", "title": "Pump P2, pump DE H: envelope overall", "cell_id": 37,
                     "cell_name": ["Envelope"], "graph_prop": {"disp_limit_value": true}},
                    {"class": "graph_trend", "title": "Overall velocity", "cell_id": [63, 12],
                     "cell_name": ["Fan F1", "Pump P1"]}
                ]
            },
            {
                "class": "layout_horizontal",
                "spacing": 4,
                "content": [
                    {"class": "graph_trend", "title": "Fan F1, fan DE H", "width": "35%", "cell_id": [63],
                     "scale": {"min": 0, "max": 8, "step": 2},
                     "graph_prop": {"compact": true, "disp_limit_value": true}},
                    {"class": "graph_ord_trend", "title": "Compressor C1, run-up", "cell_id": [80],
                     "disp_ord": ["1", "2"], "legend_name": ["1x", "2x"], "phase_scale": "180"}
                ]
            },
            {"class": "graph_zoom_ctrl", "height": 34, "graph_prop": {"spacing": 4}}
        ]
    }]
}
)JSON");
    CGraphTabCtrl* tabs = m_child->GetGraphTabCtrl();
    ASSERT_NE(tabs, nullptr);
    auto* tab = dynamic_cast<DvLayoutTab*>(tabs->CreateLayoutPage(path, -1, true));
    ASSERT_NE(tab, nullptr);
    tabs->ActivatePage(tab);
    // From the largest down, as a frame is made smaller.
    const QSize frames[] = {{1600, 1000}, {1100, 720}, {1024, 768}};
    for (const QSize& size : frames) {
        SCOPED_TRACE(size.width());
        m_frame.resize(size);
        QTest::qWait(300);
        treetest::SaveArtefact(
            &m_frame,
            QStringLiteral("dataviewer-plant-trends-frame-%1x%2").arg(size.width()).arg(size.height()));
        std::vector<DVGraphZoomCtrl*> zooms;
        std::vector<DVGraphOrdTrend*> runUps;
        for (QWidget* w : tab->findChildren<QWidget*>()) {
            if (auto* zoom = dynamic_cast<DVGraphZoomCtrl*>(w))
                zooms.push_back(zoom);
            if (auto* runUp = dynamic_cast<DVGraphOrdTrend*>(w))
                runUps.push_back(runUp);
        }
        ASSERT_EQ(zooms.size(), 1u);
        const QList<QPushButton*> buttons = zooms.front()->findChildren<QPushButton*>();
        ASSERT_EQ(buttons.size(), 3);
        const QRect page = tab->rect();
        for (QPushButton* button : buttons) {
            const QRect at(button->mapTo(tab, QPoint(0, 0)), button->size());
            EXPECT_TRUE(page.contains(at)) << button->text().toStdString();
            EXPECT_GE(button->width(), button->fontMetrics().horizontalAdvance(button->text()))
                << button->text().toStdString();
        }
        ASSERT_EQ(runUps.size(), 1u);
        const platform::ui::RECT plot = runUps.front()->GetLastAmplitudePlot();
        EXPECT_GT(plot.bottom, plot.top);
    }
}
