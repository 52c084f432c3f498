#pragma once

#include "graphs/common/GraphAreas.h"
#include "platform/ui/WinTypes.h"

#include <QPoint>

#include <vector>

class AxisNoteList;
class CAreaGraph;
class CScale;
class CZAxeInfo;
class GraphView;
class IGraphWnd;
class IProviderLine;
class IProviderSpecLine;
class ITransform;
namespace platform::ui {
class Dc;
}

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
    // The depth labels the last depth axis drew, front to back.
    const std::vector<int>& GetShownDepthLabels() const { return m_ShownLabels; }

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
    // The width of the band at the right that depth labels as wide as the sample take in the
    // axis font; 0 for an empty sample.
    static int DepthBandWidth(platform::ui::Dc* dc, const QString& sample);

    // The steps every waterfall painter takes alike; each painter keeps its own locking and
    // its own rules around them.

    // The entry's rectangle and transforms; false outside the layout or without transforms.
    static bool GetLayoutEntry(const RecordLayoutList& layout, int index, RECT* rect, const ITransform** x,
                               const ITransform** y);
    // A record's depth label over its line, which makes the line's record the active one on a
    // click.
    static CZAxeInfo* MakeDepthLabel(IProviderLine* line, POINT anchor, IGraphWnd* owner);
    // The skewed grid by the grid mode through the records, the records' floor and wall lines,
    // the depth corner lines and both axes on the front record. The layout is not empty. The x
    // axis' labels end short of xCaption, the x caption's place under it (empty: none).
    static void DrawLayoutGrid(platform::ui::Dc* dc, const CAreaGraph& area, const RecordLayoutList& layout,
                               int gridMode, const AxisNoteList& xNotes, const AxisNoteList& yNotes,
                               const QRect& xCaption);
    // The depth axis from the front to the back record's corner with its title along it; with
    // showLabels the labels that keep a label height apart front to back (the backmost taking
    // the last place; only the front and back ones unless "Always Display Z Info." is on), less
    // those between the ends that the title covers; a title that would cover an end's label is
    // left out. 0 without labels for every record or without showLabels, else 1.
    // shown, when given, gets the labels drawn, front to back (none under two).
    static int DrawDepthAxisLabels(platform::ui::Dc* dc, const std::vector<CZAxeInfo*>& labels,
                                   const RecordLayoutList& layout, int showLabels, const GraphView* view,
                                   const CAreaGraph* area, std::vector<int>* shown);
    // The nearest label in use under the point lights up, without a depth band together with
    // the front and back labels; every other goes dark. True when one was lit before.
    static bool HoverDepthLabels(const std::vector<CZAxeInfo*>& labels, POINT point, int depthBand);
    // A wheel turn at the local point zooms both scales over the front record, x over the x axis
    // band, y over the y axis band, keeping a from of exactly 0; false elsewhere.
    static bool ZoomAtWheel(const CAreaGraph& area, const RECT& front, const ITransform* fx,
                            const ITransform* fy, CScale* xs, CScale* ys, QPoint local, int delta);
    // The profile at the cursor value through the records' lines (front first, at least two,
    // one layout entry each) as a translucent band clipped to the prism between the front and
    // back records; nothing when a line or transform is missing.
    template <class Line>
    static void DrawProfileBand(platform::ui::Dc* dc, const std::vector<Line*>& lines,
                                const RecordLayoutList& layout, double cursor);

protected:
    std::vector<IProviderSpecLine*> m_LineProviders;
    std::vector<int> m_ShownLabels;
};
