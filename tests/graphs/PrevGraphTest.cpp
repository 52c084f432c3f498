// The trend preview graph painted offscreen and probed at the places its axis rule gives.
#include "graphs/tools/PrevGraph.h"
#include "GraphWndTestSupport.h"
#include "OverlayTestSupport.h"
#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/ValueText.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

namespace {

constexpr COLORREF kBg = 0xE0E0F0;    // (240, 224, 224)
constexpr COLORREF kPrevGraphAxis = 0x000000;  // black
constexpr COLORREF kCurve = 0xC80000; // (0, 0, 200)
// Its grey value is 127, above the limit of CountInk, so unpainted pixels do not count as text.
const QColor kUnpainted(255, 0, 255);

QColor Rgb(COLORREF c) {
    return platform::ui::ColorFromRef(c);
}

// The axis rule: k from the minimum's label height, x0 past the wider label.
struct PrevGraphAxes {
    // With a label 14 pixels high, k is 8, t is 8, b is 141 and r is 292. x0 is the wider label
    // plus 24: 2k of gap between label and axis and k of left margin.
    int k, x0, t, b, r;
};

class PrevGraphTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Style and settings are globals shared by the whole process, so they are saved before the
        // first change and put back in TearDown.
        m_Style = g_GraphStyleSet;
        m_Settings = g_UserGlobalSettings;
        // The preview takes its background from the cursor bar's colour, so this is the colour the
        // background probes expect.
        g_GraphStyleSet.clrCursorBarBg = kBg;
        g_GraphStyleSet.SetAxis(kPrevGraphAxis, overlay_test::PinnedFont());
        g_GraphStyleSet.SetSignal(1, kCurve);
        // Must equal the precision that AxesFor passes to FormatValueText. With another value the
        // measured label widths, and with them x0, would no longer fit the painted graph.
        g_UserGlobalSettings.ValPrec = 3;
        graph = CreatePreviewGraph(nullptr, platform::ui::RECT{0, 0, 300, 150});
        ASSERT_NE(graph, nullptr);
    }
    void TearDown() override {
        graph->DestroyWindow();
        delete graph;
        g_GraphStyleSet = m_Style;
        g_UserGlobalSettings = m_Settings;
    }
    // The graph painted over a colour the erase never uses.
    QImage Grab() const {
        QImage image(300, 150, QImage::Format_RGB32);
        image.fill(kUnpainted);
        // DrawChildren without DrawWindowBackground keeps Qt from filling the widget's background
        // first, so pixels that the graph itself leaves alone keep the fill colour.
        graph->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }
    PrevGraphAxes AxesFor(double yMin, double yMax) const {
        // Needed just as a device to measure text on; its size does not matter because nothing is
        // drawn.
        QImage scratch(10, 10, QImage::Format_RGB32);
        QPainter painter(&scratch);
        platform::ui::Dc dc(painter);
        const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
        QSize a, b;
        MeasureTextExtent(&dc, &font, FormatValueText(yMin, 3), a);
        MeasureTextExtent(&dc, &font, FormatValueText(yMax, 3), b);
        const int k = a.height() / 2 + 1;
        return {k, std::max(a.width(), b.width()) + 3 * k, k, 150 - k - 1, 300 - k};
    }
    // Counts exact matches, so it suits lines and curve pixels but not smoothed text. The loops
    // may include bottom and right because QRect places them on its last row and column.
    static int CountColour(const QImage& image, const QRect& box, const QColor& colour) {
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += image.pixelColor(x, y) == colour;
        return n;
    }
    // Text is smoothed: its ink is every dark pixel.
    static int CountInk(const QImage& image, const QRect& box) {
        // The background has grey value 229 and stays out, but the curve colour has 31 and would
        // count as ink, so label boxes must end left of the axis.
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += qGray(image.pixel(x, y)) < 110;
        return n;
    }
    CPrevGraph* graph = nullptr;
    CGraphStyleSet m_Style;
    cUserGlobalSettings m_Settings;
};

