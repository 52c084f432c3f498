/*
 * Trend points become pixels here in one pass over the range. DrawTrendCurve folds points that
 * share a pixel column into one vertical stroke, breaks the line at missing values and hands pairs
 * to DrawAggregateBar. The two share a TrendColumnState and the context's current position, so the
 * curve's own PolylineRun must be flushed before a bar is drawn. Markers follow in a second pass
 * and so lie over the line. DrawTrendLineWithMarkers and DrawTrendPointsLine skip the folding and
 * join the first components of the points as they come. DrawAggregateBar relies on the pen its
 * caller selected; the other drawing functions select their own under a DcStateGuard.
 */
#include "controls/DrawPrimitivesTrends.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/GraphStyleSet.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>

using drawprimitives::ClampPaint;
using drawprimitives::MapPixel;
using drawprimitives::PolylineRun;
using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr int kFirst = NTrendPoint::kFirstPart;
constexpr int kMean = NTrendPoint::kMeanPart;

// All four edges count as inside: with right at 200, x 200 passes and 201 does not.
bool Inside(const RECT& rect, int x, int y) {
    return x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;
}

// The circle of the radius about the point with the selected pen and the brush.
void Circle(Dc& dc, int x, int y, int r, const QBrush& brush) {
    // The brush is put back at once, so a circle drawn in the middle of a curve changes nothing
    // for the lines after it. A centre of 100 and a radius of 4 give the box 96 to 104.
    const QBrush before = dc.SelectBrush(brush);
    dc.Ellipse({ClampPaint(x - r), ClampPaint(y - r), ClampPaint(x + r), ClampPaint(y + r)});
    dc.SelectBrush(before);
}

QBrush BackgroundBrush() {
    return QBrush(ColorFromRef(g_GraphStyleSet.clrBackground));
}

// A point with a negative severity has no colour of its own and gets the background fill, as does
// every point when the default flag is set.
QBrush MarkerBrush(const NTrendPoint& p, bool defaultMarkerColour) {
    return HasMarkerColour(p) && !defaultMarkerColour ? QBrush(ColorFromRef(p.colour)) : BackgroundBrush();
}

// The circles of the markers at the points' first components inside the rectangle.
template <class Wanted>
void DrawMarkerCircles(Dc& dc, const ITransform& tx, const ITransform& ty, const NTrendPoint* points,
                       int first, int last, int radius, bool defaultMarkerColour, const RECT& clip,
                       Wanted wanted) {
    for (int i = first; i <= last; ++i) {
        const NTrendPoint& p = points[i];
        // The test comes before the mapping, so a point the caller does not want costs no
        // transform. Position is taken from z and y even for a pair, whose second components play
        // no part here.
        if (!wanted(p))
            continue;
        const int x = MapPixel(tx, p.z);
        const int y = MapPixel(ty, p.y);
        if (Inside(clip, x, y))
            Circle(dc, x, y, radius, MarkerBrush(p, defaultMarkerColour));
    }
}

} // namespace

bool CreatePenFromTemplate(const QPen* templatePen, QPen* pen, COLORREF color, int width) {
    if (!templatePen || !pen)
        return false;
    // Only the line style comes from the template. Widths below 1 are raised to 1, and those up to
    // 1 are made cosmetic, so that a thin line stays one pixel wide under a scaled painter; a
    // width of 2 or more scales with it.
    QPen made(ColorFromRef(color), std::max(1, width), templatePen->style());
    made.setCosmetic(width <= 1);
    *pen = made;
    return true;
}

