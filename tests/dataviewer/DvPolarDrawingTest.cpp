// The polar frame's drawing on a plain image: the description texts beside the square by its
// alignment, and the newest point's label in each quadrant, located by their ink.
#include "dataviewer/polar/DvPolarFunc.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "platform/ui/Dc.h"

#include <QDir>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Text is smoothed: its ink is told by its hue rather than an exact colour.
bool IsDark(QRgb p) {
    return qGray(p) < 230;
}
bool IsRed(QRgb p) {
    return qRed(p) > 160 && qGreen(p) < 140 && qBlue(p) < 140;
}
bool IsBlue(QRgb p) {
    return qBlue(p) > 140 && qGreen(p) < 110 && qRed(p) < 200;
}

class DvPolarDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(
            CreateFontFromSpec(m_Font, FontSpec{QStringLiteral("Arial"), 12, QStringLiteral("normal")}));
    }
    // A white image of the size with what draw paints on it.
    QImage Paint(int w, int h, const std::function<void(Dc*)>& draw) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        Dc dc(painter);
        draw(&dc);
        painter.end();
        return image;
    }
    int Measure(const std::function<int(Dc*)>& measure) {
        int out = 0;
        Paint(4, 4, [&](Dc* dc) { out = measure(dc); });
        return out;
    }
    static void Save(const QImage& image, const QString& name) {
        const QString folder = QStringLiteral(ORVEX_ARTEFACT_DIR);
        QDir().mkpath(folder);
        image.save(folder + QStringLiteral("/dataviewer-") + name + QStringLiteral(".png"));
    }
    std::unique_ptr<CFont> m_Font;
};

// The bounds of the pixels of the colour, in rows from top to bottom grouped where an empty
// row parts them.
std::vector<QRect> InkLines(const QImage& image) {
    std::vector<QRect> lines;
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        QRect row;
        for (int x = 0; x < image.width(); ++x)
            if (IsDark(image.pixel(x, y)))
                row |= QRect(x, y, 1, 1);
        if (row.isNull()) {
            inLine = false;
            continue;
        }
        if (!inLine)
            lines.emplace_back();
        lines.back() |= row;
        inLine = true;
    }
    return lines;
}

// The text's ink sits at the anchor as the alignment says (1 left or top, 2 centre, 3 right or
// bottom), within a pixel or two of glyph bearing (the texts end in upright strokes, whose
// bearing is small).
void ExpectAnchored(const QRect& ink, POINT at, int h, int v, int fontHeight) {
    const int x = h == 1 ? ink.left() : h == 3 ? ink.right() + 1 : ink.center().x();
    EXPECT_NEAR(x, at.x, 2) << "h " << h;
    if (v == 1) {
        EXPECT_GE(ink.top(), at.y - 1);
        EXPECT_LE(ink.top(), at.y + fontHeight / 2);
    } else {
        EXPECT_LE(ink.bottom(), at.y + 1);
        EXPECT_GE(ink.bottom(), at.y - fontHeight);
    }
}

struct Geometry {
    RECT content, square;
    int w6, tw, d2, d4, gap;
};

