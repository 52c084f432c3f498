/*
 * Maps series values to pixels through the two transforms and paints them on a Dc as curves,
 * filled areas or bars. The curve and area functions first thin the series to a few points per
 * pixel column; curves then go through a PolylineRun, and areas become a closed polygon that is
 * filled and outlined. The point buffers belong to the thread and are reused by slot number, so
 * two users of one slot must not overlap in time. The public functions check their pointers and
 * range before they touch the Dc, and declare a DcStateGuard before they select pens or brushes.
 */
#include "controls/DrawPrimitivesCurves.h"

#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesGradients.h"
#include "controls/DrawPrimitivesRun.h"
#include "controls/GraphStyleSet.h"
#include "platform/ui/DcGuards.h"

#include <algorithm>
#include <cmath>

using drawprimitives::ClampPaint;
using drawprimitives::MapPixel;
using drawprimitives::PaintPoint;
using drawprimitives::PolylineRun;
using drawprimitives::ScratchPoints;
using platform::ui::ColorFromRef;
using platform::ui::Dc;
using platform::ui::DcStateGuard;
using platform::ui::GdiPlusScope;
using platform::ui::MakeArgb;
using platform::ui::POINT;
using platform::ui::RECT;

namespace drawprimitives {

// Hands out one of four buffers per thread; slot must be 0 to 3. Clearing keeps the capacity, so
// repeated drawing seldom allocates. A second call for a slot empties what an earlier caller still
// refers to. Slot 0 belongs to PolylineRun, 1 and 2 hold the upper and lower envelope, and 3 holds
// the envelope band or an area polygon.
std::vector<POINT>& ScratchPoints(int slot, size_t n) {
    thread_local std::vector<POINT> buffers[4];
    std::vector<POINT>& buffer = buffers[slot];
    buffer.clear();
    buffer.reserve(n);
    return buffer;
}

// Each run on a thread collects its points in slot 0, so only one run may be alive at a time; a
// second one would clear the points of the first.
PolylineRun::PolylineRun(Dc& dc) : m_dc(dc), m_points(ScratchPoints(0, 0)) {}

// Points still waiting are drawn here, so the run must end while its pen is selected and before
// anything that has to lie on top of it.
PolylineRun::~PolylineRun() {
    Flush();
}

// Sends the collected points as one polyline and leaves the Dc's current position at the last of
// them. A single point draws nothing and only moves the position; an empty run leaves the Dc
// untouched.
void PolylineRun::Flush() {
    if (m_points.empty())
        return;
    if (m_points.size() > 1)
        m_dc.Polyline(m_points.data(), int(m_points.size()));
    const POINT last = m_points.back();
    m_dc.MoveTo(last.x, last.y);
    m_points.clear();
}

} // namespace drawprimitives

