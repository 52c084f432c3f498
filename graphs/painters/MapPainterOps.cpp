/*
 * Turns wheel turns and mouse gestures into scale changes, drags of the owner's movables or the
 * cursor, and a zoom rectangle, and puts the overlays over a stored base image. PressAt starts a
 * gesture, OnMouseMove carries it on and OnLButtonUp ends it; between them the cursor's hit state
 * and the drag rectangle tell which gesture is running. Zooming and panning happen under the
 * painter's lock, and the owner is asked for an update only after it is released. Because
 * ComposeOverlays starts from the base image, a moved cursor or rectangle does not need the plot
 * drawn again.
 */
#include "graphs/painters/MapPainterOps.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitives.h"
#include "core/gui/KeyState.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/ProviderLine.h"
#include "graphs/painters/GraphOrdA.h"
#include "graphs/painters/PainterLockGuard.h"

using platform::ui::ClipRegionGuard;

namespace {

bool Contains(const QRect& r, platform::ui::POINT p) {
    return r.contains(QPoint(p.x, p.y));
}

} // namespace

template <class Base> int CMapPainterOps<Base>::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    PainterLockGuard guard(this->GetLock());
    CScale* xs = this->m_pXScale;
    CScale* ys = this->m_pYScale;
    if (!this->m_pXTransform || !this->m_pYTransform || !xs || !ys)
        return 0;
    const QPoint local = this->mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const POINT p{local.x(), local.y()};
    // Whole notches only, by integer division: a delta of 240 gives 0.2, one of 100 gives 0.
    const double f = double(delta / 120) * 0.1;
    const CAreaGraph& area = this->GetArea();
    const bool inPlot = Contains(area.GetGraphRect(), p);
    // At most one of the three flags is true, the plot going before the x band and the x band
    // before the y band. The plot zooms both scales, a band only its own.
    const bool inX = !inPlot && Contains(area.GetAxisXRect(), p);
    const bool inY = !inPlot && !inX && Contains(area.GetAxisYRect(), p);
    // The wheel turn counts as handled, but no update is requested since no scale has changed.
    if (!inPlot && !inX && !inY)
        return 1;
    if (inPlot || inX)
        xs->ZoomAt(f, this->m_pXTransform->InverseTransform(p.x), xs->from == 0 ? 1 : 0);
    if (inPlot || inY)
        ys->ZoomAt(f, this->m_pYTransform->InverseTransform(p.y), ys->from == 0 ? 1 : 0);
    // Released early so that the owner is not called with the painter's lock held.
    guard.Unlock();
    if (this->GetOwner())
        this->GetOwner()->TryRequestUpdate(4);
    return 1;
}

template <class Base> int CMapPainterOps<Base>::GetMovables(std::vector<IMovable*>& movables) {
    IGraphWnd* owner = this->GetOwner();
    // Without an owner or its movables the cursor is not added either, and the list stays as it
    // was passed.
    if (!owner || !OwnerHasMovables(owner))
        return 0;
    // This result is returned unchanged, so it does not reflect the cursor inserted below.
    const int result = owner->GetMovablesForPainter(this->m_pProvider, movables);
    if (this->m_pCursor)
        movables.insert(movables.begin(), this->m_pCursor);
    return result;
}

