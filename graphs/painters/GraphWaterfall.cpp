/*
 * Lays the records of a waterfall out along a slanted depth axis and draws or handles what
 * surrounds them: grid, axes, depth labels, label hover, wheel zoom and the profile band. The
 * depth corner comes first, as ComputeDepthCorner limits the offset that ComputeDepthOffset takes
 * from the view's angle and overlap; ComputeRecordRect then cuts each record's rectangle from the
 * plot with it. The drawing functions work from the finished layout, front entry first and back
 * entry last, and match labels and lines to its entries by index. They keep no state between
 * calls, so a caller must pass labels, lines and layout that belong together.
 */
#include "graphs/painters/GraphWaterfall.h"

#include "controls/AxisNote.h"
#include "controls/DrawPrimitives.h"
#include "controls/DrawPrimitivesAxes.h"
#include "controls/DrawPrimitivesMarkers.h"
#include "controls/GraphStyleSet.h"
#include "controls/Scale.h"
#include "core/MemoryLimiter.h"
#include "core/NumericUtils.h"
#include "graphs/base/ZAxeInfo.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/WaterfallLayerRecord.h"
#include "graphs/common/ZAxisText.h"
#include "graphs/data/ProviderLine.h"
#include "model/cells/BandQueries.h"
#include "model/gui/AreaGraph.h"
#include "settings/UserGlobalSettings.h"

#include <algorithm>
#include <climits>
#include <cmath>

using platform::ui::Dc;
using platform::ui::POINT;
using platform::ui::RECT;

namespace {
constexpr double kRadPerDegree = 0.017453292519943295;
} // namespace

int IGraphWaterfall::DepthBandWidth(Dc* dc, const QString& sample) {
    if (sample.isEmpty())
        return 0;
    const QFont font = g_GraphStyleSet.fntAxis.GetQFont();
    QSize size;
    MeasureTextExtent(dc, &font, sample, size);
    return 3 * size.height() + size.width();
}

POINT IGraphWaterfall::ComputeDepthOffset(const RECT& plot, const GraphView* view) {
    // The plot's edges count as inside, hence the + 1. With left 50, top 0, bottom 399, overlap 25
    // and angle 45, h is 400, rise is 400 - 100 = 300 and run is 300, which gives the point (350,
    // 99).
    const double h = plot.bottom - plot.top + 1;
    const double angle = GetWaterfallAngle(view);
    const double overlap = GetWaterfallOverlap(view);
    const double rise = h - overlap / 100.0 * h;
    // The tangent of angle 0 is 0, so without this case the division would give an infinite run
    // that cannot be converted to int.
    const double run = angle == 0 ? 0.0 : rise / std::tan(angle * kRadPerDegree);
    return POINT{int(plot.left + run), int(plot.bottom - rise)};
}

POINT IGraphWaterfall::ComputeDepthCorner(const RECT& plot, const GraphView* view, int records,
                                          const CScale* depth) {
    // With the corner at the plot's bottom-left the depth offset is zero, so ComputeRecordRect
    // gives a record placed there the whole plot.
    if (records < 2 || !depth || depth->GetSpan() == 0)
        return POINT{plot.left, plot.bottom};
    POINT corner = ComputeDepthOffset(plot, view);
    // Pixels grow downwards, so min limits the corner on the right and max limits it at the top.
    // For a plot with right 449 and top 0, the point (350, 99) becomes (349, 99).
    corner.x = std::min(corner.x, plot.right - kCornerRightMargin);
    corner.y = std::max(corner.y, plot.top + kCornerTopMargin);
    return corner;
}

RECT IGraphWaterfall::ComputeRecordRect(const RECT& plot, POINT corner, int x, int y) {
    RECT r;
    r.left = x;
    r.bottom = y;
    // Every record gets the same size; only its place differs. With the plot (50, 0, 449, 399) and
    // the corner (349, 99), a record at (50, 399) spans x 50 to 150 and y 300 to 399, while one at
    // the corner itself spans 349 to 449 and 0 to 99, touching the plot's top right.
    r.right = x + (plot.right - corner.x);
    r.top = plot.top + y - corner.y;
    return r;
}

void IGraphWaterfall::ReleaseDepthLabels(std::vector<CZAxeInfo*>& labels) {
    SuspendMemoryLimiter();
    for (CZAxeInfo* label : labels)
        QueueDelayedRelease(label);
    ResumeMemoryLimiter();
    // Emptied last, so that the caller is left with no pointer to a label already queued for
    // release.
    labels.clear();
}

