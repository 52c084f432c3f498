// The layout of graph areas, measured with a fixed font on an offscreen image.
#include "model/gui/AreaGraph.h"

#include "core/ProgramFolders.h"
#include "platform/PrivateProfile.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <ostream>

// Rectangles by their edges, right and bottom exclusive, in failure messages.
inline void PrintTo(const QRect& r, std::ostream* os) {
    *os << "(" << r.x() << ", " << r.y() << ", " << r.x() + r.width() << ", " << r.y() + r.height() << ")";
}

namespace {

// Layout takes the width of one axis column from this text, so the expected edges are multiples of
// its advance, such as 3 * w for three axes.
const QString kSample = QStringLiteral("-0.000");
// This text is never passed to Layout. The limit worked out from it holds only while the layout
// measures a time text of the same width.
const QString kTimeSample = QStringLiteral("10.03.1876 12:00:00.000");

// Edges(3, 3, 797, 397) is 794 wide and 394 high. QRect::right() and bottom() give the last pixel
// inside, one less than the exclusive edge, so the tests add x() and width() instead.
QRect Edges(int left, int top, int right, int bottom) {
    return QRect(left, top, right - left, bottom - top);
}

// Each test gets a new fixture, so m_Graph starts empty. The image is declared before the painter
// that draws on it and therefore outlives it.
class AreaGraph : public ::testing::Test {
protected:
    void SetUp() override {
        // A size in pixels keeps the text metrics independent of the resolution of the image.
        m_Font.setPixelSize(12);
        m_Painter = std::make_unique<QPainter>(&m_Image);
        m_Painter->setFont(m_Font);
    }
    void TearDown() override { m_Painter->end(); }
    // Uses the font and device of m_Painter, so the advances and heights equal those that the
    // layout measures through the painter.
    QFontMetrics Metrics() const { return QFontMetrics(m_Font, &m_Image); }
    // Every rectangle of the layout, to see that a refused call leaves them.
    static std::vector<QRect> All(const CAreaGraph& g) {
        // The columns go in last, so a change in their number alters the size of the vector and
        // shows in a comparison too. The two-line flag is not a rectangle and has to be checked
        // beside it.
        std::vector<QRect> all{g.GetRect(),      g.GetAxisYRect(),     g.GetAxisXRect(),
                               g.GetGraphRect(), g.GetGraphUnitRect(), g.GetCornerRect()};
        all.insert(all.end(), g.GetAxisColumns().begin(), g.GetAxisColumns().end());
        return all;
    }

