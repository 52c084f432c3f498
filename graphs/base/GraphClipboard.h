#pragma once

#include "platform/ColorRef.h"

#include <QRect>

class CFont;
class IGraphWnd;
class QImage;
class QWidget;
namespace platform::ui {
class Dc;
}

// Pictures of graph windows and pages to the clipboard as an image.

// The whole widget, or only its client rectangle (widget coordinates; empty: the whole widget,
// for windows without a frame of their own). False without a window or for an empty picture.
bool CopyWindowPictureToClipboard(QWidget* window, bool whole, const QRect& clientRect = QRect());

// The title a picture of the window carries: the title and subtitle of its caption.
QString GraphPictureTitle(IGraphWnd& window);
// The height of the title band above a picture: 1.5 title heights; 0 for an empty title or no font.
int GraphPictureTitleBand(const QString& title, const CFont* font);
// Draws the band of that height at the top of the context's rectangle: the background colour
// with the title centred in the font and text colour; a title wider than the band loses its
// front characters behind "..".
void DrawGraphPictureTitle(platform::ui::Dc* dc, const QString& title, int width, int band, const CFont* font,
                           COLORREF textColor, COLORREF backgroundColor);
// The client picture under its title band (none for an empty title), as the clipboard copy,
// the saved image and the print show it.
QImage AddGraphPictureTitle(const QImage& client, const QString& title, const CFont* font, COLORREF textColor,
                            COLORREF backgroundColor);

// The window's client picture under a band of 1.5 title heights in the background colour with
// the title (title and subtitle) centred in the font and text colour; no band for an empty
// title. Only what lies inside the parent's rectangle is copied. False when an argument (the
// font included) is missing, the window has no parent or lies wholly outside it.
bool CopyGraphWithLegendToClipboard(IGraphWnd* window, const CFont* font, COLORREF textColor,
                                    COLORREF backgroundColor);
