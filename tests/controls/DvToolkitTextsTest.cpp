// The viewer toolkit's texts drawn on the pinned font; expected places come from the font's
// own measures.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "DvToolkitTestSupport.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

#include <cstdlib>

using namespace primitivetest;
using namespace dvtoolkittest;

namespace {

// COLORREF keeps red in its lowest byte, so 0xFF0000 is blue and 0x00FFFF is yellow. The two Rgb
// constants below are the same colours in QRgb order, the form in which pixels are read back.
constexpr COLORREF kDvToolkitTextsBlack = 0x000000;
constexpr COLORREF kDvToolkitTextsBlue = 0xFF0000;
constexpr COLORREF kDvToolkitTextsYellow = 0x00FFFF;
const QRgb kDvToolkitTextsBlueRgb = qRgb(0, 0, 255);
const QRgb kDvToolkitTextsYellowRgb = qRgb(255, 255, 0);

// Built on first use and then shared, so the measures and the drawings compared with each other
// use one and the same font object. The requested height is negative, and the signs in the markup
// arithmetic further down depend on that.
const CFont& DvToolkitTextsPinned() {
    static const CFont font = MakePinnedFont(-14);
    return font;
}

// A picture of one drawing on a white canvas.
QImage DvToolkitTextsDrawn(const std::function<void(Dc&)>& draw, int width = 160, int height = 60) {
    return DrawnImage(draw, width, height);
}

// The single-line width DrawText measures.
int LineWidth(const CFont& font, const QString& text) {
    // Measuring needs a live context, so the call runs inside a throwaway drawing and hands its
    // result out through the captured variable. The picture itself is dropped.
    int width = 0;
    DvToolkitTextsDrawn([&](Dc& dc) { width = MeasureTextWidth(&dc, &font, text, 0); });
    return width;
}

struct MainMetrics {
    int ascent, descent, height;
};
// The metrics are taken against an image, not the screen, so they follow the resolution of the
// canvases the texts are drawn on. The height is ascent plus descent, without the leading between
// lines.
MainMetrics MetricsOf(const CFont& font) {
    QImage image(4, 4, QImage::Format_RGB32);
    const QFontMetrics fm(font.GetQFont(), &image);
    return {fm.ascent(), fm.descent(), fm.ascent() + fm.descent()};
}

TEST(DvToolkitTextsTest, OutRectanglesDrawNothingAndHoldTheInk) {
    const QString text = QStringLiteral("Wgh40");
    // Pairs of horizontal and vertical placement, with the correction flag both on and off. The
    // pairs 1/1, 2/2 and 3/3 cover each value in both directions, and the mixed pairs would show
    // the two being swapped.
    const struct {
        int horizontal, vertical;
        bool correction;
    } aligned[] = {{1, 1, false}, {2, 2, false}, {3, 3, true}, {1, 3, true}, {2, 1, true}, {3, 2, false}};
    for (const auto& c : aligned) {
        SCOPED_TRACE(testing::Message() << c.horizontal << "/" << c.vertical << "/" << c.correction);
        RECT out{};
        // With an out rectangle the call must measure without drawing, so the canvas has to stay
        // white. The same arguments with a null pointer then draw, and the ink is held against the
        // measured rectangle.
        const QImage measured = DvToolkitTextsDrawn([&](Dc& dc) {
            DrawTextAligned(&dc, text, {80, 30}, kDvToolkitTextsBlack, &DvToolkitTextsPinned(), c.horizontal, c.vertical, c.correction,
                            &out);
        });
        EXPECT_EQ(AsCanvas(measured).Painted(), 0);
        const QImage drawn = DvToolkitTextsDrawn([&](Dc& dc) {
            DrawTextAligned(&dc, text, {80, 30}, kDvToolkitTextsBlack, &DvToolkitTextsPinned(), c.horizontal, c.vertical, c.correction,
                            nullptr);
        });
        const QRect ink = AsCanvas(drawn).InkBox();
        // Stops here when nothing was drawn, because the edge comparisons below mean nothing for
        // an empty ink box.
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(out.ToQRect().contains(ink));
        // The measured box spans the advance width, while the ink starts and ends at the glyphs'
        // own outlines. Two pixels allow for the blank margin at either side.
        EXPECT_LE(std::abs(ink.left() - out.left), 2);
        // QRect::right() is the last pixel inside, whereas RECT::right is one past it, hence the
        // added 1.
        EXPECT_LE(std::abs(ink.right() + 1 - out.right), 2);
        EXPECT_EQ(out.Width(), LineWidth(DvToolkitTextsPinned(), text));
    }
    for (const int vertical : {1, 2, 3}) {
        SCOPED_TRACE(vertical);
        RECT out{};
        const RECT rect{10, 5, 150, 55};
        const QImage measured = DvToolkitTextsDrawn(
            [&](Dc& dc) { DrawTextInRect(&dc, text, rect, kDvToolkitTextsBlack, &DvToolkitTextsPinned(), 3, 2, vertical, false, &out); });
        EXPECT_EQ(AsCanvas(measured).Painted(), 0);
        const QImage drawn = DvToolkitTextsDrawn([&](Dc& dc) {
            DrawTextInRect(&dc, text, rect, kDvToolkitTextsBlack, &DvToolkitTextsPinned(), 3, 2, vertical, false, nullptr);
        });
        const QRect ink = AsCanvas(drawn).InkBox();
        EXPECT_TRUE(out.ToQRect().contains(ink));
        // The answer is the box of the one line and not the rectangle passed in: that is 50 pixels
        // high, so returning it unchanged would fail here.
        EXPECT_EQ(out.Height(), MetricsOf(DvToolkitTextsPinned()).height);
    }
}

TEST(DvToolkitTextsTest, FittedTextTakesTheFirstCandidateThatFits) {
    const QString word = QStringLiteral("abcdefghij");
    // Ordered from longest to shortest, which the search below relies on. The shortening drops two
    // letters at a time down to "abcd...", then one at a time, so "abcdefg..." and "abcde..." are
    // not expected at any width.
    const QStringList candidates = {word,
                                    QStringLiteral("abcdefgh..."),
                                    QStringLiteral("abcdef..."),
                                    QStringLiteral("abcd..."),
                                    QStringLiteral("abc..."),
                                    QStringLiteral("ab..."),
                                    QStringLiteral("a..."),
                                    QStringLiteral("...")};
    const int lineHeight = MetricsOf(DvToolkitTextsPinned()).height;
    for (const int width : {200, 80, 60, 45, 35, 28, 22, 18}) {
        SCOPED_TRACE(width);
        // High enough for one line plus 4 pixels, so wrapping onto a second line cannot be the way
        // the word is made to fit.
        const RECT rect{5, 10, 5 + width, 10 + lineHeight + 4};
        // The expected index is the first candidate strictly narrower than the rectangle. A text
        // exactly as wide as the rectangle counts as too wide, and the loop stops as soon as one
        // is found.
        int expected = -1;
        for (int i = 0; i < candidates.size() && expected < 0; ++i)
            if (LineWidth(DvToolkitTextsPinned(), candidates[i]) < width)
                expected = i;
        // Fails for a width in which not even the three dots fit. Without it the loop below would
        // expect no candidate to match.
        ASSERT_GE(expected, 0);
        bool answer = false;
        // The canvas is 220 wide because the widest rectangle runs from 5 to 205, beyond the
        // default 160.
        const QImage fitted =
            DvToolkitTextsDrawn([&](Dc& dc) { answer = DrawTextFitted(&dc, word, rect, kDvToolkitTextsBlack, &DvToolkitTextsPinned()); }, 220);
        EXPECT_TRUE(answer);
        for (int i = 0; i < candidates.size(); ++i) {
            // The candidate alone, centred as the fitted text is.
            const QImage alone = DvToolkitTextsDrawn(
                [&](Dc& dc) {
                    dc.SelectFont(DvToolkitTextsPinned().GetQFont());
                    dc.SetBkMode(TRANSPARENT);
                    // Centres one line cell in the rectangle. If the line were 16 high, the
                    // rectangle would run from 10 to 30 and top would be 20 - 8 = 12, leaving 2
                    // pixels above and below.
                    const int top = (rect.top + rect.bottom) / 2 - lineHeight / 2;
                    RECT at{rect.left, top, rect.right, top + lineHeight};
                    dc.DrawText(candidates[i], at, DT_CENTER);
                },
                220);
            // Compared with all the candidates, not just the expected one: the picture must equal
            // that one and differ from the others. This also catches two candidates that would
            // look the same and prove nothing.
            EXPECT_EQ(fitted == alone, i == expected) << candidates[i].toStdString();
        }
    }
    // Dots only that do not fit: false, nothing drawn.
    bool answer = true;
    const QImage dots = DvToolkitTextsDrawn([&](Dc& dc) {
        // The rectangle is 4 pixels wide, from 5 to 9. The answer starts out true, so the false
        // checked below has to come from this call.
        answer = DrawTextFitted(&dc, QStringLiteral("............"), {5, 10, 9, 10 + lineHeight}, kDvToolkitTextsBlack,
                                &DvToolkitTextsPinned());
    });
    EXPECT_FALSE(answer);
    EXPECT_EQ(AsCanvas(dots).Painted(), 0);
    // A tall rectangle takes several lines when they fit.
    const QImage lines = DvToolkitTextsDrawn([&](Dc& dc) {
        // 55 pixels wide and three lines high with 4 to spare, so the words can be broken over
        // lines instead of being shortened.
        answer = DrawTextFitted(&dc, QStringLiteral("one two three"), {5, 2, 60, 2 + 3 * lineHeight + 4},
                                kDvToolkitTextsBlack, &DvToolkitTextsPinned());
    });
    EXPECT_TRUE(answer);
    // Ink taller than one line plus 2 pixels can come only from text on more than one line.
    EXPECT_GT(AsCanvas(lines).InkBox().height(), lineHeight + 2);
}

TEST(DvToolkitTextsTest, TextBoxIsTheExtentGrownByHalfALine) {
    const QString text = QStringLiteral("Box 7");
    const POINT centre{70, 30};
    int w = 0, h = 0, half = 0;
    // The sizes are measured in the same context that draws the box, so the expected edges below
    // come from the very font and device used for the drawing.
    const QImage image = DvToolkitTextsDrawn([&](Dc& dc) {
        RECT r{0, 0, 0, 0};
        CalcTextRect(&dc, &DvToolkitTextsPinned(), text, r, false);
        w = r.Width();
        h = r.Height();
        half = HalfLineHeight(&dc, &DvToolkitTextsPinned());
        DrawTextBox(&dc, text, centre, kDvToolkitTextsBlue, kDvToolkitTextsYellow, &DvToolkitTextsPinned());
    });
    // Rounding matters for odd sizes: with a width of 41 the left edge is 70 - 20.5 = 49.5, which
    // goes to 50 and not 49. The half line is taken off after rounding, so it shifts the box by
    // whole pixels.
    const int left = int(RoundHalfAway(centre.x - 0.5 * w)) - half;
    const int top = int(RoundHalfAway(centre.y - 0.5 * h)) - half;
    const int right = left + w + 2 * half;
    const int bottom = top + h + 2 * half;
    const Canvas c = AsCanvas(image);
    // The ink box holds its last pixel while right and bottom are one past the edge, hence the - 1
    // on both. The equality also shows that nothing is painted outside the frame.
    EXPECT_EQ(c.InkBox(), QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)));
    EXPECT_EQ(c.Pixel(left, (top + bottom) / 2), kDvToolkitTextsBlueRgb); // the frame
    EXPECT_EQ(c.Pixel(right - 1, (top + bottom) / 2), kDvToolkitTextsBlueRgb);
    EXPECT_EQ(c.Pixel((left + right) / 2, top), kDvToolkitTextsBlueRgb);
    EXPECT_EQ(c.Pixel((left + right) / 2, bottom - 1), kDvToolkitTextsBlueRgb);
    // One pixel in from two opposite corners is already fill, so the frame is a single pixel
    // thick.
    EXPECT_EQ(c.Pixel(left + 1, top + 1), kDvToolkitTextsYellowRgb); // the fill
    EXPECT_EQ(c.Pixel(right - 2, bottom - 2), kDvToolkitTextsYellowRgb);
    // The text inside, in the text colour.
    int blueInside = 0;
    // Starts two pixels inside the edges to leave the frame out of the count. Fill has no blue and
    // full red, so it fails both limits; the blends at glyph edges pass only when they are mostly
    // blue.
    for (int y = top + 2; y < bottom - 2; ++y)
        for (int x = left + 2; x < right - 2; ++x)
            blueInside += QColor(c.Pixel(x, y)).blue() > 200 && QColor(c.Pixel(x, y)).red() < 100;
    EXPECT_GT(blueInside, 10);
}

