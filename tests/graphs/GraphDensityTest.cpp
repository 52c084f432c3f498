// The density painters on a recording owner: the bars over the classes probed at the pixels of
// their percents, the floors of logarithmic axes, the "No Data" picture, the mouse's update
// requests, and the density trend's title.
#include "graphs/density/GraphDensity.h"
#include "controls/DragDrop.h"
#include "controls/GraphStyleSet.h"
#include "core/texts/StrCommon.h"
#include "graphs/data/Cursor.h"
#include "graphs/density/GraphDensityWaterfall.h"
#include "graphs/density/GraphNDensityStatic.h"
#include "graphs/density/ProviderDensity.h"
#include "model/cells/CellXml.h"
#include "model/cells/GraphParams.h"
#include "tests/graphs/PainterTestSupport.h"

#include <QTest>

#include <cmath>

using namespace painter_test;
using platform::ui::RECT;

namespace {

// The class edges are powers of two in fifths: k = 0, 5 and 10 give 1, 2 and 4, and k = 1 gives
// about 1.149. Class k reaches from edge k to edge k + 1, so the drawing test can work out a bar's
// place from k alone.
double GraphDensityEdge(int k) {
    return std::pow(2.0, k / 5.0);
}

// A line without a record: classes 0, 5 and 10 with 25, 50 and 25 %.
struct GraphDensityLine {
    GraphDensityLine() {
        // The three classes are not neighbours, so there is empty plot between their bars. Their
        // percents add up to 100.
        std::vector<DensityClass> classes = {
            {0, 5, 25, GraphDensityEdge(0), GraphDensityEdge(1)}, {5, 10, 50, GraphDensityEdge(5), GraphDensityEdge(6)}, {10, 5, 25, GraphDensityEdge(10), GraphDensityEdge(11)}};
        provider.SetClasses(classes.data(), int(classes.size()));
    }
    CProviderDensityAmplitude provider{nullptr};
};

// The painter gets pointers to the scales, view and cursor held here. A test can therefore change
// them after Make and see the change at the next draw, and a draw can write a corrected range back
// into m_X and m_Y.
class GraphDensityTest : public PainterFixture {
protected:
    void SetUp() override {
        PainterFixture::SetUp();
        m_View.Grid = 1;
        m_View.SpecAxeTypeX = 1;
        m_View.SpecAxeTypeY = 1;
        // The bars lie between 1 and about 4.59, so this range shows all of them with room on both
        // sides.
        m_X.SetRange(0.5, 5);
        m_Y.SetRange(0, 100);
    }
    // Without the provider everything else is still set, so the "No Data" test differs from the
    // others in that one point.
    CGraphDensity* Make(bool withProvider = true) {
        auto* painter = MakePainter<CGraphDensity>();
        if (withProvider)
            painter->SetProvider(&m_Line.provider);
        painter->SetPainterScales(&m_X, &m_Y);
        painter->SetGraphView(&m_View);
        painter->SetCursor(&m_Cursor);
        return painter;
    }

