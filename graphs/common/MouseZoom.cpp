/*
 * Turns mouse drags over a graph into new axis ranges. A zoom drag is two points in ZoomDragState:
 * ConstrainDragEnd keeps the moving end inside the area where the drag began, DrawZoomBand shows
 * it, and the shared ZoomByDrag turns its pixels into values through the inverse axis transforms.
 * A pan needs BeginPanDrag first, since PanScalesByDrag works from the ranges stored there, and
 * EndPanDrag leaves a state that it refuses. Which axis reacts depends on the area under the start
 * point, not on where the drag ends, except for a start in the corner.
 */
#include "graphs/common/MouseZoom.h"

#include "controls/DrawPrimitives.h"
#include "controls/GraphStyleSet.h"
#include "core/NiceNumbers.h"
#include "graphs/common/LogarithmTransform.h"
#include "model/gui/AreaGraph.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

// Right and bottom exclusive, as the layout's rectangles are.
bool In(const RECT& r, POINT p) {
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Into the rectangle with its edge values included.
POINT ClampInto(POINT p, const RECT& r) {
    // std::clamp is undefined when its upper bound is below its lower one, so the max turns an
    // inverted rectangle into a single edge. The result may equal right or bottom, which In does
    // not count as inside.
    return {std::clamp(p.x, r.left, std::max(r.left, r.right)),
            std::clamp(p.y, r.top, std::max(r.top, r.bottom))};
}

// The range shifted by the pixels through the transform, the pixels rounded half away from
// zero (std::round).
void ShiftedRange(const ITransform& t, const CScale& start, int shift, double& from, double& to) {
    // With a linear transform of 0..100 onto pixels 0..500, a shift of -50 gives pixels -50 and
    // 450, so the range becomes -10..90. On a logarithmic axis the same steps move both bounds by
    // an equal pixel distance, not by an equal value.
    from = t.InverseTransform(std::round(t.Transform(start.from) + shift));
    to = t.InverseTransform(std::round(t.Transform(start.to) + shift));
}

// The X range is taken only from a transform that is what its type code says.
bool IsTrueToType(const ITransform& t) {
    switch (t.GetType()) {
    case kTransformLogarithmic:
        return dynamic_cast<const CLogarithmTransform*>(&t) != nullptr;
    case kTransformBiLogarithmic:
        return dynamic_cast<const CBiLogarithmTransform*>(&t) != nullptr;
    default:
        return true;
    }
}

// The new range from two pixels in the scale's own orientation.
void ZoomScaleToPixels(CScale& scale, const ITransform& t, int p1, int p2) {
    // The orientation is read before the scale is written. Equal bounds count as descending.
    const bool ascending = scale.to > scale.from;
    const double a = t.InverseTransform(p1);
    const double b = t.InverseTransform(p2);
    if (ascending)
        scale.SetAscending(a, b);
    else
        scale.SetDescending(a, b);
}

enum class ZoomKind { none, plot, axisX, axisY };

// Steps shared by both zooms; `zoomed` tells which scales changed.
int ZoomByDrag(ZoomDragState* state, const ITransform* tx, const ITransform* ty, const CAreaGraph* layout,
               CScale* x, CScale* y, int* autoFit, bool adjusted, bool keepDrag, ZoomKind& zoomed) {
    // Set before the first return, so a caller can read it even when an argument was null.
    zoomed = ZoomKind::none;
    if (!state || !tx || !ty || !layout || !x || !y || !autoFit)
        return 0;
    // Every exit after the argument check goes through here, so a refused drag is cleared too
    // unless keepDrag is set. A null argument returns earlier and leaves the drag as it is.
    const auto finish = [&](int result) {
        if (!keepDrag)
            SetRectUnset(state);
        return result;
    };
    const POINT s = state->start;
    const POINT e = state->end;
    if (!IsPointSet(s) || !IsPointSet(e))
        return finish(0);
    const PainterAreas areas = GetPainterAreas(*layout, adjusted);
    // Widened before subtracting, because the difference of two int coordinates may not fit an
    // int.
    const int64_t dx = int64_t(e.x) - s.x;
    const int64_t dy = int64_t(e.y) - s.y;
    const bool inPlot = In(areas.plot, s);
    // The length is cut to whole pixels before the test: 10 across and 11 down is 14.87, counts as
    // 14 and is refused, while 9 and 12 give exactly 15 and pass.
    if (int64_t(std::sqrt(double(dx * dx + dy * dy))) < kMinZoomDragPixels)
        return finish(0);
    // A plot drag sets both ranges, so each direction needs the minimum by itself. The 9 by 12
    // drag is long enough on an axis strip but is refused here.
    if (inPlot && (std::llabs(dx) < kMinZoomDragPixels || std::llabs(dy) < kMinZoomDragPixels))
        return finish(0);
    *autoFit = 0;
    if (inPlot) {
        // Towards the upper left no range is computed: both scales are only flagged for fitting,
        // and zoomed stays none.
        if (e.x < s.x && e.y < s.y) {
            x->SetAutoFit(1);
            y->SetAutoFit(1);
            *autoFit = 1;
        } else {
            // The end may lie outside the plot when the mouse was released there; clamping keeps
            // the new ranges within what the plot showed.
            const POINT a = ClampInto(s, areas.plot);
            const POINT b = ClampInto(e, areas.plot);
            ZoomScaleToPixels(*y, *ty, a.y, b.y);
            ZoomScaleToPixels(*x, *tx, a.x, b.x);
            zoomed = ZoomKind::plot;
        }
    } else if (In(areas.axisX, s) || (In(areas.corner, s) && e.x >= areas.corner.right)) {
        // A drag that starts in the corner begins left of the plot, so its start is moved to the
        // plot's left edge and the range begins at the value shown there.
        ZoomScaleToPixels(*x, *tx, std::clamp(s.x, areas.plot.left, areas.plot.right),
                          std::clamp(e.x, areas.plot.left, areas.plot.right));
        zoomed = ZoomKind::axisX;
    } else if (In(areas.axisY, s) || (In(areas.corner, s) && In(areas.axisY, e))) {
        ZoomScaleToPixels(*y, *ty, std::clamp(s.y, areas.plot.top, areas.plot.bottom),
                          std::clamp(e.y, areas.plot.top, areas.plot.bottom));
        zoomed = ZoomKind::axisY;
    }
    return finish(1);
}

} // namespace