// The markup's baseline and small-font offsets as the rule gives them for the pinned font.
struct Markup {
    // The middle of this rectangle is at y = 30, and its left edge at 10 is where the reference
    // texts start.
    RECT rect{10, 5, 150, 55};
    // y is the bottom of the main text's cell. h3 and h6 are a third and a sixth of the font's
    // height and carry its sign, so with a negative height adding them moves text up.
    int y = 0, h3 = 0, h6 = 0;
    QFont small;
    Markup() {
        LOGFONTW lf;
        DvToolkitTextsPinned().GetLogFont(lf);
        // Integer division drops the fraction towards zero: a height of -14 gives h3 = -4 here and
        // h6 = -2 below.
        h3 = lf.lfHeight / 3;
        h6 = lf.lfHeight / 6;
        LOGFONTW sl = lf;
        // Two thirds of the height, built from the already truncated third: -4 * 2 = -8, where -14
        // * 2 / 3 would give -9.
        sl.lfHeight = h3 * 2;
        small = QFontFromLogFont(sl);
        const int m = MetricsOf(DvToolkitTextsPinned()).height;
        // Puts the cell bottom half a cell below the rectangle's middle, then moves it by h6. With
        // a cell of 16 and h6 = -2 it is 5 + (-4 + 16) / 2 + 25 = 36, two pixels above the 38 of a
        // plainly centred cell.
        y = rect.top + (2 * h6 + m) / 2 + (rect.bottom - rect.top) / 2;
    }
    // The text in the small font with its cell bottom at (x, bottom).
    QImage SmallAt(const QString& text, int x, int bottom) const {
        return DvToolkitTextsDrawn([&](Dc& dc) {
            dc.SelectFont(small);
            dc.SetBkMode(TRANSPARENT);
            // Makes y the bottom of the text cell instead of its top, so small and main texts
            // given the same y share their bottom edge whatever their heights.
            dc.SetTextAlign(TA_BOTTOM);
            dc.TextOut(x, bottom, text);
        });
    }
    // Plain text at the place where unmarked text must land. The pictures are compared whole, so a
    // shift of one pixel in y or in the start would fail the comparison.
    QImage MainAt(const QString& text) const {
        return DvToolkitTextsDrawn([&](Dc& dc) {
            dc.SelectFont(DvToolkitTextsPinned().GetQFont());
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextAlign(TA_BOTTOM);
            dc.TextOut(rect.left, y, text);
        });
    }
    // Placement 0 starts at the left edge, which is what MainAt and the x positions in the tests
    // assume. 1 centres the text and 2 puts it against the right edge.
    QImage Marked(const QString& text, int placement = 0) const {
        return DvToolkitTextsDrawn([&](Dc& dc) { DrawMarkupText(&dc, &DvToolkitTextsPinned(), text, rect, placement); });
    }
};

