#pragma once

#include "platform/ColorRef.h"

#include <QRect>

class CFont;
class IGraphWnd;
class QWidget;

// Pictures of graph windows and pages to the clipboard as an image.

// The whole widget, or only its client rectangle (widget coordinates; empty: the whole widget,
// for windows without a frame of their own). False without a window or for an empty picture.
bool CopyWindowPictureToClipboard(QWidget* window, bool whole, const QRect& clientRect = QRect());

// The window's client picture under a band of 1.5 title heights in the background colour with
// the title (title and subtitle) centred in the font and text colour; no band for an empty
// title. Only what lies inside the parent's rectangle is copied. False when an argument (the
// font included) is missing, the window has no parent or lies wholly outside it.
bool CopyGraphWithLegendToClipboard(IGraphWnd* window, const CFont* font, COLORREF textColor,
                                    COLORREF backgroundColor);
