// The amplitude-phase window on a test page over amplitude-phase cells of a real file: its views
// and painters, the series it loads and activates, the legend, the copy, the polar cursor with
// its bar, checked in its painters, scales and bar items and in its pictures.
#include "core/DateTimeText.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/windows/GraphWnd_APS.h"
#include "tests/graphs/AxisCaptionInk.h"
#include "tests/graphs/NTrendWindowTestSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace ntrendwnd_test;
using namespace platform::ui;

namespace {

constexpr COLORREF kGraphWndAPSCursorColour = 0x0000C800; // green

class GraphWndAPSTest : public NTrendWndFixture<RecordingWnd<GraphWnd_APS>> {
protected:
    void SetUp() override {
        NTrendWndFixture::SetUp();
        g_UserGlobalSettings.APSViewType = 1;
        // The labels' texts are drawn in the label font.
        LOGFONTW font;
        FillDefaultLogFont(font);
        g_GraphStyleSet.SetLabelFont(0, font);
        g_GraphStyleSet.SetCursor(kGraphWndAPSCursorColour);
    }
    // Four measurements a minute apart: amplitude, phase and speed.
    int32_t Cell(const QString& name, double scale = 1) {
        return AddAPS(name, Minutes({{1 * scale, 10}, {2 * scale, 40}, {4 * scale, 80}, {3 * scale, 120}},
                                    {20, 25, 35, 30}));
    }
    std::vector<int> Kinds() {
        std::vector<int> kinds;
        for (CGraphNStatic* p : m_Window->painters)
            kinds.push_back(p ? p->GetPainterCode() : -1);
        for (CGraphPolar* p : m_Window->polarPainters)
            kinds.push_back(p ? p->GetPainterCode() + 100 : -1);
        return kinds;
    }
    auto Items() -> decltype(Bar()->GetItems()) { return Bar()->GetItems(); }
    const CCurbarEditItemOD* Item(size_t i) {
        return i < Bar()->GetItems().size() ? dynamic_cast<const CCurbarEditItemOD*>(Bar()->GetItems()[i])
                                            : nullptr;
    }
    QStringList ItemLabels() {
        QStringList out;
        for (size_t i = 0; i < Items().size(); ++i)
            out << (Item(i) ? Item(i)->label : QStringLiteral("?"));
        return out;
    }
    // The client point of a painter's data point (x, y) in the window's picture.
    QPoint PointOf(IGraph* painter, double x, double y) {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!painter || !painter->GetTransforms(&tx, &ty) || !tx || !ty)
            return QPoint(-1, -1);
        return painter->geometry().topLeft() + QPoint(int(tx->Transform(x)), int(ty->Transform(y)));
    }
    static bool IsBackground(QColor c) {
        return c.rgb() == platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
    }
    // Something other than the background is drawn within the radius of the point (the
    // markers of the amplitude are hollow).
    static bool DrawnNear(const QImage& image, QPoint at, int radius = 6) {
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (image.rect().contains(at + QPoint(dx, dy)) &&
                    !IsBackground(QColor(image.pixel(at + QPoint(dx, dy)))))
                    return true;
        return false;
    }
    // The pixels of the cursor's colour in the column of the window's picture.
    static int CursorPixels(const QImage& image, int x, int top, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(x + dx, y) &&
                    image.pixel(x + dx, y) == platform::ui::ColorFromRef(kGraphWndAPSCursorColour).rgb())
                    ++n;
        return n;
    }
};