namespace {

// The spans of FillAreaColumns, kept for the next call on the thread.
std::vector<QLine>& AreaSpans() {
    thread_local std::vector<QLine> spans;
    return spans;
}

// The column reduction over n points: points of one pixel column widen the column, and a
// column with an extent is drawn as a vertical stroke before the line to the next column.
// The last column's own extent is left out; the last point's pixel is set in the pen's colour.
template <class PointAt> void DrawColumnReduced(Dc& dc, int n, PointAt pointAt) {
    // The first point is fetched without a test, so n must be at least 1; both callers return
    // early on an empty series.
    POINT p = pointAt(0);
    {
        // The inner block ends the run, and so flushes it, before the last pixel is set below.
        PolylineRun run(dc);
        run.MoveTo(p.x, p.y);
        int columnX = p.x;
        int least = p.y;
        int greatest = p.y;
        int lastY = p.y;
        for (int i = 1; i < n; ++i) {
            p = pointAt(i);
            if (p.x == columnX) {
                least = std::min(least, p.y);
                greatest = std::max(greatest, p.y);
            } else {
                // The stroke ends at the column's last y so that the next line starts where the
                // series left the column. With y values 5, 9, 2, 6 in column 10 and then 7 in
                // column 11, the run goes from (10, 2) to (10, 9), back to (10, 6) and on to (11,
                // 7).
                if (least != greatest) {
                    run.MoveTo(columnX, least);
                    run.LineTo(columnX, greatest);
                    run.LineTo(columnX, lastY);
                }
                run.LineTo(p.x, p.y);
                columnX = p.x;
                least = greatest = p.y;
            }
            lastY = p.y;
        }
        run.LineTo(p.x, p.y);
    }
    // A series of one point has no line with a length, so this pixel is what marks it.
    dc.SetPixel(ClampPaint(p.x), ClampPaint(p.y), dc.GetPenColor());
}

// The pixel points of an envelope, a point equal to the one before left out.
void EnvelopePoints(std::vector<POINT>& out, const ITransform& tx, const ITransform& ty, const float* values,
                    int first, int last, double spacing, double firstValue) {
    // Appends to out, so the caller passes an empty vector. Points are compared after PaintPoint,
    // which means that neighbours brought to the same pixel there also count as equal.
    for (int i = first; i <= last; ++i) {
        const POINT p = PaintPoint(MapPixel(tx, i * spacing + firstValue), MapPixel(ty, values[i]));
        if (out.empty() || out.back().x != p.x || out.back().y != p.y)
            out.push_back(p);
    }
}

// A rectangle from two corners in any order.
RECT Corners(int x1, int y1, int x2, int y2) {
    // Sorting the corners lets bars be given from baseline to value, whichever of the two lies
    // higher on the screen.
    return {ClampPaint(std::min(x1, x2)), ClampPaint(std::min(y1, y2)), ClampPaint(std::max(x1, x2)),
            ClampPaint(std::max(y1, y2))};
}

void LineSegment(Dc& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(ClampPaint(x1), ClampPaint(y1));
    dc.LineTo(ClampPaint(x2), ClampPaint(y2));
}

// The fill and the outline of a bar with the brush and pen selected.
void FillAndFrame(Dc& dc, const RECT& rect, const QBrush& brush) {
    // The callers that draw bars select the same brush they pass here, so fill and rectangle agree
    // in colour.
    dc.FillRect(rect, brush);
    dc.Rectangle(rect);
}

// First raised to 0 and last lowered to count - 1; false when nothing is left.
bool ClampRange(int count, int& first, int& last) {
    // Both arguments are changed in place, even when the result is false. With count 10, the range
    // -3 to 12 becomes 0 to 9; with count 0, last becomes -1 and the result is false.
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    return first <= last;
}

// The width follows the zoom but stays usable at both ends: a distance of 4 pixels gives 10, one
// of 18 stays 18, one of 50 gives 30. A transform that runs backwards gives a negative distance
// and therefore 10.
int CenteredBarWidth(const ITransform& tx) {
    return std::clamp(MapPixel(tx, 0.2) - MapPixel(tx, 0.0), 10, 30);
}

// The polygon between the curve and the baseline with the column reduction: from the baseline
// under the first line up to it, along the columns (a column with an extent adds its least,
// greatest and last y), down from the last line to the baseline. It never holds more than
// 2 x (last - first + 1) + 4 points.
template <class PointOf>
void AreaPolygon(std::vector<POINT>& polygon, int first, int last, int baseline, PointOf pointOf) {
    // Needs first <= last. A single line still gives four points: baseline, curve, the curve point
    // again, baseline.
    POINT p = pointOf(first);
    polygon.push_back(PaintPoint(p.x, baseline));
    polygon.push_back(PaintPoint(p.x, p.y));
    int columnX = p.x;
    int least = p.y;
    int greatest = p.y;
    int lastY = p.y;
    for (int i = first + 1; i <= last; ++i) {
        p = pointOf(i);
        if (p.x == columnX) {
            least = std::min(least, p.y);
            greatest = std::max(greatest, p.y);
        } else {
            // The same order as in the curve reduction: least, greatest, then the last y, so the
            // edge to the next column starts at the right height.
            if (least != greatest) {
                polygon.push_back(PaintPoint(columnX, least));
                polygon.push_back(PaintPoint(columnX, greatest));
                polygon.push_back(PaintPoint(columnX, lastY));
            }
            polygon.push_back(PaintPoint(p.x, p.y));
            columnX = p.x;
            least = greatest = p.y;
        }
        lastY = p.y;
    }
    // The last point may already be in the polygon as the start of its column; the repeat has no
    // length and does not change the shape. The last column's extent is not added.
    polygon.push_back(PaintPoint(p.x, p.y));
    polygon.push_back(PaintPoint(p.x, baseline));
}

// The inside of an area polygon (first and last point on the closing edge, the curve between
// them, one pixel column after the other) as one vertical span a column, from the curve's
// extreme in the column to the closing edge, in a 1-pixel pen of the colour.
void FillAreaColumns(Dc& dc, const std::vector<POINT>& polygon, const QColor& color) {
    if (polygon.size() < 3)
        return;
    // AreaPolygon puts the baseline first, so the front point gives the closing edge for all
    // columns.
    const int edge = polygon.front().y;
    std::vector<QLine>& spans = AreaSpans();
    spans.clear();
    // The high end is exclusive because a QLine includes its end pixel. With the edge at 100 and
    // the curve's least y at 30, the span covers 30 to 99; a column with no height adds nothing.
    const auto span = [&](int column, int low, int high) {
        if (high > low)
            spans.emplace_back(column, low, column, high - 1);
    };
    int x = polygon[1].x;
    int low = std::min(edge, polygon[1].y);
    int high = std::max(edge, polygon[1].y);
    int lastY = polygon[1].y;
    // Starts after the first curve point and stops before the last polygon point, which lies on
    // the closing edge and not on the curve.
    for (size_t i = 2; i + 1 < polygon.size(); ++i) {
        const POINT& p = polygon[i];
        if (p.x != x) {
            span(x, low, high);
            // Columns a zoomed-in line steps over lie under the straight edge between.
            const int step = p.x > x ? 1 : -1;
            for (int c = x + step; c != p.x; c += step) {
                // Linear interpolation between the two neighbouring points. From (10, 40) to (13,
                // 70), columns 11 and 12 get y 50 and 60. The product is formed in double so that
                // it cannot overflow an int.
                const int y = lastY + int(std::lround(double(p.y - lastY) * (c - x) / (p.x - x)));
                span(c, std::min(edge, y), std::max(edge, y));
            }
            x = p.x;
            // Starting from the edge makes the new span reach it whether the curve lies above or
            // below.
            low = high = edge;
        }
        low = std::min(low, p.y);
        high = std::max(high, p.y);
        lastY = p.y;
    }
    span(x, low, high);
    QPainter& painter = dc.Painter();
    painter.save();
    // Without antialiasing, each span colours whole pixels of its own column and neighbouring
    // spans do not blend. The pen width 0 is Qt's cosmetic pen, one pixel wide under any scaling.
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(color, 0));
    painter.drawLines(spans.data(), int(spans.size()));
    painter.restore();
}

