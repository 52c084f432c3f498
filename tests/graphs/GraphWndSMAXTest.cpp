// The Smax window on a test page over complex Smax cells of a real file: its views and painters,
// the series it loads, the scale rules of its axes, the polar cursor with its bar and the copy,
// checked in its painters, scales and bar items and in its pictures.
#include "core/DateTimeText.h"
#include "core/NiceNumbers.h"
#include "core/ProgramTime.h"
#include "core/ValueText.h"
#include "core/texts/StrCommon.h"
#include "core/texts/StrDataType.h"
#include "graphs/cursorbar/Cursorbar.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/data/NTrendGenerators.h"
#include "graphs/tabs/GraphWindowFactory.h"
#include "graphs/windows/GraphWnd_SMAX.h"
#include "tests/graphs/NTrendWindowTestSupport.h"
#include "tests/graphs/ReloadRaceSupport.h"

#include <QClipboard>
#include <QGuiApplication>

using namespace ntrendwnd_test;
using namespace platform::ui;

namespace {

// Set as the cursor colour in SetUp, so that CursorPixels can tell the cursor line from the rest
// by an exact match. A COLORREF holds red in its lowest byte, which makes 0xC8 the green part.
constexpr COLORREF kGraphWndSMAXCursorColour = 0x0000C800; // green

// The tests look at the same window in three ways: in its scales and series, in the items of its
// cursor bar and in the pixels of its pictures. The helpers turn each of these into plain values:
// Kinds lists the painters, ItemLabels the bar, UnitScale a single axis, and PointOf with
// DrawnNear links a data point to a spot in the picture.
class GraphWndSMAXTest : public NTrendWndFixture<RecordingWnd<GraphWnd_SMAX>> {
protected:
    void SetUp() override {
        NTrendWndFixture::SetUp();
        g_UserGlobalSettings.SMAXViewType = 5;
        g_GraphStyleSet.SetCursor(kGraphWndSMAXCursorColour);
    }
    // A complex Smax cell (type 34): amplitude, phase in degrees and speed a minute apart.
    int32_t Smax(const QString& name, const std::vector<Stored>& values,
                 const k220::PhysicalUnit& unit = k220::UnitMmPerS) {
        return AddCellWithValues(CDataCellSMAX_Complex::kDataType, name, unit, values)->GetId();
    }
    int32_t Cell(const QString& name, double scale = 1, bool withSpeed = true) {
        // Amplitudes 1, 2, 4 and 3 at 10, 40, 80 and 120 degrees with speeds 20, 25, 35 and 30.
        // The expected values in the tests come from these rows: the third one, at At(120), has
        // the largest amplitude and the highest speed.
        return Smax(name, Minutes({{1 * scale, 10}, {2 * scale, 40}, {4 * scale, 80}, {3 * scale, 120}},
                                  withSpeed ? std::vector<double>{20, 25, 35, 30} : std::vector<double>{}));
    }
    std::vector<int> Kinds() {
        // Polar codes are raised by 100, so code 4 in the polar list shows as 104 and cannot be
        // taken for a trend painter. A null painter shows as -1.
        std::vector<int> kinds;
        for (CGraphNStatic* p : m_Window->painters)
            kinds.push_back(p ? p->GetPainterCode() : -1);
        for (CGraphPolar* p : m_Window->polarPainters)
            kinds.push_back(p ? p->GetPainterCode() + 100 : -1);
        return kinds;
    }
    const CCurbarEditItemOD* Item(size_t i) {
        // Null if there is no bar, if the index is past the end or if the item is of another type.
        return Bar() && i < Bar()->GetItems().size()
                   ? dynamic_cast<const CCurbarEditItemOD*>(Bar()->GetItems()[i])
                   : nullptr;
    }
    QStringList ItemLabels() {
        QStringList out;
        // An item of another type appears as "?", so the list keeps the length and order of the
        // bar.
        for (size_t i = 0; Bar() && i < Bar()->GetItems().size(); ++i)
            out << (Item(i) ? Item(i)->label : QStringLiteral("?"));
        return out;
    }
    // The window point of a painter's data point.
    static QPoint PointOf(IGraph* painter, double x, double y) {
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!painter || !painter->GetTransforms(&tx, &ty) || !tx || !ty)
            return QPoint(-1, -1);
        // The transforms give pixels inside the painter; its corner is added because the pictures
        // show the whole window. Without a painter or transforms the point is (-1, -1).
        return painter->geometry().topLeft() + QPoint(int(tx->Transform(x)), int(ty->Transform(y)));
    }
    static bool IsBackground(QColor c) {
        return c.rgb() == platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground).rgb();
    }
    static bool DrawnNear(const QImage& image, QPoint at, int radius = 6) {
        // Looks at a square of 13 by 13 pixels for the default radius, which allows for the
        // rounding in PointOf. One pixel that differs from the background is enough.
        for (int dy = -radius; dy <= radius; ++dy)
            for (int dx = -radius; dx <= radius; ++dx)
                if (image.rect().contains(at + QPoint(dx, dy)) &&
                    !IsBackground(QColor(image.pixel(at + QPoint(dx, dy)))))
                    return true;
        return false;
    }
    static int CursorPixels(const QImage& image, int x, int top, int bottom) {
        // Checks the column and its two neighbours, since the line may be drawn one pixel off. A
        // one-pixel line adds one per row; the row at bottom is left out.
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int dx = -1; dx <= 1; ++dx)
                if (image.rect().contains(x + dx, y) &&
                    image.pixel(x + dx, y) == platform::ui::ColorFromRef(kGraphWndSMAXCursorColour).rgb())
                    ++n;
        return n;
    }
    CScale UnitScale(CNUnitScales& scales, const k220::PhysicalUnit& unit) {
        // A unit without a scale fails the test here, and the caller goes on with 0 to 0.
        CScale s(0, 0);
        EXPECT_TRUE(scales.GetScaleForUnit(unit, s));
        return s;
    }
};