TEST_F(GraphWndAPSTest, ViewsMakeTheirPaintersAndOutOfRangeViewsTheProgramDefault) {
    const int32_t a = Cell(QStringLiteral("A"));
    g_UserGlobalSettings.APSViewType = 2;
    struct Case {
        int stored;
        int shown;
        std::vector<int> kinds;
    };
    for (const Case& c :
         {Case{1, 1, {1, 2, 3}}, Case{2, 2, {1, 2}}, Case{3, 3, {5, 6}}, Case{4, 4, {5}}, Case{6, 6, {104}},
          Case{0, 2, {1, 2}}, Case{7, 2, {1, 2}}, Case{-1, 2, {1, 2}}, Case{5, 5, {}}}) {
        MakeViewWindow({a}, c.stored);
        EXPECT_EQ(m_Window->GetViewType(), c.shown) << c.stored;
        EXPECT_EQ(Kinds(), c.kinds) << c.stored;
        if (c.stored == 5) {
            EXPECT_EQ(m_Window->SetUpPainters(), 0);
        } else if (c.shown != 6) {
            // The trend painters are stacked in one column over the whole client area.
            const int top = m_Window->painters.front()->geometry().top();
            for (size_t i = 1; i < m_Window->painters.size(); ++i) {
                EXPECT_EQ(m_Window->painters[i]->geometry().left(), m_Window->painters[0]->geometry().left());
                EXPECT_GT(m_Window->painters[i]->geometry().top(), top);
            }
            EXPECT_EQ(m_Window->SetUpPainters(), 1) << c.stored;
        }
        CloseWindow();
    }
    // The ribbon's views: 1, 2, 3, 4 and 6 with their commands; 5 is never offered.
    MakeViewWindow({a}, 1);
    std::vector<GraphViewTypeItem> items;
    m_Window->GetGraphTypes(items);
    std::vector<std::pair<int, uint32_t>> offered;
    for (const GraphViewTypeItem& item : items)
        offered.push_back({item.view, item.command});
    EXPECT_EQ(offered, (std::vector<std::pair<int, uint32_t>>{
                           {1, 33812}, {2, 33816}, {3, 33819}, {4, 33818}, {6, 33821}}));
    EXPECT_EQ(m_Window->SupportsUserLabels(), true);
    CloseWindow();
    MakeViewWindow({a}, 6);
    EXPECT_FALSE(m_Window->SupportsUserLabels());
}

TEST_F(GraphWndAPSTest, LoadingActivatesTheFirstSeriesOnlyWhenNoneIsActive) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    MakeViewWindow({a, b}, 1);
    ASSERT_EQ(m_Window->amplitudeSeries.size(), 2u);
    ASSERT_EQ(m_Window->phaseSeries.size(), 2u);
    ASSERT_EQ(m_Window->speedSeries.size(), 2u);
    // Nothing active at first: the first amplitude series is made active.
    EXPECT_TRUE(m_Window->amplitudeSeries[0]->IsActiveSeries());
    EXPECT_EQ(m_Window->GetActivePainter(), Painter(0));
    // A phase series made active stays so through a reload.
    m_Window->phaseSeries[1]->MakeActiveSeries();
    m_Window->RebuildPainters(0, 0);
    Idle();
    EXPECT_TRUE(m_Window->phaseSeries[1]->IsActiveSeries());
    EXPECT_FALSE(m_Window->amplitudeSeries[0]->IsActiveSeries());
    EXPECT_EQ(m_Window->GetActivePainter(), Painter(1));
    // The Nyquist view activates its first polar series.
    CloseWindow();
    MakeViewWindow({a}, 6);
    ASSERT_EQ(m_Window->polarSeries.size(), 1u);
    EXPECT_TRUE(dynamic_cast<INTrendProvider*>(m_Window->polarSeries[0])->IsActiveSeries());
    EXPECT_EQ(m_Window->polarPainters[0]->GetPolarProvider(), m_Window->polarSeries[0]);
}

