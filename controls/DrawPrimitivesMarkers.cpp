/*
 * Draws point markers, arrows, arcs, pie charts, trend circles and text set along a line. Most
 * functions open a GdiPlus helper, which saves the context's state, sets the smoothing and gives
 * access to the QPainter, then draw with pens from GdiPlusPen. Angles arrive in the GDI+ sense,
 * clockwise degrees, and pass through QtArcFromGdiPlus before QPainter sees them. Graph values
 * become pixels through the two ITransform objects, and wherever a shape is placed by translating
 * and rotating the painter, the helper's destructor ends the change.
 */
#include "controls/DrawPrimitivesMarkers.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "controls/TrendPoint.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/DcGuards.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>

#include <algorithm>
#include <cmath>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::GdiPlusScope;
using platform::ui::POINT;
using platform::ui::RECT;
namespace ui = platform::ui;

namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;

// A GDI+ drawing on the context, smoothed when asked.
struct GdiPlus {
    GdiPlus(Dc& dc, bool smooth) : state(dc), scope(dc), painter(dc.Painter()) {
        scope.SetSmoothingMode(smooth ? ui::SmoothingModeHighQuality : ui::SmoothingModeDefault);
    }
    // The declaration order matters: the state is saved before the scope opens, and as members are
    // destroyed in reverse, the scope closes before the state is restored.
    DcStateGuard state;
    GdiPlusScope scope;
    QPainter& painter;
};

// A GDI+ pen: flat caps, mitred joins.
QPen GdiPlusPen(const QColor& color, double width) {
    // Cap and join are named because QPen's defaults are a square cap, which would lengthen each
    // line by half the pen width at both ends, and a bevel join.
    return QPen(color, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
}

// The GDI+ clip of the rectangle (x, y, right - left, bottom - top); the context's own clip
// still holds beneath it, as a device clip does.
void ClipToRect(QPainter& painter, const RECT& rect) {
    // Intersecting keeps a clip the caller has already set; replacing is right only when there is
    // none.
    painter.setClipRect(QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top),
                        painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
}

void Line(QPainter& painter, double x1, double y1, double x2, double y2) {
    painter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

void FillPolygon(QPainter& painter, const QColor& color, std::initializer_list<QPointF> points) {
    // The painter is left without a pen and with this brush, so a caller that strokes afterwards
    // has to set its pen again.
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF(points), Qt::OddEvenFill);
}

// Fill, then a 1-pixel outline.
void FillAndOutlineEllipse(QPainter& painter, const QRectF& box, const QColor& outline, const QColor& fill) {
    // Filling without a pen first and stroking second lets the outline lie wholly on top of the
    // fill.
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(GdiPlusPen(outline, 1.0));
    painter.drawEllipse(box);
}

// The value box in pixels, each value rounded half away from zero.
QRectF ScaledBox(const ValueBox& box, const ITransform& tx, const ITransform& ty) {
    // Position and size are rounded separately. Pixel values 100.4 and 149.7 give left 100 and
    // width 49, so the right edge is 149 although 149.7 itself would round to 150. The corner is
    // taken from x1 and y1, which therefore have to map to the left and top edges.
    return QRectF(RoundToInt(tx.Transform(box.x1)), RoundToInt(ty.Transform(box.y1)),
                  RoundToInt(std::fabs(tx.Transform(box.x2) - tx.Transform(box.x1))),
                  RoundToInt(std::fabs(ty.Transform(box.y2) - ty.Transform(box.y1))));
}

// The scaled ellipse or arc, clipped to the rectangle.
void DrawScaledShape(Dc* dc, COLORREF color, float penWidth, const ValueBox& box, const QtArcAngles* arc,
                     const ITransform* tx, const ITransform* ty, const RECT* clip) {
    if (!dc || !tx || !ty || !clip)
        return;
    GdiPlus g(*dc, true);
    ClipToRect(g.painter, *clip);
    g.painter.setPen(GdiPlusPen(ColorFromRef(color), penWidth));
    g.painter.setBrush(Qt::NoBrush);
    const QRectF pixels = ScaledBox(box, *tx, *ty);
    // Without arc angles the whole ellipse is drawn.
    if (arc)
        g.painter.drawArc(pixels, arc->start, arc->span);
    else
        g.painter.drawEllipse(pixels);
}

bool TrendCirclesArgumentsOk(Dc* dc, const ITransform* tx, const ITransform* ty,
                             const CColorTransform* colors, const NTrendPoint* points, int count) {
    return dc && tx && ty && colors && points && count > 0;
}

} // namespace