TEST_F(GraphWndSMAXTest, ViewsMakeTheirPaintersAndOthersShowTheSettingsView) {
    const int32_t a = Cell(QStringLiteral("A"));
    struct Case {
        int stored;
        int setting;
        int shown;
        std::vector<int> kinds;
    };
    // Stored views 1 to 6 are shown as they are, even when the setting differs, as with 5 against
    // 2. Stored 0 or 7 takes the setting, so 7 with setting 3 shows view 3, and if the setting is
    // 0 too, view 5 is the last resort.
    for (const Case& c : {Case{1, 5, 1, {1, 2, 3}}, Case{2, 5, 2, {1, 2}}, Case{3, 5, 3, {5, 6}},
                          Case{4, 5, 4, {5}}, Case{5, 2, 5, {1}}, Case{6, 5, 6, {104}}, Case{0, 5, 5, {1}},
                          Case{7, 5, 5, {1}}, Case{0, 0, 5, {1}}, Case{7, 3, 3, {5, 6}}}) {
        g_UserGlobalSettings.SMAXViewType = c.setting;
        MakeViewWindow({a}, c.stored);
        EXPECT_EQ(m_Window->GetViewType(), c.shown) << c.stored;
        EXPECT_EQ(Kinds(), c.kinds) << c.stored;
        // Setting up the painters again on a finished window must succeed too.
        EXPECT_EQ(m_Window->SetUpPainters(), 1) << c.stored;
        // The trend painters lie one above the other over the whole width.
        for (size_t i = 1; i < m_Window->painters.size(); ++i) {
            EXPECT_EQ(Painter(i)->geometry().left(), Painter(0)->geometry().left());
            // The bottom of a QRect is its last row inside, so + 1 means that the next painter
            // follows without a gap or an overlap.
            EXPECT_EQ(Painter(i)->geometry().top(), Painter(i - 1)->geometry().bottom() + 1);
        }
        CloseWindow();
    }
    // A switch to a view outside 1 to 6 stores the setting's view.
    g_UserGlobalSettings.SMAXViewType = 0;
    MakeViewWindow({a}, 1);
    // Neither the 9 asked for nor the 0 of the setting is a view, so 5 is what gets stored.
    EXPECT_EQ(m_Window->ChangeViewType(9), 1);
    EXPECT_EQ(View()->ViewType, 5);
    Idle();
    EXPECT_EQ(Kinds(), std::vector<int>{1});
    // All six views are offered with their commands.
    std::vector<GraphViewTypeItem> items;
    m_Window->GetGraphTypes(items);
    std::vector<std::pair<int, uint32_t>> offered;
    for (const GraphViewTypeItem& item : items)
        offered.push_back({item.view, item.command});
    EXPECT_EQ(offered, (std::vector<std::pair<int, uint32_t>>{
                           {1, 33812}, {2, 33816}, {3, 33819}, {4, 33818}, {5, 33734}, {6, 33821}}));
}

