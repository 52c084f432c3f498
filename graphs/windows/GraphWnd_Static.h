#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/Cursor.h"
#include "graphs/painters/UnitGroups.h"
#include "graphs/windows/OverlayRef.h"

#include <QRecursiveMutex>

#include <functional>
#include <vector>

class CBufferTrendCells;
class CGraphStatic;
class CMovableLabel;
class CMovableLegend;
class INTrendProvider;
class IProviderTrend;

// The data export dialog the "Export" command opens over a static cell in a unit. It lives
// above the graphs, so the program registers it at start-up; without one the command does
// nothing.
using ExportDataDialogRunner =
    std::function<void(QWidget* parent, CDataCell* cell, const k220::PhysicalUnit& unit)>;
// An empty function removes the dialog.
void SetExportDataDialogRunner(ExportDataDialogRunner runner);
// The registered dialog; empty without one.
const ExportDataDialogRunner& GetExportDataDialogRunner();
// The same dialog over a trend series (the spectrum window's trend "Export").
using ExportSeriesDialogRunner =
    std::function<void(QWidget* parent, INTrendProvider* series, const k220::PhysicalUnit& unit)>;
void SetExportSeriesDialogRunner(ExportSeriesDialogRunner runner);
const ExportSeriesDialogRunner& GetExportSeriesDialogRunner();

// The graph window of static (overall value) cells: the trends of the stored values of one or
// more cells over time, all in one graph (view 1) or one graph per cell stacked in a grid
// (view 3). The series are grouped by display unit; the painters draw one value axis per
// group. The window runs the time cursor and its bar, the user labels of the series, the
// legend, the zoom, unit and export dialogs and the image output.
class GraphWnd_Static : public IGraphWnd, public IUnitGroups {
public:
    // --- Commands ---
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_ADD_LABEL = 33560;
    static constexpr uint32_t ID_ADD_LABEL_TO_CURSOR = 33639;
    static constexpr uint32_t ID_DELETE_LABEL = 33564;
    static constexpr uint32_t ID_EDIT_LABEL = 33566;
    static constexpr uint32_t ID_Y_AXIS_UNIT = 33583;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_DISPLAY_USER_LABELS = 33641;
    static constexpr uint32_t ID_DELETE_ALL_LABELS = 33657;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_STACKED = 33741;
    static constexpr uint32_t ID_EXPORT = 33794;
    static constexpr uint32_t ID_LIMITS_OFF = 34029;
    static constexpr uint32_t ID_LIMITS_ON = 34031;
    // The message box style: OK and Cancel with the question icon.
    static constexpr uint32_t kAskStyle = 0x21;

    // A group of series with one display unit, and their value scales in the same order.
    struct UnitGroup {
        std::vector<IProviderTrend*> providers;
        std::vector<CScale*> scales;
    };

    // Null parameters and database give a window that only initialises its members.
    GraphWnd_Static(GraphParams* params, I_Db* db);
    ~GraphWnd_Static() override;

    int GetGraphWndKind() const override { return kGraphWndStatic; }