// The gradient brush of the colours over the plot: (left, top, right - left, bottom - top + 1).
bool PlotGradient(const RECT& plot, const std::vector<COLORREF>* colors, bool logarithmic, CBrush& brush) {
    const QRect box(plot.left, plot.top, plot.right - plot.left, plot.bottom - plot.top + 1);
    static const std::vector<COLORREF> none;
    // A null colour list is passed on as an empty one. A null brush makes the result false, and
    // both callers then return without drawing.
    if (logarithmic)
        CreateLogGradientBrush(box, colors ? *colors : none, brush);
    else
        CreateLinearGradientBrush(box, colors ? *colors : none, brush);
    return !brush.IsNull();
}

} // namespace

// The points must not come from slot 0, which the run inside uses for itself. The envelope vectors
// in slots 1 and 2 are fine.
void DrawColumnPolyline(Dc* dc, std::vector<POINT>& points, COLORREF color) {
    if (!dc || points.empty())
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(MakeGdiPen(PS_SOLID, 1, color));
    DrawColumnReduced(*dc, int(points.size()), [&](int i) { return points[size_t(i)]; });
    points.clear();
}

void DrawSpectrumCurve(Dc* dc, const ITransform* tx, const ITransform* ty, const float* values, int count,
                       double spacing, const QPen* pen, int first, int last, double firstValue,
                       const uint8_t* mask, int maskLength, const float* upper, int upperLength,
                       const float* lower) {
    if (!dc || !tx || !ty || !values || first > last)
        return;
    // Changes first and last before any buffer is sized or any value is read. Since lower comes
    // without a length, it must hold at least last + 1 values.
    if (!ClampRange(count, first, last))
        return;
    DcStateGuard guard(*dc);
    if (pen)
        dc->SelectPen(*pen);
    if (upperLength != count)
        upper = nullptr;
    const size_t n = size_t(last - first + 1);
    // Both envelopes are in use at the same time, and later together with the band and a run, so
    // each has a slot of its own.
    std::vector<POINT>& upperPoints = ScratchPoints(1, upper ? n : 0);
    std::vector<POINT>& lowerPoints = ScratchPoints(2, lower ? n : 0);
    if (upper)
        EnvelopePoints(upperPoints, *tx, *ty, upper, first, last, spacing, firstValue);
    if (lower)
        EnvelopePoints(lowerPoints, *tx, *ty, lower, first, last, spacing, firstValue);
    // The band has to be built before the envelope lines, because DrawColumnPolyline empties its
    // vector. The order also sets the layers: band at the back, envelope lines over it, the curve
    // on top.
    if (upper && lower) {
        // The band: the upper points, then the lower ones backwards.
        std::vector<POINT>& band = ScratchPoints(3, upperPoints.size() + lowerPoints.size());
        band.insert(band.end(), upperPoints.begin(), upperPoints.end());
        // Going back along the lower points closes the outline without crossing: upper 1, 2, 3,
        // then lower 3, 2, 1.
        band.insert(band.end(), lowerPoints.rbegin(), lowerPoints.rend());
        FillPolygonAlpha(dc, band, g_GraphStyleSet.clrFillMinMax, 64);
    }
    if (upper)
        DrawColumnPolyline(dc, upperPoints, g_GraphStyleSet.clrSignalMinMax);
    if (lower)
        DrawColumnPolyline(dc, lowerPoints, g_GraphStyleSet.clrSignalMinMax);

    const bool masked = mask && maskLength == count;
    const int zeroY = MapPixel(*ty, 0.0);
    DrawColumnReduced(*dc, int(n), [&](int k) {
        const int i = first + k;
        const int y = masked && (mask[i] & 1) ? zeroY : MapPixel(*ty, values[i]);
        return POINT{MapPixel(*tx, i * spacing + firstValue), y};
    });
}