    QImage m_Image{1000, 800, QImage::Format_ARGB32};
    QFont m_Font{QStringLiteral("Liberation Sans")};
    std::unique_ptr<QPainter> m_Painter;
    CAreaGraph m_Graph;
};

TEST_F(AreaGraph, ASmallRectangleCollapsesToAnInsetPlot) {
    // Either dimension alone is enough: the first rectangle is high enough but only 150 wide, the
    // second wide enough but only 90 high.
    for (const QRect& rect : {QRect(10, 20, 150, 300), QRect(10, 20, 400, 90)}) {
        ASSERT_EQ(m_Graph.Layout(rect, *m_Painter, kSample, false, 2, QString()), 1);
        const int r = rect.x() + rect.width();
        const int b = rect.y() + rect.height();
        // The inset is three pixels on each side. For the first rectangle r is 160 and b is 320,
        // so the plot runs from (13, 23) to (157, 317).
        EXPECT_EQ(m_Graph.GetGraphRect(), Edges(13, 23, r - 3, b - 3));
        EXPECT_EQ(m_Graph.GetGraphUnitRect(), m_Graph.GetGraphRect());
        // The axes keep thin strips, two pixels at the bottom and four at the left, though no
        // column is laid out in them.
        EXPECT_EQ(m_Graph.GetAxisXRect(), Edges(10, b - 2, r, b));
        EXPECT_EQ(m_Graph.GetAxisYRect(), Edges(10, 20, 14, b));
        EXPECT_EQ(m_Graph.GetCornerRect(), Edges(10, b, 10, b));
        EXPECT_TRUE(m_Graph.GetAxisColumns().empty());
        // Without columns no index can match, and the whole axis block comes back instead.
        EXPECT_EQ(m_Graph.GetAxisRect(0, false), m_Graph.GetAxisYRect());
    }
}

TEST_F(AreaGraph, ThreeAxesShareTheBlockFromTheRight) {
    const QFontMetrics fm = Metrics();
    const int h = fm.height();
    const int w = fm.horizontalAdvance(kSample);
    const QRect rect(5, 10, 800, 400);
    ASSERT_EQ(m_Graph.Layout(rect, *m_Painter, kSample, false, 3, QString()), 1);
    // Three axes take 2.5 text heights above the plot. The casts cut off fractions as the layout
    // does: with h = 15, top is 10 + 37 = 47, right is 805 - 22 = 783 and bandTop is 410 - 30 =
    // 380.
    const int top = 10 + int(2.5 * h);
    const int right = 805 - int(1.5 * h);
    const int bandTop = 410 - 2 * h;
    EXPECT_EQ(m_Graph.GetAxisYRect(), Edges(5, top, 5 + 3 * w, bandTop));
    EXPECT_EQ(m_Graph.GetAxisXRect(), Edges(5 + 3 * w, bandTop, right, 410));
    EXPECT_EQ(m_Graph.GetGraphRect(), Edges(5 + 3 * w, top, right, bandTop));
    EXPECT_EQ(m_Graph.GetGraphUnitRect(), m_Graph.GetGraphRect());
    EXPECT_EQ(m_Graph.GetCornerRect(), Edges(5, bandTop, 5 + 3 * w, 410));
    EXPECT_FALSE(m_Graph.IsTwoLineTime());

    const std::vector<QRect>& columns = m_Graph.GetAxisColumns();
    ASSERT_EQ(columns.size(), 3u);
    const QRect block = m_Graph.GetAxisYRect();
    EXPECT_EQ(columns[0].x() + columns[0].width(), block.x() + block.width()); // rightmost
    // Each column must end where its right neighbour begins. With the checks of the first and last
    // column this proves that they fill the block without gap or overlap.
    for (size_t i = 1; i < columns.size(); ++i)
        EXPECT_EQ(columns[i].x() + columns[i].width(), columns[i - 1].x()) << i;
    EXPECT_EQ(columns[2].x(), block.x());
    for (const QRect& c : columns) {
        EXPECT_EQ(c.y(), block.y());
        EXPECT_EQ(c.height(), block.height());
    }

    // The flag turns the count round, so that index i means column 2 - i here: 0 gives the
    // leftmost column, 2 the rightmost, and 1 stays in the middle.
    EXPECT_EQ(m_Graph.GetAxisRect(0, false), columns[0]);
    EXPECT_EQ(m_Graph.GetAxisRect(0, true), columns[2]);
    EXPECT_EQ(m_Graph.GetAxisRect(2, true), columns[0]);
    EXPECT_EQ(m_Graph.GetAxisRect(1, true), columns[1]);
    // An index past either end is no error; it yields the whole block, with or without the flag.
    EXPECT_EQ(m_Graph.GetAxisRect(3, false), block);
    EXPECT_EQ(m_Graph.GetAxisRect(-1, true), block);

    // One axis leaves less room above the plot; an axis count of 0 counts as one.
    ASSERT_EQ(m_Graph.Layout(rect, *m_Painter, kSample, false, 0, QString()), 1);
    // With h = 15 the plot now starts at 10 + 22 = 32 instead of 47.
    EXPECT_EQ(m_Graph.GetGraphRect().y(), 10 + int(1.5 * h));
    EXPECT_EQ(m_Graph.GetAxisColumns().size(), 1u);
}

TEST_F(AreaGraph, TwoLineTimeAxisNeedsMoreThanTwoPointTwoTimeTexts) {
    const QFontMetrics fm = Metrics();
    const int h = fm.height();
    const int w = fm.horizontalAdvance(kSample);
    // The room must be more than this, not equal to it. If the time text is 141 wide, needed is
    // 310.2: a room of 310 keeps one line, and 311 gives two. Rounding down and then adding one
    // pixel therefore lands on both sides of the limit.
    const double needed = 2.2 * fm.horizontalAdvance(kTimeSample);
    // space = rectangle width - 1.5 h - block width
    const int widthAtLimit = int(std::floor(needed)) + int(1.5 * h) + w;
    // A narrower rectangle would collapse as too small and never reach the choice between one and
    // two lines.
    ASSERT_GE(widthAtLimit, 200);
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, widthAtLimit, 400), *m_Painter, kSample, true, 1, QString()), 1);
    EXPECT_FALSE(m_Graph.IsTwoLineTime());
    EXPECT_EQ(m_Graph.GetAxisXRect().height(), 2 * h);
    // One more pixel of width is the only change, and the band under the plot grows from two text
    // heights to three.
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, widthAtLimit + 1, 400), *m_Painter, kSample, true, 1, QString()), 1);
    EXPECT_TRUE(m_Graph.IsTwoLineTime());
    EXPECT_EQ(m_Graph.GetAxisXRect().height(), 3 * h);
    // Without a time axis the flag is cleared.
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, widthAtLimit + 1, 400), *m_Painter, kSample, false, 1, QString()),
              1);
    EXPECT_FALSE(m_Graph.IsTwoLineTime());
}

