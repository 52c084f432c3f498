#pragma once

#include "graphs/common/UnitScales.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/windows/NTrendWnd.h"
#include "graphs/windows/OverlayRef.h"

#include <vector>

class CMovableLabel;
class INTrendProvider;

// The window of phase-shift cells: the stored phase difference of channel B against A, the
// amplitude ratio B/A and the coherence of the two channels, as three trends one above the
// other over date and time or over order, one line per shown cell, with a static cursor whose
// values the cursor bar reads out.
class GraphWnd_PShift : public NTrendWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    static constexpr uint32_t ID_VIEW_PHASE_SHIFT = 33845;
    static constexpr uint32_t ID_NEXT_CELL = 34007;
    static constexpr uint32_t ID_PREVIOUS_CELL = 34008;
    // The painter kind of all three trends.
    static constexpr int kTrendPainter = 2;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_PShift(GraphParams* params, I_Db* db);
    ~GraphWnd_PShift() override;

    int GetGraphWndKind() const override { return kGraphWndPShift; }

    // ======== The base's operations ========
    int OnCopyToClipboard() override;
    bool GetMaxSeverity(int* out) override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) override;
    void SetCursorValue(double x) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    int PainterShowsActiveSeries(IGraph* painter) override;
    int ActivatePainterSeries(IGraph* painter) override;
    int GetTrendValues(std::vector<double>& values) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    bool CanUseRecordCommands() const override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void PlaySignal(int, double) override {}
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // The user labels of a series its painter draws; false without a buffer.
    bool GetPainterMovables(INTrendProvider* series, std::vector<IMovable*>& list);

    // ======== Views, painters, scales, cursor (GraphWnd_PShift.cpp) ========
    // The program's view ("PShift_Graph_v2" / "ViewType") when 1 or 2, else 1.
    static int GetDefaultViewType();
    void PlacePainters() override;
    void FocusFirstPainter() override;
    void ClearSeriesLists() override;
    // The buffer's active series when it is its generator's active one, or null.
    INTrendProvider* GetActiveSeries() const;
    // The data ranges of the axes: the union of the lists' x ranges, the phase union, the ratio
    // union with its margin, the coherence range 0 .. 1.75; false when no series answers.
    bool GetTimeDataRange(CScale& range) const;
    bool GetPhaseDataRange(CScale& range) const;
    bool GetRatioDataRange(CScale& range) const;
    bool GetCoherenceDataRange(CScale& range) const;
    // Fits the time axis and the three unit-scale sets whose flags are set.
    void FitScales();
    // The cursor moved to the first active series' point nearest to it; false when none.
    bool SnapCursor();

    // ======== Menu, commands, labels, keys, zoom (GraphWnd_PShiftCommands.cpp) ========
    void ShowContextMenu();
    void StepCell(bool next);
    void SetPhaseType(int type);
    int AddLabel();
    void EditHitLabel(bool moveFocus);
    void DeleteHitLabel();
    void DeleteAllUserLabels();
    // The label dialog, run modally; true on OK.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

    // ======== Members ========
    CNUnitScales phaseScales;
    CNUnitScales ratioScales;
    CNUnitScales coherenceScales;
    std::vector<CGraphNStatic*> painters;          // owned, top to bottom
    std::vector<INTrendProvider*> phaseSeries;     // the buffer's
    std::vector<INTrendProvider*> ratioSeries;     // the buffer's
    std::vector<INTrendProvider*> coherenceSeries; // the buffer's
    POINT clickPoint{0, 0};
    // The overlay of the last click, found again when a command works on it.
    COverlayRef hitOverlay;

protected:
    bool OnCommand(int id, int code) override;
    // Only the trends' view places a cursor switched on outside the time axis.
    void PlaceCursorInView() override;
    void ResetScaleFits() override;
};