void FillSpectrumArea(Dc* dc, const ITransform* tx, const ITransform* ty, const float* values, int count,
                      int first, int last, double spacing, double firstValue, const QPen* pen, COLORREF color,
                      COLORREF altColor, bool useAlt, bool exactBaseline, const uint8_t* mask, int maskLength,
                      double baselineValue) {
    if (!dc || !tx || !ty || !values || !ClampRange(count, first, last))
        return;
    DcStateGuard guard(*dc);
    if (pen)
        dc->SelectPen(*pen);
    dc->SelectBrush(QBrush(ColorFromRef(useAlt ? altColor : color)));
    const int maskedY = MapPixel(*ty, baselineValue);
    // INT_MIN marks a pixel out of range and must stay as it is. Otherwise the extra pixel keeps
    // values on the baseline visible: with the baseline value at 200 the edge is 201, and the
    // column still gets pixel 200. With the exact flag such a column stays empty.
    const int baseline = maskedY == INT_MIN || exactBaseline ? maskedY : maskedY + 1;
    const bool masked = mask && maskLength == count;
    const auto pointOf = [&](int i) {
        const int y = masked && (mask[i] & 1) ? maskedY : MapPixel(*ty, values[i]);
        return POINT{MapPixel(*tx, i * spacing + firstValue), y};
    };
    std::vector<POINT>& polygon = ScratchPoints(3, size_t(2 * (last - first + 1) + 4));
    AreaPolygon(polygon, first, last, baseline, pointOf);
    // The inside goes in column spans from the curve to the closing edge: the rasterizer's
    // cost for one polygon grows with the crossings of every scan line, which a noisy curve
    // of thousands of columns makes prohibitive. The outline is the polygon's.
    FillAreaColumns(*dc, polygon, ColorFromRef(useAlt ? altColor : color));
    // The columns are already filled, so the brush is taken away and Polygon adds only the
    // outline, on top of the fill.
    dc->SelectBrush(QBrush(Qt::NoBrush));
    dc->SetPolyFillMode(platform::ui::ALTERNATE);
    dc->Polygon(polygon.data(), int(polygon.size()));
}

void DrawRangeBars(Dc* dc, const RECT* plot, const ITransform* tx, const ITransform* ty,
                   const RangeBarRecord* records, int count, int first, int last, const QPen* pen,
                   COLORREF color, COLORREF altColor, bool useAlt) {
    if (!dc || !plot || !tx || !ty || !records || !ClampRange(count, first, last))
        return;
    DcStateGuard guard(*dc);
    if (pen)
        dc->SelectPen(*pen);
    const QBrush brush(ColorFromRef(useAlt ? altColor : color));
    dc->SelectBrush(brush);
    // Zero serves as the baseline only on a linear transform; for other types the bars stand on
    // the plot's bottom.
    const int baseline = ty->GetType() == kTransformLinear ? MapPixel(*ty, 0.0) + 1 : plot->bottom + 1;
    for (int i = first; i <= last; ++i) {
        const RangeBarRecord& r = records[i];
        const int x1 = MapPixel(*tx, r.xFrom);
        const int x2 = MapPixel(*tx, r.xTo);
        const int y = MapPixel(*ty, r.value);
        // With the baseline at 201, a value at 200 would be 1 pixel high and is raised to 198. A
        // value below the baseline gives a negative height and also ends at 198, so bars always
        // point up.
        const int top = baseline - y < 3 ? baseline - 3 : y;
        // A bar whose ends fall in one pixel column becomes a vertical line; a wider one gets a
        // box.
        if (x1 == x2)
            LineSegment(*dc, x1, top, x1, baseline);
        else
            FillAndFrame(*dc, Corners(x1, baseline, x2 + 1, top), brush);
    }
}

