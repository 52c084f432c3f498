#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QSize>
#include <QString>

#include <vector>

class CAreaGraph;

// The shared drawing primitives: each draws one thing in one call over a device context and
// leaves the context as it found it (pen, brush, font, background mode and colour, text
// colour and alignment, fill mode, render hints, transform and clip; DcStateGuard). A null
// context draws nothing. Pens and brushes are passed by pointer and never kept. The line
// primitives include both end points. The rectangle primitives of the graph painters include
// the right and bottom edges; those of the viewer's toolkit take an extend flag instead. The
// translucent ones draw with the GDI+ rules of GdiPlusScope, where a box {x, y, w, h} fills
// w x h pixels.

// The pen styles of the Windows pen style numbers.
constexpr int32_t PS_SOLID = 0;
constexpr int32_t PS_DASH = 1;
constexpr int32_t PS_DOT = 2;
constexpr int32_t PS_DASHDOT = 3;
constexpr int32_t PS_DASHDOTDOT = 4;
constexpr int32_t PS_NULL = 5;
constexpr int32_t PS_INSIDEFRAME = 6;

// The pen of a style, a width and a colour, as the primitives create theirs: widths 0 and 1
// are a 1-pixel cosmetic pen, which stays one pixel under a transform.
QPen MakeGdiPen(int32_t style, int32_t width, COLORREF color);

// The line with the pen on a transparent background, its end pixel set in the colour of the
// pen then selected; a null pen draws with the current one.
void DrawLineWithEndPixel(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to,
                          const QPen* pen);
// The same with the pen already selected, the background mode as it is.
void DrawLineWithCurrentPen(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to);
// (x, top) to (x, bottom) and (left, y) to (right, y); nothing without a pen.
void DrawVerticalLine(platform::ui::Dc* dc, const platform::ui::RECT& rect, int x, const QPen* pen);
void DrawHorizontalLine(platform::ui::Dc* dc, const platform::ui::RECT& rect, int y, const QPen* pen);
// With a 1-pixel solid pen of the colour.
void DrawLineWithColor(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to,
                       COLORREF color);
// From (left, bottom) to the point, the point up to the top and right to the right edge;
// nothing without a pen.
void DrawDepthCornerLines(platform::ui::Dc* dc, const platform::ui::RECT& rect, platform::ui::POINT point,
                          const QPen* pen);
// A line from the centre to (centre.x + r, centre.y), then the arc of the sweep in degrees,
// counter-clockwise when positive; r is the radius rounded half away from zero. A null pen
// draws with the current one.
void DrawAngleArc(platform::ui::Dc* dc, platform::ui::POINT centre, double sweepDegrees, double radius,
                  const QPen* pen);

// The outline with the pen, right and bottom edges included; nothing without a pen.
void DrawRectOutline(platform::ui::Dc* dc, const platform::ui::RECT& rect, const QPen* pen);
// The fill, right and bottom edges included.
void FillRectWithColor(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color);
// Outline and inside, right and bottom edges included; nothing without both pen and brush.
void DrawRectWithPenAndBrush(platform::ui::Dc* dc, const platform::ui::RECT& rect, const QPen* pen,
                             const QBrush* brush);
inline void DrawRectWithPenBrush(platform::ui::Dc* dc, const platform::ui::RECT& rect, const QPen* pen,
                                 const QBrush* brush) {
    DrawRectWithPenAndBrush(dc, rect, pen, brush);
}

// A 1-pixel solid frame of the colour on the edge pixels of the area's outer rectangle;
// nothing without an area.
void DrawAreaFrame(platform::ui::Dc* dc, const CAreaGraph* area, COLORREF color);
// A 1-pixel solid border of the one colour around a fill of the other, edges included.
void DrawFilledRectWithBorder(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF border,
                              COLORREF fill);
// The same with the pen as border; nothing without a pen.
void DrawFilledRectWithPen(platform::ui::Dc* dc, const platform::ui::RECT& rect, const QPen* pen,
                           COLORREF fill);
