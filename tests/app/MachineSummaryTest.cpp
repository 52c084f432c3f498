// The machine summary of the sample plant switched off and on again and again, with the
// selection moved between the pumps in between: the tree's selection, the "Summary" command as
// the ribbon's check box sends it, and the summary's "Man" tab clicked. Each time the summary's
// pages go and come back while the workers of their graph windows may still draw. And the
// pages as a first start shows them: the stacked strips with their axes, the manual values in
// their own unit, the cursor on the latest measurement.
#include "SamplePlantWindow.h"

#include "controls/AxisTransform.h"
#include "core/DateTimeText.h"
#include "core/ProgramFolders.h"
#include "core/ProgramTime.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/cursorbar/CursorbarItems.h"
#include "graphs/data/NTrendBuffers.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/data/ProviderTrend.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphStatic.h"
#include "graphs/tabs/GraphTabCtrl.h"
#include "graphs/tabs/Tab.h"
#include "graphs/windows/GraphWnd_Static.h"
#include "graphs/windows/GraphWnd_Static2.h"

#include <QFontMetrics>
#include <QScopeGuard>
#include <QTabBar>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <cmath>

namespace {

constexpr uint32_t kSummaryCommand = 33882;

class MachineSummaryTest : public sampleplant::SamplePlantWindowTest {
protected:
    void SetUp() override {
        SamplePlantWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        m_p1 = sampleplant::FindByName(m_db->GetTreeRoot(), QStringLiteral("Pump P1"));
        m_p2 = sampleplant::FindByName(m_db->GetTreeRoot(), QStringLiteral("Pump P2"));
        ASSERT_TRUE(m_p1 && m_p2);
        m_tree->ExpandAncestors(m_p1);
        m_tree->ExpandAncestors(m_p2);
        QCoreApplication::processEvents();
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

namespace {

bool IsBackground(const QImage& picture, int x, int y) {
    return picture.pixel(x, y) == platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
}

// Pixels of the picture inside the rectangle that are not the graph's background.
int InkIn(const QImage& picture, const QRect& area) {
    const QRect inside = area.intersected(picture.rect());
    int ink = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            ink += IsBackground(picture, x, y) ? 0 : 1;
    return ink;
}

// The summary of pump P1 as a first start shows it, its trend pages looked at one by one.
class MachineSummaryPagesTest : public MachineSummaryTest {
protected:
    void BeforeWindow() override {
        // The settings, fonts and colours of a first start: no cfg.ini yet.
        QFile::remove(GetCfgIniPath());
        ASSERT_TRUE(g_UserGlobalSettings.Load());
        g_GraphStyleSet.Load();
    }
    // The summary made afresh for the item, as the check box makes it.
    void ShowSummaryOf(I_DB_TreeItem* item) {
        if (SummaryOn())
            ClickSummary();
        ClickRow(item);
        ClickSummary();
        ASSERT_TRUE(SummaryOn());
    }
    void ShowSummaryOfP1() { ShowSummaryOf(m_p1); }
    // The page's trend window once it has loaded its series and drawn them; null when it has
    // none within the time given.
    GraphWnd_Static* DrawnTrendOn(const QString& title) {
        if (!ClickPage(title))
            return nullptr;
        GraphWnd_Static* trend = nullptr;
        // What the last look found missing, told when the wait ends without a drawn trend.
        QString missing;
        const bool drawn = QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                std::vector<IGraphWnd*> graphs;
                if (CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab())
                    page->CollectGraphs(graphs);
                trend = graphs.size() == 1 ? dynamic_cast<GraphWnd_Static*>(graphs.front()) : nullptr;
                missing = QStringLiteral("the page's one trend window (%1 windows)").arg(graphs.size());
                if (!trend)
                    return false;
                trend->WaitUntilIdle();
                missing = QStringLiteral("data (%1) and painters (%2)")
                              .arg(trend->HasData())
                              .arg(trend->painters.size());
                if (!trend->HasData() || trend->painters.empty())
                    return false;
                missing = QStringLiteral("the drawn time axis of each painter");
                // Drawn, not the "Loading" picture of new images: the time axis line runs
                // along the bottom of each plot.
                for (CGraphStatic* painter : trend->painters) {
                    const QRect plot = painter ? painter->GetArea().GetGraphRect() : QRect();
                    const QImage shown = painter ? painter->GetDisplayImage().GetBitmap() : QImage();
                    const int ink =
                        InkIn(shown, QRect(plot.left(), plot.top() + plot.height(), plot.width(), 1));
                    if (plot.isEmpty() || shown.size() != painter->size() || ink < plot.width() / 2) {
                        missing = QStringLiteral("the drawn time axis: plot %1x%2, image %3x%4 of %5x%6, ink %7")
                                      .arg(plot.width()).arg(plot.height())
                                      .arg(shown.width()).arg(shown.height())
                                      .arg(painter->width()).arg(painter->height())
                                      .arg(ink)
                                  + QStringLiteral(", last level %1, run %2")
                                        .arg(trend->lastStartedLevel.load())
                                        .arg(trend->updateRun.load());
                        return false;
                    }
                }
                missing = QStringLiteral("an idle worker and a filled cursor bar");
                return trend->pendingLevel.load() <= 1 && (!trend->cursorBar || trend->cursorBar->HasItems());
            },
            20000);
        EXPECT_TRUE(drawn) << "no drawn trend on " << title.toStdString() << ": " << missing.toStdString();
        return drawn ? trend : nullptr;
    }
};

// Whether the strip has a band of its own time notes, or shares those of the strip below it.
bool HasOwnTimeNotes(IGraph* painter) {
    return !painter->GetArea().AreTimeNotesShared();
}

// Stacked strips that share a time axis: a strip without time notes of its own lies right on
// top of the next strip of its column; the lowest strip has them.
void ExpectOneTimeAxisForSharingStrips(const std::vector<IGraph*>& strips) {
    ASSERT_FALSE(strips.empty());
    EXPECT_TRUE(HasOwnTimeNotes(strips.back()));
    for (size_t i = 0; i + 1 < strips.size(); ++i)
        if (!HasOwnTimeNotes(strips[i])) {
            EXPECT_EQ(strips[i]->geometry().bottom() + 1, strips[i + 1]->geometry().top()) << i;
        }
}

// What a painter shows around its plot: the value axis line, the value notes left of it, the
// unit above it and the dates below it, or the time axis line alone where it shares the dates
// of the strip below.
void ExpectAxesAroundThePlot(IGraph* painter, const QString& unit) {
    const QImage shown = painter->GetDisplayImage().GetBitmap();
    ASSERT_EQ(shown.size(), painter->size());
    const QRect plot = painter->GetArea().GetGraphRect();
    const QFontMetrics font(g_GraphStyleSet.fntAxis.GetQFont());
    const int h = font.height();
    // The axis line along the plot's left edge.
    EXPECT_GT(InkIn(shown, QRect(plot.left() - 1, plot.top(), 2, plot.height())), plot.height() / 2);
    // The value notes, right-aligned in the block left of the plot, at least two of them.
    const QRect notes(plot.left() - 6 * font.horizontalAdvance(u'0'), plot.top() - h / 2,
                      5 * font.horizontalAdvance(u'0'), plot.height() + h);
    EXPECT_GT(InkIn(shown, notes), 2 * h);
    // The unit's text at the top left of the plot, on the row above it where the strip has one.
    const int row = std::max(painter->GetArea().GetRect().top(), plot.top() - h - 1);
    const QRect unitText(plot.left() + 4, row, font.horizontalAdvance(unit), h);
    EXPECT_GT(InkIn(shown, unitText), h) << unit.toStdString();
    // The time axis line along the plot's bottom, and the dates under its tick marks across the
    // plot's width.
    EXPECT_GT(InkIn(shown, QRect(plot.left(), plot.top() + plot.height(), plot.width(), 1)),
              plot.width() / 2);
    if (!HasOwnTimeNotes(painter))
        return;
    const QRect dates(plot.left(), plot.top() + plot.height() + int(0.75 * h), plot.width(), h);
    EXPECT_GT(InkIn(shown, dates), 4 * h);
}

} // namespace

// The eight overall velocities of P1 in eight strips of one window: each strip has the value
// axis, the unit and the dates that the trend painter draws in a window of its own, or shares
// the dates of the strip below where the window is too low for eight bands of dates.
TEST_F(MachineSummaryPagesTest, EachStackedStripHasItsValueAndDateAxes) {
    ShowSummaryOfP1();
    GraphWnd_Static* trend = DrawnTrendOn(QStringLiteral("Ovr - VEL"));
    ASSERT_NE(trend, nullptr);
    treetest::SaveArtefact(&m_frame, QStringLiteral("machine-summary-stacked-strips"));
    ASSERT_EQ(trend->GetViewType(), 3);
    ASSERT_EQ(trend->painters.size(), 8u);
    const int strip = trend->painters.front()->height();
    // Lower than the least height of a graph of its own, which keeps its axes only above it.
    EXPECT_LT(strip, g_UserGlobalSettings.GetMinGraphHeight());
    for (size_t i = 0; i < trend->painters.size(); ++i) {
        SCOPED_TRACE(i);
        ExpectAxesAroundThePlot(trend->painters[i], QStringLiteral("mm/s"));
    }
    ExpectOneTimeAxisForSharingStrips({trend->painters.begin(), trend->painters.end()});
}

// The "Man" page holds the motor current alone: one trend in amperes, the cell's own display
// unit, drawn whether the program's trend view setting names a view or not (a settings file
// may hold 0).
TEST_F(MachineSummaryPagesTest, TheManualPageDrawsTheMotorCurrentInAmperes) {
    const struct {
        const char* name;
        int32_t viewSetting;
    } cases[] = {{"the first start's view", 1}, {"a setting that names no view", 0}};
    ASSERT_EQ(g_UserGlobalSettings.TrendViewType, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        treetest::ScopedSetting view(g_UserGlobalSettings.TrendViewType, c.viewSetting);
        ShowSummaryOfP1();
        GraphWnd_Static* trend = DrawnTrendOn(QStringLiteral("Man"));
        treetest::SaveArtefact(&m_frame, QStringLiteral("machine-summary-man-view-%1").arg(c.viewSetting));
        ASSERT_NE(trend, nullptr);
        EXPECT_EQ(trend->GetViewType(), 1);
        ASSERT_EQ(trend->painters.size(), 1u);
        CGraphStatic* painter = trend->painters.front();
        ExpectAxesAroundThePlot(painter, QStringLiteral("A"));
        EXPECT_TRUE(k220::UnitsEqual(trend->GetActiveUnit(), k220::UnitAmpere));
        // The values, about 92, fill the middle of a value axis that ends near 100.
        const CScale* scale = trend->GetUnitGroupScale(0);
        ASSERT_NE(scale, nullptr);
        EXPECT_GT(scale->to, 92.0);
        EXPECT_LT(scale->to, 200.0);
        const QRect plot = painter->GetArea().GetGraphRect();
        EXPECT_GT(InkIn(painter->GetDisplayImage().GetBitmap(), plot.adjusted(2, 2, -2, -2)), 200);
    }
}

namespace {

// Pixels of the cursor's colour in the column at x of the plot, within a pixel either side.
int SummaryCursorPixelsAt(const QImage& picture, const QRect& plot, int x) {
    const QRgb cursor = QColor(platform::ui::ColorFromRef(g_GraphStyleSet.clrCursor)).rgb();
    int found = 0;
    for (int y = plot.top() + 2; y < plot.bottom() - 2; ++y) {
        bool hit = false;
        for (int dx = -1; dx <= 1; ++dx)
            hit = hit || (picture.rect().contains(x + dx, y) && picture.pixel(x + dx, y) == cursor);
        found += hit ? 1 : 0;
    }
    return found;
}

} // namespace

// The summary's first page opens with its cursor on the latest measurement: the bar reads that
// time and the line stands at the right end of the time axis. A window whose worker had not yet
// fitted the axis gave the axis' first 0 to 1 ms to keep over the reload, and the bar read
// "1 01 2000 00:00:00.001" with no line in the plot. A point of one cell makes one window,
// started with no head start; a machine makes a window a page.
TEST_F(MachineSummaryPagesTest, TheFirstPageOpensWithItsCursorOnTheLatestMeasurement) {
    const struct {
        const char* name;
        QStringList path;
    } cases[] = {
        {"a point of one cell",
         {QStringLiteral("Pump station"), QStringLiteral("Pump P1"), QStringLiteral("Motor DE V")}},
        {"a machine", {QStringLiteral("Pump station"), QStringLiteral("Pump P1")}},
        {"the point again",
         {QStringLiteral("Pump station"), QStringLiteral("Pump P1"), QStringLiteral("Motor DE V")}},
    };
    int round = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* item = dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(m_db->GetTreeRoot(), c.path));
        ASSERT_NE(item, nullptr);
        m_tree->ExpandAncestors(item);
        if (SummaryOn())
            ClickSummary();
        ClickRow(item);
        ClickSummary();
        ASSERT_TRUE(SummaryOn());
        GraphWnd_Static* trend = DrawnTrendOn(QStringLiteral("Ovr - VEL"));
        ASSERT_NE(trend, nullptr);
        // The bar is filled from the message the worker's last level posts.
        trend->WaitUntilIdle();
        QCoreApplication::processEvents();
        treetest::SaveArtefact(&m_frame, QStringLiteral("machine-summary-first-cursor-%1").arg(++round));
        ASSERT_TRUE(trend->HasCursor());
        ASSERT_FALSE(trend->timeScale.IsAutoFit());
        double latest = -DBL_MAX;
        for (IProviderTrend* provider : trend->providers) {
            CScale range;
            if (provider && provider->GetTimeRange(range))
                latest = std::max(latest, range.to);
        }
        ASSERT_GT(latest, trend->timeScale.from);
        EXPECT_DOUBLE_EQ(trend->timeScale.to, latest);
        EXPECT_DOUBLE_EQ(trend->cursor.GetPosition(), latest);

