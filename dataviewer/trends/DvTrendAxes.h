#pragma once

// The pieces both trend widgets draw alike: rectangle forms, the ticks of an automatic value
// axis and of the time axis, the dotted grids and the range captions under a compact plot.
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesTicks.h"
#include "controls/DrawPrimitivesToolkitAxes.h"
#include "platform/ColorRef.h"
#include "platform/ui/WinTypes.h"

#include <QRect>

#include <vector>

class CFont;
class CScale;
class ITransform;
namespace platform::ui {
class Dc;
}

namespace dvtrend {

inline QRect ToQRect(const platform::ui::RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}
inline platform::ui::RECT ToRect(const QRect& r) {
    return {r.x(), r.y(), r.x() + r.width(), r.y() + r.height()};
}

// The axis-note ticks of a value range, negative labels shown.
std::vector<AxisTick> AutoValueTicks(platform::ui::Dc* dc, const CFont* font, const CScale& range,
                                     const ITransform& transform);
// The time ticks with their date-time labels, as grid positions and as axis labels.
void BuildTimeTicks(platform::ui::Dc* dc, const CFont* font, const CScale& axis, const ITransform& transform,
                    std::vector<AxisTick>& ticks, std::vector<TimeAxisTick>& labels);
// Dotted lines, end pixels set: vertical at the time ticks, horizontal at the value ticks.
void DrawDottedGrid(platform::ui::Dc* dc, const platform::ui::RECT& plot,
                    const std::vector<AxisTick>& timeTicks, const std::vector<AxisTick>& valueTicks,
                    COLORREF color, int width);
// The horizontal lines at the ticks and vertical ones at their spacing from the plot's left,
// so that the cells are square; no vertical lines when the first two ticks share a pixel.
void DrawSquareGrid(platform::ui::Dc* dc, const platform::ui::RECT& plot, const std::vector<AxisTick>& ticks,
                    COLORREF color, int width);
// The date and time of day of the axis' start left-aligned at left and of its end
// right-aligned at right, on the two lines given.
void DrawRangeCaptions(platform::ui::Dc* dc, const CFont* font, COLORREF color, const CScale& axis, int left,
                       int right, int y1, int y2);

} // namespace dvtrend