TEST_F(DvPolarDrawing, TheDescriptionsGoToTheSideAwayFromTheAlignment) {
    const QString main = QStringLiteral("MAIN HEAD"), second = QStringLiteral("SECOND");
    const int f = Measure([&](Dc* dc) { return GetFontBodyHeight(dc, m_Font.get()); });
    const int height = Measure([&](Dc* dc) { return GetFontHeight(dc, m_Font.get()); });
    const int gap = f;
    using Anchor = std::function<POINT(const Geometry&)>;
    struct Case {
        RECT content;
        int align, valign;
        QString main;
        Anchor at;
        int h, v, dy; // the second text's step: +1 down, -1 up
    };
    const RECT wide{0, 0, 400, 200}, narrow{0, 0, 260, 200}, tall{0, 0, 200, 400};
    const QString longMain = QStringLiteral("MAIN DESCRIPTION HEAD");
    auto leftOf = [](const Geometry& g) { return std::max(g.square.left + g.w6, g.content.left + g.tw); };
    auto rightOf = [](const Geometry& g) { return std::min(g.square.right - g.w6, g.content.right - g.tw); };
    auto top = [](const Geometry& g) {
        return std::abs(g.square.top - g.content.top) < g.d4 ? g.content.top - g.gap + g.d4
                                                             : g.square.top - g.gap;
    };
    auto bottom = [](const Geometry& g) {
        return std::abs(g.content.bottom - g.square.bottom) < g.d4 ? g.content.bottom - g.d4 + g.gap
                                                                   : g.square.bottom + g.gap;
    };
    const Case cases[] = {
        // Wider than high: beside the square.
        {wide, 3, 3, main,
         [&](const Geometry& g) {
             return POINT{leftOf(g), g.square.top};
         },
         3, 1, +1},
        {wide, 3, 1, main,
         [&](const Geometry& g) {
             return POINT{leftOf(g), g.square.bottom};
         },
         3, 3, -1},
        {wide, 1, 1, main,
         [&](const Geometry& g) {
             return POINT{rightOf(g), g.square.bottom};
         },
         1, 3, -1},
        {wide, 2, 2, main,
         [](const Geometry& g) {
             return POINT{(g.square.left + g.square.right) / 2, g.square.top};
         },
         2, 1, +1},
        {wide, 0, 0, main,
         [&](const Geometry& g) {
             return POINT{rightOf(g), g.square.top};
         },
         1, 1, +1},
        // A long text is kept inside the content.
        {narrow, 3, 3, longMain,
         [&](const Geometry& g) {
             return POINT{leftOf(g), g.square.top};
         },
         3, 1, +1},
        // Not wider than high: above or below it.
        {tall, 3, 3, main,
         [&](const Geometry& g) {
             return POINT{g.square.left, top(g)};
         },
         1, 3, -1},
        {tall, 3, 1, main,
         [&](const Geometry& g) {
             return POINT{g.square.left, bottom(g)};
         },
         1, 1, +1},
        {tall, 1, 1, main,
         [&](const Geometry& g) {
             return POINT{g.square.right, bottom(g)};
         },
         3, 1, +1},
        {tall, 2, 2, main,
         [&](const Geometry& g) {
             return POINT{(g.square.left + g.square.right) / 2, top(g)};
         },
         2, 3, -1},
        {tall, 0, 3, main,
         [&](const Geometry& g) {
             return POINT{g.square.right, top(g)};
         },
         3, 3, -1},
        {tall, 0, 1, main,
         [&](const Geometry& g) {
             return POINT{g.square.right, top(g)};
         },
         3, 3, -1}, // near top
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(index);
        Geometry g{c.content, {}, 0, 0, 2 * f, 4 * f, gap};
        DVIPolarFunc::GetPolarSquare(c.content, c.align, c.valign, &g.square);
        g.w6 = g.square.Width() / 6;
        g.tw = Measure([&](Dc* dc) {
            return std::max(MeasureText(dc, m_Font.get(), c.main).width(),
                            MeasureText(dc, m_Font.get(), second).width());
        });
        const QImage image = Paint(c.content.Width(), c.content.Height(), [&](Dc* dc) {
            DVIPolarFunc::DrawPolarDescription(dc, m_Font.get(), 0, g.square, c.content, gap, c.align,
                                               c.valign, c.main, second);
        });
        Save(image, QStringLiteral("polar-description-%1").arg(index++));
        const std::vector<QRect> lines = InkLines(image);
        ASSERT_EQ(lines.size(), 2u);
        const QRect& mainInk = c.dy > 0 ? lines[0] : lines[1];
        const QRect& secondInk = c.dy > 0 ? lines[1] : lines[0];
        const POINT at = c.at(g);
        ExpectAnchored(mainInk, at, c.h, c.v, height);
        ExpectAnchored(secondInk, POINT{at.x, at.y + c.dy * g.d2}, c.h, c.v, height);
        // Neither text runs out of the content.
        EXPECT_GE(mainInk.left(), c.content.left);
        EXPECT_LE(mainInk.right(), c.content.right);
    }
}

TEST_F(DvPolarDrawing, TheNewestPointsLabelLeansTowardsTheCentre) {
    const RECT square{0, 0, 200, 200};
    const QString text = QStringLiteral("[1.5; 2.5]");
    struct Case {
        POINT point;
        bool left, above; // where the text goes from the point
    };
    const Case cases[] = {
        {{150, 50}, true, true},   // upper right
        {{50, 50}, false, true},   // upper left
        {{50, 150}, false, false}, // lower left
        {{150, 150}, true, false}, // lower right
        {{100, 100}, false, true}, // on the centre: right of it and above
    };
    const int s = Measure([&](Dc* dc) { return int(0.7 * GetFontBodyHeight(dc, m_Font.get())); });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point.x * 1000 + c.point.y);
        const QImage image = Paint(200, 200, [&](Dc* dc) {
            DVIPolarFunc::DrawLatestPointLabel(dc, m_Font.get(), square, c.point, 0x0000FF, 0xFF0000, text);
        });
        Save(image, QStringLiteral("polar-label-%1-%2").arg(c.point.x).arg(c.point.y));
        // The marker on the point, outlined; the text's ink apart from it.
        EXPECT_TRUE(IsRed(image.pixel(c.point.x, c.point.y)));
        bool outlined = false;
        QRect ink;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x) {
                const bool nearPoint = std::abs(x - c.point.x) <= s && std::abs(y - c.point.y) <= s;
                outlined |= nearPoint && IsBlue(image.pixel(x, y));
                if (!nearPoint && IsRed(image.pixel(x, y)))
                    ink |= QRect(x, y, 1, 1);
            }
        EXPECT_TRUE(outlined);
        ASSERT_FALSE(ink.isNull());
        if (c.left)
            EXPECT_LT(ink.right(), c.point.x);
        else
            EXPECT_GT(ink.left(), c.point.x);
        if (c.above)
            EXPECT_LT(ink.bottom(), c.point.y);
        else
            EXPECT_GT(ink.top(), c.point.y);
    }
}

} // namespace