        auto* bar = dynamic_cast<CCursorbar*>(trend->cursorBar.get());
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->GetItems().empty());
        auto* time = dynamic_cast<CCurbarEditItemOD*>(bar->GetItems()[0]);
        ASSERT_NE(time, nullptr);
        EXPECT_EQ(time->valueText.toStdString(), FormatFileTimeMs(MsToFileTime(latest)).toStdString());

        // The line down the plot of the active series at the latest time, in the picture shown.
        CGraphStatic* painter = trend->painters.front();
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        ASSERT_TRUE(painter->GetTransforms(&tx, &ty));
        ASSERT_NE(tx, nullptr);
        const QRect plot = painter->GetArea().GetGraphRect();
        const int x = int(std::lround(tx->Transform(latest)));
        const QImage shown = painter->grab().toImage();
        EXPECT_GT(SummaryCursorPixelsAt(shown, plot, x), (plot.height() - 4) / 2) << "x " << x;
        // And no line at the left end, where the first millisecond of 2000 would put it; the
        // cursor's level line crosses there only.
        EXPECT_LT(SummaryCursorPixelsAt(shown, plot, plot.left() + 1), (plot.height() - 4) / 4);
    }
}

// With the multi-cell trend window chosen (StaticV2), a one-cell point's summary opens with its
// cursor on the latest measurement too, not on the first.
TEST_F(MachineSummaryPagesTest, WithStaticV2AOneCellPointOpensWithItsCursorOnTheLatestMeasurement) {
    const auto kept = g_UserGlobalSettings.StaticV2;
    const auto restore = qScopeGuard([kept] { g_UserGlobalSettings.StaticV2 = kept; });
    g_UserGlobalSettings.StaticV2 = 1;
    auto* item = dynamic_cast<I_DB_TreeItem*>(sampleplant::FindByPath(
        m_db->GetTreeRoot(),
        {QStringLiteral("Pump station"), QStringLiteral("Pump P1"), QStringLiteral("Motor DE V")}));
    ASSERT_NE(item, nullptr);
    m_tree->ExpandAncestors(item);
    if (SummaryOn())
        ClickSummary();
    ClickRow(item);
    ClickSummary();
    ASSERT_TRUE(SummaryOn());
    ASSERT_TRUE(ClickPage(QStringLiteral("Ovr - VEL")));
    GraphWnd_Static2* trend = nullptr;
    const bool shown = QTest::qWaitFor(
        [&] {
            QCoreApplication::processEvents();
            std::vector<IGraphWnd*> graphs;
            if (CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab())
                page->CollectGraphs(graphs);
            trend = graphs.size() == 1 ? dynamic_cast<GraphWnd_Static2*>(graphs.front()) : nullptr;
            if (!trend)
                return false;
            trend->WaitUntilIdle();
            return trend->HasData() && !trend->painters.empty() && !trend->timeScale.IsAutoFit() &&
                   trend->HasCursor();
        },
        20000);
    ASSERT_TRUE(shown);
    trend->WaitUntilIdle();
    QCoreApplication::processEvents();
    treetest::SaveArtefact(&m_frame, QStringLiteral("machine-summary-static-v2-first-cursor"));
    CScale range;
    ASSERT_TRUE(trend->buffer->GetXRange(range));
    EXPECT_GT(range.to, range.from);
    EXPECT_DOUBLE_EQ(trend->cursor.GetPosition(), range.to);
    EXPECT_DOUBLE_EQ(trend->timeScale.to, range.to);
}

