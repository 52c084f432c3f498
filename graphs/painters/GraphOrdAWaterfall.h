#pragma once

#include "graphs/painters/MapPainterOpsWaterfall.h"

class IProviderOrdALine;

// The order window's waterfall: one order line per record drawn as centred bars (or gradient
// bars with "WaterfallDrawType" 3) on its own plane along the depth axis, with the depth axis
// and its labels. Two lines or more are always spread to the far corner, whatever the depth
// span. The base image reaches the display image through levels 5 and 6 only.
class CGraphOrdAWaterfall : public CMapWaterfallOps<IGraphOrdA> {
public:
    CGraphOrdAWaterfall(IGraphWnd* owner, int painterCode);

    // The records' lines, front record first.
    void SetLines(const std::vector<IProviderOrdALine*>& lines);

    int Draw(Dc* target, const RECT* client) override;
    int DrawAxesAndGrid(Dc* dc) override;
    int DrawRecords(Dc* dc) override;

protected:
    POINT ComputeCorner(const RECT& plot) const override;
    int GetDepthLabelKind(IGraphWnd* owner) const override;
    bool OwnerHasMovables(IGraphWnd* owner) const override;
    // The active record redrawn in plain bars of the second signal colour.
    int DrawActiveRecord(Dc* target, IProviderLine* active, const RECT& rect, const ITransform* x,
                         const ITransform* y) override;
};
