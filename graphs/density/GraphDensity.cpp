#include "graphs/density/GraphDensity.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/Cursor.h"
#include "graphs/density/ProviderDensity.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/PainterLockGuard.h"

#include <cstdlib>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr int kLogXKind = 4;
constexpr int kLogYKind = 2;

bool IsEmptyRect(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}

bool Contains(const QRect& r, POINT p) {
    return r.contains(QPoint(p.x, p.y));
}

} // namespace

int GetDensityXKind(const GraphView* view) {
    const int kind = GetDensityAxisXType(view);
    return kind >= 1 && kind <= 4 ? kind : kLogXKind;
}

int GetDensityYKind(const GraphView* view) {
    const int kind = GetDensityAxisYType(view);
    return kind >= 1 && kind <= 4 ? kind : kLogYKind;
}

namespace density_draw {

int DrawClassBars(Dc* dc, const RECT& plot, CProvideDensityLine* line, const ITransform* x,
                  const ITransform* y, const QPen* pen, COLORREF fill, COLORREF highlight,
                  bool useHighlight) {
    DensityClass* table = nullptr;
    int count = 0;
    if (!dc || !line || !x || !y || !line->GetClassBlock(table, count) || !table)
        return 0;
    std::vector<RangeBarRecord> bars(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        bars[size_t(i)] = RangeBarRecord{0.0, table[i].Percent, table[i].Lower, table[i].Upper};
    std::free(table);
    if (bars.empty())
        return 1;
    ClipRegionGuard clip(*dc, plot);
    DrawRangeBars(dc, &plot, x, y, bars.data(), int(bars.size()), 0, int(bars.size()) - 1, pen, fill,
                  highlight, useHighlight);
    return 1;
}

void CalculateDensityNotes(Dc* dc, const CScale* xs, const CScale* ys, const ITransform* x,
                           const ITransform* y, int xKind, int yKind, AxisNoteList& xNotes,
                           AxisNoteList& yNotes) {
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize m(8, 12);
    MeasureTextExtent(dc, &font, QStringLiteral("M"), m);
    CAxisNotes xCalc;
    xCalc.SetRange(xs->from, xs->to, 0, m, x);
    if (xKind == kLogXKind)
        xCalc.CalculateLogHorizontal(xNotes);
    else
        xCalc.CalculateHorizontal(xNotes, true);
    CAxisNotes yCalc;
    yCalc.SetRange(ys->from, ys->to, 0, m, y);
    if (yKind == kLogYKind)
        yCalc.CalculateLogVertical(yNotes);
    else
        yCalc.Calculate(yNotes, true);
}

} // namespace density_draw

CProvideDensityLine* CGraphDensity::GetDensityProvider() const {
    return dynamic_cast<CProvideDensityLine*>(m_pProvider);
}

int CGraphDensity::Draw(Dc* target, const RECT* client) {
    if (!target || IsEmptyRect(client))
        return 0;
    CProvideDensityLine* line = GetDensityProvider();
    if (!line) {
        PainterLockGuard guard(GetLock());
        DrawNoDataText(target, client);
        return 1;
    }
    if (IsAborted())
        return 0;
    Dc* base = GetBaseImage().GetDC();
    if (!base)
        return 0;
    {
        PainterLockGuard guard(GetLock());
        dyn_line::LayoutArea(GetArea(), base, *client, QString());
    }
    if (!m_pXScale || !m_pYScale || m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    m_XKind = GetDensityXKind(m_pView);
    m_YKind = GetDensityYKind(m_pView);
    // A logarithmic axis cannot start at 0 or below.
    if (m_XKind == kLogXKind && m_pXScale->from <= 0)
        m_pXScale->from = 1e-6;
    if (m_YKind == kLogYKind && m_pYScale->from <= 0)
        m_pYScale->from = 0.1;
    const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
    {
        PainterLockGuard guard(GetLock());
        if (!CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform,
                                 m_XKind, 1.0) ||
            !CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform,
                                 m_YKind, 1.0))
            return 0;
    }
    if (IsAborted())
        return 0;
    const int axes = DrawAxesAndGrid(base, client);
    if (IsAborted())
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    // A table that cannot be loaded leaves the axes alone.
    density_draw::DrawClassBars(base, plot, line, m_pXTransform.get(), m_pYTransform.get(),
                                &style.penSignal.Get(), style.clrBackground, style.clrBackground, false);
    if (IsAborted())
        return 0;
    {
        PainterLockGuard guard(GetLock());
        target->BitBlt(client->left, client->top, client->Width() + 1, client->Height() + 1,
                       GetBaseImage().GetBitmap(), client->left, client->top);
    }
    return axes ? 1 : 0;
}

