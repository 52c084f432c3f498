// The N-trend painter over the series of static cells in a real file: axes per unit, markers,
// the last-value form, the colour form with its regression line, the drawing order of the
// series, the error texts and the movables it asks its window for.
#include "GraphNStaticTestSupport.h"

#include "controls/AxisTransform.h"
#include "core/texts/StrCommon.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/data/NTrendCombined.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/overlays/MovableTrendRef.h"
#include "settings/UserGlobalSettings.h"

#include <QFontMetrics>

#include <cmath>
#include <functional>

using namespace nstatic_test;
using painter_test::AnyColorIn;
using painter_test::CountInColumn;
using painter_test::InkBox;
using painter_test::IsColorAt;
using painter_test::ToQColor;

namespace {

// Draws the N-trend painter into images and checks their pixels against positions computed from
// the painter's own transforms. A typical test stores values in cells, makes series over them,
// sets a range for the unit, makes the painter and draws. The order matters: a drawing makes the
// transforms, so pixel positions are looked up after it. The small helpers find tick marks and
// marker rings, CombinedTest prepares the colour form with time as colour, and two series held in
// memory replace the ones read from cells where a test needs copied points or a confirmation time.
// Several tests also change the global user settings.
int GraphNStaticAxisTextWidth(const QString& text) {
    return QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).horizontalAdvance(text);
}

// The rows of the tick marks of a y-axis column: dark pixels two left of its right edge.
std::vector<int> TickRows(const QImage& image, const QRect& column) {
    std::vector<int> rows;
    // For a column at x 10 and 40 wide this is 48, while the last pixel of the column is 49.
    const int x = column.x() + column.width() - 2;
    for (int y = column.top(); y <= column.bottom(); ++y) {
        const QColor c = image.pixelColor(x, y);
        // A dark row directly below the last one kept is skipped, so a mark covering rows 10 and
        // 11 gives just 10.
        if (c.red() < 110 && c.green() < 110 && c.blue() < 110 && (rows.empty() || rows.back() != y - 1))
            rows.push_back(y);
    }
    return rows;
}

// Whether every tick row lies on a multiple of the step under the transform (within 1.5 pixels).
bool TicksOnMultiples(const std::vector<int>& rows, const ITransform* y, double step) {
    // Without two ticks nothing is shown about the step, and an empty column must not pass.
    if (rows.size() < 2)
        return false;

    // The value covered by one pixel, taken from rows 0 and 1, which holds for the whole axis when
    // the transform is linear. Rows grow downwards while values grow upwards, hence the absolute
    // value.
    const double perPixel = std::fabs(y->InverseTransform(0) - y->InverseTransform(1));
    for (int row : rows) {
        const double v = y->InverseTransform(row);
        // With a step of 0.5 and a value of 3.52 the nearest multiple is 3.5, so the distance is
        // 0.02; at 0.02 per pixel 0.03 is allowed and the tick passes.
        if (std::fabs(v - step * std::round(v / step)) > 1.5 * perPixel)
            return false;
    }
    return true;
}

// A point ring of radius 5 above the pixel: the marker's top.
bool HasMarkerAbove(const QImage& image, QPoint p) {
    // Looks at three rows around the ring's top, from 6 to 4 pixels above the centre. A level
    // curve through the point stays below this box, so the curve itself isn't taken for a marker.
    return AnyColorIn(image, QRect(p.x() - 1, p.y() - 6, 3, 3), ToQColor(painter_test::kSignal));
}

} // namespace

TEST_F(NStaticTest, NoSeriesWritesNoDataAndSucceeds) {
    MakePainter(0, 60);
    const QImage image = DrawAll();
    // Having nothing to draw is not a failure: the text appears, but no error kind is set.
    EXPECT_EQ(m_Painter->GetErrorKind(), 0);
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.width(), GraphNStaticAxisTextWidth(g_strCommon.NoData), 3);
    // Bottom centre at the middle of the client area.
    EXPECT_NEAR(ink.center().x(), painter_test::kPainterWidth / 2, 3);
    EXPECT_LE(ink.bottom(), painter_test::kPainterHeight / 2 + 1);
}