    GraphDensityLine m_Line;
    GraphView m_View;
    CScale m_X;
    CScale m_Y;
    CCursorDynamic m_Cursor;
};

TEST_F(GraphDensityTest, EachClassIsABarFromItsEdgesUpToItsPercent) {
    CGraphDensity* painter = Make();
    ASSERT_EQ(DrawWithOverlays(*painter), 1);
    const QImage image = DisplayImage(*painter);
    SavePicture(image, "density-bars");
    const QColor signal = ToQColor(kSignal);
    const QColor background = ToQColor(kBackground);
    for (int k : {0, 5, 10}) {
        SCOPED_TRACE(k);
        const double percent = k == 5 ? 50 : 25;
        // The top is probed at the middle of the class, away from its side lines; for k = 5 that
        // is about 2.149 at 50 %.
        const QPoint top = PixelOf(*painter, 0.5 * (GraphDensityEdge(k) + GraphDensityEdge(k + 1)), percent);
        EXPECT_GT(CountInColumn(image, top.x(), top.y() - 1, top.y() + 1, signal), 0);
        // Starts three pixels above the top to stay clear of the line itself, which may lie a
        // pixel off.
        EXPECT_EQ(CountInColumn(image, top.x(), top.y() - 15, top.y() - 3, signal), 0);
        // Ten pixels under the top the background must show: the bar is an outline, not a filled
        // area.
        EXPECT_TRUE(IsColorAt(image, top.x(), top.y() + 10, background, 30));
        // The side lines are probed at half the bar's height, for k = 5 at 25 %, where the top
        // line cannot be mistaken for them.
        const QPoint left = PixelOf(*painter, GraphDensityEdge(k), percent / 2);
        const QPoint right = PixelOf(*painter, GraphDensityEdge(k + 1), percent / 2);
        EXPECT_GT(CountInRow(image, left.y(), left.x() - 1, left.x() + 1, signal), 0);
        EXPECT_GT(CountInRow(image, right.y(), right.x() - 1, right.x() + 1, signal), 0);
    }
    // Between the bars nothing.
    const QPoint gap = PixelOf(*painter, 1.6, 10);
    // 1.6 lies between the end of class 0 at about 1.149 and the start of class 5 at 2, and 10 %
    // is lower than every bar's top.
    EXPECT_FALSE(IsColorAt(image, gap.x(), gap.y(), signal, 30));
}

TEST_F(GraphDensityTest, WithoutProviderItShowsNoDataAndSucceeds) {
    CGraphDensity* painter = Make(false);
    EXPECT_EQ(DrawWithOverlays(*painter), 1);
    const QImage image = DisplayImage(*painter);
    // The text is looked for in the middle third of the picture only, in the axis colour.
    const QRect middle(0, image.height() / 3, image.width(), image.height() / 3);
    EXPECT_TRUE(AnyColorIn(image, middle, ToQColor(kAxis), 60));
    EXPECT_FALSE(AnyColorIn(image, image.rect(), ToQColor(kSignal), 30));
}

// A logarithm has no value at 0, so the draw raises a lower bound of 0 on a logarithmic axis and
// writes it into the scale. Here x kind 4 gives 1e-6 and y kind 2 gives 0.1, while kind 1 leaves 0
// as it is.
TEST_F(GraphDensityTest, LogarithmicAxesStartAboveZero) {
    struct Case {
        int xKind;
        int yKind;
        double xFrom;
        double yFrom;
    } cases[] = {{4, 2, 1e-6, 0.1}, {4, 1, 1e-6, 0.0}, {1, 2, 0.0, 0.1}};
    CGraphDensity* painter = Make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xKind * 10 + c.yKind);
        m_View.SpecAxeTypeX = c.xKind;
        m_View.SpecAxeTypeY = c.yKind;
        // Set again in each round, because the draw before may have raised the lower bounds and
        // the next case would then not start from 0.
        m_X.SetRange(0, 5);
        m_Y.SetRange(0, 100);
        EXPECT_EQ(DrawWithOverlays(*painter), 1);
        EXPECT_DOUBLE_EQ(m_X.from, c.xFrom);
        EXPECT_DOUBLE_EQ(m_Y.from, c.yFrom);
        EXPECT_EQ(painter->GetXKind(), c.xKind);
    }
    // The waterfall's logarithmic x axis starts at 1 at the lowest.
    auto* waterfall = MakePainter<CGraphDensityWaterfall>();
    CScale depth;
    depth.SetRange(0, 1);
    m_View.SpecAxeTypeX = 4;
    m_View.SpecAxeTypeY = 2;
    m_X.SetRange(0, 5);
    m_Y.SetRange(0, 100);
    waterfall->SetProviders({&m_Line.provider});
    waterfall->SetScales(&m_X, &m_Y, &depth);
    waterfall->SetGraphView(&m_View);
    waterfall->SetCursor(&m_Cursor);
    DrawWithOverlays(*waterfall);
    // From the same range of 0 to 5 the density painter above goes down to 1e-6; the y floor of
    // 0.1 is the same for both.
    EXPECT_DOUBLE_EQ(m_X.from, 1.0);
    EXPECT_DOUBLE_EQ(m_Y.from, 0.1);
}