// A strip of a stacked view lower than a graph may be keeps its axes: the roomiest margins that
// leave it a plot higher than two text lines, then narrow ones, and only below those it
// collapses as a small graph does.
TEST_F(AreaGraph, AStackedStripKeepsItsAxesWhileItsPlotIsHigherThanTwoLines) {
    const int h = Metrics().height();
    const int top = int(1.5 * h);
    // The narrow margins are cut to whole pixels one by one, so their sum may differ from int(2.5
    // * h): with h = 14 they are 10 and 24, together 34 and not 35.
    const int narrowTop = int(0.75 * h);
    const int narrowBand = int(1.75 * h);
    // Each height sits on the border of a choice. With h = 15 the margins take 67, 52 or 37 pixels
    // and the heights are 127, 126, 111, 96, 68 and 67. At 126 the two-line margins leave 59, one
    // short of four lines, so the one-line margins win with 74. At 96 none leaves 60; the two-line
    // ones leave 29, too little, and the one-line ones 44. At 67 even the narrow ones leave just
    // 30, which is not higher than two lines.
    const struct {
        const char* name;
        int height;
        int plotTop; // -1: collapsed
        int band;
        bool twoLine;
    } cases[] = {
        // The roomiest margins that leave a plot of four lines, where the value notes find two
        // places...
        {"four lines in the two-line margins", top + 3 * h + 4 * h, top, 3 * h, true},
        {"four lines in the one-line margins", top + 3 * h + 4 * h - 1, top, 2 * h, false},
        {"four lines in the narrow margins", top + 2 * h + 4 * h - 1, narrowTop, narrowBand, false},
        // ...else the roomiest that leave it higher than two lines.
        {"fewer than four lines anywhere", narrowTop + narrowBand + 4 * h - 1, top, 2 * h, false},
        {"narrow margins at their least", narrowTop + narrowBand + 2 * h + 1, narrowTop, narrowBand, false},
        {"too low for any", narrowTop + narrowBand + 2 * h, -1, 0, false},
    };
    // The lowest strip that keeps its axes must be below the least height of a graph, or the
    // comparison at the end of this test would prove nothing.
    ASSERT_LT(cases[4].height, g_UserGlobalSettings.GetMinGraphHeight());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QRect rect(0, 0, 800, c.height);
        // The last argument marks a strip of a stacked view; the call after the loop leaves it out
        // and gets the ordinary rule.
        ASSERT_EQ(m_Graph.Layout(rect, *m_Painter, kSample, true, 1, QString(), true), 1);
        const QRect plot = m_Graph.GetGraphRect();
        if (c.plotTop < 0) {
            EXPECT_EQ(plot, rect.adjusted(3, 3, -3, -3));
            EXPECT_TRUE(m_Graph.GetAxisColumns().empty());
            continue;
        }
        EXPECT_EQ(plot.y(), c.plotTop);
        EXPECT_EQ(m_Graph.GetAxisXRect().height(), c.band);
        EXPECT_EQ(plot.height(), c.height - c.plotTop - c.band);
        EXPECT_GT(plot.height(), 2 * h);
        EXPECT_EQ(m_Graph.IsTwoLineTime(), c.twoLine);
        EXPECT_EQ(m_Graph.GetAxisColumns().size(), 1u);
    }
    // A graph of its own as low as the narrow strip collapses.
    const QRect low(0, 0, 800, cases[4].height);
    ASSERT_EQ(m_Graph.Layout(low, *m_Painter, kSample, true, 1, QString()), 1);
    EXPECT_EQ(m_Graph.GetGraphRect(), low.adjusted(3, 3, -3, -3));
}

