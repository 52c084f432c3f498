/*
 * Keeps a threshold value with its label, finds it under the mouse, moves it with a drag and draws
 * it. SetValue fills the list that hit testing and drawing walk, so before it runs there is
 * nothing to hit. DragTo changes the overlay's value alone; Release hands the result to the
 * provider.
 */
#include "graphs/overlays/MovableThold.h"

#include "controls/AxisTransform.h"
#include "controls/GraphStyleSet.h"
#include "core/ValueText.h"
#include "graphs/overlays/MovableLines.h"
#include "graphs/overlays/ThresholdOwner.h"
#include "settings/UserGlobalSettings.h"

void CMovableThold::SetValue(double value) {
    m_Items.assign(1, Item{value, FormatValueText(value, g_UserGlobalSettings.ValPrec) +
                                      QStringLiteral(" [Threshold]")});
}

int CMovableThold::HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    if (!x || !y || !PointInPlot(plot, point))
        return 0;
    // A line at y 200 is hit from 190 to 210.
    for (const Item& item : m_Items)
        if (IsNearLevelLine(OverlayPixel(*y, item.value), point))
            return 1;
    return 0;
}

int CMovableThold::DragTo(const ITransform*, const ITransform* y, const RECT*, POINT point) {
    if (!y)
        return 0;
    // SetValue rebuilds the label too, so the text follows the line during the drag.
    SetValue(y->InverseTransform(point.y));
    return 1;
}

void CMovableThold::Release(Owner*) {
    m_pressed = 0;
    m_dragState = 0;
    if (m_pProvider && !m_Items.empty())
        m_pProvider->SetThreshold(m_Items.front().value);
}

int CMovableThold::Draw(platform::ui::Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot) {
    if (!dc || !x || !y || !plot || plot->right <= plot->left || plot->bottom <= plot->top)
        return 0;
    for (const Item& item : m_Items) {
        const int py = OverlayPixel(*y, item.value);
        DrawLevelLine(dc, *plot, py, g_GraphStyleSet.clrReference);
        if (m_hitState)
            DrawLevelHighlight(dc, *plot, py, item.text);
    }
    return 1;
}