TEST_F(NStaticTest, ThreeSeriesInTwoUnitsGiveTwoAxesWithTheActiveUnitFirst) {
    std::vector<Value> rising, warm;
    for (int i = 0; i < 10; ++i) {
        rising.push_back({i * 60.0, 1.0 + 0.5 * i});
        warm.push_back({i * 60.0, 20.0 + 5 * i});
    }
    auto* a = AddValues(QStringLiteral("A"), k220::UnitMmPerS, rising);
    auto* b = AddValues(QStringLiteral("B"), k220::UnitCelsius, warm);
    auto* c = AddValues(QStringLiteral("C"), k220::UnitMmPerS, rising);
    MakeSeries({a, b, c}, 1);
    ASSERT_EQ(m_Series.size(), 3u);
    // If both series came back with the same unit there would be one axis, and the checks below
    // would mean nothing.
    ASSERT_FALSE(k220::UnitsEqual(UnitOf(m_Series[0]), UnitOf(m_Series[1])));
    // 7.3 is no multiple of 0.5, so ticks counted from the upper end of the range would miss the
    // half steps and fail.
    SetRange(m_Series[0], 0, 7.3);
    SetRange(m_Series[1], 0, 100);
    MakePainter(0, 540);
    ASSERT_EQ(m_Painter->GetActiveIndex(), 1);

    const QImage image = DrawAll();
    painter_test::SavePicture(image, "ntrend-two-units");
    const auto& columns = m_Painter->GetArea().GetAxisColumns();
    ASSERT_EQ(columns.size(), 2u);
    const ITransform* velocity = m_Painter->GetYTransforms().FindTransform(UnitOf(m_Series[0]));
    const ITransform* temperature = m_Painter->GetYTransforms().FindTransform(UnitOf(m_Series[1]));
    ASSERT_TRUE(velocity && temperature);
    // Column 0 lies at the plot: the active (temperature) axis, ticks on tens of degrees; the
    // velocity axis beside it on half millimetres per second.
    EXPECT_TRUE(TicksOnMultiples(TickRows(image, columns[0]), temperature, 10));
    // TicksOnMultiples also answers false for fewer than two ticks; the check before this one
    // shows that the ticks are there.
    EXPECT_FALSE(TicksOnMultiples(TickRows(image, columns[0]), velocity, 0.5));
    EXPECT_TRUE(TicksOnMultiples(TickRows(image, columns[1]), velocity, 0.5));

    // C shares the velocity unit with A. Making it active must bring the velocity axis to the
    // plot, although C isn't the first series of that unit.
    m_Series[2]->MakeActiveSeries();
    ASSERT_EQ(m_Painter->GetActiveIndex(), 2);
    const QImage after = DrawAll();
    painter_test::SavePicture(after, "ntrend-two-units-switched");
    // Each drawing makes the transforms anew.
    velocity = m_Painter->GetYTransforms().FindTransform(UnitOf(m_Series[0]));
    temperature = m_Painter->GetYTransforms().FindTransform(UnitOf(m_Series[1]));
    EXPECT_TRUE(TicksOnMultiples(TickRows(after, columns[0]), velocity, 0.5));
    EXPECT_TRUE(TicksOnMultiples(TickRows(after, columns[1]), temperature, 10));
}

TEST_F(NStaticTest, HundredVisiblePointsShowMarkersOnA495PixelPlotAndNotOn494) {
    std::vector<Value> values;
    for (int i = 0; i < 100; ++i)
        values.push_back({i * 60.0, 5});
    // All values are equal, so the curve is level and can't reach the box in which HasMarkerAbove
    // looks.
    MakeSeries({AddValues(QStringLiteral("A"), k220::UnitMmPerS, values)});
    SetRange(m_Series[0], 0, 10);
    // A hundred points have 99 gaps. On a plot of 495 pixels each gap is 5 pixels wide, on 494 it
    // is just under 5, and there the markers go.
    MakePainter(0, 99 * 60.0);
    DrawAll();
    const int plot = m_Painter->GetArea().GetGraphRect().width();
    for (int target : {495, 494}) {
        SCOPED_TRACE(target);
        // The space around the plot is taken as constant, so the painter is made narrower or wider
        // by the difference between the wanted and the measured plot width.
        m_Painter->resize(painter_test::kPainterWidth + target - plot, painter_test::kPainterHeight);
        // Lets waiting events, among them those of the resize, be handled before the drawing.
        QCoreApplication::processEvents();
        const QImage image = DrawAll();
        ASSERT_EQ(m_Painter->GetArea().GetGraphRect().width(), target);
        const QPoint p = PixelAt(m_Series[0], 50 * 60.0, 5);
        EXPECT_EQ(HasMarkerAbove(image, p), target == 495);
    }
}