TEST(DvToolkitTextsTest, MarkupRaisesAndLowersOneCharacter) {
    const Markup m;
    // The checks below raise by the absolute value of h3 but add h6 with its sign, which gives the
    // right places only while both are negative or zero.
    ASSERT_LT(m.h3, 0);
    const int xWidth = TextExtentIn(DvToolkitTextsPinned(), QStringLiteral("x")).width();
    // "x^2": the 2 stands |H3| higher than in its own cell on the baseline.
    const Canvas squared = AsCanvas(m.Marked(QStringLiteral("x^2")));
    // Begins after the advance of the x, so the ink found here belongs to the 2 alone.
    const QRect twoArea(m.rect.left + xWidth, 0, 40, 60);
    const QRect raised = squared.InkBoxIn(twoArea);
    const QRect reference = AsCanvas(m.SmallAt(QStringLiteral("2"), m.rect.left + xWidth, m.y)).InkBox();
    ASSERT_FALSE(raised.isEmpty());
    // Smaller y is higher. With h3 = -4 the top of the raised 2 lies 4 pixels above its reference,
    // while its left edge stays where the x ends.
    EXPECT_EQ(raised.top(), reference.top() - std::abs(m.h3));
    EXPECT_EQ(raised.left(), reference.left());

    // "^1/_2": a raised 1, the slash in the main font, a lowered 2.
    QImage smallImage(4, 4, QImage::Format_RGB32);
    // The digit's advance has to come from the small font on an image like the canvas, because the
    // slash and the 2 are positioned after it.
    const QFontMetrics smallMetrics(m.small, &smallImage);
    const int oneWidth = smallMetrics.horizontalAdvance(u'1');
    const int slashWidth = TextExtentIn(DvToolkitTextsPinned(), QStringLiteral("/")).width();
    const Canvas half = AsCanvas(m.Marked(QStringLiteral("^1/_2")));
    const int x0 = m.rect.left;
    const QRect one = half.InkBoxIn(QRect(x0, 0, oneWidth, 60));
    const QRect two = half.InkBoxIn(QRect(x0 + oneWidth + slashWidth, 0, 30, 60));
    // One pixel is cut off at either side so that ink from the neighbouring digits is not taken
    // for the slash.
    const QRect slash = half.InkBoxIn(QRect(x0 + oneWidth + 1, 0, slashWidth - 2, 60));
    const QRect oneRef = AsCanvas(m.SmallAt(QStringLiteral("1"), x0, m.y)).InkBox();
    const QRect twoRef = AsCanvas(m.SmallAt(QStringLiteral("2"), x0 + oneWidth + slashWidth, m.y)).InkBox();
    EXPECT_EQ(one.top(), oneRef.top() - std::abs(m.h3));
    // h6 is negative, so even the lowered 2 ends a little above its reference: 2 pixels with h6 =
    // -2, against 4 for the raised 1.
    EXPECT_EQ(two.bottom(), twoRef.bottom() + m.h6);
    EXPECT_FALSE(slash.isEmpty());
    EXPECT_LT(one.top(), two.top());

    // Doubled markers are the characters, a final marker goes, and nothing is nothing.
    EXPECT_EQ(m.Marked(QStringLiteral("a^^b")), m.MainAt(QStringLiteral("a^b")));
    EXPECT_EQ(m.Marked(QStringLiteral("a__b")), m.MainAt(QStringLiteral("a_b")));
    EXPECT_EQ(m.Marked(QStringLiteral("m_")), m.MainAt(QStringLiteral("m")));
    EXPECT_EQ(AsCanvas(m.Marked(QString())).Painted(), 0);
    // Here the marker is the whole text and also its last character, so it disappears and leaves
    // nothing to draw.
    EXPECT_EQ(AsCanvas(m.Marked(QStringLiteral("^"))).Painted(), 0);
    // Centred and right placements move the whole text.
    const int total = TextExtentIn(DvToolkitTextsPinned(), QStringLiteral("abc")).width();
    const QRect centred = AsCanvas(m.Marked(QStringLiteral("abc"), 1)).InkBox();
    const QRect right = AsCanvas(m.Marked(QStringLiteral("abc"), 2)).InkBox();
    // The rectangle is 140 wide, so the centred text starts near 10 + 70 less half its width. The
    // 2 pixels cover the blank margin before the first glyph and the halving of odd widths.
    EXPECT_NEAR(centred.left(), m.rect.left + (m.rect.right - m.rect.left) / 2 - total / 2, 2);
    EXPECT_NEAR(right.right() + 1, m.rect.right, 2);
}

