#include "graphs/painters/GraphOrdA.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesCurves.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/GraphStyleSet.h"
#include "core/gui/KeyState.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/data/LabelConversions.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/base/GraphWnd.h"
#include "settings/UserGlobalSettings.h"

#include "graphs/painters/PainterLockGuard.h"

#include <cmath>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

// The order lines hand out their points as the bar primitive's records.
static_assert(sizeof(CenteredBandRecord) == 4 * sizeof(float));

namespace {

bool IsEmptyRect(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}

RECT PlotRect(const CAreaGraph& area) {
    return RECT::FromQRect(area.GetGraphRect());
}

bool Contains(const QRect& r, POINT p) {
    return r.contains(QPoint(p.x, p.y));
}

} // namespace

// ---- What the line painters share ----

namespace dyn_line {

int RoundPixel(const ITransform* transform, double value) {
    return int(std::lround(transform->Transform(value)));
}

void CalculateOrderNotes(const CScale* xScale, const ITransform* x, bool halfOrder, AxisNoteList& notes) {
    if (!xScale || !x)
        return;
    QSize charSize;
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    RunOnMeasuringContext([&](Dc& dc) { MeasureTextExtent(&dc, &font, QStringLiteral("M"), charSize); });
    CAxisNotes calc;
    calc.SetRange(xScale->from, xScale->to, 0.0, charSize, x);
    calc.CalculateOrders(notes, halfOrder);
}

int LayoutArea(CAreaGraph& area, Dc* dc, const RECT& client, const QString& unitText) {
    if (!dc)
        return 0;
    QPainter& painter = dc->Painter();
    const QFont saved = painter.font();
    painter.setFont(g_GraphStyleSet.fntAxis.GetQFont());
    const int result =
        area.Layout(client.ToQRect(), painter, QStringLiteral("0.0000000000"), false, 1, unitText);
    painter.setFont(saved);
    return result;
}

int DrawLineCaptions(IGraph* painter, Dc* dc, const CAreaGraph* area, IProviderLine* line) {
    if (!line || !painter)
        return 0;
    QString record = line->GetLegendText(false);
    if (!record.isEmpty())
        record = QStringLiteral("[") + record + QStringLiteral("]");
    const QString confirm = g_UserGlobalSettings.DispInDynConfirmTxt ? line->GetConfirmText() : QString();
    return painter->DrawAxisTexts(dc, area, line->GetXUnitText(), line->GetYAxisText(), line->GetInfoText(),
                                  record, confirm, 1);
}

int DrawLineLabels(Dc* dc, const ITransform* x, const ITransform* y, const RECT& plot, const CScale* xScale,
                   const std::vector<IMovable*>& movables) {
    IGraphDynamic::LabelSets labels = IGraphDynamic::SortLabels(movables);
    QSize o;
    const QFont font = g_GraphStyleSet.fntLabel.GetQFont();
    RunOnMeasuringContext(
        [&](Dc& measuring) { MeasureTextExtent(&measuring, &font, QStringLiteral("O"), o); });
    const int h = o.height();
    LayoutMovableLabels(&labels.automatic, x, y, &plot, QSize(int(0.7 * h), h), xScale, 0);
    const int limit = plot.bottom - h / 2;
    for (CMovableLabel* label : labels.automatic) {
        if (label == labels.hit)
            continue;
        const int boxBottom = RoundPixel(y, label->m_TextY) + label->m_BoxHeight;
        if (boxBottom < limit)
            label->Draw(dc, x, y, &plot);
    }
    IGraphDynamic::DrawUserAndHitLabels(dc, labels, x, y, &plot);
    return 1;
}

} // namespace dyn_line

// ---- CGraphOrdA ----

void CGraphOrdA::SetLine(IProviderOrdALine* line) {
    SetProvider(line);
}

IProviderOrdALine* CGraphOrdA::GetLine() const {
    return dynamic_cast<IProviderOrdALine*>(m_pProvider);
}

int CGraphOrdA::Draw(Dc* target, const RECT* client) {
    if (!target || IsEmptyRect(client))
        return 0;
    IProviderOrdALine* line = GetLine();
    if (!line) {
        PainterLockGuard guard(GetLock());
        DrawNoDataText(target, client);
        return 1;
    }
    if (IsAborted())
        return 0;
    Dc* base = GetBaseImage().GetDC();
    {
        PainterLockGuard guard(GetLock());
        dyn_line::LayoutArea(GetArea(), base, *client, QString());
    }
    if (!m_pXScale || !m_pYScale || m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    const RECT plot = PlotRect(GetArea());
    {
        PainterLockGuard guard(GetLock());
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform, 1, 1.0);
        CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform, 1, 1.0);
    }
    if (IsAborted())
        return 0;
    const int axes = DrawAxes(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    if (IsAborted())
        return 0;
    int bars = 0;
    if (base && m_pXTransform && m_pYTransform) {
        bars = 1;
        std::vector<float> points;
        size_t count = 0;
        if (line->GetData(points, count) && count > 0 && points.size() >= count * 4) {
            ClipRegionGuard clip(*base, plot);
            const auto* records = reinterpret_cast<const CenteredBandRecord*>(points.data());
            DrawCenteredBarsWithRange(base, m_pXTransform.get(), m_pYTransform.get(), records, int(count), 0,
                                      int(count), &g_GraphStyleSet.penSignal.Get(),
                                      g_GraphStyleSet.clrBackground, g_GraphStyleSet.clrBackground, false);
            const int zero = dyn_line::RoundPixel(m_pYTransform.get(), 0.0);
            DrawHorizontalLine(base, *client, zero, &g_GraphStyleSet.penAxis.Get());
        }
    }
    if (IsAborted())
        return 0;
    {
        PainterLockGuard guard(GetLock());
        target->BitBlt(client->left, client->top, client->Width() + 1, client->Height() + 1,
                       GetBaseImage().GetBitmap(), client->left, client->top);
    }
    return axes && bars ? 1 : 0;
}

