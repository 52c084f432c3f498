#include "graphs/painters/GraphWaterfall.h"

#include "app/controls/Scale.h"
#include "core/MemoryLimiter.h"
#include "graphs/common/GraphViewDefaults.h"
#include "graphs/common/ZAxeInfo.h"

#include <algorithm>
#include <cmath>

using platform::ui::POINT;
using platform::ui::RECT;

namespace {
constexpr double kRadPerDegree = 0.017453292519943295;
} // namespace

POINT IGraphWaterfall::ComputeDepthOffset(const RECT& plot, const GraphView* view) {
    const double h = plot.bottom - plot.top + 1;
    const double angle = GetWaterfallAngle(view);
    const double overlap = GetWaterfallOverlap(view);
    const double rise = h - overlap / 100.0 * h;
    const double run = angle == 0 ? 0.0 : rise / std::tan(angle * kRadPerDegree);
    return POINT{int(plot.left + run), int(plot.bottom - rise)};
}

POINT IGraphWaterfall::ComputeDepthCorner(const RECT& plot, const GraphView* view, int records,
                                          const CScale* depth) {
    if (records < 2 || !depth || depth->GetSpan() == 0)
        return POINT{plot.left, plot.bottom};
    POINT corner = ComputeDepthOffset(plot, view);
    corner.x = std::min(corner.x, plot.right - kCornerRightMargin);
    corner.y = std::max(corner.y, plot.top + kCornerTopMargin);
    return corner;
}

RECT IGraphWaterfall::ComputeRecordRect(const RECT& plot, POINT corner, int x, int y) {
    RECT r;
    r.left = x;
    r.bottom = y;
    r.right = x + (plot.right - corner.x);
    r.top = plot.top + y - corner.y;
    return r;
}

void IGraphWaterfall::ReleaseDepthLabels(std::vector<CZAxeInfo*>& labels) {
    SuspendMemoryLimiter();
    for (CZAxeInfo* label : labels)
        QueueDelayedRelease(label);
    ResumeMemoryLimiter();
    labels.clear();
}
