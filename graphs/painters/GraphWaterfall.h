#pragma once

#include "platform/ui/WinTypes.h"

#include <vector>

class CScale;
class CZAxeInfo;
class GraphView;
class IProviderSpecLine;
class ITransform;

// The side of a waterfall painter that its angle and overlap handle sees: the records' lines
// (front record first) and the depth corner. Every record of a waterfall gets its own record
// rectangle, shifted right and up along the depth axis by its depth value; the geometry below
// is shared by all waterfall painters so that they lay records out the same way.
class IGraphWaterfall {
public:
    using POINT = platform::ui::POINT;
    using RECT = platform::ui::RECT;

    // The depth corner is kept this far inside the plot's right and top edges.
    static constexpr int kCornerRightMargin = 100;
    static constexpr int kCornerTopMargin = 10;

    virtual ~IGraphWaterfall() = default;

    // The depth corner of the current layout, also written to out when given.
    virtual POINT GetDepthOrigin(POINT* out) = 0;

    // The records' lines, front first; not owned.
    void SetLineProviders(const std::vector<IProviderSpecLine*>& lines) { m_LineProviders = lines; }
    const std::vector<IProviderSpecLine*>& GetLineProviders() const { return m_LineProviders; }

    // The unlimited corner of the view's angle and overlap over the plot: rise = (1 - overlap /
    // 100) x height, run = rise / tan(angle) (0 for angle 0); (left + run, bottom - rise).
    static POINT ComputeDepthOffset(const RECT& plot, const GraphView* view);
    // The depth corner: the plot's bottom-left with fewer than two records or a depth span of
    // 0, else the offset kept left of right - 100 and below top + 10.
    static POINT ComputeDepthCorner(const RECT& plot, const GraphView* view, int records,
                                    const CScale* depth);
    // The rectangle of a record at depth pixel (x, y): the plot's size less the depth offset,
    // its bottom-left at the pixel.
    static RECT ComputeRecordRect(const RECT& plot, POINT corner, int x, int y);
    // The labels go to the delayed release with the memory limiter held off meanwhile, since
    // other objects may still hold them; the vector is emptied.
    static void ReleaseDepthLabels(std::vector<CZAxeInfo*>& labels);

protected:
    std::vector<IProviderSpecLine*> m_LineProviders;
};