void DrawCenteredBars(Dc* dc, const ITransform* tx, const ITransform* ty, const CenteredBarRecord* records,
                      int count, int first, int last, const QPen* pen, COLORREF color, COLORREF altColor,
                      bool useAlt) {
    if (!dc || !tx || !ty || !records || !ClampRange(count, first, last))
        return;
    DcStateGuard guard(*dc);
    if (pen)
        dc->SelectPen(*pen);
    const QBrush brush(ColorFromRef(useAlt ? altColor : color));
    dc->SelectBrush(brush);
    const int half = CenteredBarWidth(*tx) / 2;
    const int base = MapPixel(*ty, 0.0);
    for (int i = first; i <= last; ++i) {
        const int xc = MapPixel(*tx, records[i].x);
        const int y = MapPixel(*ty, records[i].value);
        // The baseline is base + 1. With base 200, a zero value lies at 200 and gives a box one
        // pixel high, while a value at 201 has no height and is drawn as a horizontal line.
        if (y == base + 1)
            LineSegment(*dc, xc - half, y, xc + half, y);
        else
            FillAndFrame(*dc, Corners(xc - half, base + 1, xc + half, y), brush);
    }
}

void DrawCenteredBarsWithRange(Dc* dc, const ITransform* tx, const ITransform* ty,
                               const CenteredBandRecord* records, int count, int first, int last,
                               const QPen* pen, COLORREF color, COLORREF altColor, bool useAlt) {
    if (!dc || !tx || !ty || !records || !ClampRange(count, first, last))
        return;
    DcStateGuard guard(*dc);
    // The bar pen is kept in a copy because the band's outline selects another pen within the
    // loop; bar pen and brush are selected again for each record.
    const QPen barPen = pen ? *pen : dc->Painter().pen();
    const QBrush brush(ColorFromRef(useAlt ? altColor : color));
    const QPen bandPen = MakeGdiPen(PS_SOLID, 1, g_GraphStyleSet.clrSignalMinMax);
    const uint32_t bandFill = MakeArgb(64, g_GraphStyleSet.clrFillMinMax);
    const int half = CenteredBarWidth(*tx) / 2;
    // The baseline already one below ty(0).
    const int base = MapPixel(*ty, 0.0) + 1;
    dc->SetBkMode(platform::ui::TRANSPARENT);
    for (int i = first; i <= last; ++i) {
        const CenteredBandRecord& r = records[i];
        const int xc = MapPixel(*tx, r.x);
        const int y = MapPixel(*ty, r.value);
        dc->SelectPen(barPen);
        dc->SelectBrush(brush);
        if (y == base)
            LineSegment(*dc, xc - half, y, xc + half, y);
        else
            FillAndFrame(*dc, Corners(xc - half, base, xc + half, y), brush);
        // Both bounds must be 0 or more; a NaN bound fails the comparison and also means no band.
        if (r.bandLow >= 0 && r.bandHigh >= 0) {
            const int high = MapPixel(*ty, r.bandHigh);
            const int low = MapPixel(*ty, r.bandLow);
            {
                // The scope covers only the translucent fill and ends before the Dc draws the
                // band's outline over it.
                GdiPlusScope gdiPlus(*dc);
                gdiPlus.FillRectangle(bandFill, ClampPaint(xc - half), ClampPaint(high), 2 * half - 1,
                                      ClampPaint(low) - ClampPaint(high));
            }
            dc->SelectPen(bandPen);
            dc->SelectBrush(Qt::NoBrush);
            dc->Rectangle(Corners(xc - half, high, xc + half, low + 1));
        }
    }
}

