/*
 * Draws a path of points in a plane with round-looking rings, limit shapes and a sensor legend,
 * and handles zooming, panning and picking in it. Draw lays out the areas, fits both scales to the
 * plot's aspect, builds the two transforms and draws axes and then data onto the base image.
 * DrawData ends by looking for a legend place clear of the path; ComposeOverlays later copies the
 * base image and puts labels, cursor, legend and titles over it with the same transforms. The
 * mouse handlers change scales or movables under the painter's lock and ask the owner for an
 * update after giving it back. The series' lock and the painter's lock are not nested: DrawData
 * drops the first before the legend search takes the second.
 */
#include "graphs/painters/GraphPolar.h"

#include "controls/DragDrop.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/DrawPrimitivesText.h"
#include "controls/DrawPrimitivesTrends.h"
#include "controls/GraphStyleSet.h"
#include "core/NumericUtils.h"
#include "core/gui/KeyState.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/AxisNotes.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/LogarithmTransform.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/NTrendPolar.h"
#include "graphs/data/NTrendSeriesPoints.h"
#include "graphs/data/ProviderPolar.h"
#include "graphs/overlays/MovableLabel.h"
#include "graphs/overlays/MovableLegend.h"
#include "graphs/painters/PainterLockGuard.h"
#include "settings/UserGlobalSettings.h"

#include <QHashFunctions>
#include <QLineF>
#include <QPointF>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <optional>
#include <vector>

using platform::ui::ClipRegionGuard;
using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {

constexpr double kDegrees = 180.0 / 3.14159265358979323846;
// The start marker's fill: yellow of the program's fixed colour set.
constexpr COLORREF kStartMarkerFill = 0x00FFFF;

bool IsEmptyRect(const RECT* r) {
    return !r || r->right <= r->left || r->bottom <= r->top;
}

RECT PlotRect(const CAreaGraph& area) {
    return RECT::FromQRect(area.GetGraphRect());
}

bool Contains(const QRect& r, POINT p) {
    return r.contains(QPoint(p.x, p.y));
}

// The sensor legend keeps this far from the plot's left edge when moved there.
constexpr int kLegendInset = 4;

// Which cells of a plot a drawn path touches, counted over rectangles at once: the legend's
// place is looked for among many positions without a pass over the path for each.
class PathCover {
public:
    // Cell edge in pixels. The half-cell tests, the sampling of long steps and the search grid of
    // PlaceSensorLegend derive from it.
    static constexpr int kCell = 4;
    PathCover(const RECT& plot, const std::vector<QPointF>& path)
        : m_Left(plot.left), m_Top(plot.top), m_Cols(std::max(1, plot.Width() / kCell + 1)),
          m_Rows(std::max(1, plot.Height() / kCell + 1)), m_Sums(size_t(m_Cols + 1) * size_t(m_Rows + 1), 0) {
        // One flag per cell, row by row. A cell crossed many times still counts once, so the
        // counts measure covered area and not path length.
        std::vector<uint8_t> cells(size_t(m_Cols) * size_t(m_Rows), 0);
        const auto mark = [&](QPointF p) {
            // std::floor keeps points just left of or above the plot at index -1; a plain cast
            // would round them towards zero and mark the first column or row.
            const int col = int(std::floor((p.x() - m_Left) / kCell));
            const int row = int(std::floor((p.y() - m_Top) / kCell));
            if (col >= 0 && col < m_Cols && row >= 0 && row < m_Rows)
                cells[size_t(row) * size_t(m_Cols) + size_t(col)] = 1;
        };
        // Used to skip steps that pass by the plot and to limit the sampling of long ones.
        const QRectF inside(plot.left, plot.top, plot.Width(), plot.Height());
        for (size_t i = 0; i < path.size(); ++i) {
            if (i == 0) {
                mark(path[0]);
                continue;
            }
            const QPointF a = path[i - 1], b = path[i];
            // Most steps of a long path are shorter than half a cell: their end marks them.
            if (std::abs(b.x() - a.x()) <= kCell / 2.0 && std::abs(b.y() - a.y()) <= kCell / 2.0) {
                mark(b);
                continue;
            }
            // Steps of half a cell; what lies beyond the plot is not drawn.
            const QRectF span = QRectF(a, b).normalized();
            if (!span.intersects(inside) && !inside.contains(a))
                continue;
            const QRectF clipped = span & inside.adjusted(-kCell, -kCell, kCell, kCell);
            const double length = std::hypot(clipped.width(), clipped.height());
            const int steps = int(std::min(4.0 * (m_Cols + m_Rows), std::ceil(2.0 * length / kCell))) + 1;
            // Both ends are included, and steps is at least 1, so the division for t is always
            // defined.
            for (int k = 0; k <= steps; ++k) {
                const double t = double(k) / steps;
                mark(a + (b - a) * t);
            }
        }
        // Builds a summed-area table: entry (r + 1, c + 1) holds the number of marked cells in
        // rows 0 to r and columns 0 to c. The upper-left block is contained in both neighbours, so
        // it is subtracted once.
        for (int r = 0; r < m_Rows; ++r)
            for (int c = 0; c < m_Cols; ++c)
                Sum(r + 1, c + 1) =
                    cells[size_t(r) * size_t(m_Cols) + size_t(c)] + Sum(r, c + 1) + Sum(r + 1, c) - Sum(r, c);
    }
    // The touched cells under the rectangle, a cell more on every side for the pen.
    int CountIn(const QRect& box) const {
        // First and last cells become a half-open range. With the plot's left at 0, a box from 40
        // to 59 lies on cells 10 to 14; c0 becomes 9 and c1 becomes 16, so cells 9 to 15 are
        // counted. Clamping keeps a box partly outside the plot within the table.
        const int c0 = std::clamp((box.left() - m_Left) / kCell - 1, 0, m_Cols);
        const int r0 = std::clamp((box.top() - m_Top) / kCell - 1, 0, m_Rows);
        const int c1 = std::clamp((box.right() - m_Left) / kCell + 2, 0, m_Cols);
        const int r1 = std::clamp((box.bottom() - m_Top) / kCell + 2, 0, m_Rows);
        if (c1 <= c0 || r1 <= r0)
            return 0;
        // Four lookups whatever the box size: the block up to the lower right, less the part above
        // and the part to the left, plus their shared corner that was taken off twice.
        return Sum(r1, c1) - Sum(r0, c1) - Sum(r1, c0) + Sum(r0, c0);
    }

private:
    // Row 0 and column 0 of the table stay zero, so a rectangle touching the plot's top or left
    // edge needs no special case. The stride is therefore m_Cols + 1, not m_Cols.
    int& Sum(int row, int col) { return m_Sums[size_t(row) * size_t(m_Cols + 1) + size_t(col)]; }
    int Sum(int row, int col) const { return m_Sums[size_t(row) * size_t(m_Cols + 1) + size_t(col)]; }
    int m_Left, m_Top, m_Cols, m_Rows;
    std::vector<int> m_Sums;
};

// What the legend's place depends on besides the plot: the drawn path, the legend's box at its
// first place and the captions' margin.
size_t SensorLegendKey(const std::vector<QPointF>& path, const QRect& extent, int margin) {
    // Every path point goes in at full double precision, so PlaceSensorLegend normally searches
    // again after even a subpixel change. The cost is one pass over the path, less than building a
    // PathCover and trying places.
    size_t key =
        qHashMulti(0, extent.left(), extent.top(), extent.width(), extent.height(), margin, path.size());
    for (const QPointF& p : path)
        key = qHashMulti(key, p.x(), p.y());
    return key;
}

QSize CharSize(Dc* dc, const QString& text) {
    RECT r;
    // A failed measurement still gives a usable cell of 8 by 12 pixels, so label spacing and the
    // legend margin do not collapse to zero.
    if (!MeasureTextRect(dc, &g_GraphStyleSet.fntAxis, text, &r))
        return {8, 12};
    return {r.Width(), r.Height()};
}

// The circle through three points; false when they lie on one line.
bool CircleThrough(double ax, double ay, double bx, double by, double cx, double cy, double& mx, double& my,
                   double& r) {
    // Twice the cross product of the triangle's sides; zero means the points lie on one line and
    // no finite circle exists. For (0,-4), (3,0), (0,4) it is 48, which gives the centre (-7/6, 0)
    // and the radius 25/6. The outputs are untouched when it is zero.
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (d == 0)
        return false;
    const double a2 = ax * ax + ay * ay;
    const double b2 = bx * bx + by * by;
    const double c2 = cx * cx + cy * cy;
    mx = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    my = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    r = std::hypot(ax - mx, ay - my);
    return r > 0;
}

// Twice the arc sine of half the chord over the radius, in degrees.
double SweepOf(double halfChord, double r) {
    // For a half chord of 4 and a radius of 25/6 the ratio is 0.96, so the arc sweeps about 147.5
    // degrees.
    double ratio = halfChord / r;
    if (ratio > 1 || ratio < -1)
        ratio -= std::trunc(ratio);
    return 2 * std::asin(ratio) * kDegrees;
}

} // namespace

