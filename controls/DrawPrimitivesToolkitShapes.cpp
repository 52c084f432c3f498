/*
 * Draws shapes on a device context, from rectangles, ellipses and lines to arrows, fitted images
 * and shapes given in axis values, and aligns rectangles to points or to each other. The smoothed
 * shapes are painted through SmoothDrawing, which holds the context's state for the call, so they
 * can change pen, brush and transform without undoing it. DrawNestedFrames and DrawPolyline switch
 * antialiasing off to get hard pixels. Value shapes go through the x and y transforms before they
 * reach the painter. The drawing functions do nothing without a context, and those with a bool
 * result then return false.
 */
#include "controls/DrawPrimitivesToolkitShapes.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/gui/FontUtils.h"
#include "platform/ui/DcGuards.h"

#include <QPainter>
#include <QPolygonF>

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

// A smoothed GDI+ drawing on the context for the length of the call.
struct SmoothDrawing {
    // The member order matters: the state is saved before the GDI+ scope changes the context, and
    // on destruction the scope ends before the saved state is put back.
    explicit SmoothDrawing(Dc& dc) : state(dc), scope(dc), painter(dc.Painter()) {
        scope.SetSmoothingMode(ui::SmoothingModeHighQuality);
    }
    DcStateGuard state;
    GdiPlusScope scope;
    QPainter& painter;
};

// Dash styles 1 to 4 as the pen styles of those numbers; any other value solid.
Qt::PenStyle DashStyle(int style) {
    return style >= 1 && style <= 4 ? QtPenStyle(style) : Qt::SolidLine;
}

// A GDI+ pen: flat caps, mitred joins.
QPen PlusPen(COLORREF color, double width, int dashStyle = 0) {
    return QPen(ColorFromRef(color), width, DashStyle(dashStyle), Qt::FlatCap, Qt::MiterJoin);
}

RECT Extended(const RECT& rect, bool extend) {
    // Takes in the right column and bottom row as well: 10 to 20 becomes 10 to 21, eleven pixels
    // instead of ten.
    return extend ? RECT{rect.left, rect.top, rect.right + 1, rect.bottom + 1} : rect;
}