int CGraphOrdA::DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                         const ITransform* y) {
    if (!m_pView)
        return 0;
    IProviderOrdALine* line = GetLine();
    const int kind = line ? line->GetLineKind() : 0;
    AxisNoteList orders;
    dyn_line::CalculateOrderNotes(m_pXScale, x, kind == 1 || kind == 3, orders);
    return DrawDynamicAxesAndGrid(dc, client, area, x, y, m_pView, m_pXScale, m_pYScale, &orders);
}

int CGraphOrdA::DrawOverlays(Dc* target) {
    return ComposeOverlays(target, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
}

int CGraphOrdA::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphOrdA::ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                                const ITransform* y) {
    if (!target || !area)
        return 0;
    if (!x || !y)
        return 1;
    PainterLockGuard guard(GetLock());
    const QRect all = area->GetRect();
    target->BitBlt(all.x(), all.y(), all.width(), all.height(), GetBaseImage().GetBitmap(), all.x(), all.y());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    const RECT plot = PlotRect(*area);
    {
        ClipRegionGuard clip(*target, plot);
        dyn_line::DrawLineLabels(target, x, y, plot, m_pXScale, movables);
        if (IsDragRectangleSet(&GetDragRect()))
            DrawDragRectangle(&GetDragRect(), target, nullptr, nullptr, area, nullptr);
        if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor); cursor && cursor->GetMode() != 0)
            cursor->Draw(target, GetLine(), x, y, &plot, false);
    }
    dyn_line::DrawLineCaptions(this, target, area, GetLine());
    IProviderOrdALine* line = GetLine();
    if (GetOwner() && GetOwner()->IsMultiRecordView() && line && line->IsActiveRecord())
        DrawAreaFrame(target, area, g_GraphStyleSet.clrGraphHighlight);
    return 1;
}

int CGraphOrdA::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    PainterLockGuard guard(GetLock());
    if (!m_pXTransform || !m_pYTransform || !m_pXScale || !m_pYScale)
        return 0;
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const POINT p{client.x(), client.y()};
    const double xValue = m_pXTransform->InverseTransform(p.x);
    const double yValue = m_pYTransform->InverseTransform(p.y);
    const double f = double(delta / 120) * 0.1;
    const bool inPlot = Contains(GetArea().GetGraphRect(), p);
    const bool inX = !inPlot && Contains(GetArea().GetAxisXRect(), p);
    const bool inY = !inPlot && !inX && Contains(GetArea().GetAxisYRect(), p);
    if (!inPlot && !inX && !inY)
        return 1;
    if (inPlot || inX)
        m_pXScale->ZoomAt(f, xValue, m_pXScale->from == 0 ? 1 : 0);
    if (inPlot || inY)
        m_pYScale->ZoomAt(f, yValue, m_pYScale->from == 0 ? 1 : 0);
    guard.Unlock();
    if (GetOwner())
        GetOwner()->TryRequestUpdate(4);
    return 1;
}

int CGraphOrdA::GetMovables(std::vector<IMovable*>& movables) {
    IGraphWnd* owner = GetOwner();
    if (!owner || owner->GetGraphWndKind() != IGraphWnd::kGraphWndOrderAnalysis)
        return 0;
    const int result = owner->GetMovablesForPainter(m_pProvider, movables);
    if (m_pCursor)
        movables.insert(movables.begin(), m_pCursor);
    return result;
}

void CGraphOrdA::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    IGraphWnd* owner = GetOwner();
    IProviderOrdALine* line = GetLine();
    bool overlay = false;
    if (!m_pXTransform || !m_pYTransform)
        return;
    if (owner && owner->IsMultiRecordView() && line) {
        line->MakeActiveRecord();
        owner->UpdateCursorBar();
        owner->PostRefresh();
        owner->NotifyOwnerTab();
        overlay = true;
    }
    {
        PainterLockGuard guard(GetLock());
        const RECT plot = PlotRect(GetArea());
        if (Contains(GetArea().GetGraphRect(), point)) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            const bool ctrl = IsCtrlKeyDown();
            if (!hit || ctrl || hit == m_pCursor) {
                auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor);
                if (cursor && cursor->GetMode() != 0 && !ctrl) {
                    cursor->SetHitState(1);
                    cursor->SetPressed();
                    cursor->BeginDrag(line, m_pXTransform.get(), m_pYTransform.get(), &plot, point);
                    cursor->TrackMouse(line, m_pXTransform.get(), m_pYTransform.get(), &plot, point, 0);
                    SetMouseCursor(
                        cursor->GetMouseCursorKind(m_pXTransform.get(), m_pYTransform.get(), &plot, point));
                    overlay = true;
                } else {
                    GetDragRect().start = point;
                    UpdateDragRectangle(&GetDragRect(), &point, &GetArea());
                }
            } else {
                hit->SetPressed();
                hit->OnPress(m_pXTransform.get(), m_pYTransform.get(), &plot, point);
            }
        } else {
            GetDragRect().start = point;
        }
    }
    if (overlay && owner)
        owner->TryRequestUpdate(5);
}

void CGraphOrdA::OnLButtonUp(uint32_t flags, POINT point) {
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



void CGraphOrdA::OnMouseMove(uint32_t flags, POINT point) {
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
        const RECT plot = PlotRect(GetArea());
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            if (hit && hit != m_pCursor) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (hit && hit->IsPressed()) {
                if (auto* cursor = dynamic_cast<CCursorDynamic*>(m_pCursor))
                    cursor->TrackMouse(GetLine(), x, y, &plot, point, 0);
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
