// The text primitives drawn on the pinned font into images: where each puts its text, what it
// does without a font, the scale numbers in two locales, and the viewer's aligned texts.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "controls/AxisLabelFormat.h"
#include "core/LocaleTestSupport.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <QFontMetrics>

using namespace primitivetest;

namespace {

// Draws text onto small images and compares the painted pixels with boxes worked out from the
// font's own measurements. DrawPrimitivesTextOutTable pairs draw steps with checks and hands them
// to RunPrimitiveTable. Expected boxes come from two measures: Extent gives the size DrawText
// reports, DrawPrimitivesTextOutCell the area an opaque background fills. The tests after the
// table cover what pixels alone don't show: the font put back, formatted numbers and measured
// rectangles. The number test also changes a global grouping flag, which it has to restore.
constexpr COLORREF kDrawPrimitivesTextOutBlack = 0x000000;
constexpr COLORREF kDrawPrimitivesTextOutRed = 0x0000FF;
// COLORREF holds red in its lowest byte, so 0x00FFFF is red plus green and shows up as qRgb(255,
// 255, 0) in the checks.
constexpr COLORREF kDrawPrimitivesTextOutYellow = 0x00FFFF;
const QString kText = QStringLiteral("Wgh40");

CFont DrawPrimitivesTextOutMakeFont(int height = -14) {
    return MakePinnedFont(height);
}

// The static font is built on the first call and lives until the program ends, so the table's
// lambdas can keep a plain pointer to it after the table function has returned.
const CFont& DrawPrimitivesTextOutPinnedFont() {
    static const CFont font = DrawPrimitivesTextOutMakeFont();
    return font;
}

// The text's size as DrawText measures it on a fresh 200 x 100 canvas.
QSize Extent(const QString& text) {
    Canvas canvas(200, 100);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    dc.SelectFont(DrawPrimitivesTextOutPinnedFont().GetQFont());
    // DT_CALCRECT makes DrawText size the box instead of painting. The box can start empty because
    // no word-break flag is given, so its width of 0 limits nothing.
    RECT box{0, 0, 0, 0};
    dc.DrawText(text, box, DT_CALCRECT);
    return {box.right - box.left, box.bottom - box.top};
}

// The ink lies in the box and reaches within two pixels of both its left and right ends.
void ExpectInkFills(const Canvas& c, const QRect& box) {
    const QRect ink = c.InkBox();
    // An empty box has no meaningful ends, so the helper stops here. The assertion returns from
    // this helper only; the calling check goes on with its next line.
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_TRUE(box.contains(ink)) << "ink " << ink.x() << "," << ink.y() << " " << ink.width() << "x"
                                   << ink.height();
    // QRect's right() is the last column inside: a box at x = 109 with width 41 has right() = 149.
    // Both differences therefore count whole pixels, and side bearings of up to two are allowed.
    EXPECT_LE(ink.left() - box.left(), 2);
    EXPECT_LE(box.right() - ink.right(), 2);
}

// A typed null is needed: the loop over {kNoFont, &kEmptyFont} deduces one element type, which a
// bare nullptr beside a CFont pointer would not give.
const CFont* const kNoFont = nullptr;
// The second way to have no font: a CFont object that exists but in which no font was ever
// created.
const CFont kEmptyFont;

// The cell TextOut fills: the advance by the ascent and descent.
QSize DrawPrimitivesTextOutCell(const QString& text) {
    const QFontMetrics metrics(DrawPrimitivesTextOutPinnedFont().GetQFont());
    return {metrics.horizontalAdvance(text), metrics.ascent() + metrics.descent()};
}

// Builds the entries as name, draw step and check. The lambdas run after this function has
// returned, so they capture the sizes and the font pointer by value; a reference to w, h or cell
// would dangle. Draw steps must cope with a null context, which the measuring entry tests for.
std::vector<Primitive> DrawPrimitivesTextOutTable() {
    const QSize e = Extent(kText);
    const QSize cell = DrawPrimitivesTextOutCell(kText);
    const int w = e.width();
    const int h = e.height();
    const CFont* f = &DrawPrimitivesTextOutPinnedFont();
    return {
        {"transparent, right bottom",
         [f](Dc* dc) {
             DrawTextTransparent(dc, kText, {150, 60}, TA_RIGHT | TA_BOTTOM, f, kDrawPrimitivesTextOutRed);
         },
         [=](const Canvas& c) {
             // The point is the box's exclusive right and bottom corner: with w = 41 the text
             // covers columns 109 to 149, and its last row is 59.
             ExpectInkFills(c, QRect(150 - w, 60 - h, w, h));
             EXPECT_EQ(c.Pixel(150 - w, 60 - h), kWhite) << "transparent";
         }},
        {"opaque, centre top",
         [f](Dc* dc) {
             DrawTextOpaque(dc, kText, {100, 20}, TA_CENTER | TA_TOP, f, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
         },
         [=](const Canvas& c) {
             const int cw = cell.width();
             // Half the width is cut to a whole number: a cell 41 wide starts at 100 - 20 = 80 and
             // ends at column 120. The corner holds no glyph ink, so it shows the background
             // colour.
             EXPECT_EQ(c.Pixel(100 - cw / 2, 20), qRgb(255, 255, 0));
             EXPECT_EQ(c.InkBox(), QRect(100 - cw / 2, 20, cw, cell.height()));
         }},
        {"in a filled rectangle, centred",
         [f](Dc* dc) {
             DrawTextInFilledRect(dc, kText, {20, 20, 181, 81}, TA_CENTER | TA_BASELINE, f, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
         },
         [](const Canvas& c) {
             // The fill takes in the right and bottom edges, columns 20 to 181 and rows 20 to 81.
             // With those edges left out, as is usual for a RECT, it would be 161 x 61.
             EXPECT_EQ(c.InkBox(), QRect(20, 20, 162, 62)) << "right and bottom filled";
             // The baseline on the centre row 50: ink above it, none far below.
             int above = 0, below = 0;
             // The loop runs through 181 because that column is filled too; each comparison adds 1
             // for a pixel that is not background. Rows 48 and 52 lie two off the baseline, clear
             // of its own rounding.
             for (int x = 20; x <= 181; ++x) {
                 above += c.Pixel(x, 48) != qRgb(255, 255, 0);
                 below += c.Pixel(x, 52) != qRgb(255, 255, 0);
             }
             EXPECT_GT(above, 3);
             EXPECT_GT(below, 0) << "the descender of g";
         }},
        {"centred in a rectangle",
         [f](Dc* dc) {
             DrawTextCenteredInRect(dc, kText, {0, 0, 200, 100}, f, kDrawPrimitivesTextOutBlack);
         },
         [=](const Canvas& c) { ExpectInkFills(c, QRect((200 - w) / 2, (100 - h) / 2, w + 1, h + 1)); }},
        {"in a rectangle with flags, right",
         [f](Dc* dc) {
             DrawTextInRectWithFlags(dc, kText, {0, 10, 190, 90}, f, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow, DT_RIGHT);
         },
         [=](const Canvas& c) {
             // Without a vertical flag the text stays at the rectangle's top, row 10, and DT_RIGHT
             // ends it at the exclusive edge 190.
             ExpectInkFills(c, QRect(190 - w, 10, w, h));
             EXPECT_EQ(c.Pixel(190 - w, 10), qRgb(255, 255, 0))
                 << "the context's opaque mode, the given colour";
         }},
        {"beside the point",
         [f](Dc* dc) {
             // The flag picks the side: false starts the text at x = 100 and runs right, true ends
             // it there. In both cases the box's top is half the text height above the point.
             DrawTextBesidePoint(dc, kText, {100, 50}, false, f, kDrawPrimitivesTextOutBlack);
         },
         [=](const Canvas& c) { ExpectInkFills(c, QRect(100, 50 - h / 2, w, h)); }},
        {"beside the point, right-anchored",
         [f](Dc* dc) {
             DrawTextBesidePoint(dc, kText, {100, 50}, true, f, kDrawPrimitivesTextOutBlack);
         },
         [=](const Canvas& c) { ExpectInkFills(c, QRect(100 - w, 50 - h / 2, w, h)); }},
        {"beside the point on the brush, right-anchored",
         [f](Dc* dc) {
             DrawTextBesidePointOnBrush(dc, kText, {100, 50}, true, f, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutRed);
         },
         [=](const Canvas& c) { ExpectInkFills(c, QRect(100 - w, 50 - h / 2, w, h)); }},
        {"centred horizontally",
         [f](Dc* dc) {
             DrawTextHCenteredInRect(dc, kText, {0, 30, 200, 90}, f, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
         },
         [=](const Canvas& c) {
             // The extra column covers the rounding of an odd width: for w = 41 the box is 79 to
             // 120, which holds a text starting at either 79 or 80.
             ExpectInkFills(c, QRect((200 - w) / 2, 30, w + 1, h));
             // The corner stays white although a yellow background colour is passed, unlike the
             // entry with flags, where the same corner turns yellow.
             EXPECT_EQ(c.Pixel((200 - w) / 2, 30), kWhite);
         }},
        {"centred at the point",
         [f](Dc* dc) {
             // This variant is expected one pixel further right than the one centred on the point:
             // for w = 41 its box starts at 81 instead of 80.
             DrawTextCenteredAtPoint(dc, {100, 50}, f, kDrawPrimitivesTextOutBlack, kText);
         },
         [=](const Canvas& c) { ExpectInkFills(c, QRect(100 - w / 2 + 1, 50 - h / 2, w, h)); }},
        {"centred on the point",
         [f](Dc* dc) {
             // Here the bottom is placed first, at 50 + h / 2, and the top follows from it. For an
             // odd h = 17 that gives rows from 50 + 8 - 17 = 41, one higher than the 42 of 50 - h
             // / 2.
             DrawTextCenteredOnPoint(dc, kText, {100, 50}, f, kDrawPrimitivesTextOutBlack);
         },
         [=](const Canvas& c) { ExpectInkFills(c, QRect(100 - w / 2, 50 + h / 2 - h, w, h)); }},
        {"centred on the point, opaque",
         [f](Dc* dc) {
             DrawTextCenteredOnPointOpaque(dc, kText, {100, 50}, f, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
         },
         [=](const Canvas& c) {
             const int cw = cell.width();
             const int ch = cell.height();
             // Two heights meet here: the bottom edge comes from the measured h, while the painted
             // area reaches up from it by the cell height ch.
             EXPECT_EQ(c.InkBox(), QRect(100 - cw / 2, 50 + h / 2 - ch, cw, ch));
         }},
        {"rotated by 90, upward",
         [f](Dc* dc) {
             DrawRotatedText(dc, kText, {100, 90}, f, kDrawPrimitivesTextOutRed, 90);
         },
         [=](const Canvas& c) {
             const QRect ink = c.InkBox();
             // Upward from the point, the ascent left of it on the baseline x = 100.
             EXPECT_NEAR(ink.bottom(), 90, 2);
             // Turned by 90 degrees, the text's width runs along y, so the ink climbs from the
             // point at row 90 by about w.
             EXPECT_NEAR(ink.top(), 90 - w, 2);
             // Descenders point right after the turn, so the ink may pass the baseline column by
             // no more than the font's descent.
             EXPECT_LE(ink.right(), 100 + QFontMetrics(DrawPrimitivesTextOutPinnedFont().GetQFont()).descent());
             EXPECT_LT(ink.left(), 90);
             EXPECT_GT(ink.height(), ink.width());
         }},
        {"rotated, empty text",
         [f](Dc* dc) {
             DrawRotatedText(dc, QString(), {100, 90}, f, kDrawPrimitivesTextOutRed, 90);
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"measured at the point",
         [f](Dc* dc) {
             RECT rect{5, 5, 5, 5};
             MeasureTextRectAt(dc, kText, {30, 70}, f, &rect);
             // The expectations hold only when there is a context to measure on; a run with a null
             // one must merely get through without painting.
             if (dc) {
                 const QSize size = Extent(kText);
                 // The point becomes the rectangle's lower left corner, so the measured height
                 // extends upward from 70.
                 EXPECT_EQ(rect.left, 30);
                 EXPECT_EQ(rect.bottom, 70);
                 EXPECT_EQ(rect.right - rect.left, size.width());
                 EXPECT_EQ(rect.bottom - rect.top, size.height());
             }
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
        {"aligned, centre middle, odd width",
         [f](Dc* dc) {
             // The two numbers select the alignment: 1 is left or top, 2 centre or middle, 3 right
             // or bottom. The narrow letter tests how half a small width is rounded.
             DrawTextAligned(dc, QStringLiteral("i"), {100, 50}, kDrawPrimitivesTextOutBlack, f, 2, 2, false, nullptr);
         },
         [](const Canvas& c) {
             const QSize s = Extent(QStringLiteral("i"));
             ExpectInkFills(c, QRect(100 - s.width() / 2, 50 - s.height() / 2, s.width() + 1, s.height()));
         }},
        {"aligned, right bottom with descent: the baseline on the point",
         [f](Dc* dc) {
             DrawTextAligned(dc, QStringLiteral("WWW"), {150, 50}, kDrawPrimitivesTextOutBlack, f, 3, 3, true, nullptr);
         },
         [](const Canvas& c) {
             const QRect ink = c.InkBox();
             // W has no descender, so its lowest ink row is the one just above the baseline. A
             // baseline at 50 therefore leaves ink down to about 49.
             EXPECT_NEAR(ink.bottom(), 49, 1);
             EXPECT_NEAR(ink.right(), 149, 2);
         }},
        {"every text primitive without a font",
         [](Dc* dc) {
             for (const CFont* none : {kNoFont, &kEmptyFont}) {
                 DrawTextTransparent(dc, kText, {50, 50}, 0, none, kDrawPrimitivesTextOutBlack);
                 DrawTextOpaque(dc, kText, {50, 50}, 0, none, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
                 DrawTextInFilledRect(dc, kText, {0, 0, 50, 50}, 0, none, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
                 DrawTextCenteredInRect(dc, kText, {0, 0, 50, 50}, none, kDrawPrimitivesTextOutBlack);
                 DrawTextInRectWithFlags(dc, kText, {0, 0, 50, 50}, none, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow, 0);
                 DrawTextBesidePoint(dc, kText, {50, 50}, false, none, kDrawPrimitivesTextOutBlack);
                 DrawTextBesidePointOnBrush(dc, kText, {50, 50}, false, none, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutBlack);
                 DrawTextHCenteredInRect(dc, kText, {0, 0, 50, 50}, none, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
                 DrawTextCenteredAtPoint(dc, {50, 50}, none, kDrawPrimitivesTextOutBlack, kText);
                 DrawTextCenteredOnPoint(dc, kText, {50, 50}, none, kDrawPrimitivesTextOutBlack);
                 DrawTextCenteredOnPointOpaque(dc, kText, {50, 50}, none, kDrawPrimitivesTextOutBlack, kDrawPrimitivesTextOutYellow);
                 DrawRotatedText(dc, kText, {50, 50}, none, kDrawPrimitivesTextOutBlack, 30);
                 // Four different values serve as a marker: right still being 3 afterwards shows
                 // that the call without a font left that edge alone.
                 RECT rect{1, 2, 3, 4};
                 MeasureTextRectAt(dc, kText, {50, 50}, none, &rect);
                 EXPECT_EQ(rect.right, 3);
                 // The result 0 means nothing was done; with a font the same function returns 1,
                 // as the measuring test below asserts.
                 EXPECT_EQ(DrawTextAligned(dc, kText, {50, 50}, kDrawPrimitivesTextOutBlack, none, 1, 1, true, nullptr), 0);
             }
         },
         [](const Canvas& c) { EXPECT_EQ(c.Painted(), 0); }},
    };
}

} // namespace

TEST(DrawPrimitivesTextOutTest, EachTextStandsWhereItsRulePutsItAndTheContextIsKept) {
    // The size must match the table, whose points and rectangles are written for 200 x 100, such
    // as the one centred in {0, 0, 200, 100}.
    RunPrimitiveTable(DrawPrimitivesTextOutTable(), "graphs-primitives-text.png", 200, 100);
}

TEST(DrawPrimitivesTextOutTest, RotatedTextPutsTheFormerFontBack) {
    Canvas canvas(200, 100);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    // A family and size unlike the pinned font's, so that a font left behind by the rotated
    // drawing would fail the comparison.
    const QFont before = Font("Liberation Mono", 9);
    dc.SelectFont(before);
    DrawRotatedText(&dc, kText, {50, 90}, &DrawPrimitivesTextOutPinnedFont(), kDrawPrimitivesTextOutRed, 90);
    EXPECT_EQ(painter.font(), before);
    // Without ink the font check would prove little: a call that returned early would leave the
    // font unchanged as well.
    EXPECT_GT(canvas.Painted(), 0);
}

TEST(DrawPrimitivesTextOutTest, ScaleNumbersUseTheDecimalsTheExponentAndTheUsersSigns) {
    // The flag is global and outlives the test, so its value is saved here and put back at the
    // end. The checks in between are EXPECT, which carry on after a failure; an ASSERT would
    // return before the restore.
    const int grouping = ThousandsGroupingFlag;
    ThousandsGroupingFlag = 1;
    {
        // The settings apply until the block closes, so each locale needs braces of its own.
        ScopedRegionalSettings english(EnglishSettings());
        EXPECT_EQ(FormatScaleNumber(2.5, 1), QStringLiteral("2.5"));
        // Rounding comes before grouping: -1234.6 without decimals becomes -1235 and then takes
        // the separator.
        EXPECT_EQ(FormatScaleNumber(-1234.6, 0), QStringLiteral("-1,235"));
        EXPECT_EQ(FormatScaleNumber(2.5e9, 1), QStringLiteral("2.5e+09"));
        EXPECT_EQ(FormatScaleNumber(0.5, 12), QStringLiteral("0.500000000")) << "decimals clamped to 9";
    }
    {
        ScopedRegionalSettings german(GermanSettings());
        EXPECT_EQ(FormatScaleNumber(2.5, 1), QStringLiteral("2,5"));
    }
    ThousandsGroupingFlag = 0;
    {
        ScopedRegionalSettings english(EnglishSettings());
        EXPECT_EQ(FormatScaleNumber(1234, 0), QStringLiteral("1234"));
    }
    ThousandsGroupingFlag = grouping;
    EXPECT_TRUE(LegendEntryPrefix().isEmpty());
}

TEST(DrawPrimitivesTextOutTest, DrawTextMeasuresWidthAndHeightWithWordBreaking) {
    Canvas canvas(200, 100);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    const CFont* f = &DrawPrimitivesTextOutPinnedFont();
    const QString two = QStringLiteral("alpha beta");
    // -1 reports an unusable argument: no context, no font or a negative width limit. A limit of 0
    // is valid and means no wrapping, as the full line width below shows.
    EXPECT_EQ(MeasureDrawTextWidth(nullptr, f, two, 0), -1);
    EXPECT_EQ(MeasureDrawTextWidth(&dc, nullptr, two, 0), -1);
    EXPECT_EQ(MeasureDrawTextWidth(&dc, f, two, -1), -1);
    EXPECT_EQ(MeasureDrawTextHeight(&dc, f, two, -1), -1);
    const int line = Extent(two).width();
    EXPECT_EQ(MeasureDrawTextWidth(&dc, f, two, 0), line);
    // From a width of 1 the words break onto lines of their own.
    EXPECT_EQ(MeasureDrawTextWidth(&dc, f, two, 1), Extent(QStringLiteral("alpha")).width());
    const int oneLine = Extent(QStringLiteral("alpha")).height();
    // The range stands for exactly two lines: at least twice one line's height, with room for
    // spacing between them, yet too little for a third.
    EXPECT_GE(MeasureDrawTextHeight(&dc, f, two, 1), 2 * oneLine);
    EXPECT_LT(MeasureDrawTextHeight(&dc, f, two, 1), 3 * oneLine);
    EXPECT_EQ(MeasureDrawTextHeight(&dc, f, two, 500), oneLine);
    EXPECT_EQ(canvas.Painted(), 0);
}

TEST(DrawPrimitivesTextOutTest, AlignedTextWithAnOutRectangleOnlyMeasures) {
    Canvas canvas(200, 100);
    QPainter painter(&canvas.image);
    Dc dc(painter);
    const QSize s = Extent(kText);
    RECT out{};
    // Alignment codes with the box expected around the point (100, 50). For a text of 41 x 17, {2,
    // 2} starts at (80, 42) and {3, 3} at (59, 33). The last case shows that codes outside 1 to 3
    // fall back to left and top.
    struct Case {
        int h, v;
        QRect box;
    } const cases[] = {
        {1, 1, QRect(100, 50, s.width(), s.height())},
        {2, 2, QRect(100 - s.width() / 2, 50 - s.height() / 2, s.width(), s.height())},
        {3, 3, QRect(100 - s.width(), 50 - s.height(), s.width(), s.height())},
        {7, 0, QRect(100, 50, s.width(), s.height())},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(DrawTextAligned(&dc, kText, {100, 50}, kDrawPrimitivesTextOutBlack, &DrawPrimitivesTextOutPinnedFont(), c.h, c.v, false, &out), 1);
        EXPECT_EQ(QRect(out.left, out.top, out.right - out.left, out.bottom - out.top), c.box) << c.h << c.v;
    }
    const int descent = QFontMetrics(DrawPrimitivesTextOutPinnedFont().GetQFont(), &canvas.image).descent();
    DrawTextAligned(&dc, kText, {100, 50}, kDrawPrimitivesTextOutBlack, &DrawPrimitivesTextOutPinnedFont(), 1, 1, true, &out);
    // With the descent flag a top-aligned box starts above the point by the font's descent,
    // instead of on it.
    EXPECT_EQ(out.top, 50 - descent);
    EXPECT_EQ(canvas.Painted(), 0);
}