int CGraphDensity::DrawAxesAndGrid(Dc* dc, const RECT* client) {
    if (!dc || !client || !m_pView || !m_pXTransform || !m_pYTransform)
        return 0;
    dc->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    AxisNoteList xNotes;
    AxisNoteList yNotes;
    density_draw::CalculateDensityNotes(dc, m_pXScale, m_pYScale, m_pXTransform.get(), m_pYTransform.get(),
                                        m_XKind, m_YKind, xNotes, yNotes);
    const int grid = GetGridType(m_pView);
    const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
    const QPen& gridPen = g_GraphStyleSet.penGrid.Get();
    if (grid == 4 || grid == 3)
        DrawXGridLines(dc, plot, xNotes, &gridPen);
    if (grid == 4 || grid == 2)
        DrawYGridLines(dc, plot, yNotes, &gridPen);
    const QRect all = GetArea().GetRect();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    DrawXAxisWithLabels(dc, plot, xNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(), GetArea().GetAxisXRect().height() > 3);
    DrawYAxisWithLabels(dc, plot, yNotes, &g_GraphStyleSet.fntAxis, &axisPen, all.top(),
                        all.y() + all.height(), GetArea().GetAxisYRect().width() > 4);
    return 1;
}

int CGraphDensity::DrawOverlays(Dc* target) {
    if (!target)
        return 0;
    const ITransform* x = m_pXTransform.get();
    const ITransform* y = m_pYTransform.get();
    if (!x || !y)
        return 1;
    PainterLockGuard guard(GetLock());
    const CAreaGraph& area = GetArea();
    const QRect all = area.GetRect();
    target->BitBlt(all.x(), all.y(), all.width(), all.height(), GetBaseImage().GetBitmap(), all.x(), all.y());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    const RECT plot = RECT::FromQRect(area.GetGraphRect());
    {
        ClipRegionGuard clip(*target, plot);
        dyn_line::DrawLineLabels(target, x, y, plot, m_pXScale, movables);
        if (IsDragRectangleSet(&GetDragRect()))
            DrawDragRectangle(&GetDragRect(), target, nullptr, nullptr, &area, nullptr);
        if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor); cursor && cursor->GetMode() != 0)
            cursor->Draw(target, GetDensityProvider(), x, y, &plot, false);
    }
    DrawCaptions(target, &area);
    return 1;
}

int CGraphDensity::DrawCaptions(Dc* dc, const CAreaGraph* area) {
    return dyn_line::DrawLineCaptions(this, dc, area, GetDensityProvider());
}

int CGraphDensity::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphDensity::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    PainterLockGuard guard(GetLock());
    if (!m_pXTransform || !m_pYTransform || !m_pXScale || !m_pYScale)
        return 0;
    const QPoint local = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const POINT p{local.x(), local.y()};
    const double f = double(delta / 120) * 0.1;
    const bool inPlot = Contains(GetArea().GetGraphRect(), p);
    const bool inX = !inPlot && Contains(GetArea().GetAxisXRect(), p);
    const bool inY = !inPlot && !inX && Contains(GetArea().GetAxisYRect(), p);
    if (!inPlot && !inX && !inY)
        return 1;
    if (inPlot || inX)
        m_pXScale->ZoomAt(f, m_pXTransform->InverseTransform(p.x), m_pXScale->from == 0 ? 1 : 0);
    if (inPlot || inY)
        m_pYScale->ZoomAt(f, m_pYTransform->InverseTransform(p.y), m_pYScale->from == 0 ? 1 : 0);
    guard.Unlock();
    if (GetOwner())
        GetOwner()->TryRequestUpdate(4);
    return 1;
}

