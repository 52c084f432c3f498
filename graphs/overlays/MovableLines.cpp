/*
 * Converts values to bounded pixel positions, tests points against the plot and paints the
 * horizontal line and hover marking of the level overlays. Hit tests and drawing that both take
 * their y from OverlayPixel agree on where a line lies.
 */
#include "graphs/overlays/MovableLines.h"

#include "controls/AxisTransform.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Far beyond any image, and far enough inside the int range for the overlays' offsets.
constexpr int kPixelLimit = 1 << 22;
constexpr uint8_t kHighlightAlpha = 30;
constexpr int kHighlightHalfHeight = 10;

} // namespace

int OverlayPixel(const ITransform& transform, double value, bool trunc) {
    const double pixel = transform.Transform(value);
    // A pixel of -2.5 becomes -3 when rounded and -2 when truncated.
    const int p = trunc ? TruncToInt(pixel) : RoundToInt(pixel);
    return p < -kPixelLimit ? -kPixelLimit : (p > kPixelLimit ? kPixelLimit : p);
}

bool PointInPlot(const RECT* plot, POINT point) {
    // A null plot holds no point, nor does one of zero width, where left equals the excluded
    // right.
    return plot && point.x >= plot->left && point.x < plot->right && point.y >= plot->top &&
           point.y < plot->bottom;
}

void DrawLevelLine(Dc* dc, const RECT& plot, int y, COLORREF colour) {
    DrawSmoothLine(dc, POINT{plot.left, y}, POINT{plot.right, y}, colour, 1.0f);
}

void DrawLevelHighlight(Dc* dc, const RECT& plot, int y, const QString& text) {
    const CGraphStyleSet& style = g_GraphStyleSet;
    FillRectAlpha(dc, RECT{plot.left, y - kHighlightHalfHeight, plot.right, y + kHighlightHalfHeight}, 0,
                  kHighlightAlpha);
    // Drawn after the stripe, which would otherwise tint the text.
    DrawTextCenteredOnPointOpaque(dc, text, POINT{plot.left + plot.Width() / 2, y}, &style.fntAxis,
                                  style.clrAxis, style.clrBackground);
}
