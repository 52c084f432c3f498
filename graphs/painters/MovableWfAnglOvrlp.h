#pragma once

#include "graphs/base/Movable.h"

class CAreaGraph;
class GraphView;
class IGraphWaterfall;

namespace platform::ui {
class Dc;
}

// The handle at a waterfall's depth corner: dragging it sets the view's waterfall angle and
// overlap, which the painter then draws from. Neither the view nor the painter is owned.
class CMovableWfAnglOvrlp : public IMovable {
public:
    // The handle is hit within this many pixels of the corner.
    static constexpr double kHitRadius = 20.0;

    CMovableWfAnglOvrlp(GraphView* view, IGraphWaterfall* painter) : m_pView(view), m_pPainter(painter) {}

    // The marker and its "[angle; overlap]" text at the corner; while pressed also the corner
    // lines and the angle arc. Nothing without a context or an area.
    void Draw(platform::ui::Dc* dc, const CAreaGraph* area, int highlighted);

    int GetType() const override { return kMovableWfAngleOverlap; }
    int HitTest(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;
    int DragTo(const ITransform* x, const ITransform* y, const RECT* plot, POINT point) override;

    GraphView* m_pView = nullptr;
    IGraphWaterfall* m_pPainter = nullptr;
};
