#pragma once

#include "controls/GraphStyleSet.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QBrush>
#include <QImage>
#include <QPen>
#include <QRect>
#include <QSize>
#include <QString>

#include <cstdint>
#include <vector>

class CColorTransform;
class CFont;

// Gradient brushes, colour-scale fills, spectrogram rows, the program's bitmaps and the
// status boxes of the fault-source and image graphs. A null context draws nothing; the
// context is left as it was found.

// A linear gradient from the box's top edge to its bottom edge, repeated beyond it, made
// only while the brush is empty: red to blue unless the list holds exactly two colours, and
// with three or more the colours at even stops.
void CreateLinearGradientBrush(const QRect& box, const std::vector<COLORREF>& colors, CBrush& brush);
// The same with three or more colours reversed (the last at the top) at the stops
// log10(1 + 9 i / (n - 1)).
void CreateLogGradientBrush(const QRect& box, const std::vector<COLORREF>& colors, CBrush& brush);
// The gradient over (left, top, right - left, bottom - top) and a 1-pixel outline round it.
void FillRectGradient(platform::ui::Dc* dc, const platform::ui::RECT& rect,
                      const std::vector<COLORREF>& colors, COLORREF outline, bool logarithmic);

// The hatch brush of a hatch style number in the ARGB colour, on a transparent background.
Qt::BrushStyle HatchStyleToQt(int hatchStyle);
QBrush MakeHatchBrush(int hatchStyle, uint32_t argb);

// Every column from left to right, each from top to bottom (all inclusive), in the palette's
// colour of its x spread over left .. right.
void FillColorScaleColumns(platform::ui::Dc* dc, const platform::ui::RECT& rect,
                           const std::vector<COLORREF>& palette);
// Every row from top to bottom - 1 over left .. right - 1 in the colour of its y spread over
// top .. bottom, then with a pen the outline through right and bottom.
void FillColorScaleRows(platform::ui::Dc* dc, const platform::ui::RECT& rect,
                        const std::vector<COLORREF>& palette, const QPen* outline);
// The first row within the clip (inclusive) coloured value by value from the first column,
// the later rows copies of it. On an image, straight through its scan lines, within the
// painter's clip.
void DrawSpectrogramRows(platform::ui::Dc* dc, const platform::ui::RECT& clip, int firstRow, int lastRow,
                         const float* values, int count, int firstColumn, const CColorTransform* colors);

// The program's picture ":/BITMAP/<id>" with black made transparent; null when missing or
// not decodable.
QImage LoadBitmapResource(int id);
// The picture's size: 0 x 0 and true when there is none, false when it cannot be decoded.
bool GetBitmapResourceSize(int id, QSize* size);

// n bars of rising height from left to right, the first k = ceil(percentage / 100 x n) in
// their colours and the rest in the rest colour, with the gaps when they fit.
void DrawLevelBars(platform::ui::Dc* dc, const platform::ui::RECT& rect, int count, const COLORREF* colors,
                   COLORREF rest, int minimumHeight, int gap, float percentage);
// A white box with the bitmap top left (when it fits), the title beside it and the level
// bars below, outlined or highlighted.
void DrawIconLabelBox(platform::ui::Dc* dc, const platform::ui::RECT& rect, float percentage,
                      const QPen* outline, int count, const COLORREF* colors, COLORREF rest,
                      const QString& text, const CFont* font, COLORREF textColor, int bitmapId,
                      bool highlight, COLORREF highlightColor);
// The rectangle split into a status box and a square side box filled in its colour, the
// side box taking the share of the width, left or right of it, at the top or the bottom.
void DrawIconLabelBoxSplit(platform::ui::Dc* dc, const platform::ui::RECT& rect, float percentage,
                           const QPen* outline, int count, const COLORREF* colors, COLORREF rest,
                           const QString& text, const CFont* font, COLORREF textColor, int bitmapId,
                           COLORREF sideFill, bool iconBoxLeft, bool sideAtTop, double sideShare,
                           bool highlight, COLORREF highlightColor);
// The status box with the bitmap and the title only.
void DrawIconTextBox(platform::ui::Dc* dc, const platform::ui::RECT& rect, int bitmapId, const QString& text,
                     const CFont* font, COLORREF textColor, const QPen* outline, bool highlight,
                     COLORREF highlightColor);