QRectF BoxOf(const RECT& r) {
    return QRectF(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

QColor WithAlpha(COLORREF color, uint8_t alpha) {
    return ui::ColorFromArgb(ui::MakeArgb(alpha, color));
}

// The filled arrow head of a pen cap: its tip on the point, pointing along the direction
// (degrees counter-clockwise, as Qt's path angles run), length and base width as given.
void FillArrowHead(QPainter& painter, const QPointF& tip, double angleDegrees, double length, double width,
                   const QColor& color) {
    // Screen y grows downwards, hence the minus before the sine. Angle 0, tip (10, 10), length 4
    // and width 4 give the base centre (6, 10) and the corners (6, 12) and (6, 8).
    const double a = angleDegrees / kDegreesPerRadian;
    const QPointF along(std::cos(a), -std::sin(a));
    const QPointF across(-along.y(), along.x());
    const QPointF base = tip - along * length;
    const QPolygonF head{tip, base + across * (width / 2), base - across * (width / 2)};
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(head, Qt::OddEvenFill);
}

// asin of a ratio that only keeps its fractional part outside [-1, 1], in degrees.
double AsinDegrees(double ratio) {
    // So 1.25 becomes 0.25, about 14.5 degrees, while exactly 1 still gives 90.
    if (ratio > 1 || ratio < -1)
        ratio = std::fmod(ratio, 1.0);
    return std::asin(ratio) * kDegreesPerRadian;
}

} // namespace

namespace drawprimitives {

// The radius is not limited here: the caller has to keep twice the radius within width and height,
// or the corner arcs overlap.
QPainterPath RoundRectPath(const RECT& rect, uint8_t radius) {
    const double r = radius;
    const double d = 2.0 * r;
    const double l = rect.left, t = rect.top, rt = rect.right, b = rect.bottom;
    // The sides and the clockwise quarter arcs of the corners, each part joined to the next;
    // screen angles run clockwise, Qt's counter-clockwise.
    QPainterPath path;
    path.moveTo(l + r, t);
    // Stops a full diameter before the corner; arcTo adds the straight piece up to the arc's
    // start. With edges 0 and 100 and radius 8 the line ends at 84 and the arc starts at 92.
    path.lineTo(l + (rt - l) - d, t);
    path.arcTo(QRectF(rt - d, t, d, d), -270, -90);
    path.lineTo(rt, t + r);
    path.lineTo(rt, b - d);
    path.arcTo(QRectF(rt - d, b - d, d, d), 0, -90);
    path.lineTo(rt - d, b);
    path.lineTo(l + r, b);
    path.arcTo(QRectF(l, b - d, d, d), -90, -90);
    path.lineTo(l, b - d);
    path.lineTo(l, t + r);
    path.arcTo(QRectF(l, t, d, d), -180, -90);
    path.closeSubpath();
    return path;
}

} // namespace drawprimitives

bool FillRectAlpha(Dc* dc, const RECT& rect, COLORREF color, bool extend, uint8_t alpha) {
    if (!dc)
        return false;
    const RECT r = Extended(rect, extend);
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    gdiPlus.SetSmoothingMode(ui::SmoothingModeHighQuality);
    gdiPlus.FillRectangle(ui::MakeArgb(alpha, color), r.left, r.top, r.Width(), r.Height());
    return true;
}

// The pen is centred on the path, so half of a wide line falls outside rect; DrawEllipseOutline
// shrinks its box to avoid this.
bool DrawRoundRectOutline(Dc* dc, const RECT& rect, COLORREF color, uint8_t radius, int penWidth) {
    if (!dc)
        return false;
    SmoothDrawing g(*dc);
    g.painter.setPen(PlusPen(color, penWidth));
    g.painter.setBrush(Qt::NoBrush);
    g.painter.drawPath(drawprimitives::RoundRectPath(rect, radius));
    return true;
}

// Draws count frames one pixel wide, each one pixel inside the one before. Without keepEdges the
// right and bottom edges first move in by one: 0 to 10 with count 2 gives frames 0 to 9 and 1 to
// 8.
bool DrawNestedFrames(Dc* dc, const RECT& rect, COLORREF color, bool keepEdges, int count) {
    if (!dc)
        return false;
    // No frames to draw counts as success, and last below cannot become negative.
    if (count <= 0)
        return true;
    RECT r = rect;
    if (!keepEdges) {
        --r.right;
        --r.bottom;
    }
    QPainter& painter = dc->Painter();
    const QColor fill = ColorFromRef(color);
    // A strip covers the same pixels as a line only while one unit is one pixel, so a transform on
    // the painter rules strips out.
    const bool untransformed = painter.worldTransform().isIdentity();
    // The pixels of the four LineTo calls of a frame, each of which stops short of its end
    // point, as four strips: far cheaper than lines.
    const auto strips = [&](int left, int top, int right, int bottom) {
        painter.fillRect(QRect(left, top, right - left, 1), fill);
        painter.fillRect(QRect(right, top, 1, bottom - top), fill);
        painter.fillRect(QRect(left + 1, bottom, right - left, 1), fill);
        painter.fillRect(QRect(left, top + 1, 1, bottom - top), fill);
    };
    const int last = count - 1;
    // The innermost frame is the smallest, so testing it covers the others. From 0 to 9, count 5
    // passes with 5 > 4, while count 6 fails with 4 > 5.
    if (untransformed && r.right - last > r.left + last && r.bottom - last > r.top + last) {
        // Every frame is strips: no pen to select and no painter state to keep.
        for (int k = 0; k < count; ++k)
            strips(r.left + k, r.top + k, r.right - k, r.bottom - k);
        // Filling strips does not move the current position, so it is set to where the last LineTo
        // of the innermost frame would have ended.
        dc->MoveTo(r.left + last, r.top + last);
        return true;
    }
    DcStateGuard guard(*dc);
    painter.setRenderHint(QPainter::Antialiasing, false);
    dc->SelectPen(MakeGdiPen(PS_SOLID, 1, color));
    for (int k = 0; k < count; ++k) {
        const int left = r.left + k, top = r.top + k, right = r.right - k, bottom = r.bottom - k;
        // A frame shrunk to a line or turned inside out goes through the pen, the larger ones
        // still use strips.
        if (untransformed && right > left && bottom > top) {
            strips(left, top, right, bottom);
        } else {
            dc->MoveTo(left, top);
            dc->LineTo(right, top);
            dc->LineTo(right, bottom);
            dc->LineTo(left, bottom);
            dc->LineTo(left, top);
        }
    }
    dc->MoveTo(r.left + count - 1, r.top + count - 1);
    return true;
}

bool DrawEllipseOutline(Dc* dc, const RECT& rect, COLORREF color, bool extend, int penWidth, int dashStyle) {
    if (!dc)
        return false;
    RECT r = Extended(rect, extend);
    if (penWidth > 1) {
        // Half the pen width rounded up, 2 for widths 3 and 4. The pen is centred on the outline,
        // so the inset keeps the whole stroke inside the rectangle.
        const int inset = penWidth / 2 + penWidth % 2;
        r = {r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
    }
    SmoothDrawing g(*dc);
    g.painter.setPen(PlusPen(color, penWidth, dashStyle));
    g.painter.setBrush(Qt::NoBrush);
    g.painter.drawEllipse(BoxOf(r));
    return true;
}

bool FillEllipseAlpha(Dc* dc, const RECT& rect, COLORREF color, bool extend, uint8_t alpha) {
    if (!dc)
        return false;
    SmoothDrawing g(*dc);
    g.painter.setPen(Qt::NoPen);
    g.painter.setBrush(WithAlpha(color, alpha));
    g.painter.drawEllipse(BoxOf(Extended(rect, extend)));
    return true;
}

// The unnamed int has no effect. With flat caps the line does not reach beyond its two points.
bool DrawDashedLine(Dc* dc, POINT from, POINT to, COLORREF color, int, int penWidth, int dashStyle) {
    if (!dc)
        return false;
    SmoothDrawing g(*dc);
    g.painter.setPen(PlusPen(color, penWidth, dashStyle));
    g.painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
    return true;
}

bool DrawPolyline(Dc* dc, const std::vector<POINT>& points, COLORREF color, int penWidth) {
    if (!dc)
        return false;
    if (points.empty())
        return true;
    DcStateGuard guard(*dc);
    dc->Painter().setRenderHint(QPainter::Antialiasing, false);
    dc->SetBkMode(ui::TRANSPARENT);
    dc->SelectPen(MakeGdiPen(PS_SOLID, penWidth, color));
    dc->Polyline(points.data(), int(points.size()));
    return true;
}

void DrawFilledEllipse(Dc* dc, POINT anchor, int size, COLORREF fill, COLORREF outline, int outlineWidth,
                       int horizontal, int vertical) {
    if (!dc)
        return;
    // The anchor starts as the top left corner. Anchor 50 and size 10 with both codes 2 give a
    // square from 45 to 55.
    RECT square{anchor.x, anchor.y, anchor.x + size, anchor.y + size};
    AlignRectAtAnchor(square, horizontal, vertical);
    SmoothDrawing g(*dc);
    const QRectF box = BoxOf(square);
    g.painter.setPen(Qt::NoPen);
    g.painter.setBrush(ColorFromRef(fill));
    // Filled before the outline is drawn, because the outline's inner half lies over the edge of
    // the fill.
    g.painter.drawEllipse(box);
    g.painter.setBrush(Qt::NoBrush);
    g.painter.setPen(PlusPen(outline, outlineWidth));
    g.painter.drawEllipse(box);
}

void DrawCross(Dc* dc, POINT centre, int size, COLORREF color, int penWidth) {
    if (!dc)
        return;
    // The reach of each arm in x and in y: 14 for size 10, so an arm is about 20 long from the
    // centre.
    const int g = int(std::sqrt(2.0) * size);
    SmoothDrawing d(*dc);
    d.painter.setPen(PlusPen(color, penWidth));
    const double x = centre.x, y = centre.y;
    d.painter.drawLine(QPointF(x - g, y - g), QPointF(x + g, y + g));
    d.painter.drawLine(QPointF(x + g, y - g), QPointF(x - g, y + g));
}

void DrawTriangleMarker(Dc* dc, POINT tip, int side, COLORREF fill, COLORREF outline, double angleDegrees) {
    if (!dc || side <= 1)
        return;
    // Half the side is cut to a whole pixel and the height follows by Pythagoras: side 7 gives
    // half 3 and height 6, the rounded root of 40.
    const int half = side / 2;
    const double height = RoundHalfAway(std::sqrt(double(side) * side - double(half) * half));
    SmoothDrawing g(*dc);
    // QPainter turns clockwise on the screen, as the GDI+ world does.
    g.painter.translate(tip.x, tip.y);
    // The tip is the origin after the translation, so it stays in place while the base turns
    // around it.
    g.painter.rotate(angleDegrees);
    const QPolygonF corners{QPointF(0, 0), QPointF(-height, -half), QPointF(-height, half)};
    // The outline comes first here, so the fill covers its inner half.
    g.painter.setPen(PlusPen(outline, 1));
    g.painter.setBrush(Qt::NoBrush);
    g.painter.drawPolygon(corners);
    g.painter.setPen(Qt::NoPen);
    g.painter.setBrush(ColorFromRef(fill));
    g.painter.drawPolygon(corners, Qt::OddEvenFill);
}

void DrawArcArrow(Dc* dc, const RECT& rect, COLORREF color, int arrowSize, double startDegrees,
                  double sweepDegrees, int penWidth, bool arrowAtEnd, const QString& label,
                  const CFont* labelFont) {
    if (!dc)
        return;
    const double cx = (rect.left + rect.right) / 2;
    const double cy = (rect.top + rect.bottom) / 2;
    const int w = rect.Width();
    const int h = rect.Height();
    {
        // The block ends the moved and turned coordinates before the label is drawn, whose
        // position is in the context's own.
        SmoothDrawing g(*dc);
        g.painter.translate(cx, cy);
        // Turning back by half the sweep centres the arc on startDegrees: start 0 and sweep 60 run
        // from -30 to 30. The label is placed at startDegrees and so faces the middle of the arc.
        g.painter.rotate(-sweepDegrees / 2);
        const QRectF box(-(w / 2) - 1, -(h / 2), w, h);
        const QtArcAngles arc = QtArcFromGdiPlus(startDegrees, sweepDegrees);
        QPainterPath path;
        // The arc angles are in sixteenths of a degree, the path takes degrees. Without arcMoveTo,
        // arcTo would add a line from the origin to the arc's start.
        path.arcMoveTo(box, arc.start / 16.0);
        path.arcTo(box, arc.start / 16.0, arc.span / 16.0);
        g.painter.setPen(PlusPen(color, penWidth));
        g.painter.setBrush(Qt::NoBrush);
        g.painter.drawPath(path);
        // The cap scales with the pen, as a custom line cap does.
        const double capSize = arrowSize * 0.5 * std::max(1, penWidth);
        // The path's angle follows the drawing direction, which leads out of the arc at its end
        // but into it at its start, so the head there is turned by 180.
        if (arrowAtEnd)
            FillArrowHead(g.painter, path.pointAtPercent(1.0), path.angleAtPercent(1.0), capSize, capSize,
                          ColorFromRef(color));
        else
            FillArrowHead(g.painter, path.pointAtPercent(0.0), path.angleAtPercent(0.0) + 180, capSize,
                          capSize, ColorFromRef(color));
    }
    const double theta = startDegrees / kDegreesPerRadian;
    // One text height inside the horizontal radius. The height of the rectangle is not used, so
    // the label moves on a circle.
    const double rho = 0.5 * w - FontVisualHeight(dc, labelFont);
    const POINT at{int(RoundHalfAway(cx + std::cos(theta) * rho)),
                   int(RoundHalfAway(cy + std::sin(theta) * rho))};
    DrawAngleLabel(dc, labelFont, color, label, at, startDegrees, true);
}

bool DrawImageFitted(Dc* dc, const RECT& rect, const QImage& image) {
    const int W = rect.Width();
    const int H = rect.Height();
    if (!dc || W <= 0 || H <= 0 || image.isNull())
        return false;
    const double iw = image.width();
    const double ih = image.height();
    // wH is the width needed at full height, hW the height needed at full width. A 200 x 100 image
    // in 100 x 100 has wH 200 and hW 50 and is drawn 100 x 50; in 300 x 100 hW is 150 and it is
    // drawn 200 x 100.
    const int wH = RoundToInt(iw / ih * H);
    const int hW = RoundToInt(ih / iw * W);
    int width = 0;
    int height = 0;
    if (W < wH) {
        if (H < hW)
            return false;
        width = W, height = hW;
    } else if (H < hW || iw <= ih) {
        width = wH, height = H;
    } else {
        width = W, height = hW;
    }
    // The colour key: pure opaque magenta shows what lies beneath.
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    // Done on a copy and before scaling: smoothing mixes neighbouring pixels, and a mixed magenta
    // would no longer equal the key.
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x)
            if (row[x] == 0xFFFF00FFu)
                row[x] = 0;
    }
    SmoothDrawing g(*dc);
    g.painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    const QRect target((rect.left + rect.right) / 2 - width / 2, (rect.top + rect.bottom) / 2 - height / 2,
                       width, height);
    g.painter.drawImage(target, keyed);
    return true;
}