void DrawPhaseRangeLines(Dc* dc, const RECT* plot, const ITransform* tx, const ITransform* ty,
                         const float* pairs, int count, double spacing, const QPen* pen, int first,
                         int last) {
    if (!dc || count <= 0 || last - first + 1 <= 0 || last - first + 1 > count || !pen || !tx || !ty ||
        !pairs || !plot)
        return;
    DcStateGuard guard(*dc);
    dc->SelectPen(*pen);
    // The test uses 95 percent of the plot width. On a plot 1000 pixels wide, 189 lines get end
    // strokes (950 > 945) and 190 do not.
    const bool strokes = 0.95 * (plot->right - plot->left) > 5.0 * (last - first + 1);
    // Declared after the guard and so destroyed before it: the collected lines are drawn while the
    // pen is still selected.
    PolylineRun run(*dc);
    for (int i = std::max(first, 0); i <= std::min(last, count - 1); ++i) {
        const int x = MapPixel(*tx, i * spacing);
        const int y1 = MapPixel(*ty, pairs[2 * i]);
        const int y2 = MapPixel(*ty, pairs[2 * i + 1]);
        run.MoveTo(x, y1);
        run.LineTo(x, y2);
        if (strokes) {
            // Each end stroke runs from x - 2 to x + 3, a length of five pixels that matches the
            // threshold above.
            run.MoveTo(x - 2, y1);
            run.LineTo(x + 3, y1);
            run.MoveTo(x - 2, y2);
            run.LineTo(x + 3, y2);
        }
    }
}

void FillSpectrumAreaGradient(Dc* dc, const RECT* plot, const ITransform* tx, const ITransform* ty,
                              const float* values, int count, int first, int last, double spacing,
                              double firstValue, bool exactBaseline, const std::vector<COLORREF>* colors,
                              bool logarithmic, double baselineValue) {
    if (!dc || !plot || !tx || !ty || !values || !ClampRange(count, first, last))
        return;
    CBrush brush;
    if (!PlotGradient(*plot, colors, logarithmic, brush))
        return;
    DcStateGuard guard(*dc);
    const int base = MapPixel(*ty, baselineValue);
    const int baseline = base == INT_MIN || exactBaseline ? base : base + 1;
    // Shares slot 3 with FillSpectrumArea and the envelope band; the points are copied into a
    // QPolygonF before painting.
    std::vector<POINT>& polygon = ScratchPoints(3, size_t(2 * (last - first + 1) + 4));
    AreaPolygon(polygon, first, last, baseline, [&](int i) {
        return POINT{MapPixel(*tx, i * spacing + firstValue), MapPixel(*ty, values[i])};
    });
    QPolygonF shape;
    shape.reserve(qsizetype(polygon.size()));
    for (const POINT& p : polygon)
        shape.append(QPointF(p.x, p.y));
    GdiPlusScope gdiPlus(*dc);
    QPainter& painter = dc->Painter();
    painter.setPen(Qt::NoPen);
    painter.setBrush(brush.Get());
    painter.drawPolygon(shape, Qt::WindingFill);
    // The pen takes its colour from the same gradient. As a polyline the outline stays open, so
    // the sides are stroked but the closing edge along the baseline is not.
    painter.setPen(QPen(brush.Get(), 1.0));
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(shape);
}

void DrawCenteredBarsGradient(Dc* dc, const RECT* plot, const ITransform* tx, const ITransform* ty,
                              const GradientBarRecord* records, int count, int first, int last,
                              COLORREF outline, const std::vector<COLORREF>* colors, bool logarithmic) {
    if (!dc || !plot || !tx || !ty || !records || !ClampRange(count, first, last))
        return;
    CBrush brush;
    if (!PlotGradient(*plot, colors, logarithmic, brush))
        return;
    DcStateGuard guard(*dc);
    const int w = CenteredBarWidth(*tx);
    const int half = w / 2;
    // One pixel below zero, so a zero value still gives a box of height 1.
    const int base = MapPixel(*ty, 0.0) + 1;
    GdiPlusScope gdiPlus(*dc);
    QPainter& painter = dc->Painter();
    const QPen pen(ColorFromRef(outline), 1.0);
    for (int i = first; i <= last; ++i) {
        const int x = MapPixel(*tx, records[i].x);
        const int y = ClampPaint(MapPixel(*ty, records[i].value));
        const QRectF box(ClampPaint(x - half), y, w, base - y);
        // The gradient is laid over the plot and not over the single bar, so equal heights have
        // equal colours in all bars.
        painter.fillRect(box, brush.Get());
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(box);
    }
}