// The colour at the alpha over (left, top) to (right, bottom), right and bottom left out.
void FillRectAlpha(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, uint8_t alpha);
void FillRectAlpha(platform::ui::Dc* dc, COLORREF color, uint8_t alpha, const platform::ui::RECT& rect);
// An opaque box with a black shadow at alpha 60 two pixels down and right of it; the box
// fills right - left by bottom - top pixels, its outline runs through right and bottom.
void DrawShadowedBox(platform::ui::Dc* dc, COLORREF outline, COLORREF fill, const platform::ui::RECT& rect);
// The rubber band of zooming: the box {x, y, w, h} filled at alpha 20 and outlined, and with a
// frame rectangle four dash-dot leader lines from the box to the frame's left and bottom
// edges. Nothing unless both companions (the caller's axis transforms) are there; they are
// only checked.
void DrawSelectionBox(platform::ui::Dc* dc, const void* first, const void* second, COLORREF outline,
                      COLORREF fill, const QRect& box, const platform::ui::RECT* frame);
// Filled at alpha 100 (odd-even) and outlined with a 1-pixel pen, unsmoothed; nothing for no
// points.
void DrawTranslucentPolygon(platform::ui::Dc* dc, const platform::ui::POINT* points, int count,
                            COLORREF outline, COLORREF fill);
// Filled with the colour at the alpha, smoothed, odd-even; nothing for no points.
void FillPolygonAlpha(platform::ui::Dc* dc, const std::vector<platform::ui::POINT>& points, COLORREF color,
                      uint8_t alpha);
// The ellipse in (cx - r, cy - r) to (cx + r, cy + r), right and bottom left out; nothing
// without both pen and brush.
void DrawCircleWithPenAndBrush(platform::ui::Dc* dc, platform::ui::POINT centre, int radius, const QPen* pen,
                               const QBrush* brush);

// Half, truncated toward zero.
constexpr int HalfOf(int value) {
    return int(value * 0.5);
}

// An anti-aliased line of the width.
void DrawSmoothLine(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to, COLORREF color,
                    float width);
// An anti-aliased circle of diameter 2 x radius, filled, with an outline of the pen width.
void DrawFilledCircle(platform::ui::Dc* dc, COLORREF outline, COLORREF fill, platform::ui::POINT centre,
                      int radius, int penWidth);

// 1 with the text's width and height in the font; 0 and an empty size without context or
// font, or for an empty text.
int MeasureTextExtent(platform::ui::Dc* dc, const QFont* font, const QString& text, QSize& size);

// The fill, right and bottom edges left out unless extend; false without a context.
bool FillRectColor(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend);
// A frame whose one-pixel outline lies on right - 1 and bottom - 1, or on right and bottom with
// extend; a wider pen is centred on that outline. False without a context.
bool DrawRectFrame(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                   int penWidth);

// The viewer's toolkit. A rectangle with quarter-circle corners of the radius filled with the
// colour at the alpha, smoothed; false without a context.
bool FillRoundRect(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, uint8_t radius,
                   uint8_t alpha);
// A line of the pen style and width on a transparent background (a dashed or dotted style wider
// than one pixel draws solid); the end pixel, which the line leaves out, is set in the colour as
// well when asked. False without a context.
bool DrawLineSegment(platform::ui::Dc* dc, platform::ui::POINT from, platform::ui::POINT to, COLORREF color,
                     bool setEndPixel, int penWidth, int32_t penStyle);
// Deletes the held object and clears the pointer; nothing for a null pointer.
template <class T> void DeleteGdiObjectPtr(T*& object) {
    delete object;
    object = nullptr;
}

// The module's further topics.
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesFonts.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesMarks.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/DrawPrimitivesTrends.h"
// The viewer toolkit's topics.
#include "controls/DrawPrimitivesSeries.h"
#include "controls/DrawPrimitivesTicks.h"
#include "controls/DrawPrimitivesToolkitAxes.h"
#include "controls/DrawPrimitivesToolkitShapes.h"
#include "controls/DrawPrimitivesToolkitText.h"
