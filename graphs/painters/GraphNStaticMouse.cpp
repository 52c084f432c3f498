/*
 * Turns mouse input on the N-trend graph into movable and cursor drags, drag-rectangle zoom,
 * panning, wheel zoom and a change of the active series. A left press chooses what the drag acts
 * on and leaves that choice in hit states, the pressed flag and the drag rectangle; the move and
 * release handlers read it back from there. Handlers work out an update level while locked and
 * hand it to the owner afterwards. Level 1 means nothing to request, 5 follows hover, cursor and
 * rectangle changes, and 4 follows panning and wheel zoom.
 */
#include "controls/DragDrop.h"
#include "core/gui/KeyState.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/MouseZoom.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/GraphNStatic.h"

#include <QMutexLocker>

#include <algorithm>

// The handlers hold the painter's lock while they use the transforms the worker replaces, and
// ask the owner for updates only after releasing it: a request may wait for the worker, which
// may be waiting for the lock.

namespace {

// QRect counts its edge pixels as inside, so a point exactly on the border is still a hit.
bool Contains(const QRect& r, platform::ui::POINT p) {
    return r.contains(p.x, p.y);
}

// A null series gives a default-constructed unit, so callers can pass the result of
// GetActiveProvider unchecked.
k220::PhysicalUnit UnitOf(INTrendProvider* series) {
    k220::PhysicalUnit unit;
    if (series)
        series->GetUnit(unit);
    return unit;
}

// The static cursor follows the mouse along the series: onto the nearest record in time on a
// time axis, else onto the nearest plotted point.
void MoveCursorToMouse(CCursorStatPolar* cursor, INTrendProvider* series, const ITransform* x,
                       const ITransform* y, const platform::ui::RECT* plot, platform::ui::POINT point,
                       bool press) {
    // The press flag matters only on the time axis; PickNearest gets the plot rectangle instead
    // and treats a press and a move alike.
    if (series->GetXAxisKind() == 1)
        cursor->TrackMouseNearestRecord(series, x, y, point, press);
    else
        cursor->PickNearest(series, x, y, nullptr, plot, point);
}

} // namespace

// The press is offered in a fixed order: a hit movable other than the cursor, then the static
// cursor, then the zoom rectangle. Ctrl skips the first two.
void CGraphNStatic::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    // Qt grabs the mouse for the pressed button by itself.
    bool update = false;
    IGraphWnd* owner = GetOwner();
    // In a multi-record view any press, even outside the plot, selects this painter first and so
    // ends with a level 5 request.
    if (owner && owner->IsMultiRecordView() && !m_Providers.empty()) {
        owner->SelectPainter(this);
        owner->UpdateCursorBar();
        owner->PostRefresh();
        owner->NotifyOwnerTab();
        update = true;
    }
    {
        QMutexLocker guard(&GetLock());
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        // A press outside the plot records only the start point and leaves the movables alone. The
        // release handler decides whether it was a click on a y-axis band.
        if (!Contains(GetArea().GetGraphRect(), point)) {
            GetDragRect().start = point;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            const bool ctrl = IsCtrlKeyDown();
            // Brought to the same base type as the entries of the movables list, so that it can be
            // compared with hit by address.
            IMovable* cursorPart = m_pCursor ? static_cast<ICCursor*>(m_pCursor) : nullptr;
            INTrendProvider* active = GetActiveProvider();
            const ITransform* x = m_pXTransform.get();
            const ITransform* y = GetActiveYTransform();
            if (hit && !ctrl && hit != cursorPart) {
                if (active && y)
                    hit->Press(x, y, &plot, point);
            } else if (m_pCursor && m_pCursor->GetMode() != 0 && !ctrl && active && y) {
                // The cursor jumps to the mouse from anywhere in the plot, so it may not have been
                // hovered. Its hit state and pressed flag are set here because the move and
                // release handlers test them to know that the cursor is being dragged.
                cursorPart->SetHitState(1);
                cursorPart->SetPressed();
                MoveCursorToMouse(m_pCursor, active, x, y, &plot, point, true);
                SetMouseCursor(cursorPart->GetMouseCursorKind(x, y, &plot, point));
                update = true;
            } else {
                // With Ctrl a drag over a movable zooms: the one under the mouse lets go of
                // its hover so that the moves go to the rectangle.
                if (hit && hit != cursorPart)
                    hit->SetHitState(0);
                // Start and end are the same point at first; the following moves pull the end
                // away.
                GetDragRect().start = point;
                POINT end = point;
                UpdateDragRectangle(&GetDragRect(), &end, &GetArea());
            }
        }
    }
    if (update && owner)
        owner->TryRequestUpdate(5);
}

