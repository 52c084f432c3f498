#pragma once

#include "graphs/painters/GraphDynamic.h"

#include "platform/ColorRef.h"

#include <QString>

class GraphView;
class IProviderTrend;

// The trends of static (overall) values over time: one or more series on one time axis, each
// with its own y range. One y axis for the active series, or one per unit group when the
// series' units differ (up to "MultiAxeYMaxCount"); limit bands, grid, curves with point marks,
// labels, legends, trend limits, the confirmation marker, the static cursor, the zoom rectangle
// and the captions. Mouse input becomes cursor moves, label drags, zooms and pans.
class CGraphStatic : public IGraphStatic {
public:
    CGraphStatic(IGraphWnd* owner, int painterCode);
    ~CGraphStatic() override;

    int Draw(Dc* target, const RECT* client) override;
    // Into the target; RedrawOverlays draws into the display image.
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    int GetMovables(std::vector<IMovable*>& movables) override;

    // 1 when no series is chosen, the owner groups by unit, the units are not all equal and
    // the groups fit into "MultiAxeYMaxCount"; else 0.
    int HasMixedUnits();
    // The owner when it is a static trend window, else null.
    IGraphWnd* GetStaticOwner() const;

    void SetGraphView(GraphView* view) { m_pView = view; }
    // A strip that shares the time axis of the strip below it.
    void SetSharedTimeAxis(bool on) { m_SharedTimeAxis = on; }
    GraphView* GetGraphView() const { return m_pView; }
    // The time-axis caption pattern of the last axis drawing.
    const QString& GetXCaption() const { return m_XCaption; }

    int DrawAxesAndGrid(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                        const ITransform* y);
    int DrawSeries(Dc* dc, const RECT* client, const CAreaGraph* area);
    int DrawOneSeries(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                      const ITransform* y, IProviderTrend* series, const CScale* xScale, const CScale* yScale,
                      COLORREF colour, int highlight);
    int DrawCaptions(Dc* dc, const CAreaGraph* area);

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;
    void OnMButtonDown(uint32_t flags, POINT point) override;
    // The end of the pan.
    void OnMButtonUp(uint32_t flags, POINT point) override;

private:
    // One strip of a stacked view: this painter shows one series of several.
    bool IsStackedStrip() const;
    // With one painter per series a press makes this painter's series the active one.
    bool ActivateOwnSeries();
    // The series' unit group takes the range of a zoom or pan (when the owner groups).
    void GiveRangeToGroup(int series, const CScale* range);

    GraphView* m_pView = nullptr;
    QString m_XCaption;
    bool m_SharedTimeAxis = false;
};