void DrawAggregateBar(Dc* dc, const NTrendPoint& point, const ITransform* tx, const ITransform* ty,
                      TrendColumnState& state, int index, int first, int last) {
    (void)last;
    if (!dc || !tx || !ty)
        return;
    const int xa = MapPixel(*tx, point.z);
    const int xb = MapPixel(*tx, point.zSecond);
    const int ytop = MapPixel(*ty, point.ySecond);
    const int ybottom = MapPixel(*ty, point.y);
    const int ym = MapPixel(*ty, point.GetYPart(kMean));
    const int xm = MapPixel(*tx, point.GetZPart(kMean));
    // A pair without width in the current column is only noted, not drawn. With a column at 40
    // reaching from 100 to 100, a pair from 90 to 120 with its mean at 105 leaves 90, 120 and 105
    // in the state, and the next point that leaves the column draws the stroke.
    if (xa == xb && xb == state.currentX) {
        state.leastY = std::min({state.leastY, ybottom, ytop});
        state.greatestY = std::max({state.greatestY, ybottom, ytop});
        state.lastY = ym;
        state.pending = true;
        return;
    }
    PolylineRun run(*dc);
    // The strokes put off above are drawn before anything else. The move back to the last mean
    // makes the joining line start there and not at the lower end of the stroke: at (40, 105) in
    // the example above.
    if (state.pending) {
        run.MoveTo(state.currentX, state.leastY);
        run.LineTo(state.currentX, state.greatestY);
        run.MoveTo(state.currentX, state.lastY);
        state.pending = false;
    }
    const int d = xb - xa;
    int continueX = xm;
    if (d > 19) {
        if (index != first)
            run.LineTo(xa, ym);
        // The fill goes straight to the context while the run may still hold lines, so they are
        // sent out first and the box comes to lie over them.
        run.Flush();
        const RECT box{ClampPaint(xa), ClampPaint(ytop), ClampPaint(xb), ClampPaint(ybottom)};
        FillRectAlpha(dc, box, HasMarkerColour(point) ? point.colour : g_GraphStyleSet.clrBackground, 255);
        const QPen pen = dc->Painter().pen();
        DrawRectOutline(dc, box, &pen);
        continueX = xb;
    } else {
        if (index != first)
            run.LineTo(xm, ym);
        run.MoveTo(xm, ytop);
        run.LineTo(xm, ybottom);
        if (d > 3) {
            run.MoveTo(xb, ytop);
            run.LineTo(xa, ytop);
            run.MoveTo(xb, ybottom);
            run.LineTo(xa, ybottom);
            // The ticks are two pixels long and point inward from the four corners. The height
            // must be over 4 to keep them apart: at 5 the upper one ends at ytop + 2 and the lower
            // one begins at ytop + 3, while at 4 they would meet.
            if (d > 10 && ybottom - ytop > 4) {
                for (const auto& [x, from, to] :
                     {std::tuple{xa, ytop + 2, ytop}, std::tuple{xb, ytop + 2, ytop},
                      std::tuple{xa, ybottom - 2, ybottom}, std::tuple{xb, ybottom - 2, ybottom}}) {
                    run.MoveTo(x, from);
                    run.LineTo(x, to);
                }
            }
        }
    }
    // The next line starts at the right edge of a box, but at the mean x of a bar. The flush has
    // to come before the return, as the caller reads the context's current position right
    // afterwards.
    run.MoveTo(continueX, ym);
    run.Flush();
    // The right edge becomes the current column, so a following pair that falls wholly on that
    // pixel is folded into it.
    state.currentX = xb;
    state.lastY = ym;
    state.leastY = ybottom;
    state.greatestY = ytop;
}

void DrawTrendCurve(Dc* dc, const ITransform* tx, const ITransform* ty, const RECT* clip,
                    const NTrendPoint* points, int count, const QPen* templatePen, int first, int last,
                    int markerRadius, bool drawMarkers, COLORREF color, bool bold, bool defaultMarkerColour) {
    if (!dc || !tx || !ty || !points || count == 0 || !templatePen || !clip)
        return;
    // The range is cut to the array: -3 to 50 with 10 points becomes 0 to 9. A negative count gets
    // past the test above but makes last negative, and the range is then empty.
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (first > last)
        return;
    DcStateGuard guard(*dc);
    QPen pen;
    CreatePenFromTemplate(templatePen, &pen, color,
                          bold ? g_GraphStyleSet.selSignalWidth : g_GraphStyleSet.signalWidth);
    dc->SelectPen(pen);
    {
        // The run below is declared after the clip guard and is therefore destroyed before it,
        // while the clip is still set.
        platform::ui::ClipRegionGuard clipGuard(*dc, *clip);
        const NTrendPoint& start = points[first];
        int x = MapPixel(*tx, start.GetZPart(kFirst));
        int y = MapPixel(*ty, start.GetYPart(kMean));
        TrendColumnState state{x, y, y, y, false};
        // A missing first point is a gap, not a lone point at the value 0.
        bool gap = start.yMissing != 0 && !start.IsPair();
        // Tells a lone point from one that a line has reached: cleared by a move or a bar, set by
        // a drawn line.
        bool lineSinceMove = false;
        bool aggregateBefore = false;
        POINT position{x, y};
        PolylineRun run(*dc);
        run.MoveTo(x, y);
        for (int i = first; i <= last; ++i) {
            const NTrendPoint& p = points[i];
            // Pairs are tested before the missing flag, so a pair is drawn whatever that flag
            // says.
            if (p.IsPair()) {
                run.Flush();
                DrawAggregateBar(dc, p, tx, ty, state, i, first, last);
                // The bar moved the context's position through a run of its own, so it is read
                // back here.
                position = dc->GetCurrentPosition();
                aggregateBefore = true;
                lineSinceMove = false;
                gap = false;
                continue;
            }
            if (p.yMissing) {
                // With missing, value, missing, the value was only moved to and no line shows it,
                // so it gets a circle when the second gap comes. The marker radius is used for it
                // even when markers are off.
                if (!gap && !lineSinceMove && !aggregateBefore && i > first) {
                    if (Inside(*clip, position.x, position.y)) {
                        run.Flush();
                        Circle(*dc, position.x, position.y, markerRadius, BackgroundBrush());
                    }
                }
                gap = true;
                aggregateBefore = false;
                continue;
            }
            x = MapPixel(*tx, p.GetZPart(kMean));
            y = MapPixel(*ty, p.GetYPart(kMean));
            // The first value after a gap starts a new piece: a move instead of a line, and a
            // fresh column.
            if (gap) {
                run.MoveTo(x, y);
                position = {x, y};
                state = {x, y, y, y, false};
                lineSinceMove = false;
            } else if (x == state.currentX && i < last && !aggregateBefore) {
                // A point in the same column only widens the stroke. The last point never comes
                // here, since no later point would draw the column; nor does one after a pair,
                // which is joined by a line.
                state.leastY = std::min(state.leastY, y);
                state.greatestY = std::max(state.greatestY, y);
                state.lastY = y;
            } else {
                // With y values 100, 80, 130 and 110 in column 40, the stroke runs from 80 to 130,
                // goes back to 110, and the line to the next column leaves from there. A column
                // with a single y needs no stroke.
                if (state.leastY != state.greatestY) {
                    // The stroke, its end pixel and the move back to the last y, as one chain:
                    // the way back (or the next line) starts on the end pixel.
                    run.MoveTo(state.currentX, state.leastY);
                    run.LineTo(state.currentX, state.greatestY);
                    if (state.lastY != state.greatestY)
                        run.LineTo(state.currentX, state.lastY);
                }
                run.LineTo(x, y);
                position = {x, y};
                state = {x, y, y, y, false};
                lineSinceMove = true;
            }
            gap = false;
            aggregateBefore = false;
        }
    }
    // The clip has ended by now: a marker whose centre lies inside the rectangle is drawn whole,
    // even where it reaches over the edge.
    if (drawMarkers)
        DrawTrendMarkers(dc, &pen, color, first, last, tx, ty, points, markerRadius, defaultMarkerColour,
                         clip);
}

