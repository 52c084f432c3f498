#pragma once

#include "graphs/painters/MapPainterOps.h"

#include <vector>

class AxisNoteList;
class IProviderLine;
class IProviderOrdALine;

// The order-analysis painter: one order line drawn as bars centred on their orders (or
// speeds), a translucent min/max box per bar where the data has one, and the zero line,
// over axes whose x notes are orders. The order window makes it for its single-line and
// one-per-record views, the filtered-orbit window for its order lines; in the latter it has
// no movables, not even the cursor.
class CGraphOrdA : public CMapPainterOps<IGraphOrdA> {
public:
    CGraphOrdA(IGraphWnd* owner, int painterCode) : CMapPainterOps(owner, painterCode) {}

    void SetLine(IProviderOrdALine* line);
    IProviderOrdALine* GetLine() const;

    int Draw(Dc* target, const RECT* client) override;

    // The shared axes and grid with order notes on x (with the half-order note for the
    // line kinds 1 and 3); 0 without a view.
    int DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                 const ITransform* y);
    // The base image, labels, zoom rectangle, cursor, captions and the active-record frame.
    int ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                        const ITransform* y) override;

    void OnLButtonDown(uint32_t flags, POINT point) override;

protected:
    IProviderLine* GetCursorLine() const override;
    bool OwnerHasMovables(IGraphWnd* owner) const override;
    bool IsCursorDragged(IMovable* hit, CCursorDynamic* cursor) const override;
};

// What the order and time-signal painters of one line share.
namespace dyn_line {
using Dc = platform::ui::Dc;
using RECT = platform::ui::RECT;
// The y pixel of a value through a transform, halves away from zero.
int RoundPixel(const ITransform* transform, double value);
// The order notes of the x range (half-order note with the flag).
void CalculateOrderNotes(const CScale* xScale, const ITransform* x, bool halfOrder, AxisNoteList& notes);
// The area laid out on the context in the axis font with the y label template
// "0.0000000000" and the unit text; 0 for an empty rectangle.
int LayoutArea(CAreaGraph& area, Dc* dc, const RECT& client, const QString& unitText);
// x caption, y caption, information, "[" record text "]" and the confirmation text (with
// "DispInDynConfirmTxt") of the line, raised by 8 pixels; 0 without a line.
int DrawLineCaptions(IGraph* painter, Dc* dc, const CAreaGraph* area, IProviderLine* line);
// The labels among the movables, automatic ones laid out first and those reaching below the
// plot's bottom less half a text height left out, the hit label last.
int DrawLineLabels(Dc* dc, const ITransform* x, const ITransform* y, const RECT& plot, const CScale* xScale,
                   const std::vector<IMovable*>& movables);
} // namespace dyn_line