TEST_F(AreaGraph, AUnitTextNarrowsThePlotUnlessThePlotWouldBeNarrowerThanIt) {
    const QFontMetrics fm = Metrics();
    const int h = fm.height();
    const QString unit = QStringLiteral("mm/s");
    // The margin holds the unit text and three text heights of space. With h = 15 and a text 30
    // wide it is 75, so the plot ends at 778 - 75 = 703 while the unit rectangle still reaches
    // 778.
    const int margin = fm.horizontalAdvance(unit) + 3 * h;
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, 800, 400), *m_Painter, kSample, false, 1, unit), 1);
    const int right = 800 - int(1.5 * h);
    EXPECT_EQ(m_Graph.GetGraphUnitRect().x() + m_Graph.GetGraphUnitRect().width(), right);
    EXPECT_EQ(m_Graph.GetGraphRect().x() + m_Graph.GetGraphRect().width(), right - margin);
    EXPECT_EQ(m_Graph.GetAxisXRect().x() + m_Graph.GetAxisXRect().width(), right - margin);
    // A copy, because the layouts that follow overwrite the rectangle before it is compared again.
    const QRect withUnit = m_Graph.GetGraphUnitRect();

    // A long unit text on a narrow graph: the plot keeps its full width.
    const QString longUnit = QStringLiteral("mm/s RMS peak hold");
    const int longMargin = fm.horizontalAdvance(longUnit) + 3 * h;
    const int plotWidth = 200 - int(1.5 * h) - fm.horizontalAdvance(kSample);
    // Makes sure that the exception applies: what the margin would leave of the plot is narrower
    // than the margin itself. The width of 200 is still enough not to collapse as a small graph.
    ASSERT_LT(plotWidth - longMargin, longMargin);
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, 200, 400), *m_Painter, kSample, false, 1, longUnit), 1);
    EXPECT_EQ(m_Graph.GetGraphRect(), m_Graph.GetGraphUnitRect());
    EXPECT_EQ(m_Graph.GetGraphRect().width(), plotWidth);

    // The plain layout keeps the previous plot with the unit margin.
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, 800, 400), *m_Painter, kSample, false, 1, unit), 1);
    // The plain layout accepts a rectangle far below the least graph size. Its flag asks for the
    // inset of three pixels, and the axis rectangles shrink to lines without thickness on the left
    // and bottom edges.
    ASSERT_EQ(m_Graph.LayoutPlain(QRect(20, 30, 100, 50), true), 1);
    EXPECT_EQ(m_Graph.GetGraphRect(), Edges(23, 33, 117, 77));
    EXPECT_EQ(m_Graph.GetGraphUnitRect(), withUnit);
    EXPECT_EQ(m_Graph.GetAxisYRect(), Edges(20, 30, 20, 80));
    EXPECT_EQ(m_Graph.GetAxisXRect(), Edges(20, 80, 120, 80));
    EXPECT_EQ(m_Graph.GetCornerRect(), Edges(20, 80, 120, 80));
    EXPECT_TRUE(m_Graph.GetAxisColumns().empty());
    EXPECT_EQ(m_Graph.GetRect(), QRect(20, 30, 100, 50));
    // Without the flag the plot takes the whole rectangle.
    ASSERT_EQ(m_Graph.LayoutPlain(QRect(20, 30, 100, 50), false), 1);
    EXPECT_EQ(m_Graph.GetGraphRect(), QRect(20, 30, 100, 50));
}

