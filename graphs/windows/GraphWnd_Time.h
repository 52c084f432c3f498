#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/labels/MachLblDlg_Time.h"
#include "graphs/windows/OverlayRef.h"
#include "graphs/windows/TimeFamilyWnd.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class CBuffer_Time;
class CCursorbar;
class CGraphNStatic;
class CGraphTimeWaterfall;
class CMovableLabel;
class CTimeTOTTrendProvider;
class GraphWnd_Time;
class IProviderPolar;
class IProviderSpecLine;
class IProviderTimeLine;

// The trend pane's cursor of the time window: its position is the window's record cursor, so
// moving it in the trend selects the record nearest to that time.
class CCursorDynStatic : public CCursorStatPolar {
public:
    void SetWindow(GraphWnd_Time* window) { m_pWindow = window; }
    GraphWnd_Time* GetWindow() const { return m_pWindow; }
    // The owner's active record time; 0 when it has none.
    double GetPosition() const override;
    bool SetPosition(double x, bool notify) override;

private:
    GraphWnd_Time* m_pWindow = nullptr;
};

// The graph window of time-waveform cells: the records its time buffer selects, in one of
// seven views (waveform, with spectrum, stacked, waterfall, circular, with the overall-value
// trend, with circular), with a dynamic time cursor and its readouts (GraphWnd_TimeCursor.cpp),
// the context menu and commands (GraphWnd_TimeCommands.cpp) and record navigation by keys
// (GraphWnd_TimeNav.cpp).
class GraphWnd_Time : public CTimeFamilyWnd<CBuffer_Time>, public IMachineLabelOwner {
public:
    // --- Views ---
    static constexpr uint32_t ID_VIEW_AMPLITUDE_SPECTRUM = 33825;
    static constexpr uint32_t ID_VIEW_CIRCULAR = 34218;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_CIRCULAR = 34164;
    // --- Cursor modes 0, 1, 7, 4, 8, 9 ---
    static constexpr uint32_t ID_CURSOR_PERIODIC = 33697;
    static constexpr uint32_t ID_CURSOR_DELTA_RMS = 33574;
    static constexpr uint32_t ID_CURSOR_DELTA_0P = 33700;
    static constexpr uint32_t ID_CURSOR_DELTA_PP = 33701;
    // --- Commands ---
    static constexpr uint32_t ID_LOCATE_PEAK = 33604;
    static constexpr uint32_t ID_OFFSET_ON = 34180;
    static constexpr uint32_t ID_OFFSET_OFF = 34181;
    static constexpr uint32_t ID_MULTIPLY = 34249;
    static constexpr uint32_t ID_MACHINE_LABELS = 34551;
    static constexpr uint32_t ID_CORRELATION_OFF = 34564;
    static constexpr uint32_t ID_CORRELATION_NORMAL = 34565;
    static constexpr uint32_t ID_CORRELATION_BIASED = 34566;
    static constexpr uint32_t ID_CORRELATION_UNBIASED = 34567;
    static constexpr uint32_t ID_CORRELATION_PEARSON = 34569;
    static constexpr uint32_t ID_PLAY_SOUND = 34588;
    // The painter kinds passed to the painters.
    static constexpr int kTimePainter = 1;
    static constexpr int kSpectrumPainter = 2;
    static constexpr int kWaterfallPainter = 3;
    static constexpr int kCircularPainter = 4;
    static constexpr int kTrendPainter = 5;
    // The machine-label kind of "DisplayLabel".
    static constexpr int kMachineLabels = 9;

    GraphWnd_Time(GraphParams* params, I_Db* db);
    ~GraphWnd_Time() override;

    int GetGraphWndKind() const override { return kGraphWndTime; }

