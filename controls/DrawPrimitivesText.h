#pragma once

#include "platform/ui/Dc.h"

#include <QImage>
#include <QString>

#include <functional>

class CFont;

// Text measuring of the drawing primitives, on a given context or on the program-wide
// measuring context: one 1 x 1 image of the off-screen images' format and resolution with a
// context over it, so a text measures there as it later draws into an off-screen image. The
// measuring context is made on first use and used under one lock by every thread. Fonts are
// given as CFont; a null pointer is a missing font.

// The format and resolution (96 dpi) of every off-screen image and of the measuring context.
constexpr QImage::Format kOffscreenImageFormat = QImage::Format_ARGB32_Premultiplied;
constexpr int kOffscreenDotsPerMeter = 3780;

// An image of the off-screen format and resolution, device pixel ratio 1, not filled.
QImage MakeOffscreenImage(int width, int height);

// Runs the function on the measuring context under its lock; the function leaves the context
// as it found it.
void RunOnMeasuringContext(const std::function<void(platform::ui::Dc&)>& fn);

// 1 with the rectangle's right and bottom set to what the text needs; 0 without font, text or
// rectangle. With a context: one line of the text's extent (MeasureTextExtent). Without one:
// DrawText with DT_CALCRECT on the measuring context, so several lines measure as a block.
int MeasureTextRect(platform::ui::Dc* dc, const CFont* font, const QString& text, platform::ui::RECT* rect);
// DrawText with DT_CALCRECT on the measuring context; 0 without font, text or rectangle.
int CalcTextRect(const CFont* font, const QString& text, platform::ui::RECT* rect);

// Shortens the text from its front to fit the width: false (text unchanged) when even
// factor x its width reaches the width; true when it fits, at once or after steps that each
// drop the leading dots and `step` further characters and put ".." in front; false when it
// still does not fit after length + 1 steps. Measured on the context, or on the measuring
// context without one.
bool ShortenTextFromFront(QString& text, platform::ui::Dc* dc, const CFont* font, int width, double factor,
                          int step);

// Names other parts of the program use.
inline bool FitTextToWidth(QString& text, platform::ui::Dc* dc, const CFont* font, int width, double factor,
                           int step) {
    return ShortenTextFromFront(text, dc, font, width, factor, step);
}
inline int MeasureTextRectInDC(platform::ui::Dc* dc, const CFont* font, const QString& text,
                               platform::ui::RECT* rect) {
    return MeasureTextRect(dc, font, text, rect);
}
inline int MeasureTextRect(const CFont* font, const QString& text, platform::ui::RECT* rect) {
    return CalcTextRect(font, text, rect);
}