TEST_F(PrevGraphTest, PositiveCurveStartsAtZeroAndNegativeMinimumStays) {
    struct Case {
        double yMin, yMax, shownMin;
    };
    // The first case widens 5 .. 10 to 0 .. 10; the second already reaches below zero and is kept.
    for (const Case& c : {Case{5, 10, 0}, Case{-5, 10, -5}}) {
        SCOPED_TRACE(c.yMin);
        graph->SetData({{0.0, c.yMin}, {1.0, c.yMax}}, CScale(0, 1), CScale(c.yMin, c.yMax));
        EXPECT_EQ(graph->GetYRange().from, c.shownMin);
        EXPECT_EQ(graph->GetYRange().to, 10);
        const QImage image = Grab();
        // The axes are computed from the minimum that is shown, not the one passed in, because the
        // painted label decides the width.
        const PrevGraphAxes a = AxesFor(c.shownMin, 10);
        // Both labels end 2k left of the axis, centred on their ticks.
        EXPECT_GT(CountInk(image, QRect(0, a.t - a.k, a.x0 - 2 * a.k, 2 * a.k)), 5);
        EXPECT_GT(CountInk(image, QRect(0, a.b - a.k, a.x0 - 2 * a.k, 2 * a.k)), 5);
        // Nothing between the labels' right ends and the ticks.
        EXPECT_EQ(CountInk(image, QRect(a.x0 - 2 * a.k + 1, 0, a.k - 1, 150)), 0);
        graphwnd_test::SaveArtefact(image, QStringLiteral("PrevGraph_labels_%1.png").arg(c.yMin));
    }
}

TEST_F(PrevGraphTest, ZeroSpanRangeMakesBothRangesUnit) {
    graph->SetData({{3.0, 7.0}, {3.0, 9.0}}, CScale(3, 3), CScale(7, 9));
    EXPECT_EQ(graph->GetXRange().from, 0);
    EXPECT_EQ(graph->GetXRange().to, 1);
    EXPECT_EQ(graph->GetYRange().from, 0);
    EXPECT_EQ(graph->GetYRange().to, 1);
    // Now y alone has no span, and x falls back as well. The upper y end is 1 and not 7, so the
    // range is judged as given, before a positive minimum is lowered to zero.
    graph->SetData({{3.0, 7.0}}, CScale(0, 5), CScale(7, 7));
    EXPECT_EQ(graph->GetXRange().to, 1);
    EXPECT_EQ(graph->GetYRange().to, 1);
}

TEST_F(PrevGraphTest, AxesTicksBackgroundAndTheUnerasedEdge) {
    // A single point at the centre of the unit ranges.
    graph->SetData({{0.5, 0.5}}, CScale(0, 1), CScale(0, 1));
    const QImage image = Grab();
    graphwnd_test::SaveArtefact(image, QStringLiteral("PrevGraph_single.png"));
    const PrevGraphAxes a = AxesFor(0, 1);
    for (int y = a.t; y < a.b; ++y)
        ASSERT_EQ(image.pixelColor(a.x0, y), Rgb(kPrevGraphAxis)) << y;
    for (int x = a.x0; x <= a.r; ++x)
        ASSERT_EQ(image.pixelColor(x, a.b), Rgb(kPrevGraphAxis)) << x;
    // A tick is k pixels long and ends on the axis column itself.
    for (int x = a.x0 - a.k + 1; x <= a.x0; ++x) {
        EXPECT_EQ(image.pixelColor(x, a.t), Rgb(kPrevGraphAxis)) << x;
        EXPECT_EQ(image.pixelColor(x, a.b), Rgb(kPrevGraphAxis)) << x;
    }
    EXPECT_EQ(image.pixelColor(a.x0 - a.k - 1, a.t + 1), Rgb(kBg));
    EXPECT_EQ(image.pixelColor(a.x0 + 3, a.t + 3), Rgb(kBg));
    EXPECT_EQ(image.pixelColor(a.r + 1, a.b - 3), Rgb(kBg));
    // The erase stops one pixel short on the right and at the bottom, so column 299 and row 149
    // keep the fill colour.
    for (int y = 0; y < 150; ++y)
        ASSERT_EQ(image.pixelColor(299, y), kUnpainted) << y;
    for (int x = 0; x < 300; ++x)
        ASSERT_EQ(image.pixelColor(x, 149), kUnpainted) << x;
    // The one point: its pixel alone in the curve colour.
    const int px = RoundToInt(a.x0 + 0.5 * (a.r - a.x0));
    const int py = RoundToInt(a.b + 0.5 * (a.t - a.b));
    EXPECT_EQ(image.pixelColor(px, py), Rgb(kCurve));
    // One pixel in the entire image also rules out a marker or a connecting line for a single
    // point.
    EXPECT_EQ(CountColour(image, image.rect(), Rgb(kCurve)), 1);
}

