/*
 * Draws several spectrum lines in one plot and treats the one whose record is active as the line
 * of the single-spectrum painter it builds on. The active line is looked up in the list rather
 * than stored, and is handed to the base painter before a full drawing, a button press or a mouse
 * move. Overlay drawing copies the finished base image to the target and puts movables, cursor and
 * captions on top, so these can change without the curves being drawn again.
 */
#include "graphs/painters/GraphSpecLayer.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "graphs/base/DistinctColorList.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableBand.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/FamilyMarksHook.h"

#include <QMutexLocker>

#include <algorithm>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

// The list is copied but the providers stay the caller's, so their pointers must remain valid
// until another list is set.
void CGraphSpecLayer::SetLineProviders(const std::vector<IProviderSpecLine*>& lines) {
    m_Lines = lines;
    FollowActiveLine();
}

// Null entries are skipped, and if several lines report an active record the first in list order
// wins.
IProviderSpecLine* CGraphSpecLayer::GetActiveProvider() const {
    for (IProviderSpecLine* line : m_Lines)
        if (line && line->IsActiveRecord())
            return line;
    return nullptr;
}

// With no active record this passes null on, so the base painter does not keep a line that is no
// longer active.
void CGraphSpecLayer::FollowActiveLine() {
    SetLineProvider(GetActiveProvider());
}

int CGraphSpecLayer::Draw(Dc* target, const RECT* client) {
    // Without an active line the spectrum painter's drawing shows "No Data".
    FollowActiveLine();
    return CGraphSpec::Draw(target, client);
}

int CGraphSpecLayer::DrawLayerLines(Dc* dc, const RECT*, const CAreaGraph* area, const ITransform* x,
                                    const ITransform* y) {
    if (!dc || !area || !x || !y || !m_pOwner)
        return 0;
    DistinctColorList* colors = m_pOwner->GetColorList();
    if (m_Lines.empty() || !colors)
        return 1;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT plot = GetPlotRect();
    std::vector<float> values;
    for (size_t i = 0; i < m_Lines.size(); ++i) {
        IProviderSpecLine* line = m_Lines[i];
        if (!line || !line->GetValues(values))
            break;
        ClipRegionGuard clip(*dc, plot);
        // The step is a divisor below, so a missing, zero or negative spacing falls back to 1.
        double step = 1.0;
        double start = 0.0;
        if (!line->GetXSpacing(step) || step <= 0)
            step = 1.0;
        if (!line->GetXStart(start))
            start = 0.0;
        const int count = int(values.size());
        int from = 0;
        int to = count - 1;
        // Limits the curve to the visible samples plus one on each side, so that segments crossing
        // the plot's edge are still drawn up to the clip. With start 0, step 0.5, 100 values and a
        // scale of 10 to 20, the indices run from 19 to 41. A scale starting at 100 gives 199 and
        // 99, and the first is pulled back to 99.
        if (m_pXScale) {
            from = std::max(int(RoundHalfAway((m_pXScale->from - start) / step)) - 1, 0);
            to = std::min(int(RoundHalfAway((m_pXScale->to - start) / step)) + 1, count - 1);
            if (from > to)
                from = to;
        }
        // The colour follows the position in the list, so reordering the lines recolours them.
        QPen pen = style.penSignal.Get();
        pen.setColor(platform::ui::ColorFromRef(colors->GetColor(int(i))));
        const int width = line->IsActiveRecord() ? style.selSignalWidth : style.signalWidth;
        // In Qt a pen of width 0 is cosmetic: one pixel wide under whatever transform is set.
        pen.setWidth(width > 1 ? width : 0);
        // Only the local copy is zeroed. With fewer than three values the fill would run past the
        // end.
        if (count >= 3 && line->HidesDemodDc())
            std::fill(values.begin(), values.begin() + 3, 0.0f);
        DrawSpectrumCurve(dc, x, y, values.data(), count, step, &pen, from, to, start, nullptr, 0, nullptr, 0,
                          nullptr);
    }
    return 1;
}

int CGraphSpecLayer::DrawOverlays(Dc* target) {
    if (IsNoData())
        return 1;
    if (!target)
        return 0;
    if (!m_pXTransform || !m_pYTransform)
        return 1;
    // Held until the captions are done, because the base image read below must not be replaced
    // during the copy.
    QMutexLocker images(&GetLock());
    const QRect& all = m_Area.GetRect();
    target->BitBlt(all.left(), all.top(), all.width() + 1, all.height() + 1, GetBaseImage().GetBitmap(),
                   all.left(), all.top());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    DrawOverlayLayer(target, m_pXTransform.get(), m_pYTransform.get(), movables);
    DrawCaptions(target, &m_Area);
    return 1;
}

