#pragma once

#include "graphs/painters/GraphDynamic.h"

class IProviderOctSpec;

// One octave (or fractional-octave) spectrum as bars, one per band, at band numbers 1 .. n
// with the band frequencies as the x texts; over them the buffer's level lines, the graph
// cursor, the zoom rectangle and the captions. No movables.
class CGraphOctSpec : public IGraphOctSpec {
public:
    CGraphOctSpec(IGraphWnd* owner, int painterCode) : IGraphOctSpec(owner, painterCode) {}

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;

    int DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                 const ITransform* y);
    int DrawBands(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                  const ITransform* y);
    int DrawCaptions(Dc* dc, const CAreaGraph* area);

    IProviderOctSpec* GetOctProvider() const;
    // The y-axis type of the last drawing (2 logarithmic).
    int GetYAxisType() const { return m_YAxisType; }

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

private:
    int32_t m_YAxisType = 1;
};