void DrawValueArc(Dc* dc, const RECT& clip, COLORREF color, int penWidth, const ValueBox& box,
                  double startDegrees, double sweepDegrees, const ITransform* tx, const ITransform* ty) {
    DrawScaledArc(dc, color, float(penWidth), box, startDegrees, sweepDegrees, tx, ty, &clip);
}

// The unnamed rectangle is not used and nothing is clipped here; DrawValueLens sets its clip
// before it calls this.
void DrawValueEllipse(Dc* dc, const RECT&, COLORREF color, int penWidth, const ValueBox& box,
                      const ITransform* tx, const ITransform* ty) {
    if (!dc || !tx || !ty)
        return;
    const double x1 = tx->Transform(box.x1);
    const double y1 = ty->Transform(box.y1);
    // Corner and size are rounded separately: x from 10.4 to 20.6 gives left 10 and width 10, so
    // the right edge is 20 and not 21.
    const QRectF pixels(RoundHalfAway(x1), RoundHalfAway(y1), RoundHalfAway(tx->Transform(box.x2) - x1),
                        RoundHalfAway(ty->Transform(box.y2) - y1));
    SmoothDrawing g(*dc);
    g.painter.setPen(PlusPen(color, penWidth));
    g.painter.setBrush(Qt::NoBrush);
    g.painter.drawEllipse(pixels);
}

