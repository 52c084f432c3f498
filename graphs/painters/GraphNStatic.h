#pragma once

#include "controls/AxisTransform.h"
#include "controls/TrendPoint.h"
#include "graphs/painters/GraphDynamic.h"
#include "platform/ColorRef.h"

#include <QString>

#include <atomic>
#include <cfloat>
#include <memory>
#include <mutex>
#include <vector>

class CCursorStatPolar;
class CHidingLegend;
class CMovableTrendRef;
class CNTrendProvider_Combined;
class CNUnitScales;
class GraphView;
class INTrendProvider;
class ITrendReferenceSource;

// The regression line the static-value window gives its trend painter; DBL_MAX marks a value
// as not set, and the line is drawn only when all six are set.
struct NTrendRegression {
    double slope = DBL_MAX;
    double intercept = DBL_MAX;
    double startX = DBL_MAX;
    double startY = DBL_MAX;
    double endX = DBL_MAX;
    double endY = DBL_MAX;

    bool IsSet() const {
        return slope != DBL_MAX && intercept != DBL_MAX && startX != DBL_MAX && startY != DBL_MAX &&
               endX != DBL_MAX && endY != DBL_MAX;
    }
};

// The trend painter of N-trend series: static values over time (or order or speed) from many
// records or cells, one y axis per physical unit, the active series' axis first. Besides the
// graph it has the last-value form (one large value while no series has two points) and the
// colour form of a combined series (circles coloured by the third value). The transforms are
// rebuilt by each Draw on the owner's worker and read by the mouse handlers on the GUI thread,
// both under the painter's lock.
class CGraphNStatic : public IGraph {
public:
    CGraphNStatic(IGraphWnd* owner, int painterCode);
    ~CGraphNStatic() override;

    // --- The painter's operations ---
    int Draw(Dc* target, const RECT* client) override;
    int DrawOverlays(Dc* target) override;
    // The x transform and the active series' y transform; 1 when both exist.
    int GetTransforms(const ITransform** x, const ITransform** y) override;
    int RedrawOverlays() override;
    void ShowContextMenu(uint32_t flags, POINT point) override;
    int ZoomByWheel(uint32_t keys, int delta, POINT screenPoint) override;
    void GetXScale(CScale* out) override;
    void GetYScale(CScale* out) override;
    int PixelToValue(const POINT* point, double* x, double* y) override;
    ICCursor* GetCursor() override;
    int GetMovables(std::vector<IMovable*>& movables) override;
    // The text put before the active series' information text; empty here.
    virtual void GetTitlePrefix(QString* out);

    // --- The window's setters; nothing given is owned ---
    // 0 and nothing appended for null, else 1.
    int AddProvider(INTrendProvider* provider);
    void ClearProviders();
    // Stored only when x and the unit ranges are both given; z may be null.
    void SetScales(CScale* x, CNUnitScales* unitScales, CScale* z);
    void SetCursor(CCursorStatPolar* cursor) { m_pCursor = cursor; }
    void SetGraphView(GraphView* view) { m_pView = view; }
    // On creates the colour legend, off deletes it.
    void SetColourMode(int on);
    // One strip of several stacked in a window: it keeps its axes below the least graph height.
    void SetStackedStrip(bool on) { m_StackedStrip = on; }
    // A strip that shares the time axis of the strip below it.
    void SetSharedTimeAxis(bool on) { m_SharedTimeAxis = on; }

    // --- Queries ---
    // The first series whose generator is its buffer's active one; -1 when none.
    int GetActiveIndex();
    // The only series, else the active one, else the first; null without series.
    INTrendProvider* GetActiveProvider();
    // The series at the active index; null when none is active.
    INTrendProvider* GetMarkedProvider();
    const ITransform* GetActiveYTransform();
    CScale* GetActiveYScale();
    // 1 in last-value mode while no series has more than one point.
    int IsLastValueMode();
    // The series whose unit owns the y-axis band under the point; null unless there are at
    // least two unit ranges and two series.
    INTrendProvider* FindProviderAtAxis(POINT point);

