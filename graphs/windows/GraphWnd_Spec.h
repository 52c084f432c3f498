#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "database/Progress.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/common/UnitScales.h"
#include "graphs/data/Cursor.h"
#include "graphs/data/CursorPolar.h"
#include "graphs/data/ISpectrumBufferOwner.h"
#include "graphs/families/IFamilyListOwner.h"
#include "graphs/labels/MachineLabel.h"
#include "graphs/windows/IGWndDyn.h"
#include "graphs/windows/OverlayRef.h"
#include "tools/HarmAnalysis.h"

#include <QRecursiveMutex>

#include <cfloat>
#include <cstdint>
#include <memory>
#include <vector>

class CBuffer_Spec;
class CDataCell;
class CFamilyList;
class CGraphNStatic;
class CGraphSpec;
class CGraphSpecLayer;
class CGraphSpecWaterfall;
class CGraphSpectrgrph;
class CMachLblDlg_Spec;
class CMovableLabel;
class CMovableLegend;
class CProvideSpecLineFlag;
class IDataProvider;
class IMovable;
class INTrendProvider;
class IProviderSpecLine;
class ISpectrumLabelOwner;
class IHarmOutput;
class CDataCellSpecType;
struct DynRecordHeader;
struct DynSample;
struct MeasValue;
struct TrendCriteria;
struct TrendSource;
struct ProgressJob;

// The worker of the sideband test under the progress window: the window is the argument, the
// trace output (may be null) the user data.
void SidebandPeakWorker(ProgressJob* job);

