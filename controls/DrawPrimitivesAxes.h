#pragma once

#include "controls/AxisNote.h"
#include "controls/AxisTransform.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QPen>

#include <vector>

class CAreaGraph;
class CFont;

// Axis lines, their ticks and tick texts, and grid lines. The notes come ready from the axis
// notes: only visible notes get a tick and a text, and only those whose texts fit between the
// two limits along the axis. An x axis lies on the rectangle's bottom edge, a y axis on its
// left edge. Every line includes its end pixel, grid lines are drawn on a transparent
// background.

// The x axis line, with the ticks below it and the texts under them when the flag is set.
void DrawXAxisWithLabels(platform::ui::Dc* dc, const platform::ui::RECT& rect, const AxisNoteList& notes,
                         const CFont* font, const QPen* pen, int startLimit, int endLimit, bool drawLabels);
// The y axis line, with the ticks left of it and the texts beside them when the flag is set; a
// text that cannot be measured takes the room of an "M".
void DrawYAxisWithLabels(platform::ui::Dc* dc, const platform::ui::RECT& rect, const AxisNoteList& notes,
                         const CFont* font, const QPen* pen, int startLimit, int endLimit, bool drawLabels);
// Y axis i (counted from the plot) of an area with several: its ticks and texts within its
// column, a separator at the column's right edge when that lies left of the plot, and the
// axis line on the plot's left edge.
void DrawAreaYAxisWithLabels(platform::ui::Dc* dc, const CAreaGraph* area, const AxisNoteList& notes,
                             const CFont* font, const QPen* pen, int axisIndex);
// A vertical line at every note from the bottom to the top; a horizontal one from left to right.
void DrawXGridLines(platform::ui::Dc* dc, const platform::ui::RECT& rect, const AxisNoteList& notes,
                    const QPen* pen);
void DrawYGridLines(platform::ui::Dc* dc, const platform::ui::RECT& rect, const AxisNoteList& notes,
                    const QPen* pen);
// The grids of a waterfall, whose rearmost line is shifted to the depth point: x lines run up
// the depth slope and then to the top (nothing when the depth point lies right of the
// rectangle), y lines along the slope and on to the right edge.
void DrawSkewedXGridLines(platform::ui::Dc* dc, const platform::ui::RECT& rect, const AxisNoteList& notes,
                          platform::ui::POINT depth, const QPen* pen);
void DrawSkewedYGridLines(platform::ui::Dc* dc, const platform::ui::RECT& rect, const AxisNoteList& notes,
                          platform::ui::POINT depth, const QPen* pen);
// 15-pixel ticks in the mark colour down from the top at the listed lines first..last, one
// per pixel column.
void DrawIndexTicks(platform::ui::Dc* dc, const platform::ui::RECT& rect, const ITransform* tx,
                    const ITransform* ty, const std::vector<int>* indexes, double spacing, int first,
                    int last, double firstValue);
// A cross through the centre and the rings first..end - 1 at multiples of the step, clipped to
// the plot; the rings' values beside them while a step is wider than its text.
void DrawRingGrid(platform::ui::Dc* dc, const platform::ui::RECT* plot, const ITransform* tx,
                  const ITransform* ty, double centreX, double centreY, const QPen* pen, double step,
                  int firstRing, int endRing, const CFont* font, COLORREF textColor);