TEST_F(NStaticTest, OnePointAlwaysHasItsMarkerAlsoWithHiddenMarkers) {
    MakeSeries({AddValues(QStringLiteral("A"), k220::UnitMmPerS, {{300, 5}})});
    SetRange(m_Series[0], 0, 10);
    MakePainter(0, 600);
    // A single point has no line to show it, so the hiding option must leave its marker in place.
    for (int hide : {0, 1}) {
        SCOPED_TRACE(hide);
        m_Painter->m_HideMarkers = hide;
        const QImage image = DrawAll();
        EXPECT_TRUE(HasMarkerAbove(image, PixelAt(m_Series[0], 300, 5)));
    }
}

TEST_F(NStaticTest, LastValueModeShowsTheLargeValueUntilASecondPointArrives) {
    auto* cell = AddValues(QStringLiteral("A"), k220::UnitMmPerS, {{300, 4.25}});
    MakeSeries({cell});
    SetRange(m_Series[0], 0, 10);
    MakePainter(0, 600);
    m_Painter->m_LastValueMode = 1;
    // The member is just the wish for this form; the answer also depends on the points. Further
    // down it becomes 0 with the member still at 1.
    ASSERT_EQ(m_Painter->IsLastValueMode(), 1);
    const QImage image = DrawAll();
    painter_test::SavePicture(image, "ntrend-last-value");
    const QRect ink = InkBox(image, image.rect());
    ASSERT_FALSE(ink.isEmpty());
    const int axisHeight = QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).height();
    // The value, eight times the axis font, with the time below it, centred.
    EXPECT_GT(ink.height(), 6 * axisHeight);
    EXPECT_NEAR(ink.center().x(), painter_test::kPainterWidth / 2, 20);
    EXPECT_NEAR(ink.center().y(), painter_test::kPainterHeight / 2, 20);
    // The large value is drawn without axes, so there is no x transform and PixelAt can't be used
    // yet.
    EXPECT_EQ(m_Painter->GetXTransform(), nullptr);

    StoreValues(cell, {{300, 4.25}, {420, 6}});
    // Drops the points the series has already read, so that the second one is fetched from the
    // cell.
    m_Series[0]->ClearPoints();
    EXPECT_EQ(m_Painter->IsLastValueMode(), 0);
    const QImage graph = DrawAll();
    ASSERT_NE(m_Painter->GetXTransform(), nullptr);
    const QPoint from = PixelAt(m_Series[0], 300, 4.25);
    const QPoint to = PixelAt(m_Series[0], 420, 6);
    // Searches a strip three pixels wide halfway between the two points, over the height from one
    // to the other. A straight line joining them has to cross it at about half that height.
    EXPECT_TRUE(AnyColorIn(graph,
                           QRect(QPoint((from.x() + to.x()) / 2 - 1, std::min(from.y(), to.y())),
                                 QPoint((from.x() + to.x()) / 2 + 1, std::max(from.y(), to.y()))),
                           ToQColor(painter_test::kSignal)));
}