TEST_F(GraphWndSMAXTest, TheFactoryMakesItForSmaxCellsWithTheTimesOfItsData) {
    // The window classes must be registered before the factory can make one.
    RegisterGraphWindowClasses();
    auto params = std::make_unique<GraphParams>();
    IGraphWnd* window =
        MakeGraphWindow(GraphWndClassOfType(CDataCellSMAX_Complex::kDataType), params, m_Db.get());
    EXPECT_NE(dynamic_cast<GraphWnd_SMAX*>(window), nullptr);
    EXPECT_EQ(window ? window->GetGraphWndKind() : 0, IGraphWnd::kGraphWndSMAX);
    // The window was made without a parent and is not handed to the test page, so the test deletes
    // it itself.
    delete window;
    // The trend values are the measurement times; the polar view has no time range of its own.
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 2);
    std::vector<double> times;
    ASSERT_EQ(m_Window->GetTrendValues(times), 1);
    EXPECT_EQ(times, (std::vector<double>{At(0), At(60), At(120), At(180)}));
    CScale range;
    EXPECT_EQ(m_Window->GetTimeRange(range), 1);
    EXPECT_DOUBLE_EQ(range.from, At(0));
    EXPECT_DOUBLE_EQ(range.to, At(180));
    CloseWindow();
    MakeViewWindow({a}, 6);
    // The return value 0 says that there is no range, so the scale passed in must not be used.
    EXPECT_EQ(m_Window->GetTimeRange(range), 0);
}