    // ======== The base's table ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    IGraph* GetActivePainter() override;
    void DestroyPainters() override;
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    int UpdateCursorBar() override;
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reloadBuffer, int resetView) override;
    void SetCursorValue(double time) override;
    void AlignCursor() override;
    int AdoptCursor(ICCursor* cursor, IGraphWnd* source) override;
    int SetDynamicCursorPosition(double x, IGraphWnd* source) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    void OnCursorRecordKey(uint32_t key) override;
    int IsInteractiveView() override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void ChangeDisplayUnit() override;
    bool CanUseRecordCommands() const override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int mode) override;
    void SelectData() override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    // The time painters' overlays: those of the line of the pane being drawn or used.
    int CollectLineMovables(std::vector<IMovable*>& list) override;
    void* GetMarks() override;
    void DeleteAllMarks() override;
    void PlaySignal(int loop, double speedFactor) override;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int ValidateViewMode() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    void DrawExtras() override;
    bool IsMachineLabelDialogOpen() override { return HasMachineLabelWindow(); }
    void LocatePeak() override;

    // --- IMachineLabelOwner (GraphWnd_TimeCommands.cpp) ---
    void UpdateMachineLabels() override;
    QWidget* GetMachineLabelWindow() override;
    platform::ui::HWnd GetMachineLabelHandle() override;
    Json::Value& GetMachineLabelSettings() override;

    // --- ITabWnd ---
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // ======== The window's own operations ========
    void PlacePainters() override;
    // The panes, the waterfall and the trend pane.
    std::vector<IGraph*> AllPainters() const override;
    // The full reset of the scales, and the value reset (amplitude and spectrum amplitude).
    void ResetAllScales();
    void ResetValueScales();
    // The value axis as -L to L by the program's fixed amplitude ranges; false when that rule
    // does not apply to the records.
    bool ApplyFixedValueRange(CScale& scale);
    // The union of the time lines' value ranges as the value axis; false without providers or
    // with a null entry.
    bool GetAmplitudeRange(CScale& scale);
    bool GetSpectrumAmplitudeRange(CScale& scale);
    // The union of the time lines' time ranges in the first line's unit; the spectrum lines'
    // frequency ranges.
    bool GetTimeRange(CScale& scale);
    bool GetFrequencyRange(CScale& scale);
    // The circular axes: as the fixed value range, else from the circular provider.
    bool FitCircularScales(IProviderPolar* circular);
    // The time line of the active record, when the providers hold it; null otherwise.
    IProviderTimeLine* GetActiveTimeLine();
    // The provider a painter draws, as a time line; null when it draws something else.
    IProviderTimeLine* GetPainterTimeLine(IGraph* painter);
    // The spectrum line of view 2; null in other views or without one.
    IProviderSpecLine* GetSpectrumLine();
    // The circular provider of views 5 and 7; null otherwise.
    IProviderPolar* GetCircularProvider();

    // --- Cursors (GraphWnd_TimeCursor.cpp) ---
    // Sets the modes of the cursors and shows or hides the bar; false without data or when the
    // bar cannot be changed.
    bool ApplyCursorMode(int mode) override;
    // Left and Right: the time cursor one sample interval (a tenth with Ctrl) to either side.
    void StepCursorByKey(uint32_t key, IGraph* painter) override;
    // The time line's unit; milliseconds when there is no line.
    static k220::PhysicalUnit GetLineTimeUnit(IProviderTimeLine* line);
    // The sample interval of a line, 1 without one.
    static double GetLineStep(IProviderTimeLine* line);

    // --- The database window's ribbon (GraphWnd_TimeCommands.cpp) ---
    void ToggleAutocorrelation();
    bool IsPearsonAutocorrelation() const;
    bool GetAutocorrelation() const override { return IsPearsonAutocorrelation(); }
    bool IsSoundPlaying() const override;
    bool CanLocatePeak() const;
    // As command 34551; true when the window was opened.
    bool ToggleMachineLabels();
    bool CanShowLabelKind(int kind) const;
    bool HasMachineLabelWindow() const { return machineLabelDlg != nullptr; }
    // The buffer has data, the active record a valid speed and the active cell a machine.
    bool CanShowMachineLabels() const;

    // ======== Members ========
    CCursorDynamic timeCursor;
    CCursorDynamic spectrumCursor;
    CCursorDynStatic trendCursor;
    CCursorDynPolar circularCursor;
    std::vector<IGraph*> painters; // owned
    std::vector<IDataProvider*> providers;
    CGraphTimeWaterfall* waterfallPainter = nullptr; // owned
    INTrendProvider* trendProvider = nullptr;
    CGraphNStatic* trendPainter = nullptr; // owned
    CNUnitScales trendUnitScales;
    CScale trendScale;
    CScale amplitudeScale;
    CScale timeScale;
    CScale recordScale;
    CScale spectrumAmplitudeScale;
    CScale frequencyScale;
    CScale circularScaleX;
    CScale circularScaleY;
    POINT menuPoint{0, 0};
    // The overlay of the last click, found again when a command works on it: the menu, a box
    // or a dialog lets an update rebuild the labels.
    COverlayRef menuItem;
    CMachLblDlg_Time* machineLabelDlg = nullptr; // owned

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;
    void OnDestroy() override;

private:
    // --- Menu and commands (GraphWnd_TimeCommands.cpp) ---
    void ShowContextMenu();
    void SetOrderDirection(int direction) override;
    void SetSortKey(int key) override;
    void SetOffsetMode(int mode);
    void SetAutocorrelation(int mode);
    bool AddLabelAtPoint(IGraph* painter, POINT point);
    // The clicked overlay as a label, once the worker is idle; null when it is gone.
    CMovableLabel* MenuLabel();
    // Edits the clicked user label of the painter, looked up again after the dialog.
    bool EditLabel(IGraph* painter);
    // A copy of the machine label under the menu kept as the user's own label.
    bool SaveLabelAsUser();
    bool DeleteLabelUnderMenu() override;
    bool DeleteAllUserLabels() override;
    bool CopiesWithLegend() const override;
    void MultiplyRecord();
    void OpenMachineLabels();
    void CloseMachineLabels();

    // --- Navigation (GraphWnd_TimeNav.cpp) ---
    // PgUp, PgDn, Up and Down without Shift: the records.
    void StepRecordsByKey(uint32_t key) override;
    // With Shift: the cells.
    void StepCellsByKey(uint32_t key) override;
    // The page size of PgUp and PgDn: the record-window setting.
    static int GetPageSize();

public:
    // --- Menu, commands and sound (GraphWnd_TimeCommands.cpp) ---
    // How the samples are played: the program's sound manager unless a test hands another.
    using SamplePlayer = std::function<bool(const float* samples, int count, int sampleRate, bool loop)>;
    static void SetSamplePlayer(SamplePlayer player);
    // The machine-label window's column choices ("slbl"), kept while the window lives.
    Json::Value machineLabelSettings;
};