PainterAreas GetPainterAreas(const CAreaGraph& layout, bool adjusted) {
    PainterAreas areas;
    areas.all = RECT::FromQRect(layout.GetRect());
    areas.axisX = RECT::FromQRect(layout.GetAxisXRect());
    areas.axisY = RECT::FromQRect(layout.GetAxisYRect());
    areas.plot = RECT::FromQRect(layout.GetGraphRect());
    areas.corner = RECT::FromQRect(layout.GetCornerRect());
    // Only the two strips change; the plot, corner and whole-graph rectangles are the same in both
    // variants.
    if (adjusted) {
        areas.axisX.right = areas.plot.right;
        areas.axisY.top = areas.plot.top;
    }
    return areas;
}

// Each call starts again from the ranges stored by BeginPanDrag, so repeated calls during one drag
// do not add up their shifts.
bool PanScalesByDrag(const PanDragState* state, POINT current, const ITransform* transformX,
                     const ITransform* transformY, CScale* x, CScale* y) {
    if (!state || !transformX || !transformY || !x || !y)
        return false;
    // Written as a negated comparison so that a NaN span is refused as well.
    if (!(state->xStart.GetSpan() > 0) || !(state->yStart.GetSpan() > 0))
        return false;
    const POINT s = state->start;
    if (s.x < 0 || s.y < 0)
        return false;
    const int mode = state->panMode;
    if (current.x != s.x && (mode == 1 || mode == 3)) {
        double from = 0, to = 0;
        // Start minus current makes the content follow the mouse: dragging from 200 to 250 gives
        // -50, which lowers both bounds of an ascending axis that runs left to right.
        ShiftedRange(*transformX, state->xStart, s.x - current.x, from, to);
        // On a mismatch X keeps its range, while Y is still panned and the result is still true.
        if (IsTrueToType(*transformX))
            x->SetRange(from, to);
    }
    if (current.y != s.y && (mode == 2 || mode == 3)) {
        double from = 0, to = 0;
        ShiftedRange(*transformY, state->yStart, s.y - current.y, from, to);
        y->SetRange(from, to);
    }
    return true;
}

int DrawZoomBand(const ZoomDragState* state, Dc* dc, const QBrush* brush, const QPen* pen,
                 const CAreaGraph* layout, const RECT* trim) {
    if (!state || !dc || !layout || !IsPointSet(state->end) || !IsPointSet(state->start))
        return 0;
    PainterAreas areas = GetPainterAreas(*layout, false);
    // The trim only changes the plot rectangle, and with it which start points count as inside the
    // plot; the strips across the graph keep their full extent.
    if (trim) {
        areas.plot.top = trim->top;
        areas.plot.right = trim->right;
    }
    const POINT s = state->start;
    const POINT c = state->end;
    const int dx = std::abs(c.x - s.x);
    const int dy = std::abs(c.y - s.y);
    RECT band{};
    bool outline = false;
    if (!In(areas.plot, s)) {
        if (In(areas.axisX, s) || (In(areas.corner, s) && c.x >= areas.corner.right)) {
            if (dx < kMinZoomDragPixels)
                return 0;
            const int left = std::min(s.x, c.x);
            // The strip crosses the whole graph, not just the axis area. A drag from 100 back to
            // 70 has left 70 and dx 30, so it covers 70 to 100.
            band = {left, areas.all.top, left + dx, areas.all.bottom};
        } else if (In(areas.axisY, s) || (In(areas.corner, s) && c.y < areas.corner.top)) {
            if (dy < kMinZoomDragPixels)
                return 0;
            const int top = std::min(s.y, c.y);
            band = {areas.all.left, top, areas.all.right, top + dy};
        } else {
            return 0;
        }
    } else {
        if (dx < kMinZoomDragPixels || dy < kMinZoomDragPixels || s.x < 0 || s.y < 0 || c.x < 0 || c.y < 0)
            return 0;
        if (c.x < s.x && c.y < s.y) {
            // Both coordinates are smaller at the current point, so it is the upper left corner
            // here and needs no min or max; the top is held at the plot's top.
            band = {c.x, std::max(c.y, areas.plot.top), s.x, s.y};
            outline = true;
        } else {
            band = {std::min(s.x, c.x), std::min(s.y, c.y), std::max(s.x, c.x), std::max(s.y, c.y)};
        }
    }
    // Taken before the first SelectPen so that it restores the caller's pen and brush. The returns
    // above have not touched the context.
    platform::ui::DcStateGuard guard(*dc);
    if (outline) {
        // The second zoom pen: the zoom colour dotted, over what is drawn.
        dc->SelectPen(MakeGdiPen(PS_DOT, 1, g_GraphStyleSet.clrZoomAxe));
        dc->SelectBrush(Qt::NoBrush);
    } else {
        dc->SelectPen(pen ? *pen : g_GraphStyleSet.penZoomAxe.Get());
        dc->SelectBrush(brush ? *brush : QBrush(QColorFromColorRef(g_GraphStyleSet.clrZoomAxe)));
    }
    dc->Rectangle(band);
    return 1;
}