TEST_F(GraphWndAPSTest, TheLegendComesWithTwoCellsOnTheAmplitudePainterOnly) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"));
    // One cell: no legend anywhere.
    MakeViewWindow({a}, 1);
    std::vector<IMovable*> movables;
    m_Window->GetSeriesMovables(m_Window->amplitudeSeries[0], movables);
    EXPECT_TRUE(std::none_of(movables.begin(), movables.end(),
                             [](IMovable* m) { return m->GetType() == kMovableLegend; }));
    EXPECT_EQ(m_Window->trendLegend, nullptr);
    CloseWindow();
    // Two cells: the amplitude painter asks for it, the phase painter does not get it.
    for (int view : {1, 2, 3}) {
        MakeViewWindow({a, b}, view);
        movables.clear();
        const auto& amplitude = view == 3 ? m_Window->amplitudeBySpeed : m_Window->amplitudeSeries;
        const auto& phase = view == 3 ? m_Window->phaseBySpeed : m_Window->phaseSeries;
        ASSERT_EQ(amplitude.size(), 2u);
        m_Window->GetSeriesMovables(amplitude[0], movables);
        ASSERT_FALSE(movables.empty()) << view;
        EXPECT_EQ(movables.front(), m_Window->trendLegend) << view;
        ASSERT_NE(m_Window->trendLegend, nullptr);
        // One entry per amplitude series over time, none over speed.
        EXPECT_EQ(m_Window->trendLegend->GetEntryCount(), view == 3 ? 0 : 2) << view;
        std::vector<IMovable*> other;
        m_Window->GetSeriesMovables(phase[0], other);
        EXPECT_TRUE(std::find(other.begin(), other.end(), m_Window->trendLegend) == other.end()) << view;
        if (view == 1)
            Picture(QStringLiteral("graphs-aps-legend.png"));
        CloseWindow();
    }
}

TEST_F(GraphWndAPSTest, TheCopyCarriesTheLegendLinesWithOneCellAndIsPlainWithTwo) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    for (const auto& cells : {std::vector<int32_t>{a}, std::vector<int32_t>{a, b}}) {
        MakeViewWindow(cells, 2);
        QGuiApplication::clipboard()->clear();
        Command(IGraphWnd::ID_COPY_TO_CLIPBOARD);
        const QImage copied = QGuiApplication::clipboard()->image();
        const QSize client = m_Window->GetClientRect().ToQRect().size();
        ASSERT_FALSE(copied.isNull());
        if (cells.size() == 1)
            EXPECT_GT(copied.height(), client.height());
        else
            EXPECT_EQ(copied.size(), client);
        CloseWindow();
    }
}

TEST_F(GraphWndAPSTest, RebuildingWithFitPutsEveryScaleOnAutoFit) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    EXPECT_FALSE(m_Window->timeScale.IsAutoFit());
    EXPECT_EQ(m_Window->amplitudeScales.GetAutoFitForUnit(k220::UnitMmPerS), 0);
    m_Window->FinishPendingUpdate();
    m_Window->updatesEnabled = false;
    m_Window->RebuildPainters(0, 1);
    EXPECT_TRUE(m_Window->timeScale.IsAutoFit());
    EXPECT_TRUE(m_Window->amplitudeScales.HasAutoFitValue(1));
    EXPECT_TRUE(m_Window->phaseScales.HasAutoFitValue(1));
    EXPECT_TRUE(m_Window->speedScales.HasAutoFitValue(1));
    m_Window->updatesEnabled = true;
}

// ======== Cursor ========

TEST_F(GraphWndAPSTest, SingleTwiceSwitchesOffAndThePaintersTakeTheFullHeight) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    const int bottom = Painter(2)->geometry().bottom();
    const int top = Painter(0)->geometry().top();
    Command(GraphWnd_APS::ID_CURSOR_SINGLE);
    ASSERT_EQ(m_Window->cursor.GetMode(), 1);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Painter(0)->geometry().top() - top, Bar()->GetHeight());
    EXPECT_NEAR(Painter(2)->geometry().bottom(), bottom, 1);
    Command(GraphWnd_APS::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    EXPECT_EQ(Painter(0)->geometry().top(), top);
    // Off: the cursor value is the time axis' upper end.
    double value = 0;
    m_Window->GetCursorValue(&value);
    EXPECT_DOUBLE_EQ(value, m_Window->timeScale.to);
}

TEST_F(GraphWndAPSTest, SwitchedOnOutsideTheAxisTheCursorGoesToItsEndOrTheLatestSpeedTime) {
    const int32_t a = Cell(QStringLiteral("A"));
    for (int view : {1, 2, 6, 3, 4}) {
        MakeViewWindow({a}, view);
        m_Window->cursor.SetPosition(At(-5000), false);
        Command(GraphWnd_APS::ID_CURSOR_SINGLE);
        ASSERT_EQ(m_Window->cursor.GetMode(), 1) << view;
        // The time axis' end (views 1, 2, 6) and the speed series' latest time (3, 4) are the last
        // measurement.
        EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180)) << view;
        CloseWindow();
    }
}