// QPainter counts in sixteenths of a degree: a start of 30 and a sweep of 90 become -480 and
// -1440.
QtArcAngles QtArcFromGdiPlus(double startDegrees, double sweepDegrees) {
    // The same screen direction: clockwise on a downward y is negative for QPainter.
    return {int(std::lround(-startDegrees * 16)), int(std::lround(-sweepDegrees * 16))};
}

void DrawMarkerShape(Dc* dc, int code, POINT centre, int size, COLORREF outline, COLORREF fill,
                     float penWidth) {
    // Codes outside 1 to 13, and code 3, draw nothing.
    if (!dc || code < 1 || code > 13 || code == 3)
        return;
    GdiPlus g(*dc, true);
    QPainter& p = g.painter;
    const double x = centre.x;
    const double y = centre.y;
    const double s = size;
    const int half = size / 2;
    const QColor line = ColorFromRef(outline);
    const QColor inside = ColorFromRef(fill);
    p.setPen(GdiPlusPen(line, penWidth));
    p.setBrush(Qt::NoBrush);
    // The offset is a whole number while the side is the full size: size 7 gives half 3, so the
    // square runs from x - 3 to x + 4.
    const QRectF square(x - half, y - half, s, s);
    switch (code) {
    case 1: {
        const double h = RoundHalfAway(s * 0.5);
        Line(p, x - h, y - h, x + h, y + h);
        Line(p, x - h, y + h, x + h, y - h);
        break;
    }
    case 2:
        // The circle and the square always get a 1-pixel outline; penWidth counts only for the
        // crosses, the line shapes and the outline of code 5.
        p.setPen(GdiPlusPen(line, 1.0));
        p.drawEllipse(square);
        break;
    case 4:
        p.fillRect(square, inside);
        p.setPen(GdiPlusPen(line, 1.0));
        p.drawRect(square);
        break;
    case 5: {
        // A triangle above the point with its tip on it. Codes 6, 7 and 8 are the same tip opening
        // downwards, to the right and to the left, filled without an outline.
        const QPolygonF down({QPointF(x - s, y - s), QPointF(x, y), QPointF(x + s, y - s)});
        FillPolygon(p, inside, {down[0], down[1], down[2]});
        // An outline in the fill's colour is left out, so such a marker keeps the bare size of the
        // triangle.
        if (outline != fill) {
            p.setPen(GdiPlusPen(line, penWidth));
            p.setBrush(Qt::NoBrush);
            p.drawPolygon(down);
        }
        break;
    }
    case 6:
        FillPolygon(p, inside, {QPointF(x, y), QPointF(x - s, y + s), QPointF(x + s, y + s)});
        break;
    case 7:
        FillPolygon(p, inside, {QPointF(x, y), QPointF(x + s, y + s), QPointF(x + s, y - s)});
        break;
    case 8:
        FillPolygon(p, inside, {QPointF(x, y), QPointF(x - s, y + s), QPointF(x - s, y - s)});
        break;
    case 9:
        Line(p, x, y - s, x, y + s);
        Line(p, x - s, y, x + s, y);
        break;
    case 10:
        Line(p, x - s, y - s, x, y);
        Line(p, x, y, x + s, y - s);
        break;
    case 11:
        // Two strokes of the head meet at the point and a shaft three sizes long runs off to the
        // right, so the arrow points left at the centre. Code 12 is its mirror image.
        Line(p, x + s, y + s, x, y);
        Line(p, x, y, x + s, y - s);
        Line(p, x, y, x + 3 * s, y);
        break;
    case 12:
        Line(p, x - s, y + s, x, y);
        Line(p, x, y, x - s, y - s);
        Line(p, x, y, x - 3 * s, y);
        break;
    case 13:
        FillAndOutlineEllipse(p, square, line, inside);
        break;
    default:
        break;
    }
}

