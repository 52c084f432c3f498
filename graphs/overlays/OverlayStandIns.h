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
// The arc of the box from the start over the sweep (degrees clockwise from +x), clipped, with
// the text at its middle and an arrow head at one end.
void DrawArcWithLabel(platform::ui::Dc* dc, const platform::ui::RECT& clip, const platform::ui::RECT& box,
                      COLORREF color, double startDegrees, double sweepDegrees, bool arrowAtStart,
                      const QString& text);
// Every column left to right inclusive in the palette colour of its x, rows top to bottom
// inclusive; nothing for an empty palette.
void FillColorScaleColumns(platform::ui::Dc* dc, const platform::ui::RECT& rect,
                           const std::vector<COLORREF>& palette);

} // namespace overlay_standin
