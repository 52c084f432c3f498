#pragma once

#include "controls/Scale.h"
#include "core/k220/PhysicalUnit.h"
#include "graphs/base/GraphWnd.h"
#include "graphs/data/Cursor.h"
#include "graphs/windows/IGWndDyn.h"
#include "graphs/windows/OverlayRef.h"

#include <QString>

#include <cstdint>
#include <vector>

class CBuffer_FResp;
class CCursorbar;
class CGraphSpec;
class CMovableLabel;
class IProviderSpecLine;

// The graph window of frequency-response cells: the active record of the active cell as up to
// three panes stacked over one frequency axis (amplitude, phase, coherence), a single cursor
// shared by the panes, record stepping by keys or by another window's time, user labels on
// the lines, and the exports of the response at the cursor (GraphWnd_FRespExport.cpp).
class GraphWnd_FResp : public IGraphWnd, public IGWndDyn {
public:
    // Commands of the window (the base's are in IGraphWnd).
    static constexpr uint32_t ID_CURSOR_NONE = 33555;
    static constexpr uint32_t ID_CURSOR_SINGLE = 33556;
    static constexpr uint32_t ID_LABEL_ADD_AT_POINT = 33560;
    static constexpr uint32_t ID_LABEL_ADD_AT_CURSOR = 33639;
    static constexpr uint32_t ID_LABEL_DELETE = 33564;
    static constexpr uint32_t ID_LABEL_EDIT = 33566;
    static constexpr uint32_t ID_LABEL_TOGGLE_DISPLAY = 33641;
    static constexpr uint32_t ID_LABEL_DELETE_ALL = 33657;
    static constexpr uint32_t ID_ZOOM = 33691;
    static constexpr uint32_t ID_PHASE_180 = 33744;
    static constexpr uint32_t ID_PHASE_360 = 33745;
    static constexpr uint32_t ID_PHASE_AUTO = 33970;
    static constexpr uint32_t ID_VIEW_AMPL_PHASE_COH = 33982;
    static constexpr uint32_t ID_VIEW_AMPL_PHASE = 34467;
    static constexpr uint32_t ID_VIEW_AMPL = 34468;
    static constexpr uint32_t ID_EXPORT_TREND = 34159;
    static constexpr uint32_t ID_EXPORT_APS = 34549;

    GraphWnd_FResp(GraphParams* params, I_Db* db);
    ~GraphWnd_FResp() override;

    int GetGraphWndKind() const override { return kGraphWndFreqResponse; }

    // --- The base's table ---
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
    int OnCursorBarEdited(double value) override;
    int ReloadData(int reload, int fit) override;
    int CheckForNewData(int flag) override;
    int AlignTime() override;
    void SetCursorValue(double time) override;
    bool GetCursorValue(double* out) const override;
    bool GetCursorRecordInfo(int* record, double* speed, double* time) override;
    void AlignCursor() override;
    int AdoptCursor(ICCursor* cursor, IGraphWnd* source) override;
    int WriteGraphParams() override;
    int FillCursorBar() override;
    void GetCaptionTexts(QString* title, QString* subtitle) override;
    int GetCursorModes(std::vector<GraphCursorMode>& modes) override;
    bool HasData() const override;
    int GetCurrentRecords(std::vector<int>& records) override;
    GraphView* GetViewParams() override;
    void SetGridLines(int mode) override;
    void ShowZoomDialog() override;
    void AutoScale() override;
    void SetShowMarks(bool show) override;
    bool CanUseRecordCommands() const override;
    bool GetShowMarks() const override;
    bool HasCursor() const override;
    void AddCursorMarks() override;
    void SetCursorMode(int mode) override;
    void GetViewTypeItems(std::vector<GraphViewTypeItem>& items) override;
    void SetDisplayMode(int mode) override;
    bool CanSelectData() const override { return buffer != nullptr; }
    void SelectData() override;
    int GetMovablesForPainter(IDataProvider* provider, std::vector<IMovable*>& list) override;
    void RefreshPainters(bool now) override;
    int LoadGraphData() override;
    int PrepareGraphData() override;
    void CreatePainters() override;
    int AssignPainterData() override;
    int DrawPainters() override;
    void DrawPainterOverlays() override;