bool IGraphWaterfall::GetLayoutEntry(const RecordLayoutList& layout, int index, RECT* rect,
                                     const ITransform** x, const ITransform** y) {
    const auto& entries = layout.Entries();
    if (index < 0 || index >= int(entries.size()))
        return false;
    const auto& e = entries[size_t(index)];
    // Both transforms are required even if the caller asks for one or none, and on failure none of
    // the outputs is written. The transforms handed out still belong to the layout entry, so they
    // must not be kept beyond it.
    if (!e.transformX || !e.transformY)
        return false;
    if (rect)
        *rect = e.rect;
    if (x)
        *x = e.transformX.get();
    if (y)
        *y = e.transformY.get();
    return true;
}

namespace {

// Lets a depth label speak for a line: the note texts and the activation are passed straight on to
// it. The line is not owned and must outlive the label.
class LineNoteRecord : public WaterfallLayerRecord {
public:
    explicit LineNoteRecord(IProviderLine* line) : m_pLine(line) {}
    QString GetShortNoteText() const override { return m_pLine->GetLegendText(true); }
    QString GetLongNoteText() const override { return m_pLine->GetLegendText(false); }
    bool Activate(uint32_t, POINT) override { return m_pLine->MakeActiveRecord(); }

private:
    IProviderLine* m_pLine;
};

// The record side comes first so that it exists before the label that points at it.
class LineDepthLabel : private LineNoteRecord, public CZAxeInfo {
public:
    // One object is both the label and the record it points at. The record base is also destroyed
    // after the label base, so the pointer stays valid for the label's whole life.
    LineDepthLabel(IProviderLine* line, POINT anchor, IGraphWnd* owner)
        : LineNoteRecord(line), CZAxeInfo(static_cast<LineNoteRecord*>(this), anchor, owner) {}
};

void ZoomKeepingZero(CScale* scale, double factor, double value) {
    // The test is for exactly 0; a scale starting anywhere else passes 0 as the last argument.
    scale->ZoomAt(factor, value, scale->GetFrom() == 0 ? 1 : 0);
}

int RoundPixel(double v) {
    return int(RoundHalfAway(v));
}

} // namespace

CZAxeInfo* IGraphWaterfall::MakeDepthLabel(IProviderLine* line, POINT anchor, IGraphWnd* owner) {
    // Allocated here and kept nowhere, so the caller has to hold on to the pointer and release it.
    return new LineDepthLabel(line, anchor, owner);
}

void IGraphWaterfall::DrawLayoutGrid(Dc* dc, const CAreaGraph& area, const RecordLayoutList& layout,
                                     int gridMode, const AxisNoteList& xNotes, const AxisNoteList& yNotes,
                                     const QRect& xCaption) {
    const CGraphStyleSet& style = g_GraphStyleSet;
    const RECT all = RECT::FromQRect(area.GetRect());
    const RECT plot = RECT::FromQRect(area.GetGraphRect());
    const RECT front = layout.Entries().front().rect;
    const RECT& back = layout.Entries().back().rect;
    const POINT backOrigin{back.left, back.bottom};
    // Mode 4 draws both grids, 3 only the x grid and 2 only the y grid; any other value draws
    // neither.
    const bool xGrid = gridMode == 4 || gridMode == 3;
    const bool yGrid = gridMode == 4 || gridMode == 2;
    if (xGrid)
        DrawSkewedXGridLines(dc, plot, xNotes, backOrigin, &style.penGrid.Get());
    if (yGrid)
        DrawSkewedYGridLines(dc, plot, yNotes, backOrigin, &style.penGrid.Get());
    if (xGrid || yGrid) {
        const int w = front.right - front.left + 1;
        // Negative, because top is the smaller pixel value: with top 300 and bottom 399 it is -99,
        // and adding it to a record's bottom leads up to its top. The front record's size serves
        // for all entries, since they differ only in place.
        const int d = front.top - front.bottom;
        for (const auto& e : layout.Entries()) {
            const POINT origin{e.rect.left, e.rect.bottom};
            if (yGrid)
                DrawLineWithEndPixel(dc, origin, POINT{origin.x + w, origin.y}, &style.penGrid.Get());
            if (xGrid)
                DrawLineWithEndPixel(dc, origin, POINT{origin.x, origin.y + d}, &style.penGrid.Get());
        }
    }
    // The axis lines come after the grid so that they cover it where the two meet, and they are
    // drawn in every grid mode.
    DrawDepthCornerLines(dc, plot, backOrigin, &style.penAxis.Get());
    const bool xBand = area.GetAxisXRect().height() > 3;
    const bool yBand = area.GetAxisYRect().width() > 4;
    constexpr int kCaptionGap = 6;
    const int xLabelsEnd = xCaption.isEmpty() ? all.right : xCaption.left() - kCaptionGap;
    DrawXAxisWithLabels(dc, front, xNotes, &style.fntAxis, &style.penAxis.Get(), all.left, xLabelsEnd, xBand);
    DrawYAxisWithLabels(dc, front, yNotes, &style.fntAxis, &style.penAxis.Get(), all.top, all.bottom, yBand);
}

