#include "graphs/overlays/OverlayStandIns.h"

#include "app/controls/AxisTransform.h"
#include "app/controls/DrawPrimitivesTextOut.h"
#include "app/controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>
#include <QPolygon>

#include <cmath>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::POINT;
using platform::ui::RECT;

namespace overlay_standin {

namespace {

QPen SmoothPen(COLORREF color, float width) {
    QPen pen(ColorFromRef(color), width);
    pen.setCapStyle(Qt::FlatCap);
    return pen;
}

void Lines(QPainter& p, std::initializer_list<QLine> lines) {
    for (const QLine& line : lines)
        p.drawLine(line);
}

} // namespace

void DrawMarkerShape(Dc* dc, int shape, POINT c, int s, COLORREF outline, COLORREF fill, float penWidth) {
    if (!dc || shape < 1 || shape == 3 || shape > 13)
        return;
    DcStateGuard guard(*dc);
    QPainter& p = dc->Painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPen pen = SmoothPen(outline, penWidth);
    const QPen thin = SmoothPen(outline, 1.0f);
    const QBrush brush{ColorFromRef(fill)};
    const int half = s / 2;
    const int x = c.x, y = c.y;
    const QRect box(x - half, y - half, s, s);
    p.setBrush(Qt::NoBrush);
    p.setPen(pen);
    switch (shape) {
    case 1: {
        const int h = int(RoundHalfAway(s * 0.5));
        Lines(p, {QLine(x - h, y - h, x + h, y + h), QLine(x - h, y + h, x + h, y - h)});
        break;
    }
    case 2:
        p.setPen(thin);
        p.drawEllipse(box);
        break;
    case 4:
    case 13:
        p.setPen(thin);
        p.setBrush(brush);
        if (shape == 4)
            p.drawRect(box);
        else
            p.drawEllipse(box);
        break;
    case 5:
    case 6:
    case 7:
    case 8: {
        QPolygon polygon;
        if (shape == 5)
            polygon << QPoint(x - s, y - s) << QPoint(x, y) << QPoint(x + s, y - s);
        else if (shape == 6)
            polygon << QPoint(x, y) << QPoint(x - s, y + s) << QPoint(x + s, y + s);
        else if (shape == 7)
            polygon << QPoint(x, y) << QPoint(x + s, y + s) << QPoint(x + s, y - s);
        else
            polygon << QPoint(x, y) << QPoint(x - s, y + s) << QPoint(x - s, y - s);
        p.setBrush(brush);
        if (shape == 5 && outline != fill)
            p.setPen(pen);
        else
            p.setPen(Qt::NoPen);
        p.drawPolygon(polygon, Qt::OddEvenFill);
        break;
    }
    case 9:
        Lines(p, {QLine(x, y - s, x, y + s), QLine(x - s, y, x + s, y)});
        break;
    case 10:
        Lines(p, {QLine(x - s, y - s, x, y), QLine(x, y, x + s, y - s)});
        break;
    case 11:
        Lines(p, {QLine(x + s, y + s, x, y), QLine(x, y, x + s, y - s), QLine(x, y, x + 3 * s, y)});
        break;
    case 12:
        Lines(p, {QLine(x - s, y + s, x, y), QLine(x, y, x - s, y - s), QLine(x, y, x - 3 * s, y)});
        break;
    default:
        break;
    }
}

void DrawArcWithLabel(Dc* dc, const RECT& clip, const RECT& box, COLORREF color, double start, double sweep,
                      bool arrowAtStart, const QString& text) {
    if (!dc)
        return;
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    const double r = (box.right - box.left) * 0.5;
    const double deg = M_PI / 180.0;
    const double middle = (start + sweep * 0.5) * deg;
    DrawTextTransparent(
        dc, text, POINT{cx + int(std::cos(middle) * (r + 7)), cy + int(std::sin(middle) * (r + 7))},
        arrowAtStart ? platform::ui::TA_RIGHT : platform::ui::TA_LEFT, &g_GraphStyleSet.fntAxis, color);
    DcStateGuard guard(*dc);
    QPainter& p = dc->Painter();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setClipRect(QRect(clip.left, clip.top, clip.right - clip.left, clip.bottom - clip.top),
                  Qt::IntersectClip);
    p.setPen(SmoothPen(color, 1.0f));
    p.setBrush(Qt::NoBrush);
    // Clockwise degrees from +x become Qt's counter-clockwise sixteenths.
    p.drawArc(QRect(box.left, box.top, box.right - box.left, box.bottom - box.top), int(-start * 16),
              int(-sweep * 16));
    const double at = arrowAtStart ? start : start + sweep;
    p.translate(cx + std::cos(at * deg) * r, cy + std::sin(at * deg) * r);
    p.rotate(arrowAtStart ? start + 5 : start + sweep - 185);
    p.setPen(Qt::NoPen);
    p.setBrush(ColorFromRef(color));
    p.drawPolygon(QPolygon({QPoint(0, 0), QPoint(-4, 8), QPoint(4, 8)}));
}

void FillColorScaleColumns(Dc* dc, const RECT& rect, const std::vector<COLORREF>& palette) {
    if (!dc || palette.empty())
        return;
    CColorTransform colors;
    if (!colors.SetPalette(palette, rect.left, rect.right))
        return;
    DcStateGuard guard(*dc);
    for (int x = rect.left; x <= rect.right; ++x)
        dc->FillSolidRect(RECT{x, rect.top, x + 1, rect.bottom + 1}, ColorFromRef(colors.GetColor(x)));
}

} // namespace overlay_standin