namespace {

// A combined series of A's values (x) and B's (y) in the colour form.
class CombinedTest : public NStaticTest {
protected:
    void SetUp() override {
        NStaticTest::SetUp();
        // A failed ASSERT in the base SetUp returns from that function alone, so this one has to
        // stop by itself before it uses what wasn't set up.
        if (HasFatalFailure())
            return;
        g_UserGlobalSettings.CmbiTimeGrad = {MakeColorRef(255, 0, 0), MakeColorRef(0, 255, 0)};
        g_UserGlobalSettings.CmbiCircSize = 9;
        g_UserGlobalSettings.CmbiDrawAA = 0;
        std::vector<Value> xs, ys;
        // The x values run from 0.5 to 8.1 and the y values from 1.0 to 7.1, all inside the scales
        // of 0 to 10. The term with i % 3 scatters the points around a straight line.
        for (int i = 0; i < 20; ++i) {
            xs.push_back({i * 60.0, 0.5 + 0.4 * i});
            ys.push_back({i * 60.0, 1.0 + 0.3 * i + (i % 3) * 0.4});
        }
        auto* a = AddValues(QStringLiteral("A"), k220::UnitMmPerS, xs);
        auto* b = AddValues(QStringLiteral("B"), k220::UnitCelsius, ys);
        MakeSeries({a, b});
        // The combined series is given pointers to the two single ones, which have to stay alive
        // as long as it is used.
        m_Combined = std::make_unique<CNTrendProvider_Combined>(nullptr, m_Series[0], m_Series[1],
                                                                CNTrendProvider_Combined::kPairing);
        m_Units.SetScaleForUnit(UnitOf(m_Combined.get()), CScale(0, 10), false);
        m_Painter = m_Harness.Make<CGraphNStatic>();
        m_Painter->AddProvider(m_Combined.get());
        // In this form the x axis carries the values of A and not time; time goes into m_Z, which
        // spans the colours.
        m_X = CScale(0, 10);
        ASSERT_TRUE(m_Combined->GetTimeRange(m_Z));
        // The addresses of the fixture's scales are passed, so these must outlive the painter's
        // use of them.
        m_Painter->SetScales(&m_X, &m_Units, &m_Z);
        m_Painter->SetGraphView(&m_View);
        m_Painter->SetColourMode(1);
    }
    // Like PixelAt, but x is a value of A and not a time. It uses the transforms of the last
    // drawing, so it needs one before it.
    QPoint Pixel(double x, double y) {
        const ITransform* ty = m_Painter->GetYTransforms().FindTransform(UnitOf(m_Combined.get()));
        return {painter_test::PixelOf(m_Painter->GetXTransform(), x), painter_test::PixelOf(ty, y)};
    }
    int TextHeight() { return QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).height(); }

    std::unique_ptr<CNTrendProvider_Combined> m_Combined;
    CScale m_Z;
};

} // namespace

TEST_F(CombinedTest, CirclesColouredByTimeWithTheHidingLegend) {
    // The first drawing gives the legend's button its place; without it there would be nothing to
    // move the mouse to.
    DrawAll();
    std::vector<NTrendPoint> points;
    ASSERT_TRUE(m_Combined->GetPointData(points, false, nullptr));
    ASSERT_EQ(points.size(), 20u);
    // The legend opens while the mouse is over its button.
    CHidingLegend* legend = m_Painter->GetColourLegend();
    ASSERT_NE(legend, nullptr);
    ASSERT_GT(legend->m_Button.Width(), 0);
    const QPoint button((legend->m_Button.left + legend->m_Button.right) / 2,
                        (legend->m_Button.top + legend->m_Button.bottom) / 2);
    m_Harness.Move(m_Painter, button, Qt::NoButton);
    EXPECT_EQ(legend->GetHitState(), 1);
    const QImage image = DrawAll();
    painter_test::SavePicture(image, "ntrend-colour-mode");
    CColorTransform colours;
    // Builds the same mapping from the same gradient and time range, so the expected colours
    // follow the settings and aren't written out here.
    ASSERT_TRUE(colours.SetPalette(g_UserGlobalSettings.CmbiTimeGrad, m_Z.from, m_Z.to));
    for (size_t i : {size_t(0), size_t(10), size_t(19)}) {
        SCOPED_TRACE(i);
        // In a combined point z holds the value of A, y that of B and x the time. Hence z and y
        // give the place and x gives the colour.
        const QPoint p = Pixel(points[i].z, points[i].y);
        EXPECT_TRUE(AnyColorIn(image, QRect(p.x() - 6, p.y() - 6, 13, 13),
                               ToQColor(colours.GetColor(points[i].x)), 30));
    }
    // The last point lies far away, at 8.1 and 7.1 against 0.5 and 1.0. Its colour near the first
    // point would mean that the colours don't follow time.
    EXPECT_FALSE(AnyColorIn(image, QRect(Pixel(points[0].z, points[0].y) - QPoint(6, 6), QSize(13, 13)),
                            ToQColor(colours.GetColor(points[19].x)), 30));
    m_Painter->SetColourMode(0);
    EXPECT_EQ(m_Painter->GetColourLegend(), nullptr);
}