void DrawFilledCircleInRect(Dc* dc, const RECT& rect, COLORREF outline, COLORREF fill) {
    if (!dc)
        return;
    GdiPlus g(*dc, true);
    const int w = rect.right - rect.left;
    // The width serves as both dimensions, so the result is a circle from the top left corner
    // whatever the rectangle's height.
    FillAndOutlineEllipse(g.painter, QRectF(rect.left, rect.top, w, w), ColorFromRef(outline),
                          ColorFromRef(fill));
}

void DrawArrow(Dc* dc, float headAngle, int headWidth, POINT from, POINT to, const QPen* pen) {
    if (!dc || !pen)
        return;
    DcStateGuard guard(*dc);
    // Set after the guard is in place, so the caller's smoothing comes back at the end.
    dc->Painter().setRenderHint(QPainter::Antialiasing, false);
    DrawLineWithEndPixel(dc, from, to, pen);
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double length = std::hypot(dx, dy);
    const double t = std::tan(double(headAngle));
    // Both values are divisors below. The shaft is already drawn by now, so an arrow of no length
    // or with a zero angle just goes without its head.
    if (length == 0 || t == 0)
        return;
    // back and side are fractions of the arrow's length. From (0, 0) to (100, 0) with headWidth 10
    // and an angle in radians whose tangent is 0.5, back is 0.2 and side is 0.05: the base lies at
    // x = 80 with corners at (80, 5) and (80, -5). The tangent is thus the whole base width over
    // the head's length.
    const double back = headWidth / (t * length);
    const double bx = to.x - dx * back;
    const double by = to.y - dy * back;
    const double side = headWidth / (2 * length);
    const POINT head[] = {to,
                          {RoundToInt(bx - dy * side), RoundToInt(by + dx * side)},
                          {RoundToInt(bx + dy * side), RoundToInt(by - dx * side)}};
    dc->SelectPen(*pen);
    dc->SelectBrush(QBrush(pen->color()));
    dc->Polygon(head, 3);
}

void DrawScaledEllipse(Dc* dc, COLORREF color, float penWidth, const ValueBox& box, const ITransform* tx,
                       const ITransform* ty, const RECT* clip) {
    DrawScaledShape(dc, color, penWidth, box, nullptr, tx, ty, clip);
}

void DrawScaledArc(Dc* dc, COLORREF color, float penWidth, const ValueBox& box, double startDegrees,
                   double sweepDegrees, const ITransform* tx, const ITransform* ty, const RECT* clip) {
    // The converted angles live in this frame, and the shape is drawn before the call returns, so
    // passing their address is enough.
    const QtArcAngles arc = QtArcFromGdiPlus(startDegrees, sweepDegrees);
    DrawScaledShape(dc, color, penWidth, box, &arc, tx, ty, clip);
}

