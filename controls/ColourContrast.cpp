/*
 * Computes luminance and contrast of sRGB colours and steps a text colour towards black or white
 * until it is legible.
 */
#include "controls/ColourContrast.h"

#include <algorithm>
#include <cmath>

double ColourLuminance(COLORREF c) {
    auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(int(c & 0xFF)) + 0.7152 * channel(int((c >> 8) & 0xFF)) +
           0.0722 * channel(int((c >> 16) & 0xFF));
}

double ColourContrast(COLORREF a, COLORREF b) {
    const double la = ColourLuminance(a), lb = ColourLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

COLORREF ReadableTextColour(COLORREF colour, COLORREF background) {
    const bool darken = ColourLuminance(background) > 0.18;
    COLORREF c = colour;
    // A channel gets from 255 to 0, or back, in 31 steps, so 32 are enough.
    for (int step = 0; step < 32 && ColourContrast(c, background) < kReadableContrast; ++step) {
        // Lightening rounds its step up, so 254 still reaches 255 instead of stalling.
        auto move = [darken](int v) { return darken ? v * 7 / 8 : v + (255 - v + 7) / 8; };
        c = COLORREF(move(int(c & 0xFF)) | (move(int((c >> 8) & 0xFF)) << 8) |
                     (move(int((c >> 16) & 0xFF)) << 16));
    }
    return c;
}
