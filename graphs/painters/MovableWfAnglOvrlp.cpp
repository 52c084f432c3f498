/*
 * Turns the position of a waterfall's depth corner into an angle and an overlap, and back into a
 * handle that can be seen and dragged. DragTo writes both values to the view, and Draw and HitTest
 * ask the painter for the corner, so the handle keeps no position of its own.
 */
#include "graphs/painters/MovableWfAnglOvrlp.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesTextOut.h"
#include "controls/GraphStyleSet.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/painters/GraphWaterfall.h"
#include "model/cells/CellXml.h"
#include "model/gui/AreaGraph.h"

#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {
constexpr int kMarkerShape = 13;
constexpr int kMarkerSize = 10;
constexpr int kTextOffset = 5;
} // namespace

int CMovableWfAnglOvrlp::HitTest(const ITransform*, const ITransform*, const RECT*, POINT point) {
    if (!m_pPainter)
        return 0;
    const POINT h = m_pPainter->GetDepthOrigin(nullptr);
    // The distance is measured in a circle and its edge counts: offsets of 12 and 16 give exactly
    // 20 and hit.
    return std::hypot(double(point.x - h.x), double(point.y - h.y)) <= kHitRadius ? 1 : 0;
}

int CMovableWfAnglOvrlp::DragTo(const ITransform*, const ITransform*, const RECT* plot, POINT point) {
    if (!m_pView || !plot)
        return 0;
    double angle = 0;
    double overlap = 0;
    // Both values go to the view together or not at all; a point that yields no angle and overlap
    // leaves the old ones in place.
    if (!ComputeWaterfallAngleOverlap(*plot, point, angle, overlap))
        return 0;
    m_pView->WaterfallAngle = angle;
    m_pView->WaterfallOverlap = overlap;
    return 1;
}

void CMovableWfAnglOvrlp::Draw(Dc* dc, const CAreaGraph* area, int highlighted) {
    if (!dc || !area || !m_pPainter)
        return;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT p = RECT::FromQRect(area->GetGraphRect());
    const POINT h = m_pPainter->GetDepthOrigin(nullptr);
    double angle = 0;
    double overlap = 0;
    // The text's numbers are computed back from the corner's position, while the arc below takes
    // its angle from the view.
    ComputeWaterfallAngleOverlap(p, h, angle, overlap);
    const COLORREF fill = highlighted ? style.clrSymbHighlight : style.clrBackground;
    if (IsPressed()) {
        DrawDepthCornerLines(dc, p, h, &style.penAxis.Get());
        const POINT origin{p.left, p.bottom};
        // The arc is centred on the plot's lower left corner and passes through the handle:
        // offsets of 30 and 40 give a radius of 50.
        const double radius = std::hypot(double(h.x - origin.x), double(h.y - origin.y));
        DrawAngleArc(dc, origin, GetWaterfallAngle(m_pView), radius, &style.penAxis.Get());
    }
    // The marker comes after the lines and the arc, so it covers their ends.
    DrawMarkerShape(dc, kMarkerShape, h, kMarkerSize, style.clrSignal, fill, 1.0f);
    const QString text = QString::asprintf("[%2.1f\u00b0; %3.1f%%]", angle, overlap);
    DrawTextOpaque(dc, text, POINT{h.x + kTextOffset, h.y - kTextOffset}, platform::ui::TA_BOTTOM,
                   &style.fntAxis, style.clrAxis, fill);
}
