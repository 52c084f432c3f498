#pragma once

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QImage>
#include <QPainterPath>
#include <QRect>
#include <QString>

#include <cstdint>
#include <vector>

class CFont;
class ITransform;

// The viewer toolkit's shapes and the small rectangle and point geometry of its layouts. GDI
// shapes draw unsmoothed through the context, GDI+ ones smoothed with the ARGB colours; a
// rectangle's extend flag takes its right and bottom edges in. Dash styles: 1 dash, 2 dot,
// 3 dash-dot, 4 dash-dot-dot, any other solid. GDI+ angles are degrees clockwise from +x on the
// screen. Each leaves the context as it found it and draws nothing without a context; those
// with a result then answer false.

// The colour at the alpha over the rectangle.
bool FillRectAlpha(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                   uint8_t alpha);
// The outline of FillRoundRect's shape with a pen of the width.
bool DrawRoundRectOutline(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color,
                          uint8_t radius, int penWidth);
// Count one-pixel frames, each one pixel inside the one before; without keepEdges the right
// and bottom edges are first taken one pixel in.
bool DrawNestedFrames(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool keepEdges,
                      int count);
// The ellipse's outline, a wide pen kept inside the rectangle.
bool DrawEllipseOutline(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                        int penWidth, int dashStyle);
bool FillEllipseAlpha(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                      uint8_t alpha);
// A smoothed line; the fourth argument is not used.
bool DrawDashedLine(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to, COLORREF color,
                    int unused, int penWidth, int dashStyle);
// A solid polyline on a transparent background, the last point left out.
bool DrawPolyline(platform::ui::Dc* dc, const std::vector<platform::ui::POINT>& points, COLORREF color,
                  int penWidth);
// The circle in the square of the size anchored at the point (AlignRectAtAnchor), filled and
// outlined.
void DrawFilledEllipse(platform::ui::Dc* dc, platform::ui::POINT anchor, int size, COLORREF fill,
                       COLORREF outline, int outlineWidth, int horizontal, int vertical);
// The two diagonals g = int(sqrt(2) x size) from the centre each way.
void DrawCross(platform::ui::Dc* dc, platform::ui::POINT centre, int size, COLORREF color, int penWidth);
// A triangle of side a with its tip at the point, pointing along the angle (0 right, 90 down),
// outlined then filled; nothing for a <= 1.
void DrawTriangleMarker(platform::ui::Dc* dc, platform::ui::POINT tip, int side, COLORREF fill,
                        COLORREF outline, double angleDegrees);
// The arc of the rectangle's ellipse, turned back by half the sweep, with an arrow head at its
// end (or at its start) and the label at the start angle inside the arc.
void DrawArcArrow(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, int arrowSize,
                  double startDegrees, double sweepDegrees, int penWidth, bool arrowAtEnd,
                  const QString& label, const CFont* labelFont);
// The image at its largest aspect-keeping size, centred, pure magenta transparent; false for
// an empty rectangle, a null image or no room.
bool DrawImageFitted(platform::ui::Dc* dc, const platform::ui::RECT& rect, const QImage& image);

// Shapes in values through the axis transforms; nothing without both transforms.
void DrawValueArc(platform::ui::Dc* dc, const platform::ui::RECT& clip, COLORREF color, int penWidth,
                  const ValueBox& box, double startDegrees, double sweepDegrees, const ITransform* tx,
                  const ITransform* ty);
// The box's ellipse from its first corner by the signed differences; not clipped.
void DrawValueEllipse(platform::ui::Dc* dc, const platform::ui::RECT& unused, COLORREF color, int penWidth,
                      const ValueBox& box, const ITransform* tx, const ITransform* ty);
// A shape w wide and h high about the centre as two circular arcs through the ends of its long
// axis, or the ellipse for w = h, clipped to the rectangle.
void DrawValueLens(platform::ui::Dc* dc, const platform::ui::RECT& clip, double cx, double cy, double w,
                   double h, COLORREF color, int penWidth, const ITransform* tx, const ITransform* ty);

