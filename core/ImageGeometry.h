#pragma once

#include <QRect>

// Fitting a picture into a box with its aspect ratio kept. A rectangle of the windows
// (left, top, right, bottom) is a QRect whose width is right - left and height bottom - top.

// The size of a w x h picture shown as large as the W x H box allows: (W, b) or (a, H), with
// a the width at full height and b the height at full width, each rounded halves away from
// zero. False, with nothing written, when neither fits.
bool FitSizeKeepAspect(int W, int H, int w, int h, int& width, int& height);

// The largest rectangle inside the box with the source's aspect ratio, centred across.
QRect FitRectKeepAspect(const QRect& box, const QRect& source);

// Reduces an oversized picture: when the larger side (the height when both are equal) exceeds
// the limit, it becomes the limit and the other side keeps the ratio, rounded halves away
// from zero. False, with nothing changed, when the picture fits.
bool FitImageSize(int largestSide, int& width, int& height);