TEST_F(GraphWndAPSTest, ATimeFromAnotherWindowStopsAtTheGeneratorsRange) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    // Off: the time is taken and the cursor switched on.
    m_Window->SetCursorValue(At(60));
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(60));
    m_Window->SetCursorValue(At(100000));
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180));
    m_Window->SetCursorValue(At(-100000));
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(0));
    double value = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_DOUBLE_EQ(value, At(0));
}

TEST_F(GraphWndAPSTest, TheCursorBarPerViewAndItsColoursWithTwoCells) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    const QString date = g_strCommon.DateTime;
    const QString amplitude = g_strCommon.Amplitude + QStringLiteral(":");
    const QString phase = g_strCommon.Phase + QStringLiteral(":");
    const QString speed = g_strDataType.Speed + QStringLiteral(":");
    struct Case {
        int view;
        QStringList labels;
    };
    for (const Case& c :
         {Case{1, {date, amplitude, phase, QString(), speed}}, Case{2, {date, amplitude, phase, QString()}},
          Case{3, {date, amplitude, phase, QString(), speed}}, Case{4, {date, amplitude, speed}},
          Case{6, {date, amplitude, phase, QString(), speed}}}) {
        for (const auto& cells : {std::vector<int32_t>{a}, std::vector<int32_t>{a, b}}) {
            MakeViewWindow(cells, c.view);
            m_Window->SetCursorValue(At(120));
            Idle();
            ASSERT_NE(Bar(), nullptr) << c.view;
            EXPECT_EQ(ItemLabels(), c.labels) << c.view << " cells " << cells.size();
            ASSERT_GE(Items().size(), 3u);
            EXPECT_EQ(Item(0)->valueText, FormatFileTimeMs(MsToFileTime(At(120)))) << c.view;
            // The phase state item follows the phase value.
            if (c.labels.size() >= 4) {
                EXPECT_EQ(Item(3)->valueText, QString::fromUtf16(u"\u00B0")) << c.view;
            }
            // Colours only in the time views with two cells.
            const bool coloured = cells.size() == 2 && c.view <= 2;
            EXPECT_EQ(Item(1)->hasMark != 0, coloured) << c.view << " cells " << cells.size();
            if (cells.size() == 1 && c.view != 2) {
                if (c.view == 1) {
                    const double speedAt = 35;
                    EXPECT_EQ(Item(4)->valueText, FormatValueText(speedAt, 3));
                }
                QImage picture = Picture(QStringLiteral("graphs-aps-view%1.png").arg(c.view));
                if (c.view == 1) {
                    // The cursor line crosses the amplitude plot at the cursor's time.
                    const QPoint at = PointOf(Painter(0), At(120), 0);
                    EXPECT_GT(CursorPixels(picture, at.x(), Painter(0)->geometry().top(),
                                           Painter(0)->geometry().bottom()),
                              Painter(0)->height() / 3);
                }
            }
            if (cells.size() == 1 && c.view == 2)
                Picture(QStringLiteral("graphs-aps-view2.png"));
            CloseWindow();
        }
    }
}

// With one cell each pane's value axis names its quantity and unit alone (the window's caption
// names the cell); with two it also names the active series.
TEST_F(GraphWndAPSTest, EachPaneNamesItsUnitAndTheSeriesOnlyAmongSeveral) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    for (const bool two : {false, true}) {
        SCOPED_TRACE(two);
        MakeViewWindow(two ? std::vector<int32_t>{a, b} : std::vector<int32_t>{a}, 1);
        const QImage picture = Picture(two ? QStringLiteral("graphs-aps-captions-two.png")
                                           : QStringLiteral("graphs-aps-captions.png"));
        for (size_t i = 0; i < 3; ++i) {
            CGraphNStatic* pane = Painter(i);
            INTrendProvider* active = pane ? pane->GetActiveProvider() : nullptr;
            ASSERT_NE(active, nullptr);
            QString quantity, unit;
            active->GetValueAxisText(quantity, nullptr);
            active->GetAxisUnitText(unit);
            const QString caption = (quantity + QStringLiteral(" ") + unit).trimmed();
            ASSERT_FALSE(caption.isEmpty());
            const QRect plot = pane->GetArea().GetGraphRect().translated(pane->geometry().topLeft());
            const QRect ink = painter_test::YCaptionInk(picture, plot);
            ASSERT_FALSE(ink.isEmpty()) << i;
            if (two)
                EXPECT_GT(ink.width(), painter_test::AxisTextWidth(caption) + 8) << i;
            else
                EXPECT_NEAR(ink.width(), painter_test::AxisTextWidth(caption), 4) << i;
        }
        CloseWindow();
    }
}

