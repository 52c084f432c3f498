#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QSize>
#include <QString>

// The shared drawing primitives: each draws one thing in one call over a device context and
// leaves the painter's pen, brush, font, background mode and render hints as it found them.
// A null context draws nothing. The rectangle primitives of the graph painters include the
// right and bottom edges; those of the viewer's toolkit take an extend flag instead.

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
// A frame of the pen width inside the rectangle, right and bottom on right - 1 and bottom - 1,
// or on right and bottom with extend; false without a context.
bool DrawRectFrame(platform::ui::Dc* dc, const platform::ui::RECT& rect, COLORREF color, bool extend,
                   int penWidth);
