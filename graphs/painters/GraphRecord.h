#pragma once

#include "graphs/painters/GraphDynamic.h"

class AxisNoteList;
class IProviderRec;

// The base of the recording painters: a long recording over time drawn by the concrete class
// (DrawRecord) over axes and grid that the time painters share (DrawAxesAndGrid); the overlay
// layer holds the zoom rectangle and the captions. No movables.
class IGraphRecord : public IGraphDynamic {
public:
    IGraphRecord(IGraphWnd* owner, int painterCode);

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    int GetMovables(std::vector<IMovable*>& movables) override;
    // The data of the recording into the base image, clipped to the plot.
    virtual int DrawRecord(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                           const ITransform* y) = 0;

    // DrawDynamicAxesAndGrid with the painter's view and ranges.
    int DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                        const ITransform* y);
    // The same for any painter of the family, its view and ranges given.
    static int DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                               const ITransform* y, const GraphView* view, const CScale* xScale,
                               const CScale* yScale, const AxisNoteList* xNotes = nullptr);
    // "s", the recording's y caption and information text.
    int DrawAxisTitles(Dc* dc, const CAreaGraph* area);
    // The base image, the zoom rectangle and the captions onto the target.
    int ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x, const ITransform* y);

    IProviderRec* GetRecordProvider() const;

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;
};

// A recording of equally spaced values, drawn as a curve.
class CGraphRecordVal : public IGraphRecord {
public:
    CGraphRecordVal(IGraphWnd* owner, int painterCode) : IGraphRecord(owner, painterCode) {}
    int DrawRecord(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                   const ITransform* y) override;
    // The first and last index drawn of n values of spacing dt over the x range.
    static void VisibleIndexRange(int n, double dt, const CScale* xScale, int* first, int* last);
};

// A recording of a minimum and a maximum per interval, drawn as vertical ranges.
class CGraphRecordRange : public IGraphRecord {
public:
    CGraphRecordRange(IGraphWnd* owner, int painterCode) : IGraphRecord(owner, painterCode) {}
    int DrawRecord(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                   const ITransform* y) override;
};
