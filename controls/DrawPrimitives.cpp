/*
 * Draws single lines, boxes, circles and polygons into a device context, one shape per call, and
 * puts back the state each call changes. Two routes lead to the pixels. Line and ellipse work
 * selects pens and brushes into the Dc under a DcStateGuard, and translucent shapes add a
 * GdiPlusScope inside that guard. Other shapes use the QPainter behind the Dc, bracketed by
 * PainterState where they alter it. The routes count right and bottom edges differently, so a
 * rectangle can't be moved from one function to another without checking its last row and column.
 * Wrappers build a pen or brush on the stack and forward its address.
 */
#include "controls/DrawPrimitives.h"

#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/DcGuards.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::GdiPlusScope;
using platform::ui::MakeArgb;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Saves the painter's state for the call and puts it back.
class PainterState {
public:
    // The painter is held by reference, so the Dc must outlive this object. save and restore work
    // as a stack, so these objects have to nest like scopes.
    explicit PainterState(Dc& dc) : m_painter(dc.Painter()) { m_painter.save(); }
    ~PainterState() { m_painter.restore(); }
    // A copy would call restore a second time for one save and pop a state that belongs to the
    // caller.
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter& m_painter;
};

// A rectangle whose right and bottom pixels are part of it.
QRect Inclusive(const RECT& rect) {
    // {10, 10, 20, 15} gives 11 x 6 pixels; a plain right - left would lose the last column.
    return QRect(rect.left, rect.top, rect.right - rect.left + 1, rect.bottom - rect.top + 1);
}

// The outline through the pixels left..right and top..bottom.
void StrokeInclusive(QPainter& painter, int left, int top, int right, int bottom) {
    painter.setBrush(Qt::NoBrush);
    // QPainter strokes a rectangle of width w with a 1-pixel pen over w + 1 columns, so right -
    // left, without the + 1 of Inclusive, already lands on right.
    painter.drawRect(QRect(left, top, right - left, bottom - top));
}

// The line from the current position, end pixel included in the pen's colour.
void LineWithEndPixel(Dc& dc, POINT from, POINT to) {
    dc.MoveTo(from.x, from.y);
    dc.LineTo(to.x, to.y);
    // LineTo stops one pixel short of its end, as in GDI, so the last pixel is set by hand.
    // GetPenColor reads the pen selected at this moment, so callers must select theirs first.
    dc.SetPixel(to.x, to.y, dc.GetPenColor());
}

// The box's fill and its opaque 1-pixel outline.
void FillAndOutline(GdiPlusScope& gdiPlus, COLORREF outline, uint32_t fillArgb, int x, int y, int w, int h) {
    gdiPlus.FillRectangle(fillArgb, x, y, w, h);
    // The same w and h reach further here than in the fill: the outline runs on x + w and y + h,
    // the fill ends one pixel before. Drawn second, the outline stays opaque over a translucent
    // fill.
    gdiPlus.DrawRectangle(MakeArgb(255, outline), 1.0f, x, y, w, h);
}

} // namespace

QPen MakeGdiPen(int32_t style, int32_t width, COLORREF color) {
    QPen pen(ColorFromRef(color), std::max(1, width), QtPenStyle(style));
    // The test looks at the raw width, so 0 and negative values, which max has raised to 1, are
    // cosmetic too.
    pen.setCosmetic(width <= 1);
    return pen;
}

void DrawLineWithEndPixel(Dc* dc, POINT from, POINT to, const QPen* pen) {
    if (!dc)
        return;
    DcStateGuard guard(*dc);
    // In opaque mode the gaps of a dashed or dotted pen would be filled with the background
    // colour.
    dc->SetBkMode(platform::ui::TRANSPARENT);
    if (pen)
        dc->SelectPen(*pen);
    LineWithEndPixel(*dc, from, to);
}

void DrawLineWithCurrentPen(Dc* dc, POINT from, POINT to) {
    if (!dc)
        return;
    DcStateGuard guard(*dc);
    LineWithEndPixel(*dc, from, to);
}

void DrawVerticalLine(Dc* dc, const RECT& rect, int x, const QPen* pen) {
    // Tested here because DrawLineWithEndPixel takes a null pen as a request for the current one
    // and would still draw.
    if (pen)
        DrawLineWithEndPixel(dc, {x, rect.top}, {x, rect.bottom}, pen);
}

