#pragma once

#include "controls/DrawPrimitives.h"
#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QSize>
#include <QString>
#include <QStringList>

class CFont;

// The viewer toolkit's texts: wrapped, fitted, boxed, marked-up and angle-placed labels, and the
// measures the axis and legend layouts rest on. Alignments: horizontal 1 left, 2 centre,
// 3 right; vertical 1 top, 2 middle, 3 bottom. Each draws on a transparent background in the
// given colour and leaves the context as it found it; a null context or a missing font (null
// or empty) draws nothing. As DrawText has it, an "&" marks the next character.

// DrawTextInRect centred both ways, word-wrapped.
bool DrawTextCentredWrapped(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                            COLORREF color, const CFont* font, int margin);
// The text centred in the rectangle, on several lines when it is over two lines high; while it
// does not fit, the trailing dots go and the first 80 % of the rest is kept with "..." after
// it, on one line. False when even "..." does not fit: nothing drawn.
bool DrawTextFitted(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect, COLORREF color,
                    const CFont* font);
// The text centred on the point in a filled box, framed in the text colour, half a line wider
// than the text on every side.
void DrawTextBox(platform::ui::Dc* dc, const QString& text, platform::ui::POINT centre, COLORREF color,
                 COLORREF fill, const CFont* font);
// The text with one-character superscripts after "^" and subscripts after "_" ("^^" and "__"
// are the characters themselves), placed left (0), centred (1) or right (2) in the rectangle
// and clipped to it, in the context's text colour.
void DrawMarkupText(platform::ui::Dc* dc, const CFont* font, const QString& text,
                    const platform::ui::RECT& rect, int placement);
// "DB" for kind 1, "RT" for 2, "?" else, in the font scaled by the factor, anchored at the point.
void DrawSourceMark(platform::ui::Dc* dc, const CFont* font, double sizeFactor, platform::ui::POINT anchor,
                    COLORREF color, int kind, int horizontal, int vertical);
// The label at a point of a circle at the angle (degrees, clockwise from +x on the screen),
// outside the circle, or inside it with the side flag.
void DrawAngleLabel(platform::ui::Dc* dc, const CFont* font, COLORREF color, const QString& text,
                    platform::ui::POINT point, double angleDegrees, bool side);

// DrawText measuring into the rectangle, which keeps its left and top; false without context or
// font.
bool CalcTextRect(platform::ui::Dc* dc, const CFont* font, const QString& text, platform::ui::RECT& rect,
                  bool wordWrap);
// The height in (0, 0, width, width), word-broken for a positive width; -1 without context or
// font or for a negative width.
inline int MeasureTextHeight(platform::ui::Dc* dc, const CFont* font, const QString& text, int width) {
    return MeasureDrawTextHeight(dc, font, text, width);
}
// The width of the widest line from (0, 0, 0, 0), word-broken for a positive value; -1 without
// context or font or for a negative value.
inline int MeasureTextWidth(platform::ui::Dc* dc, const CFont* font, const QString& text, int wrap) {
    return MeasureDrawTextWidth(dc, font, text, wrap);
}
// The widest of the texts; 0 for none or without context or font.
int MaxTextWidth(platform::ui::Dc* dc, const CFont* font, const QStringList& texts);

// Names other parts of the program use.
inline int CalcTextHeight(platform::ui::Dc* dc, const CFont* font, const QString& text, int width) {
    return MeasureTextHeight(dc, font, text, width);
}
inline bool MeasureTextRect(platform::ui::Dc* dc, const CFont* font, const QString& text,
                            platform::ui::RECT& rect, bool wordWrap) {
    return CalcTextRect(dc, font, text, rect, wordWrap);
}
inline void DrawBoxedLabel(platform::ui::Dc* dc, const QString& text, platform::ui::POINT centre,
                           COLORREF color, COLORREF fill, const CFont* font) {
    DrawTextBox(dc, text, centre, color, fill, font);
}
inline bool DrawTextCentredInRect(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                                  COLORREF color, const CFont* font, int margin) {
    return DrawTextCentredWrapped(dc, text, rect, color, font, margin);
}
inline void DrawSourceBadgeText(platform::ui::Dc* dc, const CFont* font, double sizeFactor,
                                platform::ui::POINT anchor, COLORREF color, int kind, int horizontal,
                                int vertical) {
    DrawSourceMark(dc, font, sizeFactor, anchor, color, kind, horizontal, vertical);
}
inline bool DrawTextInBox(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                          COLORREF color, const CFont* font, int margin, int horizontal, int vertical,
                          bool wordWrap, platform::ui::RECT* out) {
    return DrawTextInRect(dc, text, rect, color, font, margin, horizontal, vertical, wordWrap, out);
}
inline QSize MeasureText(platform::ui::Dc* dc, const CFont* font, const QString& text) {
    return GetTextSize(dc, font, text);
}
