// The sample plant the build installs, copied into the test's folder, shown through a trend
// layout of ours: pump P2's envelope with its limits, two machines' velocities, a compact
// trend, the compressor's run-up orders and the zoom control, zoomed by the tab's keys.
#include "controls/DrawPrimitivesFonts.h"
#include "core/NumberText.h"
#include "dataviewer/trends/DvGraphOrdTrend.h"
#include "dataviewer/trends/DvGraphTrend.h"
#include "dataviewer/widgets/DvZoomCtrl.h"
#include "platform/ui/Dc.h"

#include "support/WaitFor.h"
#include "tests/dataviewer/DvTabSupport.h"

#include <QPainter>

using namespace dvtab;

namespace {

class DvPlantTrendsSink : public IDbError {
public:
    void OutputText(const QString&) override {}
};

template <class T> std::vector<T*> DvPlantTrendsWidgetsOf(DVObject* root) {
    std::vector<DVObject*> nodes;
    root->CollectDescendants(nodes);
    std::vector<T*> out;
    for (DVObject* node : nodes)
        if (auto* w = dynamic_cast<T*>(node))
            out.push_back(w);
    return out;
}

// The column runs of the time labels below the plot: dark pixels in the label row, runs apart
// by more than a character's gap.
std::vector<std::pair<int, int>> DvPlantTrendsLabelColumns(const QImage& picture, DVIGraph* graph,
                                                           const platform::ui::RECT& plot) {
    QImage probe(8, 8, QImage::Format_RGB32);
    QPainter painter(&probe);
    platform::ui::Dc dc(painter);
    const int top = plot.bottom + TickLength(&dc, graph->GetFont()) + 2;
    const int bottom = plot.bottom + TickLength(&dc, graph->GetFont()) + TickLabelGap(&dc, graph->GetFont()) +
                       GetFontBodyHeight(&dc, graph->GetFont());
    std::vector<std::pair<int, int>> runs;
    for (int x = plot.left; x < picture.width(); ++x) {
        bool ink = false;
        for (int y = top; y <= bottom && y < picture.height() && !ink; ++y)
            ink = qGray(picture.pixel(x, y)) < 128;
        if (!ink)
            continue;
        if (!runs.empty() && x - runs.back().second <= 4)
            runs.back().second = x;
        else
            runs.emplace_back(x, x);
    }
    // A frame line is no label.
    std::erase_if(runs, [](const std::pair<int, int>& run) { return run.second - run.first < 2; });
    return runs;
}

TEST(DvPlantTrends, TheSamplePlantsTrendsZoomedByTheKeys) {
    testsupport::TempFolder folder;
    const QString dbPath = folder.file(QStringLiteral("plant.vxb"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_INSTALL_ROOT "/data/demoDbBckp.dat"), dbPath));
    ASSERT_TRUE(QFile::setPermissions(dbPath, QFile::ReadOwner | QFile::WriteOwner));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ORVEX_DV_DATA_DIR "/plant-trends.json"),
                            folder.file(QStringLiteral("plant-trends.json"))));
    SetSchemaPauseFunction([](int) {});
    DvPlantTrendsSink sink;
    DB_SQLite db(QStringLiteral("Plant"), &sink);
    int code = 1;
    ASSERT_TRUE(db.SetDatabaseFile(dbPath));
    ASSERT_TRUE(db.OpenAndCheck(&code, nullptr, nullptr));
    TestTreeHost host;
    host.tree.root = db.GetTreeRoot();
    RegisterDataViewerPages();
    {
        QWidget window;
        window.resize(1100, 720);
        auto* pane = new CGraphPane(&window, &db, nullptr);
        pane->SetTreeHost(&host);
        pane->setGeometry(window.rect());
        window.show();
        QApplication::processEvents();
        auto* tab = dynamic_cast<DvLayoutTab*>(
            pane->GetTabCtrl()->CreateLayoutPage(folder.file(QStringLiteral("plant-trends.json")), -1, true));
        ASSERT_NE(tab, nullptr);
        pane->GetTabCtrl()->ActivatePage(tab);
        QApplication::processEvents();
        ASSERT_NE(tab->GetRootElement(), nullptr);
        const std::vector<DVGraphTrend*> trends = DvPlantTrendsWidgetsOf<DVGraphTrend>(tab->GetRootElement());
        const std::vector<DVGraphOrdTrend*> orders =
            DvPlantTrendsWidgetsOf<DVGraphOrdTrend>(tab->GetRootElement());
        ASSERT_EQ(trends.size(), 3u);
        ASSERT_EQ(orders.size(), 1u);
        ASSERT_EQ(DvPlantTrendsWidgetsOf<DVGraphZoomCtrl>(tab->GetRootElement()).size(), 1u);
        ASSERT_WITHIN_MS(10000, trends[0]->GetReadState() == DVIGraph::kReady &&
                                    trends[1]->GetReadState() == DVIGraph::kReady &&
                                    orders[0]->GetReadState() == DVIGraph::kReady);

        // Pump P2's envelope over the year, with its limits; it ends above the first of them.
        const DVGraphTrend* envelope = trends[0];
        EXPECT_EQ(envelope->GetDataState(), DV_STATE_OK);
        ASSERT_EQ(envelope->GetSeries().size(), 1u);
        EXPECT_EQ(envelope->GetSeries()[0].values.size(), 52u);
        ASSERT_FALSE(envelope->GetLimitLines().empty());
        double last = 0;
        GetMeasValueComponent(envelope->GetSeries()[0].values.back(), 0, last);
        EXPECT_GT(last, envelope->GetLimitLines()[0].value);
        // The limits read as they are set: three significant digits, not the default one
        // ("5 mm/s" for 4.5).
        for (const DVGraphTrend* trend : trends)
            for (const DVLimitLine& line : trend->GetLimitLines()) {
                QString number = line.text.section(u' ', 0, 0);
                number.replace(GetLocaleDecimalSeparator(), QStringLiteral("."));
                bool ok = false;
                EXPECT_NEAR(number.toDouble(&ok), line.value, std::fabs(line.value) * 5e-3)
                    << line.text.toStdString();
                EXPECT_TRUE(ok) << line.text.toStdString();
            }
        // Two machines' velocities with their legend buttons.
        EXPECT_EQ(trends[1]->GetSeries().size(), 2u);
        EXPECT_EQ(trends[1]->GetValueAxes().GetCount(), 1);
        // The run-up of orders 1 and 2.
        const DVGraphOrdTrend* runUp = orders[0];
        EXPECT_EQ(runUp->GetDataState(), DV_STATE_OK);
        ASSERT_EQ(runUp->GetSeries().size(), 1u);
        ASSERT_EQ(runUp->GetSeries()[0].values.size(), 2u);
        EXPECT_EQ(runUp->GetSeries()[0].values[0].size(), 17u);
        EXPECT_EQ(runUp->GetSeries()[0].values[1].size(), 17u);

        tab->grab();
        EXPECT_GT(trends[1]->GetLegendItems()[0].rect.right, 0);
        dvtest::SaveArtefact(tab, QStringLiteral("plant-trends"));
        // The run-up's time labels lie whole within its plot's width: the last one, at the
        // axis's end, is as wide as the one before it.
        {
            const QImage picture = orders[0]->grab().toImage();
            const platform::ui::RECT plot = runUp->GetLastAmplitudePlot();
            const std::vector<std::pair<int, int>> labels =
                DvPlantTrendsLabelColumns(picture, orders[0], plot);
            ASSERT_GE(labels.size(), 3u);
            const auto& last = labels.back();
            const auto& before = labels[labels.size() - 2];
            EXPECT_LE(last.second, plot.right);
            EXPECT_NEAR(last.second - last.first, before.second - before.first, 1)
                << last.first << ".." << last.second << " after " << before.first << ".." << before.second;
        }

        // Keypad plus narrows every time axis from its start; the asterisk fits them again.
        std::vector<CScale> before;
        for (DVGraphTrend* t : trends)
            before.push_back(t->GetTimeAxis());
        before.push_back(runUp->GetTimeAxis());
        const auto axes = [&] {
            std::vector<CScale> now;
            for (DVGraphTrend* t : trends)
                now.push_back(t->GetTimeAxis());
            now.push_back(runUp->GetTimeAxis());
            return now;
        };
        tab->setFocus();
        QTest::keyClick(tab, Qt::Key_Plus, Qt::KeypadModifier);
        std::vector<CScale> zoomed = axes();
        for (size_t i = 0; i < zoomed.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_DOUBLE_EQ(zoomed[i].to, before[i].to);
            EXPECT_NEAR(zoomed[i].from, before[i].to - 0.95 * (before[i].to - before[i].from), 1);
        }
        dvtest::SaveArtefact(tab, QStringLiteral("plant-trends-zoomed"));
        QTest::keyClick(tab, Qt::Key_Asterisk, Qt::KeypadModifier);
        const std::vector<CScale> reset = axes();
        for (size_t i = 0; i < reset.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(reset[i].from, before[i].from, 1);
        }

        // Narrower, as beside an open tree pane on a 1024 x 700 screen and below: the legend's
        // buttons, the "Values" switch among them, stay whole within the plot's width.
        for (const int width : {760, 620, 520}) {
            SCOPED_TRACE(width);
            window.resize(width, 640);
            pane->setGeometry(window.rect());
            QApplication::processEvents();
            const QImage picture = trends[1]->grab().toImage();
            const platform::ui::RECT plot = trends[1]->GetLastPlotRect();
            const platform::ui::RECT switchRect = trends[1]->GetLegendSwitchRect();
            EXPECT_GT(switchRect.right, switchRect.left);
            EXPECT_LE(switchRect.right, plot.right);
            EXPECT_GE(switchRect.left, plot.left);
            for (const DVLegendItem& item : trends[1]->GetLegendItems()) {
                EXPECT_GE(item.rect.left, plot.left);
                EXPECT_LE(item.rect.right, plot.right);
            }
            // The switch's frame is drawn on its right: the button is not cut.
            int ink = 0;
            for (int y = switchRect.top; y < switchRect.bottom; ++y)
                ink += qGray(picture.pixel(std::min(switchRect.right - 1, picture.width() - 1), y)) < 160 ? 1
                                                                                                          : 0;
            EXPECT_GT(ink, (switchRect.bottom - switchRect.top) / 2);
            dvtest::SaveArtefact(tab, QStringLiteral("plant-trends-%1").arg(width));
        }
    }
    SetLayoutPageFactory({});
    db.StopCloudWorker();
    db.CloseDatabase();
    SetSchemaPauseFunction(nullptr);
}

} // namespace
