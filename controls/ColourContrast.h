#pragma once

// How well one colour reads on another, by the relative luminance of sRGB colours.
#include "platform/ColorRef.h"

// The relative luminance of a colour (sRGB), 0 for black to 1 for white.
double ColourLuminance(COLORREF c);
// The contrast ratio of two colours, 1 to 21.
double ColourContrast(COLORREF a, COLORREF b);
// The contrast at which text reads on its background.
inline constexpr double kReadableContrast = 4.5;
// A text colour made darker (lighter on a dark background) until it reads on the background
// at kReadableContrast: a yellow level's value stays yellowish but legible on white.
COLORREF ReadableTextColour(COLORREF colour, COLORREF background);
