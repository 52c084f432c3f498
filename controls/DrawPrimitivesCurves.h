#pragma once

#include "controls/AxisTransform.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QPen>

#include <cstdint>
#include <vector>

// Spectrum curves, areas and bars. Line i of a series lies at i x spacing + the first line's
// value. The curves merge consecutive points of one pixel column into one vertical stroke from
// their least to their greatest pixel, so a curve keeps its peaks at any zoom and the drawing
// work follows the plot's width, not the series' length; every value still goes through its
// transform once. A pixel outside the 32-bit range is INT_MIN. In the bar and area primitives
// the first index is raised to 0 and the last lowered to count - 1, and the fill is the
// alternative colour when its flag is set.

// {unused, value, x from, x to}.
struct RangeBarRecord {
    double unused;
    double value;
    double xFrom;
    double xTo;
};
struct CenteredBarRecord {
    double value;
    double x;
};
// A negative band bound means no band.
struct CenteredBandRecord {
    float x;
    float value;
    float bandLow;
    float bandHigh;
};
struct GradientBarRecord {
    float x;
    float value;
};

// The curve of lines first to last with the column reduction, drawn with the pen; a line
// whose mask byte has bit 0 set lies at 0 (a mask of another length than count is ignored).
// An upper envelope of count values (another length is ignored) and a lower one are drawn as
// lines in the envelope line colour, and with both the band between them at alpha 64 in the
// envelope fill colour. Nothing without transforms or values, or when first > last.
void DrawSpectrumCurve(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty, const float* values,
                       int count, double spacing, const QPen* pen, int first, int last, double firstValue,
                       const uint8_t* mask, int maskLength, const float* upper, int upperLength,
                       const float* lower);
// The points with the column reduction in a 1-pixel solid pen of the colour; the vector is
// emptied. Nothing for an empty vector.
void DrawColumnPolyline(platform::ui::Dc* dc, std::vector<platform::ui::POINT>& points, COLORREF color);
// The polygon between the curve and the baseline, one pixel below ty(baseline) unless exact,
// outlined with the pen and filled column by column from the curve to that edge; a masked line
// lies on the baseline value. The polygon buffer, 2 x (last - first + 1) + 4 points, is kept
// for the next call on the thread.
void FillSpectrumArea(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty, const float* values,
                      int count, int first, int last, double spacing, double firstValue, const QPen* pen,
                      COLORREF color, COLORREF altColor, bool useAlt, bool exactBaseline, const uint8_t* mask,
                      int maskLength, double baselineValue);
// The same area without mask filled with the gradient of the colours (logarithmic stops with
// the flag) over the plot, winding, with its outline in a 1-pixel pen of the brush.
void FillSpectrumAreaGradient(platform::ui::Dc* dc, const platform::ui::RECT* plot, const ITransform* tx,
                              const ITransform* ty, const float* values, int count, int first, int last,
                              double spacing, double firstValue, bool exactBaseline,
                              const std::vector<COLORREF>* colors, bool logarithmic, double baselineValue);
// Bars from x-from to x-to, at least 3 pixels high above the baseline: ty(0) + 1 on a linear
// y transform, else the plot's bottom + 1.
void DrawRangeBars(platform::ui::Dc* dc, const platform::ui::RECT* plot, const ITransform* tx,
                   const ITransform* ty, const RangeBarRecord* records, int count, int first, int last,
                   const QPen* pen, COLORREF color, COLORREF altColor, bool useAlt);
// Bars centred on their x, tx(0.2) - tx(0) wide clamped to 10..30 pixels.
void DrawCenteredBars(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                      const CenteredBarRecord* records, int count, int first, int last, const QPen* pen,
                      COLORREF color, COLORREF altColor, bool useAlt);
// The same with a translucent band box from band low to band high where both are 0 or more.
void DrawCenteredBarsWithRange(platform::ui::Dc* dc, const ITransform* tx, const ITransform* ty,
                               const CenteredBandRecord* records, int count, int first, int last,
                               const QPen* pen, COLORREF color, COLORREF altColor, bool useAlt);
// Centred bars filled with the gradient over the plot and outlined in the colour.
void DrawCenteredBarsGradient(platform::ui::Dc* dc, const platform::ui::RECT* plot, const ITransform* tx,
                              const ITransform* ty, const GradientBarRecord* records, int count, int first,
                              int last, COLORREF outline, const std::vector<COLORREF>* colors,
                              bool logarithmic);
// A vertical line per line between its two values, with short end strokes while the lines are
// more than 5 pixels apart; pairs holds two floats per line.
void DrawPhaseRangeLines(platform::ui::Dc* dc, const platform::ui::RECT* plot, const ITransform* tx,
                         const ITransform* ty, const float* pairs, int count, double spacing, const QPen* pen,
                         int first, int last);