TEST(DvToolkitTextsTest, SourceMarksAreScaledLabels) {
    LOGFONTW lf;
    DvToolkitTextsPinned().GetLogFont(lf);
    // The conversion cuts towards zero: -14 * 0.6 = -8.4 becomes -8. The reference font must be
    // cut the same way, since another size would give different pixels and the pictures are
    // compared exactly.
    lf.lfHeight = int(lf.lfHeight * 0.6);
    CFont scaled;
    scaled.CreateFontIndirect(lf);
    const struct {
        int kind;
        const char* text;
    } cases[] = {{1, "DB"}, {2, "RT"}, {0, "?"}, {7, "?"}};
    // Kinds 1 and 2 have their own letters, while 0 and 7, one on either side of them, fall back
    // to a question mark.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QImage mark = DvToolkitTextsDrawn([&](Dc& dc) {
            DrawSourceMark(&dc, &DvToolkitTextsPinned(), 0.6, {40, 30}, kDvToolkitTextsBlue, c.kind, 2, 3);
        });
        const QImage label = DvToolkitTextsDrawn([&](Dc& dc) {
            DrawTextAligned(&dc, QString::fromLatin1(c.text), {40, 30}, kDvToolkitTextsBlue, &scaled, 2, 3, true, nullptr);
        });
        EXPECT_EQ(mark, label);
        // Two blank pictures would also be equal, so the mark must have left some ink.
        EXPECT_GT(AsCanvas(mark).Painted(), 0);
    }
}