// Writes the clamped point both to the caller's variable and to the state. A drag that began
// outside all the areas, or one still within the corner, is stored unclamped.
void ConstrainDragEnd(ZoomDragState* state, POINT* end, const CAreaGraph* layout) {
    if (!state || !end || !layout)
        return;
    const PainterAreas areas = GetPainterAreas(*layout, false);
    const POINT s = state->start;
    if (In(areas.plot, s))
        *end = ClampInto(*end, areas.plot);
    else if (In(areas.axisX, s))
        *end = ClampInto(*end, areas.axisX);
    else if (In(areas.axisY, s))
        *end = ClampInto(*end, areas.axisY);
    else if (In(areas.corner, s) && !In(areas.corner, *end))
        *end = ClampInto(*end, end->x < areas.plot.left ? areas.axisY : areas.axisX);
    state->end = *end;
}

int ZoomByDragRect(ZoomDragState* state, const ITransform* transformX, const ITransform* transformY,
                   const CAreaGraph* layout, CScale* x, CScale* y, int* autoFit, int adjustedAreas,
                   int keepDrag) {
    ZoomKind zoomed;
    return ZoomByDrag(state, transformX, transformY, layout, x, y, autoFit, adjustedAreas != 0, keepDrag != 0,
                      zoomed);
}

// Zoomed is none when an argument was null, so the scales are dereferenced below only after
// ZoomByDrag has checked them. An X zoom to a span of 100 gives Y a span of 10; a plot zoom or a
// switch to fitting adjusts neither scale further.
int ZoomPolarByDragRect(ZoomDragState* state, const ITransform* transformX, const ITransform* transformY,
                        const CAreaGraph* layout, CScale* x, CScale* y, int* autoFit) {
    ZoomKind zoomed;
    const int result = ZoomByDrag(state, transformX, transformY, layout, x, y, autoFit, false, false, zoomed);
    if (zoomed == ZoomKind::axisX)
        y->SetSpanKeepCenter(x->GetSpan() / 10);
    else if (zoomed == ZoomKind::axisY)
        x->SetSpanKeepCenter(y->GetSpan() / 10);
    return result;
}

int BeginPanDrag(PanDragState* state, const CScale* x, const CScale* y, const POINT* start,
                 const CAreaGraph* layout) {
    if (!state || !x || !y || !start || !layout)
        return 0;
    state->panMode = 0;
    state->active = 1;
    state->xStart = *x;
    state->yStart = *y;
    state->start = *start;
    // The strips are tested before the whole graph, which would otherwise claim points on them for
    // mode 3. A start outside the graph still gives an active pan and 1, but with mode 0, which
    // moves no scale.
    const PainterAreas areas = GetPainterAreas(*layout, false);
    if (In(areas.axisX, *start))
        state->panMode = 1;
    else if (In(areas.axisY, *start))
        state->panMode = 2;
    else if (In(areas.all, *start))
        state->panMode = 3;
    return 1;
}

void EndPanDrag(PanDragState* state) {
    if (!state)
        return;
    // The negative start point alone makes PanScalesByDrag return false until the next
    // BeginPanDrag.
    state->xStart.SetRange(0, 0);
    state->yStart.SetRange(0, 0);
    state->start = {-1, -1};
    state->active = 0;
}

void WidenScaleToNiceSpan(CScale* scale) {
    if (!scale)
        return;
    // A span of 100 becomes 110, then 121, and the nice value is looked up from there.
    double widened = scale->GetSpan() * 1.1;
    widened *= 1.1;
    double nice = 0;
    NiceValueAbove(widened, nice);
    scale->SetSpanKeepCenter(nice);
}