void DrawHorizontalLine(Dc* dc, const RECT& rect, int y, const QPen* pen) {
    if (pen)
        DrawLineWithEndPixel(dc, {rect.left, y}, {rect.right, y}, pen);
}

void DrawLineWithColor(Dc* dc, POINT from, POINT to, COLORREF color) {
    const QPen pen = MakeGdiPen(PS_SOLID, 1, color);
    DrawLineWithEndPixel(dc, from, to, &pen);
}

void DrawDepthCornerLines(Dc* dc, const RECT& rect, POINT point, const QPen* pen) {
    if (!dc || !pen)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    // With rect {0, 0, 200, 100} and point (30, 80) the strokes run from (0, 100) to (30, 80),
    // from there up to (30, 0), and from there right to (200, 80).
    LineWithEndPixel(*dc, {rect.left, rect.bottom}, point);
    LineWithEndPixel(*dc, point, {point.x, rect.top});
    LineWithEndPixel(*dc, point, {rect.right, point.y});
}

void DrawAngleArc(Dc* dc, POINT centre, double sweepDegrees, double radius, const QPen* pen) {
    if (!dc)
        return;
    DcStateGuard guard(*dc);
    if (pen)
        dc->SelectPen(*pen);
    // AngleArc first joins the current position to the start of the arc, so moving to the centre
    // is what yields the radius line. A sweep of 90 ends straight above the centre, at (centre.x,
    // centre.y - r).
    dc->MoveTo(centre.x, centre.y);
    dc->AngleArc(centre.x, centre.y, int(RoundHalfAway(radius)), 0.0, sweepDegrees);
}

void DrawRectOutline(Dc* dc, const RECT& rect, const QPen* pen) {
    if (!dc || !pen)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    // Antialiasing could blur the edges over neighbouring pixels and lose the exact inclusive
    // bounds.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(*pen);
    StrokeInclusive(painter, rect.left, rect.top, rect.right, rect.bottom);
}

void FillRectWithColor(Dc* dc, const RECT& rect, COLORREF color) {
    if (!dc)
        return;
    PainterState state(*dc);
    dc->Painter().fillRect(Inclusive(rect), ColorFromRef(color));
}

void DrawRectWithPenAndBrush(Dc* dc, const RECT& rect, const QPen* pen, const QBrush* brush) {
    if (!dc || !pen || !brush)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // The fill covers the edge pixels as well, so the brush shows through the gaps of a dashed
    // pen. It has to come before the stroke, which it would otherwise hide.
    painter.fillRect(Inclusive(rect), *brush);
    painter.setPen(*pen);
    StrokeInclusive(painter, rect.left, rect.top, rect.right, rect.bottom);
}

void DrawSmoothLine(Dc* dc, POINT from, POINT to, COLORREF color, float width) {
    if (!dc)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The flat cap ends the line at the two points; a square or round cap would lengthen it by
    // half the width at each end.
    painter.setPen(QPen(ColorFromRef(color), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    painter.drawLine(QPointF(from.x, from.y), QPointF(to.x, to.y));
}

void DrawFilledCircle(Dc* dc, COLORREF outline, COLORREF fill, POINT centre, int radius, int penWidth) {
    if (!dc)
        return;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QRectF box(centre.x - radius, centre.y - radius, 2.0 * radius, 2.0 * radius);
    // Fill and outline are two passes over one box. The pen is centred on the box's edge, so a
    // width of 4 around radius 10 reaches from 8 to 12 pixels off the centre.
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorFromRef(fill));
    painter.drawEllipse(box);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(ColorFromRef(outline), penWidth));
    painter.drawEllipse(box);
}

int MeasureTextExtent(Dc* dc, const QFont* font, const QString& text, QSize& size) {
    // Reset before the tests, so an early return leaves no old size behind. QSize() holds -1 x -1,
    // which counts as empty but is not 0 x 0.
    size = QSize();
    if (!dc || !font || text.isEmpty())
        return 0;
    // Metrics are taken for the painter's own device, since a font's size in pixels depends on the
    // resolution. The height is that of the font, whatever letters the text has.
    const QFontMetrics metrics(*font, dc->Painter().device());
    size = QSize(metrics.horizontalAdvance(text), metrics.height());
    return 1;
}

