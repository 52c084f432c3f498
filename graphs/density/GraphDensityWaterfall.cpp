/*
 * Draws many density records one behind the other, using the bar and note drawing of the flat
 * density painter. Draw reserves the depth band, settles the axis kinds and scale starts, lays out
 * a rectangle per record and then replaces the layout's transforms with ones of the density axis
 * kinds; axes and records are drawn last. The provider list and the line list hold the same
 * records in the same order, so one index serves both lists and the layout.
 */
#include "graphs/density/GraphDensityWaterfall.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/Cursor.h"
#include "graphs/density/GraphDensity.h"
#include "graphs/density/ProviderDensity.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/MovableWfAnglOvrlp.h"
#include "graphs/painters/PainterLockGuard.h"
#include "settings/UserGlobalSettings.h"

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

CGraphDensityWaterfall::CGraphDensityWaterfall(IGraphWnd* owner, int painterCode)
    : CMapWaterfallOps<IGraphDensity>(owner, painterCode) {}

CGraphDensityWaterfall::~CGraphDensityWaterfall() {
    (void)m_Unused;
}

void CGraphDensityWaterfall::SetProviders(const std::vector<CProviderDensityAmplitude*>& providers) {
    // Both lists change under one lock because DrawRecords counts through m_Lines but looks the
    // record up in m_Providers; lists out of step would pair a rectangle with the wrong record.
    PainterLockGuard guard(GetLock());
    m_Providers = providers;
    m_Lines.assign(providers.begin(), providers.end());
}

CProviderDensityAmplitude* CGraphDensityWaterfall::ProviderAt(int index) const {
    return index >= 0 && index < int(m_Providers.size()) ? m_Providers[size_t(index)] : nullptr;
}

POINT CGraphDensityWaterfall::ComputeCorner(const RECT& plot) const {
    return ComputeDepthCorner(plot, m_pView, int(m_Lines.size()), m_pDepthScale);
}

void CGraphDensityWaterfall::FixLogMinimum() {
    if (m_XKind == 4 && m_pXScale && m_pXScale->from <= 0)
        m_pXScale->from = 1.0;
    if (m_YKind == 2 && m_pYScale && m_pYScale->from <= 0)
        m_pYScale->from = 0.1;
}

// LayoutRecords must have run, since its entries supply the rectangles. Each entry maps the whole
// x and y scale onto its own rectangle, so the same value shifts along with the record.
void CGraphDensityWaterfall::ApplyAxisKinds() {
    PainterLockGuard guard(GetLock());
    for (GraphAreaList::Area& entry : m_RecordLayout.Entries()) {
        const RECT& r = entry.rect;
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, r.left, r.right, entry.transformX, m_XKind, 1.0);
        CreateAxisTransform(m_pYScale->from, m_pYScale->to, r.bottom, r.top, entry.transformY, m_YKind, 1.0);
    }
}

int CGraphDensityWaterfall::Draw(Dc* target, const RECT* client) {
    if (!target || !client || client->right <= client->left || client->bottom <= client->top)
        return 0;
    // Having no records is a valid state: the text goes straight to the target and the result is
    // 1, while an unusable target or an abort gives 0.
    if (m_Lines.empty() || !m_pXScale || !m_pYScale) {
        PainterLockGuard guard(GetLock());
        DrawNoDataText(target, client);
        return 1;
    }
    if (IsAborted())
        return 0;
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    LayoutWithDepthBand(base, *client);
    if (m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    m_XKind = GetDensityXKind(m_pView);
    m_YKind = GetDensityYKind(m_pView);
    // Has to precede ApplyAxisKinds, which builds the transforms from these scale starts; 0 and
    // negative values have no logarithm.
    FixLogMinimum();
    LayoutRecords(RECT::FromQRect(m_Area.GetGraphRect()), GetOwner());
    ApplyAxisKinds();
    if (IsAborted())
        return 0;
    return DrawAxesAndRecords(base);
}

int CGraphDensityWaterfall::DrawAxesAndGrid(Dc* dc) {
    if (!dc || !m_pView || !m_pXDepth || !m_pYDepth || m_Lines.empty() || !LayoutMatches())
        return 0;
    // The axes belong to the front record, entry 0, so its transforms place the notes.
    const ITransform* fx = nullptr;
    const ITransform* fy = nullptr;
    if (!GetEntry(0, nullptr, &fx, &fy) || !fx || !fy)
        return 0;
    FillRectWithColor(dc, RECT::FromQRect(PaintedRect()), g_GraphStyleSet.clrBackground);
    AxisNoteList xNotes;
    AxisNoteList yNotes;
    density_draw::CalculateDensityNotes(dc, m_pXScale, m_pYScale, fx, fy, m_XKind, m_YKind, xNotes, yNotes,
                                        GetArea());
    DrawRecordGrid(dc, xNotes, yNotes);
    DrawDepthAxis(dc, m_DepthBand);
    return 1;
}

int CGraphDensityWaterfall::DrawRecords(Dc* dc) {
    if (!dc || !m_pView || !m_pXScale || !m_pYScale || !LayoutMatches() || IsAborted())
        return 0;
    StartDrawTimer();
    const CGraphStyleSet& style = g_GraphStyleSet;
    // Counts down so that three records are drawn as 2, 1, 0 and the front one ends on top. A
    // skipped record still uses up its index, so the others stay in their own rectangles.
    for (int i = int(m_Lines.size()) - 1; i >= 0; --i) {
        if (IsAborted()) {
            // The timer has to be stopped on this early exit as well as at the end.
            KillDrawTimer();
            return 0;
        }
        CProviderDensityAmplitude* line = ProviderAt(i);
        if (!line || (m_pDepthScale && !m_pDepthScale->Contains(DepthOf(line, i))))
            continue;
        RECT rect;
        const ITransform* tx = nullptr;
        const ITransform* ty = nullptr;
        if (!GetEntry(i, &rect, &tx, &ty))
            continue;
        density_draw::DrawClassBars(dc, rect, line, tx, ty, &style.penSignal.Get(), style.clrBackground,
                                    style.clrBackground, false);
    }
    KillDrawTimer();
    return 1;
}

int CGraphDensityWaterfall::DrawActiveRecord(Dc* target, IProviderLine* active, const RECT& rect,
                                             const ITransform* tx, const ITransform* ty) {
    auto* line = dynamic_cast<CProvideDensityLine*>(active);
    if (line && tx && ty) {
        const CGraphStyleSet& style = g_GraphStyleSet;
        density_draw::DrawClassBars(target, rect, line, tx, ty, &style.penSignal.Get(), style.clrBackground,
                                    style.clrSignal, true);
    }
    return 1;
}

int CGraphDensityWaterfall::GetDepthLabelKind(IGraphWnd* owner) const {
    return owner->GetDepthKind();
}
