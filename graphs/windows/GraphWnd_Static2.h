#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "database/Progress.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/windows/OverlayRef.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/painters/GraphNStatic.h"

#include <QRecursiveMutex>

#include <mutex>
#include <vector>

class CBufferNTrendCells;
class CDataCell;
class CMovableLegend;
class INTrendProvider;
struct ProgressJob;

// The trend window of several static cells: the stored values of every listed cell over time
// (or order or speed) in one graph (view 1), one graph per series stacked in a grid (view 3),
// two cells plotted against each other (view 4) or the series over their second axis
// (view 5). Every physical unit keeps its own value range. The window also runs the
// re-evaluation of alarm states after a limit change through its progress base.
class GraphWnd_Static2 : public IGraphWnd, public CProgress {
    DECLARE_MESSAGE_MAP()
public:
    // --- Private messages the window posts to itself after a Ctrl double click ---
    static constexpr uint32_t WM_ADD_LIMIT_AT_CLICK = 1324;
    static constexpr uint32_t WM_EDIT_LIMIT_AT_ITEM = 1325;

    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_CURSOR_DELTA = 33574;
    static constexpr uint32_t ID_ADD_LABEL = 33560;
    static constexpr uint32_t ID_ADD_LABEL_TO_CURSOR = 33639;
    static constexpr uint32_t ID_DELETE_LABEL = 33564;
    static constexpr uint32_t ID_EDIT_LABEL = 33566;
    static constexpr uint32_t ID_Y_AXIS_UNIT = 33583;
    static constexpr uint32_t ID_AXIS_ORDER = 33595;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DISPLAY_USER_LABELS = 33641;
    static constexpr uint32_t ID_DELETE_ALL_LABELS = 33657;
    static constexpr uint32_t ID_DATA_SELECT = 33680;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_STACKED = 33741;
    static constexpr uint32_t ID_EXPORT = 33794;
    static constexpr uint32_t ID_VIEW_SPEED = 33818;
    static constexpr uint32_t ID_LIMIT_ADD = 33990;
    static constexpr uint32_t ID_LIMIT_EDIT = 33991;
    static constexpr uint32_t ID_LIMIT_DELETE = 33992;
    static constexpr uint32_t ID_NEXT_CELL = 34007;
    static constexpr uint32_t ID_PREVIOUS_CELL = 34008;
    static constexpr uint32_t ID_LIMITS_OFF = 34029;
    static constexpr uint32_t ID_LIMITS_LINES = 34030;
    static constexpr uint32_t ID_LIMITS_BARS = 34031;
    static constexpr uint32_t ID_AXIS_DATE_TIME = 34046;
    static constexpr uint32_t ID_VIEW_DEFAULT_AB = 34059;
    static constexpr uint32_t ID_VIEW_DEFAULT_BA = 34061;
    static constexpr uint32_t ID_VIEW_RELATION = 34064;
    static constexpr uint32_t ID_X_CELL_PREVIOUS = 34067;
    static constexpr uint32_t ID_X_CELL_NEXT = 34068;
    static constexpr uint32_t ID_LIMIT_BY_MOUSE = 34225;
    static constexpr uint32_t ID_DELETE_LESS = 34333;
    static constexpr uint32_t ID_DELETE_GREATER = 34334;
    static constexpr uint32_t ID_SET_ROWS = 34391;
    static constexpr uint32_t ID_REGRESSION = 34417;
    static constexpr uint32_t ID_AXIS_SPEED = 34469;
    static constexpr uint32_t ID_DISPLAY_NOTES = 34612;
    // The message box style: OK and Cancel with the question icon.
    static constexpr uint32_t kAskStyle = 0x21;

    // painterOption goes to the painter of views 1 and 5; the factory gives 0. Null
    // parameters and database give a window that only initialises its members.
    GraphWnd_Static2(GraphParams* params, I_Db* db, int32_t painterOption = 0);
    ~GraphWnd_Static2() override;

    int GetGraphWndKind() const override { return kGraphWndStatic2; }