TEST_F(GraphWndSMAXTest, ACellWithoutValuesOpensInViewFourWithTheNoDataText) {
    const int32_t empty = Smax(QStringLiteral("E"), {});
    MakeViewWindow({empty}, 1);
    EXPECT_FALSE(m_Window->HasData());
    // The view asked for was 1; without values it is not taken over.
    EXPECT_EQ(m_Window->GetViewType(), 4);
    EXPECT_EQ(Kinds(), std::vector<int>{5});
    EXPECT_EQ(m_Window->SetUpPainters(), 1);
    EXPECT_TRUE(Painter(0)->IsNoData());
    // Nothing to store, no cursor.
    EXPECT_EQ(m_Window->WriteGraphParams(), 1);
    Command(GraphWnd_SMAX::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    Picture(QStringLiteral("graphs-smax-nodata.png"));
}

TEST_F(GraphWndSMAXTest, TwoUnitsAreFittedTogetherButStoredForTheFirstSeriesUnit) {
    const int32_t a = Smax(QStringLiteral("A"), Minutes({{1, 10}, {2, 20}}, {20, 25}));
    const int32_t b = Smax(QStringLiteral("B"), Minutes({{30, 10}, {50, 20}}, {20, 25}), k220::UnitMPerS2);
    // With an empty view unit the two cells keep their own units and are not converted to a common
    // one.
    MakeViewWindow({a, b}, 5, [](GraphView* v) { v->ViewUnit = k220::PhysicalUnit{}; });
    ASSERT_EQ(m_Window->amplitudeSeries.size(), 2u);
    k220::PhysicalUnit first{}, second{};
    m_Window->amplitudeSeries[0]->GetUnit(first);
    m_Window->amplitudeSeries[1]->GetUnit(second);
    ASSERT_FALSE(k220::UnitsEqual(first, second));
    // A reaches 2 in its own unit, so an upper end of 50 or more can come from B alone. The values
    // of both units are fitted as plain numbers.
    const CScale fitted = UnitScale(m_Window->amplitudeScales, first);
    EXPECT_EQ(fitted.from, 0);
    EXPECT_GE(fitted.to, 50);
    // The fit is done and its flag cleared for the first unit, while the second unit still waits
    // for one.
    EXPECT_EQ(m_Window->amplitudeScales.GetAutoFitForUnit(first), 0);
    EXPECT_NE(m_Window->amplitudeScales.GetAutoFitForUnit(second), 0);
}

TEST_F(GraphWndSMAXTest, SpeedPhaseAndPolarRanges) {
    // Equal speeds: from 0 for a positive speed, by the margin rule above it; 0 gives 0 to 1.
    for (double speed : {25.0, 0.0}) {
        const int32_t a =
            Smax(QStringLiteral("S"), Minutes({{1, 10}, {2, 20}, {3, 30}}, {speed, speed, speed}));
        MakeViewWindow({a}, 1);
        const CScale s = UnitScale(m_Window->speedScales, k220::UnitHz);
        double nice = 0;
        EXPECT_EQ(s.from, 0) << speed;
        // For 25 Hz the end is the nice value above 27.5, that is, the speed plus a tenth. For 0
        // this rule would give no span, so 1 is used.
        EXPECT_DOUBLE_EQ(s.to, speed > 0 ? NiceValueAbove(speed * 1.1, nice) : 1.0) << speed;
        CloseWindow();
    }
    // The phase axis by "PhaseType": 1 and 2 fixed, 3 the values with their margins.
    const int32_t a = Cell(QStringLiteral("A"));
    struct Case {
        int type;
        double from, to;
    };
    double below = 0, above = 0;
    // The phases run from 10 to 120 degrees, so the margin is 11 and the nice values are looked
    // for below -1 and above 131.
    const double margin = 0.1 * (120 - 10);
    NiceValueBelow(10 - margin, below);
    NiceValueAbove(120 + margin, above);
    for (const Case& c : {Case{1, 0, 360}, Case{2, -180, 180}, Case{3, below, above}}) {
        MakeViewWindow({a}, 2, [&](GraphView* v) { v->PhaseType = c.type; });
        k220::PhysicalUnit unit{};
        m_Window->phaseSeries.at(0)->GetUnit(unit);
        const CScale s = UnitScale(m_Window->phaseScales, unit);
        EXPECT_DOUBLE_EQ(s.from, c.from) << c.type;
        EXPECT_DOUBLE_EQ(s.to, c.to) << c.type;
        CloseWindow();
    }
    // Polar: all at the origin gives -1 to 1 on both axes; else equal spans about 0 (the painter
    // then widens one of them to its plot's shape).
    const int32_t origin = Smax(QStringLiteral("O"), Minutes({{0, 0}, {0, 90}}, {10, 20}));
    MakeViewWindow({origin}, 6);
    CScale x, y;
    // Called directly on the series, because the window's own scales have already been widened by
    // the painter.
    ASSERT_EQ(GraphWnd_SMAX::FitPolarScales(m_Window->polarSeries.at(0), x, y), 1);
    EXPECT_DOUBLE_EQ(x.from, -1);
    EXPECT_DOUBLE_EQ(x.to, 1);
    EXPECT_DOUBLE_EQ(y.from, -1);
    EXPECT_DOUBLE_EQ(y.to, 1);
    CloseWindow();
    MakeViewWindow({a}, 6);
    ASSERT_EQ(GraphWnd_SMAX::FitPolarScales(m_Window->polarSeries.at(0), x, y), 1);
    EXPECT_NEAR(x.GetSpan(), y.GetSpan(), 1e-9);
    EXPECT_NEAR(x.GetCenter(), 0, 1e-9);
    EXPECT_NEAR(y.GetCenter(), 0, 1e-9);
    // The farthest component: amplitude 4 at 80 degrees.
    EXPECT_NEAR(x.to, 4 * std::sin(80 * M_PI / 180), 1e-9);
    EXPECT_TRUE(m_Window->polarXScale.Contains(0) && m_Window->polarYScale.Contains(0));
}

// ======== Cursor ========

TEST_F(GraphWndSMAXTest, TheCursorOffOnAgainOffAndFromAnotherWindow) {
    const int32_t a = Cell(QStringLiteral("A"));
    MakeViewWindow({a}, 1);
    // Kept to measure how far the bar pushes the plots down and to see that they come back when it
    // is gone.
    const int top = Painter(0)->geometry().top();
    double value = 0;
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    // With the cursor off a value is still given, the end of the time axis.
    EXPECT_DOUBLE_EQ(value, m_Window->timeScale.to);
    Command(GraphWnd_SMAX::ID_CURSOR_SINGLE);
    ASSERT_EQ(m_Window->cursor.GetMode(), 1);
    ASSERT_NE(Bar(), nullptr);
    EXPECT_EQ(Painter(0)->geometry().top() - top, Bar()->GetHeight());
    // The current mode again switches off.
    Command(GraphWnd_SMAX::ID_CURSOR_SINGLE);
    EXPECT_EQ(m_Window->cursor.GetMode(), 0);
    EXPECT_EQ(m_Window->cursorBar, nullptr);
    EXPECT_EQ(Painter(0)->geometry().top(), top);
    // Off: a time from another window switches it on there; on, it is held in the data.
    m_Window->SetCursorValue(At(60));
    Idle();
    EXPECT_EQ(m_Window->cursor.GetMode(), 1);
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(60));
    // Far behind the last measurement, so the cursor stops at At(180).
    m_Window->SetCursorValue(At(100000));
    EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), At(180));
    EXPECT_TRUE(m_Window->GetCursorValue(&value));
    EXPECT_DOUBLE_EQ(value, At(180));
}