TEST_F(GraphDensityTest, TheMouseMovesTheCursorDragsAndPans) {
    CGraphDensity* painter = Make();
    ASSERT_EQ(DrawWithOverlays(*painter), 1);
    // Cleared after the draw, so that the levels read below come from the mouse alone.
    GetOwner()->ClearRecords();
    // A press on the plot moves the shown cursor there.
    m_Cursor.SetMode(1);
    // Starts away from the pressed value, so that reaching 2.2 proves a move.
    m_Cursor.SetPosition(1.0, false);
    const QPoint at = PixelOf(*painter, 2.2, 40);
    Press(painter, at);
    // The press lands on a whole pixel, so the value read back can differ a little from 2.2.
    EXPECT_NEAR(m_Cursor.GetPosition(), 2.2, 0.05);
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, at);
    EXPECT_GE(GetOwner()->cursorReleases.load(), 1);

    // With Ctrl a drag rectangle starts instead.
    GetOwner()->ClearRecords();
    const double before = m_Cursor.GetPosition();
    Press(painter, PixelOf(*painter, 3.5, 40), Qt::ControlModifier);
    Move(painter, PixelOf(*painter, 4.0, 20), Qt::LeftButton, Qt::ControlModifier);
    // Compared exactly: with Ctrl held neither the press nor the move may touch the cursor.
    EXPECT_DOUBLE_EQ(m_Cursor.GetPosition(), before);
    EXPECT_TRUE(IsDragRectangleSet(&painter->GetDragRect()));
    EXPECT_EQ(GetOwner()->LastLevel(), 5);
    Release(painter, PixelOf(*painter, 4.0, 20), 500, Qt::ControlModifier);

    // Hovering over nothing asks for nothing.
    m_X.SetRange(0.5, 5);
    // The ranges are set back and drawn before the next probe, so that it does not depend on what
    // the release of the drag rectangle did to them.
    m_Y.SetRange(0, 100);
    DrawWithOverlays(*painter);
    GetOwner()->ClearRecords();
    Move(painter, PixelOf(*painter, 1.7, 80), Qt::NoButton);
    EXPECT_TRUE(GetOwner()->Levels().empty());

    // The middle button pans the ranges.
    const double from = m_X.from;
    Press(painter, PixelOf(*painter, 2.0, 50), {}, Qt::MiddleButton);
    Move(painter, PixelOf(*painter, 2.5, 50), Qt::MiddleButton);
    // Panning asks for level 4, where the cursor and the drag rectangle asked for level 5.
    EXPECT_EQ(GetOwner()->LastLevel(), 4);
    EXPECT_NE(m_X.from, from);
    Release(painter, PixelOf(*painter, 2.5, 50), 100, {}, Qt::MiddleButton);
}

// Three states are told apart: a title never set gives the default text, an empty title set on
// purpose gives an empty prefix and not the default, and any other title is given back unchanged.
TEST_F(GraphDensityTest, TheTrendTitleStandsBeforeTheSeriesText) {
    auto* trend = MakePainter<CGraphNDensityStatic>(
        [](PainterTestOwner* owner) { return new CGraphNDensityStatic(owner, 2); });
    QString prefix;
    trend->GetTitlePrefix(&prefix);
    EXPECT_EQ(prefix, g_strCommon.TOT + QStringLiteral(" ") + g_strCommon.Median);
    trend->SetTitle(QString());
    trend->GetTitlePrefix(&prefix);
    EXPECT_TRUE(prefix.isEmpty());
    trend->SetTitle(QStringLiteral("Band:1 - 2"));
    trend->GetTitlePrefix(&prefix);
    EXPECT_EQ(prefix, QStringLiteral("Band:1 - 2"));
}

} // namespace