    // ======== The window's operations, in the order of the window's table ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    int OnCopyToClipboard() override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    bool CanSetRows() const override { return true; }
    // The row-count prompt shared with the spectrum window.
    void SetRows() override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterLButtonUp(uint32_t, POINT, IGraph*) override {}
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int OnPainterMouseWheel(uint32_t flags, int delta, POINT point, IGraph* painter) override;
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reloadBuffer, int resetView) override;
    int CheckForNewData(int flag) override;
    intptr_t OnLegendItemClicked(uintptr_t index, intptr_t lParam) override;
    int AlignTime() override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* x, double* value) override;
    bool CanSetAsReference() const override { return true; }
    int SetAsReference() override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    int GetLegendPosition() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int IsInteractiveView() override;
    int PainterShowsActiveSeries(IGraph* painter) override;
    int ActivatePainterSeries(IGraph* painter) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    int GetLayerTexts(std::vector<StrIntPair>& texts) override;
    bool HasData() const override;
    int GetTrendValues(std::vector<double>& values) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    bool CanZoom() const override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool on) override;
    bool CanUseRecordCommands() const override;
    bool GetShowMarks() const override;
    bool CanChangeUnit() const override { return CanZoom(); }
    void ChangeDisplayUnit() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool CanChangeXUnit() const override { return true; }
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int mode) override;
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
    bool IsPainterPerSeries() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== The window's own virtual operations ========
    // Message 1324: AddLimitValue for the active painter at the click value, after the worker.
    virtual intptr_t AddLimitValueAtClick();
    // Message 1325: EditLimitValue on the overlay under the mouse, after the worker.
    virtual intptr_t EditLimitAtMenuItem();

    // The database window enables its limit-display commands: the first cell evaluates limits.
    bool CanShowLimits() const;
    bool CanShowLimitDisplay() const override { return CanShowLimits(); }

    // ======== Views, layout and scales (GraphWnd_Static2.cpp) ========
    // The stored view type: 1 to 5, else the program's default.
    int GetViewType() const;
    // The run-time row count of "Set Rows" ("StackedGraphCntOverride") when above 0, else
    // "StackedGraphCnt".
    static int GetStackedRowCount();
    int ApplyDisplayMode(int type);
    void FocusFirstPainter();
    INTrendProvider* GetFirstVisibleSeries(const std::vector<INTrendProvider*>& list) const;
    INTrendProvider* GetActiveSeries() const;
    // Copies of the lists, read under seriesLock.
    std::vector<INTrendProvider*> SeriesSnapshot() const {
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        return series;
    }
    std::vector<INTrendProvider*> RelationSnapshot() const {
        std::lock_guard<QRecursiveMutex> guard(seriesLock);
        return relationProviders;
    }
    // The view's series (or the relation view's pairs) collected into the lists; the load's
    // result.
    int CollectSeries(std::vector<INTrendProvider*>& fresh, std::vector<INTrendProvider*>& pairs);
    // The client area below the cursor bar.
    RECT GetPainterArea() const;
    void PlacePainters();
    int FitTimeScale();
    // The horizontal range the cursor moves along: the time, or the number or speed axis.
    const CScale& CursorScale() const;
    void FitUnitScales();
    // The fixed value range of the one-unit case; false when none applies.
    bool GetFixedValueRange(CScale& range) const;
    void BuildTrendLegend();
    void BuildCombinedLegend();
    // The cursor bar made (or emptied) for a mode, destroyed for 0; false when that fails.
    bool PrepareCursorBar(int mode);

    // ======== Cursor, keys and labels (GraphWnd_Static2Cursor.cpp) ========
    bool ApplyCursorMode(int mode);
    bool SnapCursorToPoint();
    void StepCursor(uint32_t key);
    bool AddLabelAtPoint();
    // The proposal of the label dialog for a point of the series.
    QString MakeLabelText(INTrendProvider* series, IGraph* painter, double x, double y) const;
    // The label dialog, run modally; a test may answer in its place.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

    // ======== Context menu and commands (GraphWnd_Static2Commands.cpp) ========
    void ShowContextMenu(POINT point, double value, IGraph* painter);
    bool SelectXCell();
    void ToggleRegression();
    void SetLimitViewType(int type);

    // ======== Limit and value editing (GraphWnd_Static2Limits.cpp) ========
    bool AddLimitValue(IGraph* painter, double clickValue);
    bool EditLimitValue(IMovable* hitItem);
    // The progress worker of the re-evaluation; the job's argument is the cell.
    static void EvaluateCellWorker(ProgressJob* job);
    void DeleteValuesAbove();
    void DeleteValuesBelow();

    // ======== Members ========
    CBufferNTrendCells* buffer = nullptr; // owned
    CCursorStatPolar cursor;
    CScale timeScale;
    CScale xScale;
    CNUnitScales unitScales;
    CNUnitScales relationScales;
    std::vector<CGraphNStatic*> painters;            // owned
    std::vector<INTrendProvider*> series;            // the buffer's
    std::vector<INTrendProvider*> relationProviders; // the buffer's
    // The worker swaps both lists in whole under seriesLock; the GUI thread reads them under it.
    // Never held while waiting for the worker.
    mutable QRecursiveMutex seriesLock;
    double clickValue = 0;
    // Looked up again by each handler: an update may rebuild the overlays after the click.
    COverlayRef menuItem;
    CMovableLegend* trendLegend = nullptr;    // owned
    CMovableLegend* combinedLegend = nullptr; // owned
    int32_t painterOption = 0;
    NTrendRegression regressionLine;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // Where the cursor stood when the bar was filled: its time items keep their texts, so a
    // moved cursor fills the bar anew.
    double m_BarPosition = 0;
    double m_BarRangeEnd = 0;

    intptr_t OnAddLimitAtClickMsg(uintptr_t wParam, intptr_t lParam);
    intptr_t OnEditLimitAtItemMsg(uintptr_t wParam, intptr_t lParam);
    CGraphNStatic* MakePainter(const RECT& area, int kind);
    // The tiles of the stacked view for the painter count; false when the grid does not fit.
    // The strips' tiles, and whether each shares the time axis of the strip below it.
    bool GetTiles(const RECT& area, size_t count, std::vector<RECT>& tiles,
                  std::vector<uint8_t>& shared) const;

public:
    // ======== Steps of the commands and of the value editing ========
    // The user label of the menu's click with its series, looked up once the worker is idle.
    CMovableLabel* MenuLabel(INTrendProvider*& owner);
    void DeleteMenuLabel();
    void EditMenuLabel();
    void DeleteAllUserLabels();
    void DeleteMenuLimit();
    void StepActiveCell(bool next);
    void ToggleLimitEditByMouse();
    void ToggleBranchNotes();
    void ShowExportDialog();
    // Deletes the stored values of the only cell at or above (at or below) a typed threshold.
    void DeleteValuesBeyond(bool above);
};
