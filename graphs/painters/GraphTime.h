#pragma once

#include "graphs/painters/GraphDynamic.h"

#include <vector>

class CAreaGraph;
class IMovable;
class IProviderTimeLine;

// The painter of one time waveform: the samples of a time line over an x axis of time, with
// axes, grid, tacho marks, the line's movable labels, the graph cursor, the zoom rectangle and
// the captions. The owner gives the line (SetProvider, read as an IProviderTimeLine), the view,
// both ranges, the cursor and the abort flag; Draw runs on the owner's update worker and draws
// only into the base image, the overlay pass brings it to the display image.
class CGraphTimeBase : public IGraphDynamic {
public:
    CGraphTimeBase(IGraphWnd* owner, int painterCode);
    ~CGraphTimeBase() override;

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;

    // The line the owner gave, when it is a time line.
    IProviderTimeLine* GetLine() const;

    // The base image's copy and the overlay layer onto the target: labels, zoom rectangle and
    // cursor clipped to the plot, then the captions and the active record's frame.
    int ComposeOverlays(Dc* target, CAreaGraph* layout, const ITransform* x, const ITransform* y);
    // The curve of the visible samples and the tacho marks, clipped to the plot.
    int DrawSignal(Dc* dc, const RECT* client, CAreaGraph* layout, const ITransform* x, const ITransform* y);
    // The automatic labels placed and drawn unless they reach the plot's bottom, the user
    // labels, then the hit label on top.
    int DrawLabels(Dc* dc, const ITransform* x, const ITransform* y, const std::vector<IMovable*>& movables);
    int DrawCaptions(Dc* dc, CAreaGraph* layout);

    // The samples first..last that the x range shows, one more on each side; without a range
    // all of them. first > last when none is visible.
    static void VisibleIndexRange(int count, double x0, double dx, const CScale* xRange, int* first,
                                  int* last);
    // The cursor mode a click switches on by "DefTimeCursor"; 0 for none.
    static int CursorModeOfSetting(int setting);

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

protected:
    // The cursor's placement while it follows the mouse: 2 while the time window's machine
    // label dialog is open, else 0.
    int CursorPlacement();
    // A click that zoomed nothing places the time window's cursor, in the mode of
    // "DefTimeCursor", at the point; the mode the window is to switch to, 0 for none.
    int PlaceCursorByClick(POINT point);
};

// The time window's painter: its movables are the window's for the line.
class CGraphTime : public CGraphTimeBase {
public:
    CGraphTime(IGraphWnd* owner, int painterCode) : CGraphTimeBase(owner, painterCode) {}
    int GetMovables(std::vector<IMovable*>& movables) override;
};

// One axis of an orbit record as a time signal: its movables are the orbit window's for the line.
class CGraphOrbitTime : public CGraphTimeBase {
public:
    CGraphOrbitTime(IGraphWnd* owner, int painterCode) : CGraphTimeBase(owner, painterCode) {}
    int GetMovables(std::vector<IMovable*>& movables) override;
};