CGraphPolar::CGraphPolar(IGraphWnd* owner, int painterCode) : IGraphDynamic(owner, painterCode) {}

CGraphPolar::~CGraphPolar() = default;

void CGraphPolar::SetCursor(ICursorPolar* cursor) {
    // The polar interface is kept beside the cursor part given to the base class; both must change
    // together, and null clears both.
    m_pPolarCursor = cursor;
    IGraphDynamic::SetCursor(cursor ? cursor->GetCursorPart() : nullptr);
}

void CGraphPolar::SetScales(CScale* x, CScale* y, CScale* parameterRange) {
    // The scales are kept by pointer and changed in place: Draw writes the fitted ranges back into
    // x and y, and wheel, pan and drag zoom edit them too. Whoever passes them sees those changes,
    // and they must outlive their use here.
    m_pXScale = x;
    m_pYScale = y;
    m_pParamRange = parameterRange;
}

void CGraphPolar::SetProvider(IProviderPolar* provider) {
    // The same object is held twice, here with its polar interface and in the base class as a
    // general provider, so set it only through this method.
    m_pPolarProvider = provider;
    IGraphDynamic::SetProvider(provider);
}

// ---- Span rules ----

bool CGraphPolar::GetPlotSize(double& width, double& height) {
    // Both outputs are written even when the result is false; callers that divide by them must
    // check the result first.
    PainterLockGuard guard(GetLock());
    const RECT plot = PlotRect(GetArea());
    width = plot.right - plot.left;
    height = plot.bottom - plot.top;
    return width > 0 && height > 0;
}

void CGraphPolar::FitAspect(CScale* x, CScale* y) {
    RECT plot;
    {
        // The lock covers only the copying of the plot rectangle; the fit itself works on the
        // caller's scales without it.
        PainterLockGuard guard(GetLock());
        plot = PlotRect(GetArea());
    }
    CScale::FitAspect(x, y, &plot);
}

void CGraphPolar::SetSpanFromHeight(CScale source, CScale* target) {
    // Gives the horizontal scale the same units per pixel as the vertical source: a span of 10 on
    // a plot of 800 by 400 becomes 20. The source comes by value, so changing the target cannot
    // alter it. With no target or an empty plot nothing changes.
    double w = 0, h = 0;
    if (target && GetPlotSize(w, h))
        target->SetSpanKeepCenter(source.GetSpan() * w / h);
}

