#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QString>

#include <vector>

class CFont;

// Local stand-ins for shared drawing primitives the overlays draw with, until the shared
// module has them: the same arguments and results, drawn through the context's own calls.
// Each leaves the context as it found it; a null context or font draws nothing.
namespace overlay_standin {

// One marker of the shape code at the centre (codes 0, 3, 14 and others draw nothing).
void DrawMarkerShape(platform::ui::Dc* dc, int shape, platform::ui::POINT centre, int size, COLORREF outline,
                     COLORREF fill, float penWidth);
// DrawText with the flags, the background colour set for the call, the mode as it is.
void DrawTextInRectWithFlags(platform::ui::Dc* dc, const QString& text, const platform::ui::RECT& rect,
                             const CFont* font, COLORREF textColor, COLORREF background, uint32_t flags);
// TextOut at the point with the alignment, on a transparent background.
void DrawTextTransparent(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point, uint32_t align,
                         const CFont* font, COLORREF textColor);
// The text's box starts at the point (ends there when right-anchored), centred vertically on
// it, in the current background mode.
void DrawTextBesidePointOnBrush(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                                bool rightAnchored, const CFont* font, COLORREF textColor, COLORREF brush);
// A single-line box centred on the point.
void DrawTextCenteredAtPoint(platform::ui::Dc* dc, platform::ui::POINT point, const CFont* font,
                             COLORREF textColor, const QString& text);
// Centred on the point, measured on the shared measuring context.
void DrawTextCenteredOnPoint(platform::ui::Dc* dc, const QString& text, platform::ui::POINT point,
                             const CFont* font, COLORREF textColor);
// The arc of the box from the start over the sweep (degrees clockwise from +x), clipped, with
// the text at its middle and an arrow head at one end.
void DrawArcWithLabel(platform::ui::Dc* dc, const platform::ui::RECT& clip, const platform::ui::RECT& box,
                      COLORREF color, double startDegrees, double sweepDegrees, bool arrowAtStart,
                      const QString& text);
// Every column left to right inclusive in the palette colour of its x, rows top to bottom
// inclusive; nothing for an empty palette.
void FillColorScaleColumns(platform::ui::Dc* dc, const platform::ui::RECT& rect,
                           const std::vector<COLORREF>& palette);
// The width DrawText's calculation gives the text (word breaking from a width of 1); -1 for
// a null context or font or a negative width.
int MeasureDrawTextWidth(platform::ui::Dc* dc, const CFont* font, const QString& text, int width);

} // namespace overlay_standin