    // --- IGWndDyn ---
    int GetCursorInUnit(double* position, double* spacing, const k220::PhysicalUnit& unit) override;

    // --- ITabWnd ---
    bool PaintTo(platform::ui::Dc* dc, const RECT& target, const RECT& clip, QString& caption,
                 int flags) override;

    // --- The window's own operations ---
    // The "AxeXUnit" code as a unit: 1 Hz, 2 RPM, 3 CPS, 4 CPM, else undefined.
    k220::PhysicalUnit GetFrequencyUnit() const;
    static k220::PhysicalUnit FrequencyUnitOfCode(int code);
    // The view ("ViewType" 1..3, else 1), the number of its panes and the grid (1..4, else 4).
    int GetView() const;
    static int PaneCount(int view) { return view == 2 ? 2 : view == 3 ? 1 : 3; }
    int GetGrid() const;
    void PlacePainters();
    int SwitchGraphType(int view);
    // The labels (GraphWnd_FRespCommands.cpp).
    bool AddLabelAtPoint(IGraph* painter, POINT point);
    int AddLabelsAtCursor();
    // Edits the clicked user label of the painter, looked up again after the dialog.
    bool EditLabel(IGraph* painter);
    // The proposed label text: "x xunit; CR LF y yunit".
    static QString LabelText(IProviderSpecLine* line, double x, double y);
    // The exports (GraphWnd_FRespExport.cpp).
    bool ExportTrendCsv();
    bool ExportToApsCell();
    // The cursor position in Hz; false when it cannot be converted.
    bool GetCursorFrequencyHz(double& hz) const;
    // The proposed CSV file name of a cell name, a program time and a frequency in Hz.
    static QString ProposeTrendFileName(const QString& cellName, double todayMs, double hz);

    CBuffer_FResp* GetBuffer() const { return buffer; }
    CCursorDynamic& GetCursor() { return cursor; }
    CGraphSpec* GetPane(int index) const { return painters[index]; }
    IProviderSpecLine* GetLine(int index) const { return lines[index]; }
    CScale& GetFrequencyScale() { return freqScale; }
    CScale& GetYScale(int index) { return index == 0 ? amplScale : index == 1 ? phaseScale : cohScale; }
    CCursorbar* GetCursorbar() const;

protected:
    bool OnCommand(int id, int code) override;
    int OnCreate() override;

private:
    // The pane tiles of the view under the cursor bar.
    std::vector<RECT> PaneTiles(int view) const;
    // Creates, empties or destroys the bar for the mode; false when that failed.
    bool PrepareCursorBar(int mode);
    void AutoFitAllScales();
    bool KeepsScales() const;
    // The clicked painter as a spectrum painter with its provider; null when either is missing.
    IProviderSpecLine* ClickedLine(IGraph* painter) const;
    // The clicked overlay as a label, once the worker is idle; null when it is gone.
    CMovableLabel* ClickedLabel();
    void ShowContextMenu();
    void SetPhaseType(int type);
    bool ShouldShareCursor() const;

    CBuffer_FResp* buffer = nullptr; // owned
    CCursorDynamic cursor;
    CGraphSpec* painters[3] = {nullptr, nullptr, nullptr}; // owned
    IProviderSpecLine* lines[3] = {nullptr, nullptr, nullptr};
    CScale freqScale;
    CScale amplScale;
    CScale phaseScale;
    CScale cohScale;
    uint64_t clickPoint = 0;
    // The overlay of the last click, found again when a command works on it: an update may
    // rebuild the labels while a menu, box or dialog is open.
    COverlayRef hitOverlay;
    int rebuildMark = 0;
};
