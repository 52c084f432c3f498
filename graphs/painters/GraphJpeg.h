#pragma once

#include "graphs/base/Graph.h"

class IThermoImageSource;

// The photo painter of the thermo window: the visible part of the current image's photo, as
// large as the painter allows with its aspect kept, centred. What it shares with the other
// picture painters is the overlay pass: the base image shown as it is.
class CGraphJpeg : public IGraph {
public:
    CGraphJpeg(IGraphWnd* owner, int painterCode, IThermoImageSource* source = nullptr)
        : IGraph(owner, painterCode), m_pSource(source) {}

    // The area rectangle of the base image onto the same place of the target, under the
    // painter's lock; 0 for a null target or area.
    virtual int CopyBaseImage(Dc* target, CAreaGraph* area) { return CopyBaseImageOf(*this, target, area); }
    // The same for any painter: the image painter calls it directly.
    static int CopyBaseImageOf(IGraph& painter, Dc* target, CAreaGraph* area);

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override { return CopyBaseImage(target, &GetArea()); }
    int RedrawOverlays() override { return CopyBaseImage(GetDisplayImage().GetDC(), &GetArea()); }
    void OnSize(uint32_t type, int cx, int cy) override;

    // The largest rectangle of the source's aspect inside the target, centred.
    static RECT FitSource(const RECT& target, int sourceWidth, int sourceHeight);

    // The frame the thermo window's painters share, under the painter's lock: the area laid
    // out over the client rectangle and the base image filled with the background (null when
    // the painter has no base image); the dash of a painter with nothing to show; the whole
    // base image into the target.
    static Dc* BeginBaseImage(IGraph& painter, const RECT& client);
    static void DrawDash(Dc* dc, const RECT& client);
    static void CopyWholeBaseImage(IGraph& painter, Dc* target);

protected:
    int OnCreate() override;

private:
    IThermoImageSource* m_pSource;
};
