#pragma once

#include "graphs/painters/Graph.h"

// The picture painter of the thermo window. What it shares with the other picture painters is
// the overlay pass: the base image shown as it is, without overlays of its own.
class CGraphJpeg : public IGraph {
public:
    CGraphJpeg(IGraphWnd* owner, int painterCode) : IGraph(owner, painterCode) {}

    // The area rectangle of the base image onto the same place of the target, under the
    // painter's lock; 0 for a null target or area.
    virtual int CopyBaseImage(Dc* target, CAreaGraph* area) { return CopyBaseImageOf(*this, target, area); }
    // The same for any painter: the image painter calls it directly.
    static int CopyBaseImageOf(IGraph& painter, Dc* target, CAreaGraph* area);

    int DrawOverlays(Dc* target) override { return CopyBaseImage(target, &GetArea()); }
    int RedrawOverlays() override { return CopyBaseImage(GetDisplayImage().GetDC(), &GetArea()); }
};