// Later steps paint over earlier ones, so legends end up on top of the cursor and the drag
// rectangle. The clip covers them all. Bands are annotated only while hit.
int CGraphSpecLayer::DrawOverlayLayer(Dc* dc, const ITransform* x, const ITransform* y,
                                      const std::vector<IMovable*>& movables) {
    IProviderSpecLine* active = GetActiveProvider();
    if (!dc || !x || !y || !active)
        return 0;
    const RECT plot = GetPlotRect();
    ClipRegionGuard clip(*dc, plot);
    for (IMovable* movable : movables)
        if (movable && movable->GetType() == kMovableBand && movable->GetHitState())
            if (auto* band = dynamic_cast<CMovableBand*>(movable))
                band->DrawRangeAnnotation(dc, x, y, &plot);
    DrawLabels(dc, x, y, movables, 0);
    if (const auto& pass = GetFamilyMarksHook().drawOverlayPass)
        pass(movables, dc, x, y, m_pXScale, active, this, plot);
    if (IsDragRectangleSet(&m_DragRect))
        DrawDragRectangle(&m_DragRect, dc, nullptr, nullptr, &m_Area, nullptr);
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    if (cursor && cursor->GetMode() != 0)
        cursor->Draw(dc, active, x, y, &plot, false);
    for (IMovable* movable : movables)
        if (movable && movable->GetType() == kMovableLegend)
            if (auto* legend = dynamic_cast<CMovableLegend*>(movable))
                legend->Draw(dc, &m_Area, x);
    return 1;
}

void CGraphSpecLayer::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    FollowActiveLine();
    IProviderSpecLine* active = GetActiveProvider();
    if (!m_pXTransform || !m_pYTransform || !active)
        return;
    bool changed = false;
    if (IsOwnerMultiSpectrumView()) {
        active->MakeActiveRecord();
        m_pOwner->UpdateCursorBar();
        m_pOwner->OnActiveRecordChanged();
        m_pOwner->PostRefresh();
        m_pOwner->NotifyOwnerTab();
        changed = true;
    }
    const RECT plot = GetPlotRect();
    // Stays empty for a press outside the graph rectangle, so nothing is hit there.
    std::vector<IMovable*> movables;
    if (m_Area.GetGraphRect().contains(point.x, point.y))
        GetMovables(movables);
    IMovable* hit = movables.empty() ? nullptr : FindHitMovable(movables);
    const bool ctrl = (flags & MK_CONTROL) != 0;
    auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
    // The order sets the priority inside the plot: a hit movable, then an active cursor, then a
    // new drag rectangle. Holding Ctrl skips the first two, so a rectangle can be started on top
    // of them. The cursor is excluded from the movable case because its drag also needs the active
    // line.
    if (!m_Area.GetGraphRect().contains(point.x, point.y)) {
        m_DragRect.start = point;
    } else if (hit && hit != m_pCursor && !ctrl) {
        // A legend's press also posts the clicked entry to the window.
        hit->Press(m_pXTransform.get(), m_pYTransform.get(), &plot, point);
    } else if (cursor && cursor->GetMode() != 0 && !ctrl) {
        cursor->SetHitState(1);
        cursor->SetPressed();
        cursor->BeginDrag(active, m_pXTransform.get(), m_pYTransform.get(), &plot, point);
        // Tracked once at the press point itself, without waiting for a mouse move.
        cursor->TrackMouse(active, m_pXTransform.get(), m_pYTransform.get(), &plot, point, 0);
        SetMouseCursor(cursor->GetMouseCursorKind(m_pXTransform.get(), m_pYTransform.get(), &plot, point));
        changed = true;
    } else {
        m_DragRect.start = point;
        POINT end = point;
        UpdateDragRectangle(&m_DragRect, &end, &m_Area);
    }
    if (changed && m_pOwner)
        m_pOwner->TryRequestUpdate(5);
}

// The active record may have changed since the last event, so the line is refreshed before the
// base handler runs.
void CGraphSpecLayer::OnMouseMove(uint32_t flags, POINT point) {
    FollowActiveLine();
    CGraphSpec::OnMouseMove(flags, point);
}
