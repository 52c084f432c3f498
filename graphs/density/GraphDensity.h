#pragma once

#include "graphs/painters/MapPainterOps.h"

class CProvideDensityLine;
class GraphView;

// The axis kinds of the density graphs: the view's "SpecAxeTypeX" (1 to 4, else the setting
// "DensityAxeTypeX", else 4) and "SpecAxeTypeY" (1 to 4, else "DensityAxeTypeY", else 2).
int GetDensityXKind(const GraphView* view);
int GetDensityYKind(const GraphView* view);

// One density record as bars over its classes: each class from its lower to its upper edge,
// as high as its percent, outlined in the signal pen and filled with the background. Over
// them the labels, the zoom rectangle, the graph cursor and the captions of the record.
class CGraphDensity : public CMapPainterOps<IGraphDensity> {
public:
    CGraphDensity(IGraphWnd* owner, int painterCode) : CMapPainterOps(owner, painterCode) {}

    CProvideDensityLine* GetDensityProvider() const;

    int Draw(Dc* target, const RECT* client) override;

    int DrawAxesAndGrid(Dc* dc, const RECT* client);
    int DrawCaptions(Dc* dc, const CAreaGraph* area);
    // The x and y kinds of the last drawing.
    int GetXKind() const { return m_XKind; }
    int GetYKind() const { return m_YKind; }

    void OnLButtonDown(uint32_t flags, POINT point) override;

protected:
    IProviderLine* GetCursorLine() const override;
    bool IsCursorDragged(IMovable* hit, CCursorDynamic* cursor) const override;

private:
    int m_XKind = 4;
    int m_YKind = 2;
};

// What the flat and the waterfall density painters share.
namespace density_draw {
// The class table of the line as range bars over the plot: outline in the pen, filled with the
// fill colour (highlight: the alternative colour). 0 when the line has no table.
int DrawClassBars(platform::ui::Dc* dc, const platform::ui::RECT& plot, CProvideDensityLine* line,
                  const ITransform* x, const ITransform* y, const QPen* pen, COLORREF fill,
                  COLORREF highlight, bool useHighlight);
// x notes (logarithmic for kind 4) and y notes (logarithmic for kind 2) over the transforms, the
// y texts in the room left of the area's plot.
void CalculateDensityNotes(platform::ui::Dc* dc, const CScale* xs, const CScale* ys, const ITransform* x,
                           const ITransform* y, int xKind, int yKind, AxisNoteList& xNotes,
                           AxisNoteList& yNotes, const CAreaGraph& area);
} // namespace density_draw