void DrawArcWithLabel(Dc* dc, const RECT& clip, const RECT& box, COLORREF color, double startDegrees,
                      double sweepDegrees, uint8_t arrowAtStart, const QString& text) {
    if (!dc)
        return;
    const int cx = (box.left + box.right) / 2;
    const int cy = (box.top + box.bottom) / 2;
    // The radius comes from the width alone, so the label and the arrow head meet the arc only
    // when the box is square.
    const double r = (box.right - box.left) * 0.5;
    const double middle = (startDegrees + sweepDegrees * 0.5) / kDegreesPerRadian;
    // The label stands 7 pixels outside the middle of the arc. With radius 50, start 0 and sweep
    // 90 the middle is at 45 degrees and the offset is 57 x 0.707, truncated to 40, both right and
    // down, as y grows downwards.
    const POINT label{cx + int(std::cos(middle) * (r + 7)), cy + int(std::sin(middle) * (r + 7))};
    // Drawn before the clip below is set, so the label may stand outside the clip rectangle while
    // the arc and its head may not.
    DrawTextTransparent(dc, text, label, (arrowAtStart ? ui::TA_RIGHT : ui::TA_LEFT) | ui::TA_TOP,
                        &g_GraphStyleSet.fntAxis, color);

    GdiPlus g(*dc, true);
    QPainter& p = g.painter;
    ClipToRect(p, clip);
    const QColor colour = ColorFromRef(color);
    p.setPen(GdiPlusPen(colour, 1.0));
    p.setBrush(Qt::NoBrush);
    const QtArcAngles arc = QtArcFromGdiPlus(startDegrees, sweepDegrees);
    p.drawArc(QRectF(box.left, box.top, box.right - box.left, box.bottom - box.top), arc.start, arc.span);
    const double at = arrowAtStart ? startDegrees : startDegrees + sweepDegrees;
    // The origin moves to the end of the arc that carries the head, where the triangle's tip is
    // then drawn at (0, 0).
    p.translate(cx + std::cos(at / kDegreesPerRadian) * r, cy + std::sin(at / kDegreesPerRadian) * r);
    // The triangle's body extends along +y, which at the start angle runs along a clockwise arc,
    // and the extra 5 degrees lean it inwards to follow the curve. At the other end, 180 degrees
    // turn it back over the arc and 5 more give the same inward lean.
    p.rotate(arrowAtStart ? startDegrees + 5 : startDegrees + sweepDegrees - 185);
    FillPolygon(p, colour, {QPointF(0, 0), QPointF(-4, 8), QPointF(4, 8)});
}

void DrawPieChart(Dc* dc, const RECT& rect, const std::vector<PieSlice>* slices) {
    if (!dc || !slices || slices->empty())
        return;
    int left = rect.left;
    int top = rect.top;
    int w = rect.right - rect.left;
    int h = rect.bottom - rect.top;
    // The longer side is cut to the shorter and the square centred: 200 x 100 moves left by 50 and
    // keeps 100 x 100.
    if (w > h) {
        left += RoundToInt((w - h) * 0.5);
        w = h;
    } else if (h > w) {
        top += RoundToInt((h - w) * 0.5);
        h = w;
    }
    GdiPlus g(*dc, true);
    QPainter& p = g.painter;
    const QPen black = GdiPlusPen(ui::ColorFromArgb(0xFF000000), 1.0);
    // Twelve o'clock as angle 0, angles counter-clockwise on the screen.
    p.translate(w * 0.5 + left, h * 0.5 + top);
    // The call made last acts on the points first: (r, 0) is turned to (0, r) and then flipped to
    // (0, -r), which is straight up on the screen. Swapping the two calls would start the pie at
    // the bottom.
    p.scale(1, -1);
    p.rotate(90);
    const QRectF pie(-int(w * 0.5) - 1, -int(h * 0.5) - 1, w, h);
    double start = 0;
    bool drawn = false;
    for (const PieSlice& slice : *slices) {
        // A fraction of 0.25 gives 90 degrees. The fractions are not normalised, so a sum below 1
        // leaves part of the circle open.
        const double sweep = double(slice.fraction) * 360;
        // A zero slice does not count as drawn, so a list of nothing but zeros ends in the plain
        // circle below, whereas an empty list has already returned without drawing.
        if (sweep == 0)
            continue;
        const QtArcAngles angles = QtArcFromGdiPlus(start, sweep);
        p.setPen(Qt::NoPen);
        p.setBrush(ui::ColorFromArgb(slice.argb));
        p.drawPie(pie, angles.start, angles.span);
        p.setPen(black);
        p.setBrush(Qt::NoBrush);
        p.drawPie(pie, angles.start, angles.span);
        start += sweep;
        drawn = true;
    }
    if (!drawn) {
        p.setPen(black);
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(pie);
    }
}