    // ======== The window's operations ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    void OnSize(int type, int cx, int cy) override;
    int OnCopyToClipboard() override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int reset) override;
    int CheckForNewData(int reload) override;
    int AlignTime() override;
    void SetCursorValue(double x) override;
    bool GetCursorValue(double* out) const override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    void NotifyCursorChanged() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int IsInteractiveView() override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void ChangeDisplayUnit() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int view) override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    int GetLegendPosition() override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override { return 1; }
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    bool IsPainterPerSeries() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== What the painters and the database window ask directly ========
    // The overlays drawn and hit-tested with the series: its user labels, its alarm-limit
    // overlay while "LimitViewType" is 1 and, in view 1 with several cells, the legend.
    bool GetPainterMovables(IProviderTrend* provider, std::vector<IMovable*>& list);
    bool GetSeriesMovables(IProviderTrend* provider, std::vector<IMovable*>& list) {
        return GetPainterMovables(provider, list);
    }
    // The unit groups by provider; out-of-range indexes give null or do nothing.
    int GetUnitGroupCount() const;
    int FindUnitGroup(IProviderTrend* provider) const;
    IProviderTrend* GetUnitGroupProvider(int index) const;
    CScale* GetUnitGroupScale(int index) const;
    void SetUnitGroupRange(int index, const CScale& scale);
    // IUnitGroups: the same groups by series index.
    int GetGroupOf(int seriesIndex) const override;
    int GetFirstSeriesOf(int group) const override;
    CScale* GetGroupScale(int group) override { return GetUnitGroupScale(group); }
    int GetGroupCount() const override { return GetUnitGroupCount(); }
    void UpdateGroupRange(int group, const CScale& range) override { SetUnitGroupRange(group, range); }
    // The alarm-limit view (1 bands, 2 off, 3 lines; 0 without a buffer); a new mode is stored
    // and drawn.
    int GetLimitViewMode() const;
    void SetLimitViewMode(int mode);
    int GetLimitLevelView() const override { return GetLimitViewMode(); }
    // The limits shown "On": in the form the program setting gives, lines where it gives none.
    static int GetLimitsOnMode();
    // The first series is a static cell's with limit evaluation: its limits can be shown.
    bool CanShowLimitDisplay() const override;
    // The display unit of the active series in view 1 or 3, else the undefined unit.
    k220::PhysicalUnit GetActiveUnit() const;

    // ======== The window's own steps ========
    // The view drawn: the stored one when this window has it, else the single graph (1).
    int GetViewType() const;
    // The stacked graph count of the running program, else the setting.
    static int GetStackedCount();
    // The series the buffer makes current, when it is one of the shown ones.
    IProviderTrend* GetActiveProvider() const;
    int IndexOfProvider(IProviderTrend* provider) const;
    void PlacePainters();
    // The union of the series' time ranges; 0 to 1 and false when none gave one.
    static bool UnionOfTimes(const std::vector<IProviderTrend*>& series, CScale& out);
    // The union of the providers' time ranges; 0 to 1 when none gave one.
    void UnionOfProviderTimes(CScale& out) const;
    // The upper end the pending fit of the time axis gives it, read from the buffer's series
    // now; false when none has a time.
    bool GetPendingFitTimeEnd(double& end) const;
    void FitTimeScale();
    void FitValueScales(bool margin, double lowerBound);
    // The union of every provider's value range (a range of only negative values ends just
    // below zero), 0 to 1 without one; with the margin rule when asked.
    CScale GetCommonValueRange(bool margin) const;
    bool ApplyFixedScales();
    void GroupProvidersByUnit();
    void UnifyGroupRanges();
    int ApplyCursorMode(int mode);
    void ApplyDisplayMode(int view);
    bool SnapCursorToPoint();

    // ======== Commands, labels, legend and dialogs (GraphWnd_StaticCommands.cpp) ========
    void ShowContextMenu();
    void AddLabelAtPoint();
    // The clicked overlay as a user label of the active painter's series, once the worker is
    // idle; null when it is gone. The series is given back.
    CMovableLabel* MenuLabel(IProviderTrend*& series);
    void EditLabel();
    void DeleteLabel();
    void DeleteAllLabels();
    void BuildLegend();
    void ShowExportDialog();
    // The series of the painter: the buffer's active one in view 1, the painter's own in view 3.
    IProviderTrend* GetPainterSeries(IGraph* painter) const;
    // The label dialog's proposal for a point: date and time, value and unit; empty when the
    // time axis is not date and time.
    QString MakeLabelText(IProviderTrend* series, double time, double value) const;
    // Switches user labels on before a label is added, when they were off.
    void EnsureLabelsShown();
    // The label dialog, run modally; a test may answer in its place.
    bool RunLabelDialog(const CMovableLabel* label, const QString& proposed, QString& text, int& link);

    // ======== Members ========
    CBufferTrendCells* buffer = nullptr; // owned
    CCursorStatic cursor;
    std::vector<CGraphStatic*> painters; // owned
    // Swapped whole by the worker's reload under providerLock; the GUI reads it under the lock.
    std::vector<IProviderTrend*> providers;
    mutable QRecursiveMutex providerLock;
    CScale timeScale;
    std::vector<CScale> valueScales;
    // The entries of valueScales by address, as the painters take them.
    std::vector<CScale*> valueScalePointers;
    CMovableLegend* legend = nullptr; // owned
    POINT menuPoint{0, 0};
    // The overlay of the last click, found again when a command works on it: the menu, a box
    // or a dialog lets an update rebuild the labels.
    COverlayRef menuItem;
    std::vector<UnitGroup> unitGroups;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The client area below the cursor bar, in client coordinates.
    RECT GetPainterArea() const;
    // The tiles of view 3 over the area, one per provider; false when the grid does not fit.
    // The strips' tiles, and whether each shares the time axis of the strip below it.
    bool GetTiles(const RECT& area, std::vector<RECT>& tiles, std::vector<uint8_t>& shared) const;
    CGraphStatic* MakePainter(const RECT& area);
    // valueScales emptied and rebuilt with one scale per provider (from 0 to 1, auto-fit).
    void RebuildValueScales();
    // The natural value range of the provider with the margin rule.
    bool GetMarginRange(IProviderTrend* provider, CScale& range, bool margin) const;
    // The bar made (or emptied) for a mode, destroyed for 0; false when that fails.
    bool PrepareCursorBar(int mode);
    void MoveCursorByKey(uint32_t key, IGraph* painter);
};