TEST_F(PrevGraphTest, PointsOfOneColumnFoldIntoAStroke) {
    // Range 0 .. r - x0 maps x to pixel x0 + x; a thousand points over the ten columns 20 .. 29,
    // each column's y running over its own span.
    const PrevGraphAxes a = AxesFor(0, 100);
    std::vector<std::pair<double, double>> points;
    for (int i = 0; i < 1000; ++i) {
        const int column = i / 100;
        // Odd points sit at high and even ones climb from low to low + 9.8. Column 0 thus runs
        // between 10 and 40, and its pixels must be filled from end to end although no point has a
        // y between 19.8 and 40.
        const double low = 10 + column * 5, high = low + 30;
        points.emplace_back(20 + column, (i % 2) ? high : low + (i % 100) * 0.1);
    }
    graph->SetData(points, CScale(0, a.r - a.x0), CScale(0, 100));
    const QImage image = Grab();
    graphwnd_test::SaveArtefact(image, QStringLiteral("PrevGraph_columns.png"));
    const auto yPixel = [&](double y) { return RoundToInt(a.b + y / 100.0 * (a.t - a.b)); };
    for (int column = 0; column < 10; ++column) {
        const double low = 10 + column * 5, high = low + 30;
        const int x = a.x0 + 20 + column;
        // Rows grow downwards, so the loop starts at the pixel of the high value.
        for (int y = yPixel(high); y <= yPixel(low); ++y)
            ASSERT_EQ(image.pixelColor(x, y), Rgb(kCurve)) << column << " " << y;
    }
    // Nothing of the curve right of its last column.
    EXPECT_EQ(CountColour(image, QRect(a.x0 + 31, a.t, a.r - a.x0 - 31, a.b - a.t), Rgb(kCurve)), 0);
}

TEST_F(PrevGraphTest, TextInsteadOfPointsAndTheForwarders) {
    graph->SetText(QString());
    const QImage empty = Grab();
    graphwnd_test::SaveArtefact(empty, QStringLiteral("PrevGraph_nodata.png"));
    graph->SetText(QStringLiteral("No Data"));
    // Empty text and "No Data" must paint the same picture, so an empty string selects that
    // wording.
    EXPECT_EQ(Grab(), empty);
    // Centred: the ink lies about the middle, none near the edges.
    const int ink = CountInk(empty, QRect(100, 60, 100, 30));
    EXPECT_GT(ink, 20);
    // All ink of the picture lies in the middle box. As the axis colour is black and would be
    // counted, this also shows that no axes are drawn with a text.
    EXPECT_EQ(CountInk(empty, empty.rect()), ink);
    graph->SetMessage(QStringLiteral("Invalid Parameter"));
    const QImage message = Grab();
    EXPECT_NE(message, empty);
    graph->SetText(QStringLiteral("Invalid Parameter"));
    EXPECT_EQ(Grab(), message);
    graphwnd_test::SaveArtefact(message, QStringLiteral("PrevGraph_message.png"));

    const std::vector<std::pair<double, double>> points{{0, 1}, {1, 3}, {2, 2}};
    graph->SetData(points, CScale(0, 2), CScale(1, 3));
    const QImage curve = Grab();
    EXPECT_GT(CountColour(curve, curve.rect(), Rgb(kCurve)), 50);
    EXPECT_TRUE(graph->GetText().isEmpty());
    // Clears the curve first; without this step the comparison below would hold even if SetPoints
    // did nothing.
    graph->SetText(QString());
    graph->SetPoints(points, CScale(0, 2), CScale(1, 3));
    EXPECT_EQ(Grab(), curve);
}

} // namespace
