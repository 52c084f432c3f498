#pragma once

#include "controls/Scale.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/painters/GraphNStatic.h"
#include "graphs/painters/GraphPolar.h"
#include "graphs/windows/NTrendWindowOps.h"

#include <vector>

class CBufferNTrendCells;
class CDataCell;
class CMovableLabel;
class CMovableLegend;
class CSimpleLabel;
class INTrendProvider;
class IProviderPolar;

// The amplitude-phase window: the stored amplitude, phase and speed of amplitude-phase cells
// over time (views 1, 2), amplitude and phase over speed (views 3, 4) or the measured vector as
// a Nyquist curve (view 6), with a static polar cursor marking one time on every painter.
class GraphWnd_APS : public IGraphWnd {
public:
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_ADD_LABEL = 33560;
    static constexpr uint32_t ID_ADD_LABEL_TO_CURSOR = 33639;
    static constexpr uint32_t ID_DELETE_LABEL = 33564;
    static constexpr uint32_t ID_EDIT_LABEL = 33566;
    static constexpr uint32_t ID_AMPLITUDE_UNIT = 33583;
    static constexpr uint32_t ID_AXIS_ORDER = 33595;
    static constexpr uint32_t ID_AXIS_DATE_TIME = 34046;
    static constexpr uint32_t ID_AXIS_SPEED = 34469;
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_ZERO_PEAK = 33601;
    static constexpr uint32_t ID_DETECT_PEAK_PEAK = 33602;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DISPLAY_USER_LABELS = 33641;
    static constexpr uint32_t ID_DELETE_ALL_LABELS = 33657;
    static constexpr uint32_t ID_DATA_SELECT = 33680;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    static constexpr uint32_t ID_PHASE_AUTO = 33970;
    static constexpr uint32_t ID_VIEW_AMP_PHASE_SPEED_TIME = 33812;
    static constexpr uint32_t ID_VIEW_AMP_PHASE_TIME = 33816;
    static constexpr uint32_t ID_VIEW_AMP_PHASE_SPEED = 33819;
    static constexpr uint32_t ID_VIEW_AMP_SPEED = 33818;
    static constexpr uint32_t ID_VIEW_NYQUIST = 33821;
    static constexpr uint32_t ID_SPEED_UNIT = 33823;
    static constexpr uint32_t ID_NEXT_CELL = 34007;
    static constexpr uint32_t ID_PREVIOUS_CELL = 34008;
    // The message box style: OK and Cancel with the question icon.
    static constexpr uint32_t kAskStyle = 0x21;
    // The painter kinds.
    static constexpr int kAmplitudePainter = 1;
    static constexpr int kPhasePainter = 2;
    static constexpr int kSpeedPainter = 3;
    static constexpr int kNyquistPainter = 4;
    static constexpr int kAmplitudeBySpeedPainter = 5;
    static constexpr int kPhaseBySpeedPainter = 6;

    // Null parameters or database give a window that only builds its members.
    GraphWnd_APS(GraphParams* params, I_Db* db);
    ~GraphWnd_APS() override;

    int GetGraphWndKind() const override { return kGraphWndAPS; }

    // ======== The base's operations ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    int OnCopyToClipboard() override;
    bool UsesDataCell(CDataCell* cell) const override;
    CDataCell* GetActiveDataCell() const override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) override;
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    int CheckForNewData(int flag) override;
    int AlignTime() override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    int GetLegendPosition() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int PainterShowsActiveSeries(IGraph* painter) override;
    int ActivatePainterSeries(IGraph* painter) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    int GetTrendValues(std::vector<double>& values) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool CanUseRecordCommands() const override;
    bool GetShowMarks() const override;
    void ChangeDisplayUnit() override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    bool CanSelectData() const override;
    void SelectData() override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return 1; }
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== Views, painters, scales (GraphWnd_APS.cpp) ========
    // The stored view: 1 to 6, else the program's ("APS_Graph_v2" / "ViewType").
    int GetViewType() const;
    static int GetDefaultViewType();
    // The client area below the cursor bar.
    RECT GetPainterArea() const;
    void PlacePainters();
    void FocusFirstPainter();
    // Switching the view; 0 when the cursor bar could not be made or removed.
    int ApplyViewType(int view);
    // The lists and scales the shared scale rules read.
    NTrendWindowOps::ScaleContext GetScaleContext();
    // The six lists emptied (the buffer owns their series).
    void ClearSeriesLists();
    // The current cell's first series of the list, or null.
    INTrendProvider* FirstOfCurrentCell(const std::vector<INTrendProvider*>& list) const;
    // The current cell's active series (its generator's main series), or null.
    INTrendProvider* GetActiveSeries() const;
    // The first polar series of the current cell, or null.
    IProviderPolar* GetActivePolarSeries() const;
    CMovableLegend* GetTrendLegend();
    void BuildTrendLegend();
    // The cursor bar made (or emptied) for a mode, destroyed for 0; false when that fails.
    bool PrepareCursorBar(int mode);

    // ======== Cursor (GraphWnd_APS.cpp) ========
    bool ApplyCursorMode(int mode);
    bool SnapCursorToActiveSeries();

    // ======== Commands, labels, keys (GraphWnd_APSCommands.cpp) ========
    void ShowContextMenu();
    void StepCell(bool next);
    int AddLabelAtPoint();
    void EditHitLabel();
    void DeleteHitLabel();
    void DeleteAllUserLabels();
    void ChangeSpeedUnit();
    void SetDetectionType(int type);
    void SetPhaseType(int type);
    // The Nyquist double click: the speed label of the nearest point toggled.
    void TogglePointLabel(POINT point, IGraph* painter);
    // The label dialog, run modally; the tests answer it.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

    // ======== Members ========
    CBufferNTrendCells* buffer = nullptr; // owned
    CCursorStatPolar cursor;
    CNUnitScales amplitudeScales;
    CNUnitScales phaseScales;
    CNUnitScales speedScales;
    CScale timeScale;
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
    IMovable* hitOverlay = nullptr;
    CMovableLegend* trendLegend = nullptr;  // owned
    std::vector<CSimpleLabel*> pointLabels; // owned

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    CGraphNStatic* MakeTrendPainter(const RECT& area, int kind);
};