TEST_F(AreaGraph, APlotNarrowerThanTheAxisBlockCollapses) {
    const QString wide = QStringLiteral("-00000000.000");
    const int w = Metrics().horizontalAdvance(wide);
    // Eight columns must be wider than all that is left beside them. The right margin is not
    // counted here and would only make the plot narrower still.
    ASSERT_GT(8 * w, 800 - 8 * w);
    ASSERT_EQ(m_Graph.Layout(QRect(0, 0, 800, 400), *m_Painter, wide, false, 8, QString()), 1);
    EXPECT_EQ(m_Graph.GetGraphRect(), Edges(3, 3, 797, 397));
    EXPECT_EQ(m_Graph.GetGraphUnitRect(), m_Graph.GetGraphRect());
    // Unlike the collapse of a small rectangle, this one leaves no strips: both axis rectangles
    // are empty lines on the edges.
    EXPECT_EQ(m_Graph.GetAxisYRect(), Edges(0, 0, 0, 400));
    EXPECT_EQ(m_Graph.GetAxisXRect(), Edges(0, 400, 800, 400));
    EXPECT_TRUE(m_Graph.GetAxisColumns().empty());
}

TEST_F(AreaGraph, DashboardColumnsFollowTheDigitsAndTheFlags) {
    const QFontMetrics fm = Metrics();
    // The margins above and to the right of this layout are multiples of ascent minus descent, not
    // of the full text height.
    const int rise = fm.ascent() - fm.descent();
    const int th = fm.height();
    // Two digits are asked for, yet the column is as wide as three; five digits further down get
    // their own width.
    const int w = fm.horizontalAdvance(QStringLiteral("000"));
    const QRect rect(0, 0, 600, 300);
    ASSERT_EQ(m_Graph.LayoutColumns(m_Painter.get(), &m_Font, rect, 2, false, false, 3), 1);
    EXPECT_EQ(m_Graph.GetAxisYRect(), Edges(0, int(1.5 * rise), 3 * w, 300 - (th + th / 2)));
    EXPECT_EQ(m_Graph.GetGraphRect(),
              Edges(3 * w, int(1.5 * rise), 600 - int(1.5 * rise), 300 - (th + th / 2)));
    EXPECT_EQ(m_Graph.GetGraphUnitRect(), m_Graph.GetGraphRect());
    EXPECT_EQ(m_Graph.GetAxisColumns().size(), 3u);
    EXPECT_FALSE(m_Graph.IsTwoLineTime());

    ASSERT_EQ(m_Graph.LayoutColumns(m_Painter.get(), &m_Font, rect, 5, true, true, 1), 1);
    const int fiveDigits = fm.horizontalAdvance(QStringLiteral("00000"));
    // The halves are integer divisions and the last term is cut as well: with th = 15 the band is
    // 30 + 7 + 5 = 42, and the plot ends at 258.
    const int band = 2 * th + th / 2 + int(0.8 * (th / 2));
    // With both flags set the space above the plot grows from 1.5 to 3.5 times the rise.
    EXPECT_EQ(m_Graph.GetAxisYRect(), Edges(0, int(3.5 * rise), fiveDigits, 300 - band));
    EXPECT_TRUE(m_Graph.IsTwoLineTime());

    // Refused calls leave the layout as it was.
    const std::vector<QRect> before = All(m_Graph);
    // Each refused call spoils one argument and keeps the others valid, so each check is tested by
    // itself. A count of 0 is refused here, while Layout takes it as one axis.
    EXPECT_EQ(m_Graph.LayoutColumns(m_Painter.get(), &m_Font, rect, 3, false, false, 17), 0);
    EXPECT_EQ(m_Graph.LayoutColumns(m_Painter.get(), &m_Font, rect, 3, false, false, 0), 0);
    EXPECT_EQ(m_Graph.LayoutColumns(nullptr, &m_Font, rect, 3, false, false, 2), 0);
    EXPECT_EQ(m_Graph.LayoutColumns(m_Painter.get(), nullptr, rect, 3, false, false, 2), 0);
    EXPECT_EQ(m_Graph.LayoutColumns(m_Painter.get(), &m_Font, QRect(0, 0, 0, 300), 3, false, false, 2), 0);
    EXPECT_EQ(m_Graph.Layout(QRect(10, 10, 100, 0), *m_Painter, kSample, false, 1, QString()), 0);
    EXPECT_EQ(m_Graph.LayoutPlain(QRect(), true), 0);
    EXPECT_EQ(All(m_Graph), before);
    // All does not hold this flag. The last accepted layout set it, so a refused call that cleared
    // it would show.
    EXPECT_TRUE(m_Graph.IsTwoLineTime());
}