// Ends whatever the press began. The cursor is checked first, then the movables, then the drag
// rectangle, and at most one of these branches runs.
void CGraphNStatic::OnLButtonUp(uint32_t flags, POINT point) {
    // A release with no recorded press time is ignored.
    if (!(m_ButtonDownTime > 0))
        return;
    IGraph::OnLButtonUp(flags, point);
    int click = WasShortClick();
    IGraphWnd* owner = GetOwner();
    int level = 1;
    IMovable* cursorPart = m_pCursor ? static_cast<ICCursor*>(m_pCursor) : nullptr;
    // Level stays 1 on this path: the cursor's release is announced through NotifyCursorReleased,
    // not through an update request.
    if (cursorPart && cursorPart->GetHitState()) {
        cursorPart->SetHitState(0);
        cursorPart->Release(nullptr);
        NotifyCursorReleased();
    } else {
        if (owner)
            owner->FinishPendingUpdate();
        // Only chosen under the lock; MakeActiveSeries is called once the lock is released.
        INTrendProvider* makeActive = nullptr;
        {
            QMutexLocker guard(&GetLock());
            std::vector<IMovable*> movables;
            GetMovables(movables);
            if (FindHitMovable(movables)) {
                for (IMovable* movable : movables) {
                    if (!movable || !movable->GetHitState())
                        continue;
                    // A short click cancels the press and keeps the hit state, while a real drag
                    // clears the hit state and releases the movable.
                    if (click) {
                        movable->CancelPress(nullptr);
                        // A limit's short click is taken as a change of the limit.
                        if (movable->GetType() == kMovableTrendLimit)
                            click = 0;
                    } else {
                        movable->SetHitState(0);
                        movable->Release(nullptr);
                    }
                }
                // Examples: a short click on a trend limit has set click to 0, giving level 2, as
                // after a drag; a short click on another movable gives 5.
                level = click ? 5 : 2;
            } else if (IsDragRectangleSet(&GetDragRect())) {
                int changed = 0;
                const int zoomed = ApplyDragZoom(&GetDragRect(), m_pXTransform.get(), GetActiveYTransform(),
                                                 &GetArea(), m_pXScale, GetActiveYScale(), &changed, 0, 0);
                // A rectangle that zoomed nothing is treated as a plain click, which may have
                // landed on the axis of another unit. Changing the active series then raises the
                // request from level 5 to 2.
                if (zoomed) {
                    level = changed ? 3 : 4;
                } else {
                    level = 5;
                    INTrendProvider* series = FindProviderAtAxis(point);
                    if (series && !series->IsActive())
                        makeActive = series;
                }
            }
        }
        if (makeActive) {
            makeActive->MakeActiveSeries();
            level = 2;
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
    setFocus();
}

// Double clicks are dropped while the single large value is shown.
void CGraphNStatic::OnLButtonDblClk(uint32_t flags, POINT point) {
    if (!IsLastValueMode())
        IGraph::OnLButtonDblClk(flags, point);
}

// Records the starting state that OnMouseMove pans from; without a series or a y range no pan is
// started.
void CGraphNStatic::OnMButtonDown(uint32_t flags, POINT point) {
    IGraph::OnMButtonDown(flags, point);
    QMutexLocker guard(&GetLock());
    CScale* scale = GetActiveYScale();
    if (GetActiveProvider() && scale)
        StartPan(&GetPanState(), m_pXScale, scale, &point, &GetArea());
}

void CGraphNStatic::OnMButtonUp(uint32_t flags, POINT point) {
    IGraph::OnMButtonUp(flags, point);
    QMutexLocker guard(&GetLock());
    EndPan(&GetPanState());
}

void CGraphNStatic::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    // Moves are dropped, before the owner hears of them, while an update above level 1 is pending,
    // so fast mouse movement doesn't pile up requests.
    if (!owner || owner->pendingLevel.load() > 1)
        return;
    owner->OnPainterMouseMove(flags, point);
    if (IsLastValueMode() || (IsLeftShiftKeyDown() && (flags & MK_MBUTTON)))
        return;
    int level = 1;
    {
        QMutexLocker guard(&GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = GetActiveYTransform();
        const RECT plot = RECT::FromQRect(GetArea().GetGraphRect());
        IMovable* cursorPart = m_pCursor ? static_cast<ICCursor*>(m_pCursor) : nullptr;
        // Same precedence as at the press: a hit movable, then the pressed cursor, then the
        // rectangle.
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            IMovable* hit = FindHitMovable(movables);
            if (hit && hit != cursorPart) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (cursorPart && cursorPart->GetHitState() && cursorPart->IsPressed()) {
                INTrendProvider* active = GetActiveProvider();
                if (y && active) {
                    MoveCursorToMouse(m_pCursor, active, x, y, &plot, point, false);
                    level = 5;
                }
            } else if (IsDragRectangleSet(&GetDragRect())) {
                POINT end = point;
                UpdateDragRectangle(&GetDragRect(), &end, &GetArea());
                // OnLButtonUp looks at the cursor's hit state first, so a state left set here
                // would end the drag as a cursor release and skip the zoom.
                if (cursorPart)
                    cursorPart->SetHitState(0);
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            PanRangesByDrag(&GetPanState(), point, x, y, m_pXScale, GetActiveYScale());
            level = 4;
        } else {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            // The colour legend is added for hover only; the drag branch above uses the list from
            // GetMovables as it is.
            if (m_pColourLegend)
                movables.push_back(m_pColourLegend.get());
            int anyHit = 0;
            int changed = 0;
            UpdateMovablesHover(movables, point, &anyHit, &changed, x, y);
            level = changed ? 5 : 1;
        }
    }
    if (level != 1)
        owner->TryRequestUpdate(level);
}

// Over the plot both ranges zoom, over an axis only that axis's range. Returns 1 when handled
// here, else the owner's answer, or 0 without an owner.
int CGraphNStatic::ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) {
    QMutexLocker guard(&GetLock());
    CScale* yScale = GetActiveYScale();
    const ITransform* y = GetActiveYTransform();
    const ITransform* x = m_pXTransform.get();
    if (!GetActiveProvider() || !yScale || !x || !y || !m_pXScale)
        return 0;
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    // Both values are taken before either range changes, so ZoomAt gets what lies under the mouse
    // in the current drawing.
    const double xValue = x->InverseTransform(client.x());
    const double yValue = y->InverseTransform(client.y());
    // Whole notches only: a delta under 120 in magnitude zooms by nothing.
    const double factor = double(delta / 120) * 0.1;
    // Depends on the position alone. A delta of 240 gives factor 0.2 and -120 gives -0.1; 60 gives
    // 0 but still counts as handled over the plot or an axis.
    bool zoomed = true;
    if (GetArea().GetGraphRect().contains(client)) {
        m_pXScale->ZoomAt(factor, xValue, 0);
        yScale->ZoomAt(factor, yValue, 0);
    } else if (GetArea().GetAxisXRect().contains(client)) {
        m_pXScale->ZoomAt(factor, xValue, 0);
    } else if (GetArea().GetAxisYRect().contains(client)) {
        yScale->ZoomAt(factor, yValue, 0);
    } else {
        zoomed = false;
    }
    // Unlocked by hand because both ways out call the owner; from here on only locals and
    // arguments are used.
    guard.unlock();
    IGraphWnd* owner = GetOwner();
    if (zoomed) {
        if (owner)
            owner->TryRequestUpdate(4);
        return 1;
    }
    return owner ? owner->OnPainterMouseWheel(keys, delta, screenPoint, this) : 0;
}

// Reads the drawn axis areas and the series list; OnLButtonUp calls it with the lock held.
INTrendProvider* CGraphNStatic::FindProviderAtAxis(POINT point) {
    if (!m_pUnitScales || m_pUnitScales->m_entries.size() < 2 || m_Providers.size() < 2)
        return nullptr;
    std::vector<k220::PhysicalUnit> units;
    // The units come back starting with the active series' unit, in the order of the drawn
    // columns, so column i belongs to units[i].
    if (!m_pUnitScales->GetUnitsFrom(UnitOf(GetActiveProvider()), units))
        return nullptr;
    // The two counts can differ, so only indexes valid in both are visited.
    const size_t columns = std::min(units.size(), GetArea().GetAxisColumns().size());
    for (size_t i = 0; i < columns; ++i) {
        if (!Contains(GetArea().GetAxisRect(int(i), false), point))
            continue;
        // Several series may share a unit and the first in list order wins. With units A, B, B and
        // the first series active, a point in column 1 gives the second series.
        for (INTrendProvider* series : m_Providers)
            if (series && k220::UnitsEqual(UnitOf(series), units[i]))
                return series;
    }
    return nullptr;
}