void CGraphPolar::SetSpanFromWidth(CScale source, CScale* target) {
    // The reverse of SetSpanFromHeight: a horizontal span of 20 on a plot of 800 by 400 gives a
    // vertical span of 10.
    double w = 0, h = 0;
    if (target && GetPlotSize(w, h))
        target->SetSpanKeepCenter(source.GetSpan() * h / w);
}

void CGraphPolar::GetRingRange(const CScale& x, const CScale& y, double step, int& firstRing, int& endRing) {
    // Distances from the origin are sampled at the corners and edge middles of the visible range.
    // The step must be above zero, which DrawAxes checks before calling.
    const double xc = x.GetCenter();
    const double yc = y.GetCenter();
    const double corners[8][2] = {{x.from, y.to}, {x.to, y.to}, {x.from, y.from}, {x.to, y.from},
                                  {xc, y.to},     {x.to, yc},   {xc, y.from},     {x.from, yc}};
    double dmin = DBL_MAX;
    double dmax = 0;
    for (const auto& c : corners) {
        const double d = PointDistanceDbl(0, 0, c[0], c[1]);
        dmin = std::min(dmin, d);
        dmax = std::max(dmax, d);
    }
    // With the origin in view the rings start at 1, as ring 0 would have no radius. Otherwise one
    // ring is taken off, since an edge can come nearer to the origin than its sampled points. For
    // x 3 to 5, y 0 to 2 and step 1, the distances run from 3 to about 5.39, giving 2 and 6.
    firstRing = x.Contains(0) && y.Contains(0) ? 1 : std::max(0, int(dmin / step) - 1);
    endRing = int(dmax / step) + 1;
}

// ---- Drawing ----

