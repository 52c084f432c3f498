#pragma once

#include "graphs/painters/GraphLineWaterfall.h"

class IProviderOrdALine;

// The order window's waterfall: one order line per record drawn as centred bars (or gradient
// bars with "WaterfallDrawType" 3) on its own plane along the depth axis, with the depth axis
// and its labels. Two lines or more are always spread to the far corner, whatever the depth
// span. The base image reaches the display image through levels 5 and 6 only.
class CGraphOrdAWaterfall : public CLineWaterfallT<IGraphOrdA> {
public:
    CGraphOrdAWaterfall(IGraphWnd* owner, int painterCode);

    // The records' lines, front record first.
    void SetLines(const std::vector<IProviderOrdALine*>& lines);

    int Draw(Dc* target, const RECT* client) override;
    // The active record redrawn in plain bars and the cursor profile; the base image first.
    int DrawOverlays(Dc* target) override;
    // The extra image (when the target is the display image), the zoom rectangle or angle
    // handle, the captions and the highlighted depth labels.
    int DrawFinalPass(Dc* target) override;
    int RedrawOverlays() override;
    int RedrawFinalPass();
    int GetMovables(std::vector<IMovable*>& movables) override;

    int DrawAxesAndGrid(Dc* dc);
    int DrawRecords(Dc* dc);

protected:
    POINT ComputeCorner(const RECT& plot) const override;
};
