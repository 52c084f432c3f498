/*
 * Draws, measures, hit-tests and activates the note of one layer around its anchor point. The text
 * comes from the record on each call, so a note without a record draws nothing and has no size.
 * GetTextRect fixes where the plain style puts its text, and Draw takes both the tick's length and
 * the text's place from it. The stored hit state doesn't influence Draw, which is told by its
 * caller whether to highlight.
 */
#include "graphs/base/ZAxeInfo.h"

#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "settings/UserGlobalSettings.h"

#include <cstdlib>

using platform::ui::Dc;
using platform::ui::POINT;

namespace {

constexpr int kMarkerRadius = 3;
constexpr int kMarkerPenWidth = 1;
// The marker's text ends this far left of and above the anchor.
constexpr int kMarkerTextOffset = 2;

} // namespace

CZAxeInfo::CZAxeInfo(WaterfallLayerRecord* record, POINT anchor, IGraphWnd* owner)
    : m_Anchor(anchor), m_pOwner(owner), m_pRecord(record) {}

bool CZAxeInfo::HitTest(POINT point) const {
    // The reach is a diamond: 12 right and 8 down is a hit at 20, 15 and 6 is a miss at 21.
    return std::abs(point.x - m_Anchor.x) + std::abs(point.y - m_Anchor.y) <= kHitDistance;
}

bool CZAxeInfo::UpdateHitState(POINT point) {
    const int hit = HitTest(point) ? 1 : 0;
    const bool changed = hit != m_HitState;
    m_HitState = hit;
    // Movement that stays inside or outside the reach returns false, so a caller can repaint on
    // entry and exit alone.
    return changed;
}

bool CZAxeInfo::Draw(Dc* dc, bool visible, bool highlighted, bool markerStyle) {
    if (!dc || !m_pRecord || !visible)
        return false;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const COLORREF note = highlighted ? style.clrZAxeNoteHighlight : style.clrZAxeNote;
    const QString text = m_pRecord->GetLongNoteText();
    if (markerStyle) {
        DrawFilledCircle(dc, note, style.clrZAxeNoteMarker, m_Anchor, kMarkerRadius, kMarkerPenWidth);
        DrawTextOpaque(dc, text, POINT{m_Anchor.x - kMarkerTextOffset, m_Anchor.y - kMarkerTextOffset},
                       platform::ui::TA_RIGHT | platform::ui::TA_BOTTOM, &style.fntAxis,
                       style.clrZAxeNoteText, note);
        return true;
    }
    const QRect box = GetTextRect(dc);
    const POINT tickEnd{m_Anchor.x + int(box.height() * 0.5), m_Anchor.y};
    DrawLineWithEndPixel(dc, m_Anchor, tickEnd, &style.penAxis.Get());
    // QRect::bottom() is the last row inside the box, so 1 is added to get the edge the text
    // stands on.
    DrawTextOpaque(dc, text, POINT{box.left(), box.bottom() + 1},
                   platform::ui::TA_LEFT | platform::ui::TA_BOTTOM, &style.fntAxis, style.clrZAxeNoteText,
                   note);
    return true;
}

QRect CZAxeInfo::GetTextRect(Dc* dc) const {
    if (!dc || !m_pRecord)
        return {};
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize extent;
    MeasureTextExtent(dc, &font, m_pRecord->GetLongNoteText(), extent);
    const int h = extent.height();
    // With a text 15 high the tick takes 7 pixels and the gap 5, so the text starts 12 right of
    // the anchor, and runs from 8 above it to 7 below.
    const int left = m_Anchor.x + int(h * 0.5) + h / 3;
    const int bottom = m_Anchor.y + h / 2;
    return QRect(left, bottom - h, extent.width(), h);
}

bool CZAxeInfo::Activate(uint32_t flags, POINT point) {
    if (!m_pRecord)
        return false;
    // The record goes first, so that the owner's notice and refresh follow its activation.
    m_pRecord->Activate(flags, point);
    if (m_pOwner) {
        m_pOwner->NotifyOwnerTab();
        m_pOwner->PostRefresh();
        if (g_UserGlobalSettings.AlignTime)
            m_pOwner->OnCursorMoved();
    }
    return true;
}

bool CZAxeInfo::GetBoxSize(Dc* dc, QSize* size) const {
    if (!dc || !m_pRecord || !size)
        return false;
    const QString text = m_pRecord->GetShortNoteText();
    if (text.isEmpty()) {
        *size = QSize(0, 0);
        return true;
    }
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize extent;
    // A text of 40 x 12 asks for a box of 64 x 16.
    MeasureTextExtent(dc, &font, text, extent);
    *size = QSize(extent.width() + 2 * extent.height(), int(extent.height() * 1.4));
    return true;
}