// Goes through lines of different slope and start, and finds the text by its ink. Since the
// circles are drawn as well and the unset case expects no ink, the ink box must count neither
// circles nor line but the text alone.
TEST_F(CombinedTest, RegressionLineOnlyWithAllSixValuesAndItsTextPlacement) {
    const QColor line = ToQColor(painter_test::kSignal);
    struct Case {
        const char* name;
        NTrendRegression regression;
        int place; // 0 none, 1 below the line, 2 above it, 3 top centre
    };
    // DBL_MAX marks a value as not set. In the first case just the end's y is missing, and that is
    // enough to keep the line away.
    const double unset = DBL_MAX;
    const Case cases[] = {
        {"not set", {1, 0, 1, 1, 8, unset}, 0},
        {"rising", {1, 0, 1, 1, 8, 8}, 1},
        {"level", {0, 5, 1, 5, 8, 5}, 2},
        {"falling", {-1, 10, 1, 9, 8, 2}, 2},
        {"no room right", {1, 0, 8.5, 8.5, 9.5, 9.5}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_Painter->m_Regression = c.regression;
        const QImage image = DrawAll();
        painter_test::SavePicture(image, std::string("ntrend-regression-") + std::to_string(c.place));
        const NTrendRegression& r = c.regression;
        // For the falling line this gives 1 + 0.5 * 7 = 4.5, where y is -4.5 + 10 = 5.5.
        const double midX = r.startX + 0.5 * ((r.endX == unset ? 8 : r.endX) - r.startX);
        const QPoint mid = Pixel(midX, r.slope * midX + r.intercept);
        const QRect plot = m_Painter->GetArea().GetGraphRect();
        EXPECT_EQ(AnyColorIn(image, QRect(mid - QPoint(1, 1), QSize(3, 3)), line), c.place != 0);
        const int h = TextHeight();
        const QPoint start = Pixel(r.startX, r.startY);
        // The text is expected to begin eight text heights to the right of the line's start.
        const int tx = start.x() + 8 * h;
        // Between the captions that reach into the plot at its top and bottom.
        const QRect inPlot = plot.adjusted(1, h - 1, -1, -2 * h);
        const QRect ink = InkBox(image, inPlot);
        if (c.place == 0) {
            EXPECT_TRUE(ink.isEmpty());
            // Without a line there is no text whose place could be checked.
            continue;
        }
        ASSERT_FALSE(ink.isEmpty());
        // Turns the text's left edge back into an x value, puts it into the line's equation and
        // converts the result to a row. The text is thus compared with the line right where it
        // begins.
        const int lineY =
            painter_test::PixelOf(m_Painter->GetYTransforms().FindTransform(UnitOf(m_Combined.get())),
                                  r.slope * m_Painter->GetXTransform()->InverseTransform(tx) + r.intercept);
        switch (c.place) {
        case 1:
            EXPECT_NEAR(ink.left(), tx, 3);
            // Rows grow downwards, so a greater row lies below the line. A rising line moves away
            // from text under it.
            EXPECT_GT(ink.top(), lineY);
            break;
        case 2:
            EXPECT_NEAR(ink.left(), tx, 3);
            // A falling line moves away from text above it; the level line is treated in the same
            // way.
            EXPECT_LT(ink.bottom(), lineY);
            break;
        default:
            // Starting at 8.5 on a scale that ends at 10, the text has no room to the right, so it
            // is centred at the top of the plot.
            EXPECT_NEAR(ink.center().x(), plot.center().x(), 3);
            EXPECT_LT(ink.top(), plot.top() + 3 * h);
            break;
        }
    }
}

TEST_F(NStaticTest, TheActiveSeriesIsDrawnLastInTheSelectedPen) {
    std::vector<Value> up, down;
    // One series rises as i, the other falls as 9 - i. They meet at i = 4.5, that is at 270 s and
    // the value 4.5, between two records.
    for (int i = 0; i <= 10; ++i) {
        up.push_back({i * 60.0, double(i)});
        down.push_back({i * 60.0, 9.0 - i});
    }
    auto* a = AddValues(QStringLiteral("A"), k220::UnitMmPerS, up);
    auto* b = AddValues(QStringLiteral("B"), k220::UnitMmPerS, down);
    MakeSeries({a, b}, 1);
    SetRange(m_Series[0], -1, 11);
    MakePainter(0, 600);
    ASSERT_EQ(m_Painter->GetActiveIndex(), 1);
    // Markers would add pixels in the series colours and spoil the count of the pen width below.
    m_Painter->m_HideMarkers = 1;
    const QImage image = DrawAll();
    painter_test::SavePicture(image, "ntrend-active-last");
    DistinctColorList* colours = Owner()->GetSeriesColors();
    const QColor first = ToQColor(colours->GetColor(0));
    const QColor active = ToQColor(colours->GetColor(1));
    // Where the two cross the active one lies on top.
    const QPoint cross = PixelAt(m_Series[0], 270, 4.5);
    EXPECT_TRUE(IsColorAt(image, cross.x(), cross.y(), active, 30));
    EXPECT_FALSE(AnyColorIn(image, QRect(cross - QPoint(0, 0), QSize(1, 1)), first, 30));
    // Equal slopes: the wider pen gives more pixels in a column.
    const QPoint quarter = PixelAt(m_Series[0], 150, 2.5);
    // At 150 s the rising line is at 2.5 and the falling one at 6.5, so both cross this column
    // well apart from each other.
    const QRect plot = m_Painter->GetArea().GetGraphRect();
    EXPECT_GT(CountInColumn(image, quarter.x(), plot.top(), plot.bottom(), active, 30),
              CountInColumn(image, quarter.x(), plot.top(), plot.bottom(), first, 30));
}

TEST_F(NStaticTest, EachFailureShowsItsErrorText) {
    MakeSeries({AddValues(QStringLiteral("A"), k220::UnitMmPerS, {{0, 1}, {60, 2}})});
    struct Case {
        const char* name;
        int kind;
        // Runs after the ranges are removed and before the painter is made, so each case decides
        // whether the unit has a range.
        std::function<void()> prepare;
        // Set when Draw is called directly with a null target; DrawContent is used for the other
        // cases.
        bool directNullTarget;
    };
    const Case cases[] = {
        {"no range for the active unit", IGraph::kErrorNullTransform, [] {}, false},
        {"no view", IGraph::kErrorNullViewParam, [this] { SetRange(m_Series[0], 0, 3); }, false},
        {"no target", IGraph::kErrorNullPointer, [this] { SetRange(m_Series[0], 0, 3); }, true},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what an earlier case has set. The first case relies on the unit having no range.
        m_Units.RemoveAll();
        c.prepare();
        MakePainter(0, 60);
        if (c.kind == IGraph::kErrorNullViewParam)
            m_Painter->SetGraphView(nullptr);
        QImage image;
        if (c.directNullTarget) {
            platform::ui::RECT r;
            m_Painter->GetPlotClientRect(&r);
            EXPECT_EQ(m_Painter->Draw(nullptr, &r), 0);
            EXPECT_EQ(m_Painter->GetErrorKind(), c.kind);
            {
                // The test writes into the display image itself here, so it holds the painter's
                // lock for as long as that takes.
                QMutexLocker guard(&m_Painter->GetLock());
                m_Painter->DrawErrorText(m_Painter->GetDisplayImage().GetDC(), &r);
            }
            image = painter_test::DisplayImage(*m_Painter);
        } else {
            // The failed drawing leaves its text in the display image.
            EXPECT_EQ(m_Painter->DrawContent(), 1);
            image = painter_test::DisplayImage(*m_Painter);
            EXPECT_EQ(m_Painter->GetErrorKind(), c.kind);
        }
        painter_test::SavePicture(image, "ntrend-error-" + std::to_string(++index));
        const QRect ink = InkBox(image, image.rect());
        EXPECT_NEAR(ink.width(), GraphNStaticAxisTextWidth(QStringLiteral("Error: ") + IGraph::GetErrorText(c.kind)), 3);
    }
}

TEST_F(NStaticTest, TheMovablesComeFromTheWindowByItsKind) {
    auto* a = AddValues(QStringLiteral("A"), k220::UnitMmPerS, {{0, 1}, {60, 2}});
    auto* b = AddValues(QStringLiteral("B"), k220::UnitMmPerS, {{0, 1}, {60, 2}});
    // The second series is active, so the window must be asked for the movables of m_Series[1].
    MakeSeries({a, b}, 1);
    SetRange(m_Series[0], 0, 3);
    MakePainter(0, 60);
    CCursorStatPolar cursor;
    m_Painter->SetCursor(&cursor);
    CMovableLabel seriesLabel;
    CMovableLabel lineLabel;
    Owner()->movables = {&seriesLabel};
    Owner()->lineMovables = {&lineLabel};
    struct Case {
        int kind;
        int answer;
        IMovable* first; // before the cursor; null: the cursor alone
    };
    // The kinds fall into three groups: those that get the label of the series, those that get the
    // one of the lines, and those that get the cursor alone. The last kind answers 0 and still has
    // the cursor in its list.
    const Case cases[] = {
        {IGraphWnd::kGraphWndStatic2, 1, &seriesLabel},
        {IGraphWnd::kGraphWndAPS, 1, &seriesLabel},
        {IGraphWnd::kGraphWndSMAX, 1, &seriesLabel},
        {IGraphWnd::kGraphWndCenterLine, 1, &seriesLabel},
        {IGraphWnd::kGraphWndPShift, 1, &seriesLabel},
        {IGraphWnd::kGraphWndSpectrum, 1, &seriesLabel},
        {IGraphWnd::kGraphWndOrderAnalysis, 1, &seriesLabel},
        {IGraphWnd::kGraphWndDelvan, 1, &lineLabel},
        {IGraphWnd::kGraphWndUsound, 1, &seriesLabel},
        {IGraphWnd::kGraphWndTime, 1, &lineLabel},
        {IGraphWnd::kGraphWndDensity, 1, nullptr},
        {IGraphWnd::kGraphWndOther, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Owner()->kind = c.kind;
        // Reset for each kind, so that a question left over from the previous one can't satisfy
        // the check.
        Owner()->askedFor = nullptr;
        std::vector<IMovable*> movables;
        EXPECT_EQ(m_Painter->GetMovables(movables), c.answer);
        std::vector<IMovable*> expected;
        if (c.first)
            expected.push_back(c.first);
        // The cast names the base through which the cursor becomes an IMovable, so that the
        // pointer equals the one the painter puts in the list.
        expected.push_back(static_cast<ICCursor*>(&cursor));
        EXPECT_EQ(movables, expected);
        if (c.first == &seriesLabel) {
            EXPECT_EQ(Owner()->askedFor, m_Series[1]);
        }
    }

    // The static-value window also gets the trend reference of a single series.
    g_UserGlobalSettings.DispRefer = 1;
    g_UserGlobalSettings.ViewReference = 1;
    // The reference belongs to a single series, so B is dropped and a new painter is made over A
    // alone.
    m_Series.resize(1);
    MakePainter(0, 60);
    DrawAll();
    Owner()->kind = IGraphWnd::kGraphWndStatic2;
    std::vector<IMovable*> movables;
    m_Painter->GetMovables(movables);
    // This painter was given no cursor, so the two entries are the window's label and the trend
    // reference after it.
    ASSERT_EQ(movables.size(), 2u);
    EXPECT_EQ(movables[1]->GetType(), kMovableTrendRef);
}

namespace {

// A series that only hands out copies of the points it was given.
class CopyingSeries : public INTrendProvider {
public:
    explicit CopyingSeries(std::vector<NTrendPoint> points) : m_Points(std::move(points)) {}
    // Ignores the flag and the range and hands out the whole set each time. As the class overrides
    // neither LendPoints nor GetPointLock, the painter has to work from this copy.
    bool GetPointData(std::vector<NTrendPoint>& points, bool, const CScale*) override {
        points = m_Points;
        return true;
    }
    int GetPointCount() override { return int(m_Points.size()); }
    int GetXAxisKind() override { return 1; }
    k220::PhysicalUnit GetUnit(k220::PhysicalUnit& unit) override { return unit = k220::UnitMmPerS; }

private:
    std::vector<NTrendPoint> m_Points;
};

} // namespace

TEST_F(NStaticTest, LentPointsDrawAsACopyOfThemDoes) {
    std::vector<Value> values;
    // The values stay between 2 and 4.6, inside the range of 0 to 6, so the curve isn't cut at the
    // top or bottom.
    for (int i = 0; i < 400; ++i)
        values.push_back({i * 30.0, 3 + std::sin(i * 0.1) + (i % 7) * 0.1});
    MakeSeries({AddValues(QStringLiteral("A"), k220::UnitMmPerS, values)});
    ASSERT_TRUE(k220::UnitsEqual(UnitOf(m_Series[0]), k220::UnitMmPerS));
    int lent = 0;
    {
        std::vector<NTrendPoint> ignored;
        ASSERT_TRUE(m_Series[0]->GetPointData(ignored, true, nullptr));
        // Fills the series first, then holds its lock while the lent points are asked for. The
        // block ends before the drawing, so the lock is free again by then.
        std::lock_guard lock(*m_Series[0]->GetPointLock());
        ASSERT_NE(m_Series[0]->LendPoints(lent), nullptr);
    }
    EXPECT_EQ(lent, 400);
    SetRange(m_Series[0], 0, 6);
    // The points reach from 0 to 11970 s and the view shows 1000 to 9000 s, so both ways of
    // drawing must also agree where the curve is cut on the left and right.
    MakePainter(1000, 9000);
    const QImage borrowed = DrawAll();
    CopyingSeries copy(Points(m_Series[0]));
    m_Painter->ClearProviders();
    m_Painter->AddProvider(&copy);
    const QImage copied = DrawAll();
    // The captions name the cell's series; the curves are compared below them.
    const int h = QFontMetrics(g_GraphStyleSet.fntAxis.GetQFont()).height();
    const QRect plot = m_Painter->GetArea().GetGraphRect().adjusted(0, 2 * h, 0, 0);
    // Two empty plots would be equal as well, so the curve's presence is checked before the
    // comparison.
    EXPECT_TRUE(painter_test::AnyColorIn(borrowed, plot, ToQColor(painter_test::kSignal)));
    EXPECT_TRUE(borrowed.copy(plot) == copied.copy(plot));
}

namespace {

// A copying series with a confirmation mark.
class ConfirmedSeries : public CopyingSeries {
public:
    ConfirmedSeries(std::vector<NTrendPoint> points, double confirmed)
        : CopyingSeries(std::move(points)), m_Confirmed(confirmed) {}
    // Answers 1 for a time that is present and writes it to the argument, in the same milliseconds
    // that At gives.
    int GetConfirmTime(double& ms) override {
        ms = m_Confirmed;
        return 1;
    }

private:
    double m_Confirmed;
};

} // namespace

TEST_F(NStaticTest, ConfirmationMarkerAndTheSelectedPainterFrame) {
    MakeSeries({AddValues(QStringLiteral("A"), k220::UnitMmPerS, {{0, 1}, {600, 2}})});
    ConfirmedSeries confirmed(Points(m_Series[0]), At(450));
    // The series over the cell gives way to the one with the mark, so MakePainter adds just that
    // one. Both carry the same two points.
    m_Series = {&confirmed};
    SetRange(&confirmed, 0, 3);
    MakePainter(0, 600);
    const QColor label = ToQColor(overlay_test::kLabelBlue);
    const QColor frame = ToQColor(g_GraphStyleSet.clrGraphHighlight);
    // The first round draws with mark and frame switched off, which shows that the pixels found in
    // the second round come from them.
    for (int on : {0, 1}) {
        SCOPED_TRACE(on);
        g_UserGlobalSettings.DispConfirm = on;
        Owner()->multiRecord = on != 0;
        // The frame is expected when the window has several painters and this one is the selected.
        Owner()->selected = on ? m_Painter : nullptr;
        const QImage image = DrawAll();
        const QRect plot = m_Painter->GetArea().GetGraphRect();
        // 450 of 600 s puts the mark at three quarters of the plot's width, away from both points.
        const int x = painter_test::PixelOf(m_Painter->GetXTransform(), At(450));
        // The marker's line runs down to the plot's bottom at the confirmation time.
        EXPECT_EQ(CountInColumn(image, x, plot.bottom() - 40, plot.bottom() - 5, label, 30) > 30, on == 1);
        const QRect all = m_Painter->GetArea().GetRect();
        // More than half of the top row must have the frame's colour, so a few pixels of that
        // colour don't pass as a frame.
        EXPECT_EQ(painter_test::CountInRow(image, all.top(), all.left(), all.right(), frame, 30) >
                      all.width() / 2,
                  on == 1);
        if (on)
            painter_test::SavePicture(image, "ntrend-confirmation");
    }
}