TEST(AreaGraphNew, StartsEmpty) {
    const CAreaGraph graph;
    EXPECT_TRUE(graph.GetRect().isNull());
    EXPECT_TRUE(graph.GetGraphRect().isNull());
    EXPECT_TRUE(graph.GetAxisColumns().empty());
    EXPECT_FALSE(graph.IsTwoLineTime());
}

// The least graph size is read once a run: a process of its own starts from the stored values.
TEST_F(AreaGraph, NegativeStoredLeastSizesReadAsTheDefaults) {
    // In this style the child process starts the test program anew and runs this test from its
    // beginning, so it inherits no sizes already read by the parent and writes the keys itself.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ASSERT_TRUE(QDir().mkpath(GetDataFolder()));
    for (const char* key : {"MinGraphWidth", "MinGraphHeight"})
        ASSERT_TRUE(platform::WritePrivateProfileString(
            QStringLiteral("All_Graph_v2"), QString::fromLatin1(key), QStringLiteral("-5"), GetCfgIniPath()));
    // Failed expectations in the child would not reach the parent, so the results are gathered in
    // flags and handed over as the exit code. Widths of 199 and 200 and heights of 99 and 100
    // enclose the defaults; with -5 taken literally neither small rectangle would collapse.
    EXPECT_EXIT(
        {
            const bool narrow =
                m_Graph.Layout(QRect(0, 0, 199, 400), *m_Painter, kSample, false, 1, QString()) == 1 &&
                m_Graph.GetAxisColumns().empty();
            const bool wide =
                m_Graph.Layout(QRect(0, 0, 200, 100), *m_Painter, kSample, false, 1, QString()) == 1 &&
                m_Graph.GetAxisColumns().size() == 1;
            const bool low =
                m_Graph.Layout(QRect(0, 0, 400, 99), *m_Painter, kSample, false, 1, QString()) == 1 &&
                m_Graph.GetAxisColumns().empty();
            std::_Exit(narrow && wide && low && g_UserGlobalSettings.GetMinGraphWidth() == 200 ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