template <class Base> int CMapPainterOps<Base>::PressAt(POINT point, bool ctrl) {
    PainterLockGuard guard(this->GetLock());
    if (!Contains(this->GetArea().GetGraphRect(), point)) {
        this->GetDragRect().start = point;
        return 0;
    }
    const ITransform* x = this->m_pXTransform.get();
    const ITransform* y = this->m_pYTransform.get();
    const RECT plot = RECT::FromQRect(this->GetArea().GetGraphRect());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    IMovable* hit = this->FindHitMovable(movables);
    // The cursor is left out here because its drag needs the line and starts in the branch below.
    if (hit && !ctrl && hit != this->m_pCursor) {
        hit->SetPressed();
        hit->OnPress(x, y, &plot, point);
        return 1;
    }
    // Null both without a cursor and with one of another type; the press then starts a zoom
    // rectangle.
    auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
    if (cursor && cursor->GetMode() != 0 && !ctrl) {
        IProviderLine* line = GetCursorLine();
        // OnLButtonUp looks at this state to tell the end of a cursor drag from other releases.
        cursor->SetHitState(1);
        cursor->SetPressed();
        cursor->BeginDrag(line, x, y, &plot, point);
        // The cursor takes the press point at once, without waiting for the first mouse move.
        cursor->TrackMouse(line, x, y, &plot, point, 0);
        this->SetMouseCursor(cursor->GetMouseCursorKind(x, y, &plot, point));
        return 2;
    }
    this->GetDragRect().start = point;
    UpdateDragRectangle(&this->GetDragRect(), &point, &this->GetArea());
    return 1;
}

