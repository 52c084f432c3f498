#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QSize>
#include <QString>

class CFont;

// The text primitives: a text placed by a point or in a rectangle, in a font and a colour, on
// a transparent or an opaque background. Each leaves the context as it found it; a null
// context or a missing font (null or empty) draws nothing. Alignment flags are the TA_ ones
// of TextOut, rectangle flags the DT_ ones of DrawText.

// DT_CENTER | DT_VCENTER | DT_SINGLELINE.
constexpr uint32_t kDrawTextCentered = 37;

void DrawTextTransparent(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point, uint32_t align,
                         const CFont* font, COLORREF color);
void DrawTextOpaque(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point, uint32_t align,
                    const CFont* font, COLORREF color, COLORREF background);
// The rectangle filled, then the text at its centre (divisions truncated) with the alignment.
void DrawTextInFilledRect(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                          uint32_t align, const CFont* font, COLORREF color, COLORREF fill);
void DrawTextCenteredInRect(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                            const CFont* font, COLORREF color);
// DrawText with the flags and the background colour, in the background mode as it is.
void DrawTextInRectWithFlags(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                             const CFont* font, COLORREF color, COLORREF background, uint32_t flags);
// The text's box starts at the point (ends at it when right-anchored) and is centred on it
// vertically; several lines end at the box's right edge.
void DrawTextBesidePoint(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                         bool rightAnchored, const CFont* font, COLORREF color);
// The same in the context's background mode; the last colour shows nowhere.
void DrawTextBesidePointOnBrush(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                                bool rightAnchored, const CFont* font, COLORREF color, COLORREF brushColor);
// DT_CENTER only, transparent.
void DrawTextHCenteredInRect(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                             const CFont* font, COLORREF color, COLORREF background);
// A single-line box centred on the point, one pixel right of the exact half.
void DrawTextCenteredAtPoint(platform::ui::Dc* dc, platform::ui::POINT point, const CFont* font,
                             COLORREF color, const QString& text);
// Bottom-centred at (x, y + h / 2): centred on the point; nothing when it cannot be measured.
void DrawTextCenteredOnPoint(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                             const CFont* font, COLORREF color);
void DrawTextCenteredOnPointOpaque(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                                   const CFont* font, COLORREF color, COLORREF background);
// The text on its baseline at the point, turned counter-clockwise by the angle in degrees.
void DrawRotatedText(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point, const CFont* font,
                     COLORREF color, double angleDegrees);
// Draws nothing: the rectangle takes the text's size (from its current width) with its
// bottom-left corner on the point.
void MeasureTextRectAt(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                       const CFont* font, platform::ui::RECT* rect);

// A scale label: the decimals, the engineering exponent outside 1e-3 .. 1e7 and the
// program-wide thousands grouping, in the user's signs.
QString FormatScaleNumber(double value, int decimals);

// What the band and legend primitives put before each legend entry: nothing.
const QString& LegendEntryPrefix();

// The viewer's toolkit. One line on a transparent background anchored at the point:
// horizontal 1 left, 2 centre, 3 right; vertical 1 top, 2 middle, 3 bottom; the descent
// correction moves a top-aligned text up and a bottom-aligned one down by the font's descent.
// With an out rectangle the placed box is written there and nothing is drawn. 0 without a
// context or font, else 1.
int DrawTextAligned(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point, COLORREF color,
                    const CFont* font, int horizontal, int vertical, bool descentCorrection,
                    platform::ui::RECT* out);
// The width of the text by DrawText measuring from (0, 0, 0, 0), word-broken when the width is
// at least 1; -1 without context or font or for a negative width.
int MeasureDrawTextWidth(platform::ui::Dc* dc, const CFont* font, const QString& text, int width);
// The height by the same measuring in (0, 0, width, width).
int MeasureDrawTextHeight(platform::ui::Dc* dc, const CFont* font, const QString& text, int width);
// The text in the rectangle shrunk by the margin on every side: horizontal 1 left, 2 centre,
// 3 right; vertical 1 top, 2 middle, 3 bottom of the measured height, any other value as
// measured; word-broken on request. With an out rectangle the placed box is written there and
// nothing is drawn. False without a context or font.
bool DrawTextInRect(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect, COLORREF color,
                    const CFont* font, int margin, int horizontal, int vertical, bool wordWrap,
                    platform::ui::RECT* out);
// The extent of the one-line text in the font; empty without a context or font.
QSize GetTextSize(platform::ui::Dc* dc, const CFont* font, const QString& text);
