#pragma once

#include "graphs/painters/GraphLineWaterfall.h"

#include <vector>

// The steps the order-analysis and density waterfalls share over the line waterfall: the
// layout with the depth labels' band, the drawing of axes and records, the overlays of the
// active record with the cursor profile, the final pass and the owner's movables. Base is the
// painter's family base; MapPainterOpsWaterfall.cpp makes the bodies for each.
template <class Base> class CMapWaterfallOps : public CLineWaterfallT<Base> {
public:
    using Dc = platform::ui::Dc;
    using RECT = platform::ui::RECT;

    CMapWaterfallOps(IGraphWnd* owner, int painterCode) : CLineWaterfallT<Base>(owner, painterCode) {}

    // The base image, the active record drawn again and the cursor profile.
    int DrawOverlays(Dc* target) override;
    // The extra image (when the target is the display image), then the last layers.
    int DrawFinalPass(Dc* target) override;
    int RedrawOverlays() override;
    int RedrawFinalPass();
    // The owner's movables of the active line, the angle handle, then the cursor in front.
    int GetMovables(std::vector<IMovable*>& movables) override;

    virtual int DrawAxesAndGrid(Dc* dc) = 0;
    virtual int DrawRecords(Dc* dc) = 0;

protected:
    // The owner's kind of depth value that the depth labels show.
    virtual int GetDepthLabelKind(IGraphWnd* owner) const = 0;
    // Whether the owner hands this painter any movables.
    virtual bool OwnerHasMovables(IGraphWnd*) const { return true; }
    // The active line redrawn over its record rectangle in the overlays; 0 stops them.
    virtual int DrawActiveRecord(Dc* target, IProviderLine* active, const RECT& rect, const ITransform* x,
                                 const ITransform* y) = 0;

    // The area laid out on the base image, narrowed by a band at the right for the depth labels
    // when the owner's depth kind has labels and the plot keeps at least the band's width.
    void LayoutWithDepthBand(Dc* base, const RECT& client);
    // Axes and grid, then the records unless aborted; 1 when both were drawn.
    int DrawAxesAndRecords(Dc* base);
};

extern template class CMapWaterfallOps<IGraphOrdA>;
extern template class CMapWaterfallOps<IGraphDensity>;