template <class Base> void CMapPainterOps<Base>::OnLButtonUp(uint32_t flags, POINT point) {
    // Without a recorded press there is no gesture to end.
    if (this->m_ButtonDownTime <= 0)
        return;
    // The qualified name calls IGraph's handler directly and passes over an override in Base.
    this->IGraph::OnLButtonUp(flags, point);
    const bool shortClick = this->WasShortClick() != 0;
    IGraphWnd* owner = this->GetOwner();
    ICCursor* cursor = this->m_pCursor;
    // A cursor drag ends here, before the movables and the rectangle are looked at, so the release
    // cannot zoom as well.
    if (cursor && cursor->GetHitState()) {
        cursor->SetHitState(0);
        this->ResetCursorDrag();
        this->NotifyCursorReleased();
        return;
    }
    if (owner)
        owner->FinishPendingUpdate();
    // Level 1 stands for nothing to request. Here 5 is used when only overlays change and 4 when
    // the scales do.
    int level = 1;
    {
        PainterLockGuard guard(this->GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        if (this->FindHitMovable(movables)) {
            Base::ReleaseHitMovables(movables, shortClick, this);
            level = shortClick ? 5 : 2;
        } else if (IsDragRectangleSet(&this->GetDragRect())) {
            int autoFit = 0;
            const int zoomed =
                ApplyDragZoom(&this->GetDragRect(), this->m_pXTransform.get(), this->m_pYTransform.get(),
                              &this->GetArea(), this->m_pXScale, this->m_pYScale, &autoFit, 0, 0);
            // A rectangle that gave no zoom still asks for 5, so that it disappears from the
            // picture. A zoom asks for 3 when ApplyDragZoom reports auto fit, else for 4.
            level = zoomed ? (autoFit ? 3 : 4) : 5;
            ClearDragRectangle(&this->GetDragRect());
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
    this->setFocus();
}

template <class Base> void CMapPainterOps<Base>::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = this->GetOwner();
    // Moves are dropped while an update above level 1 is pending; the owner is not told of them
    // either.
    if (owner && owner->pendingLevel.load() > 1)
        return;
    if (owner)
        owner->OnPainterMouseMove(flags, point);
    // The owner has already had the move at this point; the painter itself does not pan while the
    // left Shift key is down.
    if (IsLeftShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        PainterLockGuard guard(this->GetLock());
        const ITransform* x = this->m_pXTransform.get();
        const ITransform* y = this->m_pYTransform.get();
        const RECT plot = RECT::FromQRect(this->GetArea().GetGraphRect());
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = this->FindHitMovable(movables);
            auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor);
            // The same precedence as in PressAt: another movable first, then the cursor, then the
            // zoom rectangle. Only one of them follows a move.
            if (hit && hit != this->m_pCursor) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (IsCursorDragged(hit, cursor)) {
                if (cursor)
                    cursor->TrackMouse(GetCursorLine(), x, y, &plot, point, 0);
                level = 5;
            } else if (IsDragRectangleSet(&this->GetDragRect())) {
                UpdateDragRectangle(&this->GetDragRect(), &point, &this->GetArea());
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            // The scales are changed in place, and an update is requested only if the call reports
            // a change.
            if (PanRangesByDrag(&this->GetPanState(), point, x, y, this->m_pXScale, this->m_pYScale))
                level = 4;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            int anyHit = 0;
            int changed = 0;
            this->UpdateMovablesHover(movables, point, &anyHit, &changed, x, y);
            // Moving within the same movable changes no hover state and so costs no redraw.
            level = changed ? 5 : 1;
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
}

template <class Base>
int CMapPainterOps<Base>::ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                                          const ITransform* y) {
    if (!target || !area)
        return 0;
    if (!x || !y)
        return 1;
    PainterLockGuard guard(this->GetLock());
    const QRect all = area->GetRect();
    // Copying the base image first wipes the overlays of the previous drawing.
    target->BitBlt(all.x(), all.y(), all.width(), all.height(), this->GetBaseImage().GetBitmap(), all.x(),
                   all.y());
    std::vector<IMovable*> movables;
    GetMovables(movables);
    const RECT plot = RECT::FromQRect(area->GetGraphRect());
    {
        // The inner block ends the clipping before the captions are drawn, as these may lie
        // outside the plot.
        ClipRegionGuard clip(*target, plot);
        dyn_line::DrawLineLabels(target, x, y, plot, this->m_pXScale, movables);
        if (IsDragRectangleSet(&this->GetDragRect()))
            DrawDragRectangle(&this->GetDragRect(), target, nullptr, nullptr, area, nullptr);
        if (auto* cursor = dynamic_cast<CCursorDynamic*>(this->m_pCursor); cursor && cursor->GetMode() != 0)
            cursor->Draw(target, GetCursorLine(), x, y, &plot, false);
    }
    dyn_line::DrawLineCaptions(this, target, area, GetCursorLine());
    return 1;
}

template <class Base> int CMapPainterOps<Base>::DrawOverlays(Dc* target) {
    return ComposeOverlays(target, &this->GetArea(), this->m_pXTransform.get(), this->m_pYTransform.get());
}

template <class Base> int CMapPainterOps<Base>::RedrawOverlays() {
    return DrawOverlays(this->GetDisplayImage().GetDC());
}

template <class Base>
int CMapPainterOps<Base>::BeginDraw(Dc* target, const RECT* client, IProviderLine* line, Dc*& base) {
    base = nullptr;
    if (!target || !client || client->right <= client->left || client->bottom <= client->top)
        return 0;
    if (!line) {
        // The text goes straight to the target and the base image is left alone, so base stays
        // null for the caller.
        PainterLockGuard guard(this->GetLock());
        this->DrawNoDataText(target, client);
        return 1;
    }
    if (this->IsAborted())
        return 0;
    base = this->GetBaseImage().GetDC();
    {
        PainterLockGuard guard(this->GetLock());
        // The layout comes before the ranges are checked, so the area fits the new client size
        // even when 0 is returned below.
        dyn_line::LayoutArea(this->GetArea(), base, *client, QString());
    }
    const CScale* xs = this->m_pXScale;
    const CScale* ys = this->m_pYScale;
    return xs && ys && xs->GetSpan() > 0 && ys->GetSpan() > 0 ? -1 : 0;
}

template <class Base> void CMapPainterOps<Base>::CopyBaseImage(Dc* target, const RECT* client) {
    PainterLockGuard guard(this->GetLock());
    // The + 1 takes in the right and bottom edge pixels, which belong to the client rectangle.
    target->BitBlt(client->left, client->top, client->Width() + 1, client->Height() + 1,
                   this->GetBaseImage().GetBitmap(), client->left, client->top);
}

// These match the extern declarations in the header. Another base needs a line in both places,
// since the bodies are compiled only here.
template class CMapPainterOps<IGraphOrdA>;
template class CMapPainterOps<IGraphDensity>;