TEST(DvToolkitTextsTest, AngleLabelsTakeTheirSideOfTheCircle) {
    const POINT at{80, 30};
    const auto label = [&](double angle, bool side) {
        return DvToolkitTextsDrawn(
            [&](Dc& dc) { DrawAngleLabel(&dc, &DvToolkitTextsPinned(), kDvToolkitTextsBlack, QStringLiteral("45"), at, angle, side); });
    };
    const auto aligned = [&](int h, int v) {
        return DvToolkitTextsDrawn([&](Dc& dc) {
            DrawTextAligned(&dc, QStringLiteral("45"), at, kDvToolkitTextsBlack, &DvToolkitTextsPinned(), h, v, true, nullptr);
        });
    };
    // h0 and v0 are the placement for side false, h1 and v1 for side true. The sides mirror each
    // other about 2, the middle: in each row h0 + h1 and v0 + v1 are 4, as in 45 degrees with 1/3
    // against 3/1.
    const struct {
        double angle;
        int h0, v0, h1, v1;
    } cases[] = {{0, 1, 2, 3, 2},     {45, 1, 3, 3, 1},  {90, 2, 1, 2, 3},
                 {180, 3, 2, 1, 2},   {270, 2, 3, 2, 1}, {300, 1, 3, 3, 1},
                 {359.5, 2, 3, 2, 1}, {135, 3, 1, 1, 3}, {225, 3, 3, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        EXPECT_EQ(label(c.angle, false), aligned(c.h0, c.v0));
        EXPECT_EQ(label(c.angle, true), aligned(c.h1, c.v1));
    }
    // Angles outside a single turn are brought back into it from both directions: 450 - 360 = 90,
    // -270 + 360 = 90, and two full turns are 0.
    EXPECT_EQ(label(450, false), label(90, false));
    EXPECT_EQ(label(-270, true), label(90, true));
    EXPECT_EQ(label(720, false), label(0, false));
    // Whole degrees all round, with odd angles taking the other side, so a gap between two sectors
    // would show up as an empty picture.
    for (int angle = 0; angle < 360; ++angle) {
        SCOPED_TRACE(angle);
        EXPECT_GT(AsCanvas(label(angle, angle % 2 == 1)).Painted(), 0);
    }
    // An angle too large to be reduced to a meaningful direction must return without drawing.
    EXPECT_EQ(AsCanvas(label(DBL_MAX, false)).Painted(), 0);
}

TEST(DvToolkitTextsTest, MeasuresTakeTheWidestLine) {
    Canvas canvas;
    // The painter stays open on the canvas for the whole test, because the measures below take
    // their resolution and font state from this one context.
    QPainter painter(&canvas.image);
    Dc dc(painter);
    const int abcd = MeasureTextWidth(&dc, &DvToolkitTextsPinned(), QStringLiteral("abcd"), 0);
    EXPECT_EQ(MeasureTextWidth(&dc, &DvToolkitTextsPinned(), QStringLiteral("ab\nabcd"), 0), abcd);
    // -1 reports that nothing could be measured, here for a negative last argument and in the next
    // check for a missing font. Callers must not add it up as a width.
    EXPECT_EQ(MeasureTextWidth(&dc, &DvToolkitTextsPinned(), QStringLiteral("abcd"), -1), -1);
    EXPECT_EQ(MeasureTextWidth(&dc, nullptr, QStringLiteral("abcd"), 0), -1);
    const QFontMetrics fm(DvToolkitTextsPinned().GetQFont(), &canvas.image);
    // Two lines take one line spacing, which includes the leading, plus the height of the last
    // line, which does not. The 1 allows for rounding.
    EXPECT_NEAR(MeasureTextHeight(&dc, &DvToolkitTextsPinned(), QStringLiteral("a\nb"), 0), fm.lineSpacing() + fm.height(),
                1);
    EXPECT_EQ(MeasureTextHeight(&dc, &DvToolkitTextsPinned(), QStringLiteral("a"), -3), -1);
    EXPECT_EQ(MaxTextWidth(&dc, &DvToolkitTextsPinned(), {QStringLiteral("ab"), QStringLiteral("abcd"), QString()}), abcd);
    EXPECT_EQ(MaxTextWidth(&dc, &DvToolkitTextsPinned(), {}), 0);
    // Without a context the maximum is 0, and not the -1 that a single failed measure gives.
    EXPECT_EQ(MaxTextWidth(nullptr, &DvToolkitTextsPinned(), {QStringLiteral("ab")}), 0);

    // The four rectangle measures, each called once on one line of text.
    const QString text = QStringLiteral("Wgh40");
    // The four rectangles start empty at (3, 4) and away from the origin, so the checks can tell
    // that measuring keeps the left and top edges and moves just the right and bottom ones.
    RECT landedWithContext{3, 4, 3, 4};
    RECT landedAlone{3, 4, 3, 4};
    RECT calc{3, 4, 3, 4};
    RECT forwarded{3, 4, 3, 4};
    EXPECT_EQ(MeasureTextRect(&dc, &DvToolkitTextsPinned(), text, &landedWithContext), 1);
    EXPECT_EQ(CalcTextRect(&DvToolkitTextsPinned(), text, &landedAlone), 1);
    EXPECT_TRUE(CalcTextRect(&dc, &DvToolkitTextsPinned(), text, calc, false));
    EXPECT_TRUE(MeasureTextRect(&dc, &DvToolkitTextsPinned(), text, forwarded, false));
    // The landed form with a context measures the one line's advance, the others DrawText's box.
    const QSize extent = TextExtentIn(DvToolkitTextsPinned(), text);
    EXPECT_EQ(landedWithContext.Width(), extent.width());
    const int drawTextWidth = MeasureTextWidth(&dc, &DvToolkitTextsPinned(), text, 0);
    for (const RECT& r : {landedWithContext, landedAlone, calc, forwarded}) {
        EXPECT_EQ(r.left, 3);
        EXPECT_EQ(r.top, 4);
        EXPECT_EQ(r.Height(), extent.height());
    }
    for (const RECT& r : {landedAlone, calc, forwarded})
        EXPECT_EQ(r.Width(), drawTextWidth);
    // Here the width of 30 is an input: with wrapping on, the lines are broken to it and the
    // height grows, to at least two lines for these words.
    RECT wrapped{0, 0, 30, 0};
    EXPECT_TRUE(CalcTextRect(&dc, &DvToolkitTextsPinned(), QStringLiteral("one two three"), wrapped, true));
    EXPECT_GE(wrapped.Height(), 2 * extent.height());
    EXPECT_FALSE(CalcTextRect(&dc, nullptr, text, wrapped, true));
}

// Every text operation once on the plain context and on the prepared states.
TEST(DvToolkitTextsTest, TextsDrawAndLeaveTheContext) {
    // A row holds a name, the drawing and a check on the resulting canvas. The checks use ranges
    // instead of exact pixels because placement is covered by the tests above.
    std::vector<Primitive> table = {
        {"DrawTextCentredWrapped",
         [](Dc* dc) {
             DrawTextCentredWrapped(dc, QStringLiteral("one two three four"), {10, 5, 70, 75}, kDvToolkitTextsBlue,
                                    &DvToolkitTextsPinned(), 2);
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             // The rectangle runs from 10 to 70 and from 5 to 75, so its centre is (40, 40). The
             // vertical tolerance is larger because ascenders and descenders are not evenly
             // spread.
             EXPECT_NEAR(ink.center().x(), 40, 3);
             EXPECT_NEAR(ink.center().y(), 40, 4);
             EXPECT_GT(ink.height(), 2 * MetricsOf(DvToolkitTextsPinned()).height);
         }},
        {"DrawTextFitted: abcdefghij in 40",
         [](Dc* dc) {
             DrawTextFitted(dc, QStringLiteral("abcdefghij"), {20, 30, 60, 50}, kDvToolkitTextsBlack, &DvToolkitTextsPinned());
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             EXPECT_GE(ink.left(), 20);
             // The rectangle ends at 60, which is outside it, so 59 is the last column that may
             // hold ink.
             EXPECT_LE(ink.right(), 59);
         }},
        {"DrawTextBox",
         [](Dc* dc) {
             DrawTextBox(dc, QStringLiteral("Box"), {40, 40}, kDvToolkitTextsBlue, kDvToolkitTextsYellow, &DvToolkitTextsPinned());
         },
         [](const Canvas& c) {
             // Probes the strip between text and frame. With a line of 16 this is y = 40 - 8 - 2 =
             // 30, above the text cell but still inside the half line of padding.
             EXPECT_EQ(c.Pixel(40, 40 - MetricsOf(DvToolkitTextsPinned()).height / 2 - 2), kDvToolkitTextsYellowRgb);
         }},
        {"DrawMarkupText x^2 and ^1/_2",
         [](Dc* dc) {
             DrawMarkupText(dc, &DvToolkitTextsPinned(), QStringLiteral("x^2"), {5, 5, 75, 35}, 1);
             DrawMarkupText(dc, &DvToolkitTextsPinned(), QStringLiteral("^1/_2"), {5, 40, 75, 70}, 1);
         },
         [](const Canvas& c) {
             EXPECT_GT(c.InkBoxIn(QRect(0, 0, 80, 38)).width(), 5);
             EXPECT_GT(c.InkBoxIn(QRect(0, 38, 80, 40)).width(), 5);
         }},
        {"DrawSourceMark DB at 0.6",
         [](Dc* dc) {
             DrawSourceMark(dc, &DvToolkitTextsPinned(), 0.6, {40, 40}, kDvToolkitTextsBlue, 1, 2, 2);
         },
         [](const Canvas& c) { EXPECT_NEAR(c.InkBox().center().x(), 40, 2); }},
        {"DrawAngleLabel 0..315 by 45 on a circle of 20 about (40, 40)",
         [](Dc* dc) {
             for (int a = 0; a < 360; a += 45) {
                 // Turns degrees into radians. As y grows downwards, 90 degrees is the lowest
                 // point, (40, 60), and the angles run clockwise on the picture.
                 const double r = a / 57.29577951308232;
                 const POINT p{int(RoundHalfAway(40 + 20 * std::cos(r))),
                               int(RoundHalfAway(40 + 20 * std::sin(r)))};
                 // SetPixel is called on the pointer itself and so needs the null check. The
                 // toolkit functions are handed the pointer as it is.
                 if (dc)
                     dc->SetPixel(p.x, p.y, Qt::red);
                 DrawAngleLabel(dc, &DvToolkitTextsPinned(), kDvToolkitTextsBlack, QString::number(a / 45), p, a, false);
             }
         },
         [](const Canvas& c) {
             // The red dot for angle 0 is at x = 60, so starting at 61 leaves it out and counts
             // just the label.
             EXPECT_GT(c.InRow(40, 61, 79), 0);    // 0 beyond the right of the circle
             EXPECT_GT(c.InColumn(40, 61, 79), 0); // 2 below its bottom
         }},
        {"measures draw nothing",
         [](Dc* dc) {
             RECT r{0, 0, 0, 0};
             CalcTextRect(dc, &DvToolkitTextsPinned(), QStringLiteral("ab"), r, true);
             MeasureTextHeight(dc, &DvToolkitTextsPinned(), QStringLiteral("ab"), 10);
             MeasureTextWidth(dc, &DvToolkitTextsPinned(), QStringLiteral("ab"), 0);
             MaxTextWidth(dc, &DvToolkitTextsPinned(), {QStringLiteral("ab")});
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
    };
    RunPrimitiveTable(table, "dv-toolkit-texts.png", 80, 80);
}

} // namespace
