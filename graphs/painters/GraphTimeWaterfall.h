#pragma once

#include "graphs/painters/GraphLineWaterfall.h"

class IProviderTimeLine;

// The time window's waterfall: one time signal per record, each on its own plane along a
// depth axis of the record's time, the front record black and the farther ones in lighter
// greys, negative samples at the baseline. No depth axis, no gradient bar; the angle handle
// and the cursor are its only movables.
class CGraphTimeWaterfall : public CLineWaterfallT<IGraphDynamic> {
public:
    CGraphTimeWaterfall(IGraphWnd* owner, int painterCode)
        : CLineWaterfallT<IGraphDynamic>(owner, painterCode) {}

    // --- The owner's setters ---
    void ClearLines() { m_Lines.clear(); }
    // A null line is ignored.
    void AddLine(IProviderTimeLine* line);

    int Draw(Dc* target, const RECT* client) override;
    // The active record highlighted, the profile and the cursor into the extra image.
    int RedrawOverlays() override;
    // The extra image, the zoom rectangle or angle handle, the captions and the highlighted
    // depth labels into the display image.
    int RedrawFinalPass();
    int GetMovables(std::vector<IMovable*>& movables) override;

    int DrawAxesAndGrid(Dc* dc);
    int DrawRecords(Dc* dc);
    int DrawTimeOverlays(Dc* target);
    int DrawTimeFinalPass(Dc* target);

    // The grey of a record: the front record black, the back one (200, 200, 200).
    static int RecordGrey(int index, int count);

protected:
    POINT ComputeCorner(const RECT& plot) const override;
};