int CGraphDensity::GetMovables(std::vector<IMovable*>& movables) {
    IGraphWnd* owner = GetOwner();
    if (!owner)
        return 0;
    const int result = owner->GetMovablesForPainter(m_pProvider, movables);
    if (m_pCursor)
        movables.insert(movables.begin(), m_pCursor);
    return result;
}

void CGraphDensity::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    if (!m_pXTransform || !m_pYTransform)
        return;
    bool changed = false;
    {
        PainterLockGuard guard(GetLock());
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        if (Contains(GetArea().GetGraphRect(), point)) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            const bool ctrl = (flags & MK_CONTROL) || IsCtrlKeyDown();
            if (!hit || ctrl || hit == m_pCursor) {
                auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
                if (cursor && cursor->GetMode() != 0 && !ctrl) {
                    CProvideDensityLine* line = GetDensityProvider();
                    cursor->SetHitState(1);
                    cursor->SetPressed();
                    cursor->BeginDrag(line, m_pXTransform.get(), m_pYTransform.get(), &plot, point);
                    cursor->TrackMouse(line, m_pXTransform.get(), m_pYTransform.get(), &plot, point, 0);
                    SetMouseCursor(
                        cursor->GetMouseCursorKind(m_pXTransform.get(), m_pYTransform.get(), &plot, point));
                } else {
                    GetDragRect().start = point;
                    UpdateDragRectangle(&GetDragRect(), &point, &GetArea());
                }
            } else {
                hit->SetPressed();
                hit->OnPress(m_pXTransform.get(), m_pYTransform.get(), &plot, point);
            }
            changed = true;
        } else {
            GetDragRect().start = point;
        }
    }
    if (changed && GetOwner())
        GetOwner()->TryRequestUpdate(5);
}

void CGraphDensity::OnLButtonUp(uint32_t flags, POINT point) {
    if (m_ButtonDownTime <= 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    const bool shortClick = WasShortClick() != 0;
    IGraphWnd* owner = GetOwner();
    if (m_pCursor && m_pCursor->GetHitState()) {
        m_pCursor->SetHitState(0);
        ResetCursorDrag();
        NotifyCursorReleased();
        return;
    }
    if (owner)
        owner->FinishPendingUpdate();
    int level = 1;
    {
        PainterLockGuard guard(GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        if (FindHitMovable(movables)) {
            ReleaseHitMovables(movables, shortClick, this);
            level = shortClick ? 5 : 2;
        } else if (IsDragRectangleSet(&GetDragRect())) {
            int autoFit = 0;
            const int zoomed = ApplyDragZoom(&GetDragRect(), m_pXTransform.get(), m_pYTransform.get(),
                                             &GetArea(), m_pXScale, m_pYScale, &autoFit, 0, 0);
            level = zoomed ? (autoFit ? 3 : 4) : 5;
            ClearDragRectangle(&GetDragRect());
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
    setFocus();
}

void CGraphDensity::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    if (owner && owner->pendingLevel.load() > 1)
        return;
    if (owner)
        owner->OnPainterMouseMove(flags, point);
    if (IsLeftShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        PainterLockGuard guard(GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = m_pYTransform.get();
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
            if (hit && hit != m_pCursor) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (cursor && cursor->GetHitState() && cursor->IsPressed()) {
                cursor->TrackMouse(GetDensityProvider(), x, y, &plot, point, 0);
                level = 5;
            } else if (IsDragRectangleSet(&GetDragRect())) {
                UpdateDragRectangle(&GetDragRect(), &point, &GetArea());
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            if (PanRangesByDrag(&GetPanState(), point, x, y, m_pXScale, m_pYScale))
                level = 4;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            int anyHit = 0;
            int changed = 0;
            UpdateMovablesHover(movables, point, &anyHit, &changed, x, y);
            level = changed ? 5 : 1;
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
}
