#pragma once

#include "graphs/painters/GraphDynamic.h"

#include <memory>
#include <vector>

class CMovableSensorLegend;
class QPointF;
class ICursorPolar;
class IProviderPolar;

// The painter of x/y plots whose two axes carry one quantity, so that a data unit covers as
// many pixels across as up: polar trends of amplitude and phase, shaft centre lines and
// orbits. The points of one polar provider are drawn as a line over two equally scaled axes
// with a ring grid, the limit box, coloured rings, tacho ticks and the start marker; the
// overlays add the labels, the polar cursor and the sensor legend. The family base keeps the
// ranges, transforms and view; the polar cursor and the parameter range are this painter's.
class CGraphPolar : public IGraphDynamic {
public:
    CGraphPolar(IGraphWnd* owner, int painterCode);
    ~CGraphPolar() override;

    // --- The owner's stores; not owned ---
    void SetCursor(ICursorPolar* cursor);
    // x, y and the range of the points' parameter (their time or angle) that is shown.
    void SetScales(CScale* x, CScale* y, CScale* parameterRange);
    void SetProvider(IProviderPolar* provider);
    IProviderPolar* GetPolarProvider() const { return m_pPolarProvider; }
    ICursorPolar* GetPolarCursor() const { return m_pPolarCursor; }
    CScale* GetParameterRange() const { return m_pParamRange; }
    CMovableSensorLegend* GetSensorLegend() const { return m_pSensorLegend.get(); }
    // The box the sensor legend took with its texts when last drawn; empty when none was.
    RECT GetSensorLegendExtent() const { return m_SensorLegendExtent; }
    // How often the legend's place was looked for: once per plot and path.
    int GetSensorLegendSearches() const { return m_SensorLegendSearches; }

    // --- The span rules the polar windows apply before drawing ---
    // CScale::FitAspect over the plot of the last layout.
    void FitAspect(CScale* x, CScale* y);
    // target span = source span x W / H about the target's centre (a y range giving x).
    void SetSpanFromHeight(CScale source, CScale* target);
    // target span = source span x H / W about the target's centre (an x range giving y).
    void SetSpanFromWidth(CScale source, CScale* target);
    // The ring grid's first and end ring for the note step: 1 when both ranges hold the origin,
    // else the ring below the nearest of the corners and edge middles; the end ring beyond the
    // farthest.
    static void GetRingRange(const CScale& x, const CScale& y, double step, int& firstRing, int& endRing);

    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    int RedrawOverlays() override;
    ICCursor* GetCursor() override;
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    int GetMovables(std::vector<IMovable*>& movables) override;

    // Background, axis notes, the ring grid (grid mode 4 only) and both axes; 0 without a view.
    int DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                 const ITransform* y);
    // Limit box, rings, the points' line, tacho ticks and the start marker; 0 without points.
    int DrawData(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                 const ITransform* y);
    void DrawStartMarker(Dc* dc, const CAreaGraph* area, const ITransform* x, const ITransform* y);
    // The base image, movables, sensor legend and captions.
    int ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x, const ITransform* y);
    void DrawMovables(Dc* dc, const CAreaGraph* area, const std::vector<IMovable*>& movables,
                      const ITransform* x, const ITransform* y);
    void DrawLabels(Dc* dc, const RECT& plot, const std::vector<IMovable*>& movables, const ITransform* x,
                    const ITransform* y);
    int DrawAxisTitles(Dc* dc, const CAreaGraph* area);

    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;

private:
    // The plot's width and height in pixels of the last layout.
    bool GetPlotSize(double& width, double& height);
    // The limit box: a circle for a square, else two arcs meeting on the longer side's middles.
    void DrawLimitBox(Dc* dc, const RECT& plot, const ITransform* x, const ITransform* y);
    void DrawRings(Dc* dc, const RECT& plot, const ITransform* x, const ITransform* y);
    // The sensor legend for the provider's sensor angles; null without them. Under the lock.
    CMovableSensorLegend* UpdateSensorLegend();
    // The legend goes to the first corner of the plot where it and its texts cover none of the
    // drawn path, else where it covers least of it; chosen as the path is drawn, when the plot,
    // the path or the legend changed. path: the drawn points in pixels.
    void PlaceSensorLegend(Dc* dc, const CAreaGraph* area, const std::vector<QPointF>& path);

    ICursorPolar* m_pPolarCursor = nullptr;
    CScale* m_pParamRange = nullptr;
    IProviderPolar* m_pPolarProvider = nullptr;
    std::unique_ptr<CMovableSensorLegend> m_pSensorLegend;
    // The legend's place as the last drawing of the path on a plot of that rectangle chose it:
    // the screen's and a printout's plots each keep theirs, with the key of the path and legend
    // it was chosen for.
    struct SensorLegendPlace {
        RECT plot{};
        POINT corner{};
        bool full = false;
        size_t key = 0;
    };
    std::vector<SensorLegendPlace> m_SensorLegendPlaces;
    // The ranges as the owner gave them before the last drawing widened one for the plot's
    // aspect, and as that drawing left them: while they stay as left, the next drawing widens
    // the given ones again, so that drawing at other sizes does not keep widening them.
    struct AspectFit {
        const CScale* x = nullptr;
        const CScale* y = nullptr;
        CScale givenX, givenY, fittedX, fittedY;
    };
    AspectFit m_AspectFit;
    int m_SensorLegendSearches = 0;
    RECT m_SensorLegendExtent{};
};
