/*
 * Draws a level line for each reference value and tests the pointer against the same lines. The
 * values are read from the provider once, in the constructor, so Draw and HitTest both work on
 * that stored list and do not ask the provider again.
 */
#include "graphs/overlays/MovableTrendRef.h"

#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "graphs/overlays/MovableLines.h"
#include "graphs/overlays/TrendReferenceSource.h"
#include "platform/ui/Dc.h"
#include "settings/UserGlobalSettings.h"

CMovableTrendRef::CMovableTrendRef(ITrendReferenceSource* provider, GraphView* view)
    : m_pProvider(provider), m_pView(view) {
    if (m_pProvider)
        m_pProvider->GetReferenceValues(m_Values);
}

int CMovableTrendRef::HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    if (!x || !y || !PointInPlot(plot, point))
        return 0;
    // The first line near enough ends the search, and the result does not say which one it was.
    // Draw therefore labels every line while m_hitState is set.
    for (double value : m_Values)
        if (IsNearLevelLine(OverlayPixel(*y, value), point))
            return 1;
    return 0;
}

int CMovableTrendRef::Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    if (!dc || !x || !y || m_Values.empty() || !plot || plot->right <= plot->left ||
        plot->bottom <= plot->top)
        return 0;
    platform::ui::ClipRegionGuard clip(*dc, *plot);
    for (double value : m_Values) {
        const int py = OverlayPixel(*y, value);
        DrawLevelLine(dc, *plot, py, g_GraphStyleSet.clrReference);
        if (m_hitState)
            DrawLevelHighlight(dc, *plot, py,
                               FormatValueText(value, g_UserGlobalSettings.ValPrec) + QStringLiteral(" (R)"));
    }
    return 1;
}