namespace {

// One strip of a stacked trend page: its painter and the values of its series.
struct SummaryStrip {
    IGraph* painter = nullptr;
    std::vector<double> values;
};

std::vector<NTrendPoint> PointsOfSeries(IProviderTrend* series) {
    std::vector<NTrendPoint> points;
    if (series)
        series->GetPoints(points);
    return points;
}
std::vector<NTrendPoint> PointsOfSeries(INTrendProvider* series) {
    std::vector<NTrendPoint> points;
    if (series)
        series->GetPointData(points, false, nullptr);
    return points;
}

// The strips of either trend window, painter i drawing series i.
template <typename Window> std::vector<SummaryStrip> StripsOfWindow(Window* window, const auto& series) {
    std::vector<SummaryStrip> strips;
    if (!window || window->painters.size() != series.size())
        return strips;
    for (size_t i = 0; i < series.size(); ++i) {
        SummaryStrip strip;
        strip.painter = window->painters[i];
        for (const NTrendPoint& point : PointsOfSeries(series[i]))
            if (!point.yMissing)
                strip.values.push_back(point.y);
        strips.push_back(std::move(strip));
    }
    return strips;
}

std::vector<SummaryStrip> SummaryStripsOf(IGraphWnd* window) {
    if (auto* first = dynamic_cast<GraphWnd_Static*>(window))
        return StripsOfWindow(first, first->providers);
    if (auto* second = dynamic_cast<GraphWnd_Static2*>(window))
        return StripsOfWindow(second, second->series);
    return {};
}

// The value notes that the painter's axis holds: those that its own transform and plot give.
AxisNoteList ValueNotesOf(IGraph* painter) {
    const ITransform* x = nullptr;
    const ITransform* y = nullptr;
    AxisNoteList notes;
    if (!painter->GetTransforms(&x, &y) || !y)
        return notes;
    const QRect plot = painter->GetArea().GetGraphRect();
    const QFontMetrics font(g_GraphStyleSet.fntAxis.GetQFont());
    CAxisNotes calc;
    calc.SetRange(y->InverseTransform(plot.top() + plot.height()), y->InverseTransform(plot.top()), 0,
                  QSize(font.horizontalAdvance(u'M'), font.height()), y);
    calc.Calculate(notes, true);
    return notes;
}

} // namespace