void DrawDirectionTicks(Dc* dc, const ITransform* tx, const ITransform* ty, const NTrendPoint* points,
                        int count, int first, int last, const std::vector<int>* indexes, double centreX,
                        double centreY) {
    if (!dc || !tx || !ty || !points || !indexes || indexes->empty())
        return;
    GdiPlus g(*dc, false);
    QPainter& p = g.painter;
    p.setPen(GdiPlusPen(ColorFromRef(g_GraphStyleSet.clrMark), 1.0));
    const double cx = RoundToInt(tx->Transform(centreX));
    const double cy = RoundToInt(ty->Transform(centreY));
    // Each tick starts again from this transform; otherwise the moves and turns of the earlier
    // ticks would add up.
    const QTransform base = p.worldTransform();
    for (const int i : *indexes) {
        // An index must lie within first to last, both included, and also within the array, so a
        // stale or negative one is skipped before points is read.
        if (i < first || i > last || i >= count || i < 0)
            continue;
        const double px = RoundToInt(tx->Transform(points[i].GetZPart(2)));
        const double py = RoundToInt(ty->Transform(points[i].GetYPart(2)));
        p.setWorldTransform(base);
        p.translate(px, py);
        // The tick points away from the centre: with the centre at (100, 100) and a point at (100,
        // 50) the angle is -90 degrees, and the line runs up to (100, 35). A point on the centre
        // itself gets angle 0 and a tick to the right.
        p.rotate(std::atan2(py - cy, px - cx) * kDegreesPerRadian);
        Line(p, 0, 0, 15, 0);
    }
}

void DrawTrendPointCircles(Dc* dc, const ITransform* tx, const ITransform* ty, const CColorTransform* colors,
                           const NTrendPoint* points, int count, int penWidth, int diameter,
                           const RECT& clip) {
    if (!TrendCirclesArgumentsOk(dc, tx, ty, colors, points, count))
        return;
    DcStateGuard guard(*dc);
    dc->Painter().setRenderHint(QPainter::Antialiasing, false);
    // Declared after the state guard, so the clip is released before the state is restored.
    ui::ClipRegionGuard clipping(*dc, clip);
    dc->SelectBrush(Qt::NoBrush);
    // The integer division is intended to give whole pixels: diameter 7 gives 3, and a point at
    // 50.2 gets a box from 47 to 54. Diameters below 2 use an offset of 1.
    const double e = diameter < 2 ? 1 : diameter / 2;
    for (int i = 0; i < count; ++i) {
        const NTrendPoint& point = points[i];
        // The X part of the point sets only the colour; the Z part is its horizontal and the Y
        // part its vertical position.
        dc->SelectPen(MakeGdiPen(PS_SOLID, penWidth, colors->GetColor(point.GetXPart(2))));
        const int left = RoundToInt(tx->Transform(point.GetZPart(2)) - e);
        const int top = RoundToInt(ty->Transform(point.GetYPart(2)) - e);
        dc->Ellipse({left, top, left + diameter, top + diameter});
    }
}

void DrawTrendPointCirclesSmooth(Dc* dc, const ITransform* tx, const ITransform* ty,
                                 const CColorTransform* colors, const NTrendPoint* points, int count,
                                 int penWidth, int diameter, const RECT& clip) {
    if (!TrendCirclesArgumentsOk(dc, tx, ty, colors, points, count))
        return;
    GdiPlus g(*dc, true);
    QPainter& p = g.painter;
    ClipToRect(p, clip);
    p.setBrush(Qt::NoBrush);
    // At least 2 here, as diameter and not just as offset. The centres stay unrounded below, so
    // the circles can sit between whole pixels.
    const int d = std::max(diameter, 2);
    const int half = d / 2;
    for (int i = 0; i < count; ++i) {
        const NTrendPoint& point = points[i];
        p.setPen(GdiPlusPen(ColorFromRef(colors->GetColor(point.GetXPart(2))), penWidth));
        p.drawEllipse(
            QRectF(tx->Transform(point.GetZPart(2)) - half, ty->Transform(point.GetYPart(2)) - half, d, d));
    }
}

