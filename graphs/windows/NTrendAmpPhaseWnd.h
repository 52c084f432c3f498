#pragma once

#include "graphs/common/UnitScales.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendWindowOps.h"
#include "graphs/windows/NTrendWnd.h"
#include "graphs/windows/OverlayRef.h"

#include <vector>

class CMovableLegend;
class INTrendProvider;
class IProviderPolar;

// The base of the windows of amplitude, phase and speed over time (views 1, 2), amplitude and
// phase over speed (views 3, 4) and the measured vector on a polar painter (view 6): the
// amplitude-phase and Smax windows. Only the Smax window has view 5, the amplitude alone over
// time, which takes the rules of the views over time.
class NTrendAmpPhaseWnd : public NTrendWnd {
public:
    // --- Commands of both windows ---
    static constexpr uint32_t ID_AMPLITUDE_UNIT = 33583;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    static constexpr uint32_t ID_PHASE_AUTO = 33970;
    static constexpr uint32_t ID_VIEW_AMP_PHASE_SPEED_TIME = 33812;
    static constexpr uint32_t ID_VIEW_AMP_PHASE_TIME = 33816;
    static constexpr uint32_t ID_VIEW_AMP_PHASE_SPEED = 33819;
    static constexpr uint32_t ID_VIEW_AMP_SPEED = 33818;
    static constexpr uint32_t ID_SPEED_UNIT = 33823;
    static constexpr uint32_t ID_NEXT_CELL = 34007;
    static constexpr uint32_t ID_PREVIOUS_CELL = 34008;
    // The painter kinds; kind 4 is the polar painter.
    static constexpr int kAmplitudePainter = 1;
    static constexpr int kPhasePainter = 2;
    static constexpr int kSpeedPainter = 3;
    static constexpr int kAmplitudeBySpeedPainter = 5;
    static constexpr int kPhaseBySpeedPainter = 6;

    // amplitudeView: the window has view 5.
    NTrendAmpPhaseWnd(GraphParams* params, I_Db* db, int (*defaultView)(), bool amplitudeView);
    ~NTrendAmpPhaseWnd() override;

    // ======== The base's operations both windows answer alike ========
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    int OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) override;
    int GetLegendPosition() override;
    int PainterShowsActiveSeries(IGraph* painter) override;
    int ActivatePainterSeries(IGraph* painter) override;
    void AutoScale() override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== Views, painters, scales (NTrendAmpPhaseWnd.cpp) ========
    void PlacePainters() override;
    void FocusFirstPainter() override;
    // The lists and scales the shared scale rules read.
    NTrendWindowOps::ScaleContext GetScaleContext();
    // The six lists emptied (the buffer owns their series).
    void ClearSeriesLists() override;
    // The current cell's first series of the list, or null.
    INTrendProvider* FirstOfCurrentCell(const std::vector<INTrendProvider*>& list) const;
    // The index of the current cell's first amplitude series over time; the list's size when
    // it has none.
    size_t CurrentCellIndex() const;
    // The current cell's active series (its generator's main series), or null.
    INTrendProvider* GetActiveSeries() const;
    // The first polar series of the current cell, or null.
    IProviderPolar* GetActivePolarSeries() const;
    // The speed unit scale of the speed series.
    virtual int FitSpeedUnitScale();
    // The cursor on the active amplitude series' point nearest to it; false when none.
    bool SnapCursorToActiveSeries();
    // The legend's entries for the current view: one for each amplitude series over time.
    void BuildTrendLegend();
    // The cursor bar made (or emptied) for a mode, destroyed for 0; false when that fails.
    bool PrepareCursorBar(int mode);

    // ======== Members ========
    CNUnitScales amplitudeScales;
    CNUnitScales phaseScales;
    CNUnitScales speedScales;
    CScale speedAxisScale;
    CScale polarXScale;
    CScale polarYScale;
    std::vector<CGraphNStatic*> painters;    // owned, top to bottom
    std::vector<CGraphPolar*> polarPainters; // owned, at most one
    std::vector<INTrendProvider*> amplitudeSeries;
    std::vector<INTrendProvider*> phaseSeries;
    std::vector<INTrendProvider*> speedSeries;
    std::vector<INTrendProvider*> amplitudeBySpeed;
    std::vector<INTrendProvider*> phaseBySpeed;
    std::vector<IProviderPolar*> polarSeries;
    POINT clickPoint{0, 0};
    // The overlay of the last click, found again when a command works on it.
    COverlayRef hitOverlay;
    CMovableLegend* trendLegend = nullptr; // owned

protected:
    int OnCreate() override;
    void PlaceCursorInView() override;
    void ResetScaleFits() override;
    // The time axis of the views over time, when it fits itself.
    virtual void FitTimeAxis(const NTrendWindowOps::ScaleContext& context);
    // The lower bound of the amplitude axis over speed for the data's lower bound (above 0 the
    // axis starts at 0).
    virtual double AmplitudeBySpeedFloor(int view, double from) const;
    // Both polar axes for the series.
    virtual int FitPolarAxes(IProviderPolar* series, CScale& x, CScale& y);
    CGraphNStatic* MakeTrendPainter(const RECT& area, int kind);

private:
    // The lists one load fills, aside from the window's until they are swapped in.
    struct SeriesLists {
        std::vector<INTrendProvider*> amplitude, phase, speed, amplitudeBySpeed, phaseBySpeed;
        std::vector<IProviderPolar*> polar;
    };
    // The view's series collected into the lists; the load's result.
    int CollectSeries(SeriesLists& lists);

    bool amplitudeView;
};
