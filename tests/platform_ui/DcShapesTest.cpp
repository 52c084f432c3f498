// The Windows drawing calls added for the graph primitives, on a QImage probed pixel by pixel:
// text placed by its alignment, polylines cut like LineTo chains, polygons by fill mode,
// ellipses and arcs, unblended copies, and the two scopes that put a context back.
#include "platform/ui/Dc.h"
#include "platform/ui/DcGuards.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <vector>

using namespace platform::ui;

namespace {

// Draws with Dc on small images and compares exact pixels, so a shift of one column or row fails.
// White makes the canvas, InkBox measures what was painted and Differing compares two ways of
// drawing the same thing. Several tests also hand a picture to the shared Sheet, which the fixture
// saves once after the last test. Tests that change painter settings check as well that Dc and its
// scopes put them back.
const QRgb kWhite = qRgb(255, 255, 255);

QImage White(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// The box around the pixels that differ from the background; null when none do.
QRect InkBox(const QImage& image, QRgb background = kWhite) {
    // Starts as a null rectangle, and uniting that with the first differing pixel gives just that
    // pixel, so no special first case is needed.
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != background)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Counts unequal pixels over the size of a; b must be at least as large.
int Differing(const QImage& a, const QImage& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

QFont TextFont() {
    QFont font(QStringLiteral("Liberation Sans"));
    // A size in pixels, not points, keeps the text metrics independent of the screen's resolution.
    font.setPixelSize(16);
    return font;
}

// The pictures of this file side by side, saved once all are drawn.
struct Sheet {
    std::vector<std::pair<QString, QImage>> pictures;
    void Add(const QString& name, const QImage& image) { pictures.emplace_back(name, image); }
    void Save() const {
        int width = 0;
        int height = 0;
        for (const auto& [name, image] : pictures) {
            // Each picture takes its own width plus a gap of 4 columns, and the drawing loop below
            // has to step by the same amount.
            width += image.width() + 4;
            height = std::max(height, image.height());
        }
        QImage sheet(width, height, QImage::Format_RGB32);
        sheet.fill(Qt::gray);
        QPainter painter(&sheet);
        int x = 0;
        for (const auto& [name, image] : pictures) {
            painter.drawImage(x, 0, image);
            x += image.width() + 4;
        }
        painter.end();
        QDir().mkpath(QStringLiteral(ORVEX_ARTEFACT_DIR));
        sheet.save(QStringLiteral(ORVEX_ARTEFACT_DIR "/platform-dc-shapes.png"));
    }
};

// The list lives in a static because the test framework makes a new fixture object for every test,
// and a member would lose the pictures in between.
Sheet& Pictures() {
    static Sheet sheet;
    return sheet;
}

class DcShapesTest : public ::testing::Test {
protected:
    static void TearDownTestSuite() { Pictures().Save(); }
};

} // namespace

TEST_F(DcShapesTest, TextOutPlacesTheCellByTheAlignmentOnBothBackgrounds) {
    const QFont font = TextFont();
    const QFontMetrics metrics(font);
    const QString text = QStringLiteral("HgH");
    const int w = metrics.horizontalAdvance(text);
    // The cell is ascent plus descent high, without leading, and the positions expected below
    // build on that.
    const int h = metrics.ascent() + metrics.descent();
    const int x = 100;
    const int y = 40;
    struct Case {
        uint32_t align;
        const char* name;
        QRect cell;
    };
    // Each cell is the one corner of the text that the alignment pins to (100, 40), worked back to
    // the top left. Right alignment moves it left by w, centre by w / 2, bottom up by h and
    // baseline up by the ascent.
    const Case cases[] = {
        {TA_LEFT | TA_TOP, "left top", QRect(x, y, w, h)},
        {TA_RIGHT | TA_TOP, "right top", QRect(x - w, y, w, h)},
        {TA_CENTER | TA_TOP, "centre top", QRect(x - w / 2, y, w, h)},
        {TA_LEFT | TA_BOTTOM, "left bottom", QRect(x, y - h, w, h)},
        {TA_CENTER | TA_BOTTOM, "centre bottom", QRect(x - w / 2, y - h, w, h)},
        {TA_LEFT | TA_BASELINE, "left baseline", QRect(x, y - metrics.ascent(), w, h)},
        {TA_RIGHT | TA_BASELINE, "right baseline", QRect(x - w, y - metrics.ascent(), w, h)},
    };
    QImage strip = White(200, 80 * int(std::size(cases)));
    int row = 0;
    for (const Case& c : cases) {
        for (const int mode : {OPAQUE, TRANSPARENT}) {
            SCOPED_TRACE(std::string(c.name) + (mode == OPAQUE ? " opaque" : " transparent"));
            QImage image = White(200, 80);
            QPainter painter(&image);
            painter.setFont(font);
            const QPen pen(Qt::green, 2);
            painter.setPen(pen);
            Dc dc(painter);
            dc.SetBkMode(mode);
            dc.SetBkColor(QColor(255, 255, 0));
            dc.SetTextColor(QColor(200, 0, 0));
            // The call returns the alignment that was set before, here the default of a fresh Dc.
            EXPECT_EQ(dc.SetTextAlign(c.align), TA_LEFT | TA_TOP);
            EXPECT_EQ(dc.GetTextAlign(), c.align);
            dc.TextOut(x, y, text);
            EXPECT_EQ(painter.pen(), pen) << "the text colour is not left selected";
            painter.end();
            const QRect ink = InkBox(image);
            if (mode == OPAQUE) {
                // The background fills the whole cell, so the painted box must match it exactly;
                // this also shows that no glyph sticks out.
                EXPECT_EQ(ink, c.cell);
                EXPECT_EQ(image.pixel(c.cell.topLeft()), qRgb(255, 255, 0));
                EXPECT_EQ(image.pixel(c.cell.bottomRight()), qRgb(255, 255, 0));
            } else {
                ASSERT_FALSE(ink.isNull());
                EXPECT_TRUE(c.cell.contains(ink)) << "ink outside the cell";
                EXPECT_GT(ink.height(), h / 2);
                // "H" sits on the baseline, "g" goes below it.
                const int baseline = c.cell.top() + metrics.ascent();
                // The descender of the "g" must reach below the baseline, which fails if the
                // baseline were taken for the bottom of the cell.
                EXPECT_GT(ink.bottom(), baseline);
                EXPECT_GE(image.pixelColor(c.cell.left() + 2, baseline - 3).red(), 150);
                // The unnamed painter ends with this statement, which frees the strip for the next
                // one. Only the transparent pictures are kept, one row of 80 pixels for each
                // alignment.
                QPainter(&strip).drawImage(0, 80 * row, image);
            }
        }
        ++row;
    }
    Pictures().Add(QStringLiteral("text"), strip);
}

TEST_F(DcShapesTest, PolylineColoursWhatALineToChainColours) {
    // Diagonals of every slope, steep ones upwards, a repeated point and axis-parallel runs.
    const std::vector<POINT> points = {{5, 60},   {11, 18},  {18, 75},  {18, 75},  {24, 82},  {30, 11},
                                       {36, 68},  {42, 43},  {47, 52},  {54, 34},  {59, 11},  {59, 40},
                                       {90, 40},  {96, 24},  {103, 26}, {108, 16}, {115, 45}, {119, 60},
                                       {140, 61}, {141, 90}, {170, 5},  {185, 88}};
    for (const int width : {0, 1, 3}) {
        SCOPED_TRACE(width);
        QImage chain = White(200, 100);
        // The copies share their pixels until one is painted on, so all three start out white and
        // stay independent.
        QImage polyline = chain;
        QImage polylineTo = chain;
        {
            QPainter painter(&chain);
            painter.setPen(QPen(Qt::black, width));
            Dc dc(painter);
            dc.MoveTo(points[0].x, points[0].y);
            for (size_t i = 1; i < points.size(); ++i)
                dc.LineTo(points[i].x, points[i].y);
        }
        {
            QPainter painter(&polyline);
            painter.setPen(QPen(Qt::black, width));
            // The chain is drawn without smoothing, so the pictures can be equal only if Polyline
            // draws unsmoothed although the hint is on. The hint must be on again afterwards.
            painter.setRenderHint(QPainter::Antialiasing, true);
            Dc dc(painter);
            // A position that is not one of the points, so that any change by Polyline would show.
            dc.MoveTo(1, 2);
            dc.Polyline(points.data(), int(points.size()));
            EXPECT_EQ(dc.GetCurrentPosition(), (POINT{1, 2})) << "Polyline keeps the position";
            EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        }
        {
            QPainter painter(&polylineTo);
            painter.setPen(QPen(Qt::black, width));
            Dc dc(painter);
            dc.MoveTo(points[0].x, points[0].y);
            // PolylineTo begins at the current position, so the first point goes to MoveTo and
            // only the others are passed.
            dc.PolylineTo(points.data() + 1, int(points.size()) - 1);
            EXPECT_EQ(dc.GetCurrentPosition(), points.back());
        }
        EXPECT_EQ(Differing(chain, polyline), 0);
        EXPECT_EQ(Differing(chain, polylineTo), 0);
        // Left out for the pen of width 3, whose thickness could colour the end point from the
        // side.
        if (width <= 1) {
            EXPECT_EQ(polyline.pixel(185, 88), kWhite) << "the last point is left out";
            EXPECT_NE(polyline.pixel(184, 86), kWhite);
            EXPECT_NE(polyline.pixel(5, 60), kWhite) << "the first point is drawn";
        }
        if (width == 0)
            Pictures().Add(QStringLiteral("polyline"), polyline);
    }
}

TEST_F(DcShapesTest, PolygonFillsASelfCrossingStarByTheFillMode) {
    // A pentagram around (50, 50): its inner pentagon is crossed twice.
    const std::vector<POINT> star = {{50, 5}, {76, 86}, {7, 36}, {93, 36}, {24, 86}};
    QImage pair = White(200, 100);
    for (const int mode : {ALTERNATE, WINDING}) {
        SCOPED_TRACE(mode);
        QImage image = White(100, 100);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        painter.setBrush(QColor(0, 0, 255));
        Dc dc(painter);
        EXPECT_EQ(dc.GetPolyFillMode(), ALTERNATE);
        dc.SetPolyFillMode(mode);
        dc.Polygon(star.data(), int(star.size()));
        painter.end();
        // ALTERNATE fills where the number of crossings is odd, so the centre with two stays
        // white. WINDING fills where the count is not zero, so it turns blue.
        EXPECT_EQ(image.pixel(50, 55), mode == WINDING ? qRgb(0, 0, 255) : kWhite) << "the centre";
        EXPECT_EQ(image.pixel(50, 20), qRgb(0, 0, 255)) << "a tip";
        EXPECT_EQ(image.pixel(50, 5), qRgb(0, 0, 0)) << "the outline";
        EXPECT_EQ(image.pixel(50, 90), kWhite) << "outside";
        // The corners span x from 7 to 93 and y from 5 to 86, both ends drawn, which makes 87
        // columns and 82 rows.
        EXPECT_EQ(InkBox(image), QRect(7, 5, 87, 82));
        QPainter(&pair).drawImage(mode == WINDING ? 100 : 0, 0, image);
    }
    Pictures().Add(QStringLiteral("polygons"), pair);
}

TEST_F(DcShapesTest, EllipseStaysInsideItsBoundingBox) {
    struct Case {
        const char* name;
        RECT rect;
        QPen pen;
        QRect ink;
    };
    // Right and bottom are left out: 10 to 30 paints columns 10 to 29, 20 in all, and 10 to 24
    // paints 14 rows. Swapped corners are put in order, while a rectangle without width paints
    // nothing, not even an outline.
    const Case cases[] = {
        {"pen and brush", {10, 10, 30, 24}, QPen(Qt::black, 1), QRect(10, 10, 20, 14)},
        {"corners given the other way round", {30, 24, 10, 10}, QPen(Qt::black, 1), QRect(10, 10, 20, 14)},
        {"a circle", {40, 5, 61, 26}, QPen(Qt::black, 0), QRect(40, 5, 21, 21)},
        {"empty", {10, 10, 10, 30}, QPen(Qt::black, 1), QRect()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QImage image = White(70, 40);
        QPainter painter(&image);
        painter.setPen(c.pen);
        painter.setBrush(QColor(255, 0, 0));
        Dc dc(painter);
        dc.Ellipse(c.rect);
        painter.end();
        EXPECT_EQ(InkBox(image), c.ink);
        if (!c.ink.isNull()) {
            EXPECT_EQ(image.pixel(c.ink.center()), qRgb(255, 0, 0));
            EXPECT_EQ(image.pixel(c.ink.topLeft()), kWhite) << "a corner is outside the ellipse";
            // Half way down the left edge the outline touches its box; in the first case that is
            // (10, 17).
            EXPECT_EQ(image.pixel(c.ink.left(), c.ink.top() + c.ink.height() / 2), qRgb(0, 0, 0));
        }
        if (std::string(c.name) == "pen and brush")
            Pictures().Add(QStringLiteral("ellipse"), image);
    }
}

TEST_F(DcShapesTest, AngleArcRunsFromTheLineCounterClockwise) {
    for (const double sweep : {90.0, -90.0}) {
        SCOPED_TRACE(sweep);
        QImage image = White(100, 100);
        QPainter painter(&image);
        painter.setPen(QPen(Qt::black, 1));
        Dc dc(painter);
        dc.MoveTo(10, 50);
        // Draws a line from (10, 50) to the start of the arc at (70, 50), then the arc. As y grows
        // downwards, a sweep of +90 ends at the top, (50, 30), and -90 at the bottom, (50, 70).
        dc.AngleArc(50, 50, 20, 0.0, sweep);
        EXPECT_EQ(dc.GetCurrentPosition(), (POINT{50, sweep > 0 ? 30 : 70}));
        painter.end();
        EXPECT_NE(image.pixel(10, 50), kWhite) << "the line from the position";
        EXPECT_NE(image.pixel(69, 50), kWhite);
        const int up = sweep > 0 ? 30 : 70;
        const int down = sweep > 0 ? 70 : 30;
        EXPECT_NE(image.pixel(50, up), kWhite) << "the arc's end";
        // At 45 degrees a radius of 20 reaches about 14 along each axis. With up at 30 this gives
        // y = 50 - 20 * 14 / 20 = 36, so the pixel is (64, 36).
        EXPECT_NE(image.pixel(64, 50 + (up - 50) * 14 / 20), kWhite) << "on the arc at 45 degrees";
        EXPECT_EQ(image.pixel(50, down), kWhite) << "the other side";
        // The mirrored point at x = 50 - 14 is 135 degrees round, past the end of a quarter turn.
        EXPECT_EQ(image.pixel(36, 50 + (up - 50) * 14 / 20), kWhite) << "beyond the sweep";
    }
}

TEST_F(DcShapesTest, BlitsCopyPixelsUnblendedAndUnsmoothed) {
    QImage source(2, 2, QImage::Format_ARGB32);
    source.setPixel(0, 0, qRgba(255, 0, 0, 255));
    source.setPixel(1, 0, qRgba(0, 255, 0, 255));
    source.setPixel(0, 1, qRgba(0, 0, 255, 255));
    // Fully transparent, so it tells copying from blending: blended onto white it would leave
    // white.
    source.setPixel(1, 1, qRgba(0, 0, 0, 0));
    // The format needs an alpha channel, or the copied transparency could not be read back.
    QImage target(20, 20, QImage::Format_ARGB32);
    target.fill(Qt::white);
    {
        QPainter painter(&target);
        // Switched on so that the stretch would blur its edges if it followed the painter's hint.
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        Dc dc(painter);
        dc.BitBlt(1, 1, 2, 2, source, 0, 0);
        dc.StretchBlt(10, 10, 8, 8, source, 0, 0, 2, 2);
        dc.BitBlt(5, 5, 1, 1, source, 1, 0);
        EXPECT_EQ(painter.compositionMode(), QPainter::CompositionMode_SourceOver);
        EXPECT_TRUE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    }
    EXPECT_EQ(target.pixel(1, 1), qRgba(255, 0, 0, 255));
    EXPECT_EQ(target.pixel(2, 2), qRgba(0, 0, 0, 0)) << "copied, not blended";
    EXPECT_EQ(target.pixel(5, 5), qRgba(0, 255, 0, 255)) << "from the source's offset";
    EXPECT_EQ(target.pixel(3, 3), qRgba(255, 255, 255, 255));
    // Four-pixel blocks with hard edges.
    EXPECT_EQ(target.pixel(13, 10), qRgba(255, 0, 0, 255));
    EXPECT_EQ(target.pixel(14, 10), qRgba(0, 255, 0, 255));
    EXPECT_EQ(target.pixel(13, 14), qRgba(0, 0, 255, 255));
    EXPECT_EQ(target.pixel(17, 17), qRgba(0, 0, 0, 0));
    EXPECT_EQ(target.pixel(18, 18), qRgba(255, 255, 255, 255));
}

TEST_F(DcShapesTest, PenColourIsTheSelectedPensEvenANullOne) {
    QImage image = White(4, 4);
    QPainter painter(&image);
    Dc dc(painter);
    dc.SelectPen(QPen(QColor(1, 2, 3), 1));
    EXPECT_EQ(dc.GetPenColor(), QColor(1, 2, 3));
    // A NoPen pen draws nothing but still carries its colour, and that is what has to come back.
    QPen none(QColor(9, 8, 7), 1, Qt::NoPen);
    dc.SelectPen(none);
    EXPECT_EQ(dc.GetPenColor(), QColor(9, 8, 7));
}

TEST_F(DcShapesTest, StateGuardPutsBackEverythingItRecorded) {
    QImage image = White(60, 60);
    QPainter painter(&image);
    Dc dc(painter);
    // The values set before the guard differ from the defaults where possible, so a guard that
    // only reset the context would fail.
    const QPen pen(Qt::green, 3, Qt::DashLine);
    const QBrush brush(Qt::blue, Qt::Dense4Pattern);
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(17);
    dc.SelectPen(pen);
    dc.SelectBrush(brush);
    dc.SelectFont(font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(QColor(1, 2, 3));
    dc.SetTextColor(QColor(4, 5, 6));
    dc.SetTextAlign(TA_RIGHT | TA_BASELINE);
    dc.SetPolyFillMode(WINDING);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setWorldTransform(QTransform::fromTranslate(5, 7));
    painter.setClipRect(QRect(0, 0, 20, 30));
    // clipRegion() answers in the coordinates of the current transform, so the comparison at the
    // end holds only if transform and clip both come back.
    const QRegion clip = painter.clipRegion();
    {
        DcStateGuard guard(dc);
        dc.SelectPen(QPen(Qt::red));
        dc.SelectBrush(Qt::NoBrush);
        dc.SelectFont(QFont(QStringLiteral("Liberation Mono")));
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(Qt::white);
        dc.SetTextColor(Qt::black);
        dc.SetTextAlign(TA_LEFT);
        dc.SetPolyFillMode(ALTERNATE);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing, false);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // The transform is changed before the clip, so the new clip is set in scaled coordinates
        // and the guard has to undo both together.
        painter.setWorldTransform(QTransform::fromScale(2, 3));
        painter.setClipRect(QRect(1, 1, 2, 2), Qt::IntersectClip);
    }
    EXPECT_EQ(painter.pen(), pen);
    EXPECT_EQ(painter.brush(), brush);
    EXPECT_EQ(painter.font(), font);
    EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
    EXPECT_EQ(dc.GetBkColor(), QColor(1, 2, 3));
    EXPECT_EQ(dc.GetTextColor(), QColor(4, 5, 6));
    EXPECT_EQ(dc.GetTextAlign(), TA_RIGHT | TA_BASELINE);
    EXPECT_EQ(dc.GetPolyFillMode(), WINDING);
    EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
    EXPECT_FALSE(painter.testRenderHint(QPainter::TextAntialiasing));
    EXPECT_FALSE(painter.testRenderHint(QPainter::SmoothPixmapTransform));
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(5, 7));
    EXPECT_TRUE(painter.hasClipping());
    EXPECT_EQ(painter.clipRegion(), clip);

    // Without a clip before, none after.
    painter.setClipping(false);
    {
        DcStateGuard guard(dc);
        painter.setClipRect(QRect(1, 1, 2, 2));
    }
    EXPECT_FALSE(painter.hasClipping());
}

TEST_F(DcShapesTest, GdiPlusScopeFillsBoxesWithArgbAndPutsThePainterBack) {
    // The second argument keeps red in its lowest byte, the result keeps blue there. So 0x00332211
    // is red 0x11, green 0x22, blue 0x33, and with alpha 0x3C in front becomes 0x3C112233.
    EXPECT_EQ(MakeArgb(0x3C, 0x00332211), 0x3C112233u);
    EXPECT_EQ(MakeArgb(255, 0x000000FF), 0xFFFF0000u);
    EXPECT_EQ(ColorFromArgb(0x3C112233), QColor(0x11, 0x22, 0x33, 0x3C));

    QImage image = White(40, 40);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::green, 3));
    painter.setWorldTransform(QTransform::fromTranslate(1, 1));
    painter.setClipRect(QRect(0, 0, 38, 38));
    const QRegion clip = painter.clipRegion();
    Dc dc(painter);
    {
        GdiPlusScope gdiPlus(dc);
        EXPECT_FALSE(painter.testRenderHint(QPainter::Antialiasing)) << "the default mode does not smooth";
        gdiPlus.SetSmoothingMode(SmoothingModeHighQuality);
        EXPECT_TRUE(painter.testRenderHint(QPainter::Antialiasing));
        gdiPlus.SetSmoothingMode(SmoothingModeDefault);
        // With transform and clip cleared, the rectangles below land on plain image coordinates.
        // It also gives the scope two more settings to put back.
        painter.resetTransform();
        painter.setClipping(false);
        gdiPlus.FillRectangle(MakeArgb(255, 0x0000FF), 2, 3, 4, 5);
        gdiPlus.DrawRectangle(MakeArgb(255, 0), 1.0f, 20, 20, 5, 6);
        // A negative width paints nothing; any ink from it would widen the second box checked at
        // the end.
        gdiPlus.FillRectangle(MakeArgb(255, 0x0000FF), 30, 30, -2, 4);
    }
    EXPECT_EQ(painter.pen(), QPen(Qt::green, 3));
    EXPECT_EQ(painter.worldTransform(), QTransform::fromTranslate(1, 1));
    EXPECT_EQ(painter.clipRegion(), clip);
    painter.end();
    EXPECT_EQ(InkBox(image.copy(0, 0, 15, 15)), QRect(2, 3, 4, 5)) << "w x h pixels";
    // The copy starts at (15, 15), so the box is moved back by that much. A width of 5 from 20
    // puts the right line on column 25, which makes 6 columns, and a height of 6 makes 7 rows.
    EXPECT_EQ(InkBox(image.copy(15, 15, 25, 25)).translated(15, 15), QRect(20, 20, 6, 7))
        << "the outline through x + w and y + h";
}