void DrawValueLens(Dc* dc, const RECT& clip, double cx, double cy, double w, double h, COLORREF color,
                   int penWidth, const ITransform* tx, const ITransform* ty) {
    if (!dc || !tx || !ty)
        return;
    ui::ClipRegionGuard clipGuard(dc, clip);
    // With equal width and height both arcs would be halves of one circle, so that is drawn in one
    // piece.
    if (w == h) {
        DrawValueEllipse(dc, clip, color, penWidth, {cx - w / 2, cy + h / 2, cx + w / 2, cy - h / 2}, tx, ty);
        return;
    }
    const QPointF left(cx - w / 2, cy), right(cx + w / 2, cy), top(cx, cy + h / 2), bottom(cx, cy - h / 2);
    if (w > h) {
        // The circle through both ends and the lowest point gives the radius, and alpha is half
        // the angle of the arc. With w = 8 and h = 4, r is 5 and alpha is asin(4 / 5), about 53
        // degrees.
        const double r = CircumRadius(left, right, bottom);
        const double alpha = AsinDegrees((w / 2) / r);
        // The lower arc: its circle rests on cy - h / 2, with the centre at cy + 3 in the example,
        // and the sweep is centred on 90, the lowest point.
        DrawValueArc(dc, clip, color, penWidth, {cx - r, cy - h / 2 + 2 * r, cx + r, cy - h / 2}, 90 - alpha,
                     2 * alpha, tx, ty);
        DrawValueArc(dc, clip, color, penWidth, {cx - r, cy + h / 2, cx + r, cy + h / 2 - 2 * r}, 270 - alpha,
                     2 * alpha, tx, ty);
    } else {
        // The tall case, where the arcs meet at top and bottom. The first bulges right, around
        // 360, the second left, around 180.
        const double r = CircumRadius(bottom, right, top);
        const double alpha = AsinDegrees((h / 2) / r);
        DrawValueArc(dc, clip, color, penWidth, {cx + w / 2 - 2 * r, cy + r, cx + w / 2, cy - r}, 360 - alpha,
                     2 * alpha, tx, ty);
        DrawValueArc(dc, clip, color, penWidth, {cx - w / 2, cy + r, cx - w / 2 + 2 * r, cy - r}, 180 - alpha,
                     2 * alpha, tx, ty);
    }
}