// P2's eight overall velocities on the page "Ovr - VEL", in either trend window and at both
// frame sizes: each strip has a value axis whose notes read as different numbers at their
// places, spanning the values of the strip, with the unit above it and the dates below it or
// below the strip whose time axis it shares; the cursor bar above shows its eight values whole.
TEST_F(MachineSummaryPagesTest, EveryStripOfP2HasAValueAxisThatBoundsItsValues) {
    const struct {
        int32_t staticV2;
        QSize frame;
    } cases[] = {{0, {1024, 768}}, {0, {1600, 1000}}, {1, {1024, 768}}, {1, {1600, 1000}}};
    const auto kept = g_UserGlobalSettings.StaticV2;
    const auto restore = qScopeGuard([kept] { g_UserGlobalSettings.StaticV2 = kept; });
    for (const auto& c : cases) {
        const QString name = QStringLiteral("machine-summary-p2-v%1-%2x%3")
                                 .arg(c.staticV2)
                                 .arg(c.frame.width())
                                 .arg(c.frame.height());
        SCOPED_TRACE(name.toStdString());
        g_UserGlobalSettings.StaticV2 = c.staticV2;
        m_frame.resize(c.frame);
        ShowSummaryOf(m_p2);
        ASSERT_TRUE(ClickPage(QStringLiteral("Ovr - VEL")));
        IGraphWnd* window = nullptr;
        std::vector<SummaryStrip> strips;
        const bool drawn = QTest::qWaitFor(
            [&] {
                QCoreApplication::processEvents();
                std::vector<IGraphWnd*> graphs;
                if (CTab* page = m_child->GetGraphTabCtrl()->GetActiveTab())
                    page->CollectGraphs(graphs);
                window = graphs.size() == 1 ? graphs.front() : nullptr;
                if (!window)
                    return false;
                window->WaitUntilIdle();
                strips = SummaryStripsOf(window);
                const auto* bar = dynamic_cast<CCursorbar*>(window->cursorBar.get());
                return strips.size() == 8 && window->pendingLevel.load() <= 1 && bar &&
                       bar->GetItems().size() == 9 &&
                       std::all_of(strips.begin(), strips.end(), [](const SummaryStrip& s) {
                           return s.painter->GetDisplayImage().GetBitmap().size() == s.painter->size();
                       });
            },
            20000);
        ASSERT_TRUE(drawn);
        QCoreApplication::processEvents();
        treetest::SaveArtefact(&m_frame, name);
        // The cursor bar's time and eight values, each whole inside the bar, in rows above the
        // strips, each value written.
        const auto* bar = dynamic_cast<CCursorbar*>(window->cursorBar.get());
        ASSERT_NE(bar, nullptr);
        EXPECT_LE(bar->geometry().right(), window->rect().right());
        for (ICurbarItem* item : bar->GetItems()) {
            EXPECT_TRUE(bar->rect().contains(item->geometry()))
                << item->geometry().x() << '+' << item->geometry().width() << " in " << bar->width();
            const QImage seen = item->grab().toImage();
            int dark = 0;
            for (int y = 0; y < seen.height(); ++y)
                for (int x = seen.width() / 2; x < seen.width(); ++x)
                    dark += qGray(seen.pixel(x, y)) < 100 ? 1 : 0;
            EXPECT_GT(dark, 10);
        }
        std::vector<IGraph*> painters;
        for (const SummaryStrip& strip : strips) {
            EXPECT_GT(strip.painter->geometry().top(), bar->geometry().bottom());
            painters.push_back(strip.painter);
        }
        ExpectOneTimeAxisForSharingStrips(painters);
        const QFontMetrics font(g_GraphStyleSet.fntAxis.GetQFont());
        for (size_t i = 0; i < strips.size(); ++i) {
            SCOPED_TRACE(i);
            IGraph* painter = strips[i].painter;
            ExpectAxesAroundThePlot(painter, QStringLiteral("mm/s"));
            ASSERT_FALSE(strips[i].values.empty());
            const auto [low, high] = std::minmax_element(strips[i].values.begin(), strips[i].values.end());
            const QImage shown = painter->GetDisplayImage().GetBitmap();
            const QRect plot = painter->GetArea().GetGraphRect();
            ASSERT_GT(plot.height(), 2 * font.height());
            // The visible notes as numbers, each text inked left of the plot at its place.
            std::vector<double> read;
            const ITransform* x = nullptr;
            const ITransform* y = nullptr;
            ASSERT_TRUE(painter->GetTransforms(&x, &y) && y);
            const AxisNoteList notes = ValueNotesOf(painter);
            for (const AxisNote& note : notes.notes) {
                if (!note.isVisible)
                    continue;
                bool ok = false;
                const double value = note.text.toDouble(&ok) * std::pow(10.0, notes.exponent);
                ASSERT_TRUE(ok) << note.text.toStdString();
                // The text names the value at its place, to its last digit.
                const double step =
                    std::abs(y->InverseTransform(note.position) - y->InverseTransform(note.position + 1));
                EXPECT_NEAR(y->Transform(value), note.position, 1.5)
                    << note.text.toStdString() << " step " << step;
                const QRect text(plot.left() - font.horizontalAdvance(note.text) -
                                     font.horizontalAdvance(u'0'),
                                 note.position - font.height() / 3, font.horizontalAdvance(note.text),
                                 2 * font.height() / 3);
                EXPECT_GT(InkIn(shown, text), font.height() / 2)
                    << note.text.toStdString() << " at " << note.position;
                read.push_back(value);
            }
            std::sort(read.begin(), read.end());
            read.erase(std::unique(read.begin(), read.end()), read.end());
            ASSERT_GE(read.size(), 2u);
            // The axis spans the values: below the least, and a note step at most below the largest.
            const double noteStep = read[1] - read[0];
            EXPECT_LE(read.front(), *low);
            EXPECT_GE(read.back() + noteStep, *high);
            EXPECT_GE(y->InverseTransform(plot.top()), *high);
        }
    }
}
