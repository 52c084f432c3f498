#pragma once

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTicks.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QString>

#include <vector>

class CFont;
class ITransform;

// The viewer toolkit's axes: an axis line with ticks and labels below, above or left of a
// plot, a time axis with its range's ends, dotted grid lines at the ticks, and the triangle
// markers and level lines of values at a plot's edges. Ticks are L = TickLength long and their
// labels stand L + TickLabelGap from the axis line. Nothing is drawn without a context or font.

struct TimeAxisTick {
    QString label;
    int pixel = 0;
};

// A value marked at a plot's edge; the text is not drawn here.
struct AxisMarker {
    double value = 0;
    COLORREF color = 0;
    QString text;
};

// The line on the axis rectangle's top edge, ticks down, labels below; the last labels kept
// inside the clip rectangle's right edge. A "^1/_2" label is drawn with its markup.
void DrawAxisBelow(platform::ui::Dc* dc, const platform::ui::RECT& axis, const platform::ui::RECT& clip,
                   const std::vector<AxisTick>& ticks, COLORREF color, const CFont* font, int tickWidth);
// The line on the bottom edge, ticks up, labels above, the end labels kept inside the clip
// rectangle (the axis rectangle for an empty one).
void DrawAxisAbove(platform::ui::Dc* dc, const platform::ui::RECT& axis, const std::vector<AxisTick>& ticks,
                   COLORREF color, const CFont* font, int tickWidth, const platform::ui::RECT& clip);
// The line on the top edge with every tick and label, and with the flag the range's start
// (when there is room) and end in its lower corners; the range in program times.
void DrawTimeAxisBelow(platform::ui::Dc* dc, const platform::ui::RECT& axis,
                       const std::vector<TimeAxisTick>& ticks, COLORREF color, const CFont* font,
                       int lineWidth, bool rangeTexts, double rangeStart, double rangeEnd);
// The line on the right edge with every tick, labels right-aligned left of the ticks, and with
// the flag the unit and extra texts as a title above it.
void DrawAxisLeft(platform::ui::Dc* dc, const platform::ui::RECT& axis, const std::vector<AxisTick>& ticks,
                  COLORREF color, const CFont* font, int lineWidth, bool title, const QString& unit,
                  const QString& extra);
// Dotted lines (solid when wider than one pixel) across the rectangle at the ticks inside it,
// end pixels set.
void DrawGridLines(platform::ui::Dc* dc, int penWidth, COLORREF color, const std::vector<AxisTick>& xTicks,
                   const std::vector<AxisTick>& yTicks, const platform::ui::RECT& rect);
void DrawHorizontalGridLines(platform::ui::Dc* dc, int penWidth, COLORREF color,
                             const std::vector<AxisTick>& yTicks, const platform::ui::RECT& rect);
// A triangle of side int(0.5 x line height) in each marker's colour, tip on the bottom edge
// pointing down; nothing without a transform.
void DrawBottomMarkers(platform::ui::Dc* dc, const platform::ui::RECT& rect, const CFont* font,
                       const ITransform* tx, COLORREF outline, const std::vector<AxisMarker>& markers);
// The same on the right edge pointing right, for the markers within the rectangle's height.
void DrawRightMarkers(platform::ui::Dc* dc, const platform::ui::RECT& rect, const CFont* font,
                      const ITransform* ty, COLORREF outline, const std::vector<AxisMarker>& markers);
// A line across the rectangle in each marker's colour at the markers within its height.
void DrawLevelLines(platform::ui::Dc* dc, const CFont* font, const platform::ui::RECT& rect,
                    const ITransform* ty, const std::vector<AxisMarker>& markers, int penWidth);

// Names other parts of the program use.
inline int GetScaleTickLength(platform::ui::Dc* dc, const CFont* font) {
    return TickLength(dc, font);
}
inline int GetScaleLabelGap(platform::ui::Dc* dc, const CFont* font) {
    return TickLabelGap(dc, font);
}
inline void DrawScaleH(platform::ui::Dc* dc, const platform::ui::RECT& axis,
                       const std::vector<AxisTick>& ticks, COLORREF color, const CFont* font, int tickWidth,
                       const platform::ui::RECT& clip) {
    DrawAxisAbove(dc, axis, ticks, color, font, tickWidth, clip);
}
inline void DrawScaleHMarkup(platform::ui::Dc* dc, const platform::ui::RECT& axis,
                             const platform::ui::RECT& clip, const std::vector<AxisTick>& ticks,
                             COLORREF color, const CFont* font, int tickWidth) {
    DrawAxisBelow(dc, axis, clip, ticks, color, font, tickWidth);
}
inline void DrawScaleV(platform::ui::Dc* dc, const platform::ui::RECT& axis,
                       const std::vector<AxisTick>& ticks, COLORREF color, const CFont* font, int lineWidth,
                       bool titles, const QString& unit, const QString& extra) {
    DrawAxisLeft(dc, axis, ticks, color, font, lineWidth, titles, unit, extra);
}
inline void DrawTimeScaleH(platform::ui::Dc* dc, const platform::ui::RECT& axis,
                           const std::vector<TimeAxisTick>& ticks, COLORREF color, const CFont* font,
                           int lineWidth, bool withDates, double from, double to) {
    DrawTimeAxisBelow(dc, axis, ticks, color, font, lineWidth, withDates, from, to);
}
inline void DrawGridLinesH(platform::ui::Dc* dc, int penWidth, COLORREF color,
                           const std::vector<AxisTick>& yTicks, const platform::ui::RECT& rect) {
    DrawHorizontalGridLines(dc, penWidth, color, yTicks, rect);
}
inline void DrawLimitLinesH(platform::ui::Dc* dc, const CFont* font, const platform::ui::RECT& rect,
                            const ITransform* ty, const std::vector<AxisMarker>& markers, bool,
                            int penWidth) {
    DrawLevelLines(dc, font, rect, ty, markers, penWidth);
}
inline void DrawLimitMarksH(platform::ui::Dc* dc, const platform::ui::RECT& rect, const CFont* font,
                            const ITransform* tx, COLORREF outline, const std::vector<AxisMarker>& markers) {
    DrawBottomMarkers(dc, rect, font, tx, outline, markers);
}
inline void DrawLimitMarksV(platform::ui::Dc* dc, const platform::ui::RECT& rect, const CFont* font,
                            const ITransform* ty, COLORREF outline, const std::vector<AxisMarker>& markers) {
    DrawRightMarkers(dc, rect, font, ty, outline, markers);
}