// The rectangle's top-left is the anchor: horizontal 2 centres it on the anchor (halves away
// from zero), 3 puts its right edge there; vertical 2 and 3 likewise.
void AlignRectAtAnchor(platform::ui::RECT& rect, int horizontal, int vertical);
// Moved into the outer rectangle, keeping its size: 1 the left (top) edges equal, 2 centred,
// 3 the right (bottom) edges equal; other values leave that direction.
void AlignRectInRect(platform::ui::RECT& rect, int horizontal, int vertical, const platform::ui::RECT& outer);
// (left, top, width, height).
QRect RectToXywh(const platform::ui::RECT& rect);
inline platform::ui::POINT RectTopLeft(const platform::ui::RECT& r) {
    return {r.left, r.top};
}
inline platform::ui::POINT RectTopRight(const platform::ui::RECT& r) {
    return {r.right, r.top};
}
inline platform::ui::POINT RectBottomLeft(const platform::ui::RECT& r) {
    return {r.left, r.bottom};
}
inline platform::ui::POINT RectBottomRight(const platform::ui::RECT& r) {
    return {r.right, r.bottom};
}
// Left, middle or right and top, middle or bottom; other values take left and top.
platform::ui::POINT RectAnchorPoint(const platform::ui::RECT& rect, int horizontal, int vertical);

namespace drawprimitives {
// The rectangle with quarter-circle corners of the radius, the sides and corners in the
// toolkit's order.
QPainterPath RoundRectPath(const platform::ui::RECT& rect, uint8_t radius);
} // namespace drawprimitives

// Names other parts of the program use.
inline bool FillRoundRectAlpha(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color,
                               uint8_t radius, uint8_t alpha) {
    return FillRoundRect(dc, rect, color, radius, alpha);
}
inline bool FillRoundedRect(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color,
                            uint8_t radius, uint8_t alpha) {
    return FillRoundRect(dc, rect, color, radius, alpha);
}
inline bool FillEllipse(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                        uint8_t alpha) {
    return FillEllipseAlpha(dc, rect, color, extend, alpha);
}
inline bool DrawRectOutlines(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color,
                             bool extend, int count) {
    return DrawNestedFrames(dc, rect, color, extend, count);
}
inline bool DrawRoundRectFrame(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color,
                               uint8_t radius, int penWidth) {
    return DrawRoundRectOutline(dc, rect, color, radius, penWidth);
}
inline bool DrawEllipse(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                        int penWidth, int dashStyle) {
    return DrawEllipseOutline(dc, rect, color, extend, penWidth, dashStyle);
}
inline bool DrawLineStyled(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to,
                           COLORREF color, bool setEndPixel, int penWidth, int32_t penStyle) {
    return DrawLineSegment(dc, from, to, color, setEndPixel, penWidth, penStyle);
}
inline bool DrawLineSolid(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to,
                          COLORREF color, bool setEndPixel, int penWidth) {
    return DrawLineSegment(dc, from, to, color, setEndPixel, penWidth, PS_SOLID);
}
inline bool DrawLineSmooth(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to,
                           COLORREF color, int penWidth, int dashStyle) {
    return DrawDashedLine(dc, from, to, color, 0, penWidth, dashStyle);
}
inline void DrawPointMarker(platform::ui::Dc* dc, platform::ui::POINT anchor, int size, COLORREF fill,
                            COLORREF outline, int outlineWidth, int horizontal, int vertical) {
    DrawFilledEllipse(dc, anchor, size, fill, outline, outlineWidth, horizontal, vertical);
}
inline void DrawCrossMarker(platform::ui::Dc* dc, platform::ui::POINT centre, int size, COLORREF color,
                            int penWidth) {
    DrawCross(dc, centre, size, color, penWidth);
}
inline platform::ui::POINT AnchorPointOfRect(const platform::ui::RECT& rect, int horizontal, int vertical) {
    return RectAnchorPoint(rect, horizontal, vertical);
}
inline void DrawBearingShape(platform::ui::Dc* dc, const platform::ui::RECT& clip, double cx, double cy,
                             double w, double h, COLORREF color, int penWidth, const ITransform* tx,
                             const ITransform* ty) {
    DrawValueLens(dc, clip, cx, cy, w, h, color, penWidth, tx, ty);
}
inline void DrawRotationArrow(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color,
                              int arrowSize, double startDegrees, double sweepDegrees, int penWidth,
                              bool clockwise, const QString& text, const CFont* font) {
    DrawArcArrow(dc, rect, color, arrowSize, startDegrees, sweepDegrees, penWidth, clockwise, text, font);
}