TEST_F(GraphWndAPSTest, SeriesPointsAreDrawnWhereTheScalesPutThem) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    const QImage picture = Picture(QStringLiteral("graphs-aps-points.png"));
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(m_Window->amplitudeSeries[0]->GetPointData(points, false, nullptr));
    ASSERT_EQ(points.size(), 4u);
    for (const NTrendPoint& p : points)
        EXPECT_TRUE(DrawnNear(picture, PointOf(Painter(0), p.z, p.y))) << p.y;
    // The speed plot: its scale starts at 0 for positive speeds and covers the top one.
    CScale speed;
    ASSERT_TRUE(m_Window->speedScales.GetScaleForUnit(k220::UnitHz, speed));
    EXPECT_EQ(speed.from, 0);
    EXPECT_GE(speed.to, 35);
    // Nyquist: the polar point of the last measurement.
    CloseWindow();
    MakeViewWindow({a}, 6);
    const QImage polar = Picture(QStringLiteral("graphs-aps-nyquist.png"));
    auto* series = dynamic_cast<INTrendProvider*>(m_Window->polarSeries[0]);
    ASSERT_TRUE(series->GetPointData(points, false, nullptr));
    ASSERT_FALSE(points.empty());
    EXPECT_TRUE(DrawnNear(polar, PointOf(m_Window->polarPainters[0], points.back().z, points.back().y)));
    // One unit as many pixels across as up, with the origin inside both axes.
    const QPoint origin = PointOf(m_Window->polarPainters[0], 0, 0);
    const QPoint unitX = PointOf(m_Window->polarPainters[0], 1, 0);
    const QPoint unitY = PointOf(m_Window->polarPainters[0], 0, 1);
    EXPECT_NEAR(std::abs(unitX.x() - origin.x()), std::abs(unitY.y() - origin.y()), 1);
    EXPECT_TRUE(m_Window->polarXScale.Contains(0) && m_Window->polarYScale.Contains(0));
}

} // namespace

namespace {

// The reload on the worker builds the series lists anew while the GUI thread reads them and
// fills the cursor bar: every read under the window's lock sees whole lists of both cells.
TEST_F(GraphWndAPSTest, ReloadsOnTheWorkerLeaveTheListsTheGuiReadsWhole) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    using List = std::vector<INTrendProvider*> NTrendAmpPhaseWnd::*;
    struct Case {
        int view;
        std::vector<List> lists;
        bool polar;
    };
    using W = NTrendAmpPhaseWnd;
    const Case cases[] = {
        {1, {&W::amplitudeSeries, &W::phaseSeries, &W::speedSeries}, false},
        {3, {&W::amplitudeBySpeed, &W::phaseBySpeed}, false},
        {6, {&W::speedSeries}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.view);
        MakeViewWindow({a, b}, c.view);
        Command(GraphWnd_APS::ID_CURSOR_SINGLE);
        Idle();
        reloadrace_test::ReloadWhileReading(m_Window, m_Window->seriesLock, [&] {
            for (const List list : c.lists) {
                const std::vector<INTrendProvider*>& one = m_Window->*list;
                ASSERT_EQ(one.size(), 2u);
                for (INTrendProvider* series : one)
                    ASSERT_TRUE(series && series->GetGenerator());
            }
            if (c.polar) {
                ASSERT_EQ(m_Window->polarSeries.size(), 2u);
            }
            m_Window->GetActivePainter();
        });
        EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), a);
        CloseWindow();
    }
}

} // namespace