bool FillRectColor(Dc* dc, const RECT& rect, COLORREF color, bool extend) {
    if (!dc)
        return false;
    RECT r = rect;
    if (extend) {
        // {0, 0, 10, 10} fills 10 x 10 pixels, and 11 x 11 after this step, the same area as
        // FillRectWithColor.
        ++r.right;
        ++r.bottom;
    }
    // A fill changes no state of the painter: nothing to save around it.
    dc->Painter().fillRect(r.ToQRect(), ColorFromRef(color));
    return true;
}

bool DrawRectFrame(Dc* dc, const RECT& rect, COLORREF color, bool extend, int penWidth) {
    if (!dc)
        return false;
    RECT r = rect;
    if (extend) {
        ++r.right;
        ++r.bottom;
    }
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, false);
    // A one-pixel frame runs on left .. right - 1 and top .. bottom - 1; a wider pen is centred on
    // that outline, the pixel an even width has over right and below.
    const int w = std::max(1, penWidth);
    // How far the band reaches outside the outline at left and top: 0 for w 1 and 2, 1 for w 3 and
    // 4.
    const int out = (w - 1) / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(ColorFromRef(color));
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    // An empty rectangle draws nothing and still answers true; false is kept for a missing
    // context.
    if (width <= 0 || height <= 0)
        return true;
    // A 10 x 10 rectangle at 0 with w 3 gives outer -1..10 and inner 2..7, so the bands lie on
    // -1..1 and 8..10, centred on 0 and 9. If the pen leaves no hole, max makes inner empty and
    // the whole outer block is filled.
    const QRegion outer(r.left - out, r.top - out, width + w - 1, height + w - 1);
    const QRegion inner(r.left - out + w, r.top - out + w, std::max(0, width - w - 1),
                        std::max(0, height - w - 1));
    // The subtraction yields rectangles that do not overlap; filled without a pen, they add no
    // pixel beyond the ring.
    for (const QRect& band : outer.subtracted(inner))
        painter.drawRect(band);
    return true;
}

void DrawAreaFrame(Dc* dc, const CAreaGraph* area, COLORREF color) {
    if (!dc || !area)
        return;
    // QRect::right() is x + width - 1, already the last pixel, which suits the inclusive edges of
    // DrawRectOutline: x 10 and width 100 give 109.
    const QRect& outer = area->GetRect();
    const QPen pen = MakeGdiPen(PS_SOLID, 1, color);
    DrawRectOutline(dc, {outer.left(), outer.top(), outer.right(), outer.bottom()}, &pen);
}

void DrawFilledRectWithBorder(Dc* dc, const RECT& rect, COLORREF border, COLORREF fill) {
    const QPen pen = MakeGdiPen(PS_SOLID, 1, border);
    DrawFilledRectWithPen(dc, rect, &pen, fill);
}

void DrawFilledRectWithPen(Dc* dc, const RECT& rect, const QPen* pen, COLORREF fill) {
    const QBrush brush(ColorFromRef(fill));
    DrawRectWithPenAndBrush(dc, rect, pen, &brush);
}

void FillRectAlpha(Dc* dc, const RECT& rect, COLORREF color, uint8_t alpha) {
    if (!dc)
        return;
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    gdiPlus.FillRectangle(MakeArgb(alpha, color), rect.left, rect.top, rect.Width(), rect.Height());
}

void FillRectAlpha(Dc* dc, COLORREF color, uint8_t alpha, const RECT& rect) {
    FillRectAlpha(dc, rect, color, alpha);
}

void DrawShadowedBox(Dc* dc, COLORREF outline, COLORREF fill, const RECT& rect) {
    if (!dc)
        return;
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    const int w = rect.Width();
    const int h = rect.Height();
    // The shadow goes first so that the box covers most of it. For {10, 10, 50, 30} it fills
    // columns 12 to 51 and the box's outline reaches 50, so one column at the right and one row
    // below stay visible.
    gdiPlus.FillRectangle(0x3C000000, rect.left + 2, rect.top + 2, w, h);
    FillAndOutline(gdiPlus, outline, MakeArgb(255, fill), rect.left, rect.top, w, h);
}