// The rectangle comes in with its top left corner on the anchor and keeps its size. Code 2 centres
// it there, 3 puts its right or bottom edge there, other values leave it.
void AlignRectAtAnchor(RECT& rect, int horizontal, int vertical) {
    const int width = rect.Width();
    const int height = rect.Height();
    if (horizontal == 2) {
        // Left 10 and width 5 give 7.5, rounded to 8; the right edge follows from the rounded
        // left, so the width stays 5.
        rect.left = int(RoundHalfAway(rect.left - 0.5 * width));
        rect.right = rect.left + width;
    } else if (horizontal == 3) {
        const int oldLeft = rect.left;
        rect.left = 2 * rect.left - rect.right;
        rect.right = oldLeft;
    }
    if (vertical == 2) {
        rect.top = int(RoundHalfAway(rect.top - 0.5 * height));
        rect.bottom = rect.top + height;
    } else if (vertical == 3) {
        const int oldTop = rect.top;
        rect.top = 2 * rect.top - rect.bottom;
        rect.bottom = oldTop;
    }
}

// Codes 1, 2 and 3 stand for near edge, centre and far edge; others keep the position. Nothing is
// shrunk, so a rectangle larger than outer sticks out.
void AlignRectInRect(RECT& rect, int horizontal, int vertical, const RECT& outer) {
    const int width = rect.Width();
    const int height = rect.Height();
    if (horizontal == 1)
        rect.left = outer.left;
    else if (horizontal == 2)
        rect.left = (outer.left + outer.right) / 2 - width / 2;
    else if (horizontal == 3)
        rect.left = outer.right - width;
    rect.right = rect.left + width;
    if (vertical == 1)
        rect.top = outer.top;
    else if (vertical == 2)
        rect.top = (outer.top + outer.bottom) / 2 - height / 2;
    else if (vertical == 3)
        rect.top = outer.bottom - height;
    rect.bottom = rect.top + height;
}

// QRect counts its last pixel as the edge: 10 to 20 becomes width 10 with a right() of 19.
QRect RectToXywh(const RECT& rect) {
    return QRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
}

// The middle is cut to a whole pixel: edges 10 and 21 give 15. Codes other than 2 and 3 give the
// left or top edge.
POINT RectAnchorPoint(const RECT& rect, int horizontal, int vertical) {
    const int x = horizontal == 2 ? (rect.left + rect.right) / 2 : horizontal == 3 ? rect.right : rect.left;
    const int y = vertical == 2 ? (rect.top + rect.bottom) / 2 : vertical == 3 ? rect.bottom : rect.top;
    return {x, y};
}
