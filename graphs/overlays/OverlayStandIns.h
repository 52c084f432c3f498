#pragma once

#include "platform/ColorRef.h"
#include "platform/ui/Dc.h"

#include <QString>

#include <vector>

class CFont;

// A local stand-in for a shared drawing primitive the overlays draw with, until the shared
// module has it: the same arguments and result, drawn through the context's own calls. It
// leaves the context as it found it; a null context draws nothing.
namespace overlay_standin {

// Every column left to right inclusive in the palette colour of its x, rows top to bottom
// inclusive; nothing for an empty palette.
void FillColorScaleColumns(platform::ui::Dc* dc, const platform::ui::RECT& rect,
                           const std::vector<COLORREF>& palette);

} // namespace overlay_standin
