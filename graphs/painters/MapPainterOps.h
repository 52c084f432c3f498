#pragma once

#include "graphs/painters/GraphDynamic.h"

#include <vector>

class CCursorDynamic;
class IProviderLine;

// The steps of the painters that draw one line as bars over an x/y plot under the owner's
// graph cursor, the order-analysis and the density painter: the wheel zoom, the owner's
// movables, the left button's press, drag and release, and the overlays over the base image.
// Base is the painter's family base; MapPainterOps.cpp makes the bodies for each.
template <class Base> class CMapPainterOps : public Base {
public:
    using Dc = platform::ui::Dc;
    using POINT = platform::ui::POINT;
    using RECT = platform::ui::RECT;

    CMapPainterOps(IGraphWnd* owner, int painterCode) : Base(owner, painterCode) {}

    // The overlays over the area of the last layout; redrawn on the display image.
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    // The base image over the area, the labels, zoom rectangle and cursor clipped to the plot,
    // then the line's captions; 0 without a target or area, 1 without transforms.
    virtual int ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x, const ITransform* y);
    // As the family's wheel zoom, but a range starting exactly at 0 keeps its start.
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    // The owner's movables of the provider, then the cursor in front.
    int GetMovables(std::vector<IMovable*>& movables) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

protected:
    // The line the cursor snaps to and the captions name.
    virtual IProviderLine* GetCursorLine() const = 0;
    // Whether the owner hands this painter any movables.
    virtual bool OwnerHasMovables(IGraphWnd*) const { return true; }
    // Whether a left-button move drags the cursor, with the movable hit (the cursor or none).
    virtual bool IsCursorDragged(IMovable* hit, CCursorDynamic* cursor) const = 0;

    // The left press under the painter's lock: outside the plot the zoom rectangle's start only
    // (0); inside, the cursor's drag (2), the zoom rectangle (1) or the press of the movable hit
    // (1). ctrl keeps the cursor and the movables out.
    int PressAt(POINT point, bool ctrl);
    // A drawing's first steps: 0 without a target or with an empty client, the no-data text (1)
    // without the line, 0 when aborted; else the area laid out on the base image (base is its
    // context, which may be null), 0 when a range has no span, -1 to go on.
    int BeginDraw(Dc* target, const RECT* client, IProviderLine* line, Dc*& base);
    // The base image's client rectangle onto the target, under the lock.
    void CopyBaseImage(Dc* target, const RECT* client);
};

extern template class CMapPainterOps<IGraphOrdA>;
extern template class CMapPainterOps<IGraphDensity>;
