#pragma once

#include "platform/ui/WinTypes.h"

#include <Qt>

#include <vector>

class ITransform;

namespace platform::ui {
class WndBase;
}

// The objects a painter draws over its graph that react to the mouse. A painter keeps them in
// a list and drives every one through this interface (hover test, cursor kind, press, drag,
// release), telling them apart only by the type code. Most operations take the mouse context:
// the painter's x and y transforms, its plot rectangle and the mouse point, all in client
// pixels. The overlays are hit and pressed on the GUI thread only.

// Type codes of GetType; 3 and 6 are unused.
enum MovableType : int {
    kMovableBase = 0,
    kMovableCursor = 1,
    kMovableWfAngleOverlap = 2,
    kMovableBand = 4,
    kMovableLabel = 5,
    kMovableTrendLimit = 7,
    kMovableLegend = 8,
    kMovableSensorLegend = 9,
    kMovablePeakList = 10,
    kMovableTrendRef = 11,
    kMovableFamily = 12,
    kMovableThold = 13,
    kMovableSimpleLabel = 14,
    kMovableHidingLegend = 15,
};

// Mouse-cursor kinds of GetMouseCursorKind; any other value is the arrow.
enum MouseCursorKind : int {
    kCursorArrow = 1,
    kCursorOpenHand = 2,
    kCursorClosedHand = 3,
    kCursorMoveVertical = 4,
    kCursorMoveHorizontal = 5,
    kCursorCross = 6,
    kCursorPointingHand = 7,
};

// The Qt cursor shape of a kind.
Qt::CursorShape CursorShapeOfKind(int kind);

// Whether the left mouse button is down now (GUI thread).
bool IsLeftButtonDown();

class IMovable {
public:
    using RECT = platform::ui::RECT;
    using POINT = platform::ui::POINT;
    using Owner = platform::ui::WndBase;

    virtual ~IMovable();
    virtual int GetType() const { return kMovableBase; }
    virtual void SetHitState(int state) { m_hitState = state; }
    virtual int GetHitState() const { return m_hitState; }
    virtual void SetPressed() { m_pressed = 1; }
    // The button went up after a real press: the class commits what the drag changed. The
    // owner is the painter window (may be null).
    virtual void Release(Owner* owner);
    // Forgets the press without committing.
    virtual void CancelPress(Owner* owner);
    virtual int GetDragState() const { return m_dragState; }
    // Decides what is grabbed and sets the drag state.
    virtual void OnPress(const ITransform* x, const ITransform* y, const RECT* plot, POINT point);
    virtual int IsPressed() const { return m_pressed; }
    virtual int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point);
    virtual int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point);
    // The hit test's answer into newHit; 1 when it differs from the hit state, which is left
    // alone (the painter sets it).
    virtual int UpdateHit(const ITransform* x, const ITransform* y, const RECT* plot, POINT point,
                          int* newHit);
    virtual int GetMouseCursorKind(const ITransform* x, const ITransform* y, const RECT* plot, POINT point);
    virtual void Press(const ITransform* x, const ITransform* y, const RECT* plot, POINT point);

    // Names other parts of the program use.
    void ResetMouseState(Owner* owner) { Release(owner); }
    void ResetMouseStateAlt(Owner* owner) { CancelPress(owner); }

protected:
    int m_hitState = 0;
    int m_pressed = 0;
    int m_dragState = 0;
};

// The first non-null entry of the type; null for a code outside 1 to 15 or no match.
IMovable* FindMovableByType(const std::vector<IMovable*>& list, int code);
