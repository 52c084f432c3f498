#pragma once

#include "controls/AxisTransform.h"
#include "controls/TrendPoint.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QPen>

// Trend curves over trend points: polylines with the pixel-column reduction of the spectrum
// curves, broken at points without a value, a lone point between gaps shown as a circle,
// aggregate points (pairs) as bars or boxes, and optional circular markers. The x pixel is
// the z value's, the y pixel the y value's, rounded half away from zero.

// The column a trend curve is building, handed to and updated by DrawAggregateBar.
struct TrendColumnState {
    int currentX = 0;
    int lastY = 0;
    int leastY = 0;
    int greatestY = 0;
    bool pending = false;
};

// A point has a marker colour of its own when it has a severity.
inline bool HasMarkerColour(const NTrendPoint& point) {
    return point.severity >= 0;
}

// The trend of points first to last, clipped to the rectangle, in a pen of the template's
// style, the colour and the trend (or bold trend) width; with markers of the radius on
// request. Nothing without context, transforms, points, count, template pen or rectangle.
void DrawTrendCurve(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                    const platform::ui::RECT* clip, const NTrendPoint* points, int count,
                    const QPen* templatePen, int first, int last, int markerRadius, bool drawMarkers,
                    COLORREF color, bool bold, bool defaultMarkerColour);
// A circle at every plain point with a value inside the rectangle (edges included), filled in
// the point's marker colour unless the default flag is set, else in the graph background.
void DrawTrendMarkers(platform::ui::Dc* dc, const QPen* pen, COLORREF color, int first, int last,
                      const ITransform* tx, const ITransform* ty, const NTrendPoint* points, int radius,
                      bool defaultMarkerColour, const platform::ui::RECT* clip);
// One aggregate point at index of first..last with the selected pen: a box when it spans more
// than 19 pixels, else a vertical bar with caps and corner ticks as it widens; the state
// continues from it.
void DrawAggregateBar(platform::ui::Dc* dc, const NTrendPoint& point, const ITransform* tx,
                      const ITransform* ty, TrendColumnState& state, int index, int first, int last);
// The template's style with the colour and width; false without a template.
bool CreatePenFromTemplate(const QPen* templatePen, QPen* pen, COLORREF color, int width);
// An unreduced polyline of the points first to last, clipped, in the template's pen with the
// colour (one wider when bold), and markers on request.
void DrawTrendLineWithMarkers(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                              const platform::ui::RECT* clip, const NTrendPoint* points, int count,
                              const QPen* templatePen, int first, int last, int markerRadius,
                              bool drawMarkers, COLORREF color, bool bold, bool defaultMarkerColour);
// The points first to last as a polyline with the pen, or a lone point as a circle of radius 5;
// nothing without the reference or when first is not below last.
void DrawTrendPointsLine(platform::ui::Dc* dc, const void* reference, const ITransform* tx,
                         const ITransform* ty, const NTrendPoint* points, int count, const QPen* pen,
                         int first, int last);