int CGraphPolar::Draw(Dc* target, const RECT* client) {
    if (!target || IsEmptyRect(client))
        return 0;
    // A missing scale or provider counts as a finished drawing: the text goes straight to the
    // target and the result is 1, unlike the 0 of a refused or aborted draw.
    if (!m_pXScale || !m_pYScale || !m_pPolarProvider) {
        PainterLockGuard guard(GetLock());
        DrawNoDataText(target, client);
        return 1;
    }
    Dc* base = LayoutOnBaseImage(*client);
    // A scale without extent cannot be fitted or turned into a transform, so the draw stops before
    // either is touched.
    if (m_pXScale->GetSpan() <= 0 || m_pYScale->GetSpan() <= 0)
        return 0;
    const RECT plot = PlotRect(GetArea());
    // The fit overwrites the scales, so the ranges from before it are remembered. If the scales
    // still hold the last fitted ranges, the given ones are put back and fitted afresh; otherwise
    // every redraw or resize would build on the previous fit. A zoomed or panned range differs
    // from the fitted one and so becomes the new given range. The pointers are compared as well,
    // so another pair of scales never receives these ranges.
    AspectFit& fit = m_AspectFit;
    if (fit.x == m_pXScale && fit.y == m_pYScale && m_pXScale->IsEqual(fit.fittedX) &&
        m_pYScale->IsEqual(fit.fittedY)) {
        m_pXScale->CopyRange(fit.givenX);
        m_pYScale->CopyRange(fit.givenY);
    }
    fit.x = m_pXScale;
    fit.y = m_pYScale;
    fit.givenX = *m_pXScale;
    fit.givenY = *m_pYScale;
    CScale::FitAspect(m_pXScale, m_pYScale, &plot);
    fit.fittedX = *m_pXScale;
    fit.fittedY = *m_pYScale;
    {
        // The transforms are replaced under the lock because overlays and mouse handlers read them
        // under it. The vertical one runs from plot.bottom to plot.top, since screen coordinates
        // grow downwards.
        PainterLockGuard guard(GetLock());
        CreateAxisTransform(m_pXScale->from, m_pXScale->to, plot.left, plot.right, m_pXTransform, 1, 1.0);
        CreateAxisTransform(m_pYScale->from, m_pYScale->to, plot.bottom, plot.top, m_pYTransform, 1, 1.0);
    }
    // Abort is tested between the stages, so an outdated draw stops before its next costly part.
    if (IsAborted())
        return 0;
    const int axes = DrawAxes(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    if (IsAborted())
        return 0;
    const int data = DrawData(base, client, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
    // An abort during the data stage also gives 0, even if both parts reported success.
    return axes && data && !IsAborted() ? 1 : 0;
}

int CGraphPolar::DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                          const ITransform* y) {
    if (!m_pView)
        return 0;
    if (!dc || !client || !area || !x || !y || !m_pXScale || !m_pYScale)
        return 0;
    // The whole client area is wiped here, so the axes must be drawn before the data on the same
    // image.
    dc->FillSolidRect(*client, platform::ui::ColorFromRef(g_GraphStyleSet.clrBackground));
    const QSize charSize = CharSize(dc, QStringLiteral("M"));
    AxisNoteList xList;
    CAxisNotes xNotes;
    xNotes.SetRange(m_pXScale->from, m_pXScale->to, 0, charSize, x);
    xNotes.CalculateHorizontal(xList, true);
    // The step of the horizontal axis spaces the rings in both directions; after the aspect fit
    // one unit is equally long on both axes. It is read after CalculateHorizontal has run.
    const double step = xNotes.GetNiceStep();
    AxisNoteList yList;
    CAxisNotes yNotes;
    yNotes.SetRange(m_pYScale->from, m_pYScale->to, 0, charSize, y);
    yNotes.Calculate(yList, true);

    const RECT plot = PlotRect(*area);
    // Without a positive step GetRingRange would divide by zero, so the rings are left out and
    // only the axes are drawn.
    if (GetGridType(m_pView) == 4 && step > 0) {
        int first = 0, end = 0;
        GetRingRange(*m_pXScale, *m_pYScale, step, first, end);
        DrawRingGrid(dc, &plot, x, y, 0, 0, &g_GraphStyleSet.penGrid.Get(), step, first, end,
                     &g_GraphStyleSet.fntAxis, g_GraphStyleSet.clrGrid);
    }
    const QRect all = area->GetRect();
    const QPen& axisPen = g_GraphStyleSet.penAxis.Get();
    DrawXAxisWithLabels(dc, plot, xList, &g_GraphStyleSet.fntAxis, &axisPen, all.left(),
                        all.x() + all.width(), area->GetAxisXRect().height() > 3);
    DrawYAxisWithLabels(dc, plot, yList, &g_GraphStyleSet.fntAxis, &axisPen, all.top(),
                        all.y() + all.height(), area->GetAxisYRect().width() > 4);
    return 1;
}

void CGraphPolar::DrawLimitBox(Dc* dc, const RECT& plot, const ITransform* x, const ITransform* y) {
    double cx = 0, cy = 0, w = 0, h = 0;
    // Written as a negated comparison, so a NaN width or height is rejected as well as zero and
    // negative ones.
    if (!m_pPolarProvider->GetLimitBox(cx, cy, w, h) || !(w > 0) || !(h > 0))
        return;
    const double left = cx - w / 2, right = cx + w / 2;
    const double bottom = cy - h / 2, top = cy + h / 2;
    const COLORREF colour = g_GraphStyleSet.clrAxis;
    // Equal sides give one full circle; the two-arc form is only needed when one side is longer.
    if (w == h) {
        DrawScaledEllipse(dc, colour, 2, ValueBox{left, top, right, bottom}, x, y, &plot);
        return;
    }
    // Two arcs of equal circles, each through one far middle and the two meeting points; the
    // angles are on the screen (clockwise from the right), so the arc over the box is centred
    // at 270 degrees.
    auto arc = [&](double ax, double ay, double bx, double by, double px, double py, double halfChord,
                   double startBase) {
        double mx = 0, my = 0, r = 0;
        // Only this arc is dropped when its three points give no circle; the other one is still
        // tried.
        if (!CircleThrough(ax, ay, bx, by, px, py, mx, my, r))
            return;
        // Half the longer side is half the chord between the meeting points. A box 6 wide and 8
        // high has radius 25/6 and a sweep of about 147.5 degrees; the right arc starts at 16.3 +
        // 270 = 286.3 and is thus centred on 360, pointing right.
        const double sweep = SweepOf(halfChord, r);
        DrawScaledArc(dc, colour, 2, ValueBox{mx - r, my + r, mx + r, my - r}, (180 - sweep) / 2 + startBase,
                      sweep, x, y, &plot);
    };
    // A tall box has its meeting points at the bottom and top middles and bulges to the right and
    // left; a wide one meets at the left and right middles and bulges up and down.
    if (h > w) {
        arc(cx, bottom, right, cy, cx, top, h / 2, 270);
        arc(cx, bottom, left, cy, cx, top, h / 2, 90);
    } else {
        arc(left, cy, cx, top, right, cy, w / 2, 180);
        arc(left, cy, cx, bottom, right, cy, w / 2, 0);
    }
}

void CGraphPolar::DrawRings(Dc* dc, const RECT& plot, const ITransform* x, const ITransform* y) {
    // All rings share one centre; each level's value is a radius in data units, so the transforms
    // turn it into pixels.
    double cx = 0, cy = 0;
    std::vector<IProviderPolar::OrderLimitLevel> rings;
    if (!m_pPolarProvider->GetRings(cx, cy, rings))
        return;
    for (const auto& ring : rings) {
        const double r = ring.value;
        DrawScaledEllipse(dc, ring.colour, 1, ValueBox{cx - r, cy + r, cx + r, cy - r}, x, y, &plot);
    }
}

int CGraphPolar::DrawData(Dc* dc, const RECT*, const CAreaGraph* area, const ITransform* x,
                          const ITransform* y) {
    if (!m_pPolarProvider || !m_pParamRange || !dc || !area || !x || !y)
        return 0;
    const RECT plot = PlotRect(*area);
    // The limit shape and the rings go first, so the path is drawn over them.
    DrawLimitBox(dc, plot, x, y);
    DrawRings(dc, plot, x, y);
    // The path of two N-trend series is drawn from its own array where the range holds all of
    // it, the points its copy would give: a copy of a long path was half of the drawing's time.
    std::vector<NTrendPoint> copy;
    // Both possible owners of the points are declared outside the branches, because the raw
    // pointer below is read long after them.
    std::optional<SeriesPoints> lent;
    const NTrendPoint* points = nullptr;
    int count = 0;
    if (auto* series = dynamic_cast<CAPNTrendPolarProvider*>(m_pPolarProvider)) {
        lent.emplace(series, m_pParamRange);
        if (!lent->Ok())
            return 0;
        points = lent->Data();
        count = lent->Count();
    } else {
        if (!m_pPolarProvider->GetPoints(copy, m_pParamRange))
            return 0;
        points = copy.data();
        count = int(copy.size());
    }
    {
        // Only the path line is clipped by this guard; it ends with the block, so the ticks and
        // the start marker are drawn without it.
        ClipRegionGuard clip(*dc, plot);
        DrawTrendPointsLine(dc, this, x, y, points, count, &g_GraphStyleSet.penSignal.Get(), 0, count - 1);
    }
    std::vector<int32_t> tacho;
    // The tacho indices are used as positions in the points array, so they must be asked for with
    // the same parameter range as the points.
    if (g_UserGlobalSettings.DispTachoMarks && m_pPolarProvider->GetTachoIndices(tacho, m_pParamRange) &&
        !tacho.empty()) {
        double cx = 0, cy = 0;
        m_pPolarProvider->GetCentre(cx, cy);
        const std::vector<int> indexes(tacho.begin(), tacho.end());
        DrawDirectionTicks(dc, x, y, points, count, 0, count - 1, &indexes, cx, cy);
    }
    DrawStartMarker(dc, area, x, y);
    // The path in pixels for the legend search. Points that are not finite are left out, since
    // casting a NaN to a cell index in PathCover is undefined; their neighbours are then joined by
    // a straight step.
    std::vector<QPointF> path;
    path.reserve(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        if (std::isfinite(points[i].z) && std::isfinite(points[i].y))
            path.emplace_back(x->Transform(points[i].z), y->Transform(points[i].y));
    // The series' lock goes after the painter's: given back before the legend is placed.
    lent.reset();
    // From here a lent points array must not be read any more; the legend search works on the
    // path's own pixel copy.
    PlaceSensorLegend(dc, area, path);
    return 1;
}

void CGraphPolar::DrawStartMarker(Dc* dc, const CAreaGraph*, const ITransform* x, const ITransform* y) {
    // The marker shows the point at parameter 0, so it is left out when the chosen range does not
    // contain 0.
    if (!dc || !x || !y || !m_pPolarProvider || !m_pParamRange || !m_pParamRange->Contains(0))
        return;
    NTrendPoint start;
    if (!m_pPolarProvider->GetPointAt(0, start))
        return;
    const POINT p{int(std::lround(x->Transform(start.z))), int(std::lround(y->Transform(start.y)))};
    ICCursor* part = m_pPolarCursor ? m_pPolarCursor->GetCursorPart() : nullptr;
    // Starts as the start point itself, so an unchanged value gives a zero length and no arrow.
    double next[2] = {start.z, start.y};
    if (part && m_pPolarCursor->ShowsDirection() && part->GetMode() == 0 &&
        m_pPolarCursor->GetNextPoint(m_pPolarProvider, x, y, 0, next)) {
        const POINT q{int(std::lround(x->Transform(next[0]))), int(std::lround(y->Transform(next[1])))};
        const double dx = q.x - p.x;
        const double dy = q.y - p.y;
        const double length = std::hypot(dx, dy);
        // Two points that round to the same pixel give no direction, and the division below would
        // fail. Otherwise the arrow is scaled to 30 pixels: an offset of (3, 4) has length 5 and
        // puts the tip at (18, 24) from the start.
        if (length > 0) {
            const POINT tip{int(std::lround(p.x + dx * 30 / length)),
                            int(std::lround(p.y + dy * 30 / length))};
            DrawArrow(dc, 35.0f, 7, p, tip, &g_GraphStyleSet.penCursor.Get());
        }
    }
    // Drawn after the arrow, so the marker covers the arrow's tail.
    DrawMarkerShape(dc, 13, p, 8, g_GraphStyleSet.clrAxis, kStartMarkerFill, 1.0f);
}

// ---- Overlays ----

int CGraphPolar::DrawOverlays(Dc* target) {
    return ComposeOverlays(target, &GetArea(), m_pXTransform.get(), m_pYTransform.get());
}

int CGraphPolar::RedrawOverlays() {
    return DrawOverlays(GetDisplayImage().GetDC());
}

int CGraphPolar::ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x,
                                 const ITransform* y) {
    if (!target || !area)
        return 0;
    // Before the first complete Draw there are no transforms; that is reported as success with
    // nothing drawn.
    if (!x || !y)
        return 1;
    PainterLockGuard guard(GetLock());
    // Copying the base image first wipes the overlays of the last pass, so cursor and labels can
    // move without the axes and data being drawn again.
    CopyBaseImageArea(target, *area);
    std::vector<IMovable*> movables;
    GetMovables(movables);
    DrawMovables(target, area, movables, x, y);
    // Cleared on each pass, so without a legend no old extent remains.
    m_SensorLegendExtent = RECT{};
    if (CMovableSensorLegend* legend = UpdateSensorLegend()) {
        CMovableSensorLegend::Placement place;
        const RECT plot = PlotRect(*area);
        // Looks up the place PlaceSensorLegend stored for exactly this plot rectangle. It stores
        // only places for a legend that fits, so fits can be set to true here. For a plot without
        // an entry the default place is used, with the same two-line shift as in the search.
        const auto chosen = std::find_if(m_SensorLegendPlaces.begin(), m_SensorLegendPlaces.end(),
                                         [&plot](const SensorLegendPlace& p) { return p.plot == plot; });
        if (chosen != m_SensorLegendPlaces.end()) {
            place.corner = chosen->corner;
            place.full = chosen->full;
            place.fits = true;
        } else {
            const POINT shift{0, 2 * CharSize(target, QStringLiteral("H")).height()};
            place = legend->GetPlacement(area, &shift);
        }
        legend->DrawAt(target, area, place);
        m_SensorLegendExtent = legend->GetExtent(target, place);
    }
    DrawAxisTitles(target, area);
    return 1;
}

CMovableSensorLegend* CGraphPolar::UpdateSensorLegend() {
    double a = 0, b = 90;
    // No angles means no legend for this pass, but an existing legend object is kept for later.
    if (!m_pPolarProvider || !m_pPolarProvider->GetSensorAngles(a, b))
        return nullptr;
    // The legend is made on first need and reused; the legend kind is read only at that moment,
    // later calls update just the angles.
    if (!m_pSensorLegend)
        m_pSensorLegend =
            std::make_unique<CMovableSensorLegend>(a, b, 1, 1.0, 150, m_pPolarProvider->GetLegendKind());
    else
        m_pSensorLegend->SetAngles(a, b);
    return m_pSensorLegend.get();
}

void CGraphPolar::PlaceSensorLegend(Dc* dc, const CAreaGraph* area, const std::vector<QPointF>& path) {
    PainterLockGuard guard(GetLock());
    if (!dc || !area)
        return;
    const RECT plot = PlotRect(*area);
    // Entries belong to a plot rectangle, so drawing at another size neither uses nor removes the
    // window's own place.
    const auto forPlot = [&plot](const SensorLegendPlace& p) { return p.plot == plot; };
    CMovableSensorLegend* legend = UpdateSensorLegend();
    if (!legend) {
        std::erase_if(m_SensorLegendPlaces, forPlot);
        return;
    }
    // Two text lines from the top and the bottom keep the captions in the plot's corners free.
    const int margin = 2 * CharSize(dc, QStringLiteral("H")).height();
    const POINT shift{0, margin};
    const CMovableSensorLegend::Placement first = legend->GetPlacement(area, &shift);
    if (!first.fits) {
        std::erase_if(m_SensorLegendPlaces, forPlot);
        return;
    }
    const QRect extent = legend->GetExtent(dc, first).ToQRect();
    // The place found for this plot, path and legend still holds: a data draw of the same path
    // does not look for it again.
    const size_t key = SensorLegendKey(path, extent, margin);
    const auto kept = std::find_if(m_SensorLegendPlaces.begin(), m_SensorLegendPlaces.end(), forPlot);
    if (kept != m_SensorLegendPlaces.end() && kept->key == key)
        return;
    // The old entry goes before the new one is added, so there is at most one per plot.
    std::erase_if(m_SensorLegendPlaces, forPlot);
    ++m_SensorLegendSearches;
    // Built once for the search: its cost grows with the path, while each tried place then costs
    // only four lookups.
    const PathCover cover(plot, path);
    // Inside the plot, clear of the captions in its corners.
    const QRect room = plot.ToQRect().adjusted(kLegendInset, margin, 0, -margin);
    // The first try always beats INT_MAX, and the unmoved place is always allowed, so best is a
    // tried place whatever follows.
    CMovableSensorLegend::Placement best = first;
    int bestCovered = INT_MAX;
    // Tries the diagram moved by the offset; true when it covers none of the path.
    const auto tryAt = [&](const CMovableSensorLegend::Placement& base, const QRect& box, QPoint move) {
        // The unmoved place is accepted even when it reaches out of the room; only moved ones must
        // lie inside it.
        const QRect moved = box.translated(move);
        if (!room.contains(moved) && move != QPoint())
            return false;
        const int covered = cover.CountIn(moved);
        // Strictly fewer, so among equally covered places the one tried first stays. The order of
        // the tries is therefore the order of preference.
        if (covered < bestCovered) {
            best = base;
            best.corner = POINT{base.corner.x + move.x(), base.corner.y + move.y()};
            bestCovered = covered;
        }
        return covered == 0;
    };
    const auto corners = [&](const QRect& box) {
        // Moves are offsets from the box's first place: a box at 600 in a room starting at 54 gets
        // -546 to reach the left side.
        const int toLeft = room.left() - box.left();
        const int toBottom = room.bottom() - box.bottom();
        return std::vector<QPoint>{{0, 0}, {toLeft, 0}, {0, toBottom}, {toLeft, toBottom}};
    };
    bool found = false;
    // The full diagram keeps its angle texts: in a corner, top right first, else at the free
    // place nearest the top right; the compact one in a corner after that.
    for (const QPoint& move : corners(extent))
        if ((found = tryAt(first, extent, move)))
            break;
    if (!found) {
        std::vector<QPoint> moves;
        // Places are tried every two cells, 8 pixels, from the room's top left. A box larger than
        // the room adds no moves at all.
        const int step = 2 * PathCover::kCell;
        for (int dy = room.top() - extent.top(); extent.bottom() + dy <= room.bottom(); dy += step)
            for (int dx = room.left() - extent.left(); extent.right() + dx <= room.right(); dx += step)
                moves.emplace_back(dx, dy);
        // Sorted by squared distance from the first place, so the first free one found is also the
        // nearest. The stable sort keeps the row order among equal distances, which makes the
        // result repeatable.
        std::stable_sort(moves.begin(), moves.end(), [](QPoint a, QPoint b) {
            return a.x() * a.x() + a.y() * a.y() < b.x() * b.x() + b.y() * b.y();
        });
        for (const QPoint& move : moves)
            if ((found = tryAt(first, extent, move)))
                break;
    }
    if (!found && first.full) {
        CMovableSensorLegend::Placement compact = first;
        compact.full = false;
        const QRect small = legend->GetExtent(dc, compact).ToQRect();
        // The full diagram's best result is saved, because tryAt overwrites best as soon as a
        // compact place covers fewer cells, even if it is not free.
        const int kept = bestCovered;
        const CMovableSensorLegend::Placement keptBest = best;
        bool compactFree = false;
        for (const QPoint& move : corners(small))
            if ((compactFree = tryAt(compact, small, move)))
                break;
        // A compact diagram that covers the path too is no better than the full one.
        if (!compactFree) {
            best = keptBest;
            bestCovered = kept;
        }
    }
    // A few plot sizes are kept (the window's, a printout's, a copy's): the oldest goes first.
    constexpr size_t kKeptPlaces = 4;
    if (m_SensorLegendPlaces.size() >= kKeptPlaces)
        m_SensorLegendPlaces.erase(m_SensorLegendPlaces.begin());
    // Stored even when no place was free: best then holds the full diagram's least covered place,
    // and the key stops the same path from being searched again.
    m_SensorLegendPlaces.push_back({plot, best.corner, best.full, key});
}

void CGraphPolar::DrawMovables(Dc* dc, const CAreaGraph* area, const std::vector<IMovable*>& movables,
                               const ITransform* x, const ITransform* y) {
    const RECT plot = PlotRect(*area);
    // Labels, drag rectangle and cursor are all held inside the plot; the legend and the titles
    // are drawn after this guard has ended.
    ClipRegionGuard clip(*dc, plot);
    DrawLabels(dc, plot, movables, x, y);
    for (IMovable* movable : movables)
        if (movable && movable->GetType() == kMovableSimpleLabel)
            if (auto* label = dynamic_cast<CSimpleLabel*>(movable))
                label->Draw(dc, area, x, y);
    if (IsDragRectangleSet(&GetDragRect()))
        DrawDragRectangle(&GetDragRect(), dc, nullptr, nullptr, area, nullptr);
    ICCursor* part = GetCursor();
    // A cursor part exists only together with m_pPolarCursor, so the call below needs no check of
    // its own. A cursor outside the parameter range is not drawn, as its point is not on the shown
    // path.
    if (part && part->GetMode() != 0 && m_pParamRange && m_pParamRange->Contains(part->GetPosition()))
        m_pPolarCursor->DrawPolar(dc, m_pPolarProvider, x, y, &plot);
}

void CGraphPolar::DrawLabels(Dc* dc, const RECT& plot, const std::vector<IMovable*>& movables,
                             const ITransform* x, const ITransform* y) {
    const LabelSets labels = SortLabels(movables);
    // Only the user's labels are drawn here, and none while the list holds none of them.
    if (!labels.user.empty())
        DrawUserAndHitLabels(dc, labels, x, y, &plot);
}

int CGraphPolar::DrawAxisTitles(Dc* dc, const CAreaGraph* area) {
    if (!m_pPolarProvider)
        return 0;
    // Both axes carry the provider's one quantity: without a caption of its own, its unit.
    QString caption = m_pPolarProvider->GetCaption();
    if (caption.isEmpty())
        caption = m_pPolarProvider->GetUnitText();
    QString extra = m_pPolarProvider->GetExtraText();
    // Brackets are added only around a text that exists, so an empty one does not show as "[]".
    if (!extra.isEmpty())
        extra = QStringLiteral("[") + extra + QStringLiteral("]");
    const QString confirm =
        g_UserGlobalSettings.DispInDynConfirmTxt ? m_pPolarProvider->GetConfirmText() : QString();
    return DrawAxisTexts(dc, area, caption, caption, m_pPolarProvider->GetInfoText(m_pXScale), extra, confirm,
                         1);
}

ICCursor* CGraphPolar::GetCursor() {
    return m_pPolarCursor ? m_pPolarCursor->GetCursorPart() : nullptr;
}

int CGraphPolar::GetMovables(std::vector<IMovable*>& movables) {
    IGraphWnd* owner = GetOwner();
    if (!owner)
        return 0;
    // An orbit window is asked with the polar provider itself, the next three kinds with its
    // N-trend interface, which is null when the provider has none. For other windows the list
    // stays as it was, so nothing can be hit or dragged there.
    switch (owner->GetGraphWndKind()) {
    case IGraphWnd::kGraphWndOrbit:
        return owner->GetSeriesMovables(m_pPolarProvider, movables);
    case IGraphWnd::kGraphWndAPS:
    case IGraphWnd::kGraphWndCenterLine:
    case IGraphWnd::kGraphWndOrderAnalysis:
        return owner->GetSeriesMovables(dynamic_cast<INTrendProvider*>(m_pPolarProvider), movables);
    default:
        return 0;
    }
}

// ---- Wheel and mouse ----

int CGraphPolar::ZoomByWheel(uint32_t, int delta, POINT screenPoint) {
    PainterLockGuard guard(GetLock());
    if (!m_pXTransform || !m_pYTransform || !m_pXScale || !m_pYScale)
        return 0;
    // The wheel position comes in screen coordinates, while the areas and transforms work in those
    // of the widget.
    const QPoint client = mapFromGlobal(QPoint(screenPoint.x, screenPoint.y));
    const POINT p{client.x(), client.y()};
    const double xValue = m_pXTransform->InverseTransform(p.x);
    const double yValue = m_pYTransform->InverseTransform(p.y);
    // Whole wheel notches of 120 count, a tenth each: 240 gives 0.2, -120 gives -0.1, and the
    // integer division turns 60 into 0.
    const double f = double(delta / 120) * 0.1;
    const RECT plot = PlotRect(GetArea());
    const double w = plot.right - plot.left;
    const double h = plot.bottom - plot.top;
    // Over the plot both scales take the same factor about the value under the pointer, so the
    // aspect ratio is kept.
    if (Contains(GetArea().GetGraphRect(), p)) {
        m_pXScale->ZoomAt(f, xValue, 0);
        m_pYScale->ZoomAt(f, yValue, 0);
    } else if (Contains(GetArea().GetAxisXRect(), p) && w > 0 && h > 0) {
        // One axis zoomed, the other follows so that circles stay round.
        m_pXScale->ZoomAt(f, xValue, 0);
        m_pYScale->SetSpanKeepCenter(m_pXScale->GetSpan() * h / w);
    } else if (Contains(GetArea().GetAxisYRect(), p) && w > 0 && h > 0) {
        m_pYScale->ZoomAt(f, yValue, 0);
        m_pXScale->SetSpanKeepCenter(m_pYScale->GetSpan() * w / h);
    } else {
        return 1;
    }
    // The lock is given back before the owner is asked for an update, so the request does not run
    // with it held.
    guard.Unlock();
    if (GetOwner())
        GetOwner()->TryRequestUpdate(4);
    return 1;
}

void CGraphPolar::OnLButtonDown(uint32_t flags, POINT point) {
    IGraph::OnLButtonDown(flags, point);
    if (!m_pXTransform || !m_pYTransform)
        return;
    bool picked = false;
    {
        PainterLockGuard guard(GetLock());
        // A press outside the plot only records the start point; no rectangle is begun and no
        // update requested.
        if (!Contains(GetArea().GetGraphRect(), point)) {
            GetDragRect().start = point;
            return;
        }
        const RECT plot = PlotRect(GetArea());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        // No point is passed, so the hit comes from state the movables already carry. The order
        // decides who gets the press: a hit movable, then an active cursor, then the drag
        // rectangle. Ctrl skips the first two, so a zoom rectangle can start on top of a label.
        IMovable* hit = FindHitMovable(movables);
        const bool ctrl = IsCtrlKeyDown();
        ICCursor* part = GetCursor();
        if (hit && !ctrl) {
            hit->SetPressed();
            hit->OnPress(m_pXTransform.get(), m_pYTransform.get(), &plot, point);
        } else if (part && part->GetMode() != 0 && !ctrl) {
            part->SetHitState(1);
            part->SetPressed();
            m_pPolarCursor->PickAtPoint(m_pPolarProvider, m_pXTransform.get(), m_pYTransform.get(),
                                        m_pParamRange, &plot, point);
            picked = true;
        } else {
            GetDragRect().start = point;
            UpdateDragRectangle(&GetDragRect(), &point, &GetArea());
        }
    }
    if (picked && GetOwner())
        GetOwner()->TryRequestUpdate(5);
}

void CGraphPolar::OnLButtonUp(uint32_t flags, POINT point) {
    // A release without a recorded press is ignored.
    if (m_ButtonDownTime <= 0)
        return;
    IGraph::OnLButtonUp(flags, point);
    const bool shortClick = WasShortClick() != 0;
    IGraphWnd* owner = GetOwner();
    ICCursor* part = GetCursor();
    // A picked cursor ends its drag here and returns early, so the same release cannot also drop a
    // movable or apply a zoom rectangle.
    if (part && part->GetHitState()) {
        part->SetHitState(0);
        part->Release(nullptr);
        NotifyCursorReleased();
        return;
    }
    if (owner)
        owner->FinishPendingUpdate();
    // Level 1 stands for nothing to request, here and in OnMouseMove.
    int level = 1;
    {
        PainterLockGuard guard(GetLock());
        std::vector<IMovable*> movables;
        GetMovables(movables);
        if (FindHitMovable(movables)) {
            // A short click passes no painter and asks for level 5; a real drag passes this
            // painter and asks for level 2.
            ReleaseHitMovables(movables, shortClick, shortClick ? nullptr : this);
            level = shortClick ? 5 : 2;
        } else if (IsDragRectangleSet(&GetDragRect())) {
            int changed = 0;
            const int zoomed = ApplyDragZoomPolar(&GetDragRect(), m_pXTransform.get(), m_pYTransform.get(),
                                                  &GetArea(), m_pXScale, m_pYScale, &changed);
            level = changed ? 3 : zoomed ? 4 : 5;
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
}

void CGraphPolar::OnMouseMove(uint32_t flags, POINT point) {
    IGraphWnd* owner = GetOwner();
    // While a higher update is pending, moves are dropped before even the owner hears of them, so
    // they do not pile up behind a slow draw.
    if (owner && owner->pendingLevel.load() > 1)
        return;
    if (owner)
        owner->OnPainterMouseMove(flags, point);
    if (IsShiftKeyDown() && (flags & MK_MBUTTON))
        return;
    int level = 1;
    {
        PainterLockGuard guard(GetLock());
        const ITransform* x = m_pXTransform.get();
        const ITransform* y = m_pYTransform.get();
        const RECT plot = PlotRect(GetArea());
        if (flags & MK_LBUTTON) {
            std::vector<IMovable*> movables;
            GetMovables(movables);
            ICCursor* part = GetCursor();
            // The same priority as in OnLButtonDown: movable, cursor, rectangle. The cursor
            // follows only when it is both hit and pressed, so moving with the button held does
            // not drag a cursor that was not picked.
            if (IMovable* hit = FindHitMovable(movables)) {
                hit->DragTo(x, y, &plot, point);
                level = 5;
            } else if (part && part->GetHitState() && part->IsPressed()) {
                m_pPolarCursor->PickAtPoint(m_pPolarProvider, x, y, m_pParamRange, &plot, point);
                level = 5;
            } else if (IsDragRectangleSet(&GetDragRect())) {
                UpdateDragRectangle(&GetDragRect(), &point, &GetArea());
                level = 5;
            }
        } else if (flags & MK_MBUTTON) {
            // Panning changes both scales and asks for level 4, as the wheel does, while the drags
            // above leave the scales alone and need only level 5.
            PanRangesByDrag(&GetPanState(), point, x, y, m_pXScale, m_pYScale);
            level = 4;
        } else {
            level = HoverMovablesLevel(point, x, y);
        }
    }
    if (level != 1 && owner)
        owner->TryRequestUpdate(level);
}