    int GetProviderCount() const;
    INTrendProvider* GetProviderAt(int index) const;
    // The list as it is now, for the GUI thread.
    std::vector<INTrendProvider*> CopyProviders();
    const ITransform* GetXTransform() const { return m_pXTransform.get(); }
    const UnitTransformList& GetYTransforms() const { return m_YTransforms; }
    CScale* GetXScalePtr() const { return m_pXScale; }
    // The last drawing found no record of the active series with a speed on the speed axis.
    bool ShowsNoSpeed() const { return m_NoSpeed; }
    CNUnitScales* GetUnitScales() const { return m_pUnitScales; }
    CScale* GetZScale() const { return m_pZScale; }
    GraphView* GetGraphView() const { return m_pView; }
    CCursorStatPolar* GetStaticCursor() const { return m_pCursor; }
    int GetColourMode() const { return m_ColourMode; }
    CHidingLegend* GetColourLegend() const { return m_pColourLegend.get(); }
    const QString& GetXCaption() const { return m_XCaption; }

    // Written directly by the windows.
    int32_t m_LastValueMode = 0;
    int32_t m_HideMarkers = 0;
    NTrendRegression m_Regression;

    // --- Mouse handling (GraphNStaticMouse.cpp) ---
    void OnLButtonDown(uint32_t flags, POINT point) override;
    void OnLButtonUp(uint32_t flags, POINT point) override;
    void OnLButtonDblClk(uint32_t flags, POINT point) override;
    void OnMButtonDown(uint32_t flags, POINT point) override;
    void OnMButtonUp(uint32_t flags, POINT point) override;
    void OnMouseMove(uint32_t flags, POINT point) override;
    void OnSize(uint32_t type, int cx, int cy) override;

    // The value axis's caption of the active series where one axis is drawn.
    QString GetActiveYCaption();

protected:
    int OnCreate() override;

    int DrawAxes(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                 const ITransform* y);
    int DrawAllSeries(Dc* dc, const RECT* client, const CAreaGraph* area);
    int DrawSeries(Dc* dc, const RECT* client, const CAreaGraph* area, const ITransform* x,
                   const ITransform* y, INTrendProvider* series, const CScale* xScale,
                   const CScale* unitScale, COLORREF colour, int selected);
    int DrawGeneratorLimits(Dc* dc, INTrendProvider* series, const ITransform* x, const ITransform* y,
                            const RECT* plot, int limitView);
    int DrawCombinedSeries(Dc* dc, const CAreaGraph* area, const ITransform* x, const ITransform* y,
                           CNTrendProvider_Combined* series, const CScale* xScale, const CScale* unitScale,
                           const CScale* zScale);
    int DrawRegressionLine(Dc* dc, const ITransform* x, const ITransform* y, const RECT* plot);
    int DrawLastValue(Dc* dc, const RECT* client);
    void DrawLargeValue(Dc* dc, const RECT* rect, const NTrendPoint& point, const QString& unitText);
    int ComposeOverlays(Dc* target, const CAreaGraph* area, const ITransform* x, const ITransform* y);
    int DrawMovables(Dc* dc, const ITransform* x, const ITransform* y, const CAreaGraph* area,
                     const std::vector<IMovable*>& movables);
    int DrawAxisTitles(Dc* dc, const CAreaGraph* area);

    // The grid mode of the view (1..4), else the program's.
    int GetGridMode() const;
    // The limit display of the view (1..3), else the program's.
    int GetLimitView() const;
    // The y transform and range of the series' unit; null when the unit has none.
    const ITransform* FindYTransform(INTrendProvider* series) const;
    CScale* FindUnitScale(INTrendProvider* series) const;

    std::vector<INTrendProvider*> m_Providers;
    mutable std::mutex m_ProvidersLock;
    UnitTransformList m_YTransforms;
    std::unique_ptr<ITransform> m_pXTransform;
    CCursorStatPolar* m_pCursor = nullptr;
    CScale* m_pXScale = nullptr;
    CNUnitScales* m_pUnitScales = nullptr;
    CScale* m_pZScale = nullptr;
    GraphView* m_pView = nullptr;
    QString m_XCaption;
    std::vector<std::unique_ptr<CMovableTrendRef>> m_TrendRefs;
    std::vector<std::unique_ptr<ITrendReferenceSource>> m_TrendRefSources;
    int32_t m_ColourMode = 0;
    bool m_StackedStrip = false;
    bool m_SharedTimeAxis = false;
    std::unique_ptr<CHidingLegend> m_pColourLegend;
    // The label kind the time notes chose at the last axis drawing, for the range texts.
    int m_TimeLabelKind = 4;
    // On the speed axis: no record of the active series has a speed (the header says so).
    std::atomic<bool> m_NoSpeed{false};
};