TEST_F(GraphWndSMAXTest, SwitchedOnOutsideTheTimeAxisTheCursorGoesToTheLatestTime) {
    // B's speeds end later than A's amplitude: views 3 and 4 take the by-speed series' latest
    // time, the others the time axis' end.
    const int32_t a = Cell(QStringLiteral("A"));
    // In each view the cursor is off at first, and its remembered position is moved out of the
    // axis before it is switched on.
    for (int view : {1, 2, 5, 6, 3, 4}) {
        MakeViewWindow({a}, view);
        // The axis is cut to the first minute, so that its end, At(60), differs from the latest
        // measurement, At(180), and the result shows which of the two was used.
        m_Window->timeScale.SetRange(At(0), At(60));
        m_Window->cursor.SetPosition(At(-5000), false);
        Command(GraphWnd_SMAX::ID_CURSOR_SINGLE);
        ASSERT_EQ(m_Window->cursor.GetMode(), 1) << view;
        EXPECT_DOUBLE_EQ(m_Window->cursor.GetPosition(), view == 3 || view == 4 ? At(180) : At(60)) << view;
        CloseWindow();
    }
}

TEST_F(GraphWndSMAXTest, TheCursorBarPerViewWithColoursForTwoCellsAndItsPictures) {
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
    for (const Case& c : {Case{1, {date, amplitude, phase, speed}}, Case{2, {date, amplitude, phase}},
                          Case{3, {date, amplitude, phase, speed}}, Case{4, {date, amplitude, speed}},
                          Case{5, {date, amplitude}}, Case{6, {date, amplitude, phase, speed}}}) {
        // Each view is opened with two cells and then with one: the labels are the same, but the
        // colour marks depend on the number of cells.
        for (const auto& cells : {std::vector<int32_t>{a, b}, std::vector<int32_t>{a}}) {
            MakeViewWindow(cells, c.view);
            m_Window->SetCursorValue(At(120));
            Idle();
            ASSERT_NE(Bar(), nullptr) << c.view;
            EXPECT_EQ(ItemLabels(), c.labels) << c.view << " cells " << cells.size();
            ASSERT_GE(Bar()->GetItems().size(), 2u);
            EXPECT_EQ(Item(0)->valueText, FormatFileTimeMs(MsToFileTime(At(120))));
            // The amplitude is that of A, the first cell, also when B is open with 8 at the same
            // time.
            EXPECT_EQ(Item(1)->valueText, FormatValueText(4, 3)) << c.view;
            // The marks appear in the views with time plots, 1, 2 and 5, and there just for two
            // cells, where a colour is needed to tell which cell the value belongs to.
            const bool coloured = cells.size() == 2 && (c.view <= 2 || c.view == 5);
            EXPECT_EQ(Item(1)->hasMark != 0, coloured) << c.view << " cells " << cells.size();
            if (cells.size() == 1) {
                const QImage picture = Picture(QStringLiteral("graphs-smax-view%1.png").arg(c.view));
                if (c.view == 6) {
                    // The polar point of the cursor's measurement is drawn where the scales put it.
                    std::vector<NTrendPoint> points;
                    auto* series = dynamic_cast<INTrendProvider*>(m_Window->polarSeries.at(0));
                    ASSERT_TRUE(series->GetPointData(points, false, nullptr));
                    ASSERT_EQ(points.size(), 4u);
                    EXPECT_TRUE(
                        DrawnNear(picture, PointOf(m_Window->polarPainters[0], points[2].z, points[2].y)));
                } else if (c.view == 3 || c.view == 4) {
                    // Amplitude 4 at speed 35.
                    EXPECT_TRUE(DrawnNear(picture, PointOf(Painter(0), 35, 4))) << c.view;
                } else {
                    // The cursor line crosses the amplitude plot at its time, by the drawn point.
                    const QPoint at = PointOf(Painter(0), At(120), 4);
                    EXPECT_TRUE(DrawnNear(picture, at)) << c.view;
                    // A third of the plot's height is asked for, not all of it, because other
                    // things may be drawn over the line.
                    EXPECT_GT(CursorPixels(picture, at.x(), Painter(0)->geometry().top(),
                                           Painter(0)->geometry().bottom()),
                              Painter(0)->height() / 3)
                        << c.view;
                }
            }
            CloseWindow();
        }
    }
}