bool DrawTextAlongLine(Dc* dc, const QString& text, POINT from, POINT to, const CAreaGraph* area,
                       const CFont* font, COLORREF color, QPolygonF* measured) {
    // Cleared before any check, so an empty polygon tells the caller that there is no text area,
    // whichever way the function returns.
    if (measured)
        measured->clear();
    if (!dc || !area || !font || font->IsNull())
        return false;
    // Moves the line by the distance between the two right edges. from and to are copies, so the
    // caller's points do not change.
    const int shift = area->GetGraphUnitRect().right() - area->GetGraphRect().right();
    from.x += shift;
    to.x += shift;
    // The angle runs from to towards from, and the text reads in that direction. It is near 0, and
    // refused below, when from lies level with to on its right; a level line the other way has 180
    // degrees and passes.
    const double angle = std::atan2(double(from.y - to.y), double(from.x - to.x)) * kDegreesPerRadian;
    const double distance = std::hypot(double(from.x - to.x), double(from.y - to.y));
    if ((angle > -0.5 && angle < 0.5) || (distance > -0.5 && distance < 0.5))
        return false;
    GdiPlus g(*dc, false);
    QPainter& p = g.painter;
    p.translate(to.x, to.y);
    p.rotate(angle);
    LOGFONTW logFont{};
    font->GetLogFont(logFont);
    // The font goes onto the painter before it is measured, so the width and height are those of
    // the font drawn with, on this device.
    p.setFont(QFontFromLogFont(logFont));
    const QFontMetricsF metrics(p.font(), p.device());
    const double width = metrics.horizontalAdvance(text);
    // Centred on the line's length: distance 200 and width 60 put the text from 70 to 130 along
    // it. The top of the box lies on the line itself, and the underline runs 2 pixels below the
    // box.
    const QRectF box(distance * 0.5 - width * 0.5, 0, width, metrics.height());
    const double y1 = box.bottom() + 2;
    const QRect outer = area->GetRect();
    const QRectF bounds(outer.x(), outer.y(), outer.width(), outer.height());
    const QTransform toDevice = p.combinedTransform();
    // The ends of the underline, with 5 pixels to spare, have to fall inside the area in device
    // coordinates. If they do not, the result is still true, but nothing is drawn and the polygon
    // stays empty.
    if (!bounds.contains(toDevice.map(QPointF(box.left() - 5, y1))) ||
        !bounds.contains(toDevice.map(QPointF(box.right() + 5, y1))))
        return true;
    // With a polygon to fill the function only measures. The box is mapped with this function's
    // own move and turn, leaving out any transform the painter already had, and its 3 extra pixels
    // take in the underline.
    if (measured) {
        QTransform alongLine;
        alongLine.translate(to.x, to.y);
        alongLine.rotate(angle);
        *measured = alongLine.map(QPolygonF(box.adjusted(0, 0, 0, 3)));
        return true;
    }
    const QColor colour = ColorFromRef(color);
    p.setPen(GdiPlusPen(colour, 1.0));
    p.drawText(box, Qt::AlignHCenter | Qt::AlignTop, text);
    Line(p, box.left(), y1, box.right(), y1);
    p.translate(box.right(), y1);
    // Two 5-pixel strokes back from the end of the underline form an arrow head. Each turn is
    // undone after its stroke, so the second one is -15 degrees from the line and not from the
    // first stroke.
    for (const double turn : {15.0, -15.0}) {
        p.rotate(turn);
        Line(p, 0, 0, -5, 0);
        p.rotate(-turn);
    }
    return true;
}
