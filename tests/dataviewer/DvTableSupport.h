#pragma once

// The table widgets on a page over the value fixture's database: the grid's geometry as the
// test computes it from the page's font, and the pixels of a plot strip.
#include "dataviewer/tables/DvTableGrid.h"

#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesToolkitText.h"
#include "core/NumericUtils.h"
#include "platform/ui/Dc.h"
#include "tests/dataviewer/DvValueFixture.h"

#include <QPainter>

#include <cstdlib>
#include <initializer_list>
#include <string>

namespace dvtest {

constexpr QRgb kStripBack = 0xC8E6FF; // "RGB(200,230,255)": no grey of the smoothed texts
constexpr QRgb kBorder = 0xFF00FF;    // "RGB(255,0,255)"
inline const std::string kTableStyle = R"js("graph_prop": {"border_size": 0, "border_color": "RGB(255,0,255)",
    "color": "RGB(0,0,0)", "plot_background_color": "RGB(200,230,255)", "grid_clr": "RGB(0,160,0)",
    "number_precision": 3)js";

// The grid of a table filling a page: header and row heights, the pad, the columns' edges.
struct Grid {
    int h = 0;
    int header = 0;
    int row = 0;
    int pad = 0;
    int w3 = 0;
    int h0 = 0;
    int barLeft = 0; // the bar column's left edge
    int width = 0;
    int Tick0() const { return barLeft + w3; }
    int TickEnd() const { return width - w3; }
    int RowTop(int i) const { return header + i * row; }
};

inline Grid GridOf(const QWidget& page, const CFont* font, std::initializer_list<double> fractions) {
    QImage image(8, 8, QImage::Format_RGB32);
    QPainter painter(&image);
    platform::ui::Dc dc(painter);
    Grid g;
    g.h = GetFontHeight(&dc, font);
    g.header = RoundToInt(3.5 * g.h);
    g.row = RoundToInt(2.5 * g.h);
    g.pad = RoundToInt(0.3 * g.h);
    g.w3 = MeasureTextWidth(&dc, font, QStringLiteral("000"), 0);
    g.h0 = CalcTextHeight(&dc, font, QStringLiteral("0"), 0) / 2;
    g.width = page.width();
    for (double f : fractions)
        g.barLeft += RoundToInt(g.width * f);
    return g;
}

inline QRgb Pixel(const QImage& image, int x, int y) {
    return image.pixel(x, y) & 0xFFFFFF;
}

// The bounds of the pixels nearer the colour than white and black: a smoothed text's too.
inline QRect TintIn(const QImage& image, const QRect& within, QRgb rgb) {
    const auto distance = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
    };
    QRect bounds;
    for (int y = within.top(); y <= within.bottom(); ++y)
        for (int x = within.left(); x <= within.right(); ++x) {
            const QRgb p = image.pixel(x, y);
            const int d = distance(p, rgb);
            if (d < distance(p, qRgb(255, 255, 255)) && d < distance(p, qRgb(0, 0, 0)))
                bounds |= QRect(x, y, 1, 1);
        }
    return bounds;
}

} // namespace dvtest
