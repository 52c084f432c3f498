#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QPen>
#include <QPolygonF>
#include <QString>

#include <cstdint>
#include <vector>

class CAreaGraph;
class CColorTransform;
class CFont;
class ITransform;
struct NTrendPoint;

// Point markers and the smoothed round and slanted shapes. They draw with the GDI+ rules
// (GdiPlusScope), smoothed unless said otherwise, in opaque colours, and leave the context as
// they found it; a null context draws nothing.

// GDI+ angles run clockwise from +x in degrees, QPainter's arcs counter-clockwise in
// sixteenths of a degree: one pair turned into the other.
struct QtArcAngles {
    int start;
    int span;
};
QtArcAngles QtArcFromGdiPlus(double startDegrees, double sweepDegrees);

// The marker of the shape code at the centre: 1 diagonal cross, 2 hollow circle, 4 filled
// square, 5 to 8 triangles pointing down, up, left and right, 9 upright cross, 10 open V,
// 11 and 12 arrows pointing left and right, 13 filled circle; 3 and any other code nothing.
void DrawMarkerShape(platform::ui::Dc* dc, int code, platform::ui::POINT centre, int size, COLORREF outline,
                     COLORREF fill, float penWidth);
// A filled circle in the square (left, top, w, w), w = right - left, with a 1-pixel outline.
void DrawFilledCircleInRect(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF outline,
                            COLORREF fill);
// The alarm swatches' name for it.
inline void DrawCircleInRect(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF outline,
                             COLORREF fill) {
    DrawFilledCircleInRect(dc, rect, outline, fill);
}
// The line with its end pixel, and at the to point a filled head width / tan(angle) long and
// width wide in the pen's colour; nothing without a pen, no head for equal points.
void DrawArrow(platform::ui::Dc* dc, float headAngle, int headWidth, platform::ui::POINT from,
               platform::ui::POINT to, const QPen* pen);

// A box in values; its first corner maps to the top-left pixel.
struct ValueBox {
    double x1, y1, x2, y2;
};
// The box's ellipse, or its arc from the start over the sweep (GDI+ angles), clipped to the
// rectangle; nothing without both transforms or the rectangle.
void DrawScaledEllipse(platform::ui::Dc* dc, COLORREF color, float penWidth, const ValueBox& box,
                       const ITransform* tx, const ITransform* ty, const platform::ui::RECT* clip);
void DrawScaledArc(platform::ui::Dc* dc, COLORREF color, float penWidth, const ValueBox& box,
                   double startDegrees, double sweepDegrees, const ITransform* tx, const ITransform* ty,
                   const platform::ui::RECT* clip);
// The arc of the box's circle, its text in the graph font by the middle of the arc, and an
// arrow head at the start or at the end.
void DrawArcWithLabel(platform::ui::Dc* dc, const platform::ui::RECT& clip, const platform::ui::RECT& box,
                      COLORREF color, double startDegrees, double sweepDegrees, uint8_t arrowAtStart,
                      const QString& text);

// A share of the pie (0 to 1) and its ARGB colour.
struct PieSlice {
    float fraction;
    uint32_t argb;
};
// The pie in the centred square of the rectangle: slices from twelve o'clock running
// counter-clockwise, black outlines; the outline alone when no slice has a share.
void DrawPieChart(platform::ui::Dc* dc, const platform::ui::RECT& rect, const std::vector<PieSlice>* slices);

// At each listed point (z, y) from first to last a 15-pixel tick pointing away from the
// centre, unsmoothed, in the mark colour.
void DrawDirectionTicks(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                        const NTrendPoint* points, int count, int first, int last,
                        const std::vector<int>* indexes, double centreX, double centreY);
// A circle outline at each point (z, y), coloured by the point's x, clipped to the rectangle:
// with the context's ellipse, or smoothed with a diameter of at least 2.
void DrawTrendPointCircles(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                           const CColorTransform* colors, const NTrendPoint* points, int count, int penWidth,
                           int diameter, const platform::ui::RECT& clip);
void DrawTrendPointCirclesSmooth(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                                 const CColorTransform* colors, const NTrendPoint* points, int count,
                                 int penWidth, int diameter, const platform::ui::RECT& clip);

// The text along the line, turned with it, over an underline with an arrow head toward the
// from point; unsmoothed. False when the line is too short or too flat to turn (nothing
// drawn) or an argument is missing; true otherwise, even when the label would leave the
// area and is not drawn. With measured given nothing is drawn: it takes the outline of the
// text with its underline, in the context's coordinates (empty where nothing would be drawn).
bool DrawTextAlongLine(platform::ui::Dc* dc, const QString& text, platform::ui::POINT from,
                       platform::ui::POINT to, const CAreaGraph* area, const CFont* font, COLORREF color,
                       QPolygonF* measured = nullptr);