int IGraphWaterfall::DrawDepthAxisLabels(Dc* dc, const std::vector<CZAxeInfo*>& labels,
                                         const RecordLayoutList& layout, int showLabels,
                                         const GraphView* view, const CAreaGraph* area,
                                         std::vector<int>* shown) {
    std::vector<int> local;
    std::vector<int>& kept = shown ? *shown : local;
    // Cleared before the first return, so that a caller's list never keeps indices from an earlier
    // drawing.
    kept.clear();
    if (!dc || labels.size() != size_t(layout.Count()) || labels.empty())
        return 0;
    const CGraphStyleSet& style = g_GraphStyleSet;
    const auto& entries = layout.Entries();
    const POINT frontCorner{entries.front().rect.right, entries.front().rect.bottom};
    const POINT backCorner{entries.back().rect.right, entries.back().rect.bottom};
    DrawLineWithEndPixel(dc, frontCorner, backCorner, &style.penAxis.Get());
    // The title names the depth kind; where no label is shown it stands alone on the axis.
    const QString title = GetDepthAxisTitle(GetWaterfallAxeZ(view));
    const auto drawTitle = [&] {
        DrawTextAlongLine(dc, title, backCorner, frontCorner, area, &style.fntAxis, style.clrAxis);
    };
    if (!showLabels) {
        drawTitle();
        return 0;
    }
    // Every record's label that keeps a label height apart when the Z information is always
    // shown; else the two ends of the axis, the others showing under the mouse.
    const bool every = g_UserGlobalSettings.WfAlwDispZDesc != 0;
    int labelHeight = 0;
    const int n = int(labels.size());
    for (int i = 0; i < n; ++i) {
        if (kept.empty()) {
            QSize size;
            // The first label that yields a size sets the height used for all spacing; labels
            // before it that yield none are passed over.
            if (labels[size_t(i)]->GetBoxSize(dc, &size)) {
                labelHeight = size.height();
                kept.push_back(i);
            }
            continue;
        }
        if (!every && i < n - 1)
            continue;
        const int lastBottom = entries[size_t(kept.back())].rect.bottom;
        // With a label height of 14 and record bottoms at 399, 390, 380 and 370, record 0 is kept,
        // 1 is too close (9), 2 is kept (19), and 3 is too close to 2 (10). Being the last, 3
        // takes the place of 2, which leaves 0 and 3.
        if (std::abs(entries[size_t(i)].rect.bottom - lastBottom) >= labelHeight)
            kept.push_back(i);
        else if (i == n - 1)
            kept.back() = i;
    }
    // Two records closer than a label height end here: the back one has replaced the front one, so
    // a single index is left, which cannot show a range.
    if (kept.size() < 2) {
        kept.clear();
        drawTitle();
        return 1;
    }
    // It stands in the middle of the depth line, on the labels' side: the labels between the
    // ends that it would cover make room for it. The ends' labels tell the axis' range, so a
    // title that would cover one of them is left out instead.
    QPolygonF titleBox;
    // The title's outline is needed before any label is drawn, because it decides which labels
    // stay.
    DrawTextAlongLine(dc, title, backCorner, frontCorner, area, &style.fntAxis, style.clrAxis, &titleBox);
    const auto covered = [&](int i) {
        return titleBox.intersects(QPolygonF(QRectF(labels[size_t(i)]->GetTextRect(dc))));
    };
    const int first = kept.front();
    const int last = kept.back();
    const bool showTitle = !covered(first) && !covered(last);
    // The first and last indices are exempt, so at least two labels remain however long the title
    // is.
    if (showTitle)
        std::erase_if(kept, [&](int i) { return i != first && i != last && covered(i); });
    for (int i : kept)
        labels[size_t(i)]->Draw(dc, true, false, false);
    if (showTitle)
        drawTitle();
    return 1;
}

