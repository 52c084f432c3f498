#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/WinTypes.h"

#include <QString>

class ITransform;

namespace platform::ui {
class Dc;
}

// What the level overlays (bands, thresholds, trend limits and reference lines) share: value
// pixels, the plot test and the horizontal value line with its highlight.

// A value's pixel through the transform, rounded half away from zero (truncated toward zero
// with trunc), held within a range that leaves room for pixel arithmetic: an open end such as
// DBL_MAX lies far outside any plot without overflowing.
int OverlayPixel(const ITransform& transform, double value, bool trunc = false);
// The point in the rectangle, right and bottom edges left out.
bool PointInPlot(const platform::ui::RECT* plot, platform::ui::POINT point);
// Whether the point is within 10 pixels of the line at y, both ends included.
inline bool IsNearLevelLine(int y, platform::ui::POINT point) {
    return y - point.y < 11 && point.y - y < 11;
}
// A 1-pixel smoothed line across the plot at y.
void DrawLevelLine(platform::ui::Dc* dc, const platform::ui::RECT& plot, int y, COLORREF colour);
// The hover marking of a line: a translucent black stripe 10 pixels either side of it over the
// plot's width and the text on the line at the plot's middle, opaque on the graph background.
void DrawLevelHighlight(platform::ui::Dc* dc, const platform::ui::RECT& plot, int y, const QString& text);
