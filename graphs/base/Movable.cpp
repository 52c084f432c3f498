/*
 * Supplies the default mouse behaviour of the overlays, which derived classes override where they
 * react. Press sets the pressed flag before it calls OnPress, so an override runs with the flag
 * already set. Release and CancelPress both clear the flag and the drag state here; an override of
 * Release is the place to commit a drag. By default nothing is hit and a drag returns 0.
 */
#include "graphs/base/Movable.h"

#include <QGuiApplication>

Qt::CursorShape CursorShapeOfKind(int kind) {
    switch (kind) {
    case kCursorOpenHand:
        return Qt::OpenHandCursor;
    case kCursorClosedHand:
        return Qt::ClosedHandCursor;
    case kCursorMoveVertical:
        return Qt::SizeVerCursor;
    case kCursorMoveHorizontal:
        return Qt::SizeHorCursor;
    case kCursorCross:
        return Qt::CrossCursor;
    case kCursorPointingHand:
        return Qt::PointingHandCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool IsLeftButtonDown() {
    return (QGuiApplication::mouseButtons() & Qt::LeftButton) != 0;
}

IMovable::~IMovable() = default;

void IMovable::Release(Owner*) {
    m_pressed = 0;
    m_dragState = 0;
}

void IMovable::CancelPress(Owner*) {
    m_pressed = 0;
    m_dragState = 0;
}

void IMovable::OnPress(const ITransform*, const ITransform*, const RECT*, POINT) {
    m_dragState = 0;
}

int IMovable::DragTo(const ITransform*, const ITransform*, const RECT*, POINT) {
    return 0;
}

int IMovable::HitTest(const ITransform*, const ITransform*, const RECT*, POINT) {
    return 0;
}

int IMovable::UpdateHit(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                        int* newHit) {
    const int hit = HitTest(x, y, plot, point);
    if (newHit)
        *newHit = hit;
    // The stored state stays as it is, so the answer remains 1 on further calls until SetHitState
    // takes over the new hit.
    return hit != m_hitState ? 1 : 0;
}

int IMovable::GetMouseCursorKind(const ITransform*, const ITransform*, const RECT*, POINT) {
    return IsLeftButtonDown() ? kCursorClosedHand : kCursorOpenHand;
}

void IMovable::Press(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) {
    SetPressed();
    OnPress(x, y, plot, point);
}

IMovable* FindMovableByType(const std::vector<IMovable*>& list, int code) {
    // Code 0, the base class's own type, is refused, so an object that does not override GetType
    // is never found.
    if (code < 1 || code > 15)
        return nullptr;
    for (IMovable* movable : list)
        if (movable && movable->GetType() == code)
            return movable;
    return nullptr;
}