TEST_F(GraphWndSMAXTest, TheBarStopsAtTheFirstSeriesWithoutValueAndKeepsItsItems) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t empty = Smax(QStringLiteral("E"), {});
    // A comes first and has values, so the bar is complete at the start: date, amplitude, phase
    // and speed.
    MakeViewWindow({a, empty}, 1);
    m_Window->SetCursorValue(At(60));
    Idle();
    const QString date = g_strCommon.DateTime;
    const QString amplitude = g_strCommon.Amplitude + QStringLiteral(":");
    const QString phase = g_strCommon.Phase + QStringLiteral(":");
    ASSERT_EQ(ItemLabels().size(), 4);
    // A bar that holds items is left as it is.
    const std::vector<const void*> before(Bar()->GetItems().begin(), Bar()->GetItems().end());
    EXPECT_EQ(m_Window->FillCursorBar(), 0);
    const std::vector<const void*> after(Bar()->GetItems().begin(), Bar()->GetItems().end());
    EXPECT_EQ(before, after);
    // The empty cell's series have no value at the cursor: in A's place they end the list.
    m_Window->FinishPendingUpdate();
    ASSERT_EQ(m_Window->speedSeries.size(), 2u);
    std::swap(m_Window->speedSeries[0], m_Window->speedSeries[1]);
    // The bar must be emptied first, as filling does nothing while it holds items.
    Bar()->RemoveAllItems();
    m_Window->FillCursorBar();
    EXPECT_EQ(ItemLabels(), (QStringList{date, amplitude, phase}));
    // The speed lists stay swapped as well. The bar now ends before the phase, the first series
    // without a value, and does not go on to later ones.
    std::swap(m_Window->phaseSeries[0], m_Window->phaseSeries[1]);
    Bar()->RemoveAllItems();
    m_Window->FillCursorBar();
    EXPECT_EQ(ItemLabels(), (QStringList{date, amplitude}));
}

TEST_F(GraphWndSMAXTest, TheCopyCarriesTheCaptionLineWithOneCellAndIsPlainWithTwo) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    for (const auto& cells : {std::vector<int32_t>{a}, std::vector<int32_t>{a, b}}) {
        MakeViewWindow(cells, 5);
        // An image from the round before could otherwise be taken for the new copy.
        QGuiApplication::clipboard()->clear();
        Command(IGraphWnd::ID_COPY_TO_CLIPBOARD);
        const QImage copied = QGuiApplication::clipboard()->image();
        const QSize client = m_Window->GetClientRect().ToQRect().size();
        ASSERT_FALSE(copied.isNull());
        // With one cell the caption line adds to the height; with two the copy has exactly the
        // size of the client area.
        if (cells.size() == 1)
            EXPECT_GT(copied.height(), client.height());
        else
            EXPECT_EQ(copied.size(), client);
        CloseWindow();
    }
}

} // namespace

namespace {

// The reload on the worker builds the series lists anew while the GUI thread reads them and
// fills the cursor bar: every read under the window's lock sees whole lists of both cells.
TEST_F(GraphWndSMAXTest, ReloadsOnTheWorkerLeaveTheListsTheGuiReadsWhole) {
    const int32_t a = Cell(QStringLiteral("A"));
    const int32_t b = Cell(QStringLiteral("B"), 2);
    for (const int view : {1, 5}) {
        SCOPED_TRACE(view);
        MakeViewWindow({a, b}, view);
        // Switched on so that there is a cursor bar to fill during the reloads.
        Command(GraphWnd_SMAX::ID_CURSOR_SINGLE);
        Idle();
        // View 1 has a phase series for each of the two cells, view 5 loads none.
        const size_t phases = view == 1 ? 2u : 0u;
        // The checks run again and again while the lists are replaced. A list seen half built
        // would show as a wrong size or as a series without its generator.
        reloadrace_test::ReloadWhileReading(m_Window, m_Window->seriesLock, [&] {
            ASSERT_EQ(m_Window->amplitudeSeries.size(), 2u);
            ASSERT_EQ(m_Window->phaseSeries.size(), phases);
            for (INTrendProvider* series : m_Window->amplitudeSeries)
                ASSERT_TRUE(series && series->GetGenerator());
            CScale range;
            m_Window->GetTimeRange(range);
        });
        // The reloads must not move the selection away from the first cell.
        EXPECT_EQ(m_Window->GetActiveDataCell()->GetId(), a);
        CloseWindow();
    }
}

} // namespace
