// The viewer toolkit's axes, grid lines and edge markers, with the font's real tick length and
// label gap.
#include "controls/DrawPrimitives.h"

#include "DrawPrimitivesTestSupport.h"
#include "DvToolkitTestSupport.h"
#include "controls/AxisLabelFormat.h"
#include "controls/AxisTransform.h"
#include "core/gui/FontUtils.h"

#include <gtest/gtest.h>

#include <tuple>

using namespace primitivetest;
using namespace dvtoolkittest;

namespace {

// Draws axes, grid lines and markers into small images and checks them in two ways: by counting
// pixels at computed positions, and by comparing a region with a reference image that holds the
// expected label alone. Drawn supplies the context for both, and also for plain measuring, where
// its image is thrown away. Labels, references and measurements share one font, so expected
// positions follow its real metrics. The last test runs the drawing calls once more through the
// shared primitive table.
constexpr COLORREF kDvToolkitAxesBlack = 0x000000;
constexpr COLORREF kDvToolkitAxesRed = 0x0000FF;
constexpr COLORREF kDvToolkitAxesBlue = 0xFF0000;
const QRgb kDvToolkitAxesRedRgb = qRgb(255, 0, 0);

// Built at the first call, inside a running test and not during static initialisation, and then
// shared. A second font with other metrics would shift references against the drawings.
const CFont& Pinned() {
    static const CFont font = MakePinnedFont(-12);
    return font;
}

QImage Drawn(const std::function<void(Dc&)>& draw, int width = 200, int height = 100) {
    return DrawnImage(draw, width, height);
}

// Font distances need a context to be measured on, so the constructor opens an image just for that
// and drops it. L is the tick length, G the gap between tick and label, K the visual height of the
// font.
struct DvToolkitAxesGeometry {
    int L = 0, G = 0, K = 0;
    DvToolkitAxesGeometry() {
        Drawn([this](Dc& dc) {
            L = TickLength(&dc, &Pinned());
            G = TickLabelGap(&dc, &Pinned());
            K = FontVisualHeight(&dc, &Pinned());
        });
    }
};

// The pixels of the area in both images are the same.
bool SameIn(const QImage& a, const QImage& b, const QRect& area) {
    // An area may overhang the image: QImage::copy fills the outside part alike for both. Two
    // blank areas are equal as well, so several tests also check that there is ink.
    return a.copy(area) == b.copy(area);
}

// One label alone on an empty image. As used below, h 1 starts the text at the point, 2 centres it
// and 3 ends it there; v 1 hangs it below the point and 3 stands it above. Since the reference
// uses the same text call, a comparison tests placement, not the shape of the glyphs.
QImage LabelAt(const QString& text, POINT at, int h, int v, bool correction = true) {
    return Drawn(
        [&](Dc& dc) { DrawTextAligned(&dc, text, at, kDvToolkitAxesBlack, &Pinned(), h, v, correction, nullptr); });
}

TEST(DvToolkitAxesTest, AxisBelowHangsLabelsTickLengthAndGapBelowTheLine) {
    const DvToolkitAxesGeometry g;
    const RECT axis{10, 10, 190, 60};
    const RECT clip{0, 0, 200, 100};
    // The third member is the pixel column. The last tick, at 195, is inside the clip but beyond
    // the axis's right edge of 190.
    const std::vector<AxisTick> ticks{{QStringLiteral("0"), 0, 30},
                                      {QStringLiteral("50"), 50, 100},
                                      {QStringLiteral("100"), 100, 160},
                                      {QStringLiteral("x"), 200, 195}};
    const QImage image = Drawn([&](Dc& dc) { DrawAxisBelow(&dc, axis, clip, ticks, kDvToolkitAxesBlack, &Pinned(), 1); });
    const Canvas c = AsCanvas(image);
    // Columns 10 to 189 are 180 pixels; the line leaves out its end at 190.
    EXPECT_EQ(c.InRow(10, 10, 189), 180);
    EXPECT_FALSE(c.At(190, 10));
    const int top = axis.top + g.L + g.G;
    for (const AxisTick& t : {ticks[0], ticks[1], ticks[2]}) {
        SCOPED_TRACE(t.pixel);
        // L rows of tick plus the one row of the axis line it starts on.
        EXPECT_EQ(c.InColumn(t.pixel, 10, 10 + g.L), g.L + 1);
        const QImage label = LabelAt(t.label, {t.pixel, top}, 2, 1);
        // The area starts one row below the tick's end, because the reference image has neither
        // axis nor tick.
        const QRect labelArea(t.pixel - 15, axis.top + g.L + 1, 31, 30);
        EXPECT_TRUE(SameIn(image, label, labelArea));
        // Ink found in this area is below the tick in any case. The check fails for a blank label,
        // whose empty QRect has its top at 0.
        EXPECT_GT(AsCanvas(label).InkBoxIn(labelArea).top(), axis.top + g.L);
    }
    // The tick outside the axis rectangle is left out, its label too.
    EXPECT_EQ(c.InColumn(195, 11, 99), 0);
}

TEST(DvToolkitAxesTest, AxisBelowKeepsItsLastLabelsInsideTheClip) {
    const DvToolkitAxesGeometry g;
    // The axis goes to 200 but the clip ends at 190, which leaves a last label room to stick out
    // of the clip.
    const RECT axis{0, 10, 200, 60};
    const RECT clip{0, 0, 190, 100};
    const int top = axis.top + g.L + g.G;
    const QString last = QStringLiteral("200");
    // A single tick is never shifted, however far it sticks out.
    const std::vector<AxisTick> single{{last, 0, 185}};
    const QImage alone = Drawn([&](Dc& dc) { DrawAxisBelow(&dc, axis, clip, single, kDvToolkitAxesBlack, &Pinned(), 1); });
    EXPECT_TRUE(SameIn(alone, LabelAt(last, {185, top}, 2, 1), QRect(150, axis.top + g.L + 1, 50, 30)));

    // With a label before it the last one moves left by 2 + its overhang v.
    RECT c{};
    // Drawn only to get the text's box back through the last argument; the image is dropped.
    Drawn([&](Dc& dc) { DrawTextAligned(&dc, last, {185, top}, kDvToolkitAxesBlack, &Pinned(), 2, 1, true, &c); });
    const int v = c.right - clip.right;
    // Without a real overhang the shift tested next would not occur, so the test stops here if the
    // font makes the label too narrow.
    ASSERT_GT(v, 0);
    const std::vector<AxisTick> two{{QStringLiteral("10"), 0, 100}, {last, 0, 185}};
    const QImage shifted = Drawn([&](Dc& dc) { DrawAxisBelow(&dc, axis, clip, two, kDvToolkitAxesBlack, &Pinned(), 1); });
    // Moving by 2 + v puts the label's right edge at clip.right - 2. With a box ending at 195, v
    // is 5, the centre goes from 185 to 178 and the box ends at 188.
    EXPECT_TRUE(
        SameIn(shifted, LabelAt(last, {185 - 2 - v, top}, 2, 1), QRect(150, axis.top + g.L + 1, 50, 30)));
    // The label before it stays centred on its own tick.
    EXPECT_TRUE(SameIn(shifted, LabelAt(QStringLiteral("10"), {100, top}, 2, 1),
                       QRect(80, axis.top + g.L + 1, 40, 30)));

    // The second-to-last label goes when it would touch the last one right-aligned on the clip.
    const std::vector<AxisTick> crowded{{QStringLiteral("100"), 0, 160}, {last, 0, 180}};
    const QImage dropped =
        Drawn([&](Dc& dc) { DrawAxisBelow(&dc, axis, clip, crowded, kDvToolkitAxesBlack, &Pinned(), 1); });
    RECT a{};
    Drawn([&](Dc& dc) {
        DrawTextAligned(&dc, QStringLiteral("100"), {160, top}, kDvToolkitAxesBlack, &Pinned(), 2, 1, true, &a);
    });
    RECT lastBox{};
    Drawn([&](Dc& dc) { DrawTextAligned(&dc, last, {180, top}, kDvToolkitAxesBlack, &Pinned(), 2, 1, true, &lastBox); });
    // The strip ends where the last label's box begins, so ink of the last label does not count
    // against the dropped one.
    EXPECT_EQ(AsCanvas(dropped).InkBoxIn(QRect(a.left, axis.top + g.L + 1, lastBox.left - a.left, 30)),
              QRect());
    EXPECT_FALSE(
        AsCanvas(dropped).InkBoxIn(QRect(lastBox.left, axis.top + g.L + 1, lastBox.Width(), 30)).isEmpty());

    // "^1/_2" is drawn with its markup.
    const std::vector<AxisTick> half{{QStringLiteral("^1/_2"), 0.5, 60}};
    const QImage marked = Drawn([&](Dc& dc) { DrawAxisBelow(&dc, axis, clip, half, kDvToolkitAxesBlack, &Pinned(), 1); });
    const QImage reference = Drawn([&](Dc& dc) {
        RECT m{0, 0, 0, 0};
        // The first pass measures the markup without drawing, as its size is needed to centre the
        // box on column 60.
        CalcTextRect(&dc, &Pinned(), QStringLiteral("^1/_2"), m, false);
        const int w = m.Width();
        // Half the width is an integer division: for a width of 15 the box goes from 53 to 68. The
        // right edge is computed from the left, so no pixel is lost to the rounding.
        DrawMarkupText(&dc, &Pinned(), QStringLiteral("^1/_2"),
                       {60 - w / 2, top, 60 - w / 2 + w, top + m.Height() + 5}, 1);
    });
    EXPECT_TRUE(SameIn(marked, reference, QRect(20, axis.top + g.L + 1, 80, 40)));
    EXPECT_FALSE(AsCanvas(marked).InkBoxIn(QRect(20, axis.top + g.L + 1, 80, 40)).isEmpty());
}

TEST(DvToolkitAxesTest, AxisAboveKeepsItsEndLabelsInsideTheClip) {
    const DvToolkitAxesGeometry g;
    const RECT axis{20, 10, 180, 60};
    // The axis line is the bottom edge here, so ticks go up from row 60 and the labels stand above
    // them.
    const int base = axis.bottom - g.L - g.G;
    // The outer ticks are two pixels from the axis's ends, so that labels centred on them would
    // stick out.
    const std::vector<AxisTick> ticks{
        {QStringLiteral("1000"), 0, 22}, {QStringLiteral("5"), 5, 100}, {QStringLiteral("9000"), 9, 178}};
    // An empty rectangle stands for no clip; the axis rectangle is then the limit. The two rounds
    // use limits of 10 to 190 and 20 to 180.
    for (const RECT clip : {RECT{10, 0, 190, 100}, RECT{}}) {
        const RECT limit = clip.right > clip.left ? clip : axis;
        SCOPED_TRACE(limit.left);
        const QImage image =
            Drawn([&](Dc& dc) { DrawAxisAbove(&dc, axis, ticks, kDvToolkitAxesBlack, &Pinned(), 1, clip); });
        const Canvas c = AsCanvas(image);
        EXPECT_EQ(c.InRow(60, 20, 179), 160);
        EXPECT_EQ(c.InColumn(100, 60 - g.L, 60), g.L + 1);
        const QRect labels(0, 0, 200, base + 1);
        RECT first{};
        // Where the first label belongs depends on the font, so its centred box is measured first.
        // It stays centred if it begins right of the limit; if it began at 8 with a limit of 10,
        // it would be left-aligned at column 11.
        Drawn([&](Dc& dc) {
            DrawTextAligned(&dc, ticks[0].label, {22, base}, kDvToolkitAxesBlack, &Pinned(), 2, 3, true, &first);
        });
        const QImage firstRef = limit.left < first.left
                                    ? LabelAt(ticks[0].label, {22, base}, 2, 3)
                                    : LabelAt(ticks[0].label, {limit.left + 1, base}, 1, 3);
        EXPECT_TRUE(SameIn(image, firstRef, QRect(0, 0, 60, base + 1)));
        // The last label is expected right-aligned in both rounds, at 189 with the clip and at 179
        // without.
        const QImage lastRef = LabelAt(ticks[2].label, {limit.right - 1, base}, 3, 3);
        EXPECT_TRUE(SameIn(image, lastRef, QRect(140, 0, 60, base + 1)));
        EXPECT_TRUE(SameIn(image, LabelAt(ticks[1].label, {100, base}, 2, 3), QRect(80, 0, 40, base + 1)));
        EXPECT_GE(c.InkBoxIn(labels).left(), limit.left + 1);
    }
}

TEST(DvToolkitAxesTest, AxisLeftEndsLabelsTickLengthAndGapLeftOfTheLine) {
    const DvToolkitAxesGeometry g;
    const RECT axis{60, 40, 100, 190};
    const std::vector<AxisTick> ticks{{QStringLiteral("10"), 10, 60}, {QStringLiteral("200"), 20, 120}};
    const QString unit = QStringLiteral("mm/s");
    const QString extra = QStringLiteral("rms");
    const QImage image = Drawn(
        [&](Dc& dc) { DrawAxisLeft(&dc, axis, ticks, kDvToolkitAxesBlack, &Pinned(), 1, true, unit, extra); }, 200, 200);
    const Canvas c = AsCanvas(image);
    // Rows 40 to 190 are 151 pixels: this line includes its end, unlike the one of DrawAxisBelow.
    EXPECT_EQ(c.InColumn(100, 40, 190), 151);
    const int end = axis.right - g.L - g.G;
    for (const AxisTick& t : ticks) {
        SCOPED_TRACE(t.pixel);
        EXPECT_EQ(c.InRow(t.pixel, 100 - g.L, 100), g.L + 1);
        const QRect label = c.InkBoxIn(QRect(0, t.pixel - 10, end + 1, 21));
        // The ink may stop one to three pixels short of the label's end column, which leaves room
        // for the blank margin at the side of the last glyph.
        EXPECT_LE(label.right(), end - 1);
        EXPECT_GE(label.right(), end - 3);
        EXPECT_NEAR(label.center().y(), t.pixel, 2);
        // The columns between the label's end and the tick must stay blank.
        EXPECT_EQ(c.InRow(t.pixel, end + 1, 100 - g.L - 1), 0);
    }
    // The unit right-aligned on the axis line, the extra text after a blank.
    const int baseline = axis.top - int(1.5 * g.K);
    int blank = 0;
    Drawn([&](Dc& dc) { blank = MeasureTextWidth(&dc, &Pinned(), QStringLiteral(" "), 0); });
    const QRect titleRows(0, 0, 200, axis.top);
    // Unit and extra text are compared in separate halves, split after column 100, because each
    // reference holds one of the two texts.
    EXPECT_TRUE(SameIn(image, LabelAt(unit, {100, baseline}, 3, 3), QRect(0, 0, 101, axis.top)));
    EXPECT_TRUE(SameIn(image, LabelAt(extra, {100 + blank, baseline}, 1, 3), QRect(101, 0, 99, axis.top)));
    // A unit too wide for the room: one text from left + K.
    const QString wide = QStringLiteral("a very wide unit");
    // The tick list is empty, so the title rows hold the joined text alone.
    const QImage joined = Drawn(
        [&](Dc& dc) { DrawAxisLeft(&dc, axis, {}, kDvToolkitAxesBlack, &Pinned(), 1, true, wide, extra); }, 200, 200);
    EXPECT_TRUE(
        SameIn(joined, LabelAt(wide + QStringLiteral(" ") + extra, {60 + g.K, baseline}, 1, 3), titleRows));
    const QImage noExtra = Drawn(
        [&](Dc& dc) { DrawAxisLeft(&dc, axis, {}, kDvToolkitAxesBlack, &Pinned(), 1, true, wide, QString()); }, 200, 200);
    EXPECT_TRUE(SameIn(noExtra, LabelAt(wide, {60 + g.K, baseline}, 1, 3), titleRows));
}

TEST(DvToolkitAxesTest, TimeAxisShowsItsRangeEndsWhenThereIsRoom) {
    const DvToolkitAxesGeometry g;
    const std::vector<TimeAxisTick> ticks{{QStringLiteral("12:00"), 60}};
    const double start = 8.0e11;
    const double end = start + 3600e3;
    // The narrow axis has room for the end's text only, the wide one for both; the branch at the
    // end of the loop follows from this.
    for (const int width : {120, 390}) {
        SCOPED_TRACE(width);
        const RECT axis{5, 10, 5 + width, 60};
        const QImage image = Drawn(
            [&](Dc& dc) { DrawTimeAxisBelow(&dc, axis, ticks, kDvToolkitAxesBlack, &Pinned(), 1, true, start, end); }, 400,
            70);
        const Canvas c = AsCanvas(image);
        // Columns 5 to 5 + width inclusive, one more than the width.
        EXPECT_EQ(c.InRow(10, 5, 5 + width), width + 1); // the end pixel is set
        EXPECT_EQ(c.InColumn(60, 10, 10 + g.L), g.L + 1);
        // The end's text right-aligned in the lower right corner; the start's at the left only
        // when both fit.
        TimeAxisLabelFormat format;
        QString caption, endText;
        // The end's text comes from the formatter itself, so the test does not fix its wording,
        // only where it is placed.
        format.Choose(-1, -1, &caption, 4);
        format.Format(end, &endText);
        int endWidth = 0;
        Drawn([&](Dc& dc) { endWidth = MeasureTextWidth(&dc, &Pinned(), endText, 0); });
        // A band in the lower part of the image, rows 40 to 59, taken as a whole: its ink box runs
        // from the first text to the last.
        const QRect bottomRows = c.InkBoxIn(QRect(0, 40, 400, 20));
        EXPECT_LE(bottomRows.right(), 5 + width);
        EXPECT_GE(bottomRows.right(), 5 + width - 3);
        EXPECT_LE(bottomRows.bottom(), 59);
        // On the narrow axis no ink may begin left of the end's text, so the start's text is
        // absent. On the wide one the ink must begin within two columns of the axis's left edge at
        // 5, which only the start's text does.
        if (width < 200)
            EXPECT_GE(bottomRows.left(), 5 + width - endWidth);
        else
            EXPECT_LE(bottomRows.left(), 7);
    }
    // Without the flag or with an open range only the ticks.
    const RECT axis{5, 10, 395, 60};
    // Only the start is open here. The corner where the end's text would stand is blank all the
    // same, so one open end drops both texts.
    const Canvas none = AsCanvas(
        Drawn([&](Dc& dc) { DrawTimeAxisBelow(&dc, axis, ticks, kDvToolkitAxesBlack, &Pinned(), 1, true, -DBL_MAX, end); },
              400, 70));
    EXPECT_EQ(none.InkBoxIn(QRect(300, 45, 100, 15)), QRect());
}

// A label centred on its tick would stick out of an end of the axis: it moves inside, or, when
// it would then meet its neighbour's label, it is left out.
TEST(DvToolkitAxesTest, TimeAxisKeepsItsEndLabelsInside) {
    const DvToolkitAxesGeometry g;
    const RECT axis{20, 10, 380, 60};
    const int top = axis.top + g.L + g.G;
    const QRect labelRows(0, top - 1, 400, axis.bottom - top + 1);
    const QString first = QStringLiteral("06:00:00"), middle = QStringLiteral("06:02:00"),
                  last = QStringLiteral("06:04:00"), near = QStringLiteral("06:03:50");
    // Builds an expected image from texts alone, each with its point and horizontal alignment.
    const auto labels = [&](const std::vector<std::tuple<QString, POINT, int>>& texts) {
        return Drawn(
            [&](Dc& dc) {
                for (const auto& [text, at, h] : texts)
                    DrawTextAligned(&dc, text, at, kDvToolkitAxesBlack, &Pinned(), h, 1, true, nullptr);
            },
            400, 70);
    };
    // In the second case the last label is dropped and its neighbour kept, the opposite of
    // DrawAxisBelow, where the label before the last one goes.
    struct Case {
        const char* what;
        std::vector<TimeAxisTick> ticks;
        QImage expected;
    } const cases[] = {
        {"both ends move inside",
         {{first, 20}, {middle, 200}, {last, 380}},
         labels({{first, {20, top}, 1}, {middle, {200, top}, 2}, {last, {380, top}, 3}})},
        {"the last one would meet its neighbour",
         {{middle, 200}, {near, 340}, {last, 380}},
         labels({{middle, {200, top}, 2}, {near, {340, top}, 2}})},
        {"labels within the ends stay centred", {{middle, 200}}, labels({{middle, {200, top}, 2}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QImage image = Drawn(
            [&](Dc& dc) {
                // The flag is off, so no range texts can mix with the tick labels being compared.
                DrawTimeAxisBelow(&dc, axis, c.ticks, kDvToolkitAxesBlack, &Pinned(), 1, false, 0, 0);
            },
            400, 70);
        EXPECT_TRUE(SameIn(image, c.expected, labelRows));
        const QRect ink = AsCanvas(image).InkBoxIn(labelRows);
        EXPECT_GE(ink.left(), axis.left);
        EXPECT_LE(ink.right(), axis.right);
        // Every tick is drawn.
        for (const TimeAxisTick& tick : c.ticks)
            EXPECT_EQ(AsCanvas(image).InColumn(tick.pixel, axis.top, axis.top + g.L), g.L + 1) << tick.pixel;
    }
}

TEST(DvToolkitAxesTest, MarkersAndLevelLinesAtTheirValues) {
    // Maps a value to the pixel of the same number, so the values below can be read as positions.
    const CLinearTransform identity(0, 100, 0, 100);
    const RECT rect{10, 10, 90, 90};
    // One pixel above the rectangle: skipped.
    const Canvas above = AsCanvas(Drawn([&](Dc& dc) {
        DrawRightMarkers(&dc, rect, &Pinned(), &identity, kDvToolkitAxesBlack, {{9, kDvToolkitAxesRed, QString()}});
        DrawLevelLines(&dc, &Pinned(), rect, &identity, {{9, kDvToolkitAxesRed, QString()}}, 1);
    }));
    EXPECT_EQ(above.Painted(), 0);
    int side = 0;
    // The expected marker size, half the font's line height cut to an integer.
    Drawn([&](Dc& dc) { side = int(0.5 * FontLineHeight(&dc, &Pinned())); });
    const Canvas right = AsCanvas(Drawn([&](Dc& dc) {
        DrawRightMarkers(&dc, rect, &Pinned(), &identity, kDvToolkitAxesBlack,
                         {{10, kDvToolkitAxesRed, QString()}, {50, kDvToolkitAxesBlue, QString()}});
    }));
    // The area keeps clear of the marker at 10, so the ink box belongs to the one at 50.
    const QRect at50 = right.InkBoxIn(QRect(60, 30, 40, 40));
    // The marker sits against the rectangle's right edge at 90.
    EXPECT_NEAR(at50.right(), 89, 1);
    EXPECT_NEAR(at50.center().y(), 50, 1);
    EXPECT_NEAR(at50.height(), side, 2);
    // The value 10 is exactly on the rectangle's top edge and is still drawn, while 9 above was
    // skipped.
    EXPECT_FALSE(right.InkBoxIn(QRect(60, 0, 40, 20)).isEmpty());
    const Canvas bottom = AsCanvas(Drawn([&](Dc& dc) {
        DrawBottomMarkers(&dc, rect, &Pinned(), &identity, kDvToolkitAxesBlack,
                          {{40, kDvToolkitAxesRed, QString()}, {200, kDvToolkitAxesRed, QString()}});
    }));
    const QRect at40 = bottom.InkBoxIn(QRect(0, 0, 100, 100));
    EXPECT_NEAR(at40.bottom(), 89, 1);
    EXPECT_NEAR(at40.center().x(), 40, 1);
    const Canvas levels = AsCanvas(Drawn([&](Dc& dc) {
        DrawLevelLines(&dc, &Pinned(), rect, &identity, {{30, kDvToolkitAxesRed, QString()}, {95, kDvToolkitAxesRed, QString()}}, 1);
    }));
    EXPECT_EQ(levels.InRow(30, 0, 99), 81);
    EXPECT_EQ(levels.Pixel(90, 30), kDvToolkitAxesRedRgb);
    // The line at 30 covers columns 10 to 90, 81 pixels with its end. The total being 81 too shows
    // that the level at 95, below the rectangle, added nothing.
    EXPECT_EQ(levels.Painted(), 81);
    // Nothing without a transform.
    EXPECT_EQ(AsCanvas(Drawn([&](Dc& dc) {
                  DrawBottomMarkers(&dc, rect, &Pinned(), nullptr, kDvToolkitAxesBlack, {{40, kDvToolkitAxesRed, QString()}});
                  DrawLevelLines(&dc, &Pinned(), rect, nullptr, {{40, kDvToolkitAxesRed, QString()}}, 1);
              })).Painted(),
              0);
}

TEST(DvToolkitAxesTest, GridLinesDottedAtWidthOneSolidWider) {
    const RECT rect{10, 10, 90, 90};
    const std::vector<AxisTick> x{{QString(), 0, 30}, {QString(), 0, 95}};
    const std::vector<AxisTick> y{{QString(), 0, 50}};
    const Canvas thin = AsCanvas(Drawn([&](Dc& dc) { DrawGridLines(&dc, 1, kDvToolkitAxesBlue, x, y, rect); }));
    // The count over 80 rows is held between 20 and 60, so neither a solid line nor a nearly empty
    // one passes, whatever the exact dot pattern.
    const int column = thin.InColumn(30, 10, 89);
    EXPECT_GT(column, 20);
    EXPECT_LT(column, 60);
    EXPECT_TRUE(thin.At(30, 90)); // the end pixel
    EXPECT_TRUE(thin.At(90, 50));
    // The x tick at 95 is right of the rectangle's edge at 90 and gets no line.
    EXPECT_EQ(thin.InColumn(95, 0, 99), 0);
    const Canvas wide = AsCanvas(Drawn([&](Dc& dc) { DrawGridLines(&dc, 2, kDvToolkitAxesBlue, x, y, rect); }));
    // A pen two pixels wide may take its second column on either side, so three columns are added
    // up. A solid line gives at least the 81 rows from 10 to 90.
    EXPECT_EQ(wide.InColumn(30, 10, 90) + wide.InColumn(29, 10, 90) + wide.InColumn(31, 10, 90) >= 81, true);
    EXPECT_GE(wide.InRow(50, 10, 90) + wide.InRow(49, 10, 90) + wide.InRow(51, 10, 90), 81);
    const Canvas rows = AsCanvas(Drawn([&](Dc& dc) { DrawHorizontalGridLines(&dc, 1, kDvToolkitAxesBlue, y, rect); }));
    EXPECT_EQ(rows.InkBox(), QRect(10, 50, 81, 1)); // only the row, its end pixel set
    EXPECT_GT(rows.InRow(50, 10, 90), 20);
}

TEST(DvToolkitAxesTest, AxesDrawAndLeaveTheContext) {
    // Static, as are the lists after it, so that the table's lambdas can use them without a
    // capture.
    static const std::vector<AxisTick> xTicks{
        {QStringLiteral("0"), 0, 20}, {QStringLiteral("50"), 50, 100}, {QStringLiteral("100"), 100, 180}};
    static const std::vector<AxisTick> yTicks{{QStringLiteral("1"), 1, 30}, {QStringLiteral("2"), 2, 70}};
    static const CLinearTransform identity(0, 200, 0, 200);
    std::vector<Primitive> table = {
        {"DrawAxisBelow",
         [](Dc* dc) {
             DrawAxisBelow(dc, {20, 20, 180, 60}, {0, 0, 200, 100}, xTicks, kDvToolkitAxesBlack, &Pinned(), 1);
         },
         [](const Canvas& c) { EXPECT_TRUE(c.At(100, 21)); }},
        {"DrawAxisAbove",
         [](Dc* dc) {
             DrawAxisAbove(dc, {20, 20, 180, 80}, xTicks, kDvToolkitAxesBlack, &Pinned(), 2, {0, 0, 200, 100});
         },
         [](const Canvas& c) { EXPECT_TRUE(c.At(100, 79)); }},
        {"DrawTimeAxisBelow",
         [](Dc* dc) {
             DrawTimeAxisBelow(dc, {5, 20, 195, 90}, {{QStringLiteral("12:00"), 100}}, kDvToolkitAxesBlack, &Pinned(), 1,
                               true, 8.0e11, 8.0e11 + 6e5);
         },
         [](const Canvas& c) { EXPECT_TRUE(c.At(195, 20)); }},
        {"DrawAxisLeft with title",
         [](Dc* dc) {
             DrawAxisLeft(dc, {40, 20, 100, 95}, yTicks, kDvToolkitAxesBlack, &Pinned(), 1, true, QStringLiteral("mm/s"),
                          QStringLiteral("rms"));
         },
         [](const Canvas& c) { EXPECT_TRUE(c.At(100, 50)); }},
        {"DrawGridLines and DrawHorizontalGridLines",
         [](Dc* dc) {
             DrawGridLines(dc, 1, kDvToolkitAxesBlue, xTicks, yTicks, {10, 10, 190, 90});
             DrawHorizontalGridLines(dc, 2, kDvToolkitAxesRed, {{QString(), 0, 50}}, {10, 10, 190, 90});
         },
         [](const Canvas& c) { EXPECT_TRUE(c.At(20, 90)); }},
        {"Markers and level lines",
         [](Dc* dc) {
             DrawBottomMarkers(dc, {10, 10, 190, 90}, &Pinned(), &identity, kDvToolkitAxesBlack, {{60, kDvToolkitAxesRed, QString()}});
             DrawRightMarkers(dc, {10, 10, 190, 90}, &Pinned(), &identity, kDvToolkitAxesBlack, {{40, kDvToolkitAxesBlue, QString()}});
             DrawLevelLines(dc, &Pinned(), {10, 10, 190, 90}, &identity, {{70, kDvToolkitAxesRed, QString()}}, 2);
         },
         [](const Canvas& c) {
             // Markers are probed two pixels inside the bottom and right edges, where their bodies
             // lie, and the level line at the row equal to its value.
             EXPECT_TRUE(c.At(60, 88));
             EXPECT_TRUE(c.At(188, 40));
             EXPECT_TRUE(c.At(100, 70));
         }},
    };
    // Exact positions were checked by the tests above, so one probe or a few per entry are enough
    // here to show that each call painted.
    RunPrimitiveTable(table, "dv-toolkit-axes.png", 200, 100);
}

} // namespace