void DrawSelectionBox(Dc* dc, const void* first, const void* second, COLORREF outline, COLORREF fill,
                      const QRect& box, const RECT* frame) {
    if (!dc || !first || !second)
        return;
    DcStateGuard guard(*dc);
    const int x = box.x();
    const int y = box.y();
    const int w = box.width();
    const int h = box.height();
    if (frame) {
        // With box {50, 20, 40, 30} and a frame with left 0 and bottom 100, the leaders run left
        // of the box at y 20 and 50, and below it at x 50 and 90 from y 50 to 100.
        const QPen dashDot = MakeGdiPen(PS_DASHDOT, 1, outline);
        DrawLineWithEndPixel(dc, {frame->left, y}, {x, y}, &dashDot);
        DrawLineWithEndPixel(dc, {frame->left, y + h}, {x, y + h}, &dashDot);
        DrawLineWithEndPixel(dc, {x, y + h}, {x, frame->bottom}, &dashDot);
        DrawLineWithEndPixel(dc, {x + w, y + h}, {x + w, frame->bottom}, &dashDot);
    }
    // The box is painted after the leaders, so its outline covers the pixels where they meet it.
    GdiPlusScope gdiPlus(*dc);
    FillAndOutline(gdiPlus, outline, MakeArgb(20, fill), x, y, w, h);
}

void DrawTranslucentPolygon(Dc* dc, const POINT* points, int count, COLORREF outline, COLORREF fill) {
    if (!dc || !points || count < 1)
        return;
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    gdiPlus.FillPolygon(MakeArgb(100, fill), points, count);
    gdiPlus.DrawPolygon(MakeArgb(255, outline), 1.0f, points, count);
}

void FillPolygonAlpha(Dc* dc, const std::vector<POINT>& points, COLORREF color, uint8_t alpha) {
    // data() of an empty vector may be null, so an empty list is turned away before it is used.
    if (!dc || points.empty())
        return;
    DcStateGuard guard(*dc);
    GdiPlusScope gdiPlus(*dc);
    gdiPlus.SetSmoothingMode(platform::ui::SmoothingModeHighQuality);
    gdiPlus.FillPolygon(MakeArgb(alpha, color), points.data(), int(points.size()));
}

void DrawCircleWithPenAndBrush(Dc* dc, POINT centre, int radius, const QPen* pen, const QBrush* brush) {
    if (!dc || !pen || !brush)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    dc->SelectBrush(*brush);
    // Centre 50 and radius 4 give a box from 46 to 54, of which 54 is left out: 8 pixels across.
    dc->Ellipse({centre.x - radius, centre.y - radius, centre.x + radius, centre.y + radius});
}

bool FillRoundRect(Dc* dc, const RECT& rect, COLORREF color, uint8_t radius, uint8_t alpha) {
    if (!dc)
        return false;
    PainterState state(*dc);
    QPainter& painter = dc->Painter();
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath path = drawprimitives::RoundRectPath(rect, radius);
    QColor fill = ColorFromRef(color);
    // A COLORREF has no alpha of its own, so the opacity is added on the QColor.
    fill.setAlpha(alpha);
    painter.setPen(Qt::NoPen);
    painter.fillPath(path, fill);
    return true;
}

bool DrawLineSegment(Dc* dc, POINT from, POINT to, COLORREF color, bool setEndPixel, int penWidth,
                     int32_t penStyle) {
    if (!dc)
        return false;
    DcStateGuard guard(*dc);
    dc->SetBkMode(platform::ui::TRANSPARENT);
    // A dashed or dotted pen wider than one pixel draws solid, as GDI's cosmetic styles do.
    const bool styled = penStyle >= PS_DASH && penStyle <= PS_DASHDOTDOT;
    // PS_DOT at width 3 selects PS_SOLID, at width 1 it stays dotted. Styles outside PS_DASH to
    // PS_DASHDOTDOT pass through at any width.
    dc->SelectPen(MakeGdiPen(styled && penWidth > 1 ? PS_SOLID : penStyle, penWidth, color));
    dc->MoveTo(from.x, from.y);
    dc->LineTo(to.x, to.y);
    // The colour comes from the argument, not from the selected pen as in LineWithEndPixel. Left
    // unset, the pixel stays free for a following segment that starts there.
    if (setEndPixel)
        dc->SetPixel(to.x, to.y, ColorFromRef(color));
    return true;
}
