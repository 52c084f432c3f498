#pragma once

#include "controls/AxisTransform.h"
#include "graphs/common/GraphAreas.h"
#include "graphs/painters/GraphDynamic.h"
#include "graphs/painters/GraphWaterfall.h"

#include <memory>
#include <vector>

class AxisNoteList;
class CMovableWfAnglOvrlp;
class CZAxeInfo;
class IProviderLine;

// The waterfall machinery of the time-signal and order-analysis waterfalls, over lines of any
// kind with linear axes: the record layout along the depth axis, the skewed grid, the depth
// axis and labels, the profile at the cursor, the captions, the wheel and the mouse. Base is
// the family base of the painter (IGraphDynamic or IGraphOrdA). Level 4 draws the base image,
// level 5 the extra image (active record, profile, cursor), level 6 the display image (zoom
// rectangle or angle handle, captions, highlighted depth labels).
template <class Base> class CLineWaterfallT : public Base, public IGraphWaterfall {
public:
    using Dc = platform::ui::Dc;
    using POINT = platform::ui::POINT;
    using RECT = platform::ui::RECT;

    CLineWaterfallT(IGraphWnd* owner, int painterCode);
    ~CLineWaterfallT() override;

    void SetScales(CScale* x, CScale* y, CScale* depth);
    POINT GetDepthOrigin(POINT* out) override;
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;

    // The first line that is its buffer's active record, with its index (-1 when none).
    IProviderLine* FindActiveProvider(int* index) const;
    int DrawCursorProfile(Dc* dc, const RECT* active, const ITransform* x, const ITransform* y);
    int DrawWaterfallMovables(Dc* dc, const std::vector<IMovable*>& movables);
    // Captions of the active line placed by the front record: x and y caption, information,
    // "[" record text "]", the confirmation text and the window's filter caption.
    int DrawCaptions(Dc* dc, const CAreaGraph* area);
    // The highlighted depth labels from the back to the front, in their plain colours.
    void DrawHighlightedLabels(Dc* dc);
    int DrawDepthAxis(Dc* dc, int showLabels);
    void ReleaseZAxisInfos() { ReleaseDepthLabels(m_DepthLabels); }

    const RecordLayoutList& GetRecordLayout() const { return m_RecordLayout; }
    const std::vector<CZAxeInfo*>& GetDepthLabels() const { return m_DepthLabels; }
    const std::vector<IProviderLine*>& GetLines() const { return m_Lines; }
    CMovableWfAnglOvrlp* GetAngleOverlay() const { return m_pAngleOverlay.get(); }
    int HasDepthBand() const { return m_DepthBand; }

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;
    void OnSize(uint32_t type, int cx, int cy) override;

protected:
    int OnCreate() override;
    // The base, display and extra images at the size; the display image with "Loading" when
    // asked.
    void CreateThreeImages(int cx, int cy, bool loading);

    // The far corner of the view's angle and overlap, kept inside the plot's margins.
    static POINT ClampedOffset(const RECT& plot, const GraphView* view);
    // The corner of the current area: each waterfall has its own rule.
    virtual POINT ComputeCorner(const RECT& plot) const = 0;
    // The corner, the depth transforms and a layout entry with linear transforms and a depth
    // label (with the owner when given) for each non-null line.
    void LayoutRecords(const RECT& plot, IGraphWnd* labelOwner);
    // Background, skewed grid by the view's grid mode through the records, the records' floor
    // and wall lines, the depth corner lines and both axes on the front record.
    void DrawRecordGrid(Dc* dc, const AxisNoteList& xNotes, const AxisNoteList& yNotes);
    // The linear y notes (and, without orders, x notes) over the front record's transforms.
    void CalculateNotes(Dc* dc, AxisNoteList* xNotes, AxisNoteList& yNotes) const;
    bool LayoutMatches() const { return m_RecordLayout.Count() == int(m_Lines.size()); }
    bool GetEntry(int index, RECT* rect, const ITransform** x, const ITransform** y) const;
    // The active line with its layout entry; the front record's entry without an active line
    // (untouched outputs without that either).
    IProviderLine* ActiveEntry(RECT* rect, const ITransform** x, const ITransform** y) const;
    // The last layers of the final pass: zoom rectangle or angle handle, captions, highlighted
    // depth labels.
    void DrawFinalLayers(Dc* target);
    bool FrontIsEmpty() const;
    // The line's depth value, its index when it has none.
    static double DepthOf(IProviderLine* line, int index);
    // The source's painted rectangle onto the target, under the lock.
    void CopyAreaFrom(Dc* target, COffscreenBitmap& source);
    // The area's rectangle with the depth labels' band: what the images share.
    QRect PaintedRect();
    void RequestLevel(int level);
    // The steps of the mouse handlers under the painter's lock; each answers the update level.
    int PressAt(uint32_t flags, POINT point);
    int DragAt(POINT point);
    int PanAt(POINT point);
    int HoverAt(POINT point);
    // A click on a depth label: the line's record becomes the active one, then the owner hears
    // of it (outside the painter's lock).
    void ActivateLine(IProviderLine* line, uint32_t flags, POINT point);
    // The angle handle, made on first use over the view.
    CMovableWfAnglOvrlp* AngleOverlay(GraphView* view);

    std::vector<IProviderLine*> m_Lines;
    CScale* m_pDepthScale = nullptr;
    std::unique_ptr<CLinearTransform> m_pXDepth;
    std::unique_ptr<CLinearTransform> m_pYDepth;
    RecordLayoutList m_RecordLayout;
    std::vector<CZAxeInfo*> m_DepthLabels;
    // The line of each depth label.
    std::vector<IProviderLine*> m_LabelLines;
    std::unique_ptr<CMovableWfAnglOvrlp> m_pAngleOverlay;
    int m_DepthBand = 0;
    // The width of the depth labels' band right of the area (0 without it).
    int m_DepthBandWidth = 0;
    // The profile with fewer than two lines: 1 draws the cursor alone, 0 nothing.
    int m_CursorWithoutProfile = 1;
    // The angle handle drawn highlighted (1) or in its plain colours (0).
    int m_HandleHighlight = 1;
};

extern template class CLineWaterfallT<IGraphDynamic>;
extern template class CLineWaterfallT<IGraphOrdA>;
extern template class CLineWaterfallT<IGraphDensity>;