bool IGraphWaterfall::HoverDepthLabels(const std::vector<CZAxeInfo*>& labels, POINT point, int depthBand) {
    bool hadHighlight = false;
    CZAxeInfo* nearest = nullptr;
    long best = LONG_MAX;
    for (CZAxeInfo* label : labels) {
        if (label->m_InUse != 1)
            continue;
        if (label->GetHitState()) {
            // Old highlights are put out in the same pass that looks for the nearest label, and
            // the new one is set only after the loop.
            hadHighlight = true;
            label->m_HitState = 0;
        }
        if (!label->HitTest(point))
            continue;
        const POINT a = label->GetAnchor();
        const long d = long(a.x - point.x) * (a.x - point.x) + long(a.y - point.y) * (a.y - point.y);
        // Squared distances are enough for comparing. On a tie the later label wins, which is also
        // the one drawn on top.
        if (d <= best) {
            best = d;
            nearest = label;
        }
    }
    if (nearest) {
        nearest->m_HitState = 1;
        if (!depthBand) {
            // The list cannot be empty here, as nearest came from it.
            labels.front()->m_HitState = 1;
            labels.back()->m_HitState = 1;
        }
    }
    return hadHighlight;
}

bool IGraphWaterfall::ZoomAtWheel(const CAreaGraph& area, const RECT& front, const ITransform* fx,
                                  const ITransform* fy, CScale* xs, CScale* ys, QPoint local, int delta) {
    // Both values are read before any zoom changes a scale, so x and y refer to the same picture.
    const double xValue = fx->InverseTransform(local.x());
    const double yValue = fy->InverseTransform(local.y());
    // The integer division counts whole notches: a delta of 120 gives 0.1, -240 gives -0.2 and 60
    // gives 0.
    const double factor = (delta / 120) * 0.1;
    if (front.ToQRect().contains(local)) {
        ZoomKeepingZero(xs, factor, xValue);
        ZoomKeepingZero(ys, factor, yValue);
    } else if (area.GetAxisXRect().contains(local)) {
        ZoomKeepingZero(xs, factor, xValue);
    } else if (area.GetAxisYRect().contains(local)) {
        ZoomKeepingZero(ys, factor, yValue);
    } else {
        return false;
    }
    return true;
}

template <class Line>
void IGraphWaterfall::DrawProfileBand(Dc* dc, const std::vector<Line*>& lines, const RecordLayoutList& layout,
                                      double cursor) {
    const int n = int(lines.size());
    const auto& entries = layout.Entries();
    // Two points more than lines: the outline starts on the front record's zero level, runs
    // through each record's value and ends on the back record's zero level.
    std::vector<POINT> points(size_t(n) + 2);
    for (int i = 0; i < n; ++i) {
        Line* line = lines[size_t(i)];
        const ITransform* rx = entries[size_t(i)].transformX.get();
        const ITransform* ry = entries[size_t(i)].transformY.get();
        // Leaves before anything is drawn, so that no band with a gap appears.
        if (!line || !rx || !ry)
            return;
        // The same cursor value lands on a different pixel in each record, since each has its own
        // transform; this gives the band its slant.
        const int px = RoundPixel(rx->Transform(cursor));
        points[size_t(i) + 1] = POINT{px, RoundPixel(ry->Transform(line->GetValueAt(cursor)))};
        if (i == 0)
            points[0] = POINT{px, RoundPixel(ry->Transform(0))};
        if (i == n - 1)
            points[size_t(n) + 1] = POINT{px, RoundPixel(ry->Transform(0))};
    }
    const RECT& front = entries.front().rect;
    const RECT& back = entries.back().rect;
    const std::vector<POINT> prism{POINT{points[0].x, front.bottom}, POINT{points[1].x, front.top},
                                   POINT{points[size_t(n)].x, back.top},
                                   POINT{points[size_t(n) + 1].x, back.bottom}};
    // Values outside a record's y range would otherwise carry the band past the record rectangles.
    // The guard has to live until the polygon is drawn.
    platform::ui::PolygonClipGuard clip(*dc, prism);
    DrawTranslucentPolygon(dc, points.data(), int(points.size()), g_GraphStyleSet.clrCursor,
                           g_GraphStyleSet.clrCursor);
}

// The template's body is visible only in this source, so a further line type needs its own
// instantiation here to link.
template void IGraphWaterfall::DrawProfileBand<IProviderLine>(Dc*, const std::vector<IProviderLine*>&,
                                                              const RecordLayoutList&, double);
template void IGraphWaterfall::DrawProfileBand<IProviderSpecLine>(Dc*, const std::vector<IProviderSpecLine*>&,
                                                                  const RecordLayoutList&, double);