void DrawTrendMarkers(Dc* dc, const QPen* pen, COLORREF color, int first, int last, const ITransform* tx,
                      const ITransform* ty, const NTrendPoint* points, int radius, bool defaultMarkerColour,
                      const RECT* clip) {
    if (!dc || !pen || !tx || !ty || !points || !clip)
        return;
    DcStateGuard guard(*dc);
    QPen markerPen;
    CreatePenFromTemplate(pen, &markerPen, color, 1);
    dc->SelectPen(markerPen);
    // No count is passed, so last must already lie within the points; only first is limited, to 0.
    // Pairs and missing values get no circle.
    DrawMarkerCircles(*dc, *tx, *ty, points, std::max(first, 0), last, radius, defaultMarkerColour, *clip,
                      [](const NTrendPoint& p) { return !p.IsPair() && !p.yMissing; });
}

void DrawTrendLineWithMarkers(Dc* dc, const ITransform* tx, const ITransform* ty, const RECT* clip,
                              const NTrendPoint* points, int count, const QPen* templatePen, int first,
                              int last, int markerRadius, bool drawMarkers, COLORREF color, bool bold,
                              bool defaultMarkerColour) {
    if (!dc || !tx || !ty || !points || count <= 0 || !templatePen || !clip)
        return;
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (first > last)
        return;
    DcStateGuard guard(*dc);
    // The width comes from the template here and not from the graph style, and bold adds one pixel
    // to the line but not to the marker outlines.
    const int width = std::max(1, templatePen->width());
    QPen pen;
    CreatePenFromTemplate(templatePen, &pen, color, bold ? width + 1 : width);
    dc->SelectPen(pen);
    {
        platform::ui::ClipRegionGuard clipGuard(*dc, *clip);
        PolylineRun run(*dc);
        run.MoveTo(MapPixel(*tx, points[first].z), MapPixel(*ty, points[first].y));
        for (int i = first; i <= last; ++i)
            run.LineTo(MapPixel(*tx, points[i].z), MapPixel(*ty, points[i].y));
    }
    if (drawMarkers) {
        QPen markerPen;
        CreatePenFromTemplate(templatePen, &markerPen, color, width);
        dc->SelectPen(markerPen);
        // Every point of the range is accepted, pairs and missing values included, just as the
        // line above runs through all of them.
        DrawMarkerCircles(*dc, *tx, *ty, points, first, last, markerRadius, defaultMarkerColour, *clip,
                          [](const NTrendPoint&) { return true; });
    }
}

void DrawTrendPointsLine(Dc* dc, const void* reference, const ITransform* tx, const ITransform* ty,
                         const NTrendPoint* points, int count, const QPen* pen, int first, int last) {
    if (!dc || !reference || !tx || !ty || !points || !pen || count == 0)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    // This must come before the range test, which would turn away the range 0 to 0 of a single
    // point.
    if (count == 1) {
        Circle(*dc, MapPixel(*tx, points[0].z), MapPixel(*ty, points[0].y), 5, BackgroundBrush());
        return;
    }
    if (first >= last)
        return;
    // Limiting can leave one point or none: with 3 points, 2 to 9 becomes 2 to 2 and goes on,
    // while 4 to 9 becomes 4 to 2 and draws nothing.
    last = std::min(last, count - 1);
    first = std::max(first, 0);
    if (first > last)
        return;
    PolylineRun run(*dc);
    run.MoveTo(MapPixel(*tx, points[first].z), MapPixel(*ty, points[first].y));
    for (int i = first; i <= last; ++i)
        run.LineTo(MapPixel(*tx, points[i].z), MapPixel(*ty, points[i].y));
}
