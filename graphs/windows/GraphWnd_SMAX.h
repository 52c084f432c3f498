#pragma once

#include "graphs/windows/NTrendAmpPhaseWnd.h"

#include <vector>

class CMovableLabel;
class CMovableLegend;
class INTrendProvider;
class IProviderPolar;

// The Smax window: the stored Smax amplitude, its phase and the speed of complex Smax cells over
// time (views 1, 2, 5), amplitude and phase over speed (views 3, 4) or as a polar plot (view 6),
// with a static polar cursor marking one time on every painter.
class GraphWnd_SMAX : public NTrendAmpPhaseWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_POLAR = 33821;
    // The painter kind of the polar plot.
    static constexpr int kPolarPainter = 4;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_SMAX(GraphParams* params, I_Db* db);

    int GetGraphWndKind() const override { return kGraphWndSMAX; }

    // ======== The base's operations ========
    int OnCopyToClipboard() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    void SetCursorValue(double x) override;
    int FillCursorBar() override;
    int PainterShowsActiveSeries(IGraph* painter) override;
    int ActivatePainterSeries(IGraph* painter) override;
    int GetTrendValues(std::vector<double>& values) override;
    void ShowZoomDialog() override;
    bool CanUseRecordCommands() const override;
    void ChangeDisplayUnit() override;
    void AddCursorMarks() override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;

    // ======== Views, scales, legend, cursor (GraphWnd_SMAX.cpp) ========
    // The program's view ("SMAX_Graph_v2" / "ViewType") when 1 to 6, else 5.
    static int GetDefaultViewType();
    int ChangeViewType(int view) { return ApplyViewType(view); }
    // The x range of the data of the current view; 0 in view 6 or at a null series.
    int GetTimeRange(CScale& scale);
    // The speed unit scale of the speed series; a speed axis without span gets one above.
    int FitSpeedUnitScale() override;
    // The overlays a trend painter draws for its series: the legend, the series' labels.
    bool GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list);
    INTrendProvider* LastOfCurrentCell(const std::vector<INTrendProvider*>& list) const;
    IProviderPolar* LastPolarOfCurrentCell() const;
    // Both polar axes with 0 at their centre and one common span; without any span on either
    // axis each is made symmetric from its lower bound and widened to a nice span. 0 without a
    // series.
    static int FitPolarScales(IProviderPolar* series, CScale& x, CScale& y);
    CMovableLegend* GetTrendLegend();
    int ChangeCursorMode(int mode) { return ApplyCursorMode(mode) ? 1 : 0; }

    // ======== Commands, labels, keys (GraphWnd_SMAXCommands.cpp) ========
    void ShowContextMenu();
    void StepCell(bool next);
    int AddLabelAtPoint();
    void EditHitLabel();
    void DeleteHitLabel();
    void DeleteAllUserLabels();
    void ChangeSpeedUnit();
    void SetPhaseType(int type);
    // The label dialog, run modally; the tests answer it.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

protected:
    bool OnCommand(int id, int code) override;
    void FitTimeAxis(const NTrendWindowOps::ScaleContext& context) override;
    double AmplitudeBySpeedFloor(int view, double from) const override;
    int FitPolarAxes(IProviderPolar* series, CScale& x, CScale& y) override;
};