// The graph window of spectrum cells: the spectra of one or more cells in one of eight view
// modes (amplitude, with phase, with an amplitude trend over time or speed, stacked, waterfall,
// spectrogram and overlay), each drawn by its own painters over the client area below the
// cursor bar.
class GraphWnd_Spec : public IGraphWnd,
                      public CProgress,
                      public IGWndDyn,
                      public IFamilyListOwner,
                      public ISpectrumBufferOwner {
    DECLARE_MESSAGE_MAP()
public:
    // --- The window's own messages ---
    static constexpr uint32_t WM_SPEC_ADD_BAND = 1424;
    static constexpr uint32_t WM_SPEC_EDIT_BAND = 1425;
    static constexpr uint32_t WM_SPEC_DELETE_BAND = 1426;
    static constexpr uint32_t WM_SPEC_ADD_LIMIT_VALUE = 1427;
    static constexpr uint32_t WM_SPEC_EDIT_LIMIT_VALUE = 1428;
    static constexpr uint32_t WM_SPEC_DELETE_LIMIT_VALUE = 1429;
    static constexpr uint32_t WM_SPEC_SELECT_FAMILY = 1430;
    static constexpr uint32_t WM_SPEC_KEEP_CURSOR = 1647;

    // --- View modes ---
    enum ViewMode : int {
        kViewAmplitude = 1,
        kViewAmplitudePhase = 2,
        kViewAmplitudeTrend = 3,
        kViewWaterfall = 4,
        kViewUnused = 5,
        kViewAmplitudeStacked = 6,
        kViewSpectrograph = 7,
        kViewAmplitudeTrendAmplSpd = 8,
        kViewOverlay = 9,
    };

    // --- View commands ---
    static constexpr uint32_t ID_VIEW_AMPLITUDE = 33734;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_PHASE = 33736;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_TREND = 33740;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_STACKED = 33741;
    static constexpr uint32_t ID_VIEW_WATERFALL = 33742;
    static constexpr uint32_t ID_VIEW_SPECTROGRAPH = 34004;
    static constexpr uint32_t ID_VIEW_AMPLITUDE_TREND_SPEED = 34124;
    static constexpr uint32_t ID_VIEW_OVERLAY = 34194;

    // The spectrum cell type and the cepstrum cell type.
    static constexpr int kSpectrumCellType = 7;
    static constexpr int kCepstrumCellType = 47;

    GraphWnd_Spec(GraphParams* params, I_Db* db);
    ~GraphWnd_Spec() override;

    int GetGraphWndKind() const override { return kGraphWndSpectrum; }

    // ======== Structure, data and view modes (GraphWnd_Spec.cpp) ========
    void* CreateDataBuffer() override;
    void DeleteDataBuffer() override;
    bool UsesDataCell(CDataCell* cell) const override;
    bool GetMaxSeverity(int* out) override;
    CDataCell* GetActiveDataCell() const override;
    bool CanSetRows() const override { return true; }
    int CheckForNewData(int flag) override;
    int AlignTime() override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    bool CanSetAsReference() const override;
    int SetAsReference() override;
    bool ApplyRecordSelection(const std::vector<int>& records) override;
    bool IsRecordSelected(int* selected, int* total) override;
    int WriteGraphParams() override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetShowMarks(bool show) override;
    bool GetShowMarks() const override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    bool CanSelectData() const override { return true; }
    void SelectData() override;
    void* GetMarks() override;
    void DeleteAllMarks() override;
    int ValidateViewMode() override;

    // The view mode in force (the buffer's getter); 1 without a buffer.
    int GetViewMode() const;
    // The buffer holds several spectra.
    bool HasSeveralSpectra() const;
    // The active record carries phase.
    bool ActiveRecordHasPhase() const;
    // The number of data cells shown.
    int GetShownCellCount() const;
    // The active data cell is a cepstrum.
    bool IsCepstrum() const;

    // ======== Painters, layout, update levels and scales (GraphWnd_SpecPaint.cpp) ========
    void OnSize(int type, int cx, int cy) override;
    void DestroyPainters() override;
    int ReloadData(int reload, int fit) override;
    void RefreshPainters(bool now) override;
    bool IsSpectrogramMode() override;
    void OnCursorRecordKey(uint32_t key) override;
    int LoadGraphData() override;
    // The window's pointers into the buffer's records dropped under providerLock: at the start
    // of a load, and before a reload releases the records they point into.
    void ForgetProviders();
    int PrepareGraphData() override;
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;
    void DrawExtras() override;
    int GetRowCount() override { return GetStackedGraphCountInForce(); }
    int GetDepthKind() override;
    bool IsFamilyListShown() override { return familyList != nullptr; }

    // The graph area: the client rectangle below the cursor bar, less the lower third while
    // the family list is shown.
    static RECT ComputeGraphArea(const RECT& client, int barHeight, bool familyListShown);
    RECT GetGraphArea() const;
    // The run-time stacked graph count when above 0, else "StackedGraphCnt".
    static int GetStackedGraphCountInForce();
    // The painters moved into the graph area by the rules of CreatePainters.
    void PlacePainters();
    // The existing painters in drawing order: amplitude, phase, waterfall, spectrogram, trend,
    // overlay, then the stacked ones.
    std::vector<IGraph*> GetPainters() const;
    void FocusFirstPainter();
    // On: decibel axis, zoomed to the marked lines of the label type; off: linear, fitted.
    void ZoomToMarkedLines(int on);
    // The trend painter's value axis of the record unit fitted when it is auto-fit; false when
    // no trend gives a range.
    bool FitTrendUnitScales();
    // The decibel range below a nice top, or the margins of a linear axis.
    void ApplyDecibelOrMargin(CScale& scale);

    // ======== Drawn into a device context, active painter (GraphWnd_SpecPrint.cpp) ========
    IGraph* GetActivePainter() override;
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;
    bool PrintToDC(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption, int flags) {
        return PaintTo(dc, target, clip, caption, flags);
    }

    // ======== Harmonic services ========
    // The amplitude provider of the active record in the view in force; null without a buffer.
    IProviderSpecLine* GetActiveAmplitudeProvider();
    // The spectrum cells of the window's cell list, in list order; ids not found and cells of
    // other types are skipped.
    void CollectSpectrumCells(std::vector<CDataCell*>& cells);

    // --- cursor, keys, axes, cursor bar and overlays ---
    // Posted by OnFirstUpdateDone from the worker: the kept cursor is restored on the GUI thread.
    static constexpr uint32_t WM_SPEC_FIRST_UPDATE_DONE = 1648;

    // ======== Cursors, keys, double-clicks and record stepping (GraphWnd_SpecCursor.cpp) ========
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    void AlignCursor() override;
    void SetCursorValue(double time) override;
    int OnCursorBarEdited(double value) override;
    void OnCursorChanged(ICCursor* edited) override;
    void OnPainterCursorReleased(ICCursor* released) override;
    intptr_t OnLegendItemClicked(uintptr_t index, intptr_t lParam) override;
    bool CanUseRecordCommands() const override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void OnPainterKeyDown(uint32_t key, uint32_t repeat, uint32_t flags, IGraph* painter) override;
    void OnPainterDoubleClick(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    std::vector<IMovable*> GetExtraMovables() override;
    void GetFurtherCursors(std::vector<ICCursor*>& cursors) override;

    // The window's own messages, in this order.
    virtual intptr_t OnMsgAddBand(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgEditBand(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgDeleteBand(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgAddLimitValue(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgEditLimitValue(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgDeleteLimitValue(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgSelectFamily(uintptr_t wParam, intptr_t lParam);
    virtual intptr_t OnMsgKeepCursor(uintptr_t wParam, intptr_t lParam);
    intptr_t OnFirstUpdateDoneMsg(uintptr_t wParam, intptr_t lParam);

    // Applies the mode to the cursor, the cursor bar and the painters' places; 0 without data or
    // when the bar cannot be made or removed.
    int ApplyCursorMode(int mode);
    // The cursor into the process-wide memory, while "KeepCursor" is on.
    void RememberCursor();
    // The harmonic family list shows the state again; false without a list.
    bool RefreshFamilyList();
    // The cursor (or the trend cursor) was set by the bar or a painter.
    int OnCursorEdited(ICCursor* edited);
    using IGraphWnd::OnCursorEdited;
    // The unit text of a provider's values, without the detection: "mm/s", phase "°".
    static QString YUnitText(IProviderSpecLine* provider);
    // The proposed text of a label at (x, y): "x xunit; CR LF y yunit".
    static QString LabelText(IProviderSpecLine* provider, double x, double y);
    // The value the cursor reads on a provider's line, as the bar shows it in every mode.
    double CursorValueOf(IProviderSpecLine* provider);
    // The provider a painter shows; null for the trend painter and unknown painters.
    IProviderSpecLine* GetPainterProvider(IGraph* painter);
    // The line spacing of the provider in the window's unit; 1 without one or for a spacing
    // that is not above 0.
    static double LineSpacingOrOne(IProviderSpecLine* provider);
    // Record stepping of the active vector: nearest to a time, next or previous, by n records.
    bool StepToNearestTime(double time);
    bool StepNextRecord(bool forward);
    bool StepRecordsBy(int n);

    // ======== Cursor modes and cursor exchange ========
    void SetCursorMode(int mode) override;
    int AdoptCursor(ICCursor* source, IGraphWnd* sourceWindow) override;
    int SetDynamicCursorPosition(double x, IGraphWnd* sourceWindow) override;
    void OnFirstUpdateDone() override;
    // The band cursor onto the band whose centre is nearest; 0 without bands.
    int SnapBandCursor(CCursorDynamic& target, bool notify);

    // ======== Axis, unit and clipboard operations (GraphWnd_SpecAxes.cpp) ========
    int OnCopyToClipboard() override;
    int IsInteractiveView() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetLegendPosition() override;
    bool GetSeriesLabel(int context, QString* out) override;
    QString GetFilterCaption() override;
    void SetGridLines(int mode) override;
    bool CanZoom() const override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    k220::PhysicalUnit GetDisplayUnit() const override;
    bool CanChangeUnit() const override;
    void ChangeDisplayUnit() override;
    int GetLayerTexts(std::vector<StrIntPair>& units) override;
    bool CanChangeXUnit() const override;
    void ShowXUnitMenu() override;

    // ======== Cursor-bar read-outs (GraphWnd_SpecCursorBar.cpp) ========
    int FillCursorBar() override;
    int GetCursorInUnit(double* position, double* spacing, const k220::PhysicalUnit& unit) override;
    // The unit of the frequency axis: Hz, RPM, CPS, CPM; undefined for orders, quefrency and
    // without a buffer.
    k220::PhysicalUnit GetXUnit() const;
    // Hz and CPS go to RPM (CPM with unit system 1), RPM and CPM to Hz (CPS); false for others.
    static bool GetAlternateFrequencyUnit(const k220::PhysicalUnit& unit, k220::PhysicalUnit& other);
    // The first listed provider whose record is its vector's active record; null when none.
    IProviderSpecLine* FindActiveRecordProvider();
    // The cursor position in Hz; 0 without a buffer, with the cursor off or when it cannot be
    // converted.
    int GetCursorFrequencyHz(double* hz);

    // ======== Overlays and legend (GraphWnd_SpecOverlays.cpp) ========
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    int GetSeriesMovables(INTrendProvider* series, std::vector<IMovable*>& list) override;
    using IGraphWnd::GetSeriesMovables;
    int GetTrendOverlays(INTrendProvider* provider, std::vector<IMovable*>& list) {
        return GetSeriesMovables(provider, list);
    }
    void CollectAmplitudeOverlays(std::vector<IMovable*>& list);
    void CollectRecordLabels(IProviderSpecLine* provider, std::vector<IMovable*>& list);
    void CollectStackOverlays(IProviderSpecLine* provider, std::vector<IMovable*>& list);
    // The band legend of view 3 or the record legend of view 9; 1 when one was built.
    int RebuildLegend();
    // --- end of cursor, keys, axes, cursor bar and overlays ---

    // --- statistics, editing and trends ---
    // ======== Sideband test and line statistics (spectrum/SpecStatistics.cpp) ========
    // Appends to sidebandPositions the peaks of sidebandSource that stand above their
    // sidebands at one and two times sidebandSpacing; the trace (may be null) gets the steps.
    void FindSidebandPeaks(IHarmOutput* trace);
    // The share and count of the active record's lines at or above a threshold asked for.
    void ShowLinesAboveThreshold();
    // The active record's peaks above a threshold asked for, counted by flank width.
    void ShowPeakWidthStatistics();

    // ======== Editing tools (spectrum/SpecEditing.cpp) ========
    // The line indices under the cursor; 0 with the cursor off, in a mode without lines or
    // without a line spacing above 0, else 1 (also for no lines). Only lines of the record.
    int CollectEditLines(IProviderSpecLine* provider, std::vector<int>& lines, bool includeCentre);
    bool EditPeaksAtCursor();
    bool MultiplyRecord();
    bool ZeroPeaks();
    bool CreateHarmonicCoefSpectrum();
    bool CreateMedianSpectrum();
    // A computed spectrum as the first record of a new spectrum cell beside the provider's cell,
    // named after it with the suffix and the creation time.
    bool StoreComputedSpectrum(IProviderSpecLine* provider, std::vector<DynSample>& samples,
                               DynRecordHeader& header, int32_t suffix);

    // ======== Phase trend and band trend (spectrum/SpecTrends.cpp) ========
    bool ExportPhaseTrend();
    // The phase at the frequency of every record that carries phase, in index order; 0 without
    // a cell or when its record index cannot be read.
    int CollectPhaseTrend(CDataCellSpecType* cell, double hz, std::vector<MeasValue>& out);
    // The proposed file name of the phase trend of the cell at the frequency.
    static QString ProposePhaseTrendFileName(const QString& cellName, double hz);
    bool ShowBandTrendDialog();
    // The two records handed to the trend generation dialog; false when the dialog may not open.
    bool PrepareBandTrend(TrendCriteria& criteria, TrendSource& source);
    // --- end of statistics, editing and trends ---
    // labels, bands and limit values
    // The label commands of the clicked painter (activePainter) and overlay (clickedOverlay);
    // true when something changed. "Add Label" without and with the cursor.
    bool AddLabelAtClick();
    bool AddLabelAtCursor();
    // The value height of the box of a new label with the text at x over the painter: at the
    // top, below the row of the cursor's own labels where it draws one, and below every user
    // label box of the provider it would run into.
    double CursorLabelBoxY(IGraph* painter, IProviderSpecLine* provider, const QString& text, double x);
    // Adds the proposed label of the cursor's position and value on the painter's line, its box
    // placed by CursorLabelBoxY; true when it was added.
    bool AddCursorLabel(IGraph* painter, IProviderSpecLine* provider);
    // The user label of the click with its provider, looked up once the worker is idle.
    CMovableLabel* ClickedLabel(IProviderSpecLine*& provider);
    bool DeleteClickedLabel();
    bool EditClickedLabel();
    bool SaveLabelAsUser();
    bool DeleteAllUserLabels();
    // Labels shown once a label is stored (the update it asks for replaces the providers).
    void ShowMarksAfterAdding();
    // A label kind command: the kind again switches labels off; kind 8 zooms to its marks.
    void ChooseLabelKind(int kind);
    // "Display Only Selected Bearing".
    void ToggleOnlySelectedBearing();
    // The machine-label panel shown with label kind 9, hidden (cursor off) with another.
    void UpdateLabelPanel();
    CMachLblDlg_Spec* GetLabelPanel() const;
    // "Add" band at the click point of the painter; true when a band was added.
    bool AddBandAtPoint(IGraph* painter, POINT point);
    // "Edit" band: the band overlay clicked, else the cell's band page; true when changed.
    bool EditBand();
    bool DeleteBand(IMovable* overlay);
    // "Add", "Edit" and "Delete Limit Value": posted to the window's limit handlers.
    void PostLimitValueCommand(int command);
    // The line indices under the cursor, only lines inside the provider's record.
    bool CollectCursorLines(IProviderSpecLine* provider, std::vector<int>& lines);
    void HideCursorLines();
    void ShowHiddenLines();
    bool EditBandFromPicture(IGraph* painter, IMovable* overlay);
    bool EditBandLimitValue(IGraph* painter, IMovable* overlay, POINT point);
    // The other spectrum windows of the tab that show the band drop their band caches.
    void RefreshWindowsShowingBand(const QString& band);
    void RefreshBandInOtherWindows(const QString& bandName) override { RefreshWindowsShowingBand(bandName); }
    bool ShowsBand(const QString& band) const;
    bool AddBandLimitValue(IGraph* painter, IMovable* overlay, POINT point);
    // At WM_DESTROY: the panel goes while the view it stores its selection into is whole.
    void DestroyLabelPanel();
    // The panel's link back to the window (owned; the window is no label owner itself).
    std::shared_ptr<ISpectrumLabelOwner> labelPanelOwner;
    // end of labels, bands and limit values

    // command handler (spectrum/SpecCommands.cpp)
    // The window's own command ids; the label, band and limit ids are spec_label_commands, the
    // cursor ids kCursorModeCommands and the graph types ID_VIEW_*.
    static constexpr uint32_t ID_DISPLAY_USER_LABELS = 33641;
    static constexpr uint32_t ID_Y_UNIT = 33583;
    static constexpr uint32_t ID_X_UNIT_CPS = 33591;
    static constexpr uint32_t ID_X_UNIT_HZ = 33592;
    static constexpr uint32_t ID_X_UNIT_CPM = 33593;
    static constexpr uint32_t ID_X_UNIT_RPM = 33594;
    static constexpr uint32_t ID_X_UNIT_ORDER = 33595;
    static constexpr uint32_t ID_DETECT_RMS = 33600;
    static constexpr uint32_t ID_DETECT_0P = 33601;
    static constexpr uint32_t ID_DETECT_PP = 33602;
    static constexpr uint32_t ID_LOCATE_PEAK = 33604;
    static constexpr uint32_t ID_ENTER_SPEED = 33606;
    static constexpr uint32_t ID_ORDER_ASCENDING = 33610;
    static constexpr uint32_t ID_ORDER_DESCENDING = 33611;
    static constexpr uint32_t ID_SORT_BY_TIME = 33617;
    static constexpr uint32_t ID_SORT_BY_SPEED = 33618;
    static constexpr uint32_t ID_SORT_BY_ORDER = 33619;
    static constexpr uint32_t ID_AUTO_SCALE = 33621;
    static constexpr uint32_t ID_BANDS_OFF = 33626;
    static constexpr uint32_t ID_BANDS_BASIC = 33627;
    static constexpr uint32_t ID_BANDS_WITH_LIMITS = 33628;
    static constexpr uint32_t ID_SELECT_DATA = 33680;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_Y_SCALE_AUTO = 33707;
    static constexpr uint32_t ID_Y_SCALE_FIXED = 33708;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    static constexpr uint32_t ID_EXPORT_TREND = 33794;
    static constexpr uint32_t ID_X_AXIS_LINEAR = 33849;
    static constexpr uint32_t ID_X_AXIS_LOG = 33850;
    static constexpr uint32_t ID_Y_AXIS_LINEAR = 33854;
    static constexpr uint32_t ID_Y_AXIS_LOG = 33857;
    static constexpr uint32_t ID_Y_AXIS_DECIBEL = 33855;
    static constexpr uint32_t ID_NEXT_DATA_CELL = 34007;
    static constexpr uint32_t ID_PREVIOUS_DATA_CELL = 34008;
    static constexpr uint32_t ID_FAMILIES = 34034;
    static constexpr uint32_t ID_DB_RANGE = 34042;
    static constexpr uint32_t ID_EDIT_PEAKS = 34154;
    static constexpr uint32_t ID_EXPORT_PHASE_TREND = 34159;
    static constexpr uint32_t ID_LIMITS_BY_MOUSE = 34225;
    static constexpr uint32_t ID_DATA_POSTPROCESSING = 34263;
    static constexpr uint32_t ID_STACKED_GRAPH_COUNT = 34391;
    static constexpr uint32_t ID_MEDIAN_SPECTRUM = 34474;
    static constexpr uint32_t ID_HARMONIC_COEF_SPECTRUM = 34475;
    static constexpr uint32_t ID_ADD_FIXED_CURSOR = 34512;
    static constexpr uint32_t ID_SWITCH_FIXED_CURSOR = 34520;
    static constexpr uint32_t ID_REMOVE_FIXED_CURSOR = 34522;
    static constexpr uint32_t ID_LINES_ABOVE_THRESHOLD = 34537;
    static constexpr uint32_t ID_PEAK_STATISTICS = 34570;
    static constexpr uint32_t ID_ZERO_PEAKS = 34571;
    static constexpr uint32_t ID_CREATE_SPECTRUM = 34577;
    static constexpr uint32_t ID_MULTIPLY_SPECTRUM = 34579;
    // Every command of the window; the click context is cleared after each handled one but the
    // limit-value commands, and the base's handler runs last. True when either handled it.
    bool OnCommand(int id, int code) override;
    // The graph type chosen from the menu or the ribbon: nothing for the current one; the
    // spectrograph starts on a linear y axis.
    void SetDisplayMode(int view) override;
    // Switches the view to the graph type: painters, cursor bar, fitting, focus, list.
    void ApplyGraphType(int type);
    // 3 CPS, 4 CPM, 2 RPM, 5 orders, else 1 Hz.
    static int FrequencyUnitOfCommand(int command);
    // The frequency axis in the unit; the cursor stays on the same frequency.
    void ChangeFrequencyUnit(int unit);
    // "ViewDetectTp" 1 RMS, 2 0-P, 3 P-P.
    void ChangeDetection(int detection);
    void SetPhaseRange(int range);
    void SetOrderDirection(int direction);
    void SetSortKey(int key);
    // The scales of the clicked painter fitted at the next update.
    void AutoFitClickedPainter();
    void SetLegendPosition(int position);
    void SetAxisXType(int type);
    void SetAxisYType(int type);
    void SetBandView(int view);
    void AutoFitAmplitudeScales();
    // The trend of view 3 into the data export dialog.
    void ExportTrend();
    // The active line moves among the shown cells.
    void StepDataCell(int step);
    // "EditLimByMouse" toggled and handed to the bands shown.
    void ToggleLimitEditByMouse();
    // The decibel range asked for; true when one of at least 20 was stored.
    bool ChooseDbRange();
    // "Graph Count in Stacked": the run-time count of 1 to 20 asked for.
    void SetRows() override;
    // "#Create Spectrum": a synthetic record of the active cell, selected once stored.
    bool CreateSpectrumRecord();
    // end of command handler
    // context menu (spectrum/SpecMenu.cpp)
    // A right click: the click context (point, target painter, overlay hit or null) is kept
    // for the command that follows, then the menu is shown.
    void OnPainterContextMenu(uint32_t flags, POINT point, IGraph* painter, IMovable* movable) override;
    // Builds the menu of the window's state, tracks it and frees it; the chosen command goes to
    // OnCommand as WM_COMMAND.
    void ShowContextMenu();
    void AddGraphTypeItems(CSimpleMenu* menu);
    void AddCursorModeItems(CSimpleMenu* menu);
    // The active record's line can give labels of the kind (2 bearings .. 9 machine).
    bool CanShowLabelKind(int kind);
    // end of context menu

    // ribbon tools (spectrum/SpecRibbonTools.cpp)
    // The set-speed dialog lives above the graphs, so the program registers it: the cell, the
    // proposed speed in Hz (DBL_MAX for none), the record id and the interval in program ms;
    // true on OK. Without one "Set Speed" shows nothing.
    using SpeedDialogRunner = std::function<bool(QWidget* parent, CDataCell* cell, double speedHz,
                                                 int recordId, double from, double to)>;
    static void SetSpeedDialogRunner(SpeedDialogRunner runner);
    // The cursor onto the peak reached from its line, also from the painter's mouse handling.
    void LocatePeak() override;
    int CanLocatePeak() const;
    int IsCursorOn() const;
    int HasFixedCursors() const;
    int CanShowBands() const;
    int ShowsCepstrum() const;
    int CanChangeQuantity();
    // The entry of one quantity: as CanChangeQuantity, and for an envelope only its own quantity.
    int CanSetQuantity(int quantity);
    int CanScrollLabelGroup();
    // The cursor to the next harmonic family of the active spectrum ("Find Harm").
    void FindHarmonics();
    // The cursor to the next centre whose sidebands passed the test ("Find Sideb").
    void FindSidebands();
    // A copy of the cursor stays in the picture; the cursor moves on by 5 % of the axis.
    void AddFixedCursor();
    void SwitchFixedCursor();
    // The first fixed cursor becomes the window cursor again.
    void TakeFirstFixedCursor();
    bool OpenFamilyList();
    bool CloseFamilyList();
    void ToggleFamilyList();
    // The next label kind that has labels ("Change Group").
    void CycleLabelKind();
    // The next bearing's labels on top ("Scroll Lines").
    void ScrollLabelGroup();
    // Velocity to displacement, acceleration to velocity, any other to acceleration; an envelope
    // back to its own quantity.
    void CycleQuantity();
    // The program's display unit of the quantity (2 displacement, 3 velocity, 4 acceleration);
    // nothing for an envelope and a quantity other than its own.
    void SetQuantity(int quantity);
    // The set-speed dialog with the speed at the cursor or of the record.
    void EnterSpeed();
    // The cell and record ids of the spectra stepSource and sidebandSource showed when they were
    // set: the window keeps its provider when another record becomes active.
    std::pair<int32_t, int32_t> stepRecord{0, 0};
    std::pair<int32_t, int32_t> sidebandRecord{0, 0};
    // end of ribbon tools

    // ======== Members ========
    void* labelPanel = nullptr;         // the machine-label panel; made by a later step, null here
    CBuffer_Spec* dataBuffer = nullptr; // owned
    CCursorDynamic cursor;
    int nextCursorColour = 0;
    std::vector<CCursorDynamic> fixedCursors;
    CGraphSpec* ampPainter = nullptr;
    IProviderSpecLine* ampProvider = nullptr;
    CGraphSpec* phasePainter = nullptr;
    IProviderSpecLine* phaseProvider = nullptr;
    CProvideSpecLineFlag* lineFlagProvider = nullptr;
    IProviderSpecLine* companionProviderA = nullptr;
    IProviderSpecLine* companionProviderB = nullptr;
    std::vector<IProviderSpecLine*> companionProvidersA;
    std::vector<IProviderSpecLine*> companionProvidersB;
    CGraphSpecLayer* overlayPainter = nullptr;
    CGraphSpecWaterfall* waterfallPainter = nullptr;
    // Recursive: the view 9 legend is rebuilt while the lock is held, on the same thread.
    mutable QRecursiveMutex providerLock;
    std::vector<IProviderSpecLine*> recordAmpProviders;
    std::vector<CProvideSpecLineFlag*> recordFlagProviders;
    std::vector<CGraphSpec*> stackPainters; // owned
    CGraphSpectrgrph* spectrogramPainter = nullptr;
    CCursorStatPolar trendCursor;
    CGraphNStatic* trendPainter = nullptr;
    std::vector<INTrendProvider*> trendProviders;
    CScale xScale;
    CScale yScale;
    double waterfallFloor = DBL_MAX;
    CScale phaseScale;
    CScale zScale;
    CScale trendScale;
    int trendScaleMode = 0;
    CNUnitScales trendUnitScales;
    POINT clickPoint{0, 0};
    // Looked up again by each handler: an update may rebuild the overlays after the click.
    COverlayRef clickedOverlay;
    CMovableLegend* legend = nullptr; // owned
    // The harmonic family list under the graphs, a child window.
    CFamilyList* familyList = nullptr;
    const void* stepSource = nullptr;
    int64_t stepIndex = -1;
    double sidebandSpacing = -1.0;
    std::vector<double> sidebandPositions;
    int sidebandIndex = 0;
    const void* sidebandSource = nullptr;

    // harmonics and families (spectrum/SpecHarmonics.cpp)
    // The worker that CProgress::Run starts for the harmonic analysis: the job's argument is the
    // window, its user data the amplitude provider.
    static void HarmonicAnalysisWorker(ProgressJob* job);
    // The harmonic analysis of the provider's spectrum, run on the progress worker: the results
    // stay in harmAnalysis, stepSource becomes the provider and stepIndex -1.
    void RunHarmonicAnalysis(IProviderSpecLine* provider);
    // The label panel's labels of the cell's machine at the speed (Hz); empty without a panel
    // or a machine.
    void GetMachineLabels(std::vector<MachineLabel>& labels, CDataCell* cell, double speedHz);
    // The spectrum lines ask for the machine labels through their buffer.
    std::vector<std::pair<QString, double>> GetMachineFrequencies(CDataCell* cell, double speedHz) override;
    // The family list's hooks; without an active amplitude provider they do nothing.
    bool CopyFamiliesTo(Family::CHarmFamilies& set) override;
    bool SetFamilies(Family::CHarmFamilies* set) override;
    bool CheckFamilyAtCursor(int& result) override;
    bool AddFamilyAtCursor(const QString& name, COLORREF colour, Family::CHarmFamilies& set) override;
    // The automatic family search; five or more families narrow the x axis to them.
    void FindFamilies() override;
    // The search that names the families after the machine frequencies; only with the list open.
    void FindMachineFamilies() override;
    int GetCursorMode() override { return cursor.GetMode(); }
    // Makes the family list over the lower third of the client area; false, and no list, when
    // it cannot be made.
    bool CreateFamilyList();
    // The family list's place: the client area below the graph area, full width.
    RECT GetFamilyListArea() const;
    // Moves the family list, when there is one, into its place.
    void PlaceFamilyList();
    // The line flags of the shown records cleared in the database (at close with the list open).
    void ClearShownLineFlags();

    HarmAnalysis2 harmAnalysis;

protected:
    // WM_DESTROY: with the family list open, the shown records lose their line flags; the list
    // goes before the base's handling.
    void OnDestroy() override;
    // end of harmonics and families
    int OnCreate() override;

private:
    template <class Painter> Painter* MakePainter(int kind, const RECT& r);
    static bool SplitStackTiles(const RECT& area, int count, std::vector<RECT>& tiles);
    // Under providerLock: the amplitude providers of the listed records and their companions.
    bool CollectRecordAmplitudes();
    bool LoadActiveAmplitude();
    void LoadActiveCompanions();
    // The line's converted values read when they are not current.
    static bool PrepareLine(IProviderSpecLine* line);
    bool GetFixedAmplitudeRange(CScale& range);
    void FitX();
    void FitY();
    bool FitXOverRecords();
    bool FitYOverRecords(bool fixedScale, bool decibelStep);
    void FitZ();
    // Without a provider: the no-data flags when nothing holds data; 1 then, else 0.
    int NoProviderResult(const std::vector<IGraph*>& painters);
    void BindAmplitudePainter(CGraphSpec* painter, IProviderSpecLine* line, IProviderSpecLine* a,
                              IProviderSpecLine* b, CProvideSpecLineFlag* flags);
    void AssignTrendView(int mode);
    // The label type is 8 and the active cell's machine takes the line frequency from the cursor.
    bool IsElectricLineSkipped();
};
