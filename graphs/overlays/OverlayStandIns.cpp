/*
 * Paints a rectangle as one-pixel columns, each in the colour that a transform spreading the
 * palette from the left to the right edge gives for its x.
 */
#include "graphs/overlays/OverlayStandIns.h"

#include "app/controls/AxisTransform.h"
#include "platform/ui/DcGuards.h"

using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::RECT;

namespace overlay_standin {

void FillColorScaleColumns(Dc* dc, const RECT& rect, const std::vector<COLORREF>& palette) {
    if (!dc || palette.empty())
        return;
    CColorTransform colors;
    if (!colors.SetPalette(palette, rect.left, rect.right))
        return;
    DcStateGuard guard(*dc);
    // Both far edges are inclusive, hence the added 1: left 10 and right 12 paint the columns 10,
    // 11 and 12.
    for (int x = rect.left; x <= rect.right; ++x)
        dc->FillSolidRect(RECT{x, rect.top, x + 1, rect.bottom + 1}, ColorFromRef(colors.GetColor(x)));
}

} // namespace overlay_standin
